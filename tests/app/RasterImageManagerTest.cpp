// The document's manager of normalised map images: registering what its opener reads,
// drawing the images into the composed map, the full extent and closing.
#include <gtest/gtest.h>

#include <QImage>
#include <QObject>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document/CKivDoc.h"
#include "raster/RasterImageManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "platform/Dc.h"
#include "draw/ImgNrmDraw.h"
#include "platform/Settings.h"
#include "raster/ImgNrm.h"
#include "raster/TiffGeoInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads a GeoTIFF into an axis-parallel image placed by its tags; nothing for other files.
OpenedLayer OpenGeoTiff(const std::string& path, int dataKind, const OpenOptions& /*options*/) {
  // An empty result tells the manager that the file was not read. The image is owned here until it
  // is moved into the returned layer.
  auto image = std::make_unique<ImgNrm>();
  TiffGeoInfo geo;
  // Pixels and placing tags are read separately, and both must succeed. The PNG in the first test
  // ends here, so nothing is registered for it.
  if (image->ReadTiff(path) != kResultSuccess || geo.Read(path) != kResultSuccess) return {};
  image->SetPathName(path);
  image->SetCoordinateKind(1);
  image->SetCorners(geo.corners);
  // The corners are set before the scale is computed. For the test image, one degree across 40
  // pixels makes 0.025 degree a pixel.
  image->ComputePixelScale();
  return {std::move(image), dataKind};
}

// Uses a document without the application around it, and a GeoTIFF built afresh for each test.
class RasterImages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::HaveTool("gdal_translate"));
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    doc_ = std::make_unique<CKivDoc>(nullptr);
    // Collects the change bits of each notification, so a test can check both how many were sent
    // and what each one said.
    QObject::connect(doc_.get(), &CKivDoc::DocumentChanged,
                     [this](unsigned what, const FRECT&) { heard_.push_back(what); });
    // 40 x 20 pixels of 0.025 degree from 139.5 E 36.0 N to 140.5 E 35.5 N, a colour of its own
    // at each corner pixel.
    png_ = (dir_ / "map.png").string();
    tif_ = (dir_ / "map.tif").string();
    // The different corner colours let the drawing test notice a flipped, mirrored or shifted
    // image, which a plain one would hide.
    ASSERT_EQ(testsupport::RunPython(R"PY(
import sys
from PIL import Image
im = Image.new('RGB', (40, 20), (128, 128, 128))
for (x, y), c in {(0, 0): (255, 0, 0), (39, 0): (0, 255, 0), (0, 19): (0, 0, 255), (39, 19): (255, 255, 0)}.items():
    im.putpixel((x, y), c)
im.save(sys.argv[1])
)PY", {png_}).exitCode, 0);
    // The four numbers are west, north, east and south. They only tag the file with its place; the
    // pixels are copied as they are.
    ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-a_srs", "EPSG:6668", "-a_ullr", "139.5",
                                "36.0", "140.5", "35.5", png_, tif_})
                  .exitCode,
              0);
  }
  // The document is destroyed here, while the list its signal handler writes to still exists. Left
  // to the members' own order, the list, declared later, would go first.
  void TearDown() override {
    doc_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  // A fatal assertion needs a function returning void, so the check here is a non-fatal one and
  // the cast result is dereferenced even after it fails.
  RasterImageManager& Manager() {
    auto* m = dynamic_cast<RasterImageManager*>(doc_->ManagerOfKind(kDataKindNormalisedImages));
    EXPECT_NE(m, nullptr);
    return *m;
  }
  // Takes the list and leaves an empty one, so each call returns only what was heard since the
  // last.
  std::vector<unsigned> Heard() { return std::exchange(heard_, {}); }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivDoc> doc_;
  std::vector<unsigned> heard_;
  bool mercator_ = true;
  std::string png_;
  std::string tif_;
};

TEST_F(RasterImages, OpenedImagesAreRegisteredAndShown) {
  RasterImageManager& images = Manager();
  EXPECT_TRUE(doc_->IsRasterClosed());
  EXPECT_FALSE(images.OpenFiles({png_}, kDataKindNormalisedImages, OpenGeoTiff))
      << "the opener read nothing";
  EXPECT_TRUE(Heard().empty());

  doc_->SetRasterImageStale(false);
  ASSERT_TRUE(images.OpenFiles({tif_}, kDataKindNormalisedImages, OpenGeoTiff));
  ASSERT_EQ(images.Layers().size(), 1u);
  EXPECT_EQ(images.Layers()[0]->DataKind(), kDataKindNormalisedImages);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderImgNrm), GetFolderPart(tif_));
  EXPECT_TRUE(doc_->Composition().IsRasterImageStale());
  // One notification is expected with the three bits combined, not three notifications.
  EXPECT_EQ(Heard(), (std::vector<unsigned>{CKivDoc::kChangeExtent | CKivDoc::kChangeZoomToExtent |
                                            CKivDoc::kChangeLayers}))
      << "the first data: zoom to the full extent";
  EXPECT_FALSE(doc_->IsRasterClosed());

  FRECT extent{};
  ASSERT_TRUE(doc_->GetDataExtent(extent));
  EXPECT_NEAR(extent.xmin, 139.5, 1e-9);
  EXPECT_NEAR(extent.ymin, 35.5, 1e-9);
  EXPECT_NEAR(extent.xmax, 140.5, 1e-9);
  EXPECT_NEAR(extent.ymax, 36.0, 1e-9);

  // The document's composition: 200 pixels per degree, the image from (100, 100) to (300, 200).
  VcTransform t;
  // Screen x is longitude times 200 plus the offset, and y counts down from latitude 36.5. The
  // west edge gives (139.5 - 139) * 200 = 100 and the south edge (36.5 - 35.5) * 200 = 200.
  t.scaleX = 200;
  t.scaleY = 200;
  t.offsetX = -139.0 * 200;
  t.offsetY = 36.5 * 200;
  t.scaleDenominator = 500000;
  const RECT client{0, 0, 400, 300};
  QImage window(400, 300, QImage::Format_RGB32);
  // Black is neither the map's white nor a corner colour, so a place that DrawMap leaves unpainted
  // shows up.
  window.fill(Qt::black);
  {
    platform::Dc dc(&window);
    doc_->Composition().DrawMap(dc, t, client, client);
  }
  auto px = [&](int x, int y) { return window.pixel(x, y) & 0xFFFFFF; };
  // A source pixel covers 0.025 * 200 = 5 screen pixels, so (101, 101) is well inside the first
  // one and (298, 198) inside the last, which spans 295 to 299 and 195 to 199.
  EXPECT_EQ(px(101, 101), 0xFF0000u) << "north-west corner";
  EXPECT_EQ(px(298, 101), 0x00FF00u) << "north-east corner";
  EXPECT_EQ(px(101, 198), 0x0000FFu) << "south-west corner";
  EXPECT_EQ(px(298, 198), 0xFFFF00u) << "south-east corner";
  EXPECT_EQ(px(99, 99), 0xFFFFFFu) << "the map around it";
  // The right and lower edges do not belong to the image, so this point already shows the map.
  EXPECT_EQ(px(300, 200), 0xFFFFFFu);

  // A hidden image is neither drawn nor counted.
  auto* image = dynamic_cast<ImgNrm*>(images.Layers()[0].get());
  ASSERT_NE(image, nullptr);
  ImageDispSetting hidden = image->Display();
  hidden.flags = 0;
  image->ApplyDispSettings(hidden);
  // The raster picture is marked stale by hand, so that the next DrawMap composes it again with
  // the hidden flag.
  doc_->SetRasterImageStale();
  {
    platform::Dc dc(&window);
    doc_->Composition().DrawMap(dc, t, client, client);
  }
  EXPECT_EQ(px(150, 150), 0xFFFFFFu);
  ASSERT_TRUE(doc_->GetDataExtent(extent));
  // With no visible data left, the extent falls back to that of the coastline.
  EXPECT_EQ(extent, GetCoastlineExtent());

  doc_->CloseAllLayers();
  EXPECT_TRUE(doc_->IsRasterClosed());
}

// Printing straight to the page works only if nothing visible there blends with what lies beneath.
// The test switches on one reason at a time and checks the answer.
TEST_F(RasterImages, ATranslucentImageInThePageNeedsAComposedPage) {
  RasterImageManager& images = Manager();
  ASSERT_TRUE(images.OpenFiles({tif_}, kDataKindNormalisedImages, OpenGeoTiff));
  auto* image = dynamic_cast<ImgNrm*>(images.Layers()[0].get());
  ASSERT_NE(image, nullptr);
  // 200 pixels per degree: the image lies from (100, 100) to (300, 200).
  VcTransform t;
  t.scaleX = 200;
  t.scaleY = 200;
  t.offsetX = -139.0 * 200;
  t.offsetY = 36.5 * 200;
  t.scaleDenominator = 500000;
  const RECT page{0, 0, 400, 300};
  // This rectangle ends at 90, short of the image's edges at 100, so the two do not meet.
  const RECT beside{0, 0, 90, 90};
  EXPECT_TRUE(doc_->CanPrintOpaque(t, page)) << "an opaque image prints straight";

  ImageDispSetting setting = image->Display();
  setting.alpha = 128;
  image->ApplyDispSettings(setting);
  EXPECT_FALSE(doc_->CanPrintOpaque(t, page)) << "a translucent one needs the page composed";
  EXPECT_TRUE(doc_->CanPrintOpaque(t, beside)) << "unless it lies outside the page";
  EXPECT_TRUE(RasterQuery().allOpaque) << "the query leaves the flags as it found them";

  // Full opacity is restored first, so multiplying is the only reason left for a composed page.
  setting.alpha = 255;
  setting.multiply = 1;
  image->ApplyDispSettings(setting);
  EXPECT_FALSE(doc_->CanPrintOpaque(t, page)) << "so does a multiplied one";
  // Multiplying stays on, so the answer turns true because of the hiding alone.
  setting.flags = 0;
  image->ApplyDispSettings(setting);
  EXPECT_TRUE(doc_->CanPrintOpaque(t, page)) << "a hidden image is not printed";
}

TEST_F(RasterImages, ImagesTakeTheWebMercatorDisplay) {
  // The flag is set before the file is opened, and the image is then expected in Mercator
  // coordinates without a further call.
  SetMercatorDisplayFlag(true);
  ASSERT_TRUE(Manager().OpenFiles({tif_}, kDataKindNormalisedImages, OpenGeoTiff));
  const KivData& image = *Manager().Layers()[0];
  // The opener set kind 1, degrees, so 3 shows that the coordinates were converted on the way into
  // the document.
  EXPECT_EQ(image.CoordinateKind(), 3);
  // The radius times the longitude in radians gives the Web Mercator x in metres, about 15529069
  // for 139.5 degrees.
  EXPECT_NEAR(image.Extent().xmin, 6378137.0 * 139.5 * M_PI / 180.0, 1e-6);
}

}  // namespace
