// The small dialogs of placing a map image by hand:
//   CImageScaleDlg (401) asks the scale and resolution of an image whose position follows
//     from them, and whether it is in degrees or in a plane rectangular zone;
//   CImageRotDlg (402) turns the current image by a typed angle;
//   CImageZoomDlg (403) scales it by typed percentages;
//   CImageAspectDlg (404) chooses what the scale tool changes.
// The rotation and scaling dialogs work on the image's saved corners, so every preview
// starts again from the position the interaction began with; a redraw callback repaints
// the union of the old and new extents. Control numbers are objectNames.
#pragma once

#include <QDialog>

#include <functional>

#include "common/FPoint.h"

class ImgMap;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Repaints a world rectangle of the map (the background composed again).
using ImageRedraw = std::function<void(const FRECT&)>;

class CImageScaleDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 401;
  static constexpr int kMinScale = 10;
  static constexpr int kMaxScale = 500000;
  static constexpr int kMinDpi = 10;
  static constexpr int kMaxDpi = 4000;
  static constexpr int kZones = 19;

  // coordSystem 0 geographic, 1 plane rectangular; zone 1-19, 0 none. OK writes them back.
  CImageScaleDlg(QWidget* parent, int& scale, int& dpi, int& coordSystem, int& zone);
  void accept() override;

 private:
  int& scale_;
  int& dpi_;
  int& coordSystem_;
  int& zone_;
  QLineEdit* scaleEdit_ = nullptr;
  QLineEdit* dpiEdit_ = nullptr;
  QRadioButton* plane_ = nullptr;
  QComboBox* zones_ = nullptr;
};

class CImageRotDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 402;

  CImageRotDlg(QWidget* parent, ImgMap& image, ImageRedraw redraw);
  // The typed angle in degrees, negative for counter-clockwise; text that is not a number
  // counts as 0.
  double TypedAngle() const;
  // Turns the image by degrees from its saved corners and repaints.
  void Apply(double degrees);
  void OnPreview();
  void accept() override;
  double PreviewedAngle() const { return previewed_; }

 private:
  ImgMap& image_;
  ImageRedraw redraw_;
  QLineEdit* angle_ = nullptr;
  QRadioButton* clockwise_ = nullptr;
  double previewed_ = 0.0;
};

class CImageZoomDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 403;
  // The smallest factor accepted (1 %).
  static constexpr double kMinFactor = 0.01;

  CImageZoomDlg(QWidget* parent, ImgMap& image, ImageRedraw redraw);
  // Scales the image by (sx, sy) from its saved corners and repaints.
  void Apply(double sx, double sy);
  void OnPreview();
  void accept() override;

 private:
  // Both factors from the edits, or false after the message (focus on the edit at fault).
  bool ReadFactors(double& sx, double& sy);

  ImgMap& image_;
  ImageRedraw redraw_;
  QCheckBox* fixed_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  double previewedX_ = 1.0;
  double previewedY_ = 1.0;
};

class CImageAspectDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 404;
  // Aspect modes: both ways alike, only the height changes, only the width changes.
  static constexpr int kUniform = 0;
  static constexpr int kWidthFixed = 1;
  static constexpr int kHeightFixed = 2;

  CImageAspectDlg(QWidget* parent, int mode);
  int Mode() const;

 private:
  QButtonGroup* modes_ = nullptr;
};
