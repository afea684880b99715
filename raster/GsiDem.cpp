/*
 * Keeps the meshes of one elevation kind and takes them from file to coloured relief. Source files
 * and own elevation files become meshes through different readers, then share one path: sort by
 * name, PrepareMeshes for extent, neighbours and shade angles, ranking of the elevations into
 * classes, and colouring. The meshes are read and coloured against state held here, namely the
 * water value and the two relief settings, with method_ choosing between the settings. prepared_
 * records that the shade angles are done and coloured_ that a colouring pass has run. The setters
 * only record a new setting, so the caller has to start the recolouring.
 */
#include "raster/GsiDem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "common/ByteCursor.h"
#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "common/PathUtil.h"
#include "common/ColorRamp.h"
#include "common/TextHelpers.h"
#include "platform/UiServices.h"

namespace {

// FindDemKind indexes this table by kind number, so the row of kind n must stay at index n - 1.
// The data kinds do not follow that order: 39 stands in the row of kind 9. The kind number is also
// written into own elevation files, so renumbering would turn existing files into another kind.
const DemKindInfo kDemKinds[kDemKindCount] = {
    {1, 35, "基盤地図情報 5mメッシュ", "基盤地図情報", "5mメッシュ", ".xml", true, false, -9999, 1},
    {2, 36, "基盤地図情報 10mメッシュ", "基盤地図情報", "10mメッシュ", ".xml", false, false, -9999, 1},
    {3, 37, "基盤地図情報 50mメッシュ", "基盤地図情報", "50mメッシュ", ".xml", false, false, -9999, 1},
    {4, 38, "基盤地図情報 250mメッシュ", "基盤地図情報", "250mメッシュ", ".xml", false, false, -9999, 1},
    {5, 40, "数値地図 5mメッシュ", "数値地図", "5mメッシュ", ".lem", true, true, -9999, 2},
    {6, 41, "数値地図 50mメッシュ", "数値地図", "50mメッシュ", ".mem", false, false, -999, 1},
    {7, 42, "数値地図 250mメッシュ", "数値地図", "250mメッシュ", ".sem", false, false, -999, 1},
    {8, 43, "数値地図 1kmメッシュ", "数値地図", "1kmメッシュ", ".tem", false, false, -999, 1},
    {9, 39, "数値地図 2mメッシュ", "数値地図", "2mメッシュ", ".lem", true, true, -9999, 2},
    {10, 44, "航空レーザ 0.5mメッシュ", "航空レーザ", "0.5mメッシュ", ".lem", true, true, -9999, 2},
    {11, 45, "ASTER GDEM（標高）", "ASTER GDEM", "", "", false, false, -9999, 0},
    {12, 46, "GeoTIFF（標高）", "GeoTIFF（標高）", "", "", false, false, -9999, 0},
};

// The histogram of makeDemRank: values -1000 to 38999.
constexpr int kHistogramBins = 40000;
// Added to a decoded elevation to get its bin: -1000 falls in bin 0, 0 in bin 1000 and 38999 in
// the last bin, 39999.
constexpr int kHistogramOffset = 1000;

// Offsets of the own elevation file's head.
constexpr std::size_t kVleVersionAt = 15;
// The size and kind follow the magic, the version character at 15 and a zero int32 at 16.
// FormatVle writes the head by appending fields in order, so these offsets hold only while that
// order stays.
constexpr std::size_t kVleSizeAt = 20;
constexpr std::size_t kVleKindAt = 24;
// Bits of the flags int32 at offset 40. They are combined by OR, so a further flag needs a free
// bit such as 4.
constexpr int kVleFlagMultiply = 1;
constexpr int kVleFlagFrames = 2;

// Little-endian whatever the host's byte order or the alignment of the data: bytes 10 27 00 00
// (hex) give 10000. There is no bounds check here, so the caller must know that at + 3 lies inside
// bytes.
std::int32_t I32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                                   static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool CompareMeshNames(const std::unique_ptr<GsiDemMesh>& a, const std::unique_ptr<GsiDemMesh>& b) {
  // std::string compares as unsigned bytes.
  return a->DisplayName() < b->DisplayName();
}

// The checks of a head every reader of the file makes; kResultSuccess with the kind.
ResultCode CheckVleHead(std::span<const std::uint8_t> bytes, int& demKind) {
  // Comes first because the checks below read at fixed offsets of the head.
  if (bytes.size() < kVleHeadBytes) return kResultBadFormat;
  if (std::memcmp(bytes.data(), kVleMagic, kVleMagicBytes) != 0) return kResultBadFormat;
  const std::uint8_t version = bytes[kVleVersionAt];
  if (version < '0' || version > '2') return kResultBadFormat;
  // The stored size must equal the real one, so a file cut short or with bytes added at the end is
  // refused before any record is read.
  if (static_cast<std::uint32_t>(I32At(bytes, kVleSizeAt)) != static_cast<std::uint64_t>(bytes.size())) {
    return kResultBadFormat;
  }
  const int kind = I32At(bytes, kVleKindAt);
  if (FindDemKind(kind) == nullptr) return kResultBadFormat;
  // A setting with n classes uses classValues[0] to classValues[n], one more value than it has
  // colours, so n must stay below the capacity.
  const int classes = I32At(bytes, 52);
  if (classes < 0 || classes >= kReliefCapacity) return kResultBadFormat;
  // Grid values are int16, so a water value outside that range could not match any of them.
  const int water = I32At(bytes, 28);
  if (water < -32768 || water > 32767) return kResultBadFormat;
  demKind = kind;
  return kResultSuccess;
}

}  // namespace

// Kinds count from 1. The result points into the static table and is not to be freed.
const DemKindInfo* FindDemKind(int demKind) {
  if (demKind < 1 || demKind > kDemKindCount) return nullptr;
  return &kDemKinds[demKind - 1];
}

int DemKindToDataKind(int demKind) {
  const DemKindInfo* info = FindDemKind(demKind);
  return info != nullptr ? info->dataKind : 0;
}

// 0 means no such kind, since the numbers start at 1.
int DataKindToDemKind(int dataKind) {
  for (const DemKindInfo& info : kDemKinds) {
    if (info.dataKind == dataKind) return info.demKind;
  }
  return 0;
}

ResultCode ReadVleKind(std::span<const std::uint8_t> bytes, int& demKind) {
  return CheckVleHead(bytes, demKind);
}

// Any failure to map the file becomes kResultCannotOpen, which keeps it apart from
// kResultBadFormat for a file that opened but has a wrong head.
ResultCode ReadVleKind(const std::string& path, int& demKind) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return kResultCannotOpen;
  return ReadVleKind(file.Bytes(), demKind);
}

// An unknown kind falls back to the first table row, so info_ is never null and the other methods
// use it unchecked. waterValue_ is initialised from info_, so info_ must be declared before it in
// the class.
GsiDem::GsiDem(int demKind)
    : info_(FindDemKind(demKind) != nullptr ? FindDemKind(demKind) : &kDemKinds[0]),
      waterValue_(info_->waterValue) {
  const int mode = info_->tenths ? ReliefSetting::kTenths : ReliefSetting::kWholeMetres;
  const int source = info_->demKind == kDemKindAster || info_->demKind == kDemKindGeoTiff
                         ? ReliefSetting::kSourceAsterOrGeoTiff
                         : ReliefSetting::kSourceMesh;
  relief_.Init(mode, source);
}

GsiDem::~GsiDem() { RemoveAll(nullptr); }

// Returns null when no maker was set, so every use of the result is guarded.
std::unique_ptr<DemProgress> GsiDem::MakeProgress() const {
  return progress_ ? progress_() : nullptr;
}

void GsiDem::Append(std::unique_ptr<GsiDemMesh> mesh) {
  // Converted before it joins the list, so that the extents of all meshes can be compared and
  // united in one coordinate form.
  if (webMercator_) mesh->ToWebMercator();
  meshes_.push_back(std::move(mesh));
}

// The order matters where extents overlap: FindMeshAt and GetElevation go through the list from
// the front. The stable sort leaves meshes of equal name in the order they were added.
void GsiDem::SortMeshes() { std::stable_sort(meshes_.begin(), meshes_.end(), CompareMeshNames); }

bool GsiDem::IsSameSource(const std::string& opened, const std::string& path) const {
  // Mesh files are named by their mesh or sheet code: the same title is the same mesh from
  // wherever it comes. GeoTIFF elevation files carry any name, so only the same file counts.
  if (info_->demKind != kDemKindGeoTiff) {
    return EqualsIgnoreCase(GetFileTitlePart(opened), GetFileTitlePart(path));
  }
  // The overload with an error code yields false for a path that cannot be examined, where the
  // other one would throw.
  std::error_code ec;
  return opened == path || std::filesystem::equivalent(opened, path, ec);
}

// Returns the number of meshes added. Paths already open are passed over without counting. With
// deferred set, the ranking and colouring are left for later.
int GsiDem::LoadFiles(const std::vector<std::string>& paths, bool deferred) {
  // Back to the kind's own value, because AddVle may have replaced it with the one from a file's
  // head.
  waterValue_ = info_->waterValue;
  const int total = static_cast<int>(paths.size());
  std::unique_ptr<DemProgress> progress = MakeProgress();
  if (progress) progress->Begin(GetKindName(), total);
  int added = 0;
  for (int i = 1; i <= total; ++i) {
    const std::string& path = paths[static_cast<std::size_t>(i - 1)];
    // Looks at the meshes added earlier in this loop as well, so a path listed twice is loaded
    // once.
    const bool open = std::any_of(meshes_.begin(), meshes_.end(),
                                  [&](const auto& m) { return IsSameSource(m->SourcePath(), path); });
    if (open) continue;
    if (progress) {
      char text[64];
      std::snprintf(text, sizeof text, "ファイル読み込み中   %d / %d", i, total);
      progress->SetText(text);
      progress->SetPos(i);
      // Cancelling ends the reading but keeps the meshes added so far, and these are still sorted
      // and prepared below.
      if (progress->IsCancelled()) break;
    }
    ResultCode result = kResultDecoderFailed;
    auto mesh = std::make_unique<GsiDemMesh>(*this);
    try {
      switch (info_->demKind) {
        case 1: case 2: case 3: case 4:
          result = mesh->ReadGsiXml(path);
          break;
        // The grid counts follow from the sheet and cell size: 400 by 300 cells of 5 m cover 2000
        // by 1500 m, as do 1000 by 750 cells of 2 m for kind 9. For kind 10, 2000 by 1500 cells of
        // 0.5 m cover 1000 by 750 m.
        case 5:
          result = mesh->ReadSheetMeshFile(path, 400, 300, false);
          break;
        case 9:
          result = mesh->ReadSheetMeshFile(path, 1000, 750, false);
          break;
        case 10:
          result = mesh->ReadSheetMeshFile(path, 2000, 1500, true);
          break;
        case 6: case 7: case 8:
          result = mesh->ReadMeshFile(path);
          break;
        case kDemKindAster:
          result = mesh->ReadAsterGdem(path, asterOffsetX_, asterOffsetY_);
          break;
        default:
          result = mesh->ReadGeoTiff(path);
          break;
      }
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
      // The message has been shown, so this becomes an ordinary failure, which ends the loop
      // below.
      result = kResultDecoderFailed;
    }
    if (result == kResultSuccess) {
      if (info_->demKind == kDemKindGeoTiff) {
        // Whether a GeoTIFF holds tenths is known only after reading it. The setting is shared by
        // the whole background, so the last file read decides the mode.
        relief_.valueMode = mesh->HoldsTenths() ? ReliefSetting::kTenths : ReliefSetting::kWholeMetres;
      }
      Append(std::move(mesh));
      ++added;
    } else if (result != kResultNoData) {
      // A file without data is skipped and the next one follows. Any other failure stops the load,
      // and the meshes already added stay.
      break;
    }
  }
  if (progress) progress->End();
  if (added > 0) {
    SortMeshes();
    // Makes PrepareMeshes compute the shade angles of every mesh again, the older ones included.
    prepared_ = false;
    coloured_ = false;
    PrepareMeshes(deferred);
  }
  return added;
}

void GsiDem::UpdateExtentAndNeighbours() {
  extent_ = FRECT{};
  bool first = true;
  for (const auto& m : meshes_) {
    const FRECT& e = m->Extent();
    // The first mesh seeds the extent. Uniting with the cleared rectangle instead would draw its
    // zero corner into the result.
    if (first) {
      extent_ = e;
      first = false;
    } else {
      extent_.xmin = std::min(extent_.xmin, e.xmin);
      extent_.ymin = std::min(extent_.ymin, e.ymin);
      extent_.xmax = std::max(extent_.xmax, e.xmax);
      extent_.ymax = std::max(extent_.ymax, e.ymax);
    }
  }
  for (const auto& m : meshes_) m->FindNeighbours();
}

// Runs in stages: extent and neighbours each time, shade angles only while prepared_ is false,
// then ranking and colouring unless deferred. It has to run after any change to the list of
// meshes.
void GsiDem::PrepareMeshes(bool deferred) {
  UpdateExtentAndNeighbours();
  if (!prepared_) {
    const int count = static_cast<int>(meshes_.size());
    std::unique_ptr<DemProgress> progress = MakeProgress();
    if (progress) progress->Begin(GetKindName(), count);
    bool cancelled = false;
    for (int i = 1; i <= count; ++i) {
      if (progress) {
        char text[64];
        std::snprintf(text, sizeof text, "前処理中   %d / %d", i, count);
        progress->SetText(text);
        progress->SetPos(i);
        if (progress->IsCancelled()) {
          cancelled = true;
          break;
        }
      }
      meshes_[static_cast<std::size_t>(i - 1)]->ComputeShadeAngles(relief_);
    }
    if (progress) progress->End();
    // prepared_ stays false, so the next call starts the angles again from the first mesh. The
    // ranking and colouring are skipped as well.
    if (cancelled) return;
    relief_.shadePrepStale = false;
    prepared_ = true;
  }
  if (deferred) return;
  makeDemRank(relief_);
  // The equal intervals start at the first class value, so this must follow the ranking, which may
  // move the class values.
  interval_.elev = relief_.classValues[0];
  interval_.FillValues();
  if (method_ == 1) {
    ColourIntervalRelief();
  } else {
    ShadeAndColour(false);
  }
}

// Counts the decoded elevations of all meshes in a histogram and lets the setting divide it into
// classes. It changes only the setting passed in, so it can also work on a copy of relief_. Water
// and no-data cells are left out, as they would shift the class limits.
void GsiDem::makeDemRank(ReliefSetting& settings) {
  std::vector<std::int64_t> histogram(kHistogramBins, 0);
  std::int64_t n = 0;
  bool reported = false;
  for (const auto& m : meshes_) {
    const std::span<const std::int16_t> grid = m->Grid();
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const int stored = grid[i];
      if (stored == waterValue_ || stored == kDemNoData) continue;
      const int v = DecodeElevation(stored);
      if (info_->demKind == kDemKindGeoTiff && v < -9999) continue;
      const int bin = v + kHistogramOffset;
      if (bin < 0 || bin >= kHistogramBins) {
        // One warning per call is enough; a grid full of such values would otherwise raise one for
        // each cell. The values themselves are left out of the count.
        if (!reported) {
          ShowWarning("makeDemRank() %s(%d) %d", m->DisplayName().c_str(), static_cast<int>(i), stored);
          reported = true;
        }
        continue;
      }
      ++histogram[static_cast<std::size_t>(bin)];
      ++n;
    }
  }
  const int c = settings.classCount;
  const int m = settings.DivideByHistogram(histogram, kHistogramOffset, n);
  // The data may allow fewer classes than asked for. The last m classes are then moved to the
  // front: with c = 8 and m = 5, d is 3, so values 4 to 8 become 1 to 5 and colours 3 to 7 become
  // 0 to 4. Going upwards never overwrites an entry still to be read, since each source lies above
  // its target.
  if (m < c && m >= 1) {
    settings.classCount = m;
    const int d = c - m;
    for (int k = 1; k <= m; ++k) {
      settings.classValues[static_cast<std::size_t>(k)] = settings.classValues[static_cast<std::size_t>(d + k)];
    }
    for (int k = 0; k < m; ++k) {
      settings.classColors[static_cast<std::size_t>(k)] = settings.classColors[static_cast<std::size_t>(d + k)];
    }
    for (int k = m + 1; k < kReliefCapacity; ++k) settings.classValues[static_cast<std::size_t>(k)] = 0;
  }
}

void GsiDem::ShadeAndColour(bool withProgress) {
  const int count = static_cast<int>(meshes_.size());
  std::unique_ptr<DemProgress> progress;
  // Without shading the pass runs with no progress window even when one was asked for.
  if (withProgress && relief_.IsShadingOn()) progress = MakeProgress();
  if (progress) progress->Begin(GetKindName(), count);
  std::vector<GsiDemMesh::HsvEntry> table;
  const int classes = std::clamp(relief_.classCount, 0, kReliefCapacity);
  // The class colours are converted to HSV once for the pass and shared by all meshes.
  for (int k = 0; k < classes; ++k) {
    const HsvColour hsv = RgbToHsv(relief_.classColors[static_cast<std::size_t>(k)]);
    table.push_back(GsiDemMesh::HsvEntry{hsv.hue, hsv.saturation, hsv.value});
  }
  bool complete = true;
  for (int i = 1; i <= count; ++i) {
    if (progress) {
      char text[64];
      std::snprintf(text, sizeof text, "陰影計算中   %d / %d", i, count);
      progress->SetText(text);
      progress->SetPos(i);
      // A cancel leaves shadePrepStale as it was, so angles still owed are computed for all meshes
      // in the next pass.
      if (progress->IsCancelled()) {
        complete = false;
        break;
      }
    }
    GsiDemMesh& mesh = *meshes_[static_cast<std::size_t>(i - 1)];
    if (relief_.shadePrepStale) mesh.ComputeShadeAngles(relief_);
    mesh.ColourWithShading(relief_, table);
  }
  if (progress) progress->End();
  // Every mesh has its angles for this scale now: recolouring need not compute them again.
  if (complete) relief_.shadePrepStale = false;
  coloured_ = true;
}

void GsiDem::ColourIntervalRelief() {
  for (const auto& m : meshes_) m->ColourIntervalRelief(interval_);
  coloured_ = true;
}

bool GsiDem::SetReliefSetting(const ReliefSetting& setting) {
  // These three are taken over before the comparison, so a change in them alone does not count as
  // a difference. Moving alpha from 100 to 60, say, stores 60 and returns false: a redraw will do,
  // without recolouring.
  relief_.alpha = setting.alpha;
  relief_.multi = setting.multi;
  relief_.quad = setting.quad;
  if (method_ == 0 && relief_ == setting) return false;
  const int previousScale = relief_.shadeScale;
  // Angles still owed under the held setting stay owed under the new one.
  const bool stale = relief_.shadePrepStale;
  method_ = 0;
  relief_ = setting;
  // The assignment above overwrote the flag, hence the copy taken before it. A new scale also
  // makes the held angles useless.
  if (stale || relief_.shadeScale != previousScale) relief_.shadePrepStale = true;
  return true;
}

// Works like SetReliefSetting, except that no shade angles are involved. Switching over from the
// other method returns true even when the record itself is unchanged.
bool GsiDem::SetIntervalReliefSetting(const IntervalReliefSetting& record) {
  interval_.alpha = record.alpha;
  interval_.multi = record.multi;
  interval_.quad = record.quad;
  if (method_ == 1 && interval_ == record) return false;
  method_ = 1;
  interval_ = record;
  return true;
}

void GsiDem::RemoveAll(std::vector<FRECT>* rects) {
  // Taken before the meshes go, so that the caller can redraw where they lay. The extents are
  // appended to whatever rects already holds.
  if (rects != nullptr) GetMeshExtents(*rects);
  meshes_.clear();
  extent_ = FRECT{};
  prepared_ = false;
}

// Meshes are matched by address, and the pointers passed in are dangling once this returns.
void GsiDem::RemoveMeshes(const std::vector<const GsiDemMesh*>& meshes) {
  std::erase_if(meshes_, [&](const auto& m) {
    return std::find(meshes.begin(), meshes.end(), m.get()) != meshes.end();
  });
  if (!meshes_.empty()) {
    SortMeshes();
    // prepared_ is left as it is, so angles already computed are kept. The extent, neighbours,
    // classes and colours are worked out again from the meshes that remain.
    PrepareMeshes(false);
  } else {
    extent_ = FRECT{};
    prepared_ = false;
    coloured_ = false;
  }
}

int GsiDem::RemoveMeshesInRect(const FRECT& rect) {
  std::vector<const GsiDemMesh*> chosen;
  for (const auto& m : meshes_) {
    const FRECT& e = m->Extent();
    // Strict comparisons: a mesh that only touches rect along an edge stays open. For example, a
    // mesh starting at x = 100 is kept when rect ends at 100.
    if (e.xmin < rect.xmax && rect.xmin < e.xmax && e.ymin < rect.ymax && rect.ymin < e.ymax) {
      chosen.push_back(m.get());
    }
  }
  if (!chosen.empty()) RemoveMeshes(chosen);
  return static_cast<int>(chosen.size());
}

void GsiDem::GetMeshExtents(std::vector<FRECT>& rects) const {
  for (const auto& m : meshes_) rects.push_back(m->Extent());
}

GsiDemMesh* GsiDem::FindMeshAt(double x, double y) const {
  for (const auto& m : meshes_) {
    const FRECT& e = m->Extent();
    // A point exactly on an edge belongs to no mesh here, unlike in GetElevation.
    if (e.xmin < x && x < e.xmax && e.ymin < y && y < e.ymax) return m.get();
  }
  return nullptr;
}

bool GsiDem::GetElevation(const FPOINT& point, double& metres) const {
  // An empty background has a cleared extent with equal sides and answers nothing.
  if (extent_.xmin == extent_.xmax || extent_.ymin == extent_.ymax) return false;
  if (point.x < extent_.xmin || point.x > extent_.xmax || point.y < extent_.ymin || point.y > extent_.ymax) {
    return false;
  }
  for (const auto& m : meshes_) {
    const FRECT& e = m->Extent();
    // The lower edges belong to the mesh and the upper ones do not, so a point on the border of
    // two adjoining meshes is looked up in just one of them.
    if (!(e.xmin <= point.x && point.x < e.xmax && e.ymin <= point.y && point.y < e.ymax)) continue;
    const int v = info_->plane ? m->GetValuePlane(point) : m->GetValue(point);
    // A gap in this mesh does not end the search: a later mesh over the same point may have a
    // value.
    if (v == kDemNoData) continue;
    if (!info_->tenths && !m->HoldsTenths()) {
      metres = v;
    } else {
      // Decoded values of these grids count tenths of a metre: 1234 becomes 123.4.
      metres = DecodeElevation(v) / 10.0;
    }
    return true;
  }
  return false;
}

// cellSize is written only for GeoTIFF, from the first overlapping mesh in name order. For the
// other kinds it keeps what the caller put there.
bool GsiDem::CoversRect(const FRECT& rect, double& cellSize) const {
  if (extent_.xmin == extent_.xmax || extent_.ymin == extent_.ymax) return false;
  if (rect.xmax < extent_.xmin || rect.xmin > extent_.xmax || rect.ymax < extent_.ymin || rect.ymin > extent_.ymax) {
    return false;
  }
  for (const auto& m : meshes_) {
    const FRECT& e = m->Extent();
    if (rect.xmax >= e.xmin && rect.xmin < e.xmax && rect.ymax >= e.ymin && rect.ymin < e.ymax) {
      if (info_->demKind == kDemKindGeoTiff) cellSize = m->CellSize();
      return true;
    }
  }
  return false;
}

bool GsiDem::HasDecimalValues() const {
  return std::any_of(meshes_.begin(), meshes_.end(), [](const auto& m) { return m->HoldsTenths(); });
}

// The offset is kept for files loaded later and applied to the open meshes at once.
void GsiDem::SetAsterOffset(double dx, double dy) {
  asterOffsetX_ = dx;
  asterOffsetY_ = dy;
  for (const auto& m : meshes_) {
    m->SetAsterOffset(dx, dy);
    // Converted again after the move and before the extents are united, as Append does for a new
    // mesh.
    if (webMercator_) m->ToWebMercator();
  }
  if (!meshes_.empty()) UpdateExtentAndNeighbours();
}

// --- The own elevation file ---------------------------------------------------------------

int GsiDem::LoadVle(const std::string& path, bool deferred) {
  const int added = AddVle(path);
  if (added > 0) FinishAdding(deferred);
  return added;
}

int GsiDem::LoadVle(std::span<const std::uint8_t> bytes, const std::string& path, bool deferred) {
  const int added = AddVle(bytes, path);
  if (added > 0) FinishAdding(deferred);
  return added;
}

int GsiDem::AddVle(const std::string& path) {
  MappedFile file;
  if (file.Open(path) != kResultSuccess) return 0;
  return AddVle(file.Bytes(), path);
}

// Completes one or more AddVle calls, which leave the meshes unsorted and uncoloured. prepared_ is
// not touched, because AddVle has already set it according to whether the file's shading can be
// kept.
void GsiDem::FinishAdding(bool deferred) {
  SortMeshes();
  coloured_ = false;
  PrepareMeshes(deferred);
}

// Compares whole paths, ignoring case, whereas IsSameSource is content with the same file title
// for most kinds.
bool GsiDem::HoldsSource(std::string_view path) const {
  return std::any_of(meshes_.begin(), meshes_.end(),
                     [&](const auto& m) { return EqualsIgnoreCase(m->SourcePath(), path); });
}

// Returns the number of meshes added, 0 when the head is refused or names another kind. The caller
// must follow a positive result with FinishAdding.
int GsiDem::AddVle(std::span<const std::uint8_t> bytes, const std::string& path) {
  int kind = 0;
  if (CheckVleHead(bytes, kind) != kResultSuccess || kind != info_->demKind) return 0;
  if (info_->plane && bytes[kVleVersionAt] == '1') {
    ShowWarning("%sの読み込みに失敗しました。\n\n%sのvle形式ファイルは、新しい形式に変更されました。\n"
                "旧バージョンで作成したvle形式ファイルに対応していません。\nお手数ですが、vle形式ファイルを再作成してください。",
                path.c_str(), GetKindName().c_str());
    return 0;
  }
  const int water = I32At(bytes, 28);
  const int count = I32At(bytes, 32);
  const int flags = I32At(bytes, 40);
  ReliefSetting read;
  // The data decide the source kind, not the file: an ASTER or GeoTIFF setting keeps its own.
  read.Init(relief_.valueMode, relief_.sourceKind);
  read.shadeFactor = I32At(bytes, 44);
  read.shadeScale = I32At(bytes, 48);
  read.classCount = I32At(bytes, 52);
  read.alpha = I32At(bytes, 56);
  read.waterColor = static_cast<std::uint32_t>(I32At(bytes, 60));
  for (std::size_t k = 0; k < kReliefCapacity; ++k) {
    read.classColors[k] = static_cast<std::uint32_t>(I32At(bytes, 64 + 4 * k));
    read.classValues[k] = I32At(bytes, 160 + 4 * k);
  }
  read.multi = (flags & kVleFlagMultiply) != 0;
  read.quad = (flags & kVleFlagFrames) != 0;

  // Noted before the loop, which adds meshes; the decisions on the setting and the shading below
  // depend on it.
  const bool wasEmpty = meshes_.empty();
  const int previousWater = waterValue_;
  waterValue_ = water;
  int added = 0;
  std::size_t pos = kVleHeadBytes;
  for (int i = 0; i < count; ++i) {
    auto mesh = std::make_unique<GsiDemMesh>(*this);
    std::size_t consumed = 0;
    ResultCode result = kResultBadFormat;
    try {
      result = mesh->ReadVleRecord(bytes.subspan(pos), path, consumed);
    } catch (const std::bad_alloc&) {
      result = kResultNoMemory;
    }
    // A damaged record ends the reading, since the start of the next one is known only from the
    // bytes this one consumed. The meshes read before it are kept.
    if (result != kResultSuccess) break;
    pos += consumed;
    Append(std::move(mesh));
    ++added;
  }
  if (added == 0) {
    // Nothing was added, so the meshes already open get their water value back.
    waterValue_ = previousWater;
    return 0;
  }
  // Only the first file brings its setting along. A background that already has meshes keeps its
  // own.
  if (wasEmpty) relief_ = read;
  // Grids read into an empty background keep the shading of the file; grids added to
  // others are all shaded again.
  prepared_ = wasEmpty;
  return added;
}

std::uint64_t GsiDem::VleFileSize() const {
  std::uint64_t size = kVleHeadBytes;
  for (const auto& m : meshes_) size += m->GetVleRecordSize();
  return size;
}

bool GsiDem::FormatVle(const std::string& vlePath, std::string& out) {
  const std::uint64_t size = VleFileSize();
  // Refused before out is touched, so on false the caller's string is unchanged.
  if (size >= kVleMaxFileBytes) return false;
  out.clear();
  out.reserve(static_cast<std::size_t>(size));
  out.append(kVleMagic, kVleMagicBytes);
  out.push_back(static_cast<char>('0' + info_->vleVersion));
  AppendI32(out, 0);
  // Written before the records exist, so GetVleRecordSize must give exactly the bytes
  // WriteVleRecord appends. Otherwise CheckVleHead would refuse the finished file.
  AppendI32(out, static_cast<std::int32_t>(size));
  AppendI32(out, info_->demKind);
  AppendI32(out, waterValue_);
  AppendI32(out, static_cast<std::int32_t>(meshes_.size()));
  AppendI32(out, 0);
  AppendI32(out, (relief_.multi ? kVleFlagMultiply : 0) | (relief_.quad ? kVleFlagFrames : 0));
  AppendI32(out, relief_.shadeFactor);
  AppendI32(out, relief_.shadeScale);
  AppendI32(out, relief_.classCount);
  AppendI32(out, relief_.alpha);
  AppendI32(out, static_cast<std::int32_t>(relief_.waterColor));
  for (std::uint32_t c : relief_.classColors) AppendI32(out, static_cast<std::int32_t>(c));
  for (std::int32_t v : relief_.classValues) AppendI32(out, v);
  // Zeros fill the rest of the head, so that the first record starts at kVleHeadBytes, where
  // AddVle looks for it.
  out.resize(kVleHeadBytes, '\0');
  for (const auto& m : meshes_) m->WriteVleRecord(out, vlePath);
  return true;
}

ResultCode GsiDem::SaveVle(const std::string& path) {
  std::string bytes;
  try {
    const std::uint64_t size = VleFileSize();
    if (size >= kVleMaxFileBytes) {
      // The head's size field is an int32: a larger file could never be read back.
      ShowWarning("ファイルサイズが %.0f になります。\n2Gbytes 以上はサポートしておりません。",
                  static_cast<double>(size));
      // Tells the caller that the user has already seen the message.
      return kResultReported;
    }
    // The meshes take the new path only once the file is written.
    std::vector<std::string> before;
    for (const auto& m : meshes_) before.push_back(m->SourcePath());
    FormatVle(path, bytes);
    const ResultCode written = WriteFileReplacing(path, bytes);
    if (written != kResultSuccess) {
      // WriteVleRecord was given the new path while formatting. The copies were taken in mesh
      // order, so index i returns each mesh to its former file.
      for (std::size_t i = 0; i < meshes_.size(); ++i) meshes_[i]->SetSourcePath(before[i]);
      return written;
    }
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  return kResultSuccess;
}

bool GsiDem::AskSaveAsVle() const {
  auto lower = [](std::string path) {
    for (char& c : path) {
      // Only ASCII letters are folded; the bytes of other characters are compared as they are.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
  };
  std::vector<std::string> sources;
  for (const auto& m : meshes_) {
    std::string path = lower(m->SourcePath());
    if (std::find(sources.begin(), sources.end(), path) == sources.end()) sources.push_back(std::move(path));
    // Two different files are enough to decide, so the remaining meshes need no look.
    if (sources.size() > 1) break;
  }
  // One of the advantages offered is several files becoming one, so with fewer than two sources
  // the question is not asked.
  if (sources.size() < 2) return false;
  const std::string question = GetKindName() +
                               "を\nVandrelok専用ファイル（.vle）として保存しますか？\n\nVandrelok専用ファイルの利点\n"
                               "　・読み込みが速くなります。\n　・ファイルサイズが小さくなります。\n"
                               "　・複数のファイルが１つになります。\n";
  return platform::Ui().AskYesNo(question) == platform::Answer::Yes;
}
