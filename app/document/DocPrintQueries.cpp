// What the print preparation asks of the document and of each kind of data it holds.
#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"

bool CKivDoc::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  // The kinds answer in the order of the manager table: rasters, shaded relief, fundamental
  // data, shapefiles, user layers; the first that needs a bitmap decides.
  for (const auto& manager : managers_) {
    if (!manager->CanPrintOpaque(transform, rect)) return false;
  }
  return true;
}

void CKivDoc::PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) {
  for (const auto& manager : managers_) manager->PrepareLabelAnchors(transform, rect);
}

bool UserLayerManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  for (const auto& layer : layers_) {
    if (CKivDoc::IsUserGroupKind(layer->DataKind())) continue;
    KivDraw* drawer = KivDrawOf(*layer);
    if (drawer != nullptr && !drawer->CanPrintOpaque(transform, rect)) return false;
  }
  return true;
}

void UserLayerManager::PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) {
  for (const auto& layer : layers_) {
    if (CKivDoc::IsUserGroupKind(layer->DataKind())) continue;
    if (KivDraw* drawer = KivDrawOf(*layer)) drawer->PrepareLabelPositions(transform, rect);
  }
}
