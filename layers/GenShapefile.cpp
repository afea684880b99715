// A user layer filled from a shapefile layer, and written as one.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/PathUtil.h"
#include "layers/shp/Shp.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

// Fills the layer from a Shp in stages, and writes it back through a temporary Shp.
// CopyFromShapefile has CopyShapefileGeometry append the points, lines or polygons, then builds a
// joined table from the dBase records, and takes over the path and coordinate settings once both
// have succeeded. For polygons, the rings are appended as lines before the polygons that refer to
// them, and label points come last. The Shp arrays are read from index 1.
ResultCode Gen::CopyShapefileGeometry(const Shp& shp, const ShapefileProgress& progress,
                                      std::vector<int>& recordIds) {
  const ShpContents& c = shp.Contents();
  const int kind = shp.GeometryKind();
  SetGeometryKind(kind);
  recordIds.clear();
  if (kind == kKindPoint) {
    if (!ReservePoints(static_cast<int>(c.points.size()))) return kResultReported;
    for (std::size_t i = 1; i < c.points.size(); ++i) {
      const ShpPoint& s = c.points[i];
      if (s.state == kStateDeleted) continue;
      GenPoint p;
      p.id = s.id;
      p.x = s.x;
      p.y = s.y;
      if (AppendPoint(p) == 0) return kResultReported;
      recordIds.push_back(s.id);
    }
    return kResultSuccess;
  }
  if (kind == kKindLine) {
    if (!ReserveLines(static_cast<int>(c.parts.size()))) return kResultReported;
    for (std::size_t i = 1; i < c.parts.size(); ++i) {
      const ShpPart& s = c.parts[i];
      if (s.state == kStateDeleted || s.points.empty()) continue;
      GenLine l;
      l.id = s.id;
      l.extent = s.box;
      l.points = s.points;
      if (AppendLine(std::move(l)) == 0) return kResultReported;
      recordIds.push_back(s.id);
    }
    return kResultSuccess;
  }
  // Any other kind appends nothing yet counts as success, so CopyFromShapefile still goes on to
  // fill the table.
  if (kind != kKindPolygon) return kResultSuccess;

  if (!ReservePolygons(static_cast<int>(c.polygons.size())) || !ReserveLines(static_cast<int>(c.parts.size()))) {
    return kResultReported;
  }
  // The rings become lines numbered from 1 in array order; the polygons name them so.
  std::vector<std::int32_t> lineOfPart(c.parts.size(), 0);
  // Deleted parts shift the numbering, so lineOfPart maps part to line. With parts 1 to 3 and part
  // 2 deleted, it becomes {0, 1, 0, 2}, and a polygon with rings {1, 3} gets lines {1, 2}.
  for (std::size_t i = 1; i < c.parts.size(); ++i) {
    const ShpPart& s = c.parts[i];
    if (s.state == kStateDeleted) continue;
    GenLine l;
    l.id = s.id;
    l.extent = s.box;
    l.points = s.points;
    const int line = AppendLine(std::move(l));
    if (line == 0) return kResultReported;
    lineOfPart[i] = line;
  }
  for (std::size_t i = 1; i < c.polygons.size(); ++i) {
    const ShpPolygon& s = c.polygons[i];
    if (s.state == kStateDeleted || s.rings.empty()) continue;
    GenPolygon p;
    p.id = s.id;
    p.extent = s.box;
    for (std::int32_t ring : s.rings) {
      // A ring number outside the array, or one whose part was deleted, gives 0 and is dropped.
      const std::int32_t line = ring >= 1 && static_cast<std::size_t>(ring) < lineOfPart.size()
                                    ? lineOfPart[static_cast<std::size_t>(ring)]
                                    : 0;
      if (line != 0) p.lines.push_back(line);
    }
    if (p.lines.empty()) continue;
    // The region counts fit only if no ring was dropped. When RingCount() is 3 but 2 lines were
    // kept, the counts are cleared, which makes the step after the append call MakeRegion.
    if (p.lines.size() > 1 && s.regionRings.size() > 0 &&
        static_cast<std::size_t>(s.RingCount()) == p.lines.size()) {
      p.ringsPerRegion = s.regionRings;
    } else if (p.lines.size() > 1) {
      p.ringsPerRegion.clear();
    } else {
      p.ringsPerRegion = {1};
    }
    const int index = AppendPolygon(std::move(p));
    if (index == 0) return kResultReported;
    // Rings that lost their region order (a ring that did not read) are ordered again.
    if (Polygon(index).lines.size() > 1 && Polygon(index).ringsPerRegion.empty()) MakeRegion(index);
    recordIds.push_back(s.id);
  }
  const int total = PolygonRecordCount();
  for (int i = 1; i <= total; ++i) {
    // A false answer stops the work; the polygons already appended stay in the layer.
    if (progress && !progress(i - 1, total)) return kResultReported;
    MakePolygonLabelPoint(i);
  }
  if (progress && !progress(total, total)) return kResultReported;
  return kResultSuccess;
}

ResultCode Gen::CopyFromShapefile(const Shp& shp, const ShapefileProgress& progress) {
  std::vector<int> recordIds;
  try {
    if (ResultCode rc = CopyShapefileGeometry(shp, progress, recordIds); rc != kResultSuccess) return rc;
    // The table joined by id: one row per object, so that the parts of one record share
    // their row's cells.
    UnjoinCsv();
    JoinedCsvTable& table = JoinedCsv();
    std::vector<std::string>& header = table.Header();
    // The id gets a header name but no entry in row->fields, so header name p belongs to fields[p
    // - 1].
    header = {"UserID"};
    shp.Table().GetFieldNames(header);
    table.SetHasHeaderLine(true);
    const std::vector<int> ids = shp.CollectRecordIds();
    table.ReserveRows(ids.size());
    const int fields = shp.Table().FieldCount();
    for (int id : ids) {
      auto row = std::make_unique<JoinedCsvRow>();
      row->id = id;
      row->fields.reserve(static_cast<std::size_t>(fields));
      // A value that cannot be had becomes an empty string, which keeps later fields in their
      // columns.
      for (int f = 0; f < fields; ++f) row->fields.push_back(shp.Table().GetText(id, f).value_or(""));
      table.AppendRow(std::move(row));
    }
    SortCsvRows();
  } catch (const std::bad_alloc&) {
    // Memory may run out in the geometry or in the table; what was appended until then remains.
    ShowFileError(kResultNoMemory, shp.PathName());
    return kResultReported;
  }
  SetPathName(shp.PathName());
  SetJoinedTablePath(ReplaceExtension(shp.PathName(), ".dbf"));
  SetExtent(shp.Extent());
  SetDatum(shp.Datum());
  SetCoordinateKind(shp.CoordinateKind());
  SetUnit(shp.Unit());
  SetPlaneZone(shp.PlaneZone());
  SetUtmZone(shp.UtmZone());
  return kResultSuccess;
}

ResultCode Gen::ExportShapefile(const std::string& path, bool plane) {
  Shp shp;
  try {
    shp.FromUserLayer(*this);
  } catch (const std::bad_alloc&) {
    // No message is shown here, unlike in CopyFromShapefile, so the result differs too.
    return kResultNoMemory;
  }
  // This comes before the plane step, which starts from geographic coordinates.
  if (CoordinateKind() == kCoordWebMercator) shp.WebMercatorToGeographic();
  if (plane) {
    shp.SetDatum(kDatumJgd2011);
    shp.SetCoordinateKind(kCoordGeographic);
    shp.SetUnit(kUnitDegree);
    if (!shp.GeographicToPlane()) return kResultReported;
  }
  return shp.Save(path);
}
