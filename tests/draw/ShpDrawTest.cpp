// The shapefile drawer: pixel probes of a polygon with a hole and an island, a multipart
// line, the brush codes that fill nothing or draw nothing, rings thinned away, and point
// crosses with labels from the table.
#include "draw/ShpDraw.h"

#include <gtest/gtest.h>

#include <QImage>

#include "draw/FillPatterns.h"
#include "layers/shp/Shp.h"
#include "platform/Dc.h"

namespace {

using platform::Colour;

constexpr int kSize = 200;
constexpr QRgb kWhitePixel = 0xFFFFFFFFu;

QRgb Rgb(Colour c) { return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); }

// World (x, y) is device pixel (x, kSize - y); the helpers take device pixels.
FPOINT At(double x, double y) { return {x, kSize - y}; }

ShpPart Ring(int id, double x0, double y0, double x1, double y1) {
  ShpPart part;
  part.id = id;
  part.points = {At(x0, y0), At(x1, y0), At(x1, y1), At(x0, y1), At(x0, y0)};
  part.ComputeExtent();
  return part;
}

struct Scene {
  Shp layer;
  FillPatterns patterns;
  std::unique_ptr<ShpDraw> drawer;

  void Make() {
    patterns.LoadFillPatterns();
    drawer = std::make_unique<ShpDraw>(&layer, &patterns);
  }
  QImage Paint(const DrawSetting& settings) {
    drawer->SetDisplaySettings(settings);
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    VcTransform t;
    t.scaleX = 1;
    t.scaleY = 1;
    t.offsetY = kSize;
    t.scaleDenominator = 25000;
    const RECT client{0, 0, kSize, kSize};
    PrepareDrawer(*drawer, &dc, t, client, client);
    drawer->Draw();
    drawer->SetSurface(nullptr);
    return image;
  }
};

// Outer 20..120, hole 50..90, island 60..80 inside the hole, as the reader orders them.
void MakeNestedPolygon(Shp& layer) {
  ShpContents& c = layer.Contents();
  c.shapeType = kShpPolygon;
  c.parts.push_back(Ring(1, 20, 20, 120, 120));
  c.parts.push_back(Ring(1, 50, 50, 90, 90));
  c.parts.push_back(Ring(1, 60, 60, 80, 80));
  ShpPolygon p;
  p.id = 1;
  p.rings = {1, 2, 3};
  p.regionRings = {2, 1};
  p.box = FRECT{20, 80, 120, 180};
  c.polygons.push_back(p);
  // A tiny ring that falls within one pixel: dropped.
  ShpPart tiny;
  tiny.id = 2;
  tiny.points = {At(150, 150), At(150.2, 150), At(150.2, 150.2), At(150, 150)};
  tiny.ComputeExtent();
  c.parts.push_back(tiny);
  ShpPolygon q;
  q.id = 2;
  q.rings = {4};
  q.box = tiny.box;
  c.polygons.push_back(q);
  layer.SetGeometryKind(3);
}

TEST(ShpDraw, PolygonWithHoleAndIsland) {
  Scene s;
  MakeNestedPolygon(s.layer);
  s.Make();
  DrawSetting settings = ShpDraw::DefaultSettings();
  EXPECT_EQ(settings.brush, 6);
  EXPECT_EQ(settings.borderColor, 0xA0A0A0u);
  settings.brush = 0;
  settings.fillColor = 0x0000FF;
  settings.borderStyle = 0;
  QImage image = s.Paint(settings);
  EXPECT_EQ(image.pixel(30, 30), Rgb(0x0000FF));  // outer ring
  EXPECT_EQ(image.pixel(55, 55), kWhitePixel);    // hole
  EXPECT_EQ(image.pixel(70, 70), Rgb(0x0000FF));  // island
  EXPECT_EQ(image.pixel(150, 30), kWhitePixel);   // outside
  EXPECT_EQ(image.pixel(150, 150), kWhitePixel);  // the ring thinned away

  // Brush 7: only the boundaries, in the boundary colour, around every ring.
  settings.brush = 7;
  settings.borderStyle = 1;
  settings.borderColor = 0x00FF00;
  image = s.Paint(settings);
  EXPECT_EQ(image.pixel(30, 30), kWhitePixel);
  EXPECT_EQ(image.pixel(20, 70), Rgb(0x00FF00));
  EXPECT_EQ(image.pixel(50, 70), Rgb(0x00FF00));
  EXPECT_EQ(image.pixel(60, 70), Rgb(0x00FF00));

  // Brush 12 draws neither fill nor boundary; a hidden layer draws nothing.
  settings.brush = 12;
  image = s.Paint(settings);
  EXPECT_EQ(image.pixel(20, 70), kWhitePixel);
  settings.brush = 0;
  settings.layerFlags = 0;
  image = s.Paint(settings);
  EXPECT_EQ(image.pixel(30, 30), kWhitePixel);

  // Outside the scale range nothing is drawn.
  settings.layerFlags = DrawSetting::kLayerShown;
  settings.shapeRangeOn = 1;
  settings.shapeRangeMin = 30000;
  image = s.Paint(settings);
  EXPECT_EQ(image.pixel(30, 30), kWhitePixel);
}

TEST(ShpDraw, MultipartLine) {
  Scene s;
  ShpContents& c = s.layer.Contents();
  c.shapeType = kShpPolyLine;
  for (auto [x0, x1] : {std::pair{10.0, 60.0}, std::pair{100.0, 150.0}}) {
    ShpPart part;
    part.id = 1;
    part.partCount = 1;
    part.points = {At(x0, 150), At(x1, 150)};
    part.ComputeExtent();
    c.parts.push_back(part);
  }
  s.layer.SetGeometryKind(2);
  s.Make();
  DrawSetting settings = ShpDraw::DefaultSettings();
  settings.lineColor = 0xFF0000;
  QImage image = s.Paint(settings);
  EXPECT_EQ(image.pixel(30, 150), Rgb(0xFF0000));
  EXPECT_EQ(image.pixel(120, 150), Rgb(0xFF0000));
  EXPECT_EQ(image.pixel(80, 150), kWhitePixel);  // between the parts
  // A deleted part is not drawn.
  c.parts[2].state = 8;
  image = s.Paint(settings);
  EXPECT_EQ(image.pixel(120, 150), kWhitePixel);
  // A cased line: the casing colour beside the line.
  c.parts[2].state = 0;
  settings.lineStyle = 63;
  image = s.Paint(settings);
  EXPECT_EQ(image.pixel(30, 150), Rgb(0xFF0000));
  bool casing = false;
  for (int y = 145; y <= 155; ++y) casing |= image.pixel(30, y) == Rgb(0x404040);
  EXPECT_TRUE(casing);
}

TEST(ShpDraw, PointCrossesAndLabels) {
  Scene s;
  s.layer.Contents().shapeType = kShpPoint;
  s.layer.Contents().points.push_back(ShpPoint{0, 1, 100, 100});
  s.layer.SetGeometryKind(1);
  Dbase& table = s.layer.Table();
  table.InitDefault();
  table.AppendBlankRecords(1);
  table.SetText(1, 0, "88");
  s.Make();
  DrawSetting settings = ShpDraw::DefaultSettings();
  settings.pointFlags = 9;
  settings.pointLabelColumn = -1;
  settings.labelStyle.textColor = 0x000000;
  QImage image = s.Paint(settings);
  EXPECT_EQ(image.pixel(100, 100), Rgb(0x000000));  // the cross
  EXPECT_EQ(image.pixel(99, 100), Rgb(0x000000));
  int dark = 0;
  for (int y = 80; y < 120; ++y) {
    for (int x = 70; x < 130; ++x) dark += image.pixel(x, y) != kWhitePixel;
  }
  EXPECT_LE(dark, 6);  // no label
  settings.pointLabelColumn = 0;
  settings.pointFlags = 8;
  image = s.Paint(settings);
  dark = 0;
  for (int y = 80; y < 120; ++y) {
    for (int x = 70; x < 130; ++x) dark += image.pixel(x, y) != kWhitePixel;
  }
  EXPECT_GT(dark, 10);  // the label "88", centred on the point
}

}  // namespace
