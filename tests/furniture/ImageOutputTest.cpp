/*
 * Checks the image output rules from tables: size limits and their messages, data-size texts,
 * accepted extensions and world file names.
 */
#include <gtest/gtest.h>

#include "furniture/ImageOutput.h"

namespace {

TEST(ImageOutput, SizeChecksRefuseInTheirOrder) {
  // An empty message means the size passes. Data is counted at 3 bytes a pixel: 20000 x 20000
  // gives 1,200,000,000 bytes, above the 1,073,741,824 of 1 GiB.
  struct Case {
    double scale;
    int width;
    int height;
    const char* message;
    const char* note;
  } const cases[] = {
      {5, 100, 100, "縮尺は、10以上で指定して下さい。", "scale below 10"},
      {10, 100, 100, "", "scale 10 passes"},
      {25000, 32768, 10, "幅は 32767 ピクセル以下で設定して下さい。", "width"},
      {25000, -1, 10, "幅は 32767 ピクセル以下で設定して下さい。", "a negative width read as unsigned"},
      {25000, 32767, 32768, "高さは 32767 ピクセル以下で設定して下さい。", "height"},
      {25000, 20000, 20000, "ファイルサイズが、1GBより小さくなるように設定して下さい。", "1.2 GB"},
      {25000, 18900, 18900, "", "1,071,630,000 bytes pass"},
      {25000, 32767, 10923, "", "1,073,741,823 bytes: just below 1 GiB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPrintImageSize(c.scale, c.width, c.height), c.message) << c.note;
  }
}

TEST(ImageOutput, DataSizeTextsAndFileNames) {
  EXPECT_EQ(ImageDataSizeText(10, 10), "300 bytes");
  EXPECT_EQ(ImageDataSizeText(100, 100), "29.3 KB");
  // 1380 x 1000 x 3 is 4,140,000 bytes; divided by 1,048,576 that is 3.95, shown as 3.9.
  EXPECT_EQ(ImageDataSizeText(1380, 1000), "3.9 MB");
  // Case is ignored in the extension. The world file takes its first and last letters plus "w", in
  // lower case; a dot in a directory name does not count.
  struct Name {
    const char* path;
    bool accepted;
    const char* world;
  } const names[] = {
      {"/tmp/a.TIF", true, "/tmp/a.tfw"},  {"/tmp/a.png", true, "/tmp/a.pgw"},
      {"/tmp/a.jpg", true, "/tmp/a.jgw"},  {"/tmp/a.Bmp", true, "/tmp/a.bpw"},
      {"/tmp/a.jpeg", false, ""},          {"/tmp/a", false, ""},
      {"/tmp/x.png/a", false, ""},
  };
  for (const Name& n : names) {
    EXPECT_EQ(IsImageOutputExtension(n.path), n.accepted) << n.path;
    EXPECT_EQ(WorldFilePathFor(n.path), n.world) << n.path;
  }
}

}  // namespace
