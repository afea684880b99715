#include "raster/ElevationManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"

namespace {

constexpr int kFirstKind = kDataKindFirstElevation;
// Values at or below this are water.
constexpr double kWaterMetres = -999.0;

// The order in which the sources answer the elevation at a point: the finest first.
constexpr int kElevationOrder[] = {44, 39, 40, 35, 36, 41, 37, 46, 45, 42, 38, 43};
// The kinds whose elevations the pane shows with one decimal.
bool ShowsDecimal(int dataKind) { return dataKind == 44 || dataKind == 39 || dataKind == 40 || dataKind == 35; }

struct Spacing {
  int dataKind;
  double metres;  // 0: the overlapping mesh's own cell size
};
constexpr Spacing kSpacingOrder[] = {{44, 0.5}, {39, 2}, {40, 5}, {35, 5}, {36, 10}, {41, 50}, {37, 50},
                                     {45, 30}, {46, 0}, {42, 250}, {38, 250}, {43, 1000}};

}  // namespace

ElevationManager::ElevationManager(ManagerHost& doc, DemPainting painting)
    : doc_(doc), painting_(std::move(painting)) {
  for (int i = 0; i < kDemKindCount; ++i) {
    const int dataKind = kFirstKind + i;
    auto dem = std::make_unique<GsiDem>(DataKindToDemKind(dataKind));
    dem->SetWebMercator(MercatorDisplayFlag());
    dem->SetProgressMaker(painting_.progress);
    dems_[static_cast<std::size_t>(i)] = std::move(dem);
  }
}

int ElevationManager::KindIndex(int dataKind) const {
  if (dataKind < kFirstKind || dataKind >= kFirstKind + kDemKindCount) return -1;
  return dataKind - kFirstKind;
}

GsiDem* ElevationManager::GetDemLayer(int dataKind) const {
  const int i = KindIndex(dataKind);
  return i < 0 ? nullptr : dems_[static_cast<std::size_t>(i)].get();
}

bool ElevationManager::IsOpened(int dataKind) const {
  const int i = KindIndex(dataKind);
  return i >= 0 && opened_[static_cast<std::size_t>(i)];
}

bool ElevationManager::IsClosed() const {
  return std::all_of(dems_.begin(), dems_.end(), [](const auto& d) { return d->IsEmpty(); });
}

void ElevationManager::NoteOpened(int dataKind) {
  const int i = KindIndex(dataKind);
  if (i < 0) return;
  opened_[static_cast<std::size_t>(i)] = true;
  if (std::find(order_.begin(), order_.end(), dataKind) == order_.end()) order_.push_back(dataKind);
}

void ElevationManager::NoteClosed(int dataKind) {
  const GsiDem* dem = GetDemLayer(dataKind);
  if (dem != nullptr && dem->IsEmpty()) std::erase(order_, dataKind);
}

void ElevationManager::Refresh(bool wasEmpty) {
  if (doc_.IsWorkFileLoading()) return;
  doc_.SetDefaultTool();
  doc_.BackgroundChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                             ManagerHost::kChangeLayers,
                         FRECT{});
}

bool ElevationManager::OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener /*opener*/) {
  if (dataKind == kDataKindVle) return OpenVleFiles(paths) > 0;
  return OpenElevationFiles(paths, dataKind) > 0;
}

void ElevationManager::FollowDisplayForm() {
  for (auto& dem : dems_) {
    if (dem->IsEmpty()) dem->SetWebMercator(MercatorDisplayFlag());
  }
}

int ElevationManager::OpenElevationFiles(const std::vector<std::string>& paths, int dataKind) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || paths.empty()) return 0;
  FollowDisplayForm();
  const bool wasEmpty = doc_.IsEmpty();
  int added = 0;
  try {
    added = dem->LoadFiles(paths, doc_.IsWorkFileLoading());
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, paths.front());
  }
  if (added == 0) return 0;
  NoteOpened(dataKind);
  // The area opener of the mesh kinds remembers its folder itself.
  if (dataKind == kDataKindAster || dataKind == kDataKindGeoTiffElevation) {
    doc_.SetLastFolderOfKind(dataKind, GetFolderPart(paths.front()));
  }
  Refresh(wasEmpty);
  return added;
}

int ElevationManager::OpenVleFiles(const std::vector<std::string>& paths) {
  FollowDisplayForm();
  const bool wasEmpty = doc_.IsEmpty();
  int added = 0;
  for (const std::string& path : paths) {
    int demKind = 0;
    const ResultCode code = ReadVleKind(path, demKind);
    if (code != kResultSuccess) {
      ShowFileError(code, path);
      continue;
    }
    if (demKind == kDemKindAster || demKind == kDemKindGeoTiff) continue;
    const int dataKind = DemKindToDataKind(demKind);
    GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr) continue;
    int read = 0;
    try {
      read = dem->LoadVle(path, doc_.IsWorkFileLoading());
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
    if (read == 0) continue;
    NoteOpened(dataKind);
    doc_.SetLastFolderOfKind(kDataKindVle, GetFolderPart(path));
    added += read;
  }
  if (added > 0) Refresh(wasEmpty);
  return added;
}

ResultCode ElevationManager::SaveElevationAsVle(int dataKind, const std::string& path) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || dataKind > kDataKindFirstElevation + 9) return kResultBadFormat;
  const ResultCode code = dem->SaveVle(path);
  if (code == kResultSuccess) doc_.SetLastFolderOfKind(kDataKindVle, GetFolderPart(path));
  return code;
}

void ElevationManager::CloseAll() {
  for (const auto& dem : dems_) dem->RemoveAll(nullptr);
  order_.clear();
}

void ElevationManager::CloseMeshes(int dataKind, const std::vector<const GsiDemMesh*>& meshes) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || meshes.empty()) return;
  dem->RemoveMeshes(meshes);
  NoteClosed(dataKind);
  doc_.BackgroundChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent, FRECT{});
}

int ElevationManager::CloseMeshesInRect(int dataKind, const FRECT& rect) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr) return 0;
  const int removed = dem->RemoveMeshesInRect(rect);
  if (removed == 0) return 0;
  NoteClosed(dataKind);
  doc_.BackgroundChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent, FRECT{});
  return removed;
}

void ElevationManager::Draw(Pass pass, const DocOrderEntry* /*entry*/, const MapDrawTarget& target) {
  if (pass != Pass::kRaster || !painting_.draw) return;
  for (int dataKind : order_) {
    GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr || !doc_.IsBackgroundShown(dataKind)) continue;
    painting_.draw(*dem, &target.dc, target.transform, target.update);
  }
}

void ElevationManager::AddExtent(ExtentUnion& all) const {
  for (int dataKind : order_) {
    const GsiDem* dem = GetDemLayer(dataKind);
    if (dem != nullptr && !dem->IsEmpty() && doc_.IsBackgroundShown(dataKind)) all.Add(dem->Extent());
  }
}

bool ElevationManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  if (!painting_.draw) return true;
  for (int dataKind : order_) {
    GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr || !doc_.IsBackgroundShown(dataKind)) continue;
    if (painting_.draw(*dem, nullptr, transform, rect)) return false;
  }
  return true;
}

bool ElevationManager::GetElevationAt(const FPOINT& point, double& metres, int* source) const {
  for (int dataKind : kElevationOrder) {
    const GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr || dem->IsEmpty()) continue;
    if (dem->GetElevation(point, metres)) {
      if (source != nullptr) *source = dataKind;
      return true;
    }
  }
  return false;
}

std::string ElevationManager::FormatElevationPane(const FPOINT& point) const {
  double metres = 0.0;
  int source = 0;
  if (!GetElevationAt(point, metres, &source)) return "標高";
  if (metres <= kWaterMetres) return "水部";
  char text[64];
  std::snprintf(text, sizeof text, ShowsDecimal(source) ? " H: %.1f m" : " H: %.0f m", metres);
  return text;
}

double ElevationManager::GetProfileSpacing(const FRECT& rect) const {
  for (const Spacing& s : kSpacingOrder) {
    const GsiDem* dem = GetDemLayer(s.dataKind);
    if (dem == nullptr || dem->IsEmpty()) continue;
    double cell = 0.0;
    if (dem->CoversRect(rect, cell)) return s.metres != 0.0 ? s.metres : cell;
  }
  return 0.0;
}
