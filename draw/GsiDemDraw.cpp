/*
 * Draws the grids of an elevation background by one of three paths: sub-images for tiled grids, a
 * four-corner warp for plane grids at large scales, and a straight stretch for the rest. Draw
 * first colours the background if needed, gathers the relief setting into DrawParameters and works
 * out the visible world rectangle, against which grids and sub-images are culled. The paths
 * compute positions in device coordinates, shift them by dx, dy onto the surface, and hand their
 * pixels to Blend.
 */
#include "draw/GsiDemDraw.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "raster/GsiDem.h"

namespace {

constexpr int kOpaque = 255;
// Larger targets are not stretched; up to this span the casts to int in ToQRect lose nothing.
constexpr long long kMaxDeviceSpan = 1LL << 30;

struct DrawParameters {
  RECT drawRect{};
  int alpha = kOpaque;
  bool multiply = false;
  bool frames = false;
  bool warped = false;
  int dx = 0;
  int dy = 0;
};

// Widened before subtracting: from -2000000000 to 2000000000 the width is 4000000000, too much for
// an int.
long long Width(const RECT& r) { return static_cast<long long>(r.right) - r.left; }
long long Height(const RECT& r) { return static_cast<long long>(r.bottom) - r.top; }

RECT Shifted(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, static_cast<int>(Width(r)), static_cast<int>(Height(r)));
}

// A grid that merely touches the visible edge counts as not inside and takes the path that cuts
// out cells.
bool StrictlyInside(const FRECT& inner, const FRECT& outer) {
  return inner.xmin > outer.xmin && inner.ymin > outer.ymin && inner.xmax < outer.xmax &&
         inner.ymax < outer.ymax;
}

// Multiply takes precedence and receives the opacity itself; a plain draw is used just when
// neither multiply nor transparency is wanted.
void Blend(platform::Dc& dc, int x, int y, const QImage& part, const DrawParameters& p) {
  if (p.multiply) {
    dc.MultiplyBlend(x, y, part, p.alpha);
  } else if (p.alpha >= kOpaque) {
    dc.DrawImage(x, y, part);
  } else {
    dc.AlphaBlend(x, y, part, p.alpha);
  }
}

void Frame(platform::Dc& dc, const VcCoord& coord, const RECT& r) {
  dc.SaveDC();
  dc.SelectPen(platform::Pen{platform::kPenSolid, coord.ScaleLineWidth(1), GsiDemDraw::kFrameColour, {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, platform::kHatchHorizontal, nullptr});
  dc.Rectangle(r.left, r.top, r.right, r.bottom);
  dc.RestoreDC();
}

// One image covering the world rectangle R with px, py pixels per unit.
void DrawImage(platform::Dc& dc, const VcCoord& coord, const DrawParameters& p, const CDib& image,
               const FRECT& R, double px, double py, const FRECT& visible) {
  if (image.IsEmpty()) return;
  const QRect surface = ToQRect(Shifted(p.drawRect, p.dx, p.dy));
  RECT whole{};
  coord.WorldRectToDevice(R, whole);
  whole = Shifted(whole, p.dx, p.dy);
  QRect src(0, 0, image.Width(), image.Height());
  RECT dest = whole;
  if (!StrictlyInside(R, visible)) {
    const FRECT v{std::max(R.xmin, visible.xmin), std::max(R.ymin, visible.ymin), std::min(R.xmax, visible.xmax),
                  std::min(R.ymax, visible.ymax)};
    // Low edges round down and high edges up, so that partly visible cells are included. With 4
    // cells per unit and a view from 1.3 to 2.6 units into the grid, 5.2 becomes 5 and 10.4
    // becomes 11: columns 5 to 10. The clamp keeps the result within the image.
    const int c0 = std::clamp(static_cast<int>(std::floor((v.xmin - R.xmin) * px)), 0, image.Width());
    const int c1 = std::clamp(static_cast<int>(std::ceil((v.xmax - R.xmin) * px)), 0, image.Width());
    const int r0 = std::clamp(static_cast<int>(std::floor((v.ymin - R.ymin) * py)), 0, image.Height());
    const int r1 = std::clamp(static_cast<int>(std::ceil((v.ymax - R.ymin) * py)), 0, image.Height());
    // Tested before the divisions by px and py below.
    if (c1 <= c0 || r1 <= r0 || px == 0.0 || py == 0.0) return;
    // The target is computed from the chosen cells, not from the visible rectangle, so that source
    // and target cover the same ground. Otherwise the picture would shift by a part of a cell as
    // the view moves.
    const FRECT cells{R.xmin + c0 / px, R.ymin + r0 / py, R.xmin + c1 / px, R.ymin + r1 / py};
    coord.WorldRectToDevice(cells, dest);
    dest = Shifted(dest, p.dx, p.dy);
    // Rows counted from the south edge; the bitmap rectangle counts from the top.
    src = QRect(c0, image.Height() - r1, c1 - c0, r1 - r0);
  }
  if (Width(dest) > 0 && Height(dest) > 0 && Width(dest) <= kMaxDeviceSpan && Height(dest) <= kMaxDeviceSpan) {
    const QRect target = ToQRect(dest);
    const QImage part = image.StretchToImage(target, src, surface);
    if (!part.isNull()) {
      // A target that starts left of or above the surface is placed where the two overlap, since
      // its own corner lies outside.
      const QPoint at = target.intersected(surface).topLeft();
      Blend(dc, at.x(), at.y(), part, p);
    }
  }
  // Around the whole grid, not the cut-out cells, or a frame line would run along the edge of the
  // view.
  if (p.frames) Frame(dc, coord, whole);
}

// A plane grid warped into its four sheet corners.
void DrawRotated(platform::Dc& dc, const VcCoord& coord, const DrawParameters& p, const GsiDemMesh& mesh) {
  const CDib& image = mesh.Image();
  if (image.IsEmpty()) return;
  QPolygonF quad;
  QPolygon outline;
  // Corners south-west, north-west, north-east, south-east, as the image's bottom-left,
  // top-left, top-right and bottom-right.
  for (const FPOINT& c : mesh.Corners()) {
    double x = 0.0;
    double y = 0.0;
    coord.WorldToDeviceF(c, x, y);
    // The warp uses the unrounded corners; the rounded copies serve the frame.
    quad << QPointF(x + p.dx, y + p.dy);
    outline << QPoint(static_cast<int>(std::lround(x)) + p.dx, static_cast<int>(std::lround(y)) + p.dy);
  }
  const double w = image.Width();
  const double h = image.Height();
  const QPolygonF source({QPointF(0, h), QPointF(0, 0), QPointF(w, 0), QPointF(w, h)});
  QTransform warp;
  // Fails when the corners give no usable mapping, for example when they fall on one line; the
  // grid is then left out.
  if (!QTransform::quadToQuad(source, quad, warp)) return;
  const QRect surface = ToQRect(Shifted(p.drawRect, p.dx, p.dy));
  if (surface.isEmpty()) return;
  // The warp is painted into a transparent image as large as the surface, so that opacity and
  // multiply are applied once to the finished picture and the area around the sheet stays
  // transparent.
  QImage blank(surface.size(), QImage::Format_ARGB32_Premultiplied);
  if (blank.isNull()) return;
  blank.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before Blend reads
    // it.
    QPainter painter(&blank);
    painter.translate(-surface.topLeft());
    // Combining puts the warp before the translation: an image point first goes to its place on
    // the surface, then the surface's corner is subtracted. That matters in page coordinates,
    // where the corner need not be (0, 0).
    painter.setTransform(warp, true);
    painter.drawImage(QPointF(0, 0), image.CreateDeviceBitmap());
  }
  Blend(dc, surface.left(), surface.top(), blank, p);
  if (p.frames) {
    POINT ring[5];
    // The fifth point repeats the first (4 % 4 = 0) and closes the outline.
    for (int i = 0; i < 5; ++i) ring[i] = POINT{outline[i % 4].x(), outline[i % 4].y()};
    dc.SaveDC();
    dc.SelectPen(platform::Pen{platform::kPenSolid, coord.ScaleLineWidth(1), GsiDemDraw::kFrameColour, {}});
    dc.Polyline(ring, 5);
    dc.RestoreDC();
  }
}

}  // namespace

bool GsiDemDraw::Draw(GsiDem& dem, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect) {
  if (dem.IsEmpty()) return false;
  DrawParameters p;
  p.drawRect = drawRect;
  if (dem.ReliefMethod() == 1) {
    if (dc != nullptr && !dem.IsColoured()) dem.ColourIntervalRelief();
    const IntervalReliefSetting& r = dem.IntervalRelief();
    p.alpha = r.alpha;
    p.multiply = r.multi;
    p.frames = r.quad;
  } else {
    if (dc != nullptr && !dem.IsColoured()) dem.ShadeAndColour(false);
    const ReliefSetting& r = dem.Relief();
    p.alpha = r.alpha;
    p.multiply = r.multi;
    p.frames = r.quad;
  }
  // Rounded first, so that a denominator of 20000.4 still counts as 20000.
  p.warped = dem.IsPlane() && std::lround(transform.scaleDenominator) <= kWarpDenominator;
  const bool pageCoordinates = transform.outputMode == kOutputPrintPage;
  // With a left edge of 100, device x 130 becomes surface x 30.
  p.dx = pageCoordinates ? 0 : -drawRect.left;
  p.dy = pageCoordinates ? 0 : -drawRect.top;

  VcCoord coord;
  coord.SetTransform(transform);
  FRECT visible{};
  if (coord.DeviceRectToWorld(drawRect, visible) == 0) return false;
  // IsRectOutside below tests against this extent, so it has to be set before the loop.
  coord.SetViewExtent(visible);
  bool drawn = false;
  for (const auto& meshPtr : dem.Meshes()) {
    const GsiDemMesh& mesh = *meshPtr;
    if (coord.IsRectOutside(mesh.Extent())) continue;
    // Set before the test for a missing surface, so that a query gives the same answer as a
    // drawing pass.
    drawn = true;
    if (dc == nullptr) continue;
    if (mesh.IsTiled()) {
      for (const AsterSubTile& sub : mesh.SubTiles()) {
        if (coord.IsRectOutside(sub.rect)) continue;
        // Frames are switched off for the sub-images; the grid gets a single frame after the loop.
        DrawImage(*dc, coord, DrawParameters{p.drawRect, p.alpha, p.multiply, false, false, p.dx, p.dy},
                  sub.image, sub.rect, sub.pixelsPerUnitX, sub.pixelsPerUnitY, visible);
      }
      if (p.frames) {
        RECT whole{};
        coord.WorldRectToDevice(mesh.Extent(), whole);
        Frame(*dc, coord, Shifted(whole, p.dx, p.dy));
      }
    } else if (p.warped) {
      DrawRotated(*dc, coord, p, mesh);
    } else {
      DrawImage(*dc, coord, p, mesh.Image(), mesh.Extent(), mesh.PixelsPerUnitX(), mesh.PixelsPerUnitY(), visible);
    }
  }
  return drawn;
}
