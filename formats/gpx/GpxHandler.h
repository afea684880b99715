// GpxHandler: the content handler that reads a GPX file (any version) into waypoints,
// routes and tracks, and the row builders that turn them into rows of texts, one row per
// object of an import product.
//
// Elements are recognised by their local names, namespaces ignored, except the five
// extension elements of our own files, which are recognised by their qualified names
// ("kpw:Color" ...). Texts stay UTF-8 as the reader delivers them.
//
// Memory is bounded: at most maxPoints points (waypoints, route points and track points
// together) and kMaxGpxTextBytes of item texts are kept; a file with more stops the parse
// and TooLarge() tells why.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/SaxReader.h"

namespace formats::gpx {

inline constexpr std::size_t kMaxGpxPoints = 1'000'000;
inline constexpr std::size_t kMaxGpxTextBytes = std::size_t{64} << 20;
// Longest text kept of one item; longer ones are cut at a character boundary.
inline constexpr std::size_t kMaxGpxItemBytes = 8192;
// Widths above this are taken as this.
inline constexpr int kMaxGpxLineWidth = 6;

struct GpxWaypoint {
  double lon = 0.0;
  double lat = 0.0;
  std::string ele, name, cmt, desc, sym, type, time;
  std::string imageSrc, url, keywords;  // waypoints only
  int colour = -1;                      // waypoints only
};

struct GpxTrackPoint {
  double lon = 0.0;
  double lat = 0.0;
  std::string ele, time, speed;
};

template <typename Point>
struct GpxPath {
  std::string name, cmt, desc, type;
  int number = -1;
  std::string imageSrc, url, keywords;
  int colour = -1;
  int width = -1;
  std::vector<Point> points;
  // Tracks: the index in points of the first point of each trkseg after the first one that
  // holds points (empty for a track of one segment, and for routes).
  std::vector<std::size_t> segmentStarts;
};

using GpxRoute = GpxPath<GpxWaypoint>;
using GpxTrack = GpxPath<GpxTrackPoint>;

// One row of texts per future object; its columns are named by GpxColumnNames.
using SourceRow = std::vector<std::string>;

class GpxHandler : public platform::SAXContentHandlerImpl {
 public:
  explicit GpxHandler(std::size_t maxPoints = kMaxGpxPoints);

  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override;
  void endElement(const platform::SaxName& name) override;
  void characters(std::string_view text) override;

  const std::vector<GpxWaypoint>& Waypoints() const { return waypoints_; }
  const std::vector<GpxRoute>& Routes() const { return routes_; }
  const std::vector<GpxTrack>& Tracks() const { return tracks_; }
  bool Empty() const { return waypoints_.empty() && routes_.empty() && tracks_.empty(); }
  // True when the parse was stopped because the file holds more than the handler keeps.
  bool TooLarge() const { return tooLarge_; }

  void MakeWaypointRows(std::vector<SourceRow>& rows) const;
  void MakeRoutePointRows(std::vector<SourceRow>& rows) const;
  void MakeRouteRows(std::vector<SourceRow>& rows) const;
  void MakeTrackPointRows(std::vector<SourceRow>& rows) const;
  void MakeTrackRows(std::vector<SourceRow>& rows) const;
  // The rows of an import product (1-7); empty for any other value.
  std::vector<SourceRow> MakeRows(int product) const;
  // The names of the columns of a product's rows.
  std::vector<std::string> ColumnNames(int product) const;

  bool WaypointsHaveExtensions() const;
  bool RoutesHaveExtensions() const;
  bool TracksHaveExtensions() const;

 private:
  bool InPoint() const { return inWpt_ || inRtept_ || inTrkpt_; }
  void ReadCoordinates(platform::SaxAttributes attributes);
  bool CountPoint();
  void Keep(std::string& buffer, std::string_view text, bool append);
  void ResetPoint();
  void ResetPath();
  GpxWaypoint TakeWaypoint(bool withExtensions);
  template <typename Point>
  GpxPath<Point> TakePath(std::vector<Point>& points);

  std::size_t maxPoints_;
  std::size_t points_ = 0;
  std::size_t textBytes_ = 0;
  bool tooLarge_ = false;

  bool inGpx_ = false, inWpt_ = false, inRte_ = false, inRtept_ = false, inTrk_ = false,
       inTrkseg_ = false, inTrkpt_ = false;
  bool ele_ = false, time_ = false, speed_ = false, name_ = false, cmt_ = false, desc_ = false,
       sym_ = false, type_ = false, number_ = false;
  bool extensions_ = false, imageSrc_ = false, url_ = false, keywords_ = false, color_ = false,
       width_ = false;

  int linkDepth_ = 0;
  int pathNumber_ = -1;
  std::string symText_, timeText_, eleText_, speedText_;
  // [0] point buffer, [1] path buffer
  std::string nameText_[2], cmtText_[2], descText_[2], typeText_[2], imageSrcText_[2],
      urlText_[2], keywordsText_[2];
  int pointColour_ = -1, pathColour_ = -1, pathWidth_ = -1;
  double lon_ = 0.0, lat_ = 0.0;

  std::vector<GpxWaypoint> waypoints_;
  std::vector<GpxRoute> routes_;
  std::vector<GpxTrack> tracks_;
  std::vector<GpxWaypoint> routePoints_;
  std::vector<GpxTrackPoint> trackPoints_;
  std::vector<std::size_t> segmentStarts_;
};

}  // namespace formats::gpx
