// Large point layers drawn in bands on several threads: the composed map is the same, pixel
// for pixel, as the one drawer drawing the whole rectangle on the user-interface thread,
// for points with many marks under lines of many styles and polygons of many fills (which
// are drawn whole, under and over the points), some
// selected, some labelled and some reaching over many bands, over the whole client area and
// a part of it.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "app/document/CKivDoc.h"
#include "app/document/LayerBands.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "tests/app/RandomLayers.h"
#include "tests/app/StartedAppTest.h"

namespace {

using randomlayers::kXmax;
using randomlayers::kXmin;
using randomlayers::kYmax;
using randomlayers::kYmin;
using randomlayers::Number;
using randomlayers::PointText;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kObjects = 25000;
constexpr RECT kClient{0, 0, kWidth, kHeight};

VcTransform ViewTransform() {
  VcTransform t;
  t.scaleX = kWidth / (kXmax - kXmin);
  t.scaleY = kHeight / (kYmax - kYmin);
  t.offsetX = -kXmin * t.scaleX;
  t.offsetY = kYmax * t.scaleY;
  t.scaleDenominator = 1e6;
  return t;
}

std::string LineText(int n, std::mt19937& random) {
  std::uniform_real_distribution<double> x(kXmin, kXmax), y(kYmin, kYmax), step(-0.05, 0.05);
  std::uniform_int_distribution<int> vertices(2, 6);
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += std::to_string(i) + "\r\n";
    double px = x(random), py = y(random);
    const double reach = i % 97 == 0 ? 40.0 : 1.0;
    for (int k = vertices(random); k > 0; --k) {
      text += Number(px) + " " + Number(py) + "\r\n";
      px = std::clamp(px + step(random) * reach, kXmin, kXmax);
      py = std::clamp(py + step(random) * reach, kYmin, kYmax);
    }
    text += "END\r\n";
  }
  return text + "END\r\n";
}

class LayerBands : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
  }
  void TearDown() override {
    layerbands::SetBandCount(0);
    StartedAppTest::TearDown();
  }

  Gen* Open(const std::string& name, const std::string& text) {
    return randomlayers::OpenAsUserLayer(*app_->Document(), dir_.path() / name, text);
  }

  // The map of update composed afresh with the given number of bands onto an image of the
  // client area filled with red.
  QImage Paint(int bands, const RECT& update) {
    layerbands::SetBandCount(bands);
    CKivDoc& doc = *app_->Document();
    doc.SetLayerImageStale();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
      platform::Dc dc(&image);
      doc.Composition().DrawMap(dc, ViewTransform(), kClient, update);
    }
    return image;
  }

  static int DifferingPixels(const QImage& a, const QImage& b, QPoint& first) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
      }
    }
    return differing;
  }

  // The map with bands equals the one-thread map, and the bands were drawn when expected;
  // the layer shows in it (it differs from before, the map without it).
  void ExpectSamePixels(const RECT& update, const QImage& before, bool expectBands) {
    const QImage whole = Paint(1, update);
    const int draws = layerbands::DrawsInBands();
    const QImage banded = Paint(4, update);
    EXPECT_EQ(layerbands::DrawsInBands() > draws, expectBands);
    QPoint first(-1, -1);
    EXPECT_EQ(DifferingPixels(whole, banded, first), 0) << "first at " << first.x() << "," << first.y();
    EXPECT_GT(DifferingPixels(whole, before, first), 1000);
  }
};

struct Case {
  const char* name;
  bool banded;  // a layer of the map so far is drawn in bands
  std::function<std::string(std::mt19937&)> text;
  std::function<void(Gen&, std::mt19937&)> style;
};

void StyleLines(Gen& layer, std::mt19937& r) {
  std::uniform_int_distribution<int> style(0, 40);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  for (int i = 1; i <= layer.LineRecordCount(); ++i) {
    GenLine& line = layer.Line(i);
    line.lineStyle = style(r) + (i % 5 == 0 ? 1000 : 0);
    line.colour = colour(r);
    if (i % 11 == 0) line.state = kStateSelected;
  }
}

const Case kCases[] = {
    {"lines of many styles, some long and some selected", false,
     [](std::mt19937& r) { return LineText(kObjects, r); }, StyleLines},
    {"polygons of many fills and outlines, some large and some selected", false,
     [](std::mt19937& r) { return randomlayers::PolygonText(kObjects, r, 40.0); },
     [](Gen& layer, std::mt19937& r) {
       std::uniform_int_distribution<int> fill(0, 12);
       std::uniform_int_distribution<int> style(0, 20);
       std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
       for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
         GenPolygon& p = layer.Polygon(i);
         p.fillCode = fill(r);
         p.fillColour = colour(r);
         p.boundaryStyle = style(r);
         p.boundaryColour = colour(r);
         if (i % 17 == 0) p.state = kStateSelected;
       }
     }},
    {"points of many marks and colours, some selected", true,
     [](std::mt19937& r) { return PointText(kObjects, r); },
     [](Gen& layer, std::mt19937& r) {
       std::uniform_int_distribution<int> code(1, 120);
       std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
       for (int i = 1; i <= layer.PointRecordCount(); ++i) {
         GenPoint& p = layer.Point(i);
         p.symbol = code(r);
         p.colour = colour(r);
         if (i % 13 == 0) p.state = kStateSelected;
       }
     }},
    {"more lines over the points", true,
     [](std::mt19937& r) { return LineText(kObjects, r); }, StyleLines},
};

TEST_F(LayerBands, DrawTheSamePixelsAsOneThread) {
  // A part of the view, as a partial repaint composes it, besides the whole client area.
  const RECT part{130, 95, 130 + 611, 95 + 433};
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const QImage before = Paint(1, kClient);
    const QImage beforePart = Paint(1, part);
    std::mt19937 random(11);
    Gen* layer = Open("layer" + std::to_string(++n) + ".gen", c.text(random));
    ASSERT_NE(layer, nullptr);
    c.style(*layer, random);
    // Every fifth object is labelled with its title (the labels reach over band edges).
    auto& records = layer->Attributes();
    for (std::size_t i = 5; i < records.size(); i += 5) {
      records[i].fields[kAttrTitle] = "ラベル " + std::to_string(i) + (i % 3 == 0 ? ";二行目" : "");
    }
    ExpectSamePixels(kClient, before, c.banded);
    ExpectSamePixels(part, beforePart, c.banded);
  }
}

}  // namespace
