/*
 * Exercises the CSV reader and writer against each other, against Python's csv module and on CP932
 * bytes. A CsvTokenizer walks once through a text: each call takes the next field and moves the
 * position, so calls can be mixed and Rest shows what is still unread. A line feed outside quotes
 * ends a field just as a comma does, so callers tell records apart by the number of fields they
 * ask for. The writers append to a string, and a record is built from WriteCsvField calls closed
 * by one WriteCsvLastField.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace {

using Fields = std::vector<std::string>;

Fields AllFields(std::string_view text) {
  Fields fields;
  SplitCsvToVector(text, fields);
  return fields;
}

// A quote is special only at the start of a field and inside a quoted one. After a closing quote
// followed by other text, the rest is read as unquoted: "ab"c"d gives abc"d, where the third quote
// is an ordinary character.
TEST(CsvFields, ReadingFollowsTheQuotingRules) {
  struct Case {
    std::string text;
    Fields fields;
    const char* note;
  } const cases[] = {
      {"a,,b", {"a", "", "b"}, "an empty field between commas"},
      {"a,", {"a"}, "a trailing separator gives no empty last field"},
      {"\"x,y\",z", {"x,y", "z"}, "comma inside quotes"},
      {"\"a\"\"b\",c", {"a\"b", "c"}, "doubled quote inside quotes"},
      {"\"\"", {""}, "two quotes alone are one empty field"},
      {"", {}, "an empty text has no field"},
      {"ab\r\n", {"ab\r"}, "CR stays in an unquoted field"},
      {"\"l1\nl2\",x", {"l1\nl2", "x"}, "line feed inside quotes"},
      {"a\nb", {"a", "b"}, "line feed separates"},
      {"\"ab\"cd,e", {"abcd", "e"}, "a stray closing quote is dropped"},
      {"\"ab\"c\"d,e", {"abc\"d", "e"}, "after a stray quote the field is unquoted"},
      {"a\"b,c", {"a\"b", "c"}, "quote inside an unquoted field is ordinary"},
      {"\"abc", {"abc"}, "text ends inside quotes"},
      {"\"a\"\"", {"a\""}, "text ends inside quotes after a doubled quote"},
      {"\"q\"", {"q"}, "closing quote at the end"},
      {"表,\"ソ,能\",\\", {"表", "ソ,能", "\\"}, "characters whose CP932 trail byte is 0x5C"},
  };
  for (const Case& c : cases) EXPECT_EQ(AllFields(c.text), c.fields) << c.note;
}

TEST(CsvFields, SplitLineStopsAtNAndKeepsThePosition) {
  CsvTokenizer tokenizer("a,b,c,d");
  Fields fields;
  EXPECT_EQ(tokenizer.SplitLine(3, fields), 3);
  EXPECT_EQ(fields, (Fields{"a", "b", "c"}));
  // The comma after c was consumed together with c, so the next call starts directly at d.
  EXPECT_EQ(tokenizer.Rest(), "d");
  EXPECT_EQ(tokenizer.Token(), std::optional<std::string>("d"));
  EXPECT_EQ(tokenizer.Token(), std::nullopt);

  // The result is the number of fields found, not the number asked for: 0 when none are wanted, 2
  // when five are wanted from two.
  EXPECT_EQ(SplitCsvLine("a,b", 0, fields), 0);
  EXPECT_EQ(SplitCsvLine("a,b", 5, fields), 2);
}

// TokenSep has simpler rules than Token. A closing quote ends the field at once even without a
// separator, so "a"x gives two fields here where Token would join them, and a doubled quote splits
// a field instead of standing for one quote.
TEST(CsvFields, SeparatorTokenizer) {
  struct Case {
    std::string text;
    char sep;
    Fields fields;
    const char* note;
  } const cases[] = {
      {"a;b;;c", ';', {"a", "b", "", "c"}, "plain"},
      {"\"a;b\";c", ';', {"a;b", "c"}, "quoted separator"},
      {"\"a\"x;c", ';', {"a", "x", "c"}, "text after a closing quote is the next field"},
      {"\"a\"\"b\"", ';', {"a", "b"}, "doubled quotes have no meaning"},
      {"\"open", ' ', {"open"}, "no closing quote"},
      {"1 2\n3", ' ', {"1", "2", "3"}, "line feed separates"},
  };
  for (const Case& c : cases) {
    CsvTokenizer tokenizer(c.text);
    Fields fields;
    while (auto f = tokenizer.TokenSep(c.sep)) fields.push_back(*f);
    EXPECT_EQ(fields, c.fields) << c.note;
  }
}

// Quotes are needed for a comma, a quote, a line feed, or a blank at either end. An empty last
// field is written as two quotes because the reader gives no field after a trailing comma; in the
// middle the comma alone is enough.
TEST(CsvFields, WritingQuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string text;
    std::string field, last, plain;
  } const cases[] = {
      {"ab", "ab,", "ab", "ab"},
      {" a", "\" a\",", "\" a\"", "\" a\""},
      {"a ", "\"a \",", "\"a \"", "\"a \""},
      {"\ta", "\ta,", "\ta", "\ta"},  // a tab is not a blank
      {"a,b", "\"a,b\",", "\"a,b\"", "\"a,b\""},
      {"a\"b", "\"a\"\"b\",", "\"a\"\"b\"", "\"a\"\"b\""},
      {"a\r\nb", "\"a\r\nb\",", "\"a\r\nb\"", "\"a\r\nb\""},
      {"", ",", "\"\"", ""},
  };
  for (const Case& c : cases) {
    std::string field, last, plain;
    WriteCsvField(field, c.text);
    WriteCsvLastField(last, c.text);
    WriteCsvText(plain, c.text);
    EXPECT_EQ(field, c.field) << c.text;
    EXPECT_EQ(last, c.last) << c.text;
    EXPECT_EQ(plain, c.plain) << c.text;
  }
}

// Records written to a CP932 file with CR LF record ends come back unchanged, and Python's
// csv module reads the same fields from the same bytes.
TEST(CsvFields, RoundTripThroughACp932FileAndPython) {
  // Every record has six fields. Among them are quotes, commas, a line feed, outer blanks, empty
  // fields in first and last place, and characters whose second CP932 byte is a backslash.
  const std::vector<Fields> records = {
      {"plain", "with,comma", "with \"quote\"", "two\nlines", " leading", "trailing "},
      {"表", "ソ", "能", "表,ソ", "\"能\"", ""},
      {"", "", "", "", "", "last"},
      {"㎡～", "ｱｲｳ", "a\\b", "x", "y", "z"},
  };
  std::string text;
  for (const Fields& record : records) {
    for (std::size_t i = 0; i + 1 < record.size(); ++i) WriteCsvField(text, record[i]);
    WriteCsvLastField(text, record.back());
    text += "\r\n";
  }
  testsupport::TempDir dir;
  const auto file = dir / "records.csv";
  testsupport::WriteFileBytes(file, platform::Cp932FromUtf8(text));

  // Our reader: the file's record ends lose their CR as a text-mode read does.
  std::string read = platform::Utf8FromCp932(testsupport::ReadFileBytes(file));
  std::string lf;
  for (std::size_t i = 0; i < read.size(); ++i) {
    // Only a CR directly before a line feed is dropped. Left in, it would stay in the unquoted
    // last field, and "last" would come back as "last" plus CR.
    if (read[i] == '\r' && i + 1 < read.size() && read[i + 1] == '\n') continue;
    lf += read[i];
  }
  CsvTokenizer tokenizer(lf);
  for (const Fields& record : records) {
    Fields fields;
    // Asking for exactly the record's field count keeps the reader in step: one field too many
    // would be taken from the next record.
    ASSERT_EQ(tokenizer.SplitLine(static_cast<int>(record.size()), fields),
              static_cast<int>(record.size()));
    EXPECT_EQ(fields, record);
  }
  // The final line feed was consumed with the last field, so no empty record remains after it.
  EXPECT_TRUE(tokenizer.AtEnd());

  const char* program =
      "import csv, json, sys\n"
      "with open(sys.argv[1], encoding='cp932', newline='') as f:\n"
      "    print(json.dumps(list(csv.reader(f)), ensure_ascii=True))\n";
  testsupport::CommandResult py = testsupport::RunPython(program, {file.string()});
  ASSERT_EQ(py.exitCode, 0);
  // Our own JSON of the expected records, in the same ASCII-only form.
  const char* expected =
      "import json, sys\n"
      "print(json.dumps(json.loads(sys.stdin.read()), ensure_ascii=True))\n";
  std::string json = "[";
  for (std::size_t r = 0; r < records.size(); ++r) {
    json += r ? ",[" : "[";
    for (std::size_t i = 0; i < records[r].size(); ++i) {
      if (i) json += ',';
      json += '"';
      for (char c : records[r][i]) {
        // These escapes cover what the records above contain. A new record with a tab or another
        // control character would need its own escape, since JSON does not allow it raw in a
        // string.
        if (c == '"' || c == '\\') json += '\\';
        if (c == '\n') {
          json += "\\n";
          continue;
        }
        json += c;
      }
      json += '"';
    }
    json += ']';
  }
  json += "]";
  testsupport::CommandResult want = testsupport::RunPython(expected, {}, json);
  ASSERT_EQ(want.exitCode, 0);
  EXPECT_EQ(py.out, want.out);
}

// Splitting a CP932 record and converting each field as it is split gives what converting
// each field after the split gives: for the quoting cases, for bytes that are no CP932 (a
// lead byte cut off by a quote, comma or line end, or parted from its trail byte by a stray
// closing quote, which the split drops so that the two bytes read as one character), and
// for fields long enough to be measured before they are converted.
TEST(CsvFields, FieldsConvertedFromCp932AsTheyAreSplitAgreeWithConversionAfterTheSplit) {
  // The reference result: split the raw bytes first, then convert each finished field. The limit
  // of 1 << 20 fields is far above what these texts hold, so nothing is cut off.
  auto bySplitFirst = [](std::string_view cp932) {
    Fields fields;
    SplitCsvLine(cp932, 1 << 20, fields);
    for (std::string& field : fields) field = platform::Utf8FromCp932(field);
    return fields;
  };
  // Comes to 70006 bytes: 40000 + 4 for the two kanji + 2 for the half-width kana + 30000.
  const std::string longText = platform::Cp932FromUtf8(std::string(40000, 'x') + "日本ｶﾅ") +
                               std::string(30000, 'y');
  std::vector<std::string> texts = {
      platform::Cp932FromUtf8("表,\"ソ,能\",\\,\"a\"\"b\",\"ab\"cd,e"),
      "\x81\"x\"\x81,\x81\n\"\x82\x81\"\"\x82\",\xA0\xFD\xFF",
      "\"\x81\"\"\x81\"\x81,\x82",
      "\"abc\x81",
      "\"" + longText + "\"\"" + longText + "\",\"" + longText + "\x81\"z," + longText,
  };
  // Texts of the bytes that matter: quotes, commas, line ends, lead bytes and others.
  const char kAlphabet[] = {'"', ',', '\n', '\r', 'a', '\x81', '\x82', '\xA0', '\xB1', '\xE0', '\xFC', '\x40', '\\'};
  // The fixed seed gives the same 2000 texts on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps without undefined behaviour, and the characters are picked from the upper
  // bits because the low bits of such a generator repeat quickly.
  std::uint32_t seed = 12345;
  for (int t = 0; t < 2000; ++t) {
    std::string text;
    const int length = static_cast<int>(seed % 24);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += kAlphabet[(seed >> 16) % sizeof kAlphabet];
    }
    // Needed for empty texts: with length 0 the inner loop never advances the seed, and without
    // this step all later texts would be empty too.
    seed = seed * 1103515245u + 12345u;
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    Fields fields;
    const int count = SplitCsvLineFromCp932(text, 1 << 20, fields);
    EXPECT_EQ(count, static_cast<int>(fields.size()));
    const Fields expected = bySplitFirst(text);
    // At most 60 bytes are printed, so a mismatch in a long text does not flood the log.
    EXPECT_EQ(fields, expected) << testing::PrintToString(text.substr(0, 60));
  }

  const std::string threeFields = platform::Cp932FromUtf8("日,本,語");
  CsvTokenizer tokenizer(threeFields);
  Fields two;
  EXPECT_EQ(tokenizer.SplitLineFromCp932(2, two), 2);
  EXPECT_EQ(two, (Fields{"日", "本"}));
  EXPECT_EQ(tokenizer.Rest(), platform::Cp932FromUtf8("語")) << "fields beyond n stay unread";
  std::string field = "old";
  // The field's old content is replaced, not appended to; at the end of the text the call returns
  // false and leaves the field empty.
  EXPECT_TRUE(tokenizer.TokenFromCp932(field));
  EXPECT_EQ(field, "語");
  EXPECT_FALSE(tokenizer.TokenFromCp932(field));
  EXPECT_EQ(field, "");
}

}  // namespace
