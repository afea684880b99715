// The document's layer windows (DocLayerWindows.h).
#include "app/document/DocLayerWindows.h"

#include <QWidget>

#include <vector>

#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "layers/KivData.h"
#include "layers/ui/CLayerSnapDlg.h"

namespace {

constexpr int kShowLayerPanelCommand = 32841;
constexpr int kReadOnlyLayersCommand = 33027;
constexpr int kSnapLayersCommand = 33024;

// Made the first time, then a shown window is hidden and a hidden one refilled and shown.
template <typename Window>
void ToggleWindow(CKivDoc& doc, std::unique_ptr<Window>& window) {
  // A Qt widget starts out hidden, so the first call normally falls through to the refill and show
  // below; a later call finds the same object and only toggles it.
  if (window == nullptr) window = std::make_unique<Window>(doc);
  if (window->isVisible()) {
    window->hide();
    return;
  }
  // The refill comes before showing, so changes made while the window was hidden are in its rows
  // when it appears.
  window->Refresh();
  window->show();
}

}  // namespace

DocLayerWindows::DocLayerWindows(CKivDoc& doc) : doc_(doc) {
  // These handlers capture this, so they hold only while the object stays at its address; the
  // header deletes copying.
  MapCommand(kShowLayerPanelCommand, [this] { OnShowLayerPanel(); });
  MapUpdate(kShowLayerPanelCommand, [this](CommandUI& ui) {
    ui.Enable(true);
    // The pointer is tested first because the menu item can be updated before any command has made
    // the window.
    ui.SetCheck(layerPanel_ != nullptr && layerPanel_->isVisible());
  });
  MapCommand(kReadOnlyLayersCommand, [this] { OnReadOnlyLayers(); });
  MapUpdate(kReadOnlyLayersCommand, [this](CommandUI& ui) {
    ui.Enable(!doc_.Users().Layers().empty());
    ui.SetCheck(readOnlyWindow_ != nullptr && readOnlyWindow_->isVisible());
  });
  MapCommand(kSnapLayersCommand, [this] { OnSnapLayers(); });
  MapUpdate(kSnapLayersCommand, [this](CommandUI& ui) {
    ui.Enable(!doc_.Users().Layers().empty());
    ui.SetCheck(snapWindow_ != nullptr && snapWindow_->isVisible() ? 1 : 0);
  });
}

// Defined here, where the window classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete its object.
DocLayerWindows::~DocLayerWindows() = default;

void DocLayerWindows::OnReadOnlyLayers() { ToggleWindow(doc_, readOnlyWindow_); }

void DocLayerWindows::OnShowLayerPanel() {
  if (layerPanel_ == nullptr) layerPanel_ = std::make_unique<CLayerDispDlg>(doc_);
  if (layerPanel_->isVisible()) {
    layerPanel_->hide();
    return;
  }
  layerPanel_->Refresh();
  layerPanel_->show();
}

void DocLayerWindows::OnSnapLayers() {
  // The callbacks are set up once but read the document on every call, so each Refresh works from
  // the current lists.
  if (snapWindow_ == nullptr) {
    CLayerSnapDlg::Source source;
    source.userLayers = [this] {
      std::vector<KivData*> layers;
      for (const auto& layer : doc_.Users().Layers()) {
        // Group entries stand in the same list as the layers, and only the layers themselves
        // become rows.
        if (!DocCommandHost::IsUserGroupKind(layer->DataKind())) layers.push_back(layer.get());
      }
      return layers;
    };
    // The vector backgrounds that are layers of their own, and the families that snap as
    // a whole, in the vector order.
    source.backgrounds = [this] {
      std::vector<CLayerSnapDlg::BackgroundRow> rows;
      for (const DocOrderEntry& entry : doc_.VectorOrder()) {
        // An entry with a layer gives the row {layer, 0}. One without a layer stands for a whole
        // family and gives {nullptr, kind}, but only for the two digital map kinds.
        if (entry.layer != nullptr) {
          if (!DocCommandHost::IsVectorGroupKind(entry.layer->DataKind())) rows.push_back({entry.layer, 0});
        } else if (entry.kind == kDataKindDigitalMap2500 || entry.kind == kDataKindDigitalMap25000) {
          rows.push_back({nullptr, entry.kind});
        }
      }
      return rows;
    };
    source.familyMode = [this](int kind) { return doc_.FamilySnapMode(kind); };
    // The mode is kept with the display switches; nothing is drawn differently.
    source.setFamilyMode = [this](int kind, int mode) {
      // The whole record is copied, one field changed and the record handed back, so the other
      // display switches keep their values.
      DocDisplaySetting setting = doc_.DisplaySetting();
      if (kind == kDataKindDigitalMap2500) setting.digitalMap2500Snap = mode;
      if (kind == kDataKindDigitalMap25000) setting.digitalMap25000Snap = mode;
      doc_.SetDisplaySetting(setting, false);
    };
    // The vertex marks of the snap layers show once the layers draw them; the view is
    // repainted meanwhile so that nothing stale remains.
    source.userModeChanged = [this] { doc_.Notify(DocCommandHost::kChangeMarks, FRECT{}); };
    snapWindow_ = std::make_unique<CLayerSnapDlg>(std::move(source));
    // Registered inside the creation branch, so toggling the window never adds a second listener.
    // Either bit is enough to refill, and changes skipped while the window is hidden are caught up
    // by the Refresh before it is shown.
    doc_.Listen(snapWindow_.get(), [this](unsigned what, const FRECT&) {
      if ((what & (DocCommandHost::kChangeTitle | DocCommandHost::kChangeEditLayer)) != 0) RefreshSnapWindow();
    });
  }
  if (snapWindow_->isVisible()) {
    snapWindow_->hide();
    return;
  }
  snapWindow_->Refresh();
  snapWindow_->show();
}

void DocLayerWindows::RefreshSnapWindow() {
  if (snapWindow_ != nullptr && snapWindow_->isVisible()) snapWindow_->Refresh();
}

// Visibility is not tested here, so hidden windows are refilled too.
void DocLayerWindows::RefreshAll() {
  if (layerPanel_ != nullptr) layerPanel_->Refresh();
  if (snapWindow_ != nullptr) snapWindow_->Refresh();
  if (readOnlyWindow_ != nullptr) readOnlyWindow_->Refresh();
}
