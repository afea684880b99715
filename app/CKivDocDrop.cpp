// Images dropped on the main window become point objects of the edit layer; four toolbar
// buttons open pop-up menus.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPoint>

#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "app/ToolbarDropMenus.h"
#include "app/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/KivDraw.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "thematic/RankSetting.h"

namespace {

constexpr const char* kUntitledLayer = "無題";
// "画像ファイルを点データとして開く（ドラッグ＆ドロップ）": shows the last photo folder.
constexpr int kOpenPhotoFolderCommand = 32788;
constexpr const char* kNotPointLayer =
    "編集レイヤが点データのレイヤではありません。\n編集レイヤを点データのレイヤに変更して下さい。\n";
constexpr const char* kGraphsShown =
    "編集レイヤのグラフ表示中は点データの追加はできせん。\nグラフ表示解除を実行して下さい。\n";

}  // namespace

void CKivDoc::AddDroppedImages(const std::vector<std::string>& paths, const QPoint& screenPoint) {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  FPOINT at{};
  if (view == nullptr || paths.empty() || !view->ScreenToWorld(screenPoint, at)) return;
  if (users_->Layers().empty()) {
    users_->CreateUserLayer(kUntitledLayer, kDataKindGen, kKindPoint, 0);
  }
  KivData* layer = users_->EditLayer();
  if (layer == nullptr || users_->IsEditLayerReadOnly()) return;
  if (layer->GeometryKind() != kKindPoint) {
    ShowWarning("%s", kNotPointLayer);
    return;
  }
  if (users_->IsEditLayerGraphShown()) {
    ShowWarning("%s", kGraphsShown);
    return;
  }
  // Every image takes the drop position; the photos whose Exif holds a position go to the
  // photo import instead once the program reads Exif.
  bool added = false;
  for (const std::string& path : paths) {
    if (layer->AddPoint(at, &path) == 0) continue;
    added = true;
    layer->AddEdits(1);
    SetLastFolder(kFolderCamera, GetFolderPart(path));
  }
  if (!added) return;
  layer->RefreshDataWindows(nullptr);
  layer->CalcExtent();
  UpdateTitle();
  RepaintEditLayer({FRECT{at.x, at.y, at.x, at.y}});
}

// --- The toolbar buttons' pop-up menus ---------------------------------------------------

void CKivDoc::MapDropMenuCommands() {
  for (int button : {dropmenu::kSearchButton, dropmenu::kListButton, dropmenu::kColourButton,
                     dropmenu::kImageButton}) {
    MapCommand(button, [this, button] { ShowToolbarMenu(button); });
  }
  // The images are dragged from the desktop's view of the last photo folder. The opener
  // reports a folder it cannot show; an empty target names nothing, so there is no second
  // try with one.
  MapCommand(kOpenPhotoFolderCommand, [this] {
    const std::string& folder = GetLastFolder(kFolderCamera);
    if (!folder.empty()) OpenLink(folder);
  });
}

void CKivDoc::ShowToolbarMenu(int button) {
  CMainFrame* frame = app_ != nullptr ? app_->Frame() : nullptr;
  if (frame == nullptr) return;
  CommandRouter& router = frame->Router();
  dropmenu::Facts facts;
  facts.hasUserLayers = !users_->Layers().empty();
  if (facts.hasUserLayers) {
    facts.editLayerDbf = users_->IsEditLayerDbf();
    facts.editLayerHasRows = !users_->IsEditLayerCsvEmpty();
    facts.classesShown = IsEditLayerRankShown();
    if (facts.classesShown) {
      facts.classesByRanges = users_->EditLayer()->GetRankSetting()->method == RankSetting::kByValueRanges;
    }
  }
  CKivView* view = app_->View();
  facts.distanceToolCurrent = view != nullptr && view->Track() != nullptr &&
                              view->Track()->ToolIndex() == dropmenu::kDistanceSearchTool;
  // The windows' own update handlers know whether each is shown.
  for (int id : {32942, 32943, 32944, 32945, 32946, 32821, 32822, 32863, 32864}) {
    const CommandUI ui = router.Update(id);
    if (ui.checkSet() && ui.checked()) facts.windowsShown.insert(id);
  }
  const dropmenu::Plan plan = dropmenu::Build(button, facts);
  if (plan.items.empty()) return;
  QMenu menu(view != nullptr ? static_cast<QWidget*>(view) : frame);
  menu.setObjectName(QString::number(button));
  menu.setTitle(QString::fromStdString(plan.title));
  for (const dropmenu::Item& item : plan.items) {
    QAction* action = menu.addAction(QString::fromStdString(item.text));
    action->setObjectName(QString::number(item.id));
    // A command this build cannot run yet stays in its menu, greyed.
    action->setEnabled(!item.greyed && router.Update(item.id).enabled());
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, &menu, [frame, id] { frame->Router().Execute(id); });
  }
  menu.exec(QCursor::pos());
}
