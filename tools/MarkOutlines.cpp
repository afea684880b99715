#include "tools/MarkOutlines.h"

#include <array>

namespace {

enum class Shape { Circle, TwoCircles, Triangle, Square, Cross, Pictogram, Unknown };

struct Outline {
  Shape shape;
  int a;      // radius, half size, or the low edge of a square
  int b;      // inner radius of two circles, or the high edge of a square
  int width;  // pen width
};

// Codes 1 to 10 and 30 to 39; the pictograms and unknown codes are handled apart.
Outline Describe(int code) {
  switch (code) {
    case 1: return {Shape::Circle, 4, 0, 1};
    case 2: return {Shape::Triangle, 4, 0, 1};
    case 3: return {Shape::Square, -4, 4, 1};
    case 4: return {Shape::Cross, 4, 0, 2};
    case 5: return {Shape::TwoCircles, 4, 2, 1};
    case 6: return {Shape::TwoCircles, 7, 6, 1};
    case 7: return {Shape::Triangle, 7, 0, 2};
    case 8: return {Shape::Square, -6, 7, 2};
    case 9: return {Shape::Cross, 7, 0, 2};
    case 10: return {Shape::TwoCircles, 7, 5, 1};
    case 30: return {Shape::Circle, 5, 0, 1};
    case 31: return {Shape::Triangle, 5, 0, 1};
    case 32: return {Shape::Square, -5, 5, 1};
    case 33: return {Shape::Cross, 5, 0, 2};
    case 34: return {Shape::TwoCircles, 5, 3, 1};
    case 35: return {Shape::Circle, 6, 0, 1};
    case 36: return {Shape::Triangle, 6, 0, 1};
    case 37: return {Shape::Square, -6, 6, 1};
    case 38: return {Shape::Cross, 6, 0, 2};
    case 39: return {Shape::TwoCircles, 6, 4, 1};
    default: break;
  }
  if (code >= 11 && code <= 29) return {Shape::Pictogram, 8, 0, 1};
  return {Shape::Unknown, 5, 3, 1};
}

// One pictogram: one-pixel strokes, a single pixel and one two-pixel stroke, in offsets
// from the point within -8..+8. Unused stroke slots have equal ends.
struct Stroke {
  int x0, y0, x1, y1;
};
struct Pictogram {
  std::array<Stroke, 3> thin;
  Stroke thick;
  int dotX, dotY;
};

// Arrows in the eight directions (11-18), double arrows on the four axes (19-22) and
// seven signs (23-29).
constexpr std::array<Pictogram, 19> kPictograms = {{
    {{{{0, 8, 0, -8}, {0, -8, -4, -4}, {0, -8, 4, -4}}}, {-3, 7, 3, 7}, 0, 4},    // 11 up
    {{{{-8, 8, 8, -8}, {8, -8, 2, -8}, {8, -8, 8, -2}}}, {-7, 4, -4, 7}, -2, 2},  // 12 up right
    {{{{-8, 0, 8, 0}, {8, 0, 4, -4}, {8, 0, 4, 4}}}, {-7, -3, -7, 3}, -4, 0},     // 13 right
    {{{{-8, -8, 8, 8}, {8, 8, 2, 8}, {8, 8, 8, 2}}}, {-7, -4, -4, -7}, -2, -2},   // 14 down right
    {{{{0, -8, 0, 8}, {0, 8, -4, 4}, {0, 8, 4, 4}}}, {-3, -7, 3, -7}, 0, -4},     // 15 down
    {{{{8, -8, -8, 8}, {-8, 8, -2, 8}, {-8, 8, -8, 2}}}, {7, -4, 4, -7}, 2, -2},  // 16 down left
    {{{{8, 0, -8, 0}, {-8, 0, -4, -4}, {-8, 0, -4, 4}}}, {7, -3, 7, 3}, 4, 0},    // 17 left
    {{{{8, 8, -8, -8}, {-8, -8, -2, -8}, {-8, -8, -8, -2}}}, {7, 4, 4, 7}, 2, 2},  // 18 up left
    {{{{0, -8, 0, 8}, {0, -8, -4, -4}, {0, 8, 4, 4}}}, {-4, 4, 0, 8}, 3, 0},      // 19 up and down
    {{{{-8, 0, 8, 0}, {8, 0, 4, -4}, {-8, 0, -4, 4}}}, {4, 4, 8, 0}, 0, 3},       // 20 left and right
    {{{{-8, 8, 8, -8}, {8, -8, 3, -8}, {-8, 8, -3, 8}}}, {-8, 8, -8, 3}, 3, 3},   // 21 diagonal /
    {{{{-8, -8, 8, 8}, {8, 8, 3, 8}, {-8, -8, -3, -8}}}, {-8, -8, -8, -3}, -3, 3},  // 22 diagonal
    {{{{0, -8, 0, 8}, {-8, 0, 8, 0}, {0, 0, 0, 0}}}, {-3, -3, 3, 3}, 5, -5},      // 23 plus
    {{{{-7, -7, 7, -7}, {7, -7, 7, 7}, {7, 7, -7, 7}}}, {-7, 7, -7, -7}, 0, 0},   // 24 box with a dot
    {{{{-6, 8, -6, -8}, {-6, -8, 6, -4}, {6, -4, -6, 0}}}, {-8, 8, -4, 8}, 2, -4},  // 25 flag
    {{{{-6, -1, 0, -7}, {0, -7, 6, -1}, {6, -1, 6, 7}}}, {-6, 7, 6, 7}, 0, 3},    // 26 house
    {{{{-8, -8, 8, 8}, {-8, 8, 8, -8}, {0, -8, 0, 8}}}, {-8, 0, 8, 0}, 5, 5},     // 27 star
    {{{{-6, -8, 6, -8}, {6, -8, -6, 8}, {-6, -8, 6, 8}}}, {-6, 8, 6, 8}, 0, -6},  // 28 hourglass
    {{{{0, -8, 8, 0}, {8, 0, 0, 8}, {0, 8, -8, 0}}}, {-8, 0, 0, -8}, 0, 0},       // 29 diamond with a dot
}};

void Segment(platform::Dc& dc, const POINT& p, int x0, int y0, int x1, int y1) {
  const POINT line[2] = {{p.x + x0, p.y + y0}, {p.x + x1, p.y + y1}};
  dc.Polyline(line, 2);
}

void Circle(platform::Dc& dc, const POINT& p, int r) {
  dc.Ellipse(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
}

}  // namespace

int MarkOutlineReach(int code) {
  const Outline o = Describe(code);
  switch (o.shape) {
    case Shape::Square: return o.b > -o.a ? o.b : -o.a;
    default: return o.a;
  }
}

void DrawMarkOutline(platform::Dc& dc, int code, const POINT& p, platform::Colour colour) {
  const Outline o = Describe(code);
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
  dc.SelectPen(platform::Pen{platform::kPenSolid, o.width, colour, {}});
  switch (o.shape) {
    case Shape::Circle: Circle(dc, p, o.a); break;
    case Shape::TwoCircles:
      Circle(dc, p, o.a);
      Circle(dc, p, o.b);
      break;
    case Shape::Triangle: {
      const POINT t[4] = {{p.x, p.y - o.a}, {p.x + o.a, p.y + o.a}, {p.x - o.a, p.y + o.a}, {p.x, p.y - o.a}};
      dc.Polyline(t, 4);
      break;
    }
    case Shape::Square: {
      const POINT s[5] = {{p.x + o.a, p.y + o.a}, {p.x + o.b, p.y + o.a}, {p.x + o.b, p.y + o.b},
                          {p.x + o.a, p.y + o.b}, {p.x + o.a, p.y + o.a}};
      dc.Polyline(s, 5);
      break;
    }
    case Shape::Cross:
      Segment(dc, p, -o.a, -o.a, o.a, o.a);
      Segment(dc, p, -o.a, o.a, o.a, -o.a);
      break;
    case Shape::Pictogram: {
      const Pictogram& g = kPictograms[static_cast<std::size_t>(code - 11)];
      for (const Stroke& s : g.thin) {
        if (s.x0 != s.x1 || s.y0 != s.y1) Segment(dc, p, s.x0, s.y0, s.x1, s.y1);
      }
      dc.SetPixel(p.x + g.dotX, p.y + g.dotY, colour);
      dc.SelectPen(platform::Pen{platform::kPenSolid, 2, colour, {}});
      Segment(dc, p, g.thick.x0, g.thick.y0, g.thick.x1, g.thick.y1);
      break;
    }
    case Shape::Unknown:
      Segment(dc, p, -3, -3, 3, 3);
      Segment(dc, p, -3, 3, 3, -3);
      Circle(dc, p, 5);
      break;
  }
}
