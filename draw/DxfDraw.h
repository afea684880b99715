// DxfDraw: the drawer of a DXF background layer (Dxf). It draws the polylines, circles and
// arcs with one line style, in one colour or in the colour numbers 1-9 of the entities,
// and, in the name pass, the texts either in the layer's label font or at their own
// height, rotation and writing direction. The document draws a DXF background twice per
// paint: the figures in the line pass, the texts in the point and name pass.
#pragma once

#include <vector>

#include "draw/KivDraw.h"
#include "formats/dxf/DxfFile.h"

class Dxf;

class DxfDraw : public KivDraw {
 public:
  DxfDraw(Dxf* layer, DrawerHost* host = nullptr);

  // The settings a new DXF drawer starts with.
  static DrawSetting DefaultSettings();

  // The pass the next Draw draws: the figures, or the texts.
  void SetTextPass(bool texts) { textPass_ = texts; }
  void Draw() override { DrawLayer(textPass_); }
  void DrawLayer(bool textPass);
  // The label font a new drawer has; the background colour is left as it is.
  void GetDefaultLabelFont(FontInfo& font) const override;

 private:
  // The colour of a figure or text: fallback, or the entity's colour number 1-9 while the
  // colour-number flag is on.
  platform::Colour ColourOf(int index, platform::Colour fallback) const;
  // The pens of a line style in a colour, drawn one over the other (the cased and railway
  // lines take two); none for styles that draw nothing.
  std::vector<platform::Pen> PensOf(int code, platform::Colour colour) const;
  void DrawPolylines();
  void DrawCircles();
  void DrawArcs();
  void DrawTexts();
  void DrawTextsInLabelFont();

  Dxf* dxf_;
  bool textPass_ = false;
  std::vector<POINT> buffer_;
  std::vector<POINT> arcPoints_;
};
