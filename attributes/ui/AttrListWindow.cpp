/*
 * Runs a tool window that lists a layer's objects in a sortable table and keeps the table
 * selection in step with the objects' selection. The rows with their flags live in the model; the
 * view's selection is compared with those flags, and only the differences are passed to the layer.
 * In the other direction ApplyRowStates pushes the flags into the view, which is needed after each
 * reordering because the view selects by position. Derived classes supply the layout and may hook
 * into selection, Esc and the context menu. Mouse and key input passes through one event filter
 * before the view sees it.
 */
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
#include "attributes/ui/ListWindowParts.h"
#include "layers/Gen.h"
#include "tools/ToolModifierKey.h"

namespace {

// A new window stands this far below the place it was made at.
constexpr int kFirstPlaceDrop = 50;

}  // namespace

AttrListWindow::AttrListWindow(DataWindowHost& host, Gen& layer, GenDataWindows& owner,
                               QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), layer_(layer), owner_(owner) {
  // The model has to exist before the list is set up, since the column widths and ColumnCount are
  // read from it.
  model_ = std::make_unique<AttrListModel>(layer_);
  list_ = new QTableView(this);
  list_->setObjectName(QString::number(kListId));
  list_->setModel(model_.get());
  SetUpRowList(*list_);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* header = list_->horizontalHeader();
  const std::vector<AttrListColumn>& columns = model_->Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) header->resizeSection(static_cast<int>(c), columns[c].width);
  ShowSortArrow();

  relay_.Attach(*this, *list_, [this] { SyncSelectionFromList(); });
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OnDoubleClick(index.row());
  });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClicked(column); });
  connect(list_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& pos) { OnContextMenu(pos); });
  // Both objects are watched because key presses arrive at the view itself, while mouse events
  // arrive at its viewport.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  toolkeys::RouteToolModifierKeys(this);
}

// Members are destroyed before the QWidget base deletes its child widgets, so leaving the list to
// its parent would destroy the model first.
AttrListWindow::~AttrListWindow() {
  // The view goes before the model it shows.
  delete list_;
  list_ = nullptr;
}

int AttrListWindow::ColumnCount() const { return static_cast<int>(model_->Columns().size()); }

QCheckBox* AttrListWindow::AddCheckBox(int id, const char* text) { return checks_.Add(this, id, text); }

QCheckBox* AttrListWindow::CheckBox(int id) const { return checks_.Find(id); }

void AttrListWindow::PlaceFirst(int width, int height) {
  QPoint origin;
  // Without a main window the origin stays at 0,0 and the window opens at 0,50.
  if (const QWidget* main = host_.MainWindow()) origin = main->geometry().topLeft();
  setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, width, height);
}

// --- Sorting -------------------------------------------------------------------------------

void AttrListWindow::SortRows() { SortListRows(layer_, model_->Rows(), sortColumn_, ascending_); }

void AttrListWindow::SetSort(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The order matters: the rows are sorted, the view is told that the texts moved, and only then
  // is the selection set again. The flags travel with their rows, but the view would otherwise
  // keep the old positions selected.
  SortRows();
  model_->RowsReordered();
  ApplyRowStates();
  ShowSortArrow();
  QApplication::restoreOverrideCursor();
}

void AttrListWindow::OnColumnClicked(int column) {
  // With column 2 sorted ascending, a click on it gives descending and the next click ascending
  // again; a click on another column starts ascending.
  SetSort(column, !(column == sortColumn_ && ascending_));
}

void AttrListWindow::ShowSortArrow() {
  list_->horizontalHeader()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Selection -----------------------------------------------------------------------------

void AttrListWindow::ApplyRowStates() { relay_.ShowRowFlags(*list_, *model_, model_->Rows(), ColumnCount() - 1); }

std::vector<char> AttrListWindow::ListStates() const {
  return SelectedRowFlags(*list_, model_->Rows().size());
}

int AttrListWindow::SelectedRowCount() const { return CountFlaggedRows(model_->Rows()); }

// Compares the view with the stored flags and toggles only rows that differ, because toggling an
// unchanged row would reverse its object's state. With flags 1,0,0 and a view showing 0,0,1, rows
// 0 and 2 are toggled and OnRowSelected runs for row 2 alone. A derived override has to keep the
// flags and the objects equal in the same way.
void AttrListWindow::SyncSelectionFromList() {
  const std::vector<char> states = ListStates();
  std::vector<AttrListEntry>& rows = model_->Rows();
  const int kind = layer_.GeometryKind();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int state = states[k];
    if (state == rows[k].selected) continue;
    // The flag is stored along with the toggle, so a second call without a new selection finds no
    // difference and toggles nothing.
    rows[k].selected = state;
    layer_.ToggleSelection(kind, rows[k].objectIndex);
    if (state != 0) OnRowSelected(rows[k]);
  }
  // The map is brought up to date once, after the loop, so it sees the finished selection and the
  // count comes from the updated flags.
  ShowListSelectionOnMap(host_, layer_, CheckBox(kCentreCheck), SelectedRowCount(), this);
  AfterSync();
}

bool AttrListWindow::CentreOnSelection() {
  return CentreOnListSelection(host_, layer_, CheckBox(kCentreCheck), SelectedRowCount());
}

// --- Row commands --------------------------------------------------------------------------

void AttrListWindow::OnDoubleClick(int row) {
  if (row < 0 || row >= static_cast<int>(model_->Rows().size())) return;
  // The entry is copied, so the object index does not depend on the row vector staying unchanged
  // while the attributes are being edited.
  const AttrListEntry entry = model_->Rows()[static_cast<std::size_t>(row)];
  if (!layer_.ChangeObjectAttributes(layer_.GeometryKind(), entry.objectIndex)) return;
  // The cells read the object again: its new texts and styles show at once.
  model_->RowChanged(row);
  // Reached only when the layer reports a change; a refused or unchanged edit ends above without
  // notifying the host.
  host_.AfterAttributeChange(layer_, this);
}

void AttrListWindow::DeleteSelectedObjects() { DeleteLayerSelection(host_, layer_); }

void AttrListWindow::CopySelectedObjects() { CopyLayerSelection(host_, layer_); }

void AttrListWindow::OnEscape() {
  layer_.DeselectAllAndRedraw();
  model_->ResetRows({});
}

// --- Work-file state -------------------------------------------------------------------------

void AttrListWindow::FillWorkFileLine(ListWindowLine& line) const {
  // The rectangle comes from the owner, which converts it to the coordinates the line uses; the
  // two check boxes may be null in windows that lack them.
  FillListWindowLine(*this, owner_.ClientRectOf(*this), *list_, ColumnCount(), sortColumn_, ascending_,
                     CheckBox(kInfoWindowCheck), CheckBox(kCentreCheck), line);
}

void AttrListWindow::SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order) {
  QHeaderView* header = list_->horizontalHeader();
  const int columns = ColumnCount();
  setUpdatesEnabled(false);
  for (int c = 0; c < columns && c < static_cast<int>(widths.size()); ++c) {
    // A negative width leaves that column as it is, and widths beyond the last column are ignored.
    if (widths[static_cast<std::size_t>(c)] >= 0) header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
  }
  // An order is taken only when it names every column once.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // The size is compared first, so the loop below can index every column. For three columns, 2,0,1
  // sorts to 0,1,2 and is accepted, while 0,0,2 fails at index 1 and leaves the order alone.
  bool permutation = static_cast<int>(sorted.size()) == columns;
  for (int c = 0; permutation && c < columns; ++c) permutation = sorted[static_cast<std::size_t>(c)] == c;
  if (permutation) {
    // Positions are filled from the left, so each section still to be placed stands at or right of
    // its target and the finished ones stay put. For the order 2,0,1 starting from 0,1,2, the
    // first move gives 2,0,1 and the other two change nothing. The current place is looked up anew
    // each time because every move shifts the sections.
    for (int position = 0; position < columns; ++position) {
      header->moveSection(header->visualIndex(order[static_cast<std::size_t>(position)]), position);
    }
  }
  setUpdatesEnabled(true);
}

// --- Events --------------------------------------------------------------------------------

bool AttrListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_->viewport()) {
    // The right button opens the menu over the selection as it stands.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton) {
      // Consuming the press keeps the view from changing its selection on a right click.
      return true;
    }
    // The relay only observes here: the event goes on to the view afterwards, so the view's
    // selection has not yet reacted to it at this point.
    relay_.ViewportEvent(*event);
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    OnEscape();
    return true;
  }
  if (watched != list_) return true;  // keys of the check boxes are swallowed
  // The result decides whether the view still gets the key: true means it was dealt with here.
  return HandleListKey(*key, host_, layer_);
}

void AttrListWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    OnEscape();
    return;
  }
  // Other keys end here, without the QWidget handler that would pass them on.
  event->accept();
}

void AttrListWindow::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps the window object with its sort, column layout and check boxes, so it
  // can be shown again.
  event->ignore();
  hide();
}

void AttrListWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut(width(), height());
}
