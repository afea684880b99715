// The display settings of a DXF background (template 761, "AutoCAD DXF ファイル", its title
// replaced by the layer's display name). It has no OK: every change is applied at once to
// a copy of the drawer's settings, which replaces them (and the layer is repainted when
// they changed); closing keeps every change.
//
// Controls: 1021 "図形" (polylines, circles and arcs together), 1071 the line colour, 1281
// the line style, 1022 "文字", 1072 "文字設定" (the text settings dialog on the label
// style), 1023 the colour-number flag, 1024 the own-size flag of texts, 1025 the scale
// range, 1231 its largest denominator, 1232 its smallest.
#pragma once

#include <QDialog>

#include "layers/DrawSetting.h"
#include "layers/ui/DispDialogHooks.h"

class ColorButton;
class Dxf;
class QCheckBox;
class QComboBox;

class CDispDxfDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 761;

  CDispDxfDlg(QWidget* parent, Dxf& layer, DispDialogHooks hooks);

  // The settings of the controls over the layer's current ones, handed to the layer; the
  // repaint when they changed.
  void ApplySettings();
  // A typed denominator (1231 or 1232) read, shown again with thousands commas, applied.
  void OnScaleEdited(QComboBox* combo);
  // A listed denominator chosen.
  void OnScaleSelected(QComboBox* combo);
  // The text settings dialog over the label style.
  void OnTextStyle();

 private:
  void StoreDenominator(QComboBox* combo, double value);

  Dxf& layer_;
  DispDialogHooks hooks_;
  QCheckBox* figures_ = nullptr;
  ColorButton* colour_ = nullptr;
  QComboBox* style_ = nullptr;
  QCheckBox* texts_ = nullptr;
  QCheckBox* colourNumbers_ = nullptr;
  QCheckBox* ownSize_ = nullptr;
  QCheckBox* scaleRange_ = nullptr;
  QComboBox* largest_ = nullptr;
  QComboBox* smallest_ = nullptr;
};
