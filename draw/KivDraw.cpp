/*
 * Supplies what the vector-layer drawers share: settings with a previous copy, visibility tests,
 * the state filter for objects, marks, multi-line labels and the patching of the map image after
 * an edit. A normal paint enters through DrawOnto, which lends the drawer a surface and transform,
 * calls the derived class's Draw and takes the surface back. After an edit the same Draw runs from
 * DrawStatesInto, under a state mask that IsObjectSkipped reads. Marks are converted from world
 * points, shifted by the print offset and dropped when far off the device, then drawn as pixel or
 * dpi-scaled shapes.
 */
#include "draw/KivDraw.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/CsvFields.h"
#include "draw/DrawerHost.h"
#include "draw/PaintPrepare.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "platform/TextCodec.h"

namespace {

// The display word of a geometry kind and the bits that mean "objects of the kind drawn".
struct KindWord {
  std::int32_t DrawSetting::*word;
  std::int32_t objectMask;
};

// Kinds 1 point, 2 line, 3 polygon, 4 node (line ends), 5 text, 6 circle, 7 arc.
constexpr KindWord kKindWords[] = {
    {&DrawSetting::pointFlags, 1},   {&DrawSetting::lineFlags, 7},
    {&DrawSetting::polygonFlags, 3}, {&DrawSetting::nodeFlags, 7},
    {&DrawSetting::textFlags, 1},    {&DrawSetting::circleFlags, 3},
    {&DrawSetting::arcFlags, 5},
};
constexpr int kKindCount = static_cast<int>(sizeof kKindWords / sizeof kKindWords[0]);

// Kinds outside the table (8 names lines in queries) use the line word.
const KindWord& WordOfKind(int kind) {
  // Kinds count from 1 and the table from 0, so kind 3 reads entry 2. Kind 0 must be handled by
  // the caller, since here it would fall through to the line word.
  if (kind >= 1 && kind <= kKindCount) return kKindWords[kind - 1];
  return kKindWords[1];
}

}  // namespace

KivDraw::KivDraw(KivData* layer, DrawerHost* host) : layer_(layer), host_(host) {}

KivDraw::~KivDraw() = default;

// The old record is saved before it is overwritten, because GetChangedLabelMargin needs both.
// Equal settings return early and leave previous_ as it was.
bool KivDraw::SetDisplaySettings(const DrawSetting& settings) {
  if (settings == settings_) return false;
  previous_ = settings_;
  settings_ = settings;
  return true;
}

void KivDraw::UseCsvSource() { graph_.src = GraphSetting::kFromJoinedTable; }

bool KivDraw::SetGraphSettings(const GraphSetting& graph) {
  if (graph == graph_) return false;
  graph_ = graph;
  return true;
}

bool KivDraw::SetLabelFont(const FontInfo& font) {
  if (font == settings_.labelStyle) return false;
  previous_ = settings_;
  settings_.labelStyle = font;
  return true;
}

const RankSetting* KivDraw::ShownRankSetting() const {
  // A non-null result therefore also proves that layer_ is set, which HasTranslucentClasses relies
  // on when it uses layer_ without a test.
  if ((settings_.thematicFlags & DrawSetting::kClassesShown) == 0 || layer_ == nullptr) return nullptr;
  return layer_->GetRankSetting();
}

bool KivDraw::HidesUnclassified() const {
  const RankSetting* rank = ShownRankSetting();
  return rank != nullptr && rank->unmatch == RankSetting::kHideUnmatched;
}

bool KivDraw::IsKindVisible(int kind) const {
  const DrawSetting& s = settings_;
  if ((s.layerFlags & DrawSetting::kLayerShown) == 0) return false;
  if (kind == 0) {
    for (const KindWord& k : kKindWords) {
      if ((s.*k.word & k.objectMask) != 0) return true;
    }
    return false;
  }
  const KindWord& k = WordOfKind(kind);
  const std::int32_t word = s.*k.word;
  const double denominator = ScaleDenominator();
  // Shapes and labels have separate scale ranges, so a failed shape test does not settle the
  // answer: a kind whose shapes are out of range can still be visible through its labels.
  if ((word & k.objectMask) != 0 && s.ShapesShownAt(denominator)) return true;
  return (word & DrawSetting::kLabelBit) != 0 && s.LabelsShownAt(denominator);
}

void KivDraw::GetDefaultLabelFont(FontInfo&) const {}

int KivDraw::RefreshDataWindows(QWidget*) { return 0; }

const SysEnvSettings& KivDraw::Environment() const {
  return layer_ != nullptr ? layer_->Environment() : kDefaultSysEnvSettings;
}

KivDraw* KivDrawOf(const KivData& layer) { return dynamic_cast<KivDraw*>(layer.Drawer()); }

// --- One paint ------------------------------------------------------------------------------

namespace {

// Multi-line labels: the working buffer of the text and the most lines drawn.
constexpr std::size_t kLabelTextBytes = 1023;
constexpr int kMaxLabelLines = 10;

// The view circles crossing points with this radius, in pixels.
constexpr int kCrossingRadius = 8;

}  // namespace

void PrepareDrawer(KivDraw& drawer, platform::Dc* dc, const VcTransform& transform,
                   const RECT& client, const RECT& update) {
  drawer.SetSurface(dc);
  PrepareCoordForPaint(drawer, dc, transform, client, update);
}

void KivDraw::DrawOnto(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                       const RECT& update) {
  PrepareDrawer(*this, &dc, transform, client, update);
  Draw();
  // The surface belongs to the caller, so the pointer must not outlive this call. The mark and
  // text methods test for null and then draw nothing.
  SetSurface(nullptr);
}

// Copies the environment's colours into the drawer. DrawBendMark uses the copied vertex colour, so
// a Draw that skips this step would use the colour of an earlier draw, or 0.
void KivDraw::PrepareColors() {
  const SysEnvSettings& env = Environment();
  vertexColour_ = static_cast<platform::Colour>(env.bendColor);
  nodeColour_ = static_cast<platform::Colour>(env.tnodeColor);
}

bool KivDraw::IsObjectSkipped(bool selectedPass, int state) const {
  if (state == kStateDeleted) return true;
  // The two passes split the objects: a selected one is drawn only in the selected pass, any other
  // only in the normal pass, so none is drawn twice in one Draw.
  if (selectedPass ? state != kStateSelected : state == kStateSelected) return true;
  // A mask of 0 means no filtering. During the quick redraw the mask holds one state, and objects
  // without that bit are skipped. The mask counts for screen output only, so other outputs draw
  // every state.
  const int mask = NoOffsetState();
  if (OutputMode() == kOutputScreen && mask != 0 && (mask & state) == 0) return true;
  return selectedOnly_ && state != kStateSelected;
}

// --- Label margins ----------------------------------------------------------------------------

RECT KivDraw::ComputeLabelMargin(const DrawSetting&, bool) const { return RECT{}; }

// A repaint has to cover labels as they were as well as how they will be. With an old left margin
// of 14 and a new one of 10, the result is 14. Calling this uses up the difference: a second call
// without a new change gives the current margins alone.
RECT KivDraw::GetChangedLabelMargin() {
  RECT margin = ComputeLabelMargin(settings_, false);
  if (previous_ != settings_) {
    const RECT old = ComputeLabelMargin(previous_, false);
    margin.left = std::max(margin.left, old.left);
    margin.top = std::max(margin.top, old.top);
    margin.right = std::max(margin.right, old.right);
    margin.bottom = std::max(margin.bottom, old.bottom);
    previous_ = settings_;
  }
  return margin;
}

// --- Conversions ------------------------------------------------------------------------------

bool KivDraw::GetLineLabelPoint(int n, const FPOINT* points, POINT& out) const {
  if (layer_ == nullptr) return false;
  FRECT client;
  if (!DeviceRectToWorld(DrawingRect(), client)) return false;
  // The search clips to the whole drawing area, on a copy of this drawer's transform.
  VcCoord coord = *this;
  // Only the copy gets the wider extent. Setting it on this drawer would change the clipping of
  // the rest of the paint.
  coord.SetViewExtent(client);
  if (!FindLineLabelPoint(coord, n, points, out)) return false;
  ApplyPrintOffset(&out, 1);
  return true;
}

RECT KivDraw::WorldRectToDrawing(const FRECT& r) const {
  RECT out{};
  if (!WorldRectToDevice(r, out)) return out;
  POINT corners[2] = {{out.left, out.top}, {out.right, out.bottom}};
  ApplyPrintOffset(corners, 2);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// --- Marks ------------------------------------------------------------------------------------

namespace {

using platform::Dc;

// The end pixel is left out on screen, so callers there pass an end one step beyond the last pixel
// they want.
void Line(Dc& dc, int x1, int y1, int x2, int y2) {
  const POINT p[2] = {{x1, y1}, {x2, y2}};
  dc.Polyline(p, 2);
}

// Multiplying before the integer division keeps precision: 4 at 600 dpi gives 2400 / 109 = 22,
// while dividing first would give 4 * 5 = 20. The result is rounded down.
int Scaled(int k, int dpi) { return k * dpi / kMarkPrinterDivisor; }

// The brush change is enclosed in SaveDC and RestoreDC so that the caller's brush survives for its
// next marks. The outline still uses the caller's pen.
void FilledCircle(Dc& dc, int x, int y, int r, platform::Colour colour) {
  dc.SaveDC();
  dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, colour});
  dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  dc.RestoreDC();
}

}  // namespace

void DrawVertexMark(Dc& dc, int x, int y, int style, platform::Colour colour) {
  switch (style) {
    // The box runs from -4 to +5 because its right and bottom edges are excluded, which leaves 9
    // pixels centred on the point. The other closed shapes follow the same pattern.
    case 0: dc.Ellipse(x - 4, y - 4, x + 5, y + 5); break;
    case 1: dc.Rectangle(x - 3, y - 3, x + 4, y + 4); break;
    case 2:
      Line(dc, x - 3, y - 3, x + 4, y + 4);
      Line(dc, x - 3, y + 3, x + 4, y - 4);
      break;
    case 3:
      // Two outlines one pixel apart make a heavier ring; style 4 does the same with squares.
      dc.Ellipse(x - 7, y - 7, x + 8, y + 8);
      dc.Ellipse(x - 8, y - 8, x + 9, y + 9);
      break;
    case 4:
      dc.Rectangle(x - 6, y - 6, x + 7, y + 7);
      dc.Rectangle(x - 7, y - 7, x + 8, y + 8);
      break;
    case 5:
      // Each arm of the cross is three parallel diagonals, the middle one through the centre and
      // its neighbours shifted by one pixel, which thickens the arm without a wider pen.
      Line(dc, x - 6, y - 5, x + 6, y + 7);
      Line(dc, x - 6, y - 6, x + 7, y + 7);
      Line(dc, x - 5, y - 6, x + 7, y + 6);
      Line(dc, x - 6, y + 5, x + 6, y - 7);
      Line(dc, x - 6, y + 6, x + 7, y - 7);
      Line(dc, x - 5, y + 6, x + 7, y - 6);
      break;
    case 6: dc.FillRect(x, y, x + 1, y + 1, colour); break;
    case 7:
      // With the end pixels left out, each line covers x - 1 and x, so the two rows form a 2 by 2
      // block.
      Line(dc, x - 1, y - 1, x + 1, y - 1);
      Line(dc, x - 1, y, x + 1, y);
      break;
    case 8:
      // The rows are 2, 4, 4 and 2 pixels wide, a 4 by 4 block without its corners that reads as a
      // small dot.
      Line(dc, x - 1, y - 2, x + 1, y - 2);
      Line(dc, x - 2, y - 1, x + 2, y - 1);
      Line(dc, x - 2, y, x + 2, y);
      Line(dc, x - 1, y + 1, x + 1, y + 1);
      break;
    default: break;
  }
}

void DrawVertexMarkScaled(Dc& dc, int x, int y, int style, platform::Colour colour, int dpi) {
  auto circle = [&](int r) { dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1); };
  auto square = [&](int r) { dc.Rectangle(x - r, y - r, x + r + 1, y + r + 1); };
  switch (style) {
    case 0: circle(Scaled(4, dpi)); break;
    case 1: square(Scaled(3, dpi)); break;
    case 2: {
      const int s = Scaled(3, dpi);
      Line(dc, x - s, y - s, x + s, y + s);
      Line(dc, x - s, y + s, x + s, y - s);
      break;
    }
    case 3:
      circle(Scaled(7, dpi));
      circle(Scaled(8, dpi));
      break;
    case 4:
      square(Scaled(6, dpi));
      square(Scaled(7, dpi));
      break;
    case 5: {
      // The gap between g and h spaces the three parallel strokes and grows with the resolution:
      // at 600 dpi g is 33 and h is 27, so neighbours start 6 pixels apart.
      const int g = Scaled(6, dpi);
      const int h = Scaled(5, dpi);
      Line(dc, x - g, y - h, x + h, y + g);
      Line(dc, x - g, y - g, x + g, y + g);
      Line(dc, x - h, y - g, x + g, y + h);
      Line(dc, x - g, y + h, x + h, y - g);
      Line(dc, x - g, y + g, x + g, y - g);
      Line(dc, x - h, y + g, x + g, y - h);
      break;
    }
    case 6: {
      const int r = Scaled(1, dpi);
      dc.FillRect(x, y, x + r, y + r, colour);
      break;
    }
    // Styles 7 and 8 are built from pixel rows on screen; here they become filled circles whose
    // radius follows the dpi.
    case 7: FilledCircle(dc, x, y, Scaled(1, dpi), colour); break;
    case 8: FilledCircle(dc, x, y, Scaled(2, dpi), colour); break;
    default: break;
  }
}

void DrawAnchorMarkScaled(Dc& dc, int x, int y, int dpi) {
  const int s = Scaled(3, dpi);
  Line(dc, x - s, y - s, x + s + 1, y + s + 1);
  Line(dc, x - s, y + s, x + s + 1, y - s - 1);
  const int r = Scaled(5, dpi);
  dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

void DrawCrossingCircles(Dc& dc, const VcCoord& coord, const std::vector<FPOINT>& points) {
  dc.SaveDC();
  dc.SelectPen(platform::Pen{platform::kPenSolid, coord.ScaleLineWidth(2), kSelectionColour, {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0});
  dc.SetBackgroundOpaque(false);
  for (const FPOINT& p : points) {
    POINT d;
    if (!coord.WorldToDevice(p, d)) continue;
    // The offset comes before the distance test, so the test judges the coordinates that are
    // really drawn.
    coord.ApplyPrintOffset(&d, 1);
    if (IsFarOffDevice(d)) continue;
    dc.Ellipse(d.x - kCrossingRadius, d.y - kCrossingRadius, d.x + kCrossingRadius + 1,
               d.y + kCrossingRadius + 1);
  }
  dc.RestoreDC();
}

void KivDraw::DrawBendMark(const FPOINT& p) {
  DrawNodeMark(p, Environment().bendStyle, vertexColour_);
}

void KivDraw::DrawNodeMark(const FPOINT& p, int style, platform::Colour colour) {
  if (dc_ == nullptr) return;
  POINT d;
  if (!WorldToDevice(p, d)) return;
  ApplyPrintOffset(&d, 1);
  if (IsFarOffDevice(d)) return;
  // Image output takes the scaled branch too, since only screen output uses fixed pixel shapes.
  if (OutputMode() == kOutputScreen) {
    DrawVertexMark(*dc_, d.x, d.y, style, colour);
  } else {
    DrawVertexMarkScaled(*dc_, d.x, d.y, style, colour, Dpi());
  }
}

void KivDraw::DrawAnchorMark(const FPOINT& p) {
  if (dc_ == nullptr) return;
  POINT d;
  if (!WorldToDevice(p, d)) return;
  ApplyPrintOffset(&d, 1);
  if (IsFarOffDevice(d)) return;
  const int x = d.x;
  const int y = d.y;
  if (OutputMode() == kOutputScreen) {
    Line(*dc_, x - 3, y - 3, x + 4, y + 4);
    Line(*dc_, x - 3, y + 3, x + 4, y - 4);
    dc_->Ellipse(x - 5, y - 5, x + 6, y + 6);
  } else {
    DrawAnchorMarkScaled(*dc_, x, y, Dpi());
  }
}

void KivDraw::TextOutLines(int x, int y, std::string_view text, int vertical, int lineHeight) {
  if (dc_ == nullptr) return;
  // A text of no more UTF-8 bytes than the buffer holds fits it in code page 932 as well
  // (no character takes more bytes there), and one without ';' is one line: written as
  // it is, without the cut and the split that most labels do not need.
  if (text.size() <= kLabelTextBytes && text.find(';') == std::string_view::npos) {
    dc_->TextOut(x, y, text);
    return;
  }
  const std::string buffer = platform::CutToCp932Bytes(text, kLabelTextBytes);
  CsvTokenizer tokens(buffer);
  std::vector<std::string> lines;
  // Text after the tenth line is dropped. If no line is found at all, the code below draws
  // nothing.
  while (static_cast<int>(lines.size()) < kMaxLabelLines) {
    std::optional<std::string> line = tokens.TokenSep(';');
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  const int n = static_cast<int>(lines.size());
  if (n == 1) {
    dc_->TextOut(x, y, lines[0]);
    return;
  }
  // The block is moved up before drawing because lines are written downwards. With 3 lines of
  // height 20, centring raises y by 20, which puts the middle line at the given y; mode 2 raises
  // it by 40, which puts the last line there.
  if (vertical == 1) {
    y -= (n - 1) * lineHeight / 2;
  } else if (vertical == 2) {
    y -= (n - 1) * lineHeight;
  }
  for (const std::string& line : lines) {
    dc_->TextOut(x, y, line);
    y += lineHeight;
  }
}

void KivDraw::MarkCrossingPoints(const std::vector<FPOINT>& points) {
  if (points.empty()) return;
  // The points are stored even without a host, so CrossingPoints still returns them.
  crossingPoints_ = points;
  if (DrawerHost* host = Host()) host->ShowCrossingCircles(crossingPoints_);
}

// The leading :: selects the free function, because inside the class this method's own name hides
// it.
void KivDraw::DrawCrossingCircles(platform::Dc& dc) const {
  ::DrawCrossingCircles(dc, *this, crossingPoints_);
}

// --- Quick redraw -----------------------------------------------------------------------------

void KivDraw::DrawStatesInto(QImage& image, const VcTransform& transform, const RECT& client) {
  platform::Dc dc(&image);
  if (!dc.IsValid()) return;
  // The image holds the client area; logical coordinates land on it through its origin.
  dc.SetViewportOrigin(-client.left, -client.top);
  SetSurface(&dc);
  // The transform must be set first: the thinning distances and the world extent below are derived
  // from it.
  SetTransform(transform);
  SetThinningFromScale();
  SetDrawingRect(client);
  SetPrintRect(client);
  FRECT extent;
  if (DeviceRectToWorld(client, extent)) SetViewExtent(extent);
  SetBrushOrigin(0, 0);
  dc.SetBrushOrigin(0, 0);
  // Marked objects go first so that the selected ones end up on top.
  SetNoOffsetState(kStateMarked);
  Draw();
  SetNoOffsetState(kStateSelected);
  Draw();
  // Without this reset the next screen paint would still skip everything that is not selected.
  SetNoOffsetState(0);
  // dc is local to this function, so the drawer must drop the pointer before it returns.
  SetSurface(nullptr);
}

bool KivDraw::HasTranslucentClasses() const {
  const RankSetting* rank = ShownRankSetting();
  return rank != nullptr && layer_->GeometryKind() != kKindPoint && rank->alpha != RankSetting::kOpaque;
}

void KivDraw::RedrawAfterEdit(QWidget* sender) {
  DrawerHost* host = Host();
  // The flag is cleared before the data windows refresh and read right after, so a cancellation
  // raised during the refresh stops this redraw and an older one does not. The windows are
  // refreshed even without a host.
  if (host != nullptr) host->SetQuickRedrawCancelled(false);
  RefreshDataWindows(sender);
  if (host == nullptr || host->QuickRedrawCancelled()) return;
  // A patch only draws over the image and cannot remove an object that is no longer selected.
  // Outside screen output the state mask has no effect either.
  if (selectedOnly_ || OutputMode() != kOutputScreen) {
    host->RedrawAll();
    return;
  }
  // Emptied before the patch is drawn, so the loop at the end sees only rectangles added during
  // this redraw.
  graphRects_.clear();
  const std::optional<VcTransform> transform = host->ViewTransform();
  QImage* image = host->CurrentLayerImage();
  if (!transform || image == nullptr) {
    // No current composition to patch: the next paint composes the whole window anyway.
    host->RedrawAll();
    return;
  }
  DrawStatesInto(*image, *transform, host->ViewClientRect());
  host->ShowPatchedLayerImage();
  host->InvalidateAll();

  // Where the patch cannot be right the layers are composed again: marked objects drawn
  // over the layers above this one, and under translucent colour classes every marked and
  // selected object, whose class colour was laid over itself a second time.
  std::vector<FRECT> rects;
  if (layer_ != nullptr) {
    if (HasTranslucentClasses()) {
      layer_->CollectObjectRects(rects, kStateMarked);
      layer_->CollectObjectRects(rects, kStateSelected);
    } else if (!host->IsTopUserLayer(layer_)) {
      layer_->CollectObjectRects(rects, kStateMarked);
    }
  }
  if (!rects.empty()) {
    // layer_ needs no test here, because rects can only be filled when it is set.
    if (layer_->GeometryKind() == kKindText) {
      host->RedrawAll();
    } else {
      host->RedrawLayersInRects(rects);
    }
  }
  if ((settings_.thematicFlags & DrawSetting::kGraphsShown) != 0) {
    for (const RECT& r : graphRects_) host->InvalidateLogicalRect(r);
  }
}
