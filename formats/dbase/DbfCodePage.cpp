/*
 * Chooses the name of the character encoding for a DBF table from two hints: the text of its code
 * page file and its language-driver byte. The text is tried first, then the byte, and CP932 is the
 * answer when neither is recognised. Text that is not understood counts as no text, so the byte
 * still decides. To compare spellings, the text is reduced to an upper-case key, which is looked
 * up among names, then ISO 8859 parts, then plain numbers. The tables are constant and nothing is
 * remembered between calls.
 */
#include "formats/dbase/DbfCodePage.h"

#include <array>
#include <charconv>

namespace {

struct LanguageDriver {
  std::uint8_t ldid;
  const char* codePage;
};

// Language-driver bytes of the dBase and shapefile world. 0x57 means "the writer's ANSI
// code page"; the tables this system meets come from Japanese Windows, whose ANSI code page
// is 932, so it reads as CP932 like a table without a mark.
constexpr LanguageDriver kLanguageDrivers[] = {
    {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x08, "CP865"},  {0x09, "CP437"},
    {0x0A, "CP850"},  {0x0B, "CP437"},  {0x0D, "CP437"},  {0x0E, "CP850"},  {0x0F, "CP437"},
    {0x10, "CP850"},  {0x11, "CP437"},  {0x12, "CP850"},  {0x13, "CP932"},  {0x14, "CP850"},
    {0x15, "CP437"},  {0x16, "CP850"},  {0x17, "CP865"},  {0x18, "CP437"},  {0x19, "CP437"},
    {0x1A, "CP850"},  {0x1B, "CP437"},  {0x1C, "CP863"},  {0x1D, "CP850"},  {0x1F, "CP852"},
    {0x22, "CP852"},  {0x23, "CP852"},  {0x24, "CP860"},  {0x25, "CP850"},  {0x26, "CP866"},
    {0x37, "CP850"},  {0x40, "CP852"},  {0x4D, "CP936"},  {0x4E, "CP949"},  {0x4F, "CP950"},
    {0x50, "CP874"},  {0x57, "CP932"},  {0x58, "CP1252"}, {0x59, "CP1252"}, {0x64, "CP852"},
    {0x65, "CP866"},  {0x66, "CP865"},  {0x67, "CP861"},  {0x6A, "CP737"},  {0x6B, "CP857"},
    {0x6C, "CP863"},  {0x78, "CP950"},  {0x79, "CP949"},  {0x7A, "CP936"},  {0x7B, "CP932"},
    {0x7C, "CP874"},  {0x7D, "CP1255"}, {0x7E, "CP1256"}, {0x86, "CP737"},  {0x87, "CP852"},
    {0x88, "CP857"},  {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"},
    {0xCC, "CP1257"},
};

// Windows and DOS code page numbers a code page file may give ("1252", "ANSI 1252").
constexpr int kCodePageNumbers[] = {437,  737,  850,  852,  855,  857,  860,  861,  862,
                                    863,  864,  865,  866,  869,  874,  932,  936,  949,
                                    950,  1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
                                    1258};

struct NamedCodePage {
  const char* name;  // upper case, without blanks, '-' and '_'
  const char* codePage;
};

// Names must be written in the reduced form or they never match: "utf-8", "UTF_8" and "Utf 8" all
// arrive as "UTF8". 65001 is listed here because kCodePageNumbers does not contain it.
constexpr NamedCodePage kNamedCodePages[] = {
    {"UTF8", kCodePageUtf8},      {"65001", kCodePageUtf8},    {"SJIS", kCodePageCp932},
    {"SHIFTJIS", kCodePageCp932}, {"MS932", kCodePageCp932},   {"WINDOWS31J", kCodePageCp932},
    {"EUCJP", "EUC-JP"},          {"GBK", "CP936"},            {"GB2312", "CP936"},
    {"BIG5", "CP950"},            {"EUCKR", "CP949"},          {"LATIN1", "ISO-8859-1"},
};

// ISO 8859 parts (there is no part 12).
constexpr bool IsIso8859Part(int part) { return part >= 1 && part <= 16 && part != 12; }

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, which then simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// The whole text as a decimal number; -1 when it is not one.
int WholeNumber(std::string_view text) {
  int value = -1;
  if (text.empty() || text.size() > 5) return -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit without an error, so "1252X" would pass as 1252 if the
  // end were not checked.
  if (ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

}  // namespace

std::optional<std::string> CodePageFromCpg(std::string_view text) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // The mark has to go first, or its three bytes would become part of the key and no name would
  // match.
  if (StartsWith(text, kBom)) text.remove_prefix(kBom.size());
  const std::size_t lineEnd = text.find_first_of("\r\n");
  // Only the first line counts; text that begins with a line break therefore gives an empty key
  // and no result.
  if (lineEnd != std::string_view::npos) text = text.substr(0, lineEnd);
  std::string key;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (key.empty()) return std::nullopt;
  for (const NamedCodePage& named : kNamedCodePages) {
    // Names come before the prefixes below: "WINDOWS31J" would otherwise lose "WINDOWS" and fail
    // as the number "31J".
    if (key == named.name) return std::string(named.codePage);
  }
  // ISO 8859 parts: "8859_1", "88591", "ISO-8859-1".
  for (std::string_view prefix : {std::string_view("ISO8859"), std::string_view("8859")}) {
    if (StartsWith(key, prefix)) {
      const int part = WholeNumber(std::string_view(key).substr(prefix.size()));
      if (IsIso8859Part(part)) return "ISO-8859-" + std::to_string(part);
      // Once the prefix fits, the search ends here: "ISO8859-12" or a bare "8859" is not tried
      // again as a code page number.
      return std::nullopt;
    }
  }
  // Code page numbers, alone or after "ANSI", "CP" or "WINDOWS".
  std::string_view number = key;
  for (std::string_view prefix :
       {std::string_view("ANSI"), std::string_view("CP"), std::string_view("WINDOWS")}) {
    if (StartsWith(number, prefix)) {
      number.remove_prefix(prefix.size());
      // One prefix at most is removed, so "ANSI 1252" gives 1252 but "ANSI CP1252" leaves
      // "CP1252", which is no number.
      break;
    }
  }
  const int page = WholeNumber(number);
  for (int known : kCodePageNumbers) {
    // The name is rebuilt from the number, so "0437" gives "CP437". The -1 of an unreadable number
    // equals no entry and falls through.
    if (page == known) return "CP" + std::to_string(page);
  }
  return std::nullopt;
}

// A byte that is not listed, 0 among them, gives no result, which leaves the default to the
// caller.
std::optional<std::string> CodePageFromLanguageDriver(std::uint8_t ldid) {
  for (const LanguageDriver& driver : kLanguageDrivers) {
    if (driver.ldid == ldid) return std::string(driver.codePage);
  }
  return std::nullopt;
}

// With the text "foo" and the byte 0xC9 the result is CP1251; with "1252" and the same byte it is
// CP1252.
std::string ChooseDbfCodePage(std::string_view cpgText, std::uint8_t ldid) {
  if (std::optional<std::string> page = CodePageFromCpg(cpgText)) return *page;
  if (std::optional<std::string> page = CodePageFromLanguageDriver(ldid)) return *page;
  return kCodePageCp932;
}
