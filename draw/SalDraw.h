// SalDraw: draws the Digital Map 25000 layers (Sal) with the background's display record on
// the screen, on printed pages and into images: step 1 the curves (double lines for
// railways on bridges and in tunnels, the wide-road pen), step 2 the curve names, step 3
// the names of point features with the facility circles; DrawMeshCells fills the coloured
// cells of the mesh elevation grid. PlaceLabels is the label pass before printing: it
// stores where each curve name stood on screen, and printing puts it there.
//
// One SalDraw serves a paint: Prepare sets it up from the paint's surface, transform and
// rectangles. It keeps the list of the names drawn in the current step only.
#pragma once

#include <string>
#include <vector>

#include "basemaps/sal/SalBackground.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"
#include "platform/LogFont.h"

class SalDraw : public VcCoord {
 public:
  static constexpr int kStepCurves = 1;
  static constexpr int kStepCurveNames = 2;
  static constexpr int kStepPointNames = 3;
  static constexpr const char* kFace = "ＭＳ ゴシック";

  SalDraw() = default;

  void Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update);
  // While set, the curve-name step draws nothing (the view's scroll thumb is dragged).
  void SetLabelSuppression(bool on) { suppressLabels_ = on; }

  // One step of one layer.
  void Draw(const Sal& layer, const SalDispSetting& setting, int step);
  // The label pass of one layer for the transform and device rectangle of a page.
  void PlaceLabels(Sal& layer, const SalDispSetting& setting, const VcTransform& transform, const RECT& rect);
  // The coloured cells of the layer's grid when the mesh switch is exactly 1.
  void DrawMeshCells(const Sal& layer, const SalDispSetting& setting);

 private:
  void DrawCurves(const Sal& layer, const SalDispSetting& s);
  void DrawCurve(const SalCurve& curve);
  void DrawCurveNames(const Sal& layer, const SalDispSetting& s);
  void DrawPointNames(const Sal& layer, const SalDispSetting& s);
  bool CurveNamed(const SalCurve& c, const SalDispSetting& s) const;
  bool Listed(const std::string& text) const;
  POINT DeviceOf(double x, double y) const;
  RECT WorldRectToDrawing(const FRECT& r) const;
  bool LabelPoint(const SalCurve& c, POINT& out) const;

  platform::Dc* dc_ = nullptr;
  platform::LogFont font_{};
  bool suppressLabels_ = false;
  std::vector<std::string> drawn_;
  std::vector<POINT> buffer_;
};

// Prepares drawer for the paint and draws the steps [first, end) of every layer, step by
// step, from the first layer to the last.
void DrawSalSteps(SalDraw& drawer, const SalBackground& sal, platform::Dc& dc, const VcTransform& transform,
                  const RECT& client, const RECT& update, int first, int end);
// The grid of every layer with cells: directly when opaque, else blended with the relief's
// opacity with the cells left white transparent.
void DrawSalShading(const SalBackground& sal, platform::Dc& dc, const VcTransform& transform, const RECT& client,
                    const RECT& update);
