/*
 * Turns the rows of DataKindInfos that carry a dialog filter into a list built once, finds a data
 * kind in that list, and runs the file dialog for the entry found. A caller looks up the entry
 * first and passes it to the chooser with a start folder. The opener travels in the entry and is
 * not called here; the chooser gives back only paths.
 */
#include "app/document/FileKindDispatch.h"

#include "app/document/DataKindInfo.h"
#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "platform/UiServices.h"

namespace {

// The kinds' rows that have a file dialog, in kind order.
std::vector<FileKindEntry> MakeEntries() {
  std::vector<FileKindEntry> entries;
  for (const DataKindInfo& kind : DataKindInfos()) {
    if (kind.filter == nullptr) continue;
    entries.push_back({kind.dataKind, kind.filter, kind.dialogTitle, kind.folder, kind.opener});
  }
  return entries;
}

}  // namespace

// Built on the first call and unchanged afterwards, so the entry pointers handed out by
// FindFileKindEntry stay valid while the program runs.
const std::vector<FileKindEntry>& FileKindEntries() {
  static const std::vector<FileKindEntry> entries = MakeEntries();
  return entries;
}

const FileKindEntry* FindFileKindEntry(int dataKind) {
  for (const FileKindEntry& entry : FileKindEntries()) {
    if (entry.dataKind == dataKind) return &entry;
  }
  return nullptr;
}

std::vector<std::string> ChooseFilesOfKind(const FileKindEntry& entry,
                                           const std::string& startFolder) {
  platform::OpenFileRequest request;
  request.title = entry.title;
  request.filter = entry.filter;
  request.folder = startFolder;
  request.multiSelect = true;
  std::vector<std::string> chosen = platform::Ui().ChooseFilesToOpen(request);
  if (entry.dataKind != kDataKindImagesByPositionFile) return chosen;

  std::vector<std::string> images;
  for (const std::string& positionFile : chosen) {
    if (std::optional<std::string> image = FindImageWithBaseName(positionFile)) {
      images.push_back(*image);
    }
  }
  return images;
}
