/*
 * Turns GPX waypoints, routes and tracks, or the fixes of a GPS log, into the objects of a layer.
 * Both build functions set the geometry kind and an empty record 0 first, then append each object
 * together with its record, and calculate the extent last. Objects and records are matched by
 * position alone, so one must not be added without the other. Rows are matched to source items by
 * a running count that also moves past items making no object.
 */
#include "layers/gpx/GpxLayerBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/PointArray.h"
#include "formats/gpx/GpxTime.h"
#include "layers/GENATR.h"

namespace formats::gpx {
namespace {

// -1 means the item has no colour of its own; 0 is a colour and is kept.
std::uint32_t ColourOr(int own, int fallback) {
  return static_cast<std::uint32_t>(own == -1 ? fallback : own);
}

// Longitudes pass up to 360 either way, so 190 is accepted as well as -170; NaN and infinities
// fail.
bool Usable(double lon, double lat) {
  return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lon) <= 360.0 &&
         std::fabs(lat) <= 90.0;
}

// The usable vertices of the points [first, last) of a path (all of them by default).
template <typename Path>
std::vector<FPOINT> PathVertices(const Path& path, std::size_t first = 0, std::size_t last = SIZE_MAX) {
  last = std::min(last, path.points.size());
  std::vector<FPOINT> v;
  // Also keeps the unsigned last - first below from wrapping to a huge reserve.
  if (first >= last) return v;
  v.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    const auto& p = path.points[i];
    if (Usable(p.lon, p.lat)) v.push_back({p.lon, p.lat});
  }
  return v;
}

// Appends objects with ids counted from 1. The methods return false only when the layer refuses an
// object; geometry that is skipped returns true, so one bad item does not end the import. The
// arguments are held by reference and must outlive the builder.
class Builder {
 public:
  Builder(Gen& layer, const GpxLayerOptions& options, const AttributeMapping& mapping,
          const std::vector<SourceRow>& rows)
      : layer_(layer), options_(options), mapping_(mapping), rows_(rows) {}

  GENATR Record(std::size_t row) const {
    GENATR record;
    // A missing row gives an empty record, which is still appended to keep the records in step.
    if (row < rows_.size()) Gen::AssignMappedFields(mapping_, record, rows_[row]);
    return record;
  }

  bool Point(double lon, double lat, int ownColour, std::size_t row) {
    if (!Usable(lon, lat)) return true;
    GenPoint p;
    // Counted after the test, so ids have no gaps: if the second of three points is unusable, the
    // ids are 1 and 2 while the rows used are 0 and 2.
    p.id = ++id_;
    p.x = lon;
    p.y = lat;
    p.symbol = options_.style3;
    p.colour = ColourOr(ownColour, options_.style1);
    if (layer_.AppendPoint(p) == 0) return false;
    layer_.Attributes().push_back(Record(row));
    return true;
  }

  // One line per segment of the path (a track's trkseg; a route is one), each with the
  // path's row: joining the segments would draw a line across every gap in the recording.
  template <typename Path>
  bool Line(const Path& path, std::size_t row) {
    // Each start closes the run before it, and the last run is open-ended. With 8 points and
    // starts 0 and 5 the runs are [0, 0), [0, 5) and [5, 8); the empty one makes no line.
    std::size_t first = 0;
    for (const std::size_t start : path.segmentStarts) {
      if (!Segment(path, PathVertices(path, first, start), row)) return false;
      first = start;
    }
    return Segment(path, PathVertices(path, first), row);
  }

  template <typename Path>
  bool Segment(const Path& path, std::vector<FPOINT> v, std::size_t row) {
    // Unusable vertices are already gone here, so a segment of three points with two bad ones is
    // dropped too.
    if (v.size() < 2 || (v.size() == 2 && v[0] == v[1])) return true;
    GenLine line;
    line.id = ++id_;
    line.points = std::move(v);
    // Taken from line.points, because v has been moved from.
    CalcBounds(line.points.data(), line.VertexCount(), line.extent);
    line.colour = ColourOr(path.colour, options_.style1);
    line.lineStyle = path.width == -1 ? options_.style3 : path.width;
    if (layer_.AppendLine(std::move(line)) == 0) return false;
    layer_.Attributes().push_back(Record(row));
    return true;
  }

  template <typename Path>
  bool Polygon(const Path& path, std::size_t row) {
    // The whole path becomes one ring, whatever its segments.
    std::vector<FPOINT> v = PathVertices(path);
    // A repeated first point is taken off so that closing the ring below adds it exactly once: A B
    // C and A B C A both end as A B C A.
    if (!v.empty() && v.front() == v.back()) v.pop_back();
    // Counted on a sorted copy, since std::unique drops only neighbouring duplicates and v must
    // keep the ring's order. A B A B leaves two and makes no polygon.
    std::vector<FPOINT> distinct = v;
    std::sort(distinct.begin(), distinct.end(), [](const FPOINT& a, const FPOINT& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < 3) return true;
    v.push_back(v.front());  // rings are stored closed
    GenLine ring;
    ring.points = std::move(v);
    CalcBounds(ring.points.data(), ring.VertexCount(), ring.extent);
    GenPolygon polygon;
    polygon.id = ++id_;
    polygon.extent = ring.extent;
    polygon.fillColour = static_cast<std::uint32_t>(options_.style1);
    polygon.boundaryColour = static_cast<std::uint32_t>(options_.style2);
    polygon.fillCode = options_.style3;
    polygon.boundaryStyle = options_.style4;
    // The ring goes in first because the polygon refers to it by its line index; its extent was
    // copied above, before the move.
    const int lineIndex = layer_.AppendLine(std::move(ring));
    if (lineIndex == 0) return false;
    polygon.lines.push_back(lineIndex);
    const int index = layer_.AppendPolygon(std::move(polygon));
    if (index == 0) return false;
    // Inside the ring: the centre of the box lies outside a U-shaped track.
    layer_.MakePolygonLabelPoint(index);
    // One record for the polygon; its ring line gets none.
    layer_.Attributes().push_back(Record(row));
    return true;
  }

 private:
  Gen& layer_;
  const GpxLayerOptions& options_;
  const AttributeMapping& mapping_;
  const std::vector<SourceRow>& rows_;
  int id_ = 0;
};

}  // namespace

// An unknown product gives 0, which BuildGpxLayer turns into kResultNoData before it touches the
// layer.
int ProductGeometryKind(int product) {
  switch (product) {
    case kGpxWaypointsToPoints:
    case kGpxRoutePointsToPoints:
    case kGpxTrackPointsToPoints: return kKindPoint;
    case kGpxRoutesToLines:
    case kGpxTracksToLines: return kKindLine;
    case kGpxRoutesToPolygons:
    case kGpxTracksToPolygons: return kKindPolygon;
    default: return 0;
  }
}

ResultCode BuildGpxLayer(Gen& layer, const GpxLayerOptions& options, const GpxHandler& handler,
                         const AttributeMapping& mapping, const std::vector<SourceRow>& rows) {
  const int kind = ProductGeometryKind(options.kind);
  if (kind == 0) return kResultNoData;
  layer.SetGeometryKind(kind);
  layer.Attributes().assign(1, GENATR());
  Builder build(layer, options, mapping, rows);
  std::size_t row = 0;
  bool ok = true;
  switch (options.kind) {
    case kGpxWaypointsToPoints:
      for (const GpxWaypoint& w : handler.Waypoints())
        ok = ok && build.Point(w.lon, w.lat, w.colour, row++);
      break;
    case kGpxRoutePointsToPoints:
      // The row runs on across routes: after a route of three points, the next route starts at row
      // 3.
      for (const GpxRoute& r : handler.Routes())
        for (const GpxWaypoint& w : r.points) ok = ok && build.Point(w.lon, w.lat, r.colour, row++);
      break;
    case kGpxTrackPointsToPoints:
      for (const GpxTrack& t : handler.Tracks())
        for (const GpxTrackPoint& p : t.points)
          ok = ok && build.Point(p.lon, p.lat, t.colour, row++);
      break;
    case kGpxRoutesToLines:
      for (const GpxRoute& r : handler.Routes()) ok = ok && build.Line(r, row++);
      break;
    case kGpxTracksToLines:
      // One row per track, so a track drawn as three lines fills three records from the same row.
      for (const GpxTrack& t : handler.Tracks()) ok = ok && build.Line(t, row++);
      break;
    case kGpxRoutesToPolygons:
      for (const GpxRoute& r : handler.Routes()) ok = ok && build.Polygon(r, row++);
      break;
    case kGpxTracksToPolygons:
      for (const GpxTrack& t : handler.Tracks()) ok = ok && build.Polygon(t, row++);
      break;
    default: break;
  }
  // Tested before the count, as a failed build may already hold some objects.
  if (!ok) return kResultNoMemory;
  if (layer.ObjectRecordCount() == 0) return kResultNoData;
  layer.CalcExtent();
  return kResultSuccess;
}

std::vector<SourceRow> MakeGpsLogRows(const std::vector<GpsLogPoint>& fixes, int kind) {
  std::vector<SourceRow> rows;
  if (kind == kGpsLogPoints) {
    for (const GpsLogPoint& f : fixes) {
      char altitude[64];
      // 12.34 gives "12.3m" and an altitude that is not finite "0.0m"; snprintf cuts off what
      // exceeds the buffer.
      std::snprintf(altitude, sizeof altitude, "%.1fm",
                    std::isfinite(f.altitude) ? f.altitude : 0.0);
      rows.push_back({FormatJapanDate(f.time), FormatJapanTimeOfDay(f.time), FormatGpxUtc(f.time),
                      altitude});
    }
  } else if (kind == kGpsLogLine && fixes.size() >= 2) {
    const TimeValue t = fixes.front().time;
    rows.push_back({FormatJapanDate(t), FormatJapanTimeOfDay(t), FormatGpxUtc(t),
                    std::to_string(fixes.size())});
  }
  return rows;
}

// The names stand in the order of the fields MakeGpsLogRows puts in a row, so the two must change
// together.
std::vector<std::string> GpsLogColumnNames(int kind) {
  if (kind == kGpsLogPoints) return {"日付", "時刻", "time", "ele"};
  if (kind == kGpsLogLine) return {"日付", "時刻", "time", "number"};
  return {};
}

ResultCode BuildGpsLogLayer(Gen& layer, const std::vector<GpsLogPoint>& fixes, int kind,
                            const AttributeMapping& mapping, const std::vector<SourceRow>& rows,
                            std::uint32_t colour, int symbolOrStyle) {
  if (kind != kGpsLogPoints && kind != kGpsLogLine) return kResultNoData;
  layer.SetGeometryKind(kind == kGpsLogPoints ? kKindPoint : kKindLine);
  layer.Attributes().assign(1, GENATR());
  if (kind == kGpsLogPoints) {
    std::size_t row = 0;
    int id = 0;
    for (const GpsLogPoint& f : fixes) {
      // Taken before the test, so a skipped fix uses up its row and later fixes keep their own.
      const std::size_t thisRow = row++;
      if (!Usable(f.lon, f.lat)) continue;
      GenPoint p;
      p.id = ++id;
      p.x = f.lon;
      p.y = f.lat;
      p.colour = colour;
      p.symbol = symbolOrStyle;
      if (layer.AppendPoint(p) == 0) return kResultNoMemory;
      GENATR record;
      if (thisRow < rows.size()) Gen::AssignMappedFields(mapping, record, rows[thisRow]);
      layer.Attributes().push_back(std::move(record));
    }
  } else {
    GenLine line;
    line.id = 1;
    for (const GpsLogPoint& f : fixes)
      if (Usable(f.lon, f.lat)) line.points.push_back({f.lon, f.lat});
    // Counted after unusable fixes are dropped, so a log of many fixes can still end here.
    if (line.points.size() < 2) return kResultNoData;
    CalcBounds(line.points.data(), line.VertexCount(), line.extent);
    line.colour = colour;
    line.lineStyle = symbolOrStyle;
    if (layer.AppendLine(std::move(line)) == 0) return kResultNoMemory;
    GENATR record;
    if (!rows.empty()) Gen::AssignMappedFields(mapping, record, rows.front());
    layer.Attributes().push_back(std::move(record));
  }
  // Reached empty only for points, when no fix was usable; the line branch has returned by then.
  if (layer.ObjectRecordCount() == 0) return kResultNoData;
  layer.CalcExtent();
  return kResultSuccess;
}

}  // namespace formats::gpx
