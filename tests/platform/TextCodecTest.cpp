#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Cp932FromUtf8;
using platform::Cp932Length;
using platform::CutToCp932Bytes;
using platform::Utf8FromCp932;

TEST(TextCodec, RoundTripsCharactersOfCodePage932) {
  // "～" and "㎡" exist in code page 932 but not in plain Shift_JIS; "表" and "ソ" have the
  // trail byte 0x5C; half-width kana are single bytes.
  const std::string text = "A表ソ能～㎡ｱｲ\\";
  std::string bytes = Cp932FromUtf8(text);
  EXPECT_EQ(bytes, std::string("A\x95\x5C\x83\x5C\x94\x5C\x81\x60\x87\x75\xB1\xB2\\"));
  EXPECT_EQ(Utf8FromCp932(bytes), text);
}

TEST(TextCodec, UnrepresentableAndInvalidInput) {
  struct Case {
    std::string in;
    std::string out;
    const char* note;
  } const toCp932[] = {
      {"a😀b", "a?b", "no CP932 form"},
      {"a\xC3" "b", "a?b", "broken UTF-8 does not swallow the next character"},
      {"\xFF", "?", "byte that never starts UTF-8"},
      {"", "", "empty"},
  };
  for (const Case& c : toCp932) EXPECT_EQ(Cp932FromUtf8(c.in), c.out) << c.note;

  const Case toUtf8[] = {
      {"a\x81", "a\xEF\xBF\xBD", "lead byte cut off at the end"},
      {"\xA0z", "\xEF\xBF\xBDz", "byte not used by CP932"},
      {"\x82\xA0", "\xE3\x81\x82", "あ"},
  };
  for (const Case& c : toUtf8) EXPECT_EQ(Utf8FromCp932(c.in), c.out) << c.note;
}

// The measure and the appending form agree with the conversion, for texts of every kind of
// byte and for texts long enough to be measured before they are converted.
TEST(TextCodec, Cp932MeasuredAndAppendedAsConverted) {
  const std::string longMixed = Cp932FromUtf8(std::string(70000, 'a') + "日本ｶﾅ～") + "\x81";
  const std::string texts[] = {
      "", "plain ascii", Cp932FromUtf8("表ソ能～㎡ｱｲ\\"), "a\x81", "\xA0z\xFD\xFE\xFF", "\x81\"\x82",
      longMixed, std::string(70000, 'b'),
  };
  for (const std::string& text : texts) {
    const std::string converted = Utf8FromCp932(text);
    EXPECT_EQ(platform::Utf8LengthFromCp932(text), converted.size()) << text.size();
    std::string appended = "head";
    platform::AppendUtf8FromCp932(text, appended);
    EXPECT_EQ(appended, "head" + converted) << text.size();
  }
}

TEST(TextCodec, LengthsAndCutsCountCp932Bytes) {
  EXPECT_EQ(Cp932Length("abc"), 3u);
  EXPECT_EQ(Cp932Length("日本ｱ"), 5u);
  EXPECT_EQ(Cp932Length("😀"), 1u);  // written as "?"
  struct Case {
    const char* in;
    std::size_t max;
    const char* out;
  } const cuts[] = {
      {"日本語", 5, "日本"},   // the third character would need bytes 5 and 6
      {"日本語", 6, "日本語"},
      {"a日", 2, "a"},
      {"ｱｲｳ", 2, "ｱｲ"},
      {"abc", 0, ""},
  };
  for (const auto& c : cuts) EXPECT_EQ(CutToCp932Bytes(c.in, c.max), c.out) << c.in << " " << c.max;
}

TEST(TextCodec, Utf16) {
  EXPECT_EQ(platform::Utf16FromUtf8("a日😀"), std::u16string(u"a日😀"));
}

// Tables of other programs: bytes of other code pages, checked against python's codecs.
TEST(TextCodec, OtherCodePages) {
  struct Case {
    const char* codePage;
    std::string bytes;
    const char* python;  // python's codec name
  };
  const Case cases[] = {
      {"CP1252", "caf\xE9 \x80", "cp1252"},
      {"CP1251", "\xC4\xE0", "cp1251"},
      {"ISO-8859-5", "\xB4\xD0", "iso8859_5"},
      {"CP936", "\xD6\xD0\xCE\xC4", "gbk"},
      {"EUC-JP", "\xC5\xEC\xB5\xFE", "euc_jp"},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    ASSERT_TRUE(platform::Utf8FromCodePage(c.bytes, c.codePage, out)) << c.codePage;
    const auto python = testsupport::RunPython(
        "import sys; sys.stdout.write(sys.stdin.buffer.read().decode(sys.argv[1]))", {c.python}, c.bytes);
    EXPECT_EQ(out, python.out) << c.codePage;
    EXPECT_TRUE(platform::IsKnownCodePage(c.codePage));
  }
  std::string out = "unchanged";
  EXPECT_FALSE(platform::Utf8FromCodePage("abc", "NO-SUCH-PAGE", out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(platform::IsKnownCodePage("NO-SUCH-PAGE"));
  // A bad byte of a multi-byte code page reads as U+FFFD; the rest goes on.
  ASSERT_TRUE(platform::Utf8FromCodePage("a\x81", "CP936", out));
  EXPECT_EQ(out, "a\xEF\xBF\xBD");
}

}  // namespace
