#include "app/DbfCommands.h"

#include <QDialog>

#include <memory>

#include "app/CKivApp.h"
#include "app/CMainFrame.h"
#include "app/DocCommandHost.h"
#include "app/UserLayerManager.h"
#include "attributes/ui/CDbfFieldCalcDlg.h"
#include "layers/GenEx.h"

namespace {

constexpr int kNumericCalculationCommand = 32873;
constexpr int kStringCalculationCommand = 32874;

}  // namespace

DbfCommands::DbfCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  for (const bool stringMode : {false, true}) {
    MapCommand(stringMode ? kStringCalculationCommand : kNumericCalculationCommand, [this, stringMode] {
      if (doc_.Users().GetLayerCount() == 0) return;
      auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
      if (layer == nullptr) return;
      QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
      std::unique_ptr<CDbfFieldCalcDlg> dialog;
      if (stringMode) {
        dialog = std::make_unique<CDbfFieldCalcStrDlg>(owner, *layer);
      } else {
        dialog = std::make_unique<CDbfFieldCalcDlg>(owner, *layer);
      }
      if (dialog->exec() != QDialog::Accepted) return;
      doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
      doc_.SetLayerImageStale();
      doc_.Notify(DocCommandHost::kChangeEditLayerData, FRECT{});
      layer->RefreshDataWindows(nullptr);
    });
  }
}
