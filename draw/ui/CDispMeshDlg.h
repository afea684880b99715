// The settings dialog of the regional mesh overlay (template 773): per grid (first order,
// 1:50,000, second order, third order) the grid, its codes, the transparent label
// background, colour and line style; the second-order sheet names; the last two digits of
// third-order codes; and the geodetic system of the cells. Every change applies at once
// through MeshDraw::SetSetting; when that reports a change the owner's changed callback runs
// (the view repaints). Cancel puts back the settings the dialog opened with.
//
// Controls: first order 1021 grid, 1022 codes, 1023 clear, 1071 colour, 1281 style;
// 1:50,000 1024, 1025, 1026, 1072, 1282; second order 1027, 1028, 1029 names, 1030 clear,
// 1073, 1283; third order 1031, 1032, 1033 last two digits, 1034 clear, 1074, 1284; radio
// buttons 1301 world and 1302 Japanese geodetic system.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "draw/MeshDraw.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class ColorButton;

class CDispMeshDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 773;
  static constexpr int kFirstCheck = 1021;  // 1021-1034
  static constexpr int kCheckCount = 14;

  CDispMeshDlg(QWidget* parent, MeshDraw* drawer, std::function<void()> changed);

  // Reads the controls and applies them (what every control change does).
  void Apply();

 public slots:
  void reject() override;

 private:
  QCheckBox* Check(int id) const { return checks_[static_cast<std::size_t>(id - kFirstCheck)]; }
  void EnableControls();

  MeshDraw* drawer_;
  std::function<void()> changed_;
  MeshDispSetting saved_;
  std::array<QCheckBox*, kCheckCount> checks_{};
  std::array<ColorButton*, 4> colours_{};
  std::array<QComboBox*, 4> styles_{};
  QRadioButton* world_ = nullptr;
  QRadioButton* japanese_ = nullptr;
};
