// The joined CSV table of a user layer: loading with its messages and the ".ref" twin,
// lookups for objects, the rows of selected objects, the undo-recorded field edit, and the
// transfers of table values into the attribute records.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "layers/attrcsv/AttributeCsvFormat.h"
#include "layers/AttrListRow.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// The CSV files on disk are in CP932 while the literals here are UTF-8, so both the input files
// and the expected bytes go through this conversion.
std::string Cp932(const std::string& utf8) { return platform::Cp932FromUtf8(utf8); }

// Points with ids 101, 102, 103 and keywords K1, K2, K3.
void MakeKeyedPoints(Gen& g) {
  layerfixtures::MakePointLayer(g);
  // Attribute records are numbered like the objects, from 1; record 0 belongs to no object.
  for (int i = 1; i <= 3; ++i) g.Attributes()[static_cast<std::size_t>(i)].fields[kAttrKeyword] = "K" + std::to_string(i);
}

// Position is the row's 0-based place in the table, and the row must exist. The key cell is not
// among the fields, so "101,x,y" gives "x|y|".
std::string FieldsOf(const Gen& g, int position) {
  std::string s;
  for (const std::string& f : g.JoinedCsv().Row(position)->fields) s += f + "|";
  return s;
}

// Gives each test its own temporary directory, so files of the same name in different tests do not
// meet.
class JoinedCsvLayer : public ::testing::Test {
 protected:
  // Replaces a file of that name and returns the full path, in the form in which messages quote
  // it.
  std::string WriteCsv(const std::string& name, const std::string& utf8) {
    const std::filesystem::path path = dir_ / name;
    testsupport::WriteFileBytes(path, Cp932(utf8));
    return path.string();
  }
  testsupport::TempDir dir_;
};

// Failures that the user has been told about return kResultReported. The recorded messages are
// cleared between the steps so that a count of one belongs to the latest load.
TEST_F(JoinedCsvLayer, LoadingReportsWhatCouldNotBeReadAndTellsWhichFileWasRead) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeKeyedPoints(g);

  EXPECT_EQ(g.LoadJoinCsv((dir_ / "missing.csv").string()), kResultReported);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("missing.csv"), std::string::npos);
  EXPECT_NE(ui.shown()[0].text.find("を開くことができません。"), std::string::npos);
  ui.Clear();

  const std::string empty = WriteCsv("empty.csv", "");
  EXPECT_EQ(g.LoadJoinCsv(empty), kResultReported);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("データがありません。"), std::string::npos);
  EXPECT_EQ(g.GetJoinedRowCount(), 0);
  ui.Clear();

  // The header has a single column, which leaves a key but no field to join.
  const std::string narrow = WriteCsv("narrow.csv", "abc\n1\n");
  EXPECT_EQ(g.LoadJoinCsv(narrow), kResultReported);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "CSVファイル " + narrow +
                                    " の形式が正しくありません。\n\n先頭レコード（行）のフィールド（列）の数は２つ以上必要です。");
  // A refused file leaves no header behind.
  EXPECT_TRUE(g.JoinedCsv().Header().empty());
  ui.Clear();

  // The ".ref" twin is read only when the named file is missing, and the user is told.
  const std::string ref = WriteCsv("table.ref", "ID,a\n101,x\n");
  const std::string named = (dir_ / "table.csv").string();
  ASSERT_EQ(g.LoadJoinCsv(named), kResultSuccess);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "CSVファイル " + named + " がありませんので、\n" + ref + " を読み込みます。");
  EXPECT_EQ(g.JoinedTablePath(), ref);
  ui.Clear();
  // Now both files exist and differ in one cell, so reading "y" proves that the named file was
  // taken, and this time without a message.
  WriteCsv("table.csv", "ID,a\n101,y\n");
  ASSERT_EQ(g.LoadJoinCsv(named), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(g.JoinedTablePath(), named);
  EXPECT_EQ(g.GetCsvFieldText(1, 101, 0), std::optional<std::string>("y"));

  // A blank field name is a warning and the load still succeeds. The message counts columns from 1
  // with the key included, so the blank after "ID" is column 2.
  const std::string unnamed = WriteCsv("unnamed.csv", "ID,,b\n101,x,y\n");
  ui.Clear();
  ASSERT_EQ(g.LoadJoinCsv(unnamed), kResultSuccess);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "CSVファイル " + unnamed + " の\n2 列目のフィールド名が空白です。\n");
}

TEST_F(JoinedCsvLayer, ObjectsFindTheirRowsByIdOrByKeyword) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeKeyedPoints(g);
  // The rows are deliberately not in id order, and the quoted number contains a comma that must
  // not split the cell.
  ASSERT_EQ(g.LoadJoinCsv(WriteCsv("ids.csv", "ID,a,n\n103,c,\"1,234.5\"\n101,a,x\n")), kResultSuccess);
  EXPECT_EQ(g.GetCsvFieldText(3, 103, 0), std::optional<std::string>("c"));
  // The thousands separator is dropped before the conversion: "1,234.5" gives 1234.5.
  EXPECT_EQ(g.GetCsvFieldNumber(3, 103, 1), 1234.5);
  EXPECT_EQ(g.GetCsvFieldNumber(1, 101, 1), 0.0) << "a text that is no number";
  // A missing row gives kNoNumber, which callers can tell from the 0.0 of a cell that is not a
  // number.
  EXPECT_EQ(g.GetCsvFieldNumber(2, 102, 0), kNoNumber) << "no row";
  EXPECT_EQ(g.GetCsvFieldText(1, 101, 2), std::nullopt) << "column beyond the row";
  EXPECT_EQ(g.GetCsvFieldText(1, 101, -1), std::nullopt);
  // Header positions include the key column, so "n" is 2 here, whereas the field columns used for
  // cell lookups and GetFieldName start after the key, making "a" 0.
  EXPECT_EQ(g.GetCsvHeaderName(2), std::optional<std::string>("n"));
  EXPECT_EQ(g.GetFieldName(true, 0), "a");
  EXPECT_EQ(g.GetFieldName(false, 3), "キーワード");
  EXPECT_TRUE(g.AnyObjectJoined());

  // The join type is set before loading, so that the first column is read as keywords and not as
  // ids.
  g.SetJoinType(kJoinByKeyword);
  ASSERT_EQ(g.LoadJoinCsv(WriteCsv("keys.csv", "KEY,v\n K2 ,two\nk3,three\n")), kResultSuccess);
  // The id argument is 0 and the row is still found: under this join type the object's keyword is
  // what counts.
  EXPECT_EQ(g.GetCsvFieldText(2, 0, 0), std::optional<std::string>("two")) << "the key cell is trimmed";
  EXPECT_EQ(g.GetCsvFieldText(3, 103, 0), std::nullopt) << "keys are case-sensitive";
  // Object 2 was the only one with a match: K1 has no row and "K3" differs from "k3" in case. With
  // its keyword changed, no object is joined.
  g.Attributes()[2].fields[kAttrKeyword] = " K2";
  EXPECT_FALSE(g.AnyObjectJoined()) << "the attribute is not trimmed";
}

// In these list rows objectIndex holds the position of the table row, not the number of an object.
// The row for 101 stands for points 1 and 3 together, so its selection and class state combine
// both.
TEST_F(JoinedCsvLayer, TheRowsOfSelectedObjectsOncePerRowInTableOrder) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeKeyedPoints(g);
  g.Point(3).id = 101;  // two objects share a row
  // Table order differs from id order, and the row for 999 in between makes position 2 differ from
  // list position 1.
  const std::string input = "ID,a\r\n102,b\r\n999,none\r\n101,a\r\n";
  ASSERT_EQ(g.LoadJoinCsv(WriteCsv("t.csv", input)), kResultSuccess);
  std::vector<AttrListRow> rows;
  g.CollectCsvListRows(rows, false, false);
  ASSERT_EQ(rows.size(), 2u) << "a row of no object is not listed";
  EXPECT_EQ(rows[0].objectIndex, 0);
  EXPECT_EQ(rows[0].userId, 102);
  EXPECT_EQ(rows[1].objectIndex, 2);
  EXPECT_EQ(rows[1].row, 2);
  EXPECT_EQ(rows[1].selected, 0);

  g.SelectObject(kKindPoint, 3);
  g.CollectCsvListRows(rows, false, false);
  EXPECT_EQ(rows[1].selected, 1) << "selected when either object is";
  // The second argument restricts the list to rows with a selected object.
  g.CollectCsvListRows(rows, true, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].objectIndex, 2);

  // A class colour of -1 marks an object outside every class. The row gets style1 -1 only when
  // that holds for both of its objects.
  g.Point(3).classColour = -1;
  g.CollectCsvListRows(rows, false, true);
  EXPECT_EQ(rows[1].style1, 0) << "one of the two objects is in a class";
  g.Point(1).classColour = -1;
  g.CollectCsvListRows(rows, false, true);
  EXPECT_EQ(rows[1].style1, -1) << "both outside every class";
  EXPECT_EQ(rows[0].style1, 0);
  g.CollectCsvListRows(rows, false, false);
  EXPECT_EQ(rows[1].style1, 0) << "without the filter";

  // An arbitrary count other than zero, to show which kind of write clears it.
  g.SetJoinedEditCount(3);
  const std::string part = (dir_ / "part.csv").string();
  ASSERT_EQ(g.WriteJoinedCsv(part, kJoinedCsvSelectedRows), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(part), "ID,a\r\n101,a\r\n");
  EXPECT_EQ(g.JoinedEditCount(), 3) << "the selected rows leave the table modified";
  const std::string all = (dir_ / "all.csv").string();
  ASSERT_EQ(g.WriteJoinedCsv(all, kJoinedCsvAllRows), kResultSuccess);
  // Writing the whole table gives back the loaded bytes, in the original row order, and counts as
  // saving: the edit count returns to 0.
  EXPECT_EQ(testsupport::ReadFileBytes(all), input);
  EXPECT_EQ(g.JoinedEditCount(), 0);

  EXPECT_EQ(g.WriteJoinedCsv((dir_ / "no" / "such" / "x.csv").string(), kJoinedCsvAllRows), kResultReported);
  EXPECT_EQ(ui.shown().back().text, "CSVファイル " + (dir_ / "no" / "such" / "x.csv").string() + " を開くことができません。");
  // Without a join there is nothing to write, which is a plain result code and not a reported
  // message.
  g.UnjoinCsv();
  EXPECT_EQ(g.WriteJoinedCsv(all, kJoinedCsvAllRows), kResultNoData);
  EXPECT_EQ(g.JoinedTablePath(), "");
}

// Follows one edit through undo, redo and undo again. After each replay the table must hold the
// matching text, and after the first undo and the redo the picture of the layer's objects is
// compared too, since a table edit must not touch them.
TEST_F(JoinedCsvLayer, AFieldEditUndoneAndRedoneBringsTableAndObjectsBackExactly) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeKeyedPoints(g);
  const std::string input = "ID,a,b\r\n101,x,\"q,r\"\r\n102,y,z\r\n";
  const std::string path = WriteCsv("t.csv", input);
  ASSERT_EQ(g.LoadJoinCsv(path), kResultSuccess);
  const std::string objects = layerfixtures::Picture(g);

  // Row 0 has the fields 0 and 1; the key is not a field. Refused edits and edits that change
  // nothing leave no undo record.
  EXPECT_FALSE(g.ChangeCsvField(0, 2, "w")) << "no such column";
  EXPECT_FALSE(g.ChangeCsvField(5, 0, "w")) << "no such row";
  EXPECT_FALSE(g.ChangeCsvField(0, 0, "x")) << "the same text";
  EXPECT_EQ(g.GetUndoCount(), 0);
  // Line break and quotes in the new text put both the undo storage and the CSV quoting to the
  // test.
  ASSERT_TRUE(g.ChangeCsvField(0, 1, "東京\r\n\"港\""));
  EXPECT_EQ(g.JoinedEditCount(), 1);
  EXPECT_EQ(g.EditCount(), 0) << "the layer's own edit count stays";
  EXPECT_EQ(g.Undo().GetLastGroupName(), std::optional<std::string>("結合CSVの変更"));
  std::vector<std::int32_t> offsets;
  g.Undo().GetGroupRecords(0, g.Undo().Used(), offsets);
  // The edit is one group of two records: a snapshot of the row as it was, then a record that the
  // row changed.
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(g.Undo().HeaderAt(offsets[0]).kind, kUndoCsvRowSnapshot);
  EXPECT_EQ(g.Undo().HeaderAt(offsets[0]).index, 0);
  // The snapshot is 12 bytes followed by the fields, each ended by a zero byte: "x" takes 2 and
  // "q,r" takes 4, so 18 in all. The explicit length 6 is needed because a string made from the
  // literal alone would stop at the first zero.
  EXPECT_EQ(g.Undo().HeaderAt(offsets[0]).size, 12 + static_cast<int>(std::string("x\0q,r\0", 6).size()));
  EXPECT_EQ(g.Undo().HeaderAt(offsets[1]).kind, kUndoCsvRowChanged);
  const std::string edited = FieldsOf(g, 0);

  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objectCount = 0, rowCount = 0;
  ASSERT_TRUE(g.Undo().Replay(rects, restored, removed, objectCount, rowCount));
  EXPECT_EQ(FieldsOf(g, 0), "x|q,r|");
  EXPECT_EQ(objectCount, 0);
  // Counts the row records replayed, not distinct rows: both records concern row 0.
  EXPECT_EQ(rowCount, 2);
  ASSERT_EQ(rects.size(), 2u) << "the joined object, once per record of the group";
  EXPECT_EQ(rects[0].xmin, g.Point(1).x);
  EXPECT_EQ(layerfixtures::Picture(g), objects);
  const std::string undone = (dir_ / "undone.csv").string();
  ASSERT_EQ(g.WriteJoinedCsv(undone, kJoinedCsvAllRows), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(undone), input) << "the undone table is the file again";

  // Replaying the undo has filled the redo buffer, and replaying the redo makes the same edit
  // undoable again below.
  ASSERT_TRUE(g.Redo().Replay(rects, restored, removed, objectCount, rowCount));
  EXPECT_EQ(FieldsOf(g, 0), edited);
  EXPECT_EQ(layerfixtures::Picture(g), objects);
  ASSERT_EQ(g.WriteJoinedCsv(undone, kJoinedCsvAllRows), kResultSuccess);
  // A field with a line break or quotes is written in quotes, with the inner quotes doubled.
  EXPECT_EQ(testsupport::ReadFileBytes(undone),
            "ID,a,b\r\n101,x," + Cp932("\"東京\r\n\"\"港\"\"\"") + "\r\n102,y,z\r\n");
  ASSERT_TRUE(g.Undo().Replay(rects, restored, removed, objectCount, rowCount));
  EXPECT_EQ(FieldsOf(g, 0), "x|q,r|");
  EXPECT_TRUE(ui.shown().empty());

  // A read-only layer refuses an edit that would otherwise succeed.
  g.SetReadOnly(true);
  EXPECT_FALSE(g.ChangeCsvField(0, 0, "w"));
}

// --- Transfers -------------------------------------------------------------------------------

// A layer of kind with n objects (ids 1..n) and a joined table made as the shapefile import
// keeps a dBase table: header "UserID" and the field names, one row per record.
void MakeImported(Gen& g, int kind, int n, const std::vector<std::string>& names,
                  const std::vector<std::vector<std::string>>& rows) {
  // The kind is set first, as the objects appended below have to match it.
  g.SetGeometryKind(kind);
  for (int i = 1; i <= n; ++i) {
    if (kind == kKindPoint) {
      GenPoint p;
      p.id = i;
      g.AppendPoint(p);
    } else if (kind == kKindLine) {
      g.AppendLine(layerfixtures::MakeLine(i, {{139.0, 35.0}, {139.5, 35.5}}));
    } else {
      g.AppendLine(layerfixtures::MakeLine(i, layerfixtures::Box(139, 35, 139.5, 35.5)));
      GenPolygon p;
      p.id = i;
      // Polygon i refers to line i, the one appended just before it, as its whole boundary.
      p.lines = {i};
      g.AppendPolygon(p);
    }
  }
  JoinedCsvTable& t = g.JoinedCsv();
  t.Header() = {"UserID"};
  t.Header().insert(t.Header().end(), names.begin(), names.end());
  t.SetHasHeaderLine(true);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto row = std::make_unique<JoinedCsvRow>();
    // Rows are tied to objects by record number: row r gets the id r + 1, whatever a "UserID"
    // column among its own fields says.
    row->id = static_cast<int>(r) + 1;
    // The fields hold the complete dBase record, so the header has one name more than a row has
    // fields.
    row->fields = rows[r];
    t.AppendRow(std::move(row));
  }
  t.SortRows();
  g.SetJoinType(kJoinDbfAsCsv);
}

// The ten leading names are the same for the geometry kinds; the style columns passed in follow
// them and differ by kind and age of the table.
std::vector<std::string> OwnNames(std::initializer_list<const char*> styles) {
  std::vector<std::string> names = {"UserID", "タイトル", "登録日", "登録者", "キーワード", "内容",
                                    "画像ファイ", "リンクファイ", "備考", "更新日"};
  names.insert(names.end(), styles.begin(), styles.end());
  return names;
}

// Values in the order of OwnNames. After the id, column n goes to attribute field n - 1: "kw" in
// column 4 ends up in field 3 and "u" in column 9 in field 8.
std::vector<std::string> OwnRow(const std::string& id, std::initializer_list<const char*> styles) {
  std::vector<std::string> v = {id, "t", "d", "who", "kw", "c", "img", "lnk", "r", "u"};
  v.insert(v.end(), styles.begin(), styles.end());
  return v;
}

// The chooser stands in for the dialog and counts its calls. It returns no choice, which means
// cancel, so a table that needed the mapping could not succeed here.
TEST(AttributeTransfers, OwnTablesAreTakenOverWithoutAskingOthersGoToTheMapping) {
  platform::ScopedRecordingUi ui;
  int asked = 0;
  const Gen::MappingChooser never = [&asked](const Gen&) -> std::optional<AttributeMappingChoice> {
    ++asked;
    return std::nullopt;
  };
  {
    Gen g;
    MakeImported(g, kKindPoint, 2, OwnNames({"表示色", "記号"}),
                 {OwnRow("7", {"255", "4"}), OwnRow("8", {"65280", "2"})});
    ASSERT_TRUE(g.IsOwnAttributeHeader());
    ASSERT_EQ(g.TakeOverDbfAttributes(never), kResultSuccess);
    // The object's id, 1 until now, is replaced by the "UserID" of its record.
    EXPECT_EQ(g.Point(1).id, 7);
    EXPECT_EQ(g.Point(2).colour, 65280u);
    EXPECT_EQ(g.Point(2).symbol, 2);
    EXPECT_EQ(g.Attributes()[1].fields[kAttrKeyword], "kw");
    EXPECT_EQ(g.Attributes()[1].fields[8], "u");
    EXPECT_EQ(g.GetJoinedRowCount(), 0) << "the table is released";
  }
  {
    Gen g;  // the old form: the mark number alone
    MakeImported(g, kKindPoint, 1, OwnNames({"記号"}), {OwnRow("1", {"12"})});
    ASSERT_EQ(g.TakeOverDbfAttributes(never), kResultSuccess);
    // The single mark number 12 is split into a colour and a symbol of its own.
    EXPECT_EQ(g.Point(1).colour, 0x00FF00u);
    EXPECT_EQ(g.Point(1).symbol, 3);
  }
  {
    Gen g;  // polygons with the old fill column: boundaries from the fill
    MakeImported(g, kKindPolygon, 1, OwnNames({"表示色", "網掛"}), {OwnRow("1", {"4660", "8"})});
    ASSERT_EQ(g.TakeOverDbfAttributes(never), kResultSuccess);
    EXPECT_EQ(g.Polygon(1).fillCode, 8);
    EXPECT_EQ(g.Polygon(1).boundaryStyle, 2);
    // The boundary takes the fill's colour, 4660, and not a default.
    EXPECT_EQ(g.Polygon(1).boundaryColour, 4660u);
  }
  EXPECT_EQ(asked, 0);
  {
    Gen g;  // more rows than objects: always the dialog; cancelled
    // The header is the layer's own, yet two records for one line cannot be matched one to one.
    MakeImported(g, kKindLine, 1, OwnNames({"表示色", "線種"}), {OwnRow("1", {"1", "2"}), OwnRow("2", {"1", "2"})});
    EXPECT_EQ(g.TakeOverDbfAttributes(never), kResultReported);
    EXPECT_EQ(asked, 1);
    // Cancelling leaves the layer without any attribute records.
    EXPECT_TRUE(g.Attributes().empty());
  }
  EXPECT_TRUE(ui.shown().empty());
}

// The choice holds two things: fixed styles for the objects, and a mapping that names a table
// column per target. A mapped column overrides the fixed style where the row has such a cell.
TEST(AttributeTransfers, TheMappingDialogPathCopiesMappedColumnsAndStyles) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeImported(g, kKindPolygon, 2, {"NAME", "CODE", "COL"}, {{"Alpha", "K1", "255"}, {"Beta", "K2", "x"}});
  AttributeMappingChoice choice;
  choice.colour = 0x123456;
  choice.style = 3;
  choice.boundaryColour = 0x111111;
  choice.boundaryStyle = 4;
  // Sources are 0-based field columns of the row, without the leading header name: 0 is NAME, 1 is
  // CODE and 2 is COL.
  choice.mapping.source[0] = 0;
  choice.mapping.source[kAttrKeyword] = 1;
  choice.mapping.source[AttributeMapping::kColour] = 2;
  choice.mapping.source[AttributeMapping::kBoundaryStyle] = 7;  // outside the row: unchanged
  ASSERT_EQ(g.TakeOverDbfAttributes([&choice](const Gen&) { return choice; }), kResultSuccess);
  EXPECT_EQ(g.JoinType(), kJoinDbfAsCsv);
  EXPECT_EQ(g.GetJoinedRowCount(), 2) << "the table stays joined";
  // Two polygons need three records, because record 0 is not used for an object.
  ASSERT_EQ(g.Attributes().size(), 3u);
  EXPECT_EQ(g.Attributes()[2].fields[0], "Beta");
  EXPECT_EQ(g.Attributes()[2].fields[kAttrKeyword], "K2");
  // The mapped cell "255" replaces the chosen 0x123456.
  EXPECT_EQ(g.Polygon(1).fillColour, 255u);
  // The text "x" converts to 0, and that 0 is stored; the chosen colour is not used as a fallback.
  EXPECT_EQ(g.Polygon(2).fillColour, 0u) << "strtol of a text, not range-checked";
  EXPECT_EQ(g.Polygon(1).fillCode, 3);
  // Column 7 does not exist in a row of three, so the chosen boundary style 4 stays.
  EXPECT_EQ(g.Polygon(1).boundaryStyle, 4);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "Vandrelokの属性情報へ転記しました。\n\nShapeファイルの属性データはCSVデータとして結合しています。");

  ui.Clear();
  Gen h;
  MakeImported(h, kKindPolygon, 1, {"A"}, {{"a"}});
  // Maps a style but no attribute field. The records are created all the same, and the message
  // speaks of empty attribute data and not of a transfer.
  AttributeMappingChoice boundaryOnly;
  boundaryOnly.mapping.source[AttributeMapping::kBoundaryColour] = 0;
  ASSERT_EQ(h.TakeOverDbfAttributes([&boundaryOnly](const Gen&) { return boundaryOnly; }), kResultSuccess);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "空の属性データを作成しました。\n\nShapeファイルの属性データはCSVデータとして結合しています。");
  EXPECT_EQ(h.Attributes().size(), 2u);
}

// The columns are recognised by name. MOJI becomes the title and KEY_CODE the keyword, and field 4
// joins the three names and MOJI: P, Q, R and S give "PQRS".
TEST(AttributeTransfers, StatisticsBoundaryTables) {
  Gen g;
  MakeImported(g, kKindPolygon, 1, {"KEY_CODE", "KEN_NAME", "GST_NAME", "CSS_NAME", "MOJI"},
               {{"13101", "P", "Q", "R", "S"}});
  ASSERT_EQ(g.SetStatisticsBoundaryAttributes(), kResultSuccess);
  const GENATR& r = g.Attributes()[1];
  EXPECT_EQ(r.fields[0], "S");
  EXPECT_EQ(r.fields[2], "総務省 統計ＧＩＳ");
  EXPECT_EQ(r.fields[kAttrKeyword], "13101");
  EXPECT_EQ(r.fields[4], "PQRS");
  EXPECT_EQ(g.Polygon(1).fillColour, 0x0080FFu);
  EXPECT_EQ(g.Polygon(1).fillCode, 8);
  // The imported table is released and the join type changes to the keyword, so a CSV keyed by the
  // area code can be joined next.
  EXPECT_EQ(g.JoinType(), kJoinByKeyword);
  EXPECT_EQ(g.GetJoinedRowCount(), 0);

  Gen missing;
  // CSS_NAME is absent, and one missing column is enough to refuse the table. The refusal leaves
  // the joined row in place.
  MakeImported(missing, kKindPolygon, 1, {"KEY_CODE", "KEN_NAME", "GST_NAME", "MOJI"}, {{"1", "P", "Q", "S"}});
  EXPECT_EQ(missing.SetStatisticsBoundaryAttributes(), kResultBadFormat);
  EXPECT_EQ(missing.GetJoinedRowCount(), 1) << "nothing changed";
}

}  // namespace
