// Writing dBase tables and CSV: bytes against a hand-computed file, numbers too wide for
// their fields, cuts between CP932 characters, the files read back by python's struct and
// csv modules and by ogrinfo, and what happens to a ".cpg" beside the written file.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"
#include "platform/UiServices.h"
#include "tests/formats/DbfFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using dbftest::Bytes;
using dbftest::Cp932;

// A table of the given fields and blank records, made through the table's own interface.
Dbase MakeTable(const std::vector<DbaseField>& fields, int records) {
  Dbase table;
  // One entry per new field, each -1, since a fresh table has no earlier column to take values
  // from.
  std::vector<int> none(fields.size(), -1);
  // The ASSERT macros return without a value, so a helper that returns a table has to use EXPECT:
  // a failure is reported and the table is still handed back.
  EXPECT_TRUE(table.RestructureFields(fields, none));
  EXPECT_EQ(table.AppendBlankRecords(records), records);
  return table;
}

// Five fields of every kind and three records whose values exercise padding, rounding
// half away from zero and overflow.
Dbase SampleTable() {
  Dbase table = MakeTable({DbaseField::Make("名前", 'C', 8, 0), DbaseField::Make("code", 'N', 6, 0),
                           DbaseField::Make("value", 'N', 10, 3), DbaseField::Make("ratio", 'F', 8, 2),
                           DbaseField::Make("day", 'D', 8, 0)},
                          3);
  // Records count from 1 and fields from 0. The three kana take six bytes in CP932, which leaves
  // two blanks in the eight-byte field.
  table.SetText(1, 0, "あいう");
  table.SetText(1, 1, "42");
  // Three decimals make this -12.346, seven characters right-aligned in ten.
  table.SetDouble(1, 2, -12.3456);
  table.SetText(1, 3, "0.5");
  table.SetText(1, 4, "20260305");
  table.SetText(2, 0, "ab");
  table.SetDouble(2, 1, -5.5);
  table.SetDouble(2, 2, 12345.678);
  // With two decimals this is 1234567.89, ten characters for a field of eight, so the field
  // overflows.
  table.SetDouble(2, 3, 1234567.891);
  // Seven digits for a field of six: the second overflow, in another field and another record than
  // the first.
  table.SetDouble(3, 1, 1234567);
  // -0.0625 and 0.125 are exact in binary, so they are true ties: half away from zero gives -0.063
  // and 0.13, where rounding half to even would give -0.062 and 0.12.
  table.SetDouble(3, 2, -0.0625);
  table.SetDouble(3, 3, 0.125);
  return table;
}

// The file of SampleTable dated 2026-05-16, computed by hand from the format.
std::string SampleFile() {
  const std::string zeros14(14, '\0');
  std::string f;
  f += std::string("\x03\x7E\x05\x10", 4);         // version, 2026 - 1900, May, 16
  // The explicit length keeps the zero bytes; without it the literal would end at the first of
  // them.
  f += std::string("\x03\x00\x00\x00", 4);         // 3 records
  f += std::string("\xC1\x00", 2);                 // header 32 x 5 + 33 = 193
  f += std::string("\x29\x00", 2);                 // record 1 + 8 + 6 + 10 + 8 + 8 = 41
  f += std::string(17, '\0');
  f += '\x13';                                      // language driver: code page 932
  f += std::string(2, '\0');
  // A field descriptor is 32 bytes: the name padded with zeros to 11, the type, four zeros, the
  // length at offset 16, the decimals at 17, then 14 zeros.
  f += std::string("\x96\xBC\x91\x4F\0\0\0\0\0\0\0C\0\0\0\0\x08\x00", 18) + zeros14;  // 名前
  f += std::string("code\0\0\0\0\0\0\0N\0\0\0\0\x06\x00", 18) + zeros14;
  f += std::string("value\0\0\0\0\0\0N\0\0\0\0\x0A\x03", 18) + zeros14;
  f += std::string("ratio\0\0\0\0\0\0F\0\0\0\0\x08\x02", 18) + zeros14;
  f += std::string("day\0\0\0\0\0\0\0\0D\0\0\0\0\x08\x00", 18) + zeros14;
  f += '\x0D';
  // Each record opens with a blank as its deletion flag. Texts are padded on the right, numbers on
  // the left.
  f += std::string(" \x82\xA0\x82\xA2\x82\xA4  ") + "    42" + "   -12.346" + "    0.50" + "20260305";
  // The date of this record was never set and is written as eight blanks, not zeros.
  f += std::string(" ab      ") + "    -6" + " 12345.678" + "********" + "        ";
  // Nine blanks are the flag and the unset eight-byte name.
  f += std::string("         ") + "******" + "    -0.063" + "    0.13" + "        ";
  f += '\x1A';
  return f;
}

TEST(DbaseWrite, BytesMatchTheHandComputedFile) {
  const Dbase table = SampleTable();
  std::string out;
  std::vector<int> overflow;
  const int all[] = {1, 2, 3};
  ASSERT_EQ(table.BuildDbf(all, DbfDate{2026, 5, 16}, out, &overflow), kResultSuccess);
  EXPECT_EQ(out, SampleFile());
  // Field indexes from 0, in field order: 1 is code, which overflows in record 3, and 3 is ratio,
  // which overflows in record 2.
  EXPECT_EQ(overflow, (std::vector<int>{1, 3}));

  // Records go in list order; a number outside the table writes nothing.
  const int reversed[] = {3, 1};
  // The same buffer is passed again, so these checks also show that the output is replaced and not
  // appended to.
  ASSERT_EQ(table.BuildDbf(reversed, DbfDate{2026, 5, 16}, out), kResultSuccess);
  EXPECT_EQ(out.substr(4, 4), std::string("\x02\x00\x00\x00", 4));
  // The header takes 193 bytes and a record 41, so record 3 starts at 193 + 2 x 41 = 275 in the
  // sample and comes first in the reversed file.
  EXPECT_EQ(out.substr(193, 41), SampleFile().substr(193 + 2 * 41, 41));
  // Record 1 is valid and the buffer still holds the previous file, yet one bad number must leave
  // the output empty.
  const int outside[] = {1, 4};
  EXPECT_EQ(table.BuildDbf(outside, DbfDate{2026, 5, 16}, out), kResultWriteFailed);
  EXPECT_TRUE(out.empty());
}

TEST(DbaseWrite, FileIsDatedTodayAndWarnsOnceAboutOverflow) {
  testsupport::TempDir dir;
  const fs::path path = dir / "t.dbf";
  const Dbase table = SampleTable();
  const int all[] = {1, 2, 3};
  platform::ScopedRecordingUi ui;
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(table.WriteDbf(path.string(), all), kResultSuccess);
  std::tm local {};
  localtime_r(&before, &local);

  const std::string written = testsupport::ReadFileBytes(path);
  const std::string expected = SampleFile();
  ASSERT_EQ(written.size(), expected.size());
  // The unsigned cast matters from 2028 on: 2028 - 1900 = 128 is negative when read as a signed
  // char.
  EXPECT_EQ(static_cast<unsigned char>(written[1]), local.tm_year);  // years since 1900
  EXPECT_EQ(static_cast<unsigned char>(written[2]), local.tm_mon + 1);
  EXPECT_EQ(static_cast<unsigned char>(written[3]), local.tm_mday);
  // Nothing after the first four bytes depends on the day of the run.
  EXPECT_EQ(written.substr(4), expected.substr(4));

  // One warning for the save, naming both fields whose numbers did not fit.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("code"), std::string::npos);
  EXPECT_NE(ui.Texts()[0].find("ratio"), std::string::npos);
  // The text field did not overflow, so its name here would mean the warning lists fields that
  // fitted.
  EXPECT_EQ(ui.Texts()[0].find("名前"), std::string::npos);

  // The parent folder does not exist and the save does not create it. This comes after the message
  // checks, so whatever this call reports cannot disturb their count.
  EXPECT_EQ(table.WriteDbf((dir / "missing" / "t.dbf").string(), all), kResultCannotOpen);
}

TEST(DbaseWrite, NumbersTooWideAreMarkedNotCut) {
  Dbase table = MakeTable({DbaseField::Make("r", 'N', 6, 2), DbaseField::Make("t", 'C', 3, 0)}, 1);
  table.SetDouble(1, 0, 12345.678);  // printed 12345.68: eight characters for six
  table.SetDouble(1, 1, 12345);      // a number stored in a text field
  // A text field marks the overflow as soon as the number is stored: five digits for three bytes
  // read back as asterisks.
  EXPECT_EQ(table.GetText(1, 1).value_or(""), "***");
  std::string out;
  const int one[] = {1};
  ASSERT_EQ(table.BuildDbf(one, DbfDate{2026, 1, 1}, out), kResultSuccess);
  // The last byte is the end-of-file mark and the ten before it are the record: flag, six bytes of
  // r, three of t.
  EXPECT_EQ(out.substr(out.size() - 1 - 10, 10), " " + std::string(9, '*'));

  table.SetDouble(1, 0, 123.454);
  table.SetDouble(1, 1, 123);
  ASSERT_EQ(table.BuildDbf(one, DbfDate{2026, 1, 1}, out), kResultSuccess);
  // 123.45 and 123 fill their fields exactly, so a full field is no overflow, and the new values
  // replace the earlier asterisks.
  EXPECT_EQ(out.substr(out.size() - 1 - 10, 10), " 123.45123");
}

TEST(DbaseWrite, TextsAndNamesAreCutBetweenCharacters) {
  platform::ScopedRecordingUi ui;
  Dbase table = MakeTable({DbaseField::Make("t", 'C', 8, 0)}, 1);
  // The letter and three kana make seven bytes; a fourth kana would need bytes 8 and 9. The call
  // still returns true, because cut text is stored and not refused.
  EXPECT_TRUE(table.SetText(1, 0, "aあいうえお"));  // 11 bytes: "え" would straddle the end
  ASSERT_EQ(ui.Texts().size(), 1u);
  // Both figures count CP932 bytes: the text has six characters but 11 bytes.
  EXPECT_EQ(ui.Texts()[0], "フィールド長( 8 )より大きい文字数( 11 )です。\nフィールド長で文字列を切り捨てます。");
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "aあいう");
  // The field starts at offset 0 of the record buffer, so index 7 is its eighth byte. It must be
  // zero and not the first half of the kana that was dropped.
  EXPECT_EQ(table.GetRecordBuffer(1)[7], 0);
  EXPECT_TRUE(table.SetText(1, 0, "  ab  "));  // the kept part is trimmed
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "ab");
  // Eight bytes in CP932 but 24 in UTF-8, so measuring the UTF-8 string would cut it by mistake.
  EXPECT_TRUE(table.SetText(1, 0, "ｱｲｳｴｵｶｷｸ"));  // half-width kana: one byte each, fits
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "ｱｲｳｴｵｶｷｸ");
  EXPECT_EQ(ui.Texts().size(), 1u);

  struct NameCase {
    const char* name;
    const char* stored;
  };
  // Names hold ten bytes. Six kana are 12 and keep five; a letter with five kana is 11 and keeps
  // nine, because the last kana would straddle the limit.
  const NameCase names[] = {
      {"あいうえおか", "あいうえお"},
      {"aあいうえお", "aあいうえ"},
      {"abcdefghijk", "abcdefghij"},
      {"ｱｲｳｴｵｶｷｸｹｺｻ", "ｱｲｳｴｵｶｷｸｹｺ"},
  };
  for (const NameCase& c : names) {
    const DbaseField f = DbaseField::Make(c.name, 'C', 4, 0);
    EXPECT_EQ(f.Name(), c.stored) << c.name;
    EXPECT_LE(f.NameBytes().size(), kDbfNameBytes);
  }
}

TEST(DbaseWrite, ReadBackByPythonAndOgrinfo) {
  testsupport::TempDir dir;
  const fs::path path = dir / "sample.dbf";
  Dbase table = SampleTable();
  // Eight bytes that fill the field. 髙 and ① are in CP932 but not in plain Shift_JIS, so a writer
  // using the narrower table would lose them.
  table.SetText(3, 0, "髙橋①～");
  table.SetDouble(2, 1, 0);
  // Rounding carries into a new digit: 99.999 becomes 100.00, six characters, which still fits
  // eight.
  table.SetDouble(2, 3, 99.999);
  // Exactly six characters with the sign. This and the two values above replace the numbers that
  // overflowed or tied in the sample.
  table.SetDouble(3, 1, -99999);
  // Not halfway between two printed values: the reader's text and the written digits agree.
  table.SetDouble(3, 2, -0.0626);
  table.SetDouble(3, 3, 0.126);
  const int all[] = {1, 2, 3};
  ASSERT_EQ(table.WriteDbf(path.string(), all), kResultSuccess);

  const std::string sep = "\u241f";
  EXPECT_EQ(dbftest::PythonReadDbf(path.string()),
            "名前|C|8|0\ncode|N|6|0\nvalue|N|10|3\nratio|F|8|2\nday|D|8|0\n--\n"
            "あいう" + sep + "    42" + sep + "   -12.346" + sep + "    0.50" + sep + "20260305\n" +
            "ab" + sep + "     0" + sep + " 12345.678" + sep + "  100.00" + sep + "\n" +
            "髙橋①～" + sep + "-99999" + sep + "    -0.063" + sep + "    0.13" + sep + "\n");

  // Our own reader takes the file back as it was.
  Dbase back;
  ASSERT_EQ(back.ReadDbf(path.string(), 3), kResultSuccess);
  for (int r = 1; r <= 3; ++r) {
    // The whole optional is compared, so fields that were never set must read back the same way
    // too.
    for (int f = 0; f < 5; ++f) EXPECT_EQ(back.GetText(r, f), table.GetText(r, f)) << r << " " << f;
  }

  // Skipping this late keeps the checks by python and by our own reader in force on machines
  // without GDAL.
  if (!testsupport::HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) missing";
  const auto info = testsupport::Run({"ogrinfo", "-ro", "-al", "-oo", "ENCODING=CP932", path.string()});
  ASSERT_EQ(info.exitCode, 0);
  for (const char* line : {"名前: String (8.0)", "code: Integer (6.0)", "value: Real (10.3)",
                           "ratio: Real (8.2)", "Feature Count: 3", "名前 (String) = あいう",
                           "code (Integer) = 42", "value (Real) = -12.346", "ratio (Real) = 0.50",
                           "名前 (String) = 髙橋①～", "code (Integer) = -99999",
                           "ratio (Real) = 100.00", "value (Real) = -0.063", "ratio (Real) = 0.13"}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
}

// A reader told nothing about the encoding takes the code page from the language-driver byte
// and the date from years since 1900.
TEST(DbaseWrite, PlainOgrinfoShowsJapaneseTextsAndTheDate) {
  if (!testsupport::HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) missing";
  testsupport::TempDir dir;
  const fs::path path = dir / "plain.dbf";
  Dbase table = SampleTable();
  table.SetText(2, 0, "髙橋①～");
  const int all[] = {1, 2, 3};
  // The sample still holds two numbers that do not fit, so this save warns; the recorder takes the
  // message.
  platform::ScopedRecordingUi ui;
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(table.WriteDbf(path.string(), all), kResultSuccess);
  // A .cpg would tell GDAL the encoding. Without one, and with no ENCODING option below, the texts
  // can come out right through the header byte alone.
  ASSERT_FALSE(fs::exists(dir / "plain.cpg"));
  std::tm local{};
  localtime_r(&before, &local);
  char date[64];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(date, sizeof date, "DBF_DATE_LAST_UPDATE=%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  const auto info = testsupport::Run({"ogrinfo", "-ro", "-al", path.string()});
  ASSERT_EQ(info.exitCode, 0);
  const std::vector<std::string> lines = {"名前: String (8.0)", "名前 (String) = あいう", "名前 (String) = 髙橋①～", date};
  for (const std::string& line : lines) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
}

// Tables written before the header carried the code page and the year since 1900 still read
// as CP932.
TEST(DbaseWrite, OurReaderTakesBothHeaderForms) {
  struct Case {
    char year;
    char languageDriver;
    const char* note;
  };
  const Case cases[] = {{'\x7E', '\x13', "2026 - 1900, code page 932"},
                        {'\x1A', '\x00', "2026 - 2000, no code page: as written before"},
                        {'\x1A', '\x13', "mixed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    std::string file = SampleFile();
    file[1] = c.year;
    // Offset 29 follows the date, count and lengths (4 + 4 + 2 + 2) and 17 reserved bytes.
    file[29] = c.languageDriver;
    Dbase back;
    ASSERT_EQ(back.ReadDbf(Bytes(file), 3, {}), kResultSuccess);
    EXPECT_EQ(back.GetText(1, 0).value_or(""), "あいう");
    EXPECT_EQ(back.GetText(1, 4).value_or(""), "20260305");
  }
}

TEST(DbaseWrite, CsvReadByPython) {
  testsupport::TempDir dir;
  Dbase table = MakeTable({DbaseField::Make("名前", 'C', 20, 0), DbaseField::Make("n", 'N', 6, 0),
                           DbaseField::Make("r", 'N', 9, 2), DbaseField::Make("last", 'C', 6, 0)},
                          2);
  table.SetText(1, 0, "a,\"b\"");
  table.SetText(1, 1, "7");
  table.SetDouble(1, 2, 2.5);
  table.SetText(1, 3, "end");
  table.SetText(2, 0, "髙橋");
  table.SetDouble(2, 2, -1);
  // Record 9 does not exist. CSV passes over it and succeeds, whereas BuildDbf refuses the whole
  // list.
  const int records[] = {2, 1, 9};
  const fs::path path = dir / "t.csv";
  ASSERT_EQ(table.WriteCsv(path.string(), records), kResultSuccess);
  const std::string bytes = testsupport::ReadFileBytes(path);
  // Rows follow the list order. Numbers lose their padding, an unset number is 0, an empty text is
  // a pair of quotes, and quotes inside a text are doubled.
  EXPECT_EQ(bytes, Cp932("名前,n,r,last\r\n髙橋,0,-1.00,\"\"\r\n\"a,\"\"b\"\"\",7,2.50,end\r\n"));

  const std::string program = R"(
import csv, sys
with open(sys.argv[1], encoding='cp932', newline='') as f:
    for row in csv.reader(f):
        sys.stdout.write('|'.join(row) + '\n')
)";
  EXPECT_EQ(testsupport::RunPython(program, {path.string()}).out,
            "名前|n|r|last\n髙橋|0|-1.00|\na,\"b\"|7|2.50|end\n");

  // A table without fields writes an empty file.
  Dbase empty;
  ASSERT_EQ(empty.WriteCsv((dir / "e.csv").string(), records), kResultSuccess);
  EXPECT_TRUE(testsupport::ReadFileBytes(dir / "e.csv").empty());
}

TEST(DbaseWrite, CodePageFileOfAnotherCodePageIsRemoved) {
  testsupport::TempDir dir;
  const Dbase table = SampleTable();
  const int all[] = {1};
  struct Case {
    const char* cpg;
    bool kept;
  };
  const Case cases[] = {{"UTF-8", false}, {"1252", false}, {"KLINGON", false}, {"932", true}, {"SJIS", true}};
  for (const Case& c : cases) {
    // Written anew for each case, since the save before may have removed it.
    testsupport::WriteFileBytes(dir / "t.cpg", c.cpg);
    ASSERT_EQ(table.WriteDbf((dir / "t.dbf").string(), all), kResultSuccess);
    EXPECT_EQ(fs::exists(dir / "t.cpg"), c.kept) << c.cpg;
    Dbase back;
    ASSERT_EQ(back.ReadDbf((dir / "t.dbf").string(), 1), kResultSuccess);
    // The text has to survive in both outcomes: with the .cpg gone, and with one kept that names
    // the code page of the bytes.
    EXPECT_EQ(back.GetText(1, 0).value_or(""), "あいう") << c.cpg;
  }
}

}  // namespace
