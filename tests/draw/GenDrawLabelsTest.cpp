// Labels and text objects of the user-layer drawer, probed in the pixels they paint.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "layers/joincsv/JoinedCsvFormat.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test fills a Scene with points, lines, polygons or text objects, paints it black on white
// and measures the box of painted pixels, mostly against device coordinates worked out by hand.
// Scene turns device positions into world ones and adds one attribute record per labelled object,
// so that object n and record n match. Paint gives the drawer its transform and client rectangle,
// and queries for anchors and frames rely on those of the last paint. For printing, the tests
// first store the screen's label positions and then paint with an output transform. The last tests
// compare the screen with a rasterised PDF and with text drawn directly by Qt.
constexpr int kSize = 200;
constexpr QRgb kWhitePixel = 0xFFFFFFFFu;

QImage Blank(int w = kSize, int h = kSize) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The box of every pixel that is not white; empty when there is none.
QRect Ink(const QImage& image, QRect within = {}) {
  // A null rectangle means the whole image.
  if (within.isNull()) within = image.rect();
  // The box starts inside out, each side beyond the opposite edge, so the first painted pixel sets
  // all four. If none is found, right stays below left and the result is a null rectangle.
  int left = within.right() + 1, top = within.bottom() + 1, right = within.left() - 1, bottom = within.top() - 1;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      if (image.pixel(x, y) == kWhitePixel) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The edges of an ink box in screen pixels, for an image of scale pixels per screen pixel.
struct Edges {
  double left, top, right, bottom;
};
Edges EdgesOf(const QRect& r, double scale) {
  // Right and bottom of a QRect are the last pixels inside it, so one is added to reach the outer
  // edge. Pixels 10..19 at scale 1 span 10 to 20.
  return {r.left() / scale, r.top() / scale, (r.right() + 1) / scale, (r.bottom() + 1) / scale};
}

// These are centres of pixel indexes, without the half pixel that true edges would add. The
// tolerances of the tests absorb it.
double CentreX(const QRect& r) { return (r.left() + r.right()) / 2.0; }
double CentreY(const QRect& r) { return (r.top() + r.bottom()) / 2.0; }

bool HasColour(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Only an exact match counts, so a blended edge pixel would not be found.
      if (image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

// A user layer whose world (x, y) is device pixel (x, kSize − y) at scale 1, so that the
// objects below are placed in device pixels; shapes off, labels on, black transparent text.
class Scene {
 public:
  explicit Scene(int kind) {
    layer.SetGeometryKind(kind);
    layer.Attributes().emplace_back();  // the header record
    drawer = std::make_unique<GenDraw>(&layer, &marks, nullptr);
    DrawSetting s = drawer->DisplaySettings();
    // Assigning only the label bit, instead of adding it, is what switches the shapes off.
    s.pointFlags = DrawSetting::kLabelBit;
    s.lineFlags = DrawSetting::kLabelBit;
    s.polygonFlags = DrawSetting::kLabelBit;
    s.textFlags = DrawSetting::kLabelBit;
    s.pointLabelSource = s.lineLabelSource = s.polygonLabelSource = 1;  // the title
    s.labelStyle.backMode = FontInfo::kBackTransparent;
    s.labelStyle.textColor = 0;
    drawer->SetDisplaySettings(s);
  }

  // The result is a world position. Since the transform turns y over again, a point given as (100,
  // 30) is painted at device (100, 30).
  static FPOINT At(double x, double y) { return {x, kSize - y}; }

  void Settings(const std::function<void(DrawSetting&)>& change) {
    // Changes are made on a copy and handed back whole, so settings a test does not touch keep
    // their values.
    DrawSetting s = drawer->DisplaySettings();
    change(s);
    drawer->SetDisplaySettings(s);
  }

  int AddRecord(const std::string& title, std::string keyword = {}) {
    GENATR a;
    a.fields[kAttrTitle] = title;
    a.fields[kAttrKeyword] = std::move(keyword);
    layer.Attributes().push_back(std::move(a));
    return static_cast<int>(layer.Attributes().size()) - 1;
  }
  int AddPoint(double x, double y, const std::string& title, int id = 1) {
    // The id is the user id that labels and joins show, not the record number. Titles are found
    // through the object's own number, so each added object must add exactly one record, in the
    // same order.
    GenPoint p;
    const FPOINT w = At(x, y);
    p.x = w.x;
    p.y = w.y;
    p.id = id;
    AddRecord(title);
    return layer.AppendPoint(p);
  }
  int AddLine(std::vector<FPOINT> points, const std::string& title) {
    GenLine line;
    for (const FPOINT& p : points) line.points.push_back(At(p.x, p.y));
    // The extent is taken from the world points, after the conversion, not from the device points
    // passed in.
    line.extent = Box(line.points);
    line.id = 1;
    AddRecord(title);
    return layer.AppendLine(std::move(line));
  }
  int AddRing(double x0, double y0, double x1, double y1) {
    GenLine line;
    // The first corner is repeated at the end to close the ring. No record is added, because in a
    // polygon layer the records belong to the polygons, and one here would shift their numbering.
    for (FPOINT c : std::vector<FPOINT>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) {
      line.points.push_back(At(c.x, c.y));
    }
    line.extent = Box(line.points);
    return layer.AppendLine(std::move(line));
  }
  int AddPolygon(std::vector<int> rings, const std::string& title) {
    GenPolygon p;
    p.lines.assign(rings.begin(), rings.end());
    p.id = 1;
    AddRecord(title);
    // The rings are line numbers already in the layer. The polygon is appended before its extent
    // and region are made, as both calls take its index.
    const int index = layer.AppendPolygon(std::move(p));
    layer.UpdatePolygonExtent(index);
    layer.MakeRegion(index);
    return index;
  }
  int AddText(double x, double y, const std::string& text, int angle, int horizontal, int vertical,
              int pixelHeight = -20, int vertical_writing = 0) {
    GenText t;
    const FPOINT w = At(x, y);
    t.x = w.x;
    t.y = w.y;
    t.faceName = "ＭＳ Ｐゴシック";
    t.pixelHeight = pixelHeight;
    t.weight = 400;
    // Angles are in tenths of a degree, counter-clockwise, so 900 is a quarter turn.
    t.angle = angle;
    t.horizontalPlacement = horizontal;
    t.verticalPlacement = vertical;
    t.vertical = vertical_writing;
    t.backgroundMode = FontInfo::kBackTransparent;
    AddRecord(text);
    return layer.AppendText(t);
  }

  static FRECT Box(const std::vector<FPOINT>& points) {
    // The first point seeds the box, so the list must not be empty.
    FRECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const FPOINT& p : points) {
      r.xmin = std::min(r.xmin, p.x);
      r.ymin = std::min(r.ymin, p.y);
      r.xmax = std::max(r.xmax, p.x);
      r.ymax = std::max(r.ymax, p.y);
    }
    return r;
  }

  // The screen transform, or the same map on a surface of dpi dots per inch.
  static VcTransform Transform(int outputMode = kOutputScreen, int dpi = 96) {
    // At 600 dpi the factor is 6.25 and offsetY 1250. Device (40, 170) on the screen is world y
    // 30, printed at 1250 − 187.5 = 1062.5, which is 170 × 6.25.
    const double f = dpi / 96.0;
    VcTransform t;
    t.scaleX = t.scaleY = f;
    t.offsetY = kSize * f;
    t.scaleDenominator = 25000;
    t.outputMode = outputMode;
    t.dpi = dpi;
    return t;
  }

  void Paint(QImage& image, const VcTransform& t, RECT update = {}) {
    // The image is not cleared, so several scenes can be painted over one another into the same
    // bitmap.
    platform::Dc dc(&image);
    const RECT client{0, 0, image.width(), image.height()};
    if (update.right == 0) update = client;
    PrepareDrawer(*drawer, &dc, t, client, update);
    drawer->Draw();
    // The drawer must not keep the surface, which ends with this call.
    drawer->SetSurface(nullptr);
  }
  QImage Painted() {
    QImage image = Blank();
    Paint(image, Transform());
    return image;
  }

  // The drawer points at the layer and the marks. Declared last, it is destroyed before them.
  Gen layer;
  MarkManager marks;
  std::unique_ptr<GenDraw> drawer;
};

TEST(GenDrawLabels, PointLabelsAtEachPlacementKeepTheirMarkClearance) {
  // The default mark clearance is 10 across and 8 down (code 0), at the point (100, 100).
  struct Case {
    int horizontal, vertical;
    const char* note;
  };
  const Case cases[] = {
      {0, 0, "right, below"}, {1, 0, "centred, below"}, {2, 0, "left, below"},
      {0, 1, "right, centred"}, {1, 1, "centred"}, {2, 1, "left, centred"},
      {0, 2, "right, above"}, {1, 2, "centred, above"}, {2, 2, "left, above"},
  };
  for (const Case& c : cases) {
    // A new scene for every placement, so no setting or pixel carries over.
    Scene scene(kKindPoint);
    scene.AddPoint(100, 100, "WWW");
    scene.Settings([&](DrawSetting& s) {
      s.labelStyle.horzPlace = c.horizontal;
      s.labelStyle.vertPlace = c.vertical;
    });
    const QRect ink = Ink(scene.Painted());
    ASSERT_FALSE(ink.isNull()) << c.note;
    // The text begins or ends 10 pixels from the point: about 111 on the right, with a pixel of
    // side bearing, and 89 on the left. Centred text ignores the clearance.
    switch (c.horizontal) {
      case 0: EXPECT_NEAR(ink.left(), 111, 1) << c.note; break;
      case 1: EXPECT_NEAR(CentreX(ink), 100, 1.5) << c.note; break;
      case 2: EXPECT_NEAR(ink.right(), 89, 1) << c.note; break;
    }
    switch (c.vertical) {
      // Capitals stand a few pixels below the top of their cell and end at the baseline.
      case 0: EXPECT_TRUE(ink.top() >= 108 && ink.top() <= 112) << c.note << " top " << ink.top(); break;
      // The cell is what is centred, and capitals do not fill it evenly, hence the wider tolerance
      // than across.
      case 1: EXPECT_NEAR(CentreY(ink), 100, 3) << c.note; break;
      case 2: EXPECT_TRUE(ink.bottom() >= 86 && ink.bottom() < 92) << c.note << " bottom " << ink.bottom(); break;
    }
  }
}

TEST(GenDrawLabels, LabelTextsComeFromTheirSource) {
  platform::ScopedRecordingUi ui;
  Scene scene(kKindPoint);
  // Object 1 has id 7, which the joined table below contains. Object 2 has id 0 and an empty
  // title, for the cases that must give no label.
  scene.AddPoint(50, 50, "東京;駅", 7);
  scene.layer.Attributes()[1].fields[kAttrKeyword] = "K1";
  scene.layer.Attributes()[1].fields[kAttrRegistrant] = "山田";
  scene.AddPoint(60, 60, "", 0);
  scene.layer.Attributes()[2].fields[kAttrKeyword] = "K2";
  const std::string csv = "ID,NAME,POP\r\n7,Tokyo,100\r\n";
  formats::joincsv::ReadReport report;
  ASSERT_EQ(formats::joincsv::Read({reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()},
                                   kJoinByUserId, scene.layer.JoinedCsv(), report),
            kResultSuccess);
  struct Case {
    int source, item, column;
    const char* formula;
    int object;
    std::optional<std::string> text;
    bool multiLine;
    const char* note;
  };
  const Case cases[] = {
      {1, 0, 0, "", 1, "7", false, "item 0: the user id"},
      {1, 0, 0, "", 2, std::nullopt, false, "item 0 on id 0: no label"},
      {1, 1, 0, "", 1, "東京;駅", true, "item 1: the title, broken at ';'"},
      {1, 2, 0, "", 1, "K1", true, "item 2: the keyword"},
      {1, 4, 0, "", 1, "山田", true, "item 4: the registrant"},
      {1, 1, 0, "", 2, std::nullopt, true, "an empty field: no label"},
      {0, 1, 0, "", 1, "7", false, "joined column 0 by id: the id, whatever the item"},
      {0, 0, 1, "", 1, "Tokyo", false, "joined column 1: the row's first field"},
      {0, 0, 2, "", 1, "100", false, "joined column 2"},
      {0, 0, 3, "", 1, std::nullopt, false, "a column the row lacks"},
      {0, 0, 1, "", 2, std::nullopt, false, "an object without a row"},
      {1, 10, 0, "[キーワード] & \"-\" & [UserID]", 1, "K1-7", true, "the attribute formula"},
      {0, 10, 0, "[NAME] & [POP]", 1, "Tokyo100", true, "the joined-table formula"},
      {0, 10, 0, "[NAME] & [POP]", 2, std::nullopt, true, "a formula on no row gives nothing"},
  };
  for (const Case& c : cases) {
    DrawSetting s = scene.drawer->DisplaySettings();
    s.labelDataSource = c.source;
    s.pointLabelSource = c.item;
    s.pointLabelColumn = c.column;
    // Both formulas are set in every round, one of them to nothing, so that none is left over from
    // the case before.
    s.SetAttributeExpression(c.source == 1 ? c.formula : "");
    s.SetTableExpression(c.source == 0 ? c.formula : "");
    scene.drawer->SetDisplaySettings(s);
    // Formulas are compiled by the painters once per draw.
    scene.Painted();
    bool multiLine = false;
    EXPECT_EQ(scene.drawer->LabelText(s, c.object, &multiLine), c.text) << c.note;
    // Whether a label may break is checked only where there is one.
    if (c.text) {
      EXPECT_EQ(multiLine, c.multiLine) << c.note;
    }
  }
  // A formula on an object without a row gives no label, but that is not an error to tell the user
  // about.
  EXPECT_TRUE(ui.shown().empty());

  // Keyword joins show the keyword as the key.
  Scene keyed(kKindPoint);
  keyed.AddPoint(50, 50, "x", 7);
  keyed.layer.Attributes()[1].fields[kAttrKeyword] = "K1";
  keyed.layer.SetJoinType(kJoinByKeyword);
  // Column 0 is the key itself, so this works without any table having been read.
  EXPECT_EQ(keyed.drawer->GetJoinedLabelText(1, 0), "K1");
}

TEST(GenDrawLabels, AFormulaThatDoesNotCompileIsToldOnceAndLabelsNothing) {
  platform::ScopedRecordingUi ui;
  Scene scene(kKindPoint);
  scene.AddPoint(100, 100, "A");
  scene.Settings([](DrawSetting& s) {
    s.pointLabelSource = DrawSetting::kExpressionSource;
    s.SetAttributeExpression("[名前] & \"x\"");
  });
  // The paint must go on after the failed formula and simply leave the label out.
  EXPECT_TRUE(Ink(scene.Painted()).isNull());
  EXPECT_TRUE(Ink(scene.Painted()).isNull());
  // The failure has to be remembered between paints, or every repaint would open another message.
  EXPECT_EQ(ui.shown().size(), 1u) << "one message for two paints";
}

TEST(GenDrawLabels, SemicolonsBreakAttributeLabelsButNotIds) {
  Scene scene(kKindPoint);
  scene.AddPoint(100, 100, "AB;CD");
  scene.Settings([](DrawSetting& s) { s.labelStyle.vertPlace = 1; });
  const QImage two = scene.Painted();
  const QRect ink = Ink(two);
  // Two lines one "0" high apart, centred together on the point.
  EXPECT_GT(ink.height(), 20);
  EXPECT_NEAR(CentreY(ink), 100, 4);
  int blankRows = 0;
  // Each row is measured by itself, and a row without ink adds 1. Only a gap between two lines can
  // give such rows inside the box.
  for (int y = ink.top(); y <= ink.bottom(); ++y) blankRows += Ink(two, QRect(0, y, kSize, 1)).isNull();
  EXPECT_GT(blankRows, 0) << "a gap between the two lines";
}

TEST(GenDrawLabels, LineLabelsSitAtTheMiddleOfEachVisiblePiece) {
  Scene scene(kKindLine);
  scene.AddLine({{20, 100}, {180, 100}}, "Road");
  QImage image = scene.Painted();
  // Right of and below the anchor (100, 100).
  QRect ink = Ink(image);
  ASSERT_FALSE(ink.isNull());
  // Unlike point labels, line labels keep no mark clearance: the text starts right at the anchor.
  EXPECT_NEAR(ink.left(), 101, 1);
  EXPECT_TRUE(ink.top() >= 100 && ink.top() <= 104) << ink.top();

  // A line that leaves the view and comes back is labelled on each piece.
  Scene twice(kKindLine);
  // The line leaves at x 200 and returns there, so both visible pieces run from 20 to 200.
  twice.AddLine({{20, 40}, {260, 40}, {260, 160}, {20, 160}}, "R");
  const QImage both = twice.Painted();
  EXPECT_FALSE(Ink(both, QRect(0, 30, kSize, 40)).isNull()) << "the upper piece";
  EXPECT_FALSE(Ink(both, QRect(0, 150, kSize, 40)).isNull()) << "the lower piece";
  std::vector<POINT> anchors;
  const GenLine& line = twice.layer.Line(1);
  // The anchors are device points and need the client rectangle of the paint above. Each is the
  // middle of its visible piece, (20 + 200) / 2 = 110, not the middle of the whole line.
  ASSERT_EQ(twice.drawer->GetLineLabelPoints(line.VertexCount(), line.points.data(), anchors), 2);
  EXPECT_EQ(anchors[0].x, 110);
  EXPECT_EQ(anchors[1].x, 110);
}

TEST(GenDrawLabels, PolygonLabelsSitAtTheLabelPointOfTheLargestRegion) {
  Scene scene(kKindPolygon);
  const int big = scene.AddRing(60, 40, 190, 170);
  const int small = scene.AddRing(10, 10, 40, 40);
  scene.AddPolygon({big, small}, "Area");
  std::vector<POINT> points;
  // Without a client rectangle there is nothing to clip the regions to, so the answer is no points
  // rather than wrong ones.
  ASSERT_EQ(scene.drawer->GetPolygonLabelPoints(1, points), 0) << "no client rectangle before a paint";
  const QImage image = scene.Painted();
  // Both regions get a point, but the paint labels only the first, as the last check shows.
  ASSERT_EQ(scene.drawer->GetPolygonLabelPoints(1, points), 2);
  EXPECT_TRUE(points[0].x > 60 && points[0].x < 190 && points[0].y > 30 && points[0].y < 160)
      << "the larger region first";
  const QRect ink = Ink(image);
  ASSERT_FALSE(ink.isNull());
  EXPECT_NEAR(CentreX(ink), points[0].x, 1.5);
  EXPECT_NEAR(CentreY(ink), points[0].y, 3);
  EXPECT_TRUE(Ink(image, QRect(0, 0, 55, 55)).isNull()) << "no label in the small region";
}

TEST(GenDrawLabels, SelectionColoursOfLabels) {
  const QRgb magenta = qRgb(255, 0, 255);
  Scene point(kKindPoint);
  point.AddPoint(100, 100, "P");
  point.layer.Point(1).state = kStateSelected;
  EXPECT_TRUE(HasColour(point.Painted(), magenta)) << "a selected point's label";

  for (int mode : {FontInfo::kBackTransparent, FontInfo::kBackOpaque}) {
    Scene scene(kKindPolygon);
    scene.AddPolygon({scene.AddRing(40, 40, 160, 160)}, "Q");
    scene.layer.Polygon(1).state = kStateSelected;
    scene.Settings([&](DrawSetting& s) {
      s.labelStyle.backMode = mode;
      // This COLORREF has red and green full, which is the yellow looked for below.
      s.labelStyle.backColor = 0x00FFFF;
    });
    const QImage image = scene.Painted();
    // On a transparent background the selected polygon's label keeps its black text, so magenta
    // must not appear.
    EXPECT_EQ(HasColour(image, magenta), mode == FontInfo::kBackOpaque)
        << "a selected polygon's label turns magenta only on an opaque background";
    EXPECT_EQ(HasColour(image, qRgb(255, 255, 0)), mode == FontInfo::kBackOpaque) << "the background";
  }
}

TEST(GenDrawLabels, WhileTheThumbIsDraggedLineAndPolygonLabelsStayAway) {
  Scene line(kKindLine);
  line.AddLine({{20, 100}, {180, 100}}, "Road");
  Scene polygon(kKindPolygon);
  polygon.AddPolygon({polygon.AddRing(40, 40, 160, 160)}, "Area");
  Scene point(kKindPoint);
  point.AddPoint(100, 100, "P");
  for (Scene* s : {&line, &polygon, &point}) s->drawer->SetScrollTracking(true);
  EXPECT_TRUE(Ink(line.Painted()).isNull());
  EXPECT_TRUE(Ink(polygon.Painted()).isNull());
  EXPECT_FALSE(Ink(point.Painted()).isNull()) << "point labels stay";
}

TEST(GenDrawLabels, PartialRepaintsPaintTheirShareOfALabelOutsideThem) {
  Scene scene(kKindPoint);
  // The point is at x 60, outside the strip, but the text starts near 70 and runs on past 100, so
  // its tail belongs to the strip.
  scene.AddPoint(60, 100, "WWWWWWWWWW");
  QImage whole = scene.Painted();
  // The repaint of a strip right of the point, as a bitmap of that strip.
  const RECT strip{100, 80, 200, 120};
  QImage part = Blank(100, 40);
  {
    platform::Dc dc(&part);
    // The bitmap is only as large as the strip, while the client rectangle stays the whole view.
    // The drawer has to shift its output so that device (100, 80) falls on pixel (0, 0).
    PrepareDrawer(*scene.drawer, &dc, Scene::Transform(), RECT{0, 0, kSize, kSize}, strip);
    scene.drawer->Draw();
    scene.drawer->SetSurface(nullptr);
  }
  ASSERT_FALSE(Ink(part).isNull());
  EXPECT_EQ(part, whole.copy(100, 80, 100, 40)) << "the strip matches the whole paint";
}

TEST(GenDrawLabels, RotatedAndVerticalTextObjects) {
  // Turned a quarter counter-clockwise and centred both ways: centred on the anchor, and
  // taller than wide.
  Scene turned(kKindText);
  turned.AddText(100, 100, "ABCDEFGH", 900, 1, 1);
  QRect ink = Ink(turned.Painted());
  ASSERT_FALSE(ink.isNull());
  EXPECT_NEAR(CentreX(ink), 100, 3);
  EXPECT_NEAR(CentreY(ink), 100, 3);
  EXPECT_GT(ink.height(), 2 * ink.width());

  // Unturned, each horizontal placement puts the text's box beside the anchor.
  for (int h : {0, 1, 2}) {
    Scene flat(kKindText);
    flat.AddText(100, 100, "ABCD", 0, h, 0);
    ink = Ink(flat.Painted());
    // Placement 0 starts the box at the anchor, 1 centres it there and 2 ends it there. The
    // expected centre is therefore half the ink's width to the right, at the anchor, or half to
    // the left.
    const double expected[] = {ink.width() / 2.0 + 100, 100, 100 - ink.width() / 2.0};
    EXPECT_NEAR(CentreX(ink), expected[h], 3) << "horizontal " << h;
    EXPECT_GE(ink.top(), 100) << "below the anchor";
  }

  // Vertical writing: a column below and right of the anchor, its characters upright.
  Scene column(kKindText);
  column.AddText(100, 40, "日本語", 0, 0, 0, -20, 1);
  ink = Ink(column.Painted());
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 99);
  EXPECT_GE(ink.top(), 39);
  EXPECT_GT(ink.height(), 2 * ink.width());
  Scene upright(kKindText);
  upright.AddText(100, 40, "日", 0, 0, 0, -20, 1);
  Scene flat(kKindText);
  flat.AddText(100, 40, "日", 0, 0, 0, -20, 0);
  const QRect standing = Ink(upright.Painted());
  const QRect lying = Ink(flat.Painted());
  // A character lying on its side would swap width and height. The check after this one makes sure
  // that the two differ for this character.
  EXPECT_EQ(standing.size(), lying.size()) << "the character stands as in a row";
  EXPECT_GT(standing.height(), standing.width());
}

TEST(GenDrawLabels, TextObjectFramesAndBounds) {
  Scene scene(kKindText);
  scene.AddText(100, 100, "ABCD", 900, 0, 2);
  scene.Painted();  // the frames use the last paint's transform
  QImage image = Blank();
  platform::Dc dc(&image);
  // Four corners and a fifth point that repeats the first, so the frame can be drawn as a closed
  // line.
  POINT frame[5];
  ASSERT_TRUE(scene.drawer->GetTextObjectFrame(dc, 1, 0, 0, 0, frame));
  // Turned a quarter: p0 the anchor (bottom left, vertical placement 2 keeps it), the box
  // runs up from it and its height lies to the left.
  EXPECT_EQ(frame[0].x, 100);
  EXPECT_EQ(frame[0].y, 100);
  EXPECT_LT(frame[1].x, 100);
  EXPECT_EQ(frame[1].y, 100);
  EXPECT_LT(frame[3].y, 100);
  EXPECT_EQ(frame[3].x, 100);
  EXPECT_EQ(frame[4].x, frame[0].x);
  POINT rotate[5];
  ASSERT_TRUE(scene.drawer->GetTextRotateFrame(dc, 1, 0, 0, 0, rotate));
  // With the text turned a quarter, corner 0 is the bottom right of the box, so moving outwards
  // raises both x and y.
  EXPECT_GT(rotate[0].x, frame[0].x);
  EXPECT_GT(rotate[0].y, frame[0].y) << "every corner moves away from the middle";
  FRECT box;
  ASSERT_TRUE(scene.drawer->GetTextObjectBounds(1, box));
  EXPECT_NEAR(box.xmax, 100, 0.5);
  // The bounds are in world units, where y grows upwards: the anchor's device y 100 becomes the
  // lower limit, kSize − 100.
  EXPECT_NEAR(box.ymin, kSize - 100, 0.5);
  EXPECT_LT(box.xmin, 90);
  scene.layer.Attributes()[1].fields[kAttrTitle].clear();
  EXPECT_FALSE(scene.drawer->GetTextObjectBounds(1, box)) << "an empty text has no frame";
  // On failure the box is given back without width, so an old value is not left in it.
  EXPECT_EQ(box.xmin, box.xmax);
}

TEST(GenDrawLabels, MapSizedTextsFollowTheScaleAndVanishBelowHalfAPixel) {
  // A text 5 m high near Tokyo; px per degree chosen so that 5 m is about 20 pixels.
  const double lat = 35.7;
  auto paint = [&](double pixelsPerDegree) {
    Scene scene(kKindText);
    GenText t;
    t.x = 139.7;
    t.y = lat;
    t.faceName = "ＭＳ Ｐゴシック";
    // The size on the ground is in centimetres: 500 for 5 m. It takes the place of a pixel height,
    // which is not set here.
    t.groundSize = 500;
    t.weight = 400;
    t.backgroundMode = FontInfo::kBackTransparent;
    scene.AddRecord("HHHH");
    scene.layer.AppendText(t);
    VcTransform v = Scene::Transform();
    v.scaleX = v.scaleY = pixelsPerDegree;
    // The offsets cancel the coordinates, so the anchor is at device (50, 150) for every scale and
    // the text stays in the image.
    v.offsetX = 50 - pixelsPerDegree * 139.7;
    v.offsetY = 150 + pixelsPerDegree * lat;
    QImage image = Blank();
    scene.Paint(image, v);
    return Ink(image);
  };
  const QRect normal = paint(360000);
  const QRect doubled = paint(720000);
  ASSERT_FALSE(normal.isNull());
  // Twice the scale gives twice the height, with two pixels allowed for rounding of the font size.
  EXPECT_NEAR(doubled.height(), 2 * normal.height(), 2);
  // At 1000 pixels per degree, 5 m is only about 0.05 pixels.
  EXPECT_TRUE(paint(1000).isNull()) << "5 m is far under half a pixel";
}

TEST(GenDrawLabels, MarginsFollowTheWidestAndTallestLabel) {
  Scene scene(kKindPoint);
  scene.AddPoint(100, 100, "WW;WWWWWW");
  scene.AddPoint(120, 100, "W");
  scene.Painted();
  QImage probe = Blank();
  platform::Dc dc(&probe);
  // The expected size is measured with the drawer's own label font, so the test does not depend on
  // the metrics of a particular face.
  dc.SelectFont(scene.drawer->DisplaySettings().labelStyle.font);
  const platform::TextSize widest = dc.GetTextExtent("WWWWWW");
  struct Case {
    int horizontal, vertical;
    RECT margin;
  };
  const int w = widest.cx;
  const int t = widest.cy;
  // A margin is how far labels reach from their anchor to the left, top, right and bottom. Right
  // and below needs only the last two, while centred labels split width and height in half.
  const Case cases[] = {
      {0, 0, {0, 0, w, t}}, {1, 1, {w / 2, t / 2, w / 2, t / 2}}, {2, 2, {w, t, 0, 0}},
  };
  for (const Case& c : cases) {
    DrawSetting s = scene.drawer->DisplaySettings();
    s.labelStyle.horzPlace = c.horizontal;
    s.labelStyle.vertPlace = c.vertical;
    EXPECT_EQ(scene.drawer->ComputeLabelMargin(s, false), c.margin) << c.horizontal << c.vertical;
  }
  // After the repaint of a strip away from the points the margins still count them: an
  // edit there must repaint the whole reach of their labels.
  QImage strip = Blank(50, 50);
  {
    platform::Dc stripDc(&strip);
    PrepareDrawer(*scene.drawer, &stripDc, Scene::Transform(), RECT{0, 0, kSize, kSize}, RECT{0, 0, 50, 50});
    scene.drawer->Draw();
    scene.drawer->SetSurface(nullptr);
  }
  // The scene still has its default placement, because the cases above changed only copies of the
  // settings.
  EXPECT_EQ(scene.drawer->GetLabelMargin(), (RECT{0, t / 2, w, t / 2})) << "right of the points, centred";
  DrawSetting off = scene.drawer->DisplaySettings();
  // Value 1 leaves the label bit out, so there are no labels to make room for.
  off.pointFlags = 1;
  EXPECT_EQ(scene.drawer->ComputeLabelMargin(off, false), (RECT{0, 0, 0, 0})) << "labels off";
  EXPECT_EQ(scene.drawer->ComputeLabelMargin(scene.drawer->DisplaySettings(), true), (RECT{0, 0, 0, 0}))
      << "nothing selected";
  // Of two lines equally long the first is returned.
  EXPECT_EQ(GenDraw::LongestLabelLine("ab;abc;xyz;a"), "abc");
  EXPECT_EQ(GenDraw::LongestLabelLine("a;b;c;d;e;f;g;h;i;j;kkkk"), "a") << "an eleventh line is not read";
}

TEST(GenDrawLabels, StoredPositionsFollowTheScreenAndForgetWhatLeftIt) {
  Scene scene(kKindPolygon);
  scene.AddPolygon({scene.AddRing(40, 40, 160, 160)}, "Area");
  // Only the positions are stored here, nothing is painted. Entry 0 has no object, so one polygon
  // gives a list of two.
  scene.drawer->PrepareLabelPositions(Scene::Transform(), RECT{0, 0, kSize, kSize});
  ASSERT_EQ(scene.drawer->PolygonLabelPoints().size(), 2u);
  EXPECT_NE(scene.drawer->PolygonLabelPoints()[1].y, GenDraw::kNoLabelPoint);
  // Panned so far that the polygon is off the screen: a print of a wider range shows no
  // label for it.
  VcTransform panned = Scene::Transform();
  // The polygon, at x 40..160, moves to −960..−840, wholly left of the view.
  panned.offsetX = -1000;
  scene.drawer->PrepareLabelPositions(panned, RECT{0, 0, kSize, kSize});
  EXPECT_EQ(scene.drawer->PolygonLabelPoints()[1].x, GenDraw::kNoLabelPoint);
  QImage page = Blank();
  // Under this transform the polygon would be in view again. The page stays empty because output
  // uses the stored position, and that is now "none".
  scene.Paint(page, Scene::Transform(kOutputPrint, 96));
  EXPECT_TRUE(Ink(page).isNull());

  FPOINT anchor;
  // The anchor is worked out for the transform given here and not taken from the stored positions,
  // which have none at this moment.
  ASSERT_TRUE(scene.drawer->GetAnchorPointInRect(Scene::Transform(), RECT{0, 0, kSize, kSize}, 1, anchor));
  EXPECT_TRUE(anchor.x > 40 && anchor.x < 160);
  scene.layer.Polygon(1).state = kStateDeleted;
  EXPECT_FALSE(scene.drawer->GetAnchorPointInRect(Scene::Transform(), RECT{0, 0, kSize, kSize}, 1, anchor));
}

TEST(GenDrawLabels, ImageOutputDrawsTheStoredPositionsAsTheScreenDid) {
  // Image output scales label fonts by dpi / 109 even at the screen's resolution, so the
  // texts are smaller; the corner or middle their placement pins stays where it was.
  Scene lines(kKindLine);
  // The line leaves the view at x 200, so its pieces have their middles at 110 above and 115
  // below.
  lines.AddLine({{20, 60}, {260, 60}, {260, 150}, {30, 150}}, "Road");
  const QImage screen = lines.Painted();
  // The positions are stored with the same transform as the screen paint, so both images show
  // labels at the same anchors.
  lines.drawer->PrepareLabelPositions(Scene::Transform(), RECT{0, 0, kSize, kSize});
  QImage image = Blank();
  lines.Paint(image, Scene::Transform(kOutputPrintPage, 96));
  for (const QRect piece : {QRect(0, 50, kSize, 40), QRect(0, 140, kSize, 40)}) {
    const QRect a = Ink(screen, piece);
    const QRect b = Ink(image, piece);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_NEAR(b.left(), a.left(), 1) << "a line label on each piece, right of its anchor";
    EXPECT_NEAR(b.top(), a.top(), 1);
  }

  Scene polygons(kKindPolygon);
  polygons.AddPolygon({polygons.AddRing(60, 80, 140, 130)}, "HOH");
  const QImage shown = polygons.Painted();
  polygons.drawer->PrepareLabelPositions(Scene::Transform(), RECT{0, 0, kSize, kSize});
  QImage output = Blank();
  polygons.Paint(output, Scene::Transform(kOutputPrintPage, 96));
  const Edges a = EdgesOf(Ink(shown), 1);
  const Edges b = EdgesOf(Ink(output), 1);
  // Smaller text changes all four edges, so for a centred label only the middles can be compared.
  EXPECT_NEAR((a.left + a.right) / 2, (b.left + b.right) / 2, 1) << "a polygon label centred on its point";
  EXPECT_NEAR((a.top + a.bottom) / 2, (b.top + b.bottom) / 2, 1);

  // Without stored positions printing shows no line label.
  Scene unprepared(kKindLine);
  unprepared.AddLine({{20, 60}, {180, 60}}, "Road");
  QImage page = Blank();
  // Output does not work out line anchors by itself, so a caller that prints must call
  // PrepareLabelPositions first.
  unprepared.Paint(page, Scene::Transform(kOutputPrint, 96));
  EXPECT_TRUE(Ink(page).isNull());
}

// The labels of a map on the screen and printed to PDF at 600 dpi, rasterised by pdftoppm:
// each label's reference point (the side or middle its placement fixes) lands on the same
// spot, within one screen pixel.
TEST(GenDrawLabels, PrintedLabelsLandWhereTheScreenShowsThem) {
  if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  constexpr int kDpi = 600;
  constexpr double kRatio = kDpi / 96.0;
  Scene points(kKindPoint);
  points.AddPoint(30, 30, "Point");
  Scene lines(kKindLine);
  lines.AddLine({{20, 120}, {180, 120}}, "Line");
  Scene polygons(kKindPolygon);
  polygons.AddPolygon({polygons.AddRing(110, 20, 190, 90)}, "Area");
  Scene texts(kKindText);
  texts.AddText(40, 170, "Text", 0, 0, 2);
  std::vector<Scene*> scenes = {&points, &lines, &polygons, &texts};
  // Where each label is, as boxes of the screen.
  const QRect regions[] = {QRect(0, 0, 100, 60), QRect(0, 100, 200, 40), QRect(100, 0, 100, 100),
                           QRect(0, 140, 200, 60)};

  QImage screen = Blank();
  for (Scene* s : scenes) s->Paint(screen, Scene::Transform());
  // This has to come before printing, which draws lines and polygons at the stored places.
  for (Scene* s : scenes) s->drawer->PrepareLabelPositions(Scene::Transform(), RECT{0, 0, kSize, kSize});

  testsupport::TempDir dir;
  const std::string pdf = (dir / "labels.pdf").string();
  {
    // The printer and its surface live in a scope of their own. The PDF is finished when they are
    // destroyed, before pdftoppm reads it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // With the full page in use the origin is the corner of the paper. Otherwise the page margin
    // would shift every label.
    printer.setFullPage(true);
    platform::Dc dc(&printer);
    ASSERT_TRUE(dc.IsValid());
    // 200 screen pixels × 6.25 are 1250 dots.
    const RECT page{0, 0, 1250, 1250};
    for (Scene* s : scenes) {
      PrepareDrawer(*s->drawer, &dc, Scene::Transform(kOutputPrint, kDpi), page, page);
      s->drawer->Draw();
      s->drawer->SetSurface(nullptr);
    }
  }
  // Rendered at the printer's own resolution, one pixel of the picture is one dot of the page, and
  // the crop keeps just the map's 1250 × 1250 dots.
  const auto rendered = testsupport::Run({"pdftoppm", "-r", std::to_string(kDpi), "-png", "-singlefile",
                                          "-x", "0", "-y", "0", "-W", "1250", "-H", "1250", pdf,
                                          (dir / "page").string()});
  ASSERT_EQ(rendered.exitCode, 0);
  const QImage printed((dir / "page.png").string().c_str());
  ASSERT_FALSE(printed.isNull());
  // Printed labels are smaller (fonts scale by dpi / 109), so the points compared are the
  // ones the placement pins: left and top for "right, below", the middle when centred, left
  // and bottom for text objects placed above.
  struct Pin {
    bool left, centreX;
    bool top, centreY, bottom;
  };
  // In the order point, line, polygon, text object. The default point label is to the right and
  // centred in height, which pins its left edge and its middle.
  const Pin pins[] = {{true, false, false, true, false},
                      {true, false, true, false, false},
                      {false, true, false, true, false},
                      {true, false, false, false, true}};
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const QRect onScreen = Ink(screen, regions[i]);
    const QRect r = regions[i];
    // The same box in dots: the region at x 100 with width 100 becomes x 625 with width 625.
    const QRect onPaper = Ink(printed, QRect(static_cast<int>(r.left() * kRatio), static_cast<int>(r.top() * kRatio),
                                            static_cast<int>(r.width() * kRatio), static_cast<int>(r.height() * kRatio)));
    ASSERT_FALSE(onScreen.isNull()) << i;
    ASSERT_FALSE(onPaper.isNull()) << i;
    // Edges, not pixel indexes: a pixel of the screen covers 6.25 dots of the paper, so its
    // right and bottom edges lie one whole cell beyond its index.
    const Edges a = EdgesOf(onScreen, 1.0);
    const Edges b = EdgesOf(onPaper, kRatio);
    const Pin& p = pins[i];
    if (p.left) {
      EXPECT_NEAR(b.left, a.left, 1.0) << "left " << i;
    }
    if (p.centreX) {
      EXPECT_NEAR((b.left + b.right) / 2, (a.left + a.right) / 2, 1.0) << "middle " << i;
    }
    if (p.top) {
      EXPECT_NEAR(b.top, a.top, 1.0) << "top " << i;
    }
    if (p.centreY) {
      EXPECT_NEAR((b.top + b.bottom) / 2, (a.top + a.bottom) / 2, 1.0) << "middle " << i;
    }
    if (p.bottom) {
      EXPECT_NEAR(b.bottom, a.bottom, 1.0) << "bottom " << i;
    }
  }
}

// Japanese labels are drawn with a Japanese face: the same as a render naming the face
// explicitly, and each character its own picture (no row of equal boxes).
TEST(GenDrawLabels, JapaneseLabelsUseAJapaneseFace) {
  const std::string text = "東京都庁舎";
  Scene scene(kKindPoint);
  scene.AddPoint(20, 100, text);
  scene.Settings([](DrawSetting& s) {
    s.labelStyle.vertPlace = 0;
    s.labelStyle.horzPlace = 0;
  });
  const QImage drawn = scene.Painted();

  QImage named = Blank();
  {
    QPainter painter(&named);
    QFont font("IPAPGothic");
    font.setPixelSize(13);
    // Without smoothing every pixel is either text or background, which allows the two images to
    // be compared exactly.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    // The label's top-left: the default clearance right of and below the point.
    painter.drawText(QPointF(30, 108 + metrics.ascent()), QString::fromStdString(text));
  }
  ASSERT_FALSE(Ink(drawn).isNull());
  // The whole images are compared, so face, size, position and colour must all agree.
  EXPECT_EQ(drawn, named);
  // Five different characters give five different pictures.
  std::vector<QImage> cells;
  const QRect ink = Ink(drawn);
  const int cell = 13;
  // Full-width characters are as wide as the font's pixel size, so character k fills the 13
  // columns from 30 + 13k.
  for (int k = 0; k < 5; ++k) cells.push_back(drawn.copy(30 + k * cell, ink.top(), cell, ink.height()));
  for (int a = 0; a < 5; ++a) {
    // A font without these characters would draw the same replacement box five times, and the
    // cells would be equal.
    for (int b = a + 1; b < 5; ++b) EXPECT_NE(cells[a], cells[b]) << a << " and " << b;
  }
}

}  // namespace
