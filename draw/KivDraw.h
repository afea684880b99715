// KivDraw: the base of every vector-layer drawer. Each layer owns one drawer; the drawer
// keeps the layer's display settings (a current DrawSetting and the previous copy used to
// size repaints) and its tooltip settings, and answers whether a kind of object is shown
// at the current scale.
//
// A drawer draws its layer onto whatever surface the current paint provides (the
// document's cached map image, a printer page, an image output), set up for that paint by
// PrepareDrawer. Object loops run twice, normal objects and then selected ones, through
// the pass filter IsObjectSkipped, so that selected objects lie on top.
//
// The quick redraw after an edit (RedrawAfterEdit) draws the changed objects into the
// document's current map image and asks the window to show it once; it never draws on the
// window itself. Coordinates are device pixels unless a world FPOINT or FRECT is named.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "attributes/TooltipSettings.h"
#include "common/FontInfo.h"
#include "common/SysEnvSettings.h"
#include "common/VcCoord.h"
#include "layers/DrawSetting.h"
#include "layers/LayerDrawer.h"
#include "platform/Dc.h"
#include "thematic/GraphSetting.h"
#include "thematic/RankSetting.h"

class DrawerHost;
class KivData;
class QWidget;  // a data window that caused a change (only its identity is used)

// Colours fixed for every draw.
inline constexpr platform::Colour kSelectionColour = 0xFF00FF;
inline constexpr platform::Colour kOutlineColour = 0x000000;
inline constexpr platform::Colour kBaseMapNameColour = 0xFF0000;
inline constexpr platform::Colour kBaseMapAreaColour = 0xC0C0C0;
// Printers scale the marks by dpi / kMarkPrinterDivisor.
inline constexpr int kMarkPrinterDivisor = 109;

// Vertex and end-point marks at pixel (x, y) in mark style 0-8 (other styles draw
// nothing), with the pen and brush the caller selected except where a style fills with the
// colour. The screen shapes follow the window's pixel rules (rectangles and lines leave out
// their right, bottom and end pixels); the scaled shapes grow with dpi / 109.
void DrawVertexMark(platform::Dc& dc, int x, int y, int style, platform::Colour colour);
void DrawVertexMarkScaled(platform::Dc& dc, int x, int y, int style, platform::Colour colour,
                          int dpi);
// The anchor mark of a text object (a cross in a circle) at printer or image resolution.
void DrawAnchorMarkScaled(platform::Dc& dc, int x, int y, int dpi);
// Circles of the crossing points around the device positions of points under coord: a
// magenta pen of ScaleLineWidth(2), no fill, (x-8, y-8)-(x+9, y+9).
void DrawCrossingCircles(platform::Dc& dc, const VcCoord& coord, const std::vector<FPOINT>& points);

class KivDraw : public VcCoord, public LayerDrawer {
 public:
  // The drawer of layer (which owns it); both settings copies start at their defaults.
  // host: the window the quick redraw and the crossing circles go to; without one the quick
  // redraw does nothing.
  explicit KivDraw(KivData* layer, DrawerHost* host = nullptr);
  ~KivDraw() override;
  KivDraw(const KivDraw&) = delete;
  KivDraw& operator=(const KivDraw&) = delete;

  KivData* Layer() const { return layer_; }

  const DrawSetting& DisplaySettings() const override { return settings_; }
  const DrawSetting& PreviousSettings() const { return previous_; }

  // Replaces the settings when they differ from the current ones; the current record
  // becomes the previous copy. True when something changed.
  bool SetDisplaySettings(const DrawSetting& settings) override;
  // Replaces only the label style when it differs; the whole current record is first
  // copied to the previous copy. True when it changed.
  bool SetLabelFont(const FontInfo& font) override;

  const TooltipSettings& Tooltips() const override { return tooltips_; }
  void SetTooltips(const TooltipSettings& settings) override { tooltips_ = settings; }

  // The environment options of the layer (vertex and end-point marks); the defaults without
  // a layer.
  const SysEnvSettings& Environment() const;

  // Whether objects or labels of a geometry kind are shown at this drawer's current scale
  // denominator: never while the layer flags lack kLayerShown; then true when the kind's
  // display word has one of its object bits and the shape range holds the scale, or has
  // the label bit and the label range holds it. Kind 0: any kind's object bits, without
  // a scale test.
  bool IsKindVisible(int kind) const override;

  // --- One paint -------------------------------------------------------------------------
  // Draws the layer onto the surface of the paint in progress.
  virtual void Draw() = 0;
  // The surface of the paint in progress; nullptr outside a paint.
  platform::Dc* Surface() const { return dc_; }
  void SetSurface(platform::Dc* dc) { dc_ = dc; }

  // The first step of every layer draw: the colours of this draw are fixed.
  void PrepareColors();
  platform::Colour VertexMarkColour() const { return vertexColour_; }
  platform::Colour NodeMarkColour() const { return nodeColour_; }

  // The pass filter of every object loop: true when an object in state is not drawn in
  // this pass (normal pass, or selected pass when selectedPass).
  bool IsObjectSkipped(bool selectedPass, int state) const;

  // Only selected objects are drawn while this is on.
  bool SelectedOnly() const { return selectedOnly_; }
  void SetSelectedOnly(bool on) { selectedOnly_ = on; }
  bool ShowsSelectedOnly() const override { return selectedOnly_; }

  // --- Label margins ------------------------------------------------------------------------
  // Pixels by which labels drawn with settings reach beyond an object's box (left, top,
  // right, bottom); the base has no labels and answers zero margins.
  virtual RECT ComputeLabelMargin(const DrawSetting& settings, bool flag) const;
  RECT GetLabelMargin(bool flag = false) const { return ComputeLabelMargin(settings_, flag); }
  // The per-side larger margins of the current and the previous settings; the previous
  // copy then becomes the current one.
  RECT GetChangedLabelMargin();

  // --- Conversions that honour the print offset ---------------------------------------------
  bool GetLineLabelPoint(int n, const FPOINT* points, POINT& out) const;
  RECT WorldRectToDrawing(const FRECT& r) const;

  // --- Marks and labels -----------------------------------------------------------------
  // Vertex mark in the bendStyle and vertex colour; end-point mark in a given style and
  // colour; anchor mark of a text. On screen the pixel shapes, otherwise the scaled ones.
  void DrawBendMark(const FPOINT& p);
  void DrawNodeMark(const FPOINT& p, int style, platform::Colour colour);
  void DrawAnchorMark(const FPOINT& p);
  // A label of up to ten lines split at ';' (the text is cut to 1,023 CP932 bytes first);
  // vertical 1 centres the block on y, 2 puts its last line at y.
  void TextOutLines(int x, int y, std::string_view text, int vertical, int lineHeight);

  // Remembers the points and has the window circle them once, at its next paint; an empty
  // list changes nothing.
  void MarkCrossingPoints(const std::vector<FPOINT>& points);
  const std::vector<FPOINT>& CrossingPoints() const { return crossingPoints_; }
  void DrawCrossingCircles(platform::Dc& dc) const;

  // The layer's colour classification while its classes are shown (the thematic flag and
  // a record); none otherwise.
  const RankSetting* ShownRankSetting() const;
  // Classes shown with unmatch 0: objects of class colour -1 are not drawn.
  bool HidesUnclassified() const override;

  // Logical rectangles of the graphs drawn in the last pass (filled by the graph painter).
  std::vector<RECT>& GraphRects() { return graphRects_; }

  // The layer's graph settings; replaced only when the new record differs, true then.
  const GraphSetting& GraphSettings() const { return graph_; }
  bool SetGraphSettings(const GraphSetting& graph);
  // The graph legend window's state and rectangle as the work file last gave them, written
  // back with the graph line.
  const GraphSetting::LegendPlace& GraphLegendPlace() const { return graphLegendPlace_; }
  void SetGraphLegendPlace(const GraphSetting::LegendPlace& place) { graphLegendPlace_ = place; }
  bool GraphsShown() const { return (settings_.thematicFlags & DrawSetting::kGraphsShown) != 0; }

  // Sets the drawer up for the paint (PrepareDrawer), draws and leaves no surface behind.
  void DrawOnto(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                const RECT& update) override;

  // Operations the drawer classes give; the base answers as noted.
  void GetDefaultLabelFont(FontInfo& font) const override;  // leaves font alone
  void ShowSelectionData() override {}
  // Refreshes the layer's open list and card windows except sender; the base has none
  // and answers 0.
  int RefreshDataWindows(QWidget* sender) override;
  bool HasVectorMarks() const override { return false; }
  // The quick redraw after a selection change or an edit: refreshes the data windows
  // except sender, draws the marked objects in their normal look and the selected ones in
  // the selection look into the document's current map image and has the window repaint
  // it once: the image is stale after that paint, so that the next composition puts the
  // layers above back over the patch. The rectangles that need a true recomposition at
  // once (objects under other layers, objects under translucent colour classes) are
  // redrawn through the host. Falls back to a full redraw when a partial one cannot be
  // right (selected-only mode, print output, no current map image, text layers).
  void RedrawAfterEdit(QWidget* sender) override;
  void UseCsvSource() override;
  // Colour classes shown with their classification at an opacity below 255 on a layer of
  // lines or polygons (point marks are drawn opaque).
  bool HasTranslucentClasses() const;

  DrawerHost* Host() const { return host_; }
  void SetHost(DrawerHost* host) { host_ = host; }

 protected:
  // Draws the objects of mask (1 marked, 2 selected) into image, set up as the window's
  // whole client area.
  void DrawStatesInto(QImage& image, const VcTransform& transform, const RECT& client);

  KivData* layer_;
  DrawerHost* host_;
  platform::Dc* dc_ = nullptr;
  bool selectedOnly_ = false;
  platform::Colour vertexColour_ = 0;
  platform::Colour nodeColour_ = 0;
  std::vector<FPOINT> crossingPoints_;
  std::vector<RECT> graphRects_;
  GraphSetting graph_;
  GraphSetting::LegendPlace graphLegendPlace_{};
  DrawSetting settings_;
  DrawSetting previous_;
  TooltipSettings tooltips_;
};

// The drawer of layer as the drawing code knows it; nullptr when the layer has none (or one
// that is not a KivDraw).
KivDraw* KivDrawOf(const KivData& layer);

// Sets drawer up for one paint on dc with the paint's transform, the client rectangle and
// the update rectangle (the part drawn now, whose top-left is the print offset of every
// device coordinate unless the output is an image, which keeps page coordinates).
void PrepareDrawer(KivDraw& drawer, platform::Dc* dc, const VcTransform& transform,
                   const RECT& client, const RECT& update);
