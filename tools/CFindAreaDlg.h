// CFindAreaDlg (template 441, "中心からの距離で検索"): the radius of the next distance
// search, its unit, whether every user layer is searched, and the colours and transparency
// of the search circle. It edits the tool's FindAreaSetting: OK refuses a radius outside
// 10 m to 9,000 km with a message and the focus on the radius, and otherwise writes every
// value back; Cancel changes nothing.
//
// Controls: radius 1121, unit 1301 (ｍ) / 1302 (km), all layers 1021, fill colour 1071,
// boundary colour 1072, transparency slider 1005 (0-235: the fill's opacity is 255 minus
// the position, so it runs from opaque down to 20), OK 1 "検索", Cancel 2.
#pragma once

#include <QDialog>

#include "tools/FindAreaSetting.h"

class ColorButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;

class CFindAreaDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 441;
  static constexpr int kRadiusEdit = 1121;
  static constexpr int kMetresButton = 1301;
  static constexpr int kKilometresButton = 1302;
  static constexpr int kAllLayersCheck = 1021;
  static constexpr int kFillButton = 1071;
  static constexpr int kBoundaryButton = 1072;
  static constexpr int kTransparencySlider = 1005;
  static constexpr int kSliderMax = 235;
  static constexpr int kSliderPage = 20;
  static constexpr int kSliderLine = 5;
  static constexpr const char* kRadiusMessage = "10m 以上 9000km 以下の数を入力して下さい。";

  CFindAreaDlg(FindAreaSetting& setting, QWidget* parent = nullptr);

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FindAreaSetting& setting_;
  QLineEdit* radiusEdit_ = nullptr;
  QButtonGroup* unitGroup_ = nullptr;
  QCheckBox* allLayers_ = nullptr;
  ColorButton* fill_ = nullptr;
  ColorButton* boundary_ = nullptr;
  QSlider* slider_ = nullptr;
};
