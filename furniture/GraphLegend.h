// The contents of a graph legend: the title, one colour box per item with its field name,
// and a size key (the largest and the middle graph with their values). A graph of one item,
// and every square graph, shows the key in the item's colour instead of the boxes.
// Measured and drawn here for the legend window (natural and enlarged picture), printing and
// image output, which scale the natural layout.
//
// Sizes are pixels of the natural layout; the window has a border of 1 around the client
// picture. Translucent boxes and symbols are mixed with the legend's white ground.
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
struct GraphSetting;

struct GraphLegendContent {
  const GraphSetting* graph = nullptr;
  FontInfo titleStyle;
  FontInfo itemStyle;
  // The field names of the items, in item order.
  std::vector<std::string> names;
  // The middle value over the maximum (their square roots for pies and squares, whose
  // area shows the value); fixed when the legend is made.
  double ratio = 0.0;
};

// The ratio of a setting's legend values; 0 when the maximum is not positive.
double GraphLegendRatio(const GraphSetting& graph);

struct GraphLegendLayout {
  bool singleItem = false;
  int titleHeight = 0;  // 0 without a title
  QSize window;         // the natural size, border included
  QSize client;         // the window less its border
};

GraphLegendLayout MeasureGraphLegend(const GraphLegendContent& legend);
// The natural client picture.
QImage RenderGraphLegend(const GraphLegendContent& legend, const GraphLegendLayout& layout);
// The contents scaled into (x, y, w, h) at dpi, for the natural layout.
void DrawGraphLegendScaled(platform::Dc& dc, const GraphLegendContent& legend, const GraphLegendLayout& layout,
                           int x, int y, int w, int h, int dpi);
// The legend on a page in rect at dpi: white ground, the contents, the frame when asked.
void DrawGraphLegendPage(platform::Dc& dc, const GraphLegendContent& legend, const GraphLegendLayout& layout,
                         const RECT& rect, int dpi, bool frame);
