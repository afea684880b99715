/*
 * Converts, trims, escapes and checks text held as byte strings. Code page 932 conversion is left
 * to the platform codec, while half-width folding, UTF-8 checks and the XML and JSON escapes are
 * worked out here. The functions share no mutable state and need no order of calls; results are
 * returned or go into a string the caller passes. The UTF-8 walks go sequence by sequence, and
 * those that repair text treat a byte that starts no valid sequence alone and resume at the next
 * one.
 */
#include "common/TextHelpers.h"

#include <iterator>

#include "platform/TextCodec.h"

namespace {

// Half-width forms of the katakana U+30A1 (ァ) to U+30F6 (ヶ) in code point order; empty
// where code page 932 has no single-byte form (ヮ, ヰ, ヱ, ヵ, ヶ).
constexpr const char* kHalfWidthKatakana[] = {
    "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ",                  // ァ - オ
    "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",          // カ - ゴ
    "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ",          // サ - ゾ
    "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ", "ﾄ", "ﾄﾞ",   // タ - ド
    "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ",                                        // ナ - ノ
    "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ",               // ハ - プ
    "ﾍ", "ﾍﾞ", "ﾍﾟ", "ﾎ", "ﾎﾞ", "ﾎﾟ",                                // ヘ - ポ
    "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ",                                        // マ - モ
    "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ",                                   // ャ - ヨ
    "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ",                                        // ラ - ロ
    "", "ﾜ", "", "", "ｦ", "ﾝ", "ｳﾞ", "", "",                        // ヮ - ヶ
};
constexpr char32_t kFirstKatakana = 0x30A1;
constexpr char32_t kLastKatakana = 0x30F6;
// あ U+3042 plus 0x60 gives ア U+30A2, so hiragana needs no table of its own.
constexpr char32_t kHiraganaToKatakana = 0x60;
// The table is indexed by code point minus U+30A1, so a missing or extra entry would shift all
// that follow; 0x30F6 - 0x30A1 + 1 requires 86.
static_assert(std::size(kHalfWidthKatakana) == kLastKatakana - kFirstKatakana + 1);

struct SymbolForm {
  char32_t fullWidth;
  const char* halfWidth;
};

// Symbols outside the full-width ASCII block that have a single-byte form.
constexpr SymbolForm kHalfWidthSymbols[] = {
    {0x3000, " "}, {0x3001, "､"}, {0x3002, "｡"}, {0x300C, "｢"}, {0x300D, "｣"},
    {0x30FB, "･"}, {0x30FC, "ｰ"}, {0x309B, "ﾞ"}, {0x309C, "ﾟ"}, {0x2019, "'"},
    {0x201D, "\""},
};

// Decodes the UTF-8 character at pos; len receives its byte length. A broken sequence is
// taken as one byte.
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t& len) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  unsigned char lead = byte(0);
  len = platform::Utf8SequenceLength(lead);
  if (len == 1 || pos + len > text.size()) {
    len = 1;
    return lead;
  }
  // The shift leaves the payload bits of the lead byte, four of them for a length of 3. E3 82 A2
  // gives 3, then 0xC2, then U+30A2.
  char32_t cp = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      len = 1;
      return lead;
    }
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  return cp;
}

// Returns null when there is no half-width form. For full-width ASCII the result points at the
// caller's single char, which has no terminator, so the caller must compare the pointer with
// &ascii before using it as a string.
const char* HalfWidthOf(char32_t cp, char& ascii) {
  if (cp >= 0xFF01 && cp <= 0xFF5E) {
    // Ａ U+FF21 becomes 0x20 + 0x21 = 0x41, the letter A.
    ascii = static_cast<char>(cp - 0xFF01 + 0x21);
    return &ascii;
  }
  if (cp >= 0x3041 && cp <= 0x3094) cp += kHiraganaToKatakana;
  if (cp >= kFirstKatakana && cp <= kLastKatakana) {
    const char* half = kHalfWidthKatakana[cp - kFirstKatakana];
    return *half != '\0' ? half : nullptr;
  }
  for (const SymbolForm& s : kHalfWidthSymbols) {
    if (s.fullWidth == cp) return s.halfWidth;
  }
  return nullptr;
}

}  // namespace

std::string StrNCopyMbcs(std::string_view src, std::size_t n) {
  return platform::CutToCp932Bytes(src, n);
}

// Folds only the ASCII letters; other bytes must match exactly, whatever the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string TrimText(std::string_view text) {
  std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) return {};
  // Line breaks are cut only at the end: "\n a \r\n" becomes "\n a". A start is sure to be found,
  // since the search above met a character that is no blank.
  std::size_t start = text.find_first_not_of(" \t");
  return std::string(text.substr(start, end + 1 - start));
}

std::string CopyFixedText(std::string_view cp932Field) {
  // Cut before conversion, so that bytes after the NUL in a fixed-length field never reach the
  // codec.
  std::size_t nul = cp932Field.find('\0');
  if (nul != std::string_view::npos) cp932Field = cp932Field.substr(0, nul);
  std::string text = platform::Utf8FromCp932(cp932Field);
  static constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000
  // Both kinds of blank are tried on each turn because they can alternate at the end of a field.
  for (;;) {
    if (!text.empty() && text.back() == ' ') {
      text.pop_back();
    } else if (text.size() >= kFullWidthBlank.size() &&
               std::string_view(text).substr(text.size() - kFullWidthBlank.size()) ==
                   kFullWidthBlank) {
      text.resize(text.size() - kFullWidthBlank.size());
    } else {
      break;
    }
  }
  return text;
}

std::string ToHalfWidthKana(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t len = 1;
    char32_t cp = DecodeAt(text, pos, len);
    char ascii = 0;
    // A length of 1 is ASCII or a stray byte, which DecodeAt returns as if it were a code point;
    // both bypass the lookup and are copied unchanged.
    const char* half = len > 1 ? HalfWidthOf(cp, ascii) : nullptr;
    if (half == &ascii) {
      out += ascii;
    } else if (half != nullptr) {
      out += half;
    } else {
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

// Empty input returns false and leaves out as it was, so a caller that reuses out must check the
// result.
bool AnsiToUtf8(std::string_view cp932, std::string& out) {
  if (cp932.empty()) return false;
  out = platform::Utf8FromCp932(cp932);
  return true;
}

bool Utf8ToAnsi(std::string_view utf8, std::string& out) {
  if (utf8.empty()) return false;
  out = platform::Cp932FromUtf8(utf8);
  return true;
}

std::u16string AnsiToWide(std::string_view cp932) {
  return platform::Utf16FromUtf8(platform::Utf8FromCp932(cp932));
}

namespace {

// Length of the valid UTF-8 sequence at text[at], 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  // Unlike ValidSequenceAt below, this also refuses U+FFFE and U+FFFF, which XML 1.0 does not
  // allow.
  const auto b0 = static_cast<unsigned char>(text[at]);
  std::size_t n = 0;
  char32_t cp = 0;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The length tests catch overlong forms, such as E0 80 80, which decodes to 0; two-byte ones
  // cannot get here because C0 and C1 are refused as lead bytes.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
    return 0;
  return n;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // a byte that is no UTF-8 becomes the replacement character
      // Only one byte is skipped: in E3 81 41 the first two bytes each become a replacement
      // character and the A survives.
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
      out += c;
    }  // other control characters cannot appear in XML 1.0 at all
    i += n;
  }
  return out;
}

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is enough for UTF-8, whose multi-byte sequences hold no byte below 0x80 and
  // so none of the characters escaped here.
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteJsonString(std::string& out, std::optional<std::string_view> text) {
  // An absent text becomes null, whereas an empty one becomes a pair of quotes.
  if (!text) {
    out += "null";
    return;
  }
  out += '"';
  out += JsonEscape(*text);
  out += '"';
}

void WriteJsonKey(std::string& out, std::string_view key) {
  WriteJsonString(out, key);
  out += ':';
}

// Only the pair CR LF turns into a backslash and n; a lone CR or LF is copied.
std::string EscapeNewlines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gives CR LF for a backslash followed by n; a backslash before anything else, or at the end,
// stays.
std::string UnescapeNewlines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// The length of the valid UTF-8 sequence at text[i] (no overlong forms, no surrogates);
// 0 when none starts there.
std::size_t ValidSequenceAt(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  // Narrowing the second byte replaces decoding: E0 below A0 and F0 below 90 would be overlong, ED
  // above 9F a surrogate (U+D800 would be ED A0 80), and F4 above 8F beyond U+10FFFF.
  unsigned char lowest = 0x80;
  unsigned char highest = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lowest = 0xA0;
    if (b == 0xED) highest = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lowest = 0x90;
    if (b == 0xF4) highest = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if (c < (k == 1 ? lowest : 0x80) || c > (k == 1 ? highest : 0xBF)) return 0;
  }
  return n;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // あ U+3042 splits into 3, 1 and 2, giving E3 81 82.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = ValidSequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ReplaceInvalidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = ValidSequenceAt(text, i);
    if (n == 0) {
      // One bad byte gives a replacement character of three bytes, so the result can be longer
      // than the input.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

