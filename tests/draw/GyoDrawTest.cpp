/*
 * Renders the prefecture map into 800 x 600 images in memory and checks it by counting pixels of
 * an exact colour, by reading back the points chosen for the names, and by comparing with shapely
 * and cs2cs. Geographic turns a longitude range and a top latitude into a transform, and Render
 * draws the lines, then the names if asked. Name points depend on the view: PlaceNames must run
 * for a transform before CachedLabelPoint or FindLabelPoint is read, and the next call replaces
 * them. The tests that need cs2cs or the source outlines for all prefectures are skipped where
 * these are missing.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/CoastlineData.h"
#include "common/WebMercator.h"
#include "draw/GyoDraw.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr RECT kView{0, 0, kWidth, kHeight};
// Polygon numbers start at 1, not 0, and run from Hokkaido, 1, to Okinawa, 47.
constexpr int kTokyo = 13;

// A geographic transform that shows the rectangle lon0..lon1, lat1 at the top, on the view.
VcTransform Geographic(double lon0, double lon1, double lat1, double denominator) {
  // The width alone sets the scale, and the bottom latitude follows from it: 139.8 to 141.4 gives
  // 800 / 1.6 = 500 pixels a degree, so 600 rows reach 1.2 degrees down from lat1. The denominator
  // is independent of that scale, which lets a test cross a scale limit without moving a pixel.
  VcTransform t;
  t.scaleX = kWidth / (lon1 - lon0);
  t.scaleY = t.scaleX;
  t.offsetX = -lon0 * t.scaleX;
  t.offsetY = lat1 * t.scaleY;
  t.scaleDenominator = denominator;
  return t;
}

// Exact matches only: a pixel blended with the background is not counted, so the tests compare
// with loose lower bounds or with zero. Both sides carry full alpha, as an RGB32 image returns it,
// and need no mask.
int CountColour(const QImage& image, platform::Colour colour) {
  const QRgb wanted = qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == wanted ? 1 : 0;
  }
  return n;
}

QImage Render(GyoDraw& map, const VcTransform& t, bool names) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  map.Draw(dc, t, kView, kView);
  if (names) map.DrawNames(dc, t, kView, kView);
  return image;
}

TEST(GyoDraw, BuildsTheNamedPolygonsAndShowsTheMapByDefault) {
  GyoDraw map;
  EXPECT_EQ(map.ArcCount(), coastline_data::kArcCount);
  EXPECT_EQ(map.PolygonCount(), 47);
  EXPECT_EQ(map.GetPolygon(1).name, "北海道");
  EXPECT_EQ(map.GetPolygon(kTokyo).name, "東京");
  EXPECT_EQ(map.GetPolygon(47).name, "沖縄");
  EXPECT_EQ(map.Extent(), coastline_data::ExtentDegrees());
  // Defaults: lines on, names off, and the View menu item checked.
  const GyoDispSetting& s = map.Setting();
  EXPECT_EQ(s.show, 1);
  EXPECT_EQ(s.names, 0);
  EXPECT_EQ(s.colour1, static_cast<std::int32_t>(platform::Rgb(160, 160, 160)));
  EXPECT_EQ(s.colour2, static_cast<std::int32_t>(platform::Rgb(128, 128, 255)));
  EXPECT_EQ(s.colour3, static_cast<std::int32_t>(platform::Rgb(0, 0, 255)));
  EXPECT_TRUE(map.IsShown());
  // The record is edited in a copy and handed back whole, because SetSetting reports a change by
  // comparing it with the one in force.
  GyoDispSetting same = s;
  EXPECT_FALSE(map.SetSetting(same)) << "an unchanged record is no change";
  same.show = 0;
  EXPECT_TRUE(map.SetSetting(same));
  EXPECT_FALSE(map.IsShown());
  // show is still 0 here, so names is the only thing that can make the map count as shown.
  same.names = 1;
  map.SetSetting(same);
  EXPECT_TRUE(map.IsShown()) << "names alone show the map too";
}

TEST(GyoDraw, DrawsCoastlinesAndBoundariesInTheirColoursUnlessOff) {
  GyoDraw map;
  // 33 degrees on 800 pixels is about 24 pixels a degree; the 600 rows reach from 46 down to 21.25
  // north.
  const VcTransform whole = Geographic(122.0, 155.0, 46.0, 20000000.0);
  QImage image = Render(map, whole, false);
  EXPECT_GT(CountColour(image, platform::Rgb(128, 128, 255)), 2000) << "coastlines";
  EXPECT_GT(CountColour(image, platform::Rgb(160, 160, 160)), 500) << "prefecture boundaries";

  GyoDispSetting s = map.Setting();
  s.show = 0;
  map.SetSetting(s);
  EXPECT_EQ(CountColour(Render(map, whole, false), platform::Rgb(128, 128, 255)), 0);
  // Lines are switched on again so that the zero count below can come only from the style.
  s.show = 1;
  s.style1 = 90;  // a style that draws no line: nothing is drawn at all
  map.SetSetting(s);
  EXPECT_EQ(CountColour(Render(map, whole, false), platform::Rgb(128, 128, 255)), 0);
}

TEST(GyoDraw, NamesAreDrawnOnlyAtLargerScalesThanOneToTwentyMillion) {
  GyoDraw map;
  GyoDispSetting s = map.Setting();
  s.names = 1;
  map.SetSetting(s);
  // The default colour3. The lines use other colours, so pixels counted in this one belong to the
  // names.
  const platform::Colour names = platform::Rgb(0, 0, 255);
  // The two calls differ only in the denominator: the limit itself, 20000000, already counts as
  // too small a scale.
  EXPECT_GT(CountColour(Render(map, Geographic(138.5, 141.0, 36.6, 19999999.0), true), names), 50);
  EXPECT_EQ(CountColour(Render(map, Geographic(138.5, 141.0, 36.6, 20000000.0), true), names), 0);
}

// Tokyo's label point lies inside Tokyo, as shapely sees both the source's Tokyo and the
// converted outline; with the view on one part of a prefecture, its point lies in the view.
TEST(GyoDraw, TokyosLabelPointLiesInsideTokyo) {
  GyoDraw map;
  GyoDispSetting s = map.Setting();
  s.names = 1;
  map.SetSetting(s);
  // Placing needs no surface; it only works out the points for this view.
  map.PlaceNames(Geographic(138.6, 140.6, 36.3, 1000000.0), kView);
  const FPOINT label = map.CachedLabelPoint(kTokyo);
  // kNoLabel in x marks a prefecture without a point, so x has to be tested before the point is
  // used.
  ASSERT_NE(label.x, GyoDraw::kNoLabel);

  // The converted outline as WKT.
  const GyoDraw::Polygon& tokyo = map.GetPolygon(kTokyo);
  // The arcs are joined into one ring. No closing point is added, so the last arc must end where
  // the first began, or shapely refuses the text.
  std::string wkt = "POLYGON((";
  char buffer[64];
  bool first = true;
  for (int number : tokyo.arcNumbers) {
    // The sign of an arc number is its direction, which 0 could not carry. With -5, arc 5 is
    // walked from its last point back to its first.
    ASSERT_NE(number, 0);
    const GyoDraw::Arc& arc = map.GetArc(std::abs(number));
    const std::size_t n = arc.points.size();
    for (std::size_t k = 0; k < n; ++k) {
      const FPOINT& p = number > 0 ? arc.points[k] : arc.points[n - 1 - k];
      std::snprintf(buffer, sizeof buffer, "%s%.6f %.6f", first ? "" : ",", p.x, p.y);
      wkt += buffer;
      first = false;
    }
  }
  wkt += "))";
  const std::filesystem::path source =
      testsupport::SharedDataDir() / "coastline" / "ne_10m_admin_1_japan.geojson";
  // Prints 1 or 0 for the converted outline, then a second line for the source's Tokyo, but only
  // if that file exists.
  const char* kProgram = R"(
import json, os, sys
from shapely import wkt
from shapely.geometry import Point, shape
p = Point(float(sys.argv[1]), float(sys.argv[2]))
print(1 if wkt.loads(sys.argv[3]).contains(p) else 0)
if os.path.exists(sys.argv[4]):
    d = json.load(open(sys.argv[4], encoding='utf-8'))
    tokyo = [f for f in d['features'] if f['properties']['name'] == 'Tokyo'][0]
    print(1 if shape(tokyo['geometry']).contains(p) else 0)
)";
  char x[32];
  char y[32];
  std::snprintf(x, sizeof x, "%.9f", label.x);
  std::snprintf(y, sizeof y, "%.9f", label.y);
  testsupport::CommandResult r = testsupport::RunPython(kProgram, {x, y, wkt, source.string()});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.substr(0, 1), "1") << "inside the converted outline: " << x << " " << y;
  if (std::filesystem::exists(source)) {
    // With both answers the output is a digit, a newline and a digit, so the second answer stands
    // at index 2.
    ASSERT_GE(r.out.size(), 3u);
    EXPECT_EQ(r.out.substr(2, 1), "1") << "inside the source's Tokyo";
  }
}

TEST(GyoDraw, APrefecturePartlyOutsideTheViewIsNamedInsideIt) {
  GyoDraw map;
  GyoDispSetting s = map.Setting();
  s.names = 1;
  map.SetSetting(s);
  // The western tip of Hokkaido only: its outline runs far beyond the view.
  const VcTransform t = Geographic(139.8, 141.4, 42.6, 1000000.0);
  map.PlaceNames(t, kView);
  POINT p;
  ASSERT_TRUE(map.FindLabelPoint(1, p));
  EXPECT_GE(p.x, kView.left);
  EXPECT_LT(p.x, kView.right);
  EXPECT_GE(p.y, kView.top);
  EXPECT_LT(p.y, kView.bottom);
  // A prefecture that shrinks to fewer than four pixels gets no name.
  map.PlaceNames(Geographic(138.6, 140.6, 36.3, 1000000.0), kView);
  // Tokyo must have a point first; otherwise the kNoLabel below would not show that the new view
  // took it away.
  ASSERT_NE(map.CachedLabelPoint(kTokyo).x, GyoDraw::kNoLabel);
  // 360 degrees on 800 pixels is about 2.2 pixels a degree. The denominator stays below 20000000,
  // so the scale limit for names cannot be the reason for the missing point.
  map.PlaceNames(Geographic(-180.0, 180.0, 90.0, 19000000.0), kView);
  EXPECT_EQ(map.CachedLabelPoint(kTokyo).x, GyoDraw::kNoLabel);
}

TEST(GyoDraw, MercatorConversionMatchesCs2cs) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  GyoDraw map;
  map.ToMercator();
  map.ToMercator();  // once only
  // Taken from the data, since the map's own extent is in metres by now.
  const FRECT d = coastline_data::ExtentDegrees();
  char input[128];
  std::snprintf(input, sizeof input, "%.9f %.9f\n%.9f %.9f\n", d.xmin, d.ymin, d.xmax, d.ymax);
  // The same sphere on both sides gives the spherical Mercator formula; an ellipsoid would shift
  // the northings.
  testsupport::CommandResult r =
      testsupport::Run({"cs2cs", "-f", "%.4f", "+proj=longlat", "+R=6378137", "+to", "+proj=merc",
                        "+R=6378137"},
                       input);
  ASSERT_EQ(r.exitCode, 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // cs2cs prints x, y and z for a point. %*f drops the first z without counting it, hence 4
  // values.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %*f %lf %lf", &x0, &y0, &x1, &y1), 4) << r.out;
  const FRECT& e = map.Extent();
  EXPECT_NEAR(e.xmin, x0, 0.01);
  EXPECT_NEAR(e.ymin, y0, 0.01);
  EXPECT_NEAR(e.xmax, x1, 0.01);
  EXPECT_NEAR(e.ymax, y1, 0.01);
  EXPECT_TRUE(map.IsMercator());
}

}  // namespace

namespace {

// Every prefecture's name point, at a view of all Japan and one of its middle, lies inside
// the prefecture in the source, as shapely sees it.
TEST(GyoDraw, EveryNamePointLiesInsideItsPrefecture) {
  const std::filesystem::path source =
      testsupport::SharedDataDir() / "coastline" / "ne_10m_admin_1_japan.geojson";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "source not found: " << source;
  GyoDraw map;
  GyoDispSetting s = map.Setting();
  s.names = 1;
  map.SetSetting(s);
  std::string input;
  // 40 and 80 pixels a degree; both views end at 31 north. The points are collected inside the
  // loop because the second placing overwrites the first.
  for (const VcTransform& t : {Geographic(127.0, 147.0, 46.0, 5000000.0),
                               Geographic(132.0, 142.0, 38.5, 2000000.0)}) {
    map.PlaceNames(t, kView);
    for (int i = 1; i <= map.PolygonCount(); ++i) {
      const FPOINT p = map.CachedLabelPoint(i);
      // A prefecture that got no point in this view has nothing to check.
      if (p.x == GyoDraw::kNoLabel) continue;
      char line[64];
      std::snprintf(line, sizeof line, "%d %.9f %.9f\n", i, p.x, p.y);
      input += line;
    }
  }
  // Without any points the program would print just "done" and the test would pass having checked
  // nothing.
  ASSERT_FALSE(input.empty());
  // The list turns a polygon number into the source's English name: number 13 is order[12], Tokyo.
  // Its order must match the map's numbering. Only points outside their prefecture are printed,
  // before the closing "done".
  const char* kProgram = R"(
import json, sys
from shapely.geometry import Point, shape
order = ['Hokkaido', 'Aomori', 'Iwate', 'Miyagi', 'Akita', 'Yamagata', 'Fukushima', 'Ibaraki',
         'Tochigi', 'Gunma', 'Saitama', 'Chiba', 'Tokyo', 'Kanagawa', 'Niigata', 'Toyama',
         'Ishikawa', 'Fukui', 'Yamanashi', 'Nagano', 'Gifu', 'Shizuoka', 'Aichi', 'Mie', 'Shiga',
         'Kyoto', 'Osaka', 'Hyogo', 'Nara', 'Wakayama', 'Tottori', 'Shimane', 'Okayama',
         'Hiroshima', 'Yamaguchi', 'Tokushima', 'Kagawa', 'Ehime', 'Kochi', 'Fukuoka', 'Saga',
         'Nagasaki', 'Kumamoto', 'Oita', 'Miyazaki', 'Kagoshima', 'Okinawa']
d = json.load(open(sys.argv[1], encoding='utf-8'))
shapes = {f['properties']['name']: shape(f['geometry']) for f in d['features']}
for line in sys.stdin:
    i, x, y = line.split()
    if not shapes[order[int(i) - 1]].contains(Point(float(x), float(y))):
        print(order[int(i) - 1], x, y)
print('done')
)";
  testsupport::CommandResult r = testsupport::RunPython(kProgram, {source.string()}, input);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "done\n") << "names outside their prefecture";
}

}  // namespace
