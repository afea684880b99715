/*
 * Produces the legend of an elevation relief: titles above a column of colour samples with the
 * class limits beside them. MakeDemLegendContent copies what is needed out of the GsiDem,
 * MeasureDemLegend turns that into pixel sizes, and the drawing functions take both, so a layout
 * must come from the same content it is drawn with. RenderDemLegend makes a picture at natural
 * size; DrawDemLegendPage clears a rectangle and has DrawDemLegendScaled fit the legend into it.
 * Throughout, classCount samples go with classCount + 1 labels, since a label marks a limit and
 * not a class.
 */
#include "furniture/DemLegend.h"

#include <algorithm>
#include <cmath>

#include "common/Numbers.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/Legend.h"
#include "draw/controls/LegendSample.h"
#include "platform/Dc.h"
#include "platform/TextCodec.h"
#include "raster/GsiDem.h"

namespace {

// These distances are pixels at natural size; DrawDemLegendScaled multiplies the ones it uses by
// its scale.
constexpr int kMargin = 8;
constexpr int kTitleGap = 2;
constexpr int kFirstRowGap = 22;
constexpr int kLabelGap = 16;
constexpr int kBottomExtra = 9;
constexpr int kWidthExtra = 8;
constexpr int kBorder = 1;
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr platform::Colour kBlack = 0x000000;
constexpr double kPenDivisor = 109.0;

int Round(double v) { return RoundToInt(v); }

// k must be below classCount: the last label has no sample of its own.
Legend Sample(const DemLegendContent& legend, int k) {
  Legend item;
  item.kind = kLegendFill;
  item.style = 0;
  item.colour = legend.colours[static_cast<std::size_t>(k)];
  item.opacity = legend.opacity;
  return item;
}

SampleTools Tools() { return SampleTools{ControlMarks(), ControlPatterns()}; }

}  // namespace

// Method 1 reads the interval relief, and any other value the ordinary one.
DemLegendContent MakeDemLegendContent(const GsiDem& dem, const FontInfo& titleStyle, const FontInfo& itemStyle) {
  DemLegendContent legend;
  legend.titleStyle = titleStyle;
  legend.itemStyle = itemStyle;
  legend.title = dem.Info().legendTitle1;
  legend.subtitle = dem.Info().legendTitle2;
  legend.dataKind = dem.DataKind();
  legend.method = dem.ReliefMethod();
  if (legend.method == 1) {
    const IntervalReliefSetting& r = dem.IntervalRelief();
    // Clamped because the count later serves as the bound for indexing colours and labels.
    legend.classCount = std::clamp(r.classCount, 0, kReliefMaxClasses);
    legend.colours = r.classColors;
    legend.opacity = r.alpha;
    // The loop includes classCount itself: 5 classes give 6 labels, and 0 classes still give one.
    for (int k = 0; k <= legend.classCount; ++k) legend.labels.push_back(r.FormatValue(k));
  } else {
    const ReliefSetting& r = dem.Relief();
    legend.classCount = std::clamp(r.classCount, 0, kReliefMaxClasses);
    legend.colours = r.classColors;
    legend.opacity = r.alpha;
    for (int k = 0; k <= legend.classCount; ++k) legend.labels.push_back(r.FormatClassValue(k));
  }
  return legend;
}

DemLegendLayout MeasureDemLegend(const DemLegendContent& legend) {
  DemLegendLayout layout;
  // Text can only be measured through a Dc, so a one-pixel image provides one; nothing is drawn on
  // it.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  dc.SelectFont(legend.titleStyle.font);
  const platform::TextSize title = dc.GetTextExtent(legend.title);
  const platform::TextSize subtitle = dc.GetTextExtent(legend.subtitle);
  layout.lineHeight = title.cy + kTitleGap;
  layout.firstRowTop = layout.lineHeight + kFirstRowGap;
  if (!legend.subtitle.empty()) layout.firstRowTop += layout.lineHeight;
  dc.SelectFont(legend.itemStyle.font);
  const platform::TextSize digit = dc.GetTextExtent("0");
  layout.rowHeight = std::max(digit.cy, kDemLegendMinRow);
  // The last label hangs below the last sample, and the final two terms make room for it. With
  // lineHeight 18, no subtitle, 5 classes and rowHeight 20, the first row starts at 40 and the
  // height is 40 + 5 * 21 + 6 + 9 = 160.
  layout.height = layout.firstRowTop + legend.classCount * (layout.rowHeight + 1) + layout.rowHeight / 3 + kBottomExtra;
  std::size_t widest = 0;
  // Label width is an estimate, the longest byte count times the width of "0", so a character of
  // several bytes counts several times.
  for (const std::string& label : legend.labels) widest = std::max(widest, label.size());
  const int titles = std::max(title.cx, subtitle.cx) + kMargin;
  const int labels = digit.cx * static_cast<int>(widest) + kDemLegendSampleWidth + kLabelGap;
  layout.width = std::max(titles, labels) + kWidthExtra;
  return layout;
}

QImage RenderDemLegend(const DemLegendContent& legend, const DemLegendLayout& layout) {
  // The picture leaves out the border on each side, so it is 2 pixels smaller than the layout both
  // ways, but never below 1 by 1.
  const int w = std::max(1, layout.width - 2 * kBorder);
  const int h = std::max(1, layout.height - 2 * kBorder);
  QImage picture(w, h, QImage::Format_RGB32);
  // QImage is null when its memory could not be allocated; the caller then receives the null
  // image.
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  dc.FillRect(0, 0, w, h, kWhite);
  dc.SetBackgroundOpaque(false);
  dc.SelectFont(legend.titleStyle.font);
  dc.SetTextColour(legend.titleStyle.textColor);
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  dc.TextOut(w / 2, kMargin, legend.title);
  if (!legend.subtitle.empty()) dc.TextOut(w / 2, kMargin + layout.lineHeight, legend.subtitle);
  // Raises a label by about half a row so that its middle meets the sample's top edge: 9 pixels
  // for a row of 20.
  const int labelOffset = (layout.rowHeight >> 1) - 1;
  RECT sample{kMargin, layout.firstRowTop, kMargin + kDemLegendSampleWidth, layout.firstRowTop + layout.rowHeight};
  const SampleTools tools = Tools();
  for (int k = 0; k <= legend.classCount; ++k) {
    // Font, colour, background and alignment are set on each pass, so the labels do not depend on
    // what DrawLegendSample leaves selected.
    dc.SelectFont(legend.itemStyle.font);
    dc.SetTextColour(legend.itemStyle.textColor);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    // Each label sits on the line between the two samples it separates.
    dc.TextOut(kDemLegendSampleWidth + kLabelGap, sample.top - labelOffset, legend.labels[static_cast<std::size_t>(k)]);
    if (k == legend.classCount) break;
    DrawLegendSample(dc, Sample(legend, k), sample, tools);
    // The extra pixel is the gap between samples and must match the rowHeight + 1 in
    // MeasureDemLegend.
    sample.top += layout.rowHeight + 1;
    sample.bottom += layout.rowHeight + 1;
  }
  return picture;
}

// Draws the legend as large as it fits into w by h without distortion. A natural size of 200 by
// 300 in 400 by 450 gives the scale min(2, 1.5) = 1.5. Titles are centred over the whole of w, but
// the samples start at the left margin, so spare width stays on the right.
void DrawDemLegendScaled(platform::Dc& dc, const DemLegendContent& legend, const DemLegendLayout& layout,
                         const QSize& natural, int x, int y, int w, int h, int dpi) {
  // Also keeps the divisions below from dividing by zero.
  if (natural.width() <= 0 || natural.height() <= 0 || w <= 0 || h <= 0) return;
  const double s = std::min(static_cast<double>(w) / natural.width(), static_cast<double>(h) / natural.height());
  platform::LogFont titleFont = legend.titleStyle.font;
  // The cast drops the fraction, so the text may come out slightly smaller than the exact scale.
  titleFont.height = static_cast<int>(titleFont.height * s);
  platform::LogFont itemFont = legend.itemStyle.font;
  itemFont.height = static_cast<int>(itemFont.height * s);
  dc.SetBackgroundOpaque(false);
  dc.SelectFont(titleFont);
  dc.SetTextColour(legend.titleStyle.textColor);
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  const int titleTop = y + Round(kMargin * s);
  dc.TextOut(x + w / 2, titleTop, legend.title);
  if (!legend.subtitle.empty()) dc.TextOut(x + w / 2, titleTop + Round(layout.lineHeight * s), legend.subtitle);
  dc.SelectFont(itemFont);
  // Measured again with the scaled font, because text height need not grow exactly with s;
  // layout.rowHeight is not used here.
  const double rowHeight = std::max(static_cast<double>(dc.GetTextExtent("0").cy), kDemLegendMinRow * s);
  const double labelOffset = rowHeight * 0.5 - 1;
  const double left = x + Round(kMargin * s);
  const double width = Round(kDemLegendSampleWidth * s);
  // Kept as a double so that rounding errors do not add up from row to row.
  double top = y + Round(layout.firstRowTop * s);
  const int labelX = Round(left + width + kMargin * s);
  const SampleTools tools = Tools();
  for (int k = 0; k <= legend.classCount; ++k) {
    dc.SelectFont(itemFont);
    dc.SetTextColour(legend.itemStyle.textColor);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    dc.TextOut(labelX, Round(top - labelOffset), legend.labels[static_cast<std::size_t>(k)]);
    if (k == legend.classCount) break;
    DrawLegendSampleScaled(dc, Sample(legend, k), left, top, left + width, top + rowHeight, dpi, tools);
    // s is the one-pixel gap between samples, scaled.
    top += rowHeight + s;
  }
}

void DrawDemLegendPage(platform::Dc& dc, const DemLegendContent& legend, const DemLegendLayout& layout,
                       const QSize& natural, const RECT& rect, int dpi, bool frame) {
  // p is the frame's pen width and hp half of it, rounded. At 300 dpi p is 2 and hp 1; at 600 dpi
  // p is 5 and hp 3; at 96 dpi both are 0.
  const int p = static_cast<int>(dpi / kPenDivisor);
  const int hp = static_cast<int>(p * 0.5 + 0.5);
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, kWhite);
  // The legend is inset by the pen width whether or not a frame is drawn, so its position and size
  // do not depend on frame.
  DrawDemLegendScaled(dc, legend, layout, natural, rect.left + hp, rect.top + hp, rect.right - rect.left - p,
                      rect.bottom - rect.top - p, dpi);
  if (frame) {
    // Drawn last, over the legend, with a null brush so that the inside is not filled again. The
    // pen is at least 1 wide, which matters at low dpi where p is 0.
    dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, p), kBlack, {}});
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
}
