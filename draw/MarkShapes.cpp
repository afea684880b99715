// The outline tables of the vector marks (GetVectorMarkShape, declared in MarkTables.h).
//
// Every table starts with the outline circle of 121 points (3 degrees apart, the last equal
// to the first) and its end point; the glyph figures inside it are our own simple line
// drawings. Each table has a fixed number of points and figures: a glyph is drawn with as
// few points as its picture needs and its longest segments are then split until the count
// is reached, which leaves the picture unchanged.
#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>
#include <vector>

#include "draw/MarkTables.h"

namespace {

using Figure = std::vector<FPOINT>;

// The x of 100 lies far outside the design square, so it works as a separator and not as a
// position. DrawVectorCell closes off a figure at a point whose x is above kShapeEndX, so no
// coordinate of a real outline may come near this value.
constexpr FPOINT kEndPoint{100.0, 0.0};
constexpr int kCirclePoints = 121;
constexpr double kOutlineRadius = 1.0;
// The diameter of 2.5 units equals the span that kVectorCellScale maps onto one 17-pixel cell,
// whereas the unit circle reaches about 7 pixels to either side of the centre.
constexpr double kWideOutlineRadius = 1.25;  // 10001, the collective facility district
constexpr double kRoadRadius = 0.75;         // the shared table of 10101-10499

// Gives segments + 1 points. segments must be at least 1, because the closing point is a copy of
// the first.
Figure Circle(double cx, double cy, double r, int segments) {
  Figure f;
  for (int i = 0; i <= segments; ++i) {
    if (i == segments) {
      // Copying the first point closes the ring exactly; computing the sine of a full turn would
      // leave a tiny rounding gap.
      f.push_back(f.front());
      break;
    }
    const double a = 2.0 * std::numbers::pi * i / segments;
    f.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return f;
}

Figure OutlineCircle(double r) { return Circle(0.0, 0.0, r, kCirclePoints - 1); }

// The first corner is repeated because glyph figures are drawn as open polylines, so the fourth
// side has to be in the data.
Figure Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

Figure Line(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

// An arc from angle a0 to a1 (degrees, counter-clockwise) in n segments.
Figure Arc(double cx, double cy, double r, double a0, double a1, int n) {
  Figure f;
  for (int i = 0; i <= n; ++i) {
    // The double a1 - a0 is multiplied before the division, so i / n is never an integer division.
    // Both ends are included, giving n + 1 points: 90 to 270 in 8 segments steps by 22.5 degrees
    // and yields 9.
    const double a = (a0 + (a1 - a0) * i / n) * std::numbers::pi / 180.0;
    f.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return f;
}

// No end point goes between the parts, so the last point of one is connected to the first of the
// next. In 10013 two half circles of 9 points and one closing point become a single rounded
// outline of 19 points, its straight sides coming from these connections.
Figure Join(std::initializer_list<Figure> parts) {
  Figure f;
  for (const Figure& p : parts) f.insert(f.end(), p.begin(), p.end());
  return f;
}

struct ShapeDesign {
  int code;
  // The sum is 122 for the outline circle and its end point, plus the glyph points, plus one end
  // point for each glyph figure.
  int points;   // of the whole table, end points included
  int figures;  // the outline circle included
  // Coordinates have their origin at the mark's centre and y pointing up; the painter flips y. The
  // list leaves out the outline circle and is empty for 10001.
  std::vector<Figure> glyph;
};

std::vector<ShapeDesign> Designs() {
  std::vector<Figure> sunRays;
  // Twelve rays 30 degrees apart run from radius 0.35 to 0.7, which leaves a gap of 0.1 around the
  // disc of radius 0.25.
  for (int i = 0; i < 12; ++i) {
    const double a = i * std::numbers::pi / 6.0;
    sunRays.push_back(Line(0.35 * std::cos(a), 0.35 * std::sin(a), 0.7 * std::cos(a),
                           0.7 * std::sin(a)));
  }
  std::vector<Figure> sun = {Circle(0, 0, 0.25, 12)};
  sun.insert(sun.end(), sunRays.begin(), sunRays.end());
  sun.push_back(Line(-0.6, -0.8, 0.6, -0.8));
  sun.push_back(Line(-0.15, -0.8, -0.05, -0.55));
  sun.push_back(Line(0.15, -0.8, 0.05, -0.55));

  // When a glyph is edited, its own points must not exceed points - 122 - its figure count. 10005
  // fits exactly, 122 + 5 + 1 = 128, while 10008 has room for 139 - 122 - 3 = 14 points and draws
  // 10, so Densify adds 4.
  return {
      {10001, 122, 1, {}},
      {10005, 128, 2, {Rect(-0.5, -0.5, 0.5, 0.5)}},
      {10006, 262, 6,
       {Circle(0, 0, 0.15, 12), Circle(0, 0.35, 0.2, 12), Circle(0, -0.35, 0.2, 12),
        Circle(0.35, 0, 0.2, 12), Circle(-0.35, 0, 0.2, 12)}},
      {10007, 133, 3, {{{-0.6, 0}, {0, 0.6}, {0.6, 0}}, Rect(-0.45, -0.6, 0.45, 0)}},
      {10008, 139, 4,
       {{{-0.6, 0}, {0, 0.6}, {0.6, 0}}, Rect(-0.45, -0.6, 0.45, 0), Line(0, -0.6, 0, -0.2)}},
      {10009, 137, 4,
       {Line(-0.6, 0, 0.6, 0), Line(-0.45, 0, -0.45, -0.5), Line(0.45, 0, 0.45, -0.5)}},
      {10010, 132, 2, {{{-0.4, -0.7}, {0, 0.6}, {0.4, -0.7}, {-0.2, -0.05}, {0.2, -0.05}}}},
      {10011, 131, 2,
       {{{-0.3, 0.3}, {-0.3, 0.55}, {0.3, 0.55}, {0.3, 0.1}, {0, -0.1}, {0, -0.4}}}},
      {10012, 130, 3, {{{-0.6, -0.5}, {0, 0.5}, {0.6, -0.5}}, Line(0, 0.5, 0, -0.5)}},
      {10013, 270, 5,
       {Join({Arc(-0.3, 0, 0.4, 90, 270, 8), Arc(0.3, 0, 0.4, -90, 90, 8),
              {{-0.3, 0.4}}}),
        Line(-0.3, 0.4, -0.3, -0.4), Line(0.3, 0.4, 0.3, -0.4), Line(-0.3, 0, 0.3, 0)}},
      {10014, 152, 4,
       {{{-0.6, 0.3}, {-0.3, 0.45}, {0, 0.3}, {0.3, 0.45}, {0.6, 0.3}},
        {{-0.6, 0}, {-0.3, 0.15}, {0, 0}, {0.3, 0.15}, {0.6, 0}},
        {{-0.6, -0.3}, {-0.3, -0.15}, {0, -0.3}, {0.3, -0.15}, {0.6, -0.3}}}},
      {10015, 133, 3,
       {{{-0.6, 0}, {-0.4, -0.3}, {0.4, -0.3}, {0.6, 0}},
        {{0, 0}, {0, 0.6}, {0.4, 0.05}, {0, 0.05}}}},
      {10016, 136, 4,
       {Line(-0.5, -0.6, 0.3, 0.6), Line(-0.3, -0.6, 0.5, 0.6), Line(-0.6, 0.4, 0.6, -0.2)}},
      {10017, 131, 3,
       {{{-0.4, 0.6}, {-0.4, -0.3}, {0.5, -0.3}, {0.5, 0}}, Line(-0.5, -0.5, 0.6, -0.5)}},
      {10018, 178, 2, {Arc(0, 0.05, 0.5, -60, 240, 14)}},
      {10019, 199, 5,
       {{{-0.65, 0.1}, {0, 0.6}, {0.65, 0.1}}, Rect(-0.5, -0.6, 0.5, 0.1),
        Line(-0.3, -0.6, -0.3, -0.1), Line(0.3, -0.6, 0.3, -0.1)}},
      {10020, 166, 4,
       {Line(-0.25, -0.55, -0.25, 0.55),
        {{-0.25, 0.55}, {0.15, 0.55}, {0.35, 0.45}, {0.4, 0.25}, {0.35, 0.05}, {0.15, -0.05},
         {-0.25, -0.05}},
        Line(-0.5, -0.7, 0.5, -0.7)}},
      {10021, 179, 5,
       {Rect(-0.45, -0.6, 0.15, 0.55), Rect(-0.35, 0.15, 0.05, 0.45),
        {{0.15, 0.3}, {0.4, 0.3}, {0.45, -0.2}, {0.3, -0.3}}, Line(0.4, 0.3, 0.4, 0.5)}},
      {10022, 137, 5,
       {Line(0, -0.7, 0, 0.7), {{-0.5, 0.2}, {-0.3, 0.45}, {-0.1, 0.2}},
        {{0.1, -0.2}, {0.3, -0.45}, {0.5, -0.2}}, Line(-0.6, -0.7, 0.6, -0.7)}},
      {10030, 154, 4,
       {{{0, 0.6}, {-0.3, 0.1}, {-0.3, -0.2}, {0, -0.45}, {0.3, -0.2}, {0.3, 0.1}, {0, 0.6}},
        Line(-0.6, -0.65, 0.6, -0.65), Line(0, -0.45, 0, -0.65)}},
      {10031, 157, 6,
       {Line(-0.6, 0.3, 0.2, 0.3), {{0.2, 0.3}, {0.4, 0.1}, {0.4, -0.3}},
        Line(0.3, -0.45, 0.3, -0.6), Line(0.5, -0.45, 0.5, -0.6), Line(0.4, -0.5, 0.4, -0.7)}},
      {10032, 136, 2,
       {{{-0.15, 0.5}, {0.15, 0.5}, {0.15, 0.15}, {0.5, 0.15}, {0.5, -0.15}, {0.15, -0.15},
         {0.15, -0.5}, {-0.15, -0.5}, {-0.15, -0.15}, {-0.5, -0.15}, {-0.5, 0.15},
         {-0.15, 0.15}, {-0.15, 0.5}}}},
      {10033, 152, 5,
       {Arc(0, -0.1, 0.5, 180, 360, 6), {{-0.3, 0.1}, {-0.2, 0.35}, {-0.3, 0.6}},
        {{0, 0.1}, {0.1, 0.35}, {0, 0.6}}, {{0.3, 0.1}, {0.4, 0.35}, {0.3, 0.6}}}},
      {10034, 162, 3,
       {Circle(0, 0.45, 0.15, 12),
        {{-0.4, -0.65}, {-0.25, 0.2}, {0.25, 0.2}, {0.4, -0.65}, {-0.4, -0.65}}}},
      {10035, 136, 5,
       {Line(-0.5, 0.5, 0.5, 0.5), Line(-0.5, 0.5, -0.35, -0.6), Line(0.5, 0.5, 0.35, -0.6),
        Line(-0.35, -0.6, 0.35, -0.6)}},
      {10036, 154, 5,
       {{{-0.65, 0.2}, {0, 0.6}, {0.65, 0.2}, {-0.65, 0.2}}, Line(-0.65, -0.6, 0.65, -0.6),
        Line(-0.3, 0.2, -0.3, -0.6), Line(0.3, 0.2, 0.3, -0.6)}},
      {10037, 161, 4,
       {Circle(0, 0.2, 0.35, 12), Line(0, -0.15, 0, -0.7), Line(-0.2, 0.05, 0.2, 0.35)}},
      {10038, 154, 6,
       {{{-0.35, -0.55}, {-0.35, -0.1}, {0.35, -0.1}, {0.35, -0.55}, {-0.35, -0.55}},
        {{-0.55, 0.05}, {-0.45, 0.3}, {-0.35, 0.05}, {-0.55, 0.05}},
        {{-0.25, 0.25}, {-0.15, 0.5}, {-0.05, 0.25}, {-0.25, 0.25}},
        {{0.05, 0.25}, {0.15, 0.5}, {0.25, 0.25}, {0.05, 0.25}},
        {{0.35, 0.05}, {0.45, 0.3}, {0.55, 0.05}, {0.35, 0.05}}}},
      {10039, 160, 3,
       {{{-0.6, 0}, {-0.3, 0.3}, {0.2, 0.3}, {0.5, 0}, {0.7, 0.25}, {0.7, -0.25}, {0.5, 0},
         {0.2, -0.3}, {-0.3, -0.3}, {-0.6, 0}},
        Circle(-0.3, 0.05, 0.07, 6)}},
      {10040, 134, 4,
       {Line(-0.5, 0, 0.5, 0), Line(-0.4, 0, -0.4, -0.6), Line(0.4, 0, 0.4, -0.6)}},
      {10041, 205, 3, {Arc(0, 0.1, 0.55, 0, 180, 12), Arc(0, -0.2, 0.55, 180, 360, 12)}},
      {10042, 150, 2, {{{0, -0.65}, {0, 0.65}, {0.5, 0.45}, {0, 0.25}}}},
      {10045, 132, 3,
       {Line(-0.7, 0, 0.7, 0),
        {{-0.6, -0.5}, {-0.4, -0.1}, {0, 0}, {0.4, -0.1}, {0.6, -0.5}}}},
      {10046, 387, 4,
       {{{-0.65, -0.25}, {-0.65, 0.1}, {-0.4, 0.1}, {-0.25, 0.4}, {0.3, 0.4}, {0.45, 0.1},
         {0.65, 0.1}, {0.65, -0.25}, {-0.65, -0.25}},
        Circle(-0.35, -0.35, 0.15, 12), Circle(0.35, -0.35, 0.15, 12)}},
      {10047, 153, 3,
       {Line(0, 0.6, 0, -0.6), Arc(0, -0.1, 0.5, 200, 340, 8)}},
      {10051, 403, 10,
       {Circle(0, 0.35, 0.25, 12), Circle(-0.3, 0.05, 0.25, 12), Circle(0.3, 0.05, 0.25, 12),
        Line(0, -0.2, 0, -0.7), Line(-0.3, -0.6, 0.3, -0.6), Line(-0.15, -0.45, 0, -0.3),
        Line(0.15, -0.45, 0, -0.3), Line(-0.5, -0.7, 0.5, -0.7),
        {{-0.1, -0.7}, {0, -0.6}, {0.1, -0.7}}}},
      {10052, 146, 4,
       {{{0, 0.55}, {-0.3, 0.2}, {-0.35, -0.2}, {-0.2, -0.45}, {0, -0.5}, {0.2, -0.45},
         {0.35, -0.2}, {0.3, 0.2}, {0, 0.55}},
        Line(-0.6, -0.65, 0.6, -0.65), Line(-0.1, 0.1, 0.1, -0.1)}},
      {10053, 132, 2, {{{-0.6, 0.4}, {-0.3, 0.4}, {-0.2, -0.5}, {0.6, -0.5}, {0.6, 0.4}}}},
      {10054, 133, 3,
       {{{-0.3, -0.4}, {-0.35, 0.1}, {0, 0.6}, {0.35, 0.1}, {0.3, -0.4}},
        Line(-0.5, -0.5, 0.5, -0.5)}},
      {10055, 443, 17, sun},
  };
}

// Splits the longest segment (the first of equal ones) until the figures hold coords
// points together.
void Densify(std::vector<Figure>& figures, int coords) {
  auto count = [&] {
    int n = 0;
    for (const Figure& f : figures) n += static_cast<int>(f.size());
    return n;
  };
  // Each pass adds exactly one point, so counting once is enough. 10040 needs 134 - 122 - 3 = 9
  // points and has 6: the bar of length 1.0 is halved first, then each leg of 0.6, leaving three
  // points per line. Figures that already hold coords points or more are left as they are, since
  // nothing is ever removed.
  for (int n = count(); n < coords; ++n) {
    double best = -1.0;
    std::size_t bf = 0;
    std::size_t bi = 0;
    for (std::size_t f = 0; f < figures.size(); ++f) {
      // Writing i + 1 < size avoids unsigned wrap-around on an empty figure, and measuring within
      // one figure keeps the jump between two figures from being split.
      for (std::size_t i = 0; i + 1 < figures[f].size(); ++i) {
        const double len = std::hypot(figures[f][i + 1].x - figures[f][i].x,
                                      figures[f][i + 1].y - figures[f][i].y);
        if (len > best) {
          best = len;
          bf = f;
          bi = i;
        }
      }
    }
    // At least one figure must exist here. 10001 has none, but its coords is 122 - 122 - 0 = 0, so
    // the loop body does not run.
    Figure& fig = figures[bf];
    const FPOINT mid{(fig[bi].x + fig[bi + 1].x) / 2, (fig[bi].y + fig[bi + 1].y) / 2};
    fig.insert(fig.begin() + static_cast<std::ptrdiff_t>(bi) + 1, mid);
  }
}

std::vector<FPOINT> BuildTable(const ShapeDesign& d) {
  std::vector<FPOINT> table = OutlineCircle(d.code == 10001 ? kWideOutlineRadius : kOutlineRadius);
  table.push_back(kEndPoint);
  // Densify inserts points in place, so it works on a copy and the design stays unchanged.
  std::vector<Figure> glyph = d.glyph;
  const int glyphFigures = static_cast<int>(glyph.size());
  // The table must already hold the circle and its end point here, as its size of 122 is
  // subtracted. The end points still to come, one per glyph figure, are taken off too.
  Densify(glyph, d.points - static_cast<int>(table.size()) - glyphFigures);
  for (const Figure& f : glyph) {
    table.insert(table.end(), f.begin(), f.end());
    // The last figure needs its end point as well, because DrawVectorCell draws a figure only on
    // reaching one.
    table.push_back(kEndPoint);
  }
  return table;
}

const std::map<int, std::vector<FPOINT>>& ShapeTables() {
  // Built on the first call and constant afterwards, so pointers into the vectors stay valid until
  // the program ends. Codes in Designs must be distinct, since emplace keeps the first entry of a
  // repeated code.
  static const std::map<int, std::vector<FPOINT>> tables = [] {
    std::map<int, std::vector<FPOINT>> t;
    for (const ShapeDesign& d : Designs()) t.emplace(d.code, BuildTable(d));
    return t;
  }();
  return tables;
}

// Holds just the circle and its end point, 122 points. The number inside is not part of the
// outline; DrawVectorCell writes code % 100 over it as text.
const std::vector<FPOINT>& RoadTable() {
  static const std::vector<FPOINT> table = [] {
    std::vector<FPOINT> t = OutlineCircle(kRoadRadius);
    t.push_back(kEndPoint);
    return t;
  }();
  return table;
}

}  // namespace

// Returns the number of points with end points included. The array belongs to the static tables,
// so callers must not free it.
int GetVectorMarkShape(int code, const FPOINT** points) {
  const std::vector<FPOINT>* table = nullptr;
  // Both limits belong to the shared range, and it is tested before the map, so a design entered
  // under such a code would not be found. 10100 and 10500 go to the map and, having no entry, give
  // 0.
  if (code >= 10101 && code <= 10499) {
    table = &RoadTable();
  } else {
    const auto& tables = ShapeTables();
    auto it = tables.find(code);
    if (it != tables.end()) table = &it->second;
  }
  // A caller that wants just the count may pass null. For an unknown code the pointer is still
  // written, as null, so no earlier value remains in it.
  if (points != nullptr) *points = table != nullptr ? table->data() : nullptr;
  return table != nullptr ? static_cast<int>(table->size()) : 0;
}
