// DemHandler: the content handler of the national elevation-model XML. It follows the
// elements of one data set (type, mesh, the bounding corners, the grid's high values, the
// start point and the tuple list) and turns the tuples into grid values: water surfaces
// (types beginning with 海 or 内) give the water mark -9999, "データなし" and the value -9999
// no data, other values metres, or tenths when the type is a 5 m type, rounded half away
// from zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SaxReader.h"

class DemHandler : public platform::SAXContentHandlerImpl {
 public:
  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override;
  void endElement(const platform::SaxName& name) override;
  void characters(std::string_view text) override;

  // Appends the values of a tuple-list text (tuples "type,value" separated by blanks, tabs
  // and line ends).
  void ParseTuples(std::string_view text);

  bool metadata = false;
  bool fiveMetre = false;
  double lowerLat = 0.0;
  double lowerLon = 0.0;
  double upperLat = 0.0;
  double upperLon = 0.0;
  int width = 0;
  int height = 0;
  int startX = 0;
  int startY = 0;
  std::string type;
  std::string mesh;
  std::vector<std::int16_t> values;

 private:
  bool inDataset_ = false;
  bool inDem_ = false;
  bool inType_ = false;
  bool inMesh_ = false;
  bool inCoverage_ = false;
  bool inBoundedBy_ = false;
  bool inGridDomain_ = false;
  bool inRangeSet_ = false;
  bool inCoverageFunction_ = false;
  bool inLowerCorner_ = false;
  bool inUpperCorner_ = false;
  bool inLow_ = false;
  bool inHigh_ = false;
  bool inTupleList_ = false;
  bool inStartPoint_ = false;
};
