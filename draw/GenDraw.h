// GenDraw: the drawer of a user layer (Gen). It paints the layer's own objects on the map
// view, on the printer and into map images: points with their marks, lines with their line
// styles, vertex and end-point marks and arrowheads, polygons with fills (holes left open by
// the alternate rule), translucent colour classes and outlines, and the anchor marks of text
// objects; its labels (GenDrawLabels.cpp), the text objects of text layers and the graphs
// of the objects (GenDrawGraphs.cpp).
//
// Every user layer owns one GenDraw. Each Draw starts from PrepareColors; between paints it
// keeps only the label positions stored for printing and the last label formula's state. Object loops run twice (normal objects, then selected ones, drawn in the
// selection colour on top) through the base's pass filter, and cull objects by their
// position or box against the visible extent before converting anything.
//
// Colour classes: while the thematic flag kClassesShown is set and the layer has a RankSetting, an
// object whose class colour is not -1 is drawn in its class style; one without a class is
// drawn in its own style, or not at all when the setting's unmatch is 0. Classes with an
// opacity below 255 are drawn into an image of the update rectangle and laid over the
// target at that opacity, so that only the drawn pixels change.
#pragma once

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/StrCalculator.h"
#include "draw/KivDraw.h"
#include "draw/LayerDataWindows.h"
#include "draw/ThematicLegendWindows.h"
#include "draw/controls/Legend.h"
#include "platform/RowRaster.h"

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

  // Set while the view's scroll thumb is dragged: line and polygon labels stay away then,
  // since their places are searched again for every exposed strip.
  void SetScrollTracking(bool on) { scrollTracking_ = on; }
  bool ScrollTracking() const { return scrollTracking_; }

  // --- Labels and text objects (GenDrawLabels.cpp) ------------------------------------------
  // Labels of points, lines and polygons from the label source of the display settings:
  // an attribute item (';' breaks lines), the user id (none for id 0), a joined-table
  // column or the label formula. Labels are culled against the whole view, so that a
  // partial repaint still paints its part of a label whose object lies outside it. On
  // screen line anchors and polygon label points are searched in the client rectangle;
  // printer and image output take the positions PrepareLabelPositions stored from the
  // screen. Object 0 labels every object, n only object n.
  void DrawPointLabels(int object);
  void DrawLineLabels(int object);
  void DrawPolygonLabels(int object);
  // The text objects of a text layer, each at its anchor in its own font, size, angle and
  // placement; only texts whose anchor lies in the view are drawn.
  void DrawTextObjects(int object);
  // One text object moved by (dx, dy) world units and turned by rotation radians
  // (clockwise on the screen); without a surface on the drawer's, with the print offset.
  void DrawTextObject(platform::Dc* dc, int text, double dx, double dy, double rotation);
  // The same on a tool's surface (move and rotate feedback), in its own device units.
  void DrawTextPreview(platform::Dc& dc, int text, double dx, double dy, double rotation);
  // The turned box of a text object as five device points (the fifth closes it); false
  // when the text is empty or its map size gives no height. The rotate frame is the same
  // box grown at each corner by a third of the text height.
  bool GetTextObjectFrame(platform::Dc& dc, int text, double dx, double dy, double rotation,
                          POINT frame[5]);
  bool GetTextRotateFrame(platform::Dc& dc, int text, double dx, double dy, double rotation,
                          POINT frame[5]);
  // The world box of a text object as the view shows it; false with the anchor as a box
  // of no size when it has no frame.
  bool GetTextObjectBounds(int text, FRECT& box) const;

  // The outline of point's vector mark (its class mark while classes are shown, else code;
  // the default figure for a code without a vector shape), at the point's device position
  // moved by (dx, dy) world units and turned by angle radians, one polyline per figure of
  // the shape. DrawMarkOutline strokes it with dc's current pen (the move tool's feedback);
  // GetMarkDeviceRect gives its device box grown by one pixel, false when there is nothing.
  std::vector<std::vector<POINT>> BuildMarkOutline(int point, int code, double dx, double dy,
                                                   double angle) const;
  void DrawMarkOutline(platform::Dc& dc, int point, int code, double dx, double dy, double angle);
  bool GetMarkDeviceRect(int point, int code, double dx, double dy, double angle, RECT& out) const;

  // --- Graphs (GenDrawGraphs.cpp) ------------------------------------------------------------
  // One object's graph data: its values of the items in item order, their sum and largest,
  // the world box that culls it, and the world place printing draws it at.
  struct GraphEntry {
    int object = 0;
    FRECT extent{};
    double maxValue = 0.0;
    double total = 0.0;
    std::array<double, GraphSetting::kMaxItems> values{};
    FPOINT printAnchor{0.0, 0.0};
  };
  // Device pixels by which graphs of objects outside the drawn area are still drawn.
  static constexpr int kGraphReach = 75;
  // Rebuilds the entries from the live objects: an object with a missing value in any item
  // gets none. Sorted by total, largest first, so that small graphs lie on top.
  void BuildGraphData();
  const std::vector<GraphEntry>& GraphEntries() const { return graphEntries_; }
  // The legend maximum of the entries: the largest total (pies), first value (squares) or
  // value (bars), not below 0; 0 without entries.
  double GetGraphLegendMaximum() const;
  // The legend maximum and middle value as texts of as many decimals as the maximum needs;
  // false, texts untouched, when the maximum is not positive.
  bool GetGraphLegendValues(std::string& maxText, std::string& midText) const;
  // The chart radius (half height for bars) of entry in screen pixels; none when the entry
  // has no size: a total or first value that is not positive, or a legend maximum of 0 for
  // graphs sized by it.
  std::optional<int> GraphChartSize(const GraphEntry& entry) const;
  // The layer's graphs on the surface of the paint, inside the drawn area widened by
  // kGraphReach; object 0 draws every graph, n only object n's.
  void DrawGraphs(int object);
  // The charts onto dc; their number. Stored anchors are moved by the print offset (as
  // labels are) when subtractOffset is set.
  int DrawGraphCharts(platform::Dc& dc, int object, bool subtractOffset);

  // Pixels by which the labels drawn with settings reach beyond their objects.
  RECT ComputeLabelMargin(const DrawSetting& settings, bool selectedOnly) const override;

  // Where a label, a graph or an information window attaches to object: a point's device
  // position inside the client rectangle, a line's first label anchor, a polygon's first
  // label point. False for deleted objects, texts and objects with no place in view.
  bool GetAnchorPoint(int object, POINT& out);
  // The same for transform and client rectangle, as a world point, without print offset.
  bool GetAnchorPointInRect(const VcTransform& transform, const RECT& client, int object,
                            FPOINT& out);
  // The label points of polygon inside the client rectangle, one per region that has one,
  // the largest region's first; their number.
  int GetPolygonLabelPoints(int polygon, std::vector<POINT>& out);
  // The label anchors of the polyline in drawing coordinates, one per visible piece; their
  // number. out is replaced.
  int GetLineLabelPoints(int n, const FPOINT* points, std::vector<POINT>& out);
  // Stores, for the screen's transform and client rectangle, the world positions of the
  // line anchors and polygon label points that printing and image output draw at.
  void PrepareLabelPositions(const VcTransform& transform, const RECT& client) override;
  // The stores: per line index the anchors, per polygon index the label point (x and y
  // kNoLabelPoint when it has none).
  const std::vector<std::vector<FPOINT>>& LineLabelAnchors() const { return lineAnchors_; }
  const std::vector<FPOINT>& PolygonLabelPoints() const { return polygonLabelPoints_; }
  static constexpr double kNoLabelPoint = -9999.0;
  // Metres per arc-second of longitude at the middle of the view, from the last text pass.
  double MetresPerSecond() const { return metresPerSecond_; }

  // The label text of object (index of the layer's kind) by the display settings; none
  // when it has no label. multiLine tells whether ';' breaks its lines.
  std::optional<std::string> LabelText(const DrawSetting& settings, int object,
                                       bool* multiLine = nullptr);
  // Attribute item 1-9 of object (1 title, 2 keyword, 3 registration date, 4 registrant,
  // 5 content, 6 image, 7 link, 8 remarks, 9 update date); none when it is empty.
  std::optional<std::string> GetAttributeLabelText(int object, int item) const;
  // Joined-table column of object: 0 the key (the keyword when joined by keyword, else
  // the user id), n the joined row's field n − 1; none without a row or field.
  std::optional<std::string> GetJoinedLabelText(int object, int column) const;
  // The longest of the first ten ';' lines (the first of equal lengths).
  static std::string_view LongestLabelLine(std::string_view text);
  // The layer's list windows (none until the window code hands them over); deleted with
  // the drawer. Selections and edits of the layer reach them through the two operations
  // below.
  // The style sample of object index (of the layer's kind) as the attribute card shows it:
  // a point's colour and mark, a line's colour and style, a polygon's fill and boundary,
  // each the class style instead while colour classes are shown and the object has a class.
  // False for texts, deleted objects and indexes outside the array.
  bool GetObjectStyle(int index, Legend& out) const;
  void SetDataWindows(std::unique_ptr<LayerDataWindows> windows);
  LayerDataWindows* DataWindows() const { return windows_.get(); }
  void ShowSelectionData() override;
  int RefreshDataWindows(QWidget* sender) override;
  QWidget* ShowJoinedCsvRows(const std::vector<AttrListRow>& rows) override;

  // --- Thematic legends ------------------------------------------------------------------
  // The graph legend and the colour-class legend (none until the window code hands them
  // over); deleted with the drawer.
  void SetLegendWindows(std::unique_ptr<ThematicLegendWindows> windows);
  ThematicLegendWindows* LegendWindows() const { return legends_.get(); }
  // Makes the legend anew at place (client coordinates of the main window), or where the
  // previous one stood without one, and shows it.
  void ShowGraphLegend(const RECT* place = nullptr);
  void ShowRankLegend(const RECT* place = nullptr);
  // Shows or hides the legend while it has a window.
  void ShowGraphLegendWindow(bool show);
  void ShowRankLegendWindow(bool show);
  // Switches the display off and its legend with it; false, the legend left alone, when the
  // display was off. The settings stay for the next dialog.
  bool HideGraphDisplay();
  bool HideRankDisplay();

 private:
  bool ClassesShown() const;
  bool ClassesTranslucent() const;
  bool IsHidden(std::int32_t classColour) const {
    return classColour == -1 && HidesUnclassified();
  }
  bool HasClass(std::int32_t classColour) const { return classColour != -1 && ClassesShown(); }
  bool DrawsSelected(int state) const;

  // Paints with paint into a white image of the update rectangle and lays its drawn pixels
  // over the surface at opacity when paint answers true.
  void PaintTranslucent(const std::function<bool(platform::Dc&)>& paint, int opacity);
  // The print magnification of graphs: output pixels per screen pixel of the printed area.
  double GraphPrintRatio() const;
  // Where entry's graph stands on the surface; false when it has no place.
  bool GraphAnchor(const GraphEntry& entry, bool subtractOffset, POINT& out);
  // Stores each entry's world place for printing (PrepareLabelPositions).
  void StoreGraphAnchors();

  bool StrokeLines(platform::Dc& dc, int object, bool classes, std::vector<POINT>& buffer);
  void DrawSpecialLine(platform::Dc& dc, const POINT* points, int n, int selector, int width,
                       platform::Colour colour, bool selected);
  void DrawArrowHead(platform::Dc& dc, const GenLine& line, int penWidth, platform::Colour colour);
  void DrawLineVertexMarks(int object);

  // False when nothing was filled (no brush for the code, no pattern).
  bool FillPolygon(platform::Dc& dc, int polygon, int brushCode, platform::Colour colour);
  // solid: the brush selected for the rings is a solid one of colour.
  void FillRings(platform::Dc& dc, int polygon, platform::Colour colour, bool solid);
  // Lets the fills and outlines of the pass write into the pixels of dc where it allows
  // that; null ends it.
  void UsePixelRows(platform::Dc* dc);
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

  // Labels: the set-up shared by the three label painters (font, alignment, background;
  // the visible extent widened to the whole view) and its undoing.
  struct LabelPass;
  bool BeginLabels(LabelPass& pass);
  void EndLabels(const LabelPass& pass);
  void WriteLabel(int object, const POINT& at, const LabelPass& pass, platform::Colour colour,
                  const std::vector<POINT>* more = nullptr);
  // Compiles the label formula of the kind once per draw; false when there is none.
  bool PrepareLabelFormula(const DrawSetting& settings);
  std::optional<std::string> EvaluateLabelFormula(const DrawSetting& settings, int object);
  int LabelItemOf(const DrawSetting& settings) const;
  int LabelColumnOf(const DrawSetting& settings) const;
  // The font and output point of a text object on dc through coord; false when it is not
  // drawn (no text, no height).
  struct TextLayout;
  bool LayoutTextObject(platform::Dc& dc, const VcCoord& coord, int text, double dx, double dy,
                        double rotation, bool scalePixelHeight, TextLayout& out) const;
  double MetresPerSecondAt(const VcCoord& coord, double fallbackY) const;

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
  // The pixels of the surface of the current fill or outline pass when solid fills and
  // one-pixel outlines may be written there directly (rowsDc_ that surface, else null):
  // a map of many small polygons spends most of its time in the painter's set-up per shape.
  platform::RowRaster rows_;
  const platform::Dc* rowsDc_ = nullptr;
  // Label stores for printing and image output.
  std::vector<std::vector<FPOINT>> lineAnchors_;
  std::vector<FPOINT> polygonLabelPoints_;
  double metresPerSecond_ = 0.0;
  bool scrollTracking_ = false;
  // The label formula of this draw: compiled text and whether it compiled; a formula that
  // failed is not compiled (nor reported) again until it changes.
  std::string formula_;
  bool formulaReady_ = false;
  std::string failedFormula_;
  std::vector<int> formulaFields_;
  std::vector<std::string> formulaValues_;
  StrCalculator formulaCalculator_;
  std::vector<POINT> labelBuffer_;
  std::unique_ptr<LayerDataWindows> windows_;
  std::unique_ptr<ThematicLegendWindows> legends_;
  std::vector<GraphEntry> graphEntries_;
  // The screen's x scale when the print anchors were stored; 0 before.
  double graphScreenScale_ = 0.0;
};
