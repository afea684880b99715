// The display-format dialog (template 511, "座標形式"): which of nine forms longitude and
// latitude take in a text table, chosen by the radio buttons 1301-1303 (decimal degrees,
// minutes, seconds) and 1311-1316 (the degree-minute-second forms, with their examples for
// latitude 1171-1176 and longitude 1181-1186 in a fixed-pitch font). The value is the
// position of the chosen button, 0 to 8; Cancel leaves the caller's value alone.
#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;

// The forms: button number, label, and the latitude and longitude examples of the
// degree-minute-second forms (empty for the first three).
struct CoordFormChoice {
  int button;
  const char* label;
  const char* latitudeExample;
  const char* longitudeExample;
};
inline constexpr int kCoordFormCount = 9;
extern const std::array<CoordFormChoice, kCoordFormCount> kCoordForms;

class CCoordFormDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 511;
  static constexpr int kFirstLatitudeExample = 1171;
  static constexpr int kFirstLongitudeExample = 1181;
  static constexpr int kExampleFontPixels = 12;

  explicit CCoordFormDlg(int form, QWidget* parent = nullptr);

  int GetForm() const { return form_; }

 public slots:
  void accept() override;

 private:
  int form_;
  QButtonGroup* forms_ = nullptr;
};
