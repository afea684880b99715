/*
 * Checks the text helpers against literal pairs of input and expected output, mostly through small
 * tables walked by one loop. Text is UTF-8 except where bytes are written as hex escapes, which
 * stand for CP932. The half-width table is also checked by an outside program, fed through two
 * files that pair up line by line.
 */
#include <gtest/gtest.h>

#include "common/TextHelpers.h"
#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(TextHelpers, CuttingAndTrimming) {
  // The limit counts CP932 bytes, where 表 takes two: 2 + 2 = 4 fits a limit of 4, though the UTF-8
  // text has five bytes.
  EXPECT_EQ(StrNCopyMbcs("ab表", 3), "ab") << "the cut would split 表";
  EXPECT_EQ(StrNCopyMbcs("ab表", 4), "ab表");
  EXPECT_EQ(StrNCopyMbcs("abc", 10), "abc");

  struct Case {
    const char* in;
    const char* out;
  } const trims[] = {
      {"  a b \t\r\n", "a b"}, {"\t x", "x"}, {" \r\n", ""}, {"", ""}, {"\na", "\na"},
  };
  // Line breaks are stripped at the end only: "\na" keeps its leading line feed, while leading
  // blanks and tabs go.
  for (const Case& c : trims) EXPECT_EQ(TrimText(c.in), c.out) << c.in;
}

TEST(TextHelpers, CopyFixedTextDropsTrailingBlanksOfBothWidths) {
  struct Case {
    std::string cp932;
    const char* text;
  } const cases[] = {
      {"\x93\x8C\x8B\x9E\x81\x40\x81\x40 ", "東京"},  // two full-width blanks and a blank
      {"abc \x81\x40 \x81\x40", "abc"},
      {"a b  ", "a b"},
      {std::string("xy\0zz", 5), "xy"},
      {"\x81\x40", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyFixedText(c.cp932), c.text) << c.text;
}

TEST(TextHelpers, HalfWidthKana) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"ガギグゲゴ", "ｶﾞｷﾞｸﾞｹﾞｺﾞ"},
      {"がっこう", "ｶﾞｯｺｳ"},
      {"パピプペポぱ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾊﾟ"},
      {"ヴ", "ｳﾞ"},
      {"ＡＢｃ１２３！　", "ABc123! "},
      {"ァィゥェォャュョッー", "ｧｨｩｪｫｬｭｮｯｰ"},
      {"ヮヰヱヵヶ漢字", "ヮヰヱヵヶ漢字"},  // no single-byte form
      {"「ア」、。・", "｢ｱ｣､｡･"},
      {"abc", "abc"},  // single bytes pass through
  };
  for (const Case& c : cases) EXPECT_EQ(ToHalfWidthKana(c.in), c.out) << c.in;
}

// Every kana our table shortens must compose back to itself under Unicode's compatibility
// normalisation; checked by Python's unicodedata, not by our own table.
TEST(TextHelpers, HalfWidthKanaAgreesWithUnicodeNormalisation) {
  std::string katakana;
  // 0x30A1 to 0x30F6 gives 86 characters of three UTF-8 bytes; 0x30A1 becomes E3 82 A1. The line
  // feed after each keeps both files in step even where one kana turns into two.
  for (char32_t cp = 0x30A1; cp <= 0x30F6; ++cp) {
    katakana += static_cast<char>(0xE0 | (cp >> 12));
    katakana += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    katakana += static_cast<char>(0x80 | (cp & 0x3F));
    katakana += '\n';
  }
  std::string half = ToHalfWidthKana(katakana);
  const char* program =
      "import sys, unicodedata\n"
      "full = open(sys.argv[1], encoding='utf-8').read().split('\\n')\n"
      "half = open(sys.argv[2], encoding='utf-8').read().split('\\n')\n"
      "bad = [f for f, h in zip(full, half) if unicodedata.normalize('NFKC', h) != f]\n"
      "same = [f for f, h in zip(full, half) if f == h]\n"
      "print(len(full), ''.join(bad), ''.join(same))\n";
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "full.txt", katakana);
  testsupport::WriteFileBytes(dir / "half.txt", half);
  auto r = testsupport::RunPython(program, {(dir / "full.txt").string(), (dir / "half.txt").string()});
  ASSERT_EQ(r.exitCode, 0);
  // 86 katakana and the empty piece after the last line feed; none composes wrongly; the
  // five without a half-width form are the only ones left unchanged.
  EXPECT_EQ(r.out, "87  ヮヰヱヵヶ\n");
}

TEST(TextHelpers, Escaping) {
  EXPECT_EQ(XmlEscape("a&b<c>\"d'表"), "a&amp;b&lt;c&gt;&quot;d&apos;表");
  // 表 and ソ both end in byte 0x5C, a backslash, in CP932; they must come through without an extra
  // escape.
  EXPECT_EQ(JsonEscape("t\tn\nr\r\"/\\表ソ"), "t\\tn\\nr\\r\\\"\\/\\\\表ソ");
  std::string json;
  WriteJsonString(json, std::nullopt);
  json += ',';
  WriteJsonString(json, "");
  json += ',';
  WriteJsonKey(json, "名前");
  WriteJsonString(json, "a/b");
  EXPECT_EQ(json, "null,\"\",\"名前\":\"a\\/b\"");
}

TEST(TextHelpers, Newlines) {
  // Only the pair CR LF is escaped; a lone CR or LF stays. Unescaping writes CR LF back, so the
  // round trip holds for text with CR LF breaks.
  EXPECT_EQ(EscapeNewlines("a\r\nb\rc\nd"), "a\\nb\rc\nd");
  EXPECT_EQ(UnescapeNewlines("a\\nb\\tc"), "a\r\nb\\tc");
  EXPECT_EQ(UnescapeNewlines(EscapeNewlines("1\r\n2\r\n")), "1\r\n2\r\n");
  EXPECT_EQ(EscapeNewlines(""), "");
}

TEST(TextHelpers, EncodingConversions) {
  std::string out = "unchanged";
  // Empty input counts as failure and must leave the output as it was.
  EXPECT_FALSE(AnsiToUtf8("", out));
  EXPECT_FALSE(Utf8ToAnsi("", out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(AnsiToUtf8("\x95\x5C", out));
  EXPECT_EQ(out, "表");
  EXPECT_TRUE(Utf8ToAnsi("表", out));
  EXPECT_EQ(out, "\x95\x5C");
  EXPECT_EQ(AnsiToWide("a\x95\x5C"), std::u16string(u"a表"));
}

}  // namespace
