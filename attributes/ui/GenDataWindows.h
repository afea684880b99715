// GenDataWindows: the list windows of one user layer as its drawer owns them: the attribute
// list, the search result list and the joined-table list, made on first demand with the
// main window as parent, refreshed after every selection change and edit of the layer except
// in the window that caused it, hidden on close and deleted with the drawer. It keeps the
// shared check boxes (1021, 1022, 1024) equal in the windows that have them and writes and
// reads the attribute list's work-file line.
//
// The joined-table list opens with the rows of a search over the joined table; the data of
// a selection made otherwise still shows in the attribute list.
#pragma once

#include <QPointer>

#include "draw/LayerDataWindows.h"

class AttrListWindow;
class CAtrListDlg;
class CCsvListDlg;
class CFindListDlg;
class DataWindowHost;
class Gen;
class GenDraw;

class GenDataWindows : public LayerDataWindows {
 public:
  GenDataWindows(DataWindowHost& host, Gen& layer, GenDraw& drawer);
  ~GenDataWindows() override;
  GenDataWindows(const GenDataWindows&) = delete;
  GenDataWindows& operator=(const GenDataWindows&) = delete;

  void ShowAttrList(bool activate) override;
  void ShowFindList() override;
  QWidget* ShowJoinedCsvRows(const std::vector<AttrListRow>& rows) override;
  void ShowJoinedCsvList() override;
  // n selected objects: with one, nothing when the attribute list is visible; with two or
  // more, nothing when it is visible; otherwise (none included) the attribute list shows.
  void ShowSelectionData() override;
  void HideWindows() override;
  int RefreshWindows(QWidget* sender) override;
  void MoveWindows(int dx, int dy) override;
  bool IsAttrListVisible() const override;
  bool AttrListRows(std::vector<AttrListRow>& rows) const override;
  bool IsFindListVisible() const override;
  bool IsDataWindowVisible() const override;
  std::string SaveAttrListWindow() const override;
  bool RestoreAttrListWindow(std::string_view values) override;

  // The windows, null until made.
  CAtrListDlg* AttrList() const;
  CFindListDlg* FindList() const;
  CCsvListDlg* CsvList() const;

  // Check box id is checked in one of the windows other than sender.
  bool IsCheckedInOtherWindow(const QWidget* sender, int id) const;
  // Sets check box id in every window other than sender (none: all) that has it.
  void SyncCheckButton(const QWidget* sender, int id, bool on);
  // The drawer draws only the selected objects while on.
  void SetSelectedOnlyDisplay(bool on);

 private:
  std::vector<AttrListWindow*> Windows() const;

  DataWindowHost& host_;
  Gen& layer_;
  GenDraw& drawer_;
  QPointer<CAtrListDlg> attrList_;
  QPointer<CFindListDlg> findList_;
  QPointer<CCsvListDlg> csvList_;
};
