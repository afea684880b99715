// The document's snap-layer window: made by the first "スナップレイヤの設定", toggled by the
// command afterwards, and rebuilt whenever the list of user layers changes while it shows.
#include <QWidget>

#include <vector>

#include "app/CKivDoc.h"
#include "app/UserLayerManager.h"
#include "common/DataKinds.h"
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
    // The vector backgrounds that are layers of their own, and the families that snap as
    // a whole, in the vector order.
    source.backgrounds = [this] {
      std::vector<CLayerSnapDlg::BackgroundRow> rows;
      for (const DocOrderEntry& entry : vectorOrder_) {
        if (entry.layer != nullptr) {
          if (!IsVectorGroupKind(entry.layer->DataKind())) rows.push_back({entry.layer, 0});
        } else if (entry.kind == kDataKindDigitalMap2500 || entry.kind == kDataKindDigitalMap25000) {
          rows.push_back({nullptr, entry.kind});
        }
      }
      return rows;
    };
    source.familyMode = [this](int kind) { return FamilySnapMode(kind); };
    // The mode is kept with the display switches; nothing is drawn differently.
    source.setFamilyMode = [this](int kind, int mode) {
      DocDisplaySetting setting = DisplaySetting();
      if (kind == kDataKindDigitalMap2500) setting.digitalMap2500Snap = mode;
      if (kind == kDataKindDigitalMap25000) setting.digitalMap25000Snap = mode;
      SetDisplaySetting(setting, false);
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

int CKivDoc::FamilySnapMode(int dataKind) const {
  if (dataKind == kDataKindDigitalMap2500) return DisplaySetting().digitalMap2500Snap;
  if (dataKind == kDataKindDigitalMap25000) return DisplaySetting().digitalMap25000Snap;
  return 0;
}
