/*
 * The table built here ties data kinds to the managers that hold them. Its rows pair a role and a
 * list of kinds with a maker function; the makers share one signature so that a row can store a
 * plain function pointer, and each ignores the arguments its manager does not take. Lookup runs
 * from a kind to the index of its row.
 */
#include "app/DocManagerTable.h"

#include <algorithm>

#include "app/BackgroundListManager.h"
#include "app/KbnBackgroundManager.h"
#include "app/RasterImageManager.h"
#include "app/ShpBackgroundManager.h"
#include "app/TileLayerManager.h"
#include "app/UserLayerManager.h"
#include "common/DataKinds.h"

namespace {

using Role = DocLayerManager::Role;

// The row is ignored: this manager is told none of its kinds, so adding one to the row changes the
// lookup but not how the manager is made.
std::unique_ptr<DocLayerManager> MakeUserLayers(CKivDoc& doc, CKivApp* app,
                                                const DocManagerRow& /*row*/) {
  return std::make_unique<UserLayerManager>(doc, app);
}

// Three rows use this maker, and the kind passed on is what tells their managers apart.
std::unique_ptr<DocLayerManager> MakeShapefileBackgrounds(CKivDoc& doc, CKivApp* app,
                                                          const DocManagerRow& row) {
  return std::make_unique<ShpBackgroundManager>(doc, app, row.dataKinds.front());
}

std::unique_ptr<DocLayerManager> MakeFgdBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& row) {
  return std::make_unique<KbnBackgroundManager>(doc, app, row.dataKinds.front());
}

// front() needs a non-empty list, so a row must name at least one kind. Order inside the row
// counts too: the row of aligned images lists four kinds, but its manager is given only
// kDataKindAlignedImages, the first.
std::unique_ptr<DocLayerManager> MakeBackgroundList(CKivDoc& /*doc*/, CKivApp* /*app*/,
                                                    const DocManagerRow& row) {
  return std::make_unique<BackgroundListManager>(row.dataKinds.front());
}

std::unique_ptr<DocLayerManager> MakeRasterImages(CKivDoc& doc, CKivApp* /*app*/,
                                                  const DocManagerRow& row) {
  return std::make_unique<RasterImageManager>(doc, row.dataKinds.front());
}

// One manager serves all the tile kinds of its row, so no single kind is passed.
std::unique_ptr<DocLayerManager> MakeTileLayers(CKivDoc& doc, CKivApp* /*app*/,
                                                const DocManagerRow& /*row*/) {
  return std::make_unique<TileLayerManager>(doc);
}

// The raster tile kinds: the four single services and the blocks of slots.
std::vector<int> TileLayerKinds() {
  std::vector<int> kinds = {kDataKindMap500k, kDataKindOsm, kDataKindJinsoku, kDataKindTokyo5000};
  // Both ends are included, so a kind numbered between the two constants joins the tile row
  // without a change here.
  for (int k = kDataKindFirstGsiTile; k <= kDataKindLast; ++k) kinds.push_back(k);
  return kinds;
}

// Filled during static initialisation, so the static initialiser of another source file must not
// rely on it being ready.
const std::vector<DocManagerRow> kRows = {
    // Everything that becomes a user layer: the system's own files, the imports, groups.
    {Role::kUserLayers,
     {kDataKindVltOld, kDataKindVlt, kDataKindGen, kDataKindShpGeographic, kDataKindShpPlane,
      kDataKindShpUtm, kDataKindGenEx, kDataKindDxfImport, kDataKindStatistics, kDataKindGeoJson,
      kDataKindKml, kDataKindKmz, kDataKindGpx, kDataKindMapXml, kDataKindCsvGeographic,
      kDataKindCsvPlane, kDataKindUserGroup},
     MakeUserLayers},
    {Role::kVectorBackground, {kDataKindDxfBackground}, MakeBackgroundList},
    {Role::kVectorBackground, {kDataKindDigitalMap2500}, MakeBackgroundList},
    {Role::kVectorBackground, {kDataKindDigitalMap25000}, MakeBackgroundList},
    {Role::kVectorBackground, {kDataKindShpBackgroundGeographic}, MakeShapefileBackgrounds},
    {Role::kVectorBackground, {kDataKindShpBackgroundPlane}, MakeShapefileBackgrounds},
    {Role::kVectorBackground, {kDataKindShpBackgroundUtm}, MakeShapefileBackgrounds},
    // The fundamental geospatial data: basic items, level 2500, level 25000.
    {Role::kVectorBackground, {kDataKindKbnBasic}, MakeFgdBackground},
    {Role::kVectorBackground, {kDataKindKbn2500}, MakeFgdBackground},
    {Role::kVectorBackground, {kDataKindKbn25000}, MakeFgdBackground},
    {Role::kRaster, {kDataKindMapViewerImages}, MakeBackgroundList},
    {Role::kRaster, {kDataKindGsiTileImages}, MakeBackgroundList},
    {Role::kRaster, {kDataKindReliefImages}, MakeBackgroundList},
    {Role::kRaster, {kDataKindNormalisedImages}, MakeRasterImages},
    // The web map tile layers lie over the map images and under the aligned images.
    {Role::kRaster, TileLayerKinds(), MakeTileLayers},
    // Images placed by a position file, by scale or by a world file all open as kind 51.
    {Role::kRaster,
     {kDataKindAlignedImages, kDataKindImagesByPositionFile, kDataKindImagesByScale,
      kDataKindImagesWithWorldFile},
     MakeBackgroundList},
    {Role::kRaster, {kDataKindKmlOverlays}, MakeBackgroundList},
};

}  // namespace

const std::vector<DocManagerRow>& DocManagerRows() { return kRows; }

// The first match wins: kDataKindKmz, in the user-layer row, gives 0 and kDataKindDxfBackground
// gives 1. The index follows row order, so inserting a row shifts those after it. Check for -1
// before indexing with the result.
int FindDocManagerRow(int dataKind) {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const std::vector<int>& kinds = kRows[i].dataKinds;
    if (std::find(kinds.begin(), kinds.end(), dataKind) != kinds.end()) return static_cast<int>(i);
  }
  return -1;
}
