// GenDraw: the drawer of a user layer (Gen). It paints the layer's own objects on the map
// view, on the printer and into map images: points with their marks, lines with their line
// styles, vertex and end-point marks and arrowheads, polygons with fills (holes left open by
// the alternate rule), translucent colour classes and outlines, and the anchor marks of text
// objects. Labels, the text objects themselves and the graphs join it later.
//
// Every user layer owns one GenDraw. Each Draw starts from PrepareColors and keeps nothing
// between paints. Object loops run twice (normal objects, then selected ones, drawn in the
// selection colour on top) through the base's pass filter, and cull objects by their
// position or box against the visible extent before converting anything.
//
// Colour classes: while the thematic flag kClassesShown is set and a RankSetting exists, an
// object whose class colour is not -1 is drawn in its class style; one without a class is
// drawn in its own style, or not at all when the setting's unmatch is 0. Classes with an
// opacity below 255 are drawn into an image of the update rectangle and laid over the
// target at that opacity, so that only the drawn pixels change.
#pragma once

#include <QImage>

#include <array>
#include <memory>
#include <vector>

#include "draw/KivDraw.h"
#include "draw/LayerDataWindows.h"

class FillPatterns;
class Gen;
class MarkManager;
struct GenLine;
struct GenPolygon;

class GenDraw : public KivDraw {
 public:
  // The drawer of layer with the application's mark manager and fill patterns (either may
  // be null: points then fall back to anchor marks, pattern fills to nothing). The user
  // layer's display defaults replace the base's: lines and points drawn without labels,
  // polygons drawn with their outlines, no end-point marks.
  GenDraw(Gen* layer, MarkManager* marks, FillPatterns* patterns, DrawerHost* host = nullptr);
  ~GenDraw() override;

  Gen* UserLayer() const { return gen_; }

  void Draw() override;
  // True when the part of the layer inside the device rectangle needs no translucency or
  // pattern brush.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) override;
  // True when any live point shows a vector mark (its class mark when classes are shown).
  bool HasVectorMarks() const override;
  // Label text style of user layers: "ＭＳ Ｐゴシック" of 13 pixels in black on an opaque
  // background, placed by the layer's kind.
  void GetDefaultLabelFont(FontInfo& font) const override;
  // The largest vertex count of the live lines whose box touches the visible extent; 0
  // when none (the line painters then draw nothing).
  int MaxVisibleLineVertices() const;

  // The drawing routines of Draw; object 0 draws all objects, n only object n.
  void DrawPoints(int object);
  void DrawLines(int object);
  void DrawEndPointMarks();
  void DrawPolygons(int object);
  void DrawTextAnchors(int object);

  // Ground metres of one device unit at the middle of the visible extent.
  double GroundResolution() const;

  // The layer's list windows (none until the window code hands them over); deleted with
  // the drawer. Selections and edits of the layer reach them through the two operations
  // below.
  void SetDataWindows(std::unique_ptr<LayerDataWindows> windows);
  LayerDataWindows* DataWindows() const { return windows_.get(); }
  void ShowSelectionData() override;
  int RefreshDataWindows(QWidget* sender) override;

 private:
  bool ClassesShown() const;
  bool ClassesTranslucent() const;
  bool IsHidden(std::int32_t classColour) const {
    return classColour == -1 && HidesUnclassified();
  }
  bool HasClass(std::int32_t classColour) const { return classColour != -1 && ClassesShown(); }
  bool DrawsSelected(int state) const;

  // Paints with paint into a white image of the update rectangle and lays its drawn pixels
  // over the surface at the class opacity when paint answers true.
  template <typename Paint>
  void PaintTranslucent(Paint paint);

  bool StrokeLines(platform::Dc& dc, int object, bool classes, std::vector<POINT>& buffer);
  void DrawSpecialLine(platform::Dc& dc, const POINT* points, int n, int selector, int width,
                       platform::Colour colour, bool selected);
  void DrawArrowHead(platform::Dc& dc, const GenLine& line, int penWidth, platform::Colour colour);
  void DrawLineVertexMarks(int object);

  // False when nothing was filled (no brush for the code, no pattern).
  bool FillPolygon(platform::Dc& dc, int polygon, int brushCode, platform::Colour colour);
  void FillRings(platform::Dc& dc, int polygon, platform::Colour colour);
  void DrawPolygonOutline(platform::Dc& dc, const GenPolygon& polygon, int style,
                          platform::Colour colour, std::vector<POINT>& buffer);
  void DrawPolygonVertexMarks(const GenPolygon& polygon);
  void DrawPolygonEndPointMarks(const GenPolygon& polygon);

  // Vector marks at device point (x, y): the plain painter (image output) and the smooth
  // one (screen and printer). True when the mark was drawn.
  bool PaintVectorMarkGdi(platform::Dc& dc, int x, int y, int code, platform::Colour colour);
  bool PaintVectorMarkGdiPlus(platform::Dc& dc, int x, int y, int code, platform::Colour colour,
                              int penWidth);
  bool PaintVectorMark(platform::Dc& dc, int x, int y, int code, platform::Colour colour,
                       bool smooth);

  // The pattern of brush code 1-6 or 9-11 at the surface's resolution as an image; null
  // when there is none.
  const QImage& PatternImage(int code, int dpi);

  Gen* gen_;
  MarkManager* marks_;
  FillPatterns* patterns_;
  // Pattern images of this draw, by brush code and the resolution they were made for.
  std::array<QImage, 12> patternImages_;
  std::array<int, 12> patternDpi_{};
  // The brush selected last by FillPolygon, and on which surface.
  const platform::Dc* lastBrushDc_ = nullptr;
  int lastBrushCode_ = 0;
  platform::Colour lastBrushColour_ = 0;
  platform::BrushKind lastBrushKind_ = platform::BrushKind::Null;
  // The pen selected last by DrawPolygonOutline in the outline pass.
  bool outlinePenSet_ = false;
  int outlineStyle_ = 0;
  platform::Colour outlineColour_ = 0;
  std::vector<POINT> ringBuffer_;
  std::vector<int> ringCounts_;
  std::unique_ptr<LayerDataWindows> windows_;
};
