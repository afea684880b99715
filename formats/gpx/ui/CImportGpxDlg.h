// The mapping dialogs of a GPX import product and of the GPS log (dialogs 337 and 338):
// which source item (a column of the product's rows) fills each of the nine attribute items,
// with a preview of the rows, and the styles of the new layer.
//
// While a dialog is open a mapping entry holds the source column plus one, 0 meaning none;
// after OK, Mapping() gives the column or -1 for each of the nine items (the entries after
// them stay -1). CImportGpxDlg serves point and line products and the GPS log (colour and
// mark code or line-style code); CImportGpxPolDlg serves polygon products (fill colour and
// pattern, boundary colour and style).
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "formats/gpx/GpxHandler.h"
#include "formats/gpx/GpxLayerOptions.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

class ColorButton;
class MarkButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

// The part the two dialogs share: the two lists, the assignment buttons and the record
// stepper.
class GpxMappingDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAttributeList = 1011;
  static constexpr int kSourceList = 1012;
  static constexpr int kCounter = 1121;
  static constexpr int kAssign = 1071;
  static constexpr int kClear = 1072;
  static constexpr int kPrevious = 1073;
  static constexpr int kNext = 1074;

  // After OK: the source column of each attribute item, -1 none.
  const AttributeMapping& Mapping() const { return result_; }
  // While open: the source column plus one of each attribute item, 0 none.
  const std::array<int, formats::gpx::kAttributeItemCount>& OpenMapping() const { return mapping_; }
  const std::vector<std::string>& SourceNames() const { return names_; }
  int CurrentRow() const { return current_; }

  // "<<  設定", "解除", "前へ", "次へ".
  void OnAssign();
  void OnClear();
  void OnPrevious();
  void OnNext();

  QTableWidget* AttributeList() const { return attributeList_; }
  QTableWidget* SourceList() const { return sourceList_; }

 protected:
  // rows must outlive the dialog.
  GpxMappingDialog(int templateId, const std::vector<formats::gpx::SourceRow>& rows,
                   QWidget* parent);

  // The source item names and the default mapping: for each attribute item the name of its
  // source item, nullptr or a name not among names for none.
  void SetItems(std::vector<std::string> names,
                const std::array<const char*, formats::gpx::kAttributeItemCount>& defaults);
  // The caption and the texts that differ for the GPS log.
  void SetTexts(const std::string& caption, bool gpsLog);
  // Where the derived dialog puts its style controls.
  QGridLayout* StyleArea() const { return styleArea_; }
  // Lowers the mapping into the result; the derived OK handlers call it before accept.
  void TakeMapping();

 private:
  void FillAttributeList();
  void FillSourceList();
  void SelectAttributeRow(int row);

  const std::vector<formats::gpx::SourceRow>& rows_;
  std::vector<std::string> names_;
  std::array<int, formats::gpx::kAttributeItemCount> mapping_{};
  AttributeMapping result_;
  int current_ = 0;
  bool gpsLog_ = false;
  QTableWidget* attributeList_ = nullptr;
  QTableWidget* sourceList_ = nullptr;
  QLabel* sourceTitle_ = nullptr;
  QLineEdit* counter_ = nullptr;
  QGridLayout* styleArea_ = nullptr;
};

class CImportGpxDlg : public GpxMappingDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 337;
  static constexpr int kColourButton = 1075;
  static constexpr int kMarkButton = 1076;
  static constexpr int kLineStyleCombo = 1281;

  explicit CImportGpxDlg(const std::vector<formats::gpx::SourceRow>& rows, QWidget* parent = nullptr);

  // A point or line product: options.kind names it, names are its rows' column names.
  void SetGpxItems(const formats::gpx::GpxLayerOptions& options, std::vector<std::string> names);
  // The GPS log's point (1) or line (2) layer.
  void SetGpsLogItems(int geometryKind);

  // After OK: the colour, and the mark code (points) or line-style code (lines).
  platform::Colour Colour() const { return colour_; }
  int Style() const { return style_; }
  int GeometryKind() const { return geometryKind_; }

  // The mark button reported a new mark: a vector mark brings its own colour.
  void OnMarkChanged(int code);
  void OnOk();

  ColorButton* ColourButton() const { return colourButton_; }
  MarkButton* Mark() const { return markButton_; }
  QComboBox* LineStyles() const { return lineStyles_; }

 private:
  void ShowStyleControls();

  int geometryKind_ = 1;
  platform::Colour colour_ = 0;
  int style_ = 0;
  QLabel* styleLabel_ = nullptr;
  ColorButton* colourButton_ = nullptr;
  MarkButton* markButton_ = nullptr;
  QComboBox* lineStyles_ = nullptr;
};

class CImportGpxPolDlg : public GpxMappingDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 338;
  static constexpr int kFillColourButton = 1075;
  static constexpr int kBoundaryColourButton = 1076;
  static constexpr int kFillCombo = 1281;
  static constexpr int kBoundaryCombo = 1282;

  explicit CImportGpxPolDlg(const std::vector<formats::gpx::SourceRow>& rows, QWidget* parent = nullptr);

  void SetGpxItems(const formats::gpx::GpxLayerOptions& options, std::vector<std::string> names);

  // After OK.
  platform::Colour FillColour() const { return fillColour_; }
  platform::Colour BoundaryColour() const { return boundaryColour_; }
  int FillPattern() const { return fillPattern_; }
  int BoundaryStyle() const { return boundaryStyle_; }

  void OnOk();

  ColorButton* FillColourButton() const { return fillButton_; }
  ColorButton* BoundaryColourButton() const { return boundaryButton_; }
  QComboBox* FillCombo() const { return fillCombo_; }
  QComboBox* BoundaryCombo() const { return boundaryCombo_; }

 private:
  platform::Colour fillColour_ = 0;
  platform::Colour boundaryColour_ = 0;
  int fillPattern_ = 0;
  int boundaryStyle_ = 0;
  ColorButton* fillButton_ = nullptr;
  ColorButton* boundaryButton_ = nullptr;
  QComboBox* fillCombo_ = nullptr;
  QComboBox* boundaryCombo_ = nullptr;
};
