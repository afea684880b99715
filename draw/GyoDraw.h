// GyoDraw: the built-in map of Japan (sea coastlines, prefecture boundaries and the 47
// prefecture names) drawn as part of the map. The map view owns one for its lifetime; the
// document draws its lines over the areas of the vector backgrounds and its names over
// their lines, while composing the map image.
//
// The arcs come from the compiled-in data set (common/CoastlineData.h); they are held in
// degrees, or in Web Mercator metres once ToMercator has run (once, never back). Arcs and
// polygons are numbered from 1. Only the named polygons are kept as polygons (the islands
// of a prefecture are drawn as arcs but carry no name); their first ring is the outline,
// later rings are lakes, which the name placement treats as holes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

// The display settings of the map (the work-file key GyoDisp), compared and copied whole.
struct GyoDispSetting {
  std::int32_t show = 1;    // coastlines, lake shores and boundaries
  std::int32_t names = 0;   // prefecture names
  std::int32_t colour1 = static_cast<std::int32_t>(platform::Rgb(160, 160, 160));  // boundaries
  std::int32_t colour2 = static_cast<std::int32_t>(platform::Rgb(128, 128, 255));  // coastlines
  std::int32_t colour3 = static_cast<std::int32_t>(platform::Rgb(0, 0, 255));      // names
  std::int32_t style1 = 1;  // line-style code of boundaries
  std::int32_t style2 = 1;  // line-style code of coastlines and lake shores

  static void SetDefaults(GyoDispSetting& record) { record = GyoDispSetting{}; }
  friend bool operator==(const GyoDispSetting&, const GyoDispSetting&) = default;
};

class GyoDraw : public VcCoord {
 public:
  struct Arc {
    int kind = 0;  // 1 coastline, 2 lake shore, 3 prefecture boundary
    std::vector<FPOINT> points;
    FRECT extent{};
  };
  struct Polygon {
    std::string name;  // UTF-8, without the 都, 府 or 県 suffix
    FRECT extent{};    // of the arcs of its first ring
    std::vector<int> arcNumbers;  // signed; 0 separates rings
  };

  // Names are neither placed nor drawn at this scale denominator and smaller scales.
  static constexpr double kNameScaleLimit = 20000000.0;
  // The cached label point of a polygon that has none.
  static constexpr double kNoLabel = -9999.0;

  // Reads the whole data set once.
  GyoDraw();
  ~GyoDraw() override;

  const GyoDispSetting& Setting() const { return setting_; }
  // False, changing nothing, when record equals the held settings; otherwise copies it.
  bool SetSetting(const GyoDispSetting& record);
  // The map or the names are shown (the View menu item's check).
  bool IsShown() const { return setting_.show != 0 || setting_.names != 0; }

  // Converts every arc and extent to Web Mercator; later calls do nothing.
  void ToMercator();
  bool IsMercator() const { return mercator_; }

  // The overall extent of the map in its current coordinates.
  const FRECT& Extent() const { return extent_; }
  int ArcCount() const { return static_cast<int>(arcs_.size()); }
  int PolygonCount() const { return static_cast<int>(polygons_.size()); }
  const Arc& GetArc(int number) const { return arcs_[static_cast<std::size_t>(number - 1)]; }
  const Polygon& GetPolygon(int number) const {
    return polygons_[static_cast<std::size_t>(number - 1)];
  }
  int MaxArcPoints() const { return maxArcPoints_; }

  // Draws the lines. view: the device rectangle of the whole surface; paint: the part
  // drawn now, whose left and top are subtracted from device points (the surface covers
  // only that part) unless the output keeps page coordinates.
  void Draw(platform::Dc& dc, const VcTransform& transform, const RECT& view, const RECT& paint);
  // Finds and caches the label point of every polygon inside the view; printing and image
  // output draw the names where they were placed last.
  void PlaceNames(const VcTransform& transform, const RECT& view);
  void DrawNames(platform::Dc& dc, const VcTransform& transform, const RECT& view,
                 const RECT& paint);
  // A device point inside the visible part (the clip rectangle) of polygon's outline and
  // outside its lakes, with the transform of the last Draw, PlaceNames or DrawNames.
  bool FindLabelPoint(int polygon, POINT& out);
  // Whether the world point p lies inside polygon's outline and outside its lakes.
  bool IsInside(const Polygon& polygon, const FPOINT& p) const;
  // The cached world label point of polygon; (kNoLabel, kNoLabel) when none.
  FPOINT CachedLabelPoint(int polygon) const;

 private:
  // Appends the device points of the ring starting at position start of polygon's arc
  // list; leaves out rings of fewer than 4 points. True when the ring was kept.
  bool AppendRing(const Polygon& polygon, std::size_t start, std::vector<POINT>& out) const;
  void PrepareTransform(const VcTransform& transform, const RECT& view, const RECT& paint);
  void ComputeExtents();

  std::vector<Arc> arcs_;
  std::vector<Polygon> polygons_;
  FRECT extent_{};
  GyoDispSetting setting_;
  bool mercator_ = false;
  int maxArcPoints_ = 0;
  RECT clip_{};
  std::vector<FPOINT> labels_;  // index 1 to PolygonCount(); index 0 unused
  std::vector<POINT> buffer_;
};
