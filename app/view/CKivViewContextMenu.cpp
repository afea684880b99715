// The pan tool's context menu over the edit layer: the plan of its rules turned into a menu
// with the commands' own texts, whose choices go through the frame's command routing like
// the menu bar's.
#include <QAction>
#include <QMenu>
#include <QString>

#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewEditToolCommands.h"
#include "common/SysEnvSettings.h"
#include "layers/KivData.h"
#include "tools/PanContextMenu.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// The pending operation of attribute mode.
constexpr int kAttributeMode = 34;

// The pan tool's context menu as the edit layer and the settings now make it.
panmenu::Plan ContextMenuPlan(const viewcmd::EditLayerState& state, const SysEnvSettings* env,
                              bool noUserObjects, bool attributeMode) {
  panmenu::Facts f;
  f.noUserObjects = noUserObjects;
  f.attributeMode = attributeMode;
  f.hasSelection = state.hasSelection;
  f.graphsShown = state.graphsShown;
  f.readOnly = state.readOnly;
  f.geometry = state.geometry;
  f.holdsPoints = state.geometry == 1;
  f.holdsLines = state.geometry == 2;
  f.holdsPolygons = state.geometry == 3;
  if (env != nullptr) {
    f.notDeselect = env->notDeselect != 0;
    f.continuousExec = env->continuousExec != 0;
  }
  return panmenu::Build(f);
}

}  // namespace

void CKivView::ShowContextMenu(const POINT& client) {
  if (doc_ == nullptr || doc_->Users().Layers().empty() || frame_ == nullptr) return;
  const bool attributeMode = track_ != nullptr && track_->ToolIndex() == tool::kStd &&
                             ViewMode() == kAttributeMode;
  const panmenu::Plan plan = ContextMenuPlan(EditLayerStateOf(doc_), Environment(),
                                             doc_->Users().AreAllLayersEmpty(), attributeMode);
  QMenu menu(this);
  menu.setObjectName(QString::fromUtf8(plan.submenu));
  bool pendingSeparator = false;
  for (const panmenu::Item& item : plan.items) {
    if (item.id == 0) {
      pendingSeparator = !menu.actions().isEmpty();
      continue;
    }
    // A command this build has no row for yet is left out, as in the menu bar.
    const CommandRow* row = commands::Find(item.id);
    if (row == nullptr || row->text == nullptr) continue;
    if (pendingSeparator) menu.addSeparator();
    pendingSeparator = false;
    QAction* action = menu.addAction(QString::fromUtf8(row->text));
    action->setObjectName(QString::number(item.id));
    action->setEnabled(!item.greyed);
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    const int id = item.id;
    CMainFrame* frame = frame_;
    QObject::connect(action, &QAction::triggered, &menu, [frame, id] { frame->Router().Execute(id); });
  }
  if (menu.actions().isEmpty()) return;
  menu.exec(viewport()->mapToGlobal(QPoint(client.x, client.y)));
}
