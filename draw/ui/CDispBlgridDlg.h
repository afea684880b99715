// The settings dialog of the graticule (template 771): lines and labels on or off, colour,
// line style, automatic or fixed interval, and the two corners of the limits entered in the
// coordinate entry dialog. Every change applies at once through BlDraw::SetSetting; when
// that reports a change the owner's changed callback runs (the view repaints). Cancel puts
// back the settings the dialog opened with.
//
// Controls: 1021 "経緯線", 1022 "経緯線数値" (enabled while 1021 is checked), colour 1073,
// style list 1281, radio buttons 1301 "自動" and 1302 "固定", interval list 1231 (enabled
// while 1302 is chosen), corner buttons 1071 "右上" and 1072 "左下" with their texts 1121
// and 1122.
#pragma once

#include <QDialog>

#include <functional>

#include "draw/BlDraw.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class ColorButton;

class CDispBlgridDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 771;

  CDispBlgridDlg(QWidget* parent, BlDraw* drawer, std::function<void()> changed);

  // Reads the controls and applies them (what every control change does).
  void Apply();
  // Sets a corner (north-east when northEast, else south-west) as the entry dialog would,
  // latitude limited to the display's range, and applies.
  void SetCorner(bool northEast, const FPOINT& point);

 public slots:
  void reject() override;

 private:
  void OnCorner(bool northEast);
  void ShowCorners();
  void EnableControls();

  BlDraw* drawer_;
  std::function<void()> changed_;
  BlGridSetting saved_;
  double west_;
  double south_;
  double east_;
  double north_;
  // The entry dialog's decimal choice, remembered from one corner entry to the next.
  int decimalEntry_ = 0;
  QCheckBox* show_ = nullptr;
  QCheckBox* labels_ = nullptr;
  ColorButton* colour_ = nullptr;
  QComboBox* style_ = nullptr;
  QRadioButton* automatic_ = nullptr;
  QRadioButton* fixed_ = nullptr;
  QComboBox* interval_ = nullptr;
  QLineEdit* northEastText_ = nullptr;
  QLineEdit* southWestText_ = nullptr;
};
