/*
 * Draws vector tiles as hatched, outlined polygons. DrawVecTileLayer chooses the grid, loads what
 * is to be shown and discards tiles and then polygons by their boxes; FillPolygon turns each
 * remaining part into one device call, with RingToDevice supplying thinned vertices. Two buffers,
 * points and counts, are passed down and refilled for each part, which saves allocations.
 */
#include "draw/VecTileDraw.h"

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "draw/BaseMapDraw.h"
#include "draw/TileDraw.h"
#include "tiles/VecTileLayer.h"

namespace {

// Touching boxes count as overlapping, so a polygon whose box has no width or height is not lost.
bool Overlaps(const FRECT& a, const FRECT& b) {
  return !(a.xmax < b.xmin || a.xmin > b.xmax || a.ymax < b.ymin || a.ymin > b.ymax);
}

// One ring in device points, shifted by offset, without vertices within one pixel of the
// one before.
void RingToDevice(const VcCoord& coord, const std::vector<FPOINT>& ring, POINT offset, std::vector<POINT>& out) {
  // Marks where this ring starts in the shared buffer; without it the first vertex would be
  // compared with the previous ring's last one and might be dropped.
  const std::size_t first = out.size();
  for (const FPOINT& p : ring) {
    POINT d{};
    coord.WorldToDevice(p, d);
    d.x -= offset.x;
    d.y -= offset.y;
    // The comparison is with the last vertex kept, so slow drift is not lost: of x = 10, 11, 12 at
    // equal y, 11 is dropped and 12 kept. Both axes must be within one pixel.
    if (out.size() > first && std::abs(out.back().x - d.x) <= 1 && std::abs(out.back().y - d.y) <= 1) continue;
    out.push_back(d);
  }
}

void FillPolygon(platform::Dc& dc, const VcCoord& coord, FillPatterns* patterns, const VecTilePolygon& polygon,
                 POINT offset, std::vector<POINT>& points, std::vector<int>& counts) {
  platform::Brush brush;
  // Declared outside the loop so that the pattern image outlives every call that draws with the
  // brush.
  QImage patternStore;
  if (!MakeBaseMapBrush(coord, patterns, kVecTileFillPattern, polygon.colour, brush, patternStore)) return;
  dc.SelectBrush(brush);
  dc.SetBackgroundOpaque(false);
  dc.SelectPen(platform::Pen{platform::kPenSolid, coord.ScaleLineWidth(1), kVecTileOutline, {}});
  for (const auto& rings : polygon.parts) {
    points.clear();
    counts.clear();
    for (const auto& ring : rings) {
      const std::size_t before = points.size();
      RingToDevice(coord, ring, offset, points);
      const int n = static_cast<int>(points.size() - before);
      // A ring thinned below three points encloses nothing. Its points must be removed as well,
      // because counts divides the buffer consecutively: rings of 5, 2 and 4 points leave counts
      // 5, 4 and nine points.
      if (n < 3) {
        points.resize(before);
        continue;
      }
      counts.push_back(n);
    }
    if (counts.size() == 1) {
      dc.Polygon(points.data(), counts[0]);
    } else if (counts.size() > 1) {
      dc.PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
    }
  }
}

}  // namespace

bool DrawVecTileLayer(VecTileLayer& layer, platform::Dc* dc, const VcTransform& transform, const RECT& client,
                      const RECT& clip, FillPatterns* patterns) {
  if (!layer.ChooseGrid(transform, client)) return false;
  // Runs before the surface test, so a call without a surface still brings the layer's tiles up to
  // date.
  layer.ShowTiles();
  if (dc == nullptr) return true;
  VcCoord coord;
  coord.SetTransform(transform);
  // Inverts the device mapping; world y grows upwards, so the bottom edge gives ymin. With scaleY
  // 2, offsetY 100 and client rows 0 to 300, y runs from -100 to 50. It covers the whole client,
  // not just clip.
  const FRECT view{(client.left - transform.offsetX) / transform.scaleX, -(client.bottom - transform.offsetY) / transform.scaleY,
                   (client.right - transform.offsetX) / transform.scaleX, -(client.top - transform.offsetY) / transform.scaleY};
  // The surface starts at clip's top-left, except on a printer page drawn directly.
  const POINT offset = transform.outputMode == kOutputPrintPage ? POINT{0, 0} : POINT{clip.left, clip.top};
  std::vector<POINT> points;
  std::vector<int> counts;
  for (const auto& tile : layer.Tiles()) {
    if (!tile->visible) continue;
    if (tile->noData) {
      if (layer.showNoData != 0) DrawNoDataLabelAt(tile->box, dc, transform, clip);
      continue;
    }
    // Tested before Polygons() is asked for, so tiles out of view cost no polygon work.
    if (!Overlaps(tile->box, view) || tile->display.frame == 0) continue;
    for (const VecTilePolygon& polygon : tile->Polygons()) {
      if (Overlaps(polygon.box, view)) FillPolygon(*dc, coord, patterns, polygon, offset, points, counts);
    }
  }
  return true;
}
