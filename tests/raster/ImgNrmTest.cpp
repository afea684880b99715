/*
 * Checks how ImgNrm ties a bitmap's pixels to world coordinates, and how that tie survives a
 * change of coordinate system. Bitmap size and corners are set first, because ComputePixelScale
 * derives pixels per world unit from both; the span conversions then rest on that scale. The
 * stretch-mode test needs neither bitmap nor corners, since its choice depends on the span and the
 * display setting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/WebMercator.h"
#include "platform/UiServices.h"
#include "raster/ImgNrm.h"

namespace {

TEST(ImgNrm, NewImagesHaveNoFrameAndLabelsAreCut) {
  ImgNrm image;
  EXPECT_EQ(image.Display().frame, 0);
  EXPECT_TRUE(image.Label().empty());
  EXPECT_EQ(image.PixelScaleX(), 0.0);
  image.SetLabel("12/3456/1234");
  EXPECT_EQ(image.Label(), "12/3456/1234");
  // A cut at 39 bytes would split the last two-byte character, so it is dropped whole and 38 bytes
  // remain.
  image.SetLabel(std::string(20, 'x') + "日本語の名前ですよね");  // 20 + 20 CP932 bytes
  EXPECT_EQ(image.Label(), std::string(20, 'x') + "日本語の名前ですよ")
      << "39 bytes at most, whole characters";
}

TEST(ImgNrm, SourcePixelsOfAVisiblePart) {
  ImgNrm image;
  ASSERT_TRUE(image.Bitmap().Create(200, 100, 24));
  image.SetCorners({{{140, 35}, {140, 36}, {142, 36}, {142, 35}}});
  image.ComputePixelScale();  // 100 pixels per degree both ways
  struct Case {
    FRECT part;
    SourceSpan span;
    const char* note;
  } const cases[] = {
      {{140, 35, 142, 36}, {0, 200, 0, 100}, "the whole image"},
      {{140.505, 35.255, 141.005, 35.5}, {50, 101, 25, 50}, "edges taken outwards to whole pixels"},
      {{139, 34, 143, 37}, {0, 200, 0, 100}, "clamped to the bitmap"},
  };
  for (const Case& c : cases) {
    const SourceSpan span = image.VisibleSourceRect(c.part);
    EXPECT_EQ(span, c.span) << c.note;
  }
  // The way back gives the snapped bounds, not the requested ones: 140 + 101 / 100 = 141.01,
  // slightly beyond 141.005.
  const FRECT snapped = image.SpanToWorld(SourceSpan{50, 101, 25, 50});
  EXPECT_DOUBLE_EQ(snapped.xmin, 140.5);
  EXPECT_DOUBLE_EQ(snapped.ymin, 35.25);
  EXPECT_DOUBLE_EQ(snapped.xmax, 141.01);
  EXPECT_DOUBLE_EQ(snapped.ymax, 35.5);
}

TEST(ImgNrm, ImagesOfMoreThanAHundredMillionPixelsAreStretchedFast) {
  ImgNrm image;
  ImageDispSetting s = image.Display();
  s.stretchMode = kStretchModeQuality;
  image.ApplyDispSettings(s);
  struct Case {
    SourceSpan span;
    int mode;
    const char* note;
  } const cases[] = {
      {{0, 10000, 0, 10000}, kStretchModeQuality, "exactly 100 million: the setting"},
      {{0, 10099, 0, 10000}, kStretchModeQuality, "100.99 million counts as 100"},
      {{0, 10100, 0, 10000}, kStretchModeFast, "101 million: nearest pixel"},
      {{5, 5, 0, 10}, kStretchModeQuality, "an empty span"},
  };
  for (const Case& c : cases) EXPECT_EQ(image.ChooseStretchMode(c.span), c.mode) << c.note;
}

TEST(ImgNrm, WebMercatorConversionHappensOnce) {
  ImgNrm image;
  ASSERT_TRUE(image.Bitmap().Create(100, 100, 24));
  image.SetCoordinateKind(1);
  image.SetCorners({{{139, 35}, {139, 36}, {140, 36}, {140, 35}}});
  image.ComputePixelScale();
  ASSERT_TRUE(image.ToWebMercator());
  EXPECT_EQ(image.CoordinateKind(), 3);
  const double x139 = 6378137.0 * 139.0 * M_PI / 180.0;
  const double y36 = 6378137.0 * std::log(std::tan(M_PI / 4 + 36.0 * M_PI / 360.0));
  EXPECT_NEAR(image.Extent().xmin, x139, 1e-6);
  EXPECT_NEAR(image.Extent().ymax, y36, 1e-6);
  EXPECT_NEAR(image.Corners()[kCornerUpperLeft].y, y36, 1e-6);
  // The scale must follow the extent into metres: 100 pixels over about 111,319 m, no longer 100
  // per degree.
  EXPECT_NEAR(image.PixelScaleX(), 100.0 / (image.Extent().xmax - image.Extent().xmin), 1e-15);
  const FRECT once = image.Extent();
  ASSERT_TRUE(image.ToWebMercator());
  EXPECT_EQ(image.Extent(), once) << "already in Web Mercator";

  // The recorder has to exist before the conversion, or the message would not be captured.
  platform::ScopedRecordingUi ui;
  ImgNrm polar;
  polar.SetPathName("/maps/polar.tif");
  polar.SetCorners({{{0, 80}, {0, 88}, {10, 88}, {10, 80}}});
  ASSERT_TRUE(polar.ToWebMercator()) << "a latitude beyond 86 is reported, not refused";
  EXPECT_EQ(ui.Texts().size(), 1u);
  // The 88 degree edge is held at 86.
  EXPECT_NEAR(polar.Extent().ymax, 6378137.0 * std::log(std::tan(M_PI / 4 + 86.0 * M_PI / 360.0)), 1e-6);
}

}  // namespace
