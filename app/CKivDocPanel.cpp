// The document's display-items panel and its View menu command.
#include "app/CKivDoc.h"
#include "app/CLayerDispDlg.h"

namespace {
constexpr int kShowLayerPanelCommand = 32841;
}

void CKivDoc::MapPanelCommands() {
  MapCommand(kShowLayerPanelCommand, [this] { OnShowLayerPanel(); });
  MapUpdate(kShowLayerPanelCommand, [this](CommandUI& ui) {
    ui.Enable(true);
    ui.SetCheck(layerPanel_ != nullptr && layerPanel_->isVisible());
  });
}

void CKivDoc::OnShowLayerPanel() {
  if (layerPanel_ == nullptr) layerPanel_ = std::make_unique<CLayerDispDlg>(*this);
  if (layerPanel_->isVisible()) {
    layerPanel_->hide();
    return;
  }
  layerPanel_->Refresh();
  layerPanel_->show();
}
