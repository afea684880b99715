/*
 * Draws each list row through a delegate instead of the widget style: background, one line of
 * elided text, then the selection tint. The list installs the delegate once and takes strings as
 * UTF-8.
 */
#include "draw/controls/ui/KivListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "draw/controls/ui/DialogParts.h"

namespace {

class KivListBoxDelegate : public QStyledItemDelegate {
 public:
  explicit KivListBoxDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), KivListBox::kItemHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    // An item with empty text paints nothing at all, so it shows no selection either.
    if (text.isEmpty()) return;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, option.palette.color(QPalette::Base));
    const QFont font = PixelFont(kFacePGothic, KivListBox::kFontPixels);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect textRect = r.adjusted(KivListBox::kTextInset, KivListBox::kTextInset,
                                      -KivListBox::kTextInset, -KivListBox::kTextInset);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (option.state & QStyle::State_Selected) {
      // Painted last, so the overlay lies over the text as well as the background.
      PaintSelectionOverlay(*painter, r, option.palette.color(QPalette::Highlight));
    }
    painter->restore();
  }
};

}  // namespace

KivListBox::KivListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new KivListBoxDelegate(this));
  // Lets the view measure one item and use that size for all, which holds because sizeHint returns
  // a constant height.
  setUniformItemSizes(true);
}

int KivListBox::AddString(const std::string& text) {
  // The item is appended, so with sorting off its index is the new count less one: 0 for the
  // first.
  addItem(FromUtf8(text));
  return count() - 1;
}
