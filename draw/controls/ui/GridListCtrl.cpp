/*
 * Adds a movable current cell and in-place editing to a table view. Key and mouse handlers change
 * a display position, and painting draws that cell of the focused row over the base class's
 * output. An edit is a round trip: a key or second press emits BeginLabelEdit, and the receiver
 * may answer with OpenEditor. From then on losing the focus is what ends it, so Enter, Escape and
 * Tab in the editor just hand the focus to the grid; focusOutEvent then calls EditorEnded, which
 * emits EndLabelEdit.
 */
#include "draw/controls/ui/GridListCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "draw/controls/ui/DialogParts.h"

namespace {

// The editor grows to its text plus this margin, and is this much taller than a line.
constexpr int kEditorTextMargin = 5;
constexpr int kEditorHeightMargin = 4;
// It stops this far short of the grid's right edge.
constexpr int kEditorRightGap = 2;

bool IsTab(const QKeyEvent& key) { return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab; }

// Shift+Tab normally arrives as Key_Backtab, so that code counts as shifted whatever its modifiers
// say.
bool ShiftHeld(const QKeyEvent& key) {
  return key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier) != 0;
}

}  // namespace

GridListCtrl::GridListCtrl(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  // Columns are brought into view by pixels, as the cell under the editor needs.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Scrolling the grid ends an open edit: the grid takes the focus from the editor.
  auto takeFocus = [this] {
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  };
  // actionTriggered reports scrolling by the user, not setValue, so the scrolling done in
  // EnsureColumnVisible does not take the focus from an editor.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
}

GridListCtrl::~GridListCtrl() = default;

// Maps the display position to a model column. If model column 2 has been dragged to the front,
// position 0 yields 2, so position 0 and column index 0 are not interchangeable.
int GridListCtrl::CurrentColumnIndex() const {
  const QHeaderView* header = horizontalHeader();
  if (currentColumn_ >= 0 && currentColumn_ < header->count()) {
    return header->logicalIndex(currentColumn_);
  }
  return currentColumn_;
}

// Stores the position unchecked. PaintCurrentCell draws nothing for one out of range, and the next
// MoveCurrentColumn brings it back between the first and last column.
void GridListCtrl::SetCurrentColumn(int position) {
  currentColumn_ = position;
  viewport()->update();
}

int GridListCtrl::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

QString GridListCtrl::CellText(int row, int column) const {
  if (model() == nullptr) return {};
  return model()->data(model()->index(row, column), Qt::DisplayRole).toString();
}

QRect GridListCtrl::EnsureColumnVisible(int column, int row) {
  if (model() == nullptr || column < 0 || column >= model()->columnCount()) return {};
  const int width = columnWidth(column);
  const int clientRight = viewport()->width();
  int x = columnViewportPosition(column);
  // With a 400 pixel viewport, a 150 pixel column at x = 300 ends at 450, so the scroll value
  // rises by 300; at x = -40 it falls by 40. The scroll bar limits the value to its range, so the
  // position is read again instead of being taken as 0.
  if (x < 0 || x + width > clientRight) {
    // The column's left edge goes to the left of the client area.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x);
    x = columnViewportPosition(column);
  }
  const int left = x + 1;
  const int right = std::min(clientRight, x + width);
  return QRect(QPoint(left, rowViewportPosition(row)),
               QSize(std::max(0, right - left), rowHeight(row)));
}

void GridListCtrl::PlaceEditor(QWidget* editor, int row, int column) {
  const QRect cell = EnsureColumnVisible(column, row);
  // The column has already been scrolled into view here, even for a null editor. A missing column
  // gives a null rectangle and leaves the editor where it was.
  if (editor == nullptr || cell.isNull()) return;
  editor->setGeometry(cell);
  editor->update();
}

InPlaceEdit* GridListCtrl::OpenEditor(int row, int column, const QString& text) {
  if (editor_ != nullptr) {
    InPlaceEdit* old = editor_;
    // Cleared before hide(), because hiding a focused editor can run its focusOutEvent and
    // EditorEnded, whose receivers should find no open editor.
    editor_ = nullptr;
    old->hide();
    old->deleteLater();
  }
  auto* editor = new InPlaceEdit(row, column, text, this);
  editor_ = editor;
  PlaceEditor(editor, row, column);
  editor->show();
  // The editor must really hold the focus, since losing it is the only thing that ends the edit.
  // FitToText follows PlaceEditor because it grows the geometry set there.
  editor->setFocus(Qt::OtherFocusReason);
  editor->FitToText();
  editor->selectAll();
  return editor;
}

void GridListCtrl::EditorEnded(InPlaceEdit* editor, const std::optional<QString>& text) {
  // Cleared before the signal, so a receiver sees the edit as closed and may open another editor
  // from inside it. The lines after the signal touch only the editor that ended, not a new one.
  if (editor == editor_) editor_ = nullptr;
  emit EndLabelEdit(editor->Row(), editor->Column(), text);
  editor->hide();
  // This runs inside the editor's own focusOutEvent, so deletion has to wait for the event loop.
  editor->deleteLater();
}

bool GridListCtrl::MoveCurrentColumn(int step) {
  const int last = horizontalHeader()->count() - 1;
  // With five columns last is 4: a step right from 4 gives 5 and is refused, a step left gives 3.
  const int next = currentColumn_ + step;
  if (next < 0 || next > last) {
    // It stays at the edge it reached; nothing is redrawn.
    currentColumn_ = std::clamp(currentColumn_, 0, std::max(0, last));
    return false;
  }
  currentColumn_ = next;
  // Row 0 only shapes the returned rectangle, which is dropped here; the scrolling depends on the
  // column alone.
  EnsureColumnVisible(CurrentColumnIndex(), 0);
  viewport()->update();
  return true;
}

void GridListCtrl::MoveFocusedRow(bool up) {
  const int focused = FocusedRow();
  if (focused < 0 || model() == nullptr) return;
  const int next = up ? focused - 1 : focused + 1;
  if (next < 0 || next >= model()->rowCount()) return;
  QItemSelectionModel* selection = selectionModel();
  const int column = std::max(0, currentIndex().column());
  // Selection and focus move separately: only the old row is deselected, NoUpdate moves the
  // current index without touching the selection, and then the new row is added. Other selected
  // rows stay selected.
  selection->select(model()->index(focused, 0),
                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  selection->setCurrentIndex(model()->index(next, column), QItemSelectionModel::NoUpdate);
  selection->select(model()->index(next, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  scrollTo(model()->index(next, column));
  emit RowClicked();
}

// True means that the signal was emitted, not that an editor opened. The test uses the model
// column, so column 0 stays closed to editing wherever its heading has been dragged.
bool GridListCtrl::RequestEdit() {
  const int row = FocusedRow();
  const int column = CurrentColumnIndex();
  if (row < 0 || column == 0) return false;
  emit BeginLabelEdit(row, column, CellText(row, column));
  return true;
}

bool GridListCtrl::event(QEvent* event) {
  // Tab moves the current cell instead of the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // QWidget::event would use a plain Tab to change the focus before keyPressEvent saw it, hence
    // the catch here. With Ctrl or Alt the key passes on and reaches the Tab case of
    // keyPressEvent.
    if (IsTab(*key) && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      MoveCurrentColumn(ShiftHeld(*key) ? -1 : 1);
      key->accept();
      return true;
    }
  }
  return QTableView::event(event);
}

void GridListCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      MoveCurrentColumn(ShiftHeld(*event) ? -1 : 1);
      event->accept();
      return;
    // Left and Right are consumed even at an edge, so the base class does not move its own current
    // index sideways.
    case Qt::Key_Left:
      MoveCurrentColumn(-1);
      event->accept();
      return;
    case Qt::Key_Right:
      MoveCurrentColumn(1);
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      MoveFocusedRow((event->modifiers() & Qt::ShiftModifier) != 0);
      event->accept();
      return;
    case Qt::Key_F2:
    case Qt::Key_Space:
      // Once the owner has been asked, the list's own handling of the key (Space would
      // change the selection) has nothing left to do.
      if (RequestEdit()) {
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(event);
}

void GridListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  // Taken before EnsureColumnVisible can scroll, so it names the cell that was under the pointer
  // at the press.
  const QModelIndex hit = indexAt(event->position().toPoint());
  if (!hit.isValid()) {
    currentColumn_ = 0;
    viewport()->update();
    QTableView::mousePressEvent(event);
    return;
  }
  const int before = currentColumn_;
  currentColumn_ = horizontalHeader()->visualIndex(hit.column());
  EnsureColumnVisible(hit.column(), 0);
  // Read before the base class handles the press, which moves the focus to the pressed row. With
  // row 3 and position 2 current, a press there asks for an edit, while one on row 4 at position 2
  // only moves the focus.
  const bool wasFocused = FocusedRow() == hit.row();
  QTableView::mousePressEvent(event);
  viewport()->update();
  // A second click on the current cell starts editing it.
  if (wasFocused && before == currentColumn_ && hit.column() != 0) {
    emit BeginLabelEdit(hit.row(), hit.column(), CellText(hit.row(), hit.column()));
  }
}

void GridListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  // The release that follows a press opening the editor must not end it.
  if (event->button() == Qt::LeftButton && editor_ == nullptr) {
    emit EndLabelEdit(0, 0, std::nullopt);
  }
  QTableView::mouseReleaseEvent(event);
}

void GridListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The current cell follows the focused row.
  viewport()->update();
}

void GridListCtrl::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  PaintCurrentCell();
}

void GridListCtrl::PaintCurrentCell() {
  const int row = FocusedRow();
  const int column = CurrentColumnIndex();
  // Model column 0 is left without a highlight, as are an out-of-range position and a hidden
  // column.
  if (row < 0 || model() == nullptr || column <= 0 || column >= model()->columnCount() ||
      isColumnHidden(column)) {
    return;
  }
  const int x = columnViewportPosition(column);
  QRect cell(QPoint(x, rowViewportPosition(row)), QSize(columnWidth(column), rowHeight(row)));
  QPainter painter(viewport());
  // The fill covers what the base class painted in this cell, so text and alignment are fetched
  // from the model again below.
  painter.fillRect(cell, QColor::fromRgb(kCurrentCellColour));
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  painter.setFont(bold);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(bold);
  const int space = metrics.horizontalAdvance(QLatin1Char(' '));
  cell.adjust(space, 0, -space, 0);
  const QModelIndex index = model()->index(row, column);
  // Only the right flag is looked at: centred cells and cells without an alignment (an invalid
  // variant reads as 0) are drawn left-aligned.
  const Qt::Alignment align =
      Qt::Alignment(model()->data(index, Qt::TextAlignmentRole).toInt()) & Qt::AlignRight
          ? Qt::AlignRight
          : Qt::AlignLeft;
  const QString text = metrics.elidedText(CellText(row, column), Qt::ElideRight, cell.width());
  painter.drawText(cell, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

// Being a child of the viewport puts the editor in the same coordinates as the cell rectangles.
// textEdited fires for typing but not for setText, which is why OpenEditor calls FitToText itself.
InPlaceEdit::InPlaceEdit(int row, int column, const QString& text, GridListCtrl* grid)
    : QLineEdit(grid->viewport()), grid_(grid), row_(row), column_(column), initial_(text) {
  setObjectName(Number(GridListCtrl::kEditorId));
  setFont(grid->font());
  setText(text);
  connect(this, &QLineEdit::textEdited, this, [this] { FitToText(); });
}

void InPlaceEdit::FitToText() {
  const QFontMetrics metrics(grid_->font());
  const int extent = metrics.horizontalAdvance(text());
  const int lineHeight = metrics.height();
  QRect r = geometry();
  bool changed = false;
  // An editor at left 100, 60 wide, with 90 pixels of text wants its right edge at 195 and becomes
  // 95 wide. In a 180 pixel viewport the edge stops at 178 and the width is 78.
  if (r.width() < extent + kEditorTextMargin) {
    const int right =
        std::min(r.left() + extent + kEditorTextMargin, grid_->viewport()->width() - kEditorRightGap);
    // QRect::right() is left + width - 1, hence the +1 and -1. The test also keeps the viewport
    // limit from narrowing an editor that already reaches past it.
    if (right > r.right() + 1) {
      r.setRight(right - 1);
      changed = true;
    }
  }
  if (r.height() < lineHeight + kEditorHeightMargin) {
    // The one pixel shift up happens only together with the height change. Later calls find the
    // height sufficient, so the editor does not creep upwards while typing.
    r.moveTop(r.top() - 1);
    r.setHeight(lineHeight + kEditorHeightMargin);
    changed = true;
  }
  if (changed) setGeometry(r);
}

bool InPlaceEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsTab(*key)) {
      // The grid takes the focus (which ends this edit), moves one cell and opens the
      // editor there.
      const bool shift = ShiftHeld(*key);
      // setFocus runs the EndLabelEdit receivers before it returns. If one of them destroys the
      // grid, this pointer turns null and nothing is posted.
      QPointer<GridListCtrl> grid = grid_;
      grid_->setFocus(Qt::TabFocusReason);
      if (grid != nullptr) {
        // Posted events are handled in order once this handler has returned: the first moves the
        // current column, the second asks to edit the cell reached.
        QCoreApplication::postEvent(
            grid, new QKeyEvent(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab,
                                shift ? Qt::ShiftModifier : Qt::NoModifier));
        QCoreApplication::postEvent(grid,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
      }
      key->accept();
      return true;
    }
  }
  // Enter and Escape belong to the editor, never to a dialog around the grid.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Accepting the override makes Qt deliver the key as an ordinary key press to keyPressEvent
      // instead of trying it as a shortcut.
      key->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void InPlaceEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Set before the focus moves, because focusOutEvent runs inside setFocus and reads the flag
      // there.
      cancelled_ = true;
      grid_->setFocus(Qt::OtherFocusReason);
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      grid_->setFocus(Qt::OtherFocusReason);
      event->accept();
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

void InPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (ended_) return;
  // A popup of the editor itself (its context menu) does not end the edit, nor does the
  // window losing its activation (another window in front, or the window closing): the
  // editor keeps its text and the focus comes back to it with the window.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  // Set before the report, since EditorEnded hides the editor and that may bring another focus
  // loss.
  ended_ = true;
  grid_->EditorEnded(this, cancelled_ ? std::nullopt : std::optional<QString>(text()));
}
