// The contents of an elevation legend: the class colours of one elevation background's
// relief, each a filled sample, with the class boundaries on the lines between them, under a
// title and an optional subtitle. Measured and drawn here for the legend window (its natural
// picture and its enlarged one) and for printing, which scales the natural layout.
//
// Sizes are pixels of the natural layout: the samples are 34 wide, the rows at least 17
// high plus a gap of 1, the margins 8.
#pragma once

#include <QImage>

#include <array>
#include <string>
#include <vector>

#include "common/FontInfo.h"
#include "platform/DeviceCoords.h"
#include "raster/ReliefSetting.h"

namespace platform {
class Dc;
}
class GsiDem;

struct DemLegendContent {
  FontInfo titleStyle;
  FontInfo itemStyle;
  std::string title;
  std::string subtitle;
  int dataKind = 0;
  int method = 0;  // 0 relief with shading, 1 equal-interval relief
  int classCount = 0;
  std::array<std::uint32_t, kReliefCapacity> colours{};
  int opacity = ReliefSetting::kOpaque;
  // The boundary labels 0 .. classCount.
  std::vector<std::string> labels;
};

// The contents for a background: its relief method's classes and the kind's two titles.
DemLegendContent MakeDemLegendContent(const GsiDem& dem, const FontInfo& titleStyle, const FontInfo& itemStyle);

struct DemLegendLayout {
  int lineHeight = 0;   // a title line
  int firstRowTop = 0;  // top of the first sample
  int rowHeight = 0;
  int width = 0;  // the window, border included
  int height = 0;
};

inline constexpr int kDemLegendSampleWidth = 34;
inline constexpr int kDemLegendMinRow = 17;

DemLegendLayout MeasureDemLegend(const DemLegendContent& legend);
// The natural picture of the client area (the window less its border of 1).
QImage RenderDemLegend(const DemLegendContent& legend, const DemLegendLayout& layout);
// The contents scaled into (x, y, w, h) at dpi, for a natural client picture of natural.
void DrawDemLegendScaled(platform::Dc& dc, const DemLegendContent& legend, const DemLegendLayout& layout,
                         const QSize& natural, int x, int y, int w, int h, int dpi);
// The legend on a page in rect at dpi: white ground, the contents, the frame when asked.
void DrawDemLegendPage(platform::Dc& dc, const DemLegendContent& legend, const DemLegendLayout& layout,
                       const QSize& natural, const RECT& rect, int dpi, bool frame);
