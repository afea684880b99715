// Shapefile backgrounds on the map view as the user sees them: files made by ogr2ogr opened
// through the document, the view painted offscreen and its pixels probed: a polygon filled
// around its hole, a multipart line drawn part by part with nothing between the parts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "layers/ShpBackgroundManager.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/ViewPixels.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Open sea far from the built-in coastlines, so that only the shapefiles draw there.
const char* kPolygon =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"n\":1},"
    "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[150,30],[150,31],[151,31],[151,30],[150,30]],"
    "[[150.3,30.3],[150.7,30.3],[150.7,30.7],[150.3,30.7],[150.3,30.3]]]}}]}";
const char* kLine =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"n\":1},"
    "\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[150,31.3],[150.4,31.34]],[[150.6,31.36],[151,31.4]]]}}]}";

class ShpBackgroundView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr not installed";
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
  }
  void TearDown() override {
    if (!app_) return;
    app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  std::string Make(const std::string& name, const char* geojson) {
    testsupport::WriteFileBytes(dir_ / (name + ".geojson"), geojson);
    const std::string path = (dir_ / (name + ".shp")).string();
    EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-a_srs", "EPSG:6668", path,
                                (dir_ / (name + ".geojson")).string()})
                  .exitCode,
              0);
    return path;
  }
  KivData& Open(const std::string& path) {
    auto& manager = *dynamic_cast<ShpBackgroundManager*>(app_->Document()->ManagerOfKind(15));
    EXPECT_TRUE(manager.OpenFiles({path}, 15, OpenShapefileBackground));
    return *manager.Layers().back();
  }
  // The window's pixel at a longitude and latitude.
  QPoint Pixel(double x, double y) const { return viewpixels::Pixel(*view_, x, y); }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
};

TEST_F(ShpBackgroundView, PolygonWithAHoleAndAMultipartLine) {
  platform::ScopedRecordingUi ui;
  KivData& polygon = Open(Make("area", kPolygon));
  KivData& line = Open(Make("road", kLine));
  ASSERT_TRUE(ui.shown().empty()) << ui.shown().front().text;

  DrawSetting fill = polygon.GetDrawSettings();
  fill.brush = 0;  // solid
  fill.fillColor = 0xFF0000;  // blue (0x00BBGGRR)
  fill.borderStyle = 0;
  polygon.SetDrawSettings(fill);
  DrawSetting stroke = line.GetDrawSettings();
  stroke.lineColor = 0x0000FF;  // red
  line.SetDrawSettings(stroke);

  ASSERT_TRUE(view_->SetViewArea(FRECT{149.8, 29.8, 151.2, 31.6}));
  app_->Document()->SetLayerImageStale();
  view_->RedrawAll();
  Settle();
  const QImage image = view_->viewport()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QRgb sea = image.pixel(Pixel(151.1, 29.9));
  const QRgb blue = qRgb(0, 0, 255);
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_NE(sea, blue);

  EXPECT_EQ(image.pixel(Pixel(150.1, 30.5)), blue) << "inside the outer ring";
  EXPECT_EQ(image.pixel(Pixel(150.9, 30.9)), blue);
  EXPECT_EQ(image.pixel(Pixel(150.5, 30.5)), sea) << "the hole stays open";
  EXPECT_EQ(image.pixel(Pixel(150.5, 31.15)), sea) << "outside the polygon";

  // The line is one pixel wide: look one pixel either side of where it lies.
  auto redNear = [&](double x, double y) {
    const QPoint p = Pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
      if (image.pixel(p.x(), p.y() + dy) == red) return true;
    }
    return false;
  };
  EXPECT_TRUE(redNear(150.2, 31.32)) << "first part";
  EXPECT_TRUE(redNear(150.8, 31.38)) << "second part";
  EXPECT_FALSE(redNear(150.5, 31.35)) << "nothing joins the parts";
}

}  // namespace
