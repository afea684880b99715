// The field picker of the layer division (template 531, "属性情報"): the attribute table of
// a user layer with one column per attribute field name of its layout and one row per live
// object. A click on a column heading chooses that attribute field (0-based) and closes
// the window with OK.
#pragma once

#include <QDialog>

class Gen;
class QTableWidget;

class CAtrListDlg3 : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 531;

  CAtrListDlg3(const Gen& layer, QWidget* parent = nullptr);

  // The field chosen by the last heading click; -1 before one.
  int Result() const { return result_; }
  // What a click on heading column does.
  void OnHeading(int column);

 private:
  QTableWidget* table_ = nullptr;
  int result_ = -1;
};
