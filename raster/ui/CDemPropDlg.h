// The properties of the ASTER GDEM background (template 365, "ASTER GDEMのプロパティ"): the
// position correction added to every tile, in seconds of arc ("%.1f"), east in edit 1121
// ("経度方向") and north in edit 1122 ("緯度方向"). OK reads both as decimals (a text that is
// no number reads as 0), divides them by 3600 and sets them on the background.
#pragma once

#include <QDialog>

class GsiDem;
class QLineEdit;

class CDemPropDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 365;

  CDemPropDlg(QWidget* parent, GsiDem& dem);

  void accept() override;

 private:
  GsiDem& dem_;
  QLineEdit* longitude_;
  QLineEdit* latitude_;
};
