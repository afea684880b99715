// What the TIFF writer produces, as gdalinfo, listgeo and PIL read it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "raster/Ras.h"
#include "raster/TiffGeoInfo.h"
#include "raster/TiffInfo.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kW = 41;  // rows of 123 bytes: padded in the bitmap
constexpr int kH = 30;
// 0.41 degrees over 41 columns and 0.30 over 30 rows: each pixel is 0.01 degree in both
// directions, up to rounding.
constexpr FRECT kExtent{139.5, 35.25, 139.91, 35.55};

// A 24-bit image whose every pixel differs from its neighbours.
void MakeImage(Ras& ras) {
  ASSERT_TRUE(ras.Bitmap().Create(kW, kH, 24));
  std::span<std::uint8_t> pixels = ras.Bitmap().Pixels();
  const int stride = ras.Bitmap().Stride();
  for (int row = 0; row < kH; ++row) {
    for (int x = 0; x < kW; ++x) {
      // Rows are stepped by the stride and not by 3 x kW, because each is padded beyond its 123
      // bytes. The row here counts in storage order.
      std::uint8_t* p = pixels.data() + row * stride + 3 * x;
      // The three bytes are blue, green and red. Their extremes are 40 x 5 + 29 = 229, 29 x 8 =
      // 232 and 255 - 120 = 135, so no value wraps and a swapped channel or shifted row shows.
      p[0] = static_cast<std::uint8_t>(x * 5 + row);
      p[1] = static_cast<std::uint8_t>(row * 8);
      p[2] = static_cast<std::uint8_t>(255 - x * 3);
    }
  }
  ras.SetExtent(kExtent);
}

// For each file, what gdalinfo -json says (the EPSG code of the CRS, the size, the
// geotransform, the upper-left and lower-right corners, the compression or "NONE"), what
// listgeo prints, and the colours PIL decodes. The tools of all files run at once.
constexpr const char* kInspect = R"PY(
import json, re, subprocess, sys
from PIL import Image
runs = [(f, subprocess.Popen(['gdalinfo', '-json', f], stdout=subprocess.PIPE),
         subprocess.Popen(['listgeo', f], stdout=subprocess.PIPE)) for f in sys.argv[1:]]
for f, gdal, listgeo in runs:
    info = json.loads(gdal.communicate()[0])
    wkt = info.get('coordinateSystem', {}).get('wkt', '')
    ids = re.findall(r'ID\["EPSG",(\d+)\]', wkt)
    c = info.get('cornerCoordinates', {})
    print(ids[-1] if ids else 0, *info['size'], *info.get('geoTransform', [0, 1, 0, 0, 0, 1]),
          *c.get('upperLeft', [0, 0]), *c.get('lowerRight', [0, 0]),
          info.get('metadata', {}).get('IMAGE_STRUCTURE', {}).get('COMPRESSION', 'NONE'))
    print(json.dumps(listgeo.communicate()[0].decode()))
    print(Image.open(f).convert('RGB').tobytes().hex())
)PY";

// What the tools report for one file, filled by Inspect in the order in which the script prints
// it. An epsg of 0 means that gdalinfo found no coordinate system with an EPSG code.
struct Facts {
  int epsg = 0;
  int width = 0, height = 0;
  // GDAL's geotransform: left edge, pixel width, row rotation, top edge, column rotation, pixel
  // height. The height is negative in an image with north at the top.
  double gt[6] = {};
  double ulx = 0, uly = 0, lrx = 0, lry = 0;
  std::string compression;
  std::string keys;  // listgeo's text, quoted as JSON (enough to search in)
  std::vector<std::uint32_t> colours;  // COLORREF, rows from the top
};

// Runs the script once for all paths and reads three lines for each, in the order of the paths:
// the numbers, the listgeo text and the pixels in hex. Results are matched to files by index
// alone, so the script must keep that order.
std::vector<Facts> Inspect(const std::vector<std::string>& paths) {
  const testsupport::CommandResult r = testsupport::RunPython(kInspect, paths);
  std::vector<Facts> all;
  std::istringstream in(r.out);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Facts f;
    in >> f.epsg >> f.width >> f.height;
    for (double& v : f.gt) in >> v;
    in >> f.ulx >> f.uly >> f.lrx >> f.lry >> f.compression;
    in >> std::ws;
    // The whitespace skipped before this includes the newline that >> leaves behind. Without that
    // skip, getline would return an empty rest of line and the pixels would be taken from the
    // listgeo text.
    std::getline(in, f.keys);
    std::string hex;
    std::getline(in, hex);
    // Six hex digits make one pixel in the order red, green, blue. FF8000 becomes 0x0080FF, with
    // red in the low byte, so it can be compared with GetPixelColor directly. The bound keeps an
    // incomplete last group out.
    for (std::size_t k = 0; k + 5 < hex.size(); k += 6) {
      f.colours.push_back(std::stoul(hex.substr(k, 2), nullptr, 16) |
                          (std::stoul(hex.substr(k + 2, 2), nullptr, 16) << 8) |
                          (std::stoul(hex.substr(k + 4, 2), nullptr, 16) << 16));
    }
    all.push_back(f);
  }
  return all;
}

class TiffWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing tool fails the test and does not skip it, so the checks cannot drop out unnoticed.
    for (const char* tool : {"gdalinfo", "listgeo", testsupport::kPython}) {
      ASSERT_TRUE(testsupport::HaveTool(tool)) << tool;
    }
  }
  // Not static, so each test has its own directory and file names may repeat between tests.
  testsupport::TempDir dir_;
};

TEST_F(TiffWrite, GeoTiffAsGdalListgeoAndPilReadIt) {
  Ras ras;
  MakeImage(ras);
  struct Case {
    int compression;
    double resolution;
    const char* gdalCompression;
    const char* resolutionText;
    const char* file;
  } const cases[] = {
      {kTiffCompressionNone, 0.0, "NONE", "0", "none.tif"},
      {kTiffCompressionLzw, 300.0, "LZW", "300dpi", "lzw.tif"},
      {kTiffCompressionDeflate, 96.0, "DEFLATE", "96dpi", "deflate.tif"},
  };
  std::vector<std::string> paths;
  // All files are written before any is inspected, which lets one Inspect call run the tools for
  // all of them.
  for (const Case& c : cases) {
    paths.push_back((dir_.path() / c.file).string());
    ASSERT_EQ(ras.WriteTiff(paths.back(), c.compression, c.resolution), kResultSuccess) << c.file;
  }
  const std::vector<Facts> facts = Inspect(paths);
  ASSERT_EQ(facts.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Case& c = cases[i];
    const Facts& f = facts[i];
    const std::string& path = paths[i];
    // The script takes the last EPSG code in the WKT, since codes of nested parts come before that
    // of the whole system. 6668 is JGD2011 in geographic coordinates.
    EXPECT_EQ(f.epsg, 6668) << c.file;
    EXPECT_EQ(f.width, kW);
    EXPECT_EQ(f.height, kH);
    // 0.41 / 41 gives 0.01 degree. The extent is that of the pixels' outer edges, so it is divided
    // by the number of columns and not by one less.
    EXPECT_NEAR(f.gt[1], (kExtent.xmax - kExtent.xmin) / kW, 1e-12) << "pixel width";
    EXPECT_NEAR(f.gt[5], -(kExtent.ymax - kExtent.ymin) / kH, 1e-12) << "pixel height";
    EXPECT_EQ(f.gt[2], 0.0);
    EXPECT_EQ(f.gt[4], 0.0);
    EXPECT_NEAR(f.ulx, kExtent.xmin, 1e-9) << "corners are the layer's extent";
    EXPECT_NEAR(f.uly, kExtent.ymax, 1e-9);
    EXPECT_NEAR(f.lrx, kExtent.xmax, 1e-9);
    EXPECT_NEAR(f.lry, kExtent.ymin, 1e-9);
    EXPECT_EQ(f.compression, c.gdalCompression);
    // The keys are searched for one by one in the listgeo text, so their order and any further
    // keys do not matter.
    for (const char* key : {"GTModelTypeGeoKey (Short,1): ModelTypeGeographic",
                            "GTRasterTypeGeoKey (Short,1): RasterPixelIsArea",
                            "GeographicTypeGeoKey (Short,1): Code-6668", "JGD2011",
                            "GeogAngularUnitsGeoKey (Short,1): Angular_Degree",
                            "GeogSemiMajorAxisGeoKey (Double,1): 6378137",
                            "GeogInvFlatteningGeoKey (Double,1): 298.257222101",
                            "GeogTOWGS84GeoKey (Double,3)"}) {
      EXPECT_NE(f.keys.find(key), std::string::npos) << c.file << ": " << key << "\n" << f.keys;
    }
    ASSERT_EQ(f.colours.size(), static_cast<std::size_t>(kW * kH)) << c.file;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(f.colours[static_cast<std::size_t>(y * kW + x)], ras.Bitmap().GetPixelColor(x, y))
            << c.file << " " << x << "," << y;
      }
    }

    Ras back;
    ASSERT_EQ(back.ReadTiff(path), kResultSuccess);
    // Compares whole packed blocks, so the written file must come back with the same rows and the
    // same channel order, whichever compression was used.
    const auto a = back.Bitmap().PackedBlock();
    const auto b = ras.Bitmap().PackedBlock();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "read back unchanged";

    TiffGeoInfo geo;
    ASSERT_EQ(geo.Read(path), kResultSuccess);
    // Lower left, upper left, upper right, lower right: the order in which TiffGeoInfo fills its
    // corners.
    const std::array<FPOINT, 4> corners = {{{kExtent.xmin, kExtent.ymin},
                                            {kExtent.xmin, kExtent.ymax},
                                            {kExtent.xmax, kExtent.ymax},
                                            {kExtent.xmax, kExtent.ymin}}};
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(geo.corners[k].x, corners[k].x, 1e-9) << c.file << " corner " << k;
      EXPECT_NEAR(geo.corners[k].y, corners[k].y, 1e-9) << c.file << " corner " << k;
    }

    int w = 0, h = 0, bits = 0;
    std::string resolution;
    ASSERT_EQ(ReadTiffInfo(path, w, h, bits, resolution), kResultSuccess);
    EXPECT_EQ(bits, 24);
    // The resolution has to survive the trip through the file's tags: 300.0 reads back as
    // "300dpi", and 0.0 as "0".
    EXPECT_EQ(resolution, c.resolutionText);
  }
}

TEST_F(TiffWrite, OnlyTwentyFourBitImagesAreWritten) {
  const std::filesystem::path path = dir_.path() / "old.tif";
  // An existing file stands at the target, so the test notices a writer that opens or empties it
  // before it has checked the image.
  testsupport::WriteFileBytes(path, "old");
  platform::ScopedRecordingUi ui;
  Ras eight;
  ASSERT_TRUE(eight.Bitmap().Create(4, 4, 8));
  // An 8-bit image is refused with a message for the user, hence kResultReported and one recorded
  // text.
  EXPECT_EQ(eight.WriteTiff(path.string(), kTiffCompressionLzw, 0), kResultReported);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "TIFF形式は、RGBカラー以外はサポートしていません。（8 ビット）");
  EXPECT_EQ(testsupport::ReadFileBytes(path), "old") << "nothing written";

  Ras empty;
  // A Ras without a bitmap fails with a plain code and no message, so the count of texts is still
  // 1 at the end.
  EXPECT_EQ(empty.WriteTiff(path.string(), kTiffCompressionNone, 0), kResultWriteFailed);
  EXPECT_EQ(testsupport::ReadFileBytes(path), "old");
  EXPECT_EQ(ui.Texts().size(), 1u);
}

TEST_F(TiffWrite, OnlyExtentsInDegreesBecomeGeoTiff) {
  // Only the first case may be georeferenced. The second has a proper extent but another
  // coordinate kind, the third has xmin equal to xmax, which would make the pixel width 0, and the
  // last has no area at all.
  struct Case {
    FRECT extent;
    int coordinateKind;
    bool geo;
    const char* note;
  } const cases[] = {
      {kExtent, 1, true, "degrees"},
      {{15529000, 4198000, 15574000, 4238000}, 3, false, "Web Mercator metres are no JGD2011 degrees"},
      {{139.5, 35.25, 139.5, 35.55}, 1, false, "no width"},
      {{0, 0, 0, 0}, 0, false, "no extent"},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    Ras ras;
    MakeImage(ras);
    // Must follow MakeImage, which sets kExtent itself and would overwrite the extent of the case.
    ras.SetExtent(c.extent);
    ras.SetCoordinateKind(c.coordinateKind);
    // The number is the count of paths before this one is added, so the files are kind0.tif to
    // kind3.tif and none overwrites another.
    paths.push_back((dir_.path() / ("kind" + std::to_string(paths.size()) + ".tif")).string());
    // An unsuitable extent is no error: the picture is still written, as a TIFF without
    // georeferencing.
    ASSERT_EQ(ras.WriteTiff(paths.back(), kTiffCompressionNone, 0), kResultSuccess) << c.note;
  }
  const std::vector<Facts> facts = Inspect(paths);
  ASSERT_EQ(facts.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    TiffGeoInfo geo;
    // Both readers have to agree: for a plain TIFF, TiffGeoInfo does not succeed and gdalinfo
    // reports no EPSG code, which Inspect gives as 0.
    EXPECT_EQ(geo.Read(paths[i]) == kResultSuccess, cases[i].geo) << cases[i].note;
    EXPECT_EQ(facts[i].epsg, cases[i].geo ? 6668 : 0) << cases[i].note;
  }
}

}  // namespace
