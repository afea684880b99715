// Parcel map XML files for the tests, written by tests/data/zmn/make_map_xml.py (see there
// for what a grid map holds), with what the script says it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/Json.h"
#include "tests/support/TestSupport.h"

namespace zmnfixtures {

struct PlanePoint {
  double x;  // plane X (north), as in the file
  double y;  // plane Y (east)
};

struct GridMap {
  std::string path;
  std::vector<PlanePoint> boundaryPoints;
  std::vector<PlanePoint> controlPoints;
  std::vector<PlanePoint> sheet;
  std::vector<std::string> lineKinds;
  int parcels = 0;
  bool ok = false;
};

inline std::vector<PlanePoint> Points(const JsonNode& list) {
  std::vector<PlanePoint> out;
  for (const JsonNode& p : list.Items()) {
    if (p.Items().size() == 2) out.push_back({p.Items()[0].number, p.Items()[1].number});
  }
  return out;
}

// A grid map of rows x cols cells of cell metres from plane (x0, y0); zone 0 writes
// arbitrary coordinates.
inline GridMap MakeGridMap(const std::filesystem::path& file, int zone, int rows, int cols,
                           double x0 = -30000.0, double y0 = -10000.0, double cell = 10.0) {
  const std::filesystem::path script =
      std::filesystem::path(VANDRELOK_SOURCE_DIR) / "tests" / "data" / "zmn" / "make_map_xml.py";
  const testsupport::CommandResult r = testsupport::Run(
      {testsupport::kPython, script.string(), file.string(), std::to_string(zone), std::to_string(rows),
       std::to_string(cols), std::to_string(x0), std::to_string(y0), std::to_string(cell)});
  GridMap map;
  map.path = file.string();
  JsonNode root;
  if (r.exitCode != 0 || !ParseJson(root, r.out)) return map;
  map.boundaryPoints = Points(root.GetMember("boundaryPoints"));
  map.controlPoints = Points(root.GetMember("controlPoints"));
  map.sheet = Points(root.GetMember("sheet"));
  for (const JsonNode& k : root.GetMember("lineKinds").Items()) map.lineKinds.emplace_back(k.Text());
  map.parcels = static_cast<int>(root.GetMember("parcels").number);
  map.ok = true;
  return map;
}

// The XML declaration and the root, around body.
inline std::string MapXml(const std::string& body, const std::string& head = "<座標系>公共座標9系</座標系>") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<地図 xmlns:zmn=\"urn:test:g\">" + head + body + "</地図>\n";
}

}  // namespace zmnfixtures
