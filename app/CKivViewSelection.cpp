// The view's select commands and the target-layer prompt, and the document's select-all,
// invert and clear commands.
#include <string>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/SelectionCommands.h"
#include "app/UserLayerManager.h"
#include "app/ViewToolCommands.h"
#include "layers/KivData.h"
#include "attributes/ui/CAttrSelDlg.h"
#include "attributes/ui/CAttrTooltipDlg.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kSelectCommand = 32783;
constexpr int kSelectMultipleCommand = 32784;
constexpr int kSelectByAreaCommand = 32785;

// The first two modes run the same tool, so the tool index alone cannot tell which command is
// current. The mode has to be compared with it.
constexpr int kModeSelect = 1;
constexpr int kModeSelectSeveral = 2;
constexpr int kModeSelectByArea = 52;

constexpr const char* kSelectPrompt = "図形データを選択します。";
constexpr const char* kAreaPrompt = "エリアで図形データを選択します。";
constexpr int kLassoCommand = 32928;
constexpr const char* kLassoPrompt = "情報ウィンドウの選択でデータを選択します。";
constexpr int kInfoTipSettingsCommand = 32845;
constexpr int kFindByDistanceCommand = 32941;
constexpr const char* kFindByDistancePrompt = "中心からの距離で検索します。右ボタンクリックで終了。";
// Attribute mode: a click of the standard tool opens the form of the object under it.
constexpr int kEditAttributesCommand = 32782;
constexpr int kModeEditAttributes = 34;
constexpr const char* kEditAttributesPrompt = "属性情報の確認や変更を行います。";

}  // namespace

void CKivView::MapSelectionCommands() {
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
  };
  for (const Row& row : kRows) {
    // The row is captured by value, so each handler keeps its own mode, tool and prompt after the
    // loop has moved on.
    MapCommand(row.id, [this, row] { StartSelectCommand(row.mode, row.tool, row.prompt); });
    MapUpdate(row.id, [this, row](CommandUI& ui) {
      // The three select commands need objects in the edit layer. The lasso and the distance
      // search further down need just one user layer, and attribute editing needs an object in
      // some layer.
      ui.Enable(doc_ != nullptr && !doc_->Users().IsEditLayerEmpty());
      ui.SetCheck(track_ && track_->ToolIndex() == row.tool && viewMode_ == row.mode ? 1 : 0);
    });
  }
  // The lasso works without a pending operation; again while current, the pan tool.
  MapCommand(kLassoCommand, [this] {
    if (!track_) return;
    if (track_->ToolIndex() == tool::kLasso) {
      SetDefaultTool();
    } else {
      // Mode 0 is passed and StartTool is called directly, so the user is not asked for a target
      // layer as in StartSelectCommand.
      StartTool(0, tool::kLasso, kLassoPrompt);
    }
  });
  MapUpdate(kLassoCommand, [this](CommandUI& ui) {
    ui.Enable(doc_ != nullptr && doc_->Users().GetLayerCount() > 0);
    ui.SetCheck(track_ && track_->ToolIndex() == tool::kLasso ? 1 : 0);
  });
  // The distance search needs no pending operation; again while current, the pan tool.
  MapCommand(kFindByDistanceCommand, [this] {
    if (!track_) return;
    if (track_->ToolIndex() == tool::kFindArea) {
      SetDefaultTool();
    } else {
      StartTool(0, tool::kFindArea, kFindByDistancePrompt);
    }
  });
  MapUpdate(kFindByDistanceCommand, [this](CommandUI& ui) {
    ui.Enable(doc_ != nullptr && doc_->Users().GetLayerCount() > 0);
    ui.SetCheck(track_ && track_->ToolIndex() == tool::kFindArea ? 1 : 0);
  });
  MapCommand(kEditAttributesCommand, [this] {
    // Goes through StartSelectCommand, so choosing the command again switches it off, and starting
    // it may ask for the target layer.
    StartSelectCommand(kModeEditAttributes, tool::kStd, kEditAttributesPrompt);
  });
  MapUpdate(kEditAttributesCommand, [this](CommandUI& ui) {
    ui.Enable(doc_ != nullptr && !doc_->Users().AreAllLayersEmpty());
    ui.SetCheck(track_ && track_->ToolIndex() == tool::kStd && viewMode_ == kModeEditAttributes ? 1 : 0);
  });
  MapCommand(kInfoTipSettingsCommand, [this] { OnInfoTipSettings(); });
  MapUpdate(kInfoTipSettingsCommand, [this](CommandUI& ui) {
    ui.Enable(doc_ != nullptr && doc_->Users().GetLayerCount() > 0);
  });
}

void CKivView::OnSelect() { StartSelectCommand(kModeSelect, tool::kSelect, kSelectPrompt); }

void CKivView::OnSelectMultiple() {
  StartSelectCommand(kModeSelectSeveral, tool::kSelect, kSelectPrompt);
}

void CKivView::OnSelectByArea() {
  StartSelectCommand(kModeSelectByArea, tool::kAddPol, kAreaPrompt);
}

// Starts a select tool, or returns to the default tool when the same tool and mode are already
// current. Switching from single to multiple selection keeps the tool but changes the mode, so
// that counts as a new start.
void CKivView::StartSelectCommand(int mode, int tool, const char* prompt) {
  if (!track_) return;
  if (track_->ToolIndex() == tool && viewMode_ == mode) {
    SetDefaultTool();
    return;
  }
  // The tool is started before the question because cancelling the prompt calls SetDefaultTool,
  // which has to come last to take the tool away again.
  StartTool(mode, tool, prompt);
  AskSelectionTarget();
}

// Settles selectionTarget_ for the tool just started. With the setting off, or with exactly one
// layer, the target becomes 0 without a question. Without an application object the setting counts
// as on. Cancelling keeps the previous target but gives up the tool.
void CKivView::AskSelectionTarget() {
  const bool ask = app_ == nullptr || app_->Environment().setSelectLayer != 0;
  const int layers = doc_ != nullptr ? doc_->Users().GetLayerCount() : 0;
  if (!ask || layers == 1) {
    selectionTarget_ = 0;
    return;
  }
  CAttrSelDlg dialog(selectionTarget_, this);
  if (dialog.exec() == QDialog::Accepted) {
    selectionTarget_ = dialog.Choice();
  } else {
    SetDefaultTool();
  }
}

// --- What the select and standard tools hand to the document ---------------------------------

void CKivView::SelectAtPoint(unsigned flags, const FPOINT& point) {
  if (doc_ != nullptr) doc_->Selection().SelectAtPoint(static_cast<int>(flags), point);
}

void CKivView::SelectInRect(unsigned flags, const FPOINT& a, const FPOINT& b) {
  if (doc_ != nullptr) doc_->Selection().SelectInRect(static_cast<int>(flags), a, b);
}

void CKivView::StandardToolClick(const FPOINT& point) {
  if (doc_ != nullptr) doc_->Selection().OnStandardToolClick(point);
}

// The outline is passed on as a count and a pointer into the caller's vector, so the pointer must
// not be kept beyond the life of that vector.
void CKivView::SelectByInfoWindows(unsigned flags, const std::vector<FPOINT>& outline) {
  if (doc_ != nullptr) {
    doc_->Selection().SelectByInfoWindows(static_cast<int>(flags), static_cast<int>(outline.size()),
                              outline.data());
  }
}

int CKivView::SelectByDistance(unsigned flags, const FPOINT& centre, double radius,
                               bool allLayers, std::vector<FPOINT>& circle) {
  // Here -1 stands for no document, and circle is left untouched.
  if (doc_ == nullptr) return -1;
  return doc_->Selection().SelectByDistance(static_cast<int>(flags), centre, radius, allLayers, circle);
}

// Offers the user layers except groups, and opens nothing if only groups are left. The dialog gets
// borrowed pointers, which the document's layer list continues to own.
void CKivView::OnInfoTipSettings() {
  if (doc_ == nullptr) return;
  std::vector<KivData*> layers;
  for (const auto& layer : doc_->Users().Layers()) {
    if (!CKivDoc::IsUserGroupKind(layer->DataKind())) layers.push_back(layer.get());
  }
  if (layers.empty()) return;
  CAttrTooltipDlg dialog(layers, doc_->Users().EditLayer(), this);
  dialog.exec();
}

bool CKivView::EditLayerHasSelection() const {
  return doc_ != nullptr && doc_->Users().EditLayerHasSelection();
}

// Only the edit layer is asked, so an object selected in another layer gives false.
bool CKivView::IsSelectedAt(const FPOINT& point) const {
  if (doc_ == nullptr) return false;
  KivData* edit = doc_->Users().EditLayer();
  return edit != nullptr && edit->IsSelectedAt(point);
}
