/*
 * Draws legend samples into small in-memory images and compares single pixels, pixel counts or
 * whole images with a plain ground colour. A test fills a Legend record, opens a Dc on a fresh
 * canvas inside its own block, calls the screen or the scaled drawing function, and reads pixels
 * only after that block has ended. The marks and patterns come from managers shared through
 * TestHost, so a drawing call must leave the shared mark manager at the resolution it found. The
 * last test puts such records into a list box and checks its rendered rows.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

#include "draw/MarkManager.h"
#include "draw/controls/Legend.h"
#include "draw/controls/LegendSample.h"
#include "draw/controls/ui/LegendListBox.h"
#include "tests/controls/ControlTestHost.h"

namespace {

using controltest::PixelAt;
using controltest::TestHost;
using platform::Dc;
using platform::Rgb;

// The ground is neither white nor one of the sample colours used below, so untouched pixels, white
// backing and ink can be told apart.
constexpr platform::Colour kGround = Rgb(240, 220, 200);

// The fill repeats the components of kGround in Qt's own colour type. Change both together, or the
// checks for untouched ground fail.
QImage Canvas(int w = 80, int h = 40) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(240, 220, 200));  // kGround
  return image;
}

SampleTools Tools() { return SampleTools{&TestHost::SharedMarks(), &TestHost::SharedPatterns()}; }

bool Untouched(const QImage& a, const QImage& b) { return a == b; }

TEST(Legend, RecordDefaultsAndWholeCopies) {
  const Legend item;
  EXPECT_EQ(item.kind, kLegendMark);
  EXPECT_EQ(item.colour, 0x0000FFu);
  EXPECT_EQ(item.borderColour, 0xA0A0A0u);
  EXPECT_EQ(item.style, 1);
  EXPECT_EQ(item.borderStyle, 1);
  EXPECT_EQ(item.opacity, 255);
  EXPECT_EQ(item.twoValues, 0);
  Legend other;
  other.legendName = "凡例名";
  other.text = "A";
  other.text2 = "B";
  // Texts and reserved fields get values other than the defaults, so that the copy is made from a
  // record that is filled throughout.
  other.reserved1 = 7;
  other.reserved2 = 9;
  other.kind = kLegendFill;
  Legend copy(other);
  EXPECT_EQ(copy, other);
  // Assigning the default record over a filled one must also put back the values that are empty or
  // zero in the source.
  copy = item;
  EXPECT_EQ(copy, item);
}

TEST(LegendSample, ItemsWithoutStyleDrawNothing) {
  for (int kind : {kLegendMark, kLegendLine, kLegendFill}) {
    Legend item;
    item.kind = kind;
    item.style = kLegendNoStyle;
    QImage image = Canvas();
    // A QImage copy shares its pixels until one side is written to. Drawing into image detaches
    // it, so before keeps the blank state.
    const QImage before = image;
    {
      Dc dc(&image);
      // Both drawing functions run on the same canvas, so the single comparison below covers the
      // two of them.
      DrawLegendSample(dc, item, RECT{4, 2, 57, 19}, Tools());
      DrawLegendSampleScaled(dc, item, 4, 2, 57, 19, 300, Tools());
    }
    EXPECT_TRUE(Untouched(image, before)) << kind;
  }
}

TEST(LegendSample, LinesOpaqueAndTranslucent) {
  Legend item;
  item.kind = kLegendLine;
  item.colour = 0x000000;
  item.style = 1;
  QImage image = Canvas();
  const RECT r{4, 2, 57, 19};
  // Integer division gives (2 + 19) / 2 = 10, the row in which the middle of the line is expected.
  const int y = (r.top + r.bottom) / 2;
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  EXPECT_EQ(PixelAt(image, 30, y), 0x000000u);
  EXPECT_EQ(PixelAt(image, 30, y - 3), kGround) << "an opaque line leaves the ground around it";

  item.opacity = 128;
  image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  // Opacity 128 of 255 over white leaves 255 - 128 = 127 in each channel. The tolerance of 2
  // allows for rounding in the blend.
  const platform::Colour mid = PixelAt(image, 30, y);
  EXPECT_NEAR(platform::RedOf(mid), 127, 2) << "black at half opacity over white is mid-grey";
  EXPECT_EQ(platform::RedOf(mid), platform::BlueOf(mid));
  EXPECT_EQ(PixelAt(image, 30, y - 3), 0xFFFFFFu) << "a translucent sample stands on white";
  // The right side of the rectangle is exclusive: column 57 is the first one that the white
  // backing must not reach.
  EXPECT_EQ(PixelAt(image, r.right, y), kGround) << "and only inside its rectangle";

  // The special lines: the casing of 62 and the white dashes of 82.
  item.opacity = 255;
  item.colour = Rgb(255, 0, 0);
  item.style = 62;
  image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  EXPECT_EQ(PixelAt(image, 30, y), Rgb(255, 0, 0));
  // Row 8 lies in the casing. Its grey is neither the red of item.colour nor the default border
  // colour, so the line style itself supplies it.
  EXPECT_EQ(PixelAt(image, 30, y - 2), 0x404040u);
  item.style = 82;  // width 2: a 4-pixel red line with white dashes of 15 pixels
  image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  int white = 0;
  int red = 0;
  // Walks the 53 columns from 4 to 56 along the middle row. With dashes of 15 pixels both colours
  // must turn up more than ten times, wherever the dash pattern starts.
  for (int x = r.left; x < r.right; ++x) {
    white += PixelAt(image, x, y) == 0xFFFFFFu;
    red += PixelAt(image, x, y) == Rgb(255, 0, 0);
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(red, 10);
}

TEST(LegendSample, FillsWithAndWithoutBorder) {
  Legend item;
  item.kind = kLegendFill;
  item.colour = Rgb(0, 160, 0);
  item.style = 0;
  item.borderStyle = 0;
  const RECT r{4, 2, 25, 19};
  QImage image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  EXPECT_EQ(PixelAt(image, r.right, r.bottom), Rgb(0, 160, 0))
      << "without border the fill covers the right and bottom edge";
  EXPECT_EQ(PixelAt(image, r.right + 1, r.bottom + 1), kGround);

  // A border makes the shape end one pixel earlier: column r.right, 25 here, was covered by the
  // borderless fill above but stays ground now.
  item.borderStyle = 1;
  item.borderColour = Rgb(0, 0, 255);
  image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  EXPECT_EQ(PixelAt(image, r.left, 10), Rgb(0, 0, 255)) << "the border";
  EXPECT_EQ(PixelAt(image, 14, 10), Rgb(0, 160, 0)) << "the fill";
  EXPECT_EQ(PixelAt(image, r.right, 10), kGround);

  // Codes 7 and 8 fill nothing: only the border is drawn.
  for (int code : {7, 8}) {
    item.style = code;
    image = Canvas();
    {
      Dc dc(&image);
      DrawLegendSample(dc, item, r, Tools());
    }
    EXPECT_EQ(PixelAt(image, 14, 10), kGround) << code;
    EXPECT_EQ(PixelAt(image, r.left, 10), Rgb(0, 0, 255)) << code;
  }

  // Pattern 9: the pattern's black in the colour, its white leaving the ground.
  item.style = 9;
  // With border style -1 no border may appear. The blue border colour is still set, so a stray
  // border would upset the pixel count below.
  item.borderStyle = -1;
  image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  int coloured = 0;
  int ground = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      coloured += PixelAt(image, x, y) == Rgb(0, 160, 0);
      ground += PixelAt(image, x, y) == kGround;
    }
  }
  EXPECT_GT(coloured, 0);
  EXPECT_GT(ground, 0);
  // The two counts must add up to the whole rectangle, 21 x 17 = 357 pixels. This rules out a
  // third colour, such as white backing or the border's blue.
  EXPECT_EQ(coloured + ground, (r.right - r.left) * (r.bottom - r.top));

  // A translucent hatch is drawn over white.
  item.style = 5;
  item.opacity = 100;
  image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  // The pixel may hold hatch or white backing. Both differ from the ground, so the check does not
  // depend on where the hatch lines fall.
  EXPECT_NE(PixelAt(image, r.left + 1, r.top + 1), kGround);
}

TEST(LegendSample, MarksOnScreenAndScaled) {
  Legend item;
  item.kind = kLegendMark;
  item.style = 5;
  item.colour = Rgb(255, 0, 0);
  const RECT r{4, 2, 25, 19};
  QImage image = Canvas();
  {
    Dc dc(&image);
    DrawLegendSample(dc, item, r, Tools());
  }
  // The 17-pixel cell starts 9 pixels left of the centre, at the top.
  const int cellLeft = (r.left + r.right) / 2 - 9;
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (PixelAt(image, x, y) == kGround) continue;
      ++inked;
      EXPECT_TRUE(x >= cellLeft && x < cellLeft + 17 && y >= r.top && y < r.top + 17) << x << "," << y;
    }
  }
  // Without this check the loop above would also pass on an empty canvas.
  EXPECT_GT(inked, 0);

  // Printed into a rectangle lower than the mark, the mark shrinks to fit.
  struct Case {
    // The cases give rectangles 20, 10 and 11.4 pixels high, the last with a fractional bottom
    // edge.
    int dpi;
    double top, bottom;
  } const cases[] = {{600, 20, 40}, {96, 20, 30}, {300, 20, 31.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    image = Canvas(200, 100);
    {
      Dc dc(&image);
      DrawLegendSampleScaled(dc, item, 20, c.top, 60, c.bottom, c.dpi, Tools());
    }
    EXPECT_EQ(TestHost::SharedMarks().GetDpi(), 96) << "the manager is switched back";
    // One pixel of slack above and below allows for rounding. In the case that ends at 31.4, rows
    // 19 to 32 count as inside.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (PixelAt(image, x, y) == kGround) continue;
        (y >= c.top - 1 && y <= c.bottom + 1 ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
}

TEST(LegendSample, PrintedWidthsScaleWithTheResolution) {
  // At 218 dpi every width doubles: line 3 is six dots thick.
  Legend line;
  line.kind = kLegendLine;
  line.style = 3;
  line.colour = Rgb(0, 0, 255);
  QImage image = Canvas(120, 60);
  {
    Dc dc(&image);
    DrawLegendSampleScaled(dc, line, 10, 10, 110, 50, 218, Tools());
  }
  int thick = 0;
  // Counts blue pixels down column 60, halfway along the line, which gives the thickness whatever
  // row the line is centred on.
  for (int y = 0; y < image.height(); ++y) thick += PixelAt(image, 60, y) == Rgb(0, 0, 255);
  EXPECT_EQ(thick, 6);

  // A solid border of width 2 becomes a four-dot frame inside the rectangle.
  Legend fill;
  fill.kind = kLegendFill;
  fill.style = 0;
  fill.colour = Rgb(0, 200, 0);
  fill.borderStyle = 2;
  fill.borderColour = Rgb(255, 0, 0);
  image = Canvas(120, 60);
  {
    Dc dc(&image);
    DrawLegendSampleScaled(dc, fill, 10, 10, 110, 50, 218, Tools());
  }
  // The frame takes columns 10 to 13 on the left and ends at 109 on the right, because the right
  // coordinate 110 is exclusive.
  EXPECT_EQ(PixelAt(image, 9, 30), kGround);
  EXPECT_EQ(PixelAt(image, 10, 30), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(image, 13, 30), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(image, 14, 30), Rgb(0, 200, 0));
  EXPECT_EQ(PixelAt(image, 109, 30), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(image, 110, 30), kGround);

  // Translucent printed samples are finished pictures over white.
  fill.opacity = 0;
  fill.borderStyle = -1;
  image = Canvas(120, 60);
  {
    Dc dc(&image);
    DrawLegendSampleScaled(dc, fill, 10, 10, 110, 50, 218, Tools());
  }
  EXPECT_EQ(PixelAt(image, 60, 30), 0xFFFFFFu);
}

TEST(LegendListBox, RowsShowSamplesAndTexts) {
  controltest::ScopedHost host;
  Legend fill;
  fill.kind = kLegendFill;
  fill.style = 0;
  fill.colour = Rgb(0, 0, 255);
  fill.borderStyle = 0;
  fill.text = "田";
  Legend line;
  line.kind = kLegendLine;
  line.style = 5;
  line.colour = Rgb(255, 0, 0);
  line.text = "道路";
  LegendListBox list;
  list.resize(200, 100);
  EXPECT_EQ(list.AddLegend(&fill), 0);
  EXPECT_EQ(list.AddLegend(&line), 1);
  // The list hands back the very pointer it was given, so the records must outlive it. They are
  // declared before the list and therefore destroyed after it.
  EXPECT_EQ(list.GetLegend(1), &line);
  EXPECT_EQ(list.GetLegend(2), nullptr);
  list.show();
  // Lets Qt handle the pending show and layout events before the item rectangles are read.
  QApplication::processEvents();
  const QRect row0 = list.visualItemRect(list.item(0));
  const QRect row1 = list.visualItemRect(list.item(1));
  EXPECT_EQ(row0.height(), 21);
  EXPECT_EQ(row1.top(), row0.top() + 21);

  const QImage image = controltest::Render(list.viewport());
  EXPECT_EQ(PixelAt(image, row0.left() + 10, row0.top() + 10), Rgb(0, 0, 255)) << "the fill sample";
  // A line sample reaches at least column 40, whereas the text of a fill row is looked for from
  // column 31 on.
  EXPECT_EQ(PixelAt(image, row1.left() + 40, row1.top() + 10), Rgb(255, 0, 0)) << "the long line sample";
  // The text stands right of the sample.
  bool text = false;
  // Any pixel that differs from an empty spot near the right end of the same row counts as text,
  // so the test needs neither a font nor a text colour.
  for (int x = row0.left() + 31; x < row0.left() + 60; ++x) {
    for (int y = row0.top() + 3; y < row0.bottom() - 2; ++y) {
      const platform::Colour c = PixelAt(image, x, y);
      text = text || (c != PixelAt(image, row0.right() - 2, row0.top() + 2));
    }
  }
  EXPECT_TRUE(text);
}

}  // namespace
