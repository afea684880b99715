// AttrListWindow: what the attribute list (CAtrListDlg) and the search result list
// (CFindListDlg) share: a tool window over one user layer with the list 1011 (a table view
// over AttrListModel: full rows, several at a time, grid lines, movable columns), the
// sort by a clicked column with its arrow, the selection kept in step with the map both
// ways, the attribute form on a double click, and the keys of the list.
//
// The list's selection is the row view of the objects' state 2. Selecting rows with the
// mouse (on release) or with the arrow keys toggles the objects whose rows changed and
// redraws the map; a refresh sets the rows' selection from the objects again. Changes the
// window makes to the list itself never travel back to the map.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "attributes/AttrListLayout.h"
#include "attributes/ui/ListWindowParts.h"

class AttrListModel;
class DataWindowHost;
class Gen;
class GenDataWindows;
class QCheckBox;
class QTableView;
struct ListWindowLine;

class AttrListWindow : public QWidget {
 public:
  // Control numbers.
  static constexpr int kListId = 1011;
  static constexpr int kInfoWindowCheck = 1021;
  static constexpr int kCentreCheck = 1022;
  static constexpr int kSelectedOnlyCheck = 1023;
  static constexpr int kSelectedOnlyDisplayCheck = 1024;
  static constexpr int kOpenLinkCheck = 1025;

  AttrListWindow(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent);
  ~AttrListWindow() override;

  Gen& Layer() const { return layer_; }
  QTableView* List() const { return list_; }
  AttrListModel& Model() const { return *model_; }
  int ColumnCount() const;

  // The current sort; SetSort stores it, sorts, marks the rows again from their flags and
  // moves the arrow to the column.
  int SortColumn() const { return sortColumn_; }
  bool Ascending() const { return ascending_; }
  void SetSort(int column, bool ascending);
  // Sorts the rows by the current column and direction (nothing for a column outside the
  // list and for layouts 2 and 3).
  void SortRows();
  // The click on a column heading: ascending, or descending when the column is the sort
  // column and ascending.
  void OnColumnClicked(int column);

  // Applies the list's selection to the map (see the class comment).
  virtual void SyncSelectionFromList();

  // The check box id of this window, or nullptr when it has none.
  QCheckBox* CheckBox(int id) const;

  // The window's state for its work-file line (rectangle in the main window's client
  // coordinates), and the widths and display order of the columns set from one (values
  // that do not fit the window's columns are left out).
  void FillWorkFileLine(ListWindowLine& line) const;
  void SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order);

  // Centres the map on the layer's selection when 1022 is checked and a row is selected;
  // true when the map moved.
  bool CentreOnSelection();

 protected:
  // The rows' flags given to the list: selected rows selected, the first one focused and
  // scrolled into view, and the list focused when a row is selected.
  void ApplyRowStates();
  // The list's selected state of each row, by row position.
  std::vector<char> ListStates() const;
  int SelectedRowCount() const;
  // Opens the attribute form of the row; true when the object changed.
  void OnDoubleClick(int row);
  // Esc: the layer's selection cleared, the rows emptied, the window hidden.
  virtual void OnEscape();
  // After a selection from the list, for each row that became selected.
  virtual void OnRowSelected(const AttrListEntry&) {}
  // After a selection from the list has reached the map.
  virtual void AfterSync() {}
  // The window's own part of the layout on a resize.
  virtual void LayOut(int width, int height) = 0;
  virtual void OnContextMenu(const QPoint&) {}
  // Delete and Ctrl+C in the list.
  void DeleteSelectedObjects();
  void CopySelectedObjects();
  // Adds a check box with its number and text.
  QCheckBox* AddCheckBox(int id, const char* text);
  // The first display of the window: size, place 50 pixels below the template place.
  void PlaceFirst(int width, int height);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  DataWindowHost& host_;
  Gen& layer_;
  GenDataWindows& owner_;

 private:
  void ShowSortArrow();

  QTableView* list_ = nullptr;
  std::unique_ptr<AttrListModel> model_;
  ListCheckBoxes checks_;
  int sortColumn_ = 0;
  bool ascending_ = true;
  ListSelectionRelay relay_;
};
