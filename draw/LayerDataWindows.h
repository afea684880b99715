// LayerDataWindows: the modeless windows that show a user layer's data (the attribute and
// joined-table lists, the two cards, the search result list and the joined table's two
// search dialogs), as the layer's drawer owns them. The windows themselves are
// made by the window code above the drawers; the drawer holds them through this interface
// and deletes them with itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layers/AttrListRow.h"

class QWidget;

class LayerDataWindows {
 public:
  virtual ~LayerDataWindows() = default;

  // Makes the attribute list when it does not exist, lists the rows again and, when asked
  // to, shows it (or makes it the active window when it is visible).
  virtual void ShowAttrList(bool activate) = 0;
  // Makes the search result list when needed, lists the selected objects and shows it.
  virtual void ShowFindList() = 0;
  // Makes the joined-table list when needed and shows the rows a search over the joined
  // table found; the window (null when the layer has none).
  virtual QWidget* ShowJoinedCsvRows(const std::vector<AttrListRow>& /*rows*/) { return nullptr; }
  // Makes the joined-table list when needed, lists the table's rows and shows it.
  virtual void ShowJoinedCsvList() {}
  // After a selection: opens the attribute list unless a window of the layer already shows
  // the selection (see the implementation for the rule).
  virtual void ShowSelectionData() = 0;
  // Hides every visible window.
  virtual void HideWindows() = 0;
  // Brings every visible window except sender up to date; the count refreshed.
  virtual int RefreshWindows(QWidget* sender) = 0;
  // Moves every window by (dx, dy) pixels.
  virtual void MoveWindows(int dx, int dy) = 0;
  // The two cards, made when needed, refreshed and, when asked to, shown or activated.
  virtual void ShowAttrCard(bool /*activate*/) {}
  virtual void ShowCsvCard(bool /*activate*/) {}
  virtual bool IsAttrCardVisible() const { return false; }
  virtual bool IsCsvCardVisible() const { return false; }
  virtual bool IsCsvListVisible() const { return false; }
  // After a join or unjoin: the joined-table list, card and search dialogs destroyed; the
  // next request makes them anew.
  virtual void CloseCsvWindows() {}
  // True when the screen point lies in a visible window of the layer.
  virtual bool IsPointInWindows(int /*x*/, int /*y*/) const { return false; }
  // Every work-file line of the windows, in their order (each with its line feed), and one
  // such line applied: key and the values after the equals sign. False when the key is not
  // one of the windows' or the line was too short to be used.
  virtual std::string SaveWindowLines() const { return {}; }
  virtual bool RestoreWindowLine(std::string_view /*key*/, std::string_view /*values*/) { return false; }
  virtual bool IsAttrListVisible() const = 0;
  virtual bool IsFindListVisible() const = 0;
  // The attribute list (or the other data windows, once they exist) is visible.
  virtual bool IsDataWindowVisible() const = 0;
  // The rows the attribute list shows, in its order (sorted as the user sorted it, only the
  // selected objects when it shows those), with their objects' records; false and no rows
  // when the list is not visible.
  virtual bool AttrListRows(std::vector<AttrListRow>& /*rows*/) const { return false; }

  // The attribute list's work-file line ("AtrListWnd=...", with its line feed), empty when
  // the window was never made; and the values of such a line (after the equals sign)
  // applied: the window made, sorted, its shared check boxes, place, visibility, column
  // widths and order restored. False when the line was too short to be used.
  virtual std::string SaveAttrListWindow() const = 0;
  virtual bool RestoreAttrListWindow(std::string_view values) = 0;
};
