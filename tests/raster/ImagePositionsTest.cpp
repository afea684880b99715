// Where a map image lies: world files found and read, image position files written and
// read back, plane world files through the zone, placement by scale, and the fallbacks of a
// normalised image. Corners are checked against gdalinfo and cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "common/WebMercator.h"
#include "platform/UiServices.h"
#include "raster/ImageOpeners.h"
#include "raster/ImagePositions.h"
#include "raster/ImgNrm.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::RunPython;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A view, not a copy. The literals passed in this file become temporary strings that live until
// the end of the full expression, so a parser must have stored its numbers before it returns.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// An RGB image of w x h pixels made by PIL.
void MakeImage(const std::string& path, int w, int h, const char* mode = "RGB") {
  // A failed ASSERT leaves only this helper and the calling test goes on, so the error shows up
  // again where the image is opened. The single value 128 is enough because these tests look at
  // size and position, not at colours.
  ASSERT_EQ(RunPython("import sys\nfrom PIL import Image\nImage.new(sys.argv[2], (int(sys.argv[3]), int(sys.argv[4])), "
                      "128).save(sys.argv[1])\n",
                      {path, mode, std::to_string(w), std::to_string(h)})
                .exitCode,
            0);
}

// gdalinfo's four corner coordinates of path: upperLeft, lowerLeft, upperRight, lowerRight.
std::vector<double> GdalCorners(const std::string& path) {
  // The script prints lowerLeft, upperLeft, upperRight, lowerRight, each as x then y, which is
  // also the order of ImageCorners. Numbers 2 * i and 2 * i + 1 therefore belong to corner i: 0
  // and 1 are the lower left, 4 and 5 the upper right.
  const auto r = RunPython(R"PY(
import json, subprocess, sys
info = json.loads(subprocess.run(['gdalinfo', '-json', sys.argv[1]], capture_output=True, check=True).stdout)
c = info['cornerCoordinates']
print(' '.join(repr(v) for k in ('lowerLeft', 'upperLeft', 'upperRight', 'lowerRight') for v in c[k]))
)PY",
                           {path});
  // If gdalinfo fails, the script ends with an exception and prints nothing. The list then stays
  // empty, so callers check for 8 numbers before they index it.
  std::istringstream in(r.out);
  std::vector<double> v;
  double d = 0;
  while (in >> d) v.push_back(d);
  return v;
}

TEST(WorldFiles, CandidatesAreLookedForInOrder) {
  struct Case {
    std::vector<std::string> present;
    std::string image;
    std::string expected;  // empty: none
    const char* note;
  } cases[] = {
      {{"photo.jpgw", "photo.jgw"}, "photo.jpg", "photo.jpgw", "the appended w comes first"},
      {{"photo.jgw", "photo.jpw"}, "photo.jpg", "photo.jgw", "first and last characters before .jpw"},
      {{"photo.jpw"}, "photo.jpg", "photo.jpw", "j images also try .jpw"},
      {{"scan.tfw"}, "scan.tif", "scan.tfw", ".tif gives .tfw"},
      {{"scan.tfw"}, "scan.tiff", "scan.tfw", ".tiff gives .tfw too"},
      {{"map.pgw"}, "map.png", "map.pgw", ".png gives .pgw"},
      {{"map.jpw"}, "map.png", "", "only j images try .jpw"},
      {{"MAP.PGW"}, "map.png", "MAP.PGW", "a name in another case is found"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that a file left by one case cannot be found by the next.
    TempDir d;
    // The search goes by name alone; the content only has to be a plausible world file.
    for (const std::string& name : c.present) WriteFileBytes(d / name, "1\n0\n0\n-1\n0\n0\n");
    const std::string found = FindWorldFile((d / c.image).string());
    EXPECT_EQ(found.empty() ? std::string() : std::filesystem::path(found).filename().string(), c.expected) << c.note;
  }
}

TEST(WorldFiles, SixNumbersPlaceTheOuterEdgesOfThePixels) {
  WorldFileValues v;
  // The numbers are the pixel width, the two rotations, the negative pixel height and then the
  // centre of the upper-left pixel, x before y.
  ASSERT_EQ(ParseWorldFile(Bytes("0.001\n\n0\n0\n\n-0.001\n139.0005\n35.9995\n"), v), kResultSuccess)
      << "blank lines between the numbers are skipped";
  // Half a pixel leads from the centre of the first pixel to its outer edge: 139.0005 - 0.0005 =
  // 139 and 35.9995 + 0.0005 = 36. From there 1000 pixels of 0.001 give 140 and 35. Without the
  // half pixel the whole image would be shifted. The corners run from the lower left over the
  // upper left and upper right to the lower right.
  const ImageCorners c = WorldFileCorners(v, 1000, 1000);
  // The 1000 x 1000 example: west 139, east 140, south 35, north 36.
  EXPECT_NEAR(c[0].x, 139.0, 1e-12);
  EXPECT_NEAR(c[0].y, 35.0, 1e-12);
  EXPECT_NEAR(c[1].y, 36.0, 1e-12);
  EXPECT_NEAR(c[2].x, 140.0, 1e-12);
  EXPECT_NEAR(c[3].y, 35.0, 1e-12);
  // Fewer than six numbers is a failure, not a file with zeros for the rest.
  EXPECT_EQ(ParseWorldFile(Bytes("1\n0\n0\n-1\n5\n"), v), kResultDecoderFailed) << "five numbers";
  EXPECT_EQ(ParseWorldFile(Bytes(""), v), kResultDecoderFailed);
  EXPECT_EQ(ParseWorldFile(Bytes(std::string(3000, '1')), v), kResultDecoderFailed)
      << "a long line is read in pieces of 999 bytes (four numbers here), never past the end";
  // The numbers after the piece give the pixel a height: one of none is refused.
  ASSERT_EQ(ParseWorldFile(Bytes(std::string(999, '1') + "2\n0\n-1\n5\n6\n"), v), kResultSuccess);
  // The 999 ones fill the first piece and are the first number. The 2 left on that line becomes
  // the second, and 0, -1, 5 and 6 complete the six.
  EXPECT_EQ(v.rotationY, 2.0) << "the rest of a long line counts as the next";
}

// Images placed by world files that gdal_translate wrote, against the corners gdalinfo
// reports for the same files.
TEST(WorldFiles, CornersAgreeWithGdal) {
  // Fails the test where the tool is missing instead of skipping it, so the comparison cannot drop
  // out unnoticed.
  ASSERT_TRUE(testsupport::HaveTool("gdal_translate"));
  TempDir dir;
  const std::string png = (dir / "src.png").string();
  MakeImage(png, 300, 200);
  // The four ullr values are the outer edges in the order west, north, east, south. For a.jpg 0.3
  // degrees over 300 pixels gives pixels of 0.001 degrees.
  struct Case {
    const char* name;
    const char* format;
    const char* ullr[4];
    const char* worldFrom;  // the file GDAL writes
    const char* worldTo;    // the name this system looks for
  } cases[] = {
      {"a.jpg", "JPEG", {"139.25", "35.75", "139.55", "35.55"}, "a.wld", "a.jgw"},
      {"b.tif", "GTiff", {"140.125", "36.5", "140.425", "36.3"}, "b.tfw", "b.tfw"},
      {"c.png", "PNG", {"-0.5", "51.6", "0.1", "51.2"}, "c.wld", "c.pgw"},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / c.name).string();
    // GDAL's GeoTIFF driver has its own option name for writing a world file; the JPEG and PNG
    // drivers use the other one.
    const std::string option = std::string(c.format) == "GTiff" ? "TFW=YES" : "WORLDFILE=YES";
    ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-of", c.format, "-co", option, "-a_srs", "EPSG:6668",
                                "-a_ullr", c.ullr[0], c.ullr[1], c.ullr[2], c.ullr[3], png, out})
                  .exitCode,
              0);
    // GDAL names the file .wld for JPEG and PNG, which is not among the names looked for here, so
    // without the new name no position would be found.
    if (std::string(c.worldFrom) != c.worldTo) std::filesystem::rename(dir / c.worldFrom, dir / c.worldTo);
    const std::vector<double> expected = GdalCorners(out);
    ASSERT_EQ(expected.size(), 8u) << c.name;
    ImgNrm image;
    // Takes the path of the image and looks for the world file next to it. The size has to be
    // passed because a world file gives only the first pixel and the step, not where the image
    // ends.
    ASSERT_EQ(image.ReadWorldFile(out, 300, 200), kResultSuccess) << c.name;
    // Half a pixel of a.jpg and b.tif, but only a quarter of a pixel of c.png, whose pixels are
    // 0.6 / 300 = 0.002 degrees. Taking the pixel centre for the edge would move the corners of
    // c.png by 0.001, twice the limit.
    const double halfPixel = 0.001 / 2;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(image.Corners()[i].x, expected[2 * i], halfPixel) << c.name << " corner " << i;
      EXPECT_NEAR(image.Corners()[i].y, expected[2 * i + 1], halfPixel) << c.name << " corner " << i;
    }
  }
}

TEST(PositionFiles, WrittenAndReadBackWithTheCarry) {
  // 35.9999999999 degrees is 35 degrees, 59 minutes and 59.9999996 seconds, which rounds to 60.000
  // at three decimals. Without a carry the file would hold 355960.000, which is no proper
  // time-like value.
  const ImageCorners corners{FPOINT{139.5, 35.25}, FPOINT{139.5, 35.9999999999},
                             FPOINT{140.123456, 35.9999999999}, FPOINT{140.123456, 35.25}};
  const std::string text = FormatPositionFile(corners);
  const std::string comment =
      "#世界測地系 左下緯度,左下経度,左上緯度,左上経度,右上緯度,右上経度,右下緯度,右下経度\n";
  ASSERT_EQ(text.substr(0, comment.size()), comment);
  // Values are degrees, minutes and seconds run together, latitude before longitude although
  // FPOINT holds x first. 140.123456 is 140 degrees and 7.40736 minutes, that is 7 minutes and
  // 24.442 seconds, hence 1400724.442.
  EXPECT_EQ(text.substr(comment.size()),
            "351500.000,1393000.000,360000.000,1393000.000,360000.000,1400724.442,351500.000,1400724.442\n")
      << "59.99999 seconds carry into the next degree";
  ImageCorners back{};
  ASSERT_EQ(ParsePositionFile(Bytes(text), back), kResultSuccess);
  for (int i = 0; i < 4; ++i) {
    // Seconds are written with three decimals, so a value can be off by up to 0.0005 seconds, here
    // turned into degrees.
    EXPECT_NEAR(back[i].x, corners[i].x, 0.0005 / 3600);
    EXPECT_NEAR(back[i].y, corners[i].y, 0.0005 / 3600);
  }
  // A usable line has exactly eight fields, two for each corner; one field too few or too many is
  // refused, not cut or filled up.
  struct Bad {
    const char* text;
    const char* note;
  } bad[] = {{"# only a comment\n\n", "no value line"},
             {"1,2,3,4,5,6,7\n", "seven fields"},
             {"1,2,3,4,5,6,7,8,9\n", "nine fields"},
             {"", "empty"}};
  for (const Bad& b : bad) EXPECT_EQ(ParsePositionFile(Bytes(b.text), back), kResultBadFormat) << b.note;
  ASSERT_EQ(ParsePositionFile(Bytes("\n#x\n350000,1390000,360000,1390000,360000,1400000,350000,1400000\r\n"), back),
            kResultSuccess)
      << "the first line of eight fields after comments and blank lines";
  // 1400000 is 140 degrees, 0 minutes, 0 seconds. Corner 2, the upper right, comes from the third
  // pair of the line, latitude first. The line ends in a carriage return and a line feed, which
  // must not disturb the last field.
  EXPECT_DOUBLE_EQ(back[2].x, 140.0);
  EXPECT_DOUBLE_EQ(back[2].y, 36.0);
}

TEST(PositionFiles, SavingAskedBeforeOverwritingAndWrittenInDegrees) {
  // Records the messages and answers questions from a script, so no dialog waits for a user.
  platform::ScopedRecordingUi ui;
  TempDir dir;
  ImgNrm image;
  image.SetPositionPath((dir / "m.imw").string());
  image.SetCorners({FPOINT{139, 35}, FPOINT{139, 36}, FPOINT{140, 36}, FPOINT{140, 35}});
  // The corners are now in metres. Saving has to turn them back into degrees, as the file format
  // has no other unit.
  image.ToWebMercator();
  image.SetEditCount(2);
  ASSERT_EQ(image.SavePositionFile(), kResultSuccess);
  EXPECT_EQ(image.EditCount(), 0);
  EXPECT_TRUE(ui.shown().empty()) << "a new file is written without a question";
  // The comment line is in code page 932, as python decodes it.
  const auto comment = RunPython("import sys\nline = open(sys.argv[1], encoding='cp932', errors='replace').readline()\n"
                                 "sys.stdout.buffer.write(line.encode('utf-8'))\n",
                                 {(dir / "m.imw").string()});
  // Python decodes the bytes as code page 932 and prints UTF-8, so they can be compared with this
  // literal. A byte that does not fit is replaced and shows up as a difference instead of ending
  // the script.
  EXPECT_EQ(comment.out, "#世界測地系 左下緯度,左下経度,左上緯度,左上経度,右上緯度,右上経度,右下緯度,右下経度\n");
  ImgNrm back;
  ASSERT_EQ(back.ReadPositionFile((dir / "m.imw").string()), kResultSuccess);
  EXPECT_NEAR(back.Corners()[2].x, 140.0, 0.0005 / 3600) << "Web Mercator corners are written in degrees";
  EXPECT_NEAR(back.Corners()[2].y, 36.0, 0.0005 / 3600);

  image.SetEditCount(1);
  // The answer has to be in place before the save, because the file now exists and the question is
  // asked within the call.
  ui.Script({platform::Answer::No});
  EXPECT_EQ(image.SavePositionFile(), kResultReported);
  EXPECT_EQ(image.EditCount(), 1) << "a refused write keeps the position pending";
  // The list covers the whole test, so a count of one also confirms that the first save asked
  // nothing.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], (dir / "m.imw").string() + "\n設定ファイルは既に存在します。\n上書きしますか？");
}

// A world file in the metres of zone 9 converted through the zone, against cs2cs from
// JGD2011 / zone IX (northing, easting) to JGD2011 degrees (latitude, longitude).
TEST(PlaneWorldFiles, CornersAgreeWithCs2cs) {
  ASSERT_TRUE(testsupport::HaveTool("cs2cs"));
  // Pixels of 0.5 m, so the outer edges lie 0.25 m from the given centre: west -8000.5 and north
  // -35000. With 4000 x 3000 pixels the east edge is at -6000.5 and the south edge at -36500.
  WorldFileValues v{0.5, 0, 0, -0.5, -8000.25, -35000.25};
  ImageCorners corners = WorldFileCorners(v, 4000, 3000);
  // The conversion below overwrites corners, while cs2cs and the refusal check at the end still
  // need the metres.
  const ImageCorners plane = corners;
  ASSERT_TRUE(PlaneCornersToDegrees(corners, 9));
  std::string input;
  // y goes first because EPSG:6677 has the northing as its first axis; the answer in EPSG:6668
  // likewise has latitude before longitude.
  for (const FPOINT& p : plane) input += std::to_string(p.y) + " " + std::to_string(p.x) + "\n";
  const auto r = testsupport::Run({"cs2cs", "-f", "%.10f", "EPSG:6677", "EPSG:6668"}, input);
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream in(r.out);
  for (const FPOINT& p : corners) {
    double lat = 0, lon = 0, h = 0;
    // cs2cs prints a height as the third number. It is read and dropped so that the next round
    // starts at the next point.
    ASSERT_TRUE(in >> lat >> lon >> h);
    EXPECT_NEAR(p.x, lon, 1e-8);
    EXPECT_NEAR(p.y, lat, 1e-8);
  }
  ImageCorners none = plane;
  // The plane coordinate system has the zones 1 to 19. A zone outside them is refused and the
  // corners keep their metres.
  EXPECT_FALSE(PlaneCornersToDegrees(none, 20));
  EXPECT_EQ(none[0].x, plane[0].x);
}

TEST(ScalePlacement, GroundSizeFromScaleAndResolution) {
  // 4000 pixels at 400 dpi are 10 inches or 0.254 m on paper, and 0.254 * 25000 = 6350 m on the
  // ground.
  EXPECT_DOUBLE_EQ(GroundSizeMetres(4000, 25000, 400), 6350.0) << "4000 pixels at 1:25,000 and 400 dpi";
  ImageCorners c{};
  // The members are the scale, the resolution and the zone. With a resolution of 0 the paper size
  // would need a division by zero, so the call returns false instead.
  EXPECT_FALSE(CornersByScale(ScalePlacement{25000, 0, 0}, 4000, 2000, FPOINT{139.7, 35.7}, c))
      << "no resolution yet";
  ASSERT_TRUE(CornersByScale(ScalePlacement{25000, 400, 9}, 4000, 2000, FPOINT{139.7, 35.7}, c));
  // The plane choice keeps the ground size: the geodesic between the lower corners.
  ImageCorners g{};
  ASSERT_TRUE(CornersByScale(ScalePlacement{25000, 400, 0}, 4000, 2000, FPOINT{139.7, 35.7}, g));
  // The point passed in is the centre of the image: opposite edges lie at equal distances from it,
  // in longitude as in latitude.
  EXPECT_NEAR((g[0].x + g[3].x) / 2, 139.7, 1e-12);
  EXPECT_NEAR((g[0].y + g[1].y) / 2, 35.7, 1e-12);
  // The two ways of measuring differ slightly, so the widths are only close. 1e-4 degrees is about
  // 9 m at this latitude, against a width of 6350 m.
  EXPECT_NEAR(c[3].x - c[0].x, g[3].x - g[0].x, 1e-4) << "both choices give about the same width";
}

// gtest makes a new object for each test, so the recorded messages and the directory start empty
// every time.
class NormalisedImages : public ::testing::Test {
 protected:
  platform::ScopedRecordingUi ui_;
  TempDir dir_;
};

TEST_F(NormalisedImages, PlacedByPositionFileBeforeWorldFile) {
  const std::string png = (dir_ / "m.png").string();
  MakeImage(png, 100, 50);
  WriteFileBytes(dir_ / "m.pgw", "0.01\n0\n0\n-0.01\n139.005\n35.995\n");
  ImgNrm image;
  ASSERT_EQ(OpenNormalizedImage(image, png, nullptr), kResultSuccess);
  // The world file gives 139.005 - 0.005 = 139 for the west edge and 139 + 100 * 0.01 = 140 for
  // the east, 35.995 + 0.005 = 36 for the north and 36 - 50 * 0.01 = 35.5 for the south.
  EXPECT_EQ(image.Extent(), (FRECT{139.0, 35.5, 140.0, 36.0}));
  EXPECT_EQ(image.DisplayName(), "m.png");
  // Set although no such file exists yet; it is the path that SavePositionFile would write to.
  EXPECT_EQ(image.PositionPath(), (dir_ / "m.imw").string());
  // Pixels per degree: 100 pixels over one degree of longitude.
  EXPECT_DOUBLE_EQ(image.PixelScaleX(), 100.0);

  // Lies one degree further west than the world file, which stays in place, so the extent shows
  // which of the two was used.
  WriteFileBytes(dir_ / "m.imw", FormatPositionFile({FPOINT{138, 34}, FPOINT{138, 35}, FPOINT{139, 35}, FPOINT{139, 34}}));
  ImgNrm second;
  ASSERT_EQ(OpenNormalizedImage(second, png, nullptr), kResultSuccess);
  EXPECT_EQ(second.Extent(), (FRECT{138, 34, 139, 35}));
  EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(NormalisedImages, TiltedCornersAreTakenAsTheirBox) {
  const std::string png = (dir_ / "t.png").string();
  MakeImage(png, 10, 10);
  WriteFileBytes(dir_ / "t.imw",
                 FormatPositionFile({FPOINT{139, 35}, FPOINT{139.1, 36}, FPOINT{140, 36}, FPOINT{140, 35}}));
  ImgNrm image;
  ASSERT_EQ(OpenNormalizedImage(image, png, nullptr), kResultSuccess);
  // The tilt brings one message, yet opening succeeds and the image is placed.
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], png + "\nこの画像は傾きがありますが無視されます。");
  // The box is not the smallest one around all four corners, which would begin at 139, the x of
  // the lower left.
  EXPECT_NEAR(image.Extent().xmin, 139.1, 1e-9) << "the upper-left x gives the west edge";
}

TEST_F(NormalisedImages, PlaneWorldFileFallsBackToTagsAndSheetName) {
  ASSERT_TRUE(testsupport::HaveTool("gdal_translate"));
  const std::string png = (dir_ / "src.png").string();
  MakeImage(png, 40, 20);
  const std::string tif = (dir_ / "g.tif").string();
  ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-a_srs", "EPSG:6668", "-a_ullr", "139.5", "36.0", "140.5",
                              "35.5", png, tif})
                .exitCode,
            0);
  // Six valid numbers, but -8000 and -35000 cannot be degrees. The world file is found and read,
  // then set aside in favour of the position in the TIFF itself.
  WriteFileBytes(dir_ / "g.tfw", "1\n0\n0\n-1\n-8000\n-35000\n");
  ImgNrm image;
  ASSERT_EQ(OpenNormalizedImage(image, tif, nullptr), kResultSuccess);
  // The user is told once why the world file was not used; the fallback itself brings no further
  // message.
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], "経緯度座標系以外のワールドファイルを利用できません。");
  const std::vector<double> gdal = GdalCorners(tif);
  ASSERT_EQ(gdal.size(), 8u);
  // Numbers 0 and 1 are the lower-left corner and 4 and 5 the upper right, which is enough for the
  // box.
  EXPECT_NEAR(image.Extent().xmin, gdal[0], 1e-9);
  EXPECT_NEAR(image.Extent().ymin, gdal[1], 1e-9);
  EXPECT_NEAR(image.Extent().xmax, gdal[4], 1e-9);
  EXPECT_NEAR(image.Extent().ymax, gdal[5], 1e-9);

  // Named by mesh codes: a four-digit first-order code gives its 1:200,000 sheet, a six-digit
  // second-order one its 1:25,000 sheet (corners to within the sheets' datum shift).
  struct Case {
    const char* name;
    // For 5339 the south edge is 53 / 1.5 = 35 1/3 degrees and the west edge 39 + 100 = 139. In
    // 533945 the 4 adds four rows of 1/12 degree and the 5 adds five columns of 1/8 degree, giving
    // 35.6667 and 139.625.
    FRECT approx;
  } cases[] = {{"5339.png", {139.0, 35.0 + 1.0 / 3, 140.0, 36.0}},
               {"533945.png", {139.0 + 5 * 0.125, 35.0 + 1.0 / 3 + 4.0 / 12, 139.0 + 6 * 0.125, 35.0 + 1.0 / 3 + 5.0 / 12}}};
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.name).string();
    // Nothing but the image is written under this name, so its name is the only source of a
    // position.
    MakeImage(path, 20, 20);
    ImgNrm sheet;
    ASSERT_EQ(OpenNormalizedImage(sheet, path, nullptr), kResultSuccess) << c.name;
    // 0.005 degrees is 18 seconds, while a 1:25,000 sheet measures 300 by 450 seconds, so a
    // neighbouring sheet cannot pass for the right one.
    EXPECT_NEAR(sheet.Extent().xmin, c.approx.xmin, 0.005) << c.name;
    EXPECT_NEAR(sheet.Extent().ymin, c.approx.ymin, 0.005) << c.name;
    EXPECT_NEAR(sheet.Extent().xmax, c.approx.xmax, 0.005) << c.name;
    EXPECT_NEAR(sheet.Extent().ymax, c.approx.ymax, 0.005) << c.name;
  }
}

TEST_F(NormalisedImages, WithoutPositionTheUserTypesTheCorners) {
  const std::string png = (dir_ / "scan.png").string();
  MakeImage(png, 30, 10);
  ImgNrm image;
  EXPECT_EQ(OpenNormalizedImage(image, png, nullptr), kResultReported) << "no view: nothing to offer";
  // With hooks the opener asks placementRect for a first rectangle, giving it the image size, and
  // then lets editCorners change the corners.
  ImagePlacementHooks hooks;
  int widthAsked = 0;
  hooks.placementRect = [&](int w, int) {
    widthAsked = w;
    return FRECT{139, 35, 139.3, 35.1};
  };
  hooks.editCorners = [](Ras& r) {
    // The kind of data must already be set when the editor is called.
    EXPECT_EQ(r.DataKind(), kDataKindNormalisedImages);
    // Far from the proposed rectangle, so the extent checked below can only come from the edited
    // corners.
    r.SetCorners({FPOINT{130, 33}, FPOINT{130, 34}, FPOINT{133, 34}, FPOINT{133, 33}});
    return true;
  };
  ImgNrm typed;
  ASSERT_EQ(OpenNormalizedImage(typed, png, &hooks), kResultSuccess);
  EXPECT_EQ(widthAsked, 30);
  EXPECT_EQ(typed.Extent(), (FRECT{130, 33, 133, 34}));
  // Returning false stands for a cancelled dialog and gives the same result as having no hooks.
  hooks.editCorners = [](Ras&) { return false; };
  ImgNrm cancelled;
  EXPECT_EQ(OpenNormalizedImage(cancelled, png, &hooks), kResultReported);
  // The hook would still cancel here, so a decoder failure shows that the image is read before the
  // user is asked for anything.
  EXPECT_EQ(OpenNormalizedImage(cancelled, (dir_ / "none.png").string(), &hooks), kResultDecoderFailed);
}

}  // namespace
