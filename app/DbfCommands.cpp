// The field calculations over the dBase table of a shapefile-backed edit layer (numeric and
// string): the dialog runs modally over the layer; after OK the title, the layer's extent
// on the map and its data windows are brought up to date.
#include <QDialog>

#include <memory>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "app/UserLayerManager.h"
#include "attributes/ui/CDbfFieldCalcDlg.h"
#include "layers/GenEx.h"

namespace {

constexpr int kNumericCalculationCommand = 32873;
constexpr int kStringCalculationCommand = 32874;

}  // namespace

void CKivDoc::MapDbfCommands() {
  for (const bool stringMode : {false, true}) {
    MapCommand(stringMode ? kStringCalculationCommand : kNumericCalculationCommand, [this, stringMode] {
      if (users_->GetLayerCount() == 0) return;
      auto* layer = dynamic_cast<GenEx*>(users_->EditLayer());
      if (layer == nullptr) return;
      QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
      std::unique_ptr<CDbfFieldCalcDlg> dialog;
      if (stringMode) {
        dialog = std::make_unique<CDbfFieldCalcStrDlg>(owner, *layer);
      } else {
        dialog = std::make_unique<CDbfFieldCalcDlg>(owner, *layer);
      }
      if (dialog->exec() != QDialog::Accepted) return;
      UpdateTitle();
      if (auto* view = dynamic_cast<CKivView*>(Host())) {
        view->InvalidateDataExtent(*layer);
      } else {
        SetLayerImageStale();
      }
      layer->RefreshDataWindows(nullptr);
    });
  }
}
