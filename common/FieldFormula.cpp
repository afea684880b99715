/*
 * Replaces the bracketed references of a formula with operands the evaluators accept, then runs
 * the result. Compilation and evaluation share the scanner Substitute, so both meet the references
 * in the same order. That order links the indexes from CompileFormula to the values passed in
 * later.
 */
#include "common/FieldFormula.h"

#include "common/Calculator.h"
#include "common/Messages.h"
#include "common/StrCalculator.h"

namespace fieldformula {
namespace {

// Walks formula, copying text and handing each reference name to onReference, which
// returns the text to put in its place. False when a "[" has no "]".
template <typename OnReference>
bool Substitute(std::string_view formula, std::string* out, OnReference onReference) {
  std::size_t i = 0;
  while (i < formula.size()) {
    if (formula[i] != '[') {
      out->push_back(formula[i]);
      ++i;
      continue;
    }
    // Quotes are not considered: a "[" inside a quoted text starts a reference too. A second "["
    // before the "]" becomes part of the name.
    const std::size_t j = formula.find(']', i + 1);
    if (j == std::string_view::npos) return false;
    std::string replacement;
    if (!onReference(formula.substr(i + 1, j - i - 1), &replacement)) return false;
    out->append(replacement);
    i = j + 1;
  }
  return true;
}

}  // namespace

bool CompileFormula(const std::vector<std::string>& names, std::string_view formula,
                    bool stringMode, std::vector<int>* fields) {
  fields->clear();
  if (formula.empty()) return false;
  // Tells an unknown name, already reported in the callback, from a missing "]", so that only one
  // message appears.
  bool badName = false;
  std::string test;
  const bool closed = Substitute(formula, &test, [&](std::string_view name, std::string* out) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k] == name) {
        // Added per occurrence, not per name: [A]+[A] yields two entries, and evaluation expects
        // two values.
        fields->push_back(static_cast<int>(k));
        *out = stringMode ? std::string("xxx") : Calculator::EmbedValue(1.0);
        return true;
      }
    }
    badName = true;
    ShowWarning(kBadFieldNameFormat, std::string(name).c_str());
    return false;
  });
  if (!closed) {
    if (!badName) ShowWarning("%s", kBadFormulaText);
    return false;
  }
  bool ok = false;
  bool tooComplex = false;
  if (stringMode) {
    StrCalculator calc;
    ok = calc.Evaluate(test);
    tooComplex = calc.failure() == StrCalculator::Failure::kTooComplex;
  } else {
    Calculator calc;
    ok = calc.Evaluate(test);
    tooComplex = calc.failure() == Calculator::Failure::kTooComplex ||
                 calc.failure() == Calculator::Failure::kTokenTooLong;
  }
  if (!ok) ShowWarning("%s", tooComplex ? Calculator::TooComplexText() : kBadFormulaText);
  return ok;
}

std::string ExpandNumeric(std::string_view formula, std::span<const double> values) {
  std::string out;
  std::size_t n = 0;
  // The callback does not refuse, so only an unclosed "[" can stop the expansion, leaving the text
  // before it; CompileFormula rejects such formulas.
  Substitute(formula, &out, [&](std::string_view, std::string* piece) {
    *piece = Calculator::EmbedValue(n < values.size() ? values[n] : 0.0);
    ++n;
    return true;
  });
  return out;
}

std::string ExpandStringSlots(std::string_view formula) {
  std::string out;
  std::size_t n = 0;
  Substitute(formula, &out, [&](std::string_view, std::string* piece) {
    *piece = StrCalculator::ValueSlot(n++);
    return true;
  });
  return out;
}

bool EvaluateString(std::string_view formula, std::span<const std::string> values,
                    std::string* result) {
  StrCalculator calc;
  // On failure *result keeps its former content; EvaluateNumeric does the same.
  if (!calc.Evaluate(ExpandStringSlots(formula), values)) return false;
  *result = calc.Result();
  return true;
}

bool EvaluateNumeric(std::string_view formula, std::span<const double> values, double* result) {
  Calculator calc;
  if (!calc.Evaluate(ExpandNumeric(formula, values))) return false;
  *result = calc.Result();
  return true;
}

}  // namespace fieldformula
