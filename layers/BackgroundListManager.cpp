/*
 * Applies the shared background rules to one plain list of layers. The kind that decides differs:
 * IsOpenAlready goes by the kind passed in, AddExtent by the list's own and Draw by the layer's.
 */
#include "layers/BackgroundListManager.h"

#include "common/DataKinds.h"
#include "layers/FileBackgroundManager.h"
#include "layers/KivData.h"
#include "layers/ManagerHost.h"

// Popping from the back fixes the order of destruction, which clear() would leave open.
void BackgroundListManager::CloseAll() {
  while (!layers_.empty()) layers_.pop_back();
}

bool BackgroundListManager::IsOpenAlready(std::string_view path, int dataKind) {
  switch (dataKind) {
    case kDataKindReliefImages:
    case kDataKindMapViewerImages:
    case kDataKindGsiTileImages:
      return RefuseReopening(layers_, path, false);
    case kDataKindNormalisedImages:
    case kDataKindAlignedImages:
      return RefuseReopening(layers_, path, true);
    default:
      return false;
  }
}

void BackgroundListManager::Draw(Pass pass, const DocOrderEntry* entry,
                                 const MapDrawTarget& target) {
  const int geometryKind = GeometryKindOfPass(pass);
  if (entry == nullptr || entry->layer == nullptr || geometryKind == 0) return;
  KivData& layer = *entry->layer;
  // A DXF layer that gets past this in the area pass must still match the geometry kind below.
  if (pass != Pass::kAreas && layer.DataKind() == kDataKindDxfBackground) return;
  if (layer.GeometryKind() == geometryKind) DrawLayerOnto(layer, target);
}

void BackgroundListManager::AddExtent(ExtentUnion& all) const {
  switch (dataKind_) {
    case kDataKindShpBackgroundGeographic:
    case kDataKindShpBackgroundPlane:
    case kDataKindShpBackgroundUtm:
    case kDataKindDxfBackground:
      AddShownExtents(layers_, false, all);
      break;
    default:
      break;
  }
}

LayerList* BackgroundListOf(const ManagerHost& doc, int dataKind) {
  DocLayerManager* manager = doc.ManagerOfKind(dataKind);
  // dynamic_cast of a null manager gives null, so a kind without a manager falls through to
  // nullptr.
  if (auto* files = dynamic_cast<FileBackgroundManager*>(manager)) return &files->Layers();
  auto* list = dynamic_cast<BackgroundListManager*>(manager);
  return list != nullptr ? &list->Layers() : nullptr;
}
