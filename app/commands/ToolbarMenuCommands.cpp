// The pop-up menus of four toolbar buttons (search, lists, colour classes, image points),
// their items greyed where their command cannot run now, and the command that shows the
// last photo folder to drag images from.
#include "app/commands/ToolbarMenuCommands.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <string>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/DocCommandHost.h"
#include "app/ui/ToolbarDropMenus.h"
#include "app/document/UserLayerManager.h"
#include "common/FileUtil.h"
#include "draw/KivDraw.h"
#include "layers/KivData.h"
#include "thematic/RankSetting.h"

namespace {

// "画像ファイルを点データとして開く（ドラッグ＆ドロップ）": shows the last photo folder.
constexpr int kOpenPhotoFolderCommand = 32788;

}  // namespace

ToolbarMenuCommands::ToolbarMenuCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  for (int button : {dropmenu::kSearchButton, dropmenu::kListButton, dropmenu::kColourButton,
                     dropmenu::kImageButton}) {
    MapCommand(button, [this, button] { ShowToolbarMenu(button); });
  }
  // The images are dragged from the desktop's view of the last photo folder. The opener
  // reports a folder it cannot show; an empty target names nothing, so there is no second
  // try with one.
  MapCommand(kOpenPhotoFolderCommand, [this] {
    const std::string& folder = doc_.GetLastFolder(DocCommandHost::kFolderCamera);
    if (!folder.empty()) OpenLink(folder);
  });
}

void ToolbarMenuCommands::ShowToolbarMenu(int button) {
  CMainFrame* frame = app_ != nullptr ? app_->Frame() : nullptr;
  if (frame == nullptr) return;
  CommandRouter& router = frame->Router();
  dropmenu::Facts facts;
  facts.hasUserLayers = !doc_.Users().Layers().empty();
  if (facts.hasUserLayers) {
    facts.editLayerDbf = doc_.Users().IsEditLayerDbf();
    facts.editLayerHasRows = !doc_.Users().IsEditLayerCsvEmpty();
    facts.classesShown = doc_.IsEditLayerRankShown();
    if (facts.classesShown) {
      facts.classesByRanges = doc_.Users().EditLayer()->GetRankSetting()->type == RankSetting::kByValueRanges;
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
