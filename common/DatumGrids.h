// The correction grids of the Tokyo-datum to JGD2011 conversion (GSConv), held in memory.
//
// Eight grids: the main grid (Tokyo datum to JGD2000 for the whole country) and seven
// regional grids of small further corrections, applied in index order. Each grid lists its
// second-order mesh codes in ascending order and, per mesh, 11 x 11 correction pairs at the
// corners of its 10 x 10 third-order cells: rows from the south edge (0) to the north edge
// (10), each row from west (column 0) to east (column 10). A pair is (latitude, longitude)
// in arc-seconds, to be added to the source coordinates; a corner without a value holds
// kAbsentCorrection in both.
//
// The grids are public data that the program does not carry: LoadDatumGrids reads them at
// start-up from a folder, in the parameter-file text form (GridParFile.h) or the GeoTIFF
// grid form (GridGeoTiff.h), and installs them as the one shared, read-only set of the
// process. Without grids every point takes the three-parameter fallback of GSConv.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kDatumGridCount = 8;    // the main grid and seven regional grids
inline constexpr int kRegionalGridCount = 7;
inline constexpr int kMeshNodeSide = 11;     // nodes per side of a second-order mesh
inline constexpr int kPointsPerMesh = kMeshNodeSide * kMeshNodeSide;

// The value of a corner without a correction, and the test for it (longitude alone).
inline constexpr float kAbsentCorrection = -1000000.0f;
inline constexpr float kAbsentThreshold = -999990.0f;

// Node spacing of the third-order mesh, in whole arc-seconds.
inline constexpr int kNodeStepLonSeconds = 45;
inline constexpr int kNodeStepLatSeconds = 30;

struct DatumGrid {
  std::vector<std::int32_t> meshCodes;  // six-digit second-order codes, ascending
  std::vector<float> points;            // kPointsPerMesh (latitude, longitude) pairs per mesh

  std::size_t MeshCount() const { return meshCodes.size(); }
};

// Index 0 is the main grid, index 1 + k the regional grid k.
struct DatumGridSet {
  std::array<DatumGrid, kDatumGridCount> grids;
};

// Corrections at third-order mesh nodes as read from files, before they are cut into
// meshes. A node is given by the whole arc-seconds of its position, which are multiples of
// the node spacing. Nodes outside the range of the mesh codes (longitude 100 to 200 degrees,
// latitude 0 to 66 degrees 40 minutes) cannot be keyed and are dropped.
class GridNodes {
 public:
  // False (and nothing stored) when the node is not on the lattice or outside the range.
  bool Add(long long lonSeconds, long long latSeconds, float dLat, float dLon);

  // Adds every node of later; where both hold a node, later's value wins.
  void Merge(const GridNodes& later);
  void Merge(GridNodes&& later);

  std::size_t Size() const { return nodes_.size(); }

  // Cuts the nodes into second-order meshes: a mesh is listed when any of the nodes it owns
  // (its 10 x 10 south-west cell corners) is there; its row 10 and column 10 come from the
  // meshes to the north and east and are absent where those have no node. Sorts the nodes
  // in place and drops those replaced by later ones; more nodes may be added afterwards.
  DatumGrid BuildGrid();

 private:
  // 16 bytes a node: a national grid holds a few hundred thousand.
  struct Node {
    std::uint32_t key;    // latitude index << 16 | longitude index, in node steps
    std::uint32_t order;  // insertion order: among equal keys the last added wins
    float dLat;
    float dLon;
  };
  std::vector<Node> nodes_;
};

// The shared set of the process (an empty set before any load). Each GSConv holds the set
// it was made with, so installing a new set never disturbs a conversion that is running.
std::shared_ptr<const DatumGridSet> CurrentDatumGrids();
void SetCurrentDatumGrids(std::shared_ptr<const DatumGridSet> grids);

struct DatumGridLoadResult {
  std::vector<std::filesystem::path> loaded;  // files read, in the order they were applied
  std::vector<std::filesystem::path> failed;  // files that could not be read (reported)
  std::array<std::size_t, kDatumGridCount> meshCounts{};
};

// The grid of a file name, or -1 when the name is not one of the conversion's grids.
// Names compare without case; a trailing "_BL" of the stem is ignored, and the extension
// must be ".par" (text form) or ".tif" / ".tiff" (GeoTIFF form).
int DatumGridOfFileName(const std::filesystem::path& file);

// Reads every grid file of folder, builds the eight grids and installs them as the shared
// set (an empty set when the folder holds none). A file that cannot be read is reported
// with ShowWarning and left out. Where two files of one grid give a node (tokachi2003 and
// tokachi2003b, or a grid in both forms), the file applied later wins.
DatumGridLoadResult LoadDatumGrids(const std::filesystem::path& folder);
