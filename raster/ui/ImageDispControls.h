// The controls the image display dialogs (a raster image, a tile layer, a group of images)
// build alike: the opacity slider and the scale-range group with its two denominators.
#pragma once

#include <functional>

#include "raster/ImageDispSetting.h"

class QCheckBox;
class QComboBox;
class QObject;
class QSlider;
class QVBoxLayout;
class QWidget;

// The control numbers the image and tile display windows share.
struct ImageDispControlIds {
  static constexpr int kFast = 1301;
  static constexpr int kQuality = 1302;
  static constexpr int kFirstTone = 1303;  // 1303-1305
  static constexpr int kOpacity = 1005;
  static constexpr int kScaleRange = 1025;
  static constexpr int kSmallestScale = 1231;  // the largest denominator
  static constexpr int kLargestScale = 1232;   // the smallest denominator
  // The slider's range: opacity 255 at its left end down to 20 at its right.
  static constexpr int kOpacitySteps = 235;
};

// The slider in the group "透明度" (control id, 0 to steps, pages of 20, lines of 5), added to
// layout.
QSlider* AddOpacitySlider(QWidget* parent, QVBoxLayout* layout, int id, int steps);

// The group "縮尺による表示制御": its switch over the whole width, and under
// "最小縮尺（分母）" and "最大縮尺（分母）" the editable drop-downs of the denominators.
struct ImageScaleRange {
  QCheckBox* on = nullptr;
  QComboBox* smallest = nullptr;  // the smallest scale: the setting's largest denominator
  QComboBox* largest = nullptr;

  // The setting's switch and denominators shown.
  void Show(const ImageDispSetting& setting) const;
  // A denominator chosen from a list (left false) or typed and left (left true, the text is
  // shown again with thousands commas) goes into setting.
  void Take(QComboBox* box, bool left, ImageDispSetting& setting) const;
  // edited gets the box and whether it was left after typing.
  void Connect(QObject* context, const std::function<void(QComboBox* box, bool left)>& edited) const;
};
ImageScaleRange AddImageScaleRange(QWidget* parent, QVBoxLayout* layout, int onId, int smallestId,
                                   int largestId);
