/*
 * Checks that the program icon is the SVG from the source tree and renders at several sizes with
 * the expected transparency.
 */
#include "app/ui/AppIcon.h"

#include <gtest/gtest.h>

#include <QColor>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

TEST(ProgramIcon, IsTheRepositorysSvgDrawnWithATransparentCornerAndAnOpaqueMiddle) {
  const std::string svg = ProgramIconSvg().toStdString();
  EXPECT_EQ(svg, testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/res/vandrelokdesk.svg"));
  for (int side : {16, 64, 256}) {
    const QImage image = RenderProgramIcon(side);
    ASSERT_FALSE(image.isNull()) << side;
    EXPECT_EQ(image.size(), QSize(side, side));
    // The sheet has rounded corners.
    EXPECT_EQ(QColor::fromRgba(image.pixel(0, 0)).alpha(), 0) << side;
    // For side 16 this is pixel (8, 12), centred across and three quarters down.
    EXPECT_EQ(QColor::fromRgba(image.pixel(side / 2, side * 3 / 4)).alpha(), 255) << side;
  }
  // A side of 0 must give a null image.
  EXPECT_TRUE(RenderProgramIcon(0).isNull());
  EXPECT_FALSE(ProgramIcon().isNull());
  EXPECT_GE(ProgramIcon().availableSizes().size(), 4);
}

}  // namespace
