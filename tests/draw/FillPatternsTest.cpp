/*
 * Checks the fill pattern bitmaps by their size, palette and pixels. Patterns 1 to 6 are hatches
 * whose cell grows with the output resolution, while 9 to 11 are fixed cells of 8 by 8 pixels.
 * Most tests use a fixture that loads the patterns first; the last one uses a bare object to pin
 * the state before loading. Hatch directions are verified by comparing pixels with a neighbour
 * across the wrapped edges, which also shows that the cells tile.
 */
#include <gtest/gtest.h>

#include <functional>

#include "raster/CDib.h"
#include "draw/FillPatterns.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Reads the cell as if it were repeated endlessly. In a cell of 16, x = 16 becomes 0, and x = -1
// becomes 15; the added n is needed because % keeps the sign in C++. The width serves for both
// axes, so the cell must be square.
bool IsBlack(const CDib& dib, int x, int y) {
  const int n = dib.Width();
  return dib.GetPixelColor(((x % n) + n) % n, ((y % n) + n) % n) == kBlack;
}

class LoadedPatterns : public ::testing::Test {
 protected:
  // The test framework makes a new fixture object for each test, so loading runs anew every time.
  void SetUp() override { patterns_.LoadFillPatterns(); }
  FillPatterns patterns_;
};

TEST_F(LoadedPatterns, ResolutionChoosesTheCellSize) {
  // Cell sizes of the seven resolution classes: 16 up to 300 dpi, then 24, 32, 40, 48, 56
  // up to 400, 500, 600, 720 and 900 dpi, 64 above.
  struct Case {
    // The cases sit on both sides of each limit: 300 still gives 16 and 301 already 24, so the
    // upper limits are inclusive. A resolution of 0 falls into the smallest class.
    int dpi;
    int cell;
  } const cases[] = {{0, 16},   {96, 16},  {300, 16}, {301, 24}, {400, 24}, {401, 32},
                     {500, 32}, {501, 40}, {600, 40}, {601, 48}, {720, 48}, {721, 56},
                     {900, 56}, {901, 64}, {2400, 64}};
  for (const Case& c : cases) {
    for (int p = 1; p <= 6; ++p) {
      const CDib* dib = patterns_.GetFillPattern(p, c.dpi);
      ASSERT_NE(dib, nullptr) << p << " at " << c.dpi;
      EXPECT_EQ(dib->Width(), c.cell) << p << " at " << c.dpi;
      EXPECT_EQ(dib->Height(), c.cell) << p << " at " << c.dpi;
    }
  }
}

TEST_F(LoadedPatterns, FixedPatternsAndUnknownNumbers) {
  // 7 and 8 lie in the gap between the hatches and the fixed patterns and are unknown numbers like
  // those outside the range.
  for (int p : {-1, 0, 7, 8, 12, 100}) EXPECT_EQ(patterns_.GetFillPattern(p, 96), nullptr) << p;
  for (int p = 9; p <= 11; ++p) {
    const CDib* at96 = patterns_.GetFillPattern(p, 96);
    ASSERT_NE(at96, nullptr);
    EXPECT_EQ(at96->Width(), 8);
    EXPECT_EQ(at96->Height(), 8);
    // Compares pointers: the same bitmap object is returned, not an equal one made for the
    // resolution.
    for (int dpi : {300, 600, 1200}) EXPECT_EQ(patterns_.GetFillPattern(p, dpi), at96) << p << " at " << dpi;
  }
  EXPECT_NE(patterns_.GetFillPattern(9, 96), patterns_.GetFillPattern(10, 96));
}

TEST_F(LoadedPatterns, EveryPatternIsBlackOnWhiteOneBit) {
  // One resolution from each of the seven classes, giving cells of 16, 24, 32, 40, 48, 56 and 64
  // pixels.
  for (int dpi : {96, 350, 450, 550, 700, 800, 1200}) {
    for (int p : {1, 2, 3, 4, 5, 6, 9, 10, 11}) {
      const CDib* dib = patterns_.GetFillPattern(p, dpi);
      ASSERT_NE(dib, nullptr);
      EXPECT_EQ(dib->BitsPerPixel(), 1);
      EXPECT_EQ(dib->ColorCount(), 2);
      EXPECT_EQ(dib->GetPixelColor(0, 0) == kBlack || dib->GetPixelColor(0, 0) == kWhite, true);
      // Palette entry 0 must be black and entry 1 white; the pixel counts alone would not reveal
      // swapped entries.
      const RgbQuad black = dib->GetColor(0);
      const RgbQuad white = dib->GetColor(1);
      EXPECT_EQ(black.red + black.green + black.blue, 0) << p;
      EXPECT_EQ(white.red + white.green + white.blue, 3 * 255) << p;
      int blacks = 0;
      for (int y = 0; y < dib->Height(); ++y)
        for (int x = 0; x < dib->Width(); ++x) blacks += IsBlack(*dib, x, y);
      const int all = dib->Width() * dib->Height();
      EXPECT_GT(blacks, 0) << p << " at " << dpi;
      EXPECT_LT(blacks, all / 2) << p << " at " << dpi << ": the pattern is lines on white";
    }
  }
}

// The hatches by their names: which neighbour every pixel shares its colour with, and the
// two crosses as unions of the simple hatches.
TEST_F(LoadedPatterns, HatchesRunInTheirDirectionsAndTile) {
  for (int dpi : {96, 301, 401, 501, 601, 721, 901}) {
    struct Case {
      int pattern;
      // For pattern 4 in a cell of 16, pixel (0, 0) is compared with (1, -1), which wraps to (1,
      // 15).
      int dx, dy;  // moving by this along the line keeps the colour (wrapping at the edge)
      const char* name;
    } const lines[] = {{1, 1, 0, "horizontal"},
                       {2, 0, 1, "vertical"},
                       {3, 1, 1, "forward diagonal, down to the right"},
                       {4, 1, -1, "backward diagonal, up to the right"}};
    for (const Case& c : lines) {
      const CDib& dib = *patterns_.GetFillPattern(c.pattern, dpi);
      const int n = dib.Width();
      // Runs over the last row and column too, where the neighbour lies on the opposite edge, so a
      // line broken at the seam between two cells would fail.
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          ASSERT_EQ(IsBlack(dib, x, y), IsBlack(dib, x + c.dx, y + c.dy)) << c.name << " at " << dpi << ": " << x << "," << y;
    }
    const CDib& h = *patterns_.GetFillPattern(1, dpi);
    const CDib& v = *patterns_.GetFillPattern(2, dpi);
    const CDib& f = *patterns_.GetFillPattern(3, dpi);
    const CDib& b = *patterns_.GetFillPattern(4, dpi);
    const CDib& cross = *patterns_.GetFillPattern(5, dpi);
    const CDib& diagCross = *patterns_.GetFillPattern(6, dpi);
    const int n = h.Width();
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(IsBlack(cross, x, y), IsBlack(h, x, y) || IsBlack(v, x, y)) << dpi << ": " << x << "," << y;
        ASSERT_EQ(IsBlack(diagCross, x, y), IsBlack(f, x, y) || IsBlack(b, x, y)) << dpi << ": " << x << "," << y;
      }
    }
    // A horizontal hatch really has white rows between its lines.
    int blackRows = 0;
    // One column is enough, because the loop above has shown each row of this hatch to be of a
    // single colour.
    for (int y = 0; y < n; ++y) blackRows += IsBlack(h, 0, y);
    EXPECT_GT(blackRows, 0);
    EXPECT_LT(blackRows, n);
  }
}

// Before loading, a known number yields an empty bitmap rather than null, so null remains the sign
// of an unknown number.
TEST(FillPatterns, EmptyUntilLoaded) {
  FillPatterns patterns;
  ASSERT_NE(patterns.GetFillPattern(3, 96), nullptr);
  EXPECT_TRUE(patterns.GetFillPattern(3, 96)->IsEmpty());
  EXPECT_TRUE(patterns.GetFillPattern(10, 96)->IsEmpty());
}

}  // namespace
