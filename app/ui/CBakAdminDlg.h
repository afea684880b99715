// CBakAdminDlg: the close list of one background kind (template 505, resizable). It lists
// the kind's open files, closes the selected ones with "閉じる" and stays open for more, or
// closes every file of the kind with "全て閉じる" and ends. The list is refilled from the
// document after every close.
#pragma once

#include <QDialog>

#include <vector>

class CKivDoc;
class QListWidget;
class QPushButton;

class CBakAdminDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 505;

  CBakAdminDlg(CKivDoc& doc, int dataKind, QWidget* parent = nullptr);

  // Refills the list from the document; "閉じる" stays disabled until the selection changes.
  void FillList();
  void OnCloseSelected();
  void OnCloseAll();

  QListWidget* List() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CKivDoc& doc_;
  int dataKind_;
  QListWidget* list_;
  QPushButton* close_;
  QPushButton* closeAll_;
  std::vector<const void*> items_;  // the item of each line, in line order
};
