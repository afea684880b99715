// The joined CSV table as read and written: header detection, padding, blank lines, keys,
// quoting, the lookups, the byte-identical round trip, and python's csv module reading our
// output and writing our input.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "layers/joincsv/JoinedCsvFormat.h"
#include "layers/JoinedCsvTable.h"
#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace {

using formats::joincsv::Read;
using formats::joincsv::ReadReport;
using formats::joincsv::Write;

// Views the bytes of s without copying them, so the string must live as long as the span is used.
// A temporary in the argument of Read lives until that call has returned.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Cp932(const std::string& utf8) { return platform::Cp932FromUtf8(utf8); }

// A table picture: header names, then per row its key or id and its fields, all joined
// with "|" and "/" so that a failing case shows the whole table.
std::string Picture(const JoinedCsvTable& t) {
  // H marks a table with a header line and G one without. The names are listed in both cases,
  // since a headerless table still has made-up ones: "123,a,b" gives "G:UserID| 1 | 2 |".
  std::string s = t.HasHeaderLine() ? "H:" : "G:";
  for (const std::string& name : t.Header()) s += name + "|";
  for (int i = 0; i < t.RowCount(); ++i) {
    const JoinedCsvRow& r = *t.Row(i);
    // A row shows its key when it has one and its numeric id otherwise. The bar after each field
    // makes an empty last field visible: "5,a" under the header "ID,a,b" becomes "id=5:a||".
    s += "\n" + (r.key.has_value() ? "k=" + *r.key : "id=" + std::to_string(r.id)) + ":";
    for (const std::string& f : r.fields) s += f + "|";
  }
  return s;
}

struct ReadCase {
  std::string input;  // UTF-8, converted to CP932
  int joinType;
  std::string picture;
  const char* note;
};

TEST(JoinedCsvRead, HeadersKeysPaddingAndQuotesAsTheFormatSays) {
  // The first cell of the first line decides about the header, and being a number is judged apart
  // from the value of the id. The cell "-1,234.5" counts as a number, so its line is data and the
  // names are made up, yet the id is -1 because the conversion stops at the comma. Ids beyond the
  // range of int are clamped: 2147483648 becomes 2147483647.
  const ReadCase cases[] = {
      {"123,a,b\r\n", 0, "G:UserID| 1 | 2 |\nid=123:a|b|", "a numeric first cell: no header"},
      {"\"-1,234.5\",x\n", 0, "G:UserID| 1 |\nid=-1:x|", "thousands commas and a point are a number; the id stops at the comma"},
      {"ID,a\n1,x\n", 0, "H:ID|a|\nid=1:x|", "a text first cell is a header"},
      {"12a,b\n1,c\n", 0, "H:12a|b|\nid=1:c|", "12a is no number"},
      {"12345678901234567,a\n1,b\n", 0, "H:12345678901234567|a|\nid=1:b|", "17 digits are no number"},
      {"ID,a,b\n5,a\n", 0, "H:ID|a|b|\nid=5:a||", "a short row is padded"},
      {"ID,a,b\n5,a,b,c\n", 0, "H:ID|a|b|\nid=5:a|b|c|", "a long row keeps its fields"},
      {"ID,a,b\n1,x,y\n   \n\n2,z,w\n", 0, "H:ID|a|b|\nid=1:x|y|\nid=2:z|w|", "blank lines are skipped"},
      {"ID,a,b\n1,x,y\n,,\n", 0, "H:ID|a|b|\nid=1:x|y|\nid=0:||", "two commas are a row of id 0"},
      {"KEY,v\n K1 ,x\nK2,y\n", 1, "H:KEY|v|\nk=K1:x|\nk=K2:y|", "keys are trimmed"},
      {"ID,a\n1,\"say \"\"hi\"\"\"\n", 0, "H:ID|a|\nid=1:say \"hi\"|", "doubled quotes"},
      {"ID,a\r\n1,\"x\r\ny\"\r\n2,\"p\nq\"\n", 0, "H:ID|a|\nid=1:x\r\ny|\nid=2:p\r\nq|", "line breaks in quotes read as CR LF"},
      {"ID,a\n1,\"ab\"cd\n", 0, "H:ID|a|\nid=1:abcd|", "a stray closing quote is dropped"},
      {"ID,a\n1,ab\"c\n2,d\n", 0, "H:ID|a|\nid=1:ab\"c|\nid=2:d|", "a quote inside an unquoted field opens nothing"},
      {"ID,名前\n1,東京～①髙\n", 0, "H:ID|名前|\nid=1:東京～①髙|", "CP932 text"},
      {"ID,a,b\n1,x,\n", 0, "H:ID|a|b|\nid=1:x||", "a trailing comma gives no field; padding does"},
      {"ID,a\n  +42 ,x\n2147483648,y\n", 0, "H:ID|a|\nid=42:x|\nid=2147483647:y|", "blanks and sign; clamped"},
      {"ID,a\n1,\"open\n", 0, "H:ID|a|\nid=1:open\r\n|", "an unclosed quote runs to the end"},
  };
  for (const ReadCase& c : cases) {
    JoinedCsvTable table;
    ReadReport report;
    ASSERT_EQ(Read(Bytes(Cp932(c.input)), c.joinType, table, report), kResultSuccess) << c.note;
    EXPECT_EQ(Picture(table), c.picture) << c.note;
  }
}

// Fields are converted from CP932 piece by piece between their quotes and line breaks: a
// lead byte cut off by a quote, a line break or the line end still reads as one U+FFFD, and
// long fields (measured before they are converted) read whole. The table taking the bytes
// over reads as the one copying them.
TEST(JoinedCsvRead, BrokenAndLongFieldsReadAsTheirWholeConversion) {
  const std::string bad = "\xEF\xBF\xBD";
  // The characters at the far end show that the conversion reached it. They also change size: the
  // text is 70006 bytes in CP932, with two bytes per kanji and one per half-width kana, but 70012
  // in UTF-8 with three for each of them. A length measured in one encoding does not fit the
  // other.
  const std::string longText = std::string(70000, 'x') + "日本ｶﾅ";
  const std::string longCp932 = Cp932(longText);
  struct Case {
    // Given as CP932 bytes here, because a lead byte without its partner has no UTF-8 text that
    // Cp932 could make it from.
    std::string input;  // CP932
    int joinType;
    std::string picture;
    const char* note;
  } const cases[] = {
      {"ID,a\r\n1,\"\x81\"\"\x82\"\r\n", 0, "H:ID|a|\nid=1:" + bad + "\"" + bad + "|", "lead bytes before quotes"},
      {"ID,a\r\n1,\"x\x81\r\ny\"\r\n", 0, "H:ID|a|\nid=1:x" + bad + "\r\ny|", "a lead byte before a quoted line break"},
      {"ID,a\r\n1,ab\x81\r\n2,\x81,\n", 0, "H:ID|a|\nid=1:ab" + bad + "|\nid=2:" + bad + "|", "lead bytes before line ends and commas"},
      {"KEY,v\n\" K\"\"1 \",\"\"\n", 1, "H:KEY|v|\nk=K\"1:|", "a quoted key with a doubled quote"},
      {"ID,a\r\n1,\"\x81\"\x81\r\n", 0, "H:ID|a|\nid=1:＝|", "a character whose two bytes a stray quote parted"},
      {"ID,a,b\r\n1,\"" + longCp932 + "\"\"\n" + longCp932 + "\"," + longCp932 + "\r\n", 0,
       "H:ID|a|b|\nid=1:" + longText + "\"\r\n" + longText + "|" + longText + "|", "long fields"},
  };
  // The stray quote case shows that the conversion follows the removal of such a quote: 0x81
  // before it and 0x81 after it meet and read as the single character ＝. A doubled quote or a line
  // break stays in the text between its neighbours, so there the lead byte is left alone and
  // becomes U+FFFD.
  for (const Case& c : cases) {
    JoinedCsvTable table;
    ReadReport report;
    ASSERT_EQ(Read(Bytes(c.input), c.joinType, table, report), kResultSuccess) << c.note;
    EXPECT_EQ(Picture(table), c.picture) << c.note;
    JoinedCsvTable taken;
    ASSERT_EQ(Read(std::string(c.input), c.joinType, taken, report), kResultSuccess) << c.note;
    EXPECT_EQ(Picture(taken), c.picture) << c.note;
    std::string out;
    // U+FFFD no longer tells which byte it replaced, so the equality below can hold only if the
    // writer copies the source bytes of an unchanged row and does not encode its fields again.
    ASSERT_EQ(Write(taken, c.joinType, nullptr, out), kResultSuccess);
    EXPECT_EQ(out, c.input) << c.note;
  }
}

TEST(JoinedCsvRead, EmptyTooShortAndUnnamedColumnsAreReported) {
  JoinedCsvTable table;
  ReadReport report;
  EXPECT_EQ(Read(Bytes(""), 0, table, report), kResultNoData);
  EXPECT_EQ(Read(Bytes("abc\n1\n"), 0, table, report), kResultBadFormat);
  EXPECT_TRUE(report.tooFewFields);
  EXPECT_TRUE(table.Header().empty());
  EXPECT_EQ(table.RowCount(), 0);
  // Blank lines are skipped further down, but not in the place of the first line, where the
  // columns are named and counted.
  EXPECT_EQ(Read(Bytes("\n1,2\n"), 0, table, report), kResultBadFormat) << "a blank first line";
  // An empty name is reported and does not stop the read. Columns are counted from 1 in
  // emptyNames, so 2 and 4 are the bare gap and the quoted empty text, while Header() is indexed
  // from 0 and holds column 2 at [1].
  ASSERT_EQ(Read(Bytes("ID,,b,\"\"\n1,2,3,4\n"), 0, table, report), kResultSuccess);
  EXPECT_EQ(report.emptyNames, (std::vector<int>{2, 4}));
  EXPECT_EQ(table.Header()[1], "");
}

TEST(JoinedCsvRead, FieldsBeyondTheLimitAreIgnoredButKept) {
  std::string wide = "ID";
  for (int i = 1; i < 1200; ++i) wide += ",c" + std::to_string(i);
  wide += "\r\n1";
  for (int i = 1; i < 1200; ++i) wide += "," + std::to_string(i);
  wide += "\r\n";
  JoinedCsvTable table;
  ReadReport report;
  ASSERT_EQ(Read(Bytes(wide), 0, table, report), kResultSuccess);
  // The limit of 1000 columns includes the first one. The header holds it as a name, but a row
  // keeps its key cell apart from the fields, hence 999 there.
  EXPECT_EQ(table.Header().size(), 1000u);
  EXPECT_EQ(table.Row(0)->fields.size(), 999u);
  std::string out;
  ASSERT_EQ(Write(table, 0, nullptr, out), kResultSuccess);
  EXPECT_EQ(out, wide) << "the record's bytes are written back whole";
}

// --- Lookups ---------------------------------------------------------------------------------

std::vector<int> Ids(const JoinedCsvTable& t, std::initializer_list<int> probe) {
  std::vector<int> positions;
  for (int id : probe) positions.push_back(t.IndexOf(t.FindById(id)));
  return positions;
}

TEST(JoinedCsvLookup, DirectPositionsBinarySearchAndFileOrderOfEqualIds) {
  struct Case {
    std::string rows;
    std::initializer_list<int> probe;
    std::vector<int> positions;
    const char* note;
  };
  // Positions are places in the file, whatever order the search uses: for the ids 30, 10, 20 the
  // probe 20 gives 2. The last case guards the direct look at id - 1: id 2 points to position 1,
  // which does hold an id 2, but the answer must be the earlier row 0. A probe that no row has
  // gives -1.
  const Case cases[] = {
      {"1,a\n2,b\n3,c\n", {2, 1, 3, 4, 0}, {1, 0, 2, -1, -1}, "ids in order are found at id - 1"},
      {"0,a\n1,b\n2,c\n", {0, 2, 3}, {0, 2, -1}, "ids from 0"},
      {"10,a\n20,b\n30,c\n", {20, 10, 30, 40, 15}, {1, 0, 2, -1, -1}, "binary search"},
      {"30,a\n10,b\n20,c\n", {20, 10, 30}, {2, 1, 0}, "unsorted"},
      {"5,a\n3,b\n5,c\n3,d\n5,e\n", {5, 3}, {0, 1}, "equal ids: the first in the file"},
      {"2,a\n2,b\n", {2}, {0}, "a duplicate at the direct position is not taken"},
  };
  for (const Case& c : cases) {
    JoinedCsvTable table;
    ReadReport report;
    ASSERT_EQ(Read(Bytes(c.rows), 0, table, report), kResultSuccess) << c.note;
    EXPECT_EQ(Ids(table, c.probe), c.positions) << c.note;
  }
  JoinedCsvTable keys;
  ReadReport report;
  ASSERT_EQ(Read(Bytes("K,v\nb,1\na,2\nb,3\nA,4\n"), 1, keys, report), kResultSuccess);
  EXPECT_EQ(keys.IndexOf(keys.FindByKey("b")), 0);
  EXPECT_EQ(keys.IndexOf(keys.FindByKey("A")), 3) << "case matters";
  // Keys are trimmed when the file is read, but the text searched for is taken as given, so a
  // leading blank finds nothing.
  EXPECT_EQ(keys.FindByKey(" b"), nullptr);
}

// --- Writing ---------------------------------------------------------------------------------

TEST(JoinedCsvWrite, AnUneditedTableIsWrittenBackByteForByte) {
  const std::string cases[] = {
      "ID,a,b\r\n1,x,y\r\n2,\"q,\"\"r\"\"\",z\r\n",
      "ID,a,b\n1,x,y\n2,z,w",                  // LF lines, no line end at the end
      "ID,a,b\r\n\r\n1,x,y\r\n   \r\n2,z,w\r\n\r\n\r\n",  // blank lines between and after
      "ID,a\r\n1,\"quoted without need\"\r\n2, blanks \r\n3,\r\n",
      "12,a,b\r\n13,c,d\r\n",                  // no header
      "ID,a\r\n0001,x\r\n+2,y\r\n 3,z\r\n",    // key cells that a number would not give back
      "ID,a\r\n1,\x82\xa0\x81\r\n2,\xff\xfe\r\n",  // CP932 text and bytes that are no CP932
      "ID,a\r\n1,\"x\ny\"\r\n2,\"p\r\nq\"\n",  // line breaks inside quotes, mixed line ends
      "ID,a\r\n1,\"ab\"cd\r\n",                // a stray quote
      "ID,a,b\r\n1,x,y,\r\n",                  // a trailing comma
  };
  for (const std::string& input : cases) {
    JoinedCsvTable table;
    ReadReport report;
    ASSERT_EQ(Read(Bytes(input), 0, table, report), kResultSuccess) << input;
    std::string out;
    // nullptr asks for the whole table in its own order. No row is marked as changed, so the lines
    // must come from the bytes kept at reading, which also hold what the fields lack: blank lines,
    // needless quotes, the spelling of 0001.
    ASSERT_EQ(Write(table, 0, nullptr, out), kResultSuccess);
    EXPECT_EQ(out, input);
  }
}

TEST(JoinedCsvWrite, AChangedRowIsWrittenByTheQuotingRulesAndOnlyIt) {
  const std::string input = "ID,a,b\r\n0007,\"x\",y\r\n2,p,q\n3,r,s";
  JoinedCsvTable table;
  ReadReport report;
  ASSERT_EQ(Read(Bytes(input), 0, table, report), kResultSuccess);
  JoinedCsvRow& row = *table.Row(0);
  row.fields = {"a,b", "say \"hi\""};
  // The fields are replaced in place, and the flag is set by hand along with them. The key cell is
  // not part of the edit, so the expected line still starts with 0007 and ends with the CR LF it
  // had.
  row.changed = true;
  JoinedCsvRow& last = *table.Row(2);
  last.fields = {" lead", ""};
  last.changed = true;
  std::string out;
  ASSERT_EQ(Write(table, 0, nullptr, out), kResultSuccess);
  EXPECT_EQ(out,
            "ID,a,b\r\n0007,\"a,b\",\"say \"\"hi\"\"\"\r\n2,p,q\n3,\" lead\",\"\"");

  // The values as read again: the row reads as its source once more and is copied.
  row.fields = {"x", "y"};
  // Both rows are still marked as changed, so the flag alone does not force new text: the quotes
  // around x return, which the quoting rules would not have added.
  last.fields = {"r", "s"};
  ASSERT_EQ(Write(table, 0, nullptr, out), kResultSuccess);
  EXPECT_EQ(out, input);

  // A row without line end that is no longer the last gets one.
  std::vector<int> order = {2, 1};
  // The list holds positions, not ids: row 2 comes first, then row 1, and row 0 is left out. Row 2
  // gets CR LF, row 1 keeps its own LF, and the header line is written in front without being
  // listed.
  ASSERT_EQ(Write(table, 0, &order, out), kResultSuccess);
  EXPECT_EQ(out, "ID,a,b\r\n3,r,s\r\n2,p,q\n");
}

TEST(JoinedCsvWrite, SelectedRowsHeaderlessTablesAndNoTable) {
  JoinedCsvTable table;
  ReadReport report;
  ASSERT_EQ(Read(Bytes("5,a\r\n\r\n6,b\r\n7,c\r\n"), 0, table, report), kResultSuccess);
  std::string out;
  std::vector<int> some = {2, 0};
  ASSERT_EQ(Write(table, 0, &some, out), kResultSuccess);
  EXPECT_EQ(out, "7,c\r\n5,a\r\n") << "rows only, no made-up header, no blank lines";
  std::vector<int> none;
  // An empty list is not the same as nullptr: it selects no rows, which succeeds with an empty
  // text. The rows written into out above are gone afterwards, so Write replaces the content
  // instead of appending to it.
  EXPECT_EQ(Write(table, 0, &none, out), kResultSuccess);
  EXPECT_EQ(out, "");

  JoinedCsvTable empty;
  EXPECT_EQ(Write(empty, 0, nullptr, out), kResultNoData);
  // Names alone do not make a header line. A table read without one has made-up names too, and
  // they must not turn up in a file; SetHasHeaderLine is what makes them count.
  empty.Header() = {"UserID", " 1 "};
  EXPECT_EQ(Write(empty, 0, nullptr, out), kResultNoData) << "no header line and no row";
  empty.SetHasHeaderLine(true);
  ASSERT_EQ(Write(empty, 0, nullptr, out), kResultSuccess);
  EXPECT_EQ(out, "UserID,\" 1 \"\r\n") << "a header made in memory follows the quoting rules";

  // Rows that came from no file: key text by the quoting rules, CR LF.
  auto row = std::make_unique<JoinedCsvRow>();
  row->key = "a,b";
  row->fields = {"東京", ""};
  empty.AppendRow(std::move(row));
  ASSERT_EQ(Write(empty, 1, nullptr, out), kResultSuccess);
  EXPECT_EQ(out, "UserID,\" 1 \"\r\n\"a,b\"," + Cp932("東京") + ",\"\"\r\n");
}

TEST(JoinedCsvRowSerialisation, FieldsAsNulTerminatedTexts) {
  JoinedCsvRow row;
  row.fields = {"a", "", "東京"};
  std::string bytes;
  row.Serialize(bytes);
  EXPECT_EQ(bytes, std::string("a\0\0東京\0", 10));
  EXPECT_EQ(row.FieldsSize(), bytes.size());
  JoinedCsvRow back;
  // The bytes do not say how many texts they hold. Deserialize fills as many fields as the row
  // already has, so the caller sizes the list first; the old texts must be gone afterwards.
  back.fields.assign(3, "old");
  EXPECT_EQ(back.Deserialize(Bytes(bytes)), bytes.size());
  EXPECT_EQ(back.fields, row.fields);

  JoinedCsvRow limited;
  limited.fields.assign(3, "old");
  // Here the size of the list is an upper bound. The payload ends without a terminator after y,
  // its 3 bytes are used up, and the third field is removed.
  EXPECT_EQ(limited.DeserializeLimited(Bytes(std::string("x\0y", 3))), 3u);
  EXPECT_EQ(limited.fields, (std::vector<std::string>{"x", "y"})) << "a short payload leaves fewer fields";
  limited.fields.assign(1, "old");
  EXPECT_EQ(limited.DeserializeLimited(Bytes(std::string("x\0y\0", 4))), 2u) << "surplus texts dropped";
  EXPECT_EQ(limited.fields, (std::vector<std::string>{"x"}));

  JoinedCsvRow cut;
  cut.fields.assign(3, "old");
  // The same early end as above, but Deserialize keeps the number of fields and empties the one it
  // has no bytes for.
  EXPECT_EQ(cut.Deserialize(Bytes(std::string("p\0q", 3))), 3u);
  EXPECT_EQ(cut.fields, (std::vector<std::string>{"p", "q", ""})) << "bytes that end early leave empty fields";
}

// --- python's csv module ------------------------------------------------------------------

// Fields as python's csv module reads the file at path in CP932: one line per record,
// each field as hex of its UTF-8 bytes, blank-separated.
const char* kPythonReader = R"(
import csv, sys
with open(sys.argv[1], encoding='cp932', newline='') as f:
    for row in csv.reader(f):
        print(' '.join(x.encode('utf-8').hex() or '-' for x in row))
)";

// Undoes the printing of kPythonReader. A record without fields is an empty line and gives an
// empty list, while a record with one empty field arrives as "-".
std::vector<std::vector<std::string>> ParseHexLines(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    std::size_t p = pos;
    while (p < end) {
      std::size_t q = text.find(' ', p);
      if (q == std::string::npos || q > end) q = end;
      std::string hex = text.substr(p, q - p);
      std::string field;
      if (hex != "-") {
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
          field += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
      }
      fields.push_back(field);
      p = q + 1;
    }
    rows.push_back(fields);
    pos = end + 1;
  }
  return rows;
}

std::vector<std::vector<std::string>> PythonReads(const std::filesystem::path& file) {
  const testsupport::CommandResult r = testsupport::RunPython(kPythonReader, {file.string()});
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns one. The callers check the number of rows before they index them.
  EXPECT_EQ(r.exitCode, 0) << r.out;
  return ParseHexLines(r.out);
}

TEST(JoinedCsvPython, PythonReadsOurOutputFieldForField) {
  testsupport::TempDir dir;
  JoinedCsvTable table;
  table.Header() = {"UserID", "名前", "メモ", "空"};
  table.SetHasHeaderLine(true);
  const std::vector<std::vector<std::string>> fields = {
      {"東京～①髙", "a\r\nb", ""},
      {"say \"hi\"", "x,y", " lead"},
      {"trail ", "", ""},
      {"\"", ",", "㎡"},
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto row = std::make_unique<JoinedCsvRow>();
    row->id = static_cast<int>(i) + 1;
    row->fields = fields[i];
    table.AppendRow(std::move(row));
  }
  table.SortRows();
  std::string out;
  ASSERT_EQ(Write(table, 0, nullptr, out), kResultSuccess);
  testsupport::WriteFileBytes(dir / "out.csv", out);
  const auto rows = PythonReads(dir / "out.csv");
  ASSERT_EQ(rows.size(), fields.size() + 1);
  EXPECT_EQ(rows[0], table.Header());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::vector<std::string> expected = {std::to_string(i + 1)};
    expected.insert(expected.end(), fields[i].begin(), fields[i].end());
    EXPECT_EQ(rows[i + 1], expected) << i;
  }
}

// python's csv writer makes the tricky input; we read what python reads, and write the
// file back unchanged.
TEST(JoinedCsvPython, WeReadWhatPythonWritesAndWriteItBackUnchanged) {
  testsupport::TempDir dir;
  const char* writer = R"(
import csv, sys
rows = [
    ['12345678901234567', '名前', 'メモ', '値'],
    ['1', '東京～', 'a\r\nb', '1,234'],
    ['2', 'say "hi"', '', ''],
    ['3', 'x,y'],
    ['4'],
    ['5', ' lead', 'trail ', '①髙'],
    ['6', '"', '""', 'p\r\nq\r\n'],
]
with open(sys.argv[1], 'w', encoding='cp932', newline='') as f:
    csv.writer(f, lineterminator='\r\n').writerows(rows)
)";
  const std::filesystem::path file = dir / "python.csv";
  ASSERT_EQ(testsupport::RunPython(writer, {file.string()}).exitCode, 0);
  const std::string bytes = testsupport::ReadFileBytes(file);
  JoinedCsvTable table;
  ReadReport report;
  ASSERT_EQ(Read(Bytes(bytes), 0, table, report), kResultSuccess);
  ASSERT_TRUE(table.HasHeaderLine()) << "17 digits make a header";

  auto expected = PythonReads(file);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(table.RowCount()) + 1);
  EXPECT_EQ(table.Header(), expected[0]);
  for (int i = 0; i < table.RowCount(); ++i) {
    std::vector<std::string> py = expected[static_cast<std::size_t>(i) + 1];
    const JoinedCsvRow& row = *table.Row(i);
    EXPECT_EQ(std::to_string(row.id), py[0]);
    py.erase(py.begin());
    py.resize(table.Header().size() - 1);  // missing last fields: padded
    EXPECT_EQ(row.fields, py) << i;
  }
  std::string out;
  ASSERT_EQ(Write(table, 0, nullptr, out), kResultSuccess);
  // The records 3 and 4 are shorter than the header. Their padding exists in memory alone, so the
  // line of record 4 is written back as a bare 4 without commas.
  EXPECT_EQ(out, bytes);
}

}  // namespace
