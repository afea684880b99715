/*
 * Computes where the title and items of a link menu go, from text sizes the caller has measured,
 * and turns a menu into one comma-separated work-file value and back. The two layouts stack
 * rectangles downwards from a common margin and share no state. Writing makes links to existing
 * files relative to the work file; reading turns them back against the work file's folder, and
 * ResolveMenuLink settles what is still relative when a link is needed. The writer's field order
 * and the reader's field positions must change together.
 */
#include "furniture/LinkMenu.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"

namespace {

constexpr int kTextMenuExtraWidth = 18;
constexpr int kTextMenuExtraHeight = 14;
constexpr int kTitleBandGap = 8;
constexpr int kButtonPadding = 12;
constexpr int kButtonMenuTitleExtra = 16;
constexpr int kButtonMenuSideRoom = 28;
constexpr int kButtonMenuExtraHeight = 10;
constexpr int kStyleFields = 10;
// The count's field, zero-based: after the title and the two styles.
constexpr int kCountField = 1 + 2 * kStyleFields;

bool FileExists(const std::string& path) {
  // The error_code form makes a failed lookup count as no file instead of throwing.
  std::error_code error;
  return !path.empty() && std::filesystem::exists(std::filesystem::u8path(path), error);
}

// A link with a scheme ("http://...", "mailto:...") or an absolute path is taken as it is.
bool IsRelativePathLink(std::string_view link) {
  if (link.empty() || link.front() == '/' || link.front() == '\\' || IsWindowsDrivePath(link)) return false;
  // A colon anywhere rules the link out, so "docs/a:b" does not count as relative either.
  const std::size_t colon = link.find(':');
  return colon == std::string_view::npos;
}

}  // namespace

LinkMenuContent DefaultLinkMenu(LinkMenuType type) {
  LinkMenuContent menu;
  menu.title = kDefaultLinkMenuTitle;
  menu.titleStyle.SetDefaults();
  // Weight and height are set after SetDefaults so that the defaults cannot replace them.
  menu.titleStyle.font.weight = kLinkMenuTitleWeight;
  menu.titleStyle.font.height = kLinkMenuTitleHeight;
  menu.itemStyle.SetDefaults();
  if (type == LinkMenuType::kButton) menu.itemStyle.font.height = kButtonMenuItemHeight;
  return menu;
}

LinkMenuLayout LayoutTextLinkMenu(const TextExtent* title, const std::vector<TextExtent>& items) {
  LinkMenuLayout layout;
  int widest = 0;
  int sum = 0;
  if (title != nullptr) {
    widest = title->width;
    sum = title->height + kTitleBandGap;
  }
  for (const TextExtent& item : items) {
    widest = std::max(widest, item.width);
    sum += item.height;
  }
  layout.width = widest + kTextMenuExtraWidth;
  // A title 20 high and two items 16 high give 28 + 32 + 8 + 14 = 82; the items then start at 36
  // and 56, and the last one ends at 72.
  layout.height = sum + kTextMenuItemGap * static_cast<int>(items.size()) + kTextMenuExtraHeight;
  int y = kLinkMenuMargin;
  if (title != nullptr) {
    layout.hasTitle = true;
    const int x = (layout.width - title->width) / 2;
    layout.titleRect = RECT{x, kLinkMenuMargin, x + title->width, kLinkMenuMargin + title->height};
    y = title->height + 2 * kLinkMenuMargin;
  }
  for (const TextExtent& item : items) {
    layout.itemRects.push_back(RECT{kLinkMenuMargin, y, kLinkMenuMargin + item.width, y + item.height});
    y += item.height + kTextMenuItemGap;
  }
  return layout;
}

LinkMenuLayout LayoutButtonLinkMenu(const TextExtent* title, const std::vector<TextExtent>& items) {
  LinkMenuLayout layout;
  int least = kButtonMenuMinWidth;
  int band = 0;
  if (title != nullptr) {
    least = std::max(kButtonMenuMinWidth, title->width + kButtonMenuTitleExtra);
    band = title->height + kTitleBandGap;
  }
  int widest = 0;
  int tallest = 0;
  for (const TextExtent& item : items) {
    widest = std::max(widest, item.width);
    tallest = std::max(tallest, item.height);
  }
  // All buttons share one size. Names at most 50 wide and 12 high give buttons of 62 by 24; two of
  // them without a title need 78 by 70 inside, and start at x 8, y 8 and 38.
  const int buttonWidth = widest + kButtonPadding;
  const int buttonHeight = tallest + kButtonPadding;
  layout.width = std::max(least, widest + kButtonMenuSideRoom);
  layout.height = (buttonHeight + kButtonMenuButtonGap) * static_cast<int>(items.size()) + band + kButtonMenuExtraHeight;
  if (title != nullptr) {
    layout.hasTitle = true;
    const int x = (layout.width - title->width) / 2;
    layout.titleRect = RECT{x, kLinkMenuMargin, x + title->width, kLinkMenuMargin + title->height};
  }
  const int x = (layout.width - buttonWidth) / 2;
  int y = kLinkMenuMargin + band;
  for (std::size_t i = 0; i < items.size(); ++i) {
    layout.itemRects.push_back(RECT{x, y, x + buttonWidth, y + buttonHeight});
    y += buttonHeight + kButtonMenuButtonGap;
  }
  return layout;
}

std::string ResolveMenuLink(const LinkMenuItem& item, std::string_view folder) {
  // The name replaces an empty link before the relative test, so a name that is a relative path is
  // resolved against the folder too. Whether the file exists is not checked here.
  const std::string& link = item.link.empty() ? item.name : item.link;
  if (folder.empty() || !IsRelativePathLink(link)) return link;
  return MakeAbsolutePath(folder, link);
}

std::string WriteLinkMenuValue(const LinkMenuContent& menu, const RECT& window, std::string_view workFile) {
  std::string value;
  WriteCsvText(value, menu.title);
  value += ',' + menu.titleStyle.Format();
  value += ',' + menu.itemStyle.Format();
  value += ',' + std::to_string(menu.items.size());
  for (const LinkMenuItem& item : menu.items) {
    value += ',';
    WriteCsvField(value, item.name);
    // A relative link is written as it stands: an existence test on it would look in the process's
    // current directory, not in the work file's folder.
    WriteCsvText(value, !IsRelativePathLink(item.link) && FileExists(item.link) ? MakeRelativePath(workFile, item.link) : item.link);
  }
  for (const int v : {window.left, window.top, window.right, window.bottom}) value += ',' + std::to_string(v);
  return value;
}

bool ReadLinkMenuValue(std::string_view value, std::string_view folder, LinkMenuContent& out, RECT& window) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kLinkMenuMaxFields, f);
  // With 22 fields or more, the count at index 21 can be read.
  if (n < kLinkMenuMinFields) return false;
  const long long count = ReadLeadingInteger(f[kCountField]);
  // The count is checked before any arithmetic on it: a hostile value may be huge.
  if (count <= 0 || count > kLinkMenuMaxFields || n != kLinkMenuOtherFields + 2 * count) return false;
  LinkMenuContent menu;
  menu.title = f[0];
  menu.titleStyle.SetDefaults();
  menu.titleStyle.ParseFields(std::span<const std::string>(f.data() + 1, kStyleFields));
  menu.itemStyle.SetDefaults();
  menu.itemStyle.ParseFields(std::span<const std::string>(f.data() + 1 + kStyleFields, kStyleFields));
  for (int i = 0; i < count; ++i) {
    // Items begin at field 22 and take two fields each: item 1 has its name at 24 and its link at
    // 25.
    const std::size_t at = static_cast<std::size_t>(kCountField + 1 + 2 * i);
    LinkMenuItem item{f[at], f[at + 1]};
    // An empty link stays empty, so that ResolveMenuLink can still fall back to the name.
    if (!item.link.empty() && !folder.empty() && IsRelativePathLink(item.link)) {
      const std::string absolute = MakeAbsolutePath(folder, item.link);
      if (FileExists(absolute)) item.link = absolute;
    }
    menu.items.push_back(std::move(item));
  }
  // The rectangle is the last four fields: two items make 30 fields, so it starts at 26, right
  // after them.
  const std::size_t r = static_cast<std::size_t>(n - 4);
  // The clamp makes the cast to int exact and keeps a width or height taken from two coordinates
  // within 2000000.
  auto coordinate = [&](std::size_t i) { return static_cast<int>(std::clamp<long long>(ReadLeadingInteger(f[i]), -1000000, 1000000)); };
  window = RECT{coordinate(r), coordinate(r + 1), coordinate(r + 2), coordinate(r + 3)};
  out = std::move(menu);
  return true;
}
