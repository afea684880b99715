// The vector painters of MarkManager: marks redrawn at the output resolution for printing
// and image output. Sizes are given in 96-dpi pixels and scaled through the detail radii
// r(k) and PenWidth; device y grows downwards.
#include <cmath>
#include <numbers>

#include "draw/MarkManager.h"

using platform::Brush;
using platform::BrushKind;
using platform::Dc;
using platform::Pen;

namespace {

constexpr std::uint32_t kWhite = platform::Rgb(255, 255, 255);
constexpr std::uint32_t kBlack = platform::Rgb(0, 0, 0);
// All framed texts and single glyphs use this face, through MarkFont.
constexpr const char* kMarkFace = "ＭＳ Ｐゴシック";
constexpr int kGlyphHeight = 18;  // 96-dpi pixels of the one-character marks

// The objects every painter leaves selected.
void RestoreStock(Dc& dc) {
  // The font and the background mode are not reset here, so code that draws text after a mark has
  // to set both itself.
  dc.SelectPen(Pen{platform::kPenSolid, 1, kBlack, {}});
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  dc.SetTextColour(kBlack);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
}

Brush Solid(std::uint32_t c) { return Brush{BrushKind::Solid, c}; }
Brush NoFill() { return Brush{BrushKind::Null, 0}; }

// Flat end caps stop lines at their end points, which keeps the arms of a cross at their given
// length. A join of 0 adds no join flag to the style.
Pen GeometricPen(int width, std::uint32_t colour, int join) {
  return Pen{platform::kPenGeometric | platform::kPenEndcapFlat | join, width, colour, {}};
}

// Outline of the arrow in 96-dpi pixels, pointing up, closed.
constexpr FPOINT kArrowOutline[8] = {{-1.5, 8},  {-1.5, -0.5}, {-5, 2},   {0, -9},
                                     {5, 2},     {1.5, -0.5},  {1.5, 8},  {-1.5, 8}};

// Selects the branch of DrawSimpleIcon and, with it, how many of the halo and mark values are
// read.
enum class IconShape { Circle, Triangle, Square, Cross, Rings };

// The icons of codes 1-10 and 30-39: a white halo, then the mark on top.
struct IconRow {
  int code;
  IconShape shape;
  double halo[3];  // circle, square, cross: halo[0]; triangle: t, s, b
  double mark[3];  // rings: mark[0] and mark[1]
  int blackPen;    // width of the black outline of filled marks
};

constexpr IconRow kIcons[] = {
    {1, IconShape::Circle, {5}, {4}, 1},
    {2, IconShape::Triangle, {5.5, 5.5, 5}, {4, 4, 4}, 1},
    {3, IconShape::Square, {5}, {4}, 1},
    {4, IconShape::Cross, {4}, {3.5}, 0},
    {5, IconShape::Rings, {3}, {4, 2}, 0},
    {6, IconShape::Circle, {8}, {6.5}, 2},
    {7, IconShape::Triangle, {9, 8.5, 7.5}, {6, 6, 6}, 2},
    {8, IconShape::Square, {8}, {6.5}, 2},
    {9, IconShape::Cross, {7}, {6.5}, 0},
    {10, IconShape::Rings, {6}, {7, 5}, 0},
    {30, IconShape::Circle, {6}, {5}, 1},
    {31, IconShape::Triangle, {6.5, 6.5, 6}, {5, 5, 5}, 1},
    {32, IconShape::Square, {6}, {5}, 1},
    {33, IconShape::Cross, {5}, {4.5}, 0},
    {34, IconShape::Rings, {4}, {5, 3}, 0},
    {35, IconShape::Circle, {7}, {6}, 1},
    {36, IconShape::Triangle, {7.5, 7.5, 7}, {6, 6, 6}, 1},
    {37, IconShape::Square, {7}, {6}, 1},
    {38, IconShape::Cross, {6}, {5.5}, 0},
    {39, IconShape::Rings, {5}, {6, 4}, 0},
};

// The kind selects frame and font through GetMarkSize and must be 1 to 15. DrawTextMark takes 0 to
// mean that no row was found.
struct TextMarkRow {
  int code;
  const char* text;
  int kind;
};

// Circle-framed text marks. The numbered points of the walking page follow in code.
constexpr TextMarkRow kCircleTextRows[] = {
    {1201, "幼", 1},  {1202, "公", 1},  {1204, "百", 1},  {1205, "H", 3},   {2111, "中", 11},
    {2121, "小", 11}, {2131, "幼", 1},  {2141, "育", 1},  {2151, "童", 1},  {2391, "?", 14},
    {2392, "?", 14},  {2401, "i", 14},  {2402, "i", 14},  {3131, "P", 13},  {3132, "P", 13},
    {4041, "S", 13},  {4042, "S", 13},  {4051, "C", 12},  {4052, "C", 12},  {4822, "薬", 1},
    {4823, "薬", 1},  {6251, "!", 14},  {6252, "!", 14},  {6291, "\\", 13}, {6292, "\\", 13},
    {7421, "安", 1},  {7422, "安", 1},  {7431, "集", 1},  {7432, "集", 1},  {8011, "避", 10},
    {8012, "避", 10}, {8041, "H", 13},  {8042, "H", 13},  {8111, "水", 2},  {8141, "ポ", 1},
    {8151, "WC", 7},  {8161, "材", 11}, {8162, "材", 11}, {8501, "S", 13},  {8511, "G", 13},
    {8513, "F", 13},  {8521, "S|G", 6}, {8561, "CP", 8},
};

// DrawSymbol asks for the circle marks first, so a code entered in both tables would be drawn with
// a circle.
constexpr TextMarkRow kBoxTextRows[] = {
    {2081, "文", 12}, {2091, "大", 12}, {2101, "高", 12}, {2813, "WC", 9},  {2814, "WC", 9},
    {3133, "P", 14},  {3134, "P", 14},  {3763, "プ", 12}, {4001, "BK", 9},  {4002, "BK", 9},
    {4011, "H", 14},  {4012, "H", 14},  {4021, "D", 14},  {4022, "D", 14},  {4023, "デ", 12},
    {4024, "デ", 12}, {4031, "SC", 9},  {4032, "SC", 9},  {4064, "GS", 9},  {4065, "GS", 9},
    {4303, "R", 14},  {4304, "R", 14},  {6261, "静", 3},  {6262, "静", 3},  {6501, "官", 5},
    {6502, "官", 5},  {6511, "独", 5},  {6512, "独", 5},  {6521, "特", 5},  {6522, "特", 5},
    {6531, "財", 5},  {6532, "財", 5},  {6541, "社", 5},  {6542, "社", 5},  {6551, "Ｎ", 5},
    {6552, "Ｎ", 5},  {6561, "民", 5},  {6562, "民", 5},  {6571, "法", 5},  {6572, "法", 5},
    {6581, "個", 5},  {6582, "個", 5},  {6721, "◆", 15}, {6722, "◆", 15}, {6762, "▼", 15},
    {8053, "防", 12}, {8054, "防", 12},
};

// The numbered points of the walking page: "1"-"9" kind 4, "10"-"20" kind 2, "A"-"Z" kind 4,
// each series in a plain (…1) and a filled (…2) form.
bool NumberedPointText(int code, std::string& text, int& kind) {
  // The last digit is the form and the digits before it are the number, so 9105 is refused for its
  // 5 even though it lies inside the range.
  const int form = code % 10;
  if (form != 1 && form != 2) return false;
  if (code >= 9011 && code <= 9202) {
    // The division drops the form digit: 9122 gives 122 / 10 = 12, the text "12" in kind 2.
    const int n = (code - 9000) / 10;
    if (n < 1 || n > 20) return false;
    text = std::to_string(n);
    kind = n <= 9 ? 4 : 2;
    return true;
  }
  if (code >= 8611 && code <= 8862) {
    const int n = (code - 8600) / 10;
    if (n < 1 || n > 26) return false;
    // 8611 gives 1 and so "A"; 8862 gives 26 and so "Z".
    text = std::string(1, static_cast<char>('A' + n - 1));
    kind = 4;
    return true;
  }
  return false;
}

// Half-width, half-height and font height in 96-dpi pixels, before GetMarkSize scales them.
struct SizeKind {
  double w;
  double h;
  int f;
  int weight;
};

// Kind n is row n - 1, so rows must not be reordered without changing the kinds in the text
// tables. Kind 5 is the one frame that is narrower than it is high.
constexpr SizeKind kSizeKinds[15] = {
    {7, 7, -12, 400},     {7, 7, -12, 700},     {7, 7, -13, 400},     {7, 7, -13, 700},
    {6, 7.5, -12, 400},   {7.5, 7.5, -9, 400},  {7.5, 7.5, -9, 700},  {7.5, 7.5, -11, 400},
    {7.5, 7.5, -11, 700}, {7.5, 7.5, -12, 400}, {7.5, 7.5, -12, 700}, {7.5, 7.5, -13, 700},
    {7.5, 7.5, -14, 700}, {7.5, 7.5, -15, 700}, {7.5, 7.5, -18, 400},
};

// A framed text mark is filled for even codes and outlined for odd ones, with these
// exceptions.
bool IsFilledTextMark(int code) {
  // By parity alone 1202 would be filled and 4065 outlined; the listed cases turn both round.
  switch (code) {
    case 1202: case 1204: case 4064: case 4822: return false;
    case 4065: case 4823: return true;
    default: return code % 2 == 0;
  }
}

// The height is already in device units at the current resolution; nothing here scales it again.
platform::LogFont MarkFont(int height, int weight) {
  platform::LogFont lf;
  lf.height = height;
  lf.weight = weight;
  lf.charSet = 1;  // default character set
  lf.faceName = kMarkFace;
  return lf;
}

}  // namespace

// The box is 2r + 1 wide, so that pixel x is its middle column: with k = 4 at 96 dpi it runs from
// x - 4 to x + 5. The caller selects pen and brush beforehand, as for the other shape helpers.
void MarkManager::CircleK(Dc& dc, int x, int y, double k) const {
  const int r = GetDetailRadius(k);
  dc.Ellipse(x - r, y - r, x + 1 + r, y + 1 + r);
}

// Uses the same box as CircleK, so a square and a circle of equal k have the same extent.
void MarkManager::SquareK(Dc& dc, int x, int y, double k) const {
  const int r = GetDetailRadius(k);
  dc.Rectangle(x - r, y - r, x + 1 + r, y + 1 + r);
}

void MarkManager::EllipseAB(Dc& dc, int x, int y, double a, double b) const {
  const int ra = GetDetailRadius(a);
  const int rb = GetDetailRadius(b);
  dc.Ellipse(x - ra, y - rb, x + 1 + ra, y + 1 + rb);
}

// Draws both diagonals of a square with half-side r, using the pen alone; the brush has no effect.
void MarkManager::CrossK(Dc& dc, int x, int y, double k) const {
  const int r = GetDetailRadius(k);
  const POINT a[2] = {{x - r, y - r}, {x + r, y + r}};
  const POINT b[2] = {{x - r, y + r}, {x + r, y - r}};
  dc.Polyline(a, 2);
  dc.Polyline(b, 2);
}

// The three sizes are the height of the tip above y, half the width of the base, and the depth of
// the base below y, in that order. They are scaled separately, so y need not be halfway up the
// triangle.
void MarkManager::TriangleK(Dc& dc, int x, int y, double t, double s, double b) const {
  const int rt = GetDetailRadius(t);
  const int rs = GetDetailRadius(s);
  const int rb = GetDetailRadius(b);
  const POINT p[4] = {{x, y - rt}, {x - rs, y + rb}, {x + rs, y + rb}, {x, y - rt}};
  dc.Polygon(p, 4);
}

// With y pointing down, this form of the rotation turns clockwise on the output: at 90 degrees the
// tip (0, -9) goes to (9, 0), pointing right.
void MarkManager::RotateArrow(POINT out[8], int x, int y, double angle) const {
  const double a = angle * std::numbers::pi / 180.0;
  const double scale = static_cast<double>(dpi_) / kScreenDpi;
  const double c = std::cos(a);
  const double s = std::sin(a);
  for (int i = 0; i < 8; ++i) {
    // Scaling comes before turning and only the final offset is rounded, so each point takes a
    // single rounding error.
    const double px = kArrowOutline[i].x * scale;
    const double py = kArrowOutline[i].y * scale;
    out[i].x = x + static_cast<int>(std::lround(px * c - py * s));
    out[i].y = y + static_cast<int>(std::lround(px * s + py * c));
  }
}

// Handles the arrows, the small dots and the icons of the table, in that order. The pens are only
// prepared at the top; nothing is selected into the device until the code is known, so a refusal
// leaves the device as it was.
bool MarkManager::DrawSimpleIcon(Dc& dc, int x, int y, std::uint32_t color, int code) {
  const Pen white05 = GeometricPen(PenWidth(0.5), kWhite, platform::kPenJoinBevel);
  const Pen white1 = GeometricPen(PenWidth(1), kWhite, platform::kPenJoinBevel);
  const Pen white4 = GeometricPen(PenWidth(4), kWhite, platform::kPenJoinMiter);
  const Pen white5 = GeometricPen(PenWidth(5), kWhite, platform::kPenJoinMiter);
  const Pen black1 = GeometricPen(PenWidth(1), kBlack, platform::kPenJoinMiter);
  const Pen black2 = GeometricPen(PenWidth(2), kBlack, platform::kPenJoinMiter);
  const Pen mark2 = GeometricPen(PenWidth(2), color, platform::kPenJoinMiter);
  const Pen mark1 = GeometricPen(PenWidth(1), color, 0);

  if ((code >= 11 && code <= 18) || (code >= 22 && code <= 29)) {
    POINT p[8];
    const int quarter = code - 11;  // 0 up, 2 right, 4 down, 6 left
    // Codes 11, 13, 15 and 17 take this branch; 12, 14, 16, 18 and 22 to 29 go through
    // RotateArrow.
    if (code <= 18 && quarter % 2 == 0) {
      // Quarter turns are built straight from the detail radii.
      for (int i = 0; i < 8; ++i) {
        const double px = kArrowOutline[i].x;
        const double py = kArrowOutline[i].y;
        double rx = px;
        double ry = py;
        // Each case swaps or negates coordinates instead of using sines: case 1 sends the tip (0,
        // -9) to (9, 0), and case 3 sends it to (-9, 0).
        switch (quarter / 2) {
          case 1: rx = -py; ry = px; break;
          case 2: rx = -px; ry = -py; break;
          case 3: rx = py; ry = -px; break;
          default: break;
        }
        // GetDetailRadius returns 0 for negative sizes, so the sign is taken off first and put
        // back afterwards. This also rounds both sides of the shaft alike: -1.5 and 1.5 become -2
        // and 2 at 96 dpi.
        p[i].x = x + (rx < 0 ? -GetDetailRadius(-rx) : GetDetailRadius(rx));
        p[i].y = y + (ry < 0 ? -GetDetailRadius(-ry) : GetDetailRadius(ry));
      }
    } else {
      // The first series turns in steps of 45 degrees, so 12 is at 45; the second lies between
      // those steps, with 22 at 22.5 and 29 at 337.5.
      const double angle = code <= 18 ? 45.0 * (code - 11) : 22.5 + 45.0 * (code - 22);
      RotateArrow(p, x, y, angle);
    }
    dc.SelectPen(white1);
    dc.SelectBrush(Solid(color));
    dc.Polygon(p, 8);
    RestoreStock(dc);
    return true;
  }
  if (code >= 19 && code <= 21) {
    const double k = code == 19 ? 3.5 : code == 20 ? 2.5 : 1.5;
    const int r = GetDetailRadius(k);
    // The smallest dot takes the thinner outline so that less of it is covered. At 96 dpi both
    // pens are 1 wide; at 600 dpi they are 3 and 6.
    dc.SelectPen(code == 21 ? white05 : white1);
    dc.SelectBrush(Solid(color));
    // This box is 2r wide, without the extra pixel that CircleK adds.
    dc.Ellipse(x - r, y - r, x + r, y + r);
    RestoreStock(dc);
    return true;
  }
  const IconRow* row = nullptr;
  for (const IconRow& r : kIcons) {
    if (r.code == code) row = &r;
  }
  // Returning false lets DrawSymbol go on to the next painter.
  if (row == nullptr) return false;
  // Crosses and rings have 0 in the table and do not use this pen.
  const Pen& outline = row->blackPen == 2 ? black2 : black1;
  switch (row->shape) {
    case IconShape::Circle:
      dc.SelectPen(white1);
      dc.SelectBrush(Solid(kWhite));
      // The halo must come first: it is filled white and larger than the mark, and would cover the
      // mark if drawn later.
      CircleK(dc, x, y, row->halo[0]);
      dc.SelectPen(outline);
      dc.SelectBrush(Solid(color));
      CircleK(dc, x, y, row->mark[0]);
      break;
    case IconShape::Triangle:
      dc.SelectPen(white1);
      dc.SelectBrush(Solid(kWhite));
      TriangleK(dc, x, y, row->halo[0], row->halo[1], row->halo[2]);
      dc.SelectPen(outline);
      dc.SelectBrush(Solid(color));
      TriangleK(dc, x, y, row->mark[0], row->mark[1], row->mark[2]);
      break;
    case IconShape::Square:
      dc.SelectPen(white1);
      dc.SelectBrush(Solid(kWhite));
      SquareK(dc, x, y, row->halo[0]);
      dc.SelectPen(outline);
      dc.SelectBrush(Solid(color));
      SquareK(dc, x, y, row->mark[0]);
      break;
    case IconShape::Cross:
      // The white arms are both wider and longer than the coloured ones, so a rim is left at the
      // sides and the ends.
      dc.SelectPen(white4);
      CrossK(dc, x, y, row->halo[0]);
      dc.SelectPen(mark2);
      CrossK(dc, x, y, row->mark[0]);
      break;
    case IconShape::Rings:
      dc.SelectPen(white5);
      // Without a fill, whatever lies under the rings stays visible in their centre.
      dc.SelectBrush(NoFill());
      CircleK(dc, x, y, row->halo[0]);
      dc.SelectPen(mark1);
      CircleK(dc, x, y, row->mark[0]);
      CircleK(dc, x, y, row->mark[1]);
      break;
  }
  RestoreStock(dc);
  return true;
}

bool MarkManager::DrawSurveySymbol(Dc& dc, int x, int y, std::uint32_t color, int code) {
  // Refuses other codes before anything is selected. A code added here also needs a case in the
  // second switch, or the function would return true with nothing drawn.
  switch (code) {
    case 1002: case 1003: case 1011: case 1062: case 1063: case 2001: case 2002:
    case 2011: case 2012: case 2021: case 2022: case 2031: case 2032: break;
    default: return false;
  }
  const Pen pen1{platform::kPenSolid, PenWidth(1), color, {}};
  const Pen pen2{platform::kPenSolid, PenWidth(2), color, {}};
  const Pen geometric = GeometricPen(PenWidth(1), color, platform::kPenJoinMiter);
  const Brush white = Solid(kWhite);
  const Brush mark = Solid(color);
  auto r = [&](double k) { return GetDetailRadius(k); };
  // Draws the white ground of a mark, a square of 8 or a circle of 5, and leaves pen1 and the
  // white brush selected. The cases that call it rely on that pen and change only the brush.
  auto framed = [&](bool square) {
    dc.SelectPen(pen1);
    dc.SelectBrush(white);
    if (square) {
      SquareK(dc, x, y, 8);
    } else {
      CircleK(dc, x, y, 5);
    }
  };
  switch (code) {
    case 1002:
      dc.SelectPen(geometric);
      dc.SelectBrush(white);
      TriangleK(dc, x, y, 5, 5, 4);
      dc.SelectPen(pen1);
      dc.SelectBrush(mark);
      // The dot sits a little below y, because the triangle reaches 5 up but only 4 down: at 96
      // dpi it takes the rows from y to y + 2.
      dc.Ellipse(x - r(1), y, x + 1 + r(1), y + r(2) + 1);
      break;
    case 1003:
      dc.SelectPen(pen1);
      dc.SelectBrush(white);
      SquareK(dc, x, y, 4);
      dc.SelectBrush(mark);
      CircleK(dc, x, y, 1);
      break;
    case 1011: {
      dc.SelectPen(pen1);
      // An open line: the staff rises from the tip of the triangle drawn next, 2 above y, up to 9,
      // and then zigzags to the right between heights 6 and 9.
      const POINT flag[6] = {{x, y - r(2)},        {x, y - r(9)},        {x + r(2), y - r(6)},
                             {x + r(4), y - r(9)}, {x + r(6), y - r(6)}, {x + r(8), y - r(9)}};
      dc.Polyline(flag, 6);
      dc.SelectPen(geometric);
      dc.SelectBrush(white);
      TriangleK(dc, x, y, 2, 5, 7);
      dc.SelectPen(pen1);
      dc.SelectBrush(mark);
      // Placed between 3 and 5 below y, inside a triangle that spans from 2 above to 7 below.
      dc.Ellipse(x - r(1), y + r(3), x + 1 + r(1), y + r(5) + 1);
      break;
    }
    case 1062:
      dc.SelectPen(pen2);
      dc.SelectBrush(white);
      CircleK(dc, x, y, 6.5);
      dc.SelectPen(pen1);
      dc.SelectBrush(NoFill());
      CircleK(dc, x, y, 4);
      break;
    case 1063:
      dc.SelectPen(pen1);
      dc.SelectBrush(white);
      CircleK(dc, x, y, 6);
      break;
    case 2001:
      framed(true);
      dc.SelectPen(pen2);
      // The empty brush keeps the white square as the ground of both ellipses. Code 2002 has no
      // frame, so there the outer ellipse is filled white instead.
      dc.SelectBrush(NoFill());
      EllipseAB(dc, x, y, 7, 5);
      dc.SelectPen(pen1);
      EllipseAB(dc, x, y, 4, 2.5);
      break;
    case 2002:
      dc.SelectPen(pen2);
      dc.SelectBrush(white);
      EllipseAB(dc, x, y, 7.5, 5.5);
      dc.SelectPen(pen1);
      dc.SelectBrush(NoFill());
      EllipseAB(dc, x, y, 4.5, 3);
      break;
    case 2011:
    case 2012:
      framed(code == 2011);
      // The square form needs the circle of 5 added; in the round form the frame already is that
      // circle.
      if (code == 2011) {
        dc.SelectBrush(NoFill());
        CircleK(dc, x, y, 5);
      }
      dc.SelectBrush(mark);
      CircleK(dc, x, y, 2);
      break;
    case 2021:
    case 2022:
      framed(code == 2021);
      dc.SelectBrush(NoFill());
      if (code == 2021) CircleK(dc, x, y, 5);
      // An open inner circle of 3 tells this pair from 2011 and 2012, which have a filled dot of
      // 2.
      CircleK(dc, x, y, 3);
      break;
    case 2031:
      framed(true);
      dc.SelectBrush(NoFill());
      CircleK(dc, x, y, 5);
      break;
    case 2032:
      framed(false);
      break;
  }
  RestoreStock(dc);
  return true;
}

bool MarkManager::GetMarkSize(int kind, MarkSize& size) const {
  // An unknown kind leaves size untouched, so a caller that ignores the result must know its kind
  // is in range.
  if (kind < 1 || kind > 15) return false;
  const SizeKind& k = kSizeKinds[kind - 1];
  // Half-sizes round upwards, so 7.5 becomes 8 at 96 dpi and the frame is 17 pixels wide, the full
  // width of a cell.
  size.w = PenWidth(k.w);
  size.h = PenWidth(k.h);
  // Truncation toward zero: -12 gives -11 at 96 dpi.
  size.f = static_cast<int>(k.f * static_cast<double>(dpi_) / kScreenDpi + 0.5);
  size.weight = k.weight;
  return true;
}

// Needs the font selected beforehand, since the height comes from the device. Measuring "0" rather
// than the text itself puts all texts of one font at the same height.
void MarkManager::CentredText(Dc& dc, int x, int y, std::string_view text) const {
  const int c = dc.GetTextExtent("0").cy;
  // With an opaque background the text would paint a box over the fill of its frame.
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  dc.TextOut(x, y - c / 2, text);
}

// Finds the text and kind, draws the frame, then the text over it. Code 9122, for example, is not
// in the table, becomes "12" in kind 2 and, being even, is drawn white on a filled circle.
bool MarkManager::DrawTextMark(Dc& dc, int x, int y, std::uint32_t color, int code, bool circle) {
  std::string text;
  int kind = 0;
  if (circle) {
    for (const TextMarkRow& row : kCircleTextRows) {
      if (row.code == code) {
        text = row.text;
        kind = row.kind;
      }
    }
    // The table is searched first, so a row there would take precedence over the numbered series.
    if (kind == 0 && !NumberedPointText(code, text, kind)) return false;
  } else {
    for (const TextMarkRow& row : kBoxTextRows) {
      if (row.code == code) {
        text = row.text;
        kind = row.kind;
      }
    }
    if (kind == 0) return false;
  }
  MarkSize size;
  // The result can be ignored because the kinds in both tables and those set by NumberedPointText
  // lie between 1 and 15.
  GetMarkSize(kind, size);
  const bool filled = IsFilledTextMark(code);
  dc.SelectPen(Pen{platform::kPenSolid, PenWidth(1), color, {}});
  dc.SelectBrush(Solid(filled ? color : kWhite));
  if (circle) {
    dc.Ellipse(x - size.w, y - size.h, x + size.w + 1, y + size.h + 1);
  } else {
    dc.Rectangle(x - size.w, y - size.h, x + size.w + 1, y + size.h + 1);
  }
  dc.SelectFont(MarkFont(size.f, size.weight));
  // The text takes the opposite colour of the fill; in an outlined mark it matches the frame.
  dc.SetTextColour(filled ? kWhite : color);
  CentredText(dc, x, y, text);
  RestoreStock(dc);
  return true;
}

bool MarkManager::DrawCircleTextMark(Dc& dc, int x, int y, std::uint32_t color, int code) {
  return DrawTextMark(dc, x, y, color, code, true);
}

bool MarkManager::DrawBoxTextMark(Dc& dc, int x, int y, std::uint32_t color, int code) {
  return DrawTextMark(dc, x, y, color, code, false);
}

// These marks have no frame, so the glyph alone carries the colour. Related codes such as 6722 and
// 6762 are framed and belong to the box table.
bool MarkManager::DrawGlyphMark(Dc& dc, int x, int y, std::uint32_t color, int code) {
  const char* glyph = nullptr;
  switch (code) {
    case 6723: glyph = "◆"; break;
    case 6761: glyph = "▼"; break;
    case 6781:
    case 6782: glyph = "★"; break;
    default: return false;
  }
  // The height is negative, which asks for a character height, and the cut toward zero makes it 17
  // rather than 18 at 96 dpi; at 600 dpi it is -112.
  const int height = static_cast<int>(0.5 - static_cast<double>(kGlyphHeight) * dpi_ / kScreenDpi);
  dc.SelectFont(MarkFont(height, 400));
  if (code == 6781) {
    // A white star under the outlined one keeps the mark readable on any background.
    dc.SetTextColour(kWhite);
    CentredText(dc, x, y, glyph);
    // The outline glyph replaces the filled one for the coloured pass below and is centred on the
    // same point, so it lands on the white star.
    glyph = "☆";
  }
  dc.SetTextColour(color);
  CentredText(dc, x, y, glyph);
  RestoreStock(dc);
  return true;
}
