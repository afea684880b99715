/*
 * Builds a GPX 1.1 document in one string. The constructor writes the header and opens gpx, the
 * Write methods append waypoints, routes or tracks, and Close ends the document and hands the
 * string over, so it must come last and only once. Attribute texts are found through the item
 * numbers in the options; numbers and times are checked or converted and free texts escaped, and
 * an item that ends up empty is left out. WriteLayer runs the whole sequence for one export kind.
 */
#include "formats/gpx/GpxWriter.h"

#include <cmath>
#include <cstdio>

#include "common/FileUtil.h"
#include "common/TextHelpers.h"
#include "formats/gpx/GpxTime.h"

namespace formats::gpx {
namespace {

// Attribute texts are looked at only up to this many bytes when tested as numbers or times.
constexpr std::size_t kItemTestBytes = 99;

// Cuts to the limit first and then trims, so blanks exposed by the cut go as well. The result
// points into the caller's text and must not outlive it.
std::string_view TrimItem(std::string_view text) {
  text = text.substr(0, kItemTestBytes);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Corrects by a single turn: 190 becomes -170, while 180 and -180 stay as they are.
double FoldLongitude(double lon) {
  if (lon > 180.0) return lon - 360.0;
  if (lon < -180.0) return lon + 360.0;
  return lon;
}

double FoldLatitude(double lat) {
  if (lat > 90.0) return lat - 180.0;
  if (lat < -90.0) return lat + 180.0;
  return lat;
}

}  // namespace

std::string GpxEscape(std::string_view text) { return XmlEscape(text); }

// Returns the trimmed text itself, without converting it, so its digits are kept: " -12.5 " gives
// "-12.5". Texts such as "+5" or "1e3" give an empty text, and the element is then omitted.
std::string GpxNumberText(std::string_view text) {
  const std::string_view t = TrimItem(text);
  std::string_view body = t;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  if (body.empty()) return {};
  for (const char c : body)
    if ((c < '0' || c > '9') && c != '.') return {};
  return std::string(t);
}

// Stricter than GpxNumberText: digits only, so "-3" and "1.5" are left out.
std::string GpxIntegerText(std::string_view text) {
  const std::string_view t = TrimItem(text);
  if (t.empty()) return {};
  for (const char c : t)
    if (c < '0' || c > '9') return {};
  return std::string(t);
}

// A full time is converted to UTC, whatever zone it carried. Text that is neither a time nor a
// date gives an empty result.
std::string GpxTimeText(std::string_view text) {
  const std::string_view t = TrimItem(text);
  if (const auto instant = ParseGpxTime(t)) return FormatGpxUtc(*instant);
  // A date alone stands for that day, written with its own digits.
  const int ymd = DateTextToYmd(t);
  // Splits the number by decimal places: 20240305 gives year 2024, month 3 and day 5.
  const int year = ymd / 10000, month = ymd / 100 % 100, day = ymd % 100;
  char probe[32];
  std::snprintf(probe, sizeof probe, "%04d-%02d-%02dT00:00:00Z", year, month, day);
  // The parser doubles as the calendar check, so month 13 or 30 February is refused. Midnight is
  // written with Z unshifted; converting it from Japan time would put it on the day before.
  if (year < 1 || year > 9999 || !ParseGpxTime(probe)) return {};
  return probe;
}

GpxWriter::GpxWriter(std::string trackName, const GpxLayerOptions* options)
    : trackName_(std::move(trackName)) {
  // Without options the defaults stay, in which the item sources are -1, so no attribute elements
  // are written.
  if (options) options_ = *options;
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<gpx version=\"1.1\" creator=\"";
  out_ += GpxEscape(kGpxCreator);
  out_ +=
      "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
}

// Returns a reference, so "no source" needs a lasting empty string to refer to. Element then
// writes nothing for it.
const std::string& GpxWriter::Item(const std::array<std::string, kAttributeItemCount>& items,
                                   int source) const {
  static const std::string kNone;
  if (source < 0 || source >= kAttributeItemCount) return kNone;
  return items[static_cast<std::size_t>(source)];
}

// Writes text as it stands, so free text must be escaped by the caller. Skipping empty text is
// what makes unmapped and refused items disappear from the file.
void GpxWriter::Element(int indent, const char* name, const std::string& text) {
  if (text.empty()) return;
  out_.append(static_cast<std::size_t>(indent), ' ');
  out_ += '<';
  out_ += name;
  out_ += '>';
  out_ += text;
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

// With empty true the tag closes itself and the caller must not write an end tag. With it false
// the caller has to write one after the children.
void GpxWriter::PointStart(int indent, const char* name, double lon, double lat, bool fold,
                           bool empty) {
  if (fold) {
    lon = FoldLongitude(lon);
    lat = FoldLatitude(lat);
  }
  // Nine decimals keep a point within a millimetre of what the layer holds.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "<%s lat=\"%.9f\" lon=\"%.9f\"%s>\n", name, lat, lon,
                empty ? "/" : "");
  out_.append(static_cast<std::size_t>(indent), ' ');
  out_ += buffer;
}

// The elements come in the order the GPX 1.1 schema prescribes, with ele and time before name and
// the type last, so a new item has to go in at its schema place.
void GpxWriter::PointChildren(const GpxPointObject& point, int indent, bool trackPoint) {
  Element(indent, "ele", GpxNumberText(Item(point.items, options_.ele)));
  Element(indent, "time", GpxTimeText(Item(point.items, options_.time)));
  if (trackPoint) {
    // speed is no child of trkpt in GPX 1.1 (only in 1.0), so it goes into the point's
    // extensions in a namespace of our own; readers that look for speed by its local name,
    // ours included, still find it there.
    const std::string speed = GpxNumberText(Item(point.items, options_.speed));
    if (!speed.empty()) {
      out_.append(static_cast<std::size_t>(indent), ' ');
      out_ += "<extensions><speed xmlns=\"";
      out_ += kGpxSpeedNamespace;
      out_ += "\">" + speed + "</speed></extensions>\n";
    }
    return;
  }
  // Free texts may hold markup characters and are escaped. The numbers and times above consist
  // only of digits and a few signs that need none.
  Element(indent, "name", GpxEscape(Item(point.items, options_.name)));
  Element(indent, "cmt", GpxEscape(Item(point.items, options_.cmt)));
  Element(indent, "desc", GpxEscape(Item(point.items, options_.desc)));
  Element(indent, "sym", GpxEscape(Item(point.items, options_.sym)));
  Element(indent, "type", GpxEscape(Item(point.items, options_.type)));
}

void GpxWriter::WriteWaypoints(std::span<const GpxPointObject> points) {
  for (const GpxPointObject& p : points) {
    // NaN or infinity would be printed as a word in place of a coordinate, so such a point is
    // passed over and the others are kept.
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat)) continue;
    PointStart(1, "wpt", p.lon, p.lat, true, false);
    PointChildren(p, 2, false);
    out_ += " </wpt>\n";
  }
}

// Joins the points, in the order given, into one route named after trackName_. The name and number
// must stand before the first rtept.
void GpxWriter::WriteRouteFromPoints(std::span<const GpxPointObject> points) {
  out_ += " <rte>\n";
  Element(2, "name", GpxEscape(trackName_));
  Element(2, "number", "1");
  for (const GpxPointObject& p : points) {
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat)) continue;
    PointStart(2, "rtept", p.lon, p.lat, true, false);
    PointChildren(p, 3, false);
    out_ += "  </rtept>\n";
  }
  out_ += " </rte>\n";
}

// The points form one track with a single segment, so a skipped point leaves no break in it.
void GpxWriter::WriteTrackFromPoints(std::span<const GpxPointObject> points) {
  out_ += " <trk>\n";
  Element(2, "name", GpxEscape(trackName_));
  Element(2, "number", "1");
  out_ += "  <trkseg>\n";
  for (const GpxPointObject& p : points) {
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat)) continue;
    PointStart(3, "trkpt", p.lon, p.lat, true, false);
    PointChildren(p, 4, true);
    out_ += "   </trkpt>\n";
  }
  out_ += "  </trkseg>\n </trk>\n";
}

// Shared by routes and tracks, whose items have the same order in the schema. It must run before
// the points are written.
void GpxWriter::PathItems(const GpxLineObject& line) {
  Element(2, "name", GpxEscape(Item(line.items, options_.name)));
  Element(2, "cmt", GpxEscape(Item(line.items, options_.cmt)));
  Element(2, "desc", GpxEscape(Item(line.items, options_.desc)));
  Element(2, "number", GpxIntegerText(Item(line.items, options_.number)));
  Element(2, "type", GpxEscape(Item(line.items, options_.type)));
}

// Vertices carry no attributes, so each point is a self-closing tag. x is taken as the longitude
// and y as the latitude.
void GpxWriter::WriteRoutesFromLines(std::span<const GpxLineObject> lines) {
  for (const GpxLineObject& line : lines) {
    out_ += " <rte>\n";
    PathItems(line);
    for (const FPOINT& v : line.vertices)
      if (std::isfinite(v.x) && std::isfinite(v.y)) PointStart(2, "rtept", v.x, v.y, true, true);
    out_ += " </rte>\n";
  }
}

void GpxWriter::WriteTracksFromLines(std::span<const GpxLineObject> lines) {
  for (const GpxLineObject& line : lines) {
    out_ += " <trk>\n";
    PathItems(line);
    out_ += "  <trkseg>\n";
    for (const FPOINT& v : line.vertices)
      if (std::isfinite(v.x) && std::isfinite(v.y)) PointStart(3, "trkpt", v.x, v.y, true, true);
    out_ += "  </trkseg>\n </trk>\n";
  }
}

// Writes a GPS log without using the options: elevation and time come from the log point itself,
// not from attribute items.
void GpxWriter::WriteTrackLog(std::span<const GpsLogPoint> points) {
  out_ += " <trk>\n";
  Element(2, "name", GpxEscape(trackName_));
  out_ += "  <trkseg>\n";
  for (const GpsLogPoint& p : points) {
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat)) continue;
    // Unlike the layer exports, the log's coordinates are written without folding.
    PointStart(3, "trkpt", p.lon, p.lat, false, false);
    char ele[64];
    // An altitude that is not finite is written as 0.0, so the ele element is present for each
    // point written.
    std::snprintf(ele, sizeof ele, "%.1f", std::isfinite(p.altitude) ? p.altitude : 0.0);
    Element(4, "ele", ele);
    Element(4, "time", FormatGpxUtc(p.time));
    out_ += "   </trkpt>\n";
  }
  out_ += "  </trkseg>\n </trk>\n";
}

// Moves the document out, so the writer must not be used afterwards.
std::string GpxWriter::Close() {
  out_ += "</gpx>\n";
  return std::move(out_);
}

std::string WriteLayer(const GpxLayerOptions& options, const std::string& trackName,
                       std::span<const GpxPointObject> points,
                       std::span<const GpxLineObject> lines) {
  GpxWriter writer(trackName, &options);
  // A layer with neither points nor lines counts as a point layer, and one holding both is never
  // written as lines. A kind that does not fit the layer, or is no export kind, yields a document
  // with only the gpx element.
  const bool pointLayer = !points.empty() || lines.empty();
  switch (options.kind) {
    case kGpxWriteWaypoints:
      if (pointLayer) writer.WriteWaypoints(points);
      break;
    case kGpxWriteRouteFromPoints:
      if (pointLayer) writer.WriteRouteFromPoints(points);
      break;
    case kGpxWriteTrackFromPoints:
      if (pointLayer) writer.WriteTrackFromPoints(points);
      break;
    case kGpxWriteRoutesFromLines:
      if (points.empty()) writer.WriteRoutesFromLines(lines);
      break;
    case kGpxWriteTracksFromLines:
      if (points.empty()) writer.WriteTracksFromLines(lines);
      break;
    default:
      break;
  }
  return writer.Close();
}

ResultCode WriteGpxFile(const std::string& path, const std::string& text) {
  return WriteFileReplacing(std::filesystem::path(path), std::string_view(text));
}

}  // namespace formats::gpx
