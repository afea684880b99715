// The rules of check boxes with three states in a tree, apart from any window: checking an
// item gives its descendants the same state, and a parent shows partly checked while its
// children differ.
//
// The check state of an item is a small number (the index of its check picture):
//   0 no check box, 1 unchecked, 2 partly checked, 3 checked.
// Items without a check box take no part: they neither change nor count for their parent,
// but the rules still reach through them to their own children.
//
// The rules work on any tree that offers (as members of Tree):
//   using Item = ...;                          a copyable handle
//   bool IsItem(const Item&) const;            false for the root's "parent"
//   Item Parent(const Item&) const;
//   std::vector<Item> Children(const Item&) const;
//   int State(const Item&) const;
//   void SetState(const Item&, int);           stores the state, nothing else
//   bool CanChange(const Item&, int) const;    the permission of a change (usually true)
#pragma once

#include <vector>

namespace tricheck {

inline constexpr int kNoCheck = 0;
inline constexpr int kUnchecked = 1;
inline constexpr int kPartlyChecked = 2;
inline constexpr int kChecked = 3;

// The state a click gives: checked and partly checked become unchecked, unchecked becomes
// checked; an item without a check box keeps none.
constexpr int Toggled(int state) {
  if (state == kNoCheck) return kNoCheck;
  return state == kUnchecked ? kChecked : kUnchecked;
}

// Every descendant that has a check box and may change takes state s; the walk goes on
// below a child whether or not the child itself changed.
template <typename Tree>
void SetChildrenCheck(Tree& tree, const typename Tree::Item& item, int s) {
  for (const typename Tree::Item& child : tree.Children(item)) {
    if (tree.State(child) != kNoCheck && tree.CanChange(child, s)) tree.SetState(child, s);
    SetChildrenCheck(tree, child, s);
  }
}

// Recomputes the ancestors of an item that took state s: while every child (with a check
// box) of the parent has s, the parent takes s and the walk goes up; at the first parent
// whose children differ, it and all its ancestors become partly checked.
template <typename Tree>
void UpdateParentsCheck(Tree& tree, const typename Tree::Item& item, int s) {
  for (typename Tree::Item parent = tree.Parent(item); tree.IsItem(parent);
       parent = tree.Parent(parent)) {
    bool differ = false;
    for (const typename Tree::Item& child : tree.Children(parent)) {
      const int state = tree.State(child);
      if (state != kNoCheck && state != s) differ = true;
    }
    if (differ) {
      for (typename Tree::Item up = parent; tree.IsItem(up); up = tree.Parent(up)) {
        if (tree.State(up) != kNoCheck && tree.CanChange(up, kPartlyChecked)) {
          tree.SetState(up, kPartlyChecked);
        }
      }
      return;
    }
    if (tree.State(parent) != kNoCheck && tree.CanChange(parent, s)) tree.SetState(parent, s);
  }
}

// Sets the item's state when the tree allows it and, for a state other than 0, carries it to
// the descendants and recomputes the ancestors. True when the item's state was set.
template <typename Tree>
bool SetCheckState(Tree& tree, const typename Tree::Item& item, int s) {
  if (!tree.CanChange(item, s)) return false;
  tree.SetState(item, s);
  if (s != kNoCheck) {
    SetChildrenCheck(tree, item, s);
    UpdateParentsCheck(tree, item, s);
  }
  return true;
}

}  // namespace tricheck
