// Where GeoTIFF files land, against the corners gdalinfo reports for files gdal_translate
// wrote at test time: rasters of areas and of points (images and elevation grids), files in
// metres refused by the image openers, and elevation files of one name in two folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "raster/GsiDem.h"
#include "raster/GsiDemMesh.h"
#include "raster/ImageOpeners.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"
#include "raster/TiffGeoInfo.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr double kArcSecond = 1.0 / 3600.0;

// An ESRI ASCII grid of columns x rows cells of size degrees (or metres) whose lower-left
// corner is (x, y); the values rise to the east and the south.
void WriteAsciiGrid(const fs::path& path, int columns, int rows, double x, double y, double size) {
  std::ostringstream out;
  out.precision(17);
  out << "ncols " << columns << "\nnrows " << rows << "\nxllcorner " << x << "\nyllcorner " << y
      << "\ncellsize " << size << "\nNODATA_value -9999\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) out << (c == 0 ? "" : " ") << 10 + r * 3 + c;
    out << '\n';
  }
  testsupport::WriteFileBytes(path, out.str());
}

// The grid as a GeoTIFF of type in the reference system srs; point: a raster of points.
bool Translate(const fs::path& grid, const fs::path& tif, const char* type, const char* srs, bool point) {
  std::vector<std::string> argv = {"gdal_translate", "-q", "-ot", type, "-a_srs", srs};
  if (point) {
    argv.push_back("-mo");
    argv.push_back("AREA_OR_POINT=Point");
  }
  argv.push_back(grid.string());
  argv.push_back(tif.string());
  return testsupport::Run(argv).exitCode == 0;
}

// gdalinfo's corners: lower-left, upper-left, upper-right, lower-right, x then y, to the
// seven decimals gdalinfo prints (a third of a millisecond of arc, far below the half cell
// of 0.5" that tells the raster types apart).
constexpr double kGdalDecimals = 1e-7;

std::vector<double> GdalCorners(const fs::path& path) {
  const auto r = testsupport::RunPython(R"PY(
import json, subprocess, sys
info = json.loads(subprocess.run(['gdalinfo', '-json', sys.argv[1]], capture_output=True, check=True).stdout)
c = info['cornerCoordinates']
print(' '.join(repr(v) for k in ('lowerLeft', 'upperLeft', 'upperRight', 'lowerRight') for v in c[k]))
)PY",
                                        {path.string()});
  std::istringstream in(r.out);
  std::vector<double> v;
  double d = 0;
  while (in >> d) v.push_back(d);
  return v;
}

class GeoTiffPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("gdal_translate") || !testsupport::HaveTool("gdalinfo")) {
      GTEST_SKIP() << "gdal-bin missing";
    }
  }
  testsupport::TempDir dir_;
  platform::ScopedRecordingUi ui_;
};

}  // namespace

// A 1-arc-second grid as an 8-bit image and as 16-bit elevations, its raster of areas and
// of points: the corners of the tag reader, of a placed image and the extent of an
// elevation grid are gdalinfo's.
TEST_F(GeoTiffPlacement, RastersOfAreasAndOfPointsLieOnGdalsCorners) {
  const fs::path grid = dir_ / "grid.asc";
  WriteAsciiGrid(grid, 40, 30, 139.5, 35.5, kArcSecond);
  const struct {
    const char* name;
    const char* type;
    bool point;
  } cases[] = {
      {"image_area.tif", "Byte", false},
      {"image_point.tif", "Byte", true},
      {"dem_area.tif", "Int16", false},
      {"dem_point.tif", "Int16", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path tif = dir_ / c.name;
    ASSERT_TRUE(Translate(grid, tif, c.type, "EPSG:6668", c.point));
    const std::vector<double> gdal = GdalCorners(tif);
    ASSERT_EQ(gdal.size(), 8u);
    // The raster of points has its tie point on the first cell's centre.
    TiffGeoInfo geo;
    ASSERT_EQ(geo.Read(tif.string()), kResultSuccess);
    EXPECT_EQ(geo.pixelIsPoint, c.point);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(geo.corners[i].x, gdal[2 * i], kGdalDecimals) << "corner " << i;
      EXPECT_NEAR(geo.corners[i].y, gdal[2 * i + 1], kGdalDecimals) << "corner " << i;
    }
    if (std::string(c.type) == "Byte") {
      ImgMap image;
      ASSERT_EQ(OpenPlacedImage(image, tif.string(), nullptr, kPlaceFindByItself), kResultSuccess);
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(image.Corners()[i].x, gdal[2 * i], kGdalDecimals) << "corner " << i;
        EXPECT_NEAR(image.Corners()[i].y, gdal[2 * i + 1], kGdalDecimals) << "corner " << i;
      }
    } else {
      GsiDem dem(kDemKindGeoTiff);
      GsiDemMesh mesh(dem);
      ASSERT_EQ(mesh.ReadGeoTiff(tif.string()), kResultSuccess);
      EXPECT_NEAR(mesh.Extent().xmin, gdal[0], kGdalDecimals);
      EXPECT_NEAR(mesh.Extent().ymin, gdal[1], kGdalDecimals);
      EXPECT_NEAR(mesh.Extent().xmax, gdal[4], kGdalDecimals);
      EXPECT_NEAR(mesh.Extent().ymax, gdal[5], kGdalDecimals);
    }
  }
  EXPECT_TRUE(ui_.Texts().empty());
}

// Metres are not degrees: Web Mercator and a plane rectangular zone, opened by the work
// file's way of placing an image and as a normalised image, are refused with the message.
TEST_F(GeoTiffPlacement, MetresAreRefusedByTheImageOpeners) {
  const struct {
    const char* name;
    const char* srs;
    double x, y, size;
  } cases[] = {
      {"mercator.tif", "EPSG:3857", 15540000.0, 4250000.0, 25.0},
      {"zone9.tif", "EPSG:6677", -8000.0, -36000.0, 2.0},
      // Small plane coordinates whose corner alone would pass: the far corners do not.
      {"near_origin.tif", "EPSG:6677", 100.0, 50.0, 20.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path grid = dir_ / (std::string(c.name) + ".asc");
    WriteAsciiGrid(grid, 40, 30, c.x, c.y, c.size);
    const fs::path tif = dir_ / c.name;
    ASSERT_TRUE(Translate(grid, tif, "Byte", c.srs, false));
    ui_.Clear();
    ImgMap placed;
    EXPECT_EQ(OpenPlacedImage(placed, tif.string(), nullptr, kPlaceFindByItself), kResultReported);
    ImgNrm normalised;
    EXPECT_EQ(OpenNormalizedImage(normalised, tif.string(), nullptr), kResultReported);
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>(2, "経緯度座標系以外のGeoTIFFファイルを利用できません。"));
  }
}

// Two different elevation GeoTIFFs of one name in two folders both open; the same file
// twice opens once.
TEST_F(GeoTiffPlacement, ElevationFilesOfOneNameInTwoFolders) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  WriteAsciiGrid(dir_ / "a.asc", 20, 20, 139.5, 35.5, kArcSecond);
  WriteAsciiGrid(dir_ / "b.asc", 20, 20, 139.6, 35.5, kArcSecond);
  const fs::path a = dir_ / "a" / "dem.tif";
  const fs::path b = dir_ / "b" / "DEM.tif";
  ASSERT_TRUE(Translate(dir_ / "a.asc", a, "Int16", "EPSG:6668", false));
  ASSERT_TRUE(Translate(dir_ / "b.asc", b, "Int16", "EPSG:6668", false));
  GsiDem dem(kDemKindGeoTiff);
  EXPECT_EQ(dem.LoadFiles({a.string(), b.string()}, false), 2);
  EXPECT_EQ(dem.LoadFiles({a.string(), (dir_ / "b" / "." / "DEM.tif").string()}, false), 0);
  ASSERT_EQ(dem.Meshes().size(), 2u);
  EXPECT_NEAR(dem.Extent().xmin, 139.5, kGdalDecimals);
  EXPECT_NEAR(dem.Extent().xmax, 139.6 + 20 * kArcSecond, kGdalDecimals);
  EXPECT_TRUE(ui_.Texts().empty());
}
