/*
 * Checks a map title on its way from text to lines, from lines to a measured size and a picture,
 * and from there to a scaled print. The layout from measuring is handed on to rendering, and its
 * size serves as the natural size for printing. The stored value is tested separately, by writing
 * and reading it back and by reading values that end early. Each test sets up its own title or
 * value.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>
#include <vector>

#include "furniture/MapTitle.h"
#include "platform/Dc.h"

namespace {

TEST(TitleLines, LineBreaksEndLinesAndNoEmptyLastLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    const char* note;
  } cases[] = {
      {"A\r\nB\n", {"A", "B"}, "CR LF and LF both end a line"},
      {"A\n\nB", {"A", "", "B"}, "an empty line in the middle counts"},
      {"A\r\n", {"A"}, "a closing line break adds no empty line"},
      {"", {}, "no text, no line"},
      {"\r\n", {""}, "one empty line"},
      {"X", {"X"}, "a last line without a break"},
      {"A\rB", {"A\rB"}, "a lone CR ends nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTitleLines(c.text), c.lines) << c.note;

  std::string many;
  for (int i = 0; i < 150; ++i) many += "line\r\n";
  // 150 lines go in and the surplus is dropped, so a long text is cut to the limit and not
  // refused.
  EXPECT_EQ(SplitTitleLines(many).size(), static_cast<std::size_t>(kMaxTitleLines));
}

TEST(TitleLayout, MarginsAndSizeFollowTheGreatestLine) {
  TitleContent title;
  title.style = DefaultTitleStyle();
  EXPECT_EQ(title.style.font.height, -21);
  EXPECT_EQ(title.style.font.weight, 700);
  EXPECT_EQ(title.style.font.faceName, "ＭＳ Ｐゴシック");
  title.text = "地図の題名\r\nsecond line, longer than the first";
  const TitleLayout layout = MeasureTitle(title);

  // The lines measured independently with the same font on an image.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  dc.SelectFont(title.style.font);
  const QFontMetricsF fm(dc.Painter()->font(), &scratch);
  // Ascent and descent are added before rounding up; rounding each by itself could give one pixel
  // more.
  const int c = static_cast<int>(std::ceil(fm.ascent() + fm.descent()));
  const int d = static_cast<int>(std::ceil(fm.horizontalAdvance(QStringLiteral("second line, longer than the first"))));
  EXPECT_EQ(layout.lineHeight, c);
  EXPECT_EQ(layout.lineWidth, d);
  EXPECT_EQ(layout.marginX, static_cast<int>(c * 0.3));
  // Both margins are fractions of the line height, cut to whole pixels: a height of 21 gives 6 at
  // the sides and 5 above and below. The size then holds two lines of text.
  EXPECT_EQ(layout.marginY, static_cast<int>(c * 0.25));
  EXPECT_EQ(layout.size, QSize(d + 2 * layout.marginX, 2 * c + 2 * layout.marginY));

  const QImage picture = RenderTitlePicture(title, layout);
  ASSERT_EQ(picture.size(), layout.size);
  // The frame: one black pixel on the edge, background inside it.
  EXPECT_EQ(picture.pixel(0, picture.height() / 2), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(picture.width() - 1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 255, 255));
  title.hasFrame = false;
  // The same layout serves with and without the frame, so switching it off does not change the
  // picture's size.
  EXPECT_EQ(RenderTitlePicture(title, layout).pixel(0, picture.height() / 2), qRgb(255, 255, 255));
}

TEST(TitleLayout, PrintedFrameIsAsWideAsTheDpiAllows) {
  struct Case {
    int dpi;
    int pen;
  } cases[] = {{600, 5}, {96, 0}, {109, 1}, {300, 2}, {1200, 11}};
  // The width is dpi / 109 cut to a whole number: 300 gives 2 and 1200 gives 11. Below 109 it is
  // 0, as for 96.
  for (const Case& c : cases) EXPECT_EQ(TitleFramePen(c.dpi), c.pen) << c.dpi;

  // At 600 dpi the frame is 5 pixels wide on the rectangle's edge, the text inset by 3.
  TitleContent title;
  title.style = DefaultTitleStyle();
  title.style.backColor = 0x00FFFF;  // yellow
  title.text = "T";
  const QSize natural = MeasureTitle(title).size;
  QImage page(400, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    platform::Dc dc(&page);
    DrawScaledTitle(dc, RECT{10, 20, 310, 120}, 600, title, natural);
  }
  // A run of 5 black pixels across the left edge (centred on it, as wide pens are), then
  // the background.
  int first = -1;
  int run = 0;
  for (int x = 0; x < 40; ++x) {
    if (page.pixel(x, 70) != qRgb(0, 0, 0)) continue;
    if (first < 0) first = x;
    ++run;
  }
  EXPECT_EQ(run, 5);
  EXPECT_LE(first, 10);
  // With the check before it, this puts the rectangle's edge, x = 10, inside the run. A run from 8
  // to 12 fits, and the background is then looked for at 13.
  EXPECT_GE(first + run - 1, 10);
  EXPECT_EQ(page.pixel(first + run, 70), qRgb(255, 255, 0));
}

TEST(TitleValue, WrittenWithEscapedBreaksAndReadBack) {
  TitleContent title;
  title.style = DefaultTitleStyle();
  title.text = "北部, 地区\r\n土地利用";
  const std::string value = WriteTitleValue(title, RECT{10, 20, 210, 60}, true, false);
  // The comma forces quotes around the text, and the line break becomes a backslash and an n.
  // After the rectangle come fixed, frame and visible: 1, 1, 0.
  EXPECT_EQ(value, "\"北部, 地区\\n土地利用\",-21,700,0,128,ＭＳ Ｐゴシック,0,16777215,10,20,210,60,1,1,0");

  TitleValue back;
  ASSERT_TRUE(ReadTitleValue(value, back));
  EXPECT_EQ(back.content.text, title.text);
  EXPECT_EQ(back.content.style.font, title.style.font);
  EXPECT_EQ(back.content.style.textColor, 0u);
  EXPECT_EQ(back.content.style.backColor, 0xFFFFFFu);
  EXPECT_TRUE(back.hasRect);
  EXPECT_EQ(back.window.left, 10);
  EXPECT_EQ(back.window.bottom, 60);
  EXPECT_TRUE(back.fixed);
  EXPECT_TRUE(back.content.hasFrame);
  EXPECT_FALSE(back.visible);

  // A lone LF (as an edit control may give it) is stored as a line break too, never as a
  // break of the work-file line.
  title.text = "a\nb";
  const std::string lf = WriteTitleValue(title, RECT{}, false, true);
  EXPECT_EQ(lf.find('\n'), std::string::npos);
  ASSERT_TRUE(ReadTitleValue(lf, back));
  // The text comes back with CR LF, so a title holding a lone LF is not identical after a round
  // trip.
  EXPECT_EQ(back.content.text, "a\r\nb");
}

TEST(TitleValue, ShortValuesKeepTheDefaults) {
  TitleValue v;
  EXPECT_FALSE(ReadTitleValue("\"t\",-20,700,0,128,face,255", v)) << "7 fields";
  // Eight fields are the least accepted: the text and seven for the style. What follows is
  // optional.
  ASSERT_TRUE(ReadTitleValue("\"t\",-20,700,0,128,face,255,0", v));
  EXPECT_EQ(v.content.text, "t");
  EXPECT_EQ(v.content.style.font.height, -20);
  EXPECT_EQ(v.content.style.textColor, 255u);
  EXPECT_FALSE(v.hasRect);
  EXPECT_FALSE(v.hasFixed);
  EXPECT_TRUE(v.content.hasFrame) << "frame on";
  EXPECT_TRUE(v.visible);
  ASSERT_TRUE(ReadTitleValue("t,-20,700,0,128,face,255,0,1,2,3,4,1", v));
  EXPECT_TRUE(v.hasRect);
  EXPECT_TRUE(v.fixed);
  // This flag is about the field, which a value of 13 fields lacks; content.hasFrame is the
  // setting itself, on by default.
  EXPECT_FALSE(v.hasFrame);
}

}  // namespace
