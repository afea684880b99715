// Conversion of longitude/latitude from the Tokyo datum to JGD2011, one way only.
//
// A point is first moved by the main grid (Tokyo datum to JGD2000), interpolated bilinearly
// inside its third-order mesh cell; where the main grid has no value for one of the cell's
// four corners (the sea, outside Japan, no grids loaded) it is moved instead by the
// three-parameter shift through geocentric coordinates (TokyoToJgdByShift). Then the seven
// regional grids add their corrections in order, each where it has a complete cell.
//
// Degrees in and out, longitude first. The grids are the process's shared set
// (DatumGrids.h); a GSConv keeps the set it was made with. One GSConv serves one job in one
// thread: it remembers the last cell of every grid, so consecutive points in one cell cost
// no search.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "common/DatumGrids.h"
#include "common/FPoint.h"

// The corrections at the four corners of one third-order cell, in arc-seconds, ordered
// south-west, north-west, north-east, south-east.
struct GSConvCell {
  bool valid = false;
  double dLon[4] = {};
  double dLat[4] = {};
};

class GSConv {
 public:
  // Uses the shared set installed by LoadDatumGrids.
  GSConv();
  explicit GSConv(std::shared_ptr<const DatumGridSet> grids);
  virtual ~GSConv();
  GSConv(const GSConv&) = delete;
  GSConv& operator=(const GSConv&) = delete;

  // point: x longitude, y latitude, in degrees; converted in place.
  void Convert(FPOINT& point);
  void ConvertLonLat(double longitude, double latitude, double& outLongitude, double& outLatitude);
  // Converts (xmin, ymin) and then (xmax, ymax) as points; the corners are not re-sorted.
  void ConvertRect(FRECT& rect);

  // The cell of the main grid or of regional grid 0-6, from the grid's one-cell cache when
  // the third-order code is the cached one. Invalid when the mesh is not in the grid, one
  // corner is absent, or row or column is outside 0-9.
  void LookupMainCell(int meshCode, int row, int column, GSConvCell& outCell);
  void LookupRegionalCell(int grid, int meshCode, int row, int column, GSConvCell& outCell);

  // Adds regional grid's interpolated correction to the point, in place; nothing where the
  // grid has no valid cell, or for a grid outside 0-6.
  void ApplyRegionalCorrection(int grid, double& longitude, double& latitude);

 private:
  struct CellCache {
    std::int32_t code = 0;  // eight-digit third-order code of the cell held
    GSConvCell cell;
  };

  void BuildMainGrid();
  void BuildRegionalGrids();
  void LookupCell(int table, int meshCode, int row, int column, GSConvCell& outCell);

  std::shared_ptr<const DatumGridSet> grids_;
  // Per grid (main first): mesh code -> index of the mesh's first point.
  std::map<std::int32_t, std::int32_t> maps_[kDatumGridCount];
  CellCache caches_[kDatumGridCount];
};

// The second-order mesh code of a point (degrees, positive), its third-order row (0-9,
// south to north) and column (0-9, west to east) in that mesh, and its position in that
// cell as fractions of the cell's width and height. A point that is not a finite number
// within 360 degrees gives -1 with row and column -1.
int MeshCellOfPoint(double longitude, double latitude, int& outRow, int& outColumn,
                    double& outFractionX, double& outFractionY);

// The three-parameter shift from the Tokyo datum (Bessel) to JGD2011 (GRS80) through
// geocentric coordinates, at height 0. Degrees in and out. A point on the polar axis is
// returned unchanged.
void TokyoToJgdByShift(double longitude, double latitude, double& outLongitude,
                       double& outLatitude);

// Geocentric metres to GRS80 latitude and longitude (radians) and ellipsoidal height by
// Bowring's closed form. False, and nothing written, for a point on the polar axis.
bool GeocentricToGrs80(double x, double y, double z, double& outLatitude, double& outLongitude,
                       double& outHeight);
