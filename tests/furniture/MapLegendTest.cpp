/*
 * Checks the map legend from its contents to its picture, stored line and file. Expected sizes are
 * worked out with the same fonts through a Dc, so they follow whatever font the machine supplies.
 * Lines are put together field by field, cut up by the CSV splitter and parsed, or written out,
 * read back and compared as whole legends. The print test paints on a page image and probes single
 * pixels. The tests share helpers but no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "furniture/MapLegend.h"
#include "platform/Dc.h"
#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The default border is what older lines, which have no border fields, give an ordinary item.
// Colours hold red in the lowest byte: 0x0000FF is red, 0x00FFFF yellow.
Legend Item(const char* name, int kind, platform::Colour colour, int style, platform::Colour border = 0xA0A0A0,
            int borderStyle = 1) {
  Legend item;
  item.text = name;
  item.kind = kind;
  item.colour = colour;
  item.style = style;
  item.borderColour = border;
  item.borderStyle = borderStyle;
  return item;
}

// Nothing is drawn on the one-pixel image; it just gives the Dc a device to measure the font on.
platform::TextSize Extent(const platform::LogFont& font, const std::string& text) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  dc.SelectFont(font);
  return dc.GetTextExtent(text);
}

std::vector<std::string> Split(const std::string& value, int max = kLegend2MaxFields) {
  std::vector<std::string> fields;
  SplitCsvLine(value, max, fields);
  return fields;
}

// A "Legend2" value of n point items with the given number of fields after the items.
std::string Legend2Value(int n, int announced, int tail) {
  // Fifteen fields come before the count: the heading text, seven for the item style (weight 400)
  // and seven for the heading style (weight 700). The whole value has 16 + 6n + tail fields, so n
  // = 1 and tail = 5 give 27. The announced count is separate from n so that a wrong one can be
  // written.
  std::string v = "h,-12,400,0,128,f,0,16777215,-12,700,0,128,f,0,16777215," + std::to_string(announced);
  for (int i = 0; i < n; ++i) v += ",i" + std::to_string(i) + ",0,255,1,0,1";
  for (int i = 0; i < tail; ++i) v += ",1";
  return v;
}

TEST(LegendLayout, SizesFromTheHeadingTheNamesAndTheSampleColumn) {
  LegendContent legend;
  EXPECT_EQ(legend.title, "凡 例");
  EXPECT_EQ(legend.titleStyle.font.weight, 700);
  EXPECT_EQ(legend.itemStyle.font.height, -13);
  legend.items = {Item("学校", kLegendMark, 0x0000FF, 1), Item("公園の敷地", kLegendFill, 0x00FF00, 0)};
  const platform::TextSize heading = Extent(legend.titleStyle.font, legend.title);
  const int widest = Extent(legend.itemStyle.font, "公園の敷地").cx;
  // With a taller font the rows would grow and the 17 * n expected below would be wrong, so the
  // test stops here.
  ASSERT_LT(Extent(legend.itemStyle.font, "学校").cy, 18) << "13-pixel names sit in 17-pixel rows";

  struct Case {
    bool heading;
    bool lineItem;
    int a;
  } cases[] = {{true, false, 21}, {false, false, 21}, {true, true, 53}, {false, true, 53}};
  for (const Case& c : cases) {
    LegendContent l = legend;
    if (!c.heading) l.title.clear();
    if (c.lineItem) l.items.push_back(Item("道路", kLegendLine, 0x4080FF, 3));
    const int n = static_cast<int>(l.items.size());
    // The heading also runs over the sample column, so it needs cx + 8 in all, of which a is
    // already there. A heading 100 wide with a = 21 asks for b = 87, unless the widest name needs
    // more.
    const int b = std::max(c.heading ? heading.cx - c.a + 8 : 0, widest);
    const int h = (c.heading ? heading.cy + 8 : 0) + 17 * n;
    const LegendLayout layout = MeasureLegend(l);
    EXPECT_EQ(layout.hasLineItem, c.lineItem);
    EXPECT_EQ(layout.sampleWidth, c.a);
    // Each row adds 4 pixels and the window 12 more. Without a heading, two items give h = 34 and
    // a height of 34 + 8 + 12 = 54.
    EXPECT_EQ(layout.window, QSize(c.a + b + 26, h + 4 * n + 12)) << c.heading << c.lineItem;
    EXPECT_EQ(layout.client, layout.window - QSize(2, 2));
  }

  // An item font taller than 17 pixels makes every row as tall as the font.
  LegendContent tall = legend;
  tall.title.clear();
  tall.itemStyle.font.height = -30;
  const int cy = Extent(tall.itemStyle.font, "学校").cy;
  ASSERT_GE(cy, 18);
  EXPECT_EQ(MeasureLegend(tall).window.height(), 2 * cy + 4 * 2 + 12);
}

TEST(LegendLayout, FirstRowStartsBelowTheHeadingOrAtTheMargin) {
  LegendContent legend;
  legend.itemStyle.backColor = 0xFFFFFF;
  legend.titleStyle.textColor = 0x0000FF;  // red: only the sample is black
  legend.items = {Item("x", kLegendFill, 0x000000, 0, 0x000000, 0)};  // a solid black square
  for (const bool heading : {false, true}) {
    LegendContent l = legend;
    if (!heading) l.title.clear();
    const LegendLayout layout = MeasureLegend(l);
    const QImage client = RenderLegendClient(l, layout.client);
    int top = -1;
    for (int y = 0; y < client.height() && top < 0; ++y) {
      // Column 15 lies inside the sample, which starts at x = 8, so the first black pixel going
      // down is the top edge of the square.
      if (client.pixel(15, y) == qRgb(0, 0, 0)) top = y;
    }
    // The heading adds its own height and 8 more to the 8-pixel margin, the same cy + 8 that the
    // measured height contains.
    const int expected = heading ? Extent(l.titleStyle.font, l.title).cy + 16 : 8;
    EXPECT_EQ(top, expected) << heading;
    // The sample column starts 8 pixels from the left.
    EXPECT_EQ(client.pixel(7, top + 3), qRgb(255, 255, 255));
    EXPECT_EQ(client.pixel(8, top + 3), qRgb(0, 0, 0));
    EXPECT_EQ(client.pixel(28, top + 3), qRgb(0, 0, 0));
    // Without a border the fill covers its right and bottom edge too, as a polygon without
    // a pen does.
    EXPECT_EQ(client.pixel(30, top + 3), qRgb(255, 255, 255));
    // The window's picture frames the client picture with its one-pixel border.
    const QImage framed = FrameLegendPicture(client);
    EXPECT_EQ(framed.size(), layout.window);
    EXPECT_EQ(framed.pixel(0, 5), qRgb(0, 0, 0));
    EXPECT_EQ(framed.pixel(1, 5), client.pixel(0, 4));
  }
}

TEST(LegendLine, ParseLimitsOfTheNewestForm) {
  struct Case {
    std::string value;
    // Fields taken up to the end of the items, 16 + 6n; the rectangle and visibility after them
    // are not counted. 0 means the value is refused.
    int used;
    const char* note;
  } cases[] = {
      {"h,-12,400,0,128,f,0,16777215,-12,700,0,128,f,0,16777215", 0, "15 fields"},
      {Legend2Value(0, 0, 4), 0, "no items announced"},
      {Legend2Value(1, 1, 5), 22, "6n + 21 fields with the visibility"},
      {Legend2Value(1, 1, 4), 22, "6n + 20 fields, no visibility, accepted"},
      {Legend2Value(1, 1, 3), 0, "the rectangle cut short"},
      {Legend2Value(1, 2, 5), 0, "two announced, one there"},
      {Legend2Value(1, 1001, 5), 0, "more than 1000 announced"},
      {Legend2Value(1, -1, 5), 0, "a negative count"},
      {Legend2Value(80, 80, 5), 496, "80 items fill the 500 fields"},
      {Legend2Value(81, 81, 5), 0, "81 items do not fit 500 fields"},
  };
  for (const Case& c : cases) {
    LegendContent out;
    out.title = "unchanged";
    EXPECT_EQ(ParseLegend2(Split(c.value), out), c.used) << c.note;
    // A refused value must leave the caller's legend as it was, so nothing may be stored before
    // the checks have passed.
    if (c.used == 0) {
      EXPECT_EQ(out.title, "unchanged") << c.note;
    }
  }
  LegendContent out;
  // 80 items end at field 496 and leave exactly 4 of the 500 for the rectangle. The fifth tail
  // field is beyond the limit, which does no harm because the visibility may be missing. 81 items
  // would need 502 fields before the rectangle.
  ASSERT_EQ(ParseLegend2(Split(Legend2Value(80, 80, 5)), out), 496);
  EXPECT_EQ(out.items.size(), 80u);
  EXPECT_EQ(out.items[79].text, "i79");
}

TEST(LegendLine, OlderFormsAndTheirPolygonBorders) {
  const std::string head = "h,-12,400,0,128,f,0,16777215,-12,700,0,128,f,0,16777215,";
  LegendContent out;
  // Legend1: exactly 4n + 20 fields.
  EXPECT_EQ(ParseLegend1(Split(head + "2,a,2,255,8,b,0,65280,3,1,2,3,4", kLegend1MaxFields), out), 24);
  // The value has 15 + 1 + 4 * 2 + 4 = 28 fields, 24 of them before the rectangle. Items have four
  // fields here, so their borders have to be derived.
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0].kind, kLegendFill);
  EXPECT_EQ(out.items[0].style, 8);
  EXPECT_EQ(out.items[0].borderStyle, 2) << "brush 8: border style 2";
  EXPECT_EQ(out.items[0].borderColour, 255u) << "in the item's own colour";
  EXPECT_EQ(out.items[1].borderColour, 0xA0A0A0u) << "other items keep the defaults";
  EXPECT_EQ(out.items[1].borderStyle, 1);
  EXPECT_EQ(ParseLegend1(Split(head + "2,a,2,255,8,b,0,65280,3,1,2,3,4,1", kLegend1MaxFields), out), 0)
      << "4n + 21 fields are refused";
  // A count of 0 is refused although these 20 fields match 4n + 20.
  EXPECT_EQ(ParseLegend1(Split(head + "0,1,2,3,4", kLegend1MaxFields), out), 0);

  // The oldest form: groups of four after field 14, no count, no place.
  LegendContent old;
  ASSERT_TRUE(ParseLegendOld(Split(head + "a,2,255,7,b,1,0,5,c"), old));
  ASSERT_EQ(old.items.size(), 2u) << "the incomplete group is left out";
  // Fill style 7 gives border style 1, where style 8 gave 2 above, again in the item's own colour.
  EXPECT_EQ(old.items[0].borderStyle, 1);
  EXPECT_EQ(old.items[0].borderColour, 255u);
  EXPECT_EQ(old.items[1].kind, kLegendLine);
  // Two fields after the head make no whole group, and a legend without items is refused.
  EXPECT_FALSE(ParseLegendOld(Split(head + "a,2"), old));
  EXPECT_FALSE(ParseLegendOld(Split("h,1,2"), old));
}

TEST(LegendLine, WrittenAndReadBack) {
  LegendContent legend;
  legend.title = "凡例, 北部";
  legend.itemStyle.backColor = 0xE0FFFF;
  legend.items = {Item("学校", kLegendMark, 0x0000FF, 10003), Item("", kLegendLine, 0x4080FF, 3),
                  Item("田, 畑", kLegendFill, 0xC0C0C0, 6, 0xA0A0A0, 1)};
  legend.items[0].opacity = 128;  // not written
  const std::string line = FormatLegendLine("Legend2", legend, RECT{5, 6, 105, 206}, true);
  EXPECT_EQ(line,
            "Legend2=\"凡例, 北部\",-13,400,0,128,ＭＳ Ｐゴシック,0,14745599,-13,700,0,128,ＭＳ Ｐゴシック,0,16777215,"
            "3,学校,0,255,10003,10526880,1,,1,4227327,3,10526880,1,\"田, 畑\",2,12632256,6,10526880,1,"
            "5,6,105,206,1\n");
  // Cuts off the 8 characters of the key with its equals sign and the closing LF, as the parser
  // takes the value alone.
  const std::vector<std::string> fields = Split(line.substr(8, line.size() - 9));
  EXPECT_EQ(fields.size(), 6u * 3 + 21);
  LegendContent back;
  ASSERT_EQ(ParseLegend2(fields, back), 16 + 18);
  // The line carries no opacity, so the 128 cannot come back; the comparison is made against 255.
  legend.items[0].opacity = 255;
  EXPECT_EQ(back, legend);

}

// Face names are read from CSV fields, so a comma or a quote may be in one: the line and the
// legend file read them back whole, and the fields after them stay in place.
TEST(LegendLine, FaceNamesWithCommasAndQuotesReadBack) {
  const char* faces[] = {"Face, Odd", "Say \"Hi\"", ",", "\"", " lead"};
  for (const char* face : faces) {
    LegendContent legend;
    legend.title = "凡例";
    legend.items = {Item("学校", kLegendMark, 0x0000FF, 10003)};
    legend.itemStyle.font.faceName = face;
    // The heading's face is the same text twice, so the two fonts differ and a mix-up would show.
    // For the lone quote this puts two quotes side by side.
    legend.titleStyle.font.faceName = std::string(face) + face;
    const std::string line = FormatLegendLine("Legend2", legend, RECT{5, 6, 105, 206}, true);
    LegendContent back;
    ASSERT_EQ(ReadLegendFileLine(platform::Cp932FromUtf8(line.substr(0, line.size() - 1)), back), kResultSuccess)
        << face;
    EXPECT_EQ(back, legend) << face;

    testsupport::TempDir dir;
    const fs::path path = dir.path() / "legend.txt";
    ASSERT_EQ(WriteLegendFile(path, legend, RECT{1, 2, 3, 4}, false), kResultSuccess);
    LegendContent fromFile;
    ASSERT_EQ(ReadLegendFile(path, fromFile), kResultSuccess) << face;
    EXPECT_EQ(fromFile, legend) << face;
  }
}

TEST(LegendFile, OneLineRoundTripInCp932) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "凡例.txt";
  LegendContent legend;
  legend.title = "土地利用";
  legend.titleStyle.textColor = 0x800000;
  legend.items = {Item("住宅地", kLegendFill, 0x80C0FF, 0, 0x404040, 2), Item("道路", kLegendLine, 0x000000, 12)};
  // The false given here is the closing 0 the script looks for. The script reads in binary so that
  // the CR is not lost.
  ASSERT_EQ(WriteLegendFile(path, legend, RECT{1, 2, 3, 4}, false), kResultSuccess);

  // One line, CR LF, beginning with the key, readable as CP932 (checked by Python).
  const testsupport::CommandResult check = testsupport::RunPython(
      "import sys\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "text = data.decode('cp932')\n"
      "assert text.startswith('Legend2=土地利用,'), text\n"
      "assert text.endswith('1,2,3,4,0\\r\\n'), text\n"
      "assert text.count('\\n') == 1\n"
      "print('ok')\n",
      {path.string()});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  LegendContent other;
  other.title = "別の凡例";
  ASSERT_EQ(ReadLegendFile(path, other), kResultSuccess);
  EXPECT_EQ(other, legend);

  // The key in lower case loads the same; other keys, lines without "=" and refused values
  // change nothing.
  const std::string bytes = platform::Cp932FromUtf8(FormatLegendLine("legend2", legend, RECT{}, true));
  LegendContent lower;
  EXPECT_EQ(ReadLegendFileLine(bytes, lower), kResultSuccess);
  EXPECT_EQ(lower, legend);
  LegendContent untouched;
  for (const char* bad : {"Legend3=x", "no equals sign", "Legend2=h,1", "Legend1=h,1,2"}) {
    EXPECT_EQ(ReadLegendFileLine(bad, untouched), kResultBadFormat) << bad;
    EXPECT_EQ(untouched, LegendContent{}) << bad;
  }
  EXPECT_EQ(ReadLegendFile(dir.path() / "missing.txt", untouched), kResultCannotOpen);
  EXPECT_EQ(WriteLegendFile(dir.path() / "no" / "folder.txt", legend, RECT{}, true), kResultCannotOpen);
}

TEST(LegendPrint, FrameAndBackgroundAtThePageResolution) {
  LegendContent legend;
  legend.itemStyle.backColor = 0x00FFFF;  // yellow
  legend.items = {Item("a", kLegendMark, 0x0000FF, 1)};
  // The client size is the natural size the drawing is scaled from, here to a rectangle of 400 by
  // 400.
  const QSize natural = MeasureLegend(legend).client;
  QImage page(600, 600, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    platform::Dc dc(&page);
    DrawScaledLegend(dc, RECT{100, 100, 500, 500}, 600, true, legend, natural);
  }
  int run = 0;
  // Row 300 crosses the left edge at x = 100, and the 30 columns around it catch a wide pen on
  // both sides. 600 / 109 is about 5.5, cut to 5.
  for (int x = 90; x < 120; ++x) run += page.pixel(x, 300) == qRgb(0, 0, 0) ? 1 : 0;
  EXPECT_EQ(run, 5) << "trunc(600 / 109)";
  EXPECT_EQ(page.pixel(110, 480), qRgb(255, 255, 0));
  QImage noFrame(600, 600, QImage::Format_RGB32);
  noFrame.fill(Qt::white);
  {
    platform::Dc dc(&noFrame);
    DrawScaledLegend(dc, RECT{100, 100, 500, 500}, 600, false, legend, natural);
  }
  EXPECT_EQ(noFrame.pixel(100, 300), qRgb(255, 255, 0));
}

}  // namespace
