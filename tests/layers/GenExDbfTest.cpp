// The dBase operations of the shapefile-backed layer: every record edit undone and redone
// gives the table back byte for byte; refused pastes leave no undo step; the condition
// search agrees with python's own reading of the ".dbf"; transfers, CSV and GeoJSON
// output; formulas over the fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Calculator.h"
#include "common/FieldFormula.h"
#include "draw/GenDraw.h"
#include "formats/dbase/Dbase.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "layers/SearchConditionSet.h"
#include "platform/Clipboard.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Fields NAME (text 20), POP (integer 8), RATE (real 10.3).
std::vector<DbaseField> ThreeFields() {
  // Field indices count from 0, so 0, 1 and 2 mean NAME, POP and RATE in the conditions, pastes
  // and calculations of the tests; a new field belongs at the end or those indices shift.
  return {DbaseField::Make("NAME", 'C', 20, 0), DbaseField::Make("POP", 'N', 8, 0),
          DbaseField::Make("RATE", 'N', 10, 3)};
}

// A point layer of n points with a record each; names, numbers as the caller fills them.
void MakePointLayer(GenEx& layer, int n, const std::vector<DbaseField>& fields = ThreeFields()) {
  layer.SetGeometryKind(kKindPoint);
  std::vector<int> none(fields.size(), -1);
  // A failed ASSERT in a void helper returns from the helper only; the calling test goes on with a
  // half-built layer.
  ASSERT_TRUE(layer.Table().RestructureFields(fields, none));
  for (int i = 1; i <= n; ++i) {
    GenPoint p;
    // Objects are numbered from 1, like the records, so that point i and record i belong together.
    p.id = i;
    p.x = 139.0 + 0.01 * i;
    p.y = 35.0;
    layer.AppendPoint(p);
  }
  layer.Table().AppendBlankRecords(n);
  // One element more than the objects, because index 0 is not used; a layer of no points still
  // gets one element.
  layer.Attributes().assign(static_cast<std::size_t>(n + 1), GENATR());
}

void FillFive(GenEx& layer) {
  MakePointLayer(layer, 5);
  // The expected results of several tests rest on these values: record 4 has POP 0 and a negative
  // RATE, record 5 has an empty name, and 京 occurs in the names of records 1 and 3 only.
  const char* names[] = {"東京", "大阪", "京都", "ABC", ""};
  const char* pops[] = {"100", "250", "7", "0", "999"};
  const char* rates[] = {"1.5", "0.25", "3.125", "-2", "10"};
  for (int i = 1; i <= 5; ++i) {
    // The arrays count from 0 and the records from 1. Writing through the table directly adds no
    // undo step and no edit count, so the tests can expect exactly one of each after their own
    // edit.
    layer.Table().SetText(i, 0, names[i - 1]);
    layer.Table().SetText(i, 1, pops[i - 1]);
    layer.Table().SetText(i, 2, rates[i - 1]);
  }
}

// Every record's flag and bytes, and the field layout: the table as undo must restore it.
std::string TableBytes(const Dbase& t) {
  std::string out;
  for (const DbaseField& f : t.Fields()) {
    out.append(f.NameBytes());
    out.push_back(static_cast<char>(f.kind));
  }
  for (int r = 1; r <= t.RecordCount(); ++r) {
    out.push_back(t.GetDeletionFlag(r));
    const auto b = t.GetRecordBuffer(r);
    // The length is given explicitly, so a zero byte inside a record does not cut the copy short.
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

// Runs the latest step of whichever stack it is given: layer.Undo() takes an edit back,
// layer.Redo() puts it on again. What the replay reports about rectangles, objects and rows is
// dropped; the tests compare the table itself.
bool Replay(GenUndo& stack) {
  std::vector<FRECT> rects;
  std::vector<int> restored;
  std::vector<int> removed;
  int objects = 0;
  int rows = 0;
  return stack.Replay(rects, restored, removed, objects, rows);
}

// The numbers come out in ascending order, which lets the result be compared directly with the
// lists that python prints.
std::vector<int> Selected(const GenEx& layer) {
  std::vector<int> out;
  for (int i = 1; i <= layer.PointRecordCount(); ++i)
    if (layer.Point(i).state == kStateSelected) out.push_back(i);
  return out;
}

void PutRecordOnClipboard(const Dbase& table, int record) {
  std::string block;
  table.MakeRecordBlock(record, &block);
  // The format name must be the one PasteDbfRecords looks for. The size goes along with the data,
  // as the block is bytes and not a terminated text.
  ASSERT_TRUE(platform::PutClipboardBytes("SHP_DBF", block.size(), block.data()));
}

// Each edit of records: what it changes, under which group; undo brings back the table
// before it, redo the table after it, byte for byte.
TEST(GenExDbf, EditsAreUndoneAndRedoneByteForByte) {
  struct Case {
    const char* note;
    const char* group;
    // Returns whether the edit went ahead; the shared loop below then does the undo and redo
    // checks, so a new kind of edit needs only a new entry here.
    std::function<bool(GenEx&)> edit;
    std::function<void(const GenEx&)> check;
  };
  const Case cases[] = {
      {"record 2 pasted onto 1, 3 and 4 in one step", "DBFの変更",
       [](GenEx& g) {
         PutRecordOnClipboard(g.Table(), 2);
         // The -1 is no record number; it is passed over and the valid ones around it are still
         // pasted.
         return g.PasteDbfRecords({1, 3, -1, 4});
       },
       [](const GenEx& g) {
         for (int r : {1, 3, 4}) EXPECT_EQ(g.Table().GetText(r, 0).value_or(""), "大阪");
         EXPECT_EQ(g.Table().GetInt(5, 1), 999) << "record 5 was not listed";
       }},
      {"the clipboard text into one field of two records", "DBFの変更",
       [](GenEx& g) {
         // Both 髙 and ① exist in code page 932 but not in JIS X 0208, so a conversion limited to
         // the smaller set would lose them.
         platform::PutClipboardText("髙橋①");
         return g.PasteDbfFields({2, 5}, 0);
       },
       [](const GenEx& g) {
         EXPECT_EQ(g.Table().GetText(2, 0).value_or(""), "髙橋①");
         EXPECT_EQ(g.Table().GetText(5, 0).value_or(""), "髙橋①");
         EXPECT_EQ(g.Table().GetText(1, 0).value_or(""), "東京");
       }},
      {"a field of the selected objects", "DBFの一括変更",
       [](GenEx& g) {
         // Setting the state by hand is not an undoable edit, so the single step expected below is
         // the field change alone.
         g.Point(2).state = kStateSelected;
         g.Point(4).state = kStateSelected;
         // The call returns the number of records changed, here the two selected ones, and not a
         // flag.
         return g.SetDbfFieldOfSelection(1, "77") == 2;
       },
       [](const GenEx& g) {
         EXPECT_EQ(g.Table().GetInt(2, 1), 77);
         EXPECT_EQ(g.Table().GetInt(4, 1), 77);
         EXPECT_EQ(g.Table().GetInt(1, 1), 100);
       }},
      {"a numeric formula over every record", "DBFのフィールド演算",
       [](GenEx& g) { return g.CalculateDbfField("[POP] * 2 + [RATE]", 2, false, false); },
       [](const GenEx& g) {
         // Worked from the filled values: 100 * 2 + 1.5 = 201.5, 7 * 2 + 3.125 = 17.125 and 999 *
         // 2 + 10 = 2008.
         EXPECT_DOUBLE_EQ(g.Table().GetDouble(1, 2), 201.5);
         EXPECT_DOUBLE_EQ(g.Table().GetDouble(3, 2), 17.125);
         EXPECT_DOUBLE_EQ(g.Table().GetDouble(5, 2), 2008.0);
       }},
      {"a string formula over the selected records", "DBFのフィールド演算",
       [](GenEx& g) {
         g.Point(3).state = kStateSelected;
         // The third argument limits the calculation to the selected objects, the fourth makes it
         // a string formula. POP joins as "7", without the padding of its eight-character field.
         return g.CalculateDbfField("[NAME] & \"-\" & [POP]", 0, true, true);
       },
       [](const GenEx& g) {
         EXPECT_EQ(g.Table().GetText(3, 0).value_or(""), "京都-7");
         EXPECT_EQ(g.Table().GetText(1, 0).value_or(""), "東京");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    GenEx layer;
    FillFive(layer);
    const std::string before = TableBytes(layer.Table());
    ASSERT_TRUE(c.edit(layer));
    c.check(layer);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
    EXPECT_EQ(layer.EditCount(), 1) << "one modification";
    ASSERT_EQ(layer.Undo().GroupCount(), 1) << "one undo step";
    EXPECT_EQ(layer.Undo().GetLastGroupName().value_or(""), c.group);
    const std::string after = TableBytes(layer.Table());
    // Without this check an edit that did nothing would pass the undo and redo comparisons below.
    ASSERT_NE(before, after);
    ASSERT_TRUE(Replay(layer.Undo()));
    EXPECT_EQ(TableBytes(layer.Table()), before) << "undo";
    // Works only if the undo above has filled the redo stack; the second undo below in turn needs
    // this redo to have refilled the undo stack.
    ASSERT_TRUE(Replay(layer.Redo()));
    EXPECT_EQ(TableBytes(layer.Table()), after) << "redo";
    ASSERT_TRUE(Replay(layer.Undo()));
    EXPECT_EQ(TableBytes(layer.Table()), before) << "undo again";
  }
}

// Pastes that cannot go ahead say why and leave neither a change nor an undo step.
TEST(GenExDbf, RefusedPastesChangeNothing) {
  GenEx wider;
  std::vector<DbaseField> four = ThreeFields();
  four.push_back(DbaseField::Make("EXTRA", 'C', 4, 0));
  MakePointLayer(wider, 1, four);
  // Has the same three fields as the target but no records, so its block can be refused only for
  // being empty and not for its layout.
  GenEx empty;
  MakePointLayer(empty, 0);
  std::string emptyBlock;
  empty.Table().WriteRecordBlock({}, emptyBlock);

  struct Case {
    const char* note;
    // Runs after the target layer is filled, just before the paste. The lambdas hold references to
    // wider and emptyBlock, which must outlive the loop.
    std::function<void()> clipboard;
    bool fields;  // PasteDbfFields instead of PasteDbfRecords
    const char* message;
  };
  // The messages say, in order: getting the clipboard data failed, the field definitions differ,
  // there is no data to paste, and again that getting the data failed. The last case relies on a
  // record block replacing the text that the first case put on the clipboard.
  const Case cases[] = {
      {"no record block", [] { platform::PutClipboardText("x"); }, false,
       "クリップボードのデータ取得に失敗しました。"},
      {"a record of a table with one more field", [&] { PutRecordOnClipboard(wider.Table(), 1); }, false,
       "DBFのフィールド定義が異なるため、貼り付けることができません。"},
      {"a block without records",
       [&] { platform::PutClipboardBytes("SHP_DBF", emptyBlock.size(), emptyBlock.data()); }, false,
       "貼り付けるデータがありません。"},
      {"no text for a field paste", [&] { PutRecordOnClipboard(wider.Table(), 1); }, true,
       "クリップボードのデータ取得に失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    GenEx layer;
    FillFive(layer);
    const std::string before = TableBytes(layer.Table());
    c.clipboard();
    EXPECT_FALSE(c.fields ? layer.PasteDbfFields({1, 2, 3}, 0) : layer.PasteDbfRecords({1, 2, 3}));
    // Compares the whole list, so a second message for the same refusal would fail too.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>({c.message}));
    EXPECT_EQ(TableBytes(layer.Table()), before);
    EXPECT_EQ(layer.Undo().GroupCount(), 0);
    EXPECT_EQ(layer.EditCount(), 0);
  }
  // Nothing to change: no step either.
  GenEx layer;
  FillFive(layer);
  // Returns the count of changed records, so 0 stands for nothing done.
  EXPECT_EQ(layer.SetDbfFieldOfSelection(1, "5"), 0) << "nothing selected";
  EXPECT_EQ(layer.SetDbfFieldOfSelection(7, "5"), 0) << "no such field";
  PutRecordOnClipboard(layer.Table(), 1);
  // The clipboard holds a valid record here; the paste is refused because none of the numbers lies
  // in 1 to 5. One valid number among them would be enough for it to go ahead.
  EXPECT_FALSE(layer.PasteDbfRecords({-3, 0, 99}));
  EXPECT_EQ(layer.Undo().GroupCount(), 0);
}

// A formula failing at one record stops there: the records before it keep their values,
// after the messages; one undo restores them all. No record, or no formula, changes
// nothing.
TEST(GenExDbf, CalculationStopsAtAFailingRecord) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  FillFive(layer);
  // Record 4 is the only one with a zero divisor, so records 1 to 3 are calculated before the stop
  // and record 5 comes after it.
  layer.Table().SetText(4, 1, "0");
  const std::string before = TableBytes(layer.Table());
  // The result is true although the run broke off, since three records were changed and an undo
  // step exists for them.
  EXPECT_TRUE(layer.CalculateDbfField("[RATE] / [POP]", 2, false, false));
  // First the cause, a division by zero, then the place: an error at record 4, processing stopped.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"ゼロ除算が発生しました。",
                                                  "4 レコード目でエラーが発生しました。\n処理を中止します。"}));
  // 1.5 / 100 = 0.015, which the three decimals of RATE hold exactly.
  EXPECT_DOUBLE_EQ(layer.Table().GetDouble(1, 2), 0.015);
  EXPECT_DOUBLE_EQ(layer.Table().GetDouble(4, 2), -2.0) << "the failing record keeps its value";
  // Had the run gone on after the error, 10 / 999 would have left 0.010 here.
  EXPECT_DOUBLE_EQ(layer.Table().GetDouble(5, 2), 10.0);
  ASSERT_TRUE(Replay(layer.Undo()));
  EXPECT_EQ(TableBytes(layer.Table()), before);

  ui.Clear();
  GenEx other;
  FillFive(other);
  // Asks for the selected records while none is selected, hence the message that there is no data
  // to calculate.
  EXPECT_FALSE(other.CalculateDbfField("[POP]", 1, true, false));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"演算するデータがありません。"}));
  ui.Clear();
  // Field names are matched with their case: the field is POP, so [pop] is reported as an invalid
  // name and no record is touched.
  EXPECT_FALSE(other.CalculateDbfField("[pop] + 1", 1, false, false));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"[pop]\nフィールド名が不正です。"}));
  EXPECT_EQ(other.Undo().GroupCount(), 0);

  // A value holding quotes and operators stays one operand.
  ui.Clear();
  // Eight characters, so the value joined to itself takes 16 and still fits the 20 of NAME. Were
  // it pasted into the formula as text, its quotes would end the string early and its & would act
  // as an operator.
  other.Table().SetText(1, 0, "\"a\" & \"b");
  other.Point(1).state = kStateSelected;
  EXPECT_TRUE(other.CalculateDbfField("[NAME] & [NAME]", 0, true, true));
  EXPECT_EQ(other.Table().GetText(1, 0).value_or(""), "\"a\" & \"b\"a\" & \"b");
}

// Row tests over the table: one table of conditions, each with the records it must find.
TEST(GenExDbf, ConditionRowsOverTheRecords) {
  GenEx layer;
  FillFive(layer);
  using Row = SearchConditionRow;
  struct Case {
    const char* note;
    // 1 compares as text with the kMatch constants, 0 as numbers with the kOp constants.
    int kind;
    // A row holds the join to the result so far (0 for AND, 1 for OR), the field index, the
    // comparison and the text.
    std::vector<Row> rows;
    std::vector<int> records;
  };
  // Rows are applied strictly left to right. In the X OR Y AND Z case, POP = 7 or 999 gives
  // records 3 and 5, and RATE > 5 then keeps only 5; with AND binding tighter, record 3 would stay
  // as well. A row without text is skipped rather than read as 0: POP > 0 AND POP < 8 would drop
  // record 4, whose POP is 0.
  const Case cases[] = {
      {"contains", 1, {Row{0, 0, kMatchContains, "京"}}, {1, 3}},
      {"starts with, lower-cased row against upper-case field", 1, {Row{0, 0, kMatchStartsWith, "ab"}}, {4}},
      {"equals", 1, {Row{0, 0, kMatchEquals, "大阪"}}, {2}},
      {"two quotes find the empty field", 1, {Row{0, 0, kMatchContains, "\"\""}}, {5}},
      {"integer as text", 1, {Row{0, 1, kMatchEquals, "250"}}, {2}},
      {"real with its decimals", 1, {Row{0, 2, kMatchEquals, "1.500"}}, {1}},
      {"field outside the table is not used", 1, {Row{0, 9, kMatchContains, "x"}}, {}},
      {"match kind 3 in a string search is not used", 1,
       {Row{0, 0, 3, "京"}, Row{0, 0, kMatchContains, "阪"}}, {2}},
      {"greater", 0, {Row{0, 1, kOpGreater, "100"}}, {2, 5}},
      {"less or equal on reals", 0, {Row{0, 2, kOpLessEqual, "1.5"}}, {1, 2, 4}},
      {"not equal", 0, {Row{0, 1, kOpNotEqual, "7"}}, {1, 2, 4, 5}},
      {"text field without a number meets only not-equal", 0, {Row{0, 0, kOpNotEqual, "0"}}, {1, 2, 3, 4, 5}},
      {"text field equal to 0 finds nothing", 0, {Row{0, 0, kOpEqual, "0"}}, {}},
      {"X AND Y OR Z is (X AND Y) OR Z", 0,
       {Row{0, 1, kOpGreater, "50"}, Row{0, 2, kOpLess, "1"}, Row{1, 1, kOpEqual, "7"}}, {2, 3}},
      {"X OR Y AND Z is (X OR Y) AND Z", 0,
       {Row{0, 1, kOpEqual, "7"}, Row{1, 1, kOpEqual, "999"}, Row{0, 2, kOpGreater, "5"}}, {5}},
      {"a row without text is not used", 0, {Row{0, 1, kOpGreater, ""}, Row{0, 1, kOpLess, "8"}}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    SearchConditionSet set;
    set.kind = c.kind;
    // Only the leading rows are filled; the others keep their defaults and must not affect the
    // result.
    for (std::size_t k = 0; k < c.rows.size(); ++k) set.rows[k] = c.rows[k];
    std::vector<int> found;
    // Judges one record at a time and needs no drawer, unlike SelectByDbfCondition, which refuses
    // a layer that is not shown.
    for (int r = 1; r <= 5; ++r)
      if (layer.MatchesDbfCondition(set, r)) found.push_back(r);
    EXPECT_EQ(found, c.records);
  }
}

// The search over a few thousand records of a ".dbf" selects the records python finds
// reading the same file with struct.
TEST(GenExDbf, SearchAgreesWithPythonOverTheFile) {
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  constexpr int kRecords = 3000;
  GenEx made;
  MakePointLayer(made, kRecords);
  // Six of the eight words meet the text search below: three contain 川, two start with "ab" once
  // lower-cased, and the full-width Ｘｙ equals ｘｙ once lower-cased. 山田 and the empty name do not.
  const char* words[] = {"川口", "中川", "山田", "abc", "ABD", "Ｘｙ", "川", ""};
  // A fixed seed, so a failure can be repeated with the same data.
  unsigned seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Takes 15 of the upper bits, as the low bits of such a generator repeat after short periods.
    return (seed >> 16) & 0x7FFF;
  };
  for (int r = 1; r <= kRecords; ++r) {
    made.Table().SetText(r, 0, words[next() % 8]);
    // Gives -100 to 899. The cast comes before the subtraction, because in unsigned arithmetic 5 -
    // 100 would wrap to a huge number.
    made.Table().SetText(r, 1, std::to_string(static_cast<int>(next() % 1000) - 100));
    // The fraction is not padded: 5 gives ".5" and not ".005". The longest value, 4999.999, has
    // eight characters and fits the width of 10.
    made.Table().SetText(r, 2, std::to_string(static_cast<int>(next() % 5000)) + "." + std::to_string(next() % 1000));
  }
  const std::string dbf = (dir.path() / "many.dbf").string();
  std::vector<int> all(kRecords);
  // WriteDbf takes the record numbers to write, counted from 1, so this lists the whole table in
  // order.
  for (int r = 0; r < kRecords; ++r) all[static_cast<std::size_t>(r)] = r + 1;
  ASSERT_EQ(made.Table().WriteDbf(dbf, all), kResultSuccess);

  GenEx layer;
  // The search marks points, so the layer needs one for each record before the file's table is
  // read in.
  MakePointLayer(layer, kRecords);
  ASSERT_EQ(layer.Table().ReadDbf(dbf, -1), kResultSuccess);
  // A layer without a drawer counts as hidden and its search would find nothing.
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  ASSERT_TRUE(layer.IsSelectableNow());

  // Python reads the file itself and applies the rows left to right.
  const char* program = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, header, length = struct.unpack('<IHH', data[4:12])
fields = []
pos = 32
while data[pos] != 0x0D:
    name = data[pos:pos+11].split(b'\0')[0].decode('cp932')
    fields.append((name, chr(data[pos+11]), data[pos+16]))
    pos += 32
def number(t):
    try: return float(t)
    except ValueError: return None
out = {'text': [], 'num': []}
for r in range(count):
    rec = data[header + r*length : header + (r+1)*length]
    vals, at = {}, 1
    for name, kind, width in fields:
        vals[name] = rec[at:at+width].decode('cp932').strip(); at += width
    name = vals['NAME'].lower()
    t = ('川' in name) or name.startswith('ab') or name == 'ｘｙ'
    if t: out['text'].append(r + 1)
    pop, rate = number(vals['POP']), number(vals['RATE'])
    n = (pop is not None and pop > 500 and rate is not None and rate <= 1500.5) or (pop is not None and pop == 7)
    if n: out['num'].append(r + 1)
print(' '.join(map(str, out['text'])))
print(' '.join(map(str, out['num'])))
)PY";
  // The script takes the record count, header length and record length from byte 4 on, then
  // 32-byte field descriptors from byte 32 until a 0x0D byte. Values start at offset 1 of each
  // record, after the deletion flag. A blank or unreadable number becomes None and meets no
  // condition.
  const testsupport::CommandResult py = testsupport::RunPython(program, {dbf});
  ASSERT_EQ(py.exitCode, 0);
  std::istringstream lines(py.out);
  std::string textLine;
  std::string numLine;
  // The order matters: the script prints the text matches first and the numeric ones second. A
  // search without matches prints an empty line, which parses to an empty list.
  std::getline(lines, textLine);
  std::getline(lines, numLine);
  const auto parse = [](const std::string& line) {
    std::vector<int> v;
    std::istringstream in(line);
    for (int x; in >> x;) v.push_back(x);
    return v;
  };

  using Row = SearchConditionRow;
  // (川 contained OR "ab" at the start) OR "ｘｙ", the row texts lower-cased as the dialog
  // does; python lower-cases the field.
  SearchConditionSet textSet;
  textSet.kind = 1;
  textSet.rows[0] = Row{0, 0, kMatchContains, "川"};
  textSet.rows[1] = Row{1, 0, kMatchStartsWith, "ab"};
  textSet.rows[2] = Row{1, 0, kMatchEquals, "ｘｙ"};
  const int foundText = layer.SelectByDbfCondition(textSet);
  EXPECT_EQ(Selected(layer), parse(textLine));
  EXPECT_EQ(foundText, static_cast<int>(parse(textLine).size()));
  // Guards against agreement by accident, as two empty lists would also be equal.
  EXPECT_GT(foundText, 100);

  // (POP > 500 AND RATE <= 1500.5) OR POP = 7: the search clears the earlier selection.
  SearchConditionSet numSet;
  numSet.kind = 0;
  numSet.rows[0] = Row{0, 1, kOpGreater, "500"};
  numSet.rows[1] = Row{0, 2, kOpLessEqual, "1500.5"};
  numSet.rows[2] = Row{1, 1, kOpEqual, "7"};
  // Runs on the same layer with the text matches still selected; if they were not cleared first,
  // they would show up in the comparison.
  const int foundNum = layer.SelectByDbfCondition(numSet);
  EXPECT_EQ(Selected(layer), parse(numLine));
  EXPECT_EQ(foundNum, static_cast<int>(parse(numLine).size()));
  EXPECT_GT(foundNum, 100);
  EXPECT_TRUE(ui.Texts().empty());

  // Nothing found: the message; a hidden layer: its message and nothing selected.
  SearchConditionSet none;
  none.kind = 1;
  none.rows[0] = Row{0, 0, kMatchEquals, "zzz"};
  EXPECT_EQ(layer.SelectByDbfCondition(none), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"該当するデータが見つかりませんでした。"}));
  // A search that finds nothing still clears the selection left by the numeric search.
  EXPECT_TRUE(Selected(layer).empty());
}

// Without a drawer the layer is not shown: the search says so, or stays quiet.
TEST(GenExDbf, HiddenLayerIsNotSearched) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  FillFive(layer);
  layer.SetPathName("/tmp/areas.shp");
  SearchConditionSet set;
  set.rows[0] = SearchConditionRow{0, 0, kMatchContains, "京"};
  EXPECT_EQ(layer.SelectByDbfCondition(set), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({layer.DisplayName() + " レイヤは非表示です。"}));
  ui.Clear();
  // Quiet drops only the message; the layer is still not searched and the result is still 0.
  set.quiet = 1;
  EXPECT_EQ(layer.SelectByDbfCondition(set), 0);
  EXPECT_TRUE(ui.Texts().empty());
}

// Transfers both ways, the rows of the list window, the selected records as CSV (read
// back by python's csv module) and the GeoJSON members.
TEST(GenExDbf, TransfersRowsAndOutput) {
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  GenEx layer;
  std::vector<DbaseField> fields = ThreeFields();
  fields.push_back(DbaseField::Make("COL", 'N', 9, 0));
  MakePointLayer(layer, 3, fields);
  layer.Attributes()[1].fields[0] = "一";
  layer.Attributes()[2].fields[0] = "二";
  layer.Attributes()[3].fields[0] = "三";
  layer.Attributes()[2].fields[4] = "42";
  // A deleted object keeps its place in the numbering, so the loops over objects have to skip it:
  // its record gets no title, and the row list below has two entries instead of three.
  layer.Point(3).state = kStateDeleted;

  // Field 0 from the title, field 1 from the content, field 2 a measure points lack,
  // field 3 left.
  const int codes[] = {0, 4, 9, -1};
  // Given beforehand to show that code -1 leaves a field as it was; the same value later serves as
  // the colour.
  layer.Table().SetText(1, 3, "255");
  layer.CopyAttributesToDbf(codes);
  EXPECT_EQ(layer.Table().GetText(1, 0).value_or(""), "一");
  EXPECT_EQ(layer.Table().GetText(2, 0).value_or(""), "二");
  EXPECT_EQ(layer.Table().GetInt(2, 1), 42);
  // A measure the object does not have is written as 0, unlike code -1, which does not write at
  // all.
  EXPECT_DOUBLE_EQ(layer.Table().GetDouble(1, 2), 0.0);
  EXPECT_EQ(layer.Table().GetInt(1, 3), 255);
  EXPECT_EQ(layer.Table().GetText(3, 0).value_or(""), "") << "a deleted object's record is left";

  // Works in the opposite direction: the index is the attribute to fill, the value is the table
  // field it is read from.
  AttributeMapping mapping;
  mapping.source[7] = 0;                    // remarks from NAME
  mapping.source[AttributeMapping::kColour] = 3;
  mapping.source[AttributeMapping::kStyle] = 12;  // outside the table: left
  // Set to a known value first, so that a write from the missing field 12 would show.
  layer.Point(1).symbol = 5;
  layer.CopyDbfToAttributes(mapping);
  EXPECT_EQ(layer.Attributes()[1].fields[7], "一");
  EXPECT_EQ(layer.Point(1).colour, 255u);
  EXPECT_EQ(layer.Point(1).symbol, 5);

  std::vector<AttrListRow> rows;
  EXPECT_EQ(layer.ListDbfRows(rows, false), 2);
  // The vector counts from 0, the record and object numbers in it from 1.
  EXPECT_EQ(rows[1].row, 2);
  EXPECT_EQ(rows[1].objectIndex, 2);

  const std::string csv = (dir.path() / "sel.csv").string();
  // Nothing is selected yet, but the empty path is turned down first and without a message: the
  // list checked below holds only the one from the second call.
  EXPECT_EQ(layer.WriteSelectedDbfAsCsv(""), kResultCannotOpen);
  // This result tells the caller that the user has already been informed, here that no data is
  // selected.
  EXPECT_EQ(layer.WriteSelectedDbfAsCsv(csv), kResultReported);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"選択されているデータがありません。"}));
  layer.Point(2).state = kStateSelected;
  // A comma and quotes force the writer to quote the value and double the quotes inside it; the
  // csv module must get the same text back.
  layer.Table().SetText(2, 0, "a,\"b\"");
  ASSERT_EQ(layer.WriteSelectedDbfAsCsv(csv), kResultSuccess);
  const testsupport::CommandResult py = testsupport::RunPython(
      "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],encoding='cp932',newline='')))\n"
      "print(repr(rows))",
      {csv});
  // The header row and the selected record 2 only. POP is 42 from the transfer, RATE is the 0
  // written for the absent measure, and COL was not set for this record yet comes out as 0.
  EXPECT_EQ(py.out, "[['NAME', 'POP', 'RATE', 'COL'], ['a,\"b\"', '42', '0.000', '0']]\n");

  std::string json;
  const int chosen[] = {0, 2, 8};
  // Writes record 2. Index 8 lies outside the four fields and is left out without a stray comma.
  // The result is the members alone, with no braces, and numbers are written as strings.
  layer.WriteGeoJsonProperties(json, chosen, 2);
  EXPECT_EQ(json, "\"NAME\":\"a,\\\"b\\\"\",\"RATE\":\"0.000\"");
}

// The distinct values of a table column stop one beyond the limit; labels pair with
// their values.
TEST(GenExDbf, ColumnValuesComeFromTheTable) {
  GenEx layer;
  MakePointLayer(layer, 5000);
  for (int r = 1; r <= 5000; ++r) layer.Table().SetText(r, 1, std::to_string(r));
  std::vector<ColumnValueEntry> values;
  layer.ListColumnValues2(true, 1, values);
  // The extra entry lets a caller tell a column with too many values from one that exactly reaches
  // the limit.
  EXPECT_EQ(values.size(), kMaxColumnValues + 1);
  EXPECT_EQ(values[0].first, "1");
  EXPECT_EQ(values[0].second, "1");

  GenEx small;
  FillFive(small);
  // Now records 1 and 3 share a name. Values are listed in the order they are first met, so 東京, 大阪
  // and ABC come out, with ABC at index 2.
  small.Table().SetText(3, 0, "東京");
  std::vector<std::uint32_t> colours;
  values.clear();
  small.ListColumnValues(true, 0, -1, values, colours);
  ASSERT_EQ(values.size(), 3u) << "東京 twice, the empty name skipped";
  EXPECT_EQ(values[2].first, "ABC");
  EXPECT_EQ(colours.size(), values.size());
  values.clear();
  small.ListColumnValues(true, -1, -1, values, colours);
  EXPECT_TRUE(values.empty());
}

// Label formulas of the table context: compiled against the field names, expanded per
// record with the values beside the formula.
TEST(GenExDbf, LabelFormulaOverTheFields) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  FillFive(layer);
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  DrawSetting s = layer.GetDrawSettings();
  // The data source decides which names a formula may use: the fields of the table here, the names
  // of the attributes further down.
  s.labelDataSource = DrawSetting::kFromJoinedTable;
  layer.SetDrawSettings(s);
  ASSERT_TRUE(layer.CompileLabelFormula("[NAME] & \";\" & [RATE]"));
  // One index for each reference, in the order of the formula; the expansion below takes its
  // fields from this list, so compiling has to come first.
  EXPECT_EQ(layer.FormulaFields(), std::vector<int>({0, 2}));
  std::vector<std::string> values;
  const std::string input = layer.ExpandDbfFormula(3, "[NAME] & \";\" & [RATE]", true, &values);
  EXPECT_EQ(values, std::vector<std::string>({"京都", "3.125"}));
  EXPECT_EQ(input.find("京都"), std::string::npos) << "values never become formula text";
  // タイトル is an attribute name and not a field of this table. The same reference compiles once the
  // source is switched to the attributes.
  EXPECT_FALSE(layer.CompileLabelFormula("[タイトル]"));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"[タイトル]\nフィールド名が不正です。"}));

  s.labelDataSource = DrawSetting::kFromAttributes;
  layer.SetDrawSettings(s);
  EXPECT_TRUE(layer.CompileLabelFormula("[UserID] & [タイトル]"));
  EXPECT_EQ(layer.FormulaFields(), std::vector<int>({0, 1}));

  // Numeric expansion: eight bytes per reference after ESC.
  ASSERT_TRUE(fieldformula::CompileFormula({"NAME", "POP", "RATE"}, "[POP] + 1", false,
                                           &layer.FormulaFields()));
  // The reference becomes the embedded 250 of record 2 and the rest of the formula stays as text.
  // The compile above wrote its field indices straight into the layer's own list, which this call
  // reads.
  EXPECT_EQ(layer.ExpandDbfFormula(2, "[POP] + 1", false, nullptr), Calculator::EmbedValue(250.0) + " + 1");
}

// Copies of objects take copies of their records (a copy from another layer takes that
// layer's fields into an empty table); undoing the copy keeps the records, as records are
// never removed while the layer is open, and redo gives the same table.
TEST(GenExDbf, CopiedObjectsTakeTheirRecords) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  FillFive(layer);
  layer.Point(2).state = kStateSelected;
  layer.Point(4).state = kStateSelected;
  // The copies are appended in the order of their originals: object 2 becomes 6 and object 4
  // becomes 7, each with a record of the same number.
  layer.DuplicateSelected(0.5, 0.0);
  ASSERT_EQ(layer.PointRecordCount(), 7);
  ASSERT_EQ(layer.Table().RecordCount(), 7);
  EXPECT_EQ(layer.Table().GetText(6, 0).value_or(""), "大阪");
  EXPECT_EQ(layer.Table().GetText(7, 0).value_or(""), "ABC");
  const std::string after = TableBytes(layer.Table());
  ASSERT_TRUE(Replay(layer.Undo()));
  // Undo marks the copy as deleted instead of removing it, so objects and records keep matching
  // numbers and redo has only to bring the object back.
  EXPECT_EQ(layer.Point(6).state, kStateDeleted);
  EXPECT_EQ(layer.Table().RecordCount(), 7) << "the records stay";
  ASSERT_TRUE(Replay(layer.Redo()));
  EXPECT_EQ(TableBytes(layer.Table()), after);

  // Clears whatever selection the copying and replaying left, so that exactly objects 2 and 7 go
  // to the other layer.
  for (int i = 1; i <= layer.PointRecordCount(); ++i) layer.Point(i).state = kStateNormal;
  layer.Point(2).state = kStateSelected;
  layer.Point(7).state = kStateSelected;
  GenEx target;
  // Only the kind is set; the table has neither fields nor records, which is the condition for
  // taking over the source's fields.
  target.SetGeometryKind(kKindPoint);
  const std::string group = "コピー";
  target.CopySelectedFrom(layer, &group);
  ASSERT_EQ(target.Table().FieldCount(), 3) << "the source's fields";
  ASSERT_EQ(target.Table().RecordCount(), target.PointRecordCount());
  std::vector<std::string> names;
  for (int r = 1; r <= target.Table().RecordCount(); ++r) names.push_back(target.Table().GetText(r, 0).value_or(""));
  // Object 7 is itself a copy of record 4, so its name is ABC; the order follows the numbering in
  // the source.
  EXPECT_EQ(names, std::vector<std::string>({"大阪", "ABC"}));
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
