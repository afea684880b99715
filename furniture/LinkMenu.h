// Link menus apart from their windows: the menu's contents (title, two text styles, the
// items), the layouts of the text and the button type from measured text sizes, and the
// work-file value of both types.
//
// Sizes are screen pixels. A menu's links are texts the user typed: paths or web addresses,
// opened only through OpenLink (common/FileUtil.h), never run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/FontInfo.h"
#include "platform/DeviceCoords.h"

struct LinkMenuItem {
  std::string name;  // shown in the menu
  std::string link;  // a path or a web address
  bool operator==(const LinkMenuItem&) const = default;
};

// What a link menu shows. The button type reads the item style's horizontal placement as
// the alignment of its buttons (0 left, 1 centre, 2 right); the text type its background
// colour as the colour of the whole window.
struct LinkMenuContent {
  std::string title;
  FontInfo titleStyle;
  FontInfo itemStyle;
  std::vector<LinkMenuItem> items;
  bool operator==(const LinkMenuContent&) const = default;
};

enum class LinkMenuType { kText, kButton };

inline constexpr const char* kDefaultLinkMenuTitle = "メニュー";
// One menu holds at most this many items.
inline constexpr int kMaxLinkMenuItems = 30;
// The title starts bold and 15 pixels high; the items 13 (text type) or 12 (button type).
inline constexpr int kLinkMenuTitleHeight = -15;
inline constexpr int kLinkMenuTitleWeight = 700;
inline constexpr int kButtonMenuItemHeight = -12;

// A new menu of a type: the default title and styles, no items.
LinkMenuContent DefaultLinkMenu(LinkMenuType type);

// A measured text: width and height in pixels.
struct TextExtent {
  int width = 0;
  int height = 0;
};

// Where the parts of a link menu go: the window's size (outer for the text type, the
// client area for the button type, whose frame the window adds), the title's place (none
// without a title) and each item control's rectangle, in client coordinates.
struct LinkMenuLayout {
  int width = 0;
  int height = 0;
  bool hasTitle = false;
  RECT titleRect{};
  std::vector<RECT> itemRects;
};

// Margins of both layouts.
inline constexpr int kLinkMenuMargin = 8;
inline constexpr int kTextMenuItemGap = 4;
inline constexpr int kButtonMenuButtonGap = 6;
inline constexpr int kButtonMenuMinWidth = 40;
// The first item's command number in a button menu; item i has this plus i.
inline constexpr int kFirstLinkButtonCommand = 1071;

// The text type: the widest text + 18 wide; the item heights, 4 pixels per item, the title
// band (title height + 8) and 14 high. title is empty for a menu without a title.
LinkMenuLayout LayoutTextLinkMenu(const TextExtent* title, const std::vector<TextExtent>& items);
// The button type: buttons of the widest and tallest name + 12, centred, 6 pixels apart;
// at least 40 (or title + 16) and the widest name + 28 wide inside.
LinkMenuLayout LayoutButtonLinkMenu(const TextExtent* title, const std::vector<TextExtent>& items);

// The link an entry hands to the desktop: its link, or its name when the link is empty;
// a relative path is taken relative to folder (the work file's) when there is one.
std::string ResolveMenuLink(const LinkMenuItem& item, std::string_view folder);

// The work-file values of the keys "LinkMenu" (text type) and "LinkBtnMenu" (button type).
inline constexpr const char* kLinkMenuKey = "LinkMenu";
inline constexpr const char* kLinkBtnMenuKey = "LinkBtnMenu";
inline constexpr int kLinkMenuMaxFields = 240;
inline constexpr int kLinkMenuMinFields = 22;
// The fields besides the items: title, two styles of ten, the count and the rectangle.
inline constexpr int kLinkMenuOtherFields = 26;

// Title, title style, item style, count, each item's name and link, then the window's
// rectangle (client coordinates of the main window; all zero when minimised). A link that
// names an existing file is written relative to workFile.
std::string WriteLinkMenuValue(const LinkMenuContent& menu, const RECT& window, std::string_view workFile);
// False, with out unchanged, unless the value has 22 fields or more, a count other than 0
// and exactly 26 + 2 x count fields. Each link is taken absolute against folder when a file
// exists there, else as written.
bool ReadLinkMenuValue(std::string_view value, std::string_view folder, LinkMenuContent& out, RECT& window);
