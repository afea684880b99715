/*
 * Adds multiple selection and a rubber band to a tree with tri-state check boxes, leaving the base
 * class to act while multi_ is off. A press outside boxes and expand buttons starts a band without
 * selecting; movement past the drag distance makes MoveBand select by area, and a release without
 * such movement is handled in ButtonUp as a click. Clicks, keys and the band change the selection
 * through SetItemState, which asks through Notify and can be refused. The current index is the
 * caret, anchor_ the fixed end of a Shift range.
 */
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

#include "draw/controls/TriCheckRules.h"
#include "draw/controls/ui/TreeDrawing.h"

namespace {

constexpr unsigned kFocusAndSelect =
    CCustomDrawTreeCtrl::kStateFocused | CCustomDrawTreeCtrl::kStateSelected;

// The band's fill, computed once for the program.
platform::Colour BandFill() {
  static const platform::Colour fill = treedraw::GetSelectionFillColor();
  return fill;
}

}  // namespace

CMultiSelTriCheckTreeCtrl::CMultiSelTriCheckTreeCtrl(QWidget* parent)
    : CTriCheckStateTreeCtrl(parent), bandFill_(BandFill()), bandFrame_(treedraw::HighlightColour()) {
  // Lines vertically, pixels horizontally: MoveBand relies on these units when it shifts the band
  // after a scroll.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

CMultiSelTriCheckTreeCtrl::~CMultiSelTriCheckTreeCtrl() = default;

// Takes the focus bit first, then the selected bit, and passes what is left to SetItemStateEx.
// Each handled bit is removed from mask so that it is not applied twice. SelectCaret changes the
// selection as a side effect, and much of the focus part corrects for that.
bool CMultiSelTriCheckTreeCtrl::SetItemState(const QModelIndex& item, unsigned state,
                                             unsigned mask) {
  if (!multi_) return SetItemStateEx(item, state, mask, true);
  if (!item.isValid()) return false;
  if ((mask & kStateFocused) != 0) {
    const QModelIndex caret = currentIndex();
    const bool wasCaret = item == caret;
    const bool wasSelected = IsSelectedDirect(item);
    if ((state & kStateFocused) != 0) {
      if (caret.isValid() && !wasCaret && IsSelectedDirect(caret)) {
        // Leaving the caret would deselect it: it keeps its selection.
        const QPersistentModelIndex old(caret);
        SelectCaret(QModelIndex());
        SetItemStateEx(old, kStateSelected, kStateSelected, true);
        viewport()->update();
      }
      if (!SelectCaret(item)) return false;
      if ((mask & kStateSelected) != 0) {
        // Becoming the caret selected it already.
        if ((state & kStateSelected) != 0 && (!wasCaret || wasSelected)) mask &= ~kStateSelected;
      } else if (!wasSelected) {
        // Focusing never selects.
        mask |= kStateSelected;
        // A pure focus request becomes focus plus deselect, which undoes the selection SelectCaret
        // has just made.
        state &= ~kStateSelected;
      }
    } else if (wasCaret) {
      SelectCaret(QModelIndex());
      // Dropping the caret took the selection with it, so an item that was selected gets it back;
      // a request to deselect stays in mask for the step below.
      if (wasSelected) {
        SetSelectedDirect(item, true);
        if ((mask & kStateSelected) != 0 && (state & kStateSelected) != 0) mask &= ~kStateSelected;
      }
    }
    mask &= ~kStateFocused;
  }
  if ((mask & kStateSelected) != 0) {
    const bool select = (state & kStateSelected) != 0;
    if (IsSelectedDirect(item) != select) {
      const QModelIndex none;
      const QPersistentModelIndex kept(item);
      // A nonzero answer refuses the change. The arguments are the item losing and the item
      // gaining the selection, one of them invalid; a focus change made above stays.
      if (Notify(TreeNotify::kSelChanging, select ? none : item, select ? item : none) != 0) {
        return false;
      }
      SetItemStateEx(kept, state & kStateSelected, kStateSelected, true);
      Notify(TreeNotify::kSelChanged, select ? none : QModelIndex(kept), select ? QModelIndex(kept) : none);
    }
    mask &= ~kStateSelected;
  }
  if (mask == 0) return true;
  return SetItemStateEx(item, state, mask, true);
}

void CMultiSelTriCheckTreeCtrl::SetSelectedChecks(int state) {
  // Persistent copies are tested again before use, so an item whose row disappears during the walk
  // is skipped.
  std::vector<QPersistentModelIndex> items;
  for (const QModelIndex& item : GetSelectedItems()) items.emplace_back(item);
  for (const QPersistentModelIndex& item : items) {
    if (item.isValid()) SetCheckState(item, state);
  }
}

QModelIndex CMultiSelTriCheckTreeCtrl::GetFirstSelectedItem() const {
  for (const QModelIndex& item : VisibleItems()) {
    if (IsSelectedDirect(item)) return item;
  }
  return {};
}

int CMultiSelTriCheckTreeCtrl::GetSelectedCount() const {
  return static_cast<int>(GetSelectedItems().size());
}

// Selected items that VisibleItems does not yield are not included, so the check, delete and count
// operations built on this leave them alone.
std::vector<QModelIndex> CMultiSelTriCheckTreeCtrl::GetSelectedItems() const {
  std::vector<QModelIndex> selected;
  for (const QModelIndex& item : VisibleItems()) {
    if (IsSelectedDirect(item)) selected.push_back(item);
  }
  return selected;
}

void CMultiSelTriCheckTreeCtrl::ClearSelection() {
  // Sets the items directly, without the kSelChanging query that SelectAll(false) goes through for
  // each selected item.
  for (const QModelIndex& item : VisibleItems()) SetSelectedDirect(item, false);
}

bool CMultiSelTriCheckTreeCtrl::SelectAll(bool select) { return SelectAllExcept(select, QModelIndex()); }

bool CMultiSelTriCheckTreeCtrl::SelectAllExcept(bool select, const QModelIndex& except) {
  std::vector<QPersistentModelIndex> items;
  for (const QModelIndex& item : VisibleItems()) items.emplace_back(item);
  for (const QPersistentModelIndex& item : items) {
    if (!item.isValid() || item == except) continue;
    if (IsSelectedDirect(item) != select) SetItemState(item, select ? kStateSelected : 0, kStateSelected);
  }
  return true;
}

// Walks the visible items once, so a and b may come in either order. With items 1 to 6, a = 5 and
// b = 2, item 2 opens the range, end becomes 5, and 2 to 5 are selected; clear also deselects 1
// and 6. Equal ends select one item. Both ends must be among the visible items: if just one is
// met, the range runs to the last item.
void CMultiSelTriCheckTreeCtrl::SelectRange(const QModelIndex& a, const QModelIndex& b, bool clear) {
  std::vector<QPersistentModelIndex> items;
  for (const QModelIndex& item : VisibleItems()) items.emplace_back(item);
  enum { kBefore, kInside, kAfter } where = kBefore;
  QPersistentModelIndex end;
  for (const QPersistentModelIndex& item : items) {
    if (!item.isValid()) continue;
    if (where == kBefore && (item == a || item == b)) {
      where = kInside;
      end = item == a ? QPersistentModelIndex(b) : QPersistentModelIndex(a);
    }
    if (where == kInside) {
      if (!IsSelectedDirect(item)) SetItemState(item, kStateSelected, kStateSelected);
      if (item == end) where = kAfter;
    } else if (clear && IsSelectedDirect(item)) {
      SetItemState(item, 0, kStateSelected);
    }
  }
}

void CMultiSelTriCheckTreeCtrl::ToggleCheck(const QModelIndex& item) {
  // pressCtrl_ is set during a Ctrl press, so that Ctrl on a box switches that one item even
  // within a selection.
  if (multi_ && IsSelectedDirect(item) && !pressCtrl_) {
    // The box of a selected item switches the whole selection.
    switch (GetCheckState(item)) {
      case tricheck::kNoCheck: return;
      case tricheck::kChecked: SetSelectedChecks(tricheck::kUnchecked); return;
      default: SetSelectedChecks(tricheck::kChecked); return;
    }
  }
  CTriCheckStateTreeCtrl::ToggleCheck(item);
}

void CMultiSelTriCheckTreeCtrl::ToggleSelectedChecks() {
  if (!multi_) {
    CTriCheckStateTreeCtrl::ToggleCaretCheck();
    return;
  }
  // One checked item is enough to uncheck the whole selection: with one of three checked, the
  // first press unchecks it and the next checks all three.
  bool anyChecked = false;
  for (const QModelIndex& item : GetSelectedItems()) {
    if (IsChecked(item)) anyChecked = true;
  }
  SetSelectedChecks(anyChecked ? tricheck::kUnchecked : tricheck::kChecked);
}

void CMultiSelTriCheckTreeCtrl::DeleteSelectedItems() {
  if (!multi_) {
    CTriCheckStateTreeCtrl::DeleteCaretItem();
    return;
  }
  std::vector<QPersistentModelIndex> items;
  for (const QModelIndex& item : GetSelectedItems()) items.emplace_back(item);
  for (const QPersistentModelIndex& item : items) {
    // Deleting a parent invalidates the persistent indexes of its children, so children selected
    // along with it are skipped here.
    if (item.isValid()) DeleteItemUpdate(item);
  }
}

void CMultiSelTriCheckTreeCtrl::RedrawSelection() {
  if (multi_) {
    for (const QModelIndex& item : GetSelectedItems()) InvalidateItem(item);
  }
  CTriCheckStateTreeCtrl::RedrawSelection();
}

bool CMultiSelTriCheckTreeCtrl::event(QEvent* event) {
  // Escape ends a band before anything else sees the key.
  if (event->type() == QEvent::KeyPress && multi_ && bandActive_ &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    SelectAll(false);
    EndBand();
  }
  return CTriCheckStateTreeCtrl::event(event);
}

void CMultiSelTriCheckTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if (!multi_) {
    CTriCheckStateTreeCtrl::keyPressEvent(event);
    return;
  }
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const int key = event->key();
  const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
  const QPersistentModelIndex caret(currentIndex());
  if (vertical) {
    // The caret is the start of a Shift range until a plain arrow key drops the anchor; the next
    // Shift+arrow then starts from the caret of that moment.
    if (!anchor_.isValid()) anchor_ = caret;
    if (!ctrl && !shift) {
      anchor_ = QPersistentModelIndex();
      SelectAll(false);
    }
  }
  if (key == Qt::Key_Space) {
    ToggleSelectedChecks();
    event->accept();
    return;
  }
  if (key == Qt::Key_Delete) {
    DeleteSelectedItems();
    event->accept();
    return;
  }
  if (!vertical || (!ctrl && !shift)) {
    CCustomDrawTreeCtrl::keyPressEvent(event);
    return;
  }
  // Ctrl or Shift with Up or Down: the neighbour of the caret.
  QModelIndex next = key == Qt::Key_Up ? PreviousVisible(caret) : NextVisible(caret);
  if (!next.isValid()) next = caret;
  if (!next.isValid()) return;
  const QPersistentModelIndex target(next);
  if (shift) {
    // The range is rebuilt from the anchor each time, so it can also shrink: with the anchor on 3
    // and the caret on 5, Up leaves 3 and 4 selected.
    SelectCaret(target);
    SelectRange(anchor_, target, true);
  } else {
    // Ctrl alone moves the focus; SetItemState keeps the old caret's selection and leaves the
    // target's as it was.
    SetItemState(target, kStateFocused, kStateFocused);
  }
  scrollTo(target);
  event->accept();
}

void CMultiSelTriCheckTreeCtrl::mousePressEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton;
  const bool right = event->button() == Qt::RightButton;
  if (!multi_ || (!left && !right)) {
    CTriCheckStateTreeCtrl::mousePressEvent(event);
    return;
  }
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (bandActive_) {
    // A second press while tracking ends the band.
    if (!bandMoved_ && !ctrl && !shift) SelectAll(false);
    EndBand();
    CCustomDrawTreeCtrl::mousePressEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  unsigned flags = 0;
  HitTest(at, &flags);
  if ((flags & (kHitOnItemStateIcon | kHitOnItemButton)) != 0) {
    // Check boxes and expand buttons are not tracked.
    if (right) {
      CCustomDrawTreeCtrl::mousePressEvent(event);
      return;
    }
    pressOnButton_ = (flags & kHitOnItemButton) != 0;
    // ToggleCheck gets no event, so the Ctrl state is handed over in pressCtrl_ for the length of
    // this call.
    pressCtrl_ = ctrl;
    TriStatePress(event);
    pressCtrl_ = false;
    return;
  }
  // Nothing is selected yet; the first move beyond the drag distance or the release decides
  // between band and click.
  bandFixed_ = at;
  bandMoving_ = at;
  bandActive_ = true;
  bandMoved_ = false;
  bandLeft_ = left;
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void CMultiSelTriCheckTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton;
  const bool right = event->button() == Qt::RightButton;
  if (!multi_ || (!left && !right)) {
    CTriCheckStateTreeCtrl::mouseReleaseEvent(event);
    return;
  }
  ButtonUp(event, left);
}

void CMultiSelTriCheckTreeCtrl::ButtonUp(QMouseEvent* event, bool left) {
  // The release after a press on an expand button or after a double click is not a click that
  // selects. The flags are cleared before the base handler and the context menu run.
  if (pressOnButton_ || dblClkSeen_) {
    if (dblClkOnLabel_ && OwnerPanel() != nullptr) OwnerPanel()->OnTreeClick(*this, lastHitFlags_);
    pressOnButton_ = false;
    dblClkSeen_ = false;
    dblClkOnLabel_ = false;
    CCustomDrawTreeCtrl::mouseReleaseEvent(event);
    if (!left && OwnerPanel() != nullptr) OwnerPanel()->ShowTreeContextMenu(*this);
    return;
  }
  const QPoint at = event->position().toPoint();
  unsigned flags = 0;
  const QPersistentModelIndex item(HitTest(at, &flags));
  if (bandActive_ && item.isValid()) Notify(left ? TreeNotify::kClick : TreeNotify::kRClick, QModelIndex(), item);
  if (!bandMoved_ && left && item.isValid()) {
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool onItem = IsPointOnItem(item, at);
    if (!ctrl && !shift) {
      SelectAllExcept(false, item);
      if (onItem) {
        SetItemState(item, kFocusAndSelect, kFocusAndSelect);
        anchor_ = item;
      }
    } else if (shift) {
      if (onItem && (flags & (kHitOnItemStateIcon | kHitOnItemButton)) == 0) {
        if (!anchor_.isValid()) anchor_ = QPersistentModelIndex(currentIndex());
        const QPersistentModelIndex anchor = anchor_;
        // Shift alone replaces the selection with the range; Ctrl+Shift adds the range to it.
        SelectRange(anchor, item, !ctrl);
        SetItemState(item, kStateFocused, kStateFocused);
        if (anchor.isValid() && anchor != item) SetItemState(anchor, kStateSelected, kStateSelected);
      }
    } else if (onItem) {
      // Moving the caret may disturb other selected items, so they are noted first and selected
      // again afterwards. With A and B selected, Ctrl+click on B deselects B, gives it the focus
      // and leaves A selected.
      std::vector<QPersistentModelIndex> before;
      for (const QModelIndex& selected : GetSelectedItems()) before.emplace_back(selected);
      const bool was = IsSelectedDirect(item);
      SetItemState(item, kStateFocused | (was ? 0u : kStateSelected), kFocusAndSelect);
      anchor_ = item;
      for (const QPersistentModelIndex& other : before) {
        if (other.isValid() && other != item && !IsSelectedDirect(other)) {
          SetItemState(other, kStateSelected, kStateSelected);
        }
      }
    }
    // The view's own click signal, after the click has set the selection.
    if (item.isValid()) emit clicked(item);
  }
  if (bandActive_) EndBand();
  setFocus(Qt::MouseFocusReason);
  event->accept();
  if (!left && OwnerPanel() != nullptr) OwnerPanel()->ShowTreeContextMenu(*this);
}

void CMultiSelTriCheckTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (!multi_ || !bandActive_) {
    CTriCheckStateTreeCtrl::mouseMoveEvent(event);
    return;
  }
  MoveBand(event->position().toPoint(), event->modifiers());
  event->accept();
}

void CMultiSelTriCheckTreeCtrl::MoveBand(const QPoint& pointer, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  if (!bandMoved_) {
    const int drag = QApplication::startDragDistance();
    // Movement has to exceed the distance on one axis: with 10, an offset of (10, 10) is still a
    // click and (11, 0) starts the band.
    if (std::abs(pointer.x() - bandFixed_.x()) <= drag && std::abs(pointer.y() - bandFixed_.y()) <= drag) {
      return;
    }
    if (!ctrl && !shift) SelectAll(false);
    bandMoved_ = true;
  }
  // Beyond an edge the tree scrolls one line; the band's fixed corner stays on its content.
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const int oldH = h->value();
  const int oldV = v->value();
  const QRect client = viewport()->rect();
  if (pointer.y() < 0) v->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (pointer.y() >= client.height()) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (pointer.x() < 0) h->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (pointer.x() >= client.width()) h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (h->value() != oldH || v->value() != oldV) {
    // The vertical bar counts items, so its change is multiplied by the item height: from 4 to 5
    // with 20-pixel items moves both corners up by 20. The fixed corner may then lie outside the
    // viewport.
    const QPoint shift2(oldH - h->value(), (oldV - v->value()) * ItemHeight());
    bandFixed_ += shift2;
    bandMoving_ += shift2;
  }
  const QRect old = BandRect();
  const QPoint moving(std::clamp(pointer.x(), 0, std::max(0, client.width() - 1)),
                      std::clamp(pointer.y(), 0, std::max(0, client.height() - 1)));
  const QRect now = QRect(bandFixed_, moving).normalized();
  // After a scroll bandMoving_ has been shifted, so a pointer held beyond the edge does not end
  // here although the clamped point is the same.
  if (now == old && moving == bandMoving_) return;
  bandMoving_ = moving;
  // The union takes in items the band has just left, which need deselecting or switching back.
  const QRect both = old.united(now);
  UpdateBandSelection(modifiers, now, both);
  viewport()->update(both.adjusted(-1, -1, 1, 1));
}

// A plain band selects what it covers and deselects what it has left. With Ctrl or Shift, covered_
// remembers which items are under the band, and an item changes only when it enters or leaves:
// Ctrl flips it both times, so a selected item is deselected on entry and selected again on
// leaving. Shift selects on entry and deselects on leaving, and wins when both keys are held.
void CMultiSelTriCheckTreeCtrl::UpdateBandSelection(Qt::KeyboardModifiers modifiers,
                                                    const QRect& band, const QRect& both) {
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  // The walk starts at the first item reaching down into the union. Its top may lie above
  // the client area once the tree has scrolled under a band dragged beyond the bottom edge;
  // the items scrolled out of view still count.
  for (const QModelIndex& index : VisibleItems()) {
    const QPersistentModelIndex item(index);
    if (!item.isValid()) continue;
    const QRect bounds = GetItemBounds(item);
    if (bounds.bottom() < both.top()) continue;
    if (bounds.top() > both.bottom()) break;
    const bool covered = bounds.intersects(band);
    const bool selected = IsSelectedDirect(item);
    bool select = covered;
    if (ctrl || shift) {
      const bool member = covered_.contains(item);
      // Without this test each further mouse move would flip a covered item again.
      if (member == covered) continue;
      if (covered) {
        covered_.append(item);
      } else {
        covered_.removeAll(item);
      }
      select = shift ? covered : !selected;
    }
    if (select != selected) SetItemState(item, select ? kStateSelected : 0, kStateSelected);
  }
}

void CMultiSelTriCheckTreeCtrl::EndBand() {
  // Read before the corners are reset, as the old area still has to be repainted without the band.
  const QRect band = BandRect();
  bandActive_ = false;
  bandMoved_ = false;
  bandFixed_ = bandMoving_ = QPoint();
  covered_.clear();
  viewport()->update(band.adjusted(-1, -1, 1, 1));
}

void CMultiSelTriCheckTreeCtrl::paintEvent(QPaintEvent* event) {
  CTriCheckStateTreeCtrl::paintEvent(event);
  if (!multi_ || !bandActive_ || !bandMoved_) return;
  QPainter painter(viewport());
  treedraw::DrawTranslucentRect(painter, viewport()->rect(), BandRect(), bandFill_, bandFrame_);
}

void CMultiSelTriCheckTreeCtrl::focusInEvent(QFocusEvent* event) {
  CTriCheckStateTreeCtrl::focusInEvent(event);
  if (multi_) RedrawSelection();
}

void CMultiSelTriCheckTreeCtrl::focusOutEvent(QFocusEvent* event) {
  CTriCheckStateTreeCtrl::focusOutEvent(event);
  if (!multi_) return;
  RedrawSelection();
  // A band does not outlast the focus; the items it selected stay selected.
  if (bandActive_) EndBand();
}
