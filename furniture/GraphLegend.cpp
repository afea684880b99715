/*
 * Measures and draws the legend of a graph layer: a title, coloured boxes with field names, and a
 * size key showing the maximum and middle values. MeasureGraphLegend comes first, because drawing
 * takes its title height, single-item state and client size from the layout. The window picture,
 * the scaled drawing and the page all end in DrawContents, which works in natural layout units and
 * lets Painter convert them to device pixels. The spacing numbers in measuring and drawing are
 * tied to each other, so they must be changed together.
 */
#include "furniture/GraphLegend.h"

#include <algorithm>
#include <cmath>

#include "common/Numbers.h"
#include "common/VcCoord.h"
#include "furniture/LegendTitle.h"
#include "platform/Dc.h"
#include "thematic/GraphSetting.h"

namespace {

// These distances are in natural layout units; Painter applies the scale.
constexpr int kMargin = 8;
constexpr int kBox = 17;
constexpr int kBoxText = 31;   // the field names' left edge
constexpr int kBarLeft = 24;   // the key's bar
constexpr int kLabelGap = 4;   // from a leader line's end to its label
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr platform::Colour kBlack = 0x000000;
constexpr double kPenDivisor = 109.0;
constexpr int kScreenDpi = 96;

int Round(double v) { return RoundToInt(v); }

// The cast drops the fraction towards zero and keeps the sign of the height.
platform::LogFont Scaled(platform::LogFont font, double s) {
  font.height = static_cast<int>(font.height * s);
  return font;
}

// A colour at opacity over the white ground.
platform::Colour OverWhite(platform::Colour c, int opacity) {
  const int a = std::clamp(opacity, 0, 255);
  // Blends in integers, with 127 added so the division rounds to nearest. Black at opacity 128
  // gives (0 + 255 * 127 + 127) / 255 = 127. The result is a solid colour, so the device needs no
  // transparency.
  auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return platform::Rgb(mix(platform::RedOf(c)), mix(platform::GreenOf(c)), mix(platform::BlueOf(c)));
}

// A square graph counts as single whatever its number of items, and its key then stands in for the
// list of boxes.
bool IsSingleItem(const GraphSetting& g) { return g.type == GraphSetting::kSquare || g.ItemCount() == 1; }

// The key follows the boxes of bars and of pies sized by their values.
bool HasKeyBelowItems(const GraphSetting& g) {
  return g.type == GraphSetting::kBar || (g.type == GraphSetting::kPie && g.fixed == 0);
}

// The longer legend value (the middle one of two equally long) with the unit.
std::string LongerValue(const GraphSetting& g) {
  return (g.legendMax.size() > g.legendMid.size() ? g.legendMax : g.legendMid) + g.unit;
}

struct Painter {
  platform::Dc& dc;
  double ox, oy, s;
  int penWidth;

  // Positions are scaled first and rounded last, so shapes that share a layout coordinate also
  // share the device pixel. Rounding sizes separately could open gaps between them.
  int X(double v) const { return Round(ox + v * s); }
  int Y(double v) const { return Round(oy + v * s); }
  // A null fill selects an empty brush, which leaves what is already drawn visible inside the
  // outline.
  void Shape(bool ellipse, double l, double t, double r, double b, platform::Colour outline,
             const platform::Colour* fill) {
    dc.SelectPen(platform::Pen{platform::kPenSolid, penWidth, outline, {}});
    dc.SelectBrush(fill != nullptr ? platform::Brush{platform::BrushKind::Solid, *fill, 0, nullptr}
                                   : platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    if (ellipse) {
      dc.Ellipse(X(l), Y(t), X(r), Y(b));
    } else {
      dc.Rectangle(X(l), Y(t), X(r), Y(b));
    }
  }
};

// The size key with its centre line at yc (unscaled), at opacity, filled with fill.
void DrawKey(Painter& p, const GraphLegendContent& legend, double yc, int opacity, platform::Colour fill,
             const FontInfo& labelStyle, const platform::LogFont& labelFont) {
  const GraphSetting& g = *legend.graph;
  const double S = g.size;
  // Integer halving makes the bar 2 * B wide, so an odd width loses one unit: 15 is drawn as 14.
  const int B = g.width / 2;
  const bool bar = g.type == GraphSetting::kBar;
  const bool pie = g.type == GraphSetting::kPie;
  const double cx = bar ? kBarLeft + B : kMargin + S;
  const platform::Colour outline = OverWhite(g.color, opacity);
  const platform::Colour inside = OverWhite(fill, opacity);
  if (bar) {
    p.Shape(false, kBarLeft, yc - S, kBarLeft + 2 * B, yc + S, outline, &inside);
  } else {
    p.Shape(pie, kMargin, yc - S, kMargin + 2 * S, yc + S, outline, &inside);
  }
  // M is the top of the middle symbol relative to the centre line; its bottom is the big symbol's
  // bottom, yc + S. With size 30 and ratio 0.5, M is 30 - 30 = 0 and the symbol fills the lower
  // half. At ratio 0, M equals S and it shrinks to nothing at the bottom edge.
  const int M = static_cast<int>(S - static_cast<int>(2 * S * legend.ratio));
  if (bar) {
    p.Shape(false, kBarLeft, yc + M, kBarLeft + 2 * B, yc + S, outline, nullptr);
  } else {
    // A circle or square shrinks in width as well as height: size 30 at ratio 0.5 gives a half
    // width of 15, matching its height of 30. The bar above keeps its full width.
    const int half = static_cast<int>(legend.ratio * S);
    p.Shape(pie, cx - half, yc + M, cx + half, yc + S, outline, nullptr);
  }
  const std::string l1 = g.legendMax + g.unit;
  const std::string l2 = g.legendMid + g.unit;
  p.dc.SelectFont(labelFont);
  const platform::TextSize e1 = p.dc.GetTextExtent(l1);
  const platform::TextSize e2 = p.dc.GetTextExtent(l2);
  const int wider = std::max(e1.cx, e2.cx);
  // Both labels end at one right edge: the narrower one's line reaches further.
  const int end = Round((bar ? 2 * B + 40 : 2 * S + 16) * p.s);
  // If the labels are 40 and 30 wide, the first line stops at end and the second at end + 10, so
  // both texts finish at the same x. The text widths are already in device pixels and must not be
  // scaled again.
  const int end1 = end + (wider - e1.cx);
  const int end2 = end + (wider - e2.cx);
  p.dc.SelectPen(platform::Pen{platform::kPenSolid, p.penWidth, kBlack, {}});
  // Both leader lines start on the symbols' vertical axis, each at the top of its own symbol.
  const int x0 = p.X(cx);
  const int y1 = p.Y(yc - S);
  const int y2 = p.Y(yc + M);
  const POINT line1[2] = {{x0, y1}, {Round(p.ox) + end1, y1}};
  const POINT line2[2] = {{x0, y2}, {Round(p.ox) + end2, y2}};
  p.dc.Polyline(line1, 2);
  p.dc.Polyline(line2, 2);
  const int gap = Round(kLabelGap * p.s);
  p.dc.SetBackgroundOpaque(false);
  p.dc.SetTextColour(labelStyle.textColor);
  p.dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  // Text is placed by its top edge, so half its height is taken off to centre it on the leader
  // line.
  p.dc.TextOut(Round(p.ox) + end1 + gap, y1 - Round(e1.cy / 2.0), l1);
  p.dc.TextOut(Round(p.ox) + end2 + gap, y2 - Round(e2.cy / 2.0), l2);
}

void DrawContents(platform::Dc& dc, const GraphLegendContent& legend, const GraphLegendLayout& layout, double ox,
                  double oy, double s, int contentWidth, int dpi) {
  const GraphSetting& g = *legend.graph;
  // Only the natural picture at screen resolution uses a fixed one-pixel pen; any other scale or
  // dpi gets its width from PrinterLineWidth.
  Painter p{dc, ox, oy, s, s == 1.0 && dpi == kScreenDpi ? 1 : PrinterLineWidth(1, dpi)};
  dc.SetSmoothing(true);
  dc.SetBackgroundOpaque(false);
  const bool titled = !g.title.empty();
  const platform::LogFont titleFont = Scaled(legend.titleStyle.font, s);
  const platform::LogFont itemFont = Scaled(legend.itemStyle.font, s);
  double y = kMargin;
  if (titled) {
    dc.SelectFont(titleFont);
    dc.SetTextColour(legend.titleStyle.textColor);
    DrawLegendTitle(dc, g.title, Round(ox + contentWidth / 2.0), p.Y(kMargin));
    // From here y is the first free position in natural units. The 20 and 16 match what
    // MeasureGraphLegend adds for a titled legend.
    y = layout.titleHeight + (layout.singleItem ? 20 : 16);
  }
  if (layout.singleItem) {
    // The key stands for the one item; its values take the title's colour.
    FontInfo labels = legend.titleStyle;
    if (!titled) labels.textColor = kBlack;
    // The centre lies S + 4 below y, which puts the top of the big symbol 4 below y. The item's
    // own colour and opacity fill it, since no box shows them.
    DrawKey(p, legend, y + g.size + 4, g.alpha, g.itemColor[0], labels, itemFont);
    dc.SetSmoothing(false);
    return;
  }
  // The row height is measured with the unscaled font because y stays in natural units until p.Y
  // scales it. Measuring with itemFont would apply the scale twice.
  dc.SelectFont(legend.itemStyle.font);
  const int h0 = dc.GetTextExtent("0").cy;
  const int row = std::max(kBox, h0);
  // Whichever of box and text is lower gets centred in the row. A text height of 25 moves the box
  // down by 4; a height of 13 keeps the row at 17 and moves the text down by 2.
  const int boxOffset = Round((row - kBox) / 2.0);
  const int textOffset = h0 < kBox ? Round((kBox - h0) / 2.0) : 0;
  const int count = g.ItemCount();
  for (int i = 0; i < count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const platform::Colour fill = OverWhite(g.itemColor[k], g.alpha);
    p.Shape(false, kMargin, y + boxOffset, kMargin + kBox, y + boxOffset + kBox, OverWhite(g.color, g.alpha), &fill);
    dc.SelectFont(itemFont);
    dc.SetTextColour(legend.itemStyle.textColor);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    // An item without a name still gets its box and its row, with empty text beside it.
    dc.TextOut(p.X(kBoxText), p.Y(y + textOffset), k < legend.names.size() ? legend.names[k] : std::string());
    y += row + 4;
  }
  if (HasKeyBelowItems(g)) {
    // The key's top is 12 below the rows. It is filled plain white at full opacity, as it stands
    // for all items and not for one colour.
    DrawKey(p, legend, y + g.size + 12, GraphSetting::kOpaque, kWhite, legend.itemStyle, itemFont);
  }
  dc.SetSmoothing(false);
}

}  // namespace

double GraphLegendRatio(const GraphSetting& graph) {
  const double max = ReadDouble(graph.legendMax);
  const double mid = ReadDouble(graph.legendMid);
  // Written as negated comparisons so that a NaN also ends in 0, and a maximum of zero or less
  // never reaches the division.
  if (!(max > 0.0) || !(mid >= 0.0)) return 0.0;
  // Bars compare by height, the other symbols by area, hence the square roots. A maximum of 100
  // and a middle value of 25 give 0.25 for bars and 0.5 for pies and squares.
  const double ratio = graph.type == GraphSetting::kBar ? mid / max : std::sqrt(mid) / std::sqrt(max);
  // A middle value above the maximum would draw the middle symbol outside the big one.
  return std::clamp(ratio, 0.0, 1.0);
}

GraphLegendLayout MeasureGraphLegend(const GraphLegendContent& legend) {
  GraphLegendLayout layout;
  if (legend.graph == nullptr) return layout;
  const GraphSetting& g = *legend.graph;
  // The one-pixel image is never shown; it only gives the device context something to measure text
  // on.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  dc.SelectFont(legend.titleStyle.font);
  const bool titled = !g.title.empty();
  const platform::TextSize title = titled ? MeasureLegendTitle(dc, g.title) : platform::TextSize{};
  layout.titleHeight = title.cy;
  dc.SelectFont(legend.itemStyle.font);
  const int valueWidth = dc.GetTextExtent(LongerValue(g)).cx;
  const int S = g.size;
  const bool bar = g.type == GraphSetting::kBar;
  int h = titled ? title.cy + 16 : 8;
  int w = 0;
  layout.singleItem = IsSingleItem(g);
  if (layout.singleItem) {
    const int nameWidth = legend.names.empty() ? 0 : dc.GetTextExtent(legend.names.front()).cx;
    w = std::max(nameWidth, title.cx) + 8;
    if (titled) h += 4;
    // This is where the value text begins: the leader line's end in DrawKey, 2 * B + 40 or 2 * S +
    // 16, plus the label gap of 4.
    const int key = bar ? g.width + 44 : 2 * S + 20;
    w = std::max(w, key + valueWidth) + 8;
    h += 2 * S + 12;
  } else {
    int widest = 0;
    int highest = kBox;
    for (int i = 0; i < g.ItemCount(); ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const platform::TextSize e = dc.GetTextExtent(k < legend.names.size() ? legend.names[k] : std::string());
      widest = std::max(widest, e.cx);
      highest = std::max(highest, e.cy);
    }
    // The 23 is the names' left edge of 31 less the margin of 8, which is added back at the end of
    // the line. The right margin follows below.
    w = std::max(widest + 23, title.cx) + 8;
    h += (highest + 4) * g.ItemCount();
    if (HasKeyBelowItems(g)) {
      const int key = bar ? g.width + 44 : 2 * S + 20;
      h += 2 * S + 12;
      w = std::max(w, key + valueWidth);
    }
    w += 8;
    h += 8;
  }
  layout.window = QSize(w, h);
  // The client area is the window less a border of 1 on each side, kept at 1 or more so that a
  // picture can be made from it.
  layout.client = QSize(std::max(1, w - 2), std::max(1, h - 2));
  return layout;
}

QImage RenderGraphLegend(const GraphLegendContent& legend, const GraphLegendLayout& layout) {
  QImage picture(std::max(1, layout.client.width()), std::max(1, layout.client.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(Qt::white);
  if (legend.graph == nullptr) return picture;
  platform::Dc dc(&picture);
  DrawContents(dc, legend, layout, 0, 0, 1.0, picture.width(), kScreenDpi);
  return picture;
}

void DrawGraphLegendScaled(platform::Dc& dc, const GraphLegendContent& legend, const GraphLegendLayout& layout, int x,
                           int y, int w, int h, int dpi) {
  const QSize natural = layout.client;
  if (legend.graph == nullptr || natural.width() <= 0 || natural.height() <= 0 || w <= 0 || h <= 0) return;
  // The smaller ratio keeps the proportion and fits both ways: a natural 200 x 100 in 600 x 200 is
  // scaled by 2, not 3. The full w is still passed on, so the title is centred in the whole area
  // while the items stay at the left.
  const double s = std::min(static_cast<double>(w) / natural.width(), static_cast<double>(h) / natural.height());
  DrawContents(dc, legend, layout, x, y, s, w, dpi);
}

void DrawGraphLegendPage(platform::Dc& dc, const GraphLegendContent& legend, const GraphLegendLayout& layout,
                         const RECT& rect, int dpi, bool frame) {
  // At 600 dpi p is 5 and hp is 3, so the contents start 3 pixels in and lose 5 in width and
  // height, leaving room for the frame. Below 109 dpi both are 0 and there is no inset.
  const int p = static_cast<int>(dpi / kPenDivisor);
  const int hp = static_cast<int>(p * 0.5 + 0.5);
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, kWhite);
  DrawGraphLegendScaled(dc, legend, layout, rect.left + hp, rect.top + hp, rect.right - rect.left - p,
                        rect.bottom - rect.top - p, dpi);
  if (frame) {
    // The frame is drawn last, over the contents, and stays at least one pixel wide even when p is
    // 0.
    dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, p), kBlack, {}});
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
}
