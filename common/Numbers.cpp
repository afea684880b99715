#include "common/Numbers.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "common/Messages.h"

namespace {

// Longer texts are not numbers but codes or sentences that happen to start with digits.
constexpr std::size_t kMaxNumberTextChars = 31;
// Longest run of digits, commas and points IsNumberText takes for a number.
constexpr std::size_t kMaxNumberTextDigits = 16;
constexpr int kMaxFixedDoubleBytes = 1023;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

double ReadDouble(std::string_view text, std::size_t* consumed) {
  std::string copy(text);
  char* end = nullptr;
  double v = strtod_l(copy.c_str(), &end, CLocale());
  if (consumed != nullptr) *consumed = static_cast<std::size_t>(end - copy.c_str());
  return v;
}

long long ReadLeadingInteger(std::string_view text) {
  std::string copy(text);
  return std::strtoll(copy.c_str(), nullptr, 10);
}

double ParseNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlankOrTab(text[start])) ++start;
  if (start == text.size()) return kNoNumber;
  std::string_view rest = text.substr(start);
  if (rest.size() > kMaxNumberTextChars) return kNoNumber;
  std::string digits;
  for (char c : rest) {
    if (c != ',') digits += c;
  }
  if (digits.empty()) return kNoNumber;
  return ReadDouble(digits);
}

int IsNumberText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && std::string_view(" \t\r\n").find(text[end - 1]) != std::string_view::npos) --end;
  if (end == 0) return -1;
  std::size_t start = 0;
  while (start < end && IsBlankOrTab(text[start])) ++start;
  if (start < end && text[start] == '-') ++start;
  std::string_view rest = text.substr(start, end - start);
  if (rest.empty() || rest.size() > kMaxNumberTextDigits) return 0;
  for (char c : rest) {
    if (!((c >= '0' && c <= '9') || c == ',' || c == '.')) return 0;
  }
  return 1;
}

std::string FormatThousands(std::string_view numberText) {
  std::string out;
  std::string_view body = numberText;
  if (!body.empty() && body.front() == '-') {
    out += '-';
    body.remove_prefix(1);
  }
  std::size_t intEnd = body.find('.');
  if (intEnd == std::string_view::npos) intEnd = body.size();
  // The integer part is read backwards from the point; a blank ends it.
  std::size_t intStart = intEnd;
  while (intStart > 0 && body[intStart - 1] != ' ') --intStart;
  std::string_view integer = body.substr(intStart, intEnd - intStart);
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
    out += integer[i];
  }
  out.append(body.substr(intEnd));
  return out;
}

int ParseFixedInt(std::string_view text, int len) {
  if (len <= 0) return 0;
  std::string_view field = text.substr(0, static_cast<std::size_t>(len));
  unsigned value = 0;  // unsigned so that an overlong field wraps instead of overflowing
  bool negative = false;
  for (char c : field) {
    if (c >= '0' && c <= '9') {
      value = value * 10u + static_cast<unsigned>(c - '0');
    } else if (c == '-') {
      if (value != 0) break;
      negative = true;
    } else if (value > 0) {
      break;
    }
  }
  // Negated as unsigned too: an overlong field that wrapped to the lowest int stays there
  // instead of overflowing.
  return static_cast<int>(negative ? 0u - value : value);
}

unsigned ParseFixedHex(std::string_view text, int len) {
  if (len <= 0) return 0;
  std::string_view field = text.substr(0, static_cast<std::size_t>(len));
  unsigned value = 0;
  for (char c : field) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit >= 0) {
      value = value * 16u + static_cast<unsigned>(digit);
    } else if (value != 0) {
      break;
    }
  }
  return value;
}

double ParseFixedDouble(std::string_view text, int len) {
  if (len <= 0) return 0;
  if (len > kMaxFixedDoubleBytes) len = kMaxFixedDoubleBytes;
  std::string_view field = text.substr(0, static_cast<std::size_t>(len));
  // A terminator inside the field ends it, as it ends the copied text.
  std::size_t nul = field.find('\0');
  if (nul != std::string_view::npos) field = field.substr(0, nul);
  return ReadDouble(field);
}

std::string make_E21(double value) {
  std::string text;
  AppendE21(text, value);
  return text;
}

void AppendE21(std::string& out, double value) {
  constexpr int kWidth = 21;
  constexpr int kDigits = 14;
  char text[64];
  if (!std::isfinite(value)) {
    const int n = std::snprintf(text, sizeof text, "%21.14E", value);
    ShowWarning("make_E21 %s\n", text);
    if (n > 0) out.append(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
    return;
  }
  // std::to_chars gives printf's digits, rounding and exponent form, many times faster
  // than printf; only the exponent letter and the padding are printf's "%21.14E".
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kDigits);
  const std::size_t len = static_cast<std::size_t>(result.ptr - text);
  for (std::size_t i = 0; i < len; ++i) {
    if (text[i] == 'e') text[i] = 'E';
  }
  if (len < static_cast<std::size_t>(kWidth)) out.append(kWidth - len, ' ');
  out.append(text, len);
}
