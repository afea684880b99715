// What the row-list windows of a layer (the attribute list, the search result list, the
// joined-table list) share: the set-up of their table view, their check boxes, the hand-over
// of the user's row selection to the map, the centring on the selection, the keys both give
// the same meaning, the context menu's rows and commands, and the state of their work-file
// line.
#pragma once

#include <QPoint>

#include <functional>
#include <vector>

#include "attributes/ui/ListRowSelection.h"

class DataWindowHost;
class Gen;
class QCheckBox;
class QEvent;
class QKeyEvent;
class QMenu;
class QObject;
class QTableView;
class QWidget;
struct ListWindowLine;

// A list of full rows, several chosen at a time, with grid lines and fixed row heights (so
// that a million rows are placed without asking any of them), movable columns whose
// headings sort and never select the column's cells.
void SetUpRowList(QTableView& list);

// The check boxes of a window, each named by its control number; the window filters their
// events.
class ListCheckBoxes {
 public:
  QCheckBox* Add(QWidget* window, int id, const char* text);
  // The box of id; nullptr when the window has none.
  QCheckBox* Find(int id) const;

 private:
  std::vector<QCheckBox*> boxes_;
};

// The list's selection as the user changes it, handed to sync: at once for keys, and for the
// mouse once after the release of the left button (the view finishes its own release first:
// a click on a selected row still changes the selection then). Changes the window makes to
// the list itself (ShowRowFlags) never travel back.
class ListSelectionRelay {
 public:
  void Attach(QWidget& window, QTableView& list, std::function<void()> sync);
  // The mouse events of the list's viewport, from the window's event filter.
  void ViewportEvent(const QEvent& event);

  // The rows' flags given to the list: selected rows selected, the first one focused and
  // scrolled into view, and the list focused when a row is selected.
  template <class Row>
  void ShowRowFlags(QTableView& list, const QAbstractItemModel& model, const std::vector<Row>& rows,
                    int lastColumn) {
    quiet_ = true;
    const int first = SelectFlaggedRows(list, model, rows, lastColumn);
    quiet_ = false;
    AfterRowFlags(list, first);
  }

 private:
  void SelectionChanged();
  void AfterRowFlags(QTableView& list, int first);

  QWidget* window_ = nullptr;
  std::function<void()> sync_;
  bool quiet_ = false;
  bool mouseDown_ = false;
  bool pendingSync_ = false;
};

// Centres the map on the layer's selection when the centre box is checked and rows are
// selected; true when the map moved.
bool CentreOnListSelection(DataWindowHost& host, const Gen& layer, const QCheckBox* centre, int selectedRows);
// After the list's selection reached the layer: the map centred on it (and the layer's
// windows refreshed) as CentreOnListSelection says, else only the selection redrawn.
void ShowListSelectionOnMap(DataWindowHost& host, Gen& layer, const QCheckBox* centre, int selectedRows,
                            QWidget* window);

// Delete and Ctrl+C of the lists and their menus: the selected objects of the edit layer
// deleted, or copied when there are any.
void DeleteLayerSelection(DataWindowHost& host, Gen& layer);
void CopyLayerSelection(DataWindowHost& host, Gen& layer);
// The keys the lists give the same meaning: the arrows and page keys move in the list
// (false: the list takes them); Delete, Ctrl+C, Ctrl+Z and Ctrl+Y; every other key is
// swallowed (true).
bool HandleListKey(const QKeyEvent& key, DataWindowHost& host, Gen& layer);

// The rows a context menu acts on: every selected row when several are, else the row under
// pos. False (chosen empty) when no menu opens.
template <class Row>
bool ChooseMenuRows(const std::vector<Row>& rows, const QTableView& list, const QPoint& pos, std::vector<Row>& chosen) {
  chosen.clear();
  const int selected = CountFlaggedRows(rows);
  if (selected == 0) return false;
  if (selected == 1) {
    const QModelIndex at = list.indexAt(pos);
    if (!at.isValid()) return false;
    chosen.push_back(rows[static_cast<std::size_t>(at.row())]);
  } else {
    for (const Row& row : rows) {
      if (row.selected != 0) chosen.push_back(row);
    }
  }
  return true;
}
// A command of a context menu: its number as the action's data and object name; triggering
// it runs run(command) while context lives.
void AddMenuCommand(QMenu& menu, int command, const char* text, bool enabled, QObject* context,
                    const std::function<void(int)>& run);
// Opens a menu at pos of the list's viewport; it deletes itself when closed.
void PopUpListMenu(QMenu* menu, const QTableView& list, const QPoint& pos);

// The window's frame (in the main window's client coordinates), visibility, column widths
// and display order, sort, and the 1021 and 1022 boxes (0 for a box the window lacks).
void FillListWindowLine(const QWidget& window, const QRect& frame, const QTableView& list, int columns,
                        int sortColumn, bool ascending, const QCheckBox* info, const QCheckBox* centre,
                        ListWindowLine& line);
