/*
 * Shows the classes of a unique-value classification as rows painted by a delegate. AddRow stores
 * the address of a Legend as an integer under kRowRole, and both the delegate and Row turn it back
 * into a pointer, so a Legend changed in place shows its new values at the next repaint. Painting
 * goes from background and sample through rules and texts to the selection overlay, which
 * therefore lies on top.
 */
#include "thematic/ui/RankUniqueListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "draw/controls/ControlHost.h"
#include "draw/controls/Legend.h"
#include "draw/controls/LegendSample.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/LegendListBox.h"

namespace {

constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kTextInset = 2;
constexpr int kFontPixels = 13;
const QColor kHeadingFill(232, 232, 232);
const QColor kRuleColour(160, 160, 160);

// An index without this data gives 0 and so nullptr, which paint answers by drawing nothing.
const Legend* RowOf(const QModelIndex& index) {
  return reinterpret_cast<const Legend*>(index.data(kRowRole).value<quintptr>());
}

class RankUniqueDelegate : public QStyledItemDelegate {
 public:
  explicit RankUniqueDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), RankUniqueListBox::kItemHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Legend* row = RowOf(index);
    if (row == nullptr) return;
    const bool heading = row->style == kLegendNoStyle;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, heading ? kHeadingFill : option.palette.color(QPalette::Base));
    if (!heading) {
      platform::Dc dc(painter);
      DrawLegendSample(dc, *row, LegendSampleRect(r.left(), r.top(), row->kind),
                       SampleTools{ControlMarks(), ControlPatterns()});
    }
    painter->setPen(kRuleColour);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    const int textLeft = RankUniqueTextLeft(r.left(), row->kind);
    const int columns = row->twoValues != 0 ? 3 : 2;
    // QRect::right() is left + width - 1, hence the + 1. A two-value row 300 pixels wide at left
    // 0, not of line kind, has its texts from 29 on: 271 / 3 gives columns of 90 pixels, and the
    // odd pixel stays at the right edge.
    const int width = (r.right() + 1 - textLeft) / columns;
    const std::string* texts[3] = {&row->text, &row->text2, &row->legendName};
    // With one value there are two columns, and the second takes the legend name in place of
    // text2.
    const std::string* shown[3] = {texts[0], columns == 3 ? texts[1] : texts[2], texts[2]};
    const QFont font = PixelFont(kFacePGothic, kFontPixels);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    for (int c = 0; c < columns; ++c) {
      const int left = textLeft + c * width;
      if (c > 0) {
        painter->setPen(kRuleColour);
        painter->drawLine(left, r.top(), left, r.bottom());
      }
      QRect cell(left, r.top(), width, r.height());
      cell.adjust(kTextInset, 0, -kTextInset, 0);
      painter->setPen(option.palette.color(QPalette::Text));
      painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        metrics.elidedText(FromUtf8(*shown[c]), Qt::ElideRight, cell.width()));
    }
    if (!heading && (option.state & QStyle::State_Selected)) {
      PaintSelectionOverlay(*painter, r, option.palette.color(QPalette::Highlight));
    }
    painter->restore();
  }
};

}  // namespace

int RankUniqueTextLeft(int left, int kind) { return left + (kind == kLegendLine ? 61 : 29); }

RankUniqueListBox::RankUniqueListBox(QWidget* parent) : QListWidget(parent) {
  // The list is the delegate's parent because setItemDelegate does not take ownership.
  setItemDelegate(new RankUniqueDelegate(this));
  // Holds because sizeHint gives the same height for every row.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The columns share the list's width: there is nothing to scroll sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int RankUniqueListBox::AddRow(const Legend* row) {
  auto* entry = new QListWidgetItem(row != nullptr ? FromUtf8(row->text) : QString());
  entry->setData(kRowRole, QVariant::fromValue(reinterpret_cast<quintptr>(row)));
  // The list widget owns the entry from here on.
  addItem(entry);
  return count() - 1;
}

const Legend* RankUniqueListBox::Row(int index) const {
  // item() gives nullptr for an index outside the list, negative ones included.
  const QListWidgetItem* entry = item(index);
  if (entry == nullptr) return nullptr;
  return reinterpret_cast<const Legend*>(entry->data(kRowRole).value<quintptr>());
}
