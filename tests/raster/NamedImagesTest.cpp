// Images that carry their place in their names: map-viewer sheets, saved GSI map tiles and
// relief images with their sheet description CSV; the frames of candidate images; overlay
// images fetched from an address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/WebMercator.h"
#include "draw/WtzDraw.h"
#include "platform/HttpClient.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/ImageOpeners.h"
#include "raster/ImgNrm.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::RunPython;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

void MakeImage(const std::string& path, const char* format = "PNG") {
  ASSERT_EQ(RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (16, 16), (10, 200, 30)).save(sys.argv[1], "
                      "sys.argv[2])\n",
                      {path, format})
                .exitCode,
            0);
}

class NamedImages : public ::testing::Test {
 protected:
  platform::ScopedRecordingUi ui_;
  TempDir dir_;
};

TEST_F(NamedImages, MapViewerNamesGiveCornerOrMesh) {
  // 140 degrees and 35 degrees in hundredths of a second: 50400000 and 12600000.
  const std::string corner = (dir_ / "50400000_12600000.png").string();
  MakeImage(corner);
  FRECT e{};
  ASSERT_TRUE(GetWatchizuImageExtent(corner, e));
  EXPECT_EQ(e, (FRECT{140, 35, 140 + 1.0 / 120, 35 + 1.0 / 120}));
  ImgNrm image;
  ASSERT_EQ(OpenWatchizuImage(image, corner), kResultSuccess);
  EXPECT_EQ(image.Extent(), e);
  EXPECT_EQ(image.DisplayName(), "50400000_12600000.png");

  // A longitude of 119 degrees counts not; the title is no mesh code either.
  const std::string west = (dir_ / "42840000_12600000.png").string();
  MakeImage(west);
  EXPECT_FALSE(GetWatchizuImageExtent(west, e));
  ImgNrm refused;
  EXPECT_EQ(OpenWatchizuImage(refused, west), kResultReported);
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], west + "\nファイル名が不正です。\n「ウォッちず」のファイル名として解釈できません。\n");

  // Third-order mesh 53394597: south-west corner 139.7125 E, 35.7416667 N, with margins.
  const std::string mesh = (dir_ / "53394597.png").string();
  MakeImage(mesh);
  ASSERT_TRUE(GetWatchizuImageExtent(mesh, e));
  EXPECT_NEAR(e.xmin, 139.7125 - 0.005, 1e-9);
  EXPECT_NEAR(e.ymin, 35 + 44.5 / 60 - 0.005, 1e-9);
  EXPECT_NEAR(e.xmax, 139.7125 + 0.0675, 1e-9);
  EXPECT_NEAR(e.ymax, 35 + 44.5 / 60 + 7.0 / 150, 1e-9);

  // A JPEG named by a mesh code has its extent but is read as PNG.
  const std::string jpeg = (dir_ / "53394597.jpg").string();
  MakeImage(jpeg, "JPEG");
  ImgNrm notPng;
  EXPECT_EQ(OpenWatchizuImage(notPng, jpeg), kResultBadFormat);
}

TEST_F(NamedImages, GsiTilePathsGiveTheTile) {
  struct Case {
    const char* path;
    bool ok;
    int z, x, y;
    const char* note;
  } cases[] = {
      {"/d/std/15/29102/12903.png", true, 15, 29102, 12903, "the usual layout"},
      {"/d/pale/2/3/1.jpg", true, 2, 3, 1, "any extension"},
      {"/d/seamlessphoto/18/232824/103225.jpg", true, 18, 232824, 103225, ""},
      {"/d/STD/15/29102/12903.png", false, 0, 0, 0, "the layer folder is compared exactly"},
      {"/d/ort/15/29102/12903.png", false, 0, 0, 0, "another layer"},
      {"12903.png", false, 0, 0, 0, "no folders"},
  };
  for (const Case& c : cases) {
    FRECT e{};
    EXPECT_EQ(ParseGsiTilePath(c.path, e), c.ok) << c.note;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(e.xmin, TileXToLon(c.x, c.z)) << c.path;
    EXPECT_DOUBLE_EQ(e.xmax, TileXToLon(c.x + 1, c.z)) << c.path;
    EXPECT_DOUBLE_EQ(e.ymax, TileYToLat(c.y, c.z)) << c.path;
    EXPECT_DOUBLE_EQ(e.ymin, TileYToLat(c.y + 1, c.z)) << c.path;
  }
  std::filesystem::create_directories(dir_ / "pale" / "2" / "3");
  const std::string tile = (dir_ / "pale" / "2" / "3" / "1.jpg").string();
  MakeImage(tile, "JPEG");
  ImgNrm image;
  ASSERT_EQ(OpenGsiTileImage(image, tile), kResultSuccess);
  EXPECT_DOUBLE_EQ(image.Extent().xmin, TileXToLon(3, 2));
  EXPECT_EQ(image.Bitmap().Width(), 16);
  std::filesystem::create_directories(dir_ / "STD" / "2" / "3");
  ImgNrm wrong;
  EXPECT_EQ(OpenGsiTileImage(wrong, (dir_ / "STD" / "2" / "3" / "1.png").string()), kResultBadFormat);
}

// Line 2 of a relief sheet description: 35 fields, the name in field 2 and the bounds (packed
// degrees, minutes, seconds) in 17 (north), 26 (east), 29 (south) and 30 (west).
std::string ReliefCsv(int fields) {
  std::string line;
  for (int i = 0; i < fields; ++i) {
    if (i != 0) line += ',';
    switch (i) {
      case 2: line += "東京西部"; break;
      case 17: line += "354500"; break;
      case 26: line += "1394500"; break;
      case 29: line += "354000"; break;
      case 30: line += "1393730"; break;
      default: line += std::to_string(i);
    }
  }
  return platform::Cp932FromUtf8("２次メッシュ,１次メッシュ,図名,その他\n" + line + "\n");
}

TEST_F(NamedImages, ReliefImagesBySheetCodeOrDescription) {
  const std::string named = (dir_ / "533945_relief.png").string();
  MakeImage(named);
  ImgNrm image;
  ASSERT_EQ(OpenReliefImage(image, named), kResultSuccess);
  EXPECT_NEAR(image.Extent().xmin, 139.625, 0.005) << "the 1:25,000 sheet of 533945";
  EXPECT_NEAR(image.Extent().ymax, 35.75, 0.005);

  const std::string unknown = (dir_ / "999999.png").string();
  MakeImage(unknown);
  ImgNrm refused;
  EXPECT_EQ(OpenReliefImage(refused, unknown), kResultReported);
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], unknown +
                                "　ファイル名が不正です。\n25000段彩・陰影画像（日本地図センター）のファイル名は、先頭６文字が"
                                "２次メッシュコードであることを想定しています。\n");
  ui_.Clear();

  const std::string csv = (dir_ / "533945a.csv").string();
  WriteFileBytes(dir_ / "533945a.csv", ReliefCsv(35));
  ImgNrm missing;
  EXPECT_EQ(OpenReliefImage(missing, csv), kResultReported) << "the PNG beside it is missing";
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_NE(ui_.Texts()[0].find((dir_ / "533945.png").string()), std::string::npos);

  MakeImage((dir_ / "533945.png").string());
  ImgNrm described;
  ASSERT_EQ(OpenReliefImage(described, csv), kResultSuccess);
  EXPECT_EQ(described.Extent(), (FRECT{139 + 37.5 / 60, 35 + 40.0 / 60, 139.75, 35.75}));
  EXPECT_EQ(described.Label(), "東京西部");
  EXPECT_EQ(described.DisplayName(), "533945（東京西部）");

  WriteFileBytes(dir_ / "533945b.csv", ReliefCsv(34));
  ImgNrm shortLine;
  EXPECT_EQ(OpenReliefImage(shortLine, (dir_ / "533945b.csv").string()), kResultBadFormat);
}

// The frames shown while the user drags an area: each candidate image's extent from its
// name, an own raster file's title, or a world file in degrees.
TEST_F(NamedImages, FramesOfCandidateImages) {
  const std::string viewer = (dir_ / "50400000_12600000.png").string();
  MakeImage(viewer);
  const std::string placed = (dir_ / "placed.png").string();
  MakeImage(placed);
  WriteFileBytes(dir_ / "placed.pgw", "0.0625\n0\n0\n-0.0625\n139.03125\n35.96875\n");
  const std::string plain = (dir_ / "plain.png").string();
  MakeImage(plain);
  // An own raster file named "s" and a second-order code: the title alone gives the frame.
  const std::string own = (dir_ / "s533945.vlr").string();
  WriteFileBytes(own, "not read");
  struct Case {
    std::string path;
    bool ok;
    FRECT extent;
  } cases[] = {
      {viewer, true, {140, 35, 140 + 1.0 / 120, 35 + 1.0 / 120}},
      {placed, true, {139, 35, 140, 36}},
      {own, true, {139.625, 35 + 1.0 / 3 + 4.0 / 12, 139.75, 35 + 1.0 / 3 + 5.0 / 12}},
      {plain, false, {}},
  };
  for (const Case& c : cases) {
    FRECT e{};
    ASSERT_EQ(ImageFrameExtent(c.path, e), c.ok) << c.path;
    if (!c.ok) continue;
    EXPECT_NEAR(e.xmin, c.extent.xmin, 1e-9) << c.path;
    EXPECT_NEAR(e.ymin, c.extent.ymin, 1e-9) << c.path;
    EXPECT_NEAR(e.xmax, c.extent.xmax, 1e-9) << c.path;
    EXPECT_NEAR(e.ymax, c.extent.ymax, 1e-9) << c.path;
  }
}

// An overlay image named by an address is fetched through the HTTP client; the layer
// keeps the address, never the temporary file's name.
TEST_F(NamedImages, OverlayImagesFromAnAddress) {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
  Ras small;
  ASSERT_TRUE(small.Bitmap().Create(2, 1, 24));
  std::vector<std::uint8_t> png;
  ASSERT_EQ(small.EncodePng(png, 6), kResultSuccess);
  testsupport::LoopbackHttpServer server(std::string(png.begin(), png.end()));
  ASSERT_TRUE(server.Ok()) << server.Error();
  HttpOptions options;
  options.caFile = server.CaFile();
  SetHttpOptions(options);
  const std::string url = testsupport::LoopbackHttpServer::Url(server.PlainPort(), "/image.png");
  ImgNrm image;
  ASSERT_EQ(OpenOverlayImageInBox(image, url, FRECT{139, 35, 140, 36}), kResultSuccess);
  EXPECT_EQ(image.PathName(), url);
  EXPECT_EQ(image.Extent(), (FRECT{139, 35, 140, 36}));
  EXPECT_DOUBLE_EQ(image.PixelScaleX(), 2.0);
  ImgNrm missing;
  EXPECT_EQ(OpenOverlayImageInBox(missing, testsupport::LoopbackHttpServer::Url(server.PlainPort(), "/missing"),
                                  FRECT{139, 35, 140, 36}),
            kResultDecoderFailed);
  SetHttpOptions({});
}

}  // namespace
