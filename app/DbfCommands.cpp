/*
 * Three commands on the edit layer's table are mapped here to handlers that look the layer up anew
 * on each run and return silently unless it is a GenEx. The calculations hand the layer to a modal
 * dialog and announce the changes only after OK. The CSV command asks for a path, lets the layer
 * write the file and reports a failure.
 */
#include "app/DbfCommands.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "app/CKivApp.h"
#include "app/CMainFrame.h"
#include "app/DocCommandHost.h"
#include "app/UserLayerManager.h"
#include "attributes/ui/CDbfFieldCalcDlg.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"

namespace {

constexpr int kNumericCalculationCommand = 32873;
constexpr int kStringCalculationCommand = 32874;
constexpr int kWriteSelectedCsvCommand = 32879;

constexpr const char* kCsvFilter = "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kCsvExtension = "csv";
constexpr const char* kWriteCsvTitle = "CSVファイル書き出し";

}  // namespace

DbfCommands::DbfCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  for (const bool stringMode : {false, true}) {
    // stringMode is captured by value, since the loop variable is gone by the time the command
    // runs.
    MapCommand(stringMode ? kStringCalculationCommand : kNumericCalculationCommand, [this, stringMode] {
      if (doc_.Users().GetLayerCount() == 0) return;
      // The cast gives null both for a missing edit layer and for one of another class.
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
      // Marked before the data change is announced, the order RepaintEditLayer also keeps, so a
      // view that repaints at once does not find the old image still marked current.
      doc_.SetLayerImageStale();
      doc_.Notify(DocCommandHost::kChangeEditLayerData, FRECT{});
      layer->RefreshDataWindows(nullptr);
    });
  }
  MapCommand(kWriteSelectedCsvCommand, [this] { OnWriteSelectedCsv(); });
}

void DbfCommands::OnWriteSelectedCsv() {
  if (!doc_.Users().IsEditLayerDbf()) return;
  const auto* layer = dynamic_cast<const GenEx*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  platform::SaveFileRequest request;
  request.title = kWriteCsvTitle;
  request.filter = kCsvFilter;
  request.defaultExtension = kCsvExtension;
  // Beside the layer files, not with the joined tables.
  request.folder = doc_.GetLastFolder(DocCommandHost::kFolderGen);
  request.defaultName = GetFileTitlePart(layer->PathName()) + "_1.csv";
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  // A cancelled dialog and an empty path both end the command without a message.
  if (!choice.has_value() || choice->path.empty()) return;
  const ResultCode result = layer->WriteSelectedDbfAsCsv(choice->path);
  if (result != kResultSuccess) ShowFileError(result, choice->path);
}
