// The document's snap-layer window: made by the first "スナップレイヤの設定", toggled by the
// command afterwards, and rebuilt whenever the list of user layers changes while it shows.
#include <QWidget>

#include <vector>

#include "app/CKivDoc.h"
#include "app/UserLayerManager.h"
#include "layers/KivData.h"
#include "layers/ui/CLayerSnapDlg.h"

namespace {

constexpr int kSnapLayersCommand = 33024;

}  // namespace

void CKivDoc::MapSnapWindowCommands() {
  MapCommand(kSnapLayersCommand, [this] { OnSnapLayers(); });
  MapUpdate(kSnapLayersCommand, [this](CommandUI& ui) {
    ui.Enable(!users_->Layers().empty());
    ui.SetCheck(snapWindow_ != nullptr && snapWindow_->isVisible() ? 1 : 0);
  });
}

void CKivDoc::OnSnapLayers() {
  if (snapWindow_ == nullptr) {
    CLayerSnapDlg::Source source;
    source.userLayers = [this] {
      std::vector<KivData*> layers;
      for (const auto& layer : users_->Layers()) {
        if (!IsUserGroupKind(layer->DataKind())) layers.push_back(layer.get());
      }
      return layers;
    };
    // The vector backgrounds that are layers of their own; the families that snap as a
    // whole get their rows once they are built.
    source.backgroundLayers = [this] {
      std::vector<KivData*> layers;
      for (const DocOrderEntry& entry : vectorOrder_) {
        if (entry.layer != nullptr && !IsVectorGroupKind(entry.layer->DataKind())) {
          layers.push_back(entry.layer);
        }
      }
      return layers;
    };
    // The vertex marks of the snap layers show once the layers draw them; the view is
    // repainted meanwhile so that nothing stale remains.
    source.userModeChanged = [this] { emit DocumentChanged(kChangeMarks, FRECT{}); };
    snapWindow_ = std::make_unique<CLayerSnapDlg>(std::move(source));
    QObject::connect(this, &CKivDoc::DocumentChanged, snapWindow_.get(),
                     [this](unsigned what, const FRECT&) {
                       if ((what & (kChangeTitle | kChangeEditLayer)) != 0) RefreshSnapWindow();
                     });
  }
  if (snapWindow_->isVisible()) {
    snapWindow_->hide();
    return;
  }
  snapWindow_->Refresh();
  snapWindow_->show();
}

void CKivDoc::RefreshSnapWindow() {
  if (snapWindow_ != nullptr && snapWindow_->isVisible()) snapWindow_->Refresh();
}
