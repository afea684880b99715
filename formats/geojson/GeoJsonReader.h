// The GeoJSON reader: a FeatureCollection read into plain coordinate lists and property
// rows, one set per geometry kind (points; lines; polygons and multipolygons together),
// ready for the user layer's builders (Gen::BuildPoints, BuildLines, BuildPolygons,
// JoinCsvTable). Coordinates are taken as the file gives them (longitude, latitude).
//
// Each kind keeps its own table: its keys are the "properties" keys of the first feature of
// that kind in input order; every feature of the kind gives one row with one text per key
// (a missing key or a value that is not a string or number gives an empty text; a number
// gives the characters it was written with). Keys that the first feature did not have are
// ignored. Texts are UTF-8 as in the file; invalid UTF-8 in a value is replaced by U+FFFD,
// and a key that is not valid UTF-8 gets an empty column name.
//
// A position is an array of at least two elements (an element that is not a number reads
// as 0; further elements, such as an elevation, are ignored); anything else gives no vertex.
// A MultiPoint or MultiLineString gives one object per part, each with the feature's row; a
// GeometryCollection gives nothing and is counted.
// A feature that makes no object is left out together with its row, so that the rows stay
// with their objects: a Point without a position, a LineString of fewer than two vertices
// or of exactly two equal ones, a Polygon or MultiPolygon without a ring of three vertices
// (rings with fewer are dropped, and a part whose outer ring is dropped goes with its holes).
// A feature with a position that a user layer cannot hold (IsWithinDegrees: finite, within
// ±180° and ±90°) is left out with its row too, and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

namespace formats::geojson {

// A ring's vertices as given (closing vertex included or not); a part: its rings, the outer
// first; a polygon: its parts (one for a Polygon, one per element of a MultiPolygon).
using Ring = std::vector<FPOINT>;
using PolygonParts = std::vector<std::vector<Ring>>;

struct PropertyTable {
  std::vector<std::string> columns;         // column names, "UserID" not included
  std::vector<std::vector<std::string>> rows;  // one per feature, one text per column
  bool started = false;                     // the first feature of the kind was met
  std::vector<std::string> keys;            // the keys as read, for the look-ups
};

struct GeoJsonData {
  std::vector<FPOINT> points;
  std::vector<std::vector<FPOINT>> lines;
  std::vector<PolygonParts> polygons;
  PropertyTable pointTable, lineTable, polygonTable;
  int multipartCount = 0;   // MultiPoint and MultiLineString features read as their parts
  int unreadableCount = 0;  // GeometryCollection features, skipped
  bool nonFinite = false;   // the file was refused for a coordinate that is no finite number
  int outsideDegrees = 0;  // features left out for a position outside degrees

  bool Empty() const { return points.empty() && lines.empty() && polygons.empty(); }
};

// A cheap look at the first bytes: an object (after blanks and a byte-order mark) that
// mentions "FeatureCollection". Decides nothing for the dispatch.
inline constexpr std::size_t kGeoJsonIdentifyBytes = 4096;
bool Identify(std::span<const std::uint8_t> head);

// Reads a FeatureCollection (a leading UTF-8 byte-order mark is skipped). kResultSuccess
// (data may be empty: no usable feature); kResultBadFormat when the root is no object whose
// "type" is exactly "FeatureCollection", or with data.nonFinite set when a coordinate is
// no finite number (nothing else is kept then); kResultNoMemory.
ResultCode Read(std::span<const std::uint8_t> bytes, GeoJsonData& data);

}  // namespace formats::geojson
