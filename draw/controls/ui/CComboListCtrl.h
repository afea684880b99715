// CComboListCtrl: a report list (rows of cells under column headers, check boxes in the
// first column, grid lines, whole-row selection) whose marked columns are edited through a
// drop-down list placed over the clicked cell.
//
// A click on a combo cell of the row that has the focus asks the owner for the choices of
// that cell (ChoicesWanted, answered synchronously by filling the list), opens the
// drop-down on them with the first choice that begins with the cell's text selected, and
// when the drop-down closes (a choice, Enter, Escape, a click elsewhere, a scroll) writes
// its text into the cell (Escape restores the old text) and emits CellEdited with the row
// and the owner tag. Clicks outside cells, with Ctrl or Shift, on other columns, or on
// columns narrower than 10 pixels open nothing.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <string>
#include <vector>

class CInPlaceCombo;

class CComboListCtrl : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kMinComboColumnWidth = 10;
  // The drop-down shows at most this many rows, its own field included.
  static constexpr int kMaxDropDownRows = 11;

  explicit CComboListCtrl(QWidget* parent = nullptr);
  ~CComboListCtrl() override;

  // A column with its header text and width in pixels, appended.
  int InsertColumn(const std::string& heading, int width);
  // A row with its first cell's text, appended; its check box unchecked.
  int InsertItem(const std::string& text);
  void SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  bool GetCheck(int row) const;
  void SetCheck(int row, bool checked);

  void SetComboColumn(int column, bool on);
  bool IsComboColumn(int column) const;

  int OwnerTag() const { return ownerTag_; }
  void SetOwnerTag(int tag) { ownerTag_ = tag; }

  // The cell under a point of the viewport; false when there is none.
  bool HitTestCell(const QPoint& point, int& row, int& column) const;

  // Opens the drop-down over a cell with the choices, selection the entry selected first
  // (-1 none). False when the row cannot be shown or the column is missing or too narrow.
  bool ShowInPlaceCombo(int row, int column, const QStringList& choices, const std::string& text,
                        int selection);

  // The open drop-down, nullptr when none is open.
  CInPlaceCombo* InPlaceCombo() const { return combo_; }

  // The rows a drop-down of n choices covers, its own field included.
  static int DropDownRows(int choices);

 signals:
  // Asks the owner for the choices of a combo cell: fill choices in display order.
  void ChoicesWanted(int row, int column, int tag, QStringList* choices);
  // The cell's text was replaced by the drop-down's choice (or restored after Escape).
  void CellEdited(int row, int tag);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void OnEditEnded(int row, int column, const QString& text);
  void CloseComboFromScroll();

  std::vector<int> comboColumns_;
  int ownerTag_ = 0;
  QPointer<CInPlaceCombo> combo_;
};

// The drop-down of one edit: it knows its cell and the text to restore, and reports the
// end of the edit once, whatever ends it.
class CInPlaceCombo : public QComboBox {
  Q_OBJECT

 public:
  CInPlaceCombo(int row, int column, const QStringList& choices, const QString& restoreText,
                QWidget* parent);

  int Row() const { return row_; }
  int Column() const { return column_; }
  bool Cancelled() const { return cancelled_; }
  const QString& RestoreText() const { return restore_; }

  // Ends the edit: reports the chosen text (the text to restore when cancelled) and closes.
  void EndEdit();

 signals:
  void EditEnded(int row, int column, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hidePopup() override;

 private:
  int row_;
  int column_;
  bool cancelled_ = false;
  bool ended_ = false;
  QString restore_;
};
