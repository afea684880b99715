// The relief dialogs of the elevation backgrounds: CDispDemDlg (template 741,
// "段彩・陰影の設定") edits the ReliefSetting of a background, CDispDemDlg4 (template 742,
// "段彩の設定") the IntervalReliefSetting of the 0.5 m laser background, CDispDemSelDlg
// (template 743, "段彩表示の選択") chooses between the two for that background.
//
// Both editors show their changes on the map at once (preview) through the elevation
// manager and put back the setting of the opening on Cancel. They edit at most 20 classes:
// a setting with more (a settings file may give up to 23) is shown with its first 20, and
// applying it keeps those. Boundaries that do not strictly decrease keep the dialog open
// with "分類区分の値の大小が不正です。", also on OK.
#pragma once

#include <QDialog>

#include <array>

#include "common/FontInfo.h"
#include "raster/ReliefSetting.h"

class ColorButton;
class ElevationManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// What both editors share: the class rows (gradient anchor, colour, boundary), water colour,
// transparency, multiply and sheet frames, the gradient, the legend text styles, preview,
// OK and Cancel.
class ReliefDialogBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kShownClasses = 20;
  static constexpr int kCountCombo = 1231;
  static constexpr int kFirstColour = 1071;
  static constexpr int kFirstAnchor = 1021;
  static constexpr int kFirstValue = 1121;
  static constexpr int kWaterColour = 1091;
  static constexpr int kWaterLabel = 1171;
  static constexpr int kGradient = 1092;
  static constexpr int kTransparency = 1005;
  static constexpr int kMultiply = 1041;
  static constexpr int kFrames = 1043;
  static constexpr int kPreview = 1094;
  static constexpr int kLoad = 1095;
  static constexpr int kSave = 1096;
  static constexpr int kFonts = 1097;
  static constexpr int kTransparencyMax = 235;

  int ShownClassCount() const { return count_; }
  int PreviewCount() const { return previews_; }
  const FontInfo& TitleFont() const { return titleFont_; }
  const FontInfo& ItemFont() const { return itemFont_; }

  // "グラデーション": the checked anchors' colours ramped in between.
  void OnGradient();
  // The transparency slider moved: every colour button shows the new opacity.
  void OnTransparencyMoved();
  // "凡例のフォント設定".
  void OnFonts();
  // "プレビュー": collect and apply; false (with the message) for invalid boundaries.
  bool OnPreview();

  void accept() override;
  void reject() override;

 protected:
  ReliefDialogBase(QWidget* parent, ElevationManager& doc, int dataKind, int templateId);

  // Builds the controls the subclass adds above the class rows into the dialog.
  void BuildCommon(QWidget* top);
  // Rows 0 .. count-1 shown with their anchors cleared, the first and last checked; edits
  // 0 .. count shown.
  void ShowRows(int count);
  // The colour and opacity of the last class of the old count go to the classes a grown
  // count adds.
  void GrowColours(int oldCount, int newCount);
  int Alpha() const;
  void SetAlpha(int alpha);
  bool BoundariesDescend(const std::array<std::int32_t, kReliefCapacity>& values, int count) const;
  QString Text(int k) const;
  void SetText(int k, const QString& text);
  void ShowColours(const std::array<std::uint32_t, kReliefCapacity>& colours, std::uint32_t water, int count,
                   int alpha);
  void CollectColours(std::array<std::uint32_t, kReliefCapacity>& colours, std::uint32_t& water) const;
  // The count chosen in a class-count combo ("1" .. "20").
  static int ComboCount(const QComboBox* combo);

  // Collects and applies; false with the message for invalid boundaries.
  virtual bool Apply() = 0;
  // Puts back the setting of the opening.
  virtual void Restore() = 0;

  ElevationManager& doc_;
  int dataKind_;
  int method_ = 0;
  int previews_ = 0;
  int count_ = 0;
  FontInfo titleFont_;
  FontInfo itemFont_;
  std::array<QCheckBox*, kShownClasses> anchors_{};
  std::array<ColorButton*, kShownClasses> colours_{};
  std::array<QLineEdit*, kShownClasses + 1> values_{};
  ColorButton* water_ = nullptr;
  QLabel* waterLabel_ = nullptr;
  QSlider* transparency_ = nullptr;
  QCheckBox* multi_ = nullptr;
  QCheckBox* quad_ = nullptr;
  QComboBox* countCombo_ = nullptr;
};

class CDispDemDlg : public ReliefDialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 741;
  static constexpr int kShadeLevel = 1006;
  static constexpr int kHeightFactor = 1007;
  static constexpr int kReset = 1093;

  CDispDemDlg(QWidget* parent, ElevationManager& doc, int dataKind);

  void ShowSetting(const ReliefSetting& s);
  // The dialog as a setting; false with the message for invalid boundaries.
  bool Collect(ReliefSetting& out) const;

  // The class-count combo changed: rows and boundaries from the data, colours kept.
  void OnCountChanged();
  // "初期設定に戻す".
  void OnReset();
  void OnLoad();
  void OnSave();
  // A slider's track ended (transparency, shade level, height factor): applied at once.
  void OnSliderEnd(int id);

 protected:
  bool Apply() override;
  void Restore() override;

 private:
  int valueMode_;
  int sourceKind_;
  ReliefSetting saved_;
  IntervalReliefSetting savedInterval_;
  QSlider* shadeLevel_ = nullptr;
  QSlider* heightFactor_ = nullptr;
};

class CDispDemDlg4 : public ReliefDialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 742;
  static constexpr int kCountCombo4 = 1232;
  static constexpr int kHighest = 1142;

  CDispDemDlg4(QWidget* parent, ElevationManager& doc, int dataKind);

  void ShowSetting(const IntervalReliefSetting& s);
  bool Collect(IntervalReliefSetting& out) const;
  // The highest elevation, the interval or the count changed: boundaries recomputed.
  void OnValuesChanged();
  void OnLoad();
  void OnSave();

 protected:
  bool Apply() override;
  void Restore() override;

 private:
  ReliefSetting saved_;
  IntervalReliefSetting savedInterval_;
  QLineEdit* highest_ = nullptr;
  QComboBox* interval_ = nullptr;
};

class CDispDemSelDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 743;
  static constexpr int kRelief = 101;
  static constexpr int kInterval = 102;

  // method: the relief method in force, whose button takes the focus.
  CDispDemSelDlg(QWidget* parent, int method);
};
