/*
 * Lists lines of a layer in a table and makes the layer's selection follow the rows the user
 * picks. The constructor builds one row for each line, and row n stands for lines_[n] and
 * kinds_[n]; the selection code relies on this match. Each change of the selected rows runs
 * UpdateChoice, which stores the row numbers in chosen_ and selects the matching lines or polygons
 * in the layer. OK looks only at how many rows chosen_ holds. The layer pointer may be null, in
 * which case the list works without changing a layer.
 */
#include "tools/CToolShapeDlg.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/Messages.h"
#include "layers/KivData.h"
#include "platform/Dc.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// These two are geometry kinds of a layer. They are not the numbers in kinds_, where 2 and 3
// choose a position text.
constexpr int kKindLine = 2;
constexpr int kKindPolygon = 3;
constexpr int kMaxChosenRows = 2;

}  // namespace

CToolShapeDlg::CToolShapeDlg(QPoint screenPoint, KivData* layer, std::vector<int> lines,
                             std::vector<int> kinds, bool singleSelection, QRect bounds,
                             QWidget* parent)
    : QDialog(parent),
      screenPoint_(screenPoint),
      layer_(layer),
      lines_(std::move(lines)),
      kinds_(std::move(kinds)),
      singleSelection_(singleSelection),
      bounds_(bounds) {
  // Makes both vectors the same length, so that kinds_[row] is valid for every row. With three
  // lines and one kind, the last two rows get 0 and an empty position text; surplus kinds are
  // dropped.
  kinds_.resize(lines_.size(), 0);
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(QStringLiteral("図形選択"));
  // Qt expects an opacity from 0.0 to 1.0, so the divisor is a floating-point number to keep the
  // fraction.
  setWindowOpacity(kOpacityAlpha / 255.0);

  const bool polygonLayer = layer_ != nullptr && layer_->GeometryKind() == kKindPolygon;
  list_ = new QTableWidget(static_cast<int>(lines_.size()), 2, this);
  list_->setObjectName(QString::number(kLineList));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(singleSelection_ ? QAbstractItemView::SingleSelection
                                           : QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("位置")});
  list_->setColumnWidth(0, kIdColumnWidth);
  list_->setColumnWidth(1, kPositionColumnWidth);
  list_->horizontalHeader()->setStretchLastSection(true);
  // Row numbers must stay equal to indexes into lines_. Turning on sorting in the table would
  // break that, and UpdateChoice would then select the wrong lines.
  for (int row = 0; row < static_cast<int>(lines_.size()); ++row) {
    auto* id = new QTableWidgetItem(QString::number(lines_[row]));
    id->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list_->setItem(row, 0, id);
    auto* position = new QTableWidgetItem(
        QString::fromStdString(PositionText(kinds_[row], polygonLayer)));
    position->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->setItem(row, 1, position);
  }
  // Clicks and the arrow and page keys both end up here: the map follows the rows.
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CToolShapeDlg::UpdateChoice);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  connect(ok, &QPushButton::clicked, this, &CToolShapeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CToolShapeDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
}

std::string CToolShapeDlg::PositionText(int kind, bool polygonLayer) {
  switch (kind) {
    case 1: return polygonLayer ? "ノード" : "始点";
    case 2: return "終点";
    case 3: return "補間点";
    default: return "";
  }
}

// Puts the window beside the point and pushes it back inside bounds where it would stick out.
// Empty bounds mean no limit.
QPoint CToolShapeDlg::PlaceNextTo(QPoint point, QSize size, QRect bounds) {
  QPoint corner = point + QPoint(kPointOffset, kPointOffset);
  if (bounds.isEmpty()) return corner;
  // QRect::right() is the last column inside, hence the + 1. With bounds from 0 and 1920 wide, a
  // corner at 1800 and a width of 200 would end at 2000, so the corner moves to 1920 - 200 = 1720.
  if (corner.x() + size.width() > bounds.right() + 1) {
    corner.setX(bounds.right() + 1 - size.width());
  }
  // Tested after the right edge, so a window wider than bounds keeps its left side in view and
  // sticks out on the right. The top edge is handled last for the same reason.
  if (corner.x() < bounds.left()) corner.setX(bounds.left());
  if (corner.y() + size.height() > bounds.bottom() + 1) {
    corner.setY(bounds.bottom() + 1 - size.height());
  }
  if (corner.y() < bounds.top()) corner.setY(bounds.top());
  return corner;
}

void CToolShapeDlg::showEvent(QShowEvent* event) {
  // Done at show time because the placement needs the laid-out size of the window, and before the
  // base call so that QDialog does not place it by its parent.
  move(PlaceNextTo(screenPoint_, size(), bounds_));
  QDialog::showEvent(event);
}

void CToolShapeDlg::UpdateChoice() {
  std::vector<int> rows;
  const QList<QModelIndex> selected = list_->selectionModel()->selectedRows();
  for (const QModelIndex& index : selected) rows.push_back(index.row());
  // selectedRows() promises no order, so the rows are sorted and chosen_ runs from top to bottom,
  // not in the order of the clicks.
  std::sort(rows.begin(), rows.end());
  chosen_ = rows;
  if (layer_ == nullptr) return;
  // ToggleSelection() flips a state, so the old selection is cleared first; otherwise a row that
  // stays selected would be switched off at the next change.
  layer_->DeselectAll();
  const bool polygonLayer = layer_->GeometryKind() == kKindPolygon;
  for (int row : chosen_) {
    const int line = lines_[row];
    if (polygonLayer) {
      // In a polygon layer the listed line stands for a polygon that uses it. A result of 0 or
      // less selects nothing, but the row still counts as chosen.
      const int polygon = layer_->FindPolygonUsingLine(line);
      if (polygon > 0) layer_->ToggleSelection(kKindPolygon, polygon);
    } else {
      layer_->ToggleSelection(kKindLine, line);
    }
  }
  layer_->RedrawSelectionChange(nullptr);
}

void CToolShapeDlg::accept() {
  if (chosen_.empty()) {
    ShowWarning("%s", kNoChoiceMessage);
    return;
  }
  // The table itself allows more than two rows in multiple selection, so the limit is enforced
  // only here, and the user can reduce the choice and press OK again.
  if (static_cast<int>(chosen_.size()) > kMaxChosenRows) {
    ShowWarning("%s", kTooManyMessage);
    return;
  }
  QDialog::accept();
}
