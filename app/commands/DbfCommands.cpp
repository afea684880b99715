/*
 * Runs the user's changes to the tables of the current edit layer, and the export of its selected
 * records. The constructor ties command numbers to handlers; a handler first checks that the edit
 * layer has the class and state it needs, then runs a modal dialog, and a cancelled dialog ends it
 * with nothing announced. Handlers that alter the set of fields finish through AfterFieldsChanged,
 * while calculations and transfers announce the title, mark the layer image stale and announce the
 * layer data. Undo history either blocks a change of fields before its dialog opens or is dropped
 * once the change is made.
 */
#include "app/commands/DbfCommands.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "app/CKivApp.h"
#include "app/CMainFrame.h"
#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CDbfFieldCalcDlg.h"
#include "attributes/ui/CDbfFieldDlg.h"
#include "attributes/ui/CDbfJoinCsvDlg.h"
#include "attributes/ui/CTransferDlgs.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/GenDraw.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"

namespace {

constexpr int kNumericCalculationCommand = 32873;
constexpr int kStringCalculationCommand = 32874;
constexpr int kWriteSelectedCsvCommand = 32879;
constexpr int kFieldEditCommand = 32878;
constexpr int kJoinCsvCommand = 32880;
constexpr int kReleaseCsvCommand = 32881;
constexpr int kCsvToAttributesCommand = 32866;
constexpr int kDbfToAttributesCommand = 32876;
constexpr int kAttributesToDbfCommand = 32877;
constexpr const char* kEditedBeforeJoin =
    "このレイヤは編集されています。\nファイルを保存してから、CSVファイルの結合を行ってください。\n";
constexpr const char* kEditedLayer =
    "このレイヤは編集されています。\nファイルを保存してから、DBFのフィールド編集を行ってください。\n";

constexpr const char* kCsvFilter = "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kCsvExtension = "csv";
constexpr const char* kWriteCsvTitle = "CSVファイル書き出し";

// Undo and redo records hold whole records of the table's layout: a redo replayed after
// the fields changed would write the old bytes into the new layout.
bool HasUndoHistory(const GenEx& layer) { return layer.GetUndoCount() > 0 || layer.GetRedoCount() > 0; }

}  // namespace

// app may be null; the dialogs then open without a parent. The handlers capture this, so they are
// valid only while this object lives at the same address.
DbfCommands::DbfCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  // Both calculations share one handler body. stringMode is captured by value, so each
  // registration keeps its own: false goes with 32873, true with 32874.
  for (const bool stringMode : {false, true}) {
    MapCommand(stringMode ? kStringCalculationCommand : kNumericCalculationCommand, [this, stringMode] {
      if (doc_.Users().GetLayerCount() == 0) return;
      // A dynamic_cast of a null pointer gives null, so the one test below covers both a missing
      // edit layer and one of another class.
      auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
      if (layer == nullptr) return;
      QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
      std::unique_ptr<CDbfFieldCalcDlg> dialog;
      if (stringMode) {
        dialog = std::make_unique<CDbfFieldCalcStrDlg>(owner, *layer);
      } else {
        dialog = std::make_unique<CDbfFieldCalcDlg>(owner, *layer);
      }
      // Nothing here writes to the table: the dialog was handed the layer itself, and what follows
      // OK only brings the display up to date.
      if (dialog->exec() != QDialog::Accepted) return;
      doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
      doc_.SetLayerImageStale();
      doc_.Notify(DocCommandHost::kChangeEditLayerData, FRECT{});
      layer->RefreshDataWindows(nullptr);
    });
  }
  MapCommand(kWriteSelectedCsvCommand, [this] { OnWriteSelectedCsv(); });
  MapCommand(kFieldEditCommand, [this] { OnEditFields(); });
  MapCommand(kJoinCsvCommand, [this] { OnJoinCsv(); });
  MapCommand(kReleaseCsvCommand, [this] { OnReleaseCsv(); });
  // The two commands share a handler that chooses its dialog by the layer, not by the command
  // number.
  MapCommand(kCsvToAttributesCommand, [this] { OnTransferToAttributes(); });
  MapCommand(kDbfToAttributesCommand, [this] { OnTransferToAttributes(); });
  MapCommand(kAttributesToDbfCommand, [this] { OnTransferToDbf(); });
}

void DbfCommands::OnTransferToAttributes() {
  UserLayerManager& users = doc_.Users();
  if (users.GetLayerCount() == 0 || users.IsEditLayerCsvEmpty() || users.IsEditLayerReadOnly()) return;
  auto* layer = dynamic_cast<Gen*>(users.EditLayer());
  if (layer == nullptr || layer->AttributeLayout() != 0) return;
  QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
  std::unique_ptr<QDialog> dialog;
  // Both conditions are needed for the dBase dialog. A GenEx for which IsEditLayerDbf is false
  // still gets the CSV dialog, which takes any Gen.
  if (auto* dbf = dynamic_cast<GenEx*>(layer); dbf != nullptr && users.IsEditLayerDbf()) {
    dialog = std::make_unique<CDbfToAtrDlg>(*dbf, owner);
  } else {
    dialog = std::make_unique<CCsvToAtrDlg>(*layer, owner);
  }
  if (dialog->exec() != QDialog::Accepted) return;
  // A transfer is no undo step, and older records would undo only the fields it wrote.
  layer->ForgetUndoHistory();
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeEditLayerData, FRECT{});
}

void DbfCommands::OnTransferToDbf() {
  if (!doc_.Users().IsEditLayerDbf() || doc_.Users().IsEditLayerReadOnly()) return;
  auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  CAtrToDbfDlg dialog(*layer, app_ != nullptr ? app_->Frame() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  // Dropped only after OK, so that a cancelled dialog leaves undo and redo as they were.
  layer->ForgetUndoHistory();
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeEditLayerData, FRECT{});
}

// mapping is null when the caller has no field mapping to hand on, as after a join or a release.
// Otherwise it must outlive the call, which OnEditFields ensures with a local copy.
void DbfCommands::AfterFieldsChanged(GenEx& layer, const std::vector<int>* mapping) {
  // Counted before the title notice, so that whatever answers the notice already finds the new
  // edit count.
  layer.AddEdits(1);
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  // A layer without a drawer, or a drawer without such windows, skips the rebuild alone; the
  // refresh at the end still runs.
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  auto* windows = drawer != nullptr ? dynamic_cast<GenDataWindows*>(drawer->DataWindows()) : nullptr;
  if (windows != nullptr) windows->RebuildTableWindows(mapping);
  layer.RefreshDataWindows(nullptr);
}

void DbfCommands::OnJoinCsv() {
  if (!doc_.Users().IsEditLayerDbf() || doc_.Users().IsEditLayerReadOnly()) return;
  auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  // Tested before the dialog opens, so the user is not asked for a join that would then be
  // refused.
  if (HasUndoHistory(*layer)) {
    ShowWarning("%s", kEditedBeforeJoin);
    return;
  }
  CDbfJoinCsvDlg dialog(*layer, doc_.GetLastFolder(DocCommandHost::kFolderCsv),
                        app_ != nullptr ? app_->Frame() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  AfterFieldsChanged(*layer, nullptr);
}

void DbfCommands::OnReleaseCsv() {
  if (!doc_.Users().IsEditLayerDbf()) return;
  auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
  if (layer == nullptr || !layer->Table().HasJoinedFields()) return;
  std::vector<std::string> sources;
  layer->Table().GetJoinedSources(sources);
  CDbfRelCsvDlg dialog(sources, app_ != nullptr ? app_->Frame() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  bool removed = false;
  // The call stands left of || on purpose: with removed first, a true value would skip the
  // remaining files. With two chosen, the first giving true and the second false, both are
  // processed and removed stays true.
  for (const std::string& path : dialog.Chosen()) removed = layer->Table().RemoveJoinedFields(path) || removed;
  // OK with nothing actually removed leaves the edit count and the undo history untouched.
  if (!removed) return;
  // The release is asked about by nothing: the history of the old layout goes with it.
  layer->ForgetUndoHistory();
  AfterFieldsChanged(*layer, nullptr);
}

void DbfCommands::OnEditFields() {
  if (!doc_.Users().IsEditLayerDbf() || doc_.Users().IsEditLayerReadOnly()) return;
  auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  if (HasUndoHistory(*layer)) {
    ShowWarning("%s", kEditedLayer);
    return;
  }
  CDbfFieldDlg dialog(layer->Table(), app_ != nullptr ? app_->Frame() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<int> mapping = dialog.Working().Mapping();
  AfterFieldsChanged(*layer, &mapping);
}

void DbfCommands::OnWriteSelectedCsv() {
  if (!doc_.Users().IsEditLayerDbf()) return;
  // The export only reads the layer, hence the const pointer and no read-only test.
  const auto* layer = dynamic_cast<const GenEx*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  platform::SaveFileRequest request;
  request.title = kWriteCsvTitle;
  request.filter = kCsvFilter;
  request.defaultExtension = kCsvExtension;
  // Beside the layer files, not with the joined tables.
  request.folder = doc_.GetLastFolder(DocCommandHost::kFolderGen);
  // A layer file titled roads is offered as roads_1.csv.
  request.defaultName = GetFileTitlePart(layer->PathName()) + "_1.csv";
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice.has_value() || choice->path.empty()) return;
  const ResultCode result = layer->WriteSelectedDbfAsCsv(choice->path);
  // Success is silent; a failure is reported with the path that was chosen.
  if (result != kResultSuccess) ShowFileError(result, choice->path);
}
