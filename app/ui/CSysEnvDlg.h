// CSysEnvDlg: the environment dialog (template 551, "環境設定"), which edits the twenty
// environment options: the check-box options, the width of the edit-layer box, the finest
// display scale and the colours and styles of the vertex and end-point marks.
//
// The dialog works on a copy of the record it is given; Result() gives the copy with the
// controls' values once OK was accepted, and the caller stores it. Cancel leaves the
// caller's record as it was. OK is refused, with its message, while the width or the scale
// lies outside what the program can use (CheckSysEnvInput).
#pragma once

#include <QDialog>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/SysEnvSettings.h"

class ColorButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The two typed values of the dialog, checked: the message that refuses them, or empty
// when both are usable, with width and denominator then set. The width is a decimal
// integer of 100 to 800; the scale is read with thousands commas and rounded half away
// from zero, and must lie from 1 to 99,999.
std::string CheckSysEnvInput(std::string_view widthText, std::string_view scaleText, int& width,
                             int& denominator);

class CSysEnvDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 551;
  static constexpr int kTitleFullpath = 1021;
  static constexpr int kSetCurLayer = 1022;
  static constexpr int kAskSaveLayer = 1023;
  static constexpr int kDeselectAllData = 1024;
  static constexpr int kSetSelectLayer = 1025;
  static constexpr int kCtrlRectSelect = 1026;
  static constexpr int kMoveDialog = 1027;
  static constexpr int kMouseWheel = 1028;
  static constexpr int kGetSysEnvMode = 1029;
  static constexpr int kProjMerca = 1030;
  static constexpr int kRegRelation = 1031;
  static constexpr int kNotDeselect = 1032;
  static constexpr int kContinuousExec = 1033;
  static constexpr int kMfcColorDialog = 1034;
  static constexpr int kLayerBarWidth = 1121;
  static constexpr int kMaxDenomi = 1231;
  static constexpr int kBendColor = 1071;
  static constexpr int kTnodeColor = 1072;
  static constexpr int kBendStyle = 1281;
  static constexpr int kTnodeStyle = 1282;

  static constexpr int kMinBarWidth = 100;
  static constexpr int kMaxBarWidth = 800;
  static constexpr int kMinDenominator = 1;
  static constexpr int kMaxDenominator = 99999;

  explicit CSysEnvDlg(const SysEnvSettings& settings, QWidget* parent = nullptr);

  // The record with the controls' values as OK took them.
  const SysEnvSettings& Result() const { return settings_; }

 public slots:
  // Checks the typed values (a refused value keeps the dialog open after its message) and
  // takes every control's value into the record.
  void accept() override;

 private:
  // Check box 1032: the continuous execution follows it and is offered only while it is on.
  void OnNotDeselectClicked();

  SysEnvSettings settings_;
  std::vector<std::pair<QCheckBox*, int SysEnvSettings::*>> checks_;
  QCheckBox* notDeselect_ = nullptr;
  QCheckBox* continuousExec_ = nullptr;
  QLineEdit* width_ = nullptr;
  QComboBox* scale_ = nullptr;
  ColorButton* bendColour_ = nullptr;
  ColorButton* nodeColour_ = nullptr;
  QComboBox* bendStyle_ = nullptr;
  QComboBox* nodeStyle_ = nullptr;
};
