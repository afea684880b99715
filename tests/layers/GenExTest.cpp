// The shapefile-backed user layer: loading a shapefile made by ogr2ogr (objects, default
// styles, records in object order, the type warning), saving it back (ogrinfo reads the
// same fields and values; a plane layer keeps its zone and projection file; deleted
// objects leave with their records), the record bookkeeping of added objects, and the
// binary image that carries the records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

std::string MakeShp(const fs::path& dir, const std::string& name, const std::string& geojson,
                    std::vector<std::string> options = {"-lco", "ENCODING=CP932"}) {
  testsupport::WriteFileBytes(dir / (name + ".geojson"), geojson);
  const std::string shp = (dir / (name + ".shp")).string();
  std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(shp);
  argv.push_back((dir / (name + ".geojson")).string());
  EXPECT_EQ(testsupport::Run(argv).exitCode, 0);
  return shp;
}

std::string OgrInfo(const std::string& path) {
  return testsupport::Run({"ogrinfo", "-ro", "-al", "--config", "SHAPE_ENCODING", "CP932", path}).out;
}

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

constexpr const char* kPolygons =
    "{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"name\":\"髙橋①\",\"pop\":120},\"geometry\":{\"type\":\"Polygon\","
    "\"coordinates\":[[[139,35],[139,35.5],[139.5,35.5],[139.5,35],[139,35]]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"name\":\"～川\",\"pop\":7},\"geometry\":{\"type\":\"Polygon\","
    "\"coordinates\":[[[140,35],[140,36],[141,36],[141,35],[140,35]],[[140.2,35.2],[140.4,35.2],[140.4,35.4],"
    "[140.2,35.4],[140.2,35.2]]]}}]}";

TEST(GenEx, LoadsAShapefileWithItsRecordsAndSavesItBack) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = MakeShp(dir.path(), "areas", kPolygons);
  // GeoJSON comes with WGS84 to ogr2ogr; without a projection file the layer is JGD2011.
  fs::remove(dir / "areas.prj");
  GenEx layer;
  ASSERT_EQ(layer.Load(path), kResultSuccess);
  EXPECT_TRUE(ui.Texts().empty()) << "no attribute CSV: empty records without a question";
  EXPECT_EQ(layer.DataKind(), kDataKindGenEx);
  EXPECT_TRUE(layer.HasDbf());
  ASSERT_EQ(layer.PolygonRecordCount(), 2);
  EXPECT_EQ(layer.LineRecordCount(), 3);
  EXPECT_EQ(layer.Polygon(2).id, 2);
  EXPECT_EQ(layer.Polygon(1).fillColour, 0xC0C0C0u);
  EXPECT_EQ(layer.Polygon(1).fillCode, 6);
  EXPECT_EQ(layer.Polygon(1).boundaryColour, 0xA0A0A0u);
  EXPECT_EQ(layer.Polygon(1).boundaryStyle, 1);
  EXPECT_EQ(layer.Datum(), 3) << "no projection file: JGD2011";
  EXPECT_EQ(layer.GetJoinedRowCount(), 2) << "the field count stands for joined columns";
  EXPECT_EQ(layer.GetFieldName(true, 0), "name");
  EXPECT_EQ(layer.Table().GetText(1, 0).value_or(""), "髙橋①");
  EXPECT_EQ(layer.Table().GetText(2, 0).value_or(""), "～川");
  EXPECT_EQ(layer.JoinedTablePath(), (dir / "areas.dbf").string());
  EXPECT_EQ(layer.ClipboardFormat(), "GENEX_POL");
  AttrListRow row;
  row.objectIndex = 2;
  EXPECT_EQ(layer.GetColumnNumber(true, 1, row), 7.0);
  EXPECT_EQ(layer.GetColumnText(true, 0, row).value_or(""), "～川");

  // The first object deleted: the save writes the second alone, with its own record.
  layer.Polygon(1).state = kStateDeleted;
  layer.Line(1).state = kStateDeleted;
  layer.GetAttributes(1)->state = kStateDeleted;
  const std::string out = (dir / "saved.shp").string();
  ASSERT_EQ(layer.Save(out), kResultSuccess);
  EXPECT_TRUE(fs::exists(dir / "saved.csv"));
  const std::string info = OgrInfo(out);
  EXPECT_TRUE(Contains(info, "Feature Count: 1")) << info;
  EXPECT_TRUE(Contains(info, "name (String) = ～川")) << info;
  EXPECT_TRUE(Contains(info, "pop (Integer") && Contains(info, ") = 7")) << info;
  EXPECT_EQ(layer.JoinedTablePath(), (dir / "saved.dbf").string());

  GenEx back;
  ASSERT_EQ(back.Load(out), kResultSuccess);
  ASSERT_EQ(back.PolygonRecordCount(), 1);
  EXPECT_EQ(back.Polygon(1).LineCount(), 2);
  EXPECT_EQ(back.Table().RecordCount(), 1);
  EXPECT_EQ(back.Table().GetText(1, 0).value_or(""), "～川");
}

TEST(GenEx, PlaneLayerIsSavedInItsZoneWithItsProjectionFile) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = MakeShp(
      dir.path(), "plane",
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"k\":1},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[1000.25,-2000.5]}}]}",
      {"-a_srs", "EPSG:6677"});
  GenEx layer;
  ASSERT_EQ(layer.Load(path), kResultSuccess);
  EXPECT_EQ(layer.PlaneZone(), 9);
  ASSERT_TRUE(ConvertOpenedUserLayer(layer));
  EXPECT_EQ(layer.CoordinateKind(), 1);
  const std::string out = (dir / "again.shp").string();
  ASSERT_EQ(layer.Save(out), kResultSuccess);
  EXPECT_TRUE(Contains(testsupport::ReadFileBytes(dir / "again.prj"), "Zone_9"));
  // Back in the zone's metres, to well under a millimetre.
  const std::string info = OgrInfo(out);
  const std::size_t at = info.find("POINT (");
  ASSERT_NE(at, std::string::npos) << info;
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "POINT (%lf %lf)", &x, &y), 2);
  EXPECT_NEAR(x, 1000.25, 1e-6);
  EXPECT_NEAR(y, -2000.5, 1e-6);
}

TEST(GenEx, AddedObjectsGetRecordsAndTypesAreWarnedAbout) {
  GenEx layer;
  layer.SetGeometryKind(kKindPoint);
  // An empty table without fields gets the default field "id" and one blank record.
  EXPECT_EQ(layer.PrepareDbf(nullptr), 1);
  ASSERT_EQ(layer.Table().FieldCount(), 1);
  EXPECT_EQ(layer.Table().GetField(0)->Name(), "id");
  EXPECT_EQ(layer.Table().GetField(0)->length, 6);
  ASSERT_TRUE(layer.Table().SetText(1, 0, "42"));
  EXPECT_EQ(layer.PrepareDbf(nullptr), 2);
  EXPECT_TRUE(layer.CopyRecordBlock(2, 1));
  EXPECT_EQ(layer.Table().GetInt(2, 0), 42);
  EXPECT_FALSE(layer.CopyRecordBlock(2, 3));

  // A new layer takes the fields of its source.
  GenEx other;
  other.SetGeometryKind(kKindPoint);
  EXPECT_EQ(other.PrepareDbf(&layer), 1);
  EXPECT_EQ(other.Table().FieldCount(), 1);
  EXPECT_TRUE(other.CopyRecordBlockFrom(1, layer, 2));
  EXPECT_EQ(other.Table().GetInt(1, 0), 42);

  if (!HaveOgr()) return;
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = MakeShp(
      dir.path(), "z",
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"k\":1},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[139,35,12]}}]}",
      {"-dim", "XYZ"});
  GenEx z;
  ASSERT_EQ(z.Load(path), kResultSuccess);
  EXPECT_EQ(z.GeometryKind(), kKindPoint);
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts()[0], path + "\n シェープタイプは PointZ ですが、Pointとして読み込みます。");
}

TEST(GenEx, BinaryImageCarriesTheRecords) {
  GenEx layer;
  layer.SetGeometryKind(kKindPoint);
  for (int i = 1; i <= 3; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + i;
    p.y = 35.0;
    layer.AppendPoint(p);
    layer.PrepareDbf(nullptr);
    layer.Table().SetText(i, 0, std::to_string(100 * i));
  }
  layer.Attributes().assign(4, GENATR());
  layer.Point(2).state = kStateSelected;
  std::string image;
  const int size = layer.BuildBinary(image, nullptr, true);
  ASSERT_GT(size, 0);
  EXPECT_EQ(static_cast<std::size_t>(size), image.size());

  GenEx target;
  target.SetGeometryKind(kKindPoint);
  const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  ASSERT_GE(target.ParseBinary(bytes, nullptr), 0);
  ASSERT_EQ(target.PointRecordCount(), 1);
  ASSERT_EQ(target.Table().RecordCount(), 1);
  EXPECT_EQ(target.Table().GetInt(1, 0), 200);

  // A block cut short: the object still gets a (blank) record; a buffer shorter than the
  // image it announces is refused.
  GenEx cut;
  cut.SetGeometryKind(kKindPoint);
  ASSERT_GE(cut.ParseBinary(bytes.first(bytes.size() - 3), nullptr), 0);
  EXPECT_EQ(cut.PointRecordCount(), 1);
  EXPECT_EQ(cut.Table().RecordCount(), 1);
  GenEx shortImage;
  shortImage.SetGeometryKind(kKindPoint);
  EXPECT_EQ(shortImage.ParseBinary(bytes.first(30), nullptr), -1);

  // A well-formed block that counts other than the objects it follows (one object, two or
  // three records) is not taken: the object gets a blank record, so that the next object
  // added still owns the record of its own number.
  const std::size_t recordLength = static_cast<std::size_t>(layer.Table().RecordBufferLength());
  const std::size_t blockStart = image.size() - (kDbfBlockHeadBytes + kDbfBlockDescriptorBytes + recordLength);
  const std::string record = image.substr(image.size() - recordLength);
  for (const std::int32_t stated : {2, 3}) {
    SCOPED_TRACE(stated);
    std::string miscounted = image;
    std::memcpy(miscounted.data() + blockStart + kDbfBlockCountOffset, &stated, sizeof stated);
    for (std::int32_t extra = 1; extra < stated; ++extra) miscounted += record;
    GenEx counted;
    counted.SetGeometryKind(kKindPoint);
    const auto miscountedBytes =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(miscounted.data()), miscounted.size());
    ASSERT_GE(counted.ParseBinary(miscountedBytes, nullptr), 0);
    ASSERT_EQ(counted.PointRecordCount(), 1);
    EXPECT_EQ(counted.Table().RecordCount(), 1);
    EXPECT_EQ(counted.Table().GetInt(1, 0), 0);
  }
}

}  // namespace
