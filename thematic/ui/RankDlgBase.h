// What the four colour classification dialogs (class ranges and unique values, each for
// point and line layers and for polygon layers) share: the copies taken at opening that
// Cancel puts back, the preview and OK that apply a record to the layer, the opacity slider,
// the style controls of the layer's geometry, the legend text styles and the settings file.
//
// A dialog works on a user layer that has a classification record (the command makes one
// first). It applies a record by setting the layer's thematic flag kClassesShown, replacing
// the record whole, looking every object's class up again and asking the program to repaint
// the layer. Cancel restores the display settings and the record of the opening, but only
// when something was applied meanwhile. The document's legend text styles are handed in and
// read back by the caller after OK; the dialog never writes them itself.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "common/FontInfo.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "layers/DrawSetting.h"
#include "platform/Dc.h"
#include "thematic/RankSetting.h"

class ColorButton;
class Gen;
class KivData;
class MarkButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;

// What the dialogs ask of the program around them.
struct RankDialogHooks {
  // Repaints what the layer shows after its classes changed.
  std::function<void(KivData& layer)> repaint;
};

class RankDlgBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kUnmatchBox = 1021;
  static constexpr int kOpacityGroup = 1172;
  static constexpr int kOpacitySlider = 1005;
  static constexpr int kStyleLabel = 1171;
  static constexpr int kStyleCombo = 1281;
  static constexpr int kBorderCombo = 1282;
  // The slider holds 255 - opacity: opacity 20 to 255.
  static constexpr int kSliderMax = 235;

  ~RankDlgBase() override;

  // The legend text styles, changed through the font button; the caller hands them to the
  // document after OK.
  const FontInfo& TitleStyle() const { return titleStyle_; }
  const FontInfo& ItemStyle() const { return itemStyle_; }
  // Changes applied to the map since the dialog opened (previews and slider releases).
  int AppliedCount() const { return applied_; }

  // The buttons and the slider, as their clicks and the end of a drag run them.
  void OnPreview();
  void OnLegendFonts();
  void OnSave();
  void OnSliderReleased();
  void accept() override;
  void reject() override;

  // Builds a record from the controls on a newly constructed record and validates it; a
  // message says what is missing. False: nothing may be applied.
  virtual bool ReadSettings(RankSetting& record) = 0;

 protected:
  // styleButtonId: the control number of the mark button (points) and of the border colour
  // button (polygon dialogs).
  RankDlgBase(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
              bool polygonDialog, int styleButtonId, QWidget* parent);

  // The record a dialog starts from: the defaults of the geometry, or the layer's record
  // whole when it holds the dialog's method; the data source always the layer's.
  std::unique_ptr<RankSetting> StartRecord(std::int32_t method) const;
  // The style controls (label, mark button or style lists, border colour) and the slider
  // set from a record; the line style list takes the record's style by its code.
  void ShowStyle(const RankSetting& record);
  // The record-wide style fields and the opacity read from the style controls: points the
  // mark code and always opaque; lines the selected line style's code (1 when none) and
  // 255 - slider; polygons the brush and border positions, the border colour and 255 - slider.
  void ReadStyle(RankSetting& record) const;
  int Opacity() const;
  // True for the layer's own kind: a point layer (mark button, always opaque).
  bool IsPointLayer() const;
  bool IsLineLayer() const;
  // Called while the slider moves with the opacity it stands for.
  virtual void ShowOpacity(int opacity) = 0;
  // The slider's release may re-apply only when this holds (the polygon class-range dialog
  // also wants at least one class).
  virtual bool SliderMayApply() const { return true; }
  // Puts a record loaded from a settings file of the dialog's method into the controls.
  virtual void ApplySettings(const RankSetting& record) = 0;
  // The load button: a fresh record, the open dialog, the kind check, ApplySettings.
  void LoadFile(std::int32_t method);
  // The layer's field name of key field item from table src; empty when there is none.
  std::string FieldName(int src, int item) const;

  Gen& layer_;
  RankDialogHooks hooks_;
  bool polygonDialog_;
  DrawSetting savedDraw_;
  std::unique_ptr<RankSetting> savedRank_;
  FontInfo titleStyle_;
  FontInfo itemStyle_;
  int applied_ = 0;

  QLabel* styleLabel_ = nullptr;
  MarkButton* mark_ = nullptr;        // point layers
  QComboBox* styleCombo_ = nullptr;   // line styles, or brushes
  QComboBox* borderCombo_ = nullptr;  // polygon dialogs
  ColorButton* borderColour_ = nullptr;
  QGroupBox* opacityGroup_ = nullptr;
  QSlider* slider_ = nullptr;
  QCheckBox* unmatch_ = nullptr;

 private:
  // Sets the classes shown, the record and the objects' classes; true when any changed.
  bool ApplyToLayer(const RankSetting& record);
  void Repaint();

  ComboLine lineStyles_;
  ComboBrush brushes_;
  ComboLinePol borders_;
};

// The working copy of a record is large: dialogs keep it on the heap.
std::unique_ptr<RankSetting> NewRankSetting();
