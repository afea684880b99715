// Work files: opening (everything closed, the document rebuilt line by line through the key
// table of WorkFileReading), saving in the fixed order of WorkFileWriting, and the File menu
// commands.
#include <QMainWindow>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/commands/VlkCommands.h"
#include "app/commands/ElevationCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/workfile/WorkFileReading.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/WorkFileSyntax.h"
#include "formats/FileBytes.h"
#include "platform/UiServices.h"

namespace {

// Opens and saves work files for the File menu. Both ways first pass QuerySaveAll, where a cancel
// ends the command before the work file is read or written. Opening feeds the file's lines to a
// WorkFileReading that rebuilds the document; saving formats the whole document as text and
// replaces the file. The document's path, last folder and recent list follow a save only once it
// has succeeded.
constexpr const char* kWorkFileFilter = "ワークファイル (*.wrk)|*.wrk||";
constexpr const char* kWorkFileOpenTitle = "ワークファイルの選択";
constexpr const char* kWorkFileExtension = "wrk";

}  // namespace

ResultCode CKivDoc::ReadWorkFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  const ResultCode loaded = LoadFileBytes(path, bytes, kMaxWorkFileBytes);
  // A read that breaks off counts as a file that cannot be opened; too large a file is no
  // work file.
  if (loaded != kResultSuccess) return loaded == kResultReadFailed ? kResultCannotOpen : loaded;
  WorkFileReader reader(bytes);
  // Both failure returns come before the WorkFileReading is made, so a file refused here has not
  // yet touched the document.
  if (reader.Result() != kResultSuccess) return reader.Result();

  WorkFileReading reading(*this, path);
  WorkFileLine line;
  while (reader.Next(line)) reading.Read(line);
  // Finish runs once, after the last line. No result is taken from the lines, so from here on the
  // reading counts as a success.
  reading.Finish();
  return kResultSuccess;
}

ResultCode CKivDoc::WriteWorkFile(const std::string& path) {
  // The text is complete before the file is touched. The path is taken as UTF-8.
  const std::string bytes = FormatWorkFile(path);
  const ResultCode result = WriteFileReplacing(std::filesystem::u8path(path), bytes);
  if (result != kResultSuccess) return result == kResultCannotOpen ? kResultCannotOpen : result;
  if (app_ != nullptr) app_->RecentFiles().Add(path);
  return kResultSuccess;
}

// --- Opening and the commands --------------------------------------------------------------

void CKivDoc::OpenWorkFile(const std::string& path) {
  if (!QuerySaveAll()) return;
  workFileLoading = true;
  const ResultCode result = ReadWorkFile(path);
  // The flag covers the reading alone and is down again before an error is shown.
  workFileLoading = false;
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return;
  }
  if (app_ != nullptr) {
    app_->RecentFiles().Add(path);
    if (QMainWindow* window = app_->MainWindow()) window->activateWindow();
  }
  SetLastFolder(kFolderWrk, GetFolderPart(path));
}

void CKivDoc::OnWorkFileOpen() {
  platform::OpenFileRequest request;
  request.title = kWorkFileOpenTitle;
  request.filter = kWorkFileFilter;
  request.folder = GetLastFolder(kFolderWrk);
  request.multiSelect = false;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  if (choice && !choice->path.empty()) OpenWorkFile(choice->path);
}

void CKivDoc::OnWorkFileSaveAs() {
  if (!QuerySaveAll()) return;
  platform::SaveFileRequest request;
  request.filter = kWorkFileFilter;
  request.folder = GetLastFolder(kFolderWrk);
  request.defaultExtension = kWorkFileExtension;
  // The suggested name is the current work file's, else one taken from the edit layer's path; with
  // neither it stays unset.
  if (!workFilePath_.empty()) {
    request.defaultName = GetFileNamePart(workFilePath_);
  } else if (users_->EditLayer() != nullptr) {
    request.defaultName = GetFileTitlePart(users_->EditLayer()->PathName());
  }
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice || choice->path.empty()) return;
  // Both offers come before the writing, so whatever they change in the document is there when its
  // text is formatted.
  OfferVlkConversion(*this);
  if (elevationCommands_) elevationCommands_->OfferVlePacking();
  const ResultCode result = WriteWorkFile(choice->path);
  if (result != kResultSuccess) {
    ShowFileError(result, choice->path);
    return;
  }
  // The new path is adopted only after a successful write; after a failure, a later Save still
  // goes to the former file.
  workFilePath_ = choice->path;
  SetLastFolder(kFolderWrk, GetFolderPart(choice->path));
  UpdateTitle();
}

void CKivDoc::OnWorkFileSave() {
  // Without a path this becomes Save As, which asks QuerySaveAll itself; returning here keeps the
  // user from being asked twice.
  if (workFilePath_.empty()) {
    OnWorkFileSaveAs();
    return;
  }
  if (!QuerySaveAll()) return;
  OfferVlkConversion(*this);
  if (elevationCommands_) elevationCommands_->OfferVlePacking();
  const ResultCode result = WriteWorkFile(workFilePath_);
  if (result != kResultSuccess) {
    ShowFileError(result, workFilePath_);
    return;
  }
  UpdateTitle();
}

void CKivDoc::MapWorkFileCommands() {
  MapCommand(kWorkFileOpenCommand, [this] { OnWorkFileOpen(); });
  MapCommand(kWorkFileSaveCommand, [this] { OnWorkFileSave(); });
  MapCommand(kWorkFileSaveAsCommand, [this] { OnWorkFileSaveAs(); });
  for (const int id : {kWorkFileOpenCommand, kWorkFileSaveCommand, kWorkFileSaveAsCommand}) {
    // Save stays enabled even without a path, since it then turns into Save As.
    MapUpdate(id, [](CommandUI& ui) { ui.Enable(true); });
  }
}
