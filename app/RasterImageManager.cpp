/*
 * Opens map images of one raster kind, keeps them in the inherited layer list, and draws and
 * measures them from there. OpenFiles passes each path to the opener and hands the result to
 * Register, which prepares the image and appends it. The document is told once after the whole
 * batch.
 */
#include "app/RasterImageManager.h"

#include <new>

#include "app/CKivDoc.h"
#include "app/FileKindDispatch.h"
#include "common/Messages.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "draw/ImgNrmDraw.h"
#include "layers/ExtentUnion.h"
#include "raster/ImgNrm.h"

RasterImageManager::RasterImageManager(CKivDoc& doc, int dataKind)
    : BackgroundListManager(dataKind), doc_(doc), dataKind_(dataKind) {}

bool RasterImageManager::Register(std::unique_ptr<KivData> layer, const std::string& path) {
  auto* image = dynamic_cast<ImgNrm*>(layer.get());
  if (image == nullptr) return false;
  // The conversion comes before the image joins the list, so drawing and extents find it in the
  // map's current projection.
  if (MercatorDisplayFlag()) image->ToWebMercator();
  image->SetDataKind(dataKind_);
  Layers().push_back(std::move(layer));
  if (const FileKindEntry* entry = FindFileKindEntry(dataKind_)) {
    doc_.SetLastFolder(entry->folder, GetFolderPart(path));
  }
  return true;
}

bool RasterImageManager::OpenFiles(const std::vector<std::string>& paths, int dataKind,
                                   KindOpener opener) {
  if (opener == nullptr) return false;
  // Read before the loop, because the first opened image would make the document count as filled
  // and the zoom to extent would be lost.
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = Layers().size();
  for (const std::string& path : paths) {
    try {
      if (IsOpenAlready(path, dataKind)) continue;
      OpenedLayer opened = opener(path, dataKind);
      if (opened.layer) Register(std::move(opened.layer), path);
    } catch (const std::bad_alloc&) {
      // Running out of memory ends this file only; the loop goes on with the next path.
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (Layers().size() == before) return false;
  // During a work-file load the tool, the stale mark and the change signal are all left out.
  if (doc_.IsWorkFileLoading()) return true;
  doc_.SetDefaultTool();
  doc_.SetRasterImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeExtent |
                                (wasEmpty ? CKivDoc::kChangeZoomToExtent : 0u) |
                                CKivDoc::kChangeLayers,
                            FRECT{});
  return true;
}

void RasterImageManager::Draw(Pass pass, const DocOrderEntry* /*entry*/,
                              const MapDrawTarget& target) {
  if (pass != Pass::kRaster) return;
  for (const auto& layer : Layers()) {
    if (auto* image = dynamic_cast<ImgNrm*>(layer.get())) {
      ImgNrmDraw::Draw(*image, &target.dc, target.transform, target.update, target.client);
    }
  }
}

void RasterImageManager::AddExtent(ExtentUnion& all) const {
  AddShownExtents(Layers(), false, all);
}
