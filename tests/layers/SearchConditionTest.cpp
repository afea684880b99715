/*
 * Tests search conditions at three levels: one row against one value, the joining of rows into a
 * set, and searches over a layer of 100,000 points. For the last, the layer writes its attributes
 * to a CSV file, a Python script evaluates the same conditions on it, and the ids the layer
 * selects must equal the ids the script reports. A change of the rows in the large test therefore
 * needs the same change in the script.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/SearchConditionSet.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Connector 0 joins a row to the result so far with AND, 1 with OR. The item is the number of the
// field to test.
SearchConditionRow Row(int connector, int item, int match, std::string text) {
  return SearchConditionRow{connector, item, match, std::move(text)};
}

TEST(SearchCondition, RowTests) {
  struct Case {
    SearchConditionRow row;
    const char* value;
    bool matchCase;
    bool expected;
    const char* note;
  } const cases[] = {
      {Row(0, 0, kMatchContains, "bc"), "abcd", true, true, "contains"},
      {Row(0, 0, kMatchStartsWith, "bc"), "abcd", true, false, "starts with"},
      {Row(0, 0, kMatchEquals, "abcd"), "ABCD", false, true, "value lower-cased"},
      {Row(0, 0, kMatchEquals, "abcd"), "ABCD", true, false, "match case"},
      {Row(0, 0, kMatchContains, "ａｂ"), "ＡＢ", false, true, "full-width letters lower-cased"},
      {Row(0, 0, kMatchContains, "\"\""), "", true, true, "two quotes find the empty value"},
      {Row(0, 0, kMatchContains, "x"), "", true, false, "an empty value is false otherwise"},
      {Row(0, 0, kMatchEquals, "\"\""), "\"\"", true, true, "a value of two quotes itself"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TestStringRow(c.row, c.value, c.matchCase), c.expected) << c.note;

  // The two sides treat a missing number differently. A value such as "abc" has no number and
  // satisfies not-equal alone, whereas a row text such as "x" counts as 0, so -1 <= 0 holds.
  struct NumCase {
    SearchConditionRow row;
    const char* value;
    bool expected;
    const char* note;
  } const numeric[] = {
      {Row(0, 1, kOpEqual, "1"), "1,234", true, "the number ends at the first comma"},
      {Row(0, 1, kOpNotEqual, "5"), "abc", true, "no number: true only for not-equal"},
      {Row(0, 1, kOpLess, "5"), "abc", false, "no number"},
      {Row(0, 1, kOpNotEqual, "5"), "", true, "empty text"},
      {Row(0, 1, kOpGreaterEqual, "-5.5"), "-5.5", true, "signs"},
      {Row(0, 1, kOpLessEqual, "x"), "-1", true, "a row text without a number is 0"},
  };
  for (const NumCase& c : numeric) EXPECT_EQ(TestNumericTextRow(c.row, c.value), c.expected) << c.note;
}

// Rows combine strictly from left to right: 1 OR 1 AND 0 is (1 OR 1) AND 0.
TEST(SearchCondition, RowsCombineLeftToRight) {
  SearchConditionSet set;
  set.kind = 1;
  set.matchCase = 1;
  set.rows[0] = Row(0, 0, kMatchEquals, "a");
  set.rows[1] = Row(1, 1, kMatchEquals, "b");
  // This row fails on "c", so from left to right the result is (true OR true) AND false, which is
  // false. If AND bound first, true OR (true AND false) would be true, so the check tells the two
  // apart.
  set.rows[2] = Row(0, 2, kMatchEquals, "zzz");
  const std::vector<std::string> fields = {"a", "b", "c"};
  const auto getter = [&](int item) -> std::optional<SearchFieldValue> {
    SearchFieldValue v;
    // The item indexes fields directly and unchecked, so the items of the rows above must stay
    // below 3.
    v.text = fields[static_cast<std::size_t>(item)];
    return v;
  };
  EXPECT_FALSE(MatchesConditionSet(set, getter));
  set.rows[2].text.clear();  // an unused row is skipped
  EXPECT_TRUE(MatchesConditionSet(set, getter));
  const auto none = [](int) -> std::optional<SearchFieldValue> { return std::nullopt; };
  EXPECT_FALSE(MatchesConditionSet(set, none)) << "no row applies: no match";
}

// A python program applies the same rows to the attribute CSV the layer writes.
constexpr const char* kReferenceSearch = R"(
import csv, sys, re, functools
rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))
# The texts repeat across the rows: each distinct one is classified once.
@functools.lru_cache(maxsize=None)
def is_number(t):
    t = t.strip()
    if t == '': return -1
    if t.startswith('-'): t = t[1:]
    return 1 if len(t) <= 16 and all(c in '0123456789,.' for c in t) else 0
@functools.lru_cache(maxsize=None)
def lead(t):
    m = re.match(r'\s*([-+]?)(\d*(?:\.\d*)?)', t)
    if not m or m.group(2) in ('', '.'): return 0.0
    v = float(m.group(2)) if m.group(2) != '.' else 0.0
    return -v if m.group(1) == '-' else v
out = []
for r in rows[1:]:
    uid = int(r[0]); title, author, note = r[1], r[3], r[8]
    # string: title contains "7" AND author starts with "ab" OR note equals "x"
    s = (('7' in title) and author.lower().startswith('ab')) or note.lower() == 'x'
    # numeric: user id < 60000 AND author (text) >= 10 OR note (text) <> 3
    n1 = uid < 60000
    n2 = is_number(author) == 1 and lead(author) >= 10
    n3 = not (is_number(note) == 1 and lead(note) == 3)
    n = (n1 and n2) or n3
    out.append('%d %d %d' % (uid, s, n))
print('\n'.join(out))
)";

TEST(SearchCondition, HundredThousandObjectsMatchPython) {
  platform::ScopedRecordingUi ui;
  constexpr int kObjects = 100000;
  const char* const authors[] = {"abc", "ABx", "12", "1,234", "9", "", "ab7", "-20", "3.5.1"};
  const char* const notes[] = {"x", "X", "3", "3,000", "", "y", "03", "abc"};
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  layer.Attributes().reserve(kObjects + 1);
  // An empty record at index 0 keeps the records in step with the objects, which count from 1:
  // object i has record i.
  layer.Attributes().emplace_back();
  for (int i = 1; i <= kObjects; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + i * 1e-6;
    p.y = 35.0;
    ASSERT_EQ(layer.AppendPoint(p), i);
    GENATR r;
    // 100003 is prime and larger than kObjects, so no title occurs twice. The largest product,
    // 791,900,000, still fits a 32-bit int.
    r.fields[0] = "t" + std::to_string(i * 7919 % 100003);
    // The steps 31 and 17 share no factor with the list lengths 9 and 8, and neither do the
    // lengths with each other, so each of the 72 pairs of author and note turns up once in every
    // 72 objects. Object 1 gets "9" and "X".
    r.fields[2] = authors[(i * 31) % 9];
    r.fields[7] = notes[(i * 17) % 8];
    layer.Attributes().push_back(std::move(r));
  }
  testsupport::TempDir dir;
  const std::string csvPath = (dir.path() / "attr.csv").string();
  // The script relies on the column order: the id comes first, so fields 0, 2 and 7 are read from
  // columns 1, 3 and 8.
  ASSERT_EQ(layer.WriteAttributeCsv(csvPath, kCsvNoCoordinates, false), 1);
  const testsupport::CommandResult ref = testsupport::RunPython(kReferenceSearch, {csvPath});
  ASSERT_EQ(ref.exitCode, 0);
  std::set<int> expectString, expectNumeric;
  std::istringstream lines(ref.out);
  int id = 0, s = 0, n = 0, count = 0;
  while (lines >> id >> s >> n) {
    ++count;
    if (s) expectString.insert(id);
    if (n) expectNumeric.insert(id);
  }
  // These checks keep the comparison meaningful: cut-off script output would lose ids, and two
  // empty sets would agree without testing anything.
  ASSERT_EQ(count, kObjects);
  ASSERT_FALSE(expectString.empty());
  ASSERT_FALSE(expectNumeric.empty());

  auto selectedIds = [&]() {
    std::set<int> ids;
    for (int i = 1; i <= kObjects; ++i)
      if (layer.GetObjectState(i) == kStateSelected) ids.insert(i);
    return ids;
  };
  SearchConditionSet text;
  // matchCase keeps its default here. The script lower-cases author and note, so "ABx" has to
  // count as starting with "ab" and "X" as equal to "x".
  text.kind = 1;
  text.rows[0] = Row(0, 0, kMatchContains, "7");
  text.rows[1] = Row(0, 2, kMatchStartsWith, "ab");
  text.rows[2] = Row(1, 7, kMatchEquals, "x");
  EXPECT_EQ(layer.SelectByTextCondition(text), static_cast<int>(expectString.size()));
  EXPECT_EQ(selectedIds(), expectString);

  // selectedIds collects whatever is selected at the time, so the second search has to start from
  // an empty selection.
  layer.DeselectAll();
  SearchConditionSet numeric;
  numeric.kind = 0;
  // In a numeric set item 0 is the user id, which shifts the fields by one: author is item 3 here
  // but 2 in the text set, and note is 8 instead of 7.
  numeric.rows[0] = Row(0, 0, kOpLess, "60000");
  numeric.rows[1] = Row(0, 3, kOpGreaterEqual, "10");
  // Notes "3", "3,000" and "03" all read as 3 and fail this row. The other five have no number and
  // pass, whatever the rows before gave.
  numeric.rows[2] = Row(1, 8, kOpNotEqual, "3");
  EXPECT_EQ(layer.SelectByNumericCondition(numeric), static_cast<int>(expectNumeric.size()));
  EXPECT_EQ(selectedIds(), expectNumeric);
}

}  // namespace
