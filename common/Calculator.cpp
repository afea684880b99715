/*
 * Evaluates an infix expression in one left-to-right pass over two fixed stacks, one of values and
 * one of operator codes. Evaluate asks NextToken for one token at a time, pushes operands, and
 * before pushing an operator lets Reduce apply stacked ones that bind at least as tightly. Reduce
 * replaces the top two values by their result, so the answer ends in entry 1 of the value stack.
 * Evaluate resets the stacks and the failure state first; the precedences set by the constructor
 * stay between runs.
 */
#include "common/Calculator.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/UiServices.h"

namespace {

struct OperatorRow {
  const char* text;
  int precedence;
  int code;
};

// Codes index precedence_, so they must stay below 256, and they must differ from the token codes
// 254 and 255. One-character operators use their own character code.
constexpr int kPlus = 43, kMinus = 45, kTimes = 42, kDivide = 47, kMod = 129, kConcat = 38;
constexpr int kNotEqual = 130, kLessEqual = 131, kGreaterEqual = 132, kLess = 60,
              kGreater = 62, kEqual = 61, kAnd = 133, kOr = 134, kOpen = 40, kClose = 41;
constexpr int kBottom = 0;

// Matched in this order, so "<>" and "<=" win over "<" and a word that begins with "and"
// or "or" is cut after those letters.
constexpr OperatorRow kOperators[] = {
    {"+", 5, kPlus},         {"-", 5, kMinus},       {"*", 6, kTimes},     {"/", 6, kDivide},
    {"MOD", 6, kMod},        {"&", 5, kConcat},      {"<>", 3, kNotEqual}, {"<=", 4, kLessEqual},
    {">=", 4, kGreaterEqual}, {"<", 4, kLess},       {">", 4, kGreater},   {"=", 3, kEqual},
    {"and", 2, kAnd},        {"AND", 2, kAnd},       {"or", 1, kOr},       {"OR", 1, kOr},
    {"(", 99, kOpen},        {")", 0, kClose},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Calculator::Calculator() {
  for (const OperatorRow& row : kOperators) precedence_[row.code] = row.precedence;
}

// Shifting fixes the byte order whatever the host. The payload may hold zero bytes, six of them
// for 1.0, so the string must travel with its length.
std::string Calculator::EmbedValue(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::string out(1, kEscape);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return out;
}

const char* Calculator::TooComplexText() { return "式が長すぎるため計算できません。"; }

// Reads the token at pos without changing the object, which lets Evaluate look one token ahead.
// For an end, bad or too-long token, consumed counts just the blanks before it.
int Calculator::NextToken(std::string_view text, std::size_t pos, double* value,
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
  if (IsDigit(rest[0]) || rest[0] == '.') {
    // The run is consumed whole although only its leading number counts, so 1.2.3 yields 1.2. A
    // lone dot is no number and ends as kTokenBad.
    std::size_t run = 0;
    while (run < rest.size() && (IsDigit(rest[run]) || rest[run] == '.')) ++run;
    if (!(run == 1 && rest[0] == '.')) {
      if (run > static_cast<std::size_t>(kTokenBytes)) return kTokenTooLong;
      // The longest leading decimal number: a second dot ends it.
      std::size_t end = 0;
      while (end < run && IsDigit(rest[end])) ++end;
      if (end < run && rest[end] == '.') {
        ++end;
        while (end < run && IsDigit(rest[end])) ++end;
      }
      double parsed = 0.0;
      const auto [ptr, ec] =
          std::from_chars(rest.data(), rest.data() + end, parsed, std::chars_format::fixed);
      // from_chars leaves parsed untouched when out of range, so the digits before the dot decide:
      // all zeros, or none, means the number was too small.
      if (ec == std::errc::result_out_of_range) {
        // Too large a run of digits is infinite; too many zeros after the dot are zero.
        const std::size_t dot = rest.substr(0, end).find('.');
        const std::string_view whole = rest.substr(0, dot == std::string_view::npos ? end : dot);
        parsed = whole.find_first_not_of('0') == std::string_view::npos
                     ? 0.0
                     : std::numeric_limits<double>::infinity();
      }
      *value = parsed;
      *consumed = blanks + run;
      return kTokenNumber;
    }
  }
  if (rest[0] == kEscape) {
    // A value cut short never comes from the callers; it is read as a bad character.
    if (rest.size() < 9) return kTokenBad;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(rest[1 + i])) << (8 * i);
    *value = std::bit_cast<double>(bits);
    *consumed = blanks + 9;
    return kTokenValue;
  }
  return kTokenBad;
}

bool Calculator::Fail(Failure failure, int position) {
  failure_ = failure;
  errorPosition_ = position;
  return false;
}

bool Calculator::PushValue(double value) {
  if (valueTop_ + 1 >= kStackEntries) return false;
  values_[++valueTop_] = value;
  return true;
}

bool Calculator::PushOperator(int code) {
  if (operatorTop_ + 1 >= kStackEntries) return false;
  operators_[++operatorTop_] = code;
  return true;
}

// Applies the top operator to the top two values. A false return leaves both stacks as they were;
// only a zero divisor sets failure_, which lets Evaluate tell it from a syntax error.
bool Calculator::Reduce() {
  const int op = operators_[operatorTop_];
  if (op == kConcat || op == kOpen || op == kBottom) return false;
  if (valueTop_ < 2) return false;
  const double left = values_[valueTop_ - 1];
  const double right = values_[valueTop_];
  if ((op == kDivide || op == kMod) && right == 0.0) {
    failure_ = Failure::kDivideByZero;
    platform::Ui().Warning(kDivideByZeroText, true);
    return false;
  }
  double result = 0.0;
  switch (op) {
    case kPlus: result = left + right; break;
    case kMinus: result = left - right; break;
    case kTimes: result = left * right; break;
    case kDivide: result = left / right; break;
    // fmod keeps the sign of the left operand: -7 MOD 3 gives -1.
    case kMod: result = std::fmod(left, right); break;
    case kLess: result = left < right ? 1 : 0; break;
    case kLessEqual: result = left <= right ? 1 : 0; break;
    case kGreater: result = left > right ? 1 : 0; break;
    case kGreaterEqual: result = left >= right ? 1 : 0; break;
    case kEqual: result = left == right ? 1 : 0; break;
    case kNotEqual: result = left != right ? 1 : 0; break;
    // A NaN compares unequal to zero, so it counts as true here.
    case kAnd: result = (left != 0 && right != 0) ? 1 : 0; break;
    case kOr: result = (left != 0 || right != 0) ? 1 : 0; break;
    default: return false;
  }
  --valueTop_;
  values_[valueTop_] = result;
  --operatorTop_;
  return true;
}

bool Calculator::Evaluate(std::string_view text) {
  // Lower than the 0 of a closing parenthesis, so the reducing loop below stops at the marker and
  // never pops past it.
  precedence_[kBottom] = -1;
  operatorTop_ = 0;
  operators_[0] = kBottom;
  valueTop_ = 0;
  errorPosition_ = 0;
  failure_ = Failure::kNone;
  // Blank text and () push no value yet succeed; clearing makes Result() read 0 then instead of an
  // earlier answer.
  values_.fill(0.0);

  auto failReduce = [&](int position) {
    return Fail(failure_ == Failure::kDivideByZero ? Failure::kDivideByZero : Failure::kSyntax,
                position);
  };

  bool expectOperand = true;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] != '\0') {
    double value = 0.0;
    std::size_t consumed = 0;
    const int token = NextToken(text, pos, &value, &consumed);
    if (token == kTokenEnd) {
      pos += consumed;
      break;
    }
    if (token == kTokenTooLong) return Fail(Failure::kTokenTooLong, static_cast<int>(pos + consumed));
    if (token == kTokenBad) return Fail(Failure::kSyntax, static_cast<int>(pos + consumed));

    // A sign is unary only at the start of the text or right after an opening parenthesis. One
    // directly before a number or embedded value is folded into it; anything else that follows is
    // left for the next pass.
    if (expectOperand && (token == kPlus || token == kMinus)) {
      double next = 0.0;
      std::size_t nextConsumed = 0;
      const int following = NextToken(text, pos + consumed, &next, &nextConsumed);
      if (following == kTokenNumber || following == kTokenValue) {
        if (!PushValue(token == kMinus ? -next : next))
          return Fail(Failure::kTooComplex, static_cast<int>(pos));
        pos += consumed + nextConsumed;
      } else {
        // The sign acts as if a 0 stood before it: -(2 + 3) is 0 - 5.
        if (!PushOperator(token) || !PushValue(0.0))
          return Fail(Failure::kTooComplex, static_cast<int>(pos));
        pos += consumed;
      }
      expectOperand = false;
      continue;
    }
    if (token == kTokenNumber || token == kTokenValue) {
      if (!PushValue(value)) return Fail(Failure::kTooComplex, static_cast<int>(pos));
      pos += consumed;
      expectOperand = false;
      continue;
    }
    // An operator.
    while (operators_[operatorTop_] != kOpen &&
           precedence_[operators_[operatorTop_]] >= precedence_[token]) {
      // Equal precedence reduces too, which makes operators left-associative: at the second minus
      // of 8-3-2 the stacks give 5 first, and 5-2 follows.
      if (!Reduce()) return failReduce(static_cast<int>(pos));
    }
    if (token == kClose) {
      // Everything back to the matching parenthesis is reduced by now; standing on the marker
      // instead means none was opened.
      if (operatorTop_ == 0) return Fail(Failure::kSyntax, static_cast<int>(pos));
      --operatorTop_;
    } else if (!PushOperator(token)) {
      return Fail(Failure::kTooComplex, static_cast<int>(pos));
    }
    pos += consumed;
    expectOperand = token == kOpen;
  }
  while (operatorTop_ > 0) {
    // Reduce refuses an opening parenthesis still on the stack, so (1+2 fails here with the
    // position at the end of the text.
    if (!Reduce()) return failReduce(static_cast<int>(pos));
  }
  // Operands with no operator between them, as in 2 3, leave several values.
  if (valueTop_ > 1) return Fail(Failure::kSyntax, -1);
  return true;
}
