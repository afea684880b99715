/*
 * Gives the row-list windows their common behaviour, from the look of the table to the state saved
 * in a work file. A selection change in the view reaches ListSelectionRelay, which calls the
 * window's sync function at once, holds the call back while the left mouse button is down, or
 * drops it when the window itself made the change. Deleting and copying reach the host only for
 * the edit layer.
 */
#include "attributes/ui/ListWindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include "attributes/ListWindowLine.h"
#include "attributes/ui/DataWindowHost.h"
#include "layers/Gen.h"

namespace {

// Extra height of a list row over the font's line height.
constexpr int kRowPadding = 4;

}  // namespace

void SetUpRowList(QTableView& list) {
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setShowGrid(true);
  list.setWordWrap(false);
  QHeaderView* rows = list.verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Reads the font as it is now, so a font set later leaves the rows at the old height.
  rows->setDefaultSectionSize(list.fontMetrics().height() + kRowPadding);
  QHeaderView* header = list.horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  header->setMinimumSectionSize(1);
  // QTableView connects these two signals to its own column selection. The null slot cuts every
  // slot of the list from them and leaves the header's other signals connected.
  QObject::disconnect(header, SIGNAL(sectionPressed(int)), &list, nullptr);
  QObject::disconnect(header, SIGNAL(sectionEntered(int)), &list, nullptr);
}

// --- Check boxes -----------------------------------------------------------------------------

QCheckBox* ListCheckBoxes::Add(QWidget* window, int id, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), window);
  box->setObjectName(QString::number(id));
  box->installEventFilter(window);
  boxes_.push_back(box);
  return box;
}

// Compares object names, so a box renamed after Add is no longer found; with a number added twice
// the first box wins.
QCheckBox* ListCheckBoxes::Find(int id) const {
  const QString name = QString::number(id);
  for (QCheckBox* box : boxes_) {
    if (box->objectName() == name) return box;
  }
  return nullptr;
}

// --- Selection -------------------------------------------------------------------------------

void ListSelectionRelay::Attach(QWidget& window, QTableView& list, std::function<void()> sync) {
  window_ = &window;
  sync_ = std::move(sync);
  // Binds to the selection model the list has now. setModel gives a view a new one, so Attach has
  // to follow it. The lambda holds this, so the relay must live as long as the window.
  QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, &window,
                   [this] { SelectionChanged(); });
}

void ListSelectionRelay::SelectionChanged() {
  if (quiet_) return;
  if (mouseDown_) {
    // However many changes a drag makes, this flag leads to one sync_ after the release.
    pendingSync_ = true;
    return;
  }
  sync_();
}

void ListSelectionRelay::ViewportEvent(const QEvent& event) {
  // Qt sends the second press of a double click as MouseButtonDblClick, so both types count as the
  // button going down.
  if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) {
    if (static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton) mouseDown_ = true;
  } else if (event.type() == QEvent::MouseButtonRelease &&
             static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton) {
    // The event filter sees the release before the view does. Queued, this runs after the view has
    // handled it, so a selection change made there still finds mouseDown_ set and is only marked
    // as pending.
    QMetaObject::invokeMethod(window_, [this] {
      mouseDown_ = false;
      if (!pendingSync_) return;
      pendingSync_ = false;
      sync_();
    }, Qt::QueuedConnection);
  }
}

void ListSelectionRelay::AfterRowFlags(QTableView& list, int first) {
  list.viewport()->update();
  if (first >= 0) list.setFocus();
}

bool CentreOnListSelection(DataWindowHost& host, const Gen& layer, const QCheckBox* centre, int selectedRows) {
  if (centre == nullptr || !centre->isChecked() || selectedRows == 0) return false;
  FRECT extent;
  return layer.GetSelectionExtent(extent) && host.CentreOnRect(extent);
}

void ShowListSelectionOnMap(DataWindowHost& host, Gen& layer, const QCheckBox* centre, int selectedRows,
                            QWidget* window) {
  if (CentreOnListSelection(host, layer, centre, selectedRows)) {
    layer.RefreshDataWindows(window);
  } else {
    layer.RedrawSelectionChange(window);
  }
}

// --- Keys and commands -----------------------------------------------------------------------

void DeleteLayerSelection(DataWindowHost& host, Gen& layer) {
  if (host.IsEditLayer(layer)) host.DeleteSelection(layer);
}

void CopyLayerSelection(DataWindowHost& host, Gen& layer) {
  if (host.IsEditLayer(layer) && layer.AnySelected()) host.CopySelection(layer);
}

bool HandleListKey(const QKeyEvent& key, DataWindowHost& host, Gen& layer) {
  const bool ctrl = (key.modifiers() & Qt::ControlModifier) != 0;
  switch (key.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: return false;
    case Qt::Key_Delete: DeleteLayerSelection(host, layer); return true;
    case Qt::Key_C:
      // Without Ctrl the key is still used up, so typing this letter does not start the view's own
      // keyboard search.
      if (ctrl) CopyLayerSelection(host, layer);
      return true;
    case Qt::Key_Z:
      if (ctrl) host.Undo();
      return true;
    case Qt::Key_Y:
      if (ctrl) host.Redo();
      return true;
    default: return true;
  }
}

void AddMenuCommand(QMenu& menu, int command, const char* text, bool enabled, QObject* context,
                    const std::function<void(int)>& run) {
  QAction* action = menu.addAction(QString::fromUtf8(text));
  action->setData(command);
  action->setObjectName(QString::number(command));
  action->setEnabled(enabled);
  QObject::connect(action, &QAction::triggered, context, [run, command] { run(command); });
}

void PopUpListMenu(QMenu* menu, const QTableView& list, const QPoint& pos) {
  // popup returns while the menu is still open, so the menu has to be made with new and not on the
  // caller's stack.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(list.viewport()->mapToGlobal(pos));
}

// --- Work-file state -------------------------------------------------------------------------

void FillListWindowLine(const QWidget& window, const QRect& frame, const QTableView& list, int columns,
                        int sortColumn, bool ascending, const QCheckBox* info, const QCheckBox* centre,
                        ListWindowLine& line) {
  line.visible = window.isVisible() ? 1 : 0;
  line.left = frame.left();
  line.top = frame.top();
  // right and bottom lie one past the frame's last pixel: left 100 and width 300 give 400, where
  // QRect::right() would give 399.
  line.right = frame.left() + frame.width();
  line.bottom = frame.top() + frame.height();
  const QHeaderView* header = list.horizontalHeader();
  line.widths.clear();
  line.order.clear();
  // c is a logical column for widths but a display position for order. With the last of three
  // columns dragged to the front, order becomes 2, 0, 1 while widths stay in logical order.
  for (int c = 0; c < columns; ++c) {
    line.widths.push_back(header->sectionSize(c));
    line.order.push_back(header->logicalIndex(c));
  }
  line.sortColumn = sortColumn;
  line.ascending = ascending ? 1 : 0;
  line.check1021 = info != nullptr && info->isChecked() ? 1 : 0;
  line.check1022 = centre != nullptr && centre->isChecked() ? 1 : 0;
}
