/*
 * Provides the measuring commands of the view, all as toggles: Toggle starts a tool with its
 * pending operation and prompt, or returns to the default tool when the command is already
 * running. IsCurrent answers that question both for Toggle and for the check marks, so the two
 * stay in step.
 */
#include "app/commands/ViewMeasureCommands.h"

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr const char* kDistancePrompt = "距離を計測します。右ボタンクリックで終了。";
constexpr const char* kAreaPrompt = "面積を計測します。右ボタンクリックで終了。";
constexpr const char* kWindowsPrompt = "距離・面積・座標を表示します。";
constexpr const char* kProfilePrompt = "地形断面図を表示します。";

// A negative mode leaves the pending operation out of the comparison, so the tool alone decides.
bool IsCurrent(const ViewCommandHost& view, int tool, int mode) {
  return view.Track() != nullptr && view.Track()->ToolIndex() == tool &&
         (mode < 0 || view.ViewMode() == mode);
}

// A tool with its pending operation; chosen again while current, the pan tool.
void Toggle(ViewCommandHost& view, int tool, int mode, const char* prompt, bool modeDecides) {
  if (view.Track() == nullptr) return;
  // The two window commands share tool::kStd and differ only in mode. With mode 37 pending,
  // choosing the profile command (38) therefore switches to it and does not end the tool.
  if (IsCurrent(view, tool, modeDecides ? mode : -1)) {
    view.SetDefaultTool();
    return;
  }
  view.StartTool(mode, tool, prompt);
}

ViewCommand MeasuringTool(ViewCommandHost& view, int id, int tool, const char* prompt) {
  // Distance and area each have a tool of their own, so mode 0 is only set at the start and never
  // compared.
  return {id, [&view, tool, prompt] { Toggle(view, tool, 0, prompt, false); },
          [&view, tool](CommandUI& ui) {
            ui.Enable(true);
            ui.SetCheck(IsCurrent(view, tool, -1) ? 1 : 0);
          }};
}

}  // namespace

ViewCommands ViewMeasureCommands(ViewCommandHost& view) {
  using namespace viewcmd;
  ViewCommands commands;
  commands.push_back(MeasuringTool(view, kMeasureDistance, tool::kCalcDist, kDistancePrompt));
  commands.push_back(MeasuringTool(view, kMeasureArea, tool::kCalcArea, kAreaPrompt));
  commands.push_back(
      {kMeasureWindows,
       [&view] { Toggle(view, tool::kStd, kModeMeasureWindows, kWindowsPrompt, true); },
       [&view](CommandUI& ui) {
         const CKivDoc* doc = view.GetDocument();
         // Only the enabling depends on the document; Toggle itself does not check it again.
         ui.Enable(doc != nullptr && !doc->Users().AreAllLayersEmpty());
         ui.SetCheck(IsCurrent(view, tool::kStd, kModeMeasureWindows) ? 1 : 0);
       }});
  // The Digital Map 25000 mesh elevations have no reader in this build: the elevation
  // backgrounds alone make profiles possible.
  commands.push_back(
      {kTerrainProfile,
       [&view] { Toggle(view, tool::kStd, kModeProfileWindows, kProfilePrompt, true); },
       [&view](CommandUI& ui) {
         const CKivDoc* doc = view.GetDocument();
         ui.Enable(doc != nullptr && !doc->Users().AreAllLayersEmpty() && !doc->IsElevationClosed());
         ui.SetCheck(IsCurrent(view, tool::kStd, kModeProfileWindows) ? 1 : 0);
       }});
  return commands;
}
