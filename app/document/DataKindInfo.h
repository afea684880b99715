// DataKindInfo: one row per data kind, holding what the program knows of the kind: its
// display name, the text of its row in the display-items panel, the manager that answers
// for it, and the file dialog and opener of kinds opened by choosing files. Every table of
// kinds is made from these rows: the names (GetDataKindName), the panel's kind rows
// (LayerTreeModel), the document's manager table (DocManagerTable.h) and the file dialogs
// (FileKindDispatch.h). A new kind is one row here, its manager and its reader.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "layers/DocLayerManager.h"

class CKivApp;
struct DocManagerRow;

// Makes the manager of a row of the manager table for doc (app: none in tests without one).
using ManagerMaker = std::unique_ptr<DocLayerManager> (*)(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);

struct DataKindInfo {
  int dataKind = 0;
  const char* name = nullptr;       // display name; nullptr: the kind has none
  const char* panelText = nullptr;  // its row in the display-items panel; nullptr: none
  // The kind's manager: the kinds of one place share one manager, made by make; the places
  // order the managers (drawing, closing, the questions before the program closes).
  // -1: no manager holds the kind's data in this build.
  int managerPlace = -1;
  DocLayerManager::Role role = DocLayerManager::Role::kUserLayers;
  ManagerMaker make = nullptr;
  // The kind's file dialog (filter nullptr: the kind is not opened by choosing files) and
  // its opener (nullptr while the kind's reader is not part of the program).
  const char* filter = nullptr;
  const char* dialogTitle = nullptr;
  CKivDoc::LastFolder folder = CKivDoc::kFolderGen;
  KindOpener opener = nullptr;
};

// Every row, in kind order.
const std::vector<DataKindInfo>& DataKindInfos();

// The row of dataKind; nullptr for values that are no kind.
const DataKindInfo* FindDataKindInfo(int dataKind);

// The display name of a kind ("DXFファイル" for 19); empty for kinds without one and for
// values that are no kind. The layer panel names the tile kinds itself.
std::string GetDataKindName(int dataKind);
