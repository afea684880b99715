// The editors of one unique-value class and the chooser of what to do with a second key.
//
// CRankUniqueItemDlg (template 458, point and line rows) and CRankUniqueItemPolDlg (459,
// polygon rows) edit value 1 (1121), value 2 (1122, disabled with one key) and the legend
// name (1123) of a row, with its colour (1071) and style: a point's mark (button 1072, and a
// vector mark's own colour locks the colour button), a line's style (1281), or a polygon's
// fill (1281) and border style (1282) and border colour (1072). OK refuses texts of 64 CP932
// bytes or more and then writes the row; Cancel leaves it untouched.
//
// CRankUniqueSelDlg (template 457) opens beside the mouse pointer and ends with 101
// ("項目2 の変更", 1071) or 102 ("項目2 の削除", 1072), or with Cancel.
#pragma once

#include <QDialog>

#include "draw/controls/Legend.h"
#include "draw/controls/ui/ComboBoxImageList.h"

class ColorButton;
class MarkButton;
class QComboBox;
class QLabel;
class QLineEdit;

class RankUniqueItemBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kValue1 = 1121;
  static constexpr int kValue2 = 1122;
  static constexpr int kName = 1123;
  static constexpr int kColour = 1071;
  static constexpr int kStyleCombo = 1281;
  // Texts must stay below this many CP932 bytes.
  static constexpr std::size_t kTextLimit = 64;

  void accept() override;

 protected:
  RankUniqueItemBase(Legend& row, int templateId, QWidget* parent);
  // The style fields of the row read from the controls.
  virtual void WriteStyle() = 0;

  Legend& row_;
  QLineEdit* value1_ = nullptr;
  QLineEdit* value2_ = nullptr;
  QLineEdit* name_ = nullptr;
  ColorButton* colour_ = nullptr;
  QComboBox* styleCombo_ = nullptr;
};

class CRankUniqueItemDlg : public RankUniqueItemBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 458;
  static constexpr int kStyleLabel = 1171;
  static constexpr int kMark = 1072;

  explicit CRankUniqueItemDlg(Legend& row, QWidget* parent = nullptr);

 protected:
  void WriteStyle() override;

 private:
  QLabel* styleLabel_ = nullptr;
  MarkButton* mark_ = nullptr;
  ComboLine lineStyles_;
};

class CRankUniqueItemPolDlg : public RankUniqueItemBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 459;
  static constexpr int kBorderColour = 1072;
  static constexpr int kBorderCombo = 1282;

  explicit CRankUniqueItemPolDlg(Legend& row, QWidget* parent = nullptr);

 protected:
  void WriteStyle() override;

 private:
  ColorButton* borderColour_ = nullptr;
  QComboBox* borderCombo_ = nullptr;
  ComboBrush brushes_;
  ComboLinePol borders_;
};

class CRankUniqueSelDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 457;
  static constexpr int kChange = 101;
  static constexpr int kDelete = 102;
  // Where the window opens: its top-left corner this far left of and above the pointer.
  static constexpr int kPointerOffsetX = 100;
  static constexpr int kPointerOffsetY = 50;

  explicit CRankUniqueSelDlg(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};
