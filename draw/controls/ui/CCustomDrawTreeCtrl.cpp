/*
 * Paints a tree's items through a delegate and keeps caret, selection and hot item in step with
 * mouse and keys. The delegate's paint calls DrawItem, which fills the background and then draws
 * the text; the same DrawItemText also measures labels for the size hint, hit tests and repaint
 * areas. The caret moves either through SelectCaret, which asks the parent first, or through the
 * view itself, where currentChanged asks afterwards and moves back on refusal. settingCaret_ keeps
 * the first path from setting off the second. Repaints of single items go through InvalidateItem.
 */
#include "draw/controls/ui/CCustomDrawTreeCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

#include <algorithm>

#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/TreeDrawing.h"

namespace {

// The label's text starts this far inside its rectangle, which is this much wider than the
// text.
constexpr int kLabelTextIndent = 3;
constexpr int kLabelPadding = 6;

// Colours of the item box (COLORREF).
constexpr platform::Colour kFocusFrame = 0xCEA27D;
constexpr platform::Colour kSelectedHotTop = 0xFCEBDC;
constexpr platform::Colour kSelectedHotBottom = 0xFCDBC1;
constexpr platform::Colour kSelectedTop = 0xFEF4EB;
constexpr platform::Colour kSelectedBottom = 0xFEE4CF;
constexpr platform::Colour kInactiveTop = 0xF8F8F8;
constexpr platform::Colour kInactiveBottom = 0xE5E5E5;
constexpr platform::Colour kHotTop = 0xFDFBFA;
constexpr platform::Colour kHotBottom = 0xFDF3EB;
constexpr platform::Colour kActiveInner = 0xFDF4EB;
constexpr platform::Colour kActiveOuter = 0xCEA27D;
constexpr platform::Colour kInactiveInner = 0xF0F0F0;
constexpr platform::Colour kInactiveOuter = 0xD9D9D9;
constexpr platform::Colour kHotInner = 0xFEF3FC;
constexpr platform::Colour kHotOuter = 0xFBD6B8;

// The view hands every item's painting to the tree.
class TreeItemDelegate : public QStyledItemDelegate {
 public:
  // The tree is also the delegate's parent and deletes it, so tree_ stays valid for the delegate's
  // life.
  explicit TreeItemDelegate(CCustomDrawTreeCtrl* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!tree_->CustomDrawOn()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The painter is shared by all rows, so pens, fonts and brushes set for one item must not
    // carry over to the next.
    painter->save();
    tree_->DrawItem(*painter, index, option);
    painter->restore();
  }
  // Check boxes belong to the tree's own presses, never to the view's item editing.
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                   const QModelIndex&) override {
    return false;
  }
  // The width is the sum of the check picture's space, the measured text and the padding, the same
  // sum LabelRect uses. A text 50 wide without a check picture gives 56.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const QSize text = tree_->DrawItemText(nullptr, QRect(), index, true);
    return QSize(tree_->StateImageWidth() + text.width() + kLabelPadding, tree_->ItemHeight());
  }

 private:
  CCustomDrawTreeCtrl* tree_;
};

}  // namespace

CCustomDrawTreeCtrl::CCustomDrawTreeCtrl(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  // The view then takes one row's height for all rows, which fits because sizeHint gives each item
  // the same ItemHeight().
  setUniformRowHeights(true);
  // Presses and keys still move the current index in this mode but leave the selected states
  // alone; currentChanged updates those.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Hot tracking needs mouse moves while no button is held.
  setMouseTracking(true);
  setItemDelegate(new TreeItemDelegate(this));
  // Every item paints its own box; the view adds nothing for hover or selection.
  setAttribute(Qt::WA_Hover, false);
  // Called during construction, so this runs the Init of this class, not an override in a derived
  // one.
  Init();
}

CCustomDrawTreeCtrl::~CCustomDrawTreeCtrl() = default;

void CCustomDrawTreeCtrl::Init() { UpdatePaintingMode(); }

void CCustomDrawTreeCtrl::UpdatePaintingMode() {
  // Mode 2 needs both conditions; with the default flags, no full-row selection and lines shown,
  // the mode is 1.
  const int mode = fullRowSelect_ && !hasLines_ ? 2 : 1;
  if (mode != paintingMode_) {
    paintingMode_ = mode;
    RedrawSelection();
  }
}

void CCustomDrawTreeCtrl::SetFullRowSelect(bool on) {
  fullRowSelect_ = on;
  UpdatePaintingMode();
}

void CCustomDrawTreeCtrl::SetHasLines(bool on) {
  hasLines_ = on;
  UpdatePaintingMode();
}

void CCustomDrawTreeCtrl::SetItemHeight(int pixels) {
  // A height below 1 is raised to 1. The new layout asks the delegate for its size hint again,
  // which is where the height takes effect.
  itemHeight_ = std::max(1, pixels);
  scheduleDelayedItemsLayout();
}

int CCustomDrawTreeCtrl::Notify(int code, const QModelIndex& itemOld, const QModelIndex& itemNew) {
  // Without a handler the answer is 0, so no caret change is refused.
  if (!notify_) return 0;
  TreeNotify n;
  n.code = code;
  n.itemOld = itemOld;
  n.itemNew = itemNew;
  return notify_(*this, n);
}

const void* CCustomDrawTreeCtrl::ItemData(const QModelIndex& item) {
  if (!item.isValid()) return nullptr;
  return reinterpret_cast<const void*>(item.data(kItemDataRole).value<quintptr>());
}

// A null value matches the first item that carries no pointer, since ItemData gives null for it.
// Each top-level item is tested before its own children, and those before the next top-level item.
QModelIndex CCustomDrawTreeCtrl::FindItemByData(const void* value) const {
  const QAbstractItemModel* m = model();
  if (m == nullptr) return {};
  for (int r = 0; r < m->rowCount(); ++r) {
    const QModelIndex top = m->index(r, 0);
    if (ItemData(top) == value) return top;
    for (int c = 0; c < m->rowCount(top); ++c) {
      const QModelIndex child = m->index(c, 0, top);
      if (ItemData(child) == value) return child;
    }
  }
  return {};
}

std::vector<QModelIndex> CCustomDrawTreeCtrl::VisibleItems() const {
  std::vector<QModelIndex> items;
  if (model() == nullptr) return items;
  // indexBelow follows the expanded rows, so children of collapsed items are left out while rows
  // scrolled out of view are included.
  for (QModelIndex i = model()->index(0, 0, rootIndex()); i.isValid(); i = indexBelow(i)) {
    items.push_back(i);
  }
  return items;
}

QModelIndex CCustomDrawTreeCtrl::NextVisible(const QModelIndex& item) const {
  return item.isValid() ? indexBelow(item) : QModelIndex();
}

QModelIndex CCustomDrawTreeCtrl::PreviousVisible(const QModelIndex& item) const {
  return item.isValid() ? indexAbove(item) : QModelIndex();
}

bool CCustomDrawTreeCtrl::IsSelectedDirect(const QModelIndex& item) const {
  return item.isValid() && selectionModel() != nullptr && selectionModel()->isSelected(item);
}

void CCustomDrawTreeCtrl::SetSelectedDirect(const QModelIndex& item, bool selected) {
  if (!item.isValid() || selectionModel() == nullptr) return;
  // An unchanged state costs neither a selection signal nor a repaint. Invalid items were dropped
  // above, so callers can pass an old or new caret that does not exist.
  if (IsSelectedDirect(item) == selected) return;
  selectionModel()->select(item, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  InvalidateItem(item);
}

unsigned CCustomDrawTreeCtrl::GetItemState(const QModelIndex& item, unsigned mask) const {
  if (!item.isValid()) return 0;
  unsigned state = 0;
  if (item == currentIndex()) state |= kStateFocused;
  if (IsSelectedDirect(item)) state |= kStateSelected;
  const QVariant font = item.data(Qt::FontRole);
  if (font.isValid() && font.value<QFont>().bold()) state |= kStateBold;
  if (isExpanded(item)) state |= kStateExpanded;
  // The picture index sits in bits 12 to 15: index 2 gives 0x2000. Only 0 to 15 fit; the mask cuts
  // off anything higher.
  state |= (static_cast<unsigned>(StateImageIndex(item)) << kStateImageShift) & kStateImageMask;
  return state & mask;
}

bool CCustomDrawTreeCtrl::SelectCaret(const QModelIndex& item) {
  if (selectionModel() == nullptr) return false;
  const QModelIndex old = currentIndex();
  // Choosing the present caret again succeeds without telling the parent, and its selected state
  // is left as it is.
  if (item == old) return true;
  if (Notify(TreeNotify::kSelChanging, old, item) != 0) return false;
  // setCurrentIndex calls currentChanged before it returns. The flag makes that call leave early,
  // or the parent would be asked and told a second time for the same move.
  settingCaret_ = true;
  if (item.isValid()) {
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
  } else {
    selectionModel()->clearCurrentIndex();
  }
  settingCaret_ = false;
  SetSelectedDirect(old, false);
  SetSelectedDirect(item, true);
  Notify(TreeNotify::kSelChanged, old, item);
  return true;
}

void CCustomDrawTreeCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (settingCaret_) return;
  // The view moved the caret itself (keys, a press): the caret carries the selection.
  if (Notify(TreeNotify::kSelChanging, previous, current) != 0) {
    // The view has already moved the caret here, so a refusal means moving it back, with the flag
    // set so that this does not ask again. No selected state has been touched yet, so none needs
    // restoring.
    settingCaret_ = true;
    selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
    settingCaret_ = false;
    return;
  }
  SetSelectedDirect(previous, false);
  SetSelectedDirect(current, true);
  Notify(TreeNotify::kSelChanged, previous, current);
}

// Measuring returns the full text width; drawing returns the width of rect, since the text is
// shortened to fit it. Both use the same bold choice, so a bold label gets a rectangle wide enough
// for it.
QSize CCustomDrawTreeCtrl::DrawItemText(QPainter* painter, const QRect& rect,
                                        const QModelIndex& item, bool measureOnly) const {
  const QString text = item.data(Qt::DisplayRole).toString();
  QFont f = font();
  if (GetItemState(item, kStateBold) != 0) f.setWeight(QFont::Bold);
  const QFontMetrics metrics(f);
  const int width = metrics.horizontalAdvance(text);
  if (measureOnly || painter == nullptr) return QSize(width, metrics.height());
  painter->save();
  painter->setFont(f);
  const bool disabled = (item.flags() & Qt::ItemIsEnabled) == 0 || !isEnabled();
  painter->setPen(QApplication::palette().color(disabled ? QPalette::Disabled : QPalette::Active,
                                                QPalette::WindowText));
  const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, rect.width()));
  painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                    shown);
  painter->restore();
  return QSize(rect.width(), metrics.height());
}

QRect CCustomDrawTreeCtrl::LabelRect(const QModelIndex& item) const {
  const QRect cell = visualRect(item);
  // An item the view does not lay out, such as a child of a collapsed parent, has no cell. The
  // empty result carries through GetItemPaintRect and makes InvalidateItem do nothing.
  if (cell.isNull()) return {};
  const int left = cell.left() + StateImageWidth();
  const int width = DrawItemText(nullptr, QRect(), item, true).width() + kLabelPadding;
  return QRect(left, cell.top(), width, cell.height());
}

QRect CCustomDrawTreeCtrl::GetItemPaintRect(const QModelIndex& item) const {
  const QRect label = LabelRect(item);
  if (label.isNull()) return {};
  // To the right end of the row or of the scrollable width, whichever lies further right.
  const int right = std::max(viewport()->width(), columnViewportPosition(0) + columnWidth(0));
  // A QRect built from two points includes both, hence the -1. With a viewport 200 wide and a
  // column 300 wide scrolled to -50, right is 250 and the last painted pixel 249.
  return QRect(QPoint(label.left(), label.top()), QPoint(right - 1, label.bottom()));
}

QRect CCustomDrawTreeCtrl::GetItemBounds(const QModelIndex& item) const {
  return GetItemPaintRect(item);
}

void CCustomDrawTreeCtrl::InvalidateItem(const QModelIndex& item) {
  const QRect r = GetItemPaintRect(item);
  if (!r.isEmpty()) viewport()->update(r);
}

void CCustomDrawTreeCtrl::RedrawSelection() { InvalidateItem(currentIndex()); }

void CCustomDrawTreeCtrl::DrawItem(QPainter& painter, const QModelIndex& item,
                                   const QStyleOptionViewItem& option) {
  const QRect paint = GetItemPaintRect(item);
  QRect label = LabelRect(item);
  // The text may use the row up to the end of the painted area, so it is shortened there and not
  // at its own measured width.
  label.setRight(paint.right());
  DrawItemBackground(painter, paint, item, option);
  label.setLeft(label.left() + kLabelTextIndent);
  DrawItemText(&painter, label, item, false);
}

// Fills the whole rectangle first, then adds a box only for a selected or hot item. An unselected
// caret item that is not hot gets just a frame, whether or not the tree has the focus.
void CCustomDrawTreeCtrl::DrawItemBackground(QPainter& painter, const QRect& rect,
                                             const QModelIndex& item, const QStyleOptionViewItem&) {
  const QPalette& palette = QApplication::palette();
  if (!isEnabled()) {
    painter.fillRect(rect, palette.color(QPalette::Disabled, QPalette::Button));
    return;
  }
  painter.fillRect(rect, palette.color(QPalette::Active, QPalette::Base));
  const QRect box = rect.adjusted(1, 0, 0, 0);
  const bool windowFocus = hasFocus();
  const bool itemFocus = item == currentIndex();
  const bool selected = IsSelectedDirect(item);
  // hot_ can outlive a switch to hot tracking off, so the flag is checked here as well.
  const bool hot = hotTracking_ && item == hot_;
  if (!selected && !hot) {
    if (itemFocus) treedraw::DrawCornerCutFrame(painter, box, kFocusFrame, false);
    return;
  }
  platform::Colour top = kHotTop;
  platform::Colour bottom = kHotBottom;
  // The order of the tests matters. The selected caret in a focused tree gets the strong gradient,
  // another selected item there the lighter one, and a selected item without focus the grey one.
  // Being hot gives a selected item the strong gradient even without focus.
  if (selected && (hot || (itemFocus && windowFocus))) {
    top = kSelectedHotTop;
    bottom = kSelectedHotBottom;
  } else if (selected && windowFocus) {
    top = kSelectedTop;
    bottom = kSelectedBottom;
  } else if (selected) {
    top = kInactiveTop;
    bottom = kInactiveBottom;
  }
  platform::Colour inner = kHotInner;
  platform::Colour outer = kHotOuter;
  // The edge has one active version for both selected gradients, so the caret plays no part here,
  // unlike in the choice above.
  if (selected && (windowFocus || hot)) {
    inner = kActiveInner;
    outer = kActiveOuter;
  } else if (selected) {
    inner = kInactiveInner;
    outer = kInactiveOuter;
  }
  treedraw::DrawSelectionBox(painter, box, top, bottom, inner, outer, 255);
}

// Exactly one flag is reported, found by comparing x with the edges from left to right. Below the
// last row the item is invalid and the flag is kHitNowhere.
QModelIndex CCustomDrawTreeCtrl::HitTest(const QPoint& point, unsigned* flags) const {
  unsigned f = kHitNowhere;
  const QModelIndex item = indexAt(point);
  if (item.isValid()) {
    const QRect cell = visualRect(item);
    const QRect label = LabelRect(item);
    if (point.x() < cell.left()) {
      // The button takes the one indentation step directly left of the cell. With a cell at 40 and
      // an indentation of 20, x from 20 to 39 is the button of an item with children, and x of 5
      // is plain indent.
      const bool button = model()->hasChildren(item) && point.x() >= cell.left() - indentation();
      f = button ? kHitOnItemButton : kHitOnItemIndent;
    } else if (point.x() < label.left()) {
      // With the base StateImageWidth() of 0 this strip is empty; it exists only in trees that
      // reserve room for a check picture.
      f = StateImageIndex(item) != 0 ? kHitOnItemStateIcon : kHitOnItemIcon;
    } else if (point.x() <= label.right()) {
      f = kHitOnItemLabel;
    } else {
      f = kHitOnItemRight;
    }
  }
  if (flags != nullptr) *flags = f;
  return item;
}

bool CCustomDrawTreeCtrl::IsPointOnItem(const QModelIndex& item, const QPoint& point) const {
  return item.isValid() && GetItemBounds(item).contains(point);
}

void CCustomDrawTreeCtrl::TrackHot(const QPoint& point) {
  if (!hotTracking_) return;
  const QModelIndex item = indexAt(point);
  // On an item's row but left of its box, the hot item stays what it was.
  if (item.isValid() && point.x() < GetItemPaintRect(item).left()) return;
  // Moves within the same item stop here, so they cause no repaint.
  if (QModelIndex(hot_) == item) return;
  // The old item is repainted as well as the new one, or its hot box would stay on screen. Over
  // empty space the new item is invalid and only the old one is repainted.
  InvalidateItem(hot_);
  hot_ = item;
  InvalidateItem(item);
}

void CCustomDrawTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  QTreeView::mouseMoveEvent(event);
  TrackHot(event->position().toPoint());
}

void CCustomDrawTreeCtrl::leaveEvent(QEvent* event) {
  QTreeView::leaveEvent(event);
  // The area must be requested while hot_ still names the item; painting happens later, when hot_
  // is already empty.
  InvalidateItem(hot_);
  hot_ = QPersistentModelIndex();
}

void CCustomDrawTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && paintingMode_ == 1) {
    // A press right of a label makes that item the caret.
    unsigned flags = 0;
    const QModelIndex item = HitTest(event->position().toPoint(), &flags);
    if ((flags & kHitOnItemRight) != 0) SelectCaret(item);
  }
  // This comes after SelectCaret: with the item already current, the view's own press handling
  // finds no caret change to report.
  QTreeView::mousePressEvent(event);
}
