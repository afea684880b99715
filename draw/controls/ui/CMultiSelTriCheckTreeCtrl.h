// CMultiSelTriCheckTreeCtrl: the tri-state check tree with multiple selection: Ctrl and
// Shift clicks, Shift and Ctrl with Up and Down, and a translucent band dragged over the
// items. The caret stays one item while any number of items carry the selected state; each
// change of an item's selected state is announced to the parent window before
// (TreeNotify::kSelChanging, a non-zero answer refuses it) and after (kSelChanged).
//
// The check boxes of a whole selection switch together: a press on the box of a selected
// item (without Ctrl) checks every selected item when that box was unchecked or partly
// checked, else unchecks them all; Space unchecks the selection when any selected item is
// checked or partly checked, else checks it.
//
// Mouse: a press away from check boxes and expand buttons is tracked; moving beyond the drag
// distance makes it a band (without Ctrl or Shift everything is deselected first), which
// selects the items whose bounds it covers (with Shift: adds them; with Ctrl: toggles them)
// and scrolls line by line when dragged beyond the edges. A release without movement is a
// click: alone it selects the item and deselects the rest; Shift selects from the anchor
// (Ctrl+Shift keeps the rest); Ctrl toggles the item; the view's clicked signal follows.
// The parent hears kClick or kRClick
// for a tracked press released over an item; the owner panel hears the release after a
// double click on a label and every right-button release. Escape ends a band and clears the
// selection.
//
// Visible items are those not inside a collapsed parent; the selection operations work on
// them only. With multi-selection switched off the tree behaves as CTriCheckStateTreeCtrl.
#pragma once

#include <QList>
#include <QPersistentModelIndex>

#include <vector>

#include "draw/controls/ui/CTriCheckStateTreeCtrl.h"
#include "platform/Dc.h"

class CMultiSelTriCheckTreeCtrl : public CTriCheckStateTreeCtrl {
  Q_OBJECT

 public:
  explicit CMultiSelTriCheckTreeCtrl(QWidget* parent = nullptr);
  ~CMultiSelTriCheckTreeCtrl() override;

  bool MultiSelection() const { return multi_; }
  void SetMultiSelection(bool on) { multi_ = on; }

  // Sets the state bits of mask: kStateFocused makes the item the caret (or removes it),
  // kStateSelected selects or deselects it (announced, and refused by a non-zero answer),
  // the rest as SetItemStateEx. False when refused.
  bool SetItemState(const QModelIndex& item, unsigned state, unsigned mask);
  // SetCheckState on every selected visible item, top to bottom.
  void SetSelectedChecks(int state);
  QModelIndex GetFirstSelectedItem() const;
  int GetSelectedCount() const;
  std::vector<QModelIndex> GetSelectedItems() const;
  // Removes every visible item's selection without announcing it.
  void ClearSelection();
  bool SelectAll(bool select);
  bool SelectAllExcept(bool select, const QModelIndex& except);
  // Selects the visible items from a to b (either order, both included); with clear the
  // items outside are deselected.
  void SelectRange(const QModelIndex& a, const QModelIndex& b, bool clear);

  void ToggleSelectedChecks();
  void DeleteSelectedItems();
  void ToggleCheck(const QModelIndex& item) override;
  void ToggleCaretCheck() override { ToggleSelectedChecks(); }
  void DeleteCaretItem() override { DeleteSelectedItems(); }
  void RedrawSelection() override;

  QModelIndex Anchor() const { return anchor_; }
  bool BandActive() const { return bandActive_; }
  bool BandMoved() const { return bandMoved_; }
  // The band in viewport coordinates, normalised.
  QRect BandRect() const { return QRect(bandFixed_, bandMoving_).normalized(); }
  platform::Colour BandFillColour() const { return bandFill_; }
  platform::Colour BandFrameColour() const { return bandFrame_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ButtonUp(QMouseEvent* event, bool left);
  void MoveBand(const QPoint& pointer, Qt::KeyboardModifiers modifiers);
  void UpdateBandSelection(Qt::KeyboardModifiers modifiers, const QRect& band, const QRect& both);
  void EndBand();

  bool multi_ = true;
  platform::Colour bandFill_;
  platform::Colour bandFrame_;
  bool bandActive_ = false;
  bool bandMoved_ = false;
  bool bandLeft_ = true;
  QPoint bandFixed_;
  QPoint bandMoving_;
  QPersistentModelIndex anchor_;
  QList<QPersistentModelIndex> covered_;
  bool pressOnButton_ = false;
  // Ctrl at the press being handled (a check box toggles alone with Ctrl).
  bool pressCtrl_ = false;
};
