// CDispVectileDlg: the display window of the photo-period vector tiles (template 769): the
// "形状" check switches the drawing of the period polygons at once; the window has no OK and
// is left by its close box.
#pragma once

#include <QDialog>

#include <functional>

#include "raster/ImageDispSetting.h"

class QCheckBox;

class CDispVectileDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 769;
  static constexpr int kShapeCheck = 1021;

  // current: the kind's record as it is now, read anew before each change; apply: hands a
  // changed record to the layer (nothing happens for an equal one).
  CDispVectileDlg(std::function<ImageDispSetting()> current, std::function<void(const ImageDispSetting&)> apply,
                  QWidget* parent = nullptr);
  void OnShape();
  QCheckBox* ShapeCheck() const { return shape_; }

 private:
  std::function<ImageDispSetting()> current_;
  std::function<void(const ImageDispSetting&)> apply_;
  QCheckBox* shape_ = nullptr;
};
