// The KML and KMZ export options (dialog 322, "Google Earth KML") over the document's
// KmlExportOptions: the label item, the label colour and scale and the symbol scale (point
// layers only), the largest balloon image, the description items shown and bold, and the
// link to the outside web map. OK stores into the options; Cancel leaves them unchanged.
//
// Scales are kept between 0 and 4 while typed; bold is never set without shown. Escape does
// not close the dialog, and Enter closes it only on the OK or Cancel button.
#pragma once

#include <QDialog>

#include <array>

#include "layers/kml/KmlWriter.h"

class ColorButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CExportKmlDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 322;
  static constexpr int kLabelCombo = 1231;
  static constexpr int kImageSizeCombo = 1232;
  static constexpr int kLabelColour = 1071;
  static constexpr int kLabelScale = 1121;
  static constexpr int kSymbolScale = 1122;
  static constexpr int kFirstShown = 1021;  // 1021-1027
  static constexpr int kFirstBold = 1028;   // 1028-1034
  static constexpr int kWebMapLink = 1035;
  static constexpr int kItemCount = 7;
  static constexpr double kMaxScale = 4.0;

  CExportKmlDlg(KmlExportOptions& options, bool pointLayer, QWidget* parent = nullptr);

  // The handlers, as the controls run them.
  void OnScaleEdited(QLineEdit* edit);
  void OnShownClicked(int item);
  void OnBoldClicked(int item);
  void OnOk();

  QComboBox* LabelCombo() const { return label_; }
  QComboBox* ImageSizeCombo() const { return imageSize_; }
  ColorButton* LabelColourButton() const { return colour_; }
  QLineEdit* LabelScaleEdit() const { return labelScale_; }
  QLineEdit* SymbolScaleEdit() const { return symbolScale_; }
  QCheckBox* Shown(int item) const { return shown_[static_cast<std::size_t>(item)]; }
  QCheckBox* Bold(int item) const { return bold_[static_cast<std::size_t>(item)]; }
  QCheckBox* WebMapLink() const { return webMap_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KmlExportOptions& options_;
  bool pointLayer_;
  QComboBox* label_ = nullptr;
  QComboBox* imageSize_ = nullptr;
  ColorButton* colour_ = nullptr;
  QLineEdit* labelScale_ = nullptr;
  QLineEdit* symbolScale_ = nullptr;
  std::array<QCheckBox*, kItemCount> shown_{};
  std::array<QCheckBox*, kItemCount> bold_{};
  QCheckBox* webMap_ = nullptr;
};
