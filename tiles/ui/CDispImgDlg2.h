// CDispImgDlg2: the modeless display settings window of one tile layer kind (template 766):
// stretch mode, tone, opacity, multiply, the zoom switching of the layer (speed, quality, or
// the user's own table through its scale-range dialog) and the scale range in which the kind
// is shown. Every change is applied at once through the host; the window has no OK button.
//
// The window reads the layer's record anew before each change, so that nothing else that
// changed the record meanwhile (the work file, another window) is overwritten with a stale
// copy of the other fields.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "raster/ImageDispSetting.h"
#include "raster/ui/ImageDispControls.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSlider;
class TileLayer;

// What the window asks of its owner.
struct TileDisplayHost {
  // The record taken by the kind's layer, with the map redrawn when it changed.
  std::function<void(const ImageDispSetting&)> apply;
  // The zoom switching: preset 0 (speed) or 1 (quality) put in use, with the map redrawn.
  std::function<void(int preset)> setPreset;
  // The layer's scale-range dialog; true when it ended with OK (the map is redrawn then).
  std::function<bool()> editScaleRange;
};

class CDispImgDlg2 : public QWidget, public ImageDispControlIds {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 766;
  static constexpr int kMultiply = 1021;
  static constexpr int kTileLabel = 1022;
  static constexpr int kSpeedPreset = 1306;
  static constexpr int kQualityPreset = 1307;
  static constexpr int kUserPreset = 1308;

  CDispImgDlg2(TileLayer& layer, int dataKind, const std::string& name, TileDisplayHost host,
               QWidget* parent = nullptr);

  int DataKind() const { return dataKind_; }
  // The window's title for a kind: the fixed name of a single service, else the layer's.
  static std::string TitleFor(int dataKind, const std::string& layerName);

  // The reactions, as the controls run them.
  void OnSettingChanged();
  void OnSwitchingChanged(int preset);
  void OnUserScale();
  void OnOpacityMoved(int position);
  // A denominator box left or chosen from: read, written back with thousands commas when
  // left, and applied.
  void OnScaleEdited(QComboBox* box, bool left);

 private:
  // The controls from the layer's record and preset.
  void ShowSetting();
  void ShowPreset();
  void Apply(const ImageDispSetting& setting);

  TileLayer& layer_;
  int dataKind_;
  TileDisplayHost host_;
  QButtonGroup* stretch_ = nullptr;
  QButtonGroup* tone_ = nullptr;
  QButtonGroup* switching_ = nullptr;
  QSlider* opacity_ = nullptr;
  QCheckBox* multiply_ = nullptr;
  QCheckBox* tileLabel_ = nullptr;
  ImageScaleRange range_;
};
