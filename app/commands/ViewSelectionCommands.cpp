// The view's select commands and the target-layer prompt, and the document's select-all,
// invert and clear commands.
#include "app/commands/ViewSelectionCommands.h"

#include <string>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "attributes/ui/CAttrSelDlg.h"
#include "attributes/ui/CAttrTooltipDlg.h"
#include "common/Messages.h"
#include "common/SysEnvSettings.h"
#include "layers/KivData.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kSelectCommand = 32783;
constexpr int kSelectMultipleCommand = 32784;
constexpr int kSelectByAreaCommand = 32785;

constexpr int kModeSelect = 1;
constexpr int kModeSelectSeveral = 2;
constexpr int kModeSelectByArea = 52;

constexpr const char* kSelectPrompt = "図形データを選択します。";
constexpr const char* kAreaPrompt = "エリアで図形データを選択します。";
constexpr int kLassoCommand = 32928;
constexpr const char* kLassoPrompt = "情報ウィンドウの選択でデータを選択します。";
constexpr int kInfoTipSettingsCommand = 32845;
constexpr const char* kHidePhotoPeriods = "「シームレス空中写真撮影期間」を非表示にして下さい。";
constexpr int kFindByDistanceCommand = 32941;
constexpr const char* kFindByDistancePrompt = "中心からの距離で検索します。右ボタンクリックで終了。";
// Attribute mode: a click of the standard tool opens the form of the object under it.
constexpr int kEditAttributesCommand = 32782;
constexpr int kModeEditAttributes = 34;
constexpr const char* kEditAttributesPrompt = "属性情報の確認や変更を行います。";
// The information tool: a click of the standard tool opens the windows of the objects under it.
constexpr int kInfoWindowsCommand = 32921;
constexpr int kModeInfoWindows = 36;
constexpr const char* kInfoWindowsPrompt = "属性情報を表示します。";
// The link-file mode: a click opens the link files of the objects under it.
constexpr int kLinkFilesCommand = 32924;
constexpr int kModeLinkFiles = 39;
constexpr const char* kLinkFilesPrompt = "リンクファイルを開きます。";

bool IsTool(const ViewCommandHost& view, int tool) {
  return view.Track() != nullptr && view.Track()->ToolIndex() == tool;
}

int UserLayerCount(const ViewCommandHost& view) {
  return view.GetDocument() != nullptr ? view.GetDocument()->Users().GetLayerCount() : 0;
}

// The select tool with its pending operation; again while active, the pan tool.
void StartSelectCommand(ViewCommandHost& view, int mode, int tool, const char* prompt) {
  if (view.Track() == nullptr) return;
  if (IsTool(view, tool) && view.ViewMode() == mode) {
    view.SetDefaultTool();
    return;
  }
  view.StartTool(mode, tool, prompt);
  AskSelectionTarget(view);
}

// A tool without a pending operation; again while current, the pan tool. Enabled with user
// layers.
ViewCommand ToolOfUserLayers(ViewCommandHost& view, int id, int tool, const char* prompt) {
  return {id,
          [&view, tool, prompt] {
            if (view.Track() == nullptr) return;
            if (IsTool(view, tool)) {
              view.SetDefaultTool();
            } else {
              view.StartTool(0, tool, prompt);
            }
          },
          [&view, tool](CommandUI& ui) {
            ui.Enable(UserLayerCount(view) > 0);
            ui.SetCheck(IsTool(view, tool) ? 1 : 0);
          }};
}

void RunInfoTipSettings(ViewCommandHost& view) {
  CKivDoc* doc = view.GetDocument();
  if (doc == nullptr) return;
  // The photo periods take the tooltip over while they are drawn.
  const double scale = view.Track() != nullptr ? view.Track()->ScaleDenominator() : 1.0;
  if (doc->IsVectorTileShown(scale)) {
    ShowWarning("%s", kHidePhotoPeriods);
    return;
  }
  std::vector<KivData*> layers;
  for (const auto& layer : doc->Users().Layers()) {
    if (!CKivDoc::IsUserGroupKind(layer->DataKind())) layers.push_back(layer.get());
  }
  if (layers.empty()) return;
  CAttrTooltipDlg dialog(layers, doc->Users().EditLayer(), view.DialogParent());
  dialog.exec();
}

}  // namespace

ViewCommands ViewSelectionCommands(ViewCommandHost& view) {
  struct Row {
    int id;
    int mode;
    int tool;
    const char* prompt;
  };
  static constexpr Row kRows[] = {
      {kSelectCommand, kModeSelect, tool::kSelect, kSelectPrompt},
      {kSelectMultipleCommand, kModeSelectSeveral, tool::kSelect, kSelectPrompt},
      {kSelectByAreaCommand, kModeSelectByArea, tool::kAddPol, kAreaPrompt},
      {kEditAttributesCommand, kModeEditAttributes, tool::kStd, kEditAttributesPrompt},
      {kInfoWindowsCommand, kModeInfoWindows, tool::kStd, kInfoWindowsPrompt},
  };
  ViewCommands commands;
  for (const Row& row : kRows) {
    commands.push_back({row.id, [&view, row] { StartSelectCommand(view, row.mode, row.tool, row.prompt); },
                        [&view, row](CommandUI& ui) {
                          const CKivDoc* doc = view.GetDocument();
                          // The attribute mode asks for objects on any user layer; the
                          // information tool also for an edit layer of the standard
                          // layouts; the select tools for objects of the edit layer.
                          bool objects = false;
                          if (doc != nullptr && row.id == kEditAttributesCommand) {
                            objects = !doc->Users().AreAllLayersEmpty();
                          } else if (doc != nullptr && row.id == kInfoWindowsCommand) {
                            objects = !doc->Users().AreAllLayersEmpty() && !doc->Users().IsEditLayerSpecialLayout();
                          } else if (doc != nullptr) {
                            objects = !doc->Users().IsEditLayerEmpty();
                          }
                          ui.Enable(objects);
                          ui.SetCheck(IsTool(view, row.tool) && view.ViewMode() == row.mode ? 1 : 0);
                        }});
  }
  // The lasso and the distance search work without a pending operation; the lasso picks
  // by leader windows and wants some.
  ViewCommand lasso = ToolOfUserLayers(view, kLassoCommand, tool::kLasso, kLassoPrompt);
  lasso.update = [&view](CommandUI& ui) {
    CKivDoc* doc = view.GetDocument();
    ui.Enable(doc != nullptr && !doc->Furniture().leaderWindows.empty());
    ui.SetCheck(IsTool(view, tool::kLasso) ? 1 : 0);
  };
  commands.push_back(std::move(lasso));
  commands.push_back({kLinkFilesCommand,
                      [&view] {
                        if (view.Track() == nullptr) return;
                        if (IsTool(view, tool::kStd) && view.ViewMode() == kModeLinkFiles) {
                          view.SetDefaultTool();
                        } else {
                          view.StartTool(kModeLinkFiles, tool::kStd, kLinkFilesPrompt);
                        }
                      },
                      [&view](CommandUI& ui) {
                        const CKivDoc* doc = view.GetDocument();
                        ui.Enable(doc != nullptr && !doc->Users().AreAllLayersEmpty());
                        ui.SetCheck(IsTool(view, tool::kStd) && view.ViewMode() == kModeLinkFiles ? 1 : 0);
                      }});
  commands.push_back(ToolOfUserLayers(view, kFindByDistanceCommand, tool::kFindArea, kFindByDistancePrompt));
  commands.push_back({kInfoTipSettingsCommand, [&view] { RunInfoTipSettings(view); },
                      [&view](CommandUI& ui) { ui.Enable(UserLayerCount(view) > 0); }});
  return commands;
}

void AskSelectionTarget(ViewCommandHost& view) {
  const SysEnvSettings* env = view.Environment();
  const bool ask = env == nullptr || env->setSelectLayer != 0;
  if (!ask || UserLayerCount(view) == 1) {
    view.SetSelectionTarget(0);
    return;
  }
  CAttrSelDlg dialog(view.GetSelectionTarget(), view.DialogParent());
  if (dialog.exec() == QDialog::Accepted) {
    view.SetSelectionTarget(dialog.Choice());
  } else {
    view.SetDefaultTool();
  }
}

