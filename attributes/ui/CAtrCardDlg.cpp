/*
 * Shows one selected object of a layer as a card of label and value lines, with buttons that step
 * through the layer's rows. Refresh is the centre: it collects the rows again, takes the last
 * selected one as current and rebuilds the lines. Stepping does not touch the card itself but
 * changes the layer's selection, from which a later Refresh derives the current row. Each list
 * item carries its content in custom data roles, and a delegate paints the line from them. The two
 * check boxes are kept in step with the other windows through the owner.
 */
#include "attributes/ui/CAtrCardDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <cstdio>

#include "attributes/ui/CardWindowParts.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/Legend.h"
#include "draw/controls/LegendSample.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "tools/ToolModifierKey.h"

namespace {

// FillLines writes these roles and the delegate and the list's accessors read them. The sample
// role is set only on a line that has a sample, so its mere presence also decides the line's
// height and drawing.
constexpr int kLabelRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;
constexpr int kSampleRole = Qt::UserRole + 3;
constexpr int kHeaderRole = Qt::UserRole + 4;
constexpr int kTextInset = 2;
constexpr int kFontPixels = 13;
constexpr QRgb kHeaderColour = 0xFFE8E8E8;
constexpr QRgb kGridColour = 0xFFA0A0A0;
// Where the figure line draws its sample, from the line's left and top edges.
constexpr int kSampleLeft = 84;
// Together with the left edge of 84 and the top of 2 this gives a sample box 50 pixels wide and 17
// high.
constexpr int kSampleRight = 134;
constexpr int kSampleTop = 2;
constexpr int kSampleBottom = 19;

// The window as it first opens: 185 wide, 18 pixels per line and 108 for the rest, 50
// pixels below where it was made.
constexpr int kCardWidth = 185;
// A card of 10 lines opens 10 * 18 + 108 = 288 pixels high.
constexpr int kCardLinePixels = 18;
constexpr int kCardExtraHeight = 108;
constexpr int kFirstPlaceDrop = 50;
constexpr int kMinWidth = 185;
constexpr int kMinHeight = 140;

// Paints a whole card line by itself: background, label, then value or figure sample, and finally
// the grid and the selection.
class CardLineDelegate : public QStyledItemDelegate {
 public:
  explicit CardLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool sample = index.data(kSampleRole).isValid();
    return QSize(option.rect.width(), sample ? AtrCardListBox::kFigureLineHeight : AtrCardListBox::kLineHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool header = index.data(kHeaderRole).toBool();
    // The view uses the same painter for the other lines, so font and pen are put back at the end.
    painter->save();
    painter->fillRect(r, header ? QColor::fromRgb(kHeaderColour) : option.palette.color(QPalette::Base));
    painter->setFont(PixelFont(kFacePGothic, kFontPixels));
    painter->setPen(option.palette.color(QPalette::Text));
    const auto text = [&](const QRect& box, const QString& s) {
      const QRect inner = box.adjusted(kTextInset, 0, -kTextInset, 0);
      // Text too wide for its cell is cut with an ellipsis, so a long label cannot run into the
      // value.
      const QString shown = painter->fontMetrics().elidedText(s, Qt::ElideRight, inner.width());
      painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    const int split = r.left() + AtrCardListBox::kLabelWidth;
    // A QRect made from two points includes both corners, hence split - 1: the label ends one
    // pixel before the dividing line.
    text(QRect(QPoint(r.left(), r.top()), QPoint(split - 1, r.bottom())), index.data(kLabelRole).toString());
    const QVariant sample = index.data(kSampleRole);
    if (sample.isValid()) {
      // The role holds the address of a Legend as an integer, not the Legend itself, so the object
      // behind it has to live as long as the line can be painted.
      const Legend item = *reinterpret_cast<const Legend*>(sample.value<quintptr>());
      platform::Dc dc(painter);
      DrawLegendSample(dc, item,
                       RECT{r.left() + kSampleLeft, r.top() + kSampleTop, r.left() + kSampleRight,
                            r.top() + kSampleBottom},
                       SampleTools{ControlMarks(), ControlPatterns()});
    } else {
      text(QRect(QPoint(split, r.top()), r.bottomRight()), index.data(kValueRole).toString());
    }
    painter->setPen(QPen(QColor::fromRgb(kGridColour), 1));
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->drawLine(split, r.top(), split, r.bottom());
    // The overlay comes last so that it covers text, sample and grid alike; the header line never
    // shows as selected.
    if (!header && (option.state & QStyle::State_Selected)) {
      PaintSelectionOverlay(*painter, r, option.palette.color(QPalette::Highlight));
    }
    painter->restore();
  }
};

}  // namespace

AtrCardListBox::AtrCardListBox(QWidget* parent) : QListWidget(parent) {
  // The view does not take ownership of a delegate, so the list is made its parent and deletes it.
  setItemDelegate(new CardLineDelegate(this));
}

QString AtrCardListBox::Label(int line) const {
  // item() gives nullptr for a line outside the list, which is answered with an empty text, as in
  // Value.
  const QListWidgetItem* entry = item(line);
  return entry != nullptr ? entry->data(kLabelRole).toString() : QString();
}

QString AtrCardListBox::Value(int line) const {
  const QListWidgetItem* entry = item(line);
  return entry != nullptr ? entry->data(kValueRole).toString() : QString();
}

bool AtrCardListBox::HasSample(int line) const {
  const QListWidgetItem* entry = item(line);
  return entry != nullptr && entry->data(kSampleRole).isValid();
}

// --- The card ----------------------------------------------------------------------------------

CAtrCardDlg::CAtrCardDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), layer_(layer), owner_(owner) {
  setObjectName(Number(kTemplateId));
  setMinimumSize(kMinWidth, kMinHeight);
  if (QWidget* main = host.MainWindow()) setWindowIcon(main->windowIcon());
  setWindowTitle(FromUtf8(layer_.DisplayName()));
  list_ = new AtrCardListBox(this);
  list_->setObjectName(Number(kListId));
  foot_ = MakeCardFoot(this);
  // On a text layer the box cannot be clicked, yet it may still be ticked from another window's
  // state below; Refresh therefore tests isEnabled() as well.
  foot_.info->setEnabled(layer_.GeometryKind() != kKindText);
  connect(foot_.previous, &QPushButton::clicked, this, [this] { Step(false); });
  connect(foot_.next, &QPushButton::clicked, this, [this] { Step(true); });
  // clicked, unlike toggled, is not emitted by setChecked, so ticking a box from code does not run
  // OnCheckClicked.
  connect(foot_.info, &QCheckBox::clicked, this, [this] { OnCheckClicked(kInfoWindowCheck); });
  connect(foot_.centre, &QCheckBox::clicked, this, [this] { OnCheckClicked(kCentreCheck); });

  // The number of lines depends on the geometry kind and attribute layout, and it sets the height
  // in which the window opens.
  lineCount_ = AttrCardLineCount(layer_.GeometryKind(), layer_.AttributeLayout());
  QPoint origin;
  if (const QWidget* main = host_.MainWindow()) origin = main->geometry().topLeft();
  setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, kCardWidth,
              lineCount_ * kCardLinePixels + kCardExtraHeight);
  // A new card takes over the check states already in use in the other windows.
  foot_.info->setChecked(owner_.IsCheckedInOtherWindow(this, kInfoWindowCheck));
  foot_.centre->setChecked(owner_.IsCheckedInOtherWindow(this, kCentreCheck));
  toolkeys::RouteToolModifierKeys(this);
}

QCheckBox* CAtrCardDlg::CheckBox(int id) const {
  if (id == kInfoWindowCheck) return foot_.info;
  if (id == kCentreCheck) return foot_.centre;
  return nullptr;
}

QString CAtrCardDlg::PositionText() const { return CardPositionText(current_, static_cast<int>(rows_.size())); }

// Rebuilds the card from the layer's present selection. Row indices from before the call are void
// afterwards, since the rows are collected again.
void CAtrCardDlg::Refresh() {
  layer_.CollectListRows(rows_, false);
  // The top visible line has to be read before FillLines clears the list, which loses the scroll
  // position.
  const int top = list_->count() > 0 ? list_->indexAt(QPoint(0, 0)).row() : 0;
  // Negative when no row is selected; the card is then filled without an object and no info window
  // is asked for.
  current_ = LastSelectedRow(rows_);
  FillLines();
  if (current_ >= 0) {
    const AttrListRow& row = rows_[static_cast<std::size_t>(current_)];
    if (foot_.info->isChecked() && foot_.info->isEnabled() && layer_.AnySelected()) {
      host_.ShowInfoWindowFor(layer_, row.objectIndex);
    }
  }
  if (foot_.centre->isChecked()) CentreMapOnSelection(host_, layer_);
  // The old position is restored only if that line still exists; 0 needs no scrolling, and -1,
  // meaning no line was found at the top, is left out too.
  if (top > 0 && top < list_->count()) list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
  foot_.position->setText(PositionText());
}

void CAtrCardDlg::FillLines() {
  // The pointer refers into rows_ and is used only within this call, before the rows can be
  // collected again.
  const AttrListRow* row = current_ >= 0 ? &rows_[static_cast<std::size_t>(current_)] : nullptr;
  const std::vector<AttrCardLine> lines = MakeAttrCardLines(layer_, row);
  list_->clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* entry = new QListWidgetItem;
    entry->setData(kLabelRole, FromUtf8(lines[i].label));
    entry->setData(kValueRole, FromUtf8(lines[i].value));
    entry->setData(kHeaderRole, i == 0);
    if (lines[i].figure && row != nullptr) {
      // The sample lives in the drawer's cache until the next refresh.
      Legend& sample = owner_.CardSample();
      // If no style is found the role stays unset, and the figure line is painted as an ordinary
      // line with its value text.
      if (owner_.Drawer().GetObjectStyle(row->objectIndex, sample)) {
        entry->setData(kSampleRole, QVariant::fromValue(reinterpret_cast<quintptr>(&sample)));
      }
    }
    list_->addItem(entry);
  }
}

void CAtrCardDlg::Step(bool next) {
  if (rows_.empty()) return;
  // Computed from the current row, which may be negative when nothing is selected; the empty list
  // has been ruled out above.
  const int target = CardStepTarget(current_, static_cast<int>(rows_.size()), next);
  // Clearing first leaves the target as the only selected object, so the last selected row found
  // by Refresh is that one.
  layer_.DeselectAll();
  layer_.SelectObject(layer_.GeometryKind(), rows_[static_cast<std::size_t>(target)].objectIndex);
  layer_.RedrawSelectionChange(nullptr);
  if (isVisible()) activateWindow();
}

void CAtrCardDlg::OnCheckClicked(int id) {
  QCheckBox* box = CheckBox(id);
  if (box == nullptr) return;
  // The other windows are told of both ticking and unticking; the actions below follow only a
  // tick, so unticking leaves the map and info window as they are.
  owner_.SyncCheckButton(this, id, box->isChecked());
  if (!box->isChecked()) return;
  if (id == kInfoWindowCheck) {
    if (current_ >= 0 && layer_.AnySelected()) {
      host_.ShowInfoWindowFor(layer_, rows_[static_cast<std::size_t>(current_)].objectIndex);
    }
    return;
  }
  CentreMapOnSelection(host_, layer_);
}

// Writes the key, then visibility, left, top, right, bottom and the two check states, with flags
// as 1 or 0.
std::string CAtrCardDlg::WorkFileLine(const char* key) const {
  const QRect r = owner_.ClientRectOf(*this);
  char line[256];
  // Right and bottom are computed from the size because QRect::right() is one less: left 10 and
  // width 185 give 195 here, not 194.
  std::snprintf(line, sizeof line, "%s=%d,%d,%d,%d,%d,%d,%d\n", key, isVisible() ? 1 : 0, r.left(), r.top(),
                r.left() + r.width(), r.top() + r.height(), foot_.info->isChecked() ? 1 : 0,
                foot_.centre->isChecked() ? 1 : 0);
  return line;
}

void CAtrCardDlg::closeEvent(QCloseEvent* event) {
  // The close is turned into hiding, so the card keeps its check states and place, and
  // WorkFileLine can still report them with visibility 0.
  event->ignore();
  hide();
}

void CAtrCardDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The foot places the list as well as its own controls, so both follow the new size together.
  foot_.LayOut(list_, width(), height());
}
