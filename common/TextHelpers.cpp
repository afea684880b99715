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
constexpr char32_t kHiraganaToKatakana = 0x60;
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

const char* HalfWidthOf(char32_t cp, char& ascii) {
  if (cp >= 0xFF01 && cp <= 0xFF5E) {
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
  std::size_t start = text.find_first_not_of(" \t");
  return std::string(text.substr(start, end + 1 - start));
}

std::string CopyFixedText(std::string_view cp932Field) {
  std::size_t nul = cp932Field.find('\0');
  if (nul != std::string_view::npos) cp932Field = cp932Field.substr(0, nul);
  std::string text = platform::Utf8FromCp932(cp932Field);
  static constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000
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

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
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
