// Drawing of the DM background, checked by pixels: group switches, the scale range with
// its bounds, the railway and cased styles, styles that draw nothing, the annotation
// symbol, and texts drawn as recorded or with their styles.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "basemaps/dm/Dm.h"
#include "draw/DmDraw.h"
#include "draw/MarkManager.h"
#include "platform/UiServices.h"
#include "tests/basemaps/DmFixtures.h"

namespace {

constexpr int kSize = 400;
constexpr int G21 = 1, G23 = 3, G81 = kDmGroupAnnotations;

// World metres 0-200 east and north on 400 x 400 pixels.
VcTransform MapTransform(double denominator = 2500) {
  VcTransform t;
  t.scaleX = t.scaleY = 2.0;
  t.offsetX = 0;
  t.offsetY = kSize;
  t.scaleDenominator = denominator;
  return t;
}
int Px(double x) { return static_cast<int>(x * 2); }
int Py(double y) { return kSize - static_cast<int>(y * 2); }

// A road at north 50, a railway at north 100, an 8199 point (east 50, north 150) and another
// annotation point (150, 150),
// annotation texts; unit 1 m, origin 0 (level 0 when header is false).
std::unique_ptr<DmData> Sheet(bool header = true) {
  const std::string body = std::string("out(") + (header ? "sheet_header(level=500) + " : "") +
                           "element(2, 2101, [(50, 10), (50, 190)]) + element(2, 2301, [(100, 10), (100, 190)]) +"
                           " element(5, 8199, [], xy=(150, 50)) + element(5, 8110, [], xy=(150, 150)) +"
                           " text_element(8113, '千代田千代田', (30, 20), size=25) +"
                           " text_element(8171, '山', (30, 120), size=30, angle=30))";
  auto file = std::make_unique<DmData>();
  EXPECT_EQ(file->LoadDmBytes(dmfixtures::Bytes(dmfixtures::Make(body)), "a.dm", 9, false, false, false),
            kResultSuccess);
  return file;
}

struct Painter {
  MarkManager marks;
  QImage Paint(const Dm& dm, const VcTransform& t = MapTransform(), int first = 1, int end = 6) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    DmDraw drawer(&marks);
    const RECT all{0, 0, kSize, kSize};
    DrawDmSteps(drawer, dm, dc, t, all, all, first, end);
    return image;
  }
};

bool IsWhite(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }
int Ink(const QImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += IsWhite(image.pixel(x, y)) ? 0 : 1;
  }
  return n;
}

Dm& Background(Dm& dm, const DmDispSetting& s, bool header = true) {
  dm.SetDispSetting(s);
  dm.AddFile(Sheet(header));
  return dm;
}

}  // namespace

TEST(DmDraw, GroupSwitchAndScaleRange) {
  platform::ScopedRecordingUi ui;
  DmDispSetting s;
  Dm dm;
  Background(dm, s);
  Painter painter;
  EXPECT_EQ(painter.Paint(dm).pixel(Px(100), Py(50)), qRgb(0x80, 0x80, 0x80));
  s.groupShown[G21] = 0;
  dm.SetDispSetting(s);
  EXPECT_TRUE(IsWhite(painter.Paint(dm).pixel(Px(100), Py(50))));
  s.groupShown[G21] = 1;
  s.scaleLimited = 1;
  s.smallestScale = 100000000;
  s.largestScale = 1;
  dm.SetDispSetting(s);
  EXPECT_FALSE(IsWhite(painter.Paint(dm, MapTransform(100000000)).pixel(Px(100), Py(50))));
  EXPECT_FALSE(IsWhite(painter.Paint(dm, MapTransform(1)).pixel(Px(100), Py(50))));
  EXPECT_TRUE(IsWhite(painter.Paint(dm, MapTransform(100000001)).pixel(Px(100), Py(50))));
  EXPECT_TRUE(IsWhite(painter.Paint(dm, MapTransform(0.5)).pixel(Px(100), Py(50))));
}

TEST(DmDraw, RailwayCasedAndUndrawnStyles) {
  platform::ScopedRecordingUi ui;
  DmDispSetting s;
  s.Row(G23, 0) = DmClassRow{1, 0x0000FF, 81};  // red railway, units 1
  Dm dm;
  Background(dm, s);
  Painter painter;
  QImage image = painter.Paint(dm, MapTransform(), 1, 2);
  // The centre row alternates white dashes and red; the rows beside it are red.
  int white = 0, red = 0;
  for (int x = Px(20); x < Px(180); ++x) {
    const QRgb c = image.pixel(x, Py(100));
    white += IsWhite(c) ? 1 : 0;
    red += c == qRgb(255, 0, 0) ? 1 : 0;
  }
  EXPECT_GT(white, 100);
  EXPECT_GT(red, 100);
  EXPECT_EQ(image.pixel(Px(100), Py(100) - 1), qRgb(255, 0, 0));
  // A cased style: the casing grey 0x404040 beside a red centre.
  s.Row(G23, 0) = DmClassRow{1, 0x0000FF, 62};
  dm.SetDispSetting(s);
  image = painter.Paint(dm, MapTransform(), 1, 2);
  EXPECT_EQ(image.pixel(Px(100), Py(100)), qRgb(255, 0, 0));
  EXPECT_GT(Ink(image, Px(99), Py(100) - 4, Px(101), Py(100) + 5), 6);
  // Style 90 and above draws nothing.
  s.Row(G23, 0) = DmClassRow{1, 0x0000FF, 95};
  dm.SetDispSetting(s);
  EXPECT_EQ(Ink(painter.Paint(dm, MapTransform(), 1, 2), 0, Py(100) - 6, kSize, Py(100) + 6), 0);
}

TEST(DmDraw, OnlyThe8199PointsOfAnnotationsShowASymbol) {
  platform::ScopedRecordingUi ui;
  DmDispSetting s;
  s.groupShown[G81] = 1;
  Dm dm;
  Background(dm, s);
  Painter painter;
  const QImage image = painter.Paint(dm, MapTransform(), 3, 4);
  EXPECT_GT(Ink(image, Px(50) - 10, Py(150) - 10, Px(50) + 10, Py(150) + 10), 0);
  EXPECT_EQ(Ink(image, Px(150) - 10, Py(150) - 10, Px(150) + 10, Py(150) + 10), 0);
  s.Row(G81, kDmAnnotationSymbolRow).show = 0;
  dm.SetDispSetting(s);
  EXPECT_EQ(Ink(painter.Paint(dm, MapTransform(), 3, 4), Px(50) - 10, Py(150) - 10, Px(50) + 10, Py(150) + 10), 0);
}

TEST(DmDraw, RecordedTextsNeedALevel) {
  platform::ScopedRecordingUi ui;
  auto ink = [](bool header, bool recorded) {
    DmDispSetting s;
    s.groupShown[G81] = 1;
    s.recordedText.fill(recorded ? 1 : 0);
    Dm dm;
    Background(dm, s, header);
    Painter painter;
    return Ink(painter.Paint(dm, MapTransform(), 5, 6), 0, Py(40), Px(100), Py(0));
  };
  // At level 500 a 2.5 mm text is 1.25 m on the ground, 2.5 pixels here: far less ink than
  // the 12-pixel style.
  EXPECT_LT(ink(true, true) * 3, ink(true, false));
  // Without a sheet header (level 0) the styles are used whatever the switch says.
  EXPECT_EQ(ink(false, true), ink(false, false));
  EXPECT_GT(ink(false, true), 0);
}

TEST(DmDraw, TextsTallerThanAnyOutputAreSkipped) {
  platform::ScopedRecordingUi ui;
  // 9999.9 mm at level 99999 is a million metres on the ground: two million pixels here.
  auto file = std::make_unique<DmData>();
  ASSERT_EQ(file->LoadDmBytes(dmfixtures::Bytes(dmfixtures::Make(
                                  "out(sheet_header(level=99999) + text_element(8113, '山', (50, 50), size=99999, angle=30) +"
                                  " text_element(8113, '川', (60, 60), size=99999))")),
                              "a.dm", 9, false, false, false),
            kResultSuccess);
  DmDispSetting s;
  s.groupShown[G81] = 1;
  Dm dm;
  dm.SetDispSetting(s);
  dm.AddFile(std::move(file));
  Painter painter;
  EXPECT_EQ(Ink(painter.Paint(dm, MapTransform(), 5, 6), 0, 0, kSize, kSize), 0);
}
