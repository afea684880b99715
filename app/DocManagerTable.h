// The kinds of data the document holds, one row each: the data kinds whose files, layers
// and drawing-order entries the row's manager answers for, where that data stands, and how
// the manager is made. The document makes one manager per row when it is made and asks them
// in row order, so the rows also order the closing, the questions before the program closes
// and the passes over all managers. The user layers are the first row.
//
// A background kind whose own manager is not built yet keeps its layers in a plain list
// (BackgroundListManager); its own manager's maker takes that place in the row when it is
// built. Beside this table, FileKindDispatch gives each kind opened by a file dialog its
// dialog and opener.
#pragma once

#include <memory>
#include <vector>

#include "app/DocLayerManager.h"

class CKivApp;
class CKivDoc;

struct DocManagerRow {
  DocLayerManager::Role role;
  std::vector<int> dataKinds;  // a kind belongs to the first row that lists it
  std::unique_ptr<DocLayerManager> (*make)(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
};

// Every row, in the document's order.
const std::vector<DocManagerRow>& DocManagerRows();

// The index of the row that answers for dataKind; -1 when none does.
int FindDocManagerRow(int dataKind);
