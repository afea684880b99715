/*
 * Keeps one elevation layer per data kind and carries out on them what the document asks: opening
 * and closing files, drawing, reading heights, relief colouring, and the lines of a work file.
 * Opening fills a layer and then registers its kind in order_, the list that drawing, extents and
 * saving walk; closing takes the kind out once its layer is empty. Point and profile queries
 * follow fixed tables instead, where the Digital Map 25000 background takes part through
 * callbacks. While a work file loads, .vle files open at once, but other paths wait until a later
 * line of their kind opens them.
 */
#include "raster/ElevationManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/CsvFields.h"
#include "common/DataKinds.h"
#include "common/Numbers.h"
#include "common/WorkFileSyntax.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "layers/ExtentUnion.h"
#include "layers/ManagerHost.h"

namespace {

// The layers, opened flags, collected paths and pending legends are indexed by data kind minus
// this value, so the elevation kinds must stay consecutive.
constexpr int kFirstKind = kDataKindFirstElevation;
// Values at or below this are water.
constexpr double kWaterMetres = -999.0;

// The Digital Map 25000 background keeps its relief itself.
constexpr int kOuterReliefKind = kDataKindDigitalMap25000;
// Its grid cells are two arc-seconds: a profile samples it every 50 m.
constexpr double kOuterGridMetres = 50.0;

// The order in which the sources answer the elevation at a point: the finest first. The
// Digital Map 25000 mesh elevation answers after the 50 m kinds, ahead of the coarser grids.
constexpr int kElevationOrder[] = {44, 39, 40, 35, 36, 41, 37, kOuterReliefKind, 46, 45, 42, 38, 43};
// The kinds whose elevations the pane shows with one decimal.
bool ShowsDecimal(int dataKind) { return dataKind == 44 || dataKind == 39 || dataKind == 40 || dataKind == 35; }

struct Spacing {
  int dataKind;
  double metres;  // 0: the overlapping mesh's own cell size
};
// GetProfileSpacing takes the first row that covers the rectangle, so position decides and not the
// metres: kind 45 with 30 m stands after the 50 m kinds and is used only where those do not cover.
constexpr Spacing kSpacingOrder[] = {{44, 0.5}, {39, 2},  {40, 5},  {35, 5},    {36, 10},
                                     {41, 50},  {37, 50}, {kOuterReliefKind, kOuterGridMetres},
                                     {45, 30},  {46, 0},  {42, 250}, {38, 250}, {43, 1000}};

// The work-file keys of each kind: its source files, its display line and the older short
// display line (read only).
struct DemKeys {
  int dataKind;
  const char* fileKey;
  const char* dispKey;
  // Null for a kind that has no older line; test it before comparing or listing.
  const char* oldKey;
};
// The work-file readers use the KindIndex and the layer of these rows without a check, so each row
// must name a kind inside the elevation range.
constexpr DemKeys kDemKeys[kDemKindCount] = {
    {35, "DemGml5File", "DemGml5Disp1", "DemGml5Disp"},
    {36, "DemGml10File", "DemGml10Disp1", "DemGml10Disp"},
    {37, "DemGml50File", "DemGml50Disp1", "DemGml50Disp"},
    {38, "DemGml250File", "DemGml250Disp1", "DemGml250Disp"},
    {39, "Dem2File", "Dem2Disp1", nullptr},
    {40, "Dem5File", "Dem5Disp1", "Dem5Disp"},
    {41, "Dem50File", "Dem50Disp1", "Dem50Disp"},
    {42, "Dem250File", "Dem250Disp1", "Dem250Disp"},
    {43, "Dem1kmFile", "Dem1kmDisp1", "Dem1kmDisp"},
    {44, "Dem50cmFile", "Dem50cmDisp", nullptr},
    {45, "DemAsterFile", "DemAsterDisp", nullptr},
    {46, "DemTiffFile", "DemTiffDisp", nullptr},
};
// One key serves the .vle files of different kinds, because the kind is read from the file itself.
constexpr const char* kVleFileKey = "VleFile";
constexpr const char* kIntervalKey = "Dem50cmDisp4";
constexpr const char* kMethodKey = "Dem50cmType";
constexpr int kLaserDataKind = 44;
// Field limits of the readers: more fields are not read.
constexpr int kShortLineFields = 80;
// Wide enough for the largest line read: with 23 classes the second font ends after 2 * 23 + 31 =
// 77 fields.
constexpr int kLongLineFields = 100;
constexpr int kIntervalLineFields = 100;
constexpr int kMethodLineFields = 20;
constexpr int kMinDisplayFields = 5;
// ReadIntervalLine takes the legend place from fields 0 to 4 and the class count from field 7;
// this minimum keeps those accesses inside the line.
constexpr int kMinIntervalFields = 16;
// A legend text style in a display line: height, weight, italic, character set, face name,
// text colour, background colour.
constexpr int kLineFontFields = 7;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because tolower is undefined for negative values, which bytes from 0x80
    // up give where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Null when no row names the kind; WriteKindLines then writes nothing for it.
const DemKeys* KeysOf(int dataKind) {
  for (const DemKeys& k : kDemKeys) {
    if (k.dataKind == dataKind) return &k;
  }
  return nullptr;
}

// The first seven fields of a style's line form.
std::string LineFontFields(const FontInfo& font) {
  const std::string all = font.Format();
  // end moves from comma to comma. After seven steps it stands on the seventh comma, and cutting
  // there leaves seven fields without a trailing comma; a text with fewer commas is returned
  // whole. ReadLongDisplayLine counts on exactly seven fields per font.
  std::size_t end = 0;
  for (int i = 0; i < kLineFontFields && end != std::string::npos; ++i) {
    end = all.find(',', i == 0 ? 0 : end + 1);
  }
  return end == std::string::npos ? all : all.substr(0, end);
}

// The caller must have checked that field i exists. Values outside the int range are held at its
// ends, so 5000000000 gives 2147483647 rather than a wrapped number.
int FieldInt(const std::vector<std::string>& f, std::size_t i) {
  return static_cast<int>(std::clamp(ReadLeadingInteger(f[i]), -2147483648LL, 2147483647LL));
}

constexpr const char* kBadClassCount = "分類数が不正";

// The class count at field at is one the relief records hold (1-23); a line too short to
// name it is left to the length rules.
bool CountFits(const std::vector<std::string>& f, std::size_t at) {
  if (f.size() <= at) return true;
  const long long n = ReadLeadingInteger(f[at]);
  return n >= 1 && n <= kReliefMaxClasses;
}

// Reads five fields from at onward without a length check; callers make sure that at + 5 fields
// are there.
DemLegendPlace PlaceFrom(const std::vector<std::string>& f, std::size_t at) {
  return DemLegendPlace{FieldInt(f, at), FieldInt(f, at + 1), FieldInt(f, at + 2), FieldInt(f, at + 3),
                        FieldInt(f, at + 4)};
}

}  // namespace

// Makes the layers of all kinds up front, so a closed kind is an empty layer and GetDemLayer gives
// null only for a kind outside the range.
ElevationManager::ElevationManager(ManagerHost& doc, DemPainting painting)
    : doc_(doc), painting_(std::move(painting)) {
  for (int i = 0; i < kDemKindCount; ++i) {
    const int dataKind = kFirstKind + i;
    auto dem = std::make_unique<GsiDem>(DataKindToDemKind(dataKind));
    dem->SetWebMercator(MercatorDisplayFlag());
    dem->SetProgressMaker(painting_.progress);
    dems_[static_cast<std::size_t>(i)] = std::move(dem);
  }
  // Entry 0 is the legend's title font, entry 1 the font of its items; one pair serves all kinds.
  legendFonts_[0].SetDefaults();
  legendFonts_[1].SetDefaults();
}

// Gives -1 for a kind outside the elevation range; test for it before using the result as an
// index.
int ElevationManager::KindIndex(int dataKind) const {
  if (dataKind < kFirstKind || dataKind >= kFirstKind + kDemKindCount) return -1;
  return dataKind - kFirstKind;
}

// The manager keeps ownership of the layer it returns.
GsiDem* ElevationManager::GetDemLayer(int dataKind) const {
  const int i = KindIndex(dataKind);
  return i < 0 ? nullptr : dems_[static_cast<std::size_t>(i)].get();
}

// Tells that the kind has been opened, not that it holds data now: NoteClosed and CloseAll leave
// the flag set. Ask the layer's IsEmpty for the present state.
bool ElevationManager::IsOpened(int dataKind) const {
  const int i = KindIndex(dataKind);
  return i >= 0 && opened_[static_cast<std::size_t>(i)];
}

// Looks at the layers held here only; the Digital Map 25000 background does not count.
bool ElevationManager::IsClosed() const {
  return std::all_of(dems_.begin(), dems_.end(), [](const auto& d) { return d->IsEmpty(); });
}

// Adding more files to an open kind keeps its place in order_, since a kind is entered there just
// once.
void ElevationManager::NoteOpened(int dataKind) {
  const int i = KindIndex(dataKind);
  if (i < 0) return;
  opened_[static_cast<std::size_t>(i)] = true;
  if (std::find(order_.begin(), order_.end(), dataKind) == order_.end()) order_.push_back(dataKind);
  doc_.AddRasterBackgroundKind(dataKind);
}

// Call it after the meshes are removed: while the layer still holds one, the kind stays registered
// and nothing happens.
void ElevationManager::NoteClosed(int dataKind) {
  const GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || !dem->IsEmpty()) return;
  std::erase(order_, dataKind);
  doc_.RemoveRasterBackground(DocOrderEntry{dataKind, nullptr});
}

// wasEmpty must be taken before the files are read, because afterwards the document is no longer
// empty. It makes the view zoom to the first data, while later additions leave the zoom alone.
// During work-file loading the document is not notified from here.
void ElevationManager::Refresh(bool wasEmpty) {
  if (doc_.IsWorkFileLoading()) return;
  doc_.SetDefaultTool();
  doc_.BackgroundChanged(ManagerHost::kChangeExtent | (wasEmpty ? ManagerHost::kChangeZoomToExtent : 0u) |
                             ManagerHost::kChangeLayers,
                         FRECT{});
}

bool ElevationManager::OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener /*opener*/) {
  if (dataKind == kDataKindVle) return OpenVleFiles(paths) > 0;
  return OpenElevationFiles(paths, dataKind) > 0;
}

// Only empty layers take up the current display form; a layer that holds meshes keeps the form it
// was given before.
void ElevationManager::FollowDisplayForm() {
  for (auto& dem : dems_) {
    if (dem->IsEmpty()) dem->SetWebMercator(MercatorDisplayFlag());
  }
}

int ElevationManager::OpenElevationFiles(const std::vector<std::string>& paths, int dataKind) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || paths.empty()) return 0;
  FollowDisplayForm();
  const bool wasEmpty = doc_.IsEmpty();
  int added = 0;
  try {
    // If this throws, added stays 0, so the kind is not registered and the call returns 0 after
    // the message.
    added = dem->LoadFiles(paths, doc_.IsWorkFileLoading());
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, paths.front());
  }
  if (added == 0) return 0;
  NoteOpened(dataKind);
  // The area opener of the mesh kinds remembers its folder itself.
  if (dataKind == kDataKindAster || dataKind == kDataKindGeoTiffElevation) {
    doc_.SetLastFolderOfKind(dataKind, GetFolderPart(paths.front()));
  }
  // A work file's display line brings the classes, and the legend with them.
  if (!doc_.IsWorkFileLoading()) UpdateLegendWindow(dataKind);
  Refresh(wasEmpty);
  return added;
}

// Answers only for .vle files and gives false for other kinds. It asks every layer, as the kind of
// a .vle file is not known from its path.
bool ElevationManager::IsOpenAlready(std::string_view path, int dataKind) {
  if (dataKind != kDataKindVle) return false;
  return std::any_of(dems_.begin(), dems_.end(), [&](const auto& dem) { return dem->HoldsSource(path); });
}

// Works in two passes. The first reads each file's kind and adds its grids to that kind's layer,
// so one call can fill several layers, and a failing file is reported without stopping the rest.
// The second finishes each layer that grew. Returns the number of grids added.
int ElevationManager::OpenVleFiles(const std::vector<std::string>& paths) {
  FollowDisplayForm();
  const bool wasEmpty = doc_.IsEmpty();
  const bool deferred = doc_.IsWorkFileLoading();
  int added = 0;
  // The kinds that took grids: each is linked and prepared once after the last file.
  std::vector<int> grown;
  for (const std::string& path : paths) {
    // A file already open (a work file naming it twice, or opened again) adds nothing new;
    // as with the images of the map viewers, it is skipped without a question.
    if (IsOpenAlready(path, kDataKindVle)) continue;
    int demKind = 0;
    const ResultCode code = ReadVleKind(path, demKind);
    if (code != kResultSuccess) {
      ShowFileError(code, path);
      continue;
    }
    // These two kinds are not taken from .vle files, matching the limit in SaveElevationAsVle;
    // such a file is passed over without a message.
    if (demKind == kDemKindAster || demKind == kDemKindGeoTiff) continue;
    const int dataKind = DemKindToDataKind(demKind);
    GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr) continue;
    int read = 0;
    try {
      read = dem->AddVle(path);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
    // Also reached after a failed allocation, which leaves read at 0; the kind is then not marked
    // as grown by this file.
    if (read == 0) continue;
    if (std::find(grown.begin(), grown.end(), dataKind) == grown.end()) grown.push_back(dataKind);
    doc_.SetLastFolderOfKind(kDataKindVle, GetFolderPart(path));
    added += read;
  }
  for (const int dataKind : grown) {
    GsiDem* dem = GetDemLayer(dataKind);
    try {
      dem->FinishAdding(deferred);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, paths.front());
    }
    // Done even when finishing ran out of memory: the grids are already in the layer, and order_
    // must list the kind for it to be drawn, saved and taken out again.
    NoteOpened(dataKind);
    if (!deferred) UpdateLegendWindow(dataKind);
  }
  if (added > 0) Refresh(wasEmpty);
  return added;
}

ResultCode ElevationManager::SaveElevationAsVle(int dataKind, const std::string& path) {
  GsiDem* dem = GetDemLayer(dataKind);
  // Accepts the first ten kinds, 35 to 44 in the key table; 45 and 46 are refused along with kinds
  // that have no layer.
  if (dem == nullptr || dataKind > kDataKindFirstElevation + 9) return kResultBadFormat;
  const ResultCode code = dem->SaveVle(path);
  if (code == kResultSuccess) doc_.SetLastFolderOfKind(kDataKindVle, GetFolderPart(path));
  return code;
}

void ElevationManager::CloseAll() {
  for (const auto& dem : dems_) {
    if (legends_ != nullptr) legends_->Destroy(*dem);
    dem->RemoveAll(nullptr);
  }
  // NoteClosed erases from order_ and so cannot be called inside this loop; the list is cleared in
  // one step afterwards.
  for (const int kind : order_) doc_.RemoveRasterBackground(DocOrderEntry{kind, nullptr});
  order_.clear();
  // Paths and legend places still waiting from a work file must go too, or the kind's next display
  // line would bring them back.
  for (auto& paths : collected_) paths.clear();
  for (auto& place : pendingLegend_) place.reset();
}

void ElevationManager::CloseMeshes(int dataKind, const std::vector<const GsiDemMesh*>& meshes) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || meshes.empty()) return;
  // The removal comes first because NoteClosed and UpdateLegendWindow both decide by whether the
  // layer is now empty.
  dem->RemoveMeshes(meshes);
  NoteClosed(dataKind);
  UpdateLegendWindow(dataKind);
  doc_.BackgroundChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent, FRECT{});
}

int ElevationManager::CloseMeshesInRect(int dataKind, const FRECT& rect) {
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr) return 0;
  const int removed = dem->RemoveMeshesInRect(rect);
  // Nothing was removed, so the legend stays and the document is not told of a change.
  if (removed == 0) return 0;
  NoteClosed(dataKind);
  UpdateLegendWindow(dataKind);
  doc_.BackgroundChanged(ManagerHost::kChangeLayers | ManagerHost::kChangeExtent, FRECT{});
  return removed;
}

// Without an entry the shown kinds are drawn one after another as order_ lists them; with an entry
// at most its own kind is drawn.
void ElevationManager::Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) {
  if (pass != Pass::kRaster || !painting_.draw) return;
  // The elevation kinds are entered in the document without a layer pointer, so an entry that has
  // one belongs to something else.
  if (entry != nullptr && entry->layer != nullptr) return;
  // An entry draws its own kind while that kind holds meshes.
  std::vector<int> kinds = order_;
  if (entry != nullptr) {
    kinds.clear();
    if (std::find(order_.begin(), order_.end(), entry->kind) != order_.end()) kinds.push_back(entry->kind);
  }
  for (int dataKind : kinds) {
    GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr || !doc_.IsBackgroundShown(dataKind)) continue;
    painting_.draw(*dem, &target.dc, target.transform, target.update);
  }
}

void ElevationManager::AddExtent(ExtentUnion& all) const {
  for (int dataKind : order_) {
    const GsiDem* dem = GetDemLayer(dataKind);
    // Hidden kinds do not widen the extent.
    if (dem != nullptr && !dem->IsEmpty() && doc_.IsBackgroundShown(dataKind)) all.Add(dem->Extent());
  }
}

bool ElevationManager::CanPrintOpaque(const VcTransform& transform, const RECT& rect) const {
  if (!painting_.draw) return true;
  for (int dataKind : order_) {
    GsiDem* dem = GetDemLayer(dataKind);
    if (dem == nullptr || !doc_.IsBackgroundShown(dataKind)) continue;
    // With no device context the call serves only for its answer; the first shown kind that
    // answers true rules out opaque printing.
    if (painting_.draw(*dem, nullptr, transform, rect)) return false;
  }
  return true;
}

// The first source that reports a height wins, and one that has none at the point passes the
// question on: where both 5 m and 50 m grids lie, kind 40 answers before 37, which fills in where
// 40 has nothing. Hidden kinds answer as well. source may be null.
bool ElevationManager::GetElevationAt(const FPOINT& point, double& metres, int* source) const {
  for (int dataKind : kElevationOrder) {
    bool found = false;
    if (dataKind == kOuterReliefKind) {
      found = outer_.elevationAt && outer_.elevationAt(point, metres);
    } else {
      const GsiDem* dem = GetDemLayer(dataKind);
      found = dem != nullptr && !dem->IsEmpty() && dem->GetElevation(point, metres);
    }
    if (found) {
      if (source != nullptr) *source = dataKind;
      return true;
    }
  }
  return false;
}

std::string ElevationManager::FormatElevationPane(const FPOINT& point) const {
  double metres = 0.0;
  int source = 0;
  if (!GetElevationAt(point, metres, &source)) return "標高";
  // The grids mark water with -9999, which is -999.9 when taken as tenths; both lie below the
  // limit. Without this test the mark would be shown as a height.
  if (metres <= kWaterMetres) return "水部";
  char text[64];
  // A height of 12.34 gives " H: 12.3 m" from kind 35 and " H: 12 m" from kind 36.
  std::snprintf(text, sizeof text, ShowsDecimal(source) ? " H: %.1f m" : " H: %.0f m", metres);
  return text;
}

// Gives the sampling step for a profile across rect, or 0.0 when no source covers it. If kinds 36
// and 38 both cover it, the result is 10, as 36 stands first.
double ElevationManager::GetProfileSpacing(const FRECT& rect) const {
  for (const Spacing& s : kSpacingOrder) {
    if (s.dataKind == kOuterReliefKind) {
      if (outer_.covers && outer_.covers(rect)) return s.metres;
      continue;
    }
    const GsiDem* dem = GetDemLayer(s.dataKind);
    if (dem == nullptr || dem->IsEmpty()) continue;
    double cell = 0.0;
    // Only the row of kind 46 has 0 metres, so there the cell size reported by the layer is
    // returned.
    if (dem->CoversRect(rect, cell)) return s.metres != 0.0 ? s.metres : cell;
  }
  return 0.0;
}

// --- Relief ----------------------------------------------------------------------------------

void ElevationManager::UpdateLegendWindow(int dataKind) {
  const GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr || legends_ == nullptr) return;
  if (dem->IsEmpty()) {
    legends_->Destroy(*dem);
  } else {
    // No place is passed here; one read from a work file arrives through PlaceLegend or
    // OpenCollected.
    legends_->Update(*dem, nullptr);
  }
}

// Returns false when both fonts equal the current ones, so a caller can tell whether anything
// changed.
bool ElevationManager::SetLegendFonts(const FontInfo& title, const FontInfo& items) {
  if (legendFonts_[0] == title && legendFonts_[1] == items) return false;
  legendFonts_[0] = title;
  legendFonts_[1] = items;
  return true;
}

void ElevationManager::RedrawMeshes(const GsiDem& dem) {
  if (!dem.IsEmpty()) doc_.BackgroundChanged(ManagerHost::kChangeLayers, dem.Extent());
}

void ElevationManager::ApplyReliefSetting(const ReliefSetting& setting, int dataKind, bool withProgress) {
  if (dataKind == kOuterReliefKind && outer_.apply) {
    outer_.apply(setting);
    return;
  }
  GsiDem* dem = GetDemLayer(dataKind);
  if (dem == nullptr) return;
  // An equal setting may be skipped only if the classed relief (method 0) is in use; a layer
  // showing interval relief must still go on to be switched and recoloured.
  if (dem->ReliefMethod() == 0 && dem->Relief() == setting) return;
  if (dem->SetReliefSetting(setting)) dem->ShadeAndColour(withProgress);
  RedrawMeshes(*dem);
}

void ElevationManager::ApplyIntervalRelief(const IntervalReliefSetting& record, int dataKind) {
  GsiDem* dem = GetDemLayer(dataKind);
  // Interval relief exists for the laser kind alone; a call for another kind changes nothing.
  if (dem == nullptr || dataKind != kLaserDataKind) return;
  if (dem->ReliefMethod() == 1 && dem->IntervalRelief() == record) return;
  if (dem->SetIntervalReliefSetting(record)) dem->ColourIntervalRelief();
  RedrawMeshes(*dem);
}

// Empty for other kinds, and also when the background has supplied no callback.
std::optional<ReliefSetting> ElevationManager::OuterReliefSetting(int dataKind) const {
  if (dataKind != kOuterReliefKind || !outer_.get) return std::nullopt;
  return outer_.get();
}

void ElevationManager::MakeDefaultReliefClasses(int dataKind, ReliefSetting& setting) const {
  if (dataKind == kOuterReliefKind && outer_.classes) {
    outer_.classes(setting);
    return;
  }
  GsiDem* dem = GetDemLayer(dataKind);
  // For a kind with neither callback nor layer the setting is left as it came.
  if (dem != nullptr) dem->makeDemRank(setting);
}

// --- Work files -------------------------------------------------------------------------------

std::vector<std::string> ElevationManager::WorkFileKeys() const {
  std::vector<std::string> keys = {kVleFileKey, kIntervalKey, kMethodKey};
  for (const DemKeys& k : kDemKeys) {
    keys.emplace_back(k.fileKey);
    keys.emplace_back(k.dispKey);
    // The older keys are listed so that their lines are still read, although WriteKindLines writes
    // only the current ones.
    if (k.oldKey != nullptr) keys.emplace_back(k.oldKey);
  }
  return keys;
}

void ElevationManager::WriteWorkFileLines(std::vector<std::string>& lines) const {
  WriteWorkFileLinesFor(doc_.WorkFilePath(), lines);
}

// Takes the work file's path because source paths are written relative to it. Kinds go out in the
// sequence of order_, so reading the lines back opens them in that sequence again.
void ElevationManager::WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const {
  for (int dataKind : order_) WriteKindLines(dataKind, workFile, lines);
}

// The file lines must come before the display line, since reading the display line opens the paths
// collected so far.
void ElevationManager::WriteKindLines(int dataKind, const std::string& workFile, std::vector<std::string>& lines) const {
  {
    const GsiDem* dem = GetDemLayer(dataKind);
    const DemKeys* keys = KeysOf(dataKind);
    if (dem == nullptr || keys == nullptr || dem->IsEmpty()) return;
    std::vector<std::string> paths;
    for (const auto& mesh : dem->Meshes()) {
      // Several meshes can share one source file; its path is written once, where it first occurs.
      if (std::find(paths.begin(), paths.end(), mesh->SourcePath()) == paths.end()) paths.push_back(mesh->SourcePath());
    }
    for (const std::string& path : paths) {
      const bool vle = EqualsNoCase(GetExtensionPart(path), ".vle");
      std::string line = std::string(vle ? kVleFileKey : keys->fileKey) + "=";
      WriteCsvText(line, MakeRelativePath(workFile, path));
      lines.push_back(std::move(line));
    }
    const DemLegendPlace place = legends_ != nullptr ? legends_->Place(*dem) : DemLegendPlace{};
    std::string display = dem->Relief().PrintLongWorkLine(keys->dispKey, place);
    display += "," + LineFontFields(legendFonts_[0]) + "," + LineFontFields(legendFonts_[1]);
    lines.push_back(std::move(display));
    if (dataKind == kLaserDataKind) {
      // The interval line carries the legend's real place only while interval relief is in use,
      // and a default one otherwise.
      std::string interval = dem->IntervalRelief().PrintWorkLine(
          kIntervalKey, dem->ReliefMethod() == 1 ? place : DemLegendPlace{});
      interval.pop_back();
      lines.push_back(std::move(interval));
      // Must stay the last of the laser kind's lines, because reading it opens that kind's files.
      lines.push_back(std::string(kMethodKey) + "=" + std::to_string(dem->ReliefMethod()));
    }
  }
}

bool ElevationManager::ReadWorkFilePathLine(std::string_view key, const WorkPathValue& /*written*/,
                                            const std::string& resolved) {
  if (EqualsNoCase(key, kVleFileKey)) {
    // Opened at once, as the file itself tells its kind; the paths below wait for their kind's
    // display or method line.
    OpenVleFiles({resolved});
    return true;
  }
  for (const DemKeys& k : kDemKeys) {
    if (!EqualsNoCase(key, k.fileKey)) continue;
    collected_[static_cast<std::size_t>(KindIndex(k.dataKind))].push_back(resolved);
    return true;
  }
  return false;
}

void ElevationManager::OpenCollected(int dataKind) {
  const int i = KindIndex(dataKind);
  if (i < 0) return;
  std::vector<std::string> paths = std::move(collected_[static_cast<std::size_t>(i)]);
  // A moved-from vector has no guaranteed content; clearing it keeps a second line of the kind
  // from opening the same files again.
  collected_[static_cast<std::size_t>(i)].clear();
  if (!paths.empty()) OpenElevationFiles(paths, dataKind);
  std::optional<DemLegendPlace>& pending = pendingLegend_[static_cast<std::size_t>(i)];
  // The waiting place is used only if the layer now holds meshes, and is dropped afterwards in
  // either case.
  if (pending && legends_ != nullptr && !GetDemLayer(dataKind)->IsEmpty()) legends_->Update(*GetDemLayer(dataKind), &*pending);
  pending.reset();
}

// Returns true for any key it knows, even when the value is too short or refused; false leaves the
// line to others.
bool ElevationManager::ReadWorkFileLine(std::string_view key, std::string_view value) {
  if (EqualsNoCase(key, kIntervalKey)) {
    ReadIntervalLine(*GetDemLayer(kLaserDataKind), value);
    return true;
  }
  if (EqualsNoCase(key, kMethodKey)) {
    const std::vector<std::string> f = SplitReliefFields(value, kMethodLineFields);
    GsiDem& dem = *GetDemLayer(kLaserDataKind);
    if (!f.empty()) {
      // Set ahead of OpenCollected so that the files open with the method in place. An empty value
      // keeps the present method, and the files open all the same.
      dem.SetReliefMethod(FieldInt(f, 0));
      dem.InvalidateColours();
    }
    OpenCollected(kLaserDataKind);
    return true;
  }
  for (const DemKeys& k : kDemKeys) {
    const bool current = EqualsNoCase(key, k.dispKey);
    const bool old = k.oldKey != nullptr && EqualsNoCase(key, k.oldKey);
    if (!current && !old) continue;
    GsiDem& dem = *GetDemLayer(k.dataKind);
    // The laser kind's files open at its method line, after all three of its lines.
    if (k.dataKind != kLaserDataKind) {
      OpenCollected(k.dataKind);
      // None of the kind's files could be opened, so its display line has nothing to apply to.
      if (dem.IsEmpty()) return true;
    }
    if (current) {
      ReadLongDisplayLine(dem, value);
    } else {
      ReadShortDisplayLine(dem, value);
    }
    return true;
  }
  return false;
}

void ElevationManager::ReadShortDisplayLine(GsiDem& dem, std::string_view value) {
  const std::vector<std::string> f = SplitReliefFields(value, kShortLineFields);
  if (static_cast<int>(f.size()) < kMinDisplayFields) return;
  if (!CountFits(f, 0)) {
    // The layer keeps the classes it had, and the message is left in refusal_.
    refusal_ = kBadClassCount;
    return;
  }
  ReliefSetting read;
  // The unit and source kind come from the layer, as in ReadLongDisplayLine. This older form
  // brings no fonts and no legend place.
  read.Init(dem.Relief().valueMode, dem.Relief().sourceKind);
  if (!read.ParseWorkLine(f)) return;
  if (dem.SetReliefSetting(read)) dem.InvalidateColours();
}

void ElevationManager::ReadLongDisplayLine(GsiDem& dem, std::string_view value) {
  const std::vector<std::string> f = SplitReliefFields(value, kLongLineFields);
  if (static_cast<int>(f.size()) < kMinDisplayFields) return;
  if (!CountFits(f, 0)) {
    refusal_ = kBadClassCount;
    return;
  }
  ReliefSetting read;
  // The data decide the unit and the source kind; a work file never changes them.
  read.Init(dem.Relief().valueMode, dem.Relief().sourceKind);
  if (!read.ParseLongWorkLine(f)) return;
  if (dem.SetReliefSetting(read)) dem.InvalidateColours();
  const std::size_t n = static_cast<std::size_t>(read.classCount);
  // With n classes the place stands at 2n + 10 to 2n + 14 and the fonts at 2n + 17 and 2n + 24,
  // seven fields each. For n = 10 that is 30 to 34, 37 to 43 and 44 to 50: a line of 35 fields
  // brings the place, one of 51 the fonts too. A shorter line still applies its classes.
  if (f.size() < 2 * n + 15) return;
  if (f.size() >= 2 * n + 31) {
    // Parsed into copies, so that SetLegendFonts can compare them with the current pair. As the
    // pair is shared, the display line read last decides the fonts for all kinds.
    FontInfo title = legendFonts_[0];
    FontInfo items = legendFonts_[1];
    title.ParseFields(std::span<const std::string>(f).subspan(2 * n + 17, kLineFontFields));
    items.ParseFields(std::span<const std::string>(f).subspan(2 * n + 24, kLineFontFields));
    SetLegendFonts(title, items);
  }
  PlaceLegend(dem, PlaceFrom(f, 2 * n + 10));
}

void ElevationManager::ReadIntervalLine(GsiDem& dem, std::string_view value) {
  const std::vector<std::string> f = SplitReliefFields(value, kIntervalLineFields);
  if (static_cast<int>(f.size()) < kMinIntervalFields) return;
  if (!CountFits(f, 7)) {
    refusal_ = kBadClassCount;
    return;
  }
  IntervalReliefSetting read;
  if (!read.ParseWorkLine(f)) return;
  if (dem.SetIntervalReliefSetting(read)) dem.InvalidateColours();
  // Here the place opens the line, unlike the long display line, where it follows the classes.
  PlaceLegend(dem, PlaceFrom(f, 0));
}

void ElevationManager::PlaceLegend(GsiDem& dem, const DemLegendPlace& place) {
  if (place.state == DemLegendPlace::kNone || legends_ == nullptr) return;
  // The laser kind's lines come before its files open: its legend waits for them.
  if (dem.IsEmpty()) {
    // A later line replaces the place stored by an earlier one, so an interval line that has a
    // place overrides that of the laser kind's display line. OpenCollected uses it up.
    pendingLegend_[static_cast<std::size_t>(KindIndex(dem.DataKind()))] = place;
    return;
  }
  legends_->Update(dem, &place);
}
