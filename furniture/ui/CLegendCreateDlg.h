// The legend's dialogs: CLegendCreateDlg, the editor ("凡例") that composes a legend window
// and saves it to and loads it from legend files; CLegendItemDlg ("凡例項目"), the editor of
// one item as a point, line or polygon sample with its name; and CLegendFont ("凡例のフォント
// 設定"), the two text styles of the thematic and elevation legends.
//
// The legend editor works on the legend window itself: every change shows on the map at
// once, and the command that opened it puts the saved legend back on Cancel.
#pragma once

#include <QDialog>

#include "common/FontInfo.h"
#include "draw/controls/Legend.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CLegendDlg;
class ColorButton;
class LegendListBox;
class MarkButton;

class CLegendCreateDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 472;
  static constexpr int kTitleEdit = 1121;
  static constexpr int kTitleFont = 1079;
  static constexpr int kTitleColour = 1080;
  static constexpr int kItemList = 1011;
  static constexpr int kAdd = 1071;
  static constexpr int kDelete = 1072;
  static constexpr int kChange = 1073;
  static constexpr int kUp = 1074;
  static constexpr int kDown = 1075;
  static constexpr int kItemFont = 1076;
  static constexpr int kItemColour = 1077;
  static constexpr int kBackColour = 1078;
  static constexpr int kLoad = 1082;
  static constexpr int kSave = 1083;

  CLegendCreateDlg(CLegendDlg* legend, QWidget* parent = nullptr);

  LegendListBox* List() const { return list_; }

  void OnAdd();
  void OnDelete();
  void OnChange();
  void OnUp();
  void OnDown();
  void OnTitleFont();
  void OnItemFont();
  void OnSave();
  void OnLoad();
  void accept() override;

 private:
  // The controls from the legend: texts, captions, colours and the list.
  void FillControls();
  // The list again with selection (−1: none); the item buttons follow the selection.
  void FillList(int selection);
  void UpdateItemButtons();
  void TakeColours();
  int Selection() const;

  CLegendDlg* legend_;
  QLineEdit* title_ = nullptr;
  QPushButton* titleFont_ = nullptr;
  ColorButton* titleColour_ = nullptr;
  LegendListBox* list_ = nullptr;
  QPushButton* itemButtons_[4] = {};  // delete, change, up, down
  QPushButton* itemFont_ = nullptr;
  ColorButton* itemColour_ = nullptr;
  ColorButton* backColour_ = nullptr;
  // Set while the controls are filled from the legend, so their signals change nothing.
  bool filling_ = false;
};

class CLegendItemDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 473;
  static constexpr int kFirstKind = 1301;  // 1301 point, 1302 line, 1303 polygon
  static constexpr int kStyleLabel = 1171;
  static constexpr int kColour = 1071;
  static constexpr int kMark = 1073;
  static constexpr int kStyleCombo = 1281;
  static constexpr int kBorderLabel = 1172;
  static constexpr int kBorderColour = 1072;
  static constexpr int kBorderCombo = 1282;
  static constexpr int kNameEdit = 1121;
  // Widths of the style combo box for line styles and for brushes.
  static constexpr int kLineComboWidth = 116;
  static constexpr int kBrushComboWidth = 86;

  // Edits item in place: OK writes the controls into it, Cancel leaves it.
  CLegendItemDlg(Legend* item, QWidget* parent = nullptr);

  int Kind() const { return kind_; }
  // The kind radio as the user changes it.
  void ChangeKind(int kind);
  void accept() override;

 private:
  // Shows the controls of the current kind with the current values.
  void Arrange();
  // A vector mark takes its own colour and locks the colour button.
  void ApplyMarkColourRule();

  Legend* item_;
  int kind_ = kLegendMark;
  platform::Colour colour_ = 0;
  std::int32_t style_ = 1;
  platform::Colour borderColour_ = 0;
  std::int32_t borderStyle_ = 1;

  QButtonGroup* kinds_ = nullptr;
  QLabel* styleLabel_ = nullptr;
  ColorButton* colourButton_ = nullptr;
  MarkButton* markButton_ = nullptr;
  QComboBox* styleCombo_ = nullptr;
  QLabel* borderLabel_ = nullptr;
  ColorButton* borderColourButton_ = nullptr;
  QComboBox* borderCombo_ = nullptr;
  QLineEdit* name_ = nullptr;
};

class CLegendFont : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 475;
  static constexpr int kTitleFont = 1071;
  static constexpr int kTitleColour = 1072;
  static constexpr int kItemFont = 1073;
  static constexpr int kItemColour = 1074;

  // Takes copies of the heading and item styles; after OK the caller reads them back.
  CLegendFont(const FontInfo& titleStyle, const FontInfo& itemStyle, QWidget* parent = nullptr);

  const FontInfo& TitleStyle() const { return titleStyle_; }
  const FontInfo& ItemStyle() const { return itemStyle_; }

  void OnFont(bool title);

 private:
  FontInfo titleStyle_;
  FontInfo itemStyle_;
  QPushButton* titleFont_ = nullptr;
  QPushButton* itemFont_ = nullptr;
  ColorButton* titleColour_ = nullptr;
  ColorButton* itemColour_ = nullptr;
};
