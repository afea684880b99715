// The contents of a colour-class legend: the classes of a layer's colour classification,
// each with its style sample, under the classification's title. Class ranges read
// "lower～upper" with the unit and "以下" (the first class) or "未満"; unique values show
// their legend names in columns of at most 36 rows (20 columns beyond 720 classes).
// Measured and drawn here for the legend window (natural and enlarged picture), for
// printing and for image output, which scale the natural layout.
//
// Sizes are pixels of the natural layout; the window has a border of 1 around the client
// picture. The record is read, never kept: the caller keeps it alive while drawing.
#pragma once

#include <QImage>
#include <QSize>

#include <string>
#include <vector>

#include "common/FontInfo.h"
#include "platform/DeviceCoords.h"

namespace platform {
class Dc;
}
struct RankSetting;

struct RankLegendContent {
  const RankSetting* rank = nullptr;
  FontInfo titleStyle;
  FontInfo itemStyle;
  int geometry = 1;  // the layer's kind: 1 point, 2 line, 3 polygon
};

// The unique-value classes in columns: rows per column and the number of columns.
struct RankLegendColumns {
  int rows = 0;
  int columns = 0;
};
inline constexpr int kRankLegendRowsPerColumn = 36;
inline constexpr int kRankLegendMaxColumns = 20;
// As few columns of at most 36 rows as hold count classes, the rows spread evenly; beyond
// 720 classes 20 columns of equal length.
RankLegendColumns RankLegendColumnLayout(int count);

// The width of the sample column of a layer kind: lines need room for their pattern.
int RankLegendSampleWidth(int geometry);

struct RankLegendLayout {
  int sampleWidth = 0;    // Q
  int titleHeight = 0;    // 0 without a title
  int titleRow = 0;       // title height + 3
  int digitWidth = 0;     // "0" in the item style
  int digitHeight = 0;
  RankLegendColumns columns;
  std::vector<int> columnWidths;  // unique values
  int lowerChars = 0;             // class ranges: the widths of the two numbers
  int upperChars = 0;
  QSize window;  // the natural size, border included
  QSize client;  // the window less its border
};

RankLegendLayout MeasureRankLegend(const RankLegendContent& legend);
// The text of class range i: both bounds right-aligned in their columns of characters, and
// the unit.
std::string RankLegendRangeText(const RankSetting& rank, const RankLegendLayout& layout, int i);

// The natural client picture.
QImage RenderRankLegend(const RankLegendContent& legend, const RankLegendLayout& layout);
// The contents scaled into (x, y, w, h) at dpi, for the natural layout.
void DrawRankLegendScaled(platform::Dc& dc, const RankLegendContent& legend, const RankLegendLayout& layout,
                          int x, int y, int w, int h, int dpi);
// The legend on a page in rect at dpi: white ground, the contents, the frame when asked.
void DrawRankLegendPage(platform::Dc& dc, const RankLegendContent& legend, const RankLegendLayout& layout,
                        const RECT& rect, int dpi, bool frame);
