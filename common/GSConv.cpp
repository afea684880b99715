/*
 * Moves longitude/latitude points between datums by adding interpolated grid corrections, with a
 * geocentric shift as the fallback. ConvertLonLat drives it: MeshCellOfPoint turns the point into
 * a mesh code, row, column and fractions, LookupCell fetches the four corner corrections, and
 * Interpolate adds them. The constructor builds the mesh maps from the grid set before any lookup
 * can run. Lookups write the per-grid caches without locking, so one object must not be used by
 * two threads at once.
 */
#include "common/GSConv.h"

#include <cmath>
#include <utility>

#include "common/GeoConstants.h"

namespace {

// The published Tokyo datum to JGD2000 translation, metres.
constexpr double kShiftX = -146.414;
constexpr double kShiftY = 507.337;
constexpr double kShiftZ = 680.507;

// In metres: points closer than this to the polar axis have no usable longitude and would make
// GeocentricToGrs80 divide by almost zero.
constexpr double kPolarAxisLimit = 1e-12;

// Mesh sizes in degrees, as the cell fractions are computed with them.
constexpr double kSecondOrderLonDeg = 0.125;
constexpr double kThirdOrderLonDeg = 0.0125;
constexpr double kFirstOrderLatDeg = 0.666666666666667;
constexpr double kSecondOrderLatDeg = 0.0833333333333333;
constexpr double kThirdOrderLatDeg = 0.008333333333333333;
// The same cell height as kThirdOrderLatDeg but with one digit fewer, which makes it a different
// double. Merging the two can change the last bits of the northward fraction.
constexpr double kThirdOrderLatDivisor = 0.00833333333333333;

// Beyond this a coordinate cannot be a position, and its seconds would not fit an int.
constexpr double kMaxMeshDegrees = 360.0;

constexpr int kCellsPerSide = 10;
constexpr int kMainTable = 0;

}  // namespace

int MeshCellOfPoint(double longitude, double latitude, int& outRow, int& outColumn,
                    double& outFractionX, double& outFractionY) {
  // Written as a negated <= so that NaN, which fails every comparison, is refused here too, before
  // the casts to int.
  if (!(std::fabs(longitude) <= kMaxMeshDegrees) || !(std::fabs(latitude) <= kMaxMeshDegrees)) {
    outRow = outColumn = -1;
    outFractionX = outFractionY = 0.0;
    return -1;
  }
  // Whole arc-seconds pick the cell by integer division. For 139.75 E, 35.6875 N, l is 503100 and
  // b is 128475, so p = 53, r = 4, s = 6, row 2 and column 0, and the code is 533946.
  int l = static_cast<int>(longitude * 3600);
  int b = static_cast<int>(latitude * 3600);
  int p = b / 2400;
  int r = b % 2400 / 300;
  int s = l % 3600 / 450;
  outRow = b % 300 / 30;
  outColumn = l % 450 / 45;
  int degrees = static_cast<int>(longitude);
  // The fractions start again from the degrees, not from l and b, because those have lost the part
  // below a second. In the example above the northward fraction is 0.5, 15 of the cell's 30
  // seconds.
  outFractionX = (longitude - (degrees + s * kSecondOrderLonDeg + outColumn * kThirdOrderLonDeg)) /
                 kThirdOrderLonDeg;
  outFractionY = (latitude - (p * kFirstOrderLatDeg + r * kSecondOrderLatDeg +
                              outRow * kThirdOrderLatDeg)) /
                 kThirdOrderLatDivisor;
  return p * 10000 + (degrees - 100) * 100 + r * 10 + s;
}

bool GeocentricToGrs80(double x, double y, double z, double& outLatitude, double& outLongitude,
                       double& outHeight) {
  double p = std::sqrt(x * x + y * y);
  if (std::fabs(p) < kPolarAxisLimit) return false;
  double lon = std::atan2(y, x);
  double r = std::sqrt(z * z + p * p);
  // The starting angle is the reduced latitude. With 1.0 as second argument atan2 acts as a plain
  // arctangent, and one pass through the next formula gives the latitude without iteration.
  double u = std::atan2((z / p) * (kGrs80E2A / r + kGrs80OneMinusF), 1.0);
  double sinU = std::sin(u), cosU = std::cos(u);
  double lat = std::atan2(kGrs80E2A * sinU * sinU * sinU + z * kGrs80OneMinusF,
                          (p - kGrs80E2A * cosU * cosU * cosU) * kGrs80OneMinusF);
  double sinLat = std::sin(lat);
  outLatitude = lat;
  outLongitude = lon;
  // This form of the height has no division by cos(lat), so it stays stable close to the poles.
  outHeight = p * std::cos(lat) + z * sinLat - kGrs80A * std::sqrt(1.0 - kGrs80E2 * sinLat * sinLat);
  return true;
}

void TokyoToJgdByShift(double longitude, double latitude, double& outLongitude,
                       double& outLatitude) {
  double lat = latitude * kShiftDegToRad;
  double lon = longitude * kShiftDegToRad;
  double sinLat = std::sin(lat);
  // Radius of curvature in the prime vertical on the Bessel ellipsoid; with height 0 it scales all
  // three geocentric coordinates.
  double n = kBesselA / std::sqrt(1.0 - kShiftBesselE2 * sinLat * sinLat);
  double x = n * std::cos(lat) * std::cos(lon) + kShiftX;
  double y = n * std::cos(lat) * std::sin(lon) + kShiftY;
  double z = n * kShiftBesselOneMinusE2 * sinLat + kShiftZ;
  double outLat, outLon, height;
  // On failure outLat and outLon are still unset, so the input is handed back instead.
  if (!GeocentricToGrs80(x, y, z, outLat, outLon, height)) {
    outLongitude = longitude;
    outLatitude = latitude;
    return;
  }
  outLongitude = outLon * kShiftRadToDeg;
  outLatitude = outLat * kShiftRadToDeg;
}

GSConv::GSConv() : GSConv(CurrentDatumGrids()) {}

GSConv::GSConv(std::shared_ptr<const DatumGridSet> grids) : grids_(std::move(grids)) {
  // Lookups dereference grids_ without a check, so a null set is replaced by a default one.
  if (!grids_) grids_ = std::make_shared<DatumGridSet>();
  BuildMainGrid();
  BuildRegionalGrids();
}

GSConv::~GSConv() = default;

namespace {

void BuildMap(const DatumGrid& grid, std::map<std::int32_t, std::int32_t>& map) {
  std::int32_t first = 0;
  // Points lie mesh after mesh in the order of the codes, so the third code starts at 2 *
  // kPointsPerMesh. For a duplicate code emplace keeps the first entry, while the index still
  // advances past the second block.
  for (std::int32_t code : grid.meshCodes) {
    map.emplace(code, first);
    first += kPointsPerMesh;
  }
}

}  // namespace

void GSConv::BuildMainGrid() { BuildMap(grids_->grids[kMainTable], maps_[kMainTable]); }

void GSConv::BuildRegionalGrids() {
  for (int g = 1; g < kDatumGridCount; ++g) BuildMap(grids_->grids[g], maps_[g]);
}

void GSConv::LookupCell(int table, int meshCode, int row, int column, GSConvCell& outCell) {
  CellCache& cache = caches_[table];
  // Codes of rows or columns outside 0-9 (points south of the equator or west of 100 E)
  // would alias other cells and reach outside the mesh's points: they have no cell.
  bool inMesh = row >= 0 && row < kCellsPerSide && column >= 0 && column < kCellsPerSide;
  std::int32_t code = meshCode * 100 + row * 10 + column;
  if (!inMesh) {
    outCell = GSConvCell{};
    return;
  }
  // A miss is cached as an invalid cell as well, so a run of points outside the grid also costs
  // one search per cell.
  if (code != cache.code) {
    cache.code = code;
    cache.cell = GSConvCell{};
    auto found = maps_[table].find(meshCode);
    if (found != maps_[table].end()) {
      const float* points = grids_->grids[table].points.data();
      // Nodes are stored row by row from the south, kMeshNodeSide to a row, so adding
      // kMeshNodeSide goes one node north and adding 1 goes one node east.
      std::int32_t sw = found->second + row * kMeshNodeSide + column;
      // South-west, north-west, north-east, south-east.
      const std::int32_t corners[4] = {sw, sw + kMeshNodeSide, sw + kMeshNodeSide + 1, sw + 1};
      bool valid = true;
      for (int k = 0; k < 4 && valid; ++k) {
        const float* pair = points + static_cast<std::size_t>(corners[k]) * 2;
        // Each node is a latitude and longitude pair, and the longitude value alone marks an
        // absent node.
        if (pair[1] < kAbsentThreshold) {
          valid = false;
        } else {
          cache.cell.dLat[k] = pair[0];
          cache.cell.dLon[k] = pair[1];
        }
      }
      cache.cell.valid = valid;
      // Clears corners copied before the absent one was met, so an invalid cell holds zeros.
      if (!valid) cache.cell = GSConvCell{};
    }
  }
  outCell = cache.cell;
}

void GSConv::LookupMainCell(int meshCode, int row, int column, GSConvCell& outCell) {
  LookupCell(kMainTable, meshCode, row, column, outCell);
}

void GSConv::LookupRegionalCell(int grid, int meshCode, int row, int column, GSConvCell& outCell) {
  if (grid < 0 || grid >= kRegionalGridCount) {
    outCell = GSConvCell{};
    return;
  }
  // Table 0 is the main grid, so regional grid 0 sits in table 1.
  LookupCell(1 + grid, meshCode, row, column, outCell);
}

namespace {

// Bilinear interpolation of a valid cell's corrections, added to the point in degrees.
void Interpolate(const GSConvCell& cell, double fx, double fy, double& longitude, double& latitude) {
  // The weights add up to 1: fx 0.25 and fy 0.5 give 0.375 for each western corner and 0.125 for
  // each eastern one. The array order is SW, NW, NE, SE, hence index 3 with wSE.
  double wSW = (1 - fx) * (1 - fy), wSE = fx * (1 - fy), wNW = (1 - fx) * fy, wNE = fx * fy;
  longitude += (cell.dLon[0] * wSW + cell.dLon[3] * wSE + cell.dLon[1] * wNW + cell.dLon[2] * wNE) / 3600;
  latitude += (cell.dLat[0] * wSW + cell.dLat[3] * wSE + cell.dLat[1] * wNW + cell.dLat[2] * wNE) / 3600;
}

}  // namespace

void GSConv::ApplyRegionalCorrection(int grid, double& longitude, double& latitude) {
  if (grid < 0 || grid >= kRegionalGridCount) return;
  int row, column;
  double fx, fy;
  // The cell is found afresh for each grid, since earlier corrections may have moved the point
  // across a cell border.
  int mesh = MeshCellOfPoint(longitude, latitude, row, column, fx, fy);
  GSConvCell cell;
  LookupRegionalCell(grid, mesh, row, column, cell);
  if (cell.valid) Interpolate(cell, fx, fy, longitude, latitude);
}

void GSConv::ConvertLonLat(double longitude, double latitude, double& outLongitude,
                           double& outLatitude) {
  int row, column;
  double fx, fy;
  int mesh = MeshCellOfPoint(longitude, latitude, row, column, fx, fy);
  GSConvCell cell;
  LookupMainCell(mesh, row, column, cell);
  double lon = longitude, lat = latitude;
  if (cell.valid) {
    Interpolate(cell, fx, fy, lon, lat);
  } else {
    TokyoToJgdByShift(longitude, latitude, lon, lat);
  }
  // Order matters: each grid looks up the point as the previous steps left it, whether the main
  // grid or the shift moved it.
  for (int grid = 0; grid < kRegionalGridCount; ++grid) ApplyRegionalCorrection(grid, lon, lat);
  outLongitude = lon;
  outLatitude = lat;
}

// Passing the same fields as input and output works because ConvertLonLat takes its inputs by
// value and writes its results last.
void GSConv::Convert(FPOINT& point) { ConvertLonLat(point.x, point.y, point.x, point.y); }

void GSConv::ConvertRect(FRECT& rect) {
  ConvertLonLat(rect.xmin, rect.ymin, rect.xmin, rect.ymin);
  ConvertLonLat(rect.xmax, rect.ymax, rect.xmax, rect.ymax);
}
