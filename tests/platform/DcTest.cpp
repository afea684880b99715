/*
 * Draws lines, shapes, text, images and brushes through a Dc and judges the outcome from the
 * pixels left on a white QImage. The helpers make that image, test a pixel for ink and turn a row
 * or a whole picture into run lengths, a bounding box or rows of characters. Wherever pixels are
 * read, the Dc has first gone out of scope in an inner block, and new tests should keep that
 * order. One test draws to a PDF printer instead and inspects the file with external tools.
 */
#include "platform/Dc.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/VcCoord.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Dc;
using platform::Pen;

constexpr double kInchesPerMetre = 1.0 / 0.0254;

QImage WhiteImage(int w, int h, int dpi) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  // QImage stores its resolution as whole dots per metre, and adding 0.5 makes the cast round to
  // nearest: 96 dpi is 3779.53 and becomes 3780, where plain truncation would give 3779.
  int dpm = static_cast<int>(dpi * kInchesPerMetre + 0.5);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  return image;
}

// Ink is whatever is not pure white, so a faint antialiased pixel counts as much as a black one,
// and a shape drawn in white would go unseen.
bool Ink(const QImage& image, int x, int y) { return image.pixel(x, y) != qRgb(255, 255, 255); }

// Lengths of the alternating ink and blank runs along row y from x0 to x1 (exclusive),
// starting with ink.
std::vector<int> RunsAlongRow(const QImage& image, int y, int x0, int x1) {
  std::vector<int> runs;
  // Starting in the ink state keeps even indexes for ink and odd ones for blanks. A row that
  // begins blank yields a first run of length 0: two blanks, two inked pixels and a blank give 0,
  // 2, 2.
  bool current = true;
  int length = 0;
  for (int x = x0; x < x1; ++x) {
    bool ink = Ink(image, x, y);
    if (ink == current) {
      ++length;
    } else {
      runs.push_back(length);
      current = ink;
      length = 1;
    }
  }
  return runs;  // the last, possibly cut, run is left out
}

// Leaves a margin of 20 pixels at each end and puts the line on row 30, from x = 20 to 20 +
// length. Callers rely on these numbers when they choose the row and the columns to measure.
QImage DrawHorizontal(const Pen& pen, int dpi, int length) {
  QImage image = WhiteImage(length + 40, 60, dpi);
  {
    Dc dc(&image);
    EXPECT_TRUE(dc.IsValid());
    dc.SelectPen(pen);
    POINT line[2] = {{20, 30}, {20 + length, 30}};
    dc.Polyline(line, 2);
  }
  return image;
}

TEST(Dc, PrinterDashesAt600DpiHaveTheStyleLengths) {
  VcCoord printer;
  VcTransform t;
  t.scaleX = 1;
  t.scaleY = 1;
  // Print mode at 600 dpi makes CreatePenFromStyle return a geometric pen, whereas the screen test
  // below gets a cosmetic one for the same style code 8.
  t.outputMode = kOutputPrint;
  t.dpi = 600;
  printer.SetTransform(t);
  Pen pen;
  ASSERT_EQ(printer.CreatePenFromStyle(8, 0, pen), kPenKindGeometric);
  QImage image = DrawHorizontal(pen, 600, 1000);
  // One dash and gap take 132 dots, so the 1000-dot line holds seven whole periods, more than the
  // six runs compared.
  std::vector<int> runs = RunsAlongRow(image, 30, 20, 1020);
  ASSERT_GE(runs.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(runs[i], i % 2 == 0 ? 99 : 33) << "run " << i << " (dash 99 dots, gap 33 dots)";
  }
  int thickness = 0;
  // Column 60 lies 40 dots into the first dash, which is 99 long, so counting ink down it measures
  // the pen's width.
  for (int y = 0; y < image.height(); ++y) thickness += Ink(image, 60, y) ? 1 : 0;
  EXPECT_EQ(thickness, 5) << "a pen 5 dots wide";
  EXPECT_FALSE(Ink(image, 19, 30)) << "flat caps do not reach before the first point";
}

// The one-pixel dashed pens of the screen show the lengths chosen for them.
TEST(Dc, ScreenDashesHaveTheChosenLengths) {
  using namespace platform;
  struct Case {
    int code;
    std::vector<int> runs;
    const char* note;
  };
  static const Case kCases[] = {
      {7, {3, 3, 3, 3}, "dot"},
      {8, {18, 6, 18, 6}, "dash"},
      {9, {9, 6, 3, 6, 9, 6}, "dash dot"},
      {10, {9, 3, 3, 3, 3, 3, 9, 3}, "dash dot dot"},
  };
  VcCoord screen;
  screen.SetScaleOffset(1, 1, 0, 0);
  for (const Case& c : kCases) {
    Pen pen;
    ASSERT_EQ(screen.CreatePenFromStyle(c.code, 0, pen), kPenKindCosmetic);
    QImage image = DrawHorizontal(pen, 96, 200);
    std::vector<int> runs = RunsAlongRow(image, 30, 20, 220);
    ASSERT_GE(runs.size(), c.runs.size()) << c.note;
    // Just the listed runs are compared; the line is long enough to repeat the pattern after them.
    for (std::size_t i = 0; i < c.runs.size(); ++i) EXPECT_EQ(runs[i], c.runs[i]) << c.note << " run " << i;
    int thickness = 0;
    // Column 21 is inside the first run of each pen, even the dot pen, whose first run covers 20
    // to 22. A column further along could fall in a gap and count zero.
    for (int y = 0; y < image.height(); ++y) thickness += Ink(image, 21, y) ? 1 : 0;
    EXPECT_EQ(thickness, 1) << c.note;
  }
}

TEST(Dc, GeometricPensKeepTheirVisiblePattern) {
  using namespace platform;
  struct Case {
    int style;
    int width;
    int dash, gap;
    const char* note;
  };
  // The expected lengths are multiples of the pen width: at width 4 the flat dash is 4 × 4 = 16 on
  // and 2 × 4 = 8 off. The last case sets no end-cap flag, and its visible runs must still match
  // those of the flat dot.
  static const Case kCases[] = {
      {kPenGeometric | kPenEndcapFlat | kPenDash, 4, 16, 8, "flat dash: 4 and 2 widths"},
      {kPenGeometric | kPenEndcapFlat | kPenDot, 4, 4, 8, "flat dot: 1 and 2 widths"},
      {kPenGeometric | kPenDot, 4, 4, 8, "round dot: same visible lengths"},
  };
  for (const Case& c : kCases) {
    Pen pen;
    pen.style = c.style;
    pen.width = c.width;
    QImage image = DrawHorizontal(pen, 96, 300);
    // Measuring starts 20 pixels into the line. For the 16 on, 8 off dash that lands in a gap, so
    // the runs open with 0 and about 4, and index 2 is the first whole dash.
    std::vector<int> runs = RunsAlongRow(image, 30, 40, 300);
    // Start from a full dash: skip the first (possibly cut) runs.
    ASSERT_GE(runs.size(), 6u) << c.note;
    for (std::size_t i = 2; i < 6; ++i) {
      int expected = i % 2 == 0 ? c.dash : c.gap;
      EXPECT_LE(std::abs(runs[i] - expected), 1) << c.note << " run " << i << " = " << runs[i];
    }
  }
}

TEST(Dc, PolygonFillModes) {
  using namespace platform;
  for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
    QImage image = WhiteImage(60, 60, 96);
    {
      Dc dc(&image);
      Pen none;
      // Without a null pen, outline pixels could be mistaken for fill.
      none.style = kPenNull;
      dc.SelectPen(none);
      dc.SelectBrush({BrushKind::Solid, Rgb(255, 0, 0)});
      dc.SetFillMode(mode);
      // A star: the pentagram centre is covered twice.
      POINT star[] = {{30, 2}, {47, 56}, {2, 22}, {58, 22}, {13, 56}};
      dc.Polygon(star, 5);
    }
    // The star's path winds twice round its centre. Alternate counts two crossings as outside and
    // leaves it blank, while Winding fills whatever has a nonzero count. The tips are enclosed
    // once, so they are filled under both rules.
    bool centreFilled = Ink(image, 30, 32);
    EXPECT_EQ(centreFilled, mode == FillMode::Winding);
    EXPECT_EQ(image.pixel(30, 8), qRgb(255, 0, 0)) << "a tip is filled in both modes";
  }
}

// A leading @, which Windows uses for the vertical variant of a face, must map to the same family
// as the plain name.
TEST(Dc, WindowsFacesMapToInstalledFonts) {
  struct Case {
    const char* face;
    const char* family;
  };
  static const Case kCases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"@ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"MS UI Gothic", "IPAPGothic"},
      {"DejaVu Sans", "DejaVu Sans"},
  };
  for (const Case& c : kCases) {
    std::string family = platform::FontFamilyForFace(c.face);
    EXPECT_EQ(family, c.family) << c.face;
    QFont f(QString::fromStdString(family));
    // Qt silently substitutes another font when a family is missing. QFontInfo reports the family
    // really used, so this check fails on a machine without the fonts that the other text tests
    // measure.
    EXPECT_EQ(QFontInfo(f).family().toStdString(), c.family) << c.face << " is installed";
  }
}

TEST(Dc, TextAlignmentAndHeight) {
  using namespace platform;
  QImage image = WhiteImage(200, 100, 96);
  {
    Dc dc(&image);
    LogFont lf;
    lf.height = -20;
    lf.faceName = "ＭＳ ゴシック";
    dc.SelectFont(lf);
    dc.SetTextColour(0);
    dc.SetTextAlign(kTextCenter | kTextBaseline);
    // H is symmetrical and has no descender, so the middle of its ink shows the centring and its
    // lowest row shows the baseline.
    dc.TextOut(100, 60, "HHHH");
  }
  // The box starts inside out, so the first inked pixel sets all four sides. With no ink, right
  // stays at -1 below left at 200 and the assertion after the loop fails.
  int left = 200, right = -1, top = 100, bottom = -1;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (!Ink(image, x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, left) << "text was drawn";
  EXPECT_NEAR((left + right) / 2.0, 100, 3) << "centred on x";
  EXPECT_NEAR(bottom, 59, 1) << "capital letters sit on the baseline (IPAGothic's rest a pixel above)";
  EXPECT_GE(60 - top, 12) << "cap height of a 20-pixel font";
  EXPECT_LE(60 - top, 18);
}

}  // namespace

namespace {

// An empty picture keeps these starting values. Its top of 1048576 then fails upper limits such as
// b.top <= 16, so text that was not drawn cannot pass unnoticed.
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

InkBox InkBounds(const QImage& image) {
  InkBox b;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!Ink(image, x, y)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST(Dc, TextTopLeftAndRotation) {
  using namespace platform;
  LogFont lf;
  lf.height = -20;
  lf.faceName = "ＭＳ Ｐゴシック";
  {
    QImage image = WhiteImage(200, 100, 96);
    {
      Dc dc(&image);
      dc.SelectFont(lf);
      dc.SetTextAlign(kTextLeft | kTextTop);
      dc.TextOut(30, 10, "HHHH");
    }
    InkBox b = InkBounds(image);
    EXPECT_GE(b.top, 10) << "top alignment: nothing above the point";
    EXPECT_LE(b.top, 16);
    EXPECT_GE(b.left, 30);
    EXPECT_LE(b.left, 33);
  }
  {
    // Escapement counts tenths of a degree anticlockwise, so 900 is a quarter turn. The height and
    // face set earlier in lf carry over to this second drawing.
    lf.escapement = 900;  // reads upwards
    QImage image = WhiteImage(100, 200, 96);
    {
      Dc dc(&image);
      dc.SelectFont(lf);
      dc.SetTextAlign(kTextLeft | kTextBaseline);
      dc.TextOut(50, 150, "HHHH");
    }
    // After the turn the baseline is the vertical line x = 50 and the tops of the letters point
    // left. The ink therefore has to end at or above row 150 and stay at or left of column 50.
    InkBox b = InkBounds(image);
    EXPECT_LE(b.bottom, 150) << "the text runs up from the point";
    EXPECT_LT(b.top, 110);
    EXPECT_LE(b.right, 50) << "letters stand left of an upward baseline";
    EXPECT_GE(b.left, 30);
  }
}

}  // namespace

namespace {

// The same drawing calls reach a printer; text comes out as text of the mapped font.
TEST(Dc, DrawsOnAPdfPrinter) {
  using namespace platform;
  testsupport::TempDir dir;
  const std::string pdf = (dir / "page.pdf").string();
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    // Declared after the printer, so it is destroyed first and drawing ends while the printer
    // still exists. Both are gone before the PDF is read.
    Dc dc(&printer);
    ASSERT_TRUE(dc.IsValid());
    EXPECT_EQ(dc.Dpi(), printer.resolution());
    Pen pen;
    pen.width = 5;
    dc.SelectPen(pen);
    POINT line[] = {{100, 100}, {2000, 100}, {2000, 800}};
    dc.Polyline(line, 3);
    LogFont lf;
    lf.height = -100;
    lf.faceName = "ＭＳ ゴシック";
    dc.SelectFont(lf);
    dc.TextOut(200, 400, "地図 Map");
  }
  // This check stands before the tool test, so a machine without poppler still confirms that a
  // file was written before the rest is skipped.
  ASSERT_GT(testsupport::ReadFileBytes(pdf).size(), 100u);
  if (!testsupport::HaveTool("pdffonts") || !testsupport::HaveTool("pdftotext")) {
    GTEST_SKIP() << "poppler-utils not installed";
  }
  auto fonts = testsupport::Run({"pdffonts", pdf});
  EXPECT_NE(fonts.out.find("IPAGothic"), std::string::npos) << fonts.out;
  // pdftotext finds "Map" when the string was stored as characters; text drawn as outlines would
  // not be found.
  auto text = testsupport::Run({"pdftotext", pdf, "-"});
  EXPECT_NE(text.out.find("Map"), std::string::npos) << text.out;
}

}  // namespace

namespace {

// An ellipse touches its box at the middle of each side, so row 15 and column 15, the middle of 10
// to 20, let both shapes share the same edge checks. The corner pixel is where they differ.
TEST(Dc, RectangleAndEllipseFillTheirBoxRightAndBottomExcluded) {
  for (bool ellipse : {false, true}) {
    SCOPED_TRACE(ellipse ? "ellipse" : "rectangle");
    QImage image = WhiteImage(40, 40, 96);
    {
      Dc dc(&image);
      dc.SelectPen(Pen{platform::kPenSolid, 1, platform::Rgb(0, 0, 0), {}});
      dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, platform::Rgb(255, 0, 0)});
      if (ellipse) {
        dc.Ellipse(10, 10, 21, 21);
      } else {
        dc.Rectangle(10, 10, 21, 21);
      }
    }
    // The box (10, 10)-(21, 21) holds pixels 10 to 20: the outline on 10 and 20 through the
    // middle row, the fill inside, nothing on 9 or 21.
    EXPECT_EQ(image.pixel(10, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_FALSE(Ink(image, 9, 15));
    EXPECT_FALSE(Ink(image, 21, 15));
    EXPECT_FALSE(Ink(image, 15, 21));
    EXPECT_EQ(Ink(image, 10, 10), !ellipse) << "only the rectangle has corners";
  }
}

// Boxes reaching to the ends of int (a far-off object's device units) draw their visible
// part; a pixel at the end of int draws nothing.
TEST(Dc, BoxesWithFarCornersDrawTheirVisiblePart) {
  constexpr int kMax = 2147483647;
  // Written as a subtraction because 2147483648 does not fit in an int, so the literal cannot
  // simply be negated.
  constexpr int kMin = -2147483647 - 1;
  QImage image = WhiteImage(40, 40, 96);
  {
    Dc dc(&image);
    // The width here is 4294967295, which overflows if right minus left is taken in int. Rows 5 to
    // 7 are filled, and row 8 is already excluded.
    dc.FillRect(kMin, 5, kMax, 8, platform::Rgb(0, 0, 255));
    dc.SetPixel(kMax, kMax, platform::Rgb(0, 0, 0));
    dc.SetPixel(kMin, kMin, platform::Rgb(0, 0, 0));
    dc.SelectPen(Pen{platform::kPenSolid, 1, platform::Rgb(0, 0, 0), {}});
    dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, platform::Rgb(255, 0, 0)});
    // With top and bottom far outside the image, the left edge at x = 20 is the only outline in
    // view. This rectangle paints over the blue bar from there on, so the bar is sampled at x = 0
    // and x = 19.
    dc.Rectangle(20, kMin, kMax, kMax);
    dc.Ellipse(kMax - 5, kMax - 5, kMax, kMax);
  }
  EXPECT_EQ(image.pixel(0, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(19, 7), qRgb(0, 0, 255));
  EXPECT_FALSE(Ink(image, 10, 8));
  EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0)) << "the rectangle's left edge";
  EXPECT_EQ(image.pixel(30, 20), qRgb(255, 0, 0)) << "its fill up to the image's edge";
  EXPECT_FALSE(Ink(image, 10, 20));
}

TEST(Dc, GeometricPenJoins) {
  // A right-angled corner drawn 11 wide: the mitre fills the outer corner square, the bevel
  // cuts it, a round join rounds it.
  struct Case {
    int join;
    bool cornerInk;  // (44, 36): inside the mitre only
    bool nearInk;    // (43, 37): inside the mitre and the round join, outside the bevel
  };
  const Case cases[] = {{platform::kPenJoinMiter, true, true},
                        {platform::kPenJoinBevel, false, false},
                        {0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.join);
    QImage image = WhiteImage(80, 80, 96);
    {
      Dc dc(&image);
      dc.SelectPen(Pen{platform::kPenGeometric | platform::kPenEndcapFlat | c.join, 11, 0, {}});
      // The outer corner is at the upper right of (40, 40), and half the width is 5.5. The point
      // (44, 36) is 4 off both ways, 5.66 from the corner and so beyond the round join. The point
      // (43, 37) is 4.24 away and inside it, but its offsets add up to 6, past the bevel's cut at
      // 5.5.
      const POINT corner[3] = {{10, 40}, {40, 40}, {40, 70}};
      dc.Polyline(corner, 3);
    }
    EXPECT_EQ(Ink(image, 44, 36), c.cornerInk);
    EXPECT_EQ(Ink(image, 43, 37), c.nearInk);
    EXPECT_TRUE(Ink(image, 40, 40));
  }
}

TEST(Dc, TransparentBltLeavesTheKeyOut) {
  QImage source(2, 2, QImage::Format_RGB32);
  source.setPixel(0, 0, qRgb(0, 128, 128));
  source.setPixel(1, 0, qRgb(0, 0, 255));
  source.setPixel(0, 1, qRgb(0, 255, 0));
  source.setPixel(1, 1, qRgb(0, 128, 128));
  QImage image = WhiteImage(20, 20, 96);
  {
    Dc dc(&image);
    // Stretching 2 x 2 to 10 x 10 turns each source pixel into a 5 x 5 block, covering 4 to 8 and
    // 9 to 13. The samples at 6 and 11 are block centres, while (3, 3) and (14, 14) lie just
    // outside the target.
    dc.TransparentBlt(4, 4, 10, 10, source, platform::Rgb(0, 128, 128));
  }
  EXPECT_EQ(image.pixel(6, 6), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(11, 6), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(6, 11), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(11, 11), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(14, 14), qRgb(255, 255, 255));
}

TEST(Dc, TextExtentGrowsWithTheFont) {
  QImage image = WhiteImage(10, 10, 96);
  Dc dc(&image);
  platform::LogFont font;
  font.faceName = "ＭＳ Ｐゴシック";
  font.height = -12;
  dc.SelectFont(font);
  const platform::TextSize small = dc.GetTextExtent("0");
  font.height = -24;
  dc.SelectFont(font);
  const platform::TextSize large = dc.GetTextExtent("0");
  EXPECT_GE(small.cy, 12);
  EXPECT_GT(small.cx, 0);
  // Twice the font height should give twice the line height; the margin of 2 allows for rounding
  // to whole pixels.
  EXPECT_NEAR(large.cy, 2 * small.cy, 2);
  EXPECT_EQ(dc.GetTextExtent("").cx, 0);
}

}  // namespace

namespace {

// The inked pixels of a 16 x 16 square filled with brush on white, as rows of '#' and '.'.
std::vector<std::string> FilledSquare(const platform::Brush& brush, int originX, int originY) {
  QImage image = WhiteImage(16, 16, 96);
  {
    Dc dc(&image);
    dc.SelectPen(Pen{platform::kPenNull, 1, 0, {}});
    dc.SetBrushOrigin(originX, originY);
    dc.SelectBrush(brush);
    const POINT square[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    dc.Polygon(square, 4);
  }
  std::vector<std::string> rows;
  for (int y = 0; y < 16; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) row += Ink(image, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(Dc, HatchBrushesDrawTheirLinesEightPixelsApart) {
  // Which pixels a hatch inks, as a rule over (x, y) with the phases p and q (0-7) of its
  // one or two families of lines.
  struct Case {
    int hatch;
    const char* name;
    bool (*inked)(int x, int y, int p, int q);
  };
  static const Case kCases[] = {
      {platform::kHatchHorizontal, "horizontal", [](int, int y, int p, int) { return (y + p) % 8 == 0; }},
      {platform::kHatchVertical, "vertical", [](int x, int, int p, int) { return (x + p) % 8 == 0; }},
      {platform::kHatchForwardDiagonal, "\\ down to the right",
       [](int x, int y, int p, int) { return (x - y + 16 + p) % 8 == 0; }},
      {platform::kHatchBackwardDiagonal, "/ up to the right",
       [](int x, int y, int p, int) { return (x + y + p) % 8 == 0; }},
      {platform::kHatchCross, "cross",
       [](int x, int y, int p, int q) { return (x + p) % 8 == 0 || (y + q) % 8 == 0; }},
      {platform::kHatchDiagonalCross, "diagonal cross",
       [](int x, int y, int p, int q) { return (x - y + 16 + p) % 8 == 0 || (x + y + q) % 8 == 0; }},
  };
  for (const Case& c : kCases) {
    const std::vector<std::string> rows =
        FilledSquare(platform::Brush{platform::BrushKind::Hatch, 0x0000FF, c.hatch, nullptr}, 0, 0);
    bool matched = false;
    // The test fixes the spacing and direction of the lines but not where they start, so it tries
    // all 64 pairs of phases, p = phase % 8 and q = phase / 8. Lines on rows 3 and 11, for
    // instance, match at p = 5 because 3 + 5 is 8. Patterns with one family of lines ignore q.
    for (int phase = 0; phase < 64 && !matched; ++phase) {
      bool all = true;
      for (int y = 0; y < 16 && all; ++y) {
        for (int x = 0; x < 16 && all; ++x) {
          all = (rows[y][x] == '#') == c.inked(x, y, phase % 8, phase / 8);
        }
      }
      matched = all;
    }
    // The square goes into the failure message as text, since a failed search over phases has no
    // single wrong pixel to name.
    std::string picture;
    for (const std::string& r : rows) picture += r + "\n";
    EXPECT_TRUE(matched) << c.name << "\n" << picture;
  }
}

TEST(Dc, PatternBrushTilesItsBlackPixelsFromTheOrigin) {
  // A 4 x 4 pattern with one black pixel at (1, 2); the rest keeps the white background.
  QImage pattern(4, 4, QImage::Format_RGB32);
  pattern.fill(Qt::white);
  pattern.setPixel(1, 2, qRgb(0, 0, 0));
  for (const auto& [ox, oy] : std::vector<std::pair<int, int>>{{0, 0}, {3, 1}}) {
    const std::vector<std::string> rows =
        FilledSquare(platform::Brush{platform::BrushKind::Pattern, 0x00FF00, 0, &pattern}, ox, oy);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Adding 16 keeps the left operand positive, as % in C++ would otherwise return a negative
        // remainder. With origin (3, 1), x = 0 gives 13 % 4 = 1 and y = 3 gives 18 % 4 = 2, so
        // pixel (0, 3) is inked.
        const bool expected = (x - ox + 16) % 4 == 1 && (y - oy + 16) % 4 == 2;
        EXPECT_EQ(rows[y][x] == '#', expected) << x << "," << y << " origin " << ox << "," << oy;
      }
    }
  }
}

TEST(Dc, PolyPolygonLeavesInnerRingsOpenUnderTheAlternateRule) {
  QImage image = WhiteImage(40, 40, 96);
  {
    Dc dc(&image);
    dc.SelectPen(Pen{platform::kPenNull, 1, 0, {}});
    // Colours given as plain numbers hold red in the low byte, so 0x0000FF is expected below as
    // qRgb(255, 0, 0).
    dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, 0x0000FF});
    dc.SetFillMode(platform::FillMode::Alternate);
    // An outer square, a hole in it and an island in the hole.
    const POINT rings[12] = {{2, 2},   {38, 2},  {38, 38}, {2, 38},  {10, 10}, {30, 10},
                             {30, 30}, {10, 30}, {17, 17}, {23, 17}, {23, 23}, {17, 23}};
    // The counts cut the flat point array into rings of four. A point in the outer ring is
    // enclosed once, in the hole twice and in the island three times, and the alternate rule fills
    // the odd ones.
    const int counts[3] = {4, 4, 4};
    dc.PolyPolygon(rings, counts, 3);
  }
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0)) << "outer ring";
  EXPECT_EQ(image.pixel(13, 13), qRgb(255, 255, 255)) << "hole";
  EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0)) << "island";
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "outside";
}

TEST(Dc, BlendNonWhiteChangesOnlyTheDrawnPixels) {
  QImage image = WhiteImage(4, 1, 96);
  // The four pixels pair a black or white surface with a white or coloured layer: white over
  // black, red over black, blue over white and white over white.
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(0, 0, 0));
  QImage layer(4, 1, QImage::Format_RGB32);
  layer.fill(Qt::white);
  layer.setPixel(1, 0, qRgb(255, 0, 0));
  layer.setPixel(2, 0, qRgb(0, 0, 255));
  {
    Dc dc(&image);
    dc.BlendNonWhite(0, 0, layer, 128);
  }
  // surface × (1 − a) + layer × a with a = 128 / 255, within one step of rounding.
  auto near = [](QRgb got, int r, int g, int b) {
    return std::abs(qRed(got) - r) <= 1 && std::abs(qGreen(got) - g) <= 1 &&
           std::abs(qBlue(got) - b) <= 1;
  };
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "white in the layer keeps the surface";
  // Red over black gives 255 × 128 / 255 = 128. In the next pixel, blue over white leaves red and
  // green at 255 × 127 / 255 = 127, while blue stays at 255.
  EXPECT_TRUE(near(image.pixel(1, 0), 128, 0, 0)) << std::hex << image.pixel(1, 0);
  EXPECT_TRUE(near(image.pixel(2, 0), 127, 127, 255)) << std::hex << image.pixel(2, 0);
  EXPECT_EQ(image.pixel(3, 0), qRgb(255, 255, 255));
}
