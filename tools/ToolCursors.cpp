/*
 * Chooses a cursor number for the current tool and turns such numbers into Qt cursors. ForTool
 * goes by the tool first and then, where needed, by pending operation, geometry or hit code. Make
 * answers a number with one of Qt's own cursors or with a picture put together from a row of
 * kRecipes: a main glyph, a badge and a geometry mark. The number is the one link between the two
 * halves, so a new number in ForTool needs a recipe or a case in Make, or it shows the generic
 * cross. Pictures are drawn on first request and kept in an unlocked map, so Make belongs on the
 * GUI thread.
 */
#include "tools/ToolCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "tools/ToolTable.h"

namespace cursor {

namespace {

// The geometry kinds of the edit layer.
constexpr int kPoint = 1;
constexpr int kLine = 2;
constexpr int kPolygon = 3;
constexpr int kText = 5;

// The cursor of the geometry g from the four given for points, lines, polygons and texts.
int ByGeometry(int g, int point, int line, int polygon, int text, int other) {
  // Kinds other than 1, 2, 3 and 5 take the fallback, which lets each caller choose between the
  // arrow and a picture of its own.
  switch (g) {
    case kPoint: return point;
    case kLine: return line;
    case kPolygon: return polygon;
    case kText: return text;
    default: return other;
  }
}

// The tools that select, move, scale or rotate objects of the edit layer.
bool IsSelectFamily(int t) {
  return t == tool::kZoomObj || t == tool::kSelect || t == tool::kStdSnap || t == tool::kMoveObj ||
         t == tool::kRotObj || t == tool::kRotPnt || t == tool::kRotTxt;
}

// The tools that work on the edit layer: without user layers the window keeps its cursor.
bool NeedsEditLayer(int t) {
  // The select family counts as a whole, so a tool added to IsSelectFamily needs no entry in the
  // list below.
  if (IsSelectFamily(t)) return true;
  switch (t) {
    case tool::kShape: case tool::kShapePol: case tool::kSquareArc: case tool::kSquarePol:
    case tool::kAddArc: case tool::kAddPnt: case tool::kAddPol: case tool::kAddTxt:
    case tool::kAddRect: case tool::kJoinArc: case tool::kSplitPol: case tool::kExtrim:
      return true;
    default:
      return false;
  }
}

// The pending operation picks a group of pictures and the geometry picks one of the group. The
// arguments run point, line, polygon, text, which is not the numeric order: operation 3 on a line
// layer (geometry 2) takes the second number, 174, the delete badge with the line mark.
int SelectFamilyCursor(const Query& q) {
  const int g = q.geometry;
  switch (q.pendingOperation) {
    case 1: case 2:
      // This target overrides the geometry and shows the mixed mark, which is also the fallback
      // for an unknown geometry.
      if (q.selectionTarget == 1) return 161;
      return ByGeometry(g, 192, 191, 193, 194, 161);
    case 3: return ByGeometry(g, 175, 174, 176, 177, kArrow);
    // These four numbers are the ones CopyCursorOf translates into those of operation 8 below;
    // change the two places together.
    case 4: case 7: return ByGeometry(g, 179, 178, 180, 182, kArrow);
    case 8: return ByGeometry(g, 184, 183, 185, 186, kArrow);
    // Scaling has no picture for texts, so they get the plain arrow.
    case 5: return ByGeometry(g, 159, 158, 160, kArrow, kArrow);
    case 6: return ByGeometry(g, 188, 187, 189, 190, kArrow);
    // From here the picture depends on the operation alone, whatever the geometry.
    case 26: return 213;
    case 29: return 227;
    case 30: return 229;
    case 31: return 228;
    case 32: return 165;
    default: return kArrow;
  }
}

int StdToolCursor(int operation) {
  switch (operation) {
    case 13: return 210;
    case 34: return 231;
    case 36: case 39: return 167;
    case 37: return 168;
    case 38: return 169;
    case 53: return 245;
    case 54: return 246;
    case 55: case 56: return 244;
    default: return kArrow;
  }
}

// Codes 0 to 3 and 5 to 8 go in pairs two apart, and both codes of a pair share one two-headed
// arrow. Code 4 gives the move cursor, and a value outside 0 to 8 gives the generic cross.
int PrintRangeCursor(int hit) {
  switch (hit) {
    case 4: return kSizeAll;
    case 0: case 2: return kSizeNesw;
    case 1: case 3: return kSizeNwse;
    case 5: case 7: return kSizeWe;
    case 6: case 8: return kSizeNs;
    default: return kGeneric;
  }
}

}  // namespace

// A result of 0 means that there is no cursor to set and the window keeps the one it has; kArrow,
// in contrast, asks for the arrow. The order of the checks matters: range, edit layer, select
// family, then the single tools.
int ForTool(const Query& q) {
  const int t = q.tool;
  // Valid tools are 0 to 47. A number outside that range yields 0 rather than reaching the arrow
  // at the end of the switch.
  if (t < 0 || t >= 48) return 0;
  // This has to precede the select family, which would otherwise change the cursor even with no
  // user layer to work on.
  if (NeedsEditLayer(t) && !q.hasUserLayers) return 0;
  if (IsSelectFamily(t)) return SelectFamilyCursor(q);
  switch (t) {
    case tool::kZoomIn: return 156;
    case tool::kZoomOut: return 157;
    case tool::kStd: return StdToolCursor(q.pendingOperation);
    case tool::kLasso: return 164;
    case tool::kShape: return 197;
    case tool::kShapePol: return 198;
    case tool::kSquareArc: case tool::kAddArc: return 170;
    case tool::kSquarePol: return 172;
    case tool::kCircle: case tool::kFindArea: return 162;
    case tool::kAddPnt: return 171;
    case tool::kAddPol:
      // One tool serves two operations: 11 shows the plain polygon cross, 52 the same cross with
      // the selection badge.
      if (q.pendingOperation == 11) return 172;
      if (q.pendingOperation == 52) return 195;
      return kGeneric;
    case tool::kAddTxt: return 173;
    // A rectangle is drawn as a line or as a polygon, so it borrows the cursors of those two
    // drawing tools; points and texts get the arrow.
    case tool::kAddRect: return ByGeometry(q.geometry, kArrow, 170, 172, kArrow, kArrow);
    case tool::kJoinArc: return q.pendingOperation == 14 ? 211 : kArrow;
    case tool::kSplitPol: return 226;
    case tool::kExtrim: return 219;
    case tool::kImageMove:
      // Hit code -1 gives the generic cross, 4 the deform picture, and every other code the move
      // picture.
      if (q.hitCode == -1) return kGeneric;
      return q.hitCode == 4 ? 241 : 240;
    case tool::kImageSel: return 163;
    case tool::kImageRot: return 242;
    case tool::kImageZoom: return 243;
    case tool::kPrintMove: return PrintRangeCursor(q.hitCode);
    case tool::kCircle2: case tool::kCalcDist: case tool::kCalcArea: case tool::kSetRect:
    case 18: case 22: case 42: case 43: case tool::kAreaPick:
      return kGeneric;
    default:
      return kArrow;  // 0, 5, 6 and the other reserved rows
  }
}

// Gives the copy picture that matches a move picture, or 0 when the number is not one of the four.
// A table is needed because the distance varies: 179 becomes 184, five higher, but 182 becomes
// 186, four higher.
int CopyCursorOf(int moveCursor) {
  switch (moveCursor) {
    case 179: return 184;
    case 178: return 183;
    case 180: return 185;
    case 182: return 186;
    default: return 0;
  }
}

// --- Pictures ----------------------------------------------------------------------------------

namespace {

// The main shape of a cursor, with its hot spot.
enum class Glyph { Arrow, Cross, Hand, Magnifier };
// The small picture at the upper right, telling the operation.
enum class Badge {
  None, Plus, Minus, Delete, Move, Copy, Scale, Rotate, Select, Circle, Picture, Lasso, Ring,
  Info, Ruler, Profile, Vertices, Split, Join, Reverse, Extend, Merge, Hole, Region, Question,
  Globe, Deform,
};
// The small picture at the lower right, telling the geometry.
enum class Shape { None, Point, Line, Polygon, Text, Any, Area };

// One picture as three layers that combine freely; id is the cursor number that ForTool returns
// and Make looks up.
struct Recipe {
  int id;
  Glyph glyph;
  Badge badge;
  Shape shape;
};

// Rows are found by id, so their order is free, but an id must not occur twice because the first
// match wins. The row for kGeneric must stay: Make uses it without a null check when a number has
// no recipe.
constexpr Recipe kRecipes[] = {
    {151, Glyph::Cross, Badge::None, Shape::None},
    {154, Glyph::Hand, Badge::None, Shape::None},
    {155, Glyph::Magnifier, Badge::None, Shape::None},
    {156, Glyph::Magnifier, Badge::Plus, Shape::None},
    {157, Glyph::Magnifier, Badge::Minus, Shape::None},
    {158, Glyph::Arrow, Badge::Scale, Shape::Line},
    {159, Glyph::Arrow, Badge::Scale, Shape::Point},
    {160, Glyph::Arrow, Badge::Scale, Shape::Polygon},
    {161, Glyph::Arrow, Badge::Select, Shape::Any},
    {162, Glyph::Cross, Badge::Circle, Shape::None},
    {163, Glyph::Arrow, Badge::Picture, Shape::None},
    {164, Glyph::Arrow, Badge::Lasso, Shape::None},
    {165, Glyph::Arrow, Badge::Ring, Shape::Polygon},
    {167, Glyph::Arrow, Badge::Info, Shape::None},
    {168, Glyph::Arrow, Badge::Ruler, Shape::None},
    {169, Glyph::Arrow, Badge::Profile, Shape::None},
    {170, Glyph::Cross, Badge::None, Shape::Line},
    {171, Glyph::Cross, Badge::None, Shape::Point},
    {172, Glyph::Cross, Badge::None, Shape::Polygon},
    {173, Glyph::Cross, Badge::None, Shape::Text},
    {174, Glyph::Arrow, Badge::Delete, Shape::Line},
    {175, Glyph::Arrow, Badge::Delete, Shape::Point},
    {176, Glyph::Arrow, Badge::Delete, Shape::Polygon},
    {177, Glyph::Arrow, Badge::Delete, Shape::Text},
    {178, Glyph::Arrow, Badge::Move, Shape::Line},
    {179, Glyph::Arrow, Badge::Move, Shape::Point},
    {180, Glyph::Arrow, Badge::Move, Shape::Polygon},
    {182, Glyph::Arrow, Badge::Move, Shape::Text},
    {183, Glyph::Arrow, Badge::Copy, Shape::Line},
    {184, Glyph::Arrow, Badge::Copy, Shape::Point},
    {185, Glyph::Arrow, Badge::Copy, Shape::Polygon},
    {186, Glyph::Arrow, Badge::Copy, Shape::Text},
    {187, Glyph::Arrow, Badge::Rotate, Shape::Line},
    {188, Glyph::Arrow, Badge::Rotate, Shape::Point},
    {189, Glyph::Arrow, Badge::Rotate, Shape::Polygon},
    {190, Glyph::Arrow, Badge::Rotate, Shape::Text},
    {191, Glyph::Arrow, Badge::Select, Shape::Line},
    {192, Glyph::Arrow, Badge::Select, Shape::Point},
    {193, Glyph::Arrow, Badge::Select, Shape::Polygon},
    {194, Glyph::Arrow, Badge::Select, Shape::Text},
    {195, Glyph::Cross, Badge::Select, Shape::Polygon},
    {197, Glyph::Arrow, Badge::Vertices, Shape::Line},
    {198, Glyph::Arrow, Badge::Vertices, Shape::Polygon},
    {210, Glyph::Cross, Badge::Split, Shape::Line},
    {211, Glyph::Arrow, Badge::Join, Shape::Line},
    {213, Glyph::Arrow, Badge::Reverse, Shape::Line},
    {219, Glyph::Cross, Badge::Extend, Shape::Line},
    {226, Glyph::Cross, Badge::Split, Shape::Polygon},
    {227, Glyph::Arrow, Badge::Merge, Shape::Polygon},
    {228, Glyph::Arrow, Badge::Hole, Shape::Polygon},
    {229, Glyph::Arrow, Badge::Region, Shape::Polygon},
    {231, Glyph::Arrow, Badge::Question, Shape::None},
    {240, Glyph::Arrow, Badge::Move, Shape::None},
    {241, Glyph::Arrow, Badge::Deform, Shape::None},
    {242, Glyph::Arrow, Badge::Rotate, Shape::None},
    {243, Glyph::Arrow, Badge::Scale, Shape::None},
    {244, Glyph::Arrow, Badge::Globe, Shape::None},
    {245, Glyph::Arrow, Badge::Globe, Shape::Point},
    {246, Glyph::Arrow, Badge::Globe, Shape::Area},
};

// The side of the square picture in pixels. The coordinates in the drawing functions are fixed for
// this size; the badge and shape boxes reach pixel 30, so a smaller value would cut them off.
constexpr int kSize = 32;

// The pointer refers to the constant table and stays valid for the whole run; null means that the
// number has no recipe.
const Recipe* FindRecipe(int id) {
  for (const Recipe& r : kRecipes) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

// Black with a white rim, so that the cursor shows on every map.
void Outlined(QPainter& p, const std::function<void()>& draw, int width = 1) {
  // The figure is drawn twice, first in white two pixels wider and then in black on top, which
  // leaves a rim of one pixel on each side: width 3 gives white 5 under black 3. The callback must
  // not set a pen itself, or both passes would look the same.
  p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  draw();
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  draw();
}

// Draws the main shape and returns its hot spot, the pixel that counts as the mouse position: the
// tip of the arrow, the middle of the cross or the hand, the centre of the lens.
QPoint DrawGlyph(QPainter& p, Glyph glyph) {
  switch (glyph) {
    case Glyph::Arrow: {
      const QPolygon arrow({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(8, 20),
                            QPoint(10, 19), QPoint(7, 12), QPoint(12, 12)});
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawPolygon(arrow);
      return {1, 1};
    }
    case Glyph::Cross: {
      Outlined(p, [&p] {
        // The arms stop at 12 and resume at 18, so the spot around the hot spot at 15 stays open
        // and the map shows through.
        p.drawLine(15, 2, 15, 12);
        p.drawLine(15, 18, 15, 28);
        p.drawLine(2, 15, 12, 15);
        p.drawLine(18, 15, 28, 15);
      });
      return {15, 15};
    }
    case Glyph::Hand: {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      // Four fingers at x 8, 12, 16 and 20; the outer two start three pixels lower, at y 7 instead
      // of 4. The palm comes after them and covers their lower ends.
      for (int i = 0; i < 4; ++i) p.drawRoundedRect(8 + i * 4, 4 + (i == 0 || i == 3 ? 3 : 0), 4, 14, 2, 2);
      p.drawRoundedRect(8, 13, 16, 12, 4, 4);
      p.drawRoundedRect(3, 13, 7, 4, 2, 2);
      return {15, 15};
    }
    case Glyph::Magnifier: {
      p.setBrush(Qt::NoBrush);
      // The handle goes first so that the lens, drawn next, covers its inner end.
      Outlined(p, [&p] { p.drawLine(17, 17, 26, 26); }, 3);
      p.setPen(QPen(Qt::black, 2));
      // The lens is partly transparent, so the map below stays faintly visible.
      p.setBrush(QColor(255, 255, 255, 200));
      p.drawEllipse(QPoint(11, 11), 8, 8);
      return {11, 11};
    }
  }
  return {0, 0};
}

// Draws the operation mark. Pen and brush start out as a black line of width 2 without fill, and a
// case that needs something else sets it itself, so nothing carries over from the glyph.
void DrawBadge(QPainter& p, Badge badge, bool magnifier) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 2));
  // The box of the badge: inside the lens for the magnifier, upper right otherwise.
  const QRect box = magnifier ? QRect(6, 6, 11, 11) : QRect(18, 1, 13, 13);
  // QRect's right and bottom are the last pixels inside, so the box at 18 with width 13 ends at 30
  // and has its centre at 24. For the magnifier the centre is (11, 11), the middle of the lens,
  // which puts the plus or minus on the hot spot.
  const QPoint c = box.center();
  switch (badge) {
    case Badge::None: break;
    case Badge::Plus:
      p.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
      p.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
      break;
    case Badge::Minus: p.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y()); break;
    case Badge::Delete:
      p.setPen(QPen(Qt::red, 2));
      p.drawLine(box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2));
      p.drawLine(box.topRight() + QPoint(-2, 2), box.bottomLeft() + QPoint(2, -2));
      break;
    case Badge::Move:
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(box.left(), c.y(), box.right(), c.y());
      p.drawLine(c.x(), box.top(), c.x(), box.bottom());
      // The four arrowheads, each an open angle whose point lies on the end of one arm.
      p.drawPolyline(QPolygon({QPoint(box.left() + 3, c.y() - 3), QPoint(box.left(), c.y()), QPoint(box.left() + 3, c.y() + 3)}));
      p.drawPolyline(QPolygon({QPoint(box.right() - 3, c.y() - 3), QPoint(box.right(), c.y()), QPoint(box.right() - 3, c.y() + 3)}));
      p.drawPolyline(QPolygon({QPoint(c.x() - 3, box.top() + 3), QPoint(c.x(), box.top()), QPoint(c.x() + 3, box.top() + 3)}));
      p.drawPolyline(QPolygon({QPoint(c.x() - 3, box.bottom() - 3), QPoint(c.x(), box.bottom()), QPoint(c.x() + 3, box.bottom() - 3)}));
      break;
    case Badge::Copy:
      p.setPen(QPen(Qt::blue, 3));
      p.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
      p.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
      break;
    case Badge::Scale:
      p.setPen(QPen(Qt::black, 1));
      // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's width, so
      // the box is shrunk by one to stay within its 13 pixels. The other adjusted calls ending in
      // -1 do the same.
      p.drawRect(box.adjusted(0, 0, -1, -1));
      p.drawRect(QRect(box.left(), box.bottom() - 6, 6, 6));
      p.drawLine(box.left() + 6, box.bottom() - 6, box.right() - 2, box.top() + 2);
      break;
    case Badge::Rotate:
      // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
      // arc starts at 30 degrees and runs through 270, leaving a quarter open; the short stroke
      // after it suggests the arrowhead.
      p.drawArc(box.adjusted(1, 1, -1, -1), 30 * 16, 270 * 16);
      p.drawLine(box.right() - 2, box.top() + 1, box.right() - 1, box.top() + 5);
      break;
    case Badge::Select:
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(box.adjusted(0, 0, -1, -1));
      break;
    case Badge::Circle: p.drawEllipse(box.adjusted(1, 1, -1, -1)); break;
    case Badge::Picture:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(120, 180, 255));
      p.drawRect(box.adjusted(0, 2, -1, -2));
      break;
    case Badge::Lasso:
      p.setPen(QPen(Qt::black, 1));
      p.drawEllipse(box.adjusted(0, 0, -1, -5));
      p.drawLine(c.x(), box.bottom() - 5, c.x() - 3, box.bottom());
      break;
    case Badge::Ring:
      p.drawEllipse(box.adjusted(0, 0, -1, -1));
      p.drawEllipse(box.adjusted(4, 4, -5, -5));
      break;
    case Badge::Info:
      p.setPen(QPen(Qt::blue, 2));
      p.drawPoint(c.x(), box.top() + 2);
      p.drawLine(c.x(), box.top() + 5, c.x(), box.bottom() - 1);
      break;
    case Badge::Ruler:
      p.setPen(QPen(Qt::black, 1));
      p.drawRect(QRect(box.left(), c.y() - 3, box.width() - 1, 6));
      // Ticks every three pixels in the upper half of the ruler: in the box from 18 to 30 they
      // fall at 20, 23, 26 and 29.
      for (int x = box.left() + 2; x < box.right(); x += 3) p.drawLine(x, c.y() - 3, x, c.y());
      break;
    case Badge::Profile:
      p.setPen(QPen(QColor(0, 128, 0), 2));
      p.drawPolyline(QPolygon({QPoint(box.left(), box.bottom()), QPoint(c.x() - 2, box.top() + 3),
                               QPoint(c.x() + 2, c.y()), QPoint(box.right(), box.bottom())}));
      break;
    case Badge::Vertices:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRect(box.left(), box.bottom() - 4, 4, 4));
      p.drawRect(QRect(box.right() - 4, box.top(), 4, 4));
      p.drawLine(box.left() + 4, box.bottom() - 4, box.right() - 4, box.top() + 4);
      break;
    case Badge::Split:
      p.setPen(QPen(Qt::red, 2));
      p.drawLine(box.left(), box.bottom(), box.right(), box.top());
      break;
    case Badge::Join:
      p.drawLine(box.left(), c.y(), c.x() - 1, c.y());
      p.drawLine(c.x() + 1, c.y(), box.right(), c.y());
      // The red dot goes on last, so that it lies over the two line ends at the joint.
      p.setPen(QPen(Qt::red, 2));
      p.drawPoint(c);
      break;
    case Badge::Reverse:
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(box.left(), c.y() - 3, box.right(), c.y() - 3);
      p.drawLine(box.right() - 3, c.y() - 6, box.right(), c.y() - 3);
      p.drawLine(box.left(), c.y() + 3, box.right(), c.y() + 3);
      p.drawLine(box.left() + 3, c.y() + 6, box.left(), c.y() + 3);
      break;
    case Badge::Extend:
      p.drawLine(box.right(), box.top(), box.right(), box.bottom());
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawLine(box.left(), c.y(), box.right(), c.y());
      break;
    case Badge::Merge:
      p.setPen(QPen(Qt::black, 1));
      p.drawRect(QRect(box.left(), box.top(), 7, 7));
      p.drawRect(QRect(box.left() + 5, box.top() + 5, 7, 7));
      break;
    case Badge::Hole:
      p.setPen(QPen(Qt::black, 1));
      // The grey area must be filled before the white one, which then cuts the visible hole out of
      // it.
      p.setBrush(Qt::gray);
      p.drawRect(box.adjusted(0, 0, -1, -1));
      p.setBrush(Qt::white);
      p.drawRect(box.adjusted(4, 4, -5, -5));
      break;
    case Badge::Region:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::gray);
      p.drawRect(QRect(box.left(), box.top(), 5, 5));
      p.drawRect(QRect(box.right() - 5, box.bottom() - 5, 5, 5));
      break;
    case Badge::Question:
      p.setPen(QPen(Qt::blue, 2));
      // The hook of the question mark is the upper half of an ellipse, from 0 to 180 degrees; a
      // stroke back to the middle and a dot complete it.
      p.drawArc(QRect(c.x() - 3, box.top(), 7, 6), 0, 180 * 16);
      p.drawLine(c.x() + 3, box.top() + 3, c.x(), c.y() + 1);
      p.drawPoint(c.x(), box.bottom());
      break;
    case Badge::Globe:
      p.setPen(QPen(Qt::blue, 1));
      p.drawEllipse(box.adjusted(0, 0, -1, -1));
      // A narrower ellipse of the same height reads as the meridians, and the line after it as the
      // equator.
      p.drawEllipse(box.adjusted(3, 0, -4, -1));
      p.drawLine(box.left(), c.y(), box.right(), c.y());
      break;
    case Badge::Deform:
      p.setPen(QPen(Qt::black, 1));
      p.drawPolygon(QPolygon({QPoint(box.left(), box.bottom()), QPoint(box.left() + 3, box.top()),
                              QPoint(box.right(), box.top() + 2), QPoint(box.right() - 2, box.bottom())}));
      break;
  }
}

void DrawShape(QPainter& p, Shape shape) {
  // This box covers rows 18 to 30 and the badge box at the upper right rows 1 to 13, so the two
  // marks do not overlap. The magnifier recipes have no shape.
  const QRect box(18, 18, 13, 13);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  switch (shape) {
    case Shape::None: break;
    case Shape::Point:
      p.setBrush(Qt::red);
      p.drawEllipse(box.center(), 3, 3);
      break;
    case Shape::Line:
      p.setPen(QPen(Qt::red, 2));
      p.drawPolyline(QPolygon({QPoint(box.left(), box.bottom()), QPoint(box.left() + 4, box.top() + 3),
                               QPoint(box.right() - 4, box.bottom() - 3), QPoint(box.right(), box.top())}));
      break;
    case Shape::Polygon:
      p.setBrush(QColor(255, 160, 160));
      p.drawPolygon(QPolygon({QPoint(box.left(), box.bottom()), QPoint(box.left() + 2, box.top() + 2),
                              QPoint(box.right(), box.top()), QPoint(box.right() - 2, box.bottom())}));
      break;
    case Shape::Text: {
      QFont font;
      // The size is set in pixels, not points, so the letter keeps fitting the box whatever the
      // screen resolution.
      font.setPixelSize(12);
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::red);
      p.drawText(box, Qt::AlignCenter, "A");
      break;
    }
    case Shape::Any:
      p.setBrush(Qt::red);
      p.drawEllipse(QPoint(box.left() + 2, box.top() + 2), 2, 2);
      p.drawRect(QRect(box.right() - 5, box.bottom() - 5, 5, 5));
      break;
    case Shape::Area:
      p.setPen(QPen(Qt::black, 1, Qt::DashLine));
      p.drawRect(box.adjusted(0, 0, -1, -1));
      break;
  }
}

// Paints the three layers from the bottom up. The glyph has to come first: it supplies the hot
// spot, and the magnifier's badge lies on top of its lens.
QCursor Draw(const Recipe& r) {
  QPixmap picture(kSize, kSize);
  // A new QPixmap has undefined contents, so it is cleared to transparent before anything is
  // painted.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  const QPoint hot = DrawGlyph(p, r.glyph);
  DrawBadge(p, r.badge, r.glyph == Glyph::Magnifier);
  DrawShape(p, r.shape);
  // Painting is ended explicitly so that the picture is complete and no longer in use by the
  // painter when the cursor is made from it.
  p.end();
  return QCursor(picture, hot.x(), hot.y());
}

}  // namespace

// Looks in the recipe table alone. Make still returns a cursor for a number this denies, either
// one of Qt's own or the generic cross.
bool HasPicture(int id) { return FindRecipe(id) != nullptr; }

// Needs a running GUI application, as QPixmap and QCursor do. Qt's own cursors are returned at
// once and never enter the map.
QCursor Make(int id) {
  switch (id) {
    case kArrow: return QCursor(Qt::ArrowCursor);
    case kSizeAll: return QCursor(Qt::SizeAllCursor);
    case kSizeNesw: return QCursor(Qt::SizeBDiagCursor);
    case kSizeNwse: return QCursor(Qt::SizeFDiagCursor);
    case kSizeWe: return QCursor(Qt::SizeHorCursor);
    case kSizeNs: return QCursor(Qt::SizeVerCursor);
    default: break;
  }
  // Kept for the whole run: the pictures must not outlive the application as statics would.
  static auto* made = new std::map<int, QCursor>();
  // Looking up before drawing means that a picture is painted once per number, however often the
  // tool or the operation changes.
  auto it = made->find(id);
  if (it != made->end()) return it->second;
  const Recipe* recipe = FindRecipe(id);
  // A number without a picture of its own shows the generic cross.
  const QCursor c = recipe != nullptr ? Draw(*recipe) : Draw(*FindRecipe(kGeneric));
  // The fallback is stored under the requested number as well, so an unknown number is searched
  // for and drawn only once.
  made->emplace(id, c);
  return c;
}

}  // namespace cursor
