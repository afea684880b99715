// The property dialogs of shapefile backgrounds and map images.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <string>

#include "common/DataKinds.h"
#include "common/Dms.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CCoordDlg.h"
#include "layers/shp/Shp.h"
#include "layers/ui/CImgPropDlg.h"
#include "layers/ui/CShpPropDlg.h"
#include "platform/UiServices.h"
#include "raster/ImgNrm.h"

namespace {

// The coordinate kind that goes with an extent converted by LonLatRectToMercator.
constexpr int kWebMercator = 3;

// Finds an edit by its numeric control id, which the dialogs use as the Qt object name. A missing
// control is recorded as a failure and answers an empty string, so the test goes on instead of
// dereferencing null.
QString Text(QWidget& dialog, int id) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
  EXPECT_NE(edit, nullptr) << id;
  return edit != nullptr ? edit->text() : QString();
}

// Takes the longitude first, then the latitude, both in degrees.
std::string Dms(double x, double y, int decimals) { return FormatLatLonDmsXY(x, y, decimals); }

// Twelve squares whose boundaries are 30 boundary lines, as the reader keeps them.
void MakePolygons(Shp& layer) {
  ShpContents& c = layer.Contents();
  c.shapeType = kShpPolygonZ;
  for (int i = 0; i < 12; ++i) {
    ShpPolygon p;
    p.id = i + 1;
    c.polygons.push_back(p);
  }
  // 30 parts against 12 polygons: the two counts differ so that a dialog counting boundary parts
  // as lines would show 30 instead of 0.
  for (int i = 0; i < 30; ++i) c.parts.push_back(ShpPart{});
  layer.SetGeometryKind(3);
}

TEST(CShpPropDlg, ShowsTheShapeTypeAndOnlyPolygonsForAnAreaLayer) {
  const FRECT degrees{139.5, 35.25, 140.75, 36.5};
  FRECT mercator{};
  LonLatRectToMercator(degrees, mercator);
  for (bool inMercator : {false, true}) {
    Shp layer;
    MakePolygons(layer);
    layer.SetPathName("/data/区域.shp");
    layer.SetExtent(inMercator ? mercator : degrees);
    // The numbers of an extent do not tell their own unit, so the kind has to be set together with
    // the Mercator rectangle.
    if (inMercator) layer.SetCoordinateKind(kWebMercator);
    CShpPropDlg dialog(nullptr, layer);
    EXPECT_EQ(dialog.objectName(), "363");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("シェープファイルのプロパティ"));
    EXPECT_EQ(Text(dialog, 1121), QStringLiteral("/data/区域.shp"));
    // Shown in degrees whatever the display.
    EXPECT_EQ(Text(dialog, 1122).toStdString(), Dms(140.75, 36.5, 3)) << inMercator;
    // 1122 shows the maximum corner and 1123 the minimum one. Comparing texts of 3 decimals hides
    // the tiny error of the way through Mercator and back.
    EXPECT_EQ(Text(dialog, 1123).toStdString(), Dms(139.5, 35.25, 3)) << inMercator;
    EXPECT_EQ(Text(dialog, 1124), "0");
    EXPECT_EQ(Text(dialog, 1125), "0") << "boundary lines are not counted as lines";
    EXPECT_EQ(Text(dialog, 1126), "12");
    // The name is followed by the shape type number, which is 15 for PolygonZ in the shapefile
    // format.
    EXPECT_EQ(Text(dialog, 1127), "PolygonZ [15]");
    EXPECT_NE(dialog.findChild<QPushButton*>("1"), nullptr);
  }
}

// A normalised image of 20 x 10 pixels over 140-140.2 E, 35-35.1 N.
struct Image {
  Image() {
    image.SetDataKind(kDataKindNormalisedImages);
    image.SetPathName("/maps/sheet.png");
    EXPECT_TRUE(image.Bitmap().Create(20, 10, 24));
    image.SetResolution("96dpi");
    // Clockwise from the lower-left corner.
    image.SetCorners({{{140, 35}, {140, 35.1}, {140.2, 35.1}, {140.2, 35}}});
    // Comes last because the scale needs both the bitmap size and the corners: 20 pixels over 0.2
    // degrees make 100 pixels per degree in x.
    image.ComputePixelScale();
  }
  ImgNrm image;
};

TEST(CImgPropDlg, ShowsTheImageAndItsCorners) {
  Image n;
  CImgPropDlg dialog(nullptr, n.image);
  EXPECT_EQ(dialog.objectName(), "362");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("地図画像（正規化処理済）のプロパティ"));
  EXPECT_EQ(Text(dialog, 1121), "/maps/sheet.png");
  EXPECT_EQ(Text(dialog, 1122), "20 x 10");
  EXPECT_EQ(Text(dialog, 1123), "24");
  EXPECT_EQ(Text(dialog, 1124), "96dpi");
  // The control ids do not follow the order of the image's corners: 1125 is bottom left, 1126 top
  // left, 1127 top right and 1128 bottom right.
  const struct {
    int id;
    FPOINT at;
  } corners[] = {{1126, {140, 35.1}}, {1127, {140.2, 35.1}}, {1125, {140, 35}}, {1128, {140.2, 35}}};
  for (const auto& c : corners) {
    EXPECT_EQ(Text(dialog, c.id).toStdString(), FormatLatLonDms(c.at, 2)) << c.id;
  }
  // Only the top-left and bottom-right corners are chosen for a normalised image.
  const struct {
    const char* id;
    bool enabled;
  } buttons[] = {{"1071", true}, {"1072", false}, {"1073", false}, {"1074", true}};
  for (const auto& b : buttons) {
    EXPECT_EQ(dialog.findChild<QPushButton*>(b.id)->isEnabled(), b.enabled) << b.id;
  }

  // An image without a bitmap shows zeros.
  ImgNrm empty;
  empty.SetDataKind(kDataKindNormalisedImages);
  CImgPropDlg bare(nullptr, empty);
  EXPECT_EQ(Text(bare, 1122), "0 x 0");
  EXPECT_EQ(Text(bare, 1123), "0");
}

// Makes the same move on an image in degrees and on one in Web Mercator. The dialog works in
// degrees in both rounds, and accept writes the extent back in the image's own coordinates, which
// is why just the expected rectangle is converted.
TEST(CImgPropDlg, MovingANormalisedCornerMovesItsNeighboursAndOkAppliesThem) {
  for (bool inMercator : {false, true}) {
    Image n;
    if (inMercator) n.image.ToWebMercator();
    // Taken after the conversion, so that the later check sees what the dialog adds and nothing
    // else.
    const int edits = n.image.EditCount();
    CImgPropDlg dialog(nullptr, n.image);
    // The corner buttons open the coordinate dialog on their corner in degrees.
    std::string title;
    FPOINT shown{};
    // Takes the place of running the coordinate dialog: it notes the title and point offered and
    // returns false, so the click supplies no new point and the move below starts from the
    // original corners.
    dialog.SetCoordRunner([&](CCoordDlg& coord) {
      title = coord.windowTitle().toStdString();
      shown = coord.GetPoint();
      return false;
    });
    dialog.findChild<QPushButton*>("1074")->click();
    EXPECT_EQ(title, "右下座標");
    EXPECT_NEAR(shown.x, 140.2, 1e-9);
    EXPECT_NEAR(shown.y, 35.0, 1e-9);

    // A normalised image stays an upright rectangle, so two neighbours follow: bottom left takes
    // the new x 140.05 and keeps y 35.0, top right takes the new y 35.2 and keeps x 140.2. Bottom
    // right stays.
    dialog.MoveCorner(CImgPropDlg::kTopLeft, {140.05, 35.2});
    const auto& c = dialog.Corners();
    // Values taken over from the move are compared as doubles without a chosen tolerance; values
    // kept from the image may have been through Mercator and back, so they get one.
    EXPECT_DOUBLE_EQ(c[CImgPropDlg::kBottomLeft].x, 140.05);
    EXPECT_NEAR(c[CImgPropDlg::kBottomLeft].y, 35.0, 1e-9);
    EXPECT_NEAR(c[CImgPropDlg::kTopRight].x, 140.2, 1e-9);
    EXPECT_DOUBLE_EQ(c[CImgPropDlg::kTopRight].y, 35.2);
    EXPECT_EQ(Text(dialog, 1125).toStdString(), FormatLatLonDms(c[CImgPropDlg::kBottomLeft], 2));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    FRECT expected{140.05, 35.0, 140.2, 35.2};
    if (inMercator) {
      FRECT m{};
      LonLatRectToMercator(expected, m);
      expected = m;
    }
    const FRECT& e = n.image.Extent();
    // Mercator values here are metres in the millions, so a millimetre is allowed; degrees are
    // held much tighter.
    const double tolerance = inMercator ? 1e-3 : 1e-9;
    EXPECT_NEAR(e.xmin, expected.xmin, tolerance);
    EXPECT_NEAR(e.ymin, expected.ymin, tolerance);
    EXPECT_NEAR(e.xmax, expected.xmax, tolerance);
    EXPECT_NEAR(e.ymax, expected.ymax, tolerance);
    // One accept counts as one edit, although three corners changed.
    EXPECT_EQ(n.image.EditCount(), edits + 1);
    // The scale has to follow the new extent: in degrees it becomes 20 / 0.15, about 133.3,
    // instead of the former 100.
    EXPECT_NEAR(n.image.PixelScaleX(), 20 / (expected.xmax - expected.xmin), 1e-6);
  }
}

TEST(CImgPropDlg, CornersThatCrossAreRefused) {
  // Has to exist before accept, since it collects the message that the dialog shows.
  platform::ScopedRecordingUi ui;
  Image n;
  const FRECT before = n.image.Extent();
  CImgPropDlg dialog(nullptr, n.image);
  // The top-left corner to the right of the bottom-right one.
  dialog.MoveCorner(CImgPropDlg::kTopLeft, {140.3, 35.1});
  // The left x 140.3 now lies beyond the right x 140.2. Accept must show one message, not finish
  // as accepted, and leave both the extent and the edit count untouched.
  dialog.accept();
  // Fatal, because the next line reads the first entry.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "座標値が不正です。");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(n.image.Extent(), before);
  EXPECT_EQ(n.image.EditCount(), 0);
}

TEST(CImgPropDlg, AnAlignedImageTakesEachCornerAsGiven) {
  ImgNrm image;
  image.SetDataKind(kDataKindAlignedImages);
  // lower-left, upper-left, upper-right, lower-right; slightly turned.
  image.SetCorners({{{140, 35}, {140.01, 35.1}, {140.21, 35.09}, {140.2, 34.99}}});
  CImgPropDlg dialog(nullptr, image);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("地図画像（画像位置合せ）のプロパティ"));
  for (const char* id : {"1071", "1072", "1073", "1074"}) {
    EXPECT_TRUE(dialog.findChild<QPushButton*>(id)->isEnabled()) << id;
  }
  dialog.MoveCorner(CImgPropDlg::kTopLeft, {140.02, 35.11});
  EXPECT_NEAR(dialog.Corners()[CImgPropDlg::kBottomLeft].x, 140.0, 1e-12) << "no neighbour follows";
  dialog.accept();
  // The image numbers its corners with its own constants, not with those of the dialog, so each
  // array has to be read with the matching set.
  const auto& c = image.Corners();
  EXPECT_DOUBLE_EQ(c[kCornerUpperLeft].x, 140.02);
  EXPECT_DOUBLE_EQ(c[kCornerUpperLeft].y, 35.11);
  EXPECT_DOUBLE_EQ(c[kCornerLowerRight].y, 34.99);
  // Setting the corners up does not count, as the crossed-corner test reads 0 after it. The 4
  // edits therefore come from the dialog, against 1 for a normalised image.
  EXPECT_EQ(image.EditCount(), 4);
}

}  // namespace
