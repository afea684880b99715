// The graphs of a user layer: the per-object data built from the graph settings, the legend
// values derived from it, and the charts drawn at the objects' anchors on the screen, on the
// printer and into map images.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Numbers.h"
#include "draw/GenDraw.h"
#include "draw/PieChart.h"
#include "layers/AttrListRow.h"
#include "layers/Gen.h"

namespace {

// A chart never grows beyond this many pixels from its anchor, whatever a tiny legend
// maximum makes of it.
constexpr double kLargestChart = 1 << 20;
// The legend's decimals for maxima up to 1: the zeros after the point, at most this many.
constexpr int kMostLegendZeros = 20;
// A bar's length follows its value directly, so the half-size figure in the legend stands for half
// of the maximum. Pies and squares grow with the root of the value, so half the size stands for a
// quarter: the root of 0.25 is 0.5.
constexpr double kBarMiddle = 0.5;
constexpr double kAreaMiddle = 0.25;

// The clamp comes before the cast because converting a double beyond the range of int is
// undefined. The cast drops the fraction, so 7.9 becomes 7.
int Truncated(double v) { return static_cast<int>(std::clamp(v, -kLargestChart, kLargestChart)); }

}  // namespace

// Makes one entry for each listed row whose graph columns all hold numbers. The entries are
// rebuilt from nothing, which also discards the anchors kept by StoreGraphAnchors, so those have
// to be stored again after this call.
void GenDraw::BuildGraphData() {
  graphEntries_.clear();
  if (gen_ == nullptr) return;
  const GraphSetting& g = graph_;
  const int n = g.ItemCount();
  std::vector<AttrListRow> rows;
  gen_->CollectListRows(rows, false);
  const int kind = gen_->GeometryKind();
  const bool joined = g.src == GraphSetting::kFromJoinedTable;
  graphEntries_.reserve(rows.size());
  for (const AttrListRow& row : rows) {
    GraphEntry e;
    e.object = row.objectIndex;
    bool missing = false;
    // The first column without a number ends the loop. The sentinel has then already been added to
    // the total, which does no harm because the entry is dropped before it is stored.
    for (int j = 0; j < n && !missing; ++j) {
      const double v = gen_->GetColumnNumber(joined, g.item[static_cast<std::size_t>(j)], row);
      if (v == kNoNumber) missing = true;
      e.values[static_cast<std::size_t>(j)] = v;
      e.total += v;
    }
    if (missing) continue;
    switch (kind) {
      case kKindPoint: {
        const GenPoint& p = gen_->Point(e.object);
        e.extent = {p.x, p.y, p.x, p.y};
        break;
      }
      case kKindLine: e.extent = gen_->Line(e.object).extent; break;
      case kKindPolygon: e.extent = gen_->Polygon(e.object).extent; break;
      default: break;
    }
    graphEntries_.push_back(e);
  }
  // Larger totals come first, so smaller charts are painted later and stay visible on top of
  // larger ones. GetGraphLegendMaximum also relies on this order for pies. Equal totals keep the
  // order of the rows.
  std::stable_sort(graphEntries_.begin(), graphEntries_.end(),
                   [](const GraphEntry& a, const GraphEntry& b) { return a.total > b.total; });
  for (GraphEntry& e : graphEntries_) {
    // Starting from the first value rather than from 0 keeps the maximum negative when all the
    // values are negative, and GraphChartSize then refuses the bar chart.
    e.maxValue = e.values[0];
    for (int j = 1; j < n; ++j) e.maxValue = std::max(e.maxValue, e.values[static_cast<std::size_t>(j)]);
  }
}

double GenDraw::GetGraphLegendMaximum() const {
  if (graphEntries_.empty()) return 0.0;
  switch (graph_.type) {
    // The entries are sorted by falling total, so the first one holds the largest.
    case GraphSetting::kPie: return graphEntries_.front().total;
    case GraphSetting::kSquare: {
      double m = 0.0;
      for (const GraphEntry& e : graphEntries_) m = std::max(m, e.values[0]);
      return m;
    }
    default: {
      double m = 0.0;
      for (const GraphEntry& e : graphEntries_) m = std::max(m, e.maxValue);
      return m;
    }
  }
}

bool GenDraw::GetGraphLegendValues(std::string& maxText, std::string& midText) const {
  const double m = GetGraphLegendMaximum();
  // Written as a negation so that a maximum that is not a number is refused along with zero and
  // negative ones.
  if (!(m > 0.0)) return false;
  int decimals = 0;
  if (!(m > 1.0)) {
    int zeros = 0;
    // Counts the zeros after the point and then adds two digits. For 0.05 the loop runs once,
    // giving three decimals and the text 0.050; a bar's middle value then reads 0.025.
    for (double v = m; v * 10.0 < 1.0 && zeros < kMostLegendZeros; v *= 10.0) ++zeros;
    decimals = zeros + 2;
  }
  const double mid = m * (graph_.type == GraphSetting::kBar ? kBarMiddle : kAreaMiddle);
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, m);
  maxText = text;
  std::snprintf(text, sizeof text, "%.*f", decimals, mid);
  midText = text;
  return true;
}

// Pies and squares are sized by the root, so that their area follows the value; bars are sized by
// the value itself. With a size of 40 and a legend maximum of 100, a value of 25 gives 40 * 5 / 10
// = 20 for a pie and 40 * 25 / 100 = 10 for a bar.
std::optional<int> GenDraw::GraphChartSize(const GraphEntry& e) const {
  const GraphSetting& g = graph_;
  // An object whose values sum to nothing positive has no graph: its size would be the root
  // of a negative number.
  if (!(e.total > 0.0)) return std::nullopt;
  if (g.type == GraphSetting::kPie && g.fixed != 0) return g.size;
  double scaleBy = std::fabs(g.LegendMaximum());
  if (g.type != GraphSetting::kBar) scaleBy = std::sqrt(scaleBy);
  // A legend maximum of 0 gives no scale to size the graphs by.
  if (!(scaleBy > 0.0) || !std::isfinite(scaleBy)) return std::nullopt;
  switch (g.type) {
    case GraphSetting::kPie: return Truncated(g.size * std::sqrt(e.total) / scaleBy);
    case GraphSetting::kSquare:
      // A positive total does not imply a positive first item, and a square is sized by that item
      // alone.
      if (!(e.values[0] > 0.0)) return std::nullopt;
      return Truncated(g.size * std::sqrt(e.values[0]) / scaleBy);
    default:
      if (!(e.maxValue > 0.0)) return std::nullopt;
      return Truncated(g.size * e.maxValue / scaleBy);
  }
}

// Relates the output's scale to the screen scale kept by PrepareLabelPositions. With 600 here
// against 200 on the screen the ratio is 3, and a chart of size 20 becomes 60. A stored scale of 0
// gives 1 instead of a division by zero.
double GenDraw::GraphPrintRatio() const {
  if (OutputMode() == kOutputScreen || !(graphScreenScale_ != 0.0)) return 1.0;
  return std::fabs(ScaleX() / graphScreenScale_);
}

// On the screen the anchor is searched anew and subtractOffset plays no part. Other outputs
// convert the world position stored for the screen view, so a chart keeps its place on the map
// even though the scale differs.
bool GenDraw::GraphAnchor(const GraphEntry& e, bool subtractOffset, POINT& out) {
  if (OutputMode() == kOutputScreen) return GetAnchorPoint(e.object, out);
  if (e.printAnchor.y == kNoLabelPoint) return false;
  if (!WorldToDevice(e.printAnchor, out)) return false;
  if (subtractOffset) ApplyPrintOffset(&out, 1);
  return !IsFarOffDevice(out);
}

int GenDraw::DrawGraphCharts(platform::Dc& dc, int object, bool subtractOffset) {
  const GraphSetting& g = graph_;
  const bool screen = OutputMode() == kOutputScreen;
  const double ratio = GraphPrintRatio();
  PieChart chart;
  chart.SetType(g.type);
  chart.SetBarWidth(g.width);
  chart.SetLineColor(g.color);
  if (!screen) chart.SetScale(ratio);
  const int n = g.ItemCount();
  int drawn = 0;
  // IsObjectSkipped decides which objects belong to which pass. Whatever the second pass paints
  // lies over the charts of the first.
  for (bool selectedPass : {false, true}) {
    for (const GraphEntry& e : graphEntries_) {
      if (object != 0 && e.object != object) continue;
      if (IsRectOutside(e.extent)) continue;
      if (IsObjectSkipped(selectedPass, gen_->GetObjectState(e.object))) continue;
      if (e.total == 0.0) continue;
      const std::optional<int> size = GraphChartSize(e);
      if (!size || *size <= 0) continue;
      POINT at;
      if (!GraphAnchor(e, subtractOffset, at)) continue;
      // The ratio is applied to the size already truncated for the screen: 7.9 becomes 7 and then
      // 21 at a ratio of 3, not 24.
      const int r = screen ? *size : RoundToInt(*size * ratio);
      if (r <= 0) continue;
      for (int j = 0; j < n; ++j) {
        const double v = e.values[static_cast<std::size_t>(j)];
        if (v > 0.0) chart.AddItem(j, v, g.itemColor[static_cast<std::size_t>(j)]);
      }
      // A square shows its first item alone.
      if (g.type == GraphSetting::kSquare) {
        while (chart.Items().size() > 1) chart.RemoveItem(chart.Items().back().id);
      }
      chart.Layout();
      if (OutputMode() == kOutputPrintPage) {
        chart.DrawPrint(dc, at.x, at.y, r);
      } else {
        if (g.type == GraphSetting::kBar) {
          // A bar chart stands on its anchor and rises by twice r, while pies and squares are
          // centred on theirs.
          chart.SetRect({at.x, at.y - 2 * r, at.x, at.y});
        } else {
          chart.SetRect({at.x - r, at.y - r, at.x + r, at.y + r});
        }
        chart.Draw(dc);
      }
      // One chart object serves the whole loop, so its items must go before the next entry. The
      // skips above all happen before the first item is added and leave nothing behind.
      chart.Clear();
      ++drawn;
    }
  }
  return drawn;
}

void GenDraw::DrawGraphs(int object) {
  if (graphEntries_.empty() || !GraphsShown() || scrollTracking_ || dc_ == nullptr) return;
  const GraphSetting& g = graph_;
  const bool screen = OutputMode() == kOutputScreen;
  if (screen && NoOffsetState() != 0 && g.IsTranslucent()) {
    // The quick redraw after an edit leaves translucent graphs to the next full paint, which
    // draws them once: their places are handed to it.
    for (const GraphEntry& e : graphEntries_) {
      if (object != 0 && e.object != object) continue;
      if (IsRectOutside(e.extent) || e.total == 0.0) continue;
      const int state = gen_->GetObjectState(e.object);
      if (state == kStateDeleted || (NoOffsetState() & state) == 0) continue;
      const std::optional<int> size = GraphChartSize(e);
      POINT at;
      if (!size || !GetAnchorPoint(e.object, at)) continue;
      const int r = *size;
      if (g.type == GraphSetting::kBar) {
        // Half the width of the bars side by side: three items of width 10 reach 15 pixels to
        // either side of the anchor.
        const int h = RoundToInt(g.ItemCount() * g.width * 0.5);
        graphRects_.push_back({at.x - h, at.y - 2 * r, at.x + h, at.y});
      } else {
        graphRects_.push_back({at.x - r, at.y - r, at.x + r, at.y + r});
      }
    }
    return;
  }
  // Graphs of objects just outside the drawn area still reach into it.
  const FRECT previous = ViewExtent();
  const RECT& u = PrintRect();
  const RECT widened{u.left - kGraphReach, u.top - kGraphReach, u.right + kGraphReach, u.bottom + kGraphReach};
  FRECT extent;
  if (DeviceRectToWorld(widened, extent)) SetViewExtent(extent);
  const bool subtractOffset = OutputMode() == kOutputPrint;
  if (!g.IsTranslucent()) {
    DrawGraphCharts(*dc_, object, subtractOffset);
  } else {
    PaintTranslucent([&](platform::Dc& layerDc) { return DrawGraphCharts(layerDc, object, subtractOffset) > 0; },
                     g.alpha);
  }
  SetViewExtent(previous);
}

// Needs the screen's transform and drawing rectangle to be set, as PrepareLabelPositions does
// before calling it. An object without an anchor in the view gets the sentinel, which GraphAnchor
// recognises by its y.
void GenDraw::StoreGraphAnchors() {
  if (!GraphsShown()) return;
  for (GraphEntry& e : graphEntries_) {
    if (gen_->GetObjectState(e.object) == kStateDeleted) continue;
    POINT d;
    FPOINT w{kNoLabelPoint, kNoLabelPoint};
    if (!GetAnchorPoint(e.object, d) || !DeviceToWorld(d, w)) w = {kNoLabelPoint, kNoLabelPoint};
    e.printAnchor = w;
  }
}
