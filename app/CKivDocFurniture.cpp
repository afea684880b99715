// The document's floating windows and display settings.
#include <QMainWindow>
#include <QPoint>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "furniture/ui/CInfoModeDlg.h"
#include "furniture/ui/FurnitureRegistry.h"

namespace {

// Links the document to its floating windows and to its display setting. Window calls pass
// straight on to the furniture registry, while a setting that differs from the current one is
// stored, marks a bitmap stale and is announced through DocumentChanged.
constexpr int kInfoModeCommand = 32925;

}  // namespace

void CKivDoc::MapFurnitureCommands() {
  MapCommand(kInfoModeCommand, [this] { OnInfoModeSettings(); });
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
  // Without redraw the value is only stored, and the layer bitmap keeps its old drawing until
  // something else marks it stale.
  if (!redraw) return;
  layerBitmapStale = true;
  emit DocumentChanged(kChangeLayers, FRECT{});
}

void CKivDoc::SetBackgroundDisplaySetting(const DocDisplaySetting& setting) {
  if (setting == displaySetting_) return;
  displaySetting_ = setting;
  // This path marks the background bitmap, where SetDisplaySetting marks the layer bitmap.
  backgroundBitmapStale = true;
  emit DocumentChanged(kChangeLayers, FRECT{});
}

void CKivDoc::OnInfoModeSettings() {
  CInfoModeDlg dialog(displaySetting_, app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() == QDialog::Accepted) SetDisplaySetting(dialog.Result(), true);
}
