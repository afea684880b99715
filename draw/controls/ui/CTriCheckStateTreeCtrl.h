// CTriCheckStateTreeCtrl: the custom-drawn tree with check boxes of three states that follow
// the tree (draw/controls/TriCheckRules.h): checking an item checks its descendants, and a
// parent shows partly checked while its children differ.
//
// An item's check state is read from and written to the model's Qt::CheckStateRole:
//   no value: 0, no check box; Qt::Unchecked: 1; Qt::PartiallyChecked: 2; Qt::Checked: 3.
// The model must accept setData of that role for the items it gives check boxes.
//
// Mouse and keys: a press on a check box toggles it (checked and partly checked become
// unchecked, unchecked becomes checked); Space toggles the caret item's box; Delete deletes
// the caret item (a window that must not lose items swallows Delete first). After every
// SetCheckState, allowed or not, the owner panel is told.
#pragma once

#include <QPixmap>

#include "draw/controls/ui/CCustomDrawTreeCtrl.h"

class CTriCheckStateTreeCtrl;

// The window that owns a set of trees and hears of their check changes, of the click that
// ends a double click on a label, and of right-button releases.
class TreeOwnerPanel {
 public:
  virtual void OnTreeCheckChanged(CTriCheckStateTreeCtrl& tree, const QModelIndex& item) = 0;
  virtual void OnTreeClick(CTriCheckStateTreeCtrl& tree, unsigned hitFlags) = 0;
  virtual void ShowTreeContextMenu(CTriCheckStateTreeCtrl& tree) = 0;

 protected:
  ~TreeOwnerPanel() = default;
};

class CTriCheckStateTreeCtrl : public CCustomDrawTreeCtrl {
  Q_OBJECT

 public:
  // The check picture's width plus its margin, kept left of every label.
  static constexpr int kStateImageCell = 16;

  explicit CTriCheckStateTreeCtrl(QWidget* parent = nullptr);
  ~CTriCheckStateTreeCtrl() override;

  int GetCheckState(const QModelIndex& item) const;
  // True for checked and partly checked.
  bool IsChecked(const QModelIndex& item) const;
  bool SetCheck(const QModelIndex& item, bool on);
  // The tree's rules for one item's new state (0 to 3), then the owner panel is told. True
  // when the item's state was set.
  bool SetCheckState(const QModelIndex& item, int state);
  // Sets the bits of mask in the item's state: the selected bit directly, the check picture
  // (kStateImageMask) after the permission hook, carried to the children only with
  // propagate and to the parents always. The owner panel is not told.
  bool SetItemStateEx(const QModelIndex& item, unsigned state, unsigned mask, bool propagate);
  // Deletes the item (the model's removeRow); with pruning, parents left without children
  // go too. A partly checked parent that remains is recomputed. The deletion's result.
  bool DeleteItemUpdate(const QModelIndex& item);

  // Overridable behaviour, in the order of the tree's operations.
  virtual void ToggleCaretCheck();
  virtual void DeleteCaretItem();
  virtual void OnItemDblClk(const QModelIndex&) {}
  // The permission hook of every check change; true by default.
  virtual bool CanChangeCheck(const QModelIndex&, int) const { return true; }
  virtual void ToggleCheck(const QModelIndex& item);

  void SetOwnerPanel(TreeOwnerPanel* panel) { owner_ = panel; }
  TreeOwnerPanel* OwnerPanel() const { return owner_; }
  void SetPruneEmptyParents(bool on) { prune_ = on; }
  unsigned LastHitFlags() const { return lastHitFlags_; }
  const QPixmap& StateImages() const { return stateImages_; }

  int StateImageWidth() const override { return kStateImageCell; }
  int StateImageIndex(const QModelIndex& item) const override { return GetCheckState(item); }
  void DrawItem(QPainter& painter, const QModelIndex& item,
                const QStyleOptionViewItem& option) override;

  // The rules' view of the model (TriCheckRules.h).
  struct RuleTree {
    using Item = QModelIndex;
    const CTriCheckStateTreeCtrl& tree;
    bool IsItem(const Item& item) const { return item.isValid(); }
    Item Parent(const Item& item) const { return item.parent(); }
    std::vector<Item> Children(const Item& item) const;
    int State(const Item& item) const { return tree.GetCheckState(item); }
    void SetState(const Item& item, int state) const { tree.StoreCheckState(item, state); }
    bool CanChange(const Item& item, int state) const { return tree.CanChangeCheck(item, state); }
  };

 protected:
  void Init() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The tri-state press (hit test, check box) without the band of multi-selection.
  void TriStatePress(QMouseEvent* event);

  unsigned lastHitFlags_ = 0;
  bool dblClkSeen_ = false;
  bool dblClkOnLabel_ = false;

 private:
  friend struct RuleTree;
  // Writes the state into the model, nothing else.
  void StoreCheckState(const QModelIndex& item, int state) const;

  QPixmap stateImages_;
  bool prune_ = false;
  TreeOwnerPanel* owner_ = nullptr;
};
