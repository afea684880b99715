/*
 * Opens, orders and draws the map images of one raster kind. OpenFiles hands every layer it gets
 * from the opener to Register, which checks the image type, applies the shared record and enters
 * the image in the document's raster order. Draw is later called with an entry of that order and
 * draws either its one layer or the whole list. IsDrawn gates drawing, extents and the opacity
 * query alike.
 */
#include "raster/RasterImageManager.h"

#include <algorithm>
#include <new>

#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"
#include "layers/LayerGroups.h"
#include "raster/ImgNrm.h"

namespace {

// The credits of the published map images, blanks included.
constexpr const char* kMapViewerCredit = " 電子国土 ";
constexpr const char* kGsiTileCredit = " 地理院地図 ";

}  // namespace

RasterImageManager::RasterImageManager(ManagerHost& doc, int dataKind, ImagePainting painting)
    : BackgroundListManager(dataKind), doc_(doc), painting_(std::move(painting)), dataKind_(dataKind) {}

bool RasterImageManager::HasSharedRecord(int dataKind) {
  return dataKind == kDataKindReliefImages || dataKind == kDataKindMapViewerImages ||
         dataKind == kDataKindGsiTileImages || dataKind == kDataKindKmlOverlays;
}

// Owns layer from the call on, so each early return destroys it.
bool RasterImageManager::Register(std::unique_ptr<KivData> layer, const std::string& path) {
  auto* image = dynamic_cast<Ras*>(layer.get());
  if (image == nullptr) return false;
  // Only the placed images and the overlays (rotated ones are placed by their corners) may be
  // other than axis-parallel.
  const bool placedKind = dataKind_ == kDataKindAlignedImages || dataKind_ == kDataKindKmlOverlays;
  // Outside the two placed kinds only ImgNrm passes; the next check refuses ImgNrm for the aligned
  // kind, and KML overlays pass both.
  if (!placedKind && dynamic_cast<ImgNrm*>(image) == nullptr) return false;
  if (dataKind_ == kDataKindAlignedImages && dynamic_cast<ImgNrm*>(image) != nullptr) return false;
  if (MercatorDisplayFlag()) image->ToWebMercator();
  image->SetDataKind(dataKind_);
  if (HasSharedRecord(dataKind_)) image->ApplyDispSettings(shared_);
  // Taken before the move, since layer is null afterwards and the document still needs the
  // address.
  KivData* registered = layer.get();
  Layers().push_back(std::move(layer));
  if (HasSharedRecord(dataKind_)) {
    doc_.AddRasterBackgroundKind(dataKind_);
  } else {
    doc_.AddRasterBackgroundLayer(registered);
  }
  doc_.SetLastFolderOfKind(dataKind_, GetFolderPart(path));
  return true;
}

bool RasterImageManager::IsOpenAlready(std::string_view path, int dataKind) {
  // A KML file may be opened again: its overlays are new images each time.
  if (dataKind_ == kDataKindKmlOverlays) return false;
  return BackgroundListManager::IsOpenAlready(path, dataKind);
}

// Returns whether the list grew, not whether every file opened: a path that is skipped, refused by
// Register or out of memory does not stop the batch.
bool RasterImageManager::OpenFiles(const std::vector<std::string>& paths, int dataKind,
                                   KindOpener opener) {
  if (opener == nullptr) return false;
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = Layers().size();
  // Lives outside the loop so that a zone answered with applyToFollowing serves the later files
  // too.
  OpenOptions answers;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    try {
      if (IsOpenAlready(path, dataKind)) continue;
      // Plane world files name no zone: it is asked, once for the batch when the user says so.
      if (dataKind == kDataKindImagesWithWorldFile && !answers.applyToFollowing) {
        if (!painting_.askZone || !painting_.askZone(path, i + 1 < paths.size(), answers)) continue;
      }
      OpenedLayer opened = opener(path, dataKind, answers);
      if (opened.layer) Register(std::move(opened.layer), path);
      for (auto& layer : opened.imported) Register(std::move(layer), path);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  const bool grew = Layers().size() != before;
  const bool loading = doc_.IsWorkFileLoading();
  const bool sorted = dataKind_ == kDataKindMapViewerImages || dataKind_ == kDataKindGsiTileImages;
  if (sorted) {
    // These two kinds are switched on even when no image was added, for instance when every path
    // was open already.
    if (!paths.empty() && !loading) doc_.SetBackgroundShown(dataKind_, true);
    if (grew) SortSheetImages(Layers());
  } else if (HasSharedRecord(dataKind_) && grew && !loading) {
    doc_.SetBackgroundShown(dataKind_, true);
  }
  // The sheet and tile readers refresh even when nothing was added: their area pick ends.
  if (!grew && !sorted) return false;
  // While a work file loads, the tool stays as it is and no change is announced from here.
  if (loading) return grew;
  doc_.SetDefaultTool();
  doc_.BackgroundChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                             ManagerHost::kChangeLayers,
                         FRECT{});
  return grew;
}

bool RasterImageManager::IsDrawn() const {
  return !HasSharedRecord(dataKind_) || doc_.IsBackgroundShown(dataKind_);
}

bool RasterImageManager::DrawImage(KivData& layer, const MapDrawTarget& target) {
  if (layergroups::IsGroupEntry(layer)) return false;
  // A listed ImgNrm also passes the cast to Ras, so it is tested first; otherwise it would go to
  // drawPlaced.
  if (auto* image = dynamic_cast<ImgNrm*>(&layer)) return painting_.draw && painting_.draw(*image, target);
  if (auto* placed = dynamic_cast<Ras*>(&layer)) return painting_.drawPlaced && painting_.drawPlaced(*placed, target);
  return false;
}

void RasterImageManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (pass != Pass::kRaster || !IsDrawn()) return;
  if (entry != nullptr && entry->layer != nullptr) {
    // One image of the list, wherever the order put it.
    for (const auto& layer : Layers()) {
      // The entry's pointer is only compared, not followed, so an entry whose layer is not in the
      // list draws nothing.
      if (layer.get() == entry->layer) {
        DrawImage(*layer, target);
        break;
      }
    }
    return;
  }
  bool drew = false;
  // The call stands left of || so that it runs for every image; with drew first, drawing would
  // stop after the first success.
  for (const auto& layer : Layers()) drew = DrawImage(*layer, target) || drew;
  // Published map images carry their publisher's credit; a strip drawn while the scroll
  // thumb moves has no bottom-left corner of its own.
  const char* credit = dataKind_ == kDataKindMapViewerImages ? kMapViewerCredit
                       : dataKind_ == kDataKindGsiTileImages ? kGsiTileCredit
                                                             : nullptr;
  const bool whole = target.transform.outputMode != kOutputScreen || target.update == target.client;
  if (drew && whole && credit != nullptr && painting_.drawCredit) painting_.drawCredit(target, credit);
}

void RasterImageManager::AddExtent(ExtentUnion& all) const {
  if (IsDrawn()) AddShownExtents(Layers(), false, all);
}

bool RasterImageManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  if (!IsDrawn()) return true;
  return !painting_.canPrintOpaque || painting_.canPrintOpaque(Layers(), transform, rect);
}

std::vector<FRECT> RasterImageManager::ApplySharedSetting(const ImageDispSetting& setting) {
  std::vector<FRECT> changed;
  if (setting == shared_) return changed;
  for (const auto& layer : Layers()) {
    if (auto* image = dynamic_cast<Ras*>(layer.get())) {
      image->ApplyDispSettings(setting);
      changed.push_back(image->Extent());
    }
  }
  // Kept for Register, which gives it to images opened later, and for the equality test above.
  shared_ = setting;
  return changed;
}

void RasterImageManager::SortSheetImages(LayerList& images) {
  auto level = [](const KivData& layer) {
    const auto* image = dynamic_cast<const Ras*>(&layer);
    return image != nullptr ? image->Level() : 0;
  };
  // List order is drawing order, so higher levels end up on top. As (level, ymin, xmin), the
  // images (2, 35, 139), (1, 35, 139), (1, 36, 138) become (1, 36, 138), (1, 35, 139), (2, 35,
  // 139); images equal in all three keep their order.
  std::stable_sort(images.begin(), images.end(), [&](const auto& a, const auto& b) {
    if (level(*a) != level(*b)) return level(*a) < level(*b);
    if (a->Extent().ymin != b->Extent().ymin) return a->Extent().ymin > b->Extent().ymin;
    return a->Extent().xmin < b->Extent().xmin;
  });
}
