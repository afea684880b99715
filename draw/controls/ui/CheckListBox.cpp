/*
 * Draws and drives list boxes with a check box per item. Check, disabled flag and owner value live
 * in private data roles of each list item; the accessors write them, and the delegate reads them
 * back whenever it paints. Mouse and key handlers share one toggle routine, which decides from the
 * current selection which rows change, and they emit CheckChanged after it. Changes made through
 * SetCheck emit nothing.
 */
#include "draw/controls/ui/CheckListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "draw/controls/ControlHost.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

// The check is kept out of Qt::CheckStateRole because QStyledItemDelegate toggles that role by
// itself on clicks, which would compete with ToggleFrom.
constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kCheckRole = Qt::UserRole + 2;
constexpr int kDisabledRole = Qt::UserRole + 3;

// An item whose value was never set yields an invalid QVariant, which converts to 0 and so to
// nullptr.
const void* ValueOf(const QListWidgetItem* item) {
  return reinterpret_cast<const void*>(item->data(kValueRole).value<quintptr>());
}

class CheckListDelegate : public QStyledItemDelegate {
 public:
  explicit CheckListDelegate(CheckListBase* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // A font height of 12 gives 16, the minimum; a height of 20 gives 22.
    return QSize(option.rect.width(),
                 std::max(CheckListBase::kMinItemHeight, option.fontMetrics.height() + 2));
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QListWidgetItem* item = list_->item(index.row());
    if (item == nullptr) return;
    const bool enabled = !item->data(kDisabledRole).toBool();
    painter->save();
    // The check box.
    QStyleOptionViewItem box = option;
    box.rect = QRect(option.rect.left(), option.rect.top(), CheckListBase::kCheckBoxWidth,
                     option.rect.height());
    // Starting from State_None keeps the row's selection and focus out of the box's look.
    box.state = QStyle::State_None;
    if (enabled) box.state |= QStyle::State_Enabled;
    box.state |= item->data(kCheckRole).toInt() != 0 ? QStyle::State_On : QStyle::State_Off;
    painter->fillRect(box.rect, option.palette.color(QPalette::Base));
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, list_);

    // The item right of it.
    const void* value = ValueOf(item);
    // The box is already drawn here, so an item without a value still shows its check; this exit
    // needs its own restore to match the save.
    if (value == nullptr && !list_->ShowsItemsWithoutValue()) {
      painter->restore();
      return;
    }
    const QRect r = option.rect.adjusted(CheckListBase::kCheckBoxWidth, 0, 0, 0);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Set after the selection colour, so a disabled item stays grey even when it is still
    // selected.
    if (!enabled) ink = option.palette.color(QPalette::Disabled, QPalette::Text);
    QFont font = option.font;
    if (value != nullptr && list_->DrawsBold(value)) font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->setPen(ink);
    const QRect textRect = r.adjusted(CheckListBase::kTextIndent, 0, 0, 0);
    // Measured with the font that may just have turned bold, since bold text is wider and must be
    // cut earlier.
    const QString shown =
        QFontMetrics(font).elidedText(item->text(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (list_->hasFocus() && (option.state & QStyle::State_HasFocus)) {
      QStyleOptionFocusRect focus;
      focus.initFrom(list_);
      focus.rect = r;
      focus.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
      QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
    }
    painter->restore();
  }

 private:
  CheckListBase* list_;
};

}  // namespace

CheckListBase::CheckListBase(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new CheckListDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view may reuse one size hint for all rows, which holds while sizeHint ignores the index.
  setUniformItemSizes(true);
}

int CheckListBase::AddString(const std::string& text) {
  auto* entry = new QListWidgetItem(FromUtf8(text));
  entry->setData(kCheckRole, 0);
  addItem(entry);
  return count() - 1;
}

void CheckListBase::SetItemData(int index, const void* value) {
  QListWidgetItem* entry = item(index);
  if (entry != nullptr) entry->setData(kValueRole, QVariant::fromValue(reinterpret_cast<quintptr>(value)));
}

const void* CheckListBase::GetItemData(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry != nullptr ? ValueOf(entry) : nullptr;
}

int CheckListBase::GetCheck(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry != nullptr ? entry->data(kCheckRole).toInt() : -1;
}

void CheckListBase::SetCheck(int index, int check) {
  QListWidgetItem* entry = item(index);
  if (entry != nullptr) entry->setData(kCheckRole, check != 0 ? 1 : 0);
}

void CheckListBase::Enable(int index, bool enabled) {
  QListWidgetItem* entry = item(index);
  if (entry == nullptr) return;
  // Stored inverted, so that an item fresh from AddString, which lacks this role, counts as
  // enabled.
  entry->setData(kDisabledRole, !enabled);
  // A disabled item cannot be selected.
  entry->setFlags(enabled ? entry->flags() | Qt::ItemIsSelectable
                          : entry->flags() & ~Qt::ItemIsSelectable);
}

bool CheckListBase::IsEnabled(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry != nullptr && !entry->data(kDisabledRole).toBool();
}

bool CheckListBase::OnCheckBox(const QPoint& pos, int row) const {
  const QRect r = visualItemRect(item(row));
  // Only x is tested, because row already comes from the position. With the item's left edge at 0,
  // x from 0 to 15 hits the box and 16 is the label.
  return pos.x() >= r.left() && pos.x() < r.left() + kCheckBoxWidth;
}

bool CheckListBase::ToggleFrom(int row) {
  // Also stops row -1, which currentRow gives without a current item, before item(row) is
  // dereferenced below.
  if (!IsEnabled(row)) return false;
  // The new state comes from row alone and is not inverted per item: with a checked row 1 and an
  // unchecked row 2 both selected, toggling row 1 leaves both unchecked.
  const int state = GetCheck(row) != 0 ? 0 : 1;
  if (selectionMode() == QAbstractItemView::ExtendedSelection && item(row)->isSelected()) {
    for (int i = 0; i < count(); ++i) {
      if (item(i)->isSelected() && IsEnabled(i)) SetCheck(i, state);
    }
  } else {
    SetCheck(row, state);
  }
  viewport()->update();
  return true;
}

void CheckListBase::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) {
    QListWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const int row = index.row();
  if (!IsEnabled(row)) return;
  if (event->button() == Qt::LeftButton && OnCheckBox(pos, row)) {
    // Read before anything changes the selection. A plain press in the base class would reduce a
    // multiple selection to the clicked item, so it is skipped when the check was spread.
    // ToggleFrom runs first for the same reason: it must see the selection as it was before the
    // click.
    const bool spread = selectionMode() == QAbstractItemView::ExtendedSelection && item(row)->isSelected();
    ToggleFrom(row);
    if (!spread) QListWidget::mousePressEvent(event);  // the click also selects the item
    emit CheckChanged();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void CheckListBase::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  // Qt reports the second press of a double click here instead of in mousePressEvent. An unchecked
  // box thus goes to 1 on the press and back to 0 here.
  if (index.isValid() && event->button() == Qt::LeftButton && OnCheckBox(pos, index.row())) {
    if (ToggleFrom(index.row())) emit CheckChanged();
    return;
  }
  QListWidget::mouseDoubleClickEvent(event);
}

void CheckListBase::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    // Space is consumed even when nothing could be toggled, so the base class does not select with
    // it.
    if (ToggleFrom(currentRow())) emit CheckChanged();
    return;
  }
  QListWidget::keyPressEvent(event);
}

bool CheckListBox::DrawsBold(const void* value) const {
  // The null test keeps an item without a value from matching when there is no edit layer.
  return value != nullptr && value == ControlEditLayer();
}
