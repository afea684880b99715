/*
 * Shows legend entries as rows made of a drawn sample and a text. AddLegend stores the entry's
 * address in the item's data; the delegate turns it back into a pointer at each paint and reads
 * the legend itself, so a changed legend shows at the next repaint. The two layout functions at
 * namespace scope keep sample and text from overlapping.
 */
#include "draw/controls/ui/LegendListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "draw/controls/ControlHost.h"
#include "draw/controls/Legend.h"
#include "draw/controls/LegendSample.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kTextInset = 2;

// The address travels as an integer. Missing data converts to 0 and so to a null pointer, which
// paint skips.
const Legend* ItemOf(const QModelIndex& index) {
  return reinterpret_cast<const Legend*>(index.data(kItemRole).value<quintptr>());
}

class LegendListDelegate : public QStyledItemDelegate {
 public:
  explicit LegendListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), LegendListBox::kItemHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const Legend* item = ItemOf(index);
    if (item == nullptr) return;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, option.palette.color(QPalette::Base));
    {
      platform::Dc dc(painter);
      DrawLegendSample(dc, *item, LegendSampleRect(r.left(), r.top(), item->kind),
                       SampleTools{ControlMarks(), ControlPatterns()});
    }
    // In a row starting at x = 0, a line's sample ends at 57 and its text rectangle starts at 61,
    // or 63 after the inset. For other kinds the figures are 25, 29 and 31.
    QRect textRect(QPoint(LegendTextLeft(r.left(), item->kind), r.top()), r.bottomRight());
    textRect.adjust(kTextInset, kTextInset, -kTextInset, -kTextInset);
    const QString text = FromUtf8(item->text);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString shown = QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (option.state & QStyle::State_Selected) {
      PaintSelectionOverlay(*painter, r, option.palette.color(QPalette::Highlight));
    }
    painter->restore();
  }
};

}  // namespace

// The sample's right edge and LegendTextLeft must change together: both kinds leave 4 pixels
// between them. Vertically it spans 17 of the row's 21 pixels.
RECT LegendSampleRect(int left, int top, int kind) {
  return RECT{left + 4, top + 2, left + (kind == kLegendLine ? 57 : 25), top + 19};
}

int LegendTextLeft(int left, int kind) { return left + (kind == kLegendLine ? 61 : 29); }

LegendListBox::LegendListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new LegendListDelegate(this));
  setUniformItemSizes(true);
}

// A null item still takes up a row, which stays blank. GetLegend then returns nullptr for it, just
// as for an index out of range.
int LegendListBox::AddLegend(const Legend* item) {
  auto* entry = new QListWidgetItem(item != nullptr ? FromUtf8(item->text) : QString());
  entry->setData(kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
  addItem(entry);
  return count() - 1;
}

const Legend* LegendListBox::GetLegend(int index) const {
  const QListWidgetItem* entry = item(index);
  if (entry == nullptr) return nullptr;
  return reinterpret_cast<const Legend*>(entry->data(kItemRole).value<quintptr>());
}
