/*
 * Paints gradients, corner-cut frames, selection boxes, translucent bands and a strip of check box
 * images. DrawGradient describes each gradient kind as polygons in a unit square, and FillPieces
 * stretches them over the target rectangle. FillGradientInFrame clips such a gradient to the
 * corner-cut outline, and DrawSelectionBox nests two frames around it. The functions that change
 * painter settings save and restore them, so callers keep their own pen, brush and clip.
 */
#include "draw/controls/ui/TreeDrawing.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>

#include <algorithm>
#include <vector>

#include "draw/controls/ui/DialogParts.h"

namespace treedraw {

namespace {

// A polygon of the unit square filled with a linear gradient between two unit points.
struct Piece {
  QPolygonF polygon;
  QPointF from;
  QPointF to;
  std::vector<std::pair<qreal, QColor>> stops;
};

// Polygons and gradient points go through the same transform: for a 200 by 50 rectangle, the unit
// point (0.5, 0.5) lands 100 right and 25 down from its corner. The rectangle must not be empty,
// or the scale would be zero.
void FillPieces(QPainter& painter, const QRect& rect, const std::vector<Piece>& pieces) {
  painter.save();
  painter.setPen(Qt::NoPen);
  // Without smoothing, neighbouring triangles meet along their shared edge with no blended seam.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.translate(rect.left(), rect.top());
  painter.scale(rect.width(), rect.height());
  for (const Piece& piece : pieces) {
    QLinearGradient gradient(piece.from, piece.to);
    for (const auto& [at, colour] : piece.stops) gradient.setColorAt(at, colour);
    painter.setBrush(gradient);
    painter.drawPolygon(piece.polygon);
  }
  painter.restore();
}

// The corner-cut outline as a closed polygon of pixel corners.
QPolygon CornerCutOutline(const QRect& rect, bool grow) {
  // For a 20 by 10 rectangle at (0, 0) the outline runs through (2,0), (17,0), (19,2), (19,7),
  // (17,9), (2,9), (0,7) and (0,2), cutting each corner by two pixels. With grow, the right edge
  // moves to 20 and the bottom-left run starts at (3,10), because a clip ending at 19 would leave
  // out the pixels a line drawn there covers.
  const int left = rect.left();
  const int top = rect.top();
  int right = rect.right() + 1;
  int bottom = rect.bottom() + 1;
  int g = 0;
  if (grow) {
    ++right;
    ++bottom;
    g = 1;
  }
  return QPolygon({QPoint(left + 2, top), QPoint(right - 3, top), QPoint(right - 1, top + 2),
                   QPoint(right - 1, bottom - g - 3), QPoint(right - 3, bottom - g - 1),
                   QPoint(left + g + 2, bottom - 1), QPoint(left, bottom - g - 3),
                   QPoint(left, top + 2), QPoint(left + 2, top)});
}

}  // namespace

bool DrawGradient(QPainter& painter, const QRect& rect, platform::Colour colour1,
                  platform::Colour colour2, int kind, int alpha) {
  // False is for an unknown kind; nothing to paint, through zero alpha or an empty rectangle,
  // still counts as success.
  if (kind < 0 || kind > kLastGradientKind) return false;
  if (alpha <= 0) return true;
  if (rect.isEmpty()) return true;
  const QColor c1 = ToQColor(colour1);
  const QColor c2 = ToQColor(colour2);
  const QPolygonF square({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)});
  const QPointF tl(0, 0), tr(1, 0), br(1, 1), bl(0, 1), centre(0.5, 0.5);
  auto two = [](const QColor& a, const QColor& b) {
    return std::vector<std::pair<qreal, QColor>>{{0, a}, {1, b}};
  };
  auto three = [](const QColor& edge, const QColor& middle) {
    return std::vector<std::pair<qreal, QColor>>{{0, edge}, {0.5, middle}, {1, edge}};
  };
  std::vector<Piece> pieces;
  switch (kind) {
    case 0: pieces = {{square, {0, 0}, {0, 1}, two(c1, c2)}}; break;
    case 1: pieces = {{square, {0, 0}, {0, 1}, two(c2, c1)}}; break;
    case 2: pieces = {{square, {0, 0}, {1, 0}, two(c1, c2)}}; break;
    case 3: pieces = {{square, {0, 0}, {1, 0}, two(c2, c1)}}; break;
    // With the two other corners at the mean, both triangles are one linear gradient.
    case 4: pieces = {{square, tl, br, two(c1, c2)}}; break;
    case 5: pieces = {{square, tr, bl, two(c1, c2)}}; break;
    case 6: pieces = {{square, {0, 0}, {0, 1}, three(c2, c1)}}; break;
    case 7: pieces = {{square, {0, 0}, {0, 1}, three(c1, c2)}}; break;
    case 8: pieces = {{square, {0, 0}, {1, 0}, three(c2, c1)}}; break;
    case 9: pieces = {{square, {0, 0}, {1, 0}, three(c1, c2)}}; break;
    case 10: pieces = {{square, tl, br, three(c2, c1)}}; break;
    case 11: pieces = {{square, bl, tr, three(c2, c1)}}; break;
    case 12:  // c1 at the top-left: each half runs away from it along one axis
      pieces = {{QPolygonF({tl, tr, br}), {0, 0}, {1, 0}, two(c1, c2)},
                {QPolygonF({tl, br, bl}), {0, 0}, {0, 1}, two(c1, c2)}};
      break;
    // Kinds 12 to 15 move the c1 corner clockwise from the top-left. The two halves agree along
    // their shared diagonal: here one runs with 1 - x and the other with y, which are equal where
    // x + y = 1.
    case 13:
      pieces = {{QPolygonF({tr, tl, bl}), {1, 0}, {0, 0}, two(c1, c2)},
                {QPolygonF({tr, bl, br}), {0, 0}, {0, 1}, two(c1, c2)}};
      break;
    case 14:
      pieces = {{QPolygonF({br, tr, tl}), {0, 1}, {0, 0}, two(c1, c2)},
                {QPolygonF({br, tl, bl}), {1, 0}, {0, 0}, two(c1, c2)}};
      break;
    case 15:
      pieces = {{QPolygonF({bl, tl, tr}), {0, 1}, {0, 0}, two(c1, c2)},
                {QPolygonF({bl, tr, br}), {0, 0}, {1, 0}, two(c1, c2)}};
      break;
    // Four triangles run from c2 at the edges to c1 at the centre. In the right one, x = 0.9 lies
    // a fifth of the way, (1 - 0.9) / 0.5.
    case 16:
      pieces = {{QPolygonF({tl, tr, centre}), {0, 0}, {0, 0.5}, two(c2, c1)},
                {QPolygonF({tr, br, centre}), {1, 0}, {0.5, 0}, two(c2, c1)},
                {QPolygonF({br, bl, centre}), {0, 1}, {0, 0.5}, two(c2, c1)},
                {QPolygonF({bl, tl, centre}), {0, 0}, {0.5, 0}, two(c2, c1)}};
      break;
    default: return false;
  }
  painter.save();
  // Alpha above 255 counts as opaque. setOpacity replaces the painter's present opacity instead of
  // multiplying it, until the restore below.
  painter.setOpacity(std::min(alpha, 255) / 255.0);
  FillPieces(painter, rect, pieces);
  painter.restore();
  return true;
}

void DrawCornerCutFrame(QPainter& painter, const QRect& rect, platform::Colour colour, bool grow) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  // Width 0 is a cosmetic pen, one pixel wide whatever the painter's scale.
  painter.setPen(QPen(ToQColor(colour), 0));
  painter.drawPolyline(CornerCutOutline(rect, grow));
  painter.restore();
}

bool FillGradientInFrame(QPainter& painter, const QRect& rect, platform::Colour c1,
                         platform::Colour c2, std::optional<platform::Colour> frame, int kind,
                         int alpha) {
  // An empty rectangle is a failure here, unlike in DrawGradient.
  if (rect.isEmpty() || kind < 0 || kind > kLastGradientKind) return false;
  painter.save();
  QPainterPath clip;
  clip.addPolygon(QPolygonF(CornerCutOutline(rect, true)));
  clip.closeSubpath();
  // Intersecting keeps a clip the caller has already set in force.
  painter.setClipPath(clip, Qt::IntersectClip);
  DrawGradient(painter, rect, c1, c2, kind, alpha);
  painter.restore();
  // Drawn after the restore, so neither the outline clip nor alpha applies to the frame.
  if (frame) DrawCornerCutFrame(painter, rect, *frame, false);
  return true;
}

void DrawSelectionBox(QPainter& painter, const QRect& rect, platform::Colour top,
                      platform::Colour bottom, platform::Colour inner, platform::Colour outer,
                      int alpha) {
  const QRect inside = rect.adjusted(1, 1, -1, -1);
  // Filled first, so with alpha below 255 the inner colour shows through the gradient.
  painter.fillRect(inside, ToQColor(inner));
  FillGradientInFrame(painter, inside, top, bottom, inner, 0, alpha);
  DrawCornerCutFrame(painter, rect, outer, false);
}

void DrawTranslucentRect(QPainter& painter, const QRect& clip, const QRect& band,
                         platform::Colour fill, platform::Colour frame) {
  const QRect area = clip.normalized();
  // A band dragged up or to the left has negative sizes, which normalizing turns round before the
  // intersection.
  const QRect box = band.normalized();
  const QRect both = area.intersected(box);
  if (both.isEmpty()) return;
  painter.save();
  QColor tint = ToQColor(fill);
  tint.setAlpha(kBandAlpha);
  painter.fillRect(both, tint);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ToQColor(frame), 0));
  // The tint stays within the shared area, while the frame follows the whole band. drawRect
  // reaches one pixel past the given size, hence the adjustment.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.restore();
}

platform::Colour HighlightColour() {
  // Asking for the Active group keeps the colour the same when the window is not in front.
  return FromQColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

platform::Colour GetSelectionFillColor() {
  const platform::Colour h = HighlightColour();
  // Moves a channel 60 percent of the way to white in integers: 0 becomes 153, 120 becomes 201,
  // and 255 stays.
  auto lift = [](int c) { return c + (255 - c) * 60 / 100; };
  return platform::Rgb(lift(platform::RedOf(h)), lift(platform::GreenOf(h)),
                       lift(platform::BlueOf(h)));
}

QPixmap CreateStateImages() {
  constexpr int n = kStateImageSize;
  QImage strip(4 * n, n, QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter painter(&strip);
  // Cell 0 stays plain white. The others get a box: empty in cell 1, with a filled square in cell
  // 2 and a tick in cell 3.
  for (int cell = 1; cell < 4; ++cell) {
    // There is no themed check box here: every cell gets the drawn box.
    const QRect box(cell * n, 0, n, n);
    DrawGradient(painter, box, platform::Rgb(223, 222, 215), platform::Rgb(255, 255, 255), 4, 255);
    painter.setPen(QPen(ToQColor(platform::Rgb(28, 81, 128)), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (cell == 2) painter.fillRect(box.adjusted(3, 3, -3, -3), ToQColor(platform::Rgb(115, 193, 114)));
    if (cell == 3) {
      QPen tick(ToQColor(platform::Rgb(33, 161, 33)), 3);
      tick.setCapStyle(Qt::FlatCap);
      tick.setJoinStyle(Qt::MiterJoin);
      painter.setPen(tick);
      // These points are fixed positions in the strip, not derived from n, so they must be changed
      // along with kStateImageSize.
      painter.drawPolyline(QPolygon({QPoint(42, 6), QPoint(44, 8), QPoint(48, 4)}));
    }
  }
  painter.end();
  return QPixmap::fromImage(strip);
}

}  // namespace treedraw
