/*
 * Keeps the Digital Map 2500 background as a flat list of layers, one for each category of an
 * opened set; layers belong together through their shared path, compared without case. The
 * document sees the list as a single vector order entry with a null layer, added when layers come
 * in and removed when the last one goes. Drawing, snapping and the full extent depend on the
 * kind's display switch, which the document holds. One setting_ applies to all the layers. Changes
 * made by the user end in LayersChanged, while reading a work file leaves the switch and the view
 * alone.
 */
#include "basemaps/KkdBackgroundManager.h"

#include <algorithm>

#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"

namespace {

constexpr const char* kListExtension = ".txt";
constexpr const char* kAlreadyOpen = "%s は既に開いてます。";

// Folds the letters A to Z only and compares all other bytes as they are, so C:\Map equals c:\map,
// but a path written with forward slashes counts as a different one.
bool SamePathNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The spelling that came first is kept when two paths differ only in case.
void AddUnique(std::vector<std::string>& paths, const std::string& path) {
  if (std::none_of(paths.begin(), paths.end(), [&path](const std::string& p) { return SamePathNoCase(p, path); })) {
    paths.push_back(path);
  }
}

}  // namespace

// The extension alone does not make a set: each text file is scanned, and one that cannot be
// scanned or names no category is left out.
std::vector<std::string> ListKkdFolder(const std::string& folder) {
  std::vector<std::string> files;
  ListFiles(folder, kListExtension, files, 1);
  std::vector<std::string> sets;
  for (const std::string& f : files) {
    std::vector<int> categories;
    if (Kkd::ScanListFile(f, categories) && !categories.empty()) sets.push_back(f);
  }
  return sets;
}

KkdBackgroundManager::KkdBackgroundManager(ManagerHost& doc, KkdPainting painting)
    : doc_(doc), painting_(std::move(painting)) {}

KkdBackgroundManager::~KkdBackgroundManager() = default;

bool KkdBackgroundManager::Shown() const { return doc_.IsBackgroundShown(kDataKindDigitalMap2500); }

void KkdBackgroundManager::SetShown(bool on) { doc_.SetBackgroundShown(kDataKindDigitalMap2500, on); }

void KkdBackgroundManager::JoinVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  const bool present = std::any_of(order.begin(), order.end(), [](const DocOrderEntry& e) {
    return e.layer == nullptr && e.kind == kDataKindDigitalMap2500;
  });
  if (!present) order.push_back(DocOrderEntry{kDataKindDigitalMap2500, nullptr});
}

void KkdBackgroundManager::LeaveVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  order.erase(std::remove_if(order.begin(), order.end(),
                             [](const DocOrderEntry& e) {
                               return e.layer == nullptr && e.kind == kDataKindDigitalMap2500;
                             }),
              order.end());
}

// The pointers are borrowed from layers_ and hold only until a layer is closed, so the list is
// built anew for each drawing call.
std::vector<const Kkd*> KkdBackgroundManager::KkdLayers() const {
  std::vector<const Kkd*> out;
  for (const auto& l : layers_) {
    if (const auto* k = dynamic_cast<const Kkd*>(l.get())) out.push_back(k);
  }
  return out;
}

int KkdBackgroundManager::OpenKkdSets(const std::vector<std::string>& paths) {
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = layers_.size();
  for (const std::string& path : paths) {
    // The check also sees layers added earlier in this call, so a path given twice in one batch
    // opens once and brings the warning the second time.
    if (std::any_of(layers_.begin(), layers_.end(),
                    [&path](const auto& l) { return SamePathNoCase(l->PathName(), path); })) {
      ShowWarning(kAlreadyOpen, path.c_str());
      continue;
    }
    std::vector<int> categories;
    if (!Kkd::ScanListFile(path, categories)) continue;
    for (int category : categories) {
      auto layer = std::make_unique<Kkd>();
      const int result = layer->Load(path, category);
      if (result != kResultSuccess) {
        // Once per set: a file that could not be loaded was reported where it was read.
        ShowFileError(result, path);
        break;
      }
      // The order matters: a layer is turned from plane coordinates into degrees first, and only
      // then into Web Mercator when the map is shown so. A failure leaves the inner loop alone, so
      // the next path is still tried.
      if (!layer->PlaneToGeographic()) break;
      if (MercatorDisplayFlag()) layer->ToWebMercator();
      layer->SetDataKind(kDataKindDigitalMap2500);
      layer->SetReadOnly(true);
      layer->SetEnvironment(doc_.Environment());
      layers_.push_back(std::move(layer));
    }
  }
  // Counts layers, not sets: a list with three categories whose second fails to load adds 1, and
  // that one layer is enough to join the order and update the view.
  const int added = static_cast<int>(layers_.size() - before);
  if (added == 0) return 0;
  if (!doc_.IsWorkFileLoading()) SetShown(true);
  JoinVectorOrder();
  if (doc_.IsWorkFileLoading()) return added;
  doc_.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                         ManagerHost::kChangeLayers,
                     FRECT{});
  return added;
}

std::vector<std::string> KkdBackgroundManager::SetPaths() const {
  std::vector<std::string> paths;
  // Walks the layers from the back, so the set opened last comes first. With set A holding two
  // layers and then set B holding one, the result is B, A.
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) AddUnique(paths, (*it)->PathName());
  return paths;
}

void KkdBackgroundManager::CloseSets(const std::vector<std::string>& paths) {
  ExtentUnion all;
  bool closed = false;
  for (auto it = layers_.begin(); it != layers_.end();) {
    const std::string& p = (*it)->PathName();
    if (std::any_of(paths.begin(), paths.end(), [&p](const std::string& c) { return SamePathNoCase(c, p); })) {
      // The extent has to be taken before the erase, which destroys the layer. The iterator then
      // continues from what erase returns, as the old one is no longer valid.
      all.Add((*it)->Extent());
      it = layers_.erase(it);
      closed = true;
    } else {
      ++it;
    }
  }
  if (!closed) return;
  if (layers_.empty()) LeaveVectorOrder();
  doc_.LayersChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent,
                     setting_.HasLabels() || all.first ? FRECT{} : all.extent);
}

// Lets the layers go from the newest to the oldest and drops the order entry. The view is not told
// here, unlike in CloseSets, so the caller has to do that.
void KkdBackgroundManager::CloseAll() {
  while (!layers_.empty()) layers_.pop_back();
  LeaveVectorOrder();
}

void KkdBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (entry == nullptr || entry->layer != nullptr || entry->kind != kDataKindDigitalMap2500 || !Shown() ||
      layers_.empty() || !painting_.draw) {
    return;
  }
  const std::vector<const Kkd*> layers = KkdLayers();
  // A dragged scroll thumb counts for screen output only; printing or other output made meanwhile
  // is drawn as usual.
  const bool scrolling = scrolling_ && target.transform.outputMode == kOutputScreen;
  switch (pass) {
    case Pass::kAreas: painting_.draw(layers, setting_, target, 0, 1, scrolling); break;
    case Pass::kLines: painting_.draw(layers, setting_, target, 1, 2, scrolling); break;
    case Pass::kPoints: painting_.draw(layers, setting_, target, 2, 6, scrolling); break;
    default: break;
  }
}

void KkdBackgroundManager::AddExtent(ExtentUnion& all) const {
  if (!Shown()) return;
  for (const auto& l : layers_) all.Add(l->Extent());
}

void KkdBackgroundManager::PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) {
  if (!painting_.placeLabels) return;
  for (const auto& l : layers_) {
    // The callback takes the layer as non-const, so this goes over layers_ directly instead of
    // using the const list from KkdLayers.
    if (auto* k = dynamic_cast<Kkd*>(l.get())) painting_.placeLabels(*k, transform, rect, setting_);
  }
}

void KkdBackgroundManager::Snap(const FPOINT& point, const DocOrderEntry* entry, int /*skipObject*/,
                                int /*skipVertex*/, SnapCandidate& best) {
  if (entry == nullptr || entry->layer != nullptr || entry->kind != kDataKindDigitalMap2500 || !Shown()) return;
  // The family's one mode, kept by the document, goes into each set's layers; the
  // No-convert key does not switch it off.
  const int mode = doc_.FamilySnapMode(kDataKindDigitalMap2500);
  if (mode == 0) return;
  for (const auto& l : layers_) {
    l->SetSnapMode(mode);
    FPOINT snapped;
    double distanceSq = 0.0;
    const int kind = l->SnapPoint(point, snapped, distanceSq, 0, -1);
    // A kind of 0 means no hit, both for the layer and for best, so the first hit is taken
    // whatever its distance. After that only a strictly smaller squared distance wins: with 4.0 in
    // best, 3.9 replaces it and another 4.0 does not. best may already hold a candidate from the
    // caller, which is then kept unless a layer here is nearer.
    if (kind != 0 && (best.kind == 0 || distanceSq < best.distanceSq)) best = SnapCandidate{snapped, kind, distanceSq};
  }
}

bool KkdBackgroundManager::SetDispSetting(const KkdDispSetting& setting) {
  if (setting == setting_) return false;
  // Must be worked out before setting_ is overwritten, since afterwards both sides would be equal
  // and a changed name switch would redraw only the layers' areas.
  const bool names = setting.NameSwitchesDiffer(setting_);
  setting_ = setting;
  ExtentUnion all;
  for (const auto& l : layers_) all.Add(l->Extent());
  doc_.LayersChanged(ManagerHost::kChangeLayers, names || all.first ? FRECT{} : all.extent);
  return true;
}

void KkdBackgroundManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

void KkdBackgroundManager::WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const {
  if (layers_.empty()) return;
  std::vector<std::string> paths;
  // The layers of one set share a path, so a set with several categories still gives a single file
  // line. Going forward through the list keeps the opening order, the reverse of SetPaths.
  for (const auto& l : layers_) AddUnique(paths, l->PathName());
  for (const std::string& p : paths) lines.push_back(std::string(kFileKey) + "=" + MakeRelativePath(workFile, p));
  lines.push_back(std::string(kDispKey) + "=" + setting_.WriteDispValue());
}

std::vector<std::string> KkdBackgroundManager::WorkFileKeys() const { return {kFileKey, kDispKey}; }

bool KkdBackgroundManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  if (key != kDispKey) return false;
  // The value is read into a copy, so a line that is declined leaves the current switches
  // untouched. The view is not told of the new ones here.
  KkdDispSetting s = setting_;
  if (!s.ReadDispValue(value)) return false;
  setting_ = s;
  return true;
}

bool KkdBackgroundManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& /*written*/,
                                                const std::string& resolved) {
  if (key != kFileKey) return false;
  // Each file line opens its set at once, with the switch and the view left alone while the work
  // file is loading. The line counts as taken whatever number of layers came of it.
  OpenKkdSets({resolved});
  return true;
}
