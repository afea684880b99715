// Whole maps of the user-layer drawer compared pixel by pixel with references that do not go
// through the drawer's shortcuts: point labels against every text laid out and painted by
// Qt on its own (identical pixels required), polygon maps against the image the drawer made
// before its culling and thinning shortcuts (tests/data/draw), where a pixel may differ only
// when the other image has the same colour within one pixel of it (an edge moved by one).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/FillPatterns.h"
#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Colour;
using testsupport::CountDifferentPixels;
using testsupport::CountUnexplainedPixels;

QRgb Rgb(Colour c) { return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); }

// --- Point labels --------------------------------------------------------------------------

constexpr int kLabelWidth = 640;
constexpr int kLabelHeight = 400;
constexpr int kMarkCode = 5;

// A label style and the texts of the points drawn with it.
struct LabelCase {
  const char* note;
  const char* face;
  int height;  // LogFont height: negative em pixels
  int weight;
  bool italic;
  bool underline;
  int backMode;
  Colour textColour;
  Colour backColour;
  int horzPlace;
  int vertPlace;
  std::function<std::string(int)> title;
};

std::string Numbered(const char* format, int i) {
  char text[64];
  std::snprintf(text, sizeof text, format, i);
  return text;
}

const LabelCase kLabelCases[] = {
    {"the default style over Japanese place names", "ＭＳ Ｐゴシック", -13, 400, false, false,
     FontInfo::kBackOpaque, 0x000000, 0xFFFFFF, 0, 1,
     [](int i) { return Numbered("地点%d", i); }},
    {"transparent, centred, Latin letters and katakana", "ＭＳ Ｐゴシック", -15, 400, false, false,
     FontInfo::kBackTransparent, 0x0000C0, 0xFFFFFF, 1, 1,
     [](int i) { return Numbered("Station ア-%d", i); }},
    {"bold above and left of the mark on a coloured background", "ＭＳ Ｐゴシック", -20, 700, false,
     false, FontInfo::kBackOpaque, 0x004000, 0xC0FFFF, 2, 2,
     [](int i) { return Numbered("第%d号(ｶﾅ)", i); }},
    {"fixed pitch below the mark", "ＭＳ ゴシック", -11, 400, false, false, FontInfo::kBackOpaque,
     0x800000, 0xE0E0E0, 0, 0, [](int i) { return Numbered("No.%04d　東京", i); }},
    {"texts that shaping may change, lines broken at ';', empty titles", "ＭＳ Ｐゴシック", -14, 400,
     false, false, FontInfo::kBackOpaque, 0x000000, 0xFFFFFF, 0, 1,
     [](int i) {
       switch (i % 6) {
         case 0: return std::string("Café ö");
         case 1: return Numbered("が ぱ%d", i);  // precomposed voiced kana
         case 2: return Numbered("上段;下段%d;三段", i);
         case 3: return std::string();
         case 4: return Numbered("𠮷野家%d", i);  // beyond the basic plane
         default: return Numbered("AVA Wa To %d", i);
       }
     }},
    {"italic", "ＭＳ Ｐゴシック", -16, 400, true, false, FontInfo::kBackTransparent,
     0x000080, 0xFFFFFF, 0, 1, [](int i) { return Numbered("斜体%d", i); }},
    {"underlined", "ＭＳ Ｐゴシック", -16, 400, false, true, FontInfo::kBackOpaque,
     0x000080, 0xFFFFFF, 0, 1, [](int i) { return Numbered("下線%d", i); }},
    {"large", "ＭＳ Ｐゴシック", -44, 400, false, false, FontInfo::kBackOpaque,
     0x000000, 0xFFFFFF, 1, 2, [](int i) { return Numbered("大%d", i % 100); }},
    {"a face that is not installed", "No Such Face", -12, 400, false, false, FontInfo::kBackOpaque,
     0x000000, 0xFFFFFF, 0, 1, [](int i) { return Numbered("代替%d", i); }},
};

class LabelScene {
 public:
  LabelScene(const LabelCase& c, int count) {
    layer.SetGeometryKind(kKindPoint);
    layer.Attributes().emplace_back();  // the header record
    drawer = std::make_unique<GenDraw>(&layer, &marks, nullptr);
    std::mt19937 random(11);
    // Some points lie off the image: their labels are not drawn; those near the edges are
    // drawn in part.
    std::uniform_real_distribution<double> x(-30.0, kLabelWidth + 30.0);
    std::uniform_real_distribution<double> y(-30.0, kLabelHeight + 30.0);
    for (int i = 1; i <= count; ++i) {
      GenPoint p;
      p.x = x(random);
      p.y = y(random);
      p.id = i;
      p.colour = 0x0000FF;
      p.symbol = kMarkCode;
      p.state = i % 17 == 0 ? kStateSelected : kStateNormal;
      layer.AppendPoint(p);
      GENATR a;
      a.fields[kAttrTitle] = c.title(i);
      layer.Attributes().push_back(std::move(a));
    }
    DrawSetting s = drawer->DisplaySettings();
    s.pointFlags = DrawSetting::kShapeBit | DrawSetting::kLabelBit;
    s.pointLabelSource = 1;  // the title
    FontInfo& style = s.labelStyle;
    style.font = platform::LogFont{};
    style.font.height = c.height;
    style.font.weight = c.weight;
    style.font.italic = c.italic ? 1 : 0;
    style.font.underline = c.underline ? 1 : 0;
    style.font.charSet = 128;
    style.font.faceName = c.face;
    style.textColor = c.textColour;
    style.backColor = c.backColour;
    style.backMode = c.backMode;
    style.horzPlace = c.horzPlace;
    style.vertPlace = c.vertPlace;
    drawer->SetDisplaySettings(s);
  }

  void SetLabels(bool on) {
    DrawSetting s = drawer->DisplaySettings();
    s.pointFlags = on ? (s.pointFlags | DrawSetting::kLabelBit) : (s.pointFlags & ~DrawSetting::kLabelBit);
    drawer->SetDisplaySettings(s);
  }

  static VcTransform Transform() {
    VcTransform t;
    t.scaleX = t.scaleY = 1.0;
    t.offsetY = kLabelHeight;
    t.scaleDenominator = 25000;
    return t;
  }

  QImage Paint() {
    QImage image(kLabelWidth, kLabelHeight, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 240));
    platform::Dc dc(&image);
    const RECT client{0, 0, kLabelWidth, kLabelHeight};
    PrepareDrawer(*drawer, &dc, Transform(), client, client);
    drawer->Draw();
    drawer->SetSurface(nullptr);
    return image;
  }

  // The labelled map made without the drawer's text output: the marks of the unlabelled map,
  // then every label as a line of text that Qt lays out and paints by itself, at the place
  // the labels of points take (beside the mark by its label clearance, centred on the point
  // by half the height of "0"), one line below the other for ';'.
  QImage Reference(const LabelCase& c) {
    SetLabels(false);
    QImage image = Paint();
    SetLabels(true);
    const FontInfo& style = drawer->DisplaySettings().labelStyle;
    const QFont font = platform::QtFontOf(style.font);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    const QFontMetricsF fm(font, &image);
    const int cell = static_cast<int>(std::ceil(fm.ascent() + fm.descent()));
    const int h0 = cell / 2;
    for (bool selectedPass : {false, true}) {
      for (int i = 1; i <= layer.PointRecordCount(); ++i) {
        const GenPoint& p = layer.Point(i);
        if ((p.state == kStateSelected) != selectedPass) continue;
        // Points are culled by the view's extent (edges included) before rounding.
        if (p.x < 0 || p.y < 0 || p.x > kLabelWidth || p.y > kLabelHeight) continue;
        const int px = static_cast<int>(std::lround(p.x));
        const int py = static_cast<int>(std::lround(kLabelHeight - p.y));
        const QString text = QString::fromStdString(layer.Attributes()[static_cast<std::size_t>(i)].fields[kAttrTitle]);
        if (text.isEmpty()) continue;
        int ox = 0;
        int oy = 0;
        marks.GetLabelOffset(kMarkCode, &ox, &oy);
        int x = px + (c.horzPlace == 0 ? ox : c.horzPlace == 2 ? -ox : 0);
        int y = py + (c.vertPlace == 0 ? oy : c.vertPlace == 1 ? -h0 : -oy);
        const QStringList lines = text.split(';');
        if (c.vertPlace == 1) y -= (static_cast<int>(lines.size()) - 1) * cell / 2;
        if (c.vertPlace == 2) y -= (static_cast<int>(lines.size()) - 1) * cell;
        const Colour colour = p.state == kStateSelected ? 0xFF00FF : c.textColour;
        for (const QString& line : lines) {
          const qreal width = fm.horizontalAdvance(line);
          const qreal dx = c.horzPlace == 1 ? -width / 2 : c.horzPlace == 2 ? -width : 0;
          const qreal baseline = c.vertPlace == 2 ? -fm.descent() : fm.ascent();
          painter.save();
          painter.translate(x, y);
          if (c.backMode == FontInfo::kBackOpaque) {
            painter.fillRect(QRectF(dx, baseline - fm.ascent(), width, fm.ascent() + fm.descent()),
                             QColor(Rgb(c.backColour)));
          }
          painter.setPen(QColor(Rgb(colour)));
          painter.drawText(QPointF(dx, baseline), line);
          painter.restore();
          y += cell;
        }
      }
    }
    return image;
  }

  Gen layer;
  MarkManager marks;
  std::unique_ptr<GenDraw> drawer;
};

TEST(GenDrawSamePixels, PointLabelsMatchTextsLaidOutOneByOne) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(c.note);
    LabelScene scene(c, 600);
    const QImage reference = scene.Reference(c);
    const QImage drawn = scene.Paint();
    // Something was written: the labels differ from the bare marks.
    scene.SetLabels(false);
    EXPECT_GT(CountDifferentPixels(drawn, scene.Paint(), nullptr), 1000);
    scene.SetLabels(true);
    std::string where;
    EXPECT_EQ(CountDifferentPixels(drawn, reference, &where), 0) << where;
  }
}

// The same map drawn twice by one drawer, and by a second drawer after the first drew other
// texts in other styles: what a drawer keeps between paints changes no pixel.
TEST(GenDrawSamePixels, PointLabelsRepeatAcrossPaintsAndDrawers) {
  LabelScene first(kLabelCases[0], 400);
  const QImage once = first.Paint();
  LabelScene other(kLabelCases[2], 400);
  other.Paint();
  LabelScene third(kLabelCases[4], 400);
  third.Paint();
  std::string where;
  EXPECT_EQ(CountDifferentPixels(first.Paint(), once, &where), 0) << where;
  LabelScene again(kLabelCases[0], 400);
  EXPECT_EQ(CountDifferentPixels(again.Paint(), once, &where), 0) << where;
}

// --- Polygons ------------------------------------------------------------------------------

constexpr int kPolygonWidth = 480;
constexpr int kPolygonHeight = 320;
// World units per device pixel of the polygon map: objects are made in pixels and scaled.
constexpr double kPixel = 0.001;
constexpr double kPi = 3.14159265358979;

// A map of many polygons: hexagons from a fraction of a pixel to twenty pixels across,
// dense circles whose vertices lie closer than a pixel, polygons with holes, polygons across
// the image edge and off it, selected ones, hatched and patterned fills, dashed, wide and
// missing outlines; some share one style, some do not.
class PolygonScene {
 public:
  PolygonScene() {
    layer.SetGeometryKind(kKindPolygon);
    patterns.LoadFillPatterns();
    drawer = std::make_unique<GenDraw>(&layer, &marks, &patterns);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(-20.0, kPolygonWidth + 20.0);
    std::uniform_real_distribution<double> y(-20.0, kPolygonHeight + 20.0);
    std::uniform_real_distribution<double> radius(0.2, 10.0);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < 3000; ++i) {
      const double cx = x(random);
      const double cy = y(random);
      const double r = radius(random);
      const int kind = pick(random);
      // Most share the bench's style; the rest vary the fill and the outline.
      int fill = 0;
      Colour fillColour = 0x80C0FF;
      int boundary = 1;
      Colour boundaryColour = 0x000000;
      if (kind >= 70 && kind < 78) {
        fill = 1 + kind % 6;  // hatches
        fillColour = 0x008000;
      } else if (kind >= 78 && kind < 82) {
        fill = 9 + kind % 3;  // patterns
        fillColour = 0x800000;
      } else if (kind >= 82 && kind < 88) {
        fillColour = 0x40A040;
        boundary = 7 + kind % 4;  // dotted and dashed
      } else if (kind >= 88 && kind < 92) {
        boundary = 2 + kind % 3;  // wide
        boundaryColour = 0x0000A0;
      } else if (kind >= 92 && kind < 96) {
        boundary = 0;  // fill only
      } else if (kind >= 96) {
        fill = 7;  // no fill, outline only
      }
      std::vector<int> rings{AddCircle(cx, cy, r, kind % 5 == 0 ? 40 : 6, i * 0.37)};
      if (kind == 3 && r > 4) rings.push_back(AddCircle(cx, cy, r / 2, 6, 0.0));  // a hole
      AddPolygon(rings, fill, fillColour, boundary, boundaryColour, i % 29 == 0 ? kStateSelected : kStateNormal);
    }
    // Large ones with many vertices closer than a pixel, one with two regions and a hole.
    AddPolygon({AddCircle(240, 160, 90, 2000, 0.0)}, 0, 0xFFE0C0, 1, 0x404040, kStateNormal);
    AddPolygon({AddCircle(60, 60, 50, 700, 0.1), AddCircle(60, 60, 20, 300, 0.2), AddCircle(400, 250, 30, 500, 0.0)},
               0, 0xC0C0FF, 3, 0x004080, kStateNormal);
    // Across the left and bottom edges, and wholly off the image.
    AddPolygon({AddCircle(-10, 300, 40, 90, 0.0)}, 0, 0xA0FFA0, 1, 0x000000, kStateNormal);
    AddPolygon({AddCircle(-300, -300, 40, 90, 0.0)}, 0, 0x0000FF, 1, 0x000000, kStateNormal);
  }

  int AddCircle(double cx, double cy, double r, int vertices, double turn) {
    GenLine ring;
    for (int k = 0; k < vertices; ++k) {
      const double a = turn + k * 2 * kPi / vertices;
      ring.points.push_back({(cx + r * std::cos(a)) * kPixel, (kPolygonHeight - (cy + r * std::sin(a))) * kPixel});
    }
    ring.points.push_back(ring.points.front());
    FRECT box{ring.points[0].x, ring.points[0].y, ring.points[0].x, ring.points[0].y};
    for (const FPOINT& p : ring.points) {
      box.xmin = std::min(box.xmin, p.x);
      box.ymin = std::min(box.ymin, p.y);
      box.xmax = std::max(box.xmax, p.x);
      box.ymax = std::max(box.ymax, p.y);
    }
    ring.extent = box;
    return layer.AppendLine(std::move(ring));
  }

  void AddPolygon(const std::vector<int>& rings, int fill, Colour fillColour, int boundary, Colour boundaryColour,
                  int state) {
    GenPolygon p;
    p.lines.assign(rings.begin(), rings.end());
    p.fillCode = fill;
    p.fillColour = fillColour;
    p.boundaryStyle = boundary;
    p.boundaryColour = boundaryColour;
    p.state = state;
    const int index = layer.AppendPolygon(std::move(p));
    layer.UpdatePolygonExtent(index);
    layer.MakeRegion(index);
  }

  QImage Paint() {
    const RECT client{0, 0, kPolygonWidth, kPolygonHeight};
    QImage image(kPolygonWidth, kPolygonHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    VcTransform t;
    t.scaleX = t.scaleY = 1.0 / kPixel;
    t.offsetY = kPolygonHeight;
    t.scaleDenominator = 1e6;
    platform::Dc dc(&image);
    PrepareDrawer(*drawer, &dc, t, client, client);
    drawer->Draw();
    drawer->SetSurface(nullptr);
    return image;
  }

  Gen layer;
  MarkManager marks;
  FillPatterns patterns;
  std::unique_ptr<GenDraw> drawer;
};

std::string ReferencePath() {
  return std::string(VANDRELOK_SOURCE_DIR) + "/tests/data/draw/polygon-map.png";
}

TEST(GenDrawSamePixels, PolygonMapStaysWithinAPixelOfTheReference) {
  PolygonScene scene;
  const QImage drawn = scene.Paint();
  // VANDRELOK_WRITE_REFERENCE=1 writes the reference from the drawer of this build instead
  // (after a change that is meant to change the picture).
  if (std::getenv("VANDRELOK_WRITE_REFERENCE") != nullptr) {
    ASSERT_TRUE(drawn.save(QString::fromStdString(ReferencePath()), "PNG"));
    GTEST_SKIP() << "reference written";
  }
  QImage reference(QString::fromStdString(ReferencePath()));
  ASSERT_FALSE(reference.isNull());
  reference = reference.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), drawn.size());
  std::string where;
  EXPECT_EQ(CountUnexplainedPixels(drawn, reference, &where), 0) << "drawn, not in the reference:" << where;
  where.clear();
  EXPECT_EQ(CountUnexplainedPixels(reference, drawn, &where), 0) << "in the reference, not drawn:" << where;
  // Moved edges stay rare: a map shifted or thinned away would differ everywhere.
  EXPECT_LT(CountDifferentPixels(drawn, reference, nullptr), drawn.width() * drawn.height() / 50);
}

}  // namespace
