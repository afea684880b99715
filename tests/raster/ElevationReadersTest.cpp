// The readers of elevation grids against the fixtures of tests/raster/DemFixtures.py: the
// elevation-model XML and the sheet-coded .lem files against the writer's own values, the
// digital-map .mem files and the GeoTIFF and ASTER tiles against GDAL; damaged and foreign
// files give their result codes and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "common/MercatorDisplay.h"
#include "platform/UiServices.h"
#include "raster/GsiDem.h"
#include "raster/GsiDemMesh.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using demfixtures::Grid;

std::vector<int> GridOf(const GsiDemMesh& mesh) { return std::vector<int>(mesh.Grid().begin(), mesh.Grid().end()); }

const Grid* Expected(const std::string& name, bool aster = false) {
  const auto& grids = demfixtures::Grids(aster);
  auto it = grids.find(name);
  return it == grids.end() ? nullptr : &it->second;
}

class ElevationReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
    dir_ = demfixtures::Folder();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(ElevationReaders, DemXmlGivesTheWritersGrid) {
  // Start point (1, 0): one no-data cell before the first tuple; sea and inland water give
  // the water mark, データなし and -9999 no data; 5 m values are tenths (123.4 -> 1234,
  // 3276.8 and 4000.0 wrap below -20000); 10 m values round half away from zero (123.5 ->
  // 124, -0.5 -> -1) and tuples past the last cell are ignored.
  struct Case {
    const char* name;
    int demKind;
    FRECT extent;
  } const cases[] = {
      {"dem5.xml", 1, {139.7375, 35.666666667, 139.75, 35.675}},
      {"dem10.xml", 2, {139.625, 35.666666667, 139.75, 35.75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedRecordingUi ui;
    GsiDem dem(c.demKind);
    GsiDemMesh mesh(dem);
    ASSERT_EQ(mesh.ReadGsiXml(Path(c.name)), kResultSuccess);
    const Grid* expected = Expected(c.name);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(mesh.Width(), expected->width);
    EXPECT_EQ(mesh.Height(), expected->height);
    EXPECT_EQ(GridOf(mesh), expected->values);
    EXPECT_EQ(mesh.Extent(), c.extent);
    EXPECT_EQ(mesh.DisplayName(), fs::path(c.name).stem().string());
    EXPECT_TRUE(ui.Texts().empty());
  }
}

TEST_F(ElevationReaders, DemXmlWithoutDataOrOfAnotherGridSize) {
  struct Case {
    const char* name;
    int demKind;
    ResultCode result;
    const char* message;  // nullptr: none
  } const cases[] = {
      {"meta.xml", 2, kResultNoData, nullptr},
      {"empty.xml", 2, kResultNoData, "Vandrelokで読み込めるデータがありませんでした。"},
      // A 10 m file chosen under the 5 m entry would read ten times too low.
      {"dem10.xml", 1, kResultDecoderFailed, "「10mメッシュ（標高）」"},
      {"dem5.xml", 2, kResultDecoderFailed, "「5mメッシュ（標高）」"},
      {"missing.xml", 2, kResultDecoderFailed, "を開けませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedRecordingUi ui;
    GsiDem dem(c.demKind);
    GsiDemMesh mesh(dem);
    EXPECT_EQ(mesh.ReadGsiXml(Path(c.name)), c.result);
    const std::vector<std::string> texts = ui.Texts();
    if (c.message == nullptr) {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_NE(texts[0].find(c.message), std::string::npos) << texts[0];
    }
  }
}

// A grid whose envelope places it nowhere (upper corner not above and east of the lower
// one) or whose size is negative holds nothing a saved file could bring back: refused at
// open with the message of a file without data, before its grid is made.
TEST(ElevationXmlPlacement, EmptyOrInvertedEnvelopesAndNegativeSizesAreRefused) {
  const auto xml = [](const char* lower, const char* upper, const char* high) {
    return std::string("<Dataset><DEM><type>10mメッシュ（標高）</type><coverage><gml:boundedBy "
                       "xmlns:gml=\"http://www.opengis.net/gml/3.2\"><gml:Envelope><gml:lowerCorner>") +
           lower + "</gml:lowerCorner><gml:upperCorner>" + upper +
           "</gml:upperCorner></gml:Envelope></gml:boundedBy><gridDomain><Grid><limits><GridEnvelope><low>0 0</low>"
           "<high>" + high + "</high></GridEnvelope></limits></Grid></gridDomain><rangeSet><DataBlock><tupleList>"
           "地表面,1.0\n地表面,2.0\n地表面,3.0\n地表面,4.0</tupleList></DataBlock></rangeSet></coverage></DEM></Dataset>";
  };
  const struct {
    std::string text;
    ResultCode result;
    const char* note;
  } cases[] = {
      {xml("35.0 139.0", "35.1 139.1", "1 1"), kResultSuccess, "a placed grid of 2 x 2"},
      {xml("35.1 139.1", "35.0 139.0", "1 1"), kResultNoData, "upper corner below and west of the lower"},
      {xml("35.0 139.0", "35.0 139.1", "1 1"), kResultNoData, "no height"},
      {xml("35.0 139.0", "35.1 139.0", "1 1"), kResultNoData, "no width"},
      {xml("35.0 139.0", "35.0 139.0", "1 1"), kResultNoData, "one point"},
      {xml("35.0 139.0", "35.1 139.1", "-5 1"), kResultNoData, "negative width"},
      {xml("35.0 139.0", "35.1 139.1", "1 -5"), kResultNoData, "negative height"},
  };
  for (const auto& c : cases) {
    platform::ScopedRecordingUi ui;
    GsiDem dem(2);
    GsiDemMesh mesh(dem);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(mesh.ReadGsiXml(bytes, "grid.xml"), c.result) << c.note;
    if (c.result == kResultSuccess) {
      EXPECT_TRUE(ui.Texts().empty()) << c.note;
      continue;
    }
    EXPECT_TRUE(mesh.Grid().empty()) << c.note;
    ASSERT_EQ(ui.Texts().size(), 1u) << c.note;
    EXPECT_EQ(ui.Texts()[0], "grid.xml\nVandrelokで読み込めるデータがありませんでした。") << c.note;
  }
}

TEST_F(ElevationReaders, DemXmlSizesBeyondTheBytesAreRefused) {
  // A grid claiming 40000 x 40000 cells in a file of a few hundred bytes takes no memory.
  const std::string xml =
      "<Dataset><DEM><type>10mメッシュ（標高）</type><coverage><gridDomain><Grid><limits><GridEnvelope>"
      "<low>0 0</low><high>39999 39999</high></GridEnvelope></limits></Grid></gridDomain><rangeSet>"
      "<DataBlock><tupleList>地表面,1.0</tupleList></DataBlock></rangeSet></coverage></DEM></Dataset>";
  platform::ScopedRecordingUi ui;
  GsiDem dem(2);
  GsiDemMesh mesh(dem);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
  EXPECT_EQ(mesh.ReadGsiXml(bytes, "big.xml"), kResultDecoderFailed);
  EXPECT_TRUE(mesh.Grid().empty());
  EXPECT_EQ(ui.Texts().size(), 1u);
}

TEST_F(ElevationReaders, MeshFilesAgreeWithGdal) {
  // GDAL's JDEM driver reads the five characters as tenths; the grid keeps four of them,
  // the whole metres truncated toward zero.
  platform::ScopedRecordingUi ui;
  GsiDem dem(6);
  GsiDemMesh mesh(dem);
  ASSERT_EQ(mesh.ReadMeshFile(Path("full.mem")), kResultSuccess);
  ASSERT_EQ(mesh.Width(), 200);
  ASSERT_EQ(mesh.Height(), 200);
  EXPECT_EQ(GridOf(mesh), Expected("full.mem")->values);
  EXPECT_EQ(mesh.DisplayName(), "full.mem（東京西南部）");
  std::vector<std::pair<int, int>> pixels;
  for (int r = 0; r < 200; r += 7) {
    for (int c = 0; c < 200; c += 13) pixels.emplace_back(c, r);
  }
  pixels.emplace_back(1, 3);  // "  -55": -5.5 m, -5 in whole metres
  pixels.emplace_back(199, 199);
  const std::vector<double> gdal = demfixtures::GdalValues(dir_ / "full.mem", pixels);
  ASSERT_EQ(gdal.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto [c, r] = pixels[i];
    // GDAL holds the tenths as float32 values times 0.1: round before truncating.
    const double tenths = std::round(gdal[i] * 10.0);
    EXPECT_EQ(mesh.Grid()[static_cast<std::size_t>(r * 200 + c)], static_cast<int>(std::trunc(tenths / 10.0)))
        << c << "," << r;
  }
  EXPECT_TRUE(ui.Texts().empty());

  // Rows flagged absent hold the water value of the 50 m kind.
  GsiDemMesh partial(dem);
  ASSERT_EQ(partial.ReadMeshFile(Path("partial.mem")), kResultSuccess);
  EXPECT_EQ(GridOf(partial), Expected("partial.mem")->values);
}

TEST_F(ElevationReaders, DamagedMeshFilesGiveNothing) {
  const std::string full = testsupport::ReadFileBytes(dir_ / "full.mem");
  struct Case {
    std::string bytes;
    const char* note;
  } const cases[] = {
      {full.substr(0, 1000), "head cut"},
      {full.substr(0, 1011 + 3 * 1011 + 50), "rows cut"},
      {std::string(full).replace(0, 6, "123456"), "mesh code out of range"},
      {std::string(full).replace(23, 3, "150"), "unknown grid size"},
      {std::string(full).replace(1009, 2, "xx"), "no line end after the head"},
      {std::string(full).replace(1011 + 1010, 1, "x"), "a record without its line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    GsiDem dem(6);
    GsiDemMesh mesh(dem);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(mesh.ReadMeshFile(bytes, "x.mem"), kResultDecoderFailed);
    EXPECT_TRUE(ui.Texts().empty());
  }
}

TEST_F(ElevationReaders, SheetHeadsNameTheSheetOfTheMeshReader) {
  platform::ScopedRecordingUi ui;
  GsiDem dem(6);
  GsiDemMesh mesh(dem);
  ASSERT_EQ(mesh.ReadMeshFile(Path("full.mem")), kResultSuccess);
  FRECT extent{};
  EXPECT_EQ(ReadSheetHeader(Path("full.mem"), extent), 200);
  EXPECT_EQ(extent, mesh.Extent());
  // The 1:25,000 sheet of mesh 533946 lies within a few seconds of the mesh.
  EXPECT_NEAR(extent.xmin, 139.75, 0.01);
  EXPECT_NEAR(extent.ymin, 35 + 40.0 / 60, 0.01);
  EXPECT_NEAR(extent.xmax, 139.875, 0.01);
  EXPECT_NEAR(extent.ymax, 35.75, 0.01);

  // The head alone is enough, with a line end of one byte as well as two.
  const std::string full = testsupport::ReadFileBytes(dir_ / "full.mem");
  auto read = [](const std::string& bytes, FRECT& out) {
    return ReadSheetHeader(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out);
  };
  FRECT head{};
  EXPECT_EQ(read(full.substr(0, 1011), head), 200);
  EXPECT_EQ(head, extent);
  std::string oneByteEnd = full.substr(0, 1010);
  oneByteEnd[1009] = '\n';
  EXPECT_EQ(read(oneByteEnd, head), 200);
  struct Case {
    std::string bytes;
    const char* note;
  } const cases[] = {
      {"", "nothing"},
      {full.substr(0, 1009), "head cut"},
      {std::string(full).replace(0, 6, "123456"), "mesh code out of range"},
      {std::string(full).replace(0, 6, "53394x"), "mesh code not a number"},
      {std::string(full).replace(23, 3, "150"), "unknown grid size"},
      {std::string(full).replace(1009, 2, "xx"), "no line end after the head"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FRECT untouched{1, 2, 3, 4};
    EXPECT_EQ(read(c.bytes, untouched), 0);
    EXPECT_EQ(untouched, (FRECT{1, 2, 3, 4}));
  }
  EXPECT_EQ(ReadSheetHeader(Path("no-such.mem"), extent), 0);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ElevationReaders, SheetMeshFiles) {
  // -1111 is no data, 45000 wraps below -20000, rows are placed by their numbers, and a
  // file two bytes short (no last line end) is taken.
  for (const char* name : {"09LD352.lem", "short/09LD352.lem"}) {
    SCOPED_TRACE(name);
    platform::ScopedRecordingUi ui;
    GsiDem dem(5);
    GsiDemMesh mesh(dem);
    ASSERT_EQ(mesh.ReadSheetMeshFile(Path(name), 400, 300, false), kResultSuccess);
    EXPECT_EQ(GridOf(mesh), Expected(name)->values);
    EXPECT_EQ(mesh.Zone(), 9);
    EXPECT_EQ(mesh.SecondRect(), (FRECT{-18000, -40500, -16000, -39000}));
    EXPECT_EQ(mesh.DisplayName(), "09LD352.lem");
    EXPECT_TRUE(ui.Texts().empty());
  }
  // The 2 m sheet size does not match a 5 m file.
  platform::ScopedRecordingUi ui;
  GsiDem dem(9);
  GsiDemMesh mesh(dem);
  EXPECT_EQ(mesh.ReadSheetMeshFile(Path("09LD352.lem"), 1000, 750, false), kResultDecoderFailed);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("数値地図 2mメッシュ ではありません。"), std::string::npos);
}

TEST_F(ElevationReaders, GeoTiffsAgreeWithGdal) {
  // 16-bit files hold whole metres (-9999 stays: water); 32- and 64-bit floats tenths
  // (-9999.0 becomes no data), tiled and compressed or in strips.
  struct Case {
    const char* name;
    bool tenths;
    FRECT extent;
  } const cases[] = {
      {"int16.tif", false, {139.5, 35.7, 139.6, 35.8}},
      {"float32.tif", true, {139.5, 35.7, 139.6, 35.8}},
      // West of -30 degrees: moved east of Japan.
      {"float64.tif", true, {239.0, 35.7, 239.1, 35.8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedRecordingUi ui;
    GsiDem dem(12);
    GsiDemMesh mesh(dem);
    ASSERT_EQ(mesh.ReadGeoTiff(Path(c.name)), kResultSuccess);
    ASSERT_EQ(mesh.Width(), 40);
    ASSERT_EQ(mesh.Height(), 30);
    EXPECT_EQ(mesh.HoldsTenths(), c.tenths);
    EXPECT_NEAR(mesh.Extent().xmin, c.extent.xmin, 1e-9);
    EXPECT_NEAR(mesh.Extent().ymin, c.extent.ymin, 1e-9);
    EXPECT_NEAR(mesh.Extent().xmax, c.extent.xmax, 1e-9);
    EXPECT_NEAR(mesh.Extent().ymax, c.extent.ymax, 1e-9);
    std::vector<std::pair<int, int>> pixels;
    for (int r = 0; r < 30; ++r) {
      for (int col = 0; col < 40; ++col) pixels.emplace_back(col, r);
    }
    const std::vector<double> gdal = demfixtures::GdalValues(dir_ / c.name, pixels);
    ASSERT_EQ(gdal.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      int expected = static_cast<int>(gdal[i]);
      if (c.tenths) expected = gdal[i] == -9999.0 ? kDemNoData : static_cast<int>(std::lround(gdal[i] * 10.0));
      ASSERT_EQ(mesh.Grid()[i], expected) << pixels[i].first << "," << pixels[i].second;
    }
    // Cell size: the geodesic length of one cell's south edge, 0.0025 degrees at 35.7.
    EXPECT_EQ(mesh.CellSize(), 226.0);
    EXPECT_TRUE(ui.Texts().empty());
  }
}

// The value a stored grid cell must hold for a sample GDAL reads as g: cells the file
// declares empty are no data; in whole metres -9999 stays water whatever the declaration;
// heights above the top of tenths are held at 4553.5 m, below the bottom they are water.
// GDAL prints 15 digits: floating-point samples are compared as the file's floats.
int StoredFor(double g, bool tenths, std::optional<double> noData) {
  constexpr int kWater = -9999;
  if (!tenths && g == -9999.0) return kWater;
  if (!tenths && noData && g == *noData) return kDemNoData;
  if (!tenths) return g < -20000.0 ? kWater : static_cast<int>(g);
  if (g == -9999.0 || (noData && static_cast<float>(g) == static_cast<float>(*noData))) return kDemNoData;
  const double t = std::round(g * 10.0);
  if (t > 45535.0) return 45535 - 65536;
  if (t < -20000.0) return kWater;
  return t > 32767.0 ? static_cast<int>(t) - 65536 : static_cast<int>(t);
}

TEST_F(ElevationReaders, GeoTiffsHonourTheirNoDataAndSayWhatTheGridCannotHold) {
  constexpr const char* kAbove = "\n4553.5 m を超える標高値は 4553.5 m として扱います。";
  const std::string belowTenths = "\n-2000.0 m 未満の標高値は水部として扱います。";
  struct Case {
    const char* name;
    bool tenths;
    std::optional<double> noData;  // as gdalinfo reports it
    std::string message;           // after the path; empty: no message
    std::vector<std::tuple<int, int, int>> cells;  // column, row, stored value
  } const cases[] = {
      {"void16.tif", false, -32768.0, "", {{4, 3, kDemNoData}, {7, 5, kDemNoData}, {0, 0, -9999}}},
      {"void16u.tif", false, 65535.0, "", {{3, 2, kDemNoData}}},
      {"water16.tif", false, -9999.0, "", {{0, 0, -9999}}},
      {"low16.tif", false, std::nullopt, "\n-20000.0 m 未満の標高値は水部として扱います。",
       {{1, 1, -9999}, {2, 1, -9999}, {3, 1, -20000}}},
      {"void32.tif", true, -32767.0, "", {{20, 10, kDemNoData}, {24, 11, kDemNoData}, {1, 0, kDemNoData}}},
      {"lowest32.tif", true, -static_cast<double>(std::numeric_limits<float>::max()), "", {{4, 4, kDemNoData}}},
      {"high32.tif", true, -32767.0, kAbove,
       {{5, 5, 45535 - 65536}, {6, 5, 45535 - 65536}, {7, 5, 45535 - 65536}, {6, 6, kDemNoData}}},
      {"deep32.tif", true, std::nullopt, belowTenths, {{4, 4, -9999}, {5, 4, -20000}}},
      {"range64.tif", true, -99999.0, kAbove + belowTenths,
       {{2, 2, 45535 - 65536}, {3, 3, -9999}, {4, 4, kDemNoData}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedRecordingUi ui;
    GsiDem dem(12);
    GsiDemMesh mesh(dem);
    ASSERT_EQ(mesh.ReadGeoTiff(Path(c.name)), kResultSuccess);
    const int width = mesh.Width();
    ASSERT_EQ(mesh.HoldsTenths(), c.tenths);
    for (const auto& [col, row, stored] : c.cells) {
      EXPECT_EQ(mesh.Grid()[static_cast<std::size_t>(row * width + col)], stored) << col << "," << row;
    }
    std::vector<std::pair<int, int>> pixels;
    for (int r = 0; r < mesh.Height(); ++r) {
      for (int col = 0; col < width; ++col) pixels.emplace_back(col, r);
    }
    const std::vector<double> gdal = demfixtures::GdalValues(dir_ / c.name, pixels);
    ASSERT_EQ(gdal.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(mesh.Grid()[i], StoredFor(gdal[i], c.tenths, c.noData)) << pixels[i].first << "," << pixels[i].second;
    }
    if (c.message.empty()) {
      EXPECT_TRUE(ui.Texts().empty());
    } else {
      ASSERT_EQ(ui.Texts().size(), 1u) << "one message for the file";
      EXPECT_EQ(ui.Texts()[0], Path(c.name) + c.message);
    }
  }
}

// What the user meets over a void: no value (not water, not a plateau), and classes that
// end at the file's real top.
TEST_F(ElevationReaders, GeoTiffVoidsAnswerNoElevationAndStayOutOfTheClasses) {
  platform::ScopedRecordingUi ui;
  GsiDem dem(12);
  ASSERT_EQ(dem.LoadFiles({Path("void16.tif")}, false), 1);
  const double cw = 0.1 / 40;
  const double ch = 0.1 / 30;
  auto at = [&](int col, int row) { return FPOINT{139.5 + (col + 0.5) * cw, 35.8 - (row + 0.5) * ch}; };
  double metres = 0.0;
  EXPECT_FALSE(dem.GetElevation(at(5, 4), metres)) << "a void has no elevation";
  ASSERT_TRUE(dem.GetElevation(at(0, 0), metres));
  EXPECT_EQ(metres, -9999.0) << "-9999 is water";
  ASSERT_TRUE(dem.GetElevation(at(1, 0), metres));
  EXPECT_EQ(metres, 31 - 200);
  // The fixture's heights reach 2799 m: the top class ends just above.
  EXPECT_LE(dem.Relief().classValues[0], 2800);
  EXPECT_TRUE(ui.Texts().empty());

  GsiDem high(12);
  ASSERT_EQ(high.LoadFiles({Path("high32.tif")}, false), 1);
  ASSERT_TRUE(high.GetElevation(at(5, 5), metres));
  EXPECT_DOUBLE_EQ(metres, 4553.5) << "5000 m held at the top";
  EXPECT_FALSE(high.GetElevation(at(6, 6), metres)) << "a declared hole";
}

TEST_F(ElevationReaders, GeoTiffInPlaneMetresIsRefused) {
  platform::ScopedRecordingUi ui;
  GsiDem dem(12);
  GsiDemMesh mesh(dem);
  EXPECT_EQ(mesh.ReadGeoTiff(Path("plane.tif")), kResultDecoderFailed);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("経緯度（度単位）ではありません。"), std::string::npos);
}

TEST_F(ElevationReaders, DamagedGeoTiffsGiveResultCodes) {
  const std::string good = testsupport::ReadFileBytes(dir_ / "float32.tif");
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{200}, good.size() / 2, good.size() - 1}) {
    SCOPED_TRACE(cut);
    platform::ScopedRecordingUi ui;
    GsiDem dem(12);
    GsiDemMesh mesh(dem);
    const std::string bytes = good.substr(0, cut);
    const ResultCode r = mesh.ReadGeoTiff(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "cut.tif");
    EXPECT_NE(r, kResultSuccess);
  }
}

TEST(ElevationAster, TilesAgreeWithGdal) {
  if (demfixtures::Folder(true).empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
  const fs::path dir = demfixtures::Folder(true);
  platform::ScopedRecordingUi ui;
  GsiDem dem(11);
  GsiDemMesh mesh(dem);
  const fs::path file = dir / "ASTGTM_N35E139_dem.tif";
  ASSERT_EQ(mesh.ReadAsterGdem(file.string(), 0.0, 0.0), kResultSuccess);
  ASSERT_EQ(mesh.Width(), 3600);
  ASSERT_EQ(mesh.Height(), 3600);
  EXPECT_TRUE(mesh.IsTiled());
  EXPECT_EQ(mesh.SubTiles().size(), 225u);
  // The north row and the east column of the file are dropped: grid row r is file row r + 1.
  std::vector<std::pair<int, int>> pixels = {{200, 100}, {201, 101}, {0, 1}, {3599, 3600}, {1234, 2345}};
  for (int i = 0; i < 3600; i += 397) pixels.emplace_back(i, 3600 - i);
  const std::vector<double> gdal = demfixtures::GdalValues(file, pixels);
  ASSERT_EQ(gdal.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto [c, r] = pixels[i];
    int expected = static_cast<int>(gdal[i]);
    if (expected == 0) expected = -9999;
    else if (expected == -9999) expected = kDemNoData;
    EXPECT_EQ(mesh.Grid()[static_cast<std::size_t>(r - 1) * 3600 + static_cast<std::size_t>(c)], expected) << c << "," << r;
  }
  EXPECT_EQ(mesh.Grid()[static_cast<std::size_t>(99) * 3600 + 200], -9999) << "0 is water";
  EXPECT_EQ(mesh.Grid()[static_cast<std::size_t>(100) * 3600 + 201], kDemNoData) << "-9999 is no data";
  // West and south from the bounds, east and north one second in.
  const double half = 0.5 / 3600;
  EXPECT_NEAR(mesh.Extent().xmin, 139 - half, 1e-9);
  EXPECT_NEAR(mesh.Extent().xmax, 140 + half - 1.0 / 3600, 1e-9);
  EXPECT_NEAR(mesh.Extent().ymax, 36 + half - 1.0 / 3600, 1e-9);

  // A tile at 120 degrees west lies at 239 to 240 degrees, east of Japan; tiled files read
  // tile by tile.
  GsiDemMesh west(dem);
  ASSERT_EQ(west.ReadAsterGdem((dir / "ASTGTM_N35W121_dem.tif").string(), 0.0, 0.0), kResultSuccess);
  EXPECT_NEAR(west.Extent().xmin, 239 - half, 1e-9);
  EXPECT_EQ(GridOf(west), GridOf(mesh));
  EXPECT_TRUE(ui.Texts().empty());

  // 3600 x 3600 (without the overlapping row and column) is no ASTER tile.
  GsiDemMesh small(dem);
  EXPECT_EQ(small.ReadAsterGdem((dir / "ASTGTM_N34E139_dem.tif").string(), 0.0, 0.0), kResultDecoderFailed);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("ASTER GDEMのファイルではありません。"), std::string::npos);
}

}  // namespace
