// GenDataWindows: the data windows of one user layer as its drawer owns them: the attribute
// list, the attribute card, the search result list, the joined-table list and card, and the
// two search dialogs of the joined table. Each is made on first demand with the main window
// as parent, refreshed after every selection change and edit of the layer except in the
// window that caused it, hidden on close and deleted with the drawer; the joined-table
// windows also when the layer's join changes (CloseCsvWindows). It keeps the shared check
// boxes (1021, 1022, 1024) equal in the five list and card windows and writes and reads the
// windows' work-file lines.
//
// The search dialogs are made by the program around the windows (they search through the
// document) and handed over with AdoptCsvSearch.
#pragma once

#include <QPointer>
#include <QRect>

#include "draw/LayerDataWindows.h"
#include "draw/controls/Legend.h"

class AttrListWindow;
class CAtrCardDlg;
class CAtrListDlg;
class CCsvCardDlg;
class CCsvListDlg;
class CFindListDlg;
class DataWindowHost;
class Gen;
class GenDraw;

class GenDataWindows : public LayerDataWindows {
 public:
  // Command numbers of the joined table's two searches, which make the search dialogs.
  static constexpr int kCsvTextSearchCommand = 32944;
  static constexpr int kCsvNumberSearchCommand = 32945;

  GenDataWindows(DataWindowHost& host, Gen& layer, GenDraw& drawer);
  ~GenDataWindows() override;
  GenDataWindows(const GenDataWindows&) = delete;
  GenDataWindows& operator=(const GenDataWindows&) = delete;

  void ShowAttrList(bool activate) override;
  void ShowFindList() override;
  QWidget* ShowJoinedCsvRows(const std::vector<AttrListRow>& rows) override;
  void ShowJoinedCsvList() override;
  // Makes the joined-table list when needed, lists its rows and, when asked to, shows it.
  void ShowCsvList(bool activate);
  void ShowAttrCard(bool activate) override;
  void ShowCsvCard(bool activate) override;
  // n selected objects: with one, nothing when a list or card is visible; with two or more,
  // nothing when the attribute or joined list is visible; otherwise (none included) the
  // joined list shows when the layer has joined rows, else the attribute list.
  void ShowSelectionData() override;
  void HideWindows() override;
  int RefreshWindows(QWidget* sender) override;
  void MoveWindows(int dx, int dy) override;
  bool IsPointInWindows(int x, int y) const override;
  void CloseCsvWindows() override;
  // After the fields of a shapefile-backed layer's table changed: the table's list keeps
  // its place and the widths of the columns that stayed (mapping: the old field of each new
  // one, negative for a new field; none: the old widths in order); the card and the search
  // dialogs are made anew on their next request.
  void RebuildTableWindows(const std::vector<int>* mapping);
  bool IsAttrListVisible() const override;
  bool AttrListRows(std::vector<AttrListRow>& rows) const override;
  bool IsFindListVisible() const override;
  bool IsCsvListVisible() const override;
  bool IsAttrCardVisible() const override;
  bool IsCsvCardVisible() const override;
  bool IsCsvSearchVisible(bool numeric) const;
  bool IsDataWindowVisible() const override;
  std::string SaveAttrListWindow() const override;
  bool RestoreAttrListWindow(std::string_view values) override;
  std::string SaveWindowLines() const override;
  bool RestoreWindowLine(std::string_view key, std::string_view values) override;

  // The windows, null until made.
  CAtrListDlg* AttrList() const;
  CFindListDlg* FindList() const;
  CCsvListDlg* CsvList() const;
  CAtrCardDlg* AttrCard() const;
  CCsvCardDlg* CsvCard() const;
  // The joined table's search dialogs (text: numeric false): taken over, and null until
  // one was handed over or after the join changed.
  void AdoptCsvSearch(bool numeric, QWidget* dialog);
  QWidget* CsvSearch(bool numeric) const;
  // Shows the search dialog (made through the search command when there is none) and
  // places a hidden one at rect when one is given (the main window's client coordinates);
  // a visible one is only activated.
  void ShowCsvSearch(bool numeric, const QRect* rect);

  // Check box id is checked in one of the windows other than sender.
  bool IsCheckedInOtherWindow(const QWidget* sender, int id) const;
  // Sets check box id in every window other than sender (none: all) that has it.
  void SyncCheckButton(const QWidget* sender, int id, bool on);
  // The drawer draws only the selected objects while on.
  void SetSelectedOnlyDisplay(bool on);

  GenDraw& Drawer() const { return drawer_; }
  // The attribute card's figure sample, kept here while the card shows it.
  Legend& CardSample() { return cardSample_; }
  // A window's frame rectangle in the main window's client coordinates.
  QRect ClientRectOf(const QWidget& window) const;

 private:
  // The five list and card windows that exist, in the order attribute list, attribute
  // card, result list, joined list, joined card.
  std::vector<QWidget*> ListAndCardWindows() const;
  // Every window that exists, the search dialogs last.
  std::vector<QWidget*> AllWindows() const;
  // Moves and sizes window to a work-file rectangle (client coordinates of the main window).
  void PlaceWindow(QWidget& window, const QRect& client) const;
  // Shows or hides window, placed at a work-file rectangle.
  void ShowAndPlace(QWidget& window, bool visible, const QRect& client) const;
  bool RestoreCsvListWindow(std::string_view values);
  bool RestoreAttrCardWindow(std::string_view values);
  bool RestoreCsvCardWindow(std::string_view values);
  bool RestoreCsvSearchWindow(bool numeric, std::string_view values);

  DataWindowHost& host_;
  Gen& layer_;
  GenDraw& drawer_;
  QPointer<CFindListDlg> findList_;
  QPointer<QWidget> findCsv_;
  QPointer<QWidget> findCsvNum_;
  QPointer<CAtrListDlg> attrList_;
  QPointer<CCsvListDlg> csvList_;
  QPointer<CAtrCardDlg> attrCard_;
  QPointer<CCsvCardDlg> csvCard_;
  Legend cardSample_;
};
