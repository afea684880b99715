/*
 * Runs the polygon commands on the writable edit layer: each checks the layer, most ask for
 * confirmation, and GenPolygonOps then does the geometry and fills lists of boxes, crossing points
 * and object numbers. On success the edit is counted, the boxes are repainted, and leader lines
 * and measure windows are brought up to date from the object lists. On refusal the crossing points
 * decide which message, if any, appears. The two operations that check for crossings show their
 * progress through CheckWindow.
 */
#include "app/commands/PolygonOpCommands.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/DocCommandHost.h"
#include "app/commands/LineOpCommands.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "layers/Gen.h"
#include "layers/GenPolygonOps.h"
#include "layers/GenRecords.h"
#include "platform/UiServices.h"

namespace {

// The writable polygon edit layer, or nullptr.
Gen* PolygonEditLayer(DocCommandHost& doc) {
  auto* layer = dynamic_cast<Gen*>(doc.Users().WritableEditLayer());
  return layer != nullptr && layer->GeometryKind() == kKindPolygon ? layer : nullptr;
}

// The warning of a refusal at crossing points, with the points circled on the map.
void ShowCrossings(Gen& layer, const char* text, const std::vector<FPOINT>& points) {
  platform::Ui().Warning(text, true);
  if (auto* drawer = dynamic_cast<KivDraw*>(layer.Drawer())) drawer->MarkCrossingPoints(points);
}

// The window of a crossing check, without cancel: made at the check's first report over
// the main window, captioned with the layer's path, and gone with the command.
class CheckWindow {
 public:
  explicit CheckWindow(const std::string& caption) : caption_(caption) {}
  // The returned function holds this, so it must not be called after the CheckWindow is gone.
  GenPolygonOps::CheckProgress Progress() {
    return [this](const char* text, int done, int total) { Report(text, done, total); };
  }

 private:
  void Report(const char* text, int done, int total) {
    // A failed creation is remembered. Otherwise the next report would find dialog_ set and move
    // the bar of a window that was never created.
    if (failed_) return;
    if (dialog_ == nullptr) {
      CKivApp* app = CKivApp::Instance();
      QWidget* owner = app != nullptr && app->MainWindow() != nullptr
                           ? static_cast<QWidget*>(app->MainWindow())
                           : QApplication::activeWindow();
      dialog_ = std::make_unique<CProgressDlg2>();
      if (!dialog_->Create(owner)) {
        failed_ = true;
        return;
      }
      dialog_->SetTitle(caption_);
      // Text and range are taken from the first report only; later ones just move the bar, so
      // total is expected to stay the same throughout a check.
      dialog_->SetText(text);
      dialog_->SetRange(0, total);
    }
    dialog_->SetPos(done);
  }

  std::string caption_;
  std::unique_ptr<CProgressDlg2> dialog_;
  bool failed_ = false;
};

// The question of a command on the selection: Yes goes on; No clears the selection. With
// fewer than two polygons selected the request for more: any answer but Yes clears it too
// (Yes keeps it for further picking).
bool Confirm(DocCommandHost& doc, Gen& layer, const char* question, const char* selectMore) {
  if (layer.GetSelectedCount(kKindPolygon) > 1) {
    if (platform::Ui().AskYesNo(question) == platform::Answer::Yes) return true;
    DeselectEditLayer(doc);
    return false;
  }
  // This branch returns false even after Yes: the user picks more polygons and starts the command
  // again. One selected polygon leads here, two do not.
  if (platform::Ui().AskYesNo(selectMore) != platform::Answer::Yes) DeselectEditLayer(doc);
  return false;
}

}  // namespace

void SplitPolygonsAlongLine(DocCommandHost& doc, const std::vector<FPOINT>& points) {
  Gen* layer = PolygonEditLayer(doc);
  // A dividing line needs at least two points.
  if (layer == nullptr || points.size() < 2) return;
  std::vector<FRECT> rects;
  std::vector<FPOINT> crossings;
  std::vector<int> split;
  const bool done = GenPolygonOps(*layer).SplitPolygonsByLine(static_cast<int>(points.size()), points.data(), rects,
                                               crossings, split);
  // The repaint comes before the result is tested, so any boxes reported by a refused split are
  // redrawn as well.
  RepaintEditLayer(doc, rects);
  if (!done) {
    // A refusal without crossing points ends silently.
    if (!crossings.empty()) platform::Ui().Warning(kSplitLineCrosses, true);
    return;
  }
  FinishEdit(doc, *layer);
  // The new halves are among every object: their leader windows, if any, follow as well.
  LeadersFollowEdit(doc, *layer, split);
}

void MergeSelectedPolygons(DocCommandHost& doc) {
  Gen* layer = PolygonEditLayer(doc);
  if (layer == nullptr || !Confirm(doc, *layer, kAskMergePolygons, kSelectSeveralPolygons)) return;
  std::vector<FRECT> rects;
  std::vector<int> merged;
  std::vector<int> created;
  // On failure the selection stays and no message is shown.
  if (!GenPolygonOps(*layer).MergeSelectedPolygons(rects, merged, created)) return;
  layer->DeselectAllAndRedraw();
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  // The two lists serve different ends: leader lines of the polygons that went into the merge are
  // invalidated, while measure windows are updated for the created ones.
  doc.InvalidateLeaderLinesOf(layer, merged);
  doc.UpdateMeasureWindowsOf(layer, created);
}

void RegionizeSelectedPolygons(DocCommandHost& doc) {
  Gen* layer = PolygonEditLayer(doc);
  if (layer == nullptr || !Confirm(doc, *layer, kAskRegionize, kSelectSeveralAreas)) return;
  FRECT rect{};
  std::vector<FPOINT> crossings;
  std::vector<int> selected;
  int kept = 0;
  bool done = false;
  {
    // The block ends the window's life before the result is handled, so the progress dialog is
    // gone when a warning opens.
    CheckWindow window(layer->PathName());
    done = GenPolygonOps(*layer).RegionizeSelected(rect, crossings, selected, kept, window.Progress());
  }
  if (!done) {
    if (!crossings.empty()) ShowCrossings(*layer, kLinesCross, crossings);
    return;
  }
  layer->DeselectAllAndRedraw();
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, {rect});
  // Leader lines of all polygons that were selected are invalidated first; then those of the one
  // kept object are made to follow its new shape.
  doc.InvalidateLeaderLinesOf(layer, selected);
  LeadersFollowEdit(doc, *layer, {kept});
}

void CutHolesInSelectedPolygons(DocCommandHost& doc) {
  Gen* layer = PolygonEditLayer(doc);
  if (layer == nullptr || !Confirm(doc, *layer, kAskCutHoles, kSelectSeveralAreas)) return;
  std::vector<FRECT> rects;
  std::vector<FPOINT> crossings;
  std::vector<int> affected;
  std::vector<int> kept;
  bool done = false;
  {
    CheckWindow window(layer->PathName());
    done = GenPolygonOps(*layer).CutHolesInSelected(rects, crossings, affected, kept, window.Progress());
  }
  if (!done) {
    // Here a refusal without crossings has its own message: no polygon could be cut as a hole from
    // another. With crossings, the points are marked on the map instead.
    if (crossings.empty()) {
      platform::Ui().Warning(kNothingToHole, true);
    } else {
      ShowCrossings(*layer, kLinesCross, crossings);
    }
    return;
  }
  layer->DeselectAllAndRedraw();
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  doc.InvalidateLeaderLinesOf(layer, affected);
  // The kept polygons come last, after the leader lines of everything affected were invalidated.
  LeadersFollowEdit(doc, *layer, kept);
}

void ReleaseHolesAndRegions(DocCommandHost& doc) {
  Gen* layer = PolygonEditLayer(doc);
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  std::vector<int> selected;
  int regions = 0;
  int holes = 0;
  // Unlike its neighbours this command asks nothing beforehand and has no minimum of two polygons.
  // When there is nothing to release, the user is told and the selection is cleared.
  if (!GenPolygonOps(*layer).ReleaseHolesAndRegions(rects, selected, regions, holes)) {
    platform::Ui().Warning(kNothingToRelease, true);
    DeselectEditLayer(doc);
    return;
  }
  FinishEdit(doc, *layer);
  char text[160];
  // The operation gives regions before holes, but the message takes holes first: 2 holes and 1
  // region are passed as 2, 1. Keep this order in step with kReleasedCounts.
  std::snprintf(text, sizeof text, kReleasedCounts, holes, regions);
  platform::Ui().Warning(text, true);
  // The selection is cleared only after the message is closed, so the polygons concerned stay
  // marked while the user reads the counts.
  layer->DeselectAllAndRedraw();
  RepaintEditLayer(doc, rects);
  LeadersFollowEdit(doc, *layer, selected);
}
