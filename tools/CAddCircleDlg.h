// CAddCircleDlg (template 466, "追加（等距離円）"): the centre, the radius (on the map or by
// number, in metres or kilometres) and the vertex count of the next equidistance circle.
// It edits the circle tool's request: OK writes the radius text, radius mode, unit and
// count back; the centre changes at once through the button "変更" (the coordinate
// dialog), also when the dialog is cancelled afterwards.
//
// Controls: centre 1122 (display only), "変更" 1071, radius mode 1301 (on the map) / 1302
// (by number), radius 1121, unit 1303 (ｍ) / 1304 (km), count 1123, OK 1, Cancel 2. The
// radius and unit controls are enabled only for the radius by number. OK refuses a radius
// by number outside 1 m to 9,000 km and a count outside 20 to 4000 with a message and the
// focus on the offending control, and stays open.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "tools/CircleRequest.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;

class CAddCircleDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 466;
  static constexpr int kRadiusEdit = 1121;
  static constexpr int kCentreEdit = 1122;
  static constexpr int kCountEdit = 1123;
  static constexpr int kChangeCentre = 1071;
  static constexpr int kOnMapButton = 1301;
  static constexpr int kByNumberButton = 1302;
  static constexpr int kMetresButton = 1303;
  static constexpr int kKilometresButton = 1304;
  static constexpr double kMinRadius = 1.0;          // metres
  static constexpr double kMaxRadius = 9000000.0;    // metres
  static constexpr long long kMinCount = 20;
  static constexpr long long kMaxCount = 4000;
  static constexpr const char* kRadiusMessage =
      "半径は、1m 以上 9,000km 以下の数を入力して下さい。";
  static constexpr const char* kCountMessage =
      "補間点数は 20以上 4000 以下の数を入力して下さい。";

  // request is edited in place; coordinateFormat is the coordinate dialog's decimal-entry
  // choice, handed to it and taken back. centreChanged runs after the centre was changed
  // (the owner repaints the centre mark); none does nothing.
  CAddCircleDlg(CircleRequest& request, int& coordinateFormat,
                std::function<void()> centreChanged = {}, QWidget* parent = nullptr);

  // The control whose text is refused (kRadiusEdit, then kCountEdit), 0 when the values
  // make a circle. The radius text is read only in radius mode 1.
  static int CheckValues(int radiusMode, const std::string& radiusText, int unit,
                         const std::string& countText);

 public:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void EnableRadius();
  void ChangeCentre();
  void ShowCentre();

  CircleRequest& request_;
  int& coordinateFormat_;
  std::function<void()> centreChanged_;
  QLineEdit* centreEdit_ = nullptr;
  QLineEdit* radiusEdit_ = nullptr;
  QLineEdit* countEdit_ = nullptr;
  QButtonGroup* modeGroup_ = nullptr;
  QButtonGroup* unitGroup_ = nullptr;
  QRadioButton* metres_ = nullptr;
  QRadioButton* kilometres_ = nullptr;
};
