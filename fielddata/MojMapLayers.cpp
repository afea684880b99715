/*
 * Turns a parsed parcel map into finished layers in degrees. BuildMojMapLayer copies one product
 * out of the ZmnHandler as points, lines or polygons, pushing one attribute record per object, and
 * then converts the coordinates through a plane zone or through TransformAffine. The affine
 * coefficients must be in the MojLayerSpec by then; PlaceArbitraryExtent computes them from the
 * data's extent and a centre. Boundary lines take colour and style from tables keyed by kind name.
 * MojDataName and MojProposedFolder work on text alone and give the name and folder for saving.
 */
#include "fielddata/MojMapLayers.h"

#include <cmath>
#include <new>

#include "common/CoordinateCodes.h"
#include "common/PathUtil.h"
#include "common/ProjDistance.h"
#include "fielddata/ZmnHandler.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/GenDegreeRule.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::uint32_t kControlPointColour = 0xFF0000;
constexpr int kControlPointSymbol = 19;
constexpr std::uint32_t kBoundaryPointColour = 0x0000FF;
constexpr int kBoundaryPointSymbol = 20;
constexpr std::uint32_t kPolygonFill = 0xC0C0C0;
constexpr int kPolygonFillCode = 7;
constexpr std::uint32_t kSheetBoundaryColour = 0x404040;
constexpr int kSheetBoundaryStyle = 3;
constexpr std::uint32_t kParcelBoundaryColour = 0x0000FF;
constexpr int kParcelBoundaryStyle = 1;

struct StyleRow {
  const char* kindName;
  std::uint32_t colour;
  int lineStyle;
};

// Colours are COLORREF values with red in the low byte, so 0xFF0000 is blue and 0x0080FF is
// orange.
constexpr StyleRow kParcelBoundaryStyles[] = {
    {"筆界線", 0x000000, 1}, {"市区町村界線", 0x000000, 4}, {"大字界線", 0x0080FF, 3}, {"小字界線", 0xFF0000, 2}};
constexpr StyleRow kProvisionalBoundaryStyles[] = {
    {"仮市区町村界線", 0x000000, 4}, {"仮大字界線", 0x0080FF, 3}, {"仮小字界線", 0xFF0000, 2}};
constexpr StyleRow kOtherBoundary = {"", 0xC0C0C0, 1};

// Starts from kOtherBoundary and lets a matching row replace it, so both outputs are set on every
// call. Names must match exactly: "大字界線" finds 0x0080FF and style 3 in the parcel table, but falls
// back to grey and style 1 in the provisional one, whose names start with 仮.
template <std::size_t N>
void StyleOf(const StyleRow (&rows)[N], const std::string& kindName, std::uint32_t& colour, int& lineStyle) {
  StyleRow found = kOtherBoundary;
  for (const StyleRow& r : rows) {
    if (kindName == r.kindName) found = r;
  }
  colour = found.colour;
  lineStyle = found.lineStyle;
}

// Gives an empty record when rows is shorter than the object list, so the attribute list still
// grows by one per object and stays in step with the geometry.
GENATR Record(const AttributeMapping& mapping, const std::vector<std::vector<std::string>>& rows, std::size_t row) {
  GENATR record;
  if (row < rows.size()) Gen::AssignMappedFields(mapping, record, rows[row]);
  return record;
}

// A ring as a boundary line: closed by its first point when it ends elsewhere.
GenLine RingLine(const std::vector<FPOINT>& ring, int id) {
  GenLine line;
  line.id = id;
  line.points = ring;
  // A ring A B C becomes A B C A, while one already ending on A is kept. The empty test comes
  // first because front() and back() need a point.
  if (!line.points.empty() && !(line.points.front() == line.points.back())) line.points.push_back(line.points.front());
  line.RenewExtent();
  return line;
}

}  // namespace

// Scales and shifts each axis on its own, without rotation. Polygons own no vertices here, only
// line numbers, so just their label points are moved and their boxes are recomputed once the lines
// are done.
void TransformAffine(Gen& layer, double a, double b, double c, double d) {
  auto move = [=](double& x, double& y) {
    x = a * x + c;
    y = b * y + d;
  };
  for (int i = 1; i <= layer.LineRecordCount(); ++i) {
    GenLine& line = layer.Line(i);
    for (FPOINT& v : line.points) move(v.x, v.y);
    line.RenewExtent();
  }
  for (int i = 1; i <= layer.PointRecordCount(); ++i) move(layer.Point(i).x, layer.Point(i).y);
  for (int i = 1; i <= layer.TextRecordCount(); ++i) move(layer.Text(i).x, layer.Text(i).y);
  for (int i = 1; i <= layer.PolygonRecordCount(); ++i) move(layer.Polygon(i).labelX, layer.Polygon(i).labelY);
  layer.SetCoordinateKind(kCoordGeographic);
  layer.SetUnit(kUnitDegree);
  layer.UpdatePolygonExtents();
  layer.CalcExtent();
}

// The sheets come first although their product number is 6, so a position in this array is not a
// product number: entry 0 is product 6 and entry 1 is product 1.
const std::array<MojProduct, 6> kMojProducts = {{
    {kMojSheets, kKindPolygon, "図郭.gen", "図郭_1.csv"},
    {kMojControlPoints, kKindPoint, "基準点.gen", ""},
    {kMojBoundaryPoints, kKindPoint, "筆界点.gen", ""},
    {kMojBoundaryLines, kKindLine, "筆界線.gen", ""},
    {kMojProvisionalLines, kKindLine, "仮行政界線.gen", ""},
    {kMojParcels, kKindPolygon, "筆.gen", "筆_1.csv"},
}};

void MojBoundaryLine::GetParcelBoundaryStyle(const std::string& kindName, std::uint32_t& colour, int& lineStyle) {
  StyleOf(kParcelBoundaryStyles, kindName, colour, lineStyle);
}

void MojBoundaryLine::GetProvisionalBoundaryStyle(const std::string& kindName, std::uint32_t& colour,
                                                  int& lineStyle) {
  StyleOf(kProvisionalBoundaryStyles, kindName, colour, lineStyle);
}

// The order is fixed: append objects with their records, convert to degrees, drop what falls
// outside, then name and measure the layer. Nothing is rolled back, so a 0 returned after the
// first append leaves the layer partly filled.
int BuildMojMapLayer(Gen& layer, const MojLayerSpec& spec, const zmn::ZmnHandler& handler,
                     const AttributeMapping& mapping, const std::vector<std::vector<std::string>>& rows,
                     int* outsideDegrees) {
  if (spec.product < kMojControlPoints || spec.product > kMojSheets) return 0;
  try {
    // Record 0 stays empty, so object n, counted from 1, finds its attributes at index n.
    layer.Attributes().assign(1, GENATR());
    // Advances once per object and not per ring, which ties object n to rows[n - 1].
    std::size_t row = 0;
    auto point = [&](double x, double y, std::uint32_t colour, int symbol) {
      GenPoint p;
      p.id = layer.PointRecordCount() + 1;
      p.x = x;
      p.y = y;
      p.colour = colour;
      p.symbol = symbol;
      // A refused append is turned into bad_alloc, so it reaches the same catch as a real
      // allocation failure.
      if (layer.AppendPoint(p) == 0) throw std::bad_alloc();
      layer.Attributes().push_back(Record(mapping, rows, row++));
    };
    auto line = [&](const FPOINT& from, const FPOINT& to, std::uint32_t colour, int style) {
      GenLine l;
      l.id = layer.LineRecordCount() + 1;
      l.points = {from, to};
      l.RenewExtent();
      l.colour = colour;
      l.lineStyle = style;
      if (layer.AppendLine(std::move(l)) == 0) throw std::bad_alloc();
      layer.Attributes().push_back(Record(mapping, rows, row++));
    };
    // Rings (outer first) as one polygon of one part.
    auto polygon = [&](const std::vector<const std::vector<FPOINT>*>& rings, std::uint32_t boundaryColour,
                       int boundaryStyle) {
      GenPolygon g;
      g.id = layer.PolygonRecordCount() + 1;
      g.fillColour = kPolygonFill;
      g.fillCode = kPolygonFillCode;
      g.boundaryColour = boundaryColour;
      g.boundaryStyle = boundaryStyle;
      for (const std::vector<FPOINT>* ring : rings) {
        // Each ring becomes a line of its own in the layer, and the polygon refers to it by the
        // index returned.
        const int index = layer.AppendLine(RingLine(*ring, layer.LineRecordCount() + 1));
        if (index == 0) throw std::bad_alloc();
        g.lines.push_back(index);
      }
      // Only a polygon with holes records a ring count: an outer ring with two holes pushes 3, a
      // single ring pushes nothing.
      if (rings.size() > 1) g.ringsPerRegion.push_back(static_cast<std::int32_t>(rings.size()));
      const int index = layer.AppendPolygon(std::move(g));
      if (index == 0) throw std::bad_alloc();
      layer.Attributes().push_back(Record(mapping, rows, row++));
      // Box and label point are made by index, so the polygon has to be in the layer first. The
      // label must also exist before the conversion below, because TransformAffine moves label
      // points with the vertices.
      layer.UpdatePolygonExtent(index);
      layer.MakePolygonLabelPoint(index);
    };

    switch (spec.product) {
      case kMojControlPoints:
        layer.ReservePoints(static_cast<int>(handler.ControlPoints().size() + 10));
        for (const zmn::ZmnControlPoint& p : handler.ControlPoints())
          point(p.x, p.y, kControlPointColour, kControlPointSymbol);
        break;
      case kMojBoundaryPoints:
        layer.ReservePoints(static_cast<int>(handler.BoundaryPoints().size() + 10));
        for (const zmn::ZmnBoundaryPoint& p : handler.BoundaryPoints())
          point(p.x, p.y, kBoundaryPointColour, kBoundaryPointSymbol);
        break;
      case kMojBoundaryLines:
      case kMojProvisionalLines: {
        const bool parcel = spec.product == kMojBoundaryLines;
        const auto& lines = parcel ? handler.BoundaryLines() : handler.ProvisionalLines();
        layer.ReserveLines(static_cast<int>(lines.size() + 10));
        for (const zmn::ZmnLine& l : lines) {
          std::uint32_t colour = 0;
          int style = 0;
          if (parcel) MojBoundaryLine::GetParcelBoundaryStyle(l.kind, colour, style);
          else MojBoundaryLine::GetProvisionalBoundaryStyle(l.kind, colour, style);
          line(l.start, l.end, colour, style);
        }
        break;
      }
      case kMojParcels:
        layer.ReserveLines(static_cast<int>(handler.CountParcelRings() + 10));
        layer.ReservePolygons(static_cast<int>(handler.Parcels().size() + 10));
        for (const zmn::ZmnParcel& p : handler.Parcels()) {
          // The exterior goes in first because the polygon lambda takes its rings outer first.
          std::vector<const std::vector<FPOINT>*> rings{&p.exterior};
          for (const auto& inner : p.interiors) rings.push_back(&inner);
          polygon(rings, kParcelBoundaryColour, kParcelBoundaryStyle);
        }
        break;
      case kMojSheets:
        layer.ReserveLines(static_cast<int>(handler.Sheets().size() + 10));
        layer.ReservePolygons(static_cast<int>(handler.Sheets().size() + 10));
        for (const zmn::ZmnSheet& s : handler.Sheets()) {
          const std::vector<FPOINT> ring(s.ring.begin(), s.ring.end());
          polygon({&ring}, kSheetBoundaryColour, kSheetBoundaryStyle);
        }
        break;
      default: break;
    }

    const int zone = handler.Zone();
    if (zone >= 1 && zone <= 19) {
      layer.SetDatum(kDatumJgd2000);
      layer.SetCoordinateKind(kCoordPlane);
      layer.SetPlaneZone(zone);
      if (!layer.PlaneToGeographic()) return 0;
      // The boxes made while appending were in plane metres, so they are renewed from the
      // converted vertices. TransformAffine does this itself in the other branch.
      layer.UpdatePolygonExtents();
    } else {
      TransformAffine(layer, spec.a, spec.b, spec.c, spec.d);
    }
    // Coordinates no reopen would take (beyond the zone's domain, or far off) are left out
    // here rather than written into a layer that could not be read back.
    const int outside = DropObjectsOutsideDegrees(layer);
    // Added rather than assigned, so one counter can run across several layers.
    if (outsideDegrees != nullptr) *outsideDegrees += outside;
    layer.SetPathName(spec.fileName);
    layer.SetDisplayName(spec.fileName);
    layer.AddEdits(1);
    // Measured after the drop, so that removed objects no longer count towards the extent.
    layer.CalcExtent();
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

bool PlaceArbitraryExtent(const FRECT& dataExtent, double centreLon, double centreLat, MojLayerSpec& spec) {
  const double w = dataExtent.xmax - dataExtent.xmin;
  const double h = dataExtent.ymax - dataExtent.ymin;
  // Written as !(w > 0.0) so that a NaN size fails as well as a zero or negative one.
  if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return false;
  // Metres divided by metres per arc second give seconds, and 3600 seconds make a degree. If a
  // second measured 25 m, 900 m would be 36 seconds, or 0.01 degree.
  const double gw = w / MetresPerSecondLon(centreLat) / 3600.0;
  const double gh = h / MetresPerSecondLat(centreLat) / 3600.0;
  if (!std::isfinite(gw) || !std::isfinite(gh)) return false;
  spec.a = gw / w;
  spec.b = gh / h;
  // Centres the data: with gw at 0.01, xmin lands on centreLon - 0.005 and xmax on centreLon +
  // 0.005.
  spec.c = centreLon - gw / 2.0 - dataExtent.xmin * spec.a;
  spec.d = centreLat - gh / 2.0 - dataExtent.ymin * spec.b;
  return true;
}

std::string MojDataName(const std::string& mapName, const std::string& fileTitle) {
  return platform::CutToCp932Bytes(mapName.empty() ? fileTitle : mapName, kMojDataNameBytes);
}

// Single bytes are filtered first, then pairs of dots, then the ends, because dropping a separator
// can bring dots together: "..\..\x" becomes "....x", then "..x", then "x".
std::string MojProposedFolder(const std::string& xmlFolder, const std::string& dataName) {
  std::string name;
  for (const char c : dataName) {
    // Bytes of multi-byte characters may be negative as char; the unsigned value keeps them from
    // counting as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) continue;
    name += c;
  }
  for (std::size_t at = name.find(".."); at != std::string::npos; at = name.find("..")) name.erase(at, 2);
  const std::size_t first = name.find_first_not_of(" .");
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" .") - first + 1);
  if (name.empty()) return xmlFolder;
  return AddBackslash(xmlFolder) + name;
}
