// The undo and redo stacks of the user layer: every snapshot kind and marker replayed in
// both directions, the group names and counts, redo lost after a new edit, the node table
// rebuilt, the growth of the buffer, and edits and replays refused when memory is short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using namespace layerfixtures;

// The records of the live objects, each with its attribute record; deleted ones left out.
std::string LiveRecords(const Gen& g) {
  std::string s;
  // Looks up the attribute record that shares the object's index. A missing or deleted record
  // prints as "(no record)", so an object restored without its attributes gives a different text
  // instead of reading past the end.
  const auto attr = [&g](int i) {
    std::string t;
    if (static_cast<std::size_t>(i) < g.Attributes().size() &&
        g.Attributes()[static_cast<std::size_t>(i)].state != kStateDeleted) {
      for (const std::string& f : g.Attributes()[static_cast<std::size_t>(i)].fields) t += "[" + f + "]";
    } else {
      t += "(no record)";
    }
    return t;
  };
  // Records are numbered from 1 and the count is also the last index, hence the inclusive bound.
  // The same holds for the line, polygon and text loops below.
  for (int i = 1; i <= g.PointRecordCount(); ++i) {
    const GenPoint& p = g.Point(i);
    if (p.state == kStateDeleted) continue;
    // The index and the state are part of the text, so an object restored into another slot, or
    // left selected, does not compare equal.
    s += "P" + std::to_string(i) + " " + std::to_string(p.state) + " " + std::to_string(p.id) + " " +
         Num(p.x) + " " + Num(p.y) + " " + std::to_string(p.colour) + " " + std::to_string(p.symbol);
    // Attribute records follow the layer's main geometry. In a layer of another kind, index i
    // would belong to a different object, so points print attributes in point layers alone; lines
    // below are treated the same way.
    if (g.GeometryKind() == kKindPoint) s += attr(i);
    s += '\n';
  }
  for (int i = 1; i <= g.LineRecordCount(); ++i) {
    const GenLine& l = g.Line(i);
    if (l.state == kStateDeleted) continue;
    s += "L" + std::to_string(i) + " " + std::to_string(l.state) + " " + std::to_string(l.id) + " " +
         std::to_string(l.colour) + " " + std::to_string(l.lineStyle);
    for (const FPOINT& v : l.points) s += " " + Num(v.x) + ":" + Num(v.y);
    if (g.GeometryKind() == kKindLine) s += attr(i);
    s += '\n';
  }
  for (int i = 1; i <= g.PolygonRecordCount(); ++i) {
    const GenPolygon& p = g.Polygon(i);
    if (p.state == kStateDeleted) continue;
    s += "G" + std::to_string(i) + " " + std::to_string(p.state) + " " + std::to_string(p.id) + " " +
         Num(p.labelX) + " " + std::to_string(p.fillColour) + " " + std::to_string(p.fillCode);
    for (int v : p.lines) s += " l" + std::to_string(v);
    for (int v : p.ringsPerRegion) s += " r" + std::to_string(v);
    s += attr(i) + '\n';
  }
  for (int i = 1; i <= g.TextRecordCount(); ++i) {
    const GenText& t = g.Text(i);
    if (t.state == kStateDeleted) continue;
    s += "T" + std::to_string(i) + " " + std::to_string(t.state) + " " + Num(t.x) + " " + t.faceName +
         " " + std::to_string(t.angle) + attr(i) + '\n';
  }
  return s;
}

// Drops the rectangles, index lists and counts that Replay reports, and keeps its result: false
// means that nothing was replayed.
bool Undo(Gen& g) { std::vector<FRECT> r; std::vector<int> a, b; int o = 0, w = 0; return g.Undo().Replay(r, a, b, o, w); }
bool Redo(Gen& g) { std::vector<FRECT> r; std::vector<int> a, b; int o = 0, w = 0; return g.Redo().Replay(r, a, b, o, w); }

// The kinds of the newest group's records, oldest first.
std::vector<int> GroupKinds(const KivUndo& stack) {
  // Valid while the stack holds exactly one group, because the scan starts at offset 0 and runs to
  // the used size. With more groups it would mix in the records of older ones.
  std::vector<std::int32_t> offsets;
  // The newest group starts where the used size was when it was opened; with one group on
  // the stack that is offset 0.
  stack.GetGroupRecords(0, stack.Used(), offsets);
  std::vector<int> kinds;
  for (std::int32_t o : offsets) kinds.push_back(stack.HeaderAt(o).kind);
  return kinds;
}

// --- Edits, each recorded as the layer's edit operations record ---------------------------

void AddPointEdit(Gen& g) {
  g.Undo().BeginGroup("点の追加", true);
  GenPoint p;
  p.id = 200;
  p.x = 141.0;
  p.y = 43.0;
  // The point is appended first because the markers need its index. The attribute record must be
  // pushed in the same step so that both end up at the same index, here 4.
  const int i = g.AppendPoint(p);
  g.Attributes().push_back(Record("新しい点"));
  g.Undo().AddMarker(kUndoPointCreated, i);
  g.Undo().AddMarker(kUndoAttributeCreated, i);
}

void DeletePointEdit(Gen& g) {
  g.Undo().BeginGroup("点の削除", true);
  // Snapshots copy the record as it stands, so they must come before the state changes below;
  // taken afterwards, undo would have nothing but the deleted state to bring back.
  g.Undo().SnapshotPoint(2);
  g.Undo().SnapshotAttributes(2);
  g.Point(2).state = kStateDeleted;
  g.Attributes()[2].state = kStateDeleted;
}

void MovePointEdit(Gen& g) {
  g.Undo().BeginGroup("点の移動", true);
  g.Undo().SnapshotPoint(1);
  g.Point(1).x += 0.5;
  g.Point(1).y -= 0.25;
  // The point is not new, but the marker makes undo save the moved version for redo. It must come
  // after the snapshot: replay runs newest first, so the marker removes the moved point and the
  // snapshot then restores the old one. In the other order the point would end up deleted.
  g.Undo().AddMarker(kUndoPointCreated, 1);
}

void DeleteLineEdit(Gen& g) {
  g.Undo().BeginGroup("線の削除", true);
  g.Undo().SnapshotLine(2);
  g.Undo().SnapshotAttributes(2);
  g.Line(2).state = kStateDeleted;
  g.Attributes()[2].state = kStateDeleted;
  g.BuildNodes();
}

void AddLineEdit(Gen& g) {
  g.Undo().BeginGroup("線の追加", true);
  const int i = g.AppendLine(MakeLine(9, {{138.0, 34.0}, {138.5, 34.5}}));
  g.Attributes().push_back(Record("新しい線"));
  g.Undo().AddMarker(kUndoLineCreated, i);
  g.Undo().AddMarker(kUndoAttributeCreated, i);
  g.BuildNodes();
}

void DeletePolygonEdit(Gen& g) {
  g.Undo().BeginGroup("面の削除", true);
  // The two boundary lines are recorded along with the polygon, since the edit deletes all three.
  // The attribute record at index 1 belongs to the polygon, so the lines need no attribute
  // snapshots.
  g.Undo().SnapshotPolygon(1);
  g.Undo().SnapshotLine(1);
  g.Undo().SnapshotLine(2);
  g.Undo().SnapshotAttributes(1);
  g.Polygon(1).state = kStateDeleted;
  g.Line(1).state = kStateDeleted;
  g.Line(2).state = kStateDeleted;
  g.Attributes()[1].state = kStateDeleted;
}

void ChangePolygonEdit(Gen& g) {
  g.Undo().BeginGroup("面の属性情報の変更", true);
  // Four records for one change: both snapshots before it, both markers after it. Undo takes the
  // markers first and saves the new values to redo, then the snapshots put the old values back.
  g.Undo().SnapshotPolygon(2);
  g.Undo().SnapshotAttributes(2);
  g.Polygon(2).fillColour = 0x0F0F0F;
  g.Polygon(2).fillCode = 5;
  g.Attributes()[2].fields[kAttrContent] = "変更後";
  g.Undo().AddMarker(kUndoPolygonCreated, 2);
  g.Undo().AddMarker(kUndoAttributeCreated, 2);
}

void ChangeTextEdit(Gen& g) {
  g.Undo().BeginGroup("注記の属性情報の変更", true);
  g.Undo().SnapshotText(1);
  g.Undo().SnapshotAttributes(1);
  g.Text(1).angle = 900;
  g.Text(1).faceName = "IPAPGothic";
  // The new text and the face name differ in length from what a fixed-size record might hold, so
  // the snapshot has to carry strings at their full length.
  g.Attributes()[1].fields[kAttrTitle] = "新しい文字 😀";  // outside the code page: kept exactly
  g.Undo().AddMarker(kUndoTextCreated, 1);
  g.Undo().AddMarker(kUndoAttributeCreated, 1);
}

void AddTextEdit(Gen& g) {
  g.Undo().BeginGroup("注記の追加", true);
  GenText t;
  t.x = 138.0;
  t.y = 34.0;
  t.faceName = "IPAGothic";
  const int i = g.AppendText(t);
  g.Attributes().push_back(Record("追加した注記"));
  g.Undo().AddMarker(kUndoTextCreated, i);
  g.Undo().AddMarker(kUndoAttributeCreated, i);
}

// One row per edit. The name must equal the text the edit passes to BeginGroup, because the test
// compares it with the group name on both stacks.
struct EditCase {
  Gen* (*make)(Gen&);
  void (*edit)(Gen&);
  const char* name;
  std::vector<int> redoKinds;  // the redo group after undo, oldest first
  const char* note;
};

// The expected redo kinds follow one rule: take the edit's records in reverse and swap each
// snapshot for a marker and each marker for a snapshot. Moving a point records snapshot, marker;
// undo meets the marker first and writes a snapshot, then meets the snapshot and writes a marker.
const EditCase kEdits[] = {
    {MakePointLayer, AddPointEdit, "点の追加", {kUndoAttributeSnapshot, kUndoPointSnapshot},
     "creation: markers 11, 14; undo snapshots both to redo"},
    {MakePointLayer, DeletePointEdit, "点の削除", {kUndoAttributeCreated, kUndoPointCreated},
     "deletion: snapshots 2, 5"},
    {MakePointLayer, MovePointEdit, "点の移動", {kUndoPointSnapshot, kUndoPointCreated},
     "in-place change: snapshot 2 and marker 11"},
    {MakeLineLayer, DeleteLineEdit, "線の削除", {kUndoAttributeCreated, kUndoLineCreated},
     "deletion of a line: markers 9 and 14 on redo"},
    {MakeLineLayer, AddLineEdit, "線の追加", {kUndoAttributeSnapshot, kUndoLineSnapshot},
     "creation of a line: snapshots 0 and 5 on redo"},
    {MakePolygonLayer, DeletePolygonEdit, "面の削除",
     {kUndoAttributeCreated, kUndoLineCreated, kUndoLineCreated, kUndoPolygonCreated},
     "polygon with its two boundary lines"},
    {MakePolygonLayer, ChangePolygonEdit, "面の属性情報の変更",
     {kUndoAttributeSnapshot, kUndoPolygonSnapshot, kUndoAttributeCreated, kUndoPolygonCreated},
     "in-place change of a polygon and its record"},
    {MakeTextLayer, ChangeTextEdit, "注記の属性情報の変更",
     {kUndoAttributeSnapshot, kUndoTextSnapshot, kUndoAttributeCreated, kUndoTextCreated},
     "text snapshot, attribute snapshot, markers 12 and 14"},
    {MakeTextLayer, AddTextEdit, "注記の追加", {kUndoAttributeSnapshot, kUndoTextSnapshot},
     "creation of a text"},
};

TEST(UndoTest, EveryKindReplaysBothWays) {
  platform::ScopedRecordingUi ui;
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    Gen g;
    c.make(g);
    const std::string before = LiveRecords(g);
    c.edit(g);
    const std::string after = LiveRecords(g);
    // Without a visible change, the comparisons after undo and redo would pass even if replay did
    // nothing.
    ASSERT_NE(before, after) << c.note;
    EXPECT_EQ(g.GetUndoCount(), 1);
    EXPECT_EQ(g.GetRedoCount(), 0);
    EXPECT_EQ(g.Undo().GetLastGroupName().value_or(""), c.name);

    ASSERT_TRUE(Undo(g));
    // Compares live records because undoing a creation marks the new record as deleted but keeps
    // its slot, so the arrays are longer than before the edit.
    EXPECT_EQ(LiveRecords(g), before) << c.note;
    // Taken after the first undo, not before the edit, so that the second undo can be compared in
    // full, including slots that stay behind as deleted.
    const std::string undone = Picture(g);
    EXPECT_EQ(g.GetUndoCount(), 0);
    EXPECT_EQ(g.GetRedoCount(), 1);
    EXPECT_FALSE(g.Undo().GetLastGroupName().has_value());
    EXPECT_EQ(g.Redo().GetLastGroupName().value_or(""), c.name);
    // The redo stack holds a single group at this point, as GroupKinds requires.
    EXPECT_EQ(GroupKinds(g.Redo()), c.redoKinds) << c.note;

    ASSERT_TRUE(Redo(g));
    EXPECT_EQ(LiveRecords(g), after) << c.note;
    EXPECT_EQ(g.GetUndoCount(), 1);
    EXPECT_EQ(g.GetRedoCount(), 0);
    EXPECT_EQ(g.Undo().GetLastGroupName().value_or(""), c.name);

    ASSERT_TRUE(Undo(g));
    EXPECT_EQ(Picture(g), undone) << "the second undo leaves exactly what the first did";
    EXPECT_TRUE(ui.Texts().empty());
  }
}

TEST(UndoTest, ReplayReportsRestoredRemovedRectanglesAndCounts) {
  Gen g;
  MakePointLayer(g);
  AddPointEdit(g);
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  ASSERT_TRUE(g.Undo().Replay(rects, restored, removed, objects, rows));
  // The point and its attribute record share index 4, which is reported once, although both count
  // as objects and each adds a rectangle.
  EXPECT_EQ(removed, std::vector<int>{4});
  EXPECT_TRUE(restored.empty());
  EXPECT_EQ(objects, 2);
  EXPECT_EQ(rows, 0);
  ASSERT_EQ(rects.size(), 2u);  // the point's position, for the point and for its record
  EXPECT_EQ(rects[0].xmin, 141.0);
  EXPECT_EQ(rects[0].ymax, 43.0);
  EXPECT_EQ(g.Point(4).state, kStateDeleted);
  EXPECT_EQ(g.Attributes()[4].state, kStateDeleted);

  // Rectangles and the object count are reset before the redo. The restored list is still empty
  // from the undo, so the 4 expected below can come from the redo alone.
  rects.clear();
  objects = 0;
  ASSERT_TRUE(g.Redo().Replay(rects, restored, removed, objects, rows));
  EXPECT_EQ(restored, std::vector<int>{4});
  EXPECT_EQ(g.Point(4).state, kStateNormal);
  EXPECT_EQ(g.Attributes()[4].state, kStateNormal);

  // A line's rectangle is its extent.
  Gen lines;
  MakeLineLayer(lines);
  DeleteLineEdit(lines);
  rects.clear();
  restored.clear();
  ASSERT_TRUE(lines.Undo().Replay(rects, restored, removed, objects, rows));
  EXPECT_EQ(restored, std::vector<int>{2});
  ASSERT_FALSE(rects.empty());
  // The line's snapshot was recorded first and is therefore replayed last, which puts its
  // rectangle at the back.
  EXPECT_EQ(rects.back().xmin, 140.0);
  EXPECT_EQ(rects.back().ymax, 36.0);
}

TEST(UndoTest, NewEditLosesRedo) {
  Gen g;
  MakePointLayer(g);
  MovePointEdit(g);
  ASSERT_TRUE(Undo(g));
  EXPECT_EQ(g.GetRedoCount(), 1);
  // The redo group holds the moved point from before this edit. Recording a different edit has to
  // discard it, leaving one undo group and nothing for Redo to replay.
  DeletePointEdit(g);
  EXPECT_EQ(g.GetRedoCount(), 0);
  EXPECT_EQ(g.GetUndoCount(), 1);
  EXPECT_FALSE(Redo(g));
}

TEST(UndoTest, GroupsStackAndReplayNewestFirst) {
  Gen g;
  MakePointLayer(g);
  MovePointEdit(g);
  DeletePointEdit(g);
  AddPointEdit(g);
  EXPECT_EQ(g.GetUndoCount(), 3);
  // The reverse of the order in which the edits were made. Each undo must move its name from the
  // top of the undo stack to the top of the redo stack.
  const char* names[] = {"点の追加", "点の削除", "点の移動"};
  for (const char* name : names) {
    EXPECT_EQ(g.Undo().GetLastGroupName().value_or(""), name);
    ASSERT_TRUE(Undo(g));
    EXPECT_EQ(g.Redo().GetLastGroupName().value_or(""), name);
  }
  EXPECT_EQ(g.GetRedoCount(), 3);
  Gen fresh;
  MakePointLayer(fresh);
  // The added point still occupies slot 4 as deleted, and LiveRecords skips it, so the layer
  // matches one that was never edited.
  EXPECT_EQ(LiveRecords(g), LiveRecords(fresh));
}

TEST(UndoTest, RestoredObjectComesBackNormalNotSelected) {
  Gen g;
  MakePointLayer(g);
  // Selected before the edit, so the snapshot is taken of a selected point; the restore must
  // replace that state with the normal one.
  g.Point(2).state = kStateSelected;
  DeletePointEdit(g);
  ASSERT_TRUE(Undo(g));
  EXPECT_EQ(g.Point(2).state, kStateNormal);
}

TEST(UndoTest, UndoOfLineEditsRebuildsTheNodes) {
  // A layer that is never edited supplies the expected node count.
  Gen whole;
  MakeLineLayer(whole);
  Gen g;
  MakeLineLayer(g);
  DeleteLineEdit(g);
  const int nodesWithout = g.NodeRecordCount();
  // The helper calls nothing but Replay, so a matching node count shows that the replay rebuilt
  // the table itself.
  ASSERT_TRUE(Undo(g));
  EXPECT_EQ(g.NodeRecordCount(), whole.NodeRecordCount());
  EXPECT_NE(nodesWithout, whole.NodeRecordCount()) << "the deletion changed the nodes";
}

TEST(UndoTest, EmptyGroupIsDroppedAndEmptyStackWarns) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakePointLayer(g);
  g.Undo().BeginGroup("点の移動", true);
  // A group counts as soon as it is opened, even without records. The undo below finds it empty,
  // removes it without a message and returns false.
  EXPECT_EQ(g.GetUndoCount(), 1);
  EXPECT_FALSE(Undo(g));
  EXPECT_EQ(g.GetUndoCount(), 0);
  EXPECT_TRUE(ui.Texts().empty());

  // The stack is already empty here. Groups and their names are kept in two parallel lists, and
  // popping warns once for each.
  g.Undo().PopGroup();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"m_vGroup.pop_back()\n", "m_vGroupName.pop_back()\n"}));
}

TEST(UndoTest, BufferGrowsToTwiceTheNeedPlusSlack) {
  KivUndo stack;
  stack.BeginGroup("x", true);
  ASSERT_TRUE(stack.AddMarker(kUndoPointCreated, 1));
  // A marker is a bare 12-byte header, so the need is 12 and the used size grows by the same
  // amount.
  EXPECT_EQ(stack.Capacity(), 131096);  // 2 x 12 + 131072
  EXPECT_EQ(stack.Used(), 12);
  KivUndo other;
  other.BeginGroup("y", true);
  // The last header value is the size of the whole record. Room is reserved for those 100 bytes
  // when the header is written, giving 131272, not the 131096 that the header alone would ask for.
  ASSERT_TRUE(other.AppendHeader(UndoHeader{kUndoPointSnapshot, 1, 100}));
  EXPECT_EQ(other.Capacity(), 2 * 100 + 131072);
  // Clearing releases the buffer as well as the groups, so the capacity returns to 0.
  other.Clear();
  EXPECT_EQ(other.Capacity(), 0);
  EXPECT_EQ(other.GroupCount(), 0);
}

TEST(UndoTest, SnapshotWithoutMemoryWritesNothing) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeLineLayer(g);
  g.Undo().SetCapacityLimit(1000);
  g.Undo().BeginGroup("線の削除", true);
  EXPECT_FALSE(g.Undo().SnapshotLine(1));
  // A refused snapshot leaves no partial record: not even its header may remain, or a later replay
  // would read a record without its data.
  EXPECT_EQ(g.Undo().Used(), 0);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("メモリの確保に失敗しました。"), std::string::npos);
  // The refused edit leaves no group behind.
  g.Undo().DropEmptyGroup();
  EXPECT_EQ(g.GetUndoCount(), 0);
}

TEST(UndoTest, ReplayWithoutRoomOnThePartnerChangesNothing) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakeLineLayer(g);
  AddLineEdit(g);
  const std::string edited = Picture(g);
  // Undoing a creation writes snapshots to the redo stack, so the limit on that stack is what
  // stops the undo.
  g.Redo().SetCapacityLimit(200);  // the line's snapshot needs more
  EXPECT_FALSE(Undo(g));
  // The attribute marker is newer than the line marker and so comes first in the replay. A refusal
  // over the line must still leave the attributes, the undo group and the redo stack as they were.
  EXPECT_EQ(Picture(g), edited);
  EXPECT_EQ(g.GetUndoCount(), 1);
  EXPECT_EQ(g.GetRedoCount(), 0);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("メモリの確保に失敗しました。"), std::string::npos);
  // The refused undo kept its group, so the same call succeeds once there is room, and the added
  // line, number 3, is marked as deleted.
  g.Redo().SetCapacityLimit(KivUndo::kMaxCapacity);
  EXPECT_TRUE(Undo(g));
  EXPECT_EQ(g.Line(3).state, kStateDeleted);
}

TEST(UndoTest, LayerWithoutStacksCountsNothing) {
  // A plain KivData must answer both counts with 0, so code that holds any layer can ask without
  // checking its kind first.
  KivData plain;
  EXPECT_EQ(plain.GetUndoCount(), 0);
  EXPECT_EQ(plain.GetRedoCount(), 0);
}

}  // namespace
