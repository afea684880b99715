// CLayerSetDlg: the modeless window "読み取り専用レイヤの設定": the user layers, top of the
// list first, each with a check box that is the layer's read-only flag. A layer becomes
// read-only at once; it becomes editable again only while no other program holds its file.
// Every change ends the current tool. Closing the window only hides it.
#pragma once

#include <QWidget>

class CheckListBox;
class CKivDoc;

class CLayerSetDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CLayerSetDlg(CKivDoc& doc, QWidget* parent = nullptr);

  // Refills the list from the document's user layers.
  void Refresh();
  CheckListBox* List() const { return list_; }
  // What a change of a check box does: every item's flag follows its check box.
  void OnCheckChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CKivDoc& doc_;
  CheckListBox* list_ = nullptr;
};
