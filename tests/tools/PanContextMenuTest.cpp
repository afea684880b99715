// The pan tool's context menu: which sub-menu opens and which commands are grey, by the edit
// layer's kind, selection, graphs and read-only flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/PanContextMenu.h"

namespace {

using panmenu::Facts;

// The commands of a plan that are greyed, and those that are listed, in order.
std::vector<int> Greyed(const panmenu::Plan& plan) {
  std::vector<int> out;
  for (const panmenu::Item& item : plan.items) {
    // An item with id 0 is passed over, here and in Listed, so it counts neither as greyed nor as
    // a command.
    if (item.id != 0 && item.greyed) out.push_back(item.id);
  }
  return out;
}

// Keeps the order of the plan, which the comparisons of whole lists and of the first four commands
// rely on.
std::vector<int> Listed(const panmenu::Plan& plan) {
  std::vector<int> out;
  for (const panmenu::Item& item : plan.items) {
    if (item.id != 0) out.push_back(item.id);
  }
  return out;
}

// Sets the one "holds" flag that matches the geometry: 1 points, 2 lines, 3 polygons. Geometry 5,
// the text layer, leaves the three of them false. The other facts keep their defaults until a test
// changes them.
Facts Layer(int geometry) {
  Facts f;
  f.geometry = geometry;
  f.holdsPoints = geometry == 1;
  f.holdsLines = geometry == 2;
  f.holdsPolygons = geometry == 3;
  return f;
}

TEST(PanContextMenu, SubMenusAndGreyCommandsFollowTheEditLayer) {
  const std::vector<int> lineCommands = {32805, 32806, 32807, 32808};
  const std::vector<int> polygonCommands = {32812, 32813, 32814, 32815, 32816, 32817};
  // The first list is taken by value, so appending changes only the copy and the shared command
  // lists can be used again in later rows.
  auto join = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Facts readOnlyLines = Layer(2);
  readOnlyLines.readOnly = true;
  Facts selected = Layer(2);
  selected.hasSelection = true;
  // Copied from the facts with a selection, so hasSelection stays true when the two settings are
  // added.
  Facts selectedFull = selected;
  selectedFull.notDeselect = selectedFull.continuousExec = true;
  Facts selectedHalf = selected;
  selectedHalf.notDeselect = true;  // both settings are needed for scale and rotate
  Facts selectedReadOnly = selectedFull;
  selectedReadOnly.readOnly = true;
  Facts graphs = Layer(3);
  graphs.graphsShown = true;
  Facts graphsAndSelection = graphs;
  graphsAndSelection.hasSelection = true;
  Facts noObjects = Layer(3);
  noObjects.noUserObjects = true;

  struct Case {
    const char* note;
    Facts facts;
    int resource;
    std::string submenu;
    std::vector<int> greyed;
  };
  // Command 32795 runs against the figure tools: it is grey on line and polygon layers but enabled
  // on the point layer.
  const Case cases[] = {
      {"line layer: the polygon commands are grey, the line commands are not", Layer(2), 142,
       "編集", join({32795}, polygonCommands)},
      {"polygon layer: the line commands are grey", Layer(3), 142, "編集",
       join({32795}, lineCommands)},
      {"point layer: add by coordinates stays, the figure tools are grey", Layer(1), 142, "編集",
       join(join({32792, 32794, 32793, 32801}, lineCommands), polygonCommands)},
      {"text layer: scale is grey too", Layer(5), 142, "編集",
       join(join({32792, 32794, 32793, 32795, 32801, 32802}, lineCommands), polygonCommands)},
      {"read-only line layer: every changing command is grey", readOnlyLines, 142, "編集",
       join(join({32791, 32792, 32794, 32793, 32795, 32796, 32797, 32801, 32802, 32800},
                 lineCommands),
            polygonCommands)},
      {"a selection without both settings", selected, 142, "編集3", {}},
      {"a selection with only one of the settings", selectedHalf, 142, "編集3", {}},
      {"a selection with both settings", selectedFull, 142, "編集2", {}},
      {"a selection on a read-only layer", selectedReadOnly, 142, "編集2",
       {32797, 32802, 32800, 32823}},
      {"graphs shown", graphs, 141, "グラフ", {}},
      {"a selection comes before the graphs", graphsAndSelection, 142, "編集3", {}},
      {"no user layer holds an object: the attribute check is grey too", noObjects, 142, "編集",
       join({32782, 32795}, lineCommands)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const panmenu::Plan plan = panmenu::Build(c.facts);
    EXPECT_EQ(plan.resource, c.resource);
    EXPECT_EQ(plan.submenu, c.submenu);
    // The table lists commands by group and the plan by menu position, so both sides are sorted
    // first. A missing or doubled command still shows as a difference.
    std::vector<int> got = Greyed(plan);
    std::vector<int> want = c.greyed;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  // Greyed alone cannot tell an enabled command from an absent one. These lists show that without
  // both settings 32802 and 32800 are left out of the menu, not greyed.
  EXPECT_EQ(Listed(panmenu::Build(selected)), (std::vector<int>{32786, 32787, 32797, 32823}));
  EXPECT_EQ(Listed(panmenu::Build(selectedFull)),
            (std::vector<int>{32786, 32787, 32797, 32802, 32800, 32823}));
  // The attribute check stands in the full menu beside the selection commands, enabled on a
  // read-only layer (checking is what it is for), and checked in attribute mode.
  const std::vector<int> full = Listed(panmenu::Build(readOnlyLines));
  EXPECT_EQ(std::vector<int>(full.begin(), full.begin() + 4), (std::vector<int>{32783, 32785, 32782, 32921}));
  // Starts from the read-only layer, so that one item must be both checked and enabled.
  Facts attributeMode = readOnlyLines;
  attributeMode.attributeMode = true;
  // Binding the loop to a data member of the temporary plan keeps the whole plan alive until the
  // loop ends.
  for (const panmenu::Item& item : panmenu::Build(attributeMode).items) {
    if (item.id == 32782) {
      EXPECT_TRUE(item.checked && !item.greyed);
    }
  }
  const panmenu::Plan graphPlan = panmenu::Build(graphs);
  // Must hold before items[0] is read. The single command is ticked because graphsShown is set.
  ASSERT_EQ(graphPlan.items.size(), 1u);
  EXPECT_EQ(graphPlan.items[0].id, 32891);
  EXPECT_TRUE(graphPlan.items[0].checked);
}

}  // namespace
