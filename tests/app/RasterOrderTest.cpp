// The one raster drawing order of the document: which entries openings and closings leave in
// it (no entry outlives its image), the order in the pixels of a composition and its change
// by a move in the display-items panel, what a move redraws, and the order coming back from
// a work file.
#include <gtest/gtest.h>

#include <QImage>
#include <QItemSelectionModel>
#include <QSlider>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "layers/LayerGroups.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/ImgMap.h"
#include "raster/Ras.h"
#include "raster/RasterImageManager.h"
#include "raster/ui/CDispImgDlg.h"
#include "tests/app/BareDocumentTest.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr RECT kClient{0, 0, kWidth, kHeight};
constexpr int kGsiTile = kDataKindFirstGsiTile + 2;

// lon 139.70 to 139.80, lat 35.70 down to 35.6667.
VcTransform ViewTransform() {
  VcTransform t;
  t.scaleX = t.scaleY = 3000.0;
  t.offsetX = -139.70 * 3000.0;
  t.offsetY = 35.70 * 3000.0;
  t.scaleDenominator = 20000;
  return t;
}

// A one-colour image of w x h pixels.
void MakeImage(const std::string& path, int r, int g, int b, int w = 40, int h = 20) {
  ASSERT_EQ(testsupport::RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (int(sys.argv[2]), "
                                   "int(sys.argv[3])), tuple(int(v) for v in sys.argv[4:7])).save(sys.argv[1])\n",
                                   {path, std::to_string(w), std::to_string(h), std::to_string(r), std::to_string(g),
                                    std::to_string(b)})
                .exitCode,
            0);
}

// True when colour is r, g, b within what JPEG compression moves a flat colour.
bool Near(const QColor& colour, int r, int g, int b) {
  return std::abs(colour.red() - r) <= 8 && std::abs(colour.green() - g) <= 8 && std::abs(colour.blue() - b) <= 8;
}

// An entry as the tests compare it: "kind N" or the image's display name.
std::string Describe(const DocOrderEntry& e) {
  return e.layer == nullptr ? "kind " + std::to_string(e.kind) : e.layer->DisplayName();
}

std::vector<std::string> OrderNames(const CKivDoc& doc) {
  std::vector<std::string> names;
  for (const DocOrderEntry& e : doc.RasterDrawOrder().RasterOrderEntries()) names.push_back(Describe(e));
  return names;
}

class RasterOrder : public BareDocumentTest {
 protected:
  static RasterImageManager& Images(CKivDoc& doc, int kind) {
    return *dynamic_cast<RasterImageManager*>(doc.ManagerOfKind(kind));
  }

  // A normalised image by a world file covering the whole view.
  KivData* OpenNormalised(const std::string& name, int r, int g, int b) {
    MakeImage(Path(name + ".jpg"), r, g, b);
    testsupport::WriteFileBytes(dir_ / (name + ".jgw"), "0.01\n0\n0\n-0.01\n139.605\n35.795\n");
    RasterImageManager& images = Images(*doc_, kDataKindNormalisedImages);
    if (!images.OpenFiles({Path(name + ".jpg")}, kDataKindNormalisedImages, OpenNormalizedImageFile)) return nullptr;
    return images.Layers().back().get();
  }
  // A KML ground overlay over the whole view.
  void OpenOverlay(const std::string& name, int r, int g, int b) {
    MakeImage(Path(name + ".png"), r, g, b);
    testsupport::WriteFileBytes(dir_ / (name + ".kml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<GroundOverlay><name>)" + name + R"(</name><Icon><href>)" + name + R"(.png</href></Icon>
<LatLonBox><north>35.8</north><south>35.6</south><east>139.9</east><west>139.6</west></LatLonBox></GroundOverlay>
</Document></kml>)");
    ASSERT_TRUE(Images(*doc_, kDataKindKmlOverlays).OpenFiles({Path(name + ".kml")}, kDataKindKmlOverlays, OpenKmlOverlayFile));
  }
  void OpenRelief(const std::string& mesh) {
    MakeImage(Path(mesh + ".png"), 10, 10, 10);
    ASSERT_TRUE(Images(*doc_, kDataKindReliefImages).OpenFiles({Path(mesh + ".png")}, kDataKindReliefImages, OpenReliefImageFile));
  }
  QImage Paint() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    doc_->SetRasterImageStale();
    doc_->Composition().DrawMap(dc, ViewTransform(), kClient, kClient);
    return image;
  }
  QColor Centre() { return QColor(Paint().pixel(kWidth / 2, kHeight / 2)); }
};

// Kinds join once and images one by one, in the order they open; closing takes out exactly
// what went, by every path (the close of a kind, chosen images, the panel's close of a tile
// kind and of an image group, closing everything).
TEST_F(RasterOrder, OpeningsAppendAndClosingsLeaveNoEntryBehind) {
  platform::ScopedRecordingUi ui;
  TileLayerManager& tiles = doc_->TileLayers();
  tiles.Gsi(2).shown = 1;
  tiles.AddKind(kGsiTile);
  KivData* a = OpenNormalised("a", 255, 0, 0);
  ASSERT_NE(a, nullptr);
  OpenRelief("533945");
  KivData* b = OpenNormalised("b", 0, 255, 0);
  ASSERT_NE(b, nullptr);
  OpenRelief("533946");
  OpenOverlay("o", 0, 0, 255);
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 65", "a.jpg", "kind 47", "b.jpg", "kind 55"}))
      << "the second relief image adds no entry";
  EXPECT_EQ(doc_->RasterDrawOrder().Stored().size(), 5u);

  // Tiles of kind 49 that all fail leave no entry.
  testsupport::WriteFileBytes(dir_ / "bad.png", "not an image");
  Images(*doc_, kDataKindGsiTileImages).OpenFiles({Path("bad.png")}, kDataKindGsiTileImages, OpenGsiTileImageFile);
  EXPECT_EQ(OrderNames(*doc_).size(), 5u);

  // A group of the two images stands where the new group went (on top), its members before it.
  KivData* group = doc_->MakeGroup("写真", {a, b}, kDataKindNormalisedImageGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 65", "kind 47", "kind 55", "b.jpg", "a.jpg", "写真"}));

  // One member closed: the group stays with the other; the last closed: the group goes too.
  doc_->Closer().CloseImages(kDataKindNormalisedImages, {a});
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 65", "kind 47", "kind 55", "b.jpg", "写真"}));
  doc_->Closer().CloseImages(kDataKindNormalisedImages, {b});
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 65", "kind 47", "kind 55"}));
  EXPECT_EQ(doc_->RasterDrawOrder().Stored().size(), 3u) << "the stored order names nothing that went";

  // The relief kind closed as a whole; reopened, it goes on top.
  doc_->Closer().CloseBackgroundKind(kDataKindReliefImages);
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 65", "kind 55"}));
  OpenRelief("533945");
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 65", "kind 55", "kind 47"}));

  // The panel's close: a tile kind and the overlays.
  doc_->Closer().CloseRasterBackgrounds({DocOrderEntry{kGsiTile, nullptr}, DocOrderEntry{kDataKindKmlOverlays, nullptr}});
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 47"}));
  EXPECT_TRUE(tiles.Order().empty());

  // An image group closed from the panel takes its members along.
  KivData* c = OpenNormalised("c", 1, 2, 3);
  KivData* d = OpenNormalised("d", 4, 5, 6);
  ASSERT_NE(doc_->MakeGroup("束", {c, d}, kDataKindNormalisedImageGroup), nullptr);
  KivData* bundle = Images(*doc_, kDataKindNormalisedImages).Layers().back().get();
  ASSERT_TRUE(layergroups::IsGroupEntry(*bundle));
  doc_->Closer().CloseRasterBackgrounds({DocOrderEntry{0, bundle}});
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 47"}));
  EXPECT_TRUE(Images(*doc_, kDataKindNormalisedImages).Layers().empty());

  // An image deleted behind the order's back is never reached.
  KivData* e = OpenNormalised("e", 7, 8, 9);
  ASSERT_NE(e, nullptr);
  Images(*doc_, kDataKindNormalisedImages).Layers().clear();
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 47"}));
  Paint();

  doc_->CloseAllLayers();
  EXPECT_TRUE(doc_->RasterDrawOrder().RasterOrderEntries().empty());
  EXPECT_TRUE(doc_->RasterDrawOrder().Stored().empty());
  EXPECT_TRUE(ui.Texts().size() <= 1u) << testing::PrintToString(ui.Texts());
}

// Two opaque images of different kinds over the same ground: the one later in the order is
// seen; moving the lower one to the top of the panel's raster tree swaps them, and the
// panel lists the order top first.
TEST_F(RasterOrder, APanelMoveAcrossKindsChangesThePixels) {
  platform::ScopedRecordingUi ui;
  KivData* red = OpenNormalised("red", 255, 0, 0);
  ASSERT_NE(red, nullptr);
  OpenOverlay("blue", 0, 0, 255);
  EXPECT_EQ(Centre(), QColor(0, 0, 255)) << "the overlay opened last lies on top";

  LayerTreeModel rasters(*doc_, LayerTreeModel::Tree::kRaster);
  ASSERT_EQ(rasters.rowCount(), 2);
  EXPECT_EQ(rasters.KindAt(0), kDataKindKmlOverlays);
  EXPECT_EQ(rasters.LayerAt(1), red);
  ASSERT_TRUE(rasters.MoveEntry(1, 0));
  EXPECT_EQ(rasters.LayerAt(0), red);
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 55", "red.jpg"}));
  EXPECT_TRUE(Near(Centre(), 255, 0, 0)) << "the image is now drawn over the overlay";

  // Hiding the top entry through its check shows the one below.
  ASSERT_TRUE(rasters.SetShown(0, false));
  EXPECT_EQ(Centre(), QColor(0, 0, 255));
  ASSERT_TRUE(rasters.SetShown(0, true));
  ASSERT_TRUE(rasters.MoveEntry(0, 1));
  EXPECT_EQ(Centre(), QColor(0, 0, 255));
  EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
}

// The panel's raster tree works from the entries: the row of the overlays' kind opens the
// kind's display window, whose opacity reaches every overlay, and its order buttons move
// rows across kinds.
TEST_F(RasterOrder, ThePanelWorksFromTheKindEntry) {
  platform::ScopedRecordingUi ui;
  KivData* red = OpenNormalised("red", 255, 0, 0);
  ASSERT_NE(red, nullptr);
  OpenOverlay("blue", 0, 0, 255);
  CLayerDispDlg panel(*doc_);
  LayerTreeModel& rasters = *panel.Model(2);
  const int row = rasters.RowOfKind(kDataKindKmlOverlays);
  ASSERT_EQ(row, 0);
  panel.RasterTree()->selectionModel()->select(rasters.index(row, 0), QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(panel.findChild<QWidget*>("1071")->isEnabled()) << "詳細 takes the kind";
  panel.OnDetails();
  ASSERT_NE(panel.ImageWindow(), nullptr);
  EXPECT_EQ(panel.ImageWindow()->windowTitle(), QString::fromUtf8("Google Earth イメージ オーバーレイ"));
  auto* slider = panel.ImageWindow()->findChild<QSlider*>("1005");
  ASSERT_NE(slider, nullptr);
  slider->setValue(slider->maximum());
  const auto& overlay = dynamic_cast<const Ras&>(*Images(*doc_, kDataKindKmlOverlays).Layers().front());
  EXPECT_EQ(overlay.Display().alpha, 20);
  const QColor blend = Centre();
  EXPECT_GT(blend.red(), 200) << "the red image shows through the faint overlay";
  EXPECT_GT(blend.blue(), 0);

  // "最背面へ" puts the overlays under the image.
  panel.RasterTree()->selectionModel()->select(rasters.index(0, 0), QItemSelectionModel::ClearAndSelect);
  panel.OnToBack();
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 55", "red.jpg"}));
  EXPECT_TRUE(Near(Centre(), 255, 0, 0));
  EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
}

// The order a document opened in manager order draws what it drew before: the overlays over
// the normalised images, the aligned images between them.
TEST_F(RasterOrder, AnOrderOfTheOldKindSequenceDrawsAsBefore) {
  platform::ScopedRecordingUi ui;
  ASSERT_NE(OpenNormalised("green", 0, 200, 0), nullptr);
  MakeImage(Path("placed.png"), 200, 0, 200);
  testsupport::WriteFileBytes(dir_ / "placed.pgw", "0.01\n0\n0\n-0.01\n139.605\n35.795\n");
  OpenedLayer placed = OpenPlacedImageFile(Path("placed.png"), 0, {});
  ASSERT_NE(placed.layer, nullptr);
  ASSERT_TRUE(Images(*doc_, kDataKindAlignedImages).Register(std::move(placed.layer), Path("placed.png")));
  EXPECT_EQ(Centre(), QColor(200, 0, 200));
  OpenOverlay("top", 0, 0, 255);
  EXPECT_EQ(Centre(), QColor(0, 0, 255));
}

// What a move redraws: a single image only its extent, a kind or a group the whole raster.
TEST_F(RasterOrder, AMovedImageRedrawsItsExtentAndAMovedKindEverything) {
  platform::ScopedRecordingUi ui;
  KivData* a = OpenNormalised("a", 255, 0, 0);
  KivData* b = OpenNormalised("b", 0, 255, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  OpenOverlay("o", 0, 0, 255);
  std::vector<FRECT> redrawn;
  QObject::connect(doc_.get(), &CKivDoc::DocumentChanged,
                   [&redrawn](unsigned /*what*/, const FRECT& rect) { redrawn.push_back(rect); });
  LayerTreeModel rasters(*doc_, LayerTreeModel::Tree::kRaster);
  // Rows: overlays, b, a.
  ASSERT_EQ(rasters.LayerAt(2), a);
  doc_->SetRasterImageStale(false);
  ASSERT_TRUE(rasters.MoveEntry(2, 1));
  ASSERT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(redrawn[0], a->Extent());
  EXPECT_NE(a->Extent(), FRECT{});
  EXPECT_TRUE(doc_->Composition().IsRasterImageStale());

  redrawn.clear();
  ASSERT_TRUE(rasters.MoveEntry(0, 2));
  ASSERT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(redrawn[0], FRECT{}) << "a kind: everything";
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"kind 55", "b.jpg", "a.jpg"}));

  // The images' own list follows the order, as the tools that pick the top image walk it.
  const LayerList& list = Images(*doc_, kDataKindNormalisedImages).Layers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].get(), b);
  EXPECT_EQ(list[1].get(), a);

  KivData* group = doc_->MakeGroup("組", {a, b}, kDataKindNormalisedImageGroup);
  ASSERT_NE(group, nullptr);
  rasters.Refresh();
  ASSERT_EQ(rasters.rowCount(), 2);
  ASSERT_EQ(rasters.LayerAt(0), group);
  redrawn.clear();
  ASSERT_TRUE(rasters.MoveEntry(0, 1));
  ASSERT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(redrawn[0], FRECT{}) << "a group: everything";
  EXPECT_EQ(OrderNames(*doc_), (std::vector<std::string>{"b.jpg", "a.jpg", "組", "kind 55"}))
      << "the members moved with their group";
}

// A mixed order (a tile kind under a GeoTIFF image under an elevation kind or an overlay)
// is written in drawing order and read back into the same order.
TEST_F(RasterOrder, AMixedOrderComesBackFromAWorkFile) {
  if (!testsupport::HaveTool("gdal_translate")) GTEST_SKIP() << "gdal_translate is missing";
  platform::ScopedRecordingUi ui;
  const bool meshes = !demfixtures::Folder().empty();
  if (meshes) {
    const std::string sheet = (demfixtures::Folder() / "set/FG-GML-5339-46-DEM10B.xml").string();
    ASSERT_GT(doc_->Elevation()->OpenElevationFiles({sheet}, kDataKindFirstElevation + 1), 0);
  } else {
    OpenOverlay("o", 0, 0, 255);
  }
  MakeImage(Path("g.png"), 90, 90, 90);
  ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-a_srs", "EPSG:6668", "-a_ullr", "139.6", "35.8", "139.9", "35.6",
                              Path("g.png"), Path("g.tif")})
                .exitCode,
            0);
  ASSERT_TRUE(Images(*doc_, kDataKindNormalisedImages).OpenFiles({Path("g.tif")}, kDataKindNormalisedImages,
                                                                    OpenNormalizedImageFile));
  TileLayerManager& tiles = doc_->TileLayers();
  tiles.Gsi(2).shown = 1;
  tiles.AddKind(kGsiTile);
  const int top = meshes ? kDataKindFirstElevation + 1 : kDataKindKmlOverlays;
  // Tile kind at the bottom, the image over it, the elevation or overlay kind on top.
  KivData* image = Images(*doc_, kDataKindNormalisedImages).Layers().front().get();
  doc_->RasterDrawOrder().ReorderRasterBackgrounds({DocOrderEntry{kGsiTile, nullptr}, DocOrderEntry{0, image}, DocOrderEntry{top, nullptr}},
                                 DocOrderEntry{kGsiTile, nullptr});
  const std::vector<std::string> expected = {"kind 65", "g.tif", "kind " + std::to_string(top)};
  ASSERT_EQ(OrderNames(*doc_), expected);

  const std::string work = Path("mixed.wrk");
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string written = testsupport::ReadFileBytes(work);
  const std::size_t tileAt = written.find("Gsimap2=");
  const std::size_t imageAt = written.find("ImageNrmFile=g.tif");
  const std::size_t topAt = written.find(meshes ? "DemGml10" : "ImageKmlFile=");
  ASSERT_NE(tileAt, std::string::npos) << written;
  ASSERT_NE(imageAt, std::string::npos) << written;
  ASSERT_NE(topAt, std::string::npos) << written;
  EXPECT_LT(tileAt, imageAt) << written;
  EXPECT_LT(imageAt, topAt) << written;

  CKivDoc other(nullptr);
  ASSERT_EQ(other.ReadWorkFile(work), kResultSuccess);
  EXPECT_EQ(OrderNames(other), expected);
  const std::string again = Path("again.wrk");
  ASSERT_EQ(other.WriteWorkFile(again), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(again), written);
  EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
}

}  // namespace
