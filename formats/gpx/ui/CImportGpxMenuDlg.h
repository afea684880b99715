// The read menu of a GPX file (dialog 339): which of the seven import products become layers
// and under which names. Products of a group the file does not hold (waypoints; routes;
// tracks) are disabled and keep empty names. OK is refused with a message while no product
// is ticked or a ticked product has no name; on OK the switches and names of the groups the
// file holds are copied into the options.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "formats/gpx/GpxLayerOptions.h"

class QCheckBox;
class QLineEdit;

class CImportGpxMenuDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 339;
  static constexpr int kFirstCheck = 1021;  // 1021-1027, products 1 to 7
  static constexpr int kFirstName = 1121;   // 1121-1127

  explicit CImportGpxMenuDlg(QWidget* parent = nullptr);

  // Before the dialog shows: the options it fills (kept by reference), the GPX file's path
  // and the counts of its waypoints, routes and tracks.
  void SetSource(formats::gpx::GpxLayerOptions& options, const std::string& path, int waypoints,
                 int routes, int tracks);

  void OnOk();

  QCheckBox* Check(int product) const { return checks_[static_cast<std::size_t>(product - 1)]; }
  QLineEdit* NameEdit(int product) const { return names_[static_cast<std::size_t>(product - 1)]; }

 private:
  // Whether the file holds the group of product.
  bool HasGroup(int product) const;

  formats::gpx::GpxLayerOptions* options_ = nullptr;
  int waypoints_ = 0;
  int routes_ = 0;
  int tracks_ = 0;
  std::array<QCheckBox*, formats::gpx::kGpxProductCount> checks_{};
  std::array<QLineEdit*, formats::gpx::kGpxProductCount> names_{};
};
