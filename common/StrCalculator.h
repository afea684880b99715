// Evaluates one infix expression over texts to one text: "&" concatenates, "=" and "<>"
// give "1" or "0", AND and OR combine such results, with parentheses.
//
// Operands are double-quoted texts, bare words (up to the next blank) or field values in
// the ESC text form: 0x1B, the bytes of the value, 0x1B (EmbedText builds it), so a value
// holding quotes or operators stays one operand. Evaluate shows no message; the caller
// reports a failure. Each evaluation resets all working state, so one object may serve
// many evaluations. The stacks are fixed arrays whose bounds are checked: an expression
// that needs more fails with failure() kTooComplex instead of writing past them. An
// operand is kept whole whatever its length.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

class StrCalculator {
 public:
  static constexpr int kStackEntries = 50;
  static constexpr char kEscape = '\x1B';

  enum class Failure { kNone, kSyntax, kTooComplex };

  StrCalculator();
  virtual ~StrCalculator() = default;

  // True on success with the result in Result(); false with the error position set (the
  // failing token, the end of the text, or -1 when values are left over).
  bool Evaluate(std::string_view text);

  // As Evaluate, but every ESC operand names a value by its position: 0x1B, the decimal
  // index into values, 0x1B (ValueSlot builds it). The value itself never passes through
  // the text, so no byte of it, not even 0x1B, can end the operand or become a token. An
  // index outside values gives the empty text.
  bool Evaluate(std::string_view text, std::span<const std::string> values);

  // The ESC operand that stands for values[index] in the second Evaluate.
  static std::string ValueSlot(std::size_t index);

  const std::string& Result() const { return values_[1]; }
  int ErrorPosition() const { return errorPosition_; }
  Failure failure() const { return failure_; }

  // The ESC text form of value. A value holding 0x1B itself cannot travel whole in this
  // form; its escape bytes are dropped so that it still ends where it should.
  static std::string EmbedText(std::string_view value);

  static constexpr int kTokenOperand = 255;
  static constexpr int kTokenEnd = -1;

 private:
  int NextToken(std::string_view text, std::size_t pos, std::string* operand,
                std::size_t* consumed) const;
  bool Run(std::string_view text, const std::span<const std::string>* values);
  bool Reduce();
  bool Fail(Failure failure, int position);

  std::array<std::string, kStackEntries> values_;
  std::array<int, kStackEntries> operators_{};
  std::array<int, 256> precedence_{};
  int operatorTop_ = 0;
  int valueTop_ = 0;
  int errorPosition_ = 0;
  Failure failure_ = Failure::kNone;
};
