// What the print preparation asks of the document and of each kind of data it holds.
#include "app/CKivDoc.h"
#include "app/KbnBackgroundManager.h"
#include "app/RasterImageManager.h"
#include "app/ShpBackgroundManager.h"
#include "app/UserLayerManager.h"
#include "draw/ImgNrmDraw.h"
#include "draw/KbnDraw.h"
#include "draw/KivDraw.h"
#include "layers/GenRecords.h"
#include "raster/ImgNrm.h"

// Asks each manager in turn and stops at the first refusal, so later managers may never be asked;
// with no managers the answer is true.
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
    // Layers of a user group kind are passed over here and in PrepareLabelAnchors, so they can't
    // force a bitmap.
    if (CKivDoc::IsUserGroupKind(layer->DataKind())) continue;
    KivDraw* drawer = KivDrawOf(*layer);
    // A layer without a KivDraw has no say and counts as printable.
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

bool ShpBackgroundManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  // Runs from the last layer to the first; since one refusal settles it, the direction changes
  // only which layer is asked first.
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    // Only polygon layers can refuse; other geometry passes unasked.
    if ((*it)->GeometryKind() != kKindPolygon) continue;
    KivDraw* drawer = KivDrawOf(**it);
    if (drawer != nullptr && !drawer->CanPrintOpaque(transform, rect)) return false;
  }
  return true;
}

bool KbnBackgroundManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  // While the data is not shown, no sheet is consulted, so it can't force a bitmap.
  if (!shown_) return true;
  for (const auto& sheet : kbn_.Sheets()) {
    if (!KbnDraw::CanPrintOpaque(*sheet, transform, rect, kbn_.DispSetting())) return false;
  }
  return true;
}

// Gets its answer by running the normal draw routine with a null second argument and reading the
// shared query flags afterwards.
bool RasterImageManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  RasterQueryFlags& query = RasterQuery();
  // query is a reference to shared state, so the caller's flags are copied here and put back
  // before returning, even though the method is const.
  const RasterQueryFlags before = query;
  // Starting from defaults keeps an earlier query out of this answer; without any ImgNrm layer the
  // default allOpaque is returned.
  query = RasterQueryFlags{};
  for (const auto& layer : Layers()) {
    if (auto* image = dynamic_cast<ImgNrm*>(layer.get())) {
      ImgNrmDraw::Draw(*image, nullptr, transform, rect, rect);
    }
  }
  // Must be read before the restore below, which overwrites the same object.
  const bool opaque = query.allOpaque;
  query = before;
  return opaque;
}
