// A user layer written as a shapefile: the geometry of its live objects, rings oriented the
// way the format wants them, and either a table generated from the objects or the
// shapefile-backed layer's own records.
#include <algorithm>
#include <cstdio>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "common/PlaneGeometry.h"
#include "layers/shp/Shp.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// Kinds and states of the user layer's records (layers/GenRecords.h).
constexpr std::int32_t kDeleted = kStateDeleted;

// Widths of the generated fields.
constexpr int kMinIdDigits = 6;
// A floor for the measure columns: FromUserLayer widens them when a printed length or area needs
// more than 8 characters.
constexpr int kMinMeasureWidth = 8;
// Eight characters hold any 24-bit colour written in decimal, 16777215 being the largest.
constexpr int kColourWidth = 8;
constexpr int kStyleWidth = 6;
constexpr int kBoundaryStyleWidth = 4;
// A dBASE character field holds at most 254 bytes, so wider layer columns are clamped to this and
// their texts cut to fit.
constexpr int kMaxTextWidth = 254;
// The section length column of the road-route layout, which is written as a measure.
constexpr int kRoadLengthColumn = 3;

// Ring marks of OrientRings.
constexpr int kRingUnmarked = 0;
constexpr int kRingOuter = 1;
constexpr int kRingHole = 2;

// Characters that value takes when rounded to a whole number, a minus sign included: 999.7 prints
// as "1000" and gives 4. snprintf returns the full length the text needs, and a failure counts as
// 1, so a field never gets width 0 from here.
int PrintedWidth(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return n > 0 ? n : 1;
}

}  // namespace

// No table may have two fields of one name, which cutting to ten bytes could make.
std::vector<std::string> formats::shp::DistinctFieldNames(const std::vector<std::string>& names) {
  // Names are compared as CP932 bytes, the form the limit is counted in. The first holder of a
  // name keeps it and later ones get a suffix, so "ABCDEFGHIJK" and "ABCDEFGHIJL" become
  // "ABCDEFGHIJ" and "ABCDEFGH_1". The result has one name per input name, in the same order,
  // which FromUserLayer relies on to pair names with fields.
  std::vector<std::string> out;
  std::set<std::string> taken;  // CP932 bytes
  for (const std::string& name : names) {
    std::string cut = platform::CutToCp932Bytes(name, kDbfNameBytes);
    std::string bytes = platform::Cp932FromUtf8(cut);
    for (int k = 1; taken.count(bytes) != 0; ++k) {
      const std::string suffix = "_" + std::to_string(k);
      // The cut starts again from the full name and leaves room for the suffix, so the result
      // stays within the limit even when "_9" grows to "_10". Suffixes are tried until the bytes
      // are not yet taken.
      cut = platform::CutToCp932Bytes(name, kDbfNameBytes - suffix.size()) + suffix;
      bytes = platform::Cp932FromUtf8(cut);
    }
    taken.insert(bytes);
    out.push_back(cut);
  }
  return out;
}

namespace {

// The geometry part shared by both builders; live object numbers in order into objects.
void CopyGeometry(const Gen& layer, ShpContents& c, std::vector<int>& objects) {
  c = ShpContents{};
  const int kind = layer.GeometryKind();
  // Points, polylines and polygons are numbered from 1 over the live objects alone, so deleted
  // records leave no gaps. With record 2 deleted, source record 3 gets id 2, and objects keeps the
  // 3.
  std::int32_t id = 0;
  if (kind == kKindPoint) {
    c.shapeType = kShpPoint;
    for (int i = 1; i <= layer.PointRecordCount(); ++i) {
      const GenPoint& p = layer.Point(i);
      if (p.state == kDeleted) continue;
      c.points.push_back(ShpPoint{0, ++id, p.x, p.y});
      objects.push_back(i);
    }
  } else if (kind == kKindLine) {
    c.shapeType = kShpPolyLine;
    for (int i = 1; i <= layer.LineRecordCount(); ++i) {
      const GenLine& l = layer.Line(i);
      if (l.state == kDeleted) continue;
      ShpPart part;
      part.id = ++id;
      part.partCount = 1;
      part.points = l.points;
      part.box = l.extent;
      c.parts.push_back(std::move(part));
      objects.push_back(i);
    }
  } else if (kind == kKindPolygon) {
    c.shapeType = kShpPolygon;
    // Every live line becomes a vertex list; a polygon names its rings by those numbers.
    std::vector<std::int32_t> partOfLine(static_cast<std::size_t>(layer.LineRecordCount()) + 1, 0);
    // Parts are built before any polygon, because the ring lookup below needs partOfLine complete.
    // Unlike the polyline case, these parts keep the line's own id and are not entered in objects,
    // which lists polygons here.
    for (int i = 1; i <= layer.LineRecordCount(); ++i) {
      const GenLine& l = layer.Line(i);
      if (l.state == kDeleted) continue;
      ShpPart part;
      part.id = l.id;
      part.points = l.points;
      part.box = l.extent;
      c.parts.push_back(std::move(part));
      // The index in c.parts is stored, with 0 kept to mean "no part". This counts on slot 0 not
      // belonging to a line, the same numbering from 1 that OrientRings uses.
      partOfLine[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(c.parts.size() - 1);
    }
    for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
      const GenPolygon& p = layer.Polygon(i);
      if (p.state == kDeleted) continue;
      ShpPolygon polygon;
      polygon.id = ++id;
      polygon.box = p.extent;
      for (std::int32_t line : p.lines) {
        // A line number outside the records is skipped here, and one of a deleted line finds 0
        // below, so a polygon can end up with fewer rings than it lists.
        if (line < 1 || line > layer.LineRecordCount()) continue;
        const std::int32_t part = partOfLine[static_cast<std::size_t>(line)];
        if (part != 0) polygon.rings.push_back(part);
      }
      // Region counts matter only when there are several rings and several regions. Otherwise
      // regionRings stays empty, which OrientRings reads as a single region holding all the rings.
      if (polygon.rings.size() > 1 && p.ringsPerRegion.size() > 1) {
        std::int32_t sum = 0;
        for (std::int32_t n : p.ringsPerRegion) sum += n;
        // Regions that no longer add up to the rings kept (a ring line lost) are not kept.
        if (sum == polygon.RingCount()) polygon.regionRings = p.ringsPerRegion;
      }
      c.polygons.push_back(std::move(polygon));
      objects.push_back(i);
    }
  }
}

}  // namespace

// Works in two passes over the live objects: the first gathers their values and the widest
// numbers, the second writes the records. The field widths must be fixed before the table is
// built, so the passes cannot be merged. objects[r], values[r] and table record r + 1 describe the
// same object throughout.
void Shp::FromUserLayer(const Gen& layer) {
  std::vector<int> objects;
  CopyGeometry(layer, contents_, objects);
  const int kind = layer.GeometryKind();
  SetGeometryKind(kind);
  // Only polygons have rings to orient; the vertices of polylines keep their order.
  if (kind == kKindPolygon) OrientRings();
  contents_.recordCount = static_cast<int>(objects.size());
  contents_.box = layer.Extent();

  // The values of every object.
  struct Values {
    // Values is filled by brace lists in the order of declaration, so moving a member would
    // silently shift the data. Points give three values and lines four; the rest keep their zeros.
    std::int32_t id = 0;
    std::uint32_t colour = 0;
    std::int32_t style = 0;
    double length = 0.0;  // lines: length; polygons: perimeter
    std::uint32_t boundaryColour = 0;
    std::int32_t boundaryStyle = 0;
    double area = 0.0;
  };
  std::vector<Values> values;
  int largestId = 0;
  int measureWidth = kMinMeasureWidth;
  int areaWidth = kMinMeasureWidth;
  for (int i : objects) {
    Values v;
    if (kind == kKindPoint) {
      const GenPoint& p = layer.Point(i);
      v = Values{p.id, p.colour, p.symbol};
    } else if (kind == kKindLine) {
      const GenLine& l = layer.Line(i);
      v = Values{l.id, l.colour, l.lineStyle, l.length};
      // The width grows with the longest value: a length of 123456789.4 needs 9 characters and
      // widens the column from 8 to 9.
      measureWidth = std::max(measureWidth, PrintedWidth(v.length));
    } else {
      const GenPolygon& p = layer.Polygon(i);
      v = Values{p.id, p.fillColour, p.fillCode, p.perimeter, p.boundaryColour, p.boundaryStyle, p.area};
      measureWidth = std::max(measureWidth, PrintedWidth(v.length));
      areaWidth = std::max(areaWidth, PrintedWidth(v.area));
    }
    largestId = std::max(largestId, static_cast<int>(v.id));
    values.push_back(v);
  }

  // The fields: UserID, the attribute columns, then styles and measures of the kind.
  const bool road = layer.UsesRoadColumns();
  // The order in which names are pushed here is the order in which the fields are made and the
  // values written below. All three sequences, with their road and kind conditions, must be
  // changed together.
  std::vector<std::string> columnNames;
  layer.GetAttributeFieldNames(columnNames);
  std::vector<int> widths;
  layer.GetColumnWidths(widths);
  std::vector<std::string> names = {"UserID"};
  names.insert(names.end(), columnNames.begin(), columnNames.end());
  const char* styleName = kind == kKindPoint ? "記号" : kind == kKindLine ? "線種" : "塗り";
  names.push_back("表示色");
  names.push_back(styleName);
  // The road layout gets no measure columns of its own, since its section length column among the
  // attributes carries the length.
  if (!road && kind == kKindLine) names.push_back("距離(m)");
  if (!road && kind == kKindPolygon) {
    for (const char* n : {"境界線色", "境界線", "面積(m2)", "周長(m)"}) names.push_back(n);
  }
  // The whole list is made distinct at once, so attribute columns are also checked against the
  // generated names. UserID comes first and keeps its name; an attribute column also called
  // "UserID" becomes "UserID_1".
  names = formats::shp::DistinctFieldNames(names);

  std::vector<DbaseField> fields;
  std::size_t at = 0;
  fields.push_back(DbaseField::Make(names[at++], 'N', std::max(kMinIdDigits, PrintedWidth(largestId)), 0));
  for (std::size_t c = 0; c < columnNames.size(); ++c) {
    const std::string& name = names[at++];
    if (road && c == static_cast<std::size_t>(kRoadLengthColumn)) {
      fields.push_back(DbaseField::Make(name, 'N', measureWidth, 0));
      continue;
    }
    // A column without a known width gets 1. The clamp turns a width of 0 into 1 and one of 300
    // into 254.
    const int width = c < widths.size() ? widths[c] : 1;
    fields.push_back(DbaseField::Make(name, 'C', std::clamp(width, 1, kMaxTextWidth), 0));
  }
  fields.push_back(DbaseField::Make(names[at++], 'N', kColourWidth, 0));
  fields.push_back(DbaseField::Make(names[at++], 'N', kStyleWidth, 0));
  if (!road && kind == kKindLine) fields.push_back(DbaseField::Make(names[at++], 'N', measureWidth, 0));
  if (!road && kind == kKindPolygon) {
    fields.push_back(DbaseField::Make(names[at++], 'N', kColourWidth, 0));
    fields.push_back(DbaseField::Make(names[at++], 'N', kBoundaryStyleWidth, 0));
    fields.push_back(DbaseField::Make(names[at++], 'N', areaWidth, 0));
    fields.push_back(DbaseField::Make(names[at++], 'N', measureWidth, 0));
  }

  table_ = Dbase{};
  const std::vector<int> noOldFields(fields.size(), -1);
  table_.RestructureFields(fields, noOldFields);
  table_.AppendBlankRecords(static_cast<int>(objects.size()));
  for (std::size_t r = 0; r < objects.size(); ++r) {
    // Table records count from 1 while objects and values count from 0.
    const int record = static_cast<int>(r) + 1;
    const Values& v = values[r];
    int f = 0;
    table_.SetDouble(record, f++, v.id);
    // f advances in the loop header, so the continue of the road column still moves on to the next
    // field.
    for (std::size_t c = 0; c < columnNames.size(); ++c, ++f) {
      if (road && c == static_cast<std::size_t>(kRoadLengthColumn)) {
        // A point has no length: its section length is written as 0.
        table_.SetDouble(record, f, kind == kKindPoint ? 0.0 : v.length);
        continue;
      }
      // The attribute is asked for by the source record number, not by r, as the two differ once a
      // record has been deleted. A missing value is written as empty text.
      const std::string text = layer.GetAttributeText(objects[r], static_cast<int>(c)).value_or("");
      const DbaseField* field = table_.GetField(f);
      const std::size_t room = field != nullptr ? static_cast<std::size_t>(field->length) : 0;
      // The field length counts bytes and a CP932 character may take two, so the text is cut by
      // bytes and not by characters.
      table_.SetText(record, f, platform::CutToCp932Bytes(text, room));
    }
    table_.SetDouble(record, f++, static_cast<double>(v.colour));
    table_.SetDouble(record, f++, v.style);
    if (!road && kind == kKindLine) table_.SetDouble(record, f++, v.length);
    if (!road && kind == kKindPolygon) {
      table_.SetDouble(record, f++, static_cast<double>(v.boundaryColour));
      table_.SetDouble(record, f++, v.boundaryStyle);
      // Area comes before perimeter here, matching the field order, although Values holds the
      // perimeter first.
      table_.SetDouble(record, f++, v.area);
      table_.SetDouble(record, f++, v.length);
    }
  }

  SetPathName(layer.PathName());
  SetDisplayName(layer.DisplayName());
  SetExtent(ObjectExtent());
  SetDatum(layer.Datum());
  SetCoordinateKind(layer.CoordinateKind());
  SetUnit(layer.Unit());
  SetPlaneZone(layer.PlaneZone());
}

// Shares the geometry steps of FromUserLayer but generates no fields: the records come from the
// layer's own table, picked by the live object numbers. With object 2 of 3 deleted, objects is 1,
// 3 and the subset must follow that order for each record to stay with its shape.
void Shp::FromShapefileBackedLayer(const GenEx& layer) {
  std::vector<int> objects;
  CopyGeometry(layer, contents_, objects);
  SetGeometryKind(layer.GeometryKind());
  if (layer.GeometryKind() == kKindPolygon) OrientRings();
  contents_.recordCount = static_cast<int>(objects.size());
  contents_.box = layer.Extent();
  table_ = Dbase{};
  table_.CopySubset(layer.Table(), objects);
  SetPathName(layer.PathName());
  SetDisplayName(layer.DisplayName());
  SetExtent(ObjectExtent());
  SetDatum(layer.Datum());
  SetCoordinateKind(layer.CoordinateKind());
  SetUnit(layer.Unit());
  SetPlaneZone(layer.PlaneZone());
  SetUtmZone(layer.UtmZone());
}

// First marks every ring the live polygons use as outer or hole, then reverses those that run the
// wrong way. A shapefile wants outer rings clockwise and holes counter-clockwise. CopyGeometry
// must have filled the parts and polygons before this runs.
void Shp::OrientRings() {
  std::vector<int> marks(contents_.parts.size(), kRingUnmarked);
  for (std::size_t i = 1; i < contents_.polygons.size(); ++i) {
    const ShpPolygon& polygon = contents_.polygons[i];
    if (polygon.state == kDeleted) continue;
    std::vector<std::int32_t> perRegion = polygon.regionRings;
    if (perRegion.empty()) perRegion.push_back(polygon.RingCount());
    std::size_t k = 0;
    for (std::int32_t n : perRegion) {
      // k runs through all rings of the polygon while j restarts with each region, so the first
      // ring of a region is its outer one. Region counts 2, 1 over rings 5, 6, 7 mark 5 outer, 6
      // hole and 7 outer. The test on k stops counts that exceed the rings present.
      for (std::int32_t j = 0; j < n && k < polygon.rings.size(); ++j, ++k) {
        const std::int32_t ring = polygon.rings[k];
        if (ring < 1 || static_cast<std::size_t>(ring) >= marks.size()) continue;
        int& mark = marks[static_cast<std::size_t>(ring)];
        // A ring named twice is reported with its earlier mark, and the later mark then replaces
        // it.
        if (mark != kRingUnmarked) ShowWarning("cleanPol id=%d, vId=%d\n", ring, mark);
        mark = j == 0 ? kRingOuter : kRingHole;
      }
    }
  }
  for (std::size_t r = 1; r < contents_.parts.size(); ++r) {
    ShpPart& part = contents_.parts[r];
    if (part.state == kDeleted) continue;
    if (marks[r] == kRingUnmarked) {
      // A ring that no live polygon uses has no known role, so it is reported and its direction
      // left alone.
      ShowWarning("cleanPol id=%d\n", static_cast<int>(r));
      continue;
    }
    const bool counterClockwise = IsCounterClockwiseRing(part.points.data(), part.PointCount());
    // The two sides are equal in exactly the wrong cases: an outer ring running counter-clockwise,
    // or a hole running clockwise.
    if ((marks[r] == kRingOuter) == counterClockwise) std::reverse(part.points.begin(), part.points.end());
  }
}

// Converts through a temporary user layer, then saves that. Progress is reported for the
// conversion only. If the copy fails or runs out of memory, its code is returned before path is
// used at all.
ResultCode Shp::ExportGenerate(const std::string& path,
                               const std::function<bool(int done, int total)>& progress) {
  Gen layer;
  try {
    if (const ResultCode rc = layer.CopyFromShapefile(*this, progress); rc != kResultSuccess) return rc;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  return layer.Save(path);
}
