// The file dialogs and openers of the data kinds that are opened by choosing files: for each
// kind its filter, dialog title, last folder and opener, taken from the kinds' rows
// (DataKindInfo.h). CKivDoc::OpenFilesOfKind runs it, handing the chosen paths with the
// opener to the manager of the kind (DocManagerTable.h).
//
// Filters are in the system's form ("description|patterns|...||"), as UiServices takes them.
#pragma once

#include <string>
#include <vector>

#include "app/document/CKivDoc.h"

struct FileKindEntry {
  int dataKind;
  const char* filter;
  const char* title;
  CKivDoc::LastFolder folder;
  KindOpener opener;  // nullptr while the kind's opener is not part of the program
};

// The entry of dataKind; nullptr for kinds that are not opened through a file dialog.
const FileKindEntry* FindFileKindEntry(int dataKind);

// Every entry, in kind order.
const std::vector<FileKindEntry>& FileKindEntries();

// Shows the kind's multi-select open dialog starting in startFolder and returns the chosen
// paths in selection order; empty when cancelled. For the kind of aligned images chosen by
// their position file, each position file is replaced by the image of the same base name
// (FindImageWithBaseName), and one without an image is left out.
std::vector<std::string> ChooseFilesOfKind(const FileKindEntry& entry,
                                           const std::string& startFolder);
