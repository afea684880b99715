// The bulk-change dialogs "属性情報の一括変更": one attribute and style values of every
// selected object of a layer set at once, each value guarded by a check box in front of it
// (choosing a value checks its box). CAttrSetDlg (429) serves points and lines,
// CAttrSetPolDlg (430) polygons, CAttrSetTxtDlg (431) texts; CCsvSetDlg (524) sets one
// column of the joined CSV rows, or one dBase field of a shapefile-backed layer, of the
// selected objects.
//
// OK checks the request (a message and the dialog stays open when something is missing)
// and runs the layer's bulk change, which records one undo group; the caller does the
// redraw and bookkeeping after an accepted dialog.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "attributes/AttrFormRules.h"
#include "layers/Gen.h"

class ColorButton;
class MarkButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The entries of the item list 1231 of dialogs 429 and 430 and the item number each one
// passes to the layer (0 the user id, 1-9 an attribute field).
struct BulkItemEntry {
  std::string name;
  int item = 0;
};
std::vector<BulkItemEntry> BulkItemEntries(const Gen& layer, bool polygonDialog);

class CAttrSetDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 429;
  static constexpr int kAttributeCheck = 1021;
  static constexpr int kStyleCheck = 1022;
  static constexpr int kColourCheck = 1023;
  static constexpr int kArrowCheck = 1024;
  static constexpr int kItemList = 1231;
  static constexpr int kValue = 1121;
  static constexpr int kMark = 1072;
  static constexpr int kLineStyle = 1281;
  static constexpr int kColour = 1071;
  static constexpr int kArrowFrame = 1171;
  static constexpr int kArrowOn = 1301;
  static constexpr int kArrowOff = 1302;

  CAttrSetDlg(Gen& layer, QWidget* parent = nullptr);

 public slots:
  void accept() override;

 private:
  Gen& layer_;
  std::vector<BulkItemEntry> items_;
  QCheckBox* checks_[4] = {};
  QComboBox* itemList_ = nullptr;
  QLineEdit* value_ = nullptr;
  MarkButton* mark_ = nullptr;
  QComboBox* lineStyle_ = nullptr;
  ColorButton* colour_ = nullptr;
  QRadioButton* arrowOn_ = nullptr;
  QRadioButton* arrowOff_ = nullptr;
};

class CAttrSetPolDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 430;
  static constexpr int kAttributeCheck = 1021;
  static constexpr int kFillCheck = 1022;
  static constexpr int kFillColourCheck = 1023;
  static constexpr int kBoundaryCheck = 1024;
  static constexpr int kBoundaryColourCheck = 1025;
  static constexpr int kItemList = 1231;
  static constexpr int kValue = 1121;
  static constexpr int kFill = 1281;
  static constexpr int kBoundary = 1282;
  static constexpr int kFillColour = 1071;
  static constexpr int kBoundaryColour = 1072;

  CAttrSetPolDlg(Gen& layer, QWidget* parent = nullptr);

 public slots:
  void accept() override;

 private:
  Gen& layer_;
  std::vector<BulkItemEntry> items_;
  QCheckBox* checks_[5] = {};
  QComboBox* itemList_ = nullptr;
  QLineEdit* value_ = nullptr;
  QComboBox* fill_ = nullptr;
  QComboBox* boundary_ = nullptr;
  ColorButton* fillColour_ = nullptr;
  ColorButton* boundaryColour_ = nullptr;
};

class CAttrSetTxtDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 431;
  static constexpr int kFirstCheck = 1021;  // 1021-1028, one per guarded value
  static constexpr int kCheckCount = 8;
  static constexpr int kText = 1121;
  static constexpr int kRealSize = 1031;
  static constexpr int kHeight = 1122;
  static constexpr int kVertical = 1032;
  static constexpr int kTransparent = 1033;
  static constexpr int kFont = 1071;
  static constexpr int kTextColour = 1072;
  static constexpr int kBackgroundColour = 1073;
  static constexpr int kFirstPlacement = 1301;  // placement n is kFirstPlacement + n

  CAttrSetTxtDlg(Gen& layer, QWidget* parent = nullptr);
  // The font dialog; on OK the font is taken and 1024 checked.
  void OnFont();

 public slots:
  void accept() override;

 private:
  QCheckBox* Check(int id) const { return checks_[static_cast<std::size_t>(id - kFirstCheck)]; }

  Gen& layer_;
  std::array<QCheckBox*, kCheckCount> checks_{};
  QLineEdit* text_ = nullptr;
  QCheckBox* realSize_ = nullptr;
  QLineEdit* height_ = nullptr;
  QCheckBox* vertical_ = nullptr;
  QCheckBox* transparent_ = nullptr;
  QPushButton* font_ = nullptr;
  ColorButton* textColour_ = nullptr;
  ColorButton* backgroundColour_ = nullptr;
  std::array<QRadioButton*, kPlacementCount> placements_{};
  Gen::BulkTextStyle fontStyle_;
};

class CCsvSetDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 524;
  static constexpr int kItemList = 1231;
  static constexpr int kValue = 1121;

  CCsvSetDlg(Gen& layer, QWidget* parent = nullptr);
  // The rows or records changed by the accepted dialog.
  int Changed() const { return changed_; }

 public slots:
  void accept() override;

 private:
  Gen& layer_;
  QComboBox* itemList_ = nullptr;
  QLineEdit* value_ = nullptr;
  int changed_ = 0;
};
