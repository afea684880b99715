// Lengths, areas and perimeters of the user layer's objects and the texts that show them.
#include <cstdio>

#include "common/CoordinateCodes.h"
#include "common/Dms.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"

namespace {

constexpr double kUnmeasurable = -1.0;

}  // namespace

void Gen::UpdateMeasures() { UpdateMeasures(CoordinateKind() == kCoordWebMercator); }

void Gen::UpdateMeasures(bool webMercator) {
  if (GeometryKind() == kKindLine) {
    for (int i = 1; i <= lineCount_; ++i) {
      GenLine& line = lines_[i];
      if (line.state == kStateDeleted) continue;
      line.length = PolylineLength(line.points.data(), line.VertexCount(), webMercator);
    }
  } else if (GeometryKind() == kKindPolygon) {
    for (int i = 1; i <= polygonCount_; ++i) {
      if (polygons_[i].state != kStateDeleted) UpdatePolygonMeasures(i, webMercator);
    }
  }
}

void Gen::UpdatePolygonMeasures(int polygon) {
  UpdatePolygonMeasures(polygon, CoordinateKind() == kCoordWebMercator);
}

// Region by region through the line list: the first ring of a region is its outer ring,
// the rest its holes. A polygon of one line is one region even before MakeRegion has run.
void Gen::UpdatePolygonMeasures(int polygon, bool webMercator) {
  if (polygon < 1 || polygon > polygonCount_) return;
  GenPolygon& p = polygons_[polygon];
  const int regions = p.LineCount() == 1 ? 1 : p.RegionCount();
  double area = 0.0;
  double perimeter = 0.0;
  bool measurable = true;
  int j = 0;
  for (int r = 0; r < regions && j < p.LineCount(); ++r) {
    const int rings = r < p.RegionCount() ? p.ringsPerRegion[r] : 1;
    for (int k = 0; k < rings && j < p.LineCount(); ++k, ++j) {
      const GenLine* line = BoundaryLine(p, j);
      if (line == nullptr) continue;
      const int n = line->VertexCount();
      perimeter += PolylineLength(line->points.data(), n, webMercator);
      const double a = UtmPolygonArea(line->points.data(), n, webMercator);
      // A ring beyond one UTM zone leaves the whole area unknown; a hole too, rather than
      // adding its -1.
      if (a < 0) {
        measurable = false;
      } else {
        area += k == 0 ? a : -a;
      }
    }
  }
  p.area = measurable ? area : kUnmeasurable;
  p.perimeter = perimeter;
}

double Gen::GetPolygonPlanarArea(int polygon) const {
  if (polygon < 1 || polygon > polygonCount_) return 0.0;
  const GenPolygon& p = polygons_[polygon];
  const int regions = p.LineCount() == 1 ? 1 : p.RegionCount();
  double area = 0.0;
  int j = 0;
  for (int r = 0; r < regions && j < p.LineCount(); ++r) {
    const int rings = r < p.RegionCount() ? p.ringsPerRegion[r] : 1;
    for (int k = 0; k < rings && j < p.LineCount(); ++k, ++j) {
      const GenLine* line = BoundaryLine(p, j);
      if (line == nullptr) continue;
      const double a = PolygonArea(line->points.data(), line->VertexCount());
      if (a < 0) return kUnmeasurable;
      area += k == 0 ? a : -a;
    }
  }
  return area;
}

bool Gen::FormatLineLength(int index, std::string& length) const {
  if (GeometryKind() != kKindLine || index < 1 || index > lineCount_) return false;
  length = FormatDistance(lines_[index].length);
  return true;
}

bool Gen::FormatPolygonMeasures(int index, std::string& area, std::string& perimeter) const {
  if (GeometryKind() != kKindPolygon || index < 1 || index > polygonCount_) return false;
  area = FormatArea(polygons_[index].area);
  perimeter = FormatDistance(polygons_[index].perimeter);
  return true;
}

bool Gen::FormatPointLonLat(int index, std::string& latitude, std::string& longitude) const {
  if (GeometryKind() != kKindPoint || index < 1 || index > pointCount_) return false;
  double x = points_[index].x;
  double y = points_[index].y;
  if (CoordinateKind() == kCoordWebMercator) MercatorXYToLonLat(x, y, x, y);
  // Longitudes beyond ±180 are shown in the other hemisphere; beyond ±360 they are not
  // longitudes at all and keep their value.
  char letter;
  if (x > 360) {
    letter = ' ';
  } else if (x > 180) {
    letter = 'W';
    x = 360 - x;
  } else if (x < -360) {
    letter = '-';
  } else if (x < -180) {
    letter = 'E';
    x += 360;
  } else {
    letter = x < 0 ? 'W' : 'E';
  }
  char text[64];
  std::snprintf(text, sizeof text, "%c%12s", letter, FormatDms(x, 2).c_str());
  longitude = text;
  std::snprintf(text, sizeof text, "%c%12s", y < 0 ? 'S' : 'N', FormatDms(y, 2).c_str());
  latitude = text;
  return true;
}
