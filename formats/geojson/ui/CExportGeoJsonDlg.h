// The GeoJSON export options (dialog 325, "GeoJSON"): which attribute items (check boxes
// 1021-1036, item number = box - 1021) and which columns of the layer's table (the joined
// CSV's columns from the second on, or a shapefile-backed layer's dBase fields) the export
// writes. The lists are the command's, filled afresh on OK.
//
// Escape does not close the dialog, and Enter closes it only on the OK or Cancel button.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

class CheckListBox2;
class Gen;
class QCheckBox;
class QLabel;
class QPushButton;

class CExportGeoJsonDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 325;
  static constexpr int kFirstItem = 1021;  // 1021-1036
  static constexpr int kItemCount = 16;
  static constexpr int kAllItemsOn = 1071;
  static constexpr int kAllItemsOff = 1072;
  static constexpr int kAllColumnsOn = 1073;
  static constexpr int kAllColumnsOff = 1074;
  static constexpr int kColumnLabel = 1171;
  static constexpr int kColumnList = 1011;

  CExportGeoJsonDlg(const Gen& layer, std::vector<int>& items, std::vector<int>& columns,
                    QWidget* parent = nullptr);

  // The handlers, as the buttons run them.
  void SetAllItems(bool on);
  void SetAllColumns(bool on);
  void OnOk();

  QCheckBox* Item(int item) const { return items_[static_cast<std::size_t>(item)]; }
  CheckListBox2* Columns() const { return columns_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<int>& chosenItems_;
  std::vector<int>& chosenColumns_;
  bool dbf_;
  int offeredItems_;  // 12 points, 13 lines, 16 polygons
  std::array<QCheckBox*, kItemCount> items_{};
  CheckListBox2* columns_ = nullptr;
};
