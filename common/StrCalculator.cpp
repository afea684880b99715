/*
 * Works in one left-to-right pass with two stacks, one of operand texts and one of pending
 * operator codes. Run takes a token at a time from NextToken, pushes operands, and has Reduce
 * apply the pending operators that bind at least as tightly as an arriving one. Both stacks hold
 * their first real entry at index 1, so a finished run leaves its outcome in values_[1], where
 * Result reads it. Every failure in Run goes through Fail, which records it for the accessors.
 */
#include "common/StrCalculator.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace {

struct OperatorRow {
  const char* text;
  int precedence;
  int code;
};

constexpr int kConcat = 38, kNotEqual = 130, kEqual = 61, kAnd = 133, kOr = 134, kOpen = 40,
              kClose = 41, kBottom = 0;

// Precedence 99 puts an opening parenthesis on the stack without reducing anything, and 0 makes a
// closing one reduce everything back to its partner.
constexpr OperatorRow kOperators[] = {
    {"&", 5, kConcat}, {"<>", 3, kNotEqual}, {"=", 3, kEqual}, {"and", 2, kAnd},
    {"AND", 2, kAnd},  {"or", 1, kOr},       {"OR", 1, kOr},   {"(", 99, kOpen},
    {")", 0, kClose},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when the token read at pos (after its blanks) is an ESC operand.
bool SlotStartsAt(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos < text.size() && text[pos] == StrCalculator::kEscape;
}

}  // namespace

StrCalculator::StrCalculator() {
  for (const OperatorRow& row : kOperators) precedence_[row.code] = row.precedence;
}

std::string StrCalculator::EmbedText(std::string_view value) {
  std::string out(1, kEscape);
  for (char c : value)
    if (c != kEscape) out.push_back(c);
  out.push_back(kEscape);
  return out;
}

// Leaves the object unchanged: the caller advances by consumed, which includes the leading blanks.
// operand is written only when kTokenOperand is returned.
int StrCalculator::NextToken(std::string_view text, std::size_t pos, std::string* operand,
                             std::size_t* consumed) const {
  std::size_t p = pos;
  while (p < text.size() && IsBlank(text[p])) ++p;
  const std::size_t blanks = p - pos;
  *consumed = blanks;
  if (p >= text.size() || text[p] == '\0') return kTokenEnd;
  const std::string_view rest = text.substr(p);
  for (const OperatorRow& row : kOperators) {
    if (rest.starts_with(row.text)) {
      *consumed = blanks + std::strlen(row.text);
      return row.code;
    }
  }
  if (rest[0] == '"' || rest[0] == kEscape) {
    // Up to the matching delimiter, which is consumed too, or to the end of the text.
    const std::size_t close = rest.find(rest[0], 1);
    const std::size_t end = close == std::string_view::npos ? rest.size() : close;
    operand->assign(rest.substr(1, end - 1));
    *consumed = blanks + (close == std::string_view::npos ? rest.size() : close + 1);
    return kTokenOperand;
  }
  // Operators are looked for only at the start of a token, so a&b without blanks is one operand of
  // three characters.
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '\0') ++end;
  operand->assign(rest.substr(0, end));
  *consumed = blanks + end;
  return kTokenOperand;
}

bool StrCalculator::Fail(Failure failure, int position) {
  failure_ = failure;
  errorPosition_ = position;
  return false;
}

bool StrCalculator::Reduce() {
  const int op = operators_[operatorTop_];
  if (op != kConcat && op != kEqual && op != kNotEqual && op != kAnd && op != kOr) return false;
  if (valueTop_ < 2) return false;
  std::string& left = values_[valueTop_ - 1];
  std::string& right = values_[valueTop_];
  switch (op) {
    case kConcat: left += right; break;
    case kEqual: left = left == right ? "1" : "0"; break;
    case kNotEqual: left = left != right ? "1" : "0"; break;
    // Only the exact text 1 counts as true; 2 or an empty text is false.
    case kAnd: left = (left == "1" && right == "1") ? "1" : "0"; break;
    case kOr: left = (left == "1" || right == "1") ? "1" : "0"; break;
  }
  right.clear();
  --valueTop_;
  --operatorTop_;
  return true;
}

bool StrCalculator::Evaluate(std::string_view text) { return Run(text, nullptr); }

bool StrCalculator::Evaluate(std::string_view text, std::span<const std::string> values) {
  return Run(text, &values);
}

std::string StrCalculator::ValueSlot(std::size_t index) {
  return kEscape + std::to_string(index) + kEscape;
}

bool StrCalculator::Run(std::string_view text, const std::span<const std::string>* values) {
  // The bottom entry ranks below every token, so the reducing loop stops there without testing the
  // stack depth.
  precedence_[kBottom] = -1;
  operatorTop_ = 0;
  operators_[0] = kBottom;
  valueTop_ = 0;
  errorPosition_ = 0;
  failure_ = Failure::kNone;
  // An empty expression succeeds, and its result must not be that of the previous run.
  for (std::string& value : values_) value.clear();

  std::size_t pos = 0;
  std::string operand;
  while (pos < text.size() && text[pos] != '\0') {
    std::size_t consumed = 0;
    const int token = NextToken(text, pos, &operand, &consumed);
    if (token == kTokenEnd) {
      pos += consumed;
      break;
    }
    if (token == kTokenOperand) {
      if (valueTop_ + 1 >= kStackEntries) return Fail(Failure::kTooComplex, static_cast<int>(pos));
      ++valueTop_;
      // Looks at the text again because NextToken has removed the delimiters: a quoted "0" stays
      // text, while ESC 0 ESC picks values[0].
      const bool slot = values != nullptr && SlotStartsAt(text, pos);
      if (slot) {
        std::size_t index = 0;
        const auto [ptr, ec] =
            std::from_chars(operand.data(), operand.data() + operand.size(), index);
        // from_chars stops at the first non-digit, so 12x is rejected only by the end check.
        const bool valid = ec == std::errc() && ptr == operand.data() + operand.size() &&
                           index < values->size();
        values_[valueTop_] = valid ? (*values)[index] : std::string();
      } else {
        values_[valueTop_] = operand;
      }
      pos += consumed;
      continue;
    }
    // In "a" & "b" = "ab", the = of precedence 3 meets & of precedence 5, so ab is joined first
    // and the later comparison gives 1. Equal precedences reduce too, which groups from left to
    // right.
    while (operators_[operatorTop_] != kOpen &&
           precedence_[operators_[operatorTop_]] >= precedence_[token]) {
      if (!Reduce()) return Fail(Failure::kSyntax, static_cast<int>(pos));
    }
    if (token == kClose) {
      // The loop stopped at an opening parenthesis or at the bottom; the bottom means there is
      // nothing to close.
      if (operatorTop_ == 0) return Fail(Failure::kSyntax, static_cast<int>(pos));
      --operatorTop_;
    } else {
      if (operatorTop_ + 1 >= kStackEntries) return Fail(Failure::kTooComplex, static_cast<int>(pos));
      operators_[++operatorTop_] = token;
    }
    pos += consumed;
  }
  while (operatorTop_ > 0) {
    if (!Reduce()) return Fail(Failure::kSyntax, static_cast<int>(pos));
  }
  // Operands with no operator between them, as in "a" "b", end here.
  if (valueTop_ > 1) return Fail(Failure::kSyntax, -1);
  return true;
}
