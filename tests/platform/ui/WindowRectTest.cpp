/*
 * Checks the functions that push a window rectangle back onto the screen: against a screen size
 * with its origin at 0, against a virtual desktop that starts at a negative x, and with a real
 * widget. The first two run tables of edges through ToRect and back through ToLtrb; the last takes
 * its limits from the primary screen's virtual geometry.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/WindowUtil.h"

namespace {

// Rectangles as left, top, right, bottom, the right and bottom edges just outside.
struct Ltrb {
  int left, top, right, bottom;
};
QRect ToRect(const Ltrb& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// Adds width and height itself, because QRect::right() and bottom() give the last pixel inside,
// one less than the edges used here.
Ltrb ToLtrb(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
bool operator==(const Ltrb& a, const Ltrb& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest finds this by argument-dependent lookup and prints the edges when a comparison fails.
void PrintTo(const Ltrb& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

TEST(WindowRect, MainWindowRectangleIsMovedOntoThePrimaryScreen) {
  struct Case {
    Ltrb stored;
    Ltrb expected;
    const char* note;
  } const cases[] = {
      {{-50, 10, 550, 490}, {0, 10, 600, 490}, "a negative left moves right to 0"},
      {{1400, 10, 2000, 490}, {1320, 10, 1920, 490}, "right 2000 on 1920 pixels: 80 to the left"},
      {{10, 700, 610, 1180}, {10, 600, 610, 1080}, "the bottom edge the same way"},
      {{1320, 600, 1920, 1080}, {1320, 600, 1920, 1080}, "right and bottom at the edges stay"},
      {{0, 0, 600, 480}, {0, 0, 600, 480}, "the default rectangle"},
      {{-50, -20, 2050, 1200}, {0, 0, 2100, 1220},
       "larger than the screen: the top-left corner stays on it"},
  };
  // The size is kept even when too large: 2100 x 1220 moves from (-50, -20) to (0, 0) and still
  // overhangs 1920 x 1080.
  for (const Case& c : cases) {
    EXPECT_EQ(ToLtrb(platform::ClampRectToScreenSize(ToRect(c.stored), QSize(1920, 1080))),
              c.expected)
        << c.note;
  }
}

TEST(WindowRect, ClampToTheVirtualScreenPerAxis) {
  // Two monitors side by side, the left one at negative x.
  const QRect desktop(-1280, 0, 3200, 1080);
  // In the notes o is the desktop's origin and s its size on one axis, so x runs from -1280 to
  // 1920. A rectangle that fits is only shifted: right edge 1930 moves 10 left. A wider one is cut
  // to end at -1280 + 3200 - 1 = 1919.
  struct Case {
    Ltrb in;
    Ltrb expected;
    const char* note;
  } const cases[] = {
      {{-1300, 10, -900, 300}, {-1280, 10, -880, 300}, "left of the origin: moved to it"},
      {{1800, 10, 1920, 300}, {1800, 10, 1920, 300}, "ends one pixel inside: stays"},
      {{1800, 10, 1930, 300}, {1790, 10, 1920, 300}, "past the end: right edge at o + s"},
      {{-2000, 10, 2000, 300}, {-1280, 10, 1919, 300}, "wider: [o, o + s - 1]"},
      {{0, -5, 100, 95}, {0, 0, 100, 100}, "above the top"},
      {{0, 1000, 100, 1100}, {0, 980, 100, 1080}, "below the bottom"},
      {{0, -10, 100, 2000}, {0, 0, 100, 1079}, "taller: [o, o + s - 1]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToLtrb(platform::ClampRectToVirtualScreen(ToRect(c.in), desktop)), c.expected)
        << c.note;
  }
}

TEST(WindowRect, ClampedWindowRectangles) {
  QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  QWidget main;
  main.setGeometry(desktop.x() + 100, desktop.y() + 50, 400, 300);
  main.show();
  // A rectangle in the main window's client coordinates lands on the screen beside it.
  QRect placed = platform::GetClampedWindowRect(&main, QRect(10, 20, 120, 80));
  EXPECT_EQ(placed, QRect(main.mapToGlobal(QPoint(10, 20)), QSize(120, 80)));
  // One that would leave the desktop is moved back inside.
  QRect far = platform::GetClampedWindowRect(&main, QRect(desktop.width(), 0, 120, 80));
  EXPECT_EQ(far.x() + far.width(), desktop.x() + desktop.width());
  EXPECT_EQ(far.size(), QSize(120, 80));

  EXPECT_EQ(platform::GetClampedWindowRect(&main), main.frameGeometry());
  EXPECT_EQ(platform::GetClampedWindowRect(nullptr), QRect());
}

}  // namespace
