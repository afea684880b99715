// The display dialogs of a shapefile background, two per geometry (1 point, 2 line,
// 3 polygon); the caption is the layer's display name.
// - The first display dialogs (755 line, 757 polygon, 759 point) are shown once when a
//   shapefile is opened as a background; OK stores the controls, Cancel stores nothing and
//   the opener drops the file. The point dialog's text settings are stored at once, OK or
//   not, without a repaint.
// - The display dialogs (754 line, 756 polygon, 758 point) have no OK: every change is
//   applied at once and the layer repainted when its settings changed; closing keeps every
//   change. They add the scale range: check box 1021 (point 1022), drop-downs 1231 and
//   1232 (point 1232 and 1233).
// Controls: line 1071 colour, 1281 line style (the item data is the code); polygon 1071
// fill colour, 1281 brush and 1072 boundary colour, 1282 boundary style (positions are the
// codes); point 1231 the label field (the position; -1 for none), 1021 "指示点" (bit 0 of
// the point flags), 1071 "文字設定".
#pragma once

#include <QDialog>

#include <memory>

#include "layers/DrawSetting.h"
#include "layers/ui/DispDialogHooks.h"
#include "layers/ui/ScaleCombo.h"

class ColorButton;
class QCheckBox;
class QComboBox;
class QListWidget;
class Shp;

class CDispShpDlgBase : public QDialog {
 public:
  // The controls read into a copy of the layer's settings, as OK of a first dialog does.
  DrawSetting SettingsFromControls() const;
  // OK of a first dialog: the controls stored.
  void accept() override;

 protected:
  CDispShpDlgBase(QWidget* parent, Shp& layer, int templateId, bool first, DispDialogHooks hooks);

  void StoreAndRepaint(const DrawSetting& s);
  void OnColour();
  void OnStyleList();
  void OnLabelField();
  void OnCheckBox();
  void OnTextStyle();
  void StoreDenominator(QComboBox* combo, double value);

  Shp& layer_;
  DispDialogHooks hooks_;
  bool first_;
  int geometry_;
  ColorButton* colour_ = nullptr;
  ColorButton* boundaryColour_ = nullptr;
  QComboBox* style_ = nullptr;
  QComboBox* boundary_ = nullptr;
  QListWidget* fields_ = nullptr;
  QCheckBox* pointMark_ = nullptr;
  ScaleRangeControls range_;
};

class CDispShparcDlg2 : public CDispShpDlgBase {
 public:
  static constexpr int kTemplateId = 755;
  CDispShparcDlg2(QWidget* parent, Shp& layer) : CDispShpDlgBase(parent, layer, kTemplateId, true, {}) {}
};

class CDispShppolDlg2 : public CDispShpDlgBase {
 public:
  static constexpr int kTemplateId = 757;
  CDispShppolDlg2(QWidget* parent, Shp& layer) : CDispShpDlgBase(parent, layer, kTemplateId, true, {}) {}
};

class CDispShppntDlg2 : public CDispShpDlgBase {
 public:
  static constexpr int kTemplateId = 759;
  // hooks: its text settings dialog.
  CDispShppntDlg2(QWidget* parent, Shp& layer, DispDialogHooks hooks)
      : CDispShpDlgBase(parent, layer, kTemplateId, true, std::move(hooks)) {}
};

class CDispShparcDlg : public CDispShpDlgBase {
 public:
  static constexpr int kTemplateId = 754;
  CDispShparcDlg(QWidget* parent, Shp& layer, DispDialogHooks hooks)
      : CDispShpDlgBase(parent, layer, kTemplateId, false, std::move(hooks)) {}
};

class CDispShppolDlg : public CDispShpDlgBase {
 public:
  static constexpr int kTemplateId = 756;
  CDispShppolDlg(QWidget* parent, Shp& layer, DispDialogHooks hooks)
      : CDispShpDlgBase(parent, layer, kTemplateId, false, std::move(hooks)) {}
};

class CDispShppntDlg : public CDispShpDlgBase {
 public:
  static constexpr int kTemplateId = 758;
  CDispShppntDlg(QWidget* parent, Shp& layer, DispDialogHooks hooks)
      : CDispShpDlgBase(parent, layer, kTemplateId, false, std::move(hooks)) {}
};

// The first display dialog of the layer's geometry; none for another geometry.
std::unique_ptr<CDispShpDlgBase> MakeShpFirstDisplayDialog(QWidget* parent, Shp& layer, DispDialogHooks hooks);
// The display dialog of the layer's geometry; none for another geometry.
std::unique_ptr<CDispShpDlgBase> MakeShpDisplayDialog(QWidget* parent, Shp& layer, DispDialogHooks hooks);
