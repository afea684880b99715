// The document's raster drawing order: one list mixing the kinds that stand for a whole
// background (elevation, published images, KML overlays, tiles) with the images of kinds 50
// and 51 and their groups. Openers join it, closing leaves it, the panel reorders it, the
// composition and the work file walk it.
//
// The order holds plain pointers to images its managers own. Every walk goes through
// RasterOrderEntries, which keeps only entries whose kind or image is still held, so that an
// image deleted by a path that forgot its entry is never reached; and every change of the
// managers' lists brings the stored order in line again (SyncRasterOrder).
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/CKivDoc.h"
#include "app/DocManagerTable.h"
#include "common/DataKinds.h"
#include "layers/BackgroundListManager.h"
#include "layers/LayerGroups.h"
#include "raster/ElevationManager.h"
#include "raster/RasterImageManager.h"
#include "tiles/TileLayerManager.h"

namespace {

bool SameEntry(const DocOrderEntry& a, const DocOrderEntry& b) {
  return a.layer == b.layer && (a.layer != nullptr || a.kind == b.kind);
}

// An entry as the arranging compares it: its layer, or its kind for a kind entry.
using OrderKey = std::pair<const KivData*, int>;
OrderKey KeyOf(const DocOrderEntry& e) { return {e.layer, e.layer == nullptr ? e.kind : 0}; }

bool Contains(const std::vector<int>& kinds, int kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

std::vector<DocOrderEntry> CKivDoc::LiveRasterEntries() const {
  std::vector<DocOrderEntry> live;
  const std::vector<DocManagerRow>& rows = DocManagerRows();
  for (std::size_t i = 0; i < managers_.size() && i < rows.size(); ++i) {
    if (rows[i].role != DocLayerManager::Role::kRaster) continue;
    const DocLayerManager* manager = managers_[i].get();
    if (const auto* images = dynamic_cast<const RasterImageManager*>(manager)) {
      const int kind = images->DataKind();
      if (RasterImageManager::HasSharedRecord(kind)) {
        if (!images->Layers().empty()) live.push_back(DocOrderEntry{kind, nullptr});
      } else {
        for (const auto& layer : images->Layers()) live.push_back(DocOrderEntry{0, layer.get()});
      }
    } else if (const auto* tiles = dynamic_cast<const TileLayerManager*>(manager)) {
      for (const int kind : tiles->Order()) live.push_back(DocOrderEntry{kind, nullptr});
    } else if (const auto* elevation = dynamic_cast<const ElevationManager*>(manager)) {
      for (const int kind : elevation->Order()) live.push_back(DocOrderEntry{kind, nullptr});
    }
  }
  return live;
}

std::vector<DocOrderEntry> CKivDoc::RasterOrderEntries() const {
  const std::vector<DocOrderEntry> live = LiveRasterEntries();
  std::set<OrderKey> held;
  for (const DocOrderEntry& l : live) held.insert(KeyOf(l));
  std::set<OrderKey> taken;
  std::vector<DocOrderEntry> entries;
  for (const DocOrderEntry& e : rasterOrder_) {
    const OrderKey key = KeyOf(e);
    if (held.count(key) == 0 || !taken.insert(key).second) continue;
    entries.push_back(e);
  }
  // What a list holds that the order does not name goes on top, in the order of the
  // managers (a layer pushed into its list by hand).
  for (const DocOrderEntry& l : live) {
    if (taken.insert(KeyOf(l)).second) entries.push_back(l);
  }
  return entries;
}

DocLayerManager* CKivDoc::RasterManagerOf(const DocOrderEntry& entry) const {
  // The tile manager holds every tile kind, the photo-period tiles among them.
  if (entry.layer == nullptr && IsTileDataKind(entry.kind)) return &TileLayers();
  return ManagerOfKind(entry.DataKind());
}

void CKivDoc::SyncRasterOrder() { rasterOrder_ = RasterOrderEntries(); }

std::vector<DocOrderEntry>& CKivDoc::RasterOrder() {
  SyncRasterOrder();
  return rasterOrder_;
}

void CKivDoc::AddRasterBackgroundKind(int dataKind) {
  SyncRasterOrder();
  const DocOrderEntry entry{dataKind, nullptr};
  if (std::none_of(rasterOrder_.begin(), rasterOrder_.end(), [&entry](const DocOrderEntry& e) { return SameEntry(e, entry); })) {
    rasterOrder_.push_back(entry);
  }
}

void CKivDoc::AddRasterBackgroundLayer(KivData* layer) {
  if (layer == nullptr) return;
  SyncRasterOrder();
  // A new image goes on top, also when the order already named it among the others.
  std::erase_if(rasterOrder_, [layer](const DocOrderEntry& e) { return e.layer == layer; });
  rasterOrder_.push_back(DocOrderEntry{0, layer});
}

void CKivDoc::RemoveRasterBackground(const DocOrderEntry& entry) {
  if (entry.layer != nullptr) {
    // An image leaves its group first; a group left empty goes from its list and the order.
    KivData* emptied = layergroups::LeaveGroup(*entry.layer);
    if (emptied != nullptr) DeleteImageGroup(emptied);
  }
  const auto at = std::find_if(rasterOrder_.begin(), rasterOrder_.end(),
                               [&entry](const DocOrderEntry& e) { return SameEntry(e, entry); });
  if (at != rasterOrder_.end()) rasterOrder_.erase(at);
}

void CKivDoc::DeleteImageGroup(KivData* group) {
  std::erase_if(rasterOrder_, [group](const DocOrderEntry& e) { return e.layer == group; });
  if (LayerList* images = ImageListOfGroupKind(group->DataKind())) {
    std::erase_if(*images, [group](const auto& e) { return e.get() == group; });
  }
}

void CKivDoc::FollowRasterOrder() {
  // The lists of the managers keep the relative order of the raster order, so that what walks
  // one kind alone (the image tools topmost first, the extent) agrees with the drawing.
  std::vector<const KivData*> layers;
  std::vector<int> kinds;
  for (const DocOrderEntry& e : rasterOrder_) {
    if (e.layer != nullptr) {
      layers.push_back(e.layer);
    } else {
      kinds.push_back(e.kind);
    }
  }
  for (const int kind : {kDataKindNormalisedImages, kDataKindAlignedImages}) {
    if (LayerList* list = BackgroundListOf(*this, kind)) {
      layergroups::ArrangeAs(*list, layers, [](const std::unique_ptr<KivData>& l) -> const KivData* { return l.get(); });
    }
  }
  auto follow = [&kinds](std::vector<int>& own) {
    std::vector<int> arranged;
    for (const int kind : kinds) {
      if (Contains(own, kind)) arranged.push_back(kind);
    }
    for (const int kind : own) {
      if (!Contains(arranged, kind)) arranged.push_back(kind);
    }
    own = std::move(arranged);
  };
  follow(TileLayers().Order());
  if (ElevationManager* elevation = Elevation()) follow(elevation->Order());
}

void CKivDoc::ArrangeRasterOrder(const std::vector<DocOrderEntry>& order) {
  SyncRasterOrder();
  std::vector<OrderKey> keys;
  for (const DocOrderEntry& e : order) keys.push_back(KeyOf(e));
  layergroups::ArrangeAs(rasterOrder_, keys, KeyOf);
  FollowRasterOrder();
}

void CKivDoc::RedrawMovedRaster(const DocOrderEntry& moved) {
  SetRasterImageStale();
  // A single image changes only where it lies; a kind or a group may lie anywhere.
  const bool single = moved.layer != nullptr && !layergroups::IsGroupEntry(*moved.layer);
  emit DocumentChanged(kChangeLayers, single ? moved.layer->Extent() : FRECT{});
}

void CKivDoc::ReorderRasterBackgrounds(const std::vector<DocOrderEntry>& order, const DocOrderEntry& moved) {
  ArrangeRasterOrder(order);
  RedrawMovedRaster(moved);
}
