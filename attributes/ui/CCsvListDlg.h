// CCsvListDlg: the list window "属性情報" of the CSV table joined to one user layer: one row
// per table row that belongs to a live object (or, with 1023, to a selected one), the key
// column and the table's fields, sortable by any column and linked both ways with the map.
// A row stands for every object joined to it, so choosing a row selects all of them, and a
// row shows as selected while any of its objects is. A search over the joined table shows
// its rows here with the rows found selected.
//
// Controls: list 1011 (a grid list: a current cell moved by Tab and the arrows); 1022 "選択データを画面中央に表示" and 1024 "選択データだけを画面表示"
// (shared with the layer's other windows); 1023 "選択データだけをリスト表示"; buttons 1071
// "文字列検索" and 1072 "数値検索", which open the two searches of the joined table.
// Closing hides the window; Esc clears the layer's selection, empties and hides it.
//
// Over a shapefile-backed layer the window lists the layer's dBase table instead (the mode
// is fixed when the window is made): one row per live object, "No" and one column per
// field. In both modes a cell outside column 0 is edited in place (one undo step per
// changed value), and the context menu copies and pastes whole rows and single fields.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "attributes/ui/ListWindowParts.h"
#include "layers/AttrListRow.h"

class CsvListModel;
class DataWindowHost;
class Gen;
class GenDataWindows;
class QCheckBox;
class QMenu;
class QPushButton;
class GridListCtrl;
struct ListWindowLine;

class CCsvListDlg : public QWidget {
 public:
  static constexpr int kTemplateId = 522;
  static constexpr int kListId = 1011;
  static constexpr int kCentreCheck = 1022;
  static constexpr int kSelectedOnlyCheck = 1023;
  static constexpr int kSelectedOnlyDisplayCheck = 1024;
  static constexpr int kTextSearchButton = 1071;
  static constexpr int kNumberSearchButton = 1072;
  static constexpr int kTextSearchCommand = 32944;
  static constexpr int kNumberSearchCommand = 32945;
  // Commands of the context menu.
  static constexpr int kCopyRecordCommand = 32855;
  static constexpr int kPasteRecordCommand = 32856;
  static constexpr int kCopyFieldCommand = 32857;
  static constexpr int kPasteFieldCommand = 32858;
  static constexpr int kDeleteObjectsCommand = 32859;
  static constexpr int kCopyObjectsCommand = 57634;

  CCsvListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent = nullptr);
  ~CCsvListDlg() override;

  Gen& Layer() const { return layer_; }
  // True when the window lists the layer's dBase table.
  bool IsDbfMode() const { return dbfMode_; }
  GridListCtrl* List() const { return list_; }
  const std::vector<AttrListRow>& Rows() const;
  int ColumnCount() const;
  QCheckBox* CheckBox(int id) const;

  // Lists the table's rows again (all, or those of selected objects with 1023 checked).
  void Refresh();
  // Shows the rows a search found (their flags say which); with 1023 checked only those.
  void ShowRowsFrom(const std::vector<AttrListRow>& rows);
  // Sorts and shows the rows, marks the selected ones, updates the caption and, with 1022,
  // centres the map on the layer's selection; true when the map moved.
  bool ShowRows();

  int SortColumn() const { return sortColumn_; }
  bool Ascending() const { return ascending_; }
  void SetSort(int column, bool ascending);
  // A click on a heading: ascending, or descending on the ascending sort column.
  void OnColumnClicked(int column);
  // The window's state for its work-file line (the list has no 1021, so that state is 0),
  // and the widths and display order of the columns set from one.
  void FillWorkFileLine(ListWindowLine& line) const;
  void SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order);
  // Applies the list's row states to the map (see CsvListRows.h).
  void SyncSelectionFromList();
  void UpdateCaption();

  // dBase mode, after the table's fields changed: the columns made again; mapping gives
  // for each new field its old field (negative for a new one), whose column width it keeps;
  // without one the old widths are taken in order. False in the other mode or for a table
  // without fields.
  bool RebuildDbfColumns(const std::vector<int>* mapping);

  // The rows the context menu acts on, chosen when it opens (every selected row when
  // several are, else the row under the click), and the menu built for them (null when no
  // menu opens); its actions carry the command numbers as object names.
  QMenu* BuildContextMenu(const QPoint& listPos);
  void OnCommand(int command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyRowStates();
  std::vector<char> ListStates() const;
  int SelectedRowCount() const;
  bool CentreOnSelection();
  void OnEscape();
  void OnBeginEdit(int row, int column, const QString& text);
  void OnEndEdit(int row, int column, const std::optional<QString>& text);
  // The column count the mode's table has now.
  int TableColumnCount() const;
  // Sizes the columns to their headings; the sum of the widths.
  int SizeColumnsToHeadings(int firstColumn);
  QCheckBox* AddCheck(int id, const char* text);
  QPushButton* AddButton(int id, const char* text, int command);

  DataWindowHost& host_;
  Gen& layer_;
  GenDataWindows& owner_;
  std::unique_ptr<CsvListModel> model_;
  GridListCtrl* list_ = nullptr;
  ListCheckBoxes checks_;
  std::vector<QPushButton*> buttons_;
  int sortColumn_ = 0;
  bool ascending_ = true;
  ListSelectionRelay relay_;
  bool dbfMode_ = false;
  std::vector<AttrListRow> chosen_;
};
