// The result boxes of the free measuring tools: CCalcDistDlg (template 462, "距離") shows
// the measured length, CCalcAreaDlg (template 461, "面積") the area and, under the label
// "周長", the perimeter. Both are modal, open with their top-left corner a little left of
// and above the mouse cursor, and show their texts centred in the 16-pixel "ＭＳ ゴシック"
// font of the measuring results.
//
// Controls: the result 1171, the perimeter 1172 (area box), OK 1.
#pragma once

#include <QDialog>

#include <string>

class QLabel;

class CCalcDistDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 462;
  static constexpr int kResultStatic = 1171;
  // Where the box opens: its top-left corner this far left of and above the cursor.
  static constexpr int kCursorOffsetLeft = 100;
  static constexpr int kCursorOffsetUp = 10;

  explicit CCalcDistDlg(const std::string& distance, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};

class CCalcAreaDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 461;
  static constexpr int kAreaStatic = 1171;
  static constexpr int kPerimeterStatic = 1172;
  static constexpr int kCursorOffsetLeft = 108;
  static constexpr int kCursorOffsetUp = 10;

  CCalcAreaDlg(const std::string& area, const std::string& perimeter, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};
