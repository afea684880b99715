/*
 * Opens the bulk change dialogs for the selected objects of the edit layer and refreshes what
 * shows them. The update handlers grey the commands, and the command methods test the layer again
 * before they open a dialog. The dialogs work on the layer directly, so after OK only the
 * follow-up is left: title, data windows and map. The two methods differ there, as OnBulkChange
 * also resets the object states.
 */
#include "app/commands/BulkChangeCommands.h"

#include <QApplication>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CAttrSetDlg.h"
#include "layers/Gen.h"

namespace {

constexpr int kBulkChangeCommand = 32823;
constexpr int kCsvBulkChangeCommand = 32865;
constexpr int kDbfBulkChangeCommand = 32875;
// Layouts 2 and 3 show other data than attributes.
constexpr int kFirstSpecialLayout = 2;

}  // namespace

BulkChangeCommands::BulkChangeCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kBulkChangeCommand, [this] { OnBulkChange(); });
  MapUpdate(kBulkChangeCommand, [this](CommandUI& ui) {
    const UserLayerManager& users = doc_.Users();
    const KivData* edit = users.EditLayer();
    // The order matters: the null test of edit has to come before its layout is read. Layouts 0
    // and 1 pass, 2 and above grey the command.
    ui.Enable(users.GetLayerCount() > 0 && users.EditLayerHasSelection() && !users.IsEditLayerReadOnly() &&
              edit != nullptr && edit->AttributeLayout() < kFirstSpecialLayout);
  });
  // Both commands share one handler, which does not learn which of them was chosen; the dialog is
  // given the layer and nothing else to tell them apart.
  for (const int id : {kCsvBulkChangeCommand, kDbfBulkChangeCommand}) {
    MapCommand(id, [this] { OnBulkChangeTable(); });
    MapUpdate(id, [this](CommandUI& ui) {
      const UserLayerManager& users = doc_.Users();
      ui.Enable(users.GetLayerCount() > 0 && !users.IsEditLayerCsvEmpty() && !users.IsEditLayerReadOnly() &&
                users.EditLayerHasSelection());
    });
  }
}

void BulkChangeCommands::OnBulkChange() {
  UserLayerManager& users = doc_.Users();
  auto* layer = dynamic_cast<Gen*>(users.EditLayer());
  if (layer == nullptr || !layer->AnySelected() || layer->IsReadOnly()) return;
  QWidget* parent = QApplication::activeWindow();
  bool accepted = false;
  switch (layer->GeometryKind()) {
    case kKindPolygon: {
      CAttrSetPolDlg dialog(*layer, parent);
      accepted = dialog.exec() == QDialog::Accepted;
      break;
    }
    case kKindText: {
      CAttrSetTxtDlg dialog(*layer, parent);
      accepted = dialog.exec() == QDialog::Accepted;
      break;
    }
    // Every geometry kind other than polygon and text uses the general dialog.
    default: {
      CAttrSetDlg dialog(*layer, parent);
      accepted = dialog.exec() == QDialog::Accepted;
      break;
    }
  }
  if (!accepted) return;
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  // The objects changed are no longer selected: the next command starts afresh.
  layer->ResetStates();
  layer->RefreshDataWindows(nullptr);
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
}

void BulkChangeCommands::OnBulkChangeTable() {
  UserLayerManager& users = doc_.Users();
  auto* layer = dynamic_cast<Gen*>(users.EditLayer());
  // The update handler only greys the command, while this method is public and can be called
  // without it, so the conditions are tested here too.
  if (layer == nullptr || users.IsEditLayerCsvEmpty() || layer->IsReadOnly() || !layer->AnySelected()) return;
  CCsvSetDlg dialog(*layer, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return;
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  // With a view, only this layer's changed objects are passed on for redrawing; without an
  // application or a view, the whole layer image is marked stale.
  if (CKivView* view = app_ != nullptr ? app_->View() : nullptr) {
    view->InvalidateChangedObjects(*layer);
  } else {
    doc_.SetLayerImageStale();
    doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
  }
  layer->RefreshDataWindows(nullptr);
}
