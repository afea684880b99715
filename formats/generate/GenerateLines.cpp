/*
 * Cuts lines of text into tokens and decides whether a block of bytes looks like this syntax.
 * ClassifyLine does the cutting; Identify takes the bytes line by line up to the first line that
 * is not blank, and that one line settles the answer. No state is kept between calls. The token
 * views point into the caller's text, so they are valid only as long as it is.
 */
#include "formats/generate/GenerateLines.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace formats::generate {

bool IsTokenSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

GenLineView ClassifyLine(std::string_view line) {
  GenLineView view;
  std::size_t pos = 0;
  while (pos < line.size() && IsTokenSeparator(line[pos])) ++pos;
  if (pos == line.size()) return view;
  // Setting bit 5 makes an ASCII capital small and leaves the small letters as they are.
  auto isLetter = [&line](std::size_t at, char small) { return (line[at] | 0x20) == small; };
  // Only the first three characters count, so "ENDING" closes a group too, while "1 END" is data.
  // The length test keeps the three reads inside the line.
  if (line.size() - pos >= 3 && isLetter(pos, 'e') && isLetter(pos + 1, 'n') && isLetter(pos + 2, 'd')) {
    view.type = LineType::kEnd;
    return view;
  }
  view.type = LineType::kData;
  while (pos < line.size()) {
    const std::size_t start = pos;
    while (pos < line.size() && !IsTokenSeparator(line[pos])) ++pos;
    // Further tokens are counted but not stored: "1 2 3 4" gives tokens 4, which Identify refuses.
    if (view.tokens < 3) view.token[view.tokens] = line.substr(start, pos - start);
    ++view.tokens;
    while (pos < line.size() && IsTokenSeparator(line[pos])) ++pos;
  }
  return view;
}

bool HasOnlyNumberCharacters(std::string_view line) {
  static constexpr auto kAllowed = [] {
    std::array<bool, 256> allowed{};
    for (char c = '0'; c <= '9'; ++c) allowed[static_cast<unsigned char>(c)] = true;
    for (char c : std::string_view(" \t\n\v\f\r+,-.Ee")) allowed[static_cast<unsigned char>(c)] = true;
    return allowed;
  }();
  for (char c : line) {
    if (!kAllowed[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

bool Identify(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                        std::min(bytes.size(), kIdentifyBytes));
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
    text.remove_prefix(line.size());
    // The reader meets a longer line in pieces of its buffer's size.
    line = line.substr(0, kLineBuffer - 1);
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
    return view.type == LineType::kEnd || (view.tokens <= 3 && HasOnlyNumberCharacters(line));
  }
  return false;
}

}  // namespace formats::generate
