#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>

#include <memory>
#include <vector>

#include "tools/ToolCursors.h"
#include "tools/ToolTable.h"
#include "tools/VcTool.h"
#include "tools/VcTrack.h"

namespace {

// A window without pixels: the pending operation, the edit layer's geometry and the cursors
// and tool switches the manager reports.
class ToolView : public VcTrackView {
 public:
  // The first three fields are answers for the manager and may be changed between calls. The
  // others record what it reports.
  int mode = 0;
  int geometry = 0;
  int target = 0;
  int switches = 0;
  bool lastShowsVertices = false;
  int cursorsSet = 0;
  int defaultTools = 0;

  int ClientWidth() const override { return 400; }
  int ClientHeight() const override { return 300; }
  // Starts at the origin whatever SetScrollArea is given, so logical and client coordinates are
  // the same in these tests.
  RECT LogicalClientRect() const override { return {0, 0, 400, 300}; }
  bool GetDataExtent(FRECT& out) const override {
    out = {139.0, 35.0, 140.0, 36.0};
    return true;
  }
  // Leaves the argument untouched and reports no extent, even when a test sets a geometry for the
  // edit layer.
  bool GetEditLayerExtent(FRECT&) const override { return false; }
  int MaxScaleDenominator() const override { return 50; }
  void SetScrollArea(int, int, int, int) override {}
  void InvalidateAll() override {}
  int PendingOperation() const override { return mode; }
  int EditLayerGeometry() const override { return geometry; }
  int SelectionTarget() const override { return target; }
  void SetCursorShape(const QCursor&) override { ++cursorsSet; }
  void OnToolSwitched(bool showsVertices) override {
    ++switches;
    lastShowsVertices = showsVertices;
  }
  // Counts the request without switching, so the current tool stays as it was after a right click.
  void SetDefaultTool() override { ++defaultTools; }
};

// Counts its activations; holds the mouse and enters a figure as told.
class CountingTool : public VcTool {
 public:
  using VcTool::VcTool;
  int activations = 0;
  int deactivations = 0;
  // Makes the tip itself, so that HasTip tells whether the last activation is still in force.
  void Activate() override {
    ++activations;
    CreateTip();
  }
  void Deactivate() override {
    ++deactivations;
    // The base class has to run here: nothing else in this class removes the tip, and the test
    // expects it gone after a switch.
    VcTool::Deactivate();
  }
  // The two flags are independent: (true, true) stands for a figure being entered, (true, false)
  // for a plain drag. The modifier keys treat them differently.
  void Hold(bool captured, bool drawing) {
    captured_ = captured;
    drawing_ = drawing;
  }
};

// A drawing tool's vertex list and the Backspace that drops its last vertex.
class VertexTool : public VcTool {
 public:
  using VcTool::VcTool;
  std::vector<FPOINT> vertices;
  // Passes its own list to the base helper, which also moves startPoint_ to the vertex that is now
  // last.
  void OnBackspace() override { RemoveLastLineVertex(vertices); }
  FPOINT Start() const { return startPoint_; }
  void SetStart(const FPOINT& p) { startPoint_ = p; }
};

TEST(Backspace, DropsTheLastVertexButNeverTheOnlyOne) {
  ToolView view;
  VcTrack track(view);
  VertexTool t(track);
  t.vertices = {{1, 1}};
  t.SetStart({1, 1});
  t.OnBackspace();
  EXPECT_EQ(t.vertices.size(), 1u) << "a single vertex stays";
  t.vertices = {{1, 1}, {2, 2}, {3, 3}};
  t.SetStart({3, 3});
  t.OnBackspace();
  // Going from three vertices to two must move the start point from (3, 3) to (2, 2).
  ASSERT_EQ(t.vertices.size(), 2u);
  EXPECT_EQ(t.Start(), (FPOINT{2, 2})) << "the new last vertex is where the band starts";
}

TEST(ToolTable, ReservedRowsHaveNoObjectAndNeverBecomeCurrent) {
  const std::vector<int> reserved = {4, 5, 17, 18, 20, 21, 22, 24, 32, 35, 42, 43, 46};
  ToolView view;
  VcTrack track(view);
  int count = 0;
  for (int i = 0; i < VcTrack::kToolCount; ++i) {
    const tool::Row* row = tool::FindRow(i);
    // ASSERT, because the row is dereferenced next. The index stored in a row must equal its place
    // in the table.
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->index, i);
    if (!row->reserved) continue;
    ++count;
    EXPECT_EQ(track.Tool(i), nullptr) << i;
    EXPECT_FALSE(track.SetTool(i)) << i;
    // The pan tool is current from construction, so it must still be so after each refusal.
    EXPECT_EQ(track.ToolIndex(), tool::kProf) << "a refused switch changes nothing";
  }
  EXPECT_EQ(count, 13);
  // One index above the table and one below it both give null, not a neighbouring row.
  EXPECT_EQ(tool::FindRow(48), nullptr);
  EXPECT_EQ(tool::FindRow(-1), nullptr);
  EXPECT_FALSE(track.SetTool(48));
}

TEST(ToolManager, PanToolCurrentFromTheStartAndUnbuiltRowsServedByTheStandardHandlers) {
  ToolView view;
  VcTrack track(view);
  // No SetTool call has been made: the constructor alone selects the pan tool.
  EXPECT_EQ(track.ToolIndex(), tool::kProf);
  ASSERT_NE(track.CurrentTool(), nullptr);
  EXPECT_EQ(track.CurrentTool(), track.Tool(tool::kProf));
  EXPECT_NE(track.Tool(tool::kNone), nullptr);
  EXPECT_NE(track.Tool(tool::kZoomIn), nullptr);
  EXPECT_NE(track.Tool(tool::kZoomOut), nullptr);

  view.mode = 3;
  // The select, lasso, origin, print-range and area rectangle tools are built now.
  EXPECT_NE(track.Tool(tool::kSelect), nullptr);
  EXPECT_NE(track.Tool(tool::kLasso), nullptr);
  EXPECT_NE(track.Tool(tool::kStdSnap), nullptr);
  EXPECT_NE(track.Tool(tool::kPrintMove), nullptr);
  ASSERT_TRUE(track.SetTool(tool::kSetRect));
  EXPECT_EQ(track.ToolIndex(), tool::kSetRect);
  ASSERT_NE(track.CurrentTool(), nullptr);
  EXPECT_EQ(track.CurrentTool(), track.Tool(tool::kSetRect));
  // Its right button returns to the pan tool as every standard tool's does.
  track.CurrentTool()->OnRButtonUp(0, {10, 10});
  // The standard handler asks the view for the default tool, so the request shows up in this
  // counter.
  EXPECT_EQ(view.defaultTools, 1);
}

TEST(ToolManager, SetToolOfTheCurrentToolActivatesItAgain) {
  ToolView view;
  VcTrack track(view);
  auto owned = std::make_unique<CountingTool>(track);
  // Taken before the move, which empties the unique_ptr. The track owns the tool afterwards, and
  // this pointer is only for looking at its counters.
  CountingTool* counting = owned.get();
  track.SetToolObject(tool::kSetRect, std::move(owned));
  ASSERT_TRUE(track.SetTool(tool::kSetRect));
  EXPECT_EQ(counting->activations, 1);
  EXPECT_TRUE(counting->HasTip());
  // A starting value, since the count already includes the first switch. Only the increase is
  // tested.
  const int switches = view.switches;
  ASSERT_TRUE(track.SetTool(tool::kSetRect));
  EXPECT_EQ(counting->deactivations, 1) << "the old tool is deactivated, though it is the same";
  EXPECT_EQ(counting->activations, 2);
  EXPECT_TRUE(counting->HasTip()) << "its tip window is made again";
  EXPECT_EQ(view.switches, switches + 1);
  track.SetTool(tool::kProf);
  EXPECT_EQ(counting->deactivations, 2);
  EXPECT_FALSE(counting->HasTip());
}

TEST(ToolManager, VertexMarksFollowTheAddAndReshapeTools) {
  ToolView view;
  VcTrack track(view);
  struct Case {
    int mode, tool;
    bool vertices;
  } const cases[] = {
      {9, tool::kAddPnt, true}, {10, tool::kAddArc, true}, {11, tool::kAddPol, true},
      {12, tool::kAddTxt, true}, {52, tool::kAddPol, false}, {0, tool::kShape, true},
      {0, tool::kShapePol, true}, {3, tool::kSelect, false}, {0, tool::kProf, false},
  };
  // One manager serves all rows, so each row also switches away from the tool before it. The
  // operation is set first because SetTool reports the vertex marks at once.
  for (const Case& c : cases) {
    view.mode = c.mode;
    track.SetTool(c.tool);
    EXPECT_EQ(view.lastShowsVertices, c.vertices) << c.tool << " " << c.mode;
    // The reshape tools show vertices under operation 0 but are not add tools, hence the extra
    // condition on the mode. The polygon tool counts as an add tool under operation 11 but not
    // under 52.
    EXPECT_EQ(track.IsAddToolCurrent(), c.vertices && c.mode != 0) << c.tool << " " << c.mode;
  }
}

TEST(ToolCursors, ByToolPendingOperationAndGeometry) {
  using cursor::Query;
  struct Case {
    // In order: tool index, pending operation, layer geometry, whether there are user layers,
    // selection target, and the part that was hit, with -1 for none.
    Query q;
    int expected;
    const char* note;
  } const cases[] = {
      {{6, 0, 2, true, 0, -1}, cursor::kArrow, "pan tool"},
      {{1, 0, 0, false, 0, -1}, 156, "zoom in without layers"},
      {{7, 3, 1, true, 0, -1}, 175, "delete points"},
      {{7, 3, 2, true, 0, -1}, 174, "delete lines"},
      {{19, 4, 3, true, 0, -1}, 180, "move polygons"},
      {{7, 8, 5, true, 0, -1}, 186, "copy texts"},
      {{9, 5, 5, true, 0, -1}, cursor::kArrow, "scale has no text cursor"},
      {{7, 1, 2, true, 1, -1}, 161, "select on all layers"},
      {{7, 1, 1, true, 0, -1}, 192, "select points"},
      {{7, 3, 1, false, 0, -1}, 0, "no user layer: the window's cursor"},
      {{27, 9, 0, false, 0, -1}, 0, "add tool without user layers"},
      {{8, 13, 2, true, 0, -1}, 210, "split a line"},
      {{8, 55, 2, true, 0, -1}, 244, "web map"},
      {{28, 52, 3, true, 0, -1}, 195, "select by area"},
      {{28, 0, 3, true, 0, -1}, cursor::kGeneric, "polygon tool of another operation"},
      {{30, 0, 1, true, 0, -1}, cursor::kArrow, "rectangle on a point layer"},
      {{36, 0, 0, false, 0, 4}, 241, "image moved whole"},
      {{36, 0, 0, false, 0, -1}, cursor::kGeneric, "image tool over nothing"},
      {{47, 0, 0, false, 0, 2}, cursor::kSizeNesw, "print range corner 2"},
      {{47, 0, 0, false, 0, 8}, cursor::kSizeNs, "print range edge 8"},
      {{48, 0, 0, false, 0, -1}, 0, "outside the table"},
  };
  for (const Case& c : cases) EXPECT_EQ(cursor::ForTool(c.q), c.expected) << c.note;
  // Maps a move cursor to its copy counterpart: 182 gives 186, the copy cursor for texts in the
  // table above. A cursor without a counterpart, such as 161, gives 0.
  EXPECT_EQ(cursor::CopyCursorOf(179), 184);
  EXPECT_EQ(cursor::CopyCursorOf(182), 186);
  EXPECT_EQ(cursor::CopyCursorOf(161), 0);
}

TEST(ToolCursors, EveryCursorTheTableNamesHasAPictureOfItsOwn) {
  // The 77 cursor numbers: 151-198, 210-229, 231, 232 and 240-246; those the table uses
  // are drawn, and each differs from the generic cross.
  std::vector<int> used;
  // Walks tools, operations, geometries and hit parts together. Many combinations give the same
  // cursor, so the list holds repeats, which only cost time.
  for (int t = 0; t < 48; ++t) {
    for (int mode : {0, 1, 3, 4, 5, 6, 8, 11, 13, 14, 26, 29, 30, 31, 32, 34, 36, 37, 38, 52, 53, 54, 55}) {
      for (int g : {1, 2, 3, 5}) {
        for (int hit : {-1, 0, 4}) {
          const int id = cursor::ForTool({t, mode, g, true, 0, hit});
          // An id of 0 leaves the window's own cursor in place, so there is no picture to look
          // for.
          if (id > 0) used.push_back(id);
        }
      }
    }
  }
  // Without this check an empty list would let the loop below pass with nothing compared.
  ASSERT_FALSE(used.empty());
  const QImage generic = cursor::Make(cursor::kGeneric).pixmap().toImage();
  for (int id : used) {
    EXPECT_TRUE(cursor::HasPicture(id)) << id;
    const QCursor c = cursor::Make(id);
    EXPECT_FALSE(c.pixmap().isNull()) << id;
    if (id != cursor::kGeneric) {
      // QImage compares the pixels, so a number that fell back to the generic cross would be
      // caught here.
      EXPECT_NE(c.pixmap().toImage(), generic) << id;
    }
  }
}

TEST(ModifierKeys, SpaceAndShiftShowTheirCursorsUnlessTheToolHoldsTheMouse) {
  ToolView view;
  view.geometry = 2;
  VcTrack track(view);
  auto owned = std::make_unique<CountingTool>(track);
  CountingTool* t = owned.get();
  track.SetToolObject(tool::kAddArc, std::move(owned));
  view.mode = 10;
  track.SetTool(tool::kAddArc);
  // The line cursor appears although CountingTool names no cursor itself.
  EXPECT_EQ(track.ShownCursor(), 170);

  track.OnShiftDown();
  EXPECT_EQ(track.ShownCursor(), cursor::kZoom);
  // Stands for a refresh while the key is down: it must not bring the tool's own cursor back
  // early.
  EXPECT_TRUE(track.UpdateCursor()) << "the modifier's cursor stays";
  EXPECT_EQ(track.ShownCursor(), cursor::kZoom);
  // The same call ends both Shift and Space.
  track.OnModifierUp();
  EXPECT_EQ(track.ShownCursor(), 170) << "the line cursor comes back";

  t->Hold(true, true);  // entering a line: the modifiers still change the cursor
  track.OnSpaceDown();
  EXPECT_TRUE(track.IsSpaceHeld());
  EXPECT_EQ(track.ShownCursor(), cursor::kPan);
  track.OnModifierUp();
  EXPECT_FALSE(track.IsSpaceHeld());

  t->Hold(true, false);  // dragging: nothing changes
  track.OnSpaceDown();
  // The key press is ignored as a whole during a drag: the held state is not recorded either.
  EXPECT_FALSE(track.IsSpaceHeld());
  EXPECT_EQ(track.ShownCursor(), 170);
}

TEST(ModifierKeys, CtrlShowsTheCopyCursorOnlyWhileTheMoveToolDrags) {
  ToolView view;
  view.geometry = 1;
  view.mode = 4;
  VcTrack track(view);
  auto owned = std::make_unique<CountingTool>(track);
  CountingTool* t = owned.get();
  track.SetToolObject(tool::kMoveObj, std::move(owned));
  track.SetTool(tool::kMoveObj);
  EXPECT_EQ(track.ShownCursor(), 179);
  track.OnCtrlDown();
  EXPECT_EQ(track.ShownCursor(), 179) << "not dragging";
  // Captured but not drawing is what the manager takes for a drag, and only then does Ctrl turn
  // 179 into its copy cursor 184.
  t->Hold(true, false);
  track.OnCtrlDown();
  EXPECT_EQ(track.ShownCursor(), 184);
  track.OnCtrlUp();
  EXPECT_EQ(track.ShownCursor(), 179) << "restored in operation 4";

  // The tool is still dragging. In this operation releasing Ctrl clears the modifier state but
  // does not restore the move cursor, so 184 remains.
  view.mode = 7;
  track.OnCtrlDown();
  track.OnCtrlUp();
  EXPECT_FALSE(track.HasModifierCursor());
  EXPECT_EQ(track.ShownCursor(), 184) << "operation 7 keeps what shows";
}

}  // namespace
