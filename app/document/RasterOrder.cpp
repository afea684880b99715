// The raster drawing order (RasterOrder.h).
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/document/RasterOrder.h"

#include "app/document/DocCommandHost.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/DocManagerTable.h"
#include "common/DataKinds.h"
#include "layers/BackgroundListManager.h"
#include "layers/LayerGroups.h"
#include "layers/ManagerHost.h"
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

RasterOrder::RasterOrder(DocCommandHost& doc, const ManagerHost& host,
                         const std::vector<std::unique_ptr<DocLayerManager>>& managers)
    : doc_(doc), host_(host), managers_(managers) {}

LayerList* ImageListOfGroupKind(const ManagerHost& host, int kind) {
  if (kind == kDataKindNormalisedImageGroup) return BackgroundListOf(host, kDataKindNormalisedImages);
  if (kind == kDataKindAlignedImageGroup) return BackgroundListOf(host, kDataKindAlignedImages);
  return nullptr;
}

std::vector<DocOrderEntry> RasterOrder::LiveRasterEntries() const {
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

std::vector<DocOrderEntry> RasterOrder::RasterOrderEntries() const {
  const std::vector<DocOrderEntry> live = LiveRasterEntries();
  std::set<OrderKey> held;
  for (const DocOrderEntry& l : live) held.insert(KeyOf(l));
  std::set<OrderKey> taken;
  std::vector<DocOrderEntry> entries;
  for (const DocOrderEntry& e : entries_) {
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

DocLayerManager* RasterOrder::RasterManagerOf(const DocOrderEntry& entry) const {
  // The tile manager holds every tile kind, the photo-period tiles among them.
  if (entry.layer == nullptr && IsTileDataKind(entry.kind)) return TileLayersOf(host_);
  return host_.ManagerOfKind(entry.DataKind());
}

void RasterOrder::SyncRasterOrder() { entries_ = RasterOrderEntries(); }

std::vector<DocOrderEntry>& RasterOrder::Stored() {
  SyncRasterOrder();
  return entries_;
}

void RasterOrder::AddRasterBackgroundKind(int dataKind) {
  SyncRasterOrder();
  const DocOrderEntry entry{dataKind, nullptr};
  if (std::none_of(entries_.begin(), entries_.end(), [&entry](const DocOrderEntry& e) { return SameEntry(e, entry); })) {
    entries_.push_back(entry);
  }
}

void RasterOrder::AddRasterBackgroundLayer(KivData* layer) {
  if (layer == nullptr) return;
  SyncRasterOrder();
  // A new image goes on top, also when the order already named it among the others.
  std::erase_if(entries_, [layer](const DocOrderEntry& e) { return e.layer == layer; });
  entries_.push_back(DocOrderEntry{0, layer});
}

void RasterOrder::RemoveRasterBackground(const DocOrderEntry& entry) {
  if (entry.layer != nullptr) {
    // An image leaves its group first; a group left empty goes from its list and the order.
    KivData* emptied = layergroups::LeaveGroup(*entry.layer);
    if (emptied != nullptr) DeleteImageGroup(emptied);
  }
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [&entry](const DocOrderEntry& e) { return SameEntry(e, entry); });
  if (at != entries_.end()) entries_.erase(at);
}

void RasterOrder::DeleteImageGroup(KivData* group) {
  std::erase_if(entries_, [group](const DocOrderEntry& e) { return e.layer == group; });
  if (LayerList* images = ImageListOfGroupKind(host_, group->DataKind())) {
    std::erase_if(*images, [group](const auto& e) { return e.get() == group; });
  }
}

void RasterOrder::FollowRasterOrder() {
  // The lists of the managers keep the relative order of the raster order, so that what walks
  // one kind alone (the image tools topmost first, the extent) agrees with the drawing.
  std::vector<const KivData*> layers;
  std::vector<int> kinds;
  for (const DocOrderEntry& e : entries_) {
    if (e.layer != nullptr) {
      layers.push_back(e.layer);
    } else {
      kinds.push_back(e.kind);
    }
  }
  for (const int kind : {kDataKindNormalisedImages, kDataKindAlignedImages}) {
    if (LayerList* list = BackgroundListOf(host_, kind)) {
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
  if (TileLayerManager* tiles = TileLayersOf(host_)) follow(tiles->Order());
  if (ElevationManager* elevation = ElevationOf(host_)) follow(elevation->Order());
}

void RasterOrder::ArrangeRasterOrder(const std::vector<DocOrderEntry>& order) {
  SyncRasterOrder();
  std::vector<OrderKey> keys;
  for (const DocOrderEntry& e : order) keys.push_back(KeyOf(e));
  layergroups::ArrangeAs(entries_, keys, KeyOf);
  FollowRasterOrder();
}

void RasterOrder::RedrawMovedRaster(const DocOrderEntry& moved) {
  doc_.SetRasterImageStale();
  // A single image changes only where it lies; a kind or a group may lie anywhere.
  const bool single = moved.layer != nullptr && !layergroups::IsGroupEntry(*moved.layer);
  doc_.Notify(DocCommandHost::kChangeLayers, single ? moved.layer->Extent() : FRECT{});
}

void RasterOrder::ReorderRasterBackgrounds(const std::vector<DocOrderEntry>& order, const DocOrderEntry& moved) {
  ArrangeRasterOrder(order);
  RedrawMovedRaster(moved);
}
