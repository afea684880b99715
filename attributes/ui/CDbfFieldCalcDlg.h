// The field calculations of a shapefile-backed layer's dBase table: CDbfFieldCalcDlg
// (template 517, "DBFのフィールド演算（数値）") and CDbfFieldCalcStrDlg (518,
// "DBFのフィールド演算（文字列）"), one design with two operator sets. The fields are listed
// with their type, length and decimals (1011); the output field is chosen in 1231, the
// formula typed in 1121, and 1021 limits the calculation to the selected objects. OK runs
// GenEx::CalculateDbfField and closes only when it ran.
#pragma once

#include "attributes/ui/FormulaDlgBase.h"

class GenEx;
class QCheckBox;
class QComboBox;

class CDbfFieldCalcDlg : public FormulaDlgBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 517;
  static constexpr int kOutputField = 1231;
  static constexpr int kSelectedOnly = 1021;

  CDbfFieldCalcDlg(QWidget* parent, GenEx& layer) : CDbfFieldCalcDlg(parent, layer, false) {}

 protected:
  CDbfFieldCalcDlg(QWidget* parent, GenEx& layer, bool stringMode);
  bool OnOk() override;

 private:
  GenEx& layer_;
  bool stringMode_;
  QComboBox* output_ = nullptr;
  QCheckBox* selectedOnly_ = nullptr;
};

class CDbfFieldCalcStrDlg : public CDbfFieldCalcDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 518;

  CDbfFieldCalcStrDlg(QWidget* parent, GenEx& layer) : CDbfFieldCalcDlg(parent, layer, true) {}
};
