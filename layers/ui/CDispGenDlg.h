// The display settings of one user layer (template 751): shape and label shown, where the
// label values come from (the joined table or the attribute record) and which item or
// column they show, the label text style, and the scale ranges of shapes and labels.
// There is no OK button: every change of a control is stored in the layer's DrawSetting at
// once and the layer repainted, so the map previews it; closing keeps what was set.
//
// Controls: checks 1021 "形状", 1022 "属性" (shown), 1023 "形状", 1024 "属性" (scale
// control); radios 1301 (joined table; "DBFデータ" for a layer backed by a dBase table)
// and 1302 "属性情報"; the item drop-down 1231; the denominators 1232, 1233 (shapes,
// minimum and maximum) and 1234, 1235 (labels); buttons 1071 "文字設定" and 1072
// "複数項目の表示".
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "layers/DrawSetting.h"
#include "layers/ui/DispDialogHooks.h"

class Gen;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace disp_gen {

// The display flag word of a geometry kind (points, lines, polygons, texts); none for
// another kind.
std::int32_t* KindFlags(DrawSetting& settings, int kind);
// The bits of the word that say the shape is shown: both parts of a polygon, bit 0 else.
std::int32_t ShapeMask(int kind);
// Shape bits set or cleared, label bit set or the word masked to its shape bits.
void SetShapeShown(std::int32_t& word, int kind, bool on);
void SetLabelShown(std::int32_t& word, bool on);
// The attribute items a label can show, in the order of their codes 0-9.
inline constexpr int kAttributeItemCount = 10;
extern const char* const kAttributeItems[kAttributeItemCount];

}  // namespace disp_gen

class CDispGenDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 751;
  // Drop-downs of the denominators, in the order of their controls.
  enum Denominator { kShapeMin, kShapeMax, kLabelMin, kLabelMax };

  CDispGenDlg(QWidget* parent, Gen& layer, DispDialogHooks hooks);

  // What a click on a check box or a choice in the item drop-down does: the controls are
  // read into a copy of the layer's settings, which is stored.
  void Apply();
  // What a click on a source radio does: the item drop-down is filled for that source and
  // the settings are stored.
  void FillItems();
  // What leaving a denominator drop-down, or choosing one of its entries, does.
  void StoreDenominator(Denominator which);
  // Buttons 1071 and 1072.
  void OnTextStyle();
  void OnLabelExpression();
  // The names of the table context: the dBase fields, or the joined CSV header.
  std::vector<std::string> TableNames() const;

 private:
  void Store(const DrawSetting& settings);
  int Kind() const;
  bool FromAttributes() const;

  Gen& layer_;
  DispDialogHooks hooks_;
  QCheckBox* shape_ = nullptr;
  QCheckBox* label_ = nullptr;
  QCheckBox* shapeRange_ = nullptr;
  QCheckBox* labelRange_ = nullptr;
  QRadioButton* fromTable_ = nullptr;
  QRadioButton* fromAttributes_ = nullptr;
  QComboBox* items_ = nullptr;
  QComboBox* denominators_[4] = {};
  QPushButton* textStyle_ = nullptr;
  QPushButton* expression_ = nullptr;
};
