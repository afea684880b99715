// The print range dialogs:
//   CPrintAreaDlg      "印刷範囲の設定" (template 555): shows, clears, saves and reads the
//                      print range, takes its corners typed, and starts a new range or the
//                      move tool; it has no OK or Cancel button;
//   CPrintAreaNewDlg   "印刷範囲の新規作成" (template 556): a new range drawn on the map or
//                      made from the paper;
//   CPrintAreaNewDlg2  "用紙サイズと縮尺を指定して作成" (template 557): the scale and margins
//                      of a range that fills one printed page.
// They work on the view's PrintSetting (range in display coordinates, shown flag); the view
// hears of each change through rangeChanged and redraws.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "common/FPoint.h"
#include "furniture/PrintSetting.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CPrintAreaDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 555;
  static constexpr int kShownBox = 1021;
  static constexpr int kNewButton = 1071;
  static constexpr int kMoveButton = 1072;
  static constexpr int kClearButton = 1073;
  static constexpr int kUpperLeftText = 1121;
  static constexpr int kUpperLeftButton = 1074;
  static constexpr int kLowerRightText = 1122;
  static constexpr int kLowerRightButton = 1075;
  static constexpr int kReadButton = 1076;
  static constexpr int kSaveButton = 1077;
  static constexpr const char* kFileFilter = "印刷範囲ファイル (*.txt)|*.txt||";

  // setting: the view's print settings; newRangeMethod: the view's last choice for a new
  // range (0 on the map, 1 from the paper).
  CPrintAreaDlg(PrintSetting& setting, int& newRangeMethod, QWidget* parent = nullptr);

  // The range or its shown flag changed: the view redraws.
  std::function<void()> rangeChanged;
  // The rectangle tool for a new range drawn on the map (view mode 45).
  std::function<void()> startRectTool;
  // The move tool of the print range.
  std::function<void()> startMoveTool;
  // The paper-size dialog; true when it ended with OK (the range is then set).
  std::function<bool()> newFromPaper;
  // The coordinate entry of a corner: title, the corner now (longitude, latitude), the
  // input option (read and remembered). None on Cancel. The default runs CCoordDlg.
  std::function<std::optional<FPOINT>(const std::string& title, const FPOINT& corner, int& option)>
      askCorner;

  void OnShownBox();
  void OnClear();
  void OnMove();
  void OnNew();
  void OnUpperLeft();
  void OnLowerRight();
  void OnSave();
  void OnRead();
  // Bit 0 the upper-left corner is known, bit 1 the lower-right one.
  int KnownCorners() const { return known_; }

 private:
  bool RangeExists() const;
  FRECT LonLatRange() const;
  void SetLonLatRange(const FRECT& r);
  void ShowCornerTexts();
  void UpdateButtons();
  void Changed();
  void OnCorner(bool upperLeft);

  PrintSetting& setting_;
  int& newRangeMethod_;
  int known_ = 0;
  int inputOption_ = 0;
  QCheckBox* shown_ = nullptr;
  QPushButton* move_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* save_ = nullptr;
  QLineEdit* upperLeft_ = nullptr;
  QLineEdit* lowerRight_ = nullptr;
};

class CPrintAreaNewDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 556;
  static constexpr int kOnMap = 1301;
  static constexpr int kFromPaper = 1302;

  CPrintAreaNewDlg(int method, QWidget* parent = nullptr);
  int Method() const;

 private:
  QButtonGroup* choice_ = nullptr;
};

class CPrintAreaNewDlg2 : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 557;
  static constexpr int kPaperButton = 1071;
  static constexpr int kScaleCombo = 1231;
  static constexpr int kFirstMargin = 1121;  // 1121-1124: top, bottom, left, right

  // scale and margins: the view's last values for a range from the paper, written on OK.
  CPrintAreaNewDlg2(const PrinterDevice& printer, int& scale, Margins& margins,
                    QWidget* parent = nullptr);

  // Printer setup (the main window's command), then the margins raised again.
  std::function<void()> printerSetup;
  // Makes the range from the stored scale and margins.
  std::function<void()> apply;

  bool Validate();
  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RaiseMargins();
  void ShowValues();

  const PrinterDevice& printer_;
  int& scale_;
  Margins& margins_;
  int workingScale_;
  Margins workingMargins_;
  bool validating_ = false;
  QComboBox* scaleCombo_ = nullptr;
  std::array<QLineEdit*, 4> marginEdits_{};
};
