/*
 * Collects coloured values and draws them as a pie, a square or a row of bars. Layout turns the
 * values into the angles and relative heights stored in the items, and the drawing methods only
 * read these, so Layout has to run after the items change and before anything is drawn. Draw fills
 * the chart's own rectangle, DrawPrint places the chart by a point and a radius, and DrawPreview
 * runs Draw on an off-screen image. Draw and DrawPrint save the Dc state and restore it at the
 * end.
 */
#include "draw/PieChart.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/Numbers.h"

namespace {

using platform::Brush;
using platform::BrushKind;
using platform::Dc;
using platform::Pen;

constexpr double kStartDegrees = 90.0;  // twelve o'clock
constexpr double kFullCircle = 360.0;
// The word behind the preview chart and where it sits from the preview's centre.
constexpr const char* kBehindWord = "背面";
constexpr int kBehindWordDx = 15;
constexpr int kBehindWordDy = 8;
constexpr int kBehindWordHeight = -16;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A slice's arc is a polygon whose sides are at most this many degrees and, on small
// charts, about this many pixels long: the sides then lie well within a pixel of the arc.
constexpr double kArcStepDegrees = 2.0;
constexpr double kArcStepPixels = 3.0;

// The slice of the ellipse in the box from start radians (counter-clockwise from three
// o'clock) clockwise over sweep degrees, as a polygon from the centre along the arc.
void Slice(Dc& dc, int left, int top, int right, int bottom, double start, double sweep) {
  // The negated test also turns away a NaN sweep, which would otherwise reach the step count.
  if (!(sweep > 0.0)) return;
  const double cx = (left + right) / 2.0;
  const double cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0;
  const double ry = (bottom - top) / 2.0;
  const double arcPixels = Radians(sweep) * std::max(rx, ry);
  const double byDegrees = std::ceil(sweep / kArcStepDegrees);
  // The smaller count wins. A 90 degree slice of radius 100 has 45 steps by degrees and 53 by
  // pixels, so 45 are used; at radius 10 the arc is about 15.7 pixels long and 6 steps do. The
  // minimum of 2 keeps a thin slice a polygon of four points.
  const int steps = std::max(2, static_cast<int>(std::min(byDegrees, std::ceil(arcPixels / kArcStepPixels))));
  std::vector<POINT> points;
  points.reserve(static_cast<std::size_t>(steps) + 2);
  points.push_back({RoundToInt(cx), RoundToInt(cy)});
  for (int i = 0; i <= steps; ++i) {
    const double a = start - Radians(sweep) * i / steps;
    // Device y grows downwards, hence the minus. Starting at 90 degrees with a sweep of 90, the
    // points run from the top of the ellipse to its right end, which is clockwise on screen.
    points.push_back({RoundToInt(cx + rx * std::cos(a)), RoundToInt(cy - ry * std::sin(a))});
  }
  dc.Polygon(points.data(), static_cast<int>(points.size()));
}

}  // namespace

void PieChart::AddItem(int id, double value, platform::Colour colour) {
  Item item;
  item.id = id;
  item.value = value;
  // Only the low 24 bits are kept, here and in SetItemColor, so higher bits in the argument never
  // reach a brush.
  item.colour = colour & 0xFFFFFF;
  items_.push_back(item);
  total_ += value;
}

// Ids are not checked for duplicates when added; this takes out the first match only, and an
// unknown id changes nothing.
void PieChart::RemoveItem(int id) {
  const auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
  if (it == items_.end()) return;
  total_ -= it->value;
  items_.erase(it);
}

void PieChart::Clear() {
  items_.clear();
  total_ = 0.0;
}

void PieChart::SetItemColor(int id, platform::Colour colour) {
  const auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
  if (it != items_.end()) it->colour = colour & 0xFFFFFF;
}

void PieChart::Layout() {
  // The circle is shared over the positive values alone: an item of no positive value has no
  // slice, and counting it would make the others sweep past the full circle.
  double positive = 0.0;
  double largest = 0.0;
  for (const Item& i : items_) {
    if (i.value > 0) positive += i.value;
    largest = std::max(largest, i.value);
  }
  // Without a positive, finite sum there is nothing to divide by, and the items keep the angles
  // and heights they already had.
  if (!(positive > 0.0) || !std::isfinite(positive)) return;
  double start = kStartDegrees;
  for (Item& i : items_) {
    const double value = std::max(i.value, 0.0);
    const double sweep = value / positive * kFullCircle;
    // Values 1 and 3 give sweeps of 90 and 270 degrees: the first slice runs from 90 to 0, the
    // second from 0 to -270, stored as 90. A single item also ends at 90, where it started, so
    // drawing relies on the sweep and not on the end angle.
    double end = start - sweep;
    if (end < 0) end += kFullCircle;
    i.startAngle = Radians(start);
    i.endAngle = Radians(end);
    i.startDegrees = kFullCircle - start;
    i.sweepDegrees = sweep;
    i.relativeHeight = largest > 0 ? value / largest : 0.0;
    start = end;
  }
}

int PieChart::BarWidth() const { return RoundToInt(barWidth_ * scale_); }

void PieChart::Draw(Dc& dc) const {
  dc.SaveDC();
  dc.SetSmoothing(true);
  const Pen outline{platform::kPenSolid | platform::kPenGeometric, std::max(1, RoundToInt(scale_)), lineColor_, {}};
  const RECT& r = rect_;
  if (type_ == kPie) {
    // The fills are drawn first without a pen and the outlines afterwards without a brush, so no
    // slice's fill covers part of a neighbour's outline.
    const Pen none{platform::kPenNull, 1, 0, {}};
    dc.SelectPen(none);
    for (const Item& i : items_) {
      dc.SelectBrush(Brush{BrushKind::Solid, i.colour});
      Slice(dc, r.left, r.top, r.right, r.bottom, i.startAngle, i.sweepDegrees);
    }
    dc.SelectPen(outline);
    dc.SelectBrush(Brush{BrushKind::Null, 0});
    // A lone slice would show a radius line from the centre to twelve o'clock, so one item gets a
    // plain ellipse; an empty chart gets the same empty circle.
    if (items_.size() >= 2) {
      for (const Item& i : items_) Slice(dc, r.left, r.top, r.right, r.bottom, i.startAngle, i.sweepDegrees);
    } else {
      dc.Ellipse(r.left, r.top, r.right, r.bottom);
    }
  } else if (type_ == kSquare) {
    dc.SelectPen(outline);
    // The square shows a single colour, that of the first item; further items have no effect on
    // it.
    if (!items_.empty()) {
      dc.SelectBrush(Brush{BrushKind::Solid, items_.front().colour});
    } else {
      dc.SelectBrush(Brush{BrushKind::Null, 0});
    }
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
  } else {
    const int w = std::max(1, BarWidth());
    const int height = r.bottom - r.top;
    const int centre = (r.left + r.right) / 2;
    dc.SelectPen(outline);
    if (items_.empty()) {
      dc.SelectBrush(Brush{BrushKind::Null, 0});
      // Adding w to the left edge keeps the full width when w is odd: 5 gives centre - 2 to centre
      // + 3.
      dc.Rectangle(centre - w / 2, r.top, centre - w / 2 + w, r.bottom);
    }
    // Centres the whole row: three bars of width 10 around 100 start at 85 and end at 115.
    int x = centre - static_cast<int>(items_.size()) * w / 2;
    for (const Item& i : items_) {
      const int h = RoundToInt(height * i.relativeHeight);
      dc.SelectBrush(Brush{BrushKind::Solid, i.colour});
      // An item of zero height draws no bar, but x still moves on, so its place in the row stays
      // empty.
      if (h > 0) dc.Rectangle(x, r.bottom - h, x + w, r.bottom);
      x += w;
    }
  }
  dc.RestoreDC();
}

void PieChart::DrawPrint(Dc& dc, int x, int y, int r) const {
  // Unlike Draw, an empty chart leaves no mark here, and the later uses of items_.front() depend
  // on this return.
  if (items_.empty() || r <= 0) return;
  dc.SaveDC();
  dc.SetSmoothing(false);
  dc.SelectPen(Pen{platform::kPenSolid | platform::kPenGeometric, std::max(1, static_cast<int>(scale_)), lineColor_, {}});
  if (type_ == kPie) {
    if (items_.size() == 1) {
      dc.SelectBrush(Brush{BrushKind::Solid, items_.front().colour});
      dc.Ellipse(x - r, y - r, x + r, y + r);
    } else {
      for (const Item& i : items_) {
        dc.SelectBrush(Brush{BrushKind::Solid, i.colour});
        Slice(dc, x - r, y - r, x + r, y + r, i.startAngle, i.sweepDegrees);
      }
    }
  } else if (type_ == kSquare) {
    dc.SelectBrush(Brush{BrushKind::Solid, items_.front().colour});
    dc.Rectangle(x - r, y - r, x + r, y + r);
  } else {
    const int w = std::max(1, BarWidth());
    // Bars stand on y and rise up to 2r above it, while the pie and the square are centred on y.
    // With r = 20, a relative height of 0.5 gives a bar of 20.
    int left = x - static_cast<int>(items_.size()) * w / 2;
    for (const Item& i : items_) {
      const int h = RoundToInt(2.0 * r * i.relativeHeight);
      dc.SelectBrush(Brush{BrushKind::Solid, i.colour});
      if (h > 0) dc.Rectangle(left, y - h, left + w, y);
      left += w;
    }
  }
  dc.RestoreDC();
}

void PieChart::DrawPreview(Dc& dc, const RECT& rect) const {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  QImage chart(w, h, QImage::Format_RGB32);
  QImage behind(w, h, QImage::Format_RGB32);
  if (chart.isNull() || behind.isNull()) return;
  chart.fill(Qt::white);
  behind.fill(Qt::white);
  {
    Dc chartDc(&chart);
    // Draw works from rect_, so a copy with the rectangle shifted to the image's origin is drawn
    // and this chart stays as it is.
    PieChart moved = *this;
    moved.rect_ = {rect_.left - rect.left, rect_.top - rect.top, rect_.right - rect.left, rect_.bottom - rect.top};
    moved.Draw(chartDc);
  }
  {
    Dc behindDc(&behind);
    platform::LogFont font;
    font.height = kBehindWordHeight;
    font.faceName = "ＭＳ ゴシック";
    behindDc.SelectFont(font);
    behindDc.SetBackgroundOpaque(false);
    behindDc.SetTextColour(0);
    behindDc.TextOut(w / 2 - kBehindWordDx, h / 2 - kBehindWordDy, kBehindWord);
    // The chart image, white ground included, is blended over the word with alpha_, so the preview
    // shows how far the chart lets through what lies behind it.
    behindDc.AlphaBlend(0, 0, chart, alpha_);
  }
  dc.BitBlt(rect.left, rect.top, w, h, behind, 0, 0);
}
