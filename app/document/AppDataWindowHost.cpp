/*
 * Carries out what the user layers' list windows ask for, by passing it to the document, its
 * user-layer manager or the map view. A change made in a window is followed by the matching
 * repaint, window refresh and title update. Each request names its layer, and deleting and copying
 * go ahead only for the edit layer. Without an application the view and frame steps are skipped,
 * while the document's part still runs.
 */
#include "app/document/AppDataWindowHost.h"

#include <QMainWindow>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/InfoWindows.h"
#include "app/commands/WayfoldCommands.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"

namespace {

class AppDataWindowHost final : public DataWindowHost {
 public:
  AppDataWindowHost(CKivDoc& doc, CKivApp* app) : doc_(doc), app_(app) {}

  QWidget* MainWindow() const override { return app_ != nullptr ? app_->MainWindow() : nullptr; }

  bool IsEditLayer(const Gen& layer) const override {
    // The count is tested first, so EditLayer() is not asked when there are no layers.
    return doc_.Users().GetLayerCount() > 0 && doc_.Users().EditLayer() == &layer;
  }

  bool IsReadOnly(const Gen& layer) const override { return layer.IsReadOnly(); }

  bool CentreOnRect(const FRECT& rect) override {
    CKivView* view = View();
    return view != nullptr && view->CentreOnRect(rect);
  }

  void InvalidateLayer(Gen& layer) override {
    doc_.SetLayerImageStale();
    if (CKivView* view = View()) view->InvalidateLayer(layer);
  }

  void DeleteSelection(Gen& layer) override {
    // Nothing is counted as an edit unless something can really be deleted.
    if (!IsEditLayer(layer) || layer.IsReadOnly() || !layer.AnySelected()) return;
    layer.DeleteSelected(true);
    layer.AddEdits(1);
    // The extent is worked out again after the deletion, before windows and listeners are told, so
    // that they see the remaining objects.
    layer.CalcExtent();
    layer.RefreshDataWindows(nullptr);
    doc_.UpdateTitle();
    doc_.SetLayerImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  }

  void CopySelection(Gen& layer) override {
    // OnCopyObjects takes no layer, so this test keeps another layer's window from setting off the
    // copy.
    if (IsEditLayer(layer)) doc_.Users().OnCopyObjects();
  }

  void AfterAttributeChange(Gen& layer, QWidget* sender) override {
    if (CKivView* view = View()) view->InvalidateChangedObjects(layer);
    layer.RefreshDataWindows(sender);
    // The edit is counted before the title is updated. AfterJoinedValueChange does neither, as a
    // joined value is not counted as an edit of the layer.
    layer.AddEdits(1);
    doc_.UpdateTitle();
  }

  void AfterJoinedValueChange(Gen& layer, QWidget* sender) override {
    if (CKivView* view = View()) view->InvalidateChangedObjects(layer);
    layer.RefreshDataWindows(sender);
  }

  void AfterRecordPaste(Gen& layer) override {
    doc_.UpdateTitle();
    doc_.SetLayerImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
    layer.RefreshDataWindows(nullptr);
  }

  void Undo() override { doc_.Users().OnUndo(); }
  void Redo() override { doc_.Users().OnRedo(); }

  void ShowInfoWindowFor(Gen& layer, int index) override { doc_.Information().ShowInfoWindowFor(&layer, index); }
  void SendSelectedKeywords() override { doc_.Wayfold().SendSelectedKeywords(); }

  void RunViewCommand(int id) override {
    if (app_ != nullptr && app_->Frame() != nullptr) app_->Frame()->Router().Execute(id);
  }

  std::vector<const QWidget*> OtherAttrListWindows(const Gen& layer) const override {
    std::vector<const QWidget*> out;
    for (const auto& entry : doc_.Users().Layers()) {
      // Leaves out the asking layer itself and the group entries.
      if (entry.get() == &layer || CKivDoc::IsUserGroupKind(entry->DataKind())) continue;
      const auto* drawer = dynamic_cast<const GenDraw*>(entry->Drawer());
      // A layer with no drawer or no data windows gives null here and is passed over.
      const auto* windows = drawer != nullptr ? dynamic_cast<const GenDataWindows*>(drawer->DataWindows()) : nullptr;
      if (windows != nullptr && windows->IsAttrListVisible()) out.push_back(windows->AttrList());
    }
    return out;
  }

 private:
  // Looked up at each call and null without an application, so callers must test it.
  CKivView* View() const { return app_ != nullptr ? app_->View() : nullptr; }

  CKivDoc& doc_;
  CKivApp* app_;
};

}  // namespace

// The host keeps a reference to doc, which must outlive it.
std::unique_ptr<DataWindowHost> MakeDataWindowHost(CKivDoc& doc, CKivApp* app) {
  return std::make_unique<AppDataWindowHost>(doc, app);
}
