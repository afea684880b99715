// The kinds of data the document holds, one row each: the data kinds whose files, layers
// and drawing-order entries the row's manager answers for, where that data stands, and how
// the manager is made. The document makes one manager per row when it is made and asks them
// in row order, so the rows also order the closing, the questions before the program closes
// and the passes over all managers. The user layers are the first row.
//
// The rows are made from the kinds' rows (DataKindInfo.h): one row per manager place. A
// background kind whose own manager is not built yet keeps its layers in a plain list
// (BackgroundListManager); its own manager's maker takes that place when it is built.
#pragma once

#include <memory>
#include <vector>

#include "layers/DocLayerManager.h"

class CKivApp;
class CKivDoc;

struct DocManagerRow {
  DocLayerManager::Role role;
  std::vector<int> dataKinds;  // in kind order; a kind belongs to the first row that lists it
  std::unique_ptr<DocLayerManager> (*make)(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
};

// The makers of the managers, named by the kinds' rows. A maker gives its manager what
// the application draws and asks with.
std::unique_ptr<DocLayerManager> MakeUserLayers(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeShapefileBackgrounds(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeDxfBackgrounds(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeDmBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeFgdBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeSalBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeKkdBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeBackgroundList(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeRasterImages(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeElevationBackgrounds(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);
std::unique_ptr<DocLayerManager> MakeTileLayers(CKivDoc& doc, CKivApp* app, const DocManagerRow& row);

// The opener of the elevation kinds' file dialogs: the elevation manager reads the chosen
// files itself, so this one is never called and opens nothing.
OpenedLayer ReadByElevationManager(const std::string& path, int dataKind, const OpenOptions& options);

// Every row, in the document's order.
const std::vector<DocManagerRow>& DocManagerRows();

// The index of the row that answers for dataKind; -1 when none does.
int FindDocManagerRow(int dataKind);
