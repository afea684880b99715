// The one options record shared by the GPX export, the GPX import and the building of
// layers from a GPS log: what is built or written (kind), which import products are wanted
// and how they are named, which attribute item feeds each GPX item on export, and the
// style values of the layers made.
#pragma once

#include <array>
#include <string>

namespace formats::gpx {

// Import products (1-7) and export kinds (8-12), the values of GpxLayerOptions::kind.
enum GpxKind : int {
  kGpxWaypointsToPoints = 1,
  kGpxRoutePointsToPoints = 2,
  kGpxRoutesToLines = 3,
  kGpxRoutesToPolygons = 4,
  kGpxTrackPointsToPoints = 5,
  kGpxTracksToLines = 6,
  kGpxTracksToPolygons = 7,
  kGpxWriteWaypoints = 8,
  kGpxWriteRouteFromPoints = 9,
  kGpxWriteTrackFromPoints = 10,
  kGpxWriteRoutesFromLines = 11,
  kGpxWriteTracksFromLines = 12,
};

inline constexpr int kGpxProductCount = 7;
// The nine texts of an attribute record, items 0 to 8.
inline constexpr int kAttributeItemCount = 9;

struct GpxLayerOptions {
  int kind = 0;
  std::array<int, kGpxProductCount> products{};  // 0/1 per product 1 to 7
  // Export: the attribute item (0-8) that feeds each GPX item; -1 none.
  int name = -1, cmt = -1, desc = -1, type = -1, ele = -1, time = -1, sym = -1, speed = -1,
      number = -1;
  std::array<std::string, kGpxProductCount> layerNames;
  int style1 = 0;  // colour of points and lines; fill colour of polygons
  int style2 = 0;  // boundary colour of polygons
  int style3 = 0;  // point mark, line style or fill pattern
  int style4 = 0;  // boundary line style of polygons

  // The item sources to -1 and the style values to 0; kind, switches and names stay.
  void ResetMapping();
  // The label of the current import product; empty for any other kind.
  std::string KindLabel() const;
  // The layer name of the current import product; empty for any other kind.
  std::string LayerName() const;
};

}  // namespace formats::gpx
