/*
 * Checks the world file that places an image on the map: its exact text, its meaning to an
 * independent reader and the message shown when it cannot be written. WriteWorldFile gets the
 * extent and the image size in pixels and derives the pixel size and the centre of the top-left
 * pixel from them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

#include "common/WorldFile.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(WorldFile, SixLinesForAnImage) {
  testsupport::TempDir dir;
  struct Case {
    // Given as least x, least y, greatest x, greatest y. In the second case 2000 m over 400 pixels
    // gives 5 m per pixel, and 1500 m over 300 gives 5 m, written as -5 since rows run downwards.
    // The first centre lies half a pixel inside: -20000 + 2.5 = -19997.5 and -39000 - 2.5 =
    // -39002.5.
    FRECT extent;
    int width;
    int height;
    const char* text;
    const char* note;
  } const cases[] = {
      {{0, 0, 100, 50}, 100, 50,
       "1.00000000000000\n0.0\n0.0\n-1.00000000000000\n0.50000000000000\n49.50000000000000\n",
       "pixel width 1, height -1, centre of the top-left pixel"},
      {{-20000, -40500, -18000, -39000}, 400, 300,
       "5.00000000000000\n0.0\n0.0\n-5.00000000000000\n-19997.50000000000000\n"
       "-39002.50000000000000\n",
       "plane metres with negative coordinates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    const std::string path = (dir / "a.pgw").string();
    ASSERT_EQ(WriteWorldFile(path, c.extent, c.width, c.height), kResultSuccess);
    EXPECT_EQ(testsupport::ReadFileBytes(path), c.text);
    EXPECT_TRUE(ui.Texts().empty());
  }
}

// gdalinfo reads the world file beside a PNG and reports the image's corners.
TEST(WorldFile, ReadByGdal) {
  // The tool is optional on a test machine, so its absence skips the test instead of failing it.
  if (!testsupport::HaveTool("gdalinfo")) GTEST_SKIP() << "gdalinfo (gdal-bin) missing";
  testsupport::TempDir dir;
  const std::string png = (dir / "map.png").string();
  // The size must equal the one passed to WriteWorldFile, because gdalinfo multiplies the pixel
  // size by the real image size to find the far corners.
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  // An older world file is replaced.
  testsupport::WriteFileBytes(dir / "map.pgw", "garbage\n");
  const FRECT extent{139.5, 35.25, 140.5, 35.75};
  ASSERT_EQ(WriteWorldFile((dir / "map.pgw").string(), extent, 40, 30), kResultSuccess);

  testsupport::CommandResult r = testsupport::Run({"gdalinfo", "-json", png});
  ASSERT_EQ(r.exitCode, 0);
  const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  const QJsonObject corners = info["cornerCoordinates"].toObject();
  struct Corner {
    const char* name;
    double x;
    double y;
  } const expected[] = {
      {"upperLeft", 139.5, 35.75},
      {"lowerLeft", 139.5, 35.25},
      {"upperRight", 140.5, 35.75},
      {"lowerRight", 140.5, 35.25},
      {"center", 140.0, 35.5},
  };
  for (const Corner& c : expected) {
    SCOPED_TRACE(c.name);
    const QJsonArray xy = corners[c.name].toArray();
    ASSERT_EQ(xy.size(), 2);
    // The pixel height 0.5 / 30 has no finite decimal form. Rounded to 14 decimals and multiplied
    // by 30 rows it is still far closer than this tolerance.
    EXPECT_NEAR(xy[0].toDouble(), c.x, 1e-9);
    EXPECT_NEAR(xy[1].toDouble(), c.y, 1e-9);
  }
}

TEST(WorldFile, UnwritablePlaceIsReported) {
  testsupport::TempDir dir;
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const std::string path = (dir / "missing" / "a.jgw").string();
  platform::ScopedRecordingUi ui;
  EXPECT_EQ(WriteWorldFile(path, FRECT{0, 0, 1, 1}, 1, 1), kResultCannotOpen);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "ワールドファイル " + path + "\nを開くことができません。");
}

}  // namespace
