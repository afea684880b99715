// The dialog that asks for the plane rectangular coordinate zone of data whose files do not
// state one (template 507, "平面直角座標系"). A prefecture list narrows the zones that can be
// picked; when several files are processed in a row, a check box lets the user keep the
// answer for the remaining files.
//
// The choice itself lives in PlaneZoneChoice; the dialog moves values between it and its
// controls, whose objectNames are their numbers: the zone buttons "1301" to "1319", the
// prefecture list "1231", the check box "1021", OK "1" and Cancel "2".
//
// Use: construct, exec(); on QDialog::Accepted read zoneIndex() (0 to 18, zone - 1) and,
// when looping over files, sameZoneForFollowing().
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "common/PlaneZoneChoice.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

class CZahyokeiDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 507;
  static constexpr int kFirstZoneButton = 1301;
  static constexpr int kPrefectureList = 1231;
  static constexpr int kSameZoneCheck = 1021;

  // fileName (may be empty) becomes the window title; moreFilesFollow shows the check box.
  CZahyokeiDlg(const std::string& fileName, bool moreFilesFollow, QWidget* parent = nullptr);

  int zoneIndex() const { return choice_.zoneIndex(); }
  int sameZoneForFollowing() const { return choice_.sameZoneForFollowing(); }
  const PlaneZoneChoice& choice() const { return choice_; }

 public slots:
  // OK: reads the controls; without a chosen zone warns and stays open.
  void accept() override;

 private:
  void OnSelectPrefecture(int index);
  // Controls from the choice: the zone buttons and the check box.
  void ShowChoice();
  // The choice from the controls.
  void ReadControls();
  void ShowEnabledZones();

  PlaneZoneChoice choice_;
  std::array<QRadioButton*, kPlaneZoneCount> zoneButtons_{};
  QButtonGroup* zoneGroup_ = nullptr;
  QComboBox* prefectures_ = nullptr;
  QCheckBox* sameZone_ = nullptr;
};
