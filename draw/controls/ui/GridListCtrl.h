// GridListCtrl: a report list (one row per record, one column per field) turned into a small
// spreadsheet. Besides the focused row it keeps a current column; the current cell (focused
// row, current column) is painted amber with bold text. InPlaceEdit is the one-line editor
// the owner places over a cell to edit it.
//
// The grid shows any table model (setModel, as a QTableView); it only adds the current cell,
// the keys and the editing protocol. Columns may be reordered by dragging their headings: the
// current column is a display position (an index into the headings' visual order), and its
// column index is the model column shown there.
//
// Keys while the grid has the focus:
//   Tab, Shift+Tab, Right, Left  move the current column one display position; they stop at
//                                the first and the last column (nothing is redrawn then);
//   Enter, Shift+Enter           move focus and selection from the focused row to the row
//                                below (above); RowClicked follows. Nothing at the last
//                                (first) row. The key is consumed in every case;
//   F2, Space                    ask to edit the current cell of the focused row
//                                (BeginLabelEdit); nothing in column index 0;
//   other keys                   the list's own row navigation.
// A press on a cell makes its column current; a second press on the current cell of the
// focused row asks to edit it. Column 0 is never edited (it holds the row's number or key).
//
// The editing protocol, for the owner:
//   1. BeginLabelEdit(row, column, text) asks to edit a cell; column is a model column. The
//      owner refuses by doing nothing, or calls OpenEditor(row, column, text), which makes
//      the editor over the cell and gives it the focus.
//   2. The editor ends when it loses the focus inside its window: Enter or a click elsewhere
//      keep the text, Escape cancels, Tab keeps it and opens the editor on the next cell
//      (Shift+Tab: the previous one; at the last column the same cell again), scrolling the
//      grid keeps it. Another window coming to the front leaves the edit open, and a grid
//      destroyed with an editor open reports nothing.
//   3. EndLabelEdit(row, column, text) reports the end: text is the edited text, or nothing
//      when cancelled. The owner applies a text to its data (and so to the cell); nothing
//      changes no data. The grid deletes the editor afterwards.
// Every left button release in the grid with no editor open also reports
// EndLabelEdit(0, 0, nothing), which changes nothing.
//
// All signals are emitted synchronously; connect them directly.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <optional>

class InPlaceEdit;

class GridListCtrl : public QTableView {
  Q_OBJECT

 public:
  // The control number of the editor placed over a cell.
  static constexpr int kEditorId = 103;
  // The fill of the current cell, RGB(255,192,0).
  static constexpr QRgb kCurrentCellColour = 0xFFFFC000;

  explicit GridListCtrl(QWidget* parent = nullptr);
  ~GridListCtrl() override;

  // The current column as a display position, starting at 0, and the model column shown
  // there (the position itself when no heading stands there).
  int CurrentColumn() const { return currentColumn_; }
  int CurrentColumnIndex() const;
  void SetCurrentColumn(int position);
  // The row that has the focus; -1 when none has.
  int FocusedRow() const;
  // The text of a cell as the model shows it.
  QString CellText(int row, int column) const;

  // Scrolls the list horizontally so that the model column's left edge is in view when any
  // part of it is outside, and returns the cell rectangle of row in viewport coordinates
  // (clipped on the right to the viewport). An empty rectangle for a missing column.
  QRect EnsureColumnVisible(int column, int row);
  // Scrolls the cell into view and moves editor onto it.
  void PlaceEditor(QWidget* editor, int row, int column);

  // Opens the editor over a cell (the owner's answer to BeginLabelEdit) and keeps it until
  // its end is reported; an editor already open is closed first.
  InPlaceEdit* OpenEditor(int row, int column, const QString& text);
  // The open editor; nullptr when none is open.
  InPlaceEdit* Editor() const { return editor_; }

 signals:
  void BeginLabelEdit(int row, int column, const QString& text);
  void EndLabelEdit(int row, int column, const std::optional<QString>& text);
  // Enter moved the focused row.
  void RowClicked();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  friend class InPlaceEdit;
  // The editor lost the focus: report and let it go.
  void EditorEnded(InPlaceEdit* editor, const std::optional<QString>& text);
  // One display position right (step 1) or left (-1); false when it stays.
  bool MoveCurrentColumn(int step);
  // Enter: focus and selection to the next row (up with shift).
  void MoveFocusedRow(bool up);
  // F2, Space or a second click: asks the owner to edit the current cell; false when no
  // cell may be edited.
  bool RequestEdit();
  void PaintCurrentCell();

  int currentColumn_ = 0;
  QPointer<InPlaceEdit> editor_;
};

// The editor of one cell: it knows its cell, selects its text when it opens, widens itself to
// its text while typing, and reports its end once, when it loses the focus.
class InPlaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  InPlaceEdit(int row, int column, const QString& text, GridListCtrl* grid);

  int Row() const { return row_; }
  int Column() const { return column_; }
  const QString& InitialText() const { return initial_; }
  bool Cancelled() const { return cancelled_; }

  // Widens the editor to its text (up to two pixels short of the grid's right edge) and
  // makes it tall enough for one line; it never shrinks.
  void FitToText();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  GridListCtrl* grid_;
  int row_;
  int column_;
  QString initial_;
  bool cancelled_ = false;
  bool ended_ = false;
};
