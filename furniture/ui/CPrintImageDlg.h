// CPrintImageDlg ("印刷イメージの作成", template 553): scale, resolution, the image's size
// and data size, the file, a world file, a KML overlay and the GeoTIFF compression of a
// print image. CPrintImageDlg2 ("画面イメージの作成", template 554): the file and the
// choices of a screen image.
//
// Both keep their values in the options only when OK passes every check; the checks show
// their messages and keep the dialog open.
#pragma once

#include <QDialog>

#include <functional>

#include "furniture/ImageOutput.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CPrintImageDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 553;
  static constexpr int kScaleCombo = 1231;
  static constexpr int kResolution = 1121;
  static constexpr int kDataSize = 1122;
  static constexpr int kWidth = 1123;
  static constexpr int kHeight = 1124;
  static constexpr int kFileName = 1125;
  static constexpr int kBrowse = 1071;
  static constexpr int kWorldFile = 1021;
  static constexpr int kKml = 1022;
  static constexpr int kFirstCompression = 1301;  // 1301-1303

  // sizeOf gives the image's pixel size for a scale and a resolution.
  using SizeFunction = std::function<void(double scale, int dpi, int& width, int& height)>;
  CPrintImageDlg(ImageOutputOptions& options, double scale, SizeFunction sizeOf, QWidget* parent = nullptr);

  double Scale() const { return scale_; }
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }
  // The checks and, when they pass, the options taken and the dialog accepted.
  void OnOK();
  void OnBrowse();

 private:
  void Recompute();

  ImageOutputOptions& options_;
  SizeFunction sizeOf_;
  double scale_;
  int dpi_;
  int width_ = 0;
  int height_ = 0;
  QComboBox* scaleCombo_ = nullptr;
  QLineEdit* resolution_ = nullptr;
  QLineEdit* dataSize_ = nullptr;
  QLineEdit* widthBox_ = nullptr;
  QLineEdit* heightBox_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QCheckBox* worldFile_ = nullptr;
  QCheckBox* kml_ = nullptr;
  QButtonGroup* compression_ = nullptr;
};

class CPrintImageDlg2 : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 554;
  static constexpr int kFileName = 1121;
  static constexpr int kBrowse = 1071;
  static constexpr int kWithFrame = 1023;
  static constexpr int kWorldFile = 1021;
  static constexpr int kKml = 1022;
  static constexpr int kFirstCompression = 1301;

  explicit CPrintImageDlg2(ImageOutputOptions& options, QWidget* parent = nullptr);
  void OnOK();
  void OnBrowse();

 private:
  // While the frame is asked for, no world file and no overlay: the picture has no extent.
  void FollowFrame();

  ImageOutputOptions& options_;
  QLineEdit* fileName_ = nullptr;
  QCheckBox* withFrame_ = nullptr;
  QCheckBox* worldFile_ = nullptr;
  QCheckBox* kml_ = nullptr;
  QButtonGroup* compression_ = nullptr;
};

// The shared file checks after the size: empty name, existing file (Yes/No), extension.
// True when the file may be written.
bool CheckImageOutputFile(const std::string& path);
