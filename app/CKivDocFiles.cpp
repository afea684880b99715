// The document's way from chosen files to their openers.
#include "app/CKivDoc.h"
#include "app/FileKindDispatch.h"
#include "common/FileKindSniffer.h"

void CKivDoc::OpenFilesOfKind(int dataKind) {
  const FileKindEntry* entry = FindFileKindEntry(dataKind);
  if (entry == nullptr || entry->opener == nullptr) return;
  const std::vector<std::string> paths = ChooseFilesOfKind(*entry, GetLastFolder(entry->folder));
  if (!paths.empty()) entry->opener(*this, paths, dataKind);
}

int CKivDoc::SniffFileKind(std::string_view path) { return SniffFileKindOfFile(path); }
