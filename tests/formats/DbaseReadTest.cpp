// Reading dBase tables: the kind rules, the layouts the reader accepts and refuses, damaged
// files of every kind, the code page taken from a ".cpg" or the language-driver byte, and
// tables written by GDAL (ogr2ogr at test time) in CP932 and UTF-8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/Numbers.h"
#include "formats/dbase/Dbase.h"
#include "formats/dbase/DbfCodePage.h"
#include "tests/formats/DbfFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using dbftest::Bytes;
using dbftest::Cp932;
using dbftest::MakeDbf;
using dbftest::RawField;

TEST(DbaseRead, KindsFollowTypeLetterLengthAndDecimals) {
  struct Case {
    RawField field;
    std::string value;  // the field's bytes in the record
    int kind;
    int size;
    std::string text;  // GetText of the value
    double number;     // GetDouble of the value
  };
  // Kinds as the format's rule gives them: 'F' real; 'N' real with decimals or more than 9
  // characters; every other letter text.
  const Case cases[] = {
      {{"N9", 'N', 9, 0}, "123456789", kDbaseInteger, 4, "123456789", 123456789},
      {{"N10", 'N', 10, 0}, "1234567890", kDbaseReal, 8, "1234567890", 1234567890},
      {{"N5_2", 'N', 5, 2}, "12.34", kDbaseReal, 8, "12.34", 12.34},
      {{"F8", 'F', 8, 0}, "   -3.5 ", kDbaseReal, 8, "-4", -3.5},
      {{"D8", 'D', 8, 0}, "20240305", kDbaseText, 8, "20240305", 20240305},
      {{"L1", 'L', 1, 0}, "T", kDbaseText, 1, "T", 0},
      {{"C5", 'C', 5, 0}, "ab   ", kDbaseText, 5, "ab", 0},
      {{"NEG", 'N', 6, 0}, "   -42", kDbaseInteger, 4, "-42", -42},
  };
  std::vector<RawField> fields;
  std::string record;
  for (const Case& c : cases) {
    fields.push_back(c.field);
    record += c.value;
  }
  const std::string file = MakeDbf(fields, {record});
  Dbase table;
  ASSERT_EQ(table.ReadDbf(Bytes(file), 1), kResultSuccess);
  ASSERT_EQ(table.FieldCount(), static_cast<int>(std::size(cases)));
  int offset = 0;
  for (int i = 0; i < table.FieldCount(); ++i) {
    const Case& c = cases[i];
    const DbaseField* f = table.GetField(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), c.field.name);
    EXPECT_EQ(f->typeLetter, c.field.type);
    EXPECT_EQ(f->length, c.field.length);
    EXPECT_EQ(f->kind, c.kind) << c.field.name;
    EXPECT_EQ(f->size, c.size) << c.field.name;
    EXPECT_EQ(f->offset, offset) << c.field.name;
    offset += c.size;
    EXPECT_EQ(table.GetText(1, i).value_or("?"), c.text) << c.field.name;
    EXPECT_DOUBLE_EQ(table.GetDouble(1, i), c.number) << c.field.name;
    EXPECT_EQ(table.IsNumericField(i), c.kind != kDbaseText);
  }
  EXPECT_EQ(table.RecordBufferLength(), offset);
  EXPECT_EQ(table.Capacity(), 2);
}

TEST(DbaseRead, LayoutsAcceptedAndRefused) {
  const std::vector<RawField> one = {{"id", 'N', 4, 0}};
  const std::string good = MakeDbf(one, {"   7", "  -8"});

  // An even header length: one byte after the terminator, counted in the header.
  std::string even = good;
  even.insert(32 + 32 + 1, 1, '\0');
  even[8] = static_cast<char>(even[8] + 1);

  std::string noFields = MakeDbf({}, {});
  std::string zeroRecordLength = good;
  zeroRecordLength[10] = zeroRecordLength[11] = 0;

  std::string deleted = MakeDbf(one, {"   7", "  -8"});
  deleted[65 + 5] = '*';  // second record's flag

  // The field claims more bytes than the record holds.
  std::string wideField = good;
  wideField[32 + 16] = 5;

  std::string zeroWidthField = MakeDbf({{"id", 'N', 4, 0}, {"e", 'C', 0, 0}}, {"   7"});

  struct Case {
    const char* note;
    const std::string* file;
    int expected;
    ResultCode result;
    int fields;
    int records;
  };
  const Case cases[] = {
      {"32 n + 33 header", &good, -1, kResultSuccess, 1, 2},
      {"expected count met", &good, 2, kResultSuccess, 1, 2},
      {"expected count differs", &good, 3, kResultBadFormat, 0, 0},
      {"even header length", &even, -1, kResultBadFormat, 0, 0},
      {"no field", &noFields, 5, kResultSuccess, 0, 0},
      {"record length 0", &zeroRecordLength, 9, kResultSuccess, 0, 0},
      {"a deleted record", &deleted, -1, kResultBadFormat, 0, 0},
      {"field past the record", &wideField, -1, kResultBadFormat, 0, 0},
      {"field of no width", &zeroWidthField, -1, kResultBadFormat, 0, 0},
  };
  for (const Case& c : cases) {
    Dbase table;
    table.InitDefault();  // reading replaces whatever the table held
    EXPECT_EQ(table.ReadDbf(Bytes(*c.file), c.expected), c.result) << c.note;
    EXPECT_EQ(table.FieldCount(), c.fields) << c.note;
    EXPECT_EQ(table.RecordCount(), c.records) << c.note;
  }

  EXPECT_TRUE(IdentifyDbf(Bytes(good)));
  EXPECT_TRUE(IdentifyDbf(Bytes(noFields)));
  EXPECT_FALSE(IdentifyDbf(Bytes(even)));
  EXPECT_FALSE(IdentifyDbf(Bytes(good.substr(0, 40))));
  EXPECT_FALSE(IdentifyDbf(Bytes(std::string("GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\"]]"))));
  EXPECT_FALSE(IdentifyDbf({}));

  Dbase table;
  ASSERT_EQ(table.ReadDbf(Bytes(good), -1), kResultSuccess);
  EXPECT_EQ(table.GetInt(2, 0), -8);
  // Invalid numbers give the markers, never a read outside the table.
  EXPECT_DOUBLE_EQ(table.GetDouble(1, 1), kNoNumber);
  EXPECT_DOUBLE_EQ(table.GetDouble(3, 0), kNoNumber);
  EXPECT_EQ(table.GetInt(3, 0), 0);
  EXPECT_FALSE(table.GetText(1, 1).has_value());
  EXPECT_FALSE(table.GetText(3, 0).has_value());
  EXPECT_FALSE(table.SetText(3, 0, "1"));
  EXPECT_EQ(table.GetField(1), nullptr);
}

// Text fields are moved into the records a run of neighbouring text fields at a time, and
// their padding blanks become the NULs that end them; numbers between them are parsed.
// Every record's buffer must hold exactly each text with NULs after it and each number in
// its binary form, whatever the text's length, the blanks after it (none, fewer or more
// than eight, all) or the fields around it.
TEST(DbaseRead, TextFieldsBesideNumbersKeepExactlyTheirBytes) {
  const std::vector<RawField> fields = {{"a", 'C', 3, 0},  {"b", 'C', 12, 0}, {"n", 'N', 5, 0},
                                        {"c", 'C', 20, 0}, {"r", 'F', 8, 3},  {"d", 'C', 1, 0}};
  struct Row {
    std::string a, b;
    int n;
    std::string c;
    double r;
    std::string d;
  };
  const std::string tokyo = Cp932("東京都");  // 6 bytes
  const Row rows[] = {
      {"abc", "", 1, "", 0.5, "x"},
      {"a", "twelve bytes", -42, tokyo + Cp932("千代田区丸の内"), 12.125, ""},
      {"", "a b  c", 99999, "   lead", -1, "y"},
      {"ab", tokyo, 0, "x", 3.25, "z"},
  };
  auto pad = [](const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); };
  auto right = [](std::string text, std::size_t width) { return std::string(width - text.size(), ' ') + text; };
  std::vector<std::string> records;
  for (const Row& row : rows) {
    char real[16];
    std::snprintf(real, sizeof real, "%.3f", row.r);
    records.push_back(pad(row.a, 3) + pad(row.b, 12) + right(std::to_string(row.n), 5) + pad(row.c, 20) +
                      right(real, 8) + pad(row.d, 1));
  }
  Dbase table;
  ASSERT_EQ(table.ReadDbf(Bytes(MakeDbf(fields, records)), 4), kResultSuccess);
  ASSERT_EQ(table.RecordBufferLength(), 3 + 12 + 4 + 20 + 8 + 1);
  for (int r = 1; r <= 4; ++r) {
    const Row& row = rows[r - 1];
    SCOPED_TRACE("record " + std::to_string(r));
    std::string expected;
    auto text = [&](const std::string& value, std::size_t size) { expected += value + std::string(size - value.size(), '\0'); };
    auto binary = [&](const void* value, std::size_t size) { expected.append(static_cast<const char*>(value), size); };
    const std::int32_t n = row.n;
    text(row.a, 3);
    text(row.b, 12);
    binary(&n, sizeof n);
    text(row.c, 20);
    binary(&row.r, sizeof row.r);
    text(row.d, 1);
    const std::span<const std::uint8_t> buffer = table.GetRecordBuffer(r);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
    EXPECT_EQ(table.GetText(r, 3).value_or("?"), platform::Utf8FromCp932(row.c));
    EXPECT_EQ(table.GetInt(r, 2), row.n);
  }
}

TEST(DbaseRead, DamagedFilesAreRefusedWithoutCrash) {
  const std::vector<RawField> fields = {{"name", 'C', 6, 0}, {"n", 'N', 9, 0}, {"r", 'N', 12, 4}};
  const std::string good = MakeDbf(fields, {std::string("abc   ") + "    12345" + "      3.1416",
                                            std::string("xyz   ") + "       -1" + "     -2.0000"});
  {
    Dbase table;
    ASSERT_EQ(table.ReadDbf(Bytes(good), -1), kResultSuccess);
  }
  // Every cut short of the end-of-file byte loses part of the header or a record.
  for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
    Dbase table;
    EXPECT_EQ(table.ReadDbf(Bytes(good.substr(0, cut)), -1), kResultBadFormat) << "cut at " << cut;
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FieldCount(), 0);
  }
  {
    Dbase table;
    EXPECT_EQ(table.ReadDbf(Bytes(good.substr(0, good.size() - 1)), -1), kResultSuccess);
  }

  struct Patch {
    const char* note;
    std::size_t at;
    std::string bytes;
  };
  const Patch patches[] = {
      {"record count 2^32 - 1", 4, "\xFF\xFF\xFF\xFF"},
      {"record count 2^31", 4, std::string("\x00\x00\x00\x80", 4)},
      {"record count one too many", 4, std::string("\x03\x00\x00\x00", 4)},
      {"header length 65535", 8, "\xFF\xFF"},
      {"header length one descriptor more", 8, std::string("\xA1\x00", 2)},
      {"record length 65535", 10, "\xFF\xFF"},
      {"record length one less", 10, std::string("\x1B\x00", 2)},
      {"record length one more", 10, std::string("\x1D\x00", 2)},
      {"field length 255", 32 + 16, "\xFF"},
      {"last field one byte too long", 32 + 64 + 16, "\x0D"},
  };
  for (const Patch& p : patches) {
    std::string file = good;
    file.replace(p.at, p.bytes.size(), p.bytes);
    Dbase table;
    EXPECT_NE(table.ReadDbf(Bytes(file), -1), kResultSuccess) << p.note;
    EXPECT_EQ(table.RecordCount(), 0) << p.note;
  }

  // Random damage anywhere: any answer, but a consistent table and no crash.
  std::mt19937 random(12345);
  for (int i = 0; i < 2000; ++i) {
    std::string file = good;
    const int hits = 1 + static_cast<int>(random() % 4);
    for (int h = 0; h < hits; ++h) file[random() % file.size()] = static_cast<char>(random());
    Dbase table;
    if (table.ReadDbf(Bytes(file), -1) != kResultSuccess) {
      EXPECT_EQ(table.RecordCount(), 0);
      continue;
    }
    for (int r = 1; r <= table.RecordCount(); ++r) {
      for (int f = 0; f < table.FieldCount(); ++f) table.GetText(r, f);
    }
    std::string out;
    std::vector<int> all;
    for (int r = 1; r <= table.RecordCount(); ++r) all.push_back(r);
    table.BuildDbf(all, DbfDate{2026, 1, 1}, out);
  }
}

TEST(DbaseRead, CodePageFilesAreUnderstood) {
  struct Case {
    const char* text;
    const char* codePage;  // nullptr: names nothing understood
  };
  const Case cases[] = {
      {"UTF-8", "UTF-8"},          {"utf8\r\n", "UTF-8"},        {"\xEF\xBB\xBFUTF-8", "UTF-8"},
      {"65001", "UTF-8"},          {" 932 ", "CP932"},           {"SJIS", "CP932"},
      {"Shift_JIS", "CP932"},      {"Windows-31J", "CP932"},     {"ANSI 1252", "CP1252"},
      {"1251", "CP1251"},          {"CP1251", "CP1251"},         {"8859_1", "ISO-8859-1"},
      {"88595", "ISO-8859-5"},     {"ISO-8859-15", "ISO-8859-15"}, {"EUC-JP", "EUC-JP"},
      {"8859_12", nullptr},        {"KLINGON", nullptr},         {"", nullptr},
      {"12345678", nullptr},       {"CP", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> page = CodePageFromCpg(c.text);
    if (c.codePage == nullptr) {
      EXPECT_FALSE(page.has_value()) << c.text;
    } else {
      EXPECT_EQ(page.value_or("none"), c.codePage) << c.text;
    }
  }
  EXPECT_EQ(ChooseDbfCodePage("UTF-8", 0x13), "UTF-8");
  EXPECT_EQ(ChooseDbfCodePage("KLINGON", 0xC9), "CP1251");
  EXPECT_EQ(ChooseDbfCodePage("", 0x57), "CP932");
  EXPECT_EQ(ChooseDbfCodePage("", 0x00), "CP932");
  EXPECT_EQ(ChooseDbfCodePage("", 0xFE), "CP932");
}

TEST(DbaseRead, TextsAreReadInTheTablesCodePage) {
  const std::string name = "名称";  // 6 bytes in UTF-8, 4 in CP932
  const std::string utf8Value = "東京タワー😀";
  const std::vector<RawField> utf8Fields = {{name, 'C', 24, 0}};
  std::string utf8Record = utf8Value;
  utf8Record.resize(24, ' ');
  const std::string utf8File = MakeDbf(utf8Fields, {utf8Record});

  Dbase table;
  ASSERT_EQ(table.ReadDbf(Bytes(utf8File), -1, "UTF-8\n"), kResultSuccess);
  EXPECT_EQ(table.SourceCodePage(), "UTF-8");
  EXPECT_EQ(table.GetField(0)->Name(), name);
  EXPECT_EQ(table.GetField(0)->NameBytes(), Cp932(name));
  // The emoji has no CP932 form; what was lost is kept for the recoding list.
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "東京タワー?");
  ASSERT_EQ(table.RecodeLosses().size(), 1u);
  EXPECT_EQ(table.RecodeLosses()[0].record, 1);
  EXPECT_EQ(table.RecodeLosses()[0].original, utf8Value);

  // The same bytes without the code page file are taken as CP932 and do not read right.
  ASSERT_EQ(table.ReadDbf(Bytes(utf8File), -1), kResultSuccess);
  EXPECT_EQ(table.SourceCodePage(), "CP932");
  EXPECT_NE(table.GetText(1, 0).value_or(""), utf8Value);

  // The language-driver byte of CP1251 (0xC9): one byte per letter, two in CP932.
  const std::string singleBytes = "\xC4\xE0\xD7\xB0";  // "ДаЧ°" in CP1251
  const std::string cp1251File = MakeDbf({{"t", 'C', 6, 0}}, {singleBytes + "  "}, 0xC9);
  ASSERT_EQ(table.ReadDbf(Bytes(cp1251File), -1), kResultSuccess);
  EXPECT_EQ(table.SourceCodePage(), "CP1251");
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "ДаЧ");  // cut between characters at six bytes
  // The code page file wins over the language-driver byte; letters CP932 lacks become "?".
  ASSERT_EQ(table.ReadDbf(Bytes(cp1251File), -1, "1252"), kResultSuccess);
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "??×°");
  EXPECT_EQ(table.RecodeLosses().size(), 1u);

  // CP932 bytes, marked or not.
  const std::string cp932File = MakeDbf({{Cp932("名称"), 'C', 10, 0}}, {Cp932("髙橋①～  ")}, 0x13);
  for (const char* cpg : {"", "932", "SJIS"}) {
    ASSERT_EQ(table.ReadDbf(Bytes(cp932File), -1, cpg), kResultSuccess);
    EXPECT_EQ(table.GetField(0)->Name(), "名称") << cpg;
    EXPECT_EQ(table.GetText(1, 0).value_or(""), "髙橋①～") << cpg;
    EXPECT_TRUE(table.RecodeLosses().empty());
  }
}

// Tables as GDAL writes them from a UTF-8 GeoJSON, in CP932 (with its ".cpg", with the
// language-driver byte only) and in UTF-8 with its ".cpg".
TEST(DbaseRead, TablesWrittenByGdal) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) missing";
  testsupport::TempDir dir;
  const std::string geojson = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"名前":"東京タワー","code":12,"val":3.25,"kana":"ｶﾅ"},"geometry":{"type":"Point","coordinates":[139.7,35.6]}},
{"type":"Feature","properties":{"名前":"髙橋①～","code":-7,"val":-0.5,"kana":""},"geometry":{"type":"Point","coordinates":[139.7,35.6]}}]})";
  testsupport::WriteFileBytes(dir / "in.geojson", geojson);

  struct Case {
    const char* name;
    const char* encoding;
    bool dropCpg;
    const char* codePage;
  };
  const Case cases[] = {
      {"cp932", "CP932", false, "CP932"},
      {"cp932nocpg", "CP932", true, "CP932"},
      {"ldid19", "LDID/19", false, "CP932"},
      {"utf8", "UTF-8", false, "UTF-8"},
  };
  for (const Case& c : cases) {
    const fs::path dbf = dir / (std::string(c.name) + ".dbf");
    const auto made = testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", dbf.string(),
                                        (dir / "in.geojson").string(), "-lco",
                                        std::string("ENCODING=") + c.encoding});
    ASSERT_EQ(made.exitCode, 0) << c.name;
    if (c.dropCpg) fs::remove(dir / (std::string(c.name) + ".cpg"));

    Dbase table;
    ASSERT_EQ(table.ReadDbf(dbf.string(), 2), kResultSuccess) << c.name;
    EXPECT_EQ(table.SourceCodePage(), c.codePage) << c.name;
    std::vector<std::string> names;
    table.GetFieldNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"名前", "code", "val", "kana"})) << c.name;
    EXPECT_EQ(table.GetText(1, 0).value_or(""), "東京タワー") << c.name;
    EXPECT_EQ(table.GetText(2, 0).value_or(""), "髙橋①～") << c.name;
    EXPECT_EQ(table.GetText(1, 3).value_or(""), "ｶﾅ") << c.name;
    EXPECT_EQ(table.GetText(2, 3).value_or("?"), "") << c.name;
    EXPECT_EQ(table.GetField(1)->kind, kDbaseInteger) << c.name;
    EXPECT_EQ(table.GetInt(1, 1), 12) << c.name;
    EXPECT_EQ(table.GetInt(2, 1), -7) << c.name;
    EXPECT_EQ(table.GetField(2)->kind, kDbaseReal) << c.name;
    EXPECT_DOUBLE_EQ(table.GetDouble(1, 2), 3.25) << c.name;
    EXPECT_DOUBLE_EQ(table.GetDouble(2, 2), -0.5) << c.name;
  }

  // Without its ".cpg" the UTF-8 table cannot be told from CP932.
  fs::remove(dir / "utf8.cpg");
  Dbase table;
  ASSERT_EQ(table.ReadDbf((dir / "utf8.dbf").string(), 2), kResultSuccess);
  EXPECT_NE(table.GetText(1, 0).value_or(""), "東京タワー");
}

// The path reader maps the file: a file shorter than its header says, or larger than a
// table is taken to be, is refused as the bytes are; a file without records is a table.
TEST(DbaseRead, PathWrapperRefusesACutFile) {
  testsupport::TempDir dir;
  const std::string file = MakeDbf({{"t", 'C', 4, 0}, {"n", 'N', 3, 0}}, {"ab    1", "cd    2", "ef    3"});
  testsupport::WriteFileBytes(dir / "whole.dbf", file);
  testsupport::WriteFileBytes(dir / "cut.dbf", file.substr(0, file.size() - 5));
  testsupport::WriteFileBytes(dir / "empty.dbf", MakeDbf({{"t", 'C', 4, 0}}, {}));
  Dbase table;
  ASSERT_EQ(table.ReadDbf((dir / "whole.dbf").string(), 3), kResultSuccess);
  EXPECT_EQ(table.GetText(3, 0).value_or("?"), "ef");
  EXPECT_EQ(table.GetInt(3, 1), 3);
  EXPECT_EQ(table.ReadDbf((dir / "cut.dbf").string(), 3), kResultBadFormat);
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.ReadDbf((dir / "empty.dbf").string(), 0), kResultSuccess);
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.FieldCount(), 1);
}

TEST(DbaseRead, PathWrapper) {
  testsupport::TempDir dir;
  Dbase table;
  EXPECT_EQ(table.ReadDbf((dir / "missing.dbf").string(), -1), kResultCannotOpen);
  fs::create_directory(dir / "folder.dbf");
  EXPECT_EQ(table.ReadDbf((dir / "folder.dbf").string(), -1), kResultCannotOpen);
  // The code page file is found in another letter case, as files copied from Windows are.
  const std::string file = MakeDbf({{"t", 'C', 6, 0}}, {"\xE3\x81\x82   "});  // "あ" in UTF-8
  testsupport::WriteFileBytes(dir / "a.dbf", file);
  testsupport::WriteFileBytes(dir / "A.CPG", "UTF-8");
  ASSERT_EQ(table.ReadDbf((dir / "a.dbf").string(), 1), kResultSuccess);
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "あ");
}

}  // namespace
