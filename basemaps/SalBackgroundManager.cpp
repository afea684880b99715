/*
 * Keeps the open Digital Map 25000 sets as layers of one SalBackground, one layer per set and
 * theme, and connects them to the document through ManagerHost. The whole collection stands in the
 * vector order as a single entry with a null layer; drawing and snapping answer only to that entry
 * and only while the kind is shown. Opening and closing change the layers first, then update the
 * relief, then the order entry, and tell the document last. A set is identified by its base path
 * without regard to case, both when it is opened or closed and when its work-file line is written.
 */
#include "basemaps/SalBackgroundManager.h"

#include <algorithm>
#include <cctype>

#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/MercatorDisplay.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"

namespace {

constexpr const char* kAlreadyOpen = "%s は既に開いてます。";
constexpr const char* kSheetExtension = ".slm";
constexpr const char* kBadClassCount = "分類数が不正";

// The size test comes first because std::equal reads as many characters of b as a has. The casts
// keep bytes above 127, as in Japanese paths, from reaching std::tolower as negative values, which
// it does not accept.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The set's base path as a layer of it would carry it: the folder form is taken when the
// flat one has no point file.
std::string BaseOf(const std::string& path) {
  // For "D:\maps\A.slm" the flat form is "D:\maps\A", taken when "D:\maps\A.slp" is found;
  // otherwise the result is "D:\maps\A\A", the set inside a folder of its own name.
  const std::string folder = GetFolderPart(path);
  const std::string title = GetFileTitlePart(path);
  const std::string flat = folder + title;
  if (FindPathIgnoringCase(flat + ".slp")) return flat;
  return AddBackslash(flat) + title;
}

}  // namespace

OpenedLayer ReadBySalManager(const std::string& /*path*/, int /*dataKind*/, const OpenOptions& /*options*/) {
  return {};
}

std::vector<std::string> ListSalFolder(const std::string& folder) {
  std::vector<std::string> files;
  ListFiles(folder, kSheetExtension, files, 1);
  return files;
}

SalBackgroundManager::SalBackgroundManager(ManagerHost& doc, SalPainting painting)
    : doc_(doc), painting_(std::move(painting)) {}

SalBackgroundManager::~SalBackgroundManager() = default;

bool SalBackgroundManager::Shown() const { return doc_.IsBackgroundShown(kDataKindDigitalMap25000); }

void SalBackgroundManager::Snap(const FPOINT& point, const DocOrderEntry* entry, int /*skipObject*/,
                                int /*skipVertex*/, SnapCandidate& best) {
  // Every kind entry has a null layer, so the kind must be compared as well; an entry with a layer
  // belongs to another manager.
  if (entry == nullptr || entry->layer != nullptr || entry->kind != kDataKindDigitalMap25000 || !Shown()) return;
  // The family's one mode, kept by the document, goes into each data set; the No-convert
  // key does not switch it off.
  const int mode = doc_.FamilySnapMode(kDataKindDigitalMap25000);
  if (mode == 0) return;
  for (const auto& l : sal_.Layers()) {
    // The mode is handed over before each search, so a change in the document takes effect at the
    // next snap without a notification.
    l->SetSnapMode(mode);
    FPOINT snapped;
    double distanceSq = 0.0;
    const int kind = l->SnapPoint(point, snapped, distanceSq, 0, -1);
    // best may already hold a candidate from an earlier entry, so it is replaced only by a
    // strictly nearer hit; on equal distance the earlier one stays. Kind 0 means that nothing was
    // found.
    if (kind != 0 && (best.kind == 0 || distanceSq < best.distanceSq)) best = SnapCandidate{snapped, kind, distanceSq};
  }
}

void SalBackgroundManager::SetShown(bool on) { doc_.SetBackgroundShown(kDataKindDigitalMap25000, on); }

void SalBackgroundManager::JoinVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  // Looking first keeps the kind to one entry however many sets are opened, and leaves an existing
  // entry at its place in the order.
  const bool present = std::any_of(order.begin(), order.end(), [](const DocOrderEntry& e) {
    return e.layer == nullptr && e.kind == kDataKindDigitalMap25000;
  });
  if (!present) order.push_back(DocOrderEntry{kDataKindDigitalMap25000, nullptr});
}

void SalBackgroundManager::LeaveVectorOrder() {
  std::vector<DocOrderEntry>& order = doc_.VectorOrder();
  order.erase(std::remove_if(order.begin(), order.end(),
                             [](const DocOrderEntry& e) {
                               return e.layer == nullptr && e.kind == kDataKindDigitalMap25000;
                             }),
              order.end());
}

bool SalBackgroundManager::OpenFiles(const std::vector<std::string>& paths, int /*dataKind*/, KindOpener /*opener*/) {
  return OpenSalFiles(paths) > 0;
}

int SalBackgroundManager::OpenSalFiles(const std::vector<std::string>& paths) {
  // Read before any layer is added, because it decides at the end whether the view zooms to the
  // new data.
  const bool wasEmpty = doc_.IsEmpty();
  const std::size_t before = sal_.Layers().size();
  std::vector<int> themes;
  Sal::ListThemes(themes);
  for (const std::string& path : paths) {
    const std::string base = BaseOf(path);
    // The test runs against the layers as they are now, so a second file of a set loaded earlier
    // in the same call is refused too.
    const bool open = std::any_of(sal_.Layers().begin(), sal_.Layers().end(),
                                  [&](const std::unique_ptr<Sal>& l) { return SameIgnoringCase(l->PathName(), base); });
    if (open) {
      ShowWarning(kAlreadyOpen, path.c_str());
      continue;
    }
    for (int theme : themes) {
      auto layer = std::make_unique<Sal>();
      layer->SetDataKind(kDataKindDigitalMap25000);
      if (const int result = layer->Load(path, theme); result != kResultSuccess) {
        // Once per set: a failure the reader showed is not shown again.
        ShowFileError(result, path);
        // This leaves only the theme loop: themes of the set already added stay open, and the next
        // path is still tried.
        break;
      }
      // Shading is computed on the layer as it was loaded, before its coordinates may be changed
      // to Web Mercator.
      layer->ComputeShading(sal_.DispSetting().relief);
      if (MercatorDisplayFlag()) layer->ToWebMercator();
      sal_.Layers().push_back(std::move(layer));
    }
  }
  // Done once after the loop, since the relief is shared by all layers and would otherwise be
  // worked out again for every theme.
  sal_.UpdateSalRelief(doc_.IsWorkFileLoading(), painting_.progress);
  const int added = static_cast<int>(sal_.Layers().size() - before);
  if (added == 0) return 0;
  JoinVectorOrder();
  // While a work file loads, the kind has joined the order but its display switch is left as it
  // is, and no change is announced for each set.
  if (doc_.IsWorkFileLoading()) return added;
  SetShown(true);
  doc_.LayersChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                         ManagerHost::kChangeLayers,
                     FRECT{});
  return added;
}

std::vector<std::string> SalBackgroundManager::SetPaths() const {
  std::vector<std::string> out;
  // Layers are appended as they open, so walking backwards gives the newest set first; the other
  // themes of a set repeat its path and are dropped.
  for (auto it = sal_.Layers().rbegin(); it != sal_.Layers().rend(); ++it) {
    const std::string& p = (*it)->PathName();
    if (std::none_of(out.begin(), out.end(), [&](const std::string& q) { return SameIgnoringCase(p, q); })) {
      out.push_back(p);
    }
  }
  return out;
}

void SalBackgroundManager::CloseSets(const std::vector<std::string>& paths) {
  auto& layers = sal_.Layers();
  const std::size_t before = layers.size();
  layers.erase(std::remove_if(layers.begin(), layers.end(),
                              [&](const std::unique_ptr<Sal>& l) {
                                return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
                                  return SameIgnoringCase(l->PathName(), p);
                                });
                              }),
               layers.end());
  // The relief is updated from the layers that remain, before the document is told and may redraw.
  sal_.UpdateSalRelief(doc_.IsWorkFileLoading(), painting_.progress);
  if (layers.size() == before) return;
  // The entry goes only with the last layer, so closing one of two sets keeps the background's
  // place in the drawing order.
  if (layers.empty()) LeaveVectorOrder();
  doc_.LayersChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent, FRECT{});
}

// Unlike CloseSets, this neither updates the relief nor notifies the document; a caller that needs
// a redraw must ask for it.
void SalBackgroundManager::CloseAll() {
  sal_.Layers().clear();
  LeaveVectorOrder();
}

void SalBackgroundManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (entry == nullptr || entry->layer != nullptr || entry->kind != kDataKindDigitalMap25000 || !Shown() ||
      sal_.IsEmpty()) {
    return;
  }
  if (pass == Pass::kAreas) {
    if (!sal_.DispSetting().MeshDrawn()) return;
    // The cells are coloured on their first drawing.
    if (!sal_.ShadingComputed()) sal_.ShadeSalElevation(painting_.progress);
    if (painting_.drawCells) painting_.drawCells(sal_, target);
    return;
  }
  if (!painting_.draw) return;
  // The step ranges exclude their end: the line pass draws step 1, the point pass steps 2 and 3.
  if (pass == Pass::kLines) painting_.draw(sal_, target, 1, 2, suppressLabels_);
  if (pass == Pass::kPoints) painting_.draw(sal_, target, 2, 4, suppressLabels_);
}

void SalBackgroundManager::AddExtent(ExtentUnion& all) const {
  if (!Shown()) return;
  for (const auto& layer : sal_.Layers()) all.Add(layer->Extent());
}

void SalBackgroundManager::PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) {
  if (Shown() && !sal_.IsEmpty() && painting_.placeLabels) painting_.placeLabels(sal_, transform, rect);
}

FRECT SalBackgroundManager::GridArea() const {
  ExtentUnion all;
  for (const auto& layer : sal_.Layers()) {
    if (layer->HasCells()) all.Add(layer->Extent());
  }
  // first is still true when no layer with cells was added; the result is then the all-zero
  // rectangle, not an extent of real data.
  return all.first ? FRECT{} : all.extent;
}

bool SalBackgroundManager::SetDispSetting(const SalDispSetting& setting) {
  const SalDispSetting old = sal_.DispSetting();
  if (setting == old) return false;
  sal_.SetDispSetting(setting);
  using D = SalDispSetting;
  // One differing name switch is enough to leave area all zero, which asks for the whole map. If
  // only other settings differ, the union of the layers' extents suffices.
  bool namesSame = true;
  for (int i : {D::kFacilityNames, D::kPlaceNames, D::kMunicipalityNames, D::kLineNames, D::kStationNames,
                D::kRoadNames, D::kRiverNames}) {
    namesSame = namesSame && old.switches[static_cast<std::size_t>(i)] == setting.switches[static_cast<std::size_t>(i)];
  }
  FRECT area{};
  if (namesSame) {
    ExtentUnion all;
    for (const auto& layer : sal_.Layers()) all.Add(layer->Extent());
    if (!all.first) area = all.extent;
  }
  doc_.LayersChanged(ManagerHost::kChangeLayers, area);
  return true;
}

void SalBackgroundManager::ApplyReliefSetting(const ReliefSetting& relief) {
  if (sal_.DispSetting().relief == relief) return;
  // SetReliefSetting stores the setting and answers whether the cells need new colours; the redraw
  // is requested either way.
  if (sal_.SetReliefSetting(relief)) sal_.ShadeSalElevation(painting_.progress);
  doc_.LayersChanged(ManagerHost::kChangeLayers, GridArea());
}

ElevationManager::OuterRelief SalBackgroundManager::OuterRelief() {
  // The functions capture this, so the returned object must not be used after the manager is gone.
  ElevationManager::OuterRelief outer;
  outer.get = [this] { return sal_.DispSetting().relief; };
  outer.apply = [this](const ReliefSetting& r) { ApplyReliefSetting(r); };
  outer.classes = [this](ReliefSetting& r) { sal_.setSalDemRank(r); };
  outer.elevationAt = [this](const FPOINT& p, double& metres) {
    int e = 0;
    // A hidden background gives no elevation even where it has a grid, and metres is left
    // untouched when there is no answer.
    if (!Shown() || !sal_.GetElevation(p, e)) return false;
    metres = e;
    return true;
  };
  outer.covers = [this](const FRECT& r) { return Shown() && sal_.CoversRect(r); };
  return outer;
}

void SalBackgroundManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

void SalBackgroundManager::WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const {
  if (sal_.IsEmpty()) return;
  std::vector<std::string> paths;
  // Paths are collected oldest first, the reverse of SetPaths, so reading the lines in order opens
  // the sets in the order they have now.
  for (const auto& layer : sal_.Layers()) {
    const std::string& p = layer->PathName();
    if (std::none_of(paths.begin(), paths.end(), [&](const std::string& q) { return SameIgnoringCase(p, q); })) {
      paths.push_back(p);
    }
  }
  for (const std::string& p : paths) {
    // The layer's path has no extension, so one is added: a relative path "maps\A" becomes
    // "SalFile=maps\A.slm".
    lines.push_back(std::string(SalBackground::kFileKey) + "=" + MakeRelativePath(workFile, p) + kSheetExtension);
  }
  // The order matters to the reader: display lines are accepted only once a set is open, and the
  // display line resets the record, which would undo a relief line placed before it.
  lines.push_back(std::string(SalBackground::kDispKey) + "=" + sal_.DispSetting().PrintDispValue());
  std::string relief = sal_.DispSetting().relief.PrintWorkLine(SalBackground::kReliefKey);
  // Each element of lines is one line without its break, so the one that PrintWorkLine may leave
  // at the end is removed.
  if (!relief.empty() && relief.back() == '\n') relief.pop_back();
  lines.push_back(relief);
}

std::vector<std::string> SalBackgroundManager::WorkFileKeys() const {
  return {SalBackground::kFileKey, SalBackground::kDispKey, SalBackground::kReliefKey};
}

bool SalBackgroundManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  // Without an open set the display lines stay with the document as they were written.
  if (sal_.IsEmpty()) return false;
  if (key == SalBackground::kDispKey) {
    // The record starts from its defaults for each work file that names it; the relief
    // line follows it.
    SalDispSetting s;
    // Parsed into a local record, so a value that cannot be read leaves the current settings
    // alone.
    if (!s.ReadDispValue(value)) return false;
    sal_.ResetDisplaySetting();
    sal_.SetDispSetting(s);
    return true;
  }
  if (key == SalBackground::kReliefKey) {
    if (!sal_.ReadReliefWorkLine(value)) {
      // The line counts as handled although it was refused; the reason waits in refusal_ until
      // TakeWorkLineRefusal fetches and clears it.
      refusal_ = kBadClassCount;
      return true;
    }
    return true;
  }
  return false;
}

bool SalBackgroundManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& /*written*/,
                                                const std::string& resolved) {
  if (key != SalBackground::kFileKey) return false;
  // A set that does not open leaves its line to the document, which writes it back.
  const std::size_t before = sal_.Layers().size();
  OpenSalFiles({resolved});
  // Success is judged by the layer count, so a set that was already open also answers false.
  return sal_.Layers().size() > before;
}
