/*
 * Converts a view into web map tiles: a scale denominator into a zoom, a box into a grid of
 * columns and rows, and a tile back into its box in degrees. Both grid functions put the corners
 * in order, find the first and last tile, drop a last tile that the box only touches, and let
 * Finish cut the counts. TMS reuses the XYZ row arithmetic by negating latitudes.
 */
#include "tiles/TileGrid.h"

#include <algorithm>
#include <utility>

#include "common/WebMercator.h"

namespace {

// Indexed by zoom: where the zoom limits allow it, a denominator of 10000 gives zoom 15 here and
// zoom 16 in the quality table.
constexpr ScaleTable kPresetSpeed = {400000000, 200000000, 100000000, 50000000, 25000000,
                                     10000000,  5000000,   2500000,   1200000,  640000,
                                     320000,    160000,    80000,     40000,    20000,
                                     10000,     5000,      2500,      1250,     600,
                                     300,       150};
constexpr ScaleTable kPresetQuality = {600000000, 300000000, 160000000, 80000000, 40000000,
                                       20000000,  10000000,  5000000,   2500000,  1200000,
                                       640000,    320000,    160000,    80000,    40000,
                                       20000,     10000,     5000,      2500,     1250,
                                       600,       300};

// A box across the antimeridian must come with xmax above 180; xmin greater than xmax is taken as
// swapped corners.
FRECT Ordered(const FRECT& box) {
  FRECT b = box;
  if (b.xmin > b.xmax) std::swap(b.xmin, b.xmax);
  if (b.ymin > b.ymax) std::swap(b.ymin, b.ymax);
  return b;
}

bool Finish(int columns, int rows, int maxColumns, int maxRows, TileGrid& grid) {
  grid.columns = std::min(columns, maxColumns);
  grid.rows = std::min(rows, maxRows);
  return grid.columns > 0 && grid.rows > 0;
}

}  // namespace

ScaleTable MakeScaleTable(int preset) {
  if (preset == kScalePresetSpeed) return kPresetSpeed;
  if (preset == kScalePresetQuality) return kPresetQuality;
  return ScaleTable{};
}

int ScalePresetOf(const ScaleTable& table) {
  if (table == kPresetSpeed) return kScalePresetSpeed;
  if (table == kPresetQuality) return kScalePresetQuality;
  return kScalePresetUser;
}

int ChooseTileZoom(const ScaleTable& table, double denominator, int zmin, int zmax) {
  // Keeps the index inside the table when the caller allows zooms above 21.
  zmax = std::min(zmax, kScaleTableSize - 1);
  int z = zmax;
  while (z >= zmin && z >= 0 && table[z] < denominator) --z;
  return (z < zmin || z < 0) ? -1 : z;
}

bool ComputeXyzGrid(const FRECT& box, int zoom, int maxColumns, int maxRows, TileGrid& grid) {
  const FRECT b = Ordered(box);
  grid.firstColumn = LonToTileX(b.xmin, zoom);
  const int lastColumn = LonToTileX(b.xmax, zoom);
  grid.firstRow = LatToTileY(b.ymax, zoom);
  const int lastRow = LatToTileY(b.ymin, zoom);
  long long columns = static_cast<long long>(lastColumn) - grid.firstColumn + 1;
  // At zoom 1 a box from -180 to 0 has last column 1, whose west edge is 0, so one column remains.
  if (TileXToLon(lastColumn, zoom) == b.xmax) --columns;
  long long rows = static_cast<long long>(lastRow) - grid.firstRow + 1;
  if (TileYToLat(lastRow, zoom) == b.ymin) --rows;
  return Finish(static_cast<int>(std::min<long long>(columns, maxColumns)),
                static_cast<int>(std::min<long long>(rows, maxRows)), maxColumns, maxRows, grid);
}

bool ComputeTmsGrid(const FRECT& box, int zoom, int maxColumns, int maxRows, TileGrid& grid) {
  // Mirrored in latitude, the TMS rows are the XYZ rows of the negated box.
  const FRECT b = Ordered(box);
  grid.firstColumn = LonToTileX(b.xmin, zoom);
  const int lastColumn = LonToTileX(b.xmax, zoom);
  long long columns = static_cast<long long>(lastColumn) - grid.firstColumn + 1;
  if (TileXToLon(lastColumn, zoom) == b.xmax) --columns;
  const double a = -b.ymax;
  const double c = -b.ymin;
  const int lastRow = LatToTileY(a, zoom);
  // Negating swaps north and south, so the box's south edge gives the first row and its north edge
  // the last.
  grid.firstRow = LatToTileY(c, zoom);
  long long rows = static_cast<long long>(lastRow) - grid.firstRow + 1;
  if (TileYToLat(lastRow, zoom) == a) --rows;
  return Finish(static_cast<int>(std::min<long long>(columns, maxColumns)),
                static_cast<int>(std::min<long long>(rows, maxRows)), maxColumns, maxRows, grid);
}

FRECT TileExtent(int zoom, int column, int row, bool tms) {
  FRECT r;
  r.xmin = TileXToLon(column, zoom);
  r.xmax = TileXToLon(column + 1, zoom);
  if (tms) {
    // At zoom 1, TMS row 0 takes XYZ row 0 (0 to about 85.05 degrees north) and negates it into
    // the southern half.
    r.ymax = -TileYToLat(row + 1, zoom);
    r.ymin = -TileYToLat(row, zoom);
  } else {
    r.ymax = TileYToLat(row, zoom);
    r.ymin = TileYToLat(row + 1, zoom);
  }
  return r;
}

int WrappedColumn(int zoom, int column) {
  const double west = TileXToLon(column, zoom);
  // At zoom 2 tiles are 90 degrees wide: column 5 starts at 270, which becomes -90 and so column
  // 1.
  return west >= 180.0 ? LonToTileX(west - 360.0, zoom) : column;
}
