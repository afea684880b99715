// Field formulas: an evaluator expression in which field values are named by the field
// name in square brackets, such as [名称] & "-" & [番号].
//
// Compiling resolves every reference against the field names of its context and test-runs
// the formula with sample values. Evaluating a compiled formula for one record takes the
// record's values in reference order. Values never become formula text: the string
// evaluator receives them as values beside the expression (StrCalculator's value slots),
// and numbers travel in the evaluator's eight-byte ESC form, so a value holding 0x1B,
// quotes or operators is always one operand. Nothing here has a fixed buffer; an
// expression beyond the evaluator's stacks fails with its own message.
//
// Formulas and names are UTF-8 text, in which no byte of a multibyte character equals "["
// or "]", so a name such as ゾ (whose code page 932 trail byte is "]") is read whole.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fieldformula {

inline constexpr const char* kBadFormulaText = "計算式が不正です。";
inline constexpr const char* kBadFieldNameFormat = "[%s]\nフィールド名が不正です。";

// Resolves the references of formula against names (exact, case-sensitive, first equal
// entry) into *fields, in order of occurrence, and test-runs it with samples (the word xxx
// in string mode, 1.0 in numeric mode). On failure shows its message through ShowWarning
// and returns false; *fields then holds the references resolved so far. An empty formula
// returns false without a message.
bool CompileFormula(const std::vector<std::string>& names, std::string_view formula,
                    bool stringMode, std::vector<int>* fields);

// Evaluates a compiled string formula with values[n] for its n-th reference. False when
// the evaluation fails (no message: the caller reports it).
bool EvaluateString(std::string_view formula, std::span<const std::string> values,
                    std::string* result);

// Evaluates a compiled numeric formula with values[n] for its n-th reference. False when
// the evaluation fails; a division by zero has shown its message.
bool EvaluateNumeric(std::string_view formula, std::span<const double> values, double* result);

// The evaluator input of a numeric formula: the n-th reference as the ESC form of
// values[n] (0 when values holds fewer).
std::string ExpandNumeric(std::string_view formula, std::span<const double> values);

// The evaluator input of a string formula: the n-th reference as value slot n.
std::string ExpandStringSlots(std::string_view formula);

}  // namespace fieldformula
