// The document's floating windows and display settings.
#include <QMainWindow>
#include <QPoint>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CInfoModeDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

constexpr int kInfoModeCommand = 32925;
constexpr int kScaleBarCommand = 32981;
constexpr int kNorthArrowCommand = 32956;

}  // namespace

void CKivDoc::MapFurnitureCommands() {
  MapCommand(kInfoModeCommand, [this] { OnInfoModeSettings(); });
  MapCommand(kScaleBarCommand, [this] { OnScaleBar(); });
  MapCommand(kNorthArrowCommand, [this] { OnNorthArrow(); });
}

void CKivDoc::FollowMainWindowMove(int dx, int dy) {
  furniture_->FollowMainWindowMove(dx, dy, Environment().moveDialog != 0);
}

bool CKivDoc::IsPointOutsideWindows(const QPoint& screenPoint) const {
  return furniture_->IsPointOutsideWindows(screenPoint);
}

void CKivDoc::CloseAllFurniture() { furniture_->CloseAll(); }

void CKivDoc::SetDisplaySetting(const DocDisplaySetting& setting, bool redraw) {
  if (setting == displaySetting_) return;
  displaySetting_ = setting;
  if (!redraw) return;
  SetLayerImageStale();
  emit DocumentChanged(kChangeLayers, FRECT{});
}

void CKivDoc::SetBackgroundDisplaySetting(const DocDisplaySetting& setting) {
  if (setting == displaySetting_) return;
  displaySetting_ = setting;
  SetRasterImageStale();
  emit DocumentChanged(kChangeLayers, FRECT{});
}

void CKivDoc::OnInfoModeSettings() {
  CInfoModeDlg dialog(displaySetting_, app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() == QDialog::Accepted) SetDisplaySetting(dialog.Result(), true);
}

bool CKivDoc::RedrawScaleBar() { return furniture_->RedrawScaleBar(); }

void CKivDoc::OnScaleBar() {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (view == nullptr || frame == nullptr) return;
  auto* bar = qobject_cast<CScaleBarDlg*>(furniture_->scaleBarWindow);
  if (bar == nullptr) {
    bar = new CScaleBarDlg;
    bar->metresPerPixel = [view] { return view->GetGroundResolution(); };
    bar->scaleDenominator = [view] { return view->GetScaleDenominator(); };
    bar->viewScreenRect = [view] {
      return QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    };
    bar->editRequested = [bar, frame] {
      CScaleBarCreateDlg dialog(bar, frame);
      dialog.exec();
    };
    furniture_->scaleBarWindow = bar;
  }
  bool created = false;
  if (!bar->HasWindow()) {
    if (!bar->CreateWindow(frame)) {
      delete bar;
      furniture_->scaleBarWindow = nullptr;
      return;
    }
    created = true;
  }
  CScaleBarCreateDlg dialog(bar, frame);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (!created) return;
  if (accepted) {
    bar->show();
  } else {
    bar->DestroyWindow();
  }
}

void CKivDoc::OnNorthArrow() {
  QWidget* frame = app_ != nullptr ? app_->MainWindow() : nullptr;
  if (frame == nullptr) return;
  auto* arrow = qobject_cast<CAzimuthDlg*>(furniture_->northArrowWindow);
  if (arrow == nullptr) {
    arrow = new CAzimuthDlg;
    arrow->editRequested = [arrow, frame] {
      CAzimuthCreateDlg dialog(arrow, frame);
      dialog.exec();
    };
    furniture_->northArrowWindow = arrow;
  }
  bool created = false;
  if (!arrow->HasWindow()) {
    if (!arrow->CreateWindow(frame)) {
      delete arrow;
      furniture_->northArrowWindow = nullptr;
      return;
    }
    created = true;
  }
  CAzimuthCreateDlg dialog(arrow, frame);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (!created) return;
  if (accepted) {
    arrow->show();
  } else {
    arrow->DestroyWindow();
  }
}
