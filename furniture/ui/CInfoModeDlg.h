// CInfoModeDlg: the display settings of information, measurement and terrain profile
// windows (template 435, "情報ウィンドウ等の表示設定"): for each kind the leader line's
// switch, colour and line style, and the formats and size new windows open with.
//
// The dialog works on a copy of the document's display settings: the constructor sets the
// controls from it, Result() gives the copy with the controls' values, which the caller
// hands to the document on OK. Cancel leaves the caller's record as it was.
#pragma once

#include <QDialog>

#include <array>

#include "furniture/DocDisplaySetting.h"

class ColorButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;

class CInfoModeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 435;
  // Per window kind (information, measurement, profile): check box, colour, line style.
  static constexpr std::array<int, 3> kLeaderChecks = {1021, 1022, 1023};
  static constexpr std::array<int, 3> kLeaderColours = {1071, 1072, 1073};
  static constexpr std::array<int, 3> kLeaderStyles = {1281, 1282, 1283};
  static constexpr int kFirstInfoFormat = 1301;   // 1301-1305: formats 1 to 5
  static constexpr int kFirstInfoSize = 1306;     // 1306-1309: large to very small
  static constexpr int kFirstAreaFormat = 1310;   // 1310-1312
  static constexpr int kFirstProfileFormat = 1313;  // 1313-1314
  // The dialog opens this far left of and below the mouse cursor.
  static constexpr int kCursorOffsetX = -80;
  static constexpr int kCursorOffsetY = 16;
  // The style stored when a line-style list has no selection.
  static constexpr int kStyleWithoutSelection = 1;

  explicit CInfoModeDlg(const DocDisplaySetting& setting, QWidget* parent = nullptr);

  // The record with the controls' values.
  DocDisplaySetting Result() const;

 private:
  DocDisplaySetting setting_;
  std::array<QCheckBox*, 3> checks_{};
  std::array<ColorButton*, 3> colours_{};
  std::array<QComboBox*, 3> styles_{};
  QButtonGroup* infoFormat_ = nullptr;
  QButtonGroup* infoSize_ = nullptr;
  QButtonGroup* areaFormat_ = nullptr;
  QButtonGroup* profileFormat_ = nullptr;
};
