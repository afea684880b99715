// The drawing of elevation backgrounds: every device pixel of a grid drawn whole or in part
// shows the colour of the grid cell under it, the green frames follow the grid's rectangle
// (or its four sheet corners when warped), plane grids are warped only at 1:20000 and
// larger, and a query pass draws nothing.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <memory>
#include <utility>
#include <algorithm>

#include "common/VcCoord.h"
#include "draw/GsiDemDraw.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "raster/GsiDem.h"
#include "tests/support/TestSupport.h"

namespace {

// A 10 m grid of width x height cells over (west, south)-(east, north) whose values rise
// from west to east and from south to north, so that neighbouring cells differ in colour
// once enough classes are made.
std::string GridXml(int width, int height, double west, double south, double east, double north) {
  char corners[256];
  std::snprintf(corners, sizeof corners,
                "<lowerCorner>%.9f %.9f</lowerCorner><upperCorner>%.9f %.9f</upperCorner>", south, west, north, east);
  std::string xml = "<Dataset><DEM><type>10mメッシュ（標高）</type><coverage><boundedBy><Envelope>" +
                    std::string(corners) + "</Envelope></boundedBy><gridDomain><Grid><limits><GridEnvelope>" +
                    "<low>0 0</low><high>" + std::to_string(width - 1) + " " + std::to_string(height - 1) +
                    "</high></GridEnvelope></limits></Grid></gridDomain><rangeSet><DataBlock><tupleList>";
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) xml += "地表面," + std::to_string(c * 10 + (height - r) * 100) + ".0\n";
  }
  return xml + "</tupleList></DataBlock></rangeSet></coverage></DEM></Dataset>";
}

QRgb Rgb(std::uint32_t colorref) {
  return qRgb(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
              static_cast<int>((colorref >> 16) & 0xFF));
}

// The transform that shows the world point (x0, y0) at the top-left of the surface with
// pixels of unit world units.
VcTransform Transform(double x0, double y0, double unit, double denominator) {
  VcTransform t;
  t.scaleX = 1.0 / unit;
  t.scaleY = 1.0 / unit;
  t.offsetX = -x0 / unit;
  t.offsetY = y0 / unit;
  t.scaleDenominator = denominator;
  return t;
}

class GsiDemDrawing : public ::testing::Test {
 protected:
  // A background of kind demKind holding the grid of the XML text, classified and coloured.
  void Load(GsiDem& dem, const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(dir_ / name, bytes);
    ASSERT_EQ(dem.LoadFiles({(dir_ / name).string()}, false), 1);
  }
  // Every pixel centre of image that lies well inside a cell shows that cell's colour.
  void ExpectCellColours(const GsiDem& dem, const QImage& image, const VcTransform& t) {
    const GsiDemMesh& mesh = *dem.Meshes()[0];
    const FRECT e = mesh.Extent();
    const double cw = (e.xmax - e.xmin) / mesh.Width();
    const double ch = (e.ymax - e.ymin) / mesh.Height();
    int checked = 0;
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) {
        const double wx = (x + 0.5 - t.offsetX) / t.scaleX;
        const double wy = -(y + 0.5 - t.offsetY) / t.scaleY;
        if (wx <= e.xmin || wx >= e.xmax || wy <= e.ymin || wy >= e.ymax) continue;
        const double fc = (wx - e.xmin) / cw;
        const double fr = (e.ymax - wy) / ch;
        // Pixels near a cell edge may fall either way.
        if (std::fabs(fc - std::round(fc)) < 0.1 || std::fabs(fr - std::round(fr)) < 0.1) continue;
        const std::uint32_t cell = mesh.Image().GetPixelColor(static_cast<int>(fc), static_cast<int>(fr));
        ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, Rgb(cell) & 0xFFFFFF) << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 20);
  }

  testsupport::TempDir dir_;
  platform::ScopedRecordingUi ui_;
};

TEST_F(GsiDemDrawing, WholeAndPartialGridsShowTheirCells) {
  GsiDem dem(2);
  Load(dem, "grid.xml", GridXml(8, 6, 139.0, 35.0, 139.8, 35.6));
  ASSERT_TRUE(dem.IsColoured());
  struct Case {
    double x0, y0, unit;
    const char* note;
  } const cases[] = {
      {138.9, 35.7, 0.01, "whole grid inside the view"},
      {139.25, 35.45, 0.002, "only the middle cells visible"},
      {139.55, 35.2, 0.004, "the south-east corner in the view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    const VcTransform t = Transform(c.x0, c.y0, c.unit, 100000);
    EXPECT_TRUE(GsiDemDraw::Draw(dem, &dc, t, RECT{0, 0, 120, 100}));
    ExpectCellColours(dem, image, t);
  }
  // Outside the view: nothing drawn, nothing to print.
  QImage image(50, 50, QImage::Format_RGB32);
  platform::Dc dc(&image);
  EXPECT_FALSE(GsiDemDraw::Draw(dem, &dc, Transform(150.0, 40.0, 0.01, 100000), RECT{0, 0, 50, 50}));
  EXPECT_TRUE(GsiDemDraw::Draw(dem, nullptr, Transform(138.9, 35.7, 0.01, 100000), RECT{0, 0, 50, 50}));
  EXPECT_FALSE(GsiDemDraw::Draw(dem, nullptr, Transform(150.0, 40.0, 0.01, 100000), RECT{0, 0, 50, 50}));
}

TEST_F(GsiDemDrawing, FramesFollowTheGrid) {
  GsiDem dem(2);
  Load(dem, "grid.xml", GridXml(8, 6, 139.0, 35.0, 139.8, 35.6));
  ReliefSetting relief = dem.Relief();
  relief.quad = true;
  EXPECT_FALSE(dem.SetReliefSetting(relief)) << "frames need no recolouring";
  QImage image(120, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  GsiDemDraw::Draw(dem, &dc, Transform(138.9, 35.7, 0.01, 100000), RECT{0, 0, 120, 100});
  // The grid spans device x 10-90, y 10-70.
  const QRgb green = qRgb(0, 128, 0);
  EXPECT_EQ(image.pixel(50, 10), green);
  EXPECT_EQ(image.pixel(10, 40), green);
  EXPECT_NE(image.pixel(50, 40), green);
}

TEST_F(GsiDemDrawing, PlaneGridsAreWarpedAtLargeScales) {
  // A 5 m sheet of 400 x 300 cells in zone 9, every row the same rising values.
  std::string lem;
  for (int r = 1; r <= 300; ++r) {
    char head[16];
    std::snprintf(head, sizeof head, "09LD35%4d", r);
    lem += head;
    for (int c = 0; c < 400; ++c) {
      char value[8];
      std::snprintf(value, sizeof value, "%5d", 1000 + c * 10 + r);
      lem += value;
    }
    lem += "\r\n";
  }
  GsiDem dem(5);
  Load(dem, "09LD352.lem", lem);
  const GsiDemMesh& mesh = *dem.Meshes()[0];
  ReliefSetting relief = dem.Relief();
  relief.quad = true;
  dem.SetReliefSetting(relief);
  const FRECT e = mesh.Extent();
  // The whole sheet in 400 x 300 pixels, at 1:10000 (warped) and at 1:50000 (straight).
  const double unit = std::max((e.xmax - e.xmin) / 360, (e.ymax - e.ymin) / 260);
  const VcTransform near = Transform(e.xmin - 20 * unit, e.ymax + 20 * unit, unit, 10000);
  const VcTransform far = Transform(e.xmin - 20 * unit, e.ymax + 20 * unit, unit, 50000);
  QImage warped(400, 300, QImage::Format_RGB32);
  QImage straight(400, 300, QImage::Format_RGB32);
  for (auto [image, t] : {std::pair{&warped, &near}, std::pair{&straight, &far}}) {
    image->fill(Qt::white);
    platform::Dc dc(image);
    EXPECT_TRUE(GsiDemDraw::Draw(dem, &dc, *t, RECT{0, 0, 400, 300}));
  }
  // The frame of the warped sheet passes through its four corners; the straight one is the
  // bounding rectangle.
  VcCoord coord;
  coord.SetTransform(near);
  const QRgb green = qRgb(0, 128, 0);
  for (const FPOINT& corner : mesh.Corners()) {
    POINT p{};
    coord.WorldToDevice(corner, p);
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) found = found || warped.pixel(p.x + dx, p.y + dy) == green;
    }
    EXPECT_TRUE(found) << p.x << "," << p.y;
  }
  RECT box{};
  coord.WorldRectToDevice(e, box);
  EXPECT_EQ(straight.pixel(box.left, (box.top + box.bottom) / 2), green);
  EXPECT_EQ(straight.pixel((box.left + box.right) / 2, box.top), green);
  // Inside, both show the relief; the warped picture differs from the straight one.
  EXPECT_NE(warped.pixel(200, 150) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(straight.pixel(200, 150) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(warped, straight);
}

}  // namespace
