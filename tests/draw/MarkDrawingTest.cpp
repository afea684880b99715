/*
 * Marks are drawn into small in-memory images and the pixels read back, beside checks of the
 * numbers that drive the drawing: sizes, label offsets, arrow points and text sizes. The
 * MarkManager tests compare bitmap marks with their stored 17 x 17 cells, where one colour is
 * transparent and one is replaced by the requested colour. The MarkPainters tests mostly work at
 * 600 dpi, where pens are several pixels wide and single probes can tell outline, halo and fill
 * apart. Most tests share one manager, so its resolution has to be back at 96 dpi when a test
 * ends.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "draw/MarkManager.h"

namespace {

using platform::Dc;
using platform::Rgb;

// The transparent colour of the cells: a cell pixel of this colour leaves the canvas showing. A
// mark requested in this very colour needs another key, which two rows of the recolouring test
// exercise.
constexpr std::uint32_t kKey = Rgb(0, 128, 128);
// Differs from the key, white, black and the mark colour, so an untouched pixel can't be mistaken
// for one of those.
constexpr std::uint32_t kBackground = Rgb(200, 200, 200);

// Built on first use and kept for the whole run, so cells, resolution and drawing state carry over
// from one test to the next.
MarkManager& Marks() {
  static MarkManager marks;
  return marks;
}

// Every test leaves the manager at the screen resolution.
struct DpiScope {
  explicit DpiScope(int dpi) { Marks().SetDpi(dpi); }
  // A destructor also runs when a failed ASSERT leaves the test early, so one failure doesn't
  // upset the tests after it. It sets 96 and not the previous value, so nested scopes would not
  // restore the outer resolution.
  ~DpiScope() { Marks().SetDpi(96); }
};

QImage Canvas(int w, int h, std::uint32_t colour = kBackground) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour)));
  return image;
}

std::uint32_t At(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return Rgb(qRed(c), qGreen(c), qBlue(c));
}

TEST(MarkManager, SizesAtTheOutputResolution) {
  struct Case {
    int dpi;
    int size;
    int r05;
    int r1;
    int r9;
    const char* note;
  };
  // Sizes and radii both follow trunc(v x dpi / 96 + 0.5). At 600 dpi r(9) is trunc(56.25 + 0.5) =
  // 56. At 72 dpi a radius of 0.5 shrinks to 0, so callers must cope with a zero radius.
  static const Case kCases[] = {
      {96, 17, 1, 1, 9, "0.5 + 0.5 truncates to 1"},
      {600, 106, 3, 6, 56, "17 x 600 / 96 = 106.25"},
      {300, 53, 2, 3, 28, "17 x 300 / 96 = 53.1"},
      {72, 13, 0, 1, 7, "12.75 + 0.5 truncates to 13; r(0.5) = trunc(0.875)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    DpiScope dpi(c.dpi);
    EXPECT_EQ(Marks().GetDpi(), c.dpi);
    EXPECT_EQ(Marks().GetBitmapMarkSize(), c.size);
    EXPECT_EQ(Marks().GetDetailRadius(0.5), c.r05);
    EXPECT_EQ(Marks().GetDetailRadius(1), c.r1);
    EXPECT_EQ(Marks().GetDetailRadius(9), c.r9);
  }
}

TEST(MarkManager, LabelOffsets) {
  struct Case {
    int code;
    int dx96;
    int dy96;
  };
  // 10001 and 10999 are the two ends of one range; 11000 lies just past it and gets the same
  // offset as 6 and 2001.
  static const Case kCases[] = {
      {10001, 10, 2}, {10999, 10, 2}, {1, 7, 5},   {5, 7, 5},   {11, 6, 8},  {15, 6, 8},
      {12, 8, 8},     {18, 8, 8},     {1002, 8, 8}, {1003, 8, 8}, {13, 9, 8}, {28, 9, 8},
      {1011, 9, 8},   {19, 6, 5},     {20, 5, 4},   {21, 4, 3},   {22, 7, 8},  {29, 7, 8},
      {30, 8, 6},     {34, 8, 6},     {35, 9, 7},   {39, 9, 7},   {6, 10, 8},  {2001, 10, 8},
      {11000, 10, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    // Starting from -1 makes an offset that was not written show up as a failure.
    int dx = -1;
    int dy = -1;
    Marks().GetLabelOffset(c.code, &dx, &dy);
    EXPECT_EQ(dx, c.dx96);
    EXPECT_EQ(dy, c.dy96);
    DpiScope dpi(600);
    // Either output may be null. The variables still hold the 96 dpi values here, so a skipped
    // write would fail: 10 becomes trunc(62.5 + 0.5) = 63.
    Marks().GetLabelOffset(c.code, &dx, nullptr);
    Marks().GetLabelOffset(c.code, nullptr, &dy);
    EXPECT_EQ(dx, static_cast<int>(c.dx96 * 6.25 + 0.5));
    EXPECT_EQ(dy, static_cast<int>(c.dy96 * 6.25 + 0.5));
  }
}

TEST(MarkManager, EveryCellFollowsTheStripRules) {
  for (int page = 0; page < kMarkPageCount; ++page) {
    const std::vector<MarkRow>* table = Marks().GetPageTable(page);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(Marks().GetPageImageList(page)->Count(), static_cast<int>(table->size()));
    for (const MarkRow& row : *table) {
      SCOPED_TRACE(row.code);
      const CDib* cell = Marks().FindDib(row.code);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->Width(), 17);
      EXPECT_EQ(cell->Height(), 17);
      EXPECT_EQ(cell->BitsPerPixel(), 4);
      // Recolouring replaces a single colour per cell, and which one depends on the code: grey for
      // these four ranges, the built-in colour for vector marks, black for the rest.
      const bool grey = (row.code >= 1 && row.code <= 3) || (row.code >= 6 && row.code <= 8) ||
                        (row.code >= 30 && row.code <= 32) || (row.code >= 35 && row.code <= 37);
      const std::uint32_t source = grey ? Rgb(128, 128, 128)
                                   : IsVectorMarkCode(row.code) ? GetVectorMarkColor(row.code)
                                                                : Rgb(0, 0, 0);
      int sourcePixels = 0;
      for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 17; ++x) {
          const std::uint32_t c = cell->GetPixelColor(x, y);
          sourcePixels += c == source;
          // Red becomes the transparent colour when a mark is requested in kKey; a red pixel in a
          // cell would then turn into a hole.
          EXPECT_NE(c, Rgb(255, 0, 0)) << "red is the spare key";
        }
      }
      EXPECT_GT(sourcePixels, 0) << "the mark shows in its recolourable entry";
    }
  }
  EXPECT_EQ(Marks().FindDib(101), nullptr) << "aliases have no cell of their own";
  EXPECT_EQ(Marks().GetPageTable(18), nullptr);
  EXPECT_EQ(Marks().GetPageTable(-1), nullptr);
  EXPECT_EQ(Marks().GetPageImageList(18), nullptr);
}

// The expected device colour of a cell pixel drawn in colour: the key shows the background,
// the source entry the requested colour, every other entry itself.
std::uint32_t Expected(std::uint32_t cellColour, std::uint32_t source, std::uint32_t colour) {
  if (cellColour == kKey) return kBackground;
  if (cellColour == source) return colour;
  return cellColour;
}

// Each row draws one mark and compares the whole canvas with the picture worked out from the cell,
// so paint outside the 17 x 17 square fails as well. The order of the rows counts: the last one
// checks that drawing with the spare key leaves nothing behind for the next plain colour.
TEST(MarkManager, BitmapMarksAreRecolouredAndKeyed) {
  struct Case {
    int code;
    std::uint32_t colour;
    std::uint32_t source;
    const char* note;
  };
  static const Case kCases[] = {
      {1, Rgb(0, 0, 255), Rgb(128, 128, 128), "grey entry replaced"},
      {8, Rgb(0, 200, 0), Rgb(128, 128, 128), "grey entry replaced"},
      {4, Rgb(0, 0, 255), Rgb(0, 0, 0), "black entry replaced"},
      {10101, Rgb(0, 0, 255), Rgb(242, 70, 34), "built-in colour replaced"},
      {10055, Rgb(255, 0, 255), Rgb(82, 150, 68), "built-in colour replaced"},
      {2001, Rgb(0, 0, 255), Rgb(0, 0, 0), "black entry replaced"},
      {4, kKey, Rgb(0, 0, 0), "the key colour itself, keyed with red"},
      {1, kKey, Rgb(128, 128, 128), "the key colour itself, keyed with red"},
      {4, Rgb(0, 0, 255), Rgb(0, 0, 0), "back to a plain colour after the key colour"},
  };
  // One BeginDraw and EndDraw pair spans all rows, so whatever the manager keeps between marks is
  // carried from row to row.
  Marks().BeginDraw();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    SCOPED_TRACE(c.code);
    const CDib* cell = Marks().FindDib(c.code);
    ASSERT_NE(cell, nullptr);
    // The bytes are copied before drawing because PackedBlock refers to the cell itself; comparing
    // it later with itself would prove nothing.
    const std::vector<std::uint8_t> stored(cell->PackedBlock().begin(), cell->PackedBlock().end());
    QImage image = Canvas(40, 40);
    {
      Dc dc(&image);
      ASSERT_TRUE(Marks().DrawBitmapMark(dc, 5, 7, c.colour, c.code));
    }
    int recoloured = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 5 && x < 22 && y >= 7 && y < 24;
        const std::uint32_t want =
            inside ? Expected(cell->GetPixelColor(x - 5, y - 7), c.source, c.colour) : kBackground;
        ASSERT_EQ(At(image, x, y), want) << x << "," << y;
        // Counts the pixels that had to change colour, so a row with a wrong source colour can't
        // pass by matching only untouched pixels.
        recoloured += inside && cell->GetPixelColor(x - 5, y - 7) == c.source;
      }
    }
    EXPECT_GT(recoloured, 0);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), cell->PackedBlock().begin()))
        << "the stored cell is never recoloured";
  }
  Marks().EndDraw();
}

TEST(MarkManager, BitmapMarkAt600DpiIsStretchedToS) {
  DpiScope dpi(600);
  QImage image = Canvas(140, 140);
  Marks().BeginDraw();
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawBitmapMark(dc, 10, 12, Rgb(0, 0, 255), 6));
  }
  Marks().EndDraw();
  const CDib* cell = Marks().FindDib(6);
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 140; ++x) {
      // The stretched mark is 106 pixels square, so it covers x 10 to 115 and y 12 to 117.
      if (x < 10 || x >= 116 || y < 12 || y >= 118) {
        ASSERT_EQ(At(image, x, y), kBackground) << x << "," << y;
      }
    }
  }
  // The middle of each stretched cell pixel shows that pixel.
  for (int cy = 0; cy < 17; ++cy) {
    for (int cx = 0; cx < 17; ++cx) {
      // One cell pixel covers 106 / 17, about 6.2 device pixels. Sampling its middle avoids the
      // borders, where the rounding of the stretch decides which neighbour shows: cell column 0 is
      // read at 10 + 3 = 13, column 16 at 10 + 102 = 112.
      const int x = 10 + static_cast<int>((cx + 0.5) * 106 / 17);
      const int y = 12 + static_cast<int>((cy + 0.5) * 106 / 17);
      EXPECT_EQ(At(image, x, y), Expected(cell->GetPixelColor(cx, cy), Rgb(128, 128, 128), Rgb(0, 0, 255)));
    }
  }
}

// Two fresh managers are needed, since the shared one may have made its cells already. One makes
// them on a single thread at its starting resolution, the other on six threads while set to 600
// dpi; the cells must agree byte for byte.
TEST(MarkManager, CellsMadeOnFirstUseAreTheScreenCellsWhateverTheResolutionOrThread) {
  MarkManager reference;
  MarkManager later;
  later.SetDpi(600);
  // Several threads ask for the pages at once, each starting at another page, while the
  // manager draws at a printer's resolution.
  constexpr int kThreads = 6;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&later, t] {
      for (int i = 0; i < kMarkPageCount; ++i) {
        // Thread t begins three pages after thread t - 1 and wraps round, so the threads reach
        // unmade pages in different orders and still visit every page.
        const int page = (i + t * 3) % kMarkPageCount;
        later.GetPageImageList(page);
        for (const MarkRow& row : *later.GetPageTable(page)) later.FindDib(row.code);
      }
    });
  }
  // All threads have to end before the resolution changes and before the cells are read, as the
  // thread objects and the lambda both depend on locals of this test.
  for (std::thread& thread : threads) thread.join();
  later.SetDpi(96);

  int cells = 0;
  for (int page = 0; page < kMarkPageCount; ++page) {
    SCOPED_TRACE(page);
    const MarkImageList* expected = reference.GetPageImageList(page);
    const MarkImageList* got = later.GetPageImageList(page);
    ASSERT_EQ(got->Count(), expected->Count());
    EXPECT_GT(got->Count(), 0);
    for (int i = 0; i < got->Count(); ++i) EXPECT_EQ(got->Image(i), expected->Image(i)) << i;
    for (const MarkRow& row : *reference.GetPageTable(page)) {
      const CDib* a = reference.FindDib(row.code);
      const CDib* b = later.FindDib(row.code);
      // Both lookups must agree on whether a cell exists before either pointer is used.
      ASSERT_EQ(a == nullptr, b == nullptr) << row.code;
      if (a == nullptr) continue;
      const auto x = a->PackedBlock();
      const auto y = b->PackedBlock();
      EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end())) << row.code;
      ++cells;
    }
  }
  // Keeps the comparison from passing on empty or nearly empty tables.
  EXPECT_GT(cells, 1000);
}

TEST(MarkManager, UnlistedCodesDrawNothing) {
  QImage image = Canvas(40, 40);
  const QImage before = image;
  {
    Dc dc(&image);
    EXPECT_FALSE(Marks().DrawBitmapMark(dc, 0, 0, 0, 9000));
    // 101 is an alias without a cell of its own, so the bitmap call refuses it, although
    // DrawPageImage can show it.
    EXPECT_FALSE(Marks().DrawBitmapMark(dc, 0, 0, 0, 101));
    EXPECT_FALSE(Marks().DrawSymbol(dc, 20, 20, 0, 9000));
    EXPECT_FALSE(Marks().DrawSymbol(dc, 20, 20, 0, 5001)) << "no painter knows it";
    EXPECT_FALSE(Marks().DrawPageImage(dc, POINT{0, 0}, 9000));
  }
  EXPECT_EQ(image, before);
}

// Alias 101 resolves to the cell of 10005. This path takes no colour, so each cell colour appears
// unchanged and only the key lets the background through.
TEST(MarkManager, PageImageOfAnAliasIsThePictureOfItsRow) {
  QImage image = Canvas(17, 17);
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawPageImage(dc, POINT{0, 0}, 101));
  }
  const CDib* cell = Marks().FindDib(10005);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 17; ++x) {
      const std::uint32_t c = cell->GetPixelColor(x, y);
      EXPECT_EQ(At(image, x, y), c == kKey ? kBackground : c) << x << "," << y;
    }
  }
}

// Colour runs along a line through (x0, y0) in direction (dx, dy), sampled every quarter
// pixel: the length of the stretch that shows colour.
double RunLength(const QImage& image, double x0, double y0, double dx, double dy,
                 std::uint32_t colour) {
  // The direction must be a unit vector for the result to be in pixels. Every matching sample
  // within 40 pixels either way counts, joined or not, so the two sides of a halo add up; 52
  // samples make a length of 13.
  const double step = 0.25;
  int count = 0;
  for (double s = -40; s <= 40; s += step) {
    const int x = static_cast<int>(std::floor(x0 + s * dx));
    const int y = static_cast<int>(std::floor(y0 + s * dy));
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && At(image, x, y) == colour) {
      ++count;
    }
  }
  return count * step;
}

constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kMark = Rgb(200, 0, 0);

TEST(MarkPainters, CrossAt600DpiHasItsPenWidths) {
  DpiScope dpi(600);
  QImage image = Canvas(200, 200, Rgb(40, 40, 40));
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawSymbol(dc, 100, 100, kMark, 4));
  }
  // Across the arm from the centre to the lower right, halfway out: white 25 wide in all
  // (12 on each side showing), the mark 13 wide on top.
  const double c = 1 / std::sqrt(2.0);
  // The arm runs along (1, 1), so (c, -c) crosses it at a right angle. The mark covers the middle
  // of the halo, which is why the halo's full width is red plus white.
  const double red = RunLength(image, 112.5, 112.5, c, -c, kMark);
  const double white = RunLength(image, 112.5, 112.5, c, -c, kWhite);
  EXPECT_NEAR(red, 13, 1.5);
  EXPECT_NEAR(red + white, 25, 1.5);
  // Flat ends: nothing beyond the corners of the halo cross r(4) = 25.
  EXPECT_EQ(At(image, 100 + 32, 100 + 32), Rgb(40, 40, 40));
}

TEST(MarkPainters, CircleIconAt600Dpi) {
  DpiScope dpi(600);
  QImage image = Canvas(200, 200);
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawSymbol(dc, 100, 100, kMark, 1));
  }
  // Halo circle 5 (r 31) white with a 6-wide white pen; mark circle 4 (r 25) with a 6-wide
  // black outline.
  struct Probe {
    int dx;
    std::uint32_t colour;
  };
  // The probes sit on the middle of each pen: the black one covers about 22 to 28 from the centre,
  // the white one about 28 to 34. 20 is still inside the fill and 40 is past everything, and the
  // negative offsets catch an off-centre circle.
  static const Probe kProbes[] = {{0, kMark}, {20, kMark}, {25, kBlack}, {-25, kBlack},
                                  {31, kWhite}, {-31, kWhite}, {40, kBackground}};
  for (const Probe& p : kProbes) {
    EXPECT_EQ(At(image, 100 + p.dx, 100), p.colour) << p.dx;
    EXPECT_EQ(At(image, 100, 100 + p.dx), p.colour) << p.dx;
  }
}

TEST(MarkPainters, ArrowsAndTheirRotation) {
  {
    DpiScope dpi(600);
    POINT p[8];
    Marks().RotateArrow(p, 0, 0, 45);
    // The tip (0, -9) scaled to (0, -56.25) and turned 45 degrees clockwise.
    EXPECT_EQ(p[3].x, 40);
    EXPECT_EQ(p[3].y, -40);
    Marks().RotateArrow(p, 0, 0, 90);
    // (-1.5, 8) x 6.25 turned 90 degrees: (-50, -9.375) rounds to (-50, -9).
    EXPECT_EQ(p[0].x, -50);
    EXPECT_EQ(p[0].y, -9);
    EXPECT_EQ(p[7].x, p[0].x);
    EXPECT_EQ(p[7].y, p[0].y);
  }
  POINT p[8];
  // Points are turned about the given centre and then moved to it: the first one, (-1.5, 8),
  // rounds to (-2, 8) and lands on (8, 28). Rounding halves away from zero keeps the shaft even,
  // at 8 and 12 on either side of 10.
  Marks().RotateArrow(p, 10, 20, 0);
  // At 96 dpi the halves round away from zero: -1.5 to -2, -0.5 to -1.
  const POINT expected[8] = {{8, 28}, {8, 19}, {5, 22}, {10, 11}, {15, 22}, {12, 19}, {12, 28}, {8, 28}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(p[i].x, expected[i].x) << i;
    EXPECT_EQ(p[i].y, expected[i].y) << i;
  }

  // Declared only now because the expected points above hold at 96 dpi; the earlier 600 dpi scope
  // ended with its block.
  DpiScope dpi(600);
  QImage image = Canvas(200, 200);
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawSymbol(dc, 100, 100, kMark, 13));  // pointing right
  }
  // Scaled by 6.25, the tip is about 56 pixels right of the centre, the shaft ends 50 to the left
  // and is about 9 to each side, so 20 below the axis is clear of it.
  EXPECT_EQ(At(image, 100 + 45, 100), kMark) << "head";
  EXPECT_EQ(At(image, 100 - 40, 100), kMark) << "shaft";
  EXPECT_EQ(At(image, 100 - 40, 100 + 20), kBackground) << "beside the shaft";
}

TEST(MarkPainters, SurveySymbolSquareWithDot) {
  DpiScope dpi(600);
  QImage image = Canvas(200, 200);
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawSymbol(dc, 100, 100, kMark, 1003));
  }
  // Square 4 (r 25) outlined with a 6-wide mark pen, white inside; circle 1 (r 6) filled.
  EXPECT_EQ(At(image, 100, 100), kMark);
  // 15 from the centre falls between the dot's edge at 6 and the inner edge of the square's pen at
  // about 22. The two corner probes below are about 35 away, which a circle of radius 25 would not
  // reach.
  EXPECT_EQ(At(image, 115, 100), kWhite);
  EXPECT_EQ(At(image, 125, 100), kMark);
  EXPECT_EQ(At(image, 125, 125), kMark);
  EXPECT_EQ(At(image, 75, 75), kMark);
  EXPECT_EQ(At(image, 135, 100), kBackground);
}

TEST(MarkPainters, MarkSizeKinds) {
  struct Case {
    int dpi;
    int kind;
    int w;
    int h;
    int f;
    int weight;
  };
  // trunc(v dpi / 96 + 0.5) of the kind table's values.
  static const Case kCases[] = {
      {96, 1, 7, 7, -11, 400},    {96, 2, 7, 7, -11, 700},   {96, 5, 6, 8, -11, 400},
      {96, 6, 8, 8, -8, 400},     {96, 13, 8, 8, -13, 700},  {96, 15, 8, 8, -17, 400},
      {600, 1, 44, 44, -74, 400}, {600, 6, 47, 47, -55, 400}, {600, 15, 47, 47, -112, 400},
  };
  // A width of 7.5 gives 8 at 96 dpi and trunc(46.875 + 0.5) = 47 at 600. For negative f the added
  // half pulls towards zero: -12 gives trunc(-11.5) = -11 at 96 dpi and trunc(-74.5) = -74 at 600.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    DpiScope dpi(c.dpi);
    MarkManager::MarkSize size;
    ASSERT_TRUE(Marks().GetMarkSize(c.kind, size));
    EXPECT_EQ(size.w, c.w);
    EXPECT_EQ(size.h, c.h);
    EXPECT_EQ(size.f, c.f);
    EXPECT_EQ(size.weight, c.weight);
  }
  MarkManager::MarkSize size;
  // The kinds run from 1 to 15; the numbers on either side are refused.
  EXPECT_FALSE(Marks().GetMarkSize(0, size));
  EXPECT_FALSE(Marks().GetMarkSize(16, size));
}

// Inside the frame of a text mark (within 70 % of its half-width): how many pixels show the
// mark colour and how many white.
std::pair<int, int> InsideColours(const QImage& image, int x, int y, int w) {
  int mark = 0;
  int white = 0;
  // At 70 % of the half-width the corners of the sampled square are 0.99 of it from the centre, so
  // the square just fits inside a circular frame: 47 gives 32, with corners about 45 away.
  const int r = w * 7 / 10;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const std::uint32_t c = At(image, x + dx, y + dy);
      mark += c == kMark;
      white += c == kWhite;
    }
  }
  return {mark, white};
}

TEST(MarkPainters, FramedTextMarksFilledOrOutlined) {
  struct Case {
    int code;
    bool filled;
    bool circle;
    int w600;
    const char* note;
  };
  // Odd codes are mostly outlined and even ones filled, but the exceptions in this table show that
  // parity alone can't decide it.
  static const Case kCases[] = {
      {2111, false, true, 47, "odd: outlined"},
      {2392, true, true, 47, "even: filled"},
      {1202, false, true, 44, "even but outlined"},
      {1204, false, true, 44, "even but outlined"},
      {4822, false, true, 44, "even but outlined"},
      {4823, true, true, 44, "odd but filled"},
      {4064, false, false, 47, "even but outlined"},
      {4065, true, false, 47, "odd but filled"},
      {9011, false, true, 44, "numbered point 1"},
      {9202, true, true, 44, "numbered point 20, kind 2"},
      {8862, true, true, 44, "numbered point Z"},
      {4002, true, false, 47, "even: filled box"},
      {4001, false, false, 47, "odd: outlined box"},
  };
  DpiScope dpi(600);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    SCOPED_TRACE(c.code);
    QImage image = Canvas(200, 200);
    {
      Dc dc(&image);
      ASSERT_TRUE(c.circle ? Marks().DrawCircleTextMark(dc, 100, 100, kMark, c.code)
                           : Marks().DrawBoxTextMark(dc, 100, 100, kMark, c.code));
    }
    const auto [mark, white] = InsideColours(image, 100, 100, c.w600);
    EXPECT_GT(mark, 0);
    EXPECT_GT(white, 0) << "the text shows against the fill";
    // The text covers less of the sampled square than the fill does, so the colour in the majority
    // tells whether the mark is filled.
    EXPECT_EQ(mark > white, c.filled);
    // The frame reaches (x + w, y); nothing beyond it and its pen.
    EXPECT_EQ(At(image, 100 + c.w600, 100), kMark);
    EXPECT_EQ(At(image, 100 + c.w600 + 6, 100), kBackground);
    EXPECT_EQ(At(image, 100, 100 + c.w600 + 6), kBackground);
    // This point lies on a box's corner, but about 1.4 times the radius from the centre of a
    // circle and so outside its outline.
    const bool corner = At(image, 100 + c.w600 - 2, 100 + c.w600 - 2) == kMark;
    EXPECT_EQ(corner, !c.circle) << "a box has corners, a circle has none";
  }
  QImage image = Canvas(20, 20);
  Dc dc(&image);
  EXPECT_FALSE(Marks().DrawCircleTextMark(dc, 10, 10, kMark, 2081)) << "a box mark";
  EXPECT_FALSE(Marks().DrawBoxTextMark(dc, 10, 10, kMark, 2111)) << "a circle mark";
  // 9011 above is a valid numbered point, while this neighbouring code is refused.
  EXPECT_FALSE(Marks().DrawCircleTextMark(dc, 10, 10, kMark, 9013));
}

TEST(MarkPainters, TextIsCentredOnThePoint) {
  DpiScope dpi(600);
  QImage image = Canvas(200, 200);
  {
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawCircleTextMark(dc, 100, 100, kMark, 8511));  // "G", outlined
  }
  // The limits start crossed, so if no text pixel is found the ASSERT below fails instead of a
  // meaningless middle being compared.
  int top = 200;
  int bottom = -1;
  for (int y = 60; y < 140; ++y) {
    for (int x = 75; x < 125; ++x) {
      // The distance limit keeps the mark-coloured ring out, so only pixels of the letter set top
      // and bottom.
      if (At(image, x, y) == kMark && std::hypot(x - 100, y - 100) < 38) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(bottom, top);
  // 12 pixels at 600 dpi are about 2 at screen resolution, which leaves room for differences in
  // the letter's shape and its place in the line.
  EXPECT_NEAR((top + bottom) / 2.0, 100, 12);
}

TEST(MarkPainters, GlyphMarks) {
  DpiScope dpi(600);
  for (int code : {6723, 6761, 6782, 6781}) {
    SCOPED_TRACE(code);
    QImage image = Canvas(240, 240);
    {
      Dc dc(&image);
      ASSERT_TRUE(Marks().DrawGlyphMark(dc, 120, 120, kMark, code));
    }
    int mark = 0;
    int white = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 240; ++x) {
        mark += At(image, x, y) == kMark;
        white += At(image, x, y) == kWhite;
      }
    }
    EXPECT_GT(mark, 500);
    // The canvas is grey, so any white pixel must come from the painter.
    EXPECT_EQ(white > 0, code == 6781) << "only 6781 lays a white star under its outline";
  }
  QImage image = Canvas(20, 20);
  Dc dc(&image);
  EXPECT_FALSE(Marks().DrawGlyphMark(dc, 10, 10, kMark, 6762));
}

TEST(MarkPainters, EveryPainterLeavesTheStockObjects) {
  DpiScope dpi(600);
  for (int code : {1, 4, 5, 13, 19, 1002, 1011, 2001, 2111, 2081, 6781}) {
    SCOPED_TRACE(code);
    QImage image = Canvas(300, 300);
    // The same Dc has to serve both drawings, because a pen or brush left selected by the mark
    // shows only in what is drawn next. The square lies in the corner, clear of the mark in the
    // middle.
    Dc dc(&image);
    ASSERT_TRUE(Marks().DrawSymbol(dc, 150, 150, kMark, code));
    // A polygon drawn next shows the stock black pen and no fill; a text is black.
    const POINT square[5] = {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}};
    dc.Polygon(square, 5);
    EXPECT_EQ(At(image, 10, 30), kBlack);
    // One pixel in from the edge is already background, so the pen is one pixel wide again and not
    // the wide one of a 600 dpi mark.
    EXPECT_EQ(At(image, 11, 30), kBackground);
    EXPECT_EQ(At(image, 35, 35), kBackground);
  }
}

}  // namespace
