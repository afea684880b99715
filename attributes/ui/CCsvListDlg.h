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
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "layers/AttrListRow.h"

class CsvListModel;
class DataWindowHost;
class Gen;
class GenDataWindows;
class QCheckBox;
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

  CCsvListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent = nullptr);
  ~CCsvListDlg() override;

  Gen& Layer() const { return layer_; }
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
  QCheckBox* AddCheck(int id, const char* text);
  QPushButton* AddButton(int id, const char* text, int command);

  DataWindowHost& host_;
  Gen& layer_;
  GenDataWindows& owner_;
  std::unique_ptr<CsvListModel> model_;
  GridListCtrl* list_ = nullptr;
  std::vector<QCheckBox*> checks_;
  std::vector<QPushButton*> buttons_;
  int sortColumn_ = 0;
  bool ascending_ = true;
  bool settingStates_ = false;
  bool mouseDown_ = false;
  bool pendingSync_ = false;
};
