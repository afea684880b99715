// Evaluates one infix expression over real numbers: + - * / MOD, comparisons, AND, OR and
// parentheses, to one double.
//
// Field values never appear as text: a caller embeds each one as the byte 0x1B followed by
// the eight bytes of the double in little-endian order (EmbedValue builds that form), so a
// value can never be read as an operator. A division or remainder by zero shows its
// message through UiServices; every other failure is silent and left to the caller, which
// can read ErrorPosition() and failure(). Each evaluation resets all working state, so an
// object may be reused. An evaluation allocates nothing: the stacks are fixed arrays whose
// bounds are checked, and an expression that needs more fails with Failure::kTooComplex
// (or kTokenTooLong for a number longer than the token buffer) instead of writing past them.
#pragma once

#include <array>
#include <string>
#include <string_view>

class Calculator {
 public:
  // Entries of each stack; entry 0 of the value stack stays empty and entry 0 of the
  // operator stack holds the bottom marker, so 49 values and 49 operators may be pending.
  static constexpr int kStackEntries = 50;
  // Bytes of one number token (the digits and dots of one run).
  static constexpr int kTokenBytes = 511;
  static constexpr char kEscape = '\x1B';

  enum class Failure { kNone, kSyntax, kDivideByZero, kTooComplex, kTokenTooLong };

  Calculator();
  virtual ~Calculator() = default;

  // True on success with the result in Result(); false with the error position set: the
  // byte offset of the failing token, the end of the text when the final reductions fail,
  // or -1 when more than one value is left over.
  bool Evaluate(std::string_view text);

  double Result() const { return values_[1]; }
  int ErrorPosition() const { return errorPosition_; }
  Failure failure() const { return failure_; }

  // The ESC form of value: 0x1B and the eight bytes of the double, little-endian.
  static std::string EmbedValue(double value);

  // The text that tells the user an expression was too long for the evaluator.
  static const char* TooComplexText();

  static constexpr const char* kDivideByZeroText = "ゼロ除算が発生しました。";

  // Token codes besides the operator codes.
  static constexpr int kTokenNumber = 255;
  static constexpr int kTokenValue = 254;
  static constexpr int kTokenBad = 0;
  static constexpr int kTokenEnd = -1;
  static constexpr int kTokenTooLong = -2;

 private:
  int NextToken(std::string_view text, std::size_t pos, double* value, std::size_t* consumed) const;
  bool Reduce();
  bool PushValue(double value);
  bool PushOperator(int code);
  bool Fail(Failure failure, int position);

  std::array<double, kStackEntries> values_{};
  std::array<int, kStackEntries> operators_{};
  std::array<int, 256> precedence_{};
  int operatorTop_ = 0;
  int valueTop_ = 0;
  int errorPosition_ = 0;
  Failure failure_ = Failure::kNone;
};
