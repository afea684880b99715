// KkdDraw: draws the Digital Map 2500 layers (Kkd) with the background's switches on the
// screen, on printed pages and into images, in six steps: 0 the filled polygons (the area
// pass), 1 the arcs and the sheet frame (the line pass), 2 polygon names, 3 line names,
// 4 station names and 5 the sheet name (the name pass).
//
// On the screen names are placed as they are drawn, and a name already written in the step
// is not written again (block codes are always written; polygon names are remembered only
// for public buildings). On paper and in images the positions the label pass stored in the
// layer are used, so that printed names stand where the screen showed them. While a scroll
// thumb is dragged the polygon, line and sheet names are left out.
#pragma once

#include <string>
#include <vector>

#include "basemaps/kkd/Kkd.h"
#include "basemaps/kkd/KkdDispSetting.h"
#include "common/VcCoord.h"
#include "draw/CPolFill.h"
#include "platform/Dc.h"

class KkdDraw : public VcCoord {
 public:
  static constexpr int kStepFills = 0;
  static constexpr int kStepLines = 1;
  static constexpr int kStepPolygonNames = 2;
  static constexpr int kStepLineNames = 3;
  static constexpr int kStepStationNames = 4;
  static constexpr int kStepSheetName = 5;
  static constexpr int kStepEnd = 6;

  static constexpr const char* kFace = "ＭＳ ゴシック";
  static constexpr int kNameFontHeight = -13;
  static constexpr int kBlockFontHeight = -11;
  static constexpr int kSheetFontHeight = -16;

  KkdDraw() = default;

  void Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update);
  // While set, the polygon, line and sheet names draw nothing.
  void SetScrolling(bool on) { scrolling_ = on; }
  // One step of one layer.
  void Draw(const Kkd& layer, int step, const KkdDispSetting& setting);
  // The label pass before printing: the screen's transform and device rectangle; stores
  // the label positions of the polygons and lines whose names are on.
  void PlaceLabels(Kkd& layer, const VcTransform& transform, const RECT& rect, const KkdDispSetting& setting);

 private:
  void FillPolygons(const Kkd& layer, const KkdDispSetting& s);
  void FillPolygon(const Kkd& layer, const KkdPolygon& polygon, platform::Colour colour);
  void DrawLines(const Kkd& layer, const KkdDispSetting& s);
  void DrawPolygonNames(const Kkd& layer, const KkdDispSetting& s);
  void DrawLineNames(const Kkd& layer, const KkdDispSetting& s);
  void DrawStationNames(const Kkd& layer, const KkdDispSetting& s);
  void DrawSheetName(const Kkd& layer, const KkdDispSetting& s);
  bool FindPolygonLabelPoint(const Kkd& layer, const KkdPolygon& polygon, POINT& out);
  bool IsListed(const std::string& text) const;
  platform::LogFont Font(int height) const;

  platform::Dc* dc_ = nullptr;
  bool scrolling_ = false;
  std::vector<const std::string*> drawn_;
  std::vector<POINT> buffer_;
  CPolFill fill_;
};

// The name switch of a polygon class, or -1 when its names are never drawn; the same for
// arcs.
int KkdPolygonNameSwitch(int classCode);
int KkdLineNameSwitch(int classCode);
// The line colour of an arc under s, or false when it is not drawn; the fill colour of a
// polygon likewise.
bool KkdLineColour(const KkdArc& arc, const KkdDispSetting& s, platform::Colour& colour);
bool KkdFillColour(const KkdPolygon& polygon, const KkdDispSetting& s, platform::Colour& colour);

// Prepares drawer for the paint, then the steps [first, end) of every layer in list order.
void DrawKkdSteps(KkdDraw& drawer, const std::vector<const Kkd*>& layers, const KkdDispSetting& setting,
                  platform::Dc& dc, const VcTransform& transform, const RECT& client, const RECT& update, int first,
                  int end);
