/*
 * Runs a table whose marked columns are edited through a temporary combo box laid over the pressed
 * cell. A left press selects the row, asks the owner for choices by signal and opens a
 * CInPlaceCombo. Whatever closes the combo goes through its EndEdit(), which reports the text
 * once; OnEditEnded() then writes it to the cell and tells the owner. combo_ points to the open
 * combo and is null between edits, so there is one edit at a time.
 */
#include "draw/controls/ui/CComboListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "draw/controls/ui/DialogParts.h"

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(0);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  verticalHeader()->setVisible(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(0);  // the owner sizes its columns
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CComboListCtrl::CloseComboFromScroll);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CComboListCtrl::CloseComboFromScroll);
}

CComboListCtrl::~CComboListCtrl() {
  // An open drop-down goes first, so that losing the focus cannot report to a list that is
  // half destroyed.
  if (combo_) {
    combo_->disconnect(this);
    delete combo_.data();
  }
}

int CComboListCtrl::InsertColumn(const std::string& heading, int width) {
  const int column = columnCount();
  setColumnCount(column + 1);
  setHorizontalHeaderItem(column, new QTableWidgetItem(FromUtf8(heading)));
  setColumnWidth(column, width);
  return column;
}

int CComboListCtrl::InsertItem(const std::string& text) {
  const int row = rowCount();
  setRowCount(row + 1);
  // The row gets cells for the columns that exist now, so insert the columns first. A column added
  // later has no item in this row, and SetItemText() does nothing there.
  for (int c = 0; c < columnCount(); ++c) {
    auto* cell = new QTableWidgetItem(c == 0 ? FromUtf8(text) : QString());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c == 0) {
      flags |= Qt::ItemIsUserCheckable;
      // Qt draws a check box for an item that has a check state, so setting one here is what makes
      // the box appear.
      cell->setCheckState(Qt::Unchecked);
    }
    cell->setFlags(flags);
    setItem(row, c, cell);
  }
  return row;
}

void CComboListCtrl::SetItemText(int row, int column, const std::string& text) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(FromUtf8(text));
}

std::string CComboListCtrl::GetItemText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell != nullptr ? cell->text().toStdString() : std::string();
}

bool CComboListCtrl::GetCheck(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  return cell != nullptr && cell->checkState() == Qt::Checked;
}

void CComboListCtrl::SetCheck(int row, bool checked) {
  if (QTableWidgetItem* cell = item(row, 0)) cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CComboListCtrl::SetComboColumn(int column, bool on) {
  auto it = std::find(comboColumns_.begin(), comboColumns_.end(), column);
  // A column is stored at most once, so the single erase below is enough to unmark it.
  if (on && it == comboColumns_.end()) comboColumns_.push_back(column);
  if (!on && it != comboColumns_.end()) comboColumns_.erase(it);
}

bool CComboListCtrl::IsComboColumn(int column) const {
  return std::find(comboColumns_.begin(), comboColumns_.end(), column) != comboColumns_.end();
}

// The extra row is the combo's own field: 3 choices cover 4 rows, while 15 choices would need 16
// and are held to 11.
int CComboListCtrl::DropDownRows(int choices) { return std::min(choices + 1, kMaxDropDownRows); }

bool CComboListCtrl::HitTestCell(const QPoint& point, int& row, int& column) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return false;
  row = index.row();
  column = index.column();
  return true;
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event) {
  int row = -1;
  int column = -1;
  // A press outside every cell is ignored entirely: nothing is selected or focused.
  if (!HitTestCell(event->position().toPoint(), row, column)) return;
  QTableWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  // The base class has already handled the press, so currentRow() is the row after this click, not
  // before it.
  if (currentRow() != row || !IsComboColumn(column)) return;
  const std::string text = GetItemText(row, column);
  QStringList choices;
  // The slot fills a local list through a pointer, so it must be connected directly and finish
  // before emit returns.
  emit ChoicesWanted(row, column, ownerTag_, &choices);
  if (!ShowInPlaceCombo(row, column, choices, text, -1)) return;
  // The first choice that begins with the cell's text, as the system's prefix match finds
  // it (so a shorter choice must come before a longer one that begins with it).
  const int match = text.empty() ? -1 : combo_->findText(FromUtf8(text), Qt::MatchStartsWith);
  // With no match the index is -1 and nothing is selected.
  combo_->setCurrentIndex(match);
}

bool CComboListCtrl::ShowInPlaceCombo(int row, int column, const QStringList& choices,
                                      const std::string& text, int selection) {
  if (row < 0 || row >= rowCount()) return false;
  if (column < 0 || column >= columnCount()) return false;
  if (columnWidth(column) < kMinComboColumnWidth) return false;
  // Scroll first: the cell's rectangle is valid for the current scroll position only, and a scroll
  // also closes a drop-down that is still open.
  scrollToItem(item(row, column), QAbstractItemView::EnsureVisible);
  QRect cell = visualRect(model()->index(row, column));
  // A column that runs past the right edge of the viewport gets a combo cut off at that edge.
  cell.setRight(std::min(cell.right(), viewport()->rect().right()));
  if (combo_) combo_->EndEdit();  // one edit at a time
  auto* combo = new CInPlaceCombo(row, column, choices, FromUtf8(text), viewport());
  // One row of the maximum is the field itself, which leaves 10 for the list.
  combo->setMaxVisibleItems(kMaxDropDownRows - 1);
  combo->setGeometry(cell);
  combo->setCurrentIndex(selection);
  connect(combo, &CInPlaceCombo::EditEnded, this, &CComboListCtrl::OnEditEnded);
  combo_ = combo;
  combo->show();
  combo->setFocus(Qt::MouseFocusReason);
  return true;
}

void CComboListCtrl::OnEditEnded(int row, int column, const QString& text) {
  // Cleared before CellEdited goes out, so a handler may open another drop-down without its
  // pointer being wiped here.
  combo_ = nullptr;  // it closes itself
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(text);
  emit CellEdited(row, ownerTag_);
}

void CComboListCtrl::CloseComboFromScroll() {
  if (!combo_) return;
  // Taking the focus normally ends the edit through focusOutEvent(), which clears combo_. The
  // second test covers a combo that did not have the focus or whose list was still open.
  setFocus(Qt::OtherFocusReason);
  if (combo_) combo_->EndEdit();
}

CInPlaceCombo::CInPlaceCombo(int row, int column, const QStringList& choices,
                             const QString& restoreText, QWidget* parent)
    : QComboBox(parent), row_(row), column_(column), restore_(restoreText) {
  setEditable(false);
  if (parent != nullptr) setFont(parent->font());
  addItems(choices);
  // Qt selects the first entry when items are added to an empty combo; this takes that selection
  // back.
  setCurrentIndex(-1);
}

void CInPlaceCombo::EndEdit() {
  if (ended_) return;
  // Set before anything else, because hide() can cause a focus loss and the timer of hidePopup()
  // may still be pending; both call EndEdit() again and must not report twice.
  ended_ = true;
  // Escape wins over any selection. Otherwise index -1 gives an empty text, which then replaces
  // the cell's text.
  const QString text = cancelled_ ? restore_ : (currentIndex() >= 0 ? currentText() : QString());
  emit EditEnded(row_, column_, text);
  hide();
  // The call often comes from one of the combo's own event handlers, so deleting it at once would
  // destroy an object still in use.
  deleteLater();
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      cancelled_ = true;
      // The key is consumed here; passed on, it could reach a surrounding dialog and close it.
      event->accept();
      EndEdit();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      EndEdit();
      return;
    default: QComboBox::keyPressEvent(event);
  }
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The drop-down's own list takes the focus while it is open; that is not the end.
  if (view() != nullptr && view()->isVisible()) return;
  EndEdit();
}

void CInPlaceCombo::hidePopup() {
  QComboBox::hidePopup();
  // The list closed: the edit ends once the choice (if any) has been taken.
  QTimer::singleShot(0, this, [this] { EndEdit(); });
}
