/*
 * Binds the view's Edit commands and its two zoom tools to handlers that run them and update their
 * menu state. An Edit command goes through RunEditToolCommand, which takes a snapshot of the edit
 * layer from EditLayerStateOf, lets the viewcmd rules decide what to start, and applies the answer
 * to the view and its VcTrack. The update handlers take a fresh snapshot each time, so the greying
 * follows the layer as it is then.
 */
#include "app/commands/ViewEditToolCommands.h"

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "layers/KivData.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// The View menu's zoom tools.
constexpr int kZoomInTool = 32831;
constexpr int kZoomOutTool = 32832;
constexpr const char* kZoomInPrompt = "拡大：左ボタンクリック、範囲指定：左ボタンドラッグ";
constexpr const char* kZoomOutPrompt = "縮小：左ボタンクリック";

// A tool without a pending operation: current after its command, the pan tool again when
// chosen while current.
ViewCommand ZoomTool(ViewCommandHost& view, int id, int tool, const char* prompt) {
  // The handlers hold view by reference, so it must outlive the returned command; tool and prompt
  // are copied.
  return {id,
          [&view, tool, prompt] {
            VcTrack* track = view.Track();
            if (track == nullptr) return;
            if (track->ToolIndex() == tool) {
              view.SetDefaultTool();
            } else {
              view.StartTool(viewcmd::kModeNone, tool, prompt);
            }
          },
          [&view, tool](CommandUI& ui) {
            ui.Enable();
            ui.SetCheck(view.Track() != nullptr && view.Track()->ToolIndex() == tool ? 1 : 0);
          }};
}

}  // namespace

viewcmd::EditLayerState EditLayerStateOf(const CKivDoc* doc) {
  viewcmd::EditLayerState s;
  if (doc == nullptr) return s;
  const UserLayerManager& users = doc->Users();
  const KivData* edit = users.EditLayer();
  // Both conditions are needed: the geometry is read through edit on the next line, and without an
  // edit layer it stays 0.
  s.hasUserLayers = !users.Layers().empty() && edit != nullptr;
  s.geometry = s.hasUserLayers ? edit->GeometryKind() : 0;
  s.readOnly = users.IsEditLayerReadOnly();
  s.graphsShown = users.IsEditLayerGraphShown();
  s.empty = users.IsEditLayerEmpty();
  s.editableLine = users.IsEditableLineLayer();
  s.editablePolygon = users.IsEditablePolygonLayer();
  s.hasSelection = users.EditLayerHasSelection();
  return s;
}

void RunEditToolCommand(ViewCommandHost& view, int id) {
  VcTrack* track = view.Track();
  if (track == nullptr) return;
  const viewcmd::EditLayerState state = EditLayerStateOf(view.GetDocument());
  if (id == viewcmd::kSplitOrReshapeKey) {
    // The key runs whichever command the layer's state calls for; 0 means none fits, and the key
    // does nothing.
    if (const int command = viewcmd::TKeyCommand(state); command != 0) RunEditToolCommand(view, command);
    return;
  }
  // Tested before planning, so that choosing the running command again ends it and does not start
  // it afresh.
  if (viewcmd::TogglesOff(id, track->ToolIndex(), view.ViewMode(), track->IsAddToolCurrent())) {
    view.SetDefaultTool();
    return;
  }
  const viewcmd::Start start = viewcmd::Plan(id, state, view.ContinuousExec());
  // A negative tool means the command cannot start now; the selection, mode and current tool are
  // left as they are.
  if (start.tool < 0) return;
  if (start.deselectFirst && view.GetDocument() != nullptr) {
    if (KivData* edit = view.GetDocument()->Users().EditLayer()) edit->DeselectAllAndRedraw();
  }
  // The pending operation is set before the tool is changed; with keepMode the one already there
  // stays.
  if (!start.keepMode) view.SetViewMode(start.mode);
  if (start.originTool) {
    view.StartOriginTool();
    return;
  }
  track->SetTool(start.tool);
  if (start.prompt != nullptr) view.ShowPrompt(start.prompt);
}

ViewCommands ViewEditToolCommands(ViewCommandHost& view) {
  ViewCommands commands;
  for (int id : viewcmd::Commands()) {
    // id is captured by value because the loop variable is gone by the time a handler runs.
    commands.push_back({id, [&view, id] { RunEditToolCommand(view, id); },
                        [&view, id](CommandUI& ui) {
                          ui.Enable(viewcmd::Enabled(id, EditLayerStateOf(view.GetDocument())));
                          if (!viewcmd::HasCheck(id)) return;
                          const VcTrack* track = view.Track();
                          // Without a track the check is worked out as if the default tool were
                          // current.
                          const int t = track != nullptr ? track->ToolIndex() : VcTrack::kDefaultTool;
                          const bool add = track != nullptr && track->IsAddToolCurrent();
                          ui.SetCheck(viewcmd::Checked(id, t, view.ViewMode(), add) ? 1 : 0);
                        }});
  }
  commands.push_back(ZoomTool(view, kZoomInTool, tool::kZoomIn, kZoomInPrompt));
  commands.push_back(ZoomTool(view, kZoomOutTool, tool::kZoomOut, kZoomOutPrompt));
  return commands;
}
