// The coordinate entry dialog (template 513): one longitude and latitude, typed as degrees,
// minutes and seconds with hemisphere choices or, with the box 1021 "度単位で入力する", as
// decimal degrees. Both forms always show the same point: a click on the decimal box or a
// hemisphere button, and leaving any of the eight boxes, reads the point from the form in
// use and shows it in both again. The degree and minute boxes take integers only; a box
// holding anything else is refused with the standard message and keeps the dialog open.
//
// Controls: latitude 北緯 1301 / 南緯 1302, degrees 1121, minutes 1122, seconds 1123,
// decimal 1127; longitude 東経 1303 / 西経（日本の左側）1304 / 西経（日本の右側）1305,
// degrees 1124, minutes 1125, seconds 1126, decimal 1128; check boxes 1021 (decimal entry)
// and 1022 (marker, hidden when the marker value is above 1); OK 1 and Cancel 2.
//
// Use: construct, exec(); on QDialog::Accepted read GetPoint(), GetDecimal() and GetMarker().
// Cancel leaves what the caller keeps unchanged.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "common/CoordEntry.h"
#include "common/FPoint.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CCoordDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 513;
  static constexpr int kDecimalCheck = 1021;
  static constexpr int kMarkerCheck = 1022;
  static constexpr int kNorthButton = 1301;  // 1301-1302
  static constexpr int kEastButton = 1303;   // 1303-1305
  static constexpr int kLatDegrees = 1121;
  static constexpr int kLatMinutes = 1122;
  static constexpr int kLatSeconds = 1123;
  static constexpr int kLonDegrees = 1124;
  static constexpr int kLonMinutes = 1125;
  static constexpr int kLonSeconds = 1126;
  static constexpr int kLatDecimal = 1127;
  static constexpr int kLonDecimal = 1128;

  // point: x longitude, y latitude in degrees; decimal 1 for decimal-degree entry; marker
  // the marker box's value (above 1: the box is hidden and the value kept).
  CCoordDlg(const std::string& title, const FPOINT& point, int decimal, int marker,
            QWidget* parent = nullptr);

  const FPOINT& GetPoint() const { return point_; }
  int GetDecimal() const { return fields_.decimal; }
  int GetMarker() const { return marker_; }
  const CoordEntryFields& Fields() const { return fields_; }

  // The point into both forms; false (and the refusal shown) when a box cannot be read.
  bool ShowPoint();
  // The point from the form in use; false (and the refusal shown) when a box cannot be read.
  bool ReadPoint();

 public slots:
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The boxes into the fields; false after showing the refusal of the first bad box.
  bool ReadControls();
  void WriteControls();
  void EnableBoxes();
  // Read, then show: the reaction to every change.
  void Normalise();
  QLineEdit* Box(int id) const;

  FPOINT point_;
  int marker_;
  CoordEntryFields fields_;
  bool busy_ = false;
  QCheckBox* decimal_ = nullptr;
  QCheckBox* marker_box_ = nullptr;
  QButtonGroup* northSouth_ = nullptr;
  QButtonGroup* eastWest_ = nullptr;
  std::array<QLineEdit*, 8> boxes_{};
};
