// The class-range classification dialogs: CRankClassDlg (template 453) for point and line
// layers and CRankClassPolDlg (template 454) for polygon layers. The user picks one numeric
// key field ("項目", 1091; its name in 1142), the number of classes (1231, 1-20) and the
// decimals (1232, 0-10); the boundaries (edits 1121-1141, largest first) are computed as
// equal intervals between the field's smallest value rounded down and its largest rounded up,
// and can be edited. Each class has a colour button (1071-1090); "グラデーション" (1093)
// ramps from the first to the last colour, "初期設定の色" (1094) restores the default ends.
// Title 1144, unit 1143, "マッチしないデータも表示" 1021, the style of every class (points:
// mark button 1092; lines: line styles 1281; polygons: brushes 1281, borders 1282 and the
// border colour 1092) and the opacity slider 1005. "色分け設定の読込" 1095 and
// "色分け設定の保存" 1096 load and save settings files, "プレビュー" 1097 applies without
// closing, "凡例のフォント設定" 1098 edits the legend text styles.
#pragma once

#include <array>

#include "thematic/ui/RankDlgBase.h"

class QComboBox;
class QLineEdit;

class CRankClassDlg : public RankDlgBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 453;
  static constexpr int kFieldButton = 1091;
  static constexpr int kFieldName = 1142;
  static constexpr int kTitle = 1144;
  static constexpr int kUnit = 1143;
  static constexpr int kCountList = 1231;
  static constexpr int kDecimalsList = 1232;
  static constexpr int kFirstColour = 1071;
  static constexpr int kFirstBound = 1121;
  static constexpr int kStyleButton = 1092;
  static constexpr int kGradient = 1093;
  static constexpr int kDefaultColours = 1094;
  static constexpr int kLoad = 1095;
  static constexpr int kSave = 1096;
  static constexpr int kPreview = 1097;
  static constexpr int kLegendFonts = 1098;
  // The unit and the title as the dialog reads them: CP932 bytes.
  static constexpr std::size_t kUnitBytes = 15;
  static constexpr std::size_t kTitleBytes = 62;

  CRankClassDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
                QWidget* parent = nullptr);

  // "項目": the table choice when the layer has joined rows, the field picker, then the
  // equal intervals of the field.
  void OnChooseField();
  void ComputeEqualIntervals();
  void ApplyGradient();
  void OnDefaultColours();
  void OnCountChanged();
  void OnLoad();

  bool ReadSettings(RankSetting& record) override;

  // The working key: data source, field (-1 none) and class count.
  int Source() const { return src_; }
  int Field() const { return item_; }
  int Count() const { return count_; }

 protected:
  CRankClassDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
                bool polygonDialog, QWidget* parent);
  void ApplySettings(const RankSetting& record) override;
  void ShowOpacity(int opacity) override;
  bool SliderMayApply() const override;

 private:
  void Build();
  // The first count colour buttons and count + 1 edits shown, the others hidden.
  void ShowClassControls();
  // Boundaries written into the edits with decimals digits.
  void ShowBounds(const RankSetting& record, int decimals);
  int DecimalsInList() const;

  int src_ = 0;
  int item_ = -1;
  int count_ = RankSetting::kDefaultCount;
  QLineEdit* fieldName_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* unit_ = nullptr;
  QComboBox* countList_ = nullptr;
  QComboBox* decimalsList_ = nullptr;
  std::array<ColorButton*, kMaxRangeClasses> colours_{};
  std::array<QLineEdit*, kMaxRangeClasses + 1> bounds_{};
};

class CRankClassPolDlg : public CRankClassDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 454;

  CRankClassPolDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
                   QWidget* parent = nullptr);
};
