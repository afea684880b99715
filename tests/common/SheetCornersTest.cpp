/*
 * Checks how a map sheet's file name is turned into its zone and its four geographic corners. The
 * two leading digits give the zone, the rest of the title gives a rectangle in metres on that
 * zone's plane, and the corners are that rectangle's corners projected to latitude and longitude.
 * Rectangles are compared with values worked out by hand and corners with what cs2cs returns for
 * the same plane points. Names that give no sheet must return zone 0 and leave the caller's
 * buffers as they were.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/SheetCorners.h"
#include "platform/UiServices.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::Pair;

// The projection agrees with PROJ to well under a millimetre (a few 1e-8 degrees).
constexpr double kDegreeTolerance = 1e-8;

// Only the first two characters count, so "01" and "19x" both parse. Anything but two ASCII digits
// forming 1 to 19 gives 0, which callers can use as the failure value because no zone has that
// number.
TEST(ParseZoneNumber, TwoLeadingDigits) {
  struct Case {
    const char* text;
    int zone;
    const char* note;
  } const cases[] = {
      {"09LD352.dxf", 9, "zone 9 file"},   {"19x", 19, "last zone"},
      {"01", 1, "exactly two digits"},     {"20abc", 0, "no zone 20"},
      {"00abc", 0, "no zone 0"},           {"9", 0, "one character"},
      {"", 0, "empty"},                    {"9a", 0, "second not a digit"},
      {" 9", 0, "leading blank"},          {"-1", 0, "sign"},
      {"１９", 0, "full-width digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(ParseZoneNumber(c.text), c.zone) << c.text;
  }
}

// Corners of sheets against cs2cs from the zone's JGD2011 plane system (EPSG:6669 is zone 1)
// to JGD2011 geographic; both EPSG systems put northing and latitude first.
TEST(SheetCorners, AgreeWithProj) {
  // The reference values come from an external program, so the whole test is skipped, not failed,
  // on a machine without it.
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  struct Case {
    const char* path;
    bool thousand;
    int zone;
    FRECT rect;
    const char* note;
  } const cases[] = {
      // "ld352": block row l (11) and column d (3), cell 3 5, quarter 2, so the 1:2500 sheet
      // starts at (-160000 + 3 * 40000 + 5 * 4000 + 2000, 300000 - 11 * 30000 - 3 * 3000 - 1500).
      {"/data/dxf/09LD352.dxf", false, 9, {-18000, -40500, 0, 0}, "1:2500, quarter 2"},
      {"/data/09ld3524.dxf", false, 9, {-18000, -40500, 0, 0},
       "a longer title is a 1:2500 sheet too"},
      {"C:\\dem\\12AA001.tif", false, 12, {-160000, 298500, 0, 0}, "Windows path, upper case"},
      {"/x.y/09LD352", false, 9, {-18000, -40500, 0, 0}, "no extension, a dot in the folder"},
      {"/x/09LD3521.dxf", true, 9, {-18000, -39750, 0, 0}, "1:1000 north-west"},
      {"/x/09LD3522.dxf", true, 9, {-17000, -39750, 0, 0}, "1:1000 north-east"},
      {"/x/09LD3523.dxf", true, 9, {-18000, -40500, 0, 0}, "1:1000 eighth character 3"},
      {"/x/09LD3524.dxf", true, 9, {-17000, -40500, 0, 0}, "1:1000 south-east"},
      {"/x/09LD352x.dxf", true, 9, {-18000, -40500, 0, 0}, "1:1000 other: south-west"},
      {"/x/16TH994A.dxf", true, 16, {158000, -300000, 0, 0}, "zone 16, last sheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The table gives only the south-west corner of each rectangle; its two zeros are
    // placeholders, and the far corner is the origin plus the sheet size of the scale.
    const double width = c.thousand ? kSheet1000Width : kSheet2500Width;
    const double height = c.thousand ? kSheet1000Height : kSheet2500Height;
    const FRECT expected{c.rect.xmin, c.rect.ymin, c.rect.xmin + width, c.rect.ymin + height};
    std::array<FPOINT, 4> corners{};
    FRECT rect{};
    // Records message texts for this case alone, so a name that resolves can be shown to raise
    // none.
    platform::ScopedRecordingUi ui;
    const int zone = c.thousand ? GetSheetCorners1000(c.path, corners, &rect)
                                : GetSheetCorners2500(c.path, corners, &rect);
    ASSERT_EQ(zone, c.zone);
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_EQ(rect, expected);
    // south-west, north-west, north-east, south-east as (northing, easting)
    const std::vector<Pair> plane = {{expected.ymin, expected.xmin},
                                     {expected.ymax, expected.xmin},
                                     {expected.ymax, expected.xmax},
                                     {expected.ymin, expected.xmax}};
    // Plane codes follow the zone number: zone 9 is EPSG:6677, from 6668 + 9. Points go in with
    // the northing first and come back with the latitude first, hence a against y and b against x
    // below.
    const std::vector<Pair> ref =
        testsupport::RunCs2cs("EPSG:" + std::to_string(6668 + c.zone), "EPSG:6668", plane);
    ASSERT_EQ(ref.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(corners[i].y, ref[i].a, kDegreeTolerance) << "corner " << i;
      EXPECT_NEAR(corners[i].x, ref[i].b, kDegreeTolerance) << "corner " << i;
    }
    // Without a rectangle only the corners are written.
    std::array<FPOINT, 4> again{};
    EXPECT_EQ(c.thousand ? GetSheetCorners1000(c.path, again) : GetSheetCorners2500(c.path, again),
              c.zone);
    // Exact equality is meant here: leaving out the rectangle must not change the corner
    // arithmetic at all.
    EXPECT_EQ(again, corners);
  }
}

// A message appears only when the zone is unsupported; a bad title or code fails silently. The
// text shows the number as read, so "20" is reported as System 20 although ParseZoneNumber turns
// it into 0, while "xx" is reported as System 0.
TEST(SheetCorners, NamesThatDoNotResolve) {
  struct Case {
    const char* path;
    bool thousand;
    const char* message;  // nullptr: none
    const char* note;
  } const cases[] = {
      {"/x/09LD35.dxf", false, nullptr, "title of 6 characters"},
      {"/x/09LD352.dxf", true, nullptr, "a 1:2500 title is too short for 1:1000"},
      {"/x/09LD355.dxf", false, nullptr, "quarter 5 is no code"},
      {"/x/09UA001.dxf", false, nullptr, "row U is no code"},
      {"/x/20LD352.dxf", false, "NOT support System 20\n", "zone 20"},
      {"/x/00LD3521.dxf", true, "NOT support System 0\n", "zone 0"},
      {"/x/xxLD352.dxf", false, "NOT support System 0\n", "no digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Eight different values, so that even one corner written before the failure was noticed would
    // show.
    const std::array<FPOINT, 4> before = {FPOINT{1, 2}, FPOINT{3, 4}, FPOINT{5, 6}, FPOINT{7, 8}};
    std::array<FPOINT, 4> corners = before;
    FRECT rect{9, 9, 9, 9};
    platform::ScopedRecordingUi ui;
    const int zone = c.thousand ? GetSheetCorners1000(c.path, corners, &rect)
                                : GetSheetCorners2500(c.path, corners, &rect);
    EXPECT_EQ(zone, 0) << c.note;
    EXPECT_EQ(corners, before);
    EXPECT_EQ(rect, (FRECT{9, 9, 9, 9}));
    if (c.message) {
      ASSERT_EQ(ui.Texts().size(), 1u);
      EXPECT_EQ(ui.Texts()[0], c.message);
    } else {
      EXPECT_TRUE(ui.Texts().empty());
    }
  }
}

}  // namespace
