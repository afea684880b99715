/*
 * Turns the curves, points and grid cells of the layers into device drawing, for the screen and
 * for print. Prepare has to run first, since drawing needs the dc, transform and rectangles it
 * sets; PlaceLabels sets its own transform and needs no dc. Draw runs one step for one layer, and
 * drawn_, the list that holds back repeated names, is cleared for each layer. On screen
 * DrawCurveNames finds the label points itself; for other output it reads those PlaceLabels
 * stored. Loops over curves and points start at index 1, so entry 0 is not drawn.
 */
#include "draw/SalDraw.h"

#include <algorithm>
#include <cmath>

#include <QImage>

#include "common/CoordinateCodes.h"
#include "common/ParaLine.h"
#include "common/WebMercator.h"
#include "draw/PaintPrepare.h"
#include "layers/KivData.h"

using platform::Brush;
using platform::BrushKind;
using platform::Pen;

namespace {

constexpr int kFontHeight = -13;
constexpr int kFontWeight = 400;
constexpr int kWidthMarkerWide = 2;
// Half widths of the double lines, in degrees: 0.3 and 0.15 arc-second.
constexpr double kOutlineHalfWidth = 0.0000833333;
constexpr double kSideHalfWidth = 0.0000416667;
constexpr int kDoubleLineStyle = 7;
constexpr double kCellDegrees = 1.0 / 1800.0;
constexpr platform::Colour kNameColour = platform::Rgb(0, 0, 255);
constexpr platform::Colour kFacilityColour = platform::Rgb(64, 64, 64);
constexpr platform::Colour kBlack = 0;
constexpr platform::Colour kWhite = 0xFFFFFF;

int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

void SalDraw::Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update) {
  dc_ = dc;
  PrepareCoordForPaint(*this, dc, transform, client, update);
}

POINT SalDraw::DeviceOf(double x, double y) const {
  POINT p{};
  WorldXYToDevice(x, y, p);
  ApplyPrintOffset(&p, 1);
  return p;
}

// A rectangle of zeros, without the print offset, is returned when r cannot be converted.
RECT SalDraw::WorldRectToDrawing(const FRECT& r) const {
  RECT out{};
  if (!WorldRectToDevice(r, out)) return out;
  POINT corners[2] = {{out.left, out.top}, {out.right, out.bottom}};
  ApplyPrintOffset(corners, 2);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The search runs on a copy whose view extent covers the whole drawing rectangle, so the extent
// this object culls with stays as it was. On false, out holds no usable label point.
bool SalDraw::LabelPoint(const SalCurve& c, POINT& out) const {
  FRECT client;
  if (!DeviceRectToWorld(DrawingRect(), client)) return false;
  VcCoord coord = *this;
  coord.SetViewExtent(client);
  if (!FindLineLabelPoint(coord, static_cast<int>(c.points.size()), c.points.data(), out)) return false;
  ApplyPrintOffset(&out, 1);
  return true;
}

bool SalDraw::Listed(const std::string& text) const {
  return std::find(drawn_.begin(), drawn_.end(), text) != drawn_.end();
}

// A call before Prepare draws nothing, and neither does an unknown step.
void SalDraw::Draw(const Sal& layer, const SalDispSetting& setting, int step) {
  if (dc_ == nullptr) return;
  CreateNamedFont(kFontHeight, kFontWeight, kFace, font_);
  switch (step) {
    case kStepCurves: DrawCurves(layer, setting); break;
    case kStepCurveNames: DrawCurveNames(layer, setting); break;
    case kStepPointNames: DrawPointNames(layer, setting); break;
    default: break;
  }
}

void SalDraw::DrawCurves(const Sal& layer, const SalDispSetting& s) {
  using D = SalDispSetting;
  if (!s.On(D::kBoundaries) && !s.On(D::kRailways) && !s.On(D::kRoads) && !s.On(D::kWater)) return;
  Pen layerPen;
  Pen blackPen;
  Pen doublePen;
  CreatePenFromStyle(layer.LineStyle(), layer.LineColour(), layerPen);
  CreatePenFromStyle(layer.LineStyle(), kBlack, blackPen);
  CreatePenFromStyle(kDoubleLineStyle, layer.LineColour(), doublePen);
  const std::vector<SalCurve>& curves = layer.Curves();
  std::size_t longest = 0;
  // Finds the longest curve in view before any drawing, because DrawCurve converts into buffer_
  // without checking its room. Curves of kinds that are switched off count too, which can only
  // make the buffer larger.
  for (std::size_t i = 1; i < curves.size(); ++i) {
    if (!IsRectOutside(curves[i].extent)) longest = std::max(longest, curves[i].points.size());
  }
  if (longest == 0) return;
  if (buffer_.size() < longest) buffer_.resize(longest);
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  for (std::size_t i = 1; i < curves.size(); ++i) {
    const SalCurve& c = curves[i];
    if (IsRectOutside(c.extent)) continue;
    const bool shown = (s.On(D::kBoundaries) && c.kind == kSalCurveBoundary) ||
                       (s.On(D::kRoads) && c.kind == kSalCurveRoad) ||
                       (s.On(D::kRailways) && c.kind == kSalCurveRailway) ||
                       (s.On(D::kWater) && c.kind == kSalCurveWater);
    if (!shown) continue;
    // The wide marker is tested first, so such a curve is black whatever its flags.
    dc_->SelectPen(c.widthMarker == kWidthMarkerWide ? blackPen : c.flags == kSalFlagTr ? doublePen : layerPen);
    DrawCurve(c);
  }
  dc_->SelectPen(Pen{platform::kPenSolid, 1, kBlack, {}});
  dc_->RestoreDC();
}

// Needs buffer_ to have room for all points of the curve, which DrawCurves sees to. A curve with
// kSalFlagEr is drawn as its outline alone; one with kSalFlagHr gets its side lines and then the
// curve itself. The half widths are multiplied by ScaleX: at a ScaleX of 60000 the outline lies
// about 5 device units out and the side lines about 2.5.
void SalDraw::DrawCurve(const SalCurve& curve) {
  const int n = WorldToDevicePolyline(static_cast<int>(curve.points.size()), curve.points.data(), buffer_.data());
  if (n < 2) return;
  auto drawSides = [this](const std::vector<FPOINT>& side) {
    std::vector<POINT> pts;
    pts.reserve(side.size());
    for (const FPOINT& p : side) {
      // A point with x below the limit is a separator, not a position. It ends the current run,
      // since joining across it would draw a stray line between two sides.
      if (p.x < kParaLineSeparatorLimit) {
        if (pts.size() >= 2) dc_->Polyline(pts.data(), static_cast<int>(pts.size()));
        pts.clear();
        continue;
      }
      pts.push_back(POINT{RoundHalfAway(p.x), RoundHalfAway(p.y)});
    }
    // The last run is drawn here, as no separator need follow it.
    if (pts.size() >= 2) dc_->Polyline(pts.data(), static_cast<int>(pts.size()));
  };
  ParaLine para;
  std::vector<FPOINT> out;
  if ((curve.flags & kSalFlagEr) != 0) {
    para.Build(kParaLineOutline, n, buffer_.data(), ScaleX() * kOutlineHalfWidth, out);
    drawSides(out);
    return;
  }
  if ((curve.flags & kSalFlagHr) != 0) {
    para.Build(kParaLineBoth, n, buffer_.data(), ScaleX() * kSideHalfWidth, out);
    drawSides(out);
  }
  dc_->Polyline(buffer_.data(), n);
}

// Station names ask for a railway curve that also has kSalFlagEr, while line names take every
// railway curve. DrawCurveNames and PlaceLabels share this test, so both look at the same curves.
bool SalDraw::CurveNamed(const SalCurve& c, const SalDispSetting& s) const {
  using D = SalDispSetting;
  return (s.On(D::kRoadNames) && c.kind == kSalCurveRoad) || (s.On(D::kLineNames) && c.kind == kSalCurveRailway) ||
         (s.On(D::kStationNames) && c.kind == kSalCurveRailway && (c.flags & kSalFlagEr) != 0) ||
         (s.On(D::kRiverNames) && c.kind == kSalCurveWater);
}

void SalDraw::DrawCurveNames(const Sal& layer, const SalDispSetting& s) {
  using D = SalDispSetting;
  if (suppressLabels_) return;
  drawn_.clear();
  if (!s.On(D::kLineNames) && !s.On(D::kStationNames) && !s.On(D::kRoadNames) && !s.On(D::kRiverNames)) return;
  dc_->SaveDC();
  dc_->SetTextColour(kNameColour);
  dc_->SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc_->SetBackgroundOpaque(false);
  dc_->SelectFont(font_);
  const bool stations = s.On(D::kStationNames);
  const std::vector<SalCurve>& curves = layer.Curves();
  for (std::size_t i = 1; i < curves.size(); ++i) {
    const SalCurve& c = curves[i];
    if (IsRectOutside(c.extent) || !CurveNamed(c, s)) continue;
    const std::optional<std::string> name = layer.GetAttributeText(2, "名称", c.row);
    // Output other than to the screen relies on an earlier PlaceLabels call with the same
    // switches. Repeated names were dropped there, by leaving their curves at kSalNoLabel, so
    // drawn_ is not consulted. The stored point is in world coordinates and gets the print offset
    // only now.
    if (OutputMode() != kOutputScreen) {
      if (c.label.y == kSalNoLabel) continue;
      POINT p{};
      WorldToDevice(c.label, p);
      ApplyPrintOffset(&p, 1);
      const std::string text = stations && c.names ? *c.names : name.value_or(std::string());
      if (!text.empty()) dc_->TextOut(p.x, p.y, text);
      continue;
    }
    POINT p{};
    // A curve without a label point does not use up its name, so a later curve of the same name
    // can still show it.
    if (!LabelPoint(c, p)) continue;
    if (stations && c.names) {
      if (Listed(*c.names)) continue;
      dc_->TextOut(p.x, p.y, *c.names);
      drawn_.push_back(*c.names);
      continue;
    }
    if (!name || Listed(*name)) continue;
    // An empty name is listed but not drawn.
    if (!name->empty()) dc_->TextOut(p.x, p.y, *name);
    drawn_.push_back(*name);
  }
  dc_->RestoreDC();
}

// Label suppression does not apply here, and no label pass is needed: the position comes straight
// from the point, for screen and print alike.
void SalDraw::DrawPointNames(const Sal& layer, const SalDispSetting& s) {
  using D = SalDispSetting;
  drawn_.clear();
  if (!s.On(D::kFacilityNames) && !s.On(D::kPlaceNames) && !s.On(D::kMunicipalityNames)) return;
  dc_->SaveDC();
  dc_->SelectBrush(Brush{BrushKind::Solid, kFacilityColour});
  dc_->SelectPen(Pen{platform::kPenNull, 1, 0, {}});
  dc_->SetTextColour(kNameColour);
  dc_->SetBackgroundOpaque(false);
  dc_->SelectFont(font_);
  // Place names are aligned by their top edge, so moving them up by half a text height centres
  // them on the point.
  const int half = dc_->GetTextExtent("0").cy / 2;
  const bool screen = OutputMode() == kOutputScreen;
  const std::vector<SalPoint>& points = layer.Points();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const SalPoint& pt = points[i];
    if (!pt.name || ClipCodeXY(pt.x, pt.y) != 0) continue;
    const bool shown = (s.On(D::kFacilityNames) && pt.kind == kSalPointFacility) ||
                       (s.On(D::kPlaceNames) && pt.kind == kSalPointPlaceName) ||
                       (s.On(D::kMunicipalityNames) && pt.kind == kSalPointAdministrative);
    if (!shown) continue;
    const POINT p = DeviceOf(pt.x, pt.y);
    if (pt.kind == kSalPointFacility) {
      // Facility names stand beside their circle; two facilities of one name both show.
      const int a = screen ? 2 : ScaleLineWidth(2);
      const int b = screen ? 3 : ScaleLineWidth(3);
      const int c = screen ? 4 : ScaleLineWidth(4);
      // The box reaches one unit further right and down than left and up: on screen a point at x
      // 100 gets 98 to 103, and its name starts at 104.
      dc_->Ellipse(p.x - a, p.y - a, p.x + b, p.y + b);
      dc_->SetTextAlign(platform::kTextLeft | platform::kTextTop);
      dc_->TextOut(p.x + c, p.y - c, *pt.name);
      continue;
    }
    if (Listed(*pt.name)) continue;
    dc_->SetTextAlign(platform::kTextCenter | platform::kTextTop);
    dc_->TextOut(p.x, p.y - half, *pt.name);
    drawn_.push_back(*pt.name);
  }
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  dc_->SelectPen(Pen{platform::kPenSolid, 1, kBlack, {}});
  dc_->RestoreDC();
}

// Has to choose names as DrawCurveNames does, since printing draws whatever has a label. The first
// curve with a label point gets the name; later ones keep kSalNoLabel. With all four switches off
// the old labels stay, but DrawCurveNames then returns before reading them.
void SalDraw::PlaceLabels(Sal& layer, const SalDispSetting& s, const VcTransform& transform, const RECT& rect) {
  using D = SalDispSetting;
  if (!s.On(D::kLineNames) && !s.On(D::kStationNames) && !s.On(D::kRoadNames) && !s.On(D::kRiverNames)) return;
  SetTransform(transform);
  SetDrawingRect(rect);
  FRECT world;
  if (DeviceRectToWorld(rect, world)) SetViewExtent(world);
  // The label is converted back to world coordinates, so the print offset must stay out of it;
  // DrawCurveNames adds it later.
  const bool before = SetNoPrintOffset(true);
  drawn_.clear();
  const bool stations = s.On(D::kStationNames);
  for (std::size_t i = 1; i < layer.Curves().size(); ++i) {
    SalCurve& c = layer.Curves()[i];
    // Reset before any test, so that a label from an earlier pass cannot survive on a curve that
    // gets none this time.
    c.label = FPOINT{kSalNoLabel, kSalNoLabel};
    if (IsRectOutside(c.extent) || !CurveNamed(c, s)) continue;
    POINT p{};
    if (!LabelPoint(c, p)) continue;
    if (stations && c.names) {
      if (!Listed(*c.names)) {
        DeviceToWorld(p, c.label);
        drawn_.push_back(*c.names);
      }
      continue;
    }
    const std::optional<std::string> name = layer.GetAttributeText(2, "名称", c.row);
    if (!name || Listed(*name)) continue;
    DeviceToWorld(p, c.label);
    drawn_.push_back(*name);
  }
  SetNoPrintOffset(before);
}

void SalDraw::DrawMeshCells(const Sal& layer, const SalDispSetting& s) {
  if (dc_ == nullptr || !s.MeshDrawn() || !layer.HasCells()) return;
  const FRECT& g = layer.GridExtent();
  const int columns = layer.Columns();
  const int rows = layer.GridRows();
  const double dx = (g.xmax - g.xmin) / columns;
  const double dy = (g.ymax - g.ymin) / rows;
  const bool mercator = layer.CoordinateKind() == kCoordWebMercator;
  const std::vector<std::int32_t>& colours = layer.CellColours();
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const std::int32_t colour = colours[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) +
                                          static_cast<std::size_t>(j)];
      if (colour == kSalNoColour) continue;
      // The first row of colours is the one with the largest y: with 3 rows, row 0 starts at ymin
      // + 2 * dy and row 2 at ymin.
      FPOINT a{g.xmin + j * dx, g.ymin + (rows - 1 - i) * dy};
      // The size of a cell is fixed at 1/1800 degree, or 2 arc-seconds, both ways; dx and dy only
      // set where it starts.
      FPOINT b{a.x + kCellDegrees, a.y + kCellDegrees};
      // The grid extent is in degrees even for a Web Mercator layer. The corners are converted
      // only now because b is derived from a while a is still in degrees.
      if (mercator) {
        LonLatToMercator(a, a);
        LonLatToMercator(b, b);
      }
      const FRECT cell{a.x, a.y, b.x, b.y};
      if (IsRectOutside(cell)) continue;
      const RECT r = WorldRectToDrawing(cell);
      dc_->FillRect(r.left, r.top, r.right, r.bottom, static_cast<platform::Colour>(colour));
    }
  }
  dc_->SetBackgroundColour(kWhite);
}

void DrawSalSteps(SalDraw& drawer, const SalBackground& sal, platform::Dc& dc, const VcTransform& transform,
                  const RECT& client, const RECT& update, int first, int end) {
  if (sal.IsEmpty()) return;
  // Steps are the outer loop, so that when the range covers both, the names of all layers come
  // after the curves of all layers and are not crossed by them.
  for (int step = first; step < end; ++step) {
    drawer.Prepare(&dc, transform, client, update);
    for (const auto& layer : sal.Layers()) drawer.Draw(*layer, sal.DispSetting(), step);
  }
}

void DrawSalShading(const SalBackground& sal, platform::Dc& dc, const VcTransform& transform, const RECT& client,
                    const RECT& update) {
  const SalDispSetting& s = sal.DispSetting();
  if (!s.MeshDrawn()) return;
  const int alpha = s.relief.alpha;
  SalDraw drawer;
  if (alpha >= ReliefSetting::kOpaque) {
    drawer.Prepare(&dc, transform, client, update);
    for (const auto& layer : sal.Layers()) drawer.DrawMeshCells(*layer, s);
    return;
  }
  const int width = update.right - update.left;
  const int height = update.bottom - update.top;
  if (width <= 0 || height <= 0) return;
  // Cells go into a white picture first; only what they cover is blended onto the map.
  QImage cells(width, height, QImage::Format_RGB32);
  cells.fill(Qt::white);
  {
    // The block ends the life of cellDc, and with it the drawing into cells, before the blend
    // reads the picture.
    platform::Dc cellDc(&cells);
    // Cells are drawn at the map's device coordinates, while the picture covers just the update
    // rectangle. With update.left at 200, x 230 lands in column 30.
    cellDc.SetViewportOrigin(-update.left, -update.top);
    drawer.Prepare(&cellDc, transform, client, update);
    for (const auto& layer : sal.Layers()) drawer.DrawMeshCells(*layer, s);
  }
  // White counts as empty here, so a cell whose own colour is white leaves the map as it was.
  dc.BlendNonWhite(update.left, update.top, cells, alpha);
}
