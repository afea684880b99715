// The drawn GPS position and track: colours and places of the circles, the cased track,
// the repaint rectangle and the Web Mercator form of the points (against python's formula).
#include <gtest/gtest.h>

#include <QImage>

#include <sstream>

#include "draw/GpsDraw.h"
#include "platform/Dc.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kSize = 200;

// One pixel a degree, the world origin at the image's top-left corner + (100, 100).
VcTransform Transform() {
  VcTransform t;
  t.scaleX = 1000.0;
  t.scaleY = 1000.0;
  t.offsetX = 100.0 - 1000.0 * 139.70;
  t.offsetY = 100.0 + 1000.0 * 35.68;
  return t;
}

QImage Draw(GpsDraw& draw) {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    platform::Dc dc(&image);
    const VcTransform t = Transform();
    draw.Draw(dc, &t);
  }
  return image;
}

TEST(GpsDraw, PositionAndTrack) {
  GpsDraw draw;
  EXPECT_EQ(Draw(draw).pixel(100, 100), qRgb(0, 0, 0)) << "nothing without points";
  FRECT r;
  EXPECT_FALSE(draw.GetRedrawRect(r));

  draw.AddPoint({139.70, 35.68});
  draw.SetFix(true);
  QImage image = Draw(draw);
  // The outer circle passes 16 pixels left of the position, the inner one 4.
  EXPECT_EQ(image.pixel(84, 100), qRgb(255, 0, 0)) << "red with a fix";
  EXPECT_EQ(image.pixel(96, 100), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0)) << "hollow";
  draw.SetFix(false);
  image = Draw(draw);
  EXPECT_EQ(image.pixel(84, 100), qRgb(0xA0, 0xA0, 0xA0)) << "grey without";

  // A track east to 139.76: the line runs along y = 100, orange over a white casing.
  draw.AddPoint({139.76, 35.68});
  draw.SetShowTrack(true);
  image = Draw(draw);
  EXPECT_EQ(image.pixel(130, 100), qRgb(0xFF, 0x80, 0x40));
  EXPECT_EQ(image.pixel(130, 99), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(144, 100), qRgb(0xA0, 0xA0, 0xA0)) << "the position is the last point";
  draw.SetShowTrack(false);
  EXPECT_EQ(Draw(draw).pixel(130, 100), qRgb(0, 0, 0)) << "the track hidden";

  ASSERT_TRUE(draw.GetRedrawRect(r));
  EXPECT_NEAR(r.xmin, 139.76 - 0.016, 1e-12);
  EXPECT_NEAR(r.xmax, 139.76 + 0.016, 1e-12);
  draw.SetShowTrack(true);
  ASSERT_TRUE(draw.GetRedrawRect(r));
  EXPECT_NEAR(r.xmin, 139.70, 1e-12) << "the whole track while it is shown";

  draw.Clear();
  EXPECT_FALSE(draw.GetRedrawRect(r));
  EXPECT_FALSE(draw.Fix());
  EXPECT_FALSE(draw.ShowTrack());
}

TEST(GpsDraw, MercatorPoints) {
  GpsDraw draw;
  draw.SetMercator();
  draw.AddPoint({139.7671, 35.6812});
  const testsupport::CommandResult r = testsupport::RunPython(
      "import math\nR=6378137.0\nlon,lat=139.7671,35.6812\n"
      "print('%.6f %.6f' % (R*math.radians(lon), R*math.log(math.tan(math.pi/4+math.radians(lat)/2))))");
  std::istringstream in(r.out);
  double x = 0;
  double y = 0;
  in >> x >> y;
  ASSERT_EQ(draw.Points().size(), 1u);
  EXPECT_NEAR(draw.Points()[0].x, x, 1e-3);
  EXPECT_NEAR(draw.Points()[0].y, y, 1e-3);
}

}  // namespace
