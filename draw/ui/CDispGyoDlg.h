// The settings dialog of the coastline and prefecture map (template 772): boundaries and
// names on or off, the three colours and the two line styles. Every change applies at once
// through GyoDraw::SetSetting; when that reports a change the owner's changed callback runs
// (the map is part of the composed map image, so the owner recomposes and repaints).
// Cancel puts back the settings the dialog opened with.
//
// Controls: 1021 "都道府県界", 1022 "都道府県界名", colours 1071 (boundaries), 1072
// (coastlines), 1073 (names), style lists 1281 (boundaries) and 1282 (coastlines).
#pragma once

#include <QDialog>

#include <functional>

#include "draw/GyoDraw.h"

class QCheckBox;
class QComboBox;
class ColorButton;

class CDispGyoDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 772;

  CDispGyoDlg(QWidget* parent, GyoDraw* drawer, std::function<void()> changed);

  // Reads the controls and applies them (what every control change does).
  void Apply();

 public slots:
  void reject() override;

 private:
  GyoDraw* drawer_;
  std::function<void()> changed_;
  GyoDispSetting saved_;
  QCheckBox* show_ = nullptr;
  QCheckBox* names_ = nullptr;
  ColorButton* colours_[3] = {};
  QComboBox* styles_[2] = {};
};
