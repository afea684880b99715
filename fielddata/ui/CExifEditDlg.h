// Dialog 485: the Exif items of one photo a user may change (title, model, the two copyright
// texts, the shooting date-time, altitude, direction and its reference), shown beside the
// photo of the list dialog. On OK the values go into the record (ExifEditRules) and
// FullRewrite() tells whether the block must be rewritten in full.
#pragma once

#include <QDialog>

#include "fielddata/ExifEditRules.h"

class ExifInfo;
class PhotoThumbnail;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class Ras;

class CExifEditDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 485;
  static constexpr int kTitleEdit = 1121;
  static constexpr int kModelEdit = 1122;
  static constexpr int kPhotographerEdit = 1123;
  static constexpr int kEditorEdit = 1124;
  static constexpr int kShootingCheck = 1021;
  static constexpr int kDatePicker = 1351;
  static constexpr int kTimePicker = 1352;
  static constexpr int kAltitudeEdit = 1125;
  static constexpr int kDirectionEdit = 1126;
  static constexpr int kReferenceCombo = 1231;
  static constexpr int kPhoto = 1171;

  // record and raster (the list's picture) must outlive the dialog.
  CExifEditDlg(ExifInfo& record, const Ras& raster, QWidget* parent = nullptr);

  bool FullRewrite() const { return fullRewrite_; }
  // The values the controls hold.
  ExifEditValues Values() const;
  void OnOk();

 private:
  ExifInfo& record_;
  bool fullRewrite_ = false;
  QLineEdit* title_ = nullptr;
  QLineEdit* model_ = nullptr;
  QLineEdit* photographer_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QCheckBox* shooting_ = nullptr;
  QDateEdit* date_ = nullptr;
  QTimeEdit* time_ = nullptr;
  QLineEdit* altitude_ = nullptr;
  QLineEdit* direction_ = nullptr;
  QComboBox* reference_ = nullptr;
  PhotoThumbnail* photo_ = nullptr;
};
