// The GPS navigation dialog: the receiver's port and what navigation makes of the track
// (map centred on the position, track shown, point and line layers, GPX file, NMEA log).
// It edits the settings it is given only on OK, after the names each output needs are
// there.
#pragma once

#include <QDialog>

#include <array>

#include "fielddata/GpsNmea.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CGpsNmeaDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 488;
  static constexpr int kPortList = 1231;
  static constexpr int kCentreCheck = 1021;
  static constexpr int kTrackCheck = 1022;
  static constexpr int kPointCheck = 1023;
  static constexpr int kLineCheck = 1024;
  static constexpr int kGpxCheck = 1025;
  static constexpr int kLogCheck = 1026;
  static constexpr int kPointName = 1121;
  static constexpr int kLineName = 1122;
  static constexpr int kGpxName = 1123;
  static constexpr int kLogName = 1124;
  static constexpr int kGpxBrowse = 1071;
  static constexpr int kLogBrowse = 1072;
  static constexpr int kDeviceList = 1073;
  static constexpr int kPortCount = 30;

  CGpsNmeaDlg(GpsSettings& settings, QWidget* parent = nullptr);

  // The checks of OK: true when the settings were stored.
  bool Apply();

 private:
  void UpdateEnabling();
  void OnBrowseGpx();
  void OnBrowseLog();
  void OnDevices();

  GpsSettings& settings_;
  QComboBox* port_ = nullptr;
  std::array<QCheckBox*, 6> checks_{};
  std::array<QLineEdit*, 4> names_{};
  QPushButton* gpxBrowse_ = nullptr;
  QPushButton* logBrowse_ = nullptr;
};
