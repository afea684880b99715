/*
 * Turns a stream of GeoJSON features into coordinate lists and property rows. Read hands the text
 * to the streaming parser, which passes the elements of "features" one at a time to ReadFeature;
 * that builds the geometry, tests it, and only then stores the object and its row. An object and
 * its row share one index within their kind, so each push to a list must be paired with one AddRow
 * call. A coordinate that is not finite is thrown as an exception from the innermost helper up to
 * Read, which ends the parse.
 */
#include "formats/geojson/GeoJsonReader.h"

#include <cmath>
#include <algorithm>
#include <new>
#include <string_view>

#include "common/DegreeRange.h"
#include "common/Json.h"
#include "common/TextHelpers.h"

namespace formats::geojson {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Fewer vertices than this make no ring of a polygon.
constexpr std::size_t kMinRingVertices = 3;

// The whole file is refused for one coordinate that is no finite number (1e999 reads as
// NaN): it would give its layer an extent no view can show.
struct NonFiniteCoordinate {};

// False means that the node is no position, and out is then unchanged. An element of another kind
// reads as 0, so ["a", 5] gives (0, 5).
bool ReadPosition(const JsonNode& node, FPOINT& out) {
  if (node.kind != kJsonArray || node.Items().size() < 2) return false;
  out.x = node.Items()[0].kind == kJsonNumber ? node.Items()[0].number : 0.0;
  out.y = node.Items()[1].kind == kJsonNumber ? node.Items()[1].number : 0.0;
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) throw NonFiniteCoordinate{};
  return true;
}

// Elements that are no positions are skipped and do not end the list: [[1,2],[3],[5,6]] gives two
// vertices. Callers must therefore test the size of the result.
std::vector<FPOINT> ReadPositions(const JsonNode& node) {
  std::vector<FPOINT> out;
  if (node.kind != kJsonArray) return out;
  out.reserve(node.Items().size());
  FPOINT p{};
  for (const JsonNode& item : node.Items()) {
    if (ReadPosition(item, p)) out.push_back(p);
  }
  return out;
}

// The rings of one polygon's coordinates; empty when its outer ring makes none.
std::vector<Ring> ReadRings(const JsonNode& node) {
  std::vector<Ring> rings;
  if (node.kind != kJsonArray) return rings;
  for (const JsonNode& ring : node.Items()) {
    Ring vertices = ReadPositions(ring);
    if (vertices.size() < kMinRingVertices) {
      // Only the first ring can meet an empty list here, because it is either stored or ends the
      // function. A later short ring is a hole and drops alone.
      if (rings.empty()) return rings;  // no outer ring: the holes go with it
      continue;
    }
    rings.push_back(std::move(vertices));
  }
  return rings;
}

// Only a line of exactly two vertices is tested for equal ends; three equal vertices still make a
// line.
bool IsDroppedLine(const std::vector<FPOINT>& line) {
  return line.size() < 2 || (line.size() == 2 && line[0].x == line[1].x && line[0].y == line[1].y);
}

// The first call for a table fixes its keys for good. If that feature's properties are no object,
// the table stays without columns and its later rows are empty, but there is still one row per
// object.
void AddRow(PropertyTable& table, const JsonNode& properties) {
  if (!table.started) {
    table.started = true;
    if (properties.kind == kJsonObject) {
      for (const std::string& key : properties.Keys()) {
        table.keys.push_back(key);
        // The raw key goes into keys for the look-ups and the name to show into columns, so both
        // must grow together to keep their indices equal.
        table.columns.push_back(IsValidUtf8(key) ? key : std::string());
      }
    }
  }
  std::vector<std::string> row;
  row.reserve(table.keys.size());
  for (const std::string& key : table.keys) {
    const JsonNode& value = properties.GetMember(key);
    if (value.kind == kJsonString || value.kind == kJsonNumber) {
      row.push_back(ReplaceInvalidUtf8(value.Text()));
    } else {
      row.emplace_back();
    }
  }
  table.rows.push_back(std::move(row));
}

// An empty list passes, so the callers rule out empty geometry before they ask.
bool AllWithinDegrees(const std::vector<FPOINT>& points) {
  return std::all_of(points.begin(), points.end(), [](const FPOINT& p) { return IsWithinDegrees(p.x, p.y); });
}

bool AllWithinDegrees(const PolygonParts& parts) {
  return std::all_of(parts.begin(), parts.end(), [](const std::vector<Ring>& rings) {
    return std::all_of(rings.begin(), rings.end(), [](const Ring& ring) { return AllWithinDegrees(ring); });
  });
}

void ReadFeature(const JsonNode& feature, GeoJsonData& data) {
  if (!feature.GetMember("type").IsString("Feature")) return;
  const JsonNode& geometry = feature.GetMember("geometry");
  const JsonNode& type = geometry.GetMember("type");
  const JsonNode& coordinates = geometry.GetMember("coordinates");
  const JsonNode& properties = feature.GetMember("properties");
  if (type.IsString("Point")) {
    FPOINT p{};
    if (!ReadPosition(coordinates, p)) return;
    if (!IsWithinDegrees(p.x, p.y)) {
      ++data.outsideDegrees;
      return;
    }
    data.points.push_back(p);
    AddRow(data.pointTable, properties);
  } else if (type.IsString("MultiPoint")) {
    // One point per part, each with the feature's row.
    const std::vector<FPOINT> parts = ReadPositions(coordinates);
    if (parts.empty()) return;
    if (!AllWithinDegrees(parts)) {
      ++data.outsideDegrees;
      return;
    }
    // Counted only once the feature is certain to be stored, so a rejected one adds to
    // outsideDegrees alone.
    ++data.multipartCount;
    for (const FPOINT& p : parts) {
      data.points.push_back(p);
      AddRow(data.pointTable, properties);
    }
  } else if (type.IsString("LineString")) {
    std::vector<FPOINT> line = ReadPositions(coordinates);
    if (IsDroppedLine(line)) return;
    if (!AllWithinDegrees(line)) {
      ++data.outsideDegrees;
      return;
    }
    data.lines.push_back(std::move(line));
    AddRow(data.lineTable, properties);
  } else if (type.IsString("MultiLineString")) {
    // One line per part, each with the feature's row; a part that makes no line is dropped.
    // A feature with a part outside degrees is left out whole, as a multipolygon is.
    if (coordinates.kind != kJsonArray) return;
    // The parts are gathered here first, because a later part outside degrees must leave nothing
    // of the feature in data.
    std::vector<std::vector<FPOINT>> lines;
    for (const JsonNode& part : coordinates.Items()) {
      std::vector<FPOINT> line = ReadPositions(part);
      // This test comes before the degree test, so a part of one vertex at (200, 0) is skipped and
      // does not reject the feature.
      if (IsDroppedLine(line)) continue;
      if (!AllWithinDegrees(line)) {
        ++data.outsideDegrees;
        return;
      }
      lines.push_back(std::move(line));
    }
    if (lines.empty()) return;
    ++data.multipartCount;
    for (std::vector<FPOINT>& line : lines) {
      data.lines.push_back(std::move(line));
      AddRow(data.lineTable, properties);
    }
  } else if (type.IsString("GeometryCollection")) {
    ++data.unreadableCount;
  } else if (type.IsString("Polygon") || type.IsString("MultiPolygon")) {
    // A Polygon becomes a list of one part, so both types share the tests below. Unlike the parts
    // of a MultiLineString, those of a MultiPolygon stay together as one object with one row.
    PolygonParts parts;
    if (type.IsString("Polygon")) {
      std::vector<Ring> rings = ReadRings(coordinates);
      if (!rings.empty()) parts.push_back(std::move(rings));
    } else if (coordinates.kind == kJsonArray) {
      for (const JsonNode& polygon : coordinates.Items()) {
        std::vector<Ring> rings = ReadRings(polygon);
        if (!rings.empty()) parts.push_back(std::move(rings));
      }
    }
    if (parts.empty()) return;
    if (!AllWithinDegrees(parts)) {
      ++data.outsideDegrees;
      return;
    }
    data.polygons.push_back(std::move(parts));
    AddRow(data.polygonTable, properties);
  }
}

}  // namespace

bool Identify(std::span<const std::uint8_t> head) {
  std::string_view text(reinterpret_cast<const char*>(head.data()),
                        head.size() < kGeoJsonIdentifyBytes ? head.size() : kGeoJsonIdentifyBytes);
  if (text.substr(0, 3) == kUtf8ByteOrderMark) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // The name must lie within the bytes looked at; in a file where it comes after the first 4096,
  // the answer is false.
  return first != std::string_view::npos && text[first] == '{' &&
         text.find("\"FeatureCollection\"") != std::string_view::npos;
}

ResultCode Read(std::span<const std::uint8_t> bytes, GeoJsonData& data) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 3) == kUtf8ByteOrderMark) text.remove_prefix(3);
  try {
    // Results collect in a local object, so data keeps its former contents when the root is
    // refused or memory runs out.
    GeoJsonData read;
    JsonStream stream;
    stream.streamKey = "features";
    // A repeated "features" member: the array read last holds, as for any other key.
    stream.onStart = [&read] { read = GeoJsonData{}; };
    stream.onElement = [&read](JsonNode&& feature) { ReadFeature(feature, read); };
    JsonNode root;
    ParseJsonStreaming(root, text, stream);
    // The type can be tested only after the parse, because members of a JSON object may come in
    // any order and "type" may follow "features".
    if (root.kind != kJsonObject || !root.GetMember("type").IsString("FeatureCollection")) {
      return kResultBadFormat;
    }
    data = std::move(read);
    return kResultSuccess;
  } catch (const NonFiniteCoordinate&) {
    // Here, unlike on the other failures, data is emptied, so that the flag is the only thing it
    // reports.
    data = GeoJsonData{};
    data.nonFinite = true;
    return kResultBadFormat;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

}  // namespace formats::geojson
