// The arithmetic of web map tiles: the zoom-to-scale tables, the choice of a zoom for a
// scale denominator, the grid of tiles covering a longitude/latitude box (XYZ rows counted
// from the north, or TMS rows counted from the south), a tile's extent in degrees and the
// wrapped column of a tile east of the antimeridian. Pure functions of their arguments.
#pragma once

#include <array>

#include "common/FPoint.h"

inline constexpr int kScaleTableSize = 22;
// Entry z: the largest scale denominator at which zoom z is still used.
using ScaleTable = std::array<int, kScaleTableSize>;

inline constexpr int kScalePresetSpeed = 0;    // "スピード優先"
inline constexpr int kScalePresetQuality = 1;  // "画質優先"
inline constexpr int kScalePresetUser = 2;     // "ユーザー設定"

// Zoom levels below this are used only when the view shows Web Mercator.
inline constexpr int kLowestPlateZoom = 6;

// The preset's table; any other preset number gives zeros.
ScaleTable MakeScaleTable(int preset);
// 0 or 1 when table equals that preset entry for entry, else kScalePresetUser.
int ScalePresetOf(const ScaleTable& table);

// The highest zoom in zmin..zmax whose threshold is at least denominator, or -1 when none.
int ChooseTileZoom(const ScaleTable& table, double denominator, int zmin, int zmax);

struct TileGrid {
  int firstColumn = 0;
  int firstRow = 0;  // north-west tile; south-west for TMS grids
  int columns = 0;
  int rows = 0;
};

// The grid of zoom covering box (degrees; corners in either order), cut to maxColumns x
// maxRows keeping the north-west part (XYZ) or the part from the first row (TMS). False when
// it holds no tile. A box edge lying exactly on a tile edge does not take in the next tile.
bool ComputeXyzGrid(const FRECT& box, int zoom, int maxColumns, int maxRows, TileGrid& grid);
bool ComputeTmsGrid(const FRECT& box, int zoom, int maxColumns, int maxRows, TileGrid& grid);

// The tile's box in degrees (xmin west, ymin south, xmax east, ymax north); tms counts rows
// from the south.
FRECT TileExtent(int zoom, int column, int row, bool tms);

// The column to name in paths and URLs: a tile whose west edge lies at or east of 180
// degrees is the tile 360 degrees to the west.
int WrappedColumn(int zoom, int column);
