/*
 * Finds the display record behind a data kind and stores changes to it. Image kinds with a shared
 * record are reached through their manager, tile kinds through their layer. When a store changes
 * something, the raster image is marked stale before the change signal goes out, so that a
 * listener redrawing at once finds the mark set.
 */
#include "app/document/RasterImageSettings.h"

#include <QApplication>

#include "app/document/CKivDoc.h"
#include "common/DataKinds.h"
#include "raster/RasterImageManager.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"

namespace {

RasterImageManager* SharedRecordManager(const CKivDoc& doc, int dataKind) {
  if (!RasterImageManager::HasSharedRecord(dataKind)) return nullptr;
  return dynamic_cast<RasterImageManager*>(doc.ManagerOfKind(dataKind));
}

}  // namespace

const ImageDispSetting* GetImageDispSetting(const CKivDoc& doc, int dataKind) {
  if (const RasterImageManager* images = SharedRecordManager(doc, dataKind)) return &images->SharedSetting();
  if (IsTileDataKind(dataKind)) {
    if (const TileLayer* layer = doc.TileLayers().LayerOfKind(dataKind)) return &layer->display;
  }
  return nullptr;
}

bool ApplyImageDispSetting(CKivDoc& doc, const ImageDispSetting& record, int dataKind) {
  if (IsTileDataKind(dataKind)) {
    TileLayer* layer = doc.TileLayers().LayerOfKind(dataKind);
    // A tile kind without a layer still counts as handled, so the caller does not go on to treat
    // it as an image with its own record.
    if (layer == nullptr || !layer->ApplyDisplaySetting(record)) return true;
    doc.SetRasterImageStale();
    emit doc.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
    return true;
  }
  RasterImageManager* images = SharedRecordManager(doc, dataKind);
  if (images == nullptr) return false;
  const std::vector<FRECT> changed = images->ApplySharedSetting(record);
  if (changed.empty()) return true;
  doc.SetRasterImageStale();
  // Each changed area gets its own signal, whereas a tile layer sends a single one with an empty
  // rectangle.
  for (const FRECT& area : changed) emit doc.DocumentChanged(CKivDoc::kChangeLayers, area);
  return true;
}
