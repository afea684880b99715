// The colour classes of a user layer: lookup, reclassification inside the edit's undo step,
// new objects and the transfer into the objects' own styles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "layers/GenPolygonOps.h"
#include "layers/GenUndo.h"
#include "layers/ObjectForms.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using namespace layerfixtures;

// A layer with a drawer, so that its classes can be shown.
void ShowClasses(Gen& layer, const RankSetting& rank) {
  // A drawer already present is kept, so a test may call this again with another setting on the
  // same layer.
  if (layer.Drawer() == nullptr) layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  DrawSetting s = layer.GetDrawSettings();
  s.thematicFlags |= DrawSetting::kClassesShown;
  layer.SetDrawSettings(s);
  layer.EnsureRankSetting();
  layer.SetRankSetting(rank);
  // Comes last because the class values are worked out from the flag and the setting put in place
  // above.
  layer.UpdateThematicValues();
}

// Points 101-103 with titles 点1-点3 and symbols 1-3.
std::unique_ptr<RankSetting> UniqueTitles() {
  auto r = std::make_unique<RankSetting>();
  r->type = RankSetting::kByUniqueValues;
  r->item1 = 1;  // the title
  // Two classes for three titles: 点3 is left out on purpose and stays in no class.
  r->count = 2;
  r->values1[0] = "点1";
  r->values1[1] = "点2";
  r->colors[0] = 0x0000FF;
  r->colors[1] = 0x00FF00;
  r->styles[0] = 7;
  r->styles[1] = 8;
  return r;
}

// Runs one undo or redo step and drops the lists and counts it fills in. A step that changes
// nothing makes Replay return false and fails here, so an empty step has to be replayed directly.
void Replay(Gen& g, bool redo) {
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  ASSERT_TRUE((redo ? g.Redo() : g.Undo()).Replay(rects, restored, removed, objects, rows));
}

TEST(GenClasses, ClassRangesOverTheUserIdAndUniqueTexts) {
  Gen layer;
  MakePointLayer(layer);
  auto ranges = std::make_unique<RankSetting>();
  ranges->item1 = 0;  // user id 101-103
  ranges->count = 2;
  // Boundaries run downwards and number one more than the classes: class 0 covers 102 to 103 and
  // class 1 covers 101.5 up to 102. No id falls into class 1, and 101 is below both.
  ranges->bounds[0] = 103;
  ranges->bounds[1] = 102;
  ranges->bounds[2] = 101.5;
  ranges->colors[0] = 0x111111;
  ranges->colors[1] = 0x222222;
  ranges->style = 9;
  ShowClasses(layer, *ranges);
  EXPECT_EQ(layer.Point(1).classColour, -1) << "101 lies below the lowest boundary";
  EXPECT_EQ(layer.Point(2).classColour, 0x111111) << "102 is the lower end of class 0";
  EXPECT_EQ(layer.Point(3).classColour, 0x111111) << "103 is the top value";
  EXPECT_EQ(layer.Point(3).classSymbol, 9) << "ranges draw with the record-wide style";
  // The return value tells whether any object's class values changed, so a repeat with the same
  // setting must answer false.
  EXPECT_FALSE(layer.UpdateThematicValues()) << "nothing changes a second time";

  // Unique texts: leading blanks are trimmed, a long value compares by its first 63 bytes.
  layer.Attributes()[1].fields[kAttrTitle] = "   点1";
  layer.Attributes()[3].fields[kAttrTitle] = std::string(70, 'x');
  std::unique_ptr<RankSetting> unique = UniqueTitles();
  // The key is 63 bytes long and the title 70, so they can match only if the title is cut before
  // comparing.
  unique->values1[1] = std::string(63, 'x');
  ShowClasses(layer, *unique);
  EXPECT_EQ(layer.Point(1).classColour, 0x0000FF);
  EXPECT_EQ(layer.Point(1).classSymbol, 7) << "unique classes carry their own style";
  // The title 点2 is no longer a key, because the second value now holds the run of x.
  EXPECT_EQ(layer.Point(2).classColour, -1);
  EXPECT_EQ(layer.Point(3).classColour, 0x00FF00);
}

TEST(GenClasses, MeasuresCompareAsWholeNumbersAndTwoKeysBothMatch) {
  Gen layer;
  MakePolygonLayer(layer);
  layer.Polygon(1).area = 12.4;
  layer.Polygon(2).area = 12.6;
  auto r = std::make_unique<RankSetting>();
  r->SetDefaults(true);
  r->type = RankSetting::kByUniqueValues;
  r->item1 = 14;  // the area
  r->count = 2;
  r->values1[0] = "12";
  r->values1[1] = "13";
  r->colors[0] = 0xAA;
  r->colors[1] = 0xBB;
  r->colors2[1] = 0xCC;
  r->styles2[1] = 4;
  ShowClasses(layer, *r);
  // The test names an item but no key kind for it; the kind is read back from the layer's own
  // setting.
  EXPECT_EQ(layer.GetRankSetting()->keyKind1, RankSetting::kKeyReal);
  EXPECT_EQ(layer.Polygon(1).classFillColour, 0xAA) << "12.4 rounds to 12";
  EXPECT_EQ(layer.Polygon(2).classFillColour, 0xBB) << "12.6 rounds to 13";
  EXPECT_EQ(layer.Polygon(2).classBoundaryColour, 0xCCu) << "polygons get all four values";
  EXPECT_EQ(layer.Polygon(2).classBoundaryStyle, 4);

  // Two keys: the title and the fill code; both must match.
  r->item1 = 1;
  r->item2 = 11;
  r->values1[0] = "面1";
  // Both classes ask for fill code 3, so polygon 2 matches its class by title and fails it by fill
  // code alone. Matching on either key would wrongly give it 0xBB.
  r->values2[0] = "3";
  r->values1[1] = "面2";
  r->values2[1] = "3";
  ShowClasses(layer, *r);
  EXPECT_EQ(layer.GetRankSetting()->keyKind2, RankSetting::kKeyInteger);
  EXPECT_EQ(layer.Polygon(1).classFillColour, 0xAA) << "面1 with fill 3";
  EXPECT_EQ(layer.Polygon(2).classFillColour, -1) << "面2 has fill 8";
}

// Answers the object forms without a window: Run applies the scripted change to the edit and
// returns true, as if the user had accepted it. The constructor installs the object and the
// destructor clears the installed forms, so two of them must not overlap; the end of one would
// leave the other uninstalled.
class ScriptedForms : public ObjectForms {
 public:
  ScriptedForms() { SetObjectForms(this); }
  ~ScriptedForms() override { SetObjectForms(nullptr); }
  bool Run(const Gen&, ObjectFormEdit& edit) override {
    // Calling an empty std::function throws, so with no script set the form is accepted unchanged.
    if (change) change(edit);
    return true;
  }
  std::function<void(ObjectFormEdit&)> change;
};

// An attribute edit moves the object to its new class in the edit's own undo step: undo
// puts the old class back with the old title, redo the new one.
TEST(GenClasses, AnAttributeEditReclassifiesInsideItsUndoGroup) {
  Gen layer;
  MakePointLayer(layer);
  ShowClasses(layer, *UniqueTitles());
  ASSERT_EQ(layer.Point(1).classColour, 0x0000FF);
  ScriptedForms forms;
  forms.change = [](ObjectFormEdit& e) { e.attributes.fields[kAttrTitle] = "点2"; };
  ASSERT_TRUE(layer.ChangePointAttributes(1));
  // One group for both the new title and the new class; a second group would need two undos to get
  // back to a consistent object.
  EXPECT_EQ(layer.Undo().GroupCount(), 1);
  EXPECT_EQ(layer.Point(1).classColour, 0x00FF00);
  EXPECT_EQ(layer.Point(1).classSymbol, 8);
  Replay(layer, false);
  EXPECT_EQ(layer.Attributes()[1].fields[kAttrTitle], "点1");
  EXPECT_EQ(layer.Point(1).classColour, 0x0000FF) << "undo brings the old class back";
  Replay(layer, true);
  EXPECT_EQ(layer.Point(1).classColour, 0x00FF00);

  // An edit that leaves the class as it was records only the edit itself.
  forms.change = [](ObjectFormEdit& e) { e.attributes.fields[kAttrContent] = "memo"; };
  const std::int32_t before = layer.Undo().Used();
  ASSERT_TRUE(layer.ChangePointAttributes(2));
  // The reference layer shows no classes and goes through the same scripted form, so its undo
  // usage is the cost of the bare edit. Equal growth proves that nothing was recorded for the
  // class.
  Gen reference;
  MakePointLayer(reference);
  ASSERT_TRUE(reference.ChangePointAttributes(2));
  EXPECT_EQ(layer.Undo().Used() - before, reference.Undo().Used()) << "no record for a class already right";

  // Hidden classes are not followed.
  DrawSetting s = layer.GetDrawSettings();
  s.thematicFlags &= ~DrawSetting::kClassesShown;
  layer.SetDrawSettings(s);
  forms.change = [](ObjectFormEdit& e) { e.attributes.fields[kAttrTitle] = "点1"; };
  ASSERT_TRUE(layer.ChangePointAttributes(1));
  // The title is 点1 again, which would give 0x0000FF if classes were followed; the colour of 点2
  // stays from before.
  EXPECT_EQ(layer.Point(1).classColour, 0x00FF00);
}

TEST(GenClasses, NewObjectsTakeTheirClassAndJoinedRowsReclassify) {
  Gen layer;
  MakePointLayer(layer);
  ShowClasses(layer, *UniqueTitles());
  ScriptedForms forms;
  forms.change = [](ObjectFormEdit& e) { e.attributes.fields[kAttrTitle] = "点2"; };
  const int added = layer.AddPoint({139.0, 35.0}, nullptr);
  ASSERT_GT(added, 0);
  EXPECT_EQ(layer.Point(added).classColour, 0x00FF00);
  forms.change = [](ObjectFormEdit& e) { e.attributes.fields[kAttrTitle] = "none"; };
  // The position does not matter here; the class of a new object depends on the title the form
  // gives it.
  const int other = layer.AddPoint({139.0, 35.0}, nullptr);
  EXPECT_EQ(layer.Point(other).classColour, -1) << "a new object in no class";

  // A classification over the joined table by keyword.
  layer.SetJoinType(kJoinByKeyword);
  // Point 1 alone gets the keyword of the row, so it is the one point that joins to a value.
  layer.Attributes()[1].fields[kAttrKeyword] = "k1";
  auto row = std::make_unique<JoinedCsvRow>();
  row->key = "k1";
  row->fields = {"a"};
  layer.JoinedCsv().AppendRow(std::move(row));
  layer.JoinedCsv().SortRows();
  std::unique_ptr<RankSetting> r = UniqueTitles();
  r->src = RankSetting::kFromJoinedTable;
  // Item 0 now means the first field of the joined row, which holds "a", and no longer the user id
  // as in the record's own items.
  r->item1 = 0;
  r->values1[0] = "a";
  r->values1[1] = "b";
  ShowClasses(layer, *r);
  EXPECT_EQ(layer.Point(1).classColour, 0x0000FF);
  EXPECT_EQ(layer.Point(2).classColour, -1) << "no row";
  ASSERT_TRUE(layer.ChangeCsvField(0, 0, "b"));
  EXPECT_EQ(layer.Point(1).classColour, 0x00FF00) << "the row's object follows its new value";
  Replay(layer, false);
  EXPECT_EQ(layer.Point(1).classColour, 0x0000FF);

  // Installed just before the call so that the list compared below holds this one message and
  // nothing from earlier steps.
  platform::ScopedRecordingUi ui;
  layer.ReclassifyCsvRow(0, "nobody");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"error nobody"});
}

TEST(GenClasses, TransferWritesTheClassStylesAsOneStep) {
  Gen layer;
  MakeLineLayer(layer);  // styles 12 and 3
  layer.Line(1).lineStyle = 1003;
  auto r = std::make_unique<RankSetting>();
  r->item1 = 0;
  r->count = 1;
  r->bounds[0] = 7;
  r->bounds[1] = 7;
  r->colors[0] = 0x123456;
  r->style = 2;

  EXPECT_EQ(layer.TransferClassStyles(15), 0) << "no classes shown";
  EXPECT_EQ(layer.Undo().GroupCount(), 0) << "and no group";

  ShowClasses(layer, *r);
  ASSERT_EQ(layer.Line(1).classColour, 0x123456);
  ASSERT_EQ(layer.Line(2).classColour, -1);
  // Returns the number of objects changed. The line style 1003 keeps its thousands part and takes
  // the class style 2 in place of the 3, which gives 1002.
  EXPECT_EQ(layer.TransferClassStyles(Gen::kTransferStyle), 1);
  EXPECT_EQ(layer.Line(1).lineStyle, 1002) << "the arrowhead stays";
  EXPECT_EQ(layer.Line(1).colour, 0xFFu) << "the colour was not chosen";
  EXPECT_EQ(layer.Line(2).lineStyle, 3) << "an object in no class keeps its styles";
  EXPECT_EQ(layer.Undo().GetLastGroupName().value_or(""), "線の色分けを属性情報へ転記");
  EXPECT_EQ(layer.EditCount(), 1);

  // Unlike the call made while no classes were shown, this one gets as far as opening a group,
  // though it records nothing in it.
  EXPECT_EQ(layer.TransferClassStyles(0), 0) << "nothing chosen changes nothing";
  EXPECT_EQ(layer.Undo().GroupCount(), 2) << "the empty group stays";
  {
    std::vector<FRECT> rects;
    std::vector<int> restored, removed;
    int objects = 0, rows = 0;
    // Replayed directly because the helper asserts success. The empty step is used up here, so the
    // next undo reaches the transfer itself.
    EXPECT_FALSE(layer.Undo().Replay(rects, restored, removed, objects, rows)) << "the empty step";
  }
  Replay(layer, false);
  EXPECT_EQ(layer.Line(1).lineStyle, 1003) << "one undo takes the transfer back";
}

// An edit recorded while the classes were hidden (a polygon split), undone while they are
// shown: the polygon that comes back takes its class style, as a new object does, and redo
// keeps the classes of the split polygons.
TEST(GenClasses, UndoneObjectsTakeTheShownClassStyle) {
  Gen layer;
  MakePolygonLayer(layer);
  // Set by hand and not through ShowClasses, so that the split is recorded while the classes are
  // still hidden.
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  layer.SetScaleOffset(10000, 10000, 0, 0);
  const std::vector<FPOINT> drawn = {{139.9, 35.5}, {141.1, 35.5}};
  std::vector<FRECT> rects;
  std::vector<FPOINT> crossings;
  std::vector<int> split;
  ASSERT_TRUE(GenPolygonOps(layer).SplitPolygonsByLine(2, drawn.data(), rects, crossings, split));
  // Just polygon 2 is cut; it keeps its number for one half and the other half is appended as
  // record 3.
  ASSERT_EQ(split, std::vector<int>{2});
  ASSERT_EQ(layer.PolygonRecordCount(), 3);
  auto classes = std::make_unique<RankSetting>();
  classes->type = RankSetting::kByUniqueValues;
  classes->item1 = 1;  // the title
  classes->count = 2;
  classes->values1[0] = "面1";
  classes->values1[1] = "面2";
  classes->colors[0] = 0x0000FF;
  classes->colors[1] = 0x00FF00;
  ShowClasses(layer, *classes);
  ASSERT_EQ(layer.Polygon(2).classFillColour, 0x00FF00);
  ASSERT_EQ(layer.Polygon(3).classFillColour, 0x00FF00) << "the new half carries the same record";
  Replay(layer, false);
  // Undo marks the added half as deleted and does not remove its record, so index 3 can still be
  // read and redo can bring it back.
  ASSERT_EQ(layer.Polygon(3).state, kStateDeleted);
  EXPECT_EQ(layer.Polygon(2).classFillColour, 0x00FF00) << "not the black of the snapshot's class values";
  EXPECT_EQ(layer.Polygon(1).classFillColour, 0x0000FF);
  // Both halves must come out of redo with the colour of 面2, although the step was recorded before
  // any class existed.
  Replay(layer, true);
  EXPECT_EQ(layer.Polygon(2).classFillColour, 0x00FF00);
  EXPECT_EQ(layer.Polygon(3).classFillColour, 0x00FF00);
}

}  // namespace
