/*
 * Checks the text lines that carry overlay settings to and from a work file. A formatter turns a
 * drawer's record into "key=values" with a line end, and a reader takes the part after the equals
 * sign and fills a drawer, returning false when there are too few values. Round trips read into a
 * second drawer, so that its record can only come from the line. The graticule test also draws, to
 * compare stored limits with the limits in effect on screen.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "common/WebMercator.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MeshDraw.h"
#include "draw/OverlayWorkLines.h"
#include "platform/Dc.h"

namespace {

// Cuts at the first equals sign and checks the key. The line end stays in the result, so the
// readers must accept it after the last value.
std::string Values(const std::string& line, const char* key) {
  EXPECT_EQ(line.substr(0, line.find('=')), key);
  return line.substr(line.find('=') + 1);
}

TEST(OverlayWorkLines, GyoDispWritesSevenValuesAndReadsTwoOrAll) {
  GyoDraw map;
  EXPECT_EQ(FormatGyoDispLine(map.Setting()), "GyoDisp=1,0,10526880,16744576,16711680,1,1\n");
  EXPECT_FALSE(ReadGyoDispLine("1", map)) << "fewer than two values";
  ASSERT_TRUE(ReadGyoDispLine("0,1,5,6,7,8,9", map));
  EXPECT_EQ(map.Setting(), (GyoDispSetting{0, 1, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(ReadGyoDispLine("1,0,1,2,3,4", map)) << "six values: only the first two";
  // The 5 to 9 are left from the seven-value line read before.
  EXPECT_EQ(map.Setting(), (GyoDispSetting{1, 0, 5, 6, 7, 8, 9}));
  GyoDraw other;
  ASSERT_TRUE(ReadGyoDispLine(Values(FormatGyoDispLine(map.Setting()), "GyoDisp"), other));
  EXPECT_EQ(other.Setting(), map.Setting());
}

TEST(OverlayWorkLines, BlDispRoundTripsAndMercatorLimitsTheLatitudes) {
  BlDraw grid;
  // The order is show, labels, west, south, east, north, interval, colour, style, with the four
  // limits written to six decimals.
  EXPECT_EQ(FormatBlDispLine(grid.Setting()),
            "BlDisp=0,1,-30.000000,-90.000000,330.000000,90.000000,-1,49152,1\n");
  EXPECT_FALSE(ReadBlDispLine("1,1,120,20,150,50,12,255", grid)) << "eight values";
  ASSERT_TRUE(ReadBlDispLine("1,0,120.5,20.25,150,50,12,255,2", grid));
  const BlGridSetting& s = grid.Setting();
  EXPECT_EQ(s.show, 1);
  EXPECT_EQ(s.labels, 0);
  EXPECT_EQ(s.west, 120.5);
  EXPECT_EQ(s.south, 20.25);
  EXPECT_EQ(s.interval, 12);
  EXPECT_EQ(s.colour, 255);
  EXPECT_EQ(s.style, 2);
  // The Web Mercator display keeps the file's limits beyond its latitudes, so that the next
  // save writes them back, and draws them as it draws its own limits of -86 and 86.
  BlDraw mercator;
  mercator.SetMercatorMode();
  ASSERT_TRUE(ReadBlDispLine("1,1,-30,-90,330,90,-1,49152,1", mercator));
  EXPECT_EQ(mercator.Setting().south, -90.0);
  EXPECT_EQ(mercator.Setting().north, 90.0);
  EXPECT_EQ(FormatBlDispLine(mercator.Setting()), "BlDisp=1,1,-30.000000,-90.000000,330.000000,90.000000,-1,49152,1\n");
  BlDraw own;
  own.SetMercatorMode();
  ASSERT_TRUE(ReadBlDispLine("1,1,-30,-86,330,86,-1,49152,1", own));
  // The whole world of the display, 400 pixels a side, with room around it.
  constexpr int kSide = 480;
  const RECT view{0, 0, kSide, kSide};
  VcTransform t;
  t.scaleDenominator = 100000000.0;
  // The world's width maps to 400 pixels and its centre to pixel 240, which leaves a margin of 40
  // on each side where lines beyond the limits would show.
  t.scaleX = t.scaleY = 400.0 / (2 * LonToMercatorX(180.0));
  t.offsetX = t.offsetY = kSide / 2.0;
  auto drawn = [&](BlDraw& grid) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    grid.Draw(dc, t, view, view, 360.0 * 3600.0 / 400.0);
    return image;
  };
  const QImage kept = drawn(mercator);
  const QImage limited = drawn(own);
  int green = 0;
  for (int y = 0; y < kSide; ++y) {
    // Colour 49152 is 192 * 256: red is the lowest byte and green the next, hence (0, 192, 0).
    for (int x = 0; x < kSide; ++x) green += kept.pixel(x, y) == qRgb(0, 192, 0) ? 1 : 0;
  }
  // Without this, two blank images would pass the comparison below.
  EXPECT_GT(green, 400) << "the graticule is drawn";
  EXPECT_TRUE(kept == limited) << "drawn at the display's latitudes";
}

TEST(OverlayWorkLines, MeshDisp1PacksTheFlagsInBits) {
  MeshDraw mesh;
  MeshDispSetting s = mesh.Setting();
  s.datum = 1;
  s.mesh2 = s.mesh50k = 1;
  s.code1 = s.names = 1;
  s.clear3 = 1;
  s.last2 = 1;
  const std::string line = FormatMeshDisp1Line(s);
  // The flags add up as bits: the two mesh flags give 10 (2 + 8), code1 with names gives 17 (1 +
  // 16), and clear3 alone gives 4.
  EXPECT_EQ(line, "MeshDisp1=1,10,17,4,1,224,49152,8421504,32768,2,1,1,2\n");
  MeshDraw other;
  // Twelve values, one short of the thirteen written.
  EXPECT_FALSE(ReadMeshDisp1Line("1,10,17,4,1,224,49152,8421504,32768,2,1,1", other));
  ASSERT_TRUE(ReadMeshDisp1Line(Values(line, "MeshDisp1"), other));
  EXPECT_EQ(other.Setting(), s);
}

TEST(OverlayWorkLines, TheOlderMeshDispIsRead) {
  MeshDraw mesh;
  ASSERT_TRUE(ReadMeshDispLine("1,1,1", mesh)) << "up to fourteen values: second order only";
  EXPECT_EQ(mesh.Setting().mesh2, 1);
  EXPECT_EQ(mesh.Setting().code2, 1);
  EXPECT_EQ(mesh.Setting().mesh3, 0);
  // Fifteen values: seven flags, four colours, four styles. The colours and styles all differ, so
  // a swapped pair would show.
  ASSERT_TRUE(ReadMeshDispLine("0,1,1,1,1,1,1,11,12,13,14,21,22,23,24", mesh));
  const MeshDispSetting& s = mesh.Setting();
  EXPECT_EQ(s.mesh2, 0);
  EXPECT_EQ(s.mesh3, 1);
  EXPECT_EQ(s.code3, 1);
  EXPECT_EQ(s.clear2, 1);
  EXPECT_EQ(s.clear3, 1);
  EXPECT_EQ(s.last2, 1);
  EXPECT_EQ(s.colour1, 11);
  EXPECT_EQ(s.colour50k, 14);
  EXPECT_EQ(s.style1, 21);
  EXPECT_EQ(s.style50k, 24);
  EXPECT_EQ(s.datum, 0) << "other fields keep their values";
  EXPECT_FALSE(ReadMeshDispLine("", mesh));
}

}  // namespace
