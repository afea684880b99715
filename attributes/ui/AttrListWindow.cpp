#include "attributes/ui/AttrListWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

#include "attributes/AttrListSort.h"
#include "attributes/ListWindowLine.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "attributes/ui/ListRowSelection.h"
#include "layers/Gen.h"
#include "tools/ToolModifierKey.h"

namespace {

// A new window stands this far below the place it was made at.
constexpr int kFirstPlaceDrop = 50;
// Extra height of a list row over the font's line height.
constexpr int kRowPadding = 4;

}  // namespace

AttrListWindow::AttrListWindow(DataWindowHost& host, Gen& layer, GenDataWindows& owner,
                               QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), layer_(layer), owner_(owner) {
  model_ = std::make_unique<AttrListModel>(layer_);
  list_ = new QTableView(this);
  list_->setObjectName(QString::number(kListId));
  list_->setModel(model_.get());
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Fixed row heights let the view place a million rows without asking any of them.
  QHeaderView* rows = list_->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(list_->fontMetrics().height() + kRowPadding);
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  header->setMinimumSectionSize(1);
  // A heading sorts; it never selects the column's cells (which would select every row).
  QObject::disconnect(header, SIGNAL(sectionPressed(int)), list_, nullptr);
  QObject::disconnect(header, SIGNAL(sectionEntered(int)), list_, nullptr);
  const std::vector<AttrListColumn>& columns = model_->Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) header->resizeSection(static_cast<int>(c), columns[c].width);
  ShowSortArrow();

  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { OnListSelectionChanged(); });
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OnDoubleClick(index.row());
  });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClicked(column); });
  connect(list_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& pos) { OnContextMenu(pos); });
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  toolkeys::RouteToolModifierKeys(this);
}

AttrListWindow::~AttrListWindow() {
  // The view goes before the model it shows.
  delete list_;
  list_ = nullptr;
}

int AttrListWindow::ColumnCount() const { return static_cast<int>(model_->Columns().size()); }

QCheckBox* AttrListWindow::AddCheckBox(int id, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), this);
  box->setObjectName(QString::number(id));
  box->installEventFilter(this);
  checks_.push_back(box);
  return box;
}

QCheckBox* AttrListWindow::CheckBox(int id) const {
  const QString name = QString::number(id);
  for (QCheckBox* box : checks_) {
    if (box->objectName() == name) return box;
  }
  return nullptr;
}

void AttrListWindow::PlaceFirst(int width, int height) {
  QPoint origin;
  if (const QWidget* main = host_.MainWindow()) origin = main->geometry().topLeft();
  setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, width, height);
}

// --- Sorting -------------------------------------------------------------------------------

void AttrListWindow::SortRows() { SortListRows(layer_, model_->Rows(), sortColumn_, ascending_); }

void AttrListWindow::SetSort(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SortRows();
  model_->RowsReordered();
  ApplyRowStates();
  ShowSortArrow();
  QApplication::restoreOverrideCursor();
}

void AttrListWindow::OnColumnClicked(int column) {
  SetSort(column, !(column == sortColumn_ && ascending_));
}

void AttrListWindow::ShowSortArrow() {
  list_->horizontalHeader()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Selection -----------------------------------------------------------------------------

void AttrListWindow::ApplyRowStates() {
  settingStates_ = true;
  const int first = SelectFlaggedRows(*list_, *model_, model_->Rows(), ColumnCount() - 1);
  settingStates_ = false;
  list_->viewport()->update();
  if (first >= 0) list_->setFocus();
}

std::vector<char> AttrListWindow::ListStates() const {
  return SelectedRowFlags(*list_, model_->Rows().size());
}

int AttrListWindow::SelectedRowCount() const { return CountFlaggedRows(model_->Rows()); }

void AttrListWindow::OnListSelectionChanged() {
  if (settingStates_) return;
  if (mouseDown_) {
    pendingSync_ = true;
    return;
  }
  SyncSelectionFromList();
}

void AttrListWindow::SyncSelectionFromList() {
  const std::vector<char> states = ListStates();
  std::vector<AttrListEntry>& rows = model_->Rows();
  const int kind = layer_.GeometryKind();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int state = states[k];
    if (state == rows[k].selected) continue;
    rows[k].selected = state;
    layer_.ToggleSelection(kind, rows[k].objectIndex);
    if (state != 0) OnRowSelected(rows[k]);
  }
  FRECT extent;
  const QCheckBox* centre = CheckBox(kCentreCheck);
  if (centre != nullptr && centre->isChecked() && SelectedRowCount() > 0 &&
      layer_.GetSelectionExtent(extent) && host_.CentreOnRect(extent)) {
    layer_.RefreshDataWindows(this);
  } else {
    layer_.RedrawSelectionChange(this);
  }
  AfterSync();
}

bool AttrListWindow::CentreOnSelection() {
  const QCheckBox* centre = CheckBox(kCentreCheck);
  if (centre == nullptr || !centre->isChecked() || SelectedRowCount() == 0) return false;
  FRECT extent;
  return layer_.GetSelectionExtent(extent) && host_.CentreOnRect(extent);
}

// --- Row commands --------------------------------------------------------------------------

void AttrListWindow::OnDoubleClick(int row) {
  if (row < 0 || row >= static_cast<int>(model_->Rows().size())) return;
  const AttrListEntry entry = model_->Rows()[static_cast<std::size_t>(row)];
  if (!layer_.ChangeObjectAttributes(layer_.GeometryKind(), entry.objectIndex)) return;
  // The cells read the object again: its new texts and styles show at once.
  model_->RowChanged(row);
  host_.AfterAttributeChange(layer_, this);
}

void AttrListWindow::DeleteSelectedObjects() {
  if (host_.IsEditLayer(layer_)) host_.DeleteSelection(layer_);
}

void AttrListWindow::CopySelectedObjects() {
  if (host_.IsEditLayer(layer_) && layer_.AnySelected()) host_.CopySelection(layer_);
}

void AttrListWindow::OnEscape() {
  layer_.DeselectAllAndRedraw();
  model_->ResetRows({});
}

// --- Work-file state -------------------------------------------------------------------------

void AttrListWindow::FillWorkFileLine(ListWindowLine& line) const {
  const QRect frame = owner_.ClientRectOf(*this);
  line.visible = isVisible() ? 1 : 0;
  line.left = frame.left();
  line.top = frame.top();
  line.right = frame.left() + frame.width();
  line.bottom = frame.top() + frame.height();
  const QHeaderView* header = list_->horizontalHeader();
  line.widths.clear();
  line.order.clear();
  for (int c = 0; c < ColumnCount(); ++c) {
    line.widths.push_back(header->sectionSize(c));
    line.order.push_back(header->logicalIndex(c));
  }
  line.sortColumn = sortColumn_;
  line.ascending = ascending_ ? 1 : 0;
  const QCheckBox* info = CheckBox(kInfoWindowCheck);
  const QCheckBox* centre = CheckBox(kCentreCheck);
  line.check1021 = info != nullptr && info->isChecked() ? 1 : 0;
  line.check1022 = centre != nullptr && centre->isChecked() ? 1 : 0;
}

void AttrListWindow::SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order) {
  QHeaderView* header = list_->horizontalHeader();
  const int columns = ColumnCount();
  setUpdatesEnabled(false);
  for (int c = 0; c < columns && c < static_cast<int>(widths.size()); ++c) {
    if (widths[static_cast<std::size_t>(c)] >= 0) header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
  }
  // An order is taken only when it names every column once.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  bool permutation = static_cast<int>(sorted.size()) == columns;
  for (int c = 0; permutation && c < columns; ++c) permutation = sorted[static_cast<std::size_t>(c)] == c;
  if (permutation) {
    for (int position = 0; position < columns; ++position) {
      header->moveSection(header->visualIndex(order[static_cast<std::size_t>(position)]), position);
    }
  }
  setUpdatesEnabled(true);
}

// --- Events --------------------------------------------------------------------------------

bool AttrListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The right button opens the menu over the selection as it stands.
      if (mouse->button() == Qt::RightButton) return true;
      if (mouse->button() == Qt::LeftButton) mouseDown_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        // The view finishes its own release first (a click on a selected row still changes
        // the selection then); the rows go to the map once, after it.
        QMetaObject::invokeMethod(this, [this] {
          mouseDown_ = false;
          if (!pendingSync_) return;
          pendingSync_ = false;
          SyncSelectionFromList();
        }, Qt::QueuedConnection);
      }
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
  if (key->key() == Qt::Key_Escape) {
    OnEscape();
    return true;
  }
  if (watched != list_) return true;  // keys of the check boxes are swallowed
  switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: return false;
    case Qt::Key_Delete: DeleteSelectedObjects(); return true;
    case Qt::Key_C:
      if (ctrl) CopySelectedObjects();
      return true;
    case Qt::Key_Z:
      if (ctrl) host_.Undo();
      return true;
    case Qt::Key_Y:
      if (ctrl) host_.Redo();
      return true;
    default: return true;
  }
}

void AttrListWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    OnEscape();
    return;
  }
  event->accept();
}

void AttrListWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void AttrListWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut(width(), height());
}
