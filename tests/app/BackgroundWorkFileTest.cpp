// Backgrounds in work files: DXF drawings, shapefiles and their groups, a DM file, a
// fundamental-data file and Digital Map 2500 and 25000 data in the vector order,
// elevation meshes, tile layers and the raster images of every kind with their display
// records and groups, written, read back into another document to the same layers in the
// same order, and saved again byte for byte; the shorter display lines of older files read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/RasterOpeners.h"
#include "basemaps/fgd/Kbn.h"
#include "common/DataKinds.h"
#include "layers/DxfBackgroundManager.h"
#include "layers/ShpBackgroundManager.h"
#include "layers/dxf/Dxf.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/ImgMap.h"
#include "raster/Ras.h"
#include "raster/RasterImageManager.h"
#include "tests/app/BareDocumentTest.h"
#include "tests/basemaps/DmFixtures.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"

namespace {

namespace fs = std::filesystem;

// The default 40 by 20 pixels matter to the world files below: at 0.025 degrees a pixel such an
// image covers exactly 1.0 by 0.5 degrees.
void MakeImage(const std::string& path, int w = 40, int h = 20) {
  ASSERT_EQ(testsupport::RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (int(sys.argv[2]), "
                                   "int(sys.argv[3])), (200, 180, 160)).save(sys.argv[1])\n",
                                   {path, std::to_string(w), std::to_string(h)})
                .exitCode,
            0);
}

// A drawing of one line between two points of its own units.
std::string LineDrawing(const char* x0, const char* y0, const char* x1, const char* y1) {
  // Group code 8 is the layer, 10 and 20 the start point, 11 and 21 the end point. The drawing has
  // no header section, so its unit and plane zone have to come from the options it is opened with.
  return std::string("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nroad\n 10\n") + x0 + "\n 20\n" + y0 + "\n 11\n" +
         x1 + "\n 21\n" + y1 + "\n  0\nENDSEC\n  0\nEOF\n";
}

// The keys of a work file's lines, in order.
std::vector<std::string> Keys(const std::string& bytes) {
  // Splits at CR LF and keeps what stands before the first "=". A line without "=" is kept whole,
  // and a final line break adds no empty key because the loop ends once at reaches the size.
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    const std::string line = bytes.substr(at, end - at);
    keys.push_back(line.substr(0, line.find('=')));
    // Without this break an unterminated last line would go on with npos + 2, which wraps round to
    // 1 and would start the scan again near the beginning.
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return keys;
}

// What a document shows of its backgrounds: the vector order by name and kind, and each
// raster list by name, with its groups.
std::vector<std::string> VectorOrderNames(CKivDoc& doc) {
  std::vector<std::string> names;
  // An entry without a layer stands for a whole kind and is named by its number. The others carry
  // kind and name, so two layers of the same name but different kinds stay distinct.
  for (const DocOrderEntry& e : doc.VectorOrder()) {
    names.push_back(e.layer == nullptr ? "kind " + std::to_string(e.kind)
                                       : std::to_string(e.layer->DataKind()) + " " + e.layer->DisplayName());
  }
  return names;
}

// The helpers are static and take the document, so the same reading is applied to the fixture's
// document and to the one read back.
class BackgroundWorkFile : public BareDocumentTest {
 protected:
  static RasterImageManager& Images(CKivDoc& doc, int kind) {
    return *dynamic_cast<RasterImageManager*>(doc.ManagerOfKind(kind));
  }
  static DxfBackgroundManager& Drawings(CKivDoc& doc) {
    return *dynamic_cast<DxfBackgroundManager*>(doc.ManagerOfKind(kDataKindDxfBackground));
  }
  // A layer with members gets their count appended, for example "写真 [2]", so a group that came
  // back with a member missing does not compare equal.
  static std::vector<std::string> ListNames(CKivDoc& doc, int kind) {
    std::vector<std::string> names;
    for (const auto& layer : Images(doc, kind).Layers()) {
      std::string name = layer->DisplayName();
      if (!layer->Members().empty()) name += " [" + std::to_string(layer->Members().size()) + "]";
      names.push_back(name);
    }
    return names;
  }
};

// Fills one document with every sort of background, writes it, checks the lines, reads them into a
// second document, compares the two and saves the second again. The recording UI lives through all
// of it, because an unexpected message at opening or reading has to fail the test.
TEST_F(BackgroundWorkFile, EveryKindComesBackInItsOrderAndSavesTheSameBytes) {
  platform::ScopedRecordingUi ui;
  // Two drawings in zone 9 (metres, millimetres), one with settings of its own, in a group.
  testsupport::WriteFileBytes(dir_ / "a.dxf", LineDrawing("100", "200", "900", "700"));
  testsupport::WriteFileBytes(dir_ / "b.dxf", LineDrawing("-5000", "1000", "-1000", "9000"));
  DxfOpenOptions metres;
  // The unit codes of the options are not the numbers in the work file: 2 (metres) is written as 0
  // and 5 (millimetres) as 2, as the DxfFile lines checked further down show.
  metres.unitCode = 2;
  metres.planeZone = 9;
  DxfOpenOptions millimetres = metres;
  millimetres.unitCode = 5;
  ASSERT_TRUE(Drawings(*doc_).OpenFilesWith({Path("a.dxf")}, metres));
  ASSERT_TRUE(Drawings(*doc_).OpenFilesWith({Path("b.dxf")}, millimetres));
  KivData& a = *Drawings(*doc_).Layers()[0];
  KivData& b = *Drawings(*doc_).Layers()[1];
  // Only drawing a gets settings of its own. Drawing b keeps what it was opened with, so the
  // comparison after reading covers a changed record and an untouched one, and a record given to
  // the wrong drawing shows up.
  DrawSetting own = a.GetDrawSettings();
  own.lineColor = 0x3366CC;
  own.lineStyle = 2;
  own.textFlags = 1;
  own.shapeRangeOn = 1;
  own.shapeRangeMax = 50000;
  own.shapeRangeMin = 1000;
  a.SetDrawSettings(own);
  // The members are passed as b, a, the reverse of the opening order, while the drawings are still
  // expected back as a, b.
  ASSERT_NE(doc_->MakeGroup("図面", {&b, &a}, kDataKindDxfGroup), nullptr);

  // A shapefile after the drawings' group.
  const bool shapes = testsupport::HaveTool("ogr2ogr");
  // The shapefile can only be made where ogr2ogr is installed. The flag is used again for the
  // expected keys and the smallest layer count, so the test also runs without the tool.
  if (shapes) {
    testsupport::WriteFileBytes(dir_ / "l.geojson",
                                "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
                                "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[139.75,35.68],[139.77,35.70]]}}]}");
    ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-a_srs", "EPSG:6668", Path("l.shp"), Path("l.geojson")})
                  .exitCode,
              0);
    auto& shp = *dynamic_cast<ShpBackgroundManager*>(doc_->ManagerOfKind(kDataKindShpBackgroundGeographic));
    ASSERT_TRUE(shp.OpenFiles({Path("l.shp")}, kDataKindShpBackgroundGeographic, OpenShapefileBackground));
  }

  // A DM sheet (a road across it, zone 9) and a fundamental-data sheet (one sea polygon).
  fs::create_directories(dir_ / "dm");
  testsupport::WriteFileBytes(dir_ / "dm" / "09a.dm",
                              dmfixtures::Make("out(sheet_header(level=500, lower_left=(-36000, -6000), unit=999) + "
                                               "element(2, 2101, [(100, 0), (100, 400)]))"));
  ASSERT_EQ(OpenDmFiles(*doc_, {Path("dm/09a.dm")}, 9, 0), 1);
  fgdfixtures::GmlFeature sea;
  sea.element = "WA";
  sea.type = "海";
  // The ring repeats its first point at the end, as a GML polygon ring must be closed: five points
  // for four corners, each with longitude first.
  sea.patches = {{{{139.71, 35.61}, {139.74, 35.61}, {139.74, 35.64}, {139.71, 35.64}, {139.71, 35.61}}}};
  fs::create_directories(dir_ / "fgd");
  testsupport::WriteFileBytes(dir_ / "fgd" / "FG-GML-a-WA.xml", fgdfixtures::WriteGml({sea}));
  ASSERT_EQ(OpenFgdFiles(*doc_, {Path("fgd/FG-GML-a-WA.xml")}, kDataKindKbnBasic), 1);

  // A Digital Map 2500 set and a Digital Map 25000 sheet.
  {
    // The fixture module is read as text and a call is appended, so Python runs both as one
    // script. It makes its sets below "sets", of which only 13101a is opened.
    const std::string module =
        testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/kkd_fixture.py");
    ASSERT_EQ(testsupport::RunPython(module + "\nfor p in two_sets(sys.argv[1]): print(p)\n", {Path("sets")}).exitCode, 0);
    ASSERT_GT(OpenKkdSets(*doc_, {Path("sets/13101a/13101a.txt")}), 0);
    ASSERT_EQ(testsupport::Run({testsupport::kPython, std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/sal_fixture.py",
                                Path("533945"), "533945"})
                  .exitCode,
              0);
    ASSERT_TRUE(doc_->ManagerOfKind(kDataKindDigitalMap25000)
                    ->OpenFiles({Path("533945/533945.slm")}, kDataKindDigitalMap25000, nullptr));
  }

  // Elevation meshes and two tile layers.
  const bool meshes = !demfixtures::Folder().empty();
  // Elevation meshes take part only when the fixture folder is there. That is why the mesh order
  // is compared under the same flag and the mesh keys are left out of the fixed key list.
  if (meshes) {
    const std::string sheet = (demfixtures::Folder() / "set/FG-GML-5339-46-DEM10B.xml").string();
    ASSERT_GT(doc_->Elevation()->OpenElevationFiles({sheet}, kDataKindFirstElevation + 1), 0);
  }
  TileLayerManager& tiles = doc_->TileLayers();
  // The index 2 here and the offset 2 in the next line have to agree: one marks the tile layer as
  // shown, the other puts that same layer into the order.
  tiles.Gsi(2).shown = 1;
  tiles.AddKind(kDataKindFirstGsiTile + 2);
  tiles.Service(kDataKindOsm).shown = 1;
  tiles.AddKind(kDataKindOsm);

  // The images of every kind.
  MakeImage(Path("533945.png"));
  ASSERT_TRUE(Images(*doc_, kDataKindReliefImages).OpenFiles({Path("533945.png")}, kDataKindReliefImages, OpenReliefImageFile));
  MakeImage(Path("50400000_12600000.png"));
  ASSERT_TRUE(Images(*doc_, kDataKindMapViewerImages)
                  .OpenFiles({Path("50400000_12600000.png")}, kDataKindMapViewerImages, OpenWatchizuImageFile));
  std::vector<std::string> tilePaths;
  // Three tiles from two folders, the higher folder first, so a list sorted by path would differ
  // from the opening order. In the work file each tile has its own line, followed by one display
  // line for them all.
  for (const char* t : {"3/1", "2/1", "2/2"}) {
    fs::create_directories(dir_ / "std" / "2" / std::string(t).substr(0, 1));
    tilePaths.push_back(Path("std/2/" + std::string(t) + ".png"));
    MakeImage(tilePaths.back(), 8, 8);
  }
  ASSERT_TRUE(Images(*doc_, kDataKindGsiTileImages).OpenFiles(tilePaths, kDataKindGsiTileImages, OpenGsiTileImageFile));
  // Both images get the same world file. At 40 by 20 pixels they cover 139.5 to 140.5 east and
  // 35.5 to 36.0 north.
  for (const char* n : {"n1", "n2"}) {
    MakeImage(Path(std::string(n) + ".jpg"));
    testsupport::WriteFileBytes(dir_ / (std::string(n) + ".jgw"), "0.025\n0\n0\n-0.025\n139.5125\n35.9875\n");
  }
  ASSERT_TRUE(Images(*doc_, kDataKindNormalisedImages)
                  .OpenFiles({Path("n1.jpg"), Path("n2.jpg")}, kDataKindNormalisedImages, OpenNormalizedImageFile));
  auto& n1 = dynamic_cast<Ras&>(*Images(*doc_, kDataKindNormalisedImages).Layers()[0]);
  KivData& n2 = *Images(*doc_, kDataKindNormalisedImages).Layers()[1];
  // Only n1 is changed, field by field from its current record, and the whole record is compared
  // after reading. Here alpha, frame, tone and the scale limit belong to one image, unlike the
  // shared records further down.
  ImageDispSetting faint = n1.Display();
  faint.alpha = 90;
  faint.frame = 0;
  faint.tone = 1;
  faint.scaleLimit = 1;
  faint.maxDenominator = 200000;
  n1.ApplyDispSettings(faint);
  // As with the drawings, the members are given in reverse. The group line holds the name and then
  // the member count, 2.
  ASSERT_NE(doc_->MakeGroup("写真", {&n2, &n1}, kDataKindNormalisedImageGroup), nullptr);
  // Placed images: by a plane world file in zone 9, and by a world file in degrees.
  MakeImage(Path("plane.png"));
  // The same six lines, now in plane metres: 2 metres a pixel with the first pixel centred on
  // (-1000, 1000) puts the corner at (-1001, 1001), and the image covers 80 by 40 metres. These
  // numbers fix a place only together with the zone in the options.
  testsupport::WriteFileBytes(dir_ / "plane.pgw", "2\n0\n0\n-2\n-1000\n1000\n");
  OpenOptions zone9;
  zone9.planeZone = 9;
  // The opener is called directly because this image needs its own options. The layer is checked
  // before Register, since the move hands it over and leaves plane.layer empty.
  OpenedLayer plane = OpenPlacedImageFile(Path("plane.png"), kDataKindImagesWithWorldFile, zone9);
  ASSERT_NE(plane.layer, nullptr);
  ASSERT_TRUE(Images(*doc_, kDataKindAlignedImages).Register(std::move(plane.layer), Path("plane.png")));
  MakeImage(Path("geo.png"));
  // In degrees no zone is needed: 0.01 a pixel with the first centre at (140.005, 35.995) gives
  // 140.0 to 140.4 east and 35.8 to 36.0 north. It is written as ImageMapFile, the plane image as
  // ImageMapXyFile.
  testsupport::WriteFileBytes(dir_ / "geo.pgw", "0.01\n0\n0\n-0.01\n140.005\n35.995\n");
  OpenedLayer geo = OpenPlacedImageFile(Path("geo.png"), 0, {});
  ASSERT_NE(geo.layer, nullptr);
  ASSERT_TRUE(Images(*doc_, kDataKindAlignedImages).Register(std::move(geo.layer), Path("geo.png")));
  // A KML file with two overlays.
  fs::create_directories(dir_ / "kml");
  MakeImage(Path("kml/o.png"));
  // Both overlays use one image and one KML file. The work file therefore names the KML once, and
  // reading that one line has to bring both layers back.
  testsupport::WriteFileBytes(dir_ / "kml" / "o.kml", R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<GroundOverlay><name>北</name><Icon><href>o.png</href></Icon>
<LatLonBox><north>36</north><south>35.5</south><east>140.5</east><west>139.5</west></LatLonBox></GroundOverlay>
<GroundOverlay><name>南</name><Icon><href>o.png</href></Icon>
<LatLonBox><north>35</north><south>34.5</south><east>140.5</east><west>139.5</west></LatLonBox></GroundOverlay>
</Document></kml>)");
  ASSERT_TRUE(Images(*doc_, kDataKindKmlOverlays).OpenFiles({Path("kml/o.kml")}, kDataKindKmlOverlays, OpenKmlOverlayFile));
  // Shared records of two kinds.
  ImageDispSetting relief = Images(*doc_, kDataKindReliefImages).SharedSetting();
  relief.alpha = 120;
  relief.multiply = 1;
  Images(*doc_, kDataKindReliefImages).ApplySharedSetting(relief);
  ImageDispSetting overlays = Images(*doc_, kDataKindKmlOverlays).SharedSetting();
  overlays.tone = 2;
  overlays.stretchMode = kStretchModeFast;
  Images(*doc_, kDataKindKmlOverlays).ApplySharedSetting(overlays);
  // Any message recorded so far would mean that a file did not open as intended, so the test stops
  // here instead of failing later on the written text.
  ASSERT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());

  const std::string work = Path("all.wrk");
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string written = testsupport::ReadFileBytes(work);

  // The keys in drawing order: the drawings and their group, the shapefile; then the rasters.
  std::vector<std::string> expected = {"DxfFile", "DxfDisp", "DxfFile", "DxfDisp", "dxfGroup"};
  if (shapes) expected.insert(expected.end(), {"ShpFile", "ShpDisp1"});
  std::vector<std::string> keys = Keys(written);
  std::vector<std::string> background;
  for (const std::string& k : keys) {
    // Picks keys by prefix; rfind with position 0 tests only the start of the string. The dxfGroup
    // key needs a test of its own because of its small d. The DM, fundamental-data and Digital Map
    // lines are not picked and are looked up separately in the text.
    if (k.rfind("Dxf", 0) == 0 || k == "dxfGroup" || k.rfind("Shp", 0) == 0 || k.rfind("Image", 0) == 0 ||
        k.rfind("Gsimap", 0) == 0 || k == "OpenStreetMap2" || k.rfind("DemGml10", 0) == 0) {
      background.push_back(k);
    }
  }
  // The images in the raster order, the order they opened in.
  const std::vector<std::string> images = {
      "ImageJmcFile",  "ImageJmcDisp",  "ImageGsiFile",  "ImageGsiDisp",  "ImageGsiFile2", "ImageGsiFile2",
      "ImageGsiFile2", "ImageGsiDisp2", "ImageNrmFile",  "ImageNrmDisp",  "ImageNrmFile",  "ImageNrmDisp",
      "ImageNrmGroup", "ImageMapXyFile", "ImageMapDisp", "ImageMapFile",  "ImageMapDisp",  "ImageKmlFile",
      "ImageKmlDisp"};
  std::vector<std::string> rasters(background.begin() + static_cast<std::ptrdiff_t>(expected.size()), background.end());
  std::vector<std::string> imageKeys;
  for (const std::string& k : rasters) {
    // The raster part also holds tile and perhaps mesh lines, whose number depends on the
    // fixtures. Keeping only the image keys makes the fixed list below valid in both cases.
    if (k.rfind("Image", 0) == 0) imageKeys.push_back(k);
  }
  EXPECT_EQ(std::vector<std::string>(background.begin(), background.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected)
      << written;
  EXPECT_EQ(imageKeys, images) << written;
  // The fields are file, plane zone, datum and unit. The file is named relative to the folder of
  // the work file, so both can be moved together.
  EXPECT_NE(written.find("DxfFile=a.dxf,9,0,0\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("DmFile=dm/09a.dm,"), std::string::npos) << written;
  EXPECT_NE(written.find("KkdFile=sets/13101a/13101a.txt"), std::string::npos) << written;
  EXPECT_NE(written.find("SalFile=533945"), std::string::npos) << written;
  EXPECT_NE(written.find(std::string(Kbn::FileKey(Kbn::kKindBasic)) + "=fgd/FG-GML-a-WA.xml"), std::string::npos)
      << written;
  EXPECT_NE(written.find("DxfFile=b.dxf,9,0,2\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("ImageMapXyFile=plane.png,9\r\n"), std::string::npos) << written;
  // The third field is the 120 set above through the shared record. The seventh, 100000000, is the
  // largest scale denominator, left at its default.
  EXPECT_NE(written.find("ImageJmcDisp=4,0,120,1,1,0,100000000,1\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("ImageKmlFile=kml/o.kml\r\n"), std::string::npos) << written;
  // The work file holds this name in code page 932 while this source is UTF-8, so the text has to
  // be converted before it can be found.
  EXPECT_NE(written.find("ImageNrmGroup=" + platform::Cp932FromUtf8("写真") + ",2,"), std::string::npos);

  // The second document starts empty and without an application, so all it shows below comes from
  // the work file and the files named there.
  CKivDoc other(nullptr);
  ASSERT_EQ(other.ReadWorkFile(work), kResultSuccess);
  EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
  EXPECT_EQ(VectorOrderNames(other), VectorOrderNames(*doc_));
  // Two empty orders would also compare equal, so the size is checked too: at least five entries,
  // or six with the shapefile.
  EXPECT_GE(VectorOrderNames(*doc_).size(), (shapes ? 6u : 5u)) << "two drawings, their group, DM and fundamental data";
  FRECT extent{};
  FRECT otherExtent{};
  ASSERT_TRUE(doc_->GetDataExtent(extent));
  ASSERT_TRUE(other.GetDataExtent(otherExtent));
  EXPECT_EQ(otherExtent, extent) << "every background came back in place";
  // Names, order and group sizes are compared for each raster kind together with the shared
  // record, so a display line applied to the wrong kind is caught too.
  for (int kind : {kDataKindReliefImages, kDataKindMapViewerImages, kDataKindGsiTileImages, kDataKindNormalisedImages,
                   kDataKindAlignedImages, kDataKindKmlOverlays}) {
    EXPECT_EQ(ListNames(other, kind), ListNames(*doc_, kind)) << "kind " << kind;
    EXPECT_EQ(Images(other, kind).SharedSetting(), Images(*doc_, kind).SharedSetting()) << "kind " << kind;
  }
  ASSERT_EQ(Drawings(other).Layers().size(), 2u);
  EXPECT_EQ(Drawings(other).Layers()[0]->GetDrawSettings(), a.GetDrawSettings());
  EXPECT_EQ(Drawings(other).Layers()[1]->GetDrawSettings(), b.GetDrawSettings());
  // The line holds 2 for this drawing, and reading has to turn it back into unit code 5. A wrong
  // unit would also change the extent compared next: -5000 millimetres is -5 metres.
  EXPECT_EQ(dynamic_cast<const Dxf&>(*Drawings(other).Layers()[1]).SourceUnit(), 5);
  EXPECT_EQ(Drawings(other).Layers()[1]->Extent(), b.Extent());
  const auto& back = dynamic_cast<const Ras&>(*Images(other, kDataKindNormalisedImages).Layers()[0]);
  EXPECT_EQ(back.Display(), faint);
  const LayerList& placed = Images(other, kDataKindAlignedImages).Layers();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0]->PlaneZone(), 9);
  EXPECT_EQ(placed[0]->IsPositionLocked(), 1) << "an image placed by its plane world file stays locked";
  EXPECT_EQ(placed[0]->Extent(), Images(*doc_, kDataKindAlignedImages).Layers()[0]->Extent());
  EXPECT_EQ(placed[1]->Extent(), Images(*doc_, kDataKindAlignedImages).Layers()[1]->Extent());
  EXPECT_EQ(other.TileLayers().Order(), doc_->TileLayers().Order());
  std::vector<std::string> rasterOrder;
  std::vector<std::string> otherRasterOrder;
  // This is the order across all raster kinds, which the lists above, compared kind by kind,
  // cannot show. Entries without a layer are again named by their kind.
  for (const DocOrderEntry& e : doc_->RasterDrawOrder().RasterOrderEntries()) {
    rasterOrder.push_back(e.layer != nullptr ? e.layer->DisplayName() : std::to_string(e.kind));
  }
  for (const DocOrderEntry& e : other.RasterDrawOrder().RasterOrderEntries()) {
    otherRasterOrder.push_back(e.layer != nullptr ? e.layer->DisplayName() : std::to_string(e.kind));
  }
  EXPECT_EQ(otherRasterOrder, rasterOrder);
  if (meshes) {
    EXPECT_EQ(other.Elevation()->Order(), doc_->Elevation()->Order());
  }

  const std::string again = Path("again.wrk");
  ASSERT_EQ(other.WriteWorkFile(again), kResultSuccess);
  // Both work files lie in the same folder, so their relative paths are alike and any byte that
  // differs comes from something lost, changed or reordered on reading.
  EXPECT_EQ(testsupport::ReadFileBytes(again), written);
}

// Display lines of files written before the longer layouts: what they hold is taken, the
// rest keeps its defaults; a line that follows no opened image or drawing changes nothing.
TEST_F(BackgroundWorkFile, ShorterDisplayLinesOfOlderFilesAreRead) {
  platform::ScopedRecordingUi ui;
  MakeImage(Path("n.jpg"));
  testsupport::WriteFileBytes(dir_ / "n.jgw", "0.025\n0\n0\n-0.025\n139.5125\n35.9875\n");
  MakeImage(Path("533945.png"));
  testsupport::WriteFileBytes(dir_ / "a.dxf", LineDrawing("100", "200", "900", "700"));
  const std::string work = Path("old.wrk");
  // The order of the lines is what is tested: a display line applies to what was opened before it.
  // The first line comes too early, and the last would set the line flags and colour of the
  // drawing to 1 if it were taken.
  testsupport::WriteFileBytes(work,
                              "ImageNrmDisp=0,0,2,50\r\n"  // no image opened yet: ignored
                              "ImageNrmFile=n.jpg\r\n"
                              "ImageNrmDisp=0,0,2,50\r\n"
                              "ImageJmcFile=533945.png\r\n"
                              "ImageJmcDisp=3,1,77,0\r\n"
                              "DxfFile=a.dxf,9,0,0\r\n"
                              "DxfDisp=8,15,1,255,3,ＭＳ ゴシック,12,0,0,0,0,0,0,0,0\r\n"
                              "DxfDisp=8,1,1,1,1,x,1,1,1,1,1,1,1,1,1,1,1000,1\r\n");  // the drawing took one already
  ASSERT_EQ(doc_->ReadWorkFile(work), kResultSuccess);
  ASSERT_EQ(Images(*doc_, kDataKindNormalisedImages).Layers().size(), 1u);
  const ImageDispSetting& n = dynamic_cast<const Ras&>(*Images(*doc_, kDataKindNormalisedImages).Layers()[0]).Display();
  EXPECT_EQ(n.flags, 0) << "field 1 of 0 hides the image";
  EXPECT_EQ(n.frame, 0);
  EXPECT_EQ(n.tone, 2);
  EXPECT_EQ(n.alpha, 50);
  EXPECT_EQ(n.stretchMode, kStretchModeQuality) << "not in the line: the default";
  EXPECT_EQ(n.maxDenominator, 100000000.0);
  // The relief line has another field order than the one for normalised images: 3,1,77,0 is
  // stretch mode, tone, alpha and frame. Reading both alike would mix up tone and frame.
  const ImageDispSetting& relief = Images(*doc_, kDataKindReliefImages).SharedSetting();
  EXPECT_EQ(relief.stretchMode, kStretchModeFast);
  EXPECT_EQ(relief.tone, 1);
  EXPECT_EQ(relief.alpha, 77);
  EXPECT_EQ(relief.frame, 0);
  EXPECT_EQ(relief.multiply, 0);
  // The record of the kind also has to reach the image opened by the line before it, not just
  // images opened later.
  EXPECT_EQ(dynamic_cast<const Ras&>(*Images(*doc_, kDataKindReliefImages).Layers()[0]).Display().alpha, 77);
  ASSERT_EQ(Drawings(*doc_).Layers().size(), 1u);
  const DrawSetting& d = Drawings(*doc_).Layers()[0]->GetDrawSettings();
  // Still 15 from the second field of the first display line; a 1 here would mean that the second
  // line had been applied as well.
  EXPECT_EQ(d.lineFlags, 15);
  EXPECT_EQ(d.lineColor, 255u);
  EXPECT_EQ(d.lineStyle, 3);
  EXPECT_EQ(d.shapeRangeOn, 0) << "15 fields carry no scale range";
}

// A sheet picked on the map (opened unscaled, unit -1 in the line) with its figures switched
// off as the display dialog does it (lines, circles and arcs together) comes back as it was.
TEST_F(BackgroundWorkFile, PickedSheetWithFiguresOffComesBackAsItWas) {
  platform::ScopedRecordingUi ui;
  // One line, one circle and one arc, because each has a flag of its own in the settings. With
  // lines alone, a lost circle or arc flag would go unnoticed.
  testsupport::WriteFileBytes(dir_ / "09LD001.dxf",
                              "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nroad\n 10\n100\n 20\n200\n 11\n900\n 21\n"
                              "700\n  0\nCIRCLE\n  8\nroad\n 10\n500\n 20\n500\n 40\n50\n  0\nARC\n  8\nroad\n 10\n"
                              "300\n 20\n300\n 40\n30\n 50\n0\n 51\n90\n  0\nENDSEC\n  0\nEOF\n");
  DxfOpenOptions picked;  // as the area pick opens a sheet
  picked.unitCode = 0;
  // The zone is taken from the leading 09 of the file name, so no planeZone is set. The written
  // line has to hold the resulting 9.
  picked.zoneFromFileName = true;
  ASSERT_TRUE(Drawings(*doc_).OpenFilesWith({Path("09LD001.dxf")}, picked));
  KivData& sheet = *Drawings(*doc_).Layers()[0];
  DrawSetting off = sheet.GetDrawSettings();
  // All three flags are cleared together, and the record read back is checked for circles and arcs
  // one by one before it is compared as a whole, so a failure names the flag that was lost.
  off.lineFlags = off.circleFlags = off.arcFlags = 0;
  sheet.SetDrawSettings(off);
  const std::string work = Path("picked.wrk");
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string written = testsupport::ReadFileBytes(work);
  EXPECT_NE(written.find("DxfFile=09LD001.dxf,9,0,-1\r\n"), std::string::npos) << written;

  CKivDoc other(nullptr);
  ASSERT_EQ(other.ReadWorkFile(work), kResultSuccess);
  EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
  ASSERT_EQ(Drawings(other).Layers().size(), 1u);
  const KivData& back = *Drawings(other).Layers()[0];
  EXPECT_EQ(back.Extent(), sheet.Extent());
  EXPECT_EQ(back.PlaneZone(), 9);
  EXPECT_EQ(back.GetDrawSettings().circleFlags, 0) << "circles stay hidden";
  EXPECT_EQ(back.GetDrawSettings().arcFlags, 0) << "arcs stay hidden";
  EXPECT_EQ(back.GetDrawSettings(), sheet.GetDrawSettings());
}

// Lines that are too short, out of range or name nothing are refused or skipped, and the
// lines around them still apply.
TEST_F(BackgroundWorkFile, DamagedLinesLeaveTheOthersStanding) {
  platform::ScopedRecordingUi ui;
  testsupport::WriteFileBytes(dir_ / "a.dxf", LineDrawing("100", "200", "900", "700"));
  MakeImage(Path("n.jpg"));
  testsupport::WriteFileBytes(dir_ / "n.jgw", "0.025\n0\n0\n-0.025\n139.5125\n35.9875\n");
  // The flag refused tells whether the line has to be reported to the user. A line that is merely
  // skipped has to leave no such message.
  struct Case {
    const char* line;
    bool refused;
  } cases[] = {
      {"DxfFile=a.dxf,9", true},                  // no datum or unit
      {"DxfFile=a.dxf,40,0,0", true},             // zone out of range
      {"dxfGroup=g", true},                       // no count
      {"dxfGroup=g,0,0", true},                   // no members
      {"ImageNrmGroup=g,99999,0", true},          // too many
      {"ImageMapXyFile=n.jpg,77", true},          // zone out of range
      {"ImageJmcDisp=4,0,255", true},             // too few fields
      {"ImageJmcDisp=1,1,1,1,1,1,1,1,1,1,1", true},  // too many
      {"DxfDisp=8,15,1", false},                  // no drawing opened just before
  };
  // All cases are read into the same document. Exactly one image is expected after each, so every
  // reading has to replace what the case before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Messages of the previous case would otherwise count as a report for this one.
    ui.Clear();
    const std::string work = Path("bad.wrk");
    // The damaged line comes first and two good lines follow. The alpha of 200, the fourth field,
    // shows that reading went on and applied both.
    testsupport::WriteFileBytes(work, std::string(c.line) + "\r\nImageNrmFile=n.jpg\r\nImageNrmDisp=1,1,0,200\r\n");
    ASSERT_EQ(doc_->ReadWorkFile(work), kResultSuccess);
    ASSERT_EQ(Images(*doc_, kDataKindNormalisedImages).Layers().size(), 1u);
    EXPECT_EQ(dynamic_cast<const Ras&>(*Images(*doc_, kDataKindNormalisedImages).Layers()[0]).Display().alpha, 200);
    // Holds for the two DxfFile cases as well: a.dxf exists, so only the refusal of the line keeps
    // the drawing out.
    EXPECT_TRUE(Drawings(*doc_).Layers().empty());
    const bool reported = !ui.Texts().empty() && ui.Texts().back().find("1 行目") != std::string::npos;
    EXPECT_EQ(reported, c.refused) << testing::PrintToString(ui.Texts());
  }
}

}  // namespace
