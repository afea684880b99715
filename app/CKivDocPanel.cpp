// The document's display-items panel and its View menu command.
#include "app/CKivDoc.h"
#include "app/CLayerDispDlg.h"
#include "app/CLayerGroupDlg.h"
#include "app/CLayerGroupMenuDlg.h"
#include "app/CLayerSetDlg.h"

#include <QApplication>
#include "app/UserLayerManager.h"

namespace {
// Maps three menu commands: two toggle windows that the document keeps, and the third runs a pair
// of dialogs for grouping layers. The kept windows are made on first use, then hidden and shown
// again, so the update handlers must allow for a null pointer.
constexpr int kShowLayerPanelCommand = 32841;
constexpr int kReadOnlyLayersCommand = 33027;
constexpr int kLayerGroupCommand = 33026;

// Made the first time, then a shown window is hidden and a hidden one refilled and shown.
template <typename Window>
void ToggleWindow(CKivDoc& doc, std::unique_ptr<Window>& window) {
  if (window == nullptr) window = std::make_unique<Window>(doc);
  if (window->isVisible()) {
    window->hide();
    return;
  }
  // Refilled before showing, since the layers may have changed while the window was hidden.
  window->Refresh();
  window->show();
}
}  // namespace

void CKivDoc::MapPanelCommands() {
  MapCommand(kShowLayerPanelCommand, [this] { OnShowLayerPanel(); });
  MapUpdate(kShowLayerPanelCommand, [this](CommandUI& ui) {
    ui.Enable(true);
    // Before the first use there is no panel, which counts as unchecked.
    ui.SetCheck(layerPanel_ != nullptr && layerPanel_->isVisible());
  });
  MapCommand(kLayerGroupCommand, [this] { OnLayerGroup(); });
  MapUpdate(kLayerGroupCommand, [this](CommandUI& ui) { ui.Enable(CanGroupLayers()); });
  MapCommand(kReadOnlyLayersCommand, [this] { OnReadOnlyLayers(); });
  MapUpdate(kReadOnlyLayersCommand, [this](CommandUI& ui) {
    ui.Enable(!Users().Layers().empty());
    ui.SetCheck(readOnlyWindow_ != nullptr && readOnlyWindow_->isVisible());
  });
}

void CKivDoc::OnReadOnlyLayers() { ToggleWindow(*this, readOnlyWindow_); }

void CKivDoc::OnShowLayerPanel() {
  if (layerPanel_ == nullptr) layerPanel_ = std::make_unique<CLayerDispDlg>(*this);
  if (layerPanel_->isVisible()) {
    layerPanel_->hide();
    return;
  }
  layerPanel_->Refresh();
  layerPanel_->show();
}

bool CKivDoc::CanGroupLayers() const {
  // Walks the group kinds as a run of consecutive numbers, both ends included; a group kind
  // numbered outside this range would not enable the command.
  for (int kind = kDataKindUserGroup; kind <= kDataKindAlignedImageGroup; ++kind) {
    if (CLayerGroupMenuDlg::HasLayersForKind(*this, kind)) return true;
  }
  return false;
}

void CKivDoc::OnLayerGroup() {
  // Taken before the menu opens, so that both dialogs get the same parent.
  QWidget* parent = QApplication::activeWindow();
  CLayerGroupMenuDlg menu(*this, parent);
  // The result is used as the chosen group kind, not as accepted or rejected; a value that is no
  // group kind ends the command.
  const int kind = menu.exec();
  if (!IsGroupDataKind(kind)) return;
  CLayerGroupDlg dialog(*this, kind, parent);
  dialog.exec();
}
