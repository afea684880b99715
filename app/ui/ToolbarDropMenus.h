// The pop-up menus of four toolbar buttons (search, list and card, colour classes, image
// points): which items each shows, with which texts, marks and greyed items, decided from
// plain facts about the document so that the rules can be tested without a window. The
// document shows the menu at the mouse cursor and routes the chosen command like a menu
// bar's.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace dropmenu {

inline constexpr int kSearchButton = 33085;
inline constexpr int kListButton = 33086;
inline constexpr int kColourButton = 33087;
inline constexpr int kImageButton = 33088;

// The tool of the distance search.
inline constexpr int kDistanceSearchTool = 44;

struct Facts {
  bool hasUserLayers = false;
  bool editLayerDbf = false;      // the edit layer is backed by a shapefile and its table
  bool editLayerHasRows = false;  // the edit layer's joined table holds rows
  bool classesShown = false;      // the edit layer shows colour classes
  bool classesByRanges = true;    // ... made by value ranges (else by unique values)
  bool distanceToolCurrent = false;
  // The commands whose window is shown now (their own update handlers' check marks): the
  // string and numeric searches, their table searches, the calendar search, the attribute
  // list and card and the table list and card.
  std::set<int> windowsShown;
};

struct Item {
  int id = 0;
  std::string text;
  bool checked = false;
  bool greyed = false;
};

struct Plan {
  std::string title;        // the sub-menu's title
  std::vector<Item> items;  // empty: the button shows nothing
};

// The menu of button; an empty plan for other numbers.
Plan Build(int button, const Facts& facts);

}  // namespace dropmenu
