/*
 * Connects the .vlk dialogs with the document's fundamental-data backgrounds. Opening by dialog
 * ends in the same OpenVlkFiles as a direct call, and the conversion offer ends in SaveVlkAs, so
 * the wait cursor and the error report each sit in one place.
 */
#include "app/commands/VlkCommands.h"

#include <QApplication>

#include <optional>

#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/FileKindDispatch.h"
#include "basemaps/KbnBackgroundManager.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kVlkFilter = "Vandrelok用 基盤地図情報形式 (*.vlk)|*.vlk||";

}  // namespace

int OpenVlkFiles(CKivDoc& doc, const std::vector<std::string>& paths) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The cast selects the overload for ManagerHost; without it this function would call itself
  // without end.
  const int opened = OpenVlkFiles(static_cast<ManagerHost&>(doc), paths);
  // Override cursors stack, so each set needs exactly one restore.
  QApplication::restoreOverrideCursor();
  return opened;
}

void OpenVlkFilesByDialog(CKivDoc& doc) {
  const FileKindEntry* entry = FindFileKindEntry(kDataKindVlk);
  if (entry == nullptr) return;
  const std::vector<std::string> paths = ChooseFilesOfKind(*entry, doc.GetLastFolder(entry->folder));
  if (!paths.empty()) OpenVlkFiles(doc, paths);
}

void SaveVlkAs(CKivDoc& doc, int dataKind) {
  KbnBackgroundManager* manager = KbnOf(doc, dataKind);
  if (manager == nullptr) return;
  platform::SaveFileRequest request;
  request.filter = kVlkFilter;
  request.defaultExtension = "vlk";
  request.folder = doc.GetLastFolder(CKivDoc::kFolderVlk);
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  // A cancelled dialog is no error and ends silently.
  if (!choice || choice->path.empty()) return;
  const ResultCode code = manager->SaveVlk(choice->path);
  if (code != kResultSuccess) ShowFileError(code, choice->path);
}

void OfferVlkConversion(CKivDoc& doc) {
  // Each background is asked about separately; one that is absent, or a save that is cancelled or
  // fails, does not stop the next.
  for (int kind : {kDataKindKbnBasic, kDataKindKbn2500, kDataKindKbn25000}) {
    KbnBackgroundManager* manager = KbnOf(doc, kind);
    if (manager != nullptr && manager->Background().AskSaveAsVlk()) SaveVlkAs(doc, kind);
  }
}
