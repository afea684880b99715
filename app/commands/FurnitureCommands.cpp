// The commands of the map's furniture: the information-window display settings (32925),
// the scale bar (32981) and the north arrow (32956), each made on first use and edited by
// its dialog, and the list windows of titles (32951), legends (32961) and link menus (32991).
#include "app/commands/FurnitureCommands.h"

#include <QMainWindow>
#include <QPoint>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocCommandHost.h"
#include "app/view/CKivView.h"
#include "common/PathUtil.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CInfoModeDlg.h"
#include "furniture/ui/CLegendShowDlg.h"
#include "furniture/ui/CLinkMenuShowDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

constexpr int kInfoModeCommand = 32925;
constexpr int kScaleBarCommand = 32981;
constexpr int kNorthArrowCommand = 32956;
constexpr int kTitleListCommand = 32951;
constexpr int kLegendListCommand = 32961;
constexpr int kLinkMenuListCommand = 32991;

}  // namespace

// Returns the registered scale bar or makes and registers one. An existing bar is returned
// untouched, so its callbacks keep the view and frame of the first call. Creating the window is
// left to the caller.
CScaleBarDlg* EnsureScaleBar(FurnitureRegistry& furniture, CKivView& view, QWidget* frame) {
  auto* bar = qobject_cast<CScaleBarDlg*>(furniture.scaleBarWindow);
  if (bar != nullptr) return bar;
  bar = new CScaleBarDlg;
  CKivView* v = &view;
  // The callbacks ask the view at the time of each call, so they follow its current scale. They
  // hold a plain pointer, so the view must still exist whenever the bar uses them.
  bar->metresPerPixel = [v] { return v->GetGroundResolution(); };
  bar->scaleDenominator = [v] { return v->GetScaleDenominator(); };
  // The viewport in screen coordinates: with its corner at 100,50 on the screen and a size of 800
  // by 600, the result is the rectangle 100,50,800,600.
  bar->viewScreenRect = [v] { return QRect(v->viewport()->mapToGlobal(QPoint(0, 0)), v->viewport()->size()); };
  bar->editRequested = [bar, frame] {
    CScaleBarCreateDlg dialog(bar, frame);
    dialog.exec();
  };
  furniture.scaleBarWindow = bar;
  return bar;
}

// Works like the scale bar's counterpart but needs no view, since the arrow is given no callbacks
// for scale or position.
CAzimuthDlg* EnsureNorthArrow(FurnitureRegistry& furniture, QWidget* frame) {
  auto* arrow = qobject_cast<CAzimuthDlg*>(furniture.northArrowWindow);
  if (arrow != nullptr) return arrow;
  arrow = new CAzimuthDlg;
  arrow->editRequested = [arrow, frame] {
    CAzimuthCreateDlg dialog(arrow, frame);
    dialog.exec();
  };
  furniture.northArrowWindow = arrow;
  return arrow;
}

FurnitureCommands::FurnitureCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kInfoModeCommand, [this] { OnInfoModeSettings(); });
  MapCommand(kScaleBarCommand, [this] { OnScaleBar(); });
  MapCommand(kNorthArrowCommand, [this] { OnNorthArrow(); });
  MapCommand(kTitleListCommand, [this] { OnShowList(CLegendShowDlg::kTitleMode); });
  MapCommand(kLegendListCommand, [this] { OnShowList(CLegendShowDlg::kLegendMode); });
  MapCommand(kLinkMenuListCommand, [this] { OnShowLinkMenuList(); });
  // The update handlers read the window pointers from the registry at each update, so a list made,
  // hidden or closed later is shown correctly in the menu.
  MapUpdate(kLinkMenuListCommand, [this](CommandUI& ui) {
    ui.Enable();
    ui.SetCheck(ListShown(doc_.Furniture().linkMenuListWindow) ? 1 : 0);
  });
  // Checked while the list window is shown.
  MapUpdate(kTitleListCommand, [this](CommandUI& ui) {
    ui.Enable();
    ui.SetCheck(ListShown(doc_.Furniture().titleListWindow) ? 1 : 0);
  });
  MapUpdate(kLegendListCommand, [this](CommandUI& ui) {
    ui.Enable();
    ui.SetCheck(ListShown(doc_.Furniture().legendListWindow) ? 1 : 0);
  });
}

// A list not yet made and one that is hidden both count as not shown.
bool FurnitureCommands::ListShown(const QWidget* list) { return list != nullptr && list->isVisible(); }

void FurnitureCommands::OnShowList(int mode) {
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  // Without an application or a main window there is no owner for the list, so the command does
  // nothing.
  if (frame == nullptr) return;
  ShowFurnitureList(doc_.Furniture(), static_cast<CLegendShowDlg::Mode>(mode), frame);
}

void FurnitureCommands::OnShowLinkMenuList() {
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (frame == nullptr) return;
  // Relative links are taken from the folder of the work file the document has then.
  CKivApp* app = app_;
  // The folder is worked out when the callback is called, not now, so a work file opened later is
  // taken into account. A document without a work file gives an empty folder.
  ShowLinkMenuList(doc_.Furniture(), frame, [app] {
    const CKivDoc* doc = app->Document();
    return doc == nullptr || doc->WorkFilePath().empty() ? std::string() : GetFolderPart(doc->WorkFilePath());
  });
}

void FurnitureCommands::OnInfoModeSettings() {
  CInfoModeDlg dialog(doc_.DisplaySetting(), app_ != nullptr ? app_->MainWindow() : nullptr);
  // The document's setting is replaced on OK only; Cancel drops the dialog's result.
  if (dialog.exec() == QDialog::Accepted) doc_.SetDisplaySetting(dialog.Result(), true);
}

// Opens the settings dialog, first creating the window if there is none. The created flag decides
// what the dialog's result means afterwards.
void FurnitureCommands::OnScaleBar() {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (view == nullptr || frame == nullptr) return;
  CScaleBarDlg* bar = EnsureScaleBar(doc_.Furniture(), *view, frame);
  bool created = false;
  if (!bar->HasWindow()) {
    if (!bar->CreateWindow(frame)) {
      delete bar;
      // Clearing the entry after the delete lets the next command make a new bar instead of
      // finding the old pointer.
      doc_.Furniture().scaleBarWindow = nullptr;
      return;
    }
    created = true;
  }
  CScaleBarCreateDlg dialog(bar, frame);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // A window that was there before stays as it is after OK or Cancel. The steps below concern only
  // one made by this call.
  if (!created) return;
  if (accepted) {
    bar->show();
  } else {
    // Cancelling the first creation removes the window, but the bar object stays registered and is
    // used again by the next command.
    bar->DestroyWindow();
  }
}

void FurnitureCommands::OnNorthArrow() {
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (frame == nullptr) return;
  CAzimuthDlg* arrow = EnsureNorthArrow(doc_.Furniture(), frame);
  bool created = false;
  if (!arrow->HasWindow()) {
    if (!arrow->CreateWindow(frame)) {
      delete arrow;
      doc_.Furniture().northArrowWindow = nullptr;
      return;
    }
    created = true;
  }
  // The dialog needs an arrow whose window exists, so creation comes first and is undone below if
  // the user cancels.
  CAzimuthCreateDlg dialog(arrow, frame);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // As with the scale bar, an arrow that already had its window is neither shown nor destroyed
  // here.
  if (!created) return;
  if (accepted) {
    arrow->show();
  } else {
    arrow->DestroyWindow();
  }
}
