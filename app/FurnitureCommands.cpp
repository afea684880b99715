// The commands of the map's furniture: the information-window display settings (32925),
// the scale bar (32981) and the north arrow (32956), each made on first use and edited by
// its dialog, and the list windows of titles (32951) and legends (32961).
#include "app/FurnitureCommands.h"

#include <QMainWindow>
#include <QPoint>

#include "app/CKivApp.h"
#include "app/DocCommandHost.h"
#include "app/CKivView.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CInfoModeDlg.h"
#include "furniture/ui/CLegendShowDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

constexpr int kInfoModeCommand = 32925;
constexpr int kScaleBarCommand = 32981;
constexpr int kNorthArrowCommand = 32956;
constexpr int kTitleListCommand = 32951;
constexpr int kLegendListCommand = 32961;

}  // namespace

// The handlers capture this and read the document through a reference, so this object must stay at
// its address and the document must outlive it for as long as commands can arrive. The update
// handlers fetch the list window from the document on each call, so they follow a window made or
// replaced later.
FurnitureCommands::FurnitureCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kInfoModeCommand, [this] { OnInfoModeSettings(); });
  MapCommand(kScaleBarCommand, [this] { OnScaleBar(); });
  MapCommand(kNorthArrowCommand, [this] { OnNorthArrow(); });
  MapCommand(kTitleListCommand, [this] { OnShowList(CLegendShowDlg::kTitleMode); });
  MapCommand(kLegendListCommand, [this] { OnShowList(CLegendShowDlg::kLegendMode); });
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

// A list window that has not been made yet is a null pointer and counts as not shown.
bool FurnitureCommands::ListShown(const QWidget* list) { return list != nullptr && list->isVisible(); }

// The cast to the dialog's mode type is unchecked, so mode has to be one of its two mode values.
// Without a main window to act as parent nothing is shown.
void FurnitureCommands::OnShowList(int mode) {
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (frame == nullptr) return;
  ShowFurnitureList(doc_.Furniture(), static_cast<CLegendShowDlg::Mode>(mode), frame);
}

// Works without a main window as well, since the dialog then simply has no parent. Cancelling
// leaves the document's setting untouched.
void FurnitureCommands::OnInfoModeSettings() {
  CInfoModeDlg dialog(doc_.DisplaySetting(), app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() == QDialog::Accepted) doc_.SetDisplaySetting(dialog.Result(), true);
}

void FurnitureCommands::OnScaleBar() {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (view == nullptr || frame == nullptr) return;
  // The cast gives null both for a missing pointer and for a widget of another class; either way a
  // new bar is made and stored.
  auto* bar = qobject_cast<CScaleBarDlg*>(doc_.Furniture().scaleBarWindow);
  if (bar == nullptr) {
    bar = new CScaleBarDlg;
    // The callbacks are set only when the bar object is made, so they hold the view and the frame
    // of that first call, and both must live as long as the bar can call them.
    bar->metresPerPixel = [view] { return view->GetGroundResolution(); };
    bar->scaleDenominator = [view] { return view->GetScaleDenominator(); };
    // Gives the map area in screen coordinates, without the view's frame or scroll bars.
    bar->viewScreenRect = [view] {
      return QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    };
    bar->editRequested = [bar, frame] {
      CScaleBarCreateDlg dialog(bar, frame);
      dialog.exec();
    };
    doc_.Furniture().scaleBarWindow = bar;
  }
  bool created = false;
  if (!bar->HasWindow()) {
    if (!bar->CreateWindow(frame)) {
      // The stored pointer is cleared together with the deletion; otherwise the next command would
      // use a deleted object.
      delete bar;
      doc_.Furniture().scaleBarWindow = nullptr;
      return;
    }
    created = true;
  }
  CScaleBarCreateDlg dialog(bar, frame);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // For a bar that already had its window, cancelling the dialog must not take it away, so the
  // dialog's result counts only for a window made in this call.
  if (!created) return;
  if (accepted) {
    bar->show();
  } else {
    // Cancelling the first dialog removes just the window made above; the pointer in the
    // document's furniture is not cleared.
    bar->DestroyWindow();
  }
}

// Follows the same steps as the scale bar, but needs no view because the arrow is given no scale
// or position callbacks.
void FurnitureCommands::OnNorthArrow() {
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (frame == nullptr) return;
  auto* arrow = qobject_cast<CAzimuthDlg*>(doc_.Furniture().northArrowWindow);
  if (arrow == nullptr) {
    arrow = new CAzimuthDlg;
    arrow->editRequested = [arrow, frame] {
      CAzimuthCreateDlg dialog(arrow, frame);
      dialog.exec();
    };
    doc_.Furniture().northArrowWindow = arrow;
  }
  bool created = false;
  if (!arrow->HasWindow()) {
    if (!arrow->CreateWindow(frame)) {
      delete arrow;
      doc_.Furniture().northArrowWindow = nullptr;
      return;
    }
    created = true;
  }
  CAzimuthCreateDlg dialog(arrow, frame);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // As with the scale bar, an arrow that was there before the command stays, whatever the dialog
  // returns.
  if (!created) return;
  if (accepted) {
    arrow->show();
  } else {
    arrow->DestroyWindow();
  }
}
