// CDispImgDlg: the modeless display settings window of raster images (template 765
// "背景ラスタの表示設定"): either one raster kind whose images share one record (relief 47,
// map viewer 48, GSI tiles 49, KML overlays 55) or one image of kind 50 or 51 with its own
// record. Stretch mode, tone, opacity, multiply, the image's border, the colour change of
// 1- and 8-bit images, the position lock of a placed image and the scale range. Every
// change is applied at once through the host; the window has no OK button.
//
// Each change starts from the record as the host gives it now, so nothing else that changed
// the record meanwhile (the work file, another window) is overwritten with a stale copy.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "raster/ImageDispSetting.h"
#include "raster/ui/ImageDispControls.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class Ras;

// What the window asks of its owner.
struct ImageDisplayHost {
  // The record the window starts from: the kind's shared record, or the image's own.
  std::function<ImageDispSetting()> current;
  // The record taken by the kind's images or by the one image, the map redrawn where it
  // changed.
  std::function<void(const ImageDispSetting&)> apply;
  // A placed image (kind 51): the position lock switched; nullptr for other kinds.
  std::function<void(bool locked)> lock;
  std::function<bool()> isLocked;
  // The colour dialog opened on a colour; nothing when cancelled.
  std::function<std::optional<std::uint32_t>(std::uint32_t)> chooseColour;
};

class CDispImgDlg : public QWidget, public ImageDispControlIds {
 public:
  static constexpr int kTemplateId = 765;
  static constexpr int kFrame = 1021;
  static constexpr int kColourChange = 1022;
  static constexpr int kMultiply = 1023;
  static constexpr int kLock = 1024;
  static constexpr int kColour = 1071;

  // image: the one image of kind 50 or 51; none for the kinds with a shared record.
  // colourBits: bits per pixel of that image's bitmap (the colour change is offered for 1
  // and 8 bits).
  CDispImgDlg(int dataKind, const std::string& imageName, int colourBits, ImageDisplayHost host,
              QWidget* parent = nullptr);

  int DataKind() const { return dataKind_; }
  // String 253-256 for the kinds with a shared record, else the image's name.
  static std::string TitleFor(int dataKind, const std::string& imageName);

  // The reactions, as the controls run them.
  void OnSettingChanged();
  void OnColourChosen();
  void OnOpacityMoved(int position);
  void OnScaleEdited(QComboBox* box, bool left);

 private:
  void ShowSetting();
  ImageDispSetting Current() const;
  void Apply(const ImageDispSetting& setting);

  int dataKind_;
  bool colourOffered_;
  ImageDisplayHost host_;
  QButtonGroup* stretch_ = nullptr;
  QButtonGroup* tone_ = nullptr;
  QSlider* opacity_ = nullptr;
  QCheckBox* frame_ = nullptr;
  QCheckBox* colourChange_ = nullptr;
  QCheckBox* multiply_ = nullptr;
  QCheckBox* lock_ = nullptr;
  ImageScaleRange range_;
  QPushButton* colour_ = nullptr;
};
