// The KML and KMZ export options (dialog 322, "Google Earth KML") over the document's
// KmlExportOptions: the label item, the label colour and scale and the symbol scale (point
// layers only), the largest balloon image, the description items shown and bold, and the
// link to the outside web map. OK stores into the options; Cancel leaves them unchanged.
//
// Scales are kept between 0 and 4 while typed; bold is never set without shown. Escape does
// not close the dialog, and Enter closes it only on the OK or Cancel button.
//
// CExportKmlDlg2 (dialog 323) is the same dialog for a shapefile-backed layer: the name may
// come from a dBase field or an attribute item, and the balloon may show a table of chosen
// dBase fields of the given width.
#pragma once

#include <QDialog>

#include <array>

#include "layers/kml/KmlWriter.h"

class ColorButton;
class Dbase;
class QCheckBox;
class QListWidget;
class QRadioButton;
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

  // Dialog 323 only.
  static constexpr int kDbfSource = 1301;
  static constexpr int kAttributeSource = 1302;
  static constexpr int kDbfList = 1011;
  static constexpr int kAllOn = 1072;
  static constexpr int kAllOff = 1073;
  static constexpr int kTableWidth = 1123;

  CExportKmlDlg(KmlExportOptions& options, bool pointLayer, QWidget* parent = nullptr);

  // The handlers, as the controls run them.
  void OnScaleEdited(QLineEdit* edit);
  void OnShownClicked(int item);
  void OnBoldClicked(int item);
  void OnOk();
  // Dialog 323: a name-source radio clicked (the label list follows it), all fields on or
  // off.
  void OnSourceClicked();
  void SetAllFields(bool on);

  QComboBox* LabelCombo() const { return label_; }
  QComboBox* ImageSizeCombo() const { return imageSize_; }
  ColorButton* LabelColourButton() const { return colour_; }
  QLineEdit* LabelScaleEdit() const { return labelScale_; }
  QLineEdit* SymbolScaleEdit() const { return symbolScale_; }
  QCheckBox* Shown(int item) const { return shown_[static_cast<std::size_t>(item)]; }
  QCheckBox* Bold(int item) const { return bold_[static_cast<std::size_t>(item)]; }
  QCheckBox* WebMapLink() const { return webMap_; }
  QRadioButton* DbfSource() const { return dbfSource_; }
  QRadioButton* AttributeSource() const { return attributeSource_; }
  QListWidget* DbfList() const { return dbfList_; }
  QLineEdit* TableWidthEdit() const { return tableWidth_; }

 protected:
  // table: the layer's dBase table for dialog 323, none for dialog 322.
  CExportKmlDlg(KmlExportOptions& options, bool pointLayer, const Dbase* table, QWidget* parent);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The label list's entries for the chosen name source.
  void FillLabelList();

  KmlExportOptions& options_;
  const Dbase* table_ = nullptr;
  QRadioButton* dbfSource_ = nullptr;
  QRadioButton* attributeSource_ = nullptr;
  QListWidget* dbfList_ = nullptr;
  QLineEdit* tableWidth_ = nullptr;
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

class CExportKmlDlg2 : public CExportKmlDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 323;
  CExportKmlDlg2(KmlExportOptions& options, bool pointLayer, const Dbase& table, QWidget* parent = nullptr);
};
