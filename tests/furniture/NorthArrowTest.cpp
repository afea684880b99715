/*
 * Checks the north arrow from its stored images to the window and dialog that show it. PNG data is
 * picked by kind, decoded to a 256-grey palette image and recoloured through that palette, while a
 * size in per cent gives the window's natural size. Printing scales picture and margin together
 * from that natural size. The dialog test drives the controls by object name and compares the
 * dialog's working setting with the window's own.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QRadioButton>
#include <QSlider>

#include "furniture/NorthArrow.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"

namespace {

TEST(NorthArrowImages, FourKindsOnScreenAndInPrintAsGreyPaletteImages) {
  struct Case {
    int kind;
    QSize screen;
    QSize print;
  } cases[] = {
      {0, {180, 222}, {480, 592}},
      {1, {124, 222}, {330, 592}},
      {2, {145, 222}, {387, 592}},
      {3, {86, 222}, {230, 592}},
  };
  for (const Case& c : cases) {
    for (const bool print : {false, true}) {
      const std::vector<std::uint8_t> png = print ? GetNorthArrowPrintImage(c.kind) : GetNorthArrowImage(c.kind);
      // A PNG starts with an 8-byte signature, so this also guards the index in the next check.
      ASSERT_GE(png.size(), 8u);
      EXPECT_EQ(png[1], 'P') << "a PNG";
      const QImage image = DecodeNorthArrowImage(c.kind, print);
      EXPECT_EQ(image.size(), print ? c.print : c.screen) << c.kind;
      EXPECT_EQ(image.format(), QImage::Format_Indexed8) << c.kind;
      ASSERT_EQ(image.colorCount(), 256);
      EXPECT_EQ(image.color(0), qRgb(0, 0, 0));
      EXPECT_EQ(image.color(128), qRgb(128, 128, 128));
      EXPECT_EQ(image.color(255), qRgb(255, 255, 255));
      // Black marks on white: corners white, and some black.
      EXPECT_EQ(image.pixelIndex(0, image.height() - 1), 255);
      int black = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) black += image.pixelIndex(x, y) < 64 ? 1 : 0;
      }
      // At least some of the mark must be dark: more than 1 in 100 pixels, which is over 399 for
      // the 180 by 222 image.
      EXPECT_GT(black, image.width() * image.height() / 100) << c.kind << print;
    }
  }
  EXPECT_TRUE(GetNorthArrowImage(4).empty());
  EXPECT_TRUE(GetNorthArrowPrintImage(-1).empty());
  EXPECT_TRUE(DecodeNorthArrowImage(4, true).isNull());
}

TEST(NorthArrowImages, RecolouringRampsFromTheMarkToTheBackground) {
  QImage image = DecodeNorthArrowImage(0, false);
  AzimuthSetting s;
  RecolorMarkImage(image, s);
  for (int i : {0, 1, 64, 200, 255}) {
    EXPECT_NEAR(qRed(image.color(i)), i, 1) << "black on white keeps the greys";
    EXPECT_EQ(qRed(image.color(i)), qBlue(image.color(i)));
  }
  s.markColour = 0x0000FF;   // red
  s.backColour = 0x00FFFF;   // yellow
  RecolorMarkImage(image, s);
  // Index 0 takes the mark colour and index 255 the background. From red to yellow just the green
  // part changes, so index 128 stays at full red with about half the green.
  EXPECT_EQ(image.color(0), qRgb(255, 0, 0));
  EXPECT_EQ(image.color(255), qRgb(255, 255, 0));
  EXPECT_EQ(qRed(image.color(128)), 255);
  EXPECT_NEAR(qGreen(image.color(128)), 128, 2) << "halfway in hue";
}

TEST(NorthArrowImages, NaturalSizesAndTheWorkFileValue) {
  EXPECT_EQ(ArrowNaturalSize({180, 222}, 50), QSize(106, 127));
  // The image is scaled in per cent, cut to whole pixels, and 16 is added for a margin of 8 on
  // each side: 222 * 75 / 100 = 166, plus 16 makes 182.
  EXPECT_EQ(ArrowNaturalSize({180, 222}, 75), QSize(151, 182));
  EXPECT_EQ(ArrowNaturalSize({86, 222}, 10), QSize(24, 38));

  AzimuthSetting s{2, 60, 0x0000FF, 0xC0C0C0};
  EXPECT_EQ(WriteAzimuthValue(s, RECT{10, 20, 110, 150}), "2,60,255,12632256,10,20,110,150");
  AzimuthSetting back;
  RECT r{};
  ASSERT_TRUE(ReadAzimuthValue("2,60,255,12632256,10,20,110,150", back, r));
  EXPECT_EQ(back, s);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 150);
  AzimuthSetting untouched;
  // The last rectangle field is missing, so the value is refused and the setting stays as it was.
  EXPECT_FALSE(ReadAzimuthValue("2,60,255,12632256,10,20,110", untouched, r));
  EXPECT_EQ(untouched, AzimuthSetting{});
  // A kind no image has is not used to pick one.
  ASSERT_TRUE(ReadAzimuthValue("7,500,0,16777215,0,0,0,0", back, r));
  // The value is still accepted; just the kind falls back to 0.
  EXPECT_EQ(back.kind, 0);
  // A size the file holds is kept, also beyond the dialog's slider, so that the next save
  // writes it back; only sizes no mark can be drawn at are brought to the nearest one.
  const struct {
    const char* value;
    int size;
  } sizes[] = {
      {"0,500,0,16777215,0,0,0,0", 500},     {"0,100,0,16777215,0,0,0,0", 100},
      {"0,5,0,16777215,0,0,0,0", 5},         {"0,0,0,16777215,0,0,0,0", kMinStoredArrowSize},
      {"0,-40,0,16777215,0,0,0,0", kMinStoredArrowSize},
      {"0,2147483647,0,16777215,0,0,0,0", kMaxStoredArrowSize},
  };
  for (const auto& c : sizes) {
    ASSERT_TRUE(ReadAzimuthValue(c.value, back, r)) << c.value;
    EXPECT_EQ(back.size, c.size) << c.value;
  }
  // 1816 - 16 = 1800 is ten times 180, so the upper limit works out at 1000 per cent.
  EXPECT_EQ(ArrowNaturalSize({180, 222}, kMaxStoredArrowSize), QSize(1816, 2236)) << "the largest mark drawn";
}

TEST(NorthArrowImages, PrintedInsetByTheMarginScaledLikeThePicture) {
  AzimuthSetting s;
  s.kind = 1;
  s.backColour = 0xFF0000;  // blue background
  const QSize natural = ArrowNaturalSize({124, 222}, 50);  // 78 x 127
  QImage page(800, 800, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    platform::Dc dc(&page);
    // Four times the window: the margin is 32 dots.
    DrawScaledNorthArrow(dc, RECT{100, 100, 100 + 4 * natural.width(), 100 + 4 * natural.height()}, s, natural);
  }
  EXPECT_EQ(page.pixel(110, 110), qRgb(0, 0, 255)) << "background inside the margin";
  EXPECT_EQ(page.pixel(99, 99), qRgb(255, 255, 255)) << "outside the rectangle";
  // The arrowhead's filled right half, in black, below the middle of the mark.
  const int x = 100 + 32 + (4 * natural.width() - 64) * 70 / 124;
  // The point is given in the 124 by 222 screen image, at (70, 170), and scaled to the printed
  // mark of 248 by 444. That leads to x = 132 + 140 = 272 and y = 132 + 340 = 472.
  const int y = 100 + 32 + (4 * natural.height() - 64) * 170 / 222;
  EXPECT_LT(qGray(page.pixel(x, y)), 80);

  QImage untouched(50, 50, QImage::Format_RGB32);
  untouched.fill(Qt::white);
  s.kind = 9;
  {
    platform::Dc dc(&untouched);
    DrawScaledNorthArrow(dc, RECT{0, 0, 50, 50}, s, natural);
  }
  // Not even the background is painted, or this pixel would be blue.
  EXPECT_EQ(untouched.pixel(25, 25), qRgb(255, 255, 255)) << "an unknown kind draws nothing";
}

TEST(NorthArrowWindow, TheDialogChangesTheWindowOnlyOnOk) {
  platform::ScopedRecordingUi ui;
  QMainWindow frame;
  auto* arrow = new CAzimuthDlg;
  ASSERT_TRUE(arrow->CreateWindow(&frame));
  EXPECT_EQ(arrow->size(), QSize(106, 127)) << "kind 0 at 50 %";
  {
    CAzimuthCreateDlg dialog(arrow, &frame);
    dialog.findChild<QRadioButton*>("1303")->click();
    dialog.findChild<QSlider*>("1005")->setValue(20);
    // Clicks and slider moves act on the dialog's working copy at once; the window's setting is
    // compared after the dialog is closed.
    EXPECT_EQ(dialog.Working().kind, 2);
    EXPECT_EQ(dialog.Working().size, 20);
    // Kind 2 is 145 by 222, so 20 per cent gives the mark of 29 by 44. The pixel probed is at x =
    // 80, in the white margin left of the mark.
    const QImage preview = dialog.PreviewPicture(QSize(200, 200));
    // The white box of 29 + 16 by 44 + 16 is centred in the button-face area.
    EXPECT_EQ(preview.pixel(100 - 29 / 2 - 6, 100), qRgb(255, 255, 255));
    dialog.reject();
  }
  EXPECT_EQ(arrow->Setting(), AzimuthSetting{}) << "Cancel changes nothing";
  {
    CAzimuthCreateDlg dialog(arrow, &frame);
    dialog.findChild<QRadioButton*>("1304")->click();
    dialog.findChild<QSlider*>("1005")->setValue(75);
    dialog.accept();
  }
  EXPECT_EQ(arrow->Setting().kind, 3);
  // Accepting also resizes the window: 64 + 16 = 80 wide and 166 + 16 = 182 high.
  EXPECT_EQ(arrow->size(), QSize(86 * 75 / 100 + 16, 222 * 75 / 100 + 16));
  EXPECT_EQ(arrow->NaturalSize(), arrow->size());
  // Deleted while the frame, a local of this test, still exists.
  delete arrow;
}

}  // namespace
