// The document's groups of layers: making, refilling and deleting them in the lists that
// hold them (the user layers, the vector background order, the lists of map images), and
// the group rule of the removal of a background layer.
#include "app/document/DocLayerGroups.h"

#include <QApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerGroupDlg.h"
#include "app/ui/CLayerGroupMenuDlg.h"
#include "app/document/DocLayerWindows.h"
#include "app/document/RasterOrder.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "layers/BackgroundListManager.h"
#include "layers/LayerGroups.h"
#include "platform/TextCodec.h"
#include "raster/Ras.h"

namespace {

constexpr int kLayerGroupCommand = 33026;

// A group's name is kept to the length of a path of the system.
constexpr std::size_t kGroupNameBytes = 259;

KivData* LayerOfOwned(const std::unique_ptr<KivData>& entry) { return entry.get(); }
KivData* LayerOfOrder(const DocOrderEntry& entry) { return entry.layer; }

// The layers that may join a group being refilled: none of another group, no group entry,
// each once.
std::vector<KivData*> Joinable(const std::vector<KivData*>& layers) {
  std::vector<KivData*> joinable;
  for (KivData* layer : layers) {
    if (layer == nullptr || layer->ParentGroup() != nullptr || layergroups::IsGroupEntry(*layer)) continue;
    if (std::find(joinable.begin(), joinable.end(), layer) != joinable.end()) continue;
    joinable.push_back(layer);
  }
  return joinable;
}

// The one algorithm of the three group operations, over a flat list whose entries
// layerOf reads. make creates and enters a new group; drop takes an emptied one out of the
// lists and deletes it; name stores the name as the kind keeps it.
template <class Entry, class LayerOf, class Make, class Drop, class Name>
KivData* ApplyGroup(std::vector<Entry>& flat, KivData* group, const std::vector<KivData*>& layers,
                    LayerOf layerOf, Make make, Drop drop, Name name) {
  KivData* result = nullptr;
  if (group != nullptr) {
    layergroups::ReleaseMembers(*group);
  } else {
    group = make();
    result = group;
  }
  const std::vector<KivData*> members = Joinable(layers);
  if (members.empty()) {
    drop(group);
    return nullptr;
  }
  name(*group);
  layergroups::FillGroup(flat, *group, members, layerOf);
  return result;
}

}  // namespace

DocLayerGroups::DocLayerGroups(CKivDoc& doc, RasterOrder& order, DocLayerWindows& windows)
    : doc_(doc), rasterOrder_(order), windows_(windows) {
  MapGroupCommands();
}

KivData* DocLayerGroups::SetLayerGroup(KivData* group, const std::string& name,
                                       const std::vector<KivData*>& layers, int kind) {
  if (!DocCommandHost::IsUserGroupKind(kind)) return nullptr;
  LayerList& flat = doc_.Users().Layers();
  return ApplyGroup(
      flat, group, layers, LayerOfOwned,
      [&flat, kind] {
        auto made = std::make_unique<KivData>();
        made->SetDataKind(kind);
        flat.push_back(std::move(made));
        return flat.back().get();
      },
      [&flat](KivData* emptied) { std::erase_if(flat, [emptied](const auto& e) { return e.get() == emptied; }); },
      // The name stands as the path; the panel shows what follows its last backslash.
      [&name](KivData& g) { g.SetPathName(platform::CutToCp932Bytes(name, kGroupNameBytes)); });
}

KivData* DocLayerGroups::SetVectorLayerGroup(KivData* group, const std::string& name,
                                             const std::vector<KivData*>& layers, int kind) {
  if (!DocCommandHost::IsVectorGroupKind(kind)) return nullptr;
  return ApplyGroup(
      doc_.VectorOrder(), group, layers, LayerOfOrder,
      [this, kind] {
        auto made = std::make_unique<KivData>();
        made->SetDataKind(kind);
        doc_.VectorOrder().push_back(DocOrderEntry{0, made.get()});
        vectorGroups_.push_back(std::move(made));
        return vectorGroups_.back().get();
      },
      [this](KivData* emptied) { DeleteVectorGroup(emptied); },
      [&name](KivData& g) { g.SetDisplayName(name); });
}

KivData* DocLayerGroups::SetRasterLayerGroup(KivData* group, const std::string& name,
                                             const std::vector<KivData*>& layers, int kind) {
  if (!DocCommandHost::IsImageGroupKind(kind)) return nullptr;
  LayerList* images = ImageListOfGroupKind(doc_, kind);
  if (images == nullptr) return nullptr;
  LayerList& flat = *images;
  KivData* made = nullptr;
  bool dropped = false;
  KivData* result = ApplyGroup(
      flat, group, layers, LayerOfOwned,
      [&flat, &made, kind] {
        auto created = std::make_unique<Ras>();
        created->SetDataKind(kind);
        flat.push_back(std::move(created));
        made = flat.back().get();
        return made;
      },
      [this, &dropped](KivData* emptied) {
        dropped = true;
        rasterOrder_.DeleteImageGroup(emptied);
      },
      [&name](KivData& g) { g.SetDisplayName(name); });
  // The raster order holds the group as its list does: a new one on top, its members just
  // before it.
  KivData* kept = dropped ? nullptr : (made != nullptr ? made : group);
  if (kept != nullptr) {
    if (made != nullptr) rasterOrder_.AddRasterBackgroundLayer(made);
    layergroups::PlaceMembers(rasterOrder_.Stored(), *kept, LayerOfOrder);
  } else {
    rasterOrder_.SyncRasterOrder();
  }
  return result;
}

KivData* DocLayerGroups::SetGroupOfKind(KivData* group, const std::string& name,
                                        const std::vector<KivData*>& layers, int kind) {
  if (DocCommandHost::IsUserGroupKind(kind)) return SetLayerGroup(group, name, layers, kind);
  if (DocCommandHost::IsVectorGroupKind(kind)) return SetVectorLayerGroup(group, name, layers, kind);
  return SetRasterLayerGroup(group, name, layers, kind);
}

void DocLayerGroups::AfterLayerGroupChanged(KivData* group, int kind) {
  if (DocCommandHost::IsImageGroupKind(kind)) {
    doc_.SetRasterImageStale();
  } else {
    doc_.SetLayerImageStale();
  }
  doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
  windows_.RefreshSnapWindow();
  // A new group opens in the panel that shows it.
  if (CLayerDispDlg* panel = windows_.LayerPanel(); group != nullptr && panel != nullptr) {
    panel->ExpandGroupItem(group);
  }
}

std::vector<KivData*> DocLayerGroups::GroupFlatList(int kind) {
  std::vector<KivData*> flat;
  if (DocCommandHost::IsUserGroupKind(kind)) {
    for (const auto& entry : doc_.Users().Layers()) flat.push_back(entry.get());
  } else if (DocCommandHost::IsVectorGroupKind(kind)) {
    for (const DocOrderEntry& entry : doc_.VectorOrder()) {
      if (entry.layer != nullptr) flat.push_back(entry.layer);
    }
  } else if (const LayerList* images = ImageListOfGroupKind(doc_, kind)) {
    for (const auto& entry : *images) flat.push_back(entry.get());
  }
  return flat;
}

void DocLayerGroups::DeleteVectorGroup(KivData* group) {
  std::erase_if(doc_.VectorOrder(), [group](const DocOrderEntry& e) { return e.layer == group; });
  std::erase_if(vectorGroups_, [group](const auto& e) { return e.get() == group; });
}

void DocLayerGroups::RemoveVectorBackground(const DocOrderEntry& entry) {
  if (entry.layer != nullptr) {
    if (KivData* emptied = layergroups::LeaveGroup(*entry.layer)) DeleteVectorGroup(emptied);
  }
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  const auto at = std::find_if(order.begin(), order.end(), [&entry](const DocOrderEntry& e) {
    return e.layer == entry.layer && (entry.layer != nullptr || e.kind == entry.kind);
  });
  if (at != order.end()) order.erase(at);
}

void DocLayerGroups::LeaveImageGroup(KivData& image) {
  KivData* emptied = layergroups::LeaveGroup(image);
  if (emptied != nullptr) rasterOrder_.DeleteImageGroup(emptied);
}

void DocLayerGroups::MapGroupCommands() {
  MapCommand(kLayerGroupCommand, [this] { OnLayerGroup(); });
  MapUpdate(kLayerGroupCommand, [this](CommandUI& ui) { ui.Enable(CanGroupLayers()); });
}

bool DocLayerGroups::CanGroupLayers() const {
  for (int kind = kDataKindUserGroup; kind <= kDataKindAlignedImageGroup; ++kind) {
    if (CLayerGroupMenuDlg::HasLayersForKind(doc_, kind)) return true;
  }
  return false;
}

void DocLayerGroups::OnLayerGroup() {
  QWidget* parent = QApplication::activeWindow();
  CLayerGroupMenuDlg menu(doc_, parent);
  const int kind = menu.exec();
  if (!IsGroupDataKind(kind)) return;
  CLayerGroupDlg dialog(doc_, kind, parent);
  dialog.exec();
}
