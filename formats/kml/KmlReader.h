// KmlHandler: the content handler that reads a KML document in one pass: placemarks of
// points, lines and polygons (each with its name and the images and links found in its
// HTML description) and ground overlays (an image with its box and rotation). Styles are not
// kept. Links and image addresses are only collected as texts; nothing is opened.
//
// The points and lines of a placemark's MultiGeometry become records of their own, each with
// the placemark's name, images and links; its polygons become the parts of one polygon
// record. Outside a MultiGeometry a placemark keeps its last geometry only.
//
// KmlRead runs the handler over bytes; ReadKmlFile over a file. Hostile input ends the
// parse through the XML reader with a result code; the record counts and point counts are
// capped (kMaxKmlRecords, kMaxKmlPoints) so that memory stays bounded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "platform/SaxReader.h"

// Records and points one document may give; a larger one stops the parse.
inline constexpr std::size_t kMaxKmlRecords = 1u << 22;
inline constexpr std::size_t kMaxKmlPoints = std::size_t{1} << 26;
// Bytes of names, images and links copied to the records of multi-geometry members; a
// placemark of a million points with a long balloon would otherwise copy it a million times.
inline constexpr std::size_t kMaxKmlCopiedBytes = std::size_t{256} << 20;
// Network links kept of one document.
inline constexpr std::size_t kMaxKmlNetworkLinks = 1000;

struct PolygonRings {
  std::vector<FPOINT> outer;
  std::vector<std::vector<FPOINT>> inner;
};

struct KmlPlacemarkInfo {
  std::string name;
  int chosenImage = 0;
  std::vector<std::string> images;
  std::vector<std::string> links;
};

struct KmlPointRecord : KmlPlacemarkInfo {
  double x = 0.0;
  double y = 0.0;
};

struct KmlLineRecord : KmlPlacemarkInfo {
  std::vector<FPOINT> vertices;
};

struct KmlPolygonRecord : KmlPlacemarkInfo {
  std::vector<PolygonRings> parts;
};

struct KmlOverlayRecord {
  std::string name;
  std::string image;
  double west = 0.0, south = 0.0, east = 0.0, north = 0.0, rotation = 0.0;
  // Lower-left, upper-left, upper-right, lower-right; all 0 when the rotation is 0.
  std::array<FPOINT, 4> corners{};
};

class KmlHandler : public platform::SAXContentHandlerImpl {
 public:
  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override;
  void endElement(const platform::SaxName& name) override;
  void characters(std::string_view text) override;

  std::vector<KmlPointRecord> points;
  std::vector<KmlLineRecord> lines;
  std::vector<KmlPolygonRecord> polygons;
  std::vector<KmlOverlayRecord> overlays;
  // The addresses of the document's network links, as written; only collected.
  std::vector<std::string> networkLinks;

  // True when the parse was stopped because a cap was reached.
  bool TooLarge() const { return tooLarge_; }

 private:
  void ReadCoordinates(std::string_view text);
  void ReadDescription(const std::string& text);
  void EndPlacemark();
  void StartGeometry();
  void AddPoint(FPOINT p);
  bool IsPlacemarkName(std::string_view local) const;

  bool inKml_ = false, inName_ = false, inPlacemark_ = false, inDescription_ = false;
  bool inPoint_ = false, inLineString_ = false, inPolygon_ = false, inCoordinates_ = false;
  bool inTrack_ = false, inCoord_ = false, inOuter_ = false, inInner_ = false;
  bool inLinearRing_ = false, inOverlay_ = false, inIcon_ = false, inHref_ = false, inBox_ = false;
  bool inNetworkLink_ = false, inLink_ = false, inLinkHref_ = false;
  int boxValue_ = -1;  // 0 north, 1 south, 2 east, 3 west, 4 rotation while inside one
  // Depth of MultiGeometry (and gx:MultiTrack) elements around the current geometry: inside
  // one, every member geometry is kept; outside, a later geometry replaces an earlier one.
  int multiDepth_ = 0;
  std::string customPlacemark_;
  KmlPlacemarkInfo info_;
  std::string description_;
  std::vector<FPOINT> buffer_;  // the coordinates of the geometry being read
  // The placemark's finished geometries: points and lines become records of their own that
  // share the placemark's name and links; polygons become the parts of one record.
  std::vector<FPOINT> placemarkPoints_;
  std::vector<std::vector<FPOINT>> placemarkLines_;
  std::vector<FPOINT> outer_;
  std::vector<std::vector<FPOINT>> inner_;
  std::vector<PolygonRings> parts_;
  KmlOverlayRecord overlay_;
  std::size_t totalPoints_ = 0;
  std::size_t copiedBytes_ = 0;
  bool tooLarge_ = false;
  std::string text_;  // the text of the current name, coordinates, href or box value
};

// Reads a KML document: kResultSuccess with handler filled, or kResultFormatError (with the
// XML reader's text in error when there is one).
ResultCode ReadKml(std::span<const std::uint8_t> bytes, KmlHandler& handler, std::string* error = nullptr);
ResultCode ReadKmlFile(const std::string& path, KmlHandler& handler, std::string* error = nullptr);
// True when bytes look like a KML document (an XML start and a kml element).
bool IdentifyKml(std::span<const std::uint8_t> bytes);
