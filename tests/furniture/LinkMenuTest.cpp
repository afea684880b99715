/*
 * Checks the sizes and places of both link menu types, the contents of a new menu, the one-line
 * value a menu is stored as, and the target an entry opens. The layout functions take measured
 * text extents and return rectangles, so no window is needed. The value tests build lines by hand
 * to find what the reader refuses, then write a menu and read it back from several folders. Only
 * that round trip touches the disk, inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "furniture/LinkMenu.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

RECT R(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// Compares edge by edge. A failure shows only that the result was false, not the coordinates, so
// the callers add the case's note and the entry's index.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// With a title, entries start at 8 + 15 + 8 = 31 and each next one follows 4 below the last: 31 +
// 12 + 4 = 47. Entries stay at x = 8 with their own width and are not centred; only the title is,
// (88 - 60) / 2 = 14.
TEST(LinkMenuLayout, TextTypeSizesAndPlaces) {
  const TextExtent title{60, 15};
  struct Case {
    bool withTitle;
    std::vector<TextExtent> items;
    int width, height;
    RECT titleRect;
    std::vector<RECT> itemRects;
    const char* note;
  } cases[] = {
      {true, {{40, 12}, {70, 12}, {30, 12}}, 88, 85, R(14, 8, 74, 23),
       {R(8, 31, 48, 43), R(8, 47, 78, 59), R(8, 63, 38, 75)},
       "three items of 12 under a title of 15: 15 + 8 + 36 + 12 + 14 = 85 high; widest item + 18 wide"},
      {false, {{40, 12}, {70, 12}, {30, 12}}, 88, 62, {},
       {R(8, 8, 48, 20), R(8, 24, 78, 36), R(8, 40, 38, 52)},
       "without a title the first entry starts 8 from the top"},
      {true, {{20, 13}}, 78, 54, R(9, 8, 69, 23), {R(8, 31, 28, 44)},
       "a title wider than every item decides the width; centred (78 - 60) / 2"},
  };
  for (const Case& c : cases) {
    // A null title pointer means a menu without a title, and the entries then move up into its
    // place.
    const LinkMenuLayout layout = LayoutTextLinkMenu(c.withTitle ? &title : nullptr, c.items);
    EXPECT_EQ(layout.width, c.width) << c.note;
    EXPECT_EQ(layout.height, c.height) << c.note;
    EXPECT_EQ(layout.hasTitle, c.withTitle) << c.note;
    if (c.withTitle) {
      EXPECT_TRUE(Same(layout.titleRect, c.titleRect)) << c.note;
    }
    // This has to stop the test on a mismatch, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(layout.itemRects.size(), c.itemRects.size()) << c.note;
    for (std::size_t i = 0; i < c.itemRects.size(); ++i) EXPECT_TRUE(Same(layout.itemRects[i], c.itemRects[i])) << c.note << " item " << i;
  }
}

// All buttons share one size, the widest and the tallest name each + 12, even when these come from
// different names: {60, 12} and {20, 14} give 72 x 26. In the narrow case the button is 5 + 12 =
// 17 wide and (40 - 17) / 2 = 11.5 is cut to 11.
TEST(LinkMenuLayout, ButtonTypeCentresEqualButtons) {
  struct Case {
    std::optional<TextExtent> title;
    std::vector<TextExtent> items;
    int width, height;
    std::vector<RECT> buttons;
    const char* note;
  } cases[] = {
      {TextExtent{120, 15}, {{30, 12}, {50, 12}}, 136, 93, {R(37, 31, 99, 55), R(37, 61, 99, 85)},
       "a title wider than the buttons: 120 + 16 wide, buttons centred under it, 6 apart"},
      {std::nullopt, {{5, 12}}, 40, 40, {R(11, 8, 28, 32)}, "no title and a short name: at least 40 inside"},
      {std::nullopt, {{60, 12}, {20, 14}}, 88, 74, {R(8, 8, 80, 34), R(8, 40, 80, 66)},
       "widest name + 28 wide; every button of the widest and tallest name + 12"},
  };
  for (const Case& c : cases) {
    const LinkMenuLayout layout = LayoutButtonLinkMenu(c.title ? &*c.title : nullptr, c.items);
    EXPECT_EQ(layout.width, c.width) << c.note;
    EXPECT_EQ(layout.height, c.height) << c.note;
    ASSERT_EQ(layout.itemRects.size(), c.buttons.size()) << c.note;
    for (std::size_t i = 0; i < c.buttons.size(); ++i) EXPECT_TRUE(Same(layout.itemRects[i], c.buttons[i])) << c.note << " button " << i;
  }
}

// A new menu has a title but no entries. A value with a count of 0 is refused on reading, so a
// menu needs at least one entry before it can be stored and read back.
TEST(LinkMenuDefaults, NewMenusOfBothTypes) {
  const LinkMenuContent text = DefaultLinkMenu(LinkMenuType::kText);
  EXPECT_EQ(text.title, "メニュー");
  EXPECT_EQ(text.titleStyle.font.weight, 700);
  EXPECT_EQ(text.titleStyle.font.height, -15);
  EXPECT_EQ(text.itemStyle.font.height, -13);
  EXPECT_TRUE(text.items.empty());
  EXPECT_EQ(DefaultLinkMenu(LinkMenuType::kButton).itemStyle.font.height, -12);
}

// The value of three items with every field spelt out: title, 10 + 10 style fields, the
// count, 6 item fields and the rectangle.
std::string ThreeItemValue(int count, int extraFields) {
  const std::string style = "-15,700,0,128,ＭＳ Ｐゴシック,0,16777215,1,0,1";
  std::string v = "案内," + style + "," + style + "," + std::to_string(count) +
                  ",市役所,https://example.org/a,駅,https://example.org/b,港,https://example.org/c,10,20,110,120";
  // Extra fields go after the rectangle, so the count and the items stay well formed and only the
  // total is wrong.
  for (int i = 0; i < extraFields; ++i) v += ",0";
  return v;
}

// The fixed part is 1 title + 20 style fields + 1 count + 4 rectangle edges = 26, and each item
// adds a name and a link. The announced count must match the total exactly: 3 items need 26 + 6 =
// 32.
TEST(LinkMenuValue, TakesOnlyTwentySixPlusTwoNFields) {
  struct Case {
    std::string value;
    bool taken;
    const char* note;
  } cases[] = {
      {ThreeItemValue(3, 0), true, "3 items, 32 fields"},
      {ThreeItemValue(3, 1), false, "33 fields for 3 items"},
      {ThreeItemValue(4, 0), false, "32 fields announce 3 items, not 4"},
      {ThreeItemValue(2, 0), false, "32 fields announce 3 items, not 2"},
      {ThreeItemValue(0, 0), false, "a count of 0 makes nothing"},
      {ThreeItemValue(-3, 0), false, "a negative count"},
      {ThreeItemValue(999999999, 0), false, "a huge count"},
      {"a,b,c", false, "too few fields"},
      {"", false, "empty"},
  };
  // 31 fields: the last item without its link.
  std::string thirtyOne = ThreeItemValue(3, 0);
  // The + 1 also removes the comma before the link. Leaving it would keep an empty field, and the
  // line would still have 32 fields.
  thirtyOne.erase(thirtyOne.rfind(",https://example.org/c"), std::string("https://example.org/c").size() + 1);
  for (const Case& c : cases) {
    LinkMenuContent menu;
    // A marker title shows that a refused value leaves the caller's menu title as it was.
    menu.title = "unchanged";
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(ReadLinkMenuValue(c.value, "", menu, rect), c.taken) << c.note;
    if (!c.taken) {
      EXPECT_EQ(menu.title, "unchanged") << c.note;
    }
  }
  std::vector<std::string> fields;
  EXPECT_EQ(SplitCsvLine(thirtyOne, 300, fields), 31);
  LinkMenuContent menu;
  RECT rect{};
  // The count still says 3, which needs 32 fields. No count could fit 31, since 31 - 26 = 5 is
  // odd.
  EXPECT_FALSE(ReadLinkMenuValue(thirtyOne, "", menu, rect));
}

TEST(LinkMenuValue, WritesAndReadsEveryFieldBack) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "docs");
  // The file must exist before the value is written, because only a link to an existing file is
  // made relative.
  testsupport::WriteFileBytes(dir.path() / "docs" / "guide.html", "<html></html>");
  const std::string workFile = (dir.path() / "map.wrk").string();

  LinkMenuContent menu = DefaultLinkMenu(LinkMenuType::kButton);
  // The comma and the quotes must survive as part of one field. Were the title split at its comma,
  // the total would no longer be 32 and every later index would shift.
  menu.title = "案内, \"北\"";
  menu.itemStyle.horzPlace = 2;
  menu.items = {{"手引き", (dir.path() / "docs" / "guide.html").string()},
                {"地図, 外部", "https://example.org/map?a=1"},
                {"古い", "gone/old.html"}};
  const std::string value = WriteLinkMenuValue(menu, RECT{10, 20, 130, 140}, workFile);
  std::vector<std::string> fields;
  ASSERT_EQ(SplitCsvLine(value, 300, fields), 26 + 2 * 3) << value;
  EXPECT_EQ(fields[0], "案内, \"北\"");
  // Field 21 is the count, after the title and 20 style fields. Item i then has its name at 22 +
  // 2i and its link at 23 + 2i.
  EXPECT_EQ(fields[21], "3");
  EXPECT_EQ(fields[23], "docs/guide.html") << "an existing file is written relative to the work file";
  EXPECT_EQ(fields[25], "https://example.org/map?a=1") << "a web address is written unchanged";
  EXPECT_EQ(fields[27], "gone/old.html") << "a link to nothing is written as stored";

  // Read from the work file's folder: the existing file comes back absolute, the others as
  // written.
  LinkMenuContent back;
  RECT rect{};
  ASSERT_TRUE(ReadLinkMenuValue(value, dir.path().string(), back, rect));
  EXPECT_EQ(back, menu);
  EXPECT_TRUE(Same(rect, R(10, 20, 130, 140)));

  // The work file and its documents moved together: the link follows them.
  const fs::path moved = dir.path() / "moved";
  fs::create_directories(moved / "docs");
  // The file is moved, not copied, so the old absolute path no longer leads to it. The same value
  // is read again, and only the folder passed in differs.
  fs::rename(dir.path() / "docs" / "guide.html", moved / "docs" / "guide.html");
  ASSERT_TRUE(ReadLinkMenuValue(value, moved.string(), back, rect));
  EXPECT_EQ(back.items[0].link, (moved / "docs" / "guide.html").string());
  // Read where the file is not: the relative text is kept as written.
  ASSERT_TRUE(ReadLinkMenuValue(value, (dir.path() / "elsewhere").string(), back, rect));
  EXPECT_EQ(back.items[0].link, "docs/guide.html");
}

// An empty link falls back to the name, which is then resolved like a link. The test creates none
// of these files: the path is joined and its .. folded as text, unlike in ReadLinkMenuValue, which
// keeps the relative text when the file is not there.
TEST(LinkMenuLink, EntriesOpenTheirLinkOrTheirName) {
  struct Case {
    LinkMenuItem item;
    const char* folder;
    const char* expected;
    const char* note;
  } cases[] = {
      {{"名前", "https://example.org/"}, "/data/work", "https://example.org/", "a web address as it is"},
      {{"名前", "docs/a.html"}, "/data/work", "/data/work/docs/a.html", "relative to the work file's folder"},
      {{"名前", "../b.pdf"}, "/data/work", "/data/b.pdf", "above the work file's folder"},
      {{"名前", "/abs/c.txt"}, "/data/work", "/abs/c.txt", "an absolute path as it is"},
      {{"docs/a.html", ""}, "/data/work", "/data/work/docs/a.html", "no link: the name"},
      {{"名前", "docs/a.html"}, "", "docs/a.html", "no work file: unchanged"},
      {{"名前", "mailto:x@example.org"}, "/data/work", "mailto:x@example.org", "another scheme is no path"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveMenuLink(c.item, c.folder), c.expected) << c.note;
}

}  // namespace
