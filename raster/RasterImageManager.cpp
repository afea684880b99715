#include "raster/RasterImageManager.h"

#include <new>

#include "common/Messages.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"
#include "raster/ImgNrm.h"

RasterImageManager::RasterImageManager(ManagerHost& doc, int dataKind, ImagePainting painting)
    : BackgroundListManager(dataKind), doc_(doc), painting_(std::move(painting)), dataKind_(dataKind) {}

bool RasterImageManager::Register(std::unique_ptr<KivData> layer, const std::string& path) {
  auto* image = dynamic_cast<ImgNrm*>(layer.get());
  if (image == nullptr) return false;
  if (MercatorDisplayFlag()) image->ToWebMercator();
  image->SetDataKind(dataKind_);
  Layers().push_back(std::move(layer));
  doc_.SetLastFolderOfKind(dataKind_, GetFolderPart(path));
  return true;
}

bool RasterImageManager::OpenFiles(const std::vector<std::string>& paths, int dataKind,
                                   KindOpener opener) {
  if (opener == nullptr) return false;
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = Layers().size();
  for (const std::string& path : paths) {
    try {
      if (IsOpenAlready(path, dataKind)) continue;
      OpenedLayer opened = opener(path, dataKind, OpenOptions{});
      if (opened.layer) Register(std::move(opened.layer), path);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (Layers().size() == before) return false;
  if (doc_.IsWorkFileLoading()) return true;
  doc_.SetDefaultTool();
  doc_.BackgroundChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                             ManagerHost::kChangeLayers,
                         FRECT{});
  return true;
}

void RasterImageManager::Draw(Pass pass, const DocOrderEntry* /*entry*/,
                              const MapDrawTarget& target) {
  if (pass != Pass::kRaster || !painting_.draw) return;
  for (const auto& layer : Layers()) {
    if (auto* image = dynamic_cast<ImgNrm*>(layer.get())) painting_.draw(*image, target);
  }
}

void RasterImageManager::AddExtent(ExtentUnion& all) const {
  AddShownExtents(Layers(), false, all);
}

bool RasterImageManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  return !painting_.canPrintOpaque || painting_.canPrintOpaque(Layers(), transform, rect);
}
