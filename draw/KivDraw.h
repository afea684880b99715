// KivDraw: the base of every vector-layer drawer. Each layer owns one drawer; the drawer
// keeps the layer's display settings (a current DrawSetting and the previous copy used to
// size repaints) and its tooltip settings, and answers whether a kind of object is shown
// at the current scale.
//
// This first version holds what the layer base uses: the settings and their setters, the
// visibility rule, and the operations a layer forwards to its drawer. The quick redraw
// after an edit needs the view and is given by the drawer classes.
#pragma once

#include "attributes/TooltipSettings.h"
#include "common/VcCoord.h"
#include "draw/DrawSetting.h"
#include "draw/FontInfo.h"

class KivData;
class QWidget;  // a data window that caused a change (only its identity is used)

class KivDraw : public VcCoord {
 public:
  // The drawer of layer (which owns it); both settings copies start at their defaults.
  explicit KivDraw(KivData* layer);
  ~KivDraw() override;
  KivDraw(const KivDraw&) = delete;
  KivDraw& operator=(const KivDraw&) = delete;

  KivData* Layer() const { return layer_; }

  const DrawSetting& DisplaySettings() const { return settings_; }
  const DrawSetting& PreviousSettings() const { return previous_; }

  // Replaces the settings when they differ from the current ones; the current record
  // becomes the previous copy. True when something changed.
  bool SetDisplaySettings(const DrawSetting& settings);
  // Replaces only the label style when it differs; the whole current record is first
  // copied to the previous copy. True when it changed.
  bool SetLabelFont(const FontInfo& font);

  const TooltipSettings& Tooltips() const { return tooltips_; }
  void SetTooltips(const TooltipSettings& settings) { tooltips_ = settings; }

  // Whether objects or labels of a geometry kind are shown at this drawer's current scale
  // denominator: never while the layer flags lack kLayerShown; then true when the kind's
  // display word has one of its object bits and the shape range holds the scale, or has
  // the label bit and the label range holds it. Kind 0: any kind's object bits, without
  // a scale test.
  bool IsKindVisible(int kind) const;

  // Operations the drawer classes give; the base answers as noted.
  virtual void GetDefaultLabelFont(FontInfo& font) const;  // leaves font alone
  virtual void ShowSelectionData() {}
  // Refreshes the layer's open list and card windows except sender; the base has none
  // and answers 0.
  virtual int RefreshDataWindows(QWidget* sender);
  virtual bool HasVectorMarks() const { return false; }
  // Repaints the objects whose state changed (marked, then selected) and refreshes the
  // data windows except sender.
  virtual void RedrawAfterEdit(QWidget* sender) = 0;

 protected:
  KivData* layer_;
  DrawSetting settings_;
  DrawSetting previous_;
  TooltipSettings tooltips_;
};
