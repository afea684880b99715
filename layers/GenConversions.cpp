// Conversions of the user layer's coordinates between plane rectangular, UTM, Web
// Mercator and geographic coordinates, and from the Tokyo datum to JGD2011. Each works in
// place over every record, deleted ones included, and recomputes the extents.

#include "common/GSConv.h"
#include "common/GeoConstants.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"
#include "common/Messages.h"
#include "layers/Gen.h"

namespace {

constexpr int kCoordGeographic = 1;
constexpr int kCoordPlane = 2;
constexpr int kCoordWebMercator = 3;
constexpr int kCoordUtm = 4;
constexpr int kUnitNone = 0;
constexpr int kUnitDegree = 1;
constexpr int kDatumJgd2011 = 3;

}  // namespace

template <typename Convert>
void Gen::ConvertAllCoordinates(Convert convert) {
  for (int i = 1; i <= lineCount_; ++i) {
    GenLine& line = lines_[i];
    for (FPOINT& v : line.points) convert(v);
    CalcBounds(line.points.data(), line.VertexCount(), line.extent);
  }
  for (int i = 1; i <= nodeCount_; ++i) {
    FPOINT p{nodes_[i].x, nodes_[i].y};
    convert(p);
    nodes_[i].x = p.x;
    nodes_[i].y = p.y;
  }
  for (int i = 1; i <= pointCount_; ++i) {
    FPOINT p{points_[i].x, points_[i].y};
    convert(p);
    points_[i].x = p.x;
    points_[i].y = p.y;
  }
  for (int i = 1; i <= textCount_; ++i) {
    FPOINT p{texts_[i].x, texts_[i].y};
    convert(p);
    texts_[i].x = p.x;
    texts_[i].y = p.y;
  }
  for (int i = 1; i <= polygonCount_; ++i) {
    FPOINT p{polygons_[i].labelX, polygons_[i].labelY};
    convert(p);
    polygons_[i].labelX = p.x;
    polygons_[i].labelY = p.y;
  }
}

bool Gen::ProjectedToGeographic(const ProjBase& projection) {
  ConvertAllCoordinates([&projection](FPOINT& p) {
    FPOINT lonLat;
    projection.Inverse(lonLat, p);
    p.x = lonLat.x * kRadToDeg;
    p.y = lonLat.y * kRadToDeg;
  });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

bool Gen::PlaneToGeographic() {
  if (CoordinateKind() != kCoordPlane || !EnsurePlaneZone()) return false;
  ProjGK projection;
  if (!projection.SetDatum(GetEllipsoidName()) || !projection.SetPlaneZone(PlaneZone())) {
    return false;
  }
  projection.Setup();
  return ProjectedToGeographic(projection);
}

bool Gen::UtmToGeographic() {
  if (CoordinateKind() != kCoordUtm || UtmZone() == 0) return false;
  ProjGK projection;
  if (!projection.SetDatum(GetEllipsoidName()) || !projection.SetUtmZone(UtmZone())) return false;
  projection.Setup();
  return ProjectedToGeographic(projection);
}

bool Gen::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  CheckMercatorRange(PathName(), Extent());
  ConvertAllCoordinates([](FPOINT& p) { LonLatToMercator(p, p); });
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

bool Gen::WebMercatorToGeographic() {
  if (CoordinateKind() != kCoordWebMercator) return false;
  ConvertAllCoordinates([](FPOINT& p) { MercatorToLonLat(p, p); });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

bool Gen::ConvertTokyoDatum() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  SetTokyoConverted(true);
  GSConv converter;
  ConvertAllCoordinates([&converter](FPOINT& p) { converter.Convert(p); });
  SetDatum(kDatumJgd2011);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

bool ConvertOpenedUserLayer(Gen& layer) {
  bool converted = true;
  if (layer.CoordinateKind() == kCoordUtm) {
    converted = layer.UtmToGeographic();
  } else if (layer.CoordinateKind() == kCoordPlane || !layer.IsGeographicExtent()) {
    if (layer.Datum() == 0) layer.SetDatum(kDatumJgd2011);
    layer.SetCoordinateKind(kCoordPlane);
    converted = layer.PlaneToGeographic();
    if (converted && layer.Datum() == 1) converted = layer.ConvertTokyoDatum();
  }
  if (!converted) ShowWarning("\"%s\" の読み込みを中止しました。", layer.PathName().c_str());
  return converted;
}
