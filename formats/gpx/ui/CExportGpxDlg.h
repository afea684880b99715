// The GPX export dialog (dialog 324, "GPXファイルに書き出し"): what a layer is written as
// (waypoints, a route or a track), which attribute item feeds each GPX item, with a preview
// of the objects' records, and in which order the objects go. After OK the options' kind and
// item sources are set and Rows() is what the export writes, in that order.
//
// The order check box takes the rows of the layer's attribute list window as the caller
// hands them over (in the list's order, only its shown rows); without them (the list is not
// shown) the box is disabled and every live object is written in object order.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "formats/gpx/GpxLayerOptions.h"
#include "layers/AttrListRow.h"

class Gen;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

class CExportGpxDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 324;
  static constexpr int kGpxList = 1011;
  static constexpr int kAttributeList = 1012;
  static constexpr int kCounter = 1121;
  static constexpr int kOrderCheck = 1021;
  static constexpr int kWaypoints = 1301;
  static constexpr int kRoute = 1302;
  static constexpr int kTrack = 1303;
  static constexpr int kAssign = 1071;
  static constexpr int kClear = 1072;
  static constexpr int kPrevious = 1073;
  static constexpr int kNext = 1074;

  CExportGpxDlg(formats::gpx::GpxLayerOptions& options, const Gen& layer, QWidget* parent = nullptr,
                const std::vector<AttrListRow>* listWindowRows = nullptr);

  // The export kind the radio buttons and the layer give (8-12).
  int Kind() const;
  const std::vector<std::string>& GpxItems() const { return items_; }
  // The attribute item plus one feeding each GPX item, 0 none (while open).
  const std::vector<int>& OpenMapping() const { return mapping_; }
  const std::vector<AttrListRow>& Rows() const { return *current_; }
  int CurrentRow() const { return row_; }

  void OnOutputClicked();
  void OnOrderClicked();
  void OnAssign();
  void OnClear();
  void OnPrevious();
  void OnNext();
  void OnOk();

  QRadioButton* Output(int id) const;
  QCheckBox* OrderCheck() const { return order_; }
  QTableWidget* GpxList() const { return gpxList_; }
  QTableWidget* AttributeList() const { return attributeList_; }
  QLineEdit* Counter() const { return counter_; }

 private:
  // The GPX items and the default mapping of the chosen output.
  void SetItems();
  void FillGpxList();
  void FillAttributeList();

  formats::gpx::GpxLayerOptions& options_;
  const Gen& layer_;
  bool points_;
  std::vector<std::string> items_;
  std::vector<int> mapping_;
  std::vector<AttrListRow> all_;
  std::vector<AttrListRow> listWindow_;
  const std::vector<AttrListRow>* current_ = &all_;
  int row_ = 0;
  QRadioButton* waypoints_ = nullptr;
  QRadioButton* route_ = nullptr;
  QRadioButton* track_ = nullptr;
  QCheckBox* order_ = nullptr;
  QTableWidget* gpxList_ = nullptr;
  QTableWidget* attributeList_ = nullptr;
  QLineEdit* counter_ = nullptr;
};
