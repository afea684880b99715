// The closing of backgrounds (BackgroundCloser.h).
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>

#include "layers/BackgroundListManager.h"
#include "app/document/BackgroundCloser.h"
#include "app/document/DocCommandHost.h"
#include "app/document/DocImageAlign.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/RasterOrder.h"
#include "basemaps/DmBackgroundManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/SalBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"
#include "common/DataKinds.h"
#include "common/PathUtil.h"
#include "furniture/DocDisplaySetting.h"
#include "layers/KivData.h"
#include "layers/GenRecords.h"
#include "layers/LayerGroups.h"
#include "layers/ManagerHost.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/Ras.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"

namespace {

// The question before a moved image closes.
constexpr const char* kAskSavePositionFile = "%s の位置設定ファイルを保存しますか？";

// A moved image (edit count not 0) keeps its new place only in its position file: asks
// whether to write it, and saver writes it on Yes.
void AskSaveMovedPosition(Ras& image, const std::function<bool(Ras&)>& saver) {
  if (image.EditCount() == 0 || !saver) return;
  const std::string_view format = kAskSavePositionFile;
  const std::size_t at = format.find("%s");
  const std::string text = std::string(format.substr(0, at)) + image.DisplayName() + std::string(format.substr(at + 2));
  if (platform::Ui().AskYesNo(text) == platform::Answer::Yes) saver(image);
}

// The vector kinds that stand in the order as one entry and close as a whole.
bool IsClosedAsWholeVectorKind(int kind) {
  return kind == kDataKindDigitalMap2500 || kind == kDataKindDigitalMap25000 || kind == kDataKindDm || IsFgdDataKind(kind);
}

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

// The image kinds the raster close menu lists image by image.
bool IsClosedImageKind(int dataKind) {
  switch (dataKind) {
    case kDataKindReliefImages:
    case kDataKindMapViewerImages:
    case kDataKindGsiTileImages:
    case kDataKindNormalisedImages:
    case kDataKindAlignedImages:
    case kDataKindKmlOverlays:
      return true;
    default:
      return false;
  }
}

// The layers that entries name, one list per kind of kinds in that order, none twice and
// other kinds left out: the layers first, then the members of the groups among them
// (isGroup), each group's last member first. An entry of a whole kind goes to wholeKind, in
// the entries' order.
template <std::size_t N>
std::array<std::vector<KivData*>, N> LayersByKind(const std::vector<DocOrderEntry>& entries, const int (&kinds)[N],
                                                  bool (*isGroup)(int), const std::function<void(int)>& wholeKind) {
  std::array<std::vector<KivData*>, N> byKind;
  auto add = [&](KivData* layer) {
    const auto at = std::find(std::begin(kinds), std::end(kinds), layer->DataKind());
    if (at == std::end(kinds)) return;
    auto& list = byKind[static_cast<std::size_t>(at - std::begin(kinds))];
    if (std::find(list.begin(), list.end(), layer) == list.end()) list.push_back(layer);
  };
  std::vector<KivData*> groups;
  for (const DocOrderEntry& entry : entries) {
    if (entry.layer == nullptr) {
      wholeKind(entry.kind);
    } else if (isGroup(entry.layer->DataKind())) {
      groups.push_back(entry.layer);
    } else {
      add(entry.layer);
    }
  }
  for (KivData* group : groups) {
    const std::vector<KivData*> members = group->Members();
    for (auto it = members.rbegin(); it != members.rend(); ++it) add(*it);
  }
  return byKind;
}

}  // namespace

BackgroundCloser::BackgroundCloser(DocCommandHost& doc, const ManagerHost& host, RasterOrder& order,
                                   DocImageAlign& align)
    : doc_(doc),
      host_(host),
      order_(order),
      align_(align),
      // A moved image asked about when it closes writes its position file.
      positionFileSaver_([](Ras& image) { return image.SavePositionFile() == kResultSuccess; }) {}

bool BackgroundCloser::IsBackgroundKindOpen(int dataKind) const {
  if (IsElevationDataKind(dataKind)) {
    const ElevationManager* elevation = ElevationOf(host_);
    const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
    return dem != nullptr && !dem->IsEmpty();
  }
  const DocLayerManager* manager = host_.ManagerOfKind(dataKind);
  return manager != nullptr && !manager->IsClosed();
}

void BackgroundCloser::FillBackgroundList(int dataKind, std::vector<BackgroundListLine>& list) const {
  if (dataKind == kDataKindDigitalMap2500) {
    // One line per folder set, newest first; the line stands for the set's newest layer,
    // whose path closes every layer of the set.
    if (const KkdBackgroundManager* kkd = KkdOf(host_)) {
      for (const std::string& path : kkd->SetPaths()) {
        const auto& layers = kkd->Layers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
          if ((*it)->PathName() != path) continue;
          list.push_back({GetFileTitlePart(ToSlashPath(path)), it->get()});
          break;
        }
      }
    }
    return;
  }
  if (dataKind == kDataKindDm) {
    if (const DmBackgroundManager* dm = DmOf(host_)) {
      for (const auto& [name, file] : dm->Background().FileList()) list.push_back({name, file});
    }
    return;
  }
  if (dataKind == kDataKindDigitalMap25000) {
    // One line per data set, newest first; the set's first layer stands for it.
    if (const auto* sal = dynamic_cast<const SalBackgroundManager*>(host_.ManagerOfKind(dataKind))) {
      for (const std::string& path : sal->SetPaths()) {
        for (const auto& layer : sal->Background().Layers()) {
          if (layer->PathName() != path) continue;
          list.push_back({GetFileTitlePart(path), layer.get()});
          break;
        }
      }
    }
    return;
  }
  if (IsFgdDataKind(dataKind)) {
    if (const KbnBackgroundManager* kbn = KbnOf(host_, dataKind)) {
      for (const auto& [name, sheet] : kbn->Background().SheetList()) list.push_back({name, sheet});
    }
    return;
  }
  if (IsElevationDataKind(dataKind)) {
    const ElevationManager* elevation = ElevationOf(host_);
    if (const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr) {
      for (const auto& mesh : dem->Meshes()) list.push_back({mesh->DisplayName(), mesh.get()});
    }
    return;
  }
  if (!IsListedNewestFirst(dataKind) && !IsClosedImageKind(dataKind)) return;
  const LayerList* layers = BackgroundListOf(host_, dataKind);
  if (layers == nullptr) return;
  const std::size_t first = list.size();
  for (auto it = layers->rbegin(); it != layers->rend(); ++it) {
    if (layergroups::IsGroupEntry(**it)) continue;
    std::string text = (*it)->DisplayName();
    if (dataKind == kDataKindKmlOverlays) {
      // An overlay is told apart by its image and the KML file it came from.
      const auto* image = dynamic_cast<const Ras*>(it->get());
      text = "[" + text + "]  [" + (image != nullptr ? image->OverlayImagePath() : std::string()) + "]  [" +
             (*it)->PathName() + "]";
    }
    list.push_back({std::move(text), it->get()});
  }
  // The published images are many sheets or tiles of one kind: found by name, not by age.
  if (dataKind == kDataKindReliefImages || dataKind == kDataKindMapViewerImages || dataKind == kDataKindGsiTileImages) {
    std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
                     [](const BackgroundListLine& a, const BackgroundListLine& b) {
                       return QString::fromStdString(a.text).compare(QString::fromStdString(b.text),
                                                                     Qt::CaseInsensitive) < 0;
                     });
  }
}

void BackgroundCloser::CloseBackgroundLayers(int dataKind, const std::vector<const void*>& items) {
  if (items.empty()) return;
  if (dataKind == kDataKindDigitalMap2500) {
    KkdBackgroundManager* kkd = KkdOf(host_);
    if (kkd == nullptr) return;
    std::vector<std::string> paths;
    for (const void* item : items) {
      for (const auto& layer : kkd->Layers()) {
        if (static_cast<const void*>(layer.get()) == item) paths.push_back(layer->PathName());
      }
    }
    kkd->CloseSets(paths);
    return;
  }
  if (dataKind == kDataKindDm) {
    DmBackgroundManager* dm = DmOf(host_);
    if (dm == nullptr) return;
    std::vector<const DmData*> files;
    for (const void* item : items) files.push_back(static_cast<const DmData*>(item));
    dm->CloseFiles(files);
    return;
  }
  if (dataKind == kDataKindDigitalMap25000) {
    auto* sal = dynamic_cast<SalBackgroundManager*>(host_.ManagerOfKind(dataKind));
    if (sal == nullptr) return;
    std::vector<std::string> paths;
    for (const void* item : items) paths.push_back(static_cast<const Sal*>(item)->PathName());
    sal->CloseSets(paths);
    return;
  }
  if (IsFgdDataKind(dataKind)) {
    KbnBackgroundManager* kbn = KbnOf(host_, dataKind);
    if (kbn == nullptr) return;
    std::vector<const KbnData*> sheets;
    for (const void* item : items) sheets.push_back(static_cast<const KbnData*>(item));
    kbn->CloseSheets(sheets);
    return;
  }
  if (IsElevationDataKind(dataKind)) {
    ElevationManager* elevation = ElevationOf(host_);
    if (elevation == nullptr) return;
    std::vector<const GsiDemMesh*> meshes;
    for (const void* item : items) meshes.push_back(static_cast<const GsiDemMesh*>(item));
    elevation->CloseMeshes(dataKind, meshes);
    return;
  }
  if (IsClosedImageKind(dataKind)) {
    std::vector<KivData*> images;
    for (const void* item : items) images.push_back(const_cast<KivData*>(static_cast<const KivData*>(item)));
    CloseImages(dataKind, images);
    return;
  }
  if (!IsListedNewestFirst(dataKind)) return;
  LayerList* layers = BackgroundListOf(host_, dataKind);
  if (layers == nullptr) return;
  std::vector<FRECT> areas;
  bool full = false;
  for (const void* item : items) {
    const auto at = std::find_if(layers->begin(), layers->end(),
                                 [item](const auto& l) { return static_cast<const void*>(l.get()) == item; });
    if (at == layers->end()) continue;
    std::unique_ptr<KivData> layer = std::move(*at);
    layers->erase(at);
    areas.push_back(layer->Extent());
    doc_.RemoveVectorBackground(DocOrderEntry{0, layer.get()});
    // Points carry names and marks beyond their extents: they cannot be repaired in part.
    full = full || layer->GeometryKind() == kKindPoint;
  }
  RedrawClosedBackgrounds(false, full, areas);
}

void BackgroundCloser::CloseBackgroundKind(int dataKind) {
  // One manager holds every elevation kind: only this kind's meshes go.
  if (IsElevationDataKind(dataKind)) {
    ElevationManager* elevation = ElevationOf(host_);
    const GsiDem* dem = elevation != nullptr ? elevation->GetDemLayer(dataKind) : nullptr;
    if (dem == nullptr || dem->IsEmpty()) return;
    std::vector<const GsiDemMesh*> meshes;
    for (const auto& mesh : dem->Meshes()) meshes.push_back(mesh.get());
    elevation->CloseMeshes(dataKind, meshes);
    return;
  }
  DocLayerManager* manager = host_.ManagerOfKind(dataKind);
  if (manager == nullptr || manager->IsClosed()) return;
  if (KkdBackgroundManager* kkd = dataKind == kDataKindDigitalMap2500 ? KkdOf(host_) : nullptr) {
    kkd->CloseSets(kkd->SetPaths());
    return;
  }
  if (DmBackgroundManager* dm = dataKind == kDataKindDm ? DmOf(host_) : nullptr) {
    // Only the files' areas are redrawn unless texts reach beyond them.
    std::vector<const DmData*> files;
    for (const auto& file : dm->Background().Files()) files.push_back(file.get());
    dm->CloseFiles(files);
    return;
  }
  const bool images = IsClosedImageKind(dataKind);
  if (IsListedNewestFirst(dataKind) || images) {
    LayerList* layers = BackgroundListOf(host_, dataKind);
    if (layers == nullptr) return;
    std::vector<FRECT> areas;
    bool full = false;
    // From the tail: each leaves the order with its group before it goes.
    while (!layers->empty()) {
      std::unique_ptr<KivData> layer = std::move(layers->back());
      layers->pop_back();
      if (images) {
        // A group goes before its members here: they must not look for it afterwards.
        if (layergroups::IsGroupEntry(*layer)) {
          layergroups::ReleaseMembers(*layer);
        } else {
          areas.push_back(layer->Extent());
          // A hand-placed image keeps its new place only in its position file.
          auto* ras = dynamic_cast<Ras*>(layer.get());
          if (dataKind == kDataKindAlignedImages && ras != nullptr) AskSaveMovedPosition(*ras, positionFileSaver_);
        }
        order_.RemoveRasterBackground(DocOrderEntry{0, layer.get()});
        continue;
      }
      areas.push_back(layer->Extent());
      doc_.RemoveVectorBackground(DocOrderEntry{0, layer.get()});
      // A drawing's texts, like points, reach beyond its extent.
      const bool drawn = dataKind == kDataKindDxfBackground ? layer->GetTextCount() > 0 : layer->GeometryKind() == kKindPoint;
      full = full || drawn;
    }
    if (images) order_.RemoveRasterBackground(DocOrderEntry{dataKind, nullptr});
    if (dataKind == kDataKindAlignedImages) align_.SetCurrentImage(nullptr);
    RedrawClosedBackgrounds(images, full, areas);
    return;
  }
  manager->CloseAll();
  order_.SyncRasterOrder();
  doc_.SetLayerImageStale();
  doc_.SetRasterImageStale();
  doc_.Notify(DocCommandHost::kChangeLayers | DocCommandHost::kChangeExtent, FRECT{});
}

void BackgroundCloser::CloseImages(int dataKind, const std::vector<KivData*>& images) {
  if (!IsClosedImageKind(dataKind)) return;
  LayerList* layers = BackgroundListOf(host_, dataKind);
  if (layers == nullptr) return;
  std::vector<FRECT> areas;
  for (KivData* image : images) {
    const auto at = std::find_if(layers->begin(), layers->end(), [image](const auto& l) { return l.get() == image; });
    if (at == layers->end() || layergroups::IsGroupEntry(**at)) continue;
    std::unique_ptr<KivData> layer = std::move(*at);
    layers->erase(at);
    // A moved image keeps its new place only in its position file.
    auto* ras = dynamic_cast<Ras*>(layer.get());
    const bool placed = dataKind == kDataKindNormalisedImages || dataKind == kDataKindAlignedImages;
    if (placed && ras != nullptr) AskSaveMovedPosition(*ras, positionFileSaver_);
    areas.push_back(layer->Extent());
    // Out of its group and the raster order before it goes.
    order_.RemoveRasterBackground(DocOrderEntry{0, layer.get()});
  }
  // A kind whose images share one entry leaves the order with its last image.
  if (layers->empty()) order_.RemoveRasterBackground(DocOrderEntry{dataKind, nullptr});
  RedrawClosedBackgrounds(true, false, areas);
}

void BackgroundCloser::RedrawClosedBackgrounds(bool raster, bool full, const std::vector<FRECT>& areas) {
  order_.SyncRasterOrder();
  if (raster) {
    doc_.SetRasterImageStale();
  } else {
    doc_.SetLayerImageStale();
  }
  if (full) {
    doc_.Notify(DocCommandHost::kChangeLayers | DocCommandHost::kChangeExtent, FRECT{});
    return;
  }
  doc_.Notify(DocCommandHost::kChangeExtent, FRECT{});
  for (const FRECT& area : areas) {
    if (area != FRECT{}) doc_.Notify(DocCommandHost::kChangeLayers, area);
  }
}

void BackgroundCloser::CloseVectorBackgrounds(const std::vector<DocOrderEntry>& entries) {
  constexpr int kKinds[] = {kDataKindDxfBackground, kDataKindShpBackgroundGeographic, kDataKindShpBackgroundPlane,
                            kDataKindShpBackgroundUtm};
  const auto byKind = LayersByKind(entries, kKinds, DocCommandHost::IsVectorGroupKind, [this](int dataKind) {
    if (IsClosedAsWholeVectorKind(dataKind)) CloseBackgroundKind(dataKind);
  });
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (byKind[i].empty()) continue;
    std::vector<const void*> items(byKind[i].begin(), byKind[i].end());
    CloseBackgroundLayers(kKinds[i], items);
  }
}

void BackgroundCloser::CloseRasterBackgrounds(const std::vector<DocOrderEntry>& entries) {
  // The images by kind, 50 and 51 closed last (in that order) as their groups want.
  constexpr int kKinds[] = {kDataKindReliefImages, kDataKindMapViewerImages, kDataKindGsiTileImages,
                            kDataKindKmlOverlays, kDataKindNormalisedImages, kDataKindAlignedImages};
  bool tileClosed = false;
  const auto images = LayersByKind(entries, kKinds, DocCommandHost::IsImageGroupKind, [&](int dataKind) {
    if (IsTileDataKind(dataKind)) {
      tileClosed = CloseTileKind(dataKind) || tileClosed;
    } else if (host_.ManagerOfKind(dataKind) != nullptr) {
      CloseBackgroundKind(dataKind);
    }
  });
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (!images[i].empty()) CloseImages(kKinds[i], images[i]);
  }
  if (tileClosed) {
    doc_.SetRasterImageStale();
    doc_.Notify(DocCommandHost::kChangeLayers | DocCommandHost::kChangeExtent, FRECT{});
  }
}

bool BackgroundCloser::CloseTileKind(int dataKind) {
  TileLayerManager* tiles = TileLayersOf(host_);
  TileLayer* layer = tiles != nullptr ? tiles->LayerOfKind(dataKind) : nullptr;
  if (layer == nullptr) return false;
  layer->Reset();
  DocDisplaySetting setting = doc_.DisplaySetting();
  if (bool* shown = setting.ShownSwitch(dataKind)) {
    *shown = false;
    doc_.SetDisplaySetting(setting, false);
  }
  tiles->RemoveKind(dataKind);
  return true;
}
