// The document's backgrounds of the national vector data and their closing: the sheets of
// fundamental geospatial data and their display settings, the lines of the close list and
// the closing of chosen files or of a whole kind.
#include <algorithm>

#include "layers/BackgroundListManager.h"
#include "app/CBakAdminDlg.h"
#include "app/CKivDoc.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/ui/CBakVecOpenMenuDlg.h"
#include "common/DataKinds.h"
#include "layers/KivData.h"
#include "raster/ElevationManager.h"

namespace {

// The kinds whose close list shows the layers of a plain list, newest first.
bool IsListedNewestFirst(int dataKind) {
  switch (dataKind) {
    case kDataKindShpBackgroundGeographic:
    case kDataKindShpBackgroundPlane:
    case kDataKindShpBackgroundUtm:
    case kDataKindDxfBackground:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Elevation kinds are judged by their own DEM layer, because the manager behind them may hold
// meshes of another kind. Every other kind counts as open as long as its manager exists and is not
// closed.
bool CKivDoc::IsBackgroundKindOpen(int dataKind) const {
  if (IsElevationDataKind(dataKind)) {
    const ElevationManager* elevation = Elevation();
    const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
    return dem != nullptr && !dem->IsEmpty();
  }
  const DocLayerManager* manager = ManagerOfKind(dataKind);
  return manager != nullptr && !manager->IsClosed();
}

// Appends to list without clearing it. Each line pairs a shown name with the address of the sheet,
// mesh or layer. CloseBackgroundLayers takes these addresses back as its items, so they are useful
// only while the layer stays open and only together with the same dataKind.
void CKivDoc::FillBackgroundList(int dataKind, std::vector<BackgroundListLine>& list) const {
  if (IsFgdDataKind(dataKind)) {
    if (const KbnBackgroundManager* kbn = GetKbn(dataKind)) {
      for (const auto& [name, sheet] : kbn->Background().SheetList()) list.push_back({name, sheet});
    }
    return;
  }
  if (IsElevationDataKind(dataKind)) {
    const ElevationManager* elevation = Elevation();
    if (const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr) {
      // The line borrows the mesh pointer; the DEM layer keeps the ownership.
      for (const auto& mesh : dem->Meshes()) list.push_back({mesh->DisplayName(), mesh.get()});
    }
    return;
  }
  if (!IsListedNewestFirst(dataKind)) return;
  const LayerList* layers = BackgroundListOf(*this, dataKind);
  if (layers == nullptr) return;
  for (auto it = layers->rbegin(); it != layers->rend(); ++it) list.push_back({(*it)->DisplayName(), it->get()});
}

// The items arrive as untyped addresses and are cast back by dataKind alone. The casts check
// nothing, so dataKind must be the one the items were listed under.
void CKivDoc::CloseBackgroundLayers(int dataKind, const std::vector<const void*>& items) {
  if (items.empty()) return;
  if (IsFgdDataKind(dataKind)) {
    KbnBackgroundManager* kbn = GetKbn(dataKind);
    if (kbn == nullptr) return;
    std::vector<const KbnData*> sheets;
    for (const void* item : items) sheets.push_back(static_cast<const KbnData*>(item));
    kbn->CloseSheets(sheets);
    return;
  }
  if (IsElevationDataKind(dataKind)) {
    ElevationManager* elevation = Elevation();
    if (elevation == nullptr) return;
    std::vector<const GsiDemMesh*> meshes;
    for (const void* item : items) meshes.push_back(static_cast<const GsiDemMesh*>(item));
    elevation->CloseMeshes(dataKind, meshes);
    return;
  }
  if (!IsListedNewestFirst(dataKind)) return;
  LayerList* layers = BackgroundListOf(*this, dataKind);
  if (layers == nullptr) return;
  // Compares addresses only and never reads through an item, so an address that is not in the list
  // simply matches nothing.
  const auto chosen = [&items](const KivData* layer) {
    return std::find(items.begin(), items.end(), static_cast<const void*>(layer)) != items.end();
  };
  // The drawing order holds plain pointers to the layers. Its entries go first, while the layers
  // still exist; left in place they would point at destroyed layers.
  std::vector<DocOrderEntry>& order = VectorOrder();
  order.erase(std::remove_if(order.begin(), order.end(), [&](const DocOrderEntry& e) { return chosen(e.layer); }),
              order.end());
  const std::size_t before = layers->size();
  layers->erase(std::remove_if(layers->begin(), layers->end(), [&](const auto& l) { return chosen(l.get()); }),
                layers->end());
  // An unchanged size means nothing was closed, so no redraw is asked for. With five layers and
  // two chosen the size falls from 5 to 3 and the views are told.
  if (layers->size() == before) return;
  SetLayerImageStale();
  emit DocumentChanged(kChangeLayers | kChangeExtent, FRECT{});
}

void CKivDoc::CloseBackgroundKind(int dataKind) {
  // One manager holds every elevation kind: only this kind's meshes go.
  if (IsElevationDataKind(dataKind)) {
    ElevationManager* elevation = Elevation();
    const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
    if (dem == nullptr || dem->IsEmpty()) return;
    // The pointers are gathered in a vector of their own, so that the loop over the meshes has
    // ended before CloseMeshes changes them.
    std::vector<const GsiDemMesh*> meshes;
    for (const auto& mesh : dem->Meshes()) meshes.push_back(mesh.get());
    elevation->CloseMeshes(dataKind, meshes);
    return;
  }
  DocLayerManager* manager = ManagerOfKind(dataKind);
  // A kind that is already closed ends here and causes no redraw.
  if (manager == nullptr || manager->IsClosed()) return;
  manager->CloseAll();
  SetLayerImageStale();
  emit DocumentChanged(kChangeLayers | kChangeExtent, FRECT{});
}

// Returns 0 when dataKind is no FGD kind or has no manager.
int CKivDoc::OpenFgdFiles(const std::vector<std::string>& paths, int dataKind) {
  KbnBackgroundManager* manager = GetKbn(dataKind);
  return manager != nullptr ? manager->OpenFgdFiles(paths) : 0;
}

KbnBackgroundManager* CKivDoc::GetKbn(int dataKind) const {
  if (!IsFgdDataKind(dataKind)) return nullptr;
  // The cast yields null if the manager is missing or of another type, so callers need just one
  // null test.
  return dynamic_cast<KbnBackgroundManager*>(ManagerOfKind(dataKind));
}

const KbnDispSetting* CKivDoc::GetKbnDispSetting(int dataKind) const {
  const KbnBackgroundManager* manager = GetKbn(dataKind);
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

void CKivDoc::SetKbnDispSetting(const KbnDispSetting& record, int dataKind) {
  if (KbnBackgroundManager* manager = GetKbn(dataKind)) manager->SetDispSetting(record);
}
