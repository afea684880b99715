/*
 * Collects datum corrections from the files of a folder, cuts them into second-order meshes and
 * publishes them as one shared set. LoadDatumGrids drives this: it matches file names, sorts the
 * files into application order, reads each into the GridNodes of its grid, calls BuildGrid and
 * installs the result. Overlaps between files are settled by insertion order, so the file sorting
 * decides which value survives. The slot of the current set is shared between threads and is read
 * and replaced under one mutex.
 */
#include "common/DatumGrids.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "common/FileUtil.h"
#include "common/GridGeoTiff.h"
#include "common/GridParFile.h"
#include "common/Messages.h"

namespace {

namespace fs = std::filesystem;

// Mesh arithmetic on whole arc-seconds, as the loader needs it: a first-order band is 40'
// of latitude (2400") by 1 degree of longitude, a second-order mesh 5' (300") by 7.5'
// (450"). Only nodes of the lattice and non-negative latitudes reach these helpers.
constexpr long long kFirstOrderLatSeconds = 2400;
constexpr long long kSecondOrderLatSeconds = 300;
constexpr long long kSecondOrderLonSeconds = 450;
constexpr long long kDegreeSeconds = 3600;
constexpr long long kMeshLonOrigin = 100;  // the longitude of first-order column 00

// The range of nodes that have mesh codes: first-order rows 00-99, columns 00-99.
constexpr long long kMinNodeLonSeconds = kMeshLonOrigin * kDegreeSeconds;
constexpr long long kEndNodeLonSeconds = (kMeshLonOrigin + 100) * kDegreeSeconds;
constexpr long long kEndNodeLatSeconds = 100 * kFirstOrderLatSeconds;

// Splits each coordinate into first-order band and second-order remainder by integer division. For
// 139°45' E, 35°40' N (503100", 128400"): p = 53, r = 1200 / 300 = 4, q = 139 - 100 = 39, s = 2700
// / 450 = 6, giving 533946.
std::int32_t SecondOrderMeshOfNode(long long lonSeconds, long long latSeconds) {
  long long p = latSeconds / kFirstOrderLatSeconds;
  long long r = latSeconds % kFirstOrderLatSeconds / kSecondOrderLatSeconds;
  long long q = lonSeconds / kDegreeSeconds - kMeshLonOrigin;
  long long s = lonSeconds % kDegreeSeconds / kSecondOrderLonSeconds;
  return static_cast<std::int32_t>(p * 10000 + q * 100 + r * 10 + s);
}

// Inverse of SecondOrderMeshOfNode for the mesh corner: 533946 gives 53 * 2400 + 4 * 300 = 128400"
// and 139 * 3600 + 6 * 450 = 503100".
void SouthWestOfMesh(std::int32_t meshCode, long long& lonSeconds, long long& latSeconds) {
  long long p = meshCode / 10000;
  long long q = meshCode / 100 % 100;
  long long r = meshCode / 10 % 10;
  long long s = meshCode % 10;
  latSeconds = p * kFirstOrderLatSeconds + r * kSecondOrderLatSeconds;
  lonSeconds = (q + kMeshLonOrigin) * kDegreeSeconds + s * kSecondOrderLonSeconds;
}

// Latitude indexes stay below 8000 and longitude indexes below 16000 in the keyed range, so
// both fit 16 bits, and the nodes of one row east of a node have the following keys.
std::uint32_t NodeKey(long long lonSeconds, long long latSeconds) {
  // Both divisions are exact for lattice nodes, so NodeLonSeconds and NodeLatSeconds can recover
  // the position. BuildGrid may ask for longitude index 16000 (200°, column 10 of the easternmost
  // mesh); that still fits 16 bits and does not carry into the latitude.
  return static_cast<std::uint32_t>(latSeconds / kNodeStepLatSeconds) << 16 |
         static_cast<std::uint32_t>(lonSeconds / kNodeStepLonSeconds);
}

long long NodeLonSeconds(std::uint32_t key) { return (key & 0xFFFF) * kNodeStepLonSeconds; }
long long NodeLatSeconds(std::uint32_t key) { return (key >> 16) * kNodeStepLatSeconds; }

// ---- the shared set ----

std::mutex& CurrentMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hold CurrentMutex while using the returned reference. The slot starts with an empty set, so it
// is not null before the first load.
std::shared_ptr<const DatumGridSet>& CurrentSlot() {
  static std::shared_ptr<const DatumGridSet> current = std::make_shared<DatumGridSet>();
  return current;
}

// ---- grid files ----

// The files of each grid, in the order they are applied; a later file wins where two give
// a node. tokachi2003b revises tokachi2003 (they differ by at most 0.0001").
struct GridSource {
  const char* stem;
  int grid;
};
// The position in this table is the sort key of LoadDatumGrids, so reordering entries changes
// which file wins. Stems must be lower case because MatchGridFile lowers the file name before
// comparing.
constexpr GridSource kGridSources[] = {
    {"tky2jgd", 0},         {"tokachi2003", 1},    {"tokachi2003b", 1},
    {"fukuoka2005", 2},     {"noto2007", 3},       {"chuetsuoki2007", 4},
    {"iwatemiyagi2008", 5}, {"miyakojima2008", 6}, {"touhokutaiheiyouoki2011", 7},
};

enum class GridForm { kPar, kGeoTiff };

// Whole grid files are read into memory; a real one is at most a few tens of megabytes.
constexpr std::uintmax_t kMaxGridFileBytes = 256u << 20;

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 0x7F can be as plain char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct GridFile {
  fs::path path;
  // The source is kept instead of the grid because tokachi2003 and tokachi2003b share grid 1 but
  // must stay distinguishable for sorting.
  int source = 0;  // index into kGridSources
  GridForm form = GridForm::kPar;
};

// Writes out only on a match. "TKY2JGD_BL.par" becomes "tky2jgd" and matches source 0 in text
// form.
bool MatchGridFile(const fs::path& file, GridFile& out) {
  std::string ext = Lower(file.extension().string());
  GridForm form;
  if (ext == ".par") {
    form = GridForm::kPar;
  } else if (ext == ".tif" || ext == ".tiff") {
    form = GridForm::kGeoTiff;
  } else {
    return false;
  }
  std::string stem = Lower(file.stem().string());
  if (stem.size() > 3 && stem.ends_with("_bl")) stem.resize(stem.size() - 3);
  for (int i = 0; i < static_cast<int>(std::size(kGridSources)); ++i) {
    if (stem == kGridSources[i].stem) {
      out.path = file;
      out.source = i;
      out.form = form;
      return true;
    }
  }
  return false;
}

ResultCode ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(path, error);
  if (error) return kResultCannotOpen;
  // Checked before the buffer is allocated, so an oversized file costs no memory. This is the one
  // case here that yields kResultBadFormat, which ReadGridFile relies on for its message.
  if (size > kMaxGridFileBytes) return kResultBadFormat;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(path), &std::fclose);
  if (in == nullptr) return kResultCannotOpen;
  bytes.resize(static_cast<std::size_t>(size));
  // A short read counts as a failure. An empty file succeeds with no bytes and is left to the
  // format reader to judge.
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) return kResultReadFailed;
  return kResultSuccess;
}

ResultCode ReadGridFile(const GridFile& file, GridNodes& nodes, std::string& detail) {
  std::vector<std::uint8_t> bytes;
  ResultCode code = ReadWholeFile(file.path, bytes);
  if (code != kResultSuccess) {
    detail = code == kResultBadFormat ? "ファイルが大きすぎます。" : FileErrorText(code);
    return code;
  }
  if (file.form == GridForm::kGeoTiff) return ReadGridGeoTiff(bytes, nodes, detail);
  return ReadGridParFile(bytes, nodes, detail);
}

}  // namespace

bool GridNodes::Add(long long lonSeconds, long long latSeconds, float dLat, float dLon) {
  // The upper ends are exclusive: a node at 66°40' N or 200° E would belong to a mesh row or
  // column numbered 100, which the two-digit code parts cannot hold.
  if (lonSeconds < kMinNodeLonSeconds || lonSeconds >= kEndNodeLonSeconds || latSeconds < 0 ||
      latSeconds >= kEndNodeLatSeconds) {
    return false;
  }
  if (lonSeconds % kNodeStepLonSeconds != 0 || latSeconds % kNodeStepLatSeconds != 0) return false;
  nodes_.push_back(Node{NodeKey(lonSeconds, latSeconds),
                        static_cast<std::uint32_t>(nodes_.size()), dLat, dLon});
  return true;
}

void GridNodes::Merge(const GridNodes& later) {
  nodes_.reserve(nodes_.size() + later.nodes_.size());
  for (const Node& node : later.nodes_) {
    // Renumbered from the current size, because the orders in later start at 0 too and would tie
    // with those already here.
    nodes_.push_back(Node{node.key, static_cast<std::uint32_t>(nodes_.size()), node.dLat,
                          node.dLon});
  }
}

void GridNodes::Merge(GridNodes&& later) {
  if (!nodes_.empty()) {
    Merge(static_cast<const GridNodes&>(later));
    return;
  }
  // Insertion orders 0 .. n-1 stay as they were.
  nodes_ = std::move(later.nodes_);
  // A moved-from vector has unspecified contents; clearing it makes later definitely empty.
  later.nodes_.clear();
}

DatumGrid GridNodes::BuildGrid() {
  // Order breaks ties because std::sort is not stable. In each run of equal keys the highest order
  // comes last, and the loop below keeps that one: (key 7, order 0), (7, 3), (9, 1) become (7, 3),
  // (9, 1).
  std::sort(nodes_.begin(), nodes_.end(), [](const Node& a, const Node& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  // Keep the last added of every key.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (i + 1 < nodes_.size() && nodes_[i + 1].key == nodes_[i].key) continue;
    nodes_[kept++] = nodes_[i];
  }
  nodes_.resize(kept);
  const std::vector<Node>& unique = nodes_;

  DatumGrid grid;
  // Only a guess to save reallocations: a fully populated mesh owns 100 nodes, and sparse ones
  // need more room.
  grid.meshCodes.reserve(unique.size() / 50 + 1);
  for (const Node& node : unique) {
    grid.meshCodes.push_back(SecondOrderMeshOfNode(NodeLonSeconds(node.key), NodeLatSeconds(node.key)));
  }
  // Key order runs along whole latitude rows, so one mesh's code recurs in up to ten separate
  // rows; std::unique removes only adjacent duplicates and needs this sort first.
  std::sort(grid.meshCodes.begin(), grid.meshCodes.end());
  grid.meshCodes.erase(std::unique(grid.meshCodes.begin(), grid.meshCodes.end()), grid.meshCodes.end());

  // Prefilled as absent, so corners the search does not find need no further handling. The pair of
  // mesh m starts at (m * 121 + row * 11 + column) * 2; for m = 2, row 3, column 4 that is 558.
  grid.points.assign(grid.meshCodes.size() * kPointsPerMesh * 2, kAbsentCorrection);
  auto byKey = [](const Node& node, std::uint32_t key) { return node.key < key; };
  for (std::size_t m = 0; m < grid.meshCodes.size(); ++m) {
    long long lon0, lat0;
    SouthWestOfMesh(grid.meshCodes[m], lon0, lat0);
    float* out = &grid.points[m * kPointsPerMesh * 2];
    for (int row = 0; row < kMeshNodeSide; ++row) {
      long long lat = lat0 + static_cast<long long>(row) * kNodeStepLatSeconds;
      // Row 10 of the northernmost meshes lies on 66°40' N, where Add stores nothing; it stays
      // absent.
      if (lat >= kEndNodeLatSeconds) break;
      // The nodes of one row have consecutive keys: one search, then a walk eastward.
      std::uint32_t first = NodeKey(lon0, lat);
      auto it = std::lower_bound(unique.begin(), unique.end(), first, byKey);
      for (int column = 0; column < kMeshNodeSide && it != unique.end(); ++column) {
        std::uint32_t key = first + static_cast<std::uint32_t>(column);
        while (it != unique.end() && it->key < key) ++it;
        if (it == unique.end()) break;
        // On a gap the iterator already stands at a larger key and waits there until column
        // catches up, so missing nodes cost no new search.
        if (it->key == key) {
          float* pair = out + (row * kMeshNodeSide + column) * 2;
          pair[0] = it->dLat;
          pair[1] = it->dLon;
        }
      }
    }
  }
  return grid;
}

std::shared_ptr<const DatumGridSet> CurrentDatumGrids() {
  std::lock_guard lock(CurrentMutex());
  // Copies the pointer under the lock; the caller's copy keeps its set alive after another one is
  // installed.
  return CurrentSlot();
}

void SetCurrentDatumGrids(std::shared_ptr<const DatumGridSet> grids) {
  // Null is turned into an empty set, so users of CurrentDatumGrids need not test for null.
  if (!grids) grids = std::make_shared<DatumGridSet>();
  std::lock_guard lock(CurrentMutex());
  CurrentSlot() = std::move(grids);
}

int DatumGridOfFileName(const std::filesystem::path& file) {
  GridFile match;
  return MatchGridFile(file, match) ? kGridSources[match.source].grid : -1;
}

DatumGridLoadResult LoadDatumGrids(const std::filesystem::path& folder) {
  DatumGridLoadResult result;
  try {
    std::vector<GridFile> files;
    std::error_code error;
    // A folder that cannot be listed ends the loop without an exception; with no files found,
    // empty grids are installed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      GridFile file;
      if (MatchGridFile(it->path(), file)) files.push_back(file);
    }
    // Source order, then the text form before the GeoTIFF form, then by name, so that the
    // result never depends on the order of the folder listing.
    std::sort(files.begin(), files.end(), [](const GridFile& a, const GridFile& b) {
      // Source comes before form, so tokachi2003.tif is still applied before tokachi2003b.par.
      // Within one source the GeoTIFF form comes later and wins over the text form.
      if (a.source != b.source) return a.source < b.source;
      if (a.form != b.form) return a.form == GridForm::kPar;
      return a.path < b.path;
    });

    std::array<GridNodes, kDatumGridCount> nodes;
    for (const GridFile& file : files) {
      std::string detail;
      ResultCode code;
      // Running out of memory on one file is charged to that file alone, and the loop goes on with
      // the next.
      try {
        code = ReadGridFile(file, nodes[kGridSources[file.source].grid], detail);
      } catch (const std::bad_alloc&) {
        code = kResultNoMemory;
        detail = FileErrorText(kResultNoMemory);
      }
      if (code == kResultSuccess) {
        result.loaded.push_back(file.path);
      } else {
        result.failed.push_back(file.path);
        ShowWarning("測地系変換の補正パラメータファイルを読み込めません。\n%s\n%s",
                    file.path.string().c_str(), detail.c_str());
      }
    }

    // Built completely before it is installed, so other threads see either the old set or the
    // finished one. Grids without files become empty grids.
    auto set = std::make_shared<DatumGridSet>();
    for (int g = 0; g < kDatumGridCount; ++g) {
      set->grids[g] = nodes[g].BuildGrid();
      result.meshCounts[g] = set->grids[g].MeshCount();
    }
    SetCurrentDatumGrids(std::move(set));
  } catch (const std::bad_alloc&) {
    ShowMemoryError(0);
    // Zeroed to agree with the empty set installed next; some counts may already have been filled.
    result.meshCounts = {};
    SetCurrentDatumGrids(nullptr);
  }
  return result;
}
