// KML import: the layers built from what the reader found, and a layer written as KMZ and
// imported back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "layers/kml/KmlImport.h"
#include "layers/kml/KmlWriter.h"
#include "formats/kml/Kmz.h"
#include "layers/Gen.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

TEST(KmlImport, OneLayerPerKindWithNamesAndWrappedLongitudes) {
  const std::string doc = R"(<kml><Document>
<Placemark><name>west</name><Point><coordinates>-170,10</coordinates></Point></Placemark>
<Placemark><name>near</name><Point><coordinates>-20,10</coordinates></Point></Placemark>
<Placemark><name>road</name><LineString><coordinates>139,35 139.5,35.5</coordinates></LineString></Placemark>
<Placemark><name>lake</name><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 4,0 4,4 0,4 0,0</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
</Document></kml>)";
  KmlHandler handler;
  ASSERT_EQ(ReadKml(Bytes(doc), handler), kResultSuccess);
  // ReadKml collects records in the handler; the layers are made here, one per kind found, in the
  // order points, lines, polygons. Their paths come from the KML path, with a suffix for the kind
  // when there is more than one.
  const std::vector<std::unique_ptr<Gen>> layers = BuildKmlLayers(handler, "/data/trip.kml");
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0]->PathName(), "/data/trip-point.gen");
  EXPECT_EQ(layers[1]->PathName(), "/data/trip-line.gen");
  EXPECT_EQ(layers[2]->PathName(), "/data/trip-polygon.gen");
  ASSERT_EQ(layers[0]->PointRecordCount(), 2);
  // Records and attributes count from 1 and belong together by number. The longitude -170 is moved
  // by a full turn to 190, while -20 stays as it is.
  EXPECT_DOUBLE_EQ(layers[0]->Point(1).x, 190.0);
  EXPECT_DOUBLE_EQ(layers[0]->Point(2).x, -20.0);
  EXPECT_EQ(layers[0]->Point(2).id, 2);
  EXPECT_EQ(layers[0]->Attributes()[1].fields[kAttrTitle], "west");
  EXPECT_EQ(layers[1]->Line(1).colour, 0x4080FFu);
  const Gen& polygons = *layers[2];
  ASSERT_EQ(polygons.PolygonRecordCount(), 1);
  EXPECT_EQ(polygons.Polygon(1).lines.size(), 2u);
  // One region of two rings: the hole is counted together with its outer ring and is a line of the
  // layer as well.
  EXPECT_EQ(polygons.Polygon(1).ringsPerRegion, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(polygons.Line(2).id, -99999);
  EXPECT_EQ(polygons.Attributes()[1].fields[kAttrTitle], "lake");

  KmlHandler onlyPoints;
  ASSERT_EQ(ReadKml(Bytes("<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></kml>"), onlyPoints),
            kResultSuccess);
  const auto single = BuildKmlLayers(onlyPoints, "/data/trip.kml");
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0]->PathName(), "/data/trip.gen");
}

TEST(KmlImport, AttributesListImagesAndLinksWithoutOpeningThem) {
  TempDir dir;
  testsupport::WriteFileBytes(dir / "b.png", "x");
  KmlPlacemarkInfo info;
  info.name = "p";
  info.images = {"a.jpg", "b.png", "missing.png"};
  info.chosenImage = 1;
  info.links = {"http://example.com/", "javascript:alert(1)"};
  // The KML file need not exist; its path supplies the folder in which image names are looked up.
  // chosenImage counts from 0: 1 picks b.png, which lies there and gets its full path, and 2 picks
  // missing.png, which does not and keeps its bare name.
  const GENATR a = MakeKmlAttributes(info, (dir / "in.kml").string());
  EXPECT_EQ(a.fields[kAttrImageFile], (dir / "b.png").string());
  EXPECT_EQ(a.fields[kAttrContent],
            "画像ファイル\r\na.jpg\r\nb.png\r\nmissing.png\r\nリンクファイル\r\nhttp://example.com/\r\njavascript:alert(1)\r\n");
  // The http address becomes the link of the record, while the javascript one is merely listed as
  // text in the content.
  EXPECT_EQ(a.fields[kAttrLinkFile], "http://example.com/");
  info.chosenImage = 2;
  EXPECT_EQ(MakeKmlAttributes(info, (dir / "in.kml").string()).fields[kAttrImageFile], "missing.png");
}

TEST(KmlImport, LayerExportedAsKmzComesBack) {
  TempDir dir;
  std::vector<GenLine> lines(3);
  lines[1].points = {{139.111111111, 35.0}, {139.5, 35.0}, {139.5, 35.5}, {139.111111111, 35.0}};
  lines[2].points = {{140.0, 36.0}, {140.2, 36.0}, {140.2, 36.2}, {140.0, 36.0}};
  std::vector<GenPolygon> polygons(3);
  polygons[1].fillColour = 0xFF;
  polygons[1].lines = {1};
  polygons[2].fillColour = 0xFF00;
  polygons[2].lines = {2};
  std::vector<GENATR> attributes(3);
  attributes[1].fields[kAttrTitle] = "区画<1>";
  attributes[2].fields[kAttrTitle] = "区画2";
  const fs::path work = dir / "work";
  fs::create_directories(work);
  KmlWriter writer;
  writer.Open((work / "doc.kml").string(), KmlExportOptions{});
  writer.WritePolygons(2, polygons, lines, attributes);
  writer.Close();
  ASSERT_EQ(writer.Save(), kResultSuccess);
  const std::string kmz = (dir / "parcels.kmz").string();
  // WriteKmz packs the folder, so doc.kml has to be saved in it before.
  ASSERT_EQ(WriteKmz(work.string(), kmz), kResultSuccess);

  std::string doc;
  std::string folder;
  KmzReport report;
  ASSERT_EQ(ExtractKmz(kmz, doc, folder, report), kResultSuccess);
  KmlHandler handler;
  ASSERT_EQ(ReadKmlFile(doc, handler), kResultSuccess);
  // The path of the archive is passed, not that of the extracted document, so the layer is named
  // after parcels.kmz.
  const auto layers = BuildKmlLayers(handler, kmz);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0]->PathName(), (dir / "parcels.gen").string());
  ASSERT_EQ(layers[0]->PolygonRecordCount(), 2);
  EXPECT_EQ(layers[0]->Attributes()[1].fields[kAttrTitle], "区画<1>");
  // An exact comparison: the coordinates have at most nine decimals and must come back from the
  // text as the same doubles.
  EXPECT_EQ(layers[0]->Line(1).points, lines[1].points);
}
