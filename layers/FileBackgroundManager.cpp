/*
 * Keeps a kind's read-only layers in layers_ and mirrors each one as a raw pointer in the
 * document's vector order, so the two lists have to grow and shrink together. OpenFiles takes a
 * path through the duplicate test, the kind's questions, the opener, Register and the AcceptOpened
 * hook, then tells the document once for the batch. Draw and Snap work on the layer of the order
 * entry passed in, while CanPrintOpaque and AddExtent go through layers_.
 */
#include "layers/FileBackgroundManager.h"

#include <algorithm>
#include <new>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/FiniteExtent.h"
#include "layers/GenRecords.h"
#include "layers/LayerDrawer.h"
#include "layers/ManagerHost.h"

namespace {

constexpr const char* kAlreadyOpen = "%s は既に開いてます。";

}  // namespace

FileBackgroundManager::FileBackgroundManager(ManagerHost& doc, int dataKind, DrawerMaker makeDrawer)
    : doc_(doc), dataKind_(dataKind), makeDrawer_(std::move(makeDrawer)) {}

bool FileBackgroundManager::IsOpenAlready(std::string_view path, int /*dataKind*/) {
  const bool open = std::any_of(layers_.begin(), layers_.end(), [path](const auto& layer) {
    return layer->PathName() == path;
  });
  if (open) ShowWarning(kAlreadyOpen, std::string(path).c_str());
  return open;
}

bool FileBackgroundManager::OpenFiles(const std::vector<std::string>& paths, int dataKind,
                                      KindOpener opener) {
  if (opener == nullptr) return false;
  // Read before the loop, because the first registered layer makes the document non-empty and the
  // zoom to the full extent would be lost.
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = layers_.size();
  OpenOptions answers;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    try {
      if (IsOpenAlready(path, dataKind)) continue;
      if (!AskOpenOptions(path, opener, i + 1 == paths.size(), answers)) continue;
      OpenedLayer opened = opener(path, dataKind, answers);
      if (!opened.layer) continue;
      KivData* layer = opened.layer.get();
      Register(std::move(opened.layer), path);
      // Register destroys a layer it refuses, so the raw pointer is only compared here; finding it
      // at the tail of the list proves the layer alive before AcceptOpened uses it.
      const bool registered = !layers_.empty() && layers_.back().get() == layer;
      if (registered && !AcceptOpened(*layer)) Drop(*layer);
    } catch (const std::bad_alloc&) {
      // Running out of memory costs this path alone; the loop goes on with the next one.
      ShowFileError(kResultNoMemory, path);
    }
  }
  // Compares sizes rather than counting successes, so a layer registered and dropped again counts
  // as not opened: of three paths with one already open and one dropped, the list grows by one and
  // the result is true.
  if (layers_.size() == before) return false;
  if (doc_.IsWorkFileLoading()) return true;
  doc_.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                         ManagerHost::kChangeLayers,
                     FRECT{});
  return true;
}

void FileBackgroundManager::Register(std::unique_ptr<KivData> layer, const std::string& path) {
  if (!layer || !IsLayerOfKind(*layer)) return;
  if (RefuseNonFiniteExtent(*layer, path)) return;
  layer->SetEnvironment(doc_.Environment());
  if (makeDrawer_) layer->SetDrawer(makeDrawer_(*layer));
  layer->SetDataKind(dataKind_);
  layer->SetReadOnly(true);
  ToMapCoordinates(*layer);
  // The order entry takes the raw pointer before the move below, which leaves layer null.
  doc_.VectorOrder().push_back(DocOrderEntry{0, layer.get()});
  layers_.push_back(std::move(layer));
  doc_.SetLastFolderOfKind(dataKind_, GetFolderPart(path));
}

void FileBackgroundManager::Drop(const KivData& layer) {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  // The order entries go first, since they point at the layer that the second erase destroys.
  order.erase(std::remove_if(order.begin(), order.end(), [&layer](const DocOrderEntry& e) { return e.layer == &layer; }),
              order.end());
  layers_.erase(std::remove_if(layers_.begin(), layers_.end(), [&layer](const auto& held) { return held.get() == &layer; }),
                layers_.end());
}

void FileBackgroundManager::CloseAll() {
  displayLinePending_ = false;
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  // layers_ must still be full here: it tells this manager's entries from those of other layers,
  // which stay in the order.
  order.erase(std::remove_if(order.begin(), order.end(),
                             [this](const DocOrderEntry& e) {
                               return std::any_of(layers_.begin(), layers_.end(),
                                                  [&e](const auto& l) { return l.get() == e.layer; });
                             }),
              order.end());
  while (!layers_.empty()) layers_.pop_back();
}

void FileBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  const int geometryKind = GeometryKindOfPass(pass);
  if (entry == nullptr || entry->layer == nullptr || geometryKind == 0) return;
  if (entry->layer->GeometryKind() == geometryKind) DrawLayerOnto(*entry->layer, target);
}

void FileBackgroundManager::AddExtent(ExtentUnion& all) const { AddShownExtents(layers_, false, all); }

bool FileBackgroundManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if ((*it)->GeometryKind() != kKindPolygon) continue;
    LayerDrawer* drawer = (*it)->Drawer();
    // One refusing drawer decides for the whole page; a polygon layer without a drawer raises no
    // objection.
    if (drawer != nullptr && !drawer->CanPrintOpaque(transform, rect)) return false;
  }
  return true;
}

void FileBackgroundManager::Snap(const FPOINT& point, const DocOrderEntry* entry, int /*skipObject*/,
                                 int /*skipVertex*/, SnapCandidate& best) {
  if (entry == nullptr || entry->layer == nullptr) return;
  FPOINT snapped;
  double distanceSq = 0.0;
  // The vertex being moved belongs to the edit layer, never to a background.
  const int kind = entry->layer->SnapPoint(point, snapped, distanceSq, 0, -1);
  // The strict comparison keeps the earlier candidate on a tie: with best at 4.0, a new 4.0 is
  // ignored and 2.25 replaces it.
  if (kind != 0 && (best.kind == 0 || distanceSq < best.distanceSq)) {
    best = SnapCandidate{snapped, kind, distanceSq};
  }
}
