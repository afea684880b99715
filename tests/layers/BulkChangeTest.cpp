// Bulk changes of the selected objects of a user layer: what each request sets, the undo
// group it leaves, and the layer given back byte for byte by undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Serialises the layer into one string, so comparing two images compares whatever the written form
// holds. Each test takes one image before its changes and one after the undo.
std::string Image(const Gen& layer) {
  std::string out;
  layer.BuildBinary(out, nullptr, false);
  return out;
}

// Uses the layer's own geometry kind, so one helper serves points, lines, polygons and texts.
// Object indexes start at 1, while the rows of a joined table start at 0.
void Select(Gen& layer, const std::vector<int>& indexes) {
  for (int i : indexes) layer.SelectObject(layer.GeometryKind(), i);
}

// Undoes the newest group; the states the undo leaves are made normal, as the commands do.
void UndoLast(Gen& layer) {
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  // A failed ASSERT leaves just this helper: ResetStates is then skipped and the calling test runs
  // on. ResetStates also drops the selection, so a bulk change after an undo needs a new Select.
  ASSERT_TRUE(layer.Undo().Replay(rects, restored, removed, objects, rows));
  layer.ResetStates();
}

TEST(BulkChange, PointsTakeTheFieldIdColourAndMarkAndUndoGivesTheLayerBack) {
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  const std::string before = Image(layer);
  Select(layer, {1, 3});
  // Item 0 is the user id and item n stands for fields[n - 1], so 4 writes fields[3]. A -1 for the
  // colour, the mark or the arrow leaves that value alone. The result counts the changed objects.
  EXPECT_EQ(layer.BulkChangeAttributes(4, "新しい内容", -1, -1, -1), 2) << "item 4: field 3";
  EXPECT_EQ(layer.GetAttributes(1)->fields[3], std::string("新しい内容"));
  EXPECT_EQ(layer.GetAttributes(2)->fields[3], std::string()) << "not selected";
  EXPECT_EQ(layer.GetAttributes(3)->fields[3], std::string("新しい内容"));
  EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("点の属性情報の一括変更"));
  // The edit count rises once for the command, although two points changed.
  EXPECT_EQ(layer.EditCount(), 1);

  // With item -1 the text is not used, so the empty string clears nothing here. The request still
  // leaves an undo group of its own.
  EXPECT_EQ(layer.BulkChangeAttributes(-1, "", 0x00FF00, 7, 0), 2) << "the arrow never reaches points";
  EXPECT_EQ(layer.Point(1).colour, 0x00FF00u);
  EXPECT_EQ(layer.Point(3).symbol, 7);
  EXPECT_EQ(layer.Point(2).symbol, 2);

  // The user id is the leading decimal number of the text.
  const struct {
    const char* text;
    int id;
  } ids[] = {{"abc", 0}, {"42", 42}, {"17号", 17}, {"", 0}, {"-3", -3}};
  // The selection outlives each command, so the loop need not select again. A text without a
  // leading number, the empty one included, sets the id to 0 rather than keeping the old one.
  for (const auto& c : ids) {
    layer.BulkChangeAttributes(0, c.text, -1, -1, -1);
    EXPECT_EQ(layer.Point(1).id, c.id) << c.text;
    EXPECT_EQ(layer.Point(3).id, c.id) << c.text;
    EXPECT_EQ(layer.Point(2).id, 102) << c.text;
  }
  // One group for the field, one for colour and mark, and five for the ids: 1 + 1 + 5 = 7.
  EXPECT_EQ(layer.Undo().GroupCount(), 7);
  for (int k = 0; k < 7; ++k) UndoLast(layer);
  EXPECT_EQ(Image(layer), before) << "every group undone";
}

TEST(BulkChange, NothingAskedLeavesNoGroupAndAnEmptySelectionStillLeavesOne) {
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  Select(layer, {2});
  EXPECT_EQ(layer.BulkChangeAttributes(-1, "x", -1, -1, -1), 0);
  EXPECT_EQ(layer.Undo().GroupCount(), 0) << "nothing asked for";
  // Drops the selection, so the next call asks for a real item but finds no object to change.
  layer.ResetStates();
  EXPECT_EQ(layer.BulkChangeAttributes(1, "x", -1, -1, -1), 0);
  // A result of 0 therefore does not tell whether a group was opened: the call above left none,
  // this one leaves an empty one.
  EXPECT_EQ(layer.Undo().GroupCount(), 1) << "asked for, nothing selected: the group stays";
  EXPECT_EQ(layer.EditCount(), 0) << "nothing counted";
}

TEST(BulkChange, LineStylesKeepOrSetTheArrowhead) {
  // Style, arrow, the style before and after.
  const struct {
    // The arrowhead is coded as 1000 added to the style: 1003 is style 3 with an arrow. The arrow
    // argument is 0 for on, 1 for off and -1 for keep, so style 5 with arrow 0 turns 7 into 1005.
    int style;
    int arrow;
    int before;
    int after;
    const char* note;
  } cases[] = {
      {3, -1, 1007, 1003, "a new style keeps the arrow"},
      {-1, 1, 1007, 7, "arrow off"},
      {-1, 0, 7, 1007, "arrow on"},
      {-1, 0, 1007, 1007, "arrow on twice"},
      {-1, 1, 7, 7, "arrow off twice"},
      {5, 1, 1007, 5, "style and arrow off"},
      {5, 0, 7, 1005, "style and arrow on"},
  };
  for (const auto& c : cases) {
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    // Set directly, not by a command, so it leaves no undo group. The image is taken afterwards,
    // and the undo has to bring back exactly this style.
    layer.Line(1).lineStyle = c.before;
    const std::string before = Image(layer);
    Select(layer, {1});
    EXPECT_EQ(layer.BulkChangeAttributes(-1, "", -1, c.style, c.arrow), 1) << c.note;
    EXPECT_EQ(layer.Line(1).lineStyle, c.after) << c.note;
    EXPECT_EQ(layer.Line(2).lineStyle, 3) << c.note;
    EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("線の属性情報の一括変更"));
    UndoLast(layer);
    EXPECT_EQ(Image(layer), before) << c.note;
  }
}

TEST(BulkChange, ClearingAFieldAndTheRoadLayoutLimit) {
  Gen layer;
  layerfixtures::MakeLineLayer(layer);
  Select(layer, {1, 2});
  // An empty text with a real item clears the field; leaving the fields alone takes item -1.
  EXPECT_EQ(layer.BulkChangeAttributes(1, "", -1, -1, -1), 2);
  EXPECT_EQ(layer.GetAttributes(1)->fields[0], std::string());
  EXPECT_EQ(layer.GetAttributes(2)->fields[0], std::string());

  // The road-route layout sets fields 0-4 only; a group is still opened.
  Gen road;
  layerfixtures::MakeLineLayer(road);
  road.SetAttributeLayout(kAttributeLayoutRoad);
  Select(road, {1});
  // Item 7 would be fields[6], past the last field this layout sets, so nothing changes and the
  // count is 0.
  EXPECT_EQ(road.BulkChangeAttributes(7, "x", -1, -1, -1), 0);
  EXPECT_EQ(road.GetAttributes(1)->fields[6], std::string());
  EXPECT_EQ(road.Undo().GroupCount(), 1);
  // Item 5 is fields[4], the last one inside the limit.
  EXPECT_EQ(road.BulkChangeAttributes(5, "住所", -1, -1, -1), 1);
  EXPECT_EQ(road.GetAttributes(1)->fields[4], std::string("住所"));
}

TEST(BulkChange, PolygonsTakeEachGivenStyleValueAndUndoGivesTheLayerBack) {
  Gen layer;
  layerfixtures::MakePolygonLayer(layer);
  const std::string before = Image(layer);
  Select(layer, {1, 2});
  // Members left at their defaults mean "not given"; the fill colour and boundary style checked
  // below keep their values for that reason.
  Gen::BulkPolygonStyle style;
  style.fillCode = 0;
  style.boundaryColour = 0x0000FF;
  // The id and two style values change together, yet each polygon counts once.
  EXPECT_EQ(layer.BulkChangePolygonAttributes(0, "900", style), 2);
  for (int i : {1, 2}) {
    EXPECT_EQ(layer.Polygon(i).id, 900);
    EXPECT_EQ(layer.Polygon(i).fillCode, 0) << "code 0 is a value";
    EXPECT_EQ(layer.Polygon(i).boundaryColour, 0x0000FFu);
  }
  EXPECT_EQ(layer.Polygon(1).fillColour, 0x123456u) << "unchanged";
  EXPECT_EQ(layer.Polygon(2).boundaryStyle, 1) << "unchanged";
  EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("面の属性情報の一括変更"));
  // A default style asks for nothing, so this changes the one field alone and opens the second
  // group.
  EXPECT_EQ(layer.BulkChangePolygonAttributes(9, "2026-12-17", Gen::BulkPolygonStyle{}), 2);
  UndoLast(layer);
  UndoLast(layer);
  EXPECT_EQ(Image(layer), before);
}

TEST(BulkChange, TextsTakeTheTextAndTheGivenStyleValues) {
  Gen layer;
  layerfixtures::MakeTextLayer(layer);
  const std::string before = Image(layer);
  Select(layer, {2});
  Gen::BulkTextStyle style;
  style.textColour = 0x00FF00;
  style.vertical = 0;
  style.groundSize = 0;
  style.horizontalPlacement = 1;
  style.verticalPlacement = 0;
  // One text is selected but the result is 2: unlike for polygons, the text and the style are
  // counted apart.
  EXPECT_EQ(layer.BulkChangeTextAttributes("新しい注記", true, style), 2) << "the text and the style";
  const GenText& t = layer.Text(2);
  EXPECT_EQ(layer.GetAttributes(2)->fields[0], std::string("新しい注記"));
  EXPECT_EQ(t.textColour, 0x00FF00u);
  EXPECT_EQ(t.vertical, 0);
  EXPECT_EQ(t.groundSize, 0);
  EXPECT_EQ(t.horizontalPlacement, 1);
  EXPECT_EQ(t.verticalPlacement, 0);
  EXPECT_EQ(t.faceName, "IPAGothic") << "an empty face name keeps the font";
  EXPECT_EQ(t.backgroundMode, 2);
  EXPECT_EQ(layer.GetAttributes(1)->fields[0], std::string("注記1"));
  EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("注記の属性情報の一括変更"));

  Gen::BulkTextStyle font;
  font.faceName = "IPAPGothic";
  font.pixelHeight = 20;
  font.weight = 400;
  font.italic = 1;
  // With an empty text the style alone is counted, so the same object now gives 1.
  EXPECT_EQ(layer.BulkChangeTextAttributes("", true, font), 1);
  EXPECT_EQ(layer.Text(2).faceName, "IPAPGothic");
  EXPECT_EQ(layer.Text(2).pixelHeight, 20);
  EXPECT_EQ(layer.Text(2).italic, 1);
  UndoLast(layer);
  UndoLast(layer);
  EXPECT_EQ(Image(layer), before);
}

TEST(BulkChange, JoinedColumnsOfTheSelectedRowsAndUndoGivesTheTableBack) {
  testsupport::TempDir dir;
  Gen layer;
  layerfixtures::MakePointLayer(layer);  // ids 101, 102, 103
  const std::string path = (dir.path() / "t.csv").string();
  // Only row 101 has a third value; row 102's missing second one reads as empty.
  testsupport::WriteFileBytes(path, platform::Cp932FromUtf8("ID,a,b\r\n101,x,1,c\r\n102,y\r\n103,z,3\r\n"));
  // The ID column joins the rows to the points and is not among the fields: column 0 is "a", and
  // row 101 holds x, 1, c.
  ASSERT_EQ(layer.LoadJoinCsv(path), kResultSuccess);
  const std::string before = Image(layer);
  Select(layer, {1, 2});
  EXPECT_EQ(layer.BulkChangeCsvField(-1, "q"), 0);
  EXPECT_EQ(layer.Undo().GroupCount(), 0) << "a negative column opens nothing";
  // A copy, not a reference, so it still holds the old values after the changes below.
  const std::vector<std::string> second = layer.JoinedCsv().Row(1)->fields;
  // Row 102 has no third value and is not lengthened to get one, so row 101 alone counts.
  EXPECT_EQ(layer.BulkChangeCsvField(2, "新"), 1) << "only the rows that have the value";
  EXPECT_EQ(layer.JoinedCsv().Row(0)->fields[2], std::string("新"));
  EXPECT_EQ(layer.JoinedCsv().Row(1)->fields, second);
  // The empty second value of row 102 does exist as a field, so both selected rows take the text.
  // Row 103 is not selected and keeps its 3.
  EXPECT_EQ(layer.BulkChangeCsvField(1, "新"), 2);
  EXPECT_EQ(layer.JoinedCsv().Row(1)->fields[1], std::string("新"));
  EXPECT_EQ(layer.JoinedCsv().Row(2)->fields[1], std::string("3"));
  EXPECT_EQ(layer.JoinedEditCount(), 2) << "one change of the table per command";
  EXPECT_EQ(layer.EditCount(), 0) << "the layer itself did not change";
  EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("結合CSVの一括変更"));
  EXPECT_EQ(layer.BulkChangeCsvField(0, ""), 2) << "an empty text clears";
  EXPECT_EQ(layer.JoinedCsv().Row(1)->fields[0], std::string());
  // Three commands opened a group; the one with the negative column did not.
  UndoLast(layer);
  UndoLast(layer);
  UndoLast(layer);
  EXPECT_EQ(layer.JoinedCsv().Row(0)->fields, (std::vector<std::string>{"x", "1", "c"}));
  EXPECT_EQ(layer.JoinedCsv().Row(1)->fields, second);
  EXPECT_EQ(Image(layer), before);
  // The table written again is the file it was read from.
  const std::string again = (dir.path() / "again.csv").string();
  ASSERT_EQ(layer.WriteJoinedCsv(again, kJoinedCsvAllRows), kResultSuccess);
  // Equal bytes mean that the encoding, the line ends, the extra value of row 101 and the short
  // row 102 all survive reading, editing, undo and writing.
  EXPECT_EQ(testsupport::ReadFileBytes(again), testsupport::ReadFileBytes(path));
}

}  // namespace
