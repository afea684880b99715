/*
 * Runs the tri-state check rules against a small tree held in memory. Each table row loads a state
 * string into a MemTree, makes one SetCheckState call and compares the whole string afterwards, so
 * an unwanted change in an item elsewhere shows too. MemTree supplies the parent, child, state and
 * veto queries that the rules ask of a tree.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "draw/controls/TriCheckRules.h"

namespace {

// A tree held in two arrays, its states written as one digit per item:
//
//   0 A            3 P              7 R
//   1   A1         4   N (no box)
//   2   A2         5     N1
//                  6   Q
struct MemTree {
  using Item = int;
  // The index is the item and the value its parent; -1 marks a top-level item and, being negative,
  // fails IsItem. State strings need one digit for each entry here, because State and Parent index
  // without a range check.
  std::vector<int> parent{-1, 0, 0, -1, 3, 4, 3, -1};
  std::vector<int> state;
  std::set<int> refused;

  explicit MemTree(const std::string& states) {
    for (char c : states) state.push_back(c - '0');
  }
  bool IsItem(int item) const { return item >= 0; }
  int Parent(int item) const { return parent[static_cast<std::size_t>(item)]; }
  std::vector<int> Children(int item) const {
    std::vector<int> children;
    for (std::size_t i = 0; i < parent.size(); ++i) {
      if (parent[i] == item) children.push_back(static_cast<int>(i));
    }
    return children;
  }
  int State(int item) const { return state[static_cast<std::size_t>(item)]; }
  void SetState(int item, int s) { state[static_cast<std::size_t>(item)] = s; }
  // The wanted state is ignored: an item in refused turns down any change.
  bool CanChange(int item, int) const { return refused.count(item) == 0; }
  std::string States() const {
    std::string s;
    for (int v : state) s += static_cast<char>('0' + v);
    return s;
  }
};

TEST(TriCheckRules, SetCheckStateTable) {
  struct Case {
    const char* note;
    const char* before;
    int item;
    int state;
    std::set<int> refused;
    const char* after;
    bool set;
  };
  const Case cases[] = {
      {"checking a parent checks every descendant", "11110111", 0, 3, {}, "33310111", true},
      {"unchecking one child makes the parent partly checked", "33330333", 2, 1, {}, "23130333", true},
      {"checking it again restores checked all the way up", "23130333", 2, 3, {}, "33330333", true},
      {"a child without a box stays without one; the descent reaches its child", "33330333", 3, 1,
       {}, "33310113", true},
      {"a child without a box does not count for its parent", "33310113", 6, 3, {}, "33330133", true},
      {"a grandchild below a boxless item makes the grandparent partly checked", "33330333", 5, 1,
       {}, "33320133", true},
      {"a top-level item has no parent to recompute", "33330333", 7, 1, {}, "33330331", true},
      {"a refused item changes nothing", "11110111", 0, 3, {0}, "11110111", false},
      {"a refused child keeps its state; the others follow", "11110111", 0, 3, {1}, "31310111", true},
      {"a refused parent is not recomputed", "33330333", 2, 1, {0}, "33130333", true},
      {"state 0 removes the box and recomputes nothing", "33330333", 1, 0, {}, "30330333", true},
  };
  for (const Case& c : cases) {
    MemTree tree(c.before);
    tree.refused = c.refused;
    // The result tells whether the named item took the state. With child 1 refused, checking item
    // 0 still returns true, and "11110111" becomes "31310111".
    EXPECT_EQ(tricheck::SetCheckState(tree, c.item, c.state), c.set) << c.note;
    EXPECT_EQ(tree.States(), c.after) << c.note;
  }
}

TEST(TriCheckRules, ToggledStates) {
  // Partly checked and checked become unchecked; unchecked becomes checked.
  EXPECT_EQ(tricheck::Toggled(tricheck::kNoCheck), tricheck::kNoCheck);
  // The digits in the state strings are these constants' values, so a partly checked 2 goes to 1,
  // not on to 3.
  EXPECT_EQ(tricheck::Toggled(tricheck::kUnchecked), tricheck::kChecked);
  EXPECT_EQ(tricheck::Toggled(tricheck::kPartlyChecked), tricheck::kUnchecked);
  EXPECT_EQ(tricheck::Toggled(tricheck::kChecked), tricheck::kUnchecked);
}

}  // namespace
