// CAtrListDlg: the attribute list "属性情報" of one user layer: one row per live object (or
// per selected object with 1023), sortable by every column, its selection kept in step with
// the map both ways, with the context menu of record copy and paste, object delete and
// copy, and the check boxes 1021 "情報ウィンドウの表示", 1022 "選択データを画面中央に表示",
// 1023 "選択データだけをリスト表示", 1024 "選択データだけを画面表示" and 1025 "リンクファイルを
// 開く". The caption counts the selected rows and totals their lengths or areas.
//
// The window belongs to its layer's GenDataWindows, which makes it on first demand and
// refreshes it after every change of the layer; closing it only hides it.
#pragma once

#include <set>

#include "attributes/ui/AttrListWindow.h"

class QMenu;

class CAtrListDlg : public AttrListWindow {
 public:
  static constexpr int kTemplateId = 426;
  // Commands of the context menu.
  static constexpr int kCopyRecordCommand = 32851;
  static constexpr int kPasteRecordCommand = 32852;
  static constexpr int kDeleteObjectsCommand = 32853;
  static constexpr int kCopyObjectsCommand = 57634;

  CAtrListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent = nullptr);

  // Lists the rows again, sorts them, marks the selected ones (opening the information
  // window of each and the link of each row selected since the last refresh, as the check
  // boxes say), updates the caption and centres the map on the selection when 1022 says
  // so; true when the map moved.
  bool Refresh();
  void UpdateCaption();

  // The rows the context menu acts on, chosen when it opens: every selected row when
  // several are selected, else the row under the click. The menu is built for them (null
  // when no menu opens) and its actions carry the command numbers as their data.
  QMenu* BuildContextMenu(const QPoint& listPos);
  const std::vector<AttrListEntry>& ChosenRows() const { return chosen_; }
  void OnCommand(int command);

  // The check boxes' effects when the user clicks them.
  void OnCheckClicked(int id);

 protected:
  void OnRowSelected(const AttrListEntry& row) override;
  void AfterSync() override;
  void OnEscape() override;
  void LayOut(int width, int height) override;
  void OnContextMenu(const QPoint& pos) override;

 private:
  void OpenLinkOf(const AttrListEntry& row);
  // Moves the new window 10 right and 20 down while another layer's list stands exactly
  // there, back to where it started when that would leave the main window.
  void Cascade();

  bool selectedOnly_ = false;
  std::vector<AttrListEntry> chosen_;
  // The objects whose rows were selected at the last refresh: only rows selected since
  // then open their links again.
  std::set<int> linkedObjects_;
};
