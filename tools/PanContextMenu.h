// The context menu of the pan tool: which menu and sub-menu opens over the edit layer, which
// commands it lists and which of them are greyed or checked. The view turns the plan into a
// menu with the commands' own texts; the plan itself is plain data so that its rules can be
// checked without a window.
#pragma once

#include <vector>

namespace panmenu {

// What the rules read of the edit layer and the settings.
struct Facts {
  bool hasSelection = false;
  bool graphsShown = false;
  bool readOnly = false;
  int geometry = 0;  // 1 points, 2 lines, 3 polygons, 5 texts
  bool holdsPoints = false;
  bool holdsLines = false;
  bool holdsPolygons = false;
  bool notDeselect = false;
  bool continuousExec = false;
  // No user layer holds an object: nothing to check the attributes of.
  bool noUserObjects = false;
  // Attribute mode is on (the standard tool with its attribute operation).
  bool attributeMode = false;
};

struct Item {
  int id = 0;  // 0: a separator
  bool greyed = false;
  bool checked = false;
};

struct Plan {
  int resource = 0;         // the menu resource, 141 or 142
  const char* submenu = "";  // the sub-menu's title inside it
  std::vector<Item> items;
};

Plan Build(const Facts& facts);

}  // namespace panmenu
