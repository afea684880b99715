// PieChart: one chart of the graphs of a user layer, drawn at a time: a pie whose slices are
// the item values, a square of the first item, or a group of bars standing side by side. The
// map's graph drawing fills one for every object; the graph dialog keeps one for its preview.
//
// Slices start at twelve o'clock and run clockwise in item order. Only items of a positive
// value take part in a chart (the drawing adds no others); Layout shares the full circle out
// over their sum, so that no slice sweeps more than 360 degrees whatever else the object's
// total held. Colours are COLORREF values; the outline is always opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/DeviceCoords.h"
#include "platform/Dc.h"

class PieChart {
 public:
  static constexpr int kPie = 0;
  static constexpr int kSquare = 1;
  static constexpr int kBar = 2;

  struct Item {
    int id = 0;
    double value = 0.0;
    platform::Colour colour = 0;
    double relativeHeight = 0.0;  // value / the largest value
    double startAngle = 0.0;      // radians, counter-clockwise from three o'clock
    double endAngle = 0.0;
    double startDegrees = 0.0;    // for drawing: clockwise from three o'clock
    double sweepDegrees = 0.0;
  };

  void SetType(int type) { type_ = type; }
  int Type() const { return type_; }
  void SetBarWidth(int width) { barWidth_ = width; }
  void SetAlpha(int alpha) { alpha_ = alpha; }
  int Alpha() const { return alpha_; }
  void SetScale(double scale) { scale_ = scale; }
  void SetRect(const RECT& rect) { rect_ = rect; }
  const RECT& Rect() const { return rect_; }
  double Total() const { return total_; }

  void AddItem(int id, double value, platform::Colour colour);
  // The first item of that id; nothing when there is none.
  void RemoveItem(int id);
  void Clear();
  void SetLineColor(platform::Colour colour) { lineColor_ = colour & 0xFFFFFF; }
  void SetItemColor(int id, platform::Colour colour);
  const std::vector<Item>& Items() const { return items_; }

  // Angles and relative heights; nothing while the items sum to no positive value.
  void Layout();
  // The chart in rect, smoothed: pies and squares fill the rectangle, bars stand on its
  // bottom and are as high as it times their relative height.
  void Draw(platform::Dc& dc) const;
  // The chart centred on (x, y) with radius r, unsmoothed, as direct printing draws it.
  void DrawPrint(platform::Dc& dc, int x, int y, int r) const;
  // The chart in rect on white over the word "背面", the chart at the chart's opacity, so
  // that the word shows through a translucent chart.
  void DrawPreview(platform::Dc& dc, const RECT& rect) const;

 private:
  int BarWidth() const;

  int type_ = kPie;
  int barWidth_ = 15;
  int alpha_ = 255;
  double total_ = 0.0;
  RECT rect_{};
  platform::Colour lineColor_ = 0xFFFFFF;
  double scale_ = 1.0;
  std::vector<Item> items_;
};
