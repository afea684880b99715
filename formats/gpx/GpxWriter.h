// GPX 1.1 text of map data: the points or lines of a user layer (waypoints, one route or
// one track of the points, or one route or track per line), or the track of a GPS log.
// Element texts come from the objects' attribute items through the options' item sources.
//
// Everything written is UTF-8 and well-formed: texts are escaped, characters XML cannot
// hold are dropped and broken UTF-8 is replaced, and every time is written in UTC with "Z"
// whatever the machine's time zone.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/FPoint.h"
#include "common/Messages.h"
#include "formats/gpx/GpxLayerOptions.h"

namespace formats::gpx {

// One object of a layer as the writer needs it: geographic degrees and the nine texts of
// its attribute record (empty for a deleted record).
struct GpxPointObject {
  double lon = 0.0;
  double lat = 0.0;
  std::array<std::string, kAttributeItemCount> items;
};

struct GpxLineObject {
  std::vector<FPOINT> vertices;  // x longitude, y latitude
  std::array<std::string, kAttributeItemCount> items;
};

// A fix of the GPS log: degrees, metres and the instant (seconds since 1970 UTC).
struct GpsLogPoint {
  double lon = 0.0;
  double lat = 0.0;
  double altitude = 0.0;
  TimeValue time = 0;
};

// Who wrote the file, in the gpx element's creator attribute.
inline constexpr const char* kGpxCreator = "Vandrelok - https://vandrelok.example.jp/";

// The namespace of the speed that track points carry in their extensions.
inline constexpr const char* kGpxSpeedNamespace = "https://vandrelok.example.jp/xmlschemas/gpx/1";

class GpxWriter {
 public:
  // Starts the text: the XML declaration and the gpx start tag. trackName names the route
  // or track written from points and the log's track; options gives the item sources (none
  // for the GPS log, which uses the defaults).
  explicit GpxWriter(std::string trackName, const GpxLayerOptions* options = nullptr);

  void WriteWaypoints(std::span<const GpxPointObject> points);
  void WriteRouteFromPoints(std::span<const GpxPointObject> points);
  void WriteTrackFromPoints(std::span<const GpxPointObject> points);
  void WriteRoutesFromLines(std::span<const GpxLineObject> lines);
  void WriteTracksFromLines(std::span<const GpxLineObject> lines);
  void WriteTrackLog(std::span<const GpsLogPoint> points);

  // Ends the text and hands it over.
  std::string Close();

 private:
  void PointChildren(const GpxPointObject& point, int indent, bool trackPoint);
  void PathItems(const GpxLineObject& line);
  void Element(int indent, const char* name, const std::string& text);
  void PointStart(int indent, const char* name, double lon, double lat, bool fold, bool empty);
  const std::string& Item(const std::array<std::string, kAttributeItemCount>& items,
                          int source) const;

  std::string trackName_;
  GpxLayerOptions options_;
  std::string out_;
};

// The text of one export: the options' kind chooses the operation; a kind that does not fit
// the layer (points for 8-10, lines for 11-12) leaves an empty gpx element.
std::string WriteLayer(const GpxLayerOptions& options, const std::string& trackName,
                       std::span<const GpxPointObject> points,
                       std::span<const GpxLineObject> lines);

// Writes text to path, replacing the file only once it is complete. 1; 10 or 12.
ResultCode WriteGpxFile(const std::string& path, const std::string& text);

// Item checks of the export, shared with the tests: the text written for a number, an
// integer (number) or a time item, or empty when the attribute text does not pass.
std::string GpxNumberText(std::string_view text);
std::string GpxIntegerText(std::string_view text);
std::string GpxTimeText(std::string_view text);
// Escaped UTF-8 text of an item.
std::string GpxEscape(std::string_view text);

}  // namespace formats::gpx
