/*
 * Keeps each item's check state in the model under Qt::CheckStateRole and translates it to and
 * from the tricheck numbers. SetCheckState and SetItemStateEx hand changes to the tricheck rules
 * through the RuleTree adapter, which carry them to children and parents, while StoreCheckState
 * writes a single item. Mouse and keyboard handlers go through the virtual ToggleCheck,
 * ToggleCaretCheck and DeleteCaretItem, so a derived tree can apply the same input to a whole
 * selection.
 */
#include "draw/controls/ui/CTriCheckStateTreeCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "draw/controls/TriCheckRules.h"
#include "draw/controls/ui/TreeDrawing.h"

namespace {

// An item without check data has no box, which differs from an unchecked one. Numbers outside Qt's
// three states also count as no box.
int FromCheckState(const QVariant& value) {
  if (!value.isValid()) return tricheck::kNoCheck;
  switch (static_cast<Qt::CheckState>(value.toInt())) {
    case Qt::Unchecked: return tricheck::kUnchecked;
    case Qt::PartiallyChecked: return tricheck::kPartlyChecked;
    case Qt::Checked: return tricheck::kChecked;
  }
  return tricheck::kNoCheck;
}

QVariant ToCheckState(int state) {
  switch (state) {
    case tricheck::kUnchecked: return QVariant(static_cast<int>(Qt::Unchecked));
    case tricheck::kPartlyChecked: return QVariant(static_cast<int>(Qt::PartiallyChecked));
    case tricheck::kChecked: return QVariant(static_cast<int>(Qt::Checked));
    // An invalid QVariant stands for no box, and FromCheckState reads it back as kNoCheck.
    default: return QVariant();
  }
}

}  // namespace

std::vector<QModelIndex> CTriCheckStateTreeCtrl::RuleTree::Children(const QModelIndex& item) const {
  std::vector<QModelIndex> children;
  const QAbstractItemModel* m = tree.model();
  if (m == nullptr) return children;
  for (int r = 0; r < m->rowCount(item); ++r) children.push_back(m->index(r, 0, item));
  return children;
}

CTriCheckStateTreeCtrl::CTriCheckStateTreeCtrl(QWidget* parent) : CCustomDrawTreeCtrl(parent) {
  Init();
}

CTriCheckStateTreeCtrl::~CTriCheckStateTreeCtrl() = default;

void CTriCheckStateTreeCtrl::Init() {
  CCustomDrawTreeCtrl::Init();
  stateImages_ = treedraw::CreateStateImages();
}

int CTriCheckStateTreeCtrl::GetCheckState(const QModelIndex& item) const {
  if (!item.isValid()) return tricheck::kNoCheck;
  return FromCheckState(item.data(Qt::CheckStateRole));
}

// A partly checked item counts as checked here.
bool CTriCheckStateTreeCtrl::IsChecked(const QModelIndex& item) const {
  const int state = GetCheckState(item);
  return state == tricheck::kChecked || state == tricheck::kPartlyChecked;
}

bool CTriCheckStateTreeCtrl::SetCheck(const QModelIndex& item, bool on) {
  return SetCheckState(item, on ? tricheck::kChecked : tricheck::kUnchecked);
}

void CTriCheckStateTreeCtrl::StoreCheckState(const QModelIndex& item, int state) const {
  if (!item.isValid() || model() == nullptr) return;
  // An unchanged state is not written, which spares the model a needless change and its signals.
  if (GetCheckState(item) == state) return;
  model()->setData(item, ToCheckState(state), Qt::CheckStateRole);
}

bool CTriCheckStateTreeCtrl::SetCheckState(const QModelIndex& item, int state) {
  if (!item.isValid()) return false;
  // The rules write to the model before the owner is called, so the item is held by an index that
  // follows row changes. The owner is called even when the rules return false.
  const QPersistentModelIndex kept(item);
  RuleTree rules{*this};
  const bool set = tricheck::SetCheckState(rules, item, state);
  viewport()->update();
  if (owner_ != nullptr) owner_->OnTreeCheckChanged(*this, kept);
  return set;
}

bool CTriCheckStateTreeCtrl::SetItemStateEx(const QModelIndex& item, unsigned state, unsigned mask,
                                            bool propagate) {
  if (!item.isValid()) return false;
  const bool image = (mask & kStateImageMask) != 0;
  const int index = static_cast<int>((state & kStateImageMask) >> kStateImageShift);
  // The refusal comes before any bit is applied, so a refused call leaves selection and expansion
  // as they were.
  if (image && !CanChangeCheck(item, index)) return false;
  if ((mask & kStateSelected) != 0) SetSelectedDirect(item, (state & kStateSelected) != 0);
  if ((mask & kStateExpanded) != 0) setExpanded(item, (state & kStateExpanded) != 0);
  if (image) {
    StoreCheckState(item, index);
    // Without propagate the children keep their boxes, but the parents are still brought up to
    // date. Taking a box away (kNoCheck) touches neither.
    if (index != tricheck::kNoCheck) {
      RuleTree rules{*this};
      if (propagate) tricheck::SetChildrenCheck(rules, item, index);
      tricheck::UpdateParentsCheck(rules, item, index);
    }
    viewport()->update();
  }
  return true;
}

bool CTriCheckStateTreeCtrl::DeleteItemUpdate(const QModelIndex& item) {
  QAbstractItemModel* m = model();
  if (!item.isValid() || m == nullptr) return false;
  // Held as a persistent index because the removals below shift rows and would leave a plain index
  // stale.
  QPersistentModelIndex parent(item.parent());
  const bool removed = m->removeRow(item.row(), item.parent());
  // With pruning on, emptied parents go too, upwards until one still has rows: in A > B > C with
  // no other items, deleting C removes B and then A. The returned value tells only whether the
  // item itself was removed.
  if (prune_) {
    while (parent.isValid() && m->rowCount(parent) == 0) {
      // Read before the removal, after which parent is no longer valid and could not name its own
      // parent.
      const QPersistentModelIndex grand(parent.parent());
      m->removeRow(parent.row(), parent.parent());
      parent = grand;
    }
  }
  // A mixed parent may have become uniform: if one child was checked and the deleted one was not,
  // only the checked child remains. The parents are therefore worked out again, starting from the
  // first remaining child. A parent left empty without pruning has no such child and keeps its
  // state.
  if (parent.isValid() && GetCheckState(parent) == tricheck::kPartlyChecked &&
      m->rowCount(parent) > 0) {
    const QModelIndex first = m->index(0, 0, parent);
    RuleTree rules{*this};
    tricheck::UpdateParentsCheck(rules, first, GetCheckState(first));
  }
  viewport()->update();
  return removed;
}

void CTriCheckStateTreeCtrl::ToggleCheck(const QModelIndex& item) {
  const int state = GetCheckState(item);
  // An item without a box is left alone, so Space on it changes nothing.
  if (state == tricheck::kNoCheck) return;
  SetCheckState(item, tricheck::Toggled(state));
}

void CTriCheckStateTreeCtrl::ToggleCaretCheck() { ToggleCheck(currentIndex()); }

void CTriCheckStateTreeCtrl::DeleteCaretItem() {
  const QModelIndex caret = currentIndex();
  if (caret.isValid()) DeleteItemUpdate(caret);
}

void CTriCheckStateTreeCtrl::DrawItem(QPainter& painter, const QModelIndex& item,
                                      const QStyleOptionViewItem& option) {
  const int state = GetCheckState(item);
  if (state != tricheck::kNoCheck && !stateImages_.isNull()) {
    const QRect cell = visualRect(item);
    constexpr int n = treedraw::kStateImageSize;
    const QPoint at(cell.left() + (kStateImageCell - n) / 2, cell.top() + (cell.height() - n) / 2);
    // The state number is also the position in the image strip: state 2 is cut from x = 2 * n. The
    // numbers and the order of the images must stay in step.
    painter.drawPixmap(at, stateImages_, QRect(state * n, 0, n, n));
  }
  CCustomDrawTreeCtrl::DrawItem(painter, item, option);
}

void CTriCheckStateTreeCtrl::TriStatePress(QMouseEvent* event) {
  // HitTest fills lastHitFlags_ as well as returning the item, so the flags tested next belong to
  // this press.
  const QModelIndex item = HitTest(event->position().toPoint(), &lastHitFlags_);
  if ((lastHitFlags_ & kHitOnItemStateIcon) != 0) {
    // The box toggles; the press selects nothing.
    ToggleCheck(item);
    event->accept();
    return;
  }
  CCustomDrawTreeCtrl::mousePressEvent(event);
}

void CTriCheckStateTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CCustomDrawTreeCtrl::mousePressEvent(event);
    return;
  }
  TriStatePress(event);
}

// Qt sends the second press of a quick pair here instead of to mousePressEvent. For the left
// button the base handler is not called, so opening the parent and emitting doubleClicked are done
// by hand.
void CTriCheckStateTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CCustomDrawTreeCtrl::mouseDoubleClickEvent(event);
    return;
  }
  const QModelIndex item = HitTest(event->position().toPoint(), &lastHitFlags_);
  if ((lastHitFlags_ & kHitOnItemStateIcon) != 0) {
    // The second press of a double click on a box is a press like the first.
    ToggleCheck(item);
    event->accept();
    return;
  }
  // The area right of the label counts as a double click on the item too, but only the label
  // itself opens or closes a parent further down.
  if ((lastHitFlags_ & (kHitOnItemLabel | kHitOnItemRight)) != 0) {
    dblClkOnLabel_ = true;
    OnItemDblClk(item);
  }
  dblClkSeen_ = true;
  // The tree's own double click: a parent's label opens or closes the parent.
  if ((lastHitFlags_ & kHitOnItemLabel) != 0 && model()->hasChildren(item)) {
    setExpanded(item, !isExpanded(item));
  }
  if (item.isValid()) emit doubleClicked(item);
  event->accept();
}

// Space and Delete are handled before the base class, whose item view has its own use for Space.
// Other keys pass through unchanged.
void CTriCheckStateTreeCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
      ToggleCaretCheck();
      event->accept();
      return;
    case Qt::Key_Delete:
      DeleteCaretItem();
      event->accept();
      return;
    default:
      CCustomDrawTreeCtrl::keyPressEvent(event);
  }
}
