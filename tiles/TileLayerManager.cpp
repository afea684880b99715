/*
 * Owns the tile layers of one document, finds them by data kind and runs their drawing, downloads
 * and work-file lines. LayerOfKind finds the raster layers; vecTiles_ lies outside it, so the
 * walks over the kinds treat it apart. A screen pass collects in drawnOnScreen_ the kinds that
 * drew, EndRasterPass closes the pass and defers RunDownloads, and that asks for the tiles of the
 * collected kinds and cancels the requests of the rest. order_ holds the listed kinds; it drives
 * passes without an entry and the order of the work-file lines.
 */
#include "tiles/TileLayerManager.h"

#include <algorithm>
#include <cstdio>

#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ManagerHost.h"

namespace {

std::string Numbered(const char* stem, int n) { return stem + std::to_string(n); }

// The block is half open, so kind - first is then a valid slot from 0 to count - 1. Callers index
// the layer arrays with it without a further check.
bool InBlock(int kind, int first, int count) { return kind >= first && kind < first + count; }

}  // namespace

TileLayerManager::TileLayerManager(ManagerHost& doc, TilePainting painting)
    : doc_(doc), painting_(std::move(painting)) {
  for (int i = 0; i < kGsiTileSlots; ++i) gsi_[static_cast<std::size_t>(i)] = std::make_unique<GsimapLayer>(i);
  olk500k_ = std::make_unique<OsmLayer>(0, kTileServiceOlk500k);
  osm_ = std::make_unique<OsmLayer>(0, kTileServiceOsm);
  kanto_ = std::make_unique<OsmLayer>(0, kTileServiceKanto);
  tokyo_ = std::make_unique<OsmLayer>(0, kTileServiceTokyo5000);
  for (int i = 0; i < kTileFolderSlots; ++i) {
    local_[static_cast<std::size_t>(i)] = std::make_unique<OsmLayer>(0, kTileServiceLocal);
  }
  for (int i = 0; i < kOtherTileSlots; ++i) {
    template_[static_cast<std::size_t>(i)] = std::make_unique<OsmLayer>(i, kTileServiceTemplate);
  }
  // LayerOfKind indexes this array with slots below kHistoricalSlots, so that constant must not
  // exceed kKjmapMaxPeriods.
  for (int i = 0; i < kKjmapMaxPeriods; ++i) kjmap_[static_cast<std::size_t>(i)] = std::make_unique<KjmapLayer>(i);
  vecTiles_ = std::make_unique<VecTileLayer>(0);
  // Comes last because the switch walks through all the layers and needs each of them to exist.
  if (MercatorDisplayFlag()) SwitchToWebMercator();
}

TileLayerManager::~TileLayerManager() = default;

OsmLayer& TileLayerManager::Service(int dataKind) {
  switch (dataKind) {
    case kDataKindMap500k: return *olk500k_;
    case kDataKindJinsoku: return *kanto_;
    case kDataKindTokyo5000: return *tokyo_;
    // Any other kind ends at the OpenStreetMap layer, so LayerOfKind tests for the four service
    // kinds before it calls here.
    default: return *osm_;
  }
}

TileLayer* TileLayerManager::LayerOfKind(int k) {
  if (k == kDataKindMap500k || k == kDataKindOsm || k == kDataKindJinsoku || k == kDataKindTokyo5000) {
    return &Service(k);
  }
  if (InBlock(k, kDataKindFirstGsiTile, kGsiTileSlots)) return &Gsi(k - kDataKindFirstGsiTile);
  if (InBlock(k, kDataKindFirstTileFolder, kTileFolderSlots)) return &LocalFolder(k - kDataKindFirstTileFolder);
  if (InBlock(k, kDataKindFirstOtherTile, kOtherTileSlots)) return &Template(k - kDataKindFirstOtherTile);
  if (InBlock(k, kDataKindFirstHistorical, kHistoricalSlots)) return &Kjmap(k - kDataKindFirstHistorical);
  // The photo-period kind ends here as well: its layer is not a TileLayer.
  return nullptr;
}

std::string TileLayerManager::KeyOfKind(int k) {
  switch (k) {
    case kDataKindMap500k: return "Veldra50Image2";
    case kDataKindOsm: return "OpenStreetMap2";
    case kDataKindJinsoku: return "AutoJinsoku";
    case kDataKindTokyo5000: return "AutoTokyoMj";
    case kDataKindPhotoPeriodTiles: return kVecTileKey;
    default: break;
  }
  // The GSI keys count from 0 and the blocks below from 1: the third GSI slot is "Gsimap2", the
  // third tile folder "AutoIntra3". Saved work files are matched by these exact strings.
  if (InBlock(k, kDataKindFirstGsiTile, kGsiTileSlots)) return Numbered("Gsimap", k - kDataKindFirstGsiTile);
  if (InBlock(k, kDataKindFirstTileFolder, kTileFolderSlots)) {
    return Numbered("AutoIntra", k - kDataKindFirstTileFolder + 1);
  }
  if (InBlock(k, kDataKindFirstOtherTile, kOtherTileSlots)) return Numbered("AutoEtc", k - kDataKindFirstOtherTile + 1);
  if (InBlock(k, kDataKindFirstHistorical, kHistoricalSlots)) {
    return Numbered("AutoKjmap", k - kDataKindFirstHistorical + 1);
  }
  return {};
}

void TileLayerManager::AddKind(int dataKind) {
  // A kind listed already keeps its place, and its check is left alone: reopening a hidden layer
  // this way does not show it.
  if (std::find(order_.begin(), order_.end(), dataKind) != order_.end()) return;
  order_.push_back(dataKind);
  doc_.AddRasterBackgroundKind(dataKind);
  SetKindShown(dataKind, true);
}

void TileLayerManager::RemoveKind(int dataKind) {
  // Only the listing and the check go. The layer keeps its settings and its shown value, so
  // IsClosed still counts it until it is reset.
  std::erase(order_, dataKind);
  doc_.RemoveRasterBackground(DocOrderEntry{dataKind, nullptr});
  SetKindShown(dataKind, false);
}

void TileLayerManager::SetKindShown(int dataKind, bool shown) {
  doc_.SetBackgroundShown(dataKind, shown);
}

void TileLayerManager::SwitchToWebMercator() {
  for (int k = kDataKindFirstTile; k <= kDataKindLast; ++k) {
    if (TileLayer* l = LayerOfKind(k)) l->SwitchToWebMercator();
  }
  vecTiles_->SwitchToWebMercator();
}

bool TileLayerManager::IsClosed() const {
  if (vecTiles_->shown != 0) return false;
  // LayerOfKind has no const form. The cast serves only to look the layers up; nothing is changed
  // through it.
  auto* self = const_cast<TileLayerManager*>(this);
  for (int k = kDataKindFirstTile; k <= kDataKindLast; ++k) {
    if (const TileLayer* l = self->LayerOfKind(k); l != nullptr && l->shown != 0) return false;
  }
  return true;
}

void TileLayerManager::CloseAll() {
  for (int k = kDataKindFirstTile; k <= kDataKindLast; ++k) {
    if (TileLayer* l = LayerOfKind(k)) l->Reset();
  }
  vecTiles_->Reset();
  // Runs over order_ itself, so RemoveRasterBackground must not lead back into RemoveKind; the
  // list is emptied only after the loop.
  for (const int kind : order_) doc_.RemoveRasterBackground(DocOrderEntry{kind, nullptr});
  order_.clear();
}

void TileLayerManager::DrawKind(int kind, const MapDrawTarget& target) {
  const bool screen = target.transform.outputMode == kOutputScreen;
  // The first kind of a screen pass empties the list of the pass before, even if that kind then
  // draws nothing; later kinds add to it. With A, B and C listed and B hidden, the list ends as A,
  // C if both draw. Prints and images leave it untouched.
  if (screen && !passDrawing_) {
    drawnOnScreen_.clear();
    passDrawing_ = true;
  }
  if (kind == kDataKindPhotoPeriodTiles) {
    if (vecTiles_->shown == 0 || !doc_.IsBackgroundShown(kind) || !painting_.drawVecTiles) return;
    // The drawing call stands first in the condition so that it also runs for prints; only the
    // bookkeeping depends on the screen.
    if (painting_.drawVecTiles(*vecTiles_, target) && screen) drawnOnScreen_.push_back(kind);
    return;
  }
  TileLayer* layer = LayerOfKind(kind);
  // The layer's shown value is not tested here as it is for the vector tiles; ChooseGrid answers
  // false for a closed layer.
  if (layer == nullptr || !doc_.IsBackgroundShown(kind) || !painting_.drawLayer) return;
  const bool drew = painting_.drawLayer(*layer, target);
  // The credit of each layer that drew; the last one drawn lies on top. A screen
  // composition of a strip (while the scroll thumb moves) has no bottom-left corner.
  const bool whole = !screen || target.update == target.client;
  if (drew && whole) {
    // A layer type without these options gives null here, and its credit then carries no zoom
    // level.
    const auto* options = dynamic_cast<const OptionTileLayer*>(layer);
    const bool levels = options != nullptr && options->showZoomLevel != 0;
    if (painting_.drawCredit) painting_.drawCredit(target, kind, levels, layer->Manager().zoom);
  }
  if (screen && drew) drawnOnScreen_.push_back(kind);
}

void TileLayerManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (pass != Pass::kRaster) return;
  if (entry != nullptr) {
    // Entries that carry a layer of their own are not tile kinds and are passed over. After
    // drawing by entries the caller has to call EndRasterPass itself; otherwise passDrawing_ stays
    // set and the next pass adds to the old list.
    if (entry->layer == nullptr) DrawKind(entry->kind, target);
    return;
  }
  for (const int kind : order_) DrawKind(kind, target);
  EndRasterPass(target);
}

void TileLayerManager::EndRasterPass(const MapDrawTarget& target) {
  if (target.transform.outputMode != kOutputScreen) return;
  // A pass that drew no tile kind leaves none to download for.
  if (!passDrawing_) drawnOnScreen_.clear();
  passDrawing_ = false;
  // Requests in flight count as well as missing tiles: a layer that has just left the view may
  // miss nothing, yet RunDownloads must still run to cancel what it asked for.
  bool downloads = vecTiles_->HasMissingTiles() || vecTiles_->DownloadsInFlight() > 0;
  for (int k = kDataKindFirstTile; k <= kDataKindLast && !downloads; ++k) {
    const TileLayer* layer = LayerOfKind(k);
    downloads = layer != nullptr && (layer->Manager().HasMissingTiles() || layer->Manager().DownloadsInFlight() > 0);
  }
  // The requests start once this paint is over.
  if (downloads && !downloadQueued_) {
    downloadQueued_ = true;
    // The call holds a plain this, so the manager has to be alive when the host runs it.
    doc_.Defer([this] { RunDownloads(); });
  }
}

void TileLayerManager::RunDownloads() {
  // Cleared before the work starts, so that a paint from here on can queue the next run.
  downloadQueued_ = false;
  if (std::find(drawnOnScreen_.begin(), drawnOnScreen_.end(), kDataKindPhotoPeriodTiles) == drawnOnScreen_.end()) {
    vecTiles_->CancelDownloads();
  } else {
    // Set before the request, so that the first tile to land already finds its callback.
    vecTiles_->tileArrived = [this] { doc_.BackgroundChanged(ManagerHost::kChangeLayers, FRECT{}); };
    vecTiles_->RequestMissingTiles(downloads_);
  }
  for (int k = kDataKindFirstTile; k <= kDataKindLast; ++k) {
    TileLayer* layer = LayerOfKind(k);
    if (layer == nullptr) continue;
    RasManager& m = layer->Manager();
    // Being open is not enough to download: a layer that drew nothing in the last pass, for
    // example one beyond its scales, loses its requests too.
    if (std::find(drawnOnScreen_.begin(), drawnOnScreen_.end(), k) == drawnOnScreen_.end()) {
      m.CancelDownloads();
      continue;
    }
    m.tileArrived = [this] { doc_.BackgroundChanged(ManagerHost::kChangeLayers, FRECT{}); };
    m.RequestMissingTiles(downloads_);
  }
}

void TileLayerManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

void TileLayerManager::WriteWorkFileLinesFor(const std::string& base, std::vector<std::string>& lines) const {
  // Lines go out in drawing order. ReadWorkFileLine puts each kind on top as its line is read, so
  // reading them in file order restores the same stacking.
  for (const int k : order_) WriteKindLines(k, base, lines);
}

void TileLayerManager::WriteKindLines(int k, const std::string& base, std::vector<std::string>& lines) const {
  auto* self = const_cast<TileLayerManager*>(this);
  if (k == kDataKindPhotoPeriodTiles) {
    if (vecTiles_->shown != 0) lines.push_back(vecTiles_->WriteLine(base));
    return;
  }
  const TileLayer* layer = self->LayerOfKind(k);
  if (layer == nullptr || layer->shown == 0) return;
  const std::string key = KeyOfKind(k);
  // Each family of slots has its own field layout. The same chain of tests stands in
  // ReadWorkFileLine, and a change to one needs the same change in the other.
  if (InBlock(k, kDataKindFirstGsiTile, kGsiTileSlots)) {
    lines.push_back(self->Gsi(k - kDataKindFirstGsiTile).WriteLine(key, base));
  } else if (InBlock(k, kDataKindFirstTileFolder, kTileFolderSlots)) {
    lines.push_back(self->LocalFolder(k - kDataKindFirstTileFolder).WriteFolderLine(key, base));
  } else if (InBlock(k, kDataKindFirstOtherTile, kOtherTileSlots)) {
    lines.push_back(self->Template(k - kDataKindFirstOtherTile).WriteTemplateLine(key, base));
  } else if (InBlock(k, kDataKindFirstHistorical, kHistoricalSlots)) {
    lines.push_back(self->Kjmap(k - kDataKindFirstHistorical).WriteLine(key));
  } else {
    // Only the four service kinds can arrive here: the blocks are handled above and kinds without
    // a layer have returned.
    lines.push_back(self->Service(k).WriteServiceLine(key, base));
  }
}

std::vector<std::string> TileLayerManager::WorkFileKeys() const {
  auto* self = const_cast<TileLayerManager*>(this);
  // Put in by hand because the loop below skips kinds for which LayerOfKind gives nothing.
  std::vector<std::string> keys{kVecTileKey};
  for (int k = kDataKindFirstTile; k <= kDataKindLast; ++k) {
    if (self->LayerOfKind(k) != nullptr && !KeyOfKind(k).empty()) keys.push_back(KeyOfKind(k));
  }
  return keys;
}

// True means that the key belongs to this manager, not that the line was good: a line its layer
// refuses is still taken, but lists no kind. False leaves the key to others.
bool TileLayerManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  const std::string folder = GetFolderPart(doc_.WorkFilePath());
  if (key == kVecTileKey) {
    if (vecTiles_->ReadLine(value, folder)) {
      if (vecTiles_->shown != 0) AddKind(kDataKindPhotoPeriodTiles);
      if (!vecTiles_->cacheFolder.empty()) doc_.SetLastFolderOfKind(kDataKindPhotoPeriodTiles, vecTiles_->cacheFolder);
    }
    return true;
  }
  for (int k = kDataKindFirstTile; k <= kDataKindLast; ++k) {
    if (LayerOfKind(k) == nullptr || KeyOfKind(k) != key) continue;
    bool read = false;
    if (InBlock(k, kDataKindFirstGsiTile, kGsiTileSlots)) {
      read = Gsi(k - kDataKindFirstGsiTile).ReadLine(value, folder);
    } else if (InBlock(k, kDataKindFirstTileFolder, kTileFolderSlots)) {
      read = LocalFolder(k - kDataKindFirstTileFolder).ReadFolderLine(value, folder);
    } else if (InBlock(k, kDataKindFirstOtherTile, kOtherTileSlots)) {
      read = Template(k - kDataKindFirstOtherTile).ReadTemplateLine(value, folder);
    } else if (InBlock(k, kDataKindFirstHistorical, kHistoricalSlots)) {
      read = Kjmap(k - kDataKindFirstHistorical).ReadLine(value);
    } else {
      read = Service(k).ReadServiceLine(value, folder);
    }
    if (read) {
      TileLayer* layer = LayerOfKind(k);
      // Needed because the readers set options on the layer, while its manager works from copies
      // such as cacheRoot and offline. It must follow the read, as it does nothing while shown is
      // 0.
      layer->ApplySettings();
      // A line with shown 0 leaves its settings in the layer without listing the kind.
      if (layer->shown != 0) AddKind(k);
      const auto* options = dynamic_cast<const OptionTileLayer*>(layer);
      if (options != nullptr && !options->cacheFolder.empty()) doc_.SetLastFolderOfKind(k, options->cacheFolder);
    }
    return true;
  }
  return false;
}
