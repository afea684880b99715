// The mapping dialogs of a shapefile import (dialog 334 for point and line layers, 335 for
// polygon layers): which field of the shapefile's table fills each attribute item and
// style of the new layer, with the records of the table to look at, and the styles every
// object takes where no field is mapped.
//
// While a dialog is open an item holds its field's position plus one (0 none), the number
// the list shows; after OK, Choice() gives the 0-based field of each item (-1 none) as an
// AttributeMapping with the chosen styles. The table is the layer's joined table: its
// header "UserID" and the field names, its rows the records.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "layers/Gen.h"

class ColorButton;
class MarkButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

class DbfMappingDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTargetList = 1011;
  static constexpr int kFieldList = 1012;
  static constexpr int kAssign = 1071;
  static constexpr int kClear = 1072;
  static constexpr int kPrevious = 1073;
  static constexpr int kNext = 1074;
  static constexpr int kCounter = 1121;
  static constexpr int kFieldTitle = 1173;

  // After OK.
  const AttributeMappingChoice& Choice() const { return choice_; }
  // While open: field position plus one of each target item (0 none).
  const std::vector<int>& Numbers() const { return numbers_; }
  int CurrentRecord() const { return current_; }
  int RecordCount() const;

  void OnAssign();
  void OnClear();
  void OnPrevious();
  void OnNext();

  QTableWidget* TargetList() const { return targets_; }
  QTableWidget* FieldList() const { return fields_; }

 protected:
  // layer must outlive the dialog.
  DbfMappingDialog(int templateId, const Gen& layer, std::vector<std::string> items, QWidget* parent);
  // Shows or hides the style controls by what is mapped.
  virtual void UpdateStyleControls() = 0;
  // Lowers the numbers into the choice's mapping (entries past the items stay -1).
  void TakeMapping();
  bool IsMapped(int item) const;
  QWidget* StyleArea() const { return styleArea_; }
  AttributeMappingChoice choice_;

 private:
  void FillTargets();
  void FillFields();

  const Gen& layer_;
  std::vector<std::string> items_;
  std::vector<int> numbers_;
  int current_ = 0;
  QTableWidget* targets_ = nullptr;
  QTableWidget* fields_ = nullptr;
  QLineEdit* counter_ = nullptr;
  QWidget* styleArea_ = nullptr;
};

// Dialog 334: points (mark) and lines (line style).
class CImportDbfDlg : public DbfMappingDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 334;
  static constexpr int kStyleLabel = 1171;
  static constexpr int kColourLabel = 1172;
  static constexpr int kColourButton = 1075;
  static constexpr int kMarkButton = 1076;
  static constexpr int kLineStyleCombo = 1281;

  CImportDbfDlg(const Gen& layer, QWidget* parent = nullptr);
  void OnOk();
  void OnMarkChanged(int code);

 protected:
  void UpdateStyleControls() override;

 private:
  bool points_;
  QLabel* styleLabel_ = nullptr;
  ColorButton* colour_ = nullptr;
  MarkButton* mark_ = nullptr;
  QComboBox* lineStyles_ = nullptr;
};

// Dialog 335: polygons (fill colour and brush, boundary colour and line style).
class CImportDbfPolDlg : public DbfMappingDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 335;
  static constexpr int kFillColourButton = 1075;
  static constexpr int kBoundaryColourButton = 1076;
  static constexpr int kBrushCombo = 1281;
  static constexpr int kBoundaryCombo = 1282;

  CImportDbfPolDlg(const Gen& layer, QWidget* parent = nullptr);
  void OnOk();

 protected:
  void UpdateStyleControls() override;

 private:
  ColorButton* fill_ = nullptr;
  ColorButton* boundary_ = nullptr;
  QComboBox* brushes_ = nullptr;
  QComboBox* boundaryStyles_ = nullptr;
};
