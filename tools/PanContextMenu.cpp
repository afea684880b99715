/*
 * Turns plain facts about the edit layer into the list of context menu items, keeping no state
 * between calls. Build tests its cases in a fixed order: a selection wins over shown graphs, and
 * the full edit menu is what remains. Greying follows GreyedInFullMenu in the full menu only; the
 * selection menu has a shorter rule of its own.
 */
#include "tools/PanContextMenu.h"

#include <algorithm>
#include <initializer_list>

namespace panmenu {

namespace {

constexpr int kMenuEdit = 142;
constexpr int kMenuGraph = 141;

// The selection commands and the operations on a selection.
constexpr int kSelect = 32783;
constexpr int kSelectByArea = 32785;
constexpr int kInvert = 32786;
constexpr int kDeselect = 32787;
constexpr int kInfoWindows = 32921;
constexpr int kEditAttributes = 32782;
constexpr int kMoveCopy = 32797;
constexpr int kMove = 32798;
constexpr int kCopy = 32799;
constexpr int kScale = 32802;
constexpr int kRotate = 32800;
constexpr int kBulkAttributes = 32823;
constexpr int kGraphShown = 32891;
// The edit commands.
constexpr int kAdd = 32791;
constexpr int kAddRightAngle = 32792;
constexpr int kAddRectangle = 32794;
constexpr int kAddCircle = 32793;
constexpr int kAddByCoordinates = 32795;
constexpr int kDelete = 32796;
constexpr int kReshape = 32801;
constexpr int kFirstLineCommand = 32805;
constexpr int kLastLineCommand = 32808;
constexpr int kFirstPolygonCommand = 32812;
constexpr int kLastPolygonCommand = 32817;

constexpr int kKindPoint = 1;
constexpr int kKindText = 5;

// Both ends belong to the range: 32805 and 32808 are line commands, 32809 is not. The literal ids
// in Build's full menu rely on these ranges for their greying.
bool IsLineCommand(int id) { return id >= kFirstLineCommand && id <= kLastLineCommand; }
bool IsPolygonCommand(int id) { return id >= kFirstPolygonCommand && id <= kLastPolygonCommand; }

bool In(int id, std::initializer_list<int> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The commands that change a read-only layer's objects, greyed on one in the full menu.
bool ChangesLayer(int id) {
  return In(id, {kAdd, kDelete, kMoveCopy, kMove, kCopy, kScale, kRotate, kAddByCoordinates,
                 kAddRightAngle, kAddRectangle, kAddCircle, kReshape}) ||
         IsLineCommand(id) || IsPolygonCommand(id);
}

bool GreyedInFullMenu(int id, const Facts& f) {
  // Read-only decides alone, before any geometry rule: commands that change objects are greyed
  // whatever the layer holds, and the selection commands stay usable.
  if (f.readOnly) return ChangesLayer(id);
  if (id == kAddByCoordinates) return !f.holdsPoints;
  const bool pointsOrTexts = f.geometry == kKindPoint || f.geometry == kKindText;
  if (In(id, {kAddRightAngle, kAddRectangle, kAddCircle, kReshape})) return pointsOrTexts;
  // Only texts (5) rule out scaling; a point layer (1) keeps it, though the shape commands above
  // are greyed for both kinds.
  if (id == kScale) return f.geometry == kKindText;
  if (IsLineCommand(id)) return !f.holdsLines;
  if (IsPolygonCommand(id)) return !f.holdsPolygons;
  return false;
}

}  // namespace

Plan Build(const Facts& f) {
  Plan plan;
  if (f.hasSelection) {
    // Both settings are needed for the longer sub-menu; with either one off, scale and rotate are
    // left out and the other title is used.
    const bool full = f.notDeselect && f.continuousExec;
    plan.resource = kMenuEdit;
    plan.submenu = full ? "編集2" : "編集3";
    std::vector<int> ids = {kInvert, kDeselect, 0, kMoveCopy};
    if (full) {
      ids.push_back(kScale);
      ids.push_back(kRotate);
    }
    ids.push_back(0);
    ids.push_back(kBulkAttributes);
    for (int id : ids) {
      // Invert and deselect are not in this list, so they work on a read-only layer too.
      // Separators (0) are not in it either and stay ungreyed.
      const bool greyed =
          f.readOnly && In(id, {kMoveCopy, kMove, kCopy, kScale, kRotate, kBulkAttributes});
      plan.items.push_back({id, greyed, false});
    }
    return plan;
  }
  if (f.graphsShown) {
    plan.resource = kMenuGraph;
    plan.submenu = "グラフ";
    plan.items.push_back({kGraphShown, false, true});
    return plan;
  }
  plan.resource = kMenuEdit;
  plan.submenu = "編集";
  const int ids[] = {kSelect, kSelectByArea, kEditAttributes, kInfoWindows, 0,
                     kAdd, kAddRightAngle, kAddRectangle, kAddCircle, kAddByCoordinates, 0,
                     kDelete, kMoveCopy, kReshape, kScale, kRotate, 0,
                     32805, 32806, 32807, 32808, 0,
                     32812, 32813, 32814, 32815, 32816, 32817};
  for (int id : ids) {
    // Checking attributes is what a read-only layer still allows: only a map without any
    // object greys it, as in the Edit menu.
    if (id == kEditAttributes) {
      plan.items.push_back({id, f.noUserObjects, f.attributeMode});
      continue;
    }
    plan.items.push_back({id, id != 0 && GreyedInFullMenu(id, f), false});
  }
  return plan;
}

}  // namespace panmenu
