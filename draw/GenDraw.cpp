#include "draw/GenDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/MapScale.h"
#include "common/Numbers.h"
#include "common/SysEnvSettings.h"
#include "raster/CDib.h"
#include "draw/FillPatterns.h"
#include "draw/MarkManager.h"
#include "draw/MarkTables.h"
#include "layers/Gen.h"

namespace {

using platform::Brush;
using platform::BrushKind;
using platform::Colour;
using platform::Dc;
using platform::Pen;

constexpr Colour kWhite = 0xFFFFFF;
// Pure white means "not drawn" in the translucent layer image, so white objects draw in
// this colour instead.
constexpr Colour kNearWhite = 0xFEFEFE;
constexpr Colour kCasingColour = platform::Rgb(64, 64, 64);
constexpr Colour kRailwayDashColour = platform::Rgb(254, 254, 254);

// Line-style codes from 1000 carry an arrowhead.
constexpr int kArrowStyleBase = 1000;
// Special line selectors.
constexpr int kCasedLine = 6;
constexpr int kWideCasedLine = 7;
constexpr int kRailwayLine = 8;

// Brush codes of polygon fills.
constexpr int kBrushSolid = 0;
constexpr int kBrushLastHatch = 6;
constexpr int kBrushFirstPattern = 9;
constexpr int kBrushLastPattern = 11;
// Printers above this resolution get the hatch patterns drawn for their dpi.
constexpr int kHatchPrinterDpiLimit = 200;

// Ground sizes of the marks: the pen of vector marks is 9 m wide; one shape unit is 100 m.
constexpr double kVectorPenMetres = 9.0;
constexpr double kShapeUnitMetres = 100.0;
// On screen a vector mark smaller than this many pixels per shape unit is a dot.
constexpr double kSmallestScreenMark = 2.0;
constexpr int kBitmapMarkHalfSize = 8;
constexpr int kArrowLength = 12;
constexpr double kCos22_5 = 0.9238795325;
constexpr double kSin22_5 = 0.3826834324;

// The dash and the gap of a railway line's white dashes for the line width: 10, 15, 20,
// 25 for the widths 1 to 4 that the style pickers offer, and the same steps for the widths
// no picker offers.
int RailwayDash(int width) { return 5 * (std::max(width, 1) + 1); }

Colour NotWhite(Colour c) { return (c & 0xFFFFFF) == kWhite ? kNearWhite : c; }

Pen GeometricPen(int width, Colour colour) {
  return Pen{platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat |
                 platform::kPenJoinMiter,
             width, colour, {}};
}

// The shape of a vector code without a table of its own: it adds nothing to the circle.
const FPOINT kDefaultShape[] = {{-0.4, -0.2}, {0.6, 0}, {-0.4, 0.2}, {-0.3, 0}, {-0.4, -0.2},
                                {100, 100}};

// Object loop bounds: object 0 is every record, n only record n.
struct Range {
  int first;
  int last;
};
Range RangeOf(int object, int count) {
  if (object == 0) return {1, count};
  if (object < 1 || object > count) return {1, 0};
  return {object, object};
}

}  // namespace

GenDraw::GenDraw(Gen* layer, MarkManager* marks, FillPatterns* patterns, DrawerHost* host)
    : KivDraw(layer, host), gen_(layer), marks_(marks), patterns_(patterns) {
  settings_.lineFlags = 1;
  settings_.nodeFlags = 0;
  settings_.pointFlags = 1;
  settings_.polygonFlags = 3;
  if (layer == nullptr || !layer->HasDbf()) settings_.labelDataSource = DrawSetting::kFromAttributes;
  // The styles the layer's next new objects receive.
  settings_.lineColor = 0x4080FF;
  settings_.lineStyle = 3;
  settings_.pointColor = 0x0000FF;
  GetDefaultLabelFont(settings_.labelStyle);
  previous_ = settings_;
}

GenDraw::~GenDraw() = default;

void GenDraw::SetDataWindows(std::unique_ptr<LayerDataWindows> windows) { windows_ = std::move(windows); }

void GenDraw::SetLegendWindows(std::unique_ptr<ThematicLegendWindows> windows) { legends_ = std::move(windows); }

void GenDraw::ShowGraphLegend(const RECT* place) {
  if (legends_) legends_->ShowLegend(ThematicLegend::kGraph, place);
}

void GenDraw::ShowRankLegend(const RECT* place) {
  if (legends_) legends_->ShowLegend(ThematicLegend::kRank, place);
}

void GenDraw::ShowGraphLegendWindow(bool show) {
  if (legends_) legends_->ShowLegendWindow(ThematicLegend::kGraph, show);
}

void GenDraw::ShowRankLegendWindow(bool show) {
  if (legends_) legends_->ShowLegendWindow(ThematicLegend::kRank, show);
}

bool GenDraw::HideGraphDisplay() {
  DrawSetting settings = DisplaySettings();
  if (!settings.ClearGraphFlag()) return false;
  SetDisplaySettings(settings);
  if (legends_) legends_->DestroyLegend(ThematicLegend::kGraph);
  return true;
}

bool GenDraw::HideRankDisplay() {
  DrawSetting settings = DisplaySettings();
  if (!settings.ClearRankFlag()) return false;
  SetDisplaySettings(settings);
  if (legends_) legends_->DestroyLegend(ThematicLegend::kRank);
  return true;
}

void GenDraw::ShowSelectionData() {
  if (windows_) windows_->ShowSelectionData();
}

QWidget* GenDraw::ShowJoinedCsvRows(const std::vector<AttrListRow>& rows) {
  return windows_ ? windows_->ShowJoinedCsvRows(rows) : nullptr;
}

int GenDraw::RefreshDataWindows(QWidget* sender) {
  return windows_ ? windows_->RefreshWindows(sender) : 0;
}

void GenDraw::GetDefaultLabelFont(FontInfo& font) const {
  font.font = LogFont{};
  font.font.height = -13;
  font.font.weight = 400;
  font.font.charSet = 128;
  font.font.faceName = "ＭＳ Ｐゴシック";
  font.textColor = 0;
  font.backMode = FontInfo::kBackOpaque;
  switch (gen_ != nullptr ? gen_->GeometryKind() : 0) {
    case kKindPoint: font.horzPlace = 0; font.vertPlace = 1; break;
    case kKindLine: font.horzPlace = 0; font.vertPlace = 0; break;
    case kKindPolygon: font.horzPlace = 1; font.vertPlace = 1; break;
    default: break;
  }
}

// --- Set-up and filters -------------------------------------------------------------------

bool GenDraw::ClassesShown() const {
  return ShownRankSetting() != nullptr;
}

bool GenDraw::GetObjectStyle(int index, Legend& out) const {
  if (gen_ == nullptr || index < 1 || index > gen_->ObjectRecordCount()) return false;
  if (gen_->GetObjectState(index) == kStateDeleted) return false;
  // Line styles above this carry an arrowhead, which a sample does not show.
  constexpr std::int32_t kArrowStyleBase = 1000;
  Legend item;
  switch (gen_->GeometryKind()) {
    case kKindPoint: {
      const GenPoint& p = gen_->Point(index);
      const bool classed = HasClass(p.classColour);
      item.kind = kLegendMark;
      item.colour = classed ? static_cast<platform::Colour>(p.classColour) : p.colour;
      item.style = classed ? p.classSymbol : p.symbol;
      break;
    }
    case kKindLine: {
      const GenLine& l = gen_->Line(index);
      const bool classed = HasClass(l.classColour);
      item.kind = kLegendLine;
      item.colour = classed ? static_cast<platform::Colour>(l.classColour) : l.colour;
      const std::int32_t style = classed ? l.classLineStyle : l.lineStyle;
      item.style = style > kArrowStyleBase ? style - kArrowStyleBase : style;
      break;
    }
    case kKindPolygon: {
      const GenPolygon& p = gen_->Polygon(index);
      const bool classed = HasClass(p.classFillColour);
      item.kind = kLegendFill;
      item.colour = classed ? static_cast<platform::Colour>(p.classFillColour) : p.fillColour;
      item.style = classed ? p.classFillCode : p.fillCode;
      item.borderColour = classed ? p.classBoundaryColour : p.boundaryColour;
      item.borderStyle = classed ? p.classBoundaryStyle : p.boundaryStyle;
      break;
    }
    default: return false;
  }
  out = item;
  return true;
}

bool GenDraw::ClassesTranslucent() const {
  const RankSetting* rank = ShownRankSetting();
  return rank != nullptr && rank->IsTranslucent();
}

bool GenDraw::DrawsSelected(int state) const { return state == kStateSelected && !selectedOnly_; }

double GenDraw::GroundResolution() const {
  const FRECT& e = ViewExtent();
  return GroundMetresPerDeviceUnit((e.ymin + e.ymax) / 2.0, ScaleX(), WebMercator());
}

int GenDraw::MaxVisibleLineVertices() const {
  if (gen_ == nullptr) return 0;
  int most = 0;
  for (int i = 1; i <= gen_->LineRecordCount(); ++i) {
    const GenLine& line = gen_->Line(i);
    if (line.state == kStateDeleted || IsRectOutside(line.extent)) continue;
    most = std::max(most, line.VertexCount());
  }
  return most;
}

// --- Draw ---------------------------------------------------------------------------------

void GenDraw::Draw() {
  if (gen_ == nullptr || dc_ == nullptr) return;
  if ((settings_.layerFlags & DrawSetting::kLayerShown) == 0) return;
  PrepareColors();
  patternImages_ = {};
  const double denominator = ScaleDenominator();
  if (settings_.ShapesShownAt(denominator)) {
    switch (gen_->GeometryKind()) {
      case kKindPoint: DrawPoints(0); break;
      case kKindLine:
        DrawLines(0);
        DrawEndPointMarks();
        break;
      case kKindPolygon: DrawPolygons(0); break;
      case kKindText: DrawTextAnchors(0); break;
      default: break;
    }
    if (gen_->GeometryKind() != kKindText) DrawGraphs(0);
  }
  // Text objects are shown inside the label range only; their anchor marks follow the
  // shape range.
  if (settings_.LabelsShownAt(denominator)) {
    switch (gen_->GeometryKind()) {
      case kKindPoint: DrawPointLabels(0); break;
      case kKindLine: DrawLineLabels(0); break;
      case kKindPolygon: DrawPolygonLabels(0); break;
      case kKindText: DrawTextObjects(0); break;
      default: break;
    }
  }
}

// --- Points -------------------------------------------------------------------------------

void GenDraw::DrawPoints(int object) {
  if (gen_->PointRecordCount() == 0 || (settings_.pointFlags & DrawSetting::kShapeBit) == 0) return;
  Dc& dc = *dc_;
  dc.SaveDC();
  const Pen anchorPen{platform::kPenSolid, ScaleLineWidth(1), kOutlineColour, {}};
  const Pen selectionPen{platform::kPenSolid, ScaleLineWidth(1), kSelectionColour, {}};
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  const double resolution = GroundResolution();
  const int vectorPenWidth = resolution > 0 ? RoundToInt(kVectorPenMetres / resolution) : 1;
  const bool screen = OutputMode() == kOutputScreen;
  const bool imageOutput = OutputMode() == kOutputPrintPage;
  // Printed and exported marks are redrawn at the output resolution.
  const int previousDpi = marks_ != nullptr ? marks_->GetDpi() : 0;
  if (marks_ != nullptr) {
    if (!screen) marks_->SetDpi(Dpi());
    marks_->BeginDraw();
  }
  // A bitmap mark is centred on its point by its own size at the output resolution, which
  // grows by the mark-size rule, not by the printer's line-width rule.
  const int half = marks_ != nullptr ? marks_->GetBitmapMarkSize() / 2 : kBitmapMarkHalfSize;
  const Range range = RangeOf(object, gen_->PointRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      const GenPoint& p = gen_->Point(i);
      if (IsObjectSkipped(selectedPass, p.state) || ClipCodeXY(p.x, p.y) != 0) continue;
      if (IsHidden(p.classColour)) continue;
      const bool classed = HasClass(p.classColour);
      Colour colour = classed ? static_cast<Colour>(p.classColour) : p.colour;
      const int code = classed ? p.classSymbol : p.symbol;
      const bool selected = DrawsSelected(p.state);
      if (selected) colour = kSelectionColour;
      POINT d;
      if (!WorldXYToDevice(p.x, p.y, d)) continue;
      ApplyPrintOffset(&d, 1);
      if (IsFarOffDevice(d)) continue;
      if (IsVectorMarkCode(code)) {
        bool drawn;
        if (imageOutput) {
          dc.SelectPen(Pen{platform::kPenSolid, std::max(vectorPenWidth, 1), colour, {}});
          drawn = PaintVectorMarkGdi(dc, d.x, d.y, code, colour);
        } else {
          drawn = PaintVectorMarkGdiPlus(dc, d.x, d.y, code, colour, vectorPenWidth);
        }
        if (drawn) continue;
      }
      // On screen a selected simple icon (codes 1-39) shows its picture in the selection
      // colour, which the bitmap mark in that colour is.
      bool drawn = false;
      if (marks_ != nullptr) {
        if (!screen) drawn = marks_->DrawSymbol(dc, d.x, d.y, colour, code);
        if (!drawn) drawn = marks_->DrawBitmapMark(dc, d.x - half, d.y - half, colour, code);
      }
      if (!drawn) {
        dc.SelectPen(selected ? selectionPen : anchorPen);
        dc.SelectBrush(Brush{BrushKind::Null, 0});
        DrawAnchorMark({p.x, p.y});
      }
    }
  }
  if (marks_ != nullptr) {
    marks_->EndDraw();
    if (!screen) marks_->SetDpi(previousDpi);
  }
  dc.RestoreDC();
}

// --- Vector marks -------------------------------------------------------------------------

std::vector<std::vector<POINT>> GenDraw::BuildMarkOutline(int point, int code, double dx, double dy,
                                                          double angle) const {
  std::vector<std::vector<POINT>> parts;
  if (gen_ == nullptr || point < 1 || point > gen_->PointRecordCount()) return parts;
  const GenPoint& p = gen_->Point(point);
  if (HasClass(p.classColour)) code = p.classSymbol;
  const double resolution = GroundResolution();
  if (!(resolution > 0)) return parts;
  double px = 0.0;
  double py = 0.0;
  if (WorldToDeviceF(FPOINT{p.x + dx, p.y + dy}, px, py) == 0) return parts;
  const FPOINT* shape = nullptr;
  int count = IsVectorMarkCode(code) ? GetVectorMarkShape(code, &shape) : 0;
  if (count <= 0 || shape == nullptr) {
    shape = kDefaultShape;
    count = static_cast<int>(std::size(kDefaultShape));
  }
  const double f = kShapeUnitMetres / resolution;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  std::vector<POINT> part;
  for (int k = 0; k < count; ++k) {
    const FPOINT& v = shape[k];
    if (v.x > kShapeEndX) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
      continue;
    }
    part.push_back({RoundToInt(px + f * v.x * c + f * v.y * s), RoundToInt(py + f * v.x * s - f * v.y * c)});
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

void GenDraw::DrawMarkOutline(Dc& dc, int point, int code, double dx, double dy, double angle) {
  for (const std::vector<POINT>& part : BuildMarkOutline(point, code, dx, dy, angle)) {
    if (part.size() == 1) {
      dc.Polyline(std::vector<POINT>{part[0], part[0]}.data(), 2);
    } else {
      dc.Polyline(part.data(), static_cast<int>(part.size()));
    }
  }
}

bool GenDraw::GetMarkDeviceRect(int point, int code, double dx, double dy, double angle, RECT& out) const {
  bool any = false;
  for (const std::vector<POINT>& part : BuildMarkOutline(point, code, dx, dy, angle)) {
    for (const POINT& q : part) {
      if (!any) {
        out = {q.x, q.y, q.x, q.y};
        any = true;
      }
      out.left = std::min(out.left, q.x);
      out.top = std::min(out.top, q.y);
      out.right = std::max(out.right, q.x);
      out.bottom = std::max(out.bottom, q.y);
    }
  }
  if (!any) return false;
  out = {out.left - 1, out.top - 1, out.right + 1, out.bottom + 1};
  return true;
}

bool GenDraw::PaintVectorMarkGdi(Dc& dc, int x, int y, int code, Colour colour) {
  return PaintVectorMark(dc, x, y, code, colour, false);
}

bool GenDraw::PaintVectorMarkGdiPlus(Dc& dc, int x, int y, int code, Colour colour, int penWidth) {
  dc.SaveDC();
  dc.SelectPen(Pen{platform::kPenSolid | platform::kPenGeometric, std::max(penWidth, 1), colour, {}});
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  const bool drawn = PaintVectorMark(dc, x, y, code, colour, true);
  dc.RestoreDC();
  return drawn;
}

bool GenDraw::PaintVectorMark(Dc& dc, int x, int y, int code, Colour colour, bool smooth) {
  const double resolution = GroundResolution();
  if (!(resolution > 0)) return false;
  const double s = kShapeUnitMetres / resolution;
  if (OutputMode() == kOutputScreen && s < kSmallestScreenMark) {
    const int side = s < 1 ? 1 : 2;
    dc.FillRect(x, y, x + side, y + side, colour);
    return true;
  }
  if (smooth) dc.SetSmoothing(true);
  auto circle = [&](int r) { dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1); };
  if (code >= 10101) {
    // Numbered marks: the number in a white circle.
    const int r = RoundToInt(0.75 * s);
    dc.SaveDC();
    dc.SelectBrush(Brush{BrushKind::Solid, kWhite});
    circle(r);
    LogFont font;
    font.height = RoundToInt(1.2 * s);
    font.weight = 400;
    font.charSet = 1;
    font.faceName = "MS UI Gothic";
    dc.SelectFont(font);
    dc.SetTextColour(colour);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    char text[8];
    std::snprintf(text, sizeof text, "%d", code % 100);
    const platform::TextSize size = dc.GetTextExtent(text);
    dc.TextOut(x - size.cx / 2, y - size.cy / 2, text);
    dc.RestoreDC();
    if (smooth) dc.SetSmoothing(false);
    return true;
  }
  if (code == 10001) {
    circle(RoundToInt(1.25 * s));
    circle(RoundToInt(0.75 * s));
  } else {
    circle(RoundToInt(s));
  }
  const FPOINT* shape = nullptr;
  int count = GetVectorMarkShape(code, &shape);
  if (count <= 0 || shape == nullptr) {
    shape = kDefaultShape;
    count = static_cast<int>(std::size(kDefaultShape));
  }
  std::vector<POINT> part;
  bool opened = false;
  for (int k = 0; k < count; ++k) {
    const FPOINT& v = shape[k];
    if (v.x <= kShapeEndX) {
      part.push_back({x + RoundToInt(s * v.x), y - RoundToInt(s * v.y)});
      continue;
    }
    // The figure before the first end is the outline circle, drawn above.
    if (!opened) {
      opened = true;
      part.clear();
      continue;
    }
    if (!part.empty()) {
      const bool dot = std::all_of(part.begin(), part.end(), [&](const POINT& q) {
        return q.x == part[0].x && q.y == part[0].y;
      });
      if (dot) {
        dc.SetPixel(part[0].x, part[0].y, colour);
      } else if (v.y > kShapeEndX) {
        if (smooth) {
          dc.SaveDC();
          dc.SelectPen(Pen{platform::kPenNull, 1, 0, {}});
          dc.SelectBrush(Brush{BrushKind::Solid, colour});
          dc.Polygon(part.data(), static_cast<int>(part.size()));
          dc.RestoreDC();
        } else {
          dc.Polygon(part.data(), static_cast<int>(part.size()));
        }
      } else {
        dc.Polyline(part.data(), static_cast<int>(part.size()));
      }
    }
    part.clear();
  }
  if (smooth) dc.SetSmoothing(false);
  return true;
}

// --- Lines --------------------------------------------------------------------------------

void GenDraw::PaintTranslucent(const std::function<bool(Dc&)>& paint, int opacity) {
  const RECT& u = PrintRect();
  const int w = u.right - u.left;
  const int h = u.bottom - u.top;
  if (w <= 0 || h <= 0) return;
  QImage layer(w, h, QImage::Format_RGB32);
  if (layer.isNull()) return;
  layer.fill(Qt::white);
  // Page coordinates (no print offset) place the image at the update rectangle.
  const int ox = NoPrintOffset() ? u.left : 0;
  const int oy = NoPrintOffset() ? u.top : 0;
  bool drawn = false;
  {
    Dc layerDc(&layer);
    if (!layerDc.IsValid()) return;
    layerDc.SetViewportOrigin(-ox, -oy);
    layerDc.SetBrushOrigin(BrushOriginX(), BrushOriginY());
    drawn = paint(layerDc);
  }
  if (drawn) dc_->BlendNonWhite(ox, oy, layer, opacity);
}

namespace {

// The opaque 32-bit pixel of a colour.
std::uint32_t PixelOf(Colour colour) {
  return 0xFF000000u | (static_cast<std::uint32_t>(platform::RedOf(colour)) << 16) |
         (static_cast<std::uint32_t>(platform::GreenOf(colour)) << 8) |
         static_cast<std::uint32_t>(platform::BlueOf(colour));
}

// The pens the pixel rows draw: one pixel wide, solid, cosmetic.
bool IsOnePixelSolid(const Pen& pen) {
  return (pen.style & platform::kPenGeometric) == 0 && pen.width <= 1 &&
         (pen.style & platform::kPenPatternMask) == platform::kPenSolid;
}

}  // namespace

void GenDraw::DrawLines(int object) {
  if (gen_->LineRecordCount() == 0 || (settings_.lineFlags & DrawSetting::kShapeBit) == 0) return;
  const bool translucent = ClassesTranslucent();
  // The quick redraw leaves translucent classes to the full repaint that follows.
  if (translucent && OutputMode() == kOutputScreen && NoOffsetState() != 0) return;
  const int most = MaxVisibleLineVertices();
  if (most == 0) return;
  std::vector<POINT> buffer(static_cast<std::size_t>(most));
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  if (translucent) {
    PaintTranslucent([&](Dc& layerDc) {
      layerDc.SelectBrush(Brush{BrushKind::Null, 0});
      return StrokeLines(layerDc, object, true, buffer);
    }, ShownRankSetting()->alpha);
  } else {
    UsePixelRows(dc_);
    StrokeLines(*dc_, object, ClassesShown(), buffer);
    UsePixelRows(nullptr);
  }
  dc_->RestoreDC();
  if ((settings_.lineFlags & DrawSetting::kVertexBit) != 0) DrawLineVertexMarks(object);
}

bool GenDraw::StrokeLines(Dc& dc, int object, bool classes, std::vector<POINT>& buffer) {
  bool any = false;
  const Range range = RangeOf(object, gen_->LineRecordCount());
  const bool hide = classes && HidesUnclassified();
  // The colour and style code a line is drawn with.
  auto styleOf = [&](const GenLine& line, Colour& colour, int& code) {
    const bool classed = classes && line.classColour != -1;
    colour = classed ? static_cast<Colour>(line.classColour) : line.colour;
    code = classed ? line.classLineStyle : line.lineStyle;
    if (!classed && code > kArrowStyleBase) code -= kArrowStyleBase;
    if (DrawsSelected(line.state)) colour = kSelectionColour;
    colour = NotWhite(colour);
  };
  for (bool selectedPass : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      const GenLine& line = gen_->Line(i);
      if (IsObjectSkipped(selectedPass, line.state) || IsRectOutside(line.extent)) continue;
      if (hide && line.classColour == -1) continue;
      Colour colour;
      int code;
      styleOf(line, colour, code);
      Pen pen;
      int style = 0;
      int width = 0;
      const int kind = CreatePenFromStyle(code, colour, pen, &style, &width);
      any = true;
      if (kind != kPenKindCosmetic && kind != kPenKindGeometric && kind != kPenKindSpecial) continue;
      if (static_cast<int>(buffer.size()) < line.VertexCount()) buffer.resize(line.points.size());
      const int n = WorldToDevicePolyline(line.VertexCount(), line.points.data(), buffer.data());
      if (n < 2) continue;
      if (kind == kPenKindSpecial) {
        DrawSpecialLine(dc, buffer.data(), n, style, width, colour, DrawsSelected(line.state));
      } else if (!(rowsDc_ == &dc && IsOnePixelSolid(pen) && rows_.Polyline(buffer.data(), n, PixelOf(colour)))) {
        dc.SelectPen(pen);
        dc.Polyline(buffer.data(), n);
      }
    }
  }
  // Arrowheads on top of every line.
  for (bool selectedPass : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      const GenLine& line = gen_->Line(i);
      const bool wanted = (settings_.lineFlags & 4) != 0 || line.lineStyle >= kArrowStyleBase;
      if (!wanted) continue;
      if (IsObjectSkipped(selectedPass, line.state) || IsRectOutside(line.extent)) continue;
      if (hide && line.classColour == -1) continue;
      Colour colour;
      int code;
      styleOf(line, colour, code);
      int style = 0;
      int width = 0;
      const int kind = DecodeLineStyle(code, style, width);
      if (kind == kPenKindSpecial) {
        if (style == kCasedLine || style == kRailwayLine) width += 2;
        if (style == kWideCasedLine) width += 4;
      }
      DrawArrowHead(dc, line, width, colour);
    }
  }
  return any;
}

void GenDraw::DrawSpecialLine(Dc& dc, const POINT* points, int n, int selector, int width,
                              Colour colour, bool selected) {
  switch (selector) {
    case kCasedLine:
    case kWideCasedLine: {
      const int casing = width + (selector == kCasedLine ? 2 : 4);
      dc.SelectPen(GeometricPen(ScaleLineWidth(casing), selected ? kSelectionColour : kCasingColour));
      dc.Polyline(points, n);
      if (selected) return;
      dc.SelectPen(GeometricPen(ScaleLineWidth(width), colour));
      dc.Polyline(points, n);
      return;
    }
    case kRailwayLine: {
      dc.SelectPen(GeometricPen(ScaleLineWidth(width + 2), colour));
      dc.Polyline(points, n);
      const int dash = ScaleLineWidth(RailwayDash(width));
      Pen dashes = GeometricPen(ScaleLineWidth(width), kRailwayDashColour);
      dashes.userPattern = {dash, dash};
      dc.SelectPen(dashes);
      dc.Polyline(points, n);
      return;
    }
    default: return;
  }
}

void GenDraw::DrawArrowHead(Dc& dc, const GenLine& line, int penWidth, Colour colour) {
  const int n = line.VertexCount();
  if (n < 2) return;
  POINT last;
  if (!WorldToDevice(line.points[static_cast<std::size_t>(n - 1)], last)) return;
  // The direction in doubles: the device units of a far vertex lie at the ends of int.
  double dx = 0;
  double dy = 0;
  bool found = false;
  for (int k = n - 2; k >= 0 && !found; --k) {
    POINT q;
    WorldToDevice(line.points[static_cast<std::size_t>(k)], q);
    dx = static_cast<double>(q.x) - last.x;
    dy = static_cast<double>(q.y) - last.y;
    found = dx != 0 || dy != 0;
  }
  if (!found) return;
  const double l = ScaleLineWidth(kArrowLength) / std::hypot(dx, dy);
  auto corner = [&last, l](double ux, double uy) {
    return POINT{ClampToInt(static_cast<long long>(last.x) + RoundToInt(l * ux)),
                 ClampToInt(static_cast<long long>(last.y) + RoundToInt(l * uy))};
  };
  POINT head[3] = {
      last,
      corner(dx * kCos22_5 - dy * kSin22_5, dx * kSin22_5 + dy * kCos22_5),
      corner(dx * kCos22_5 + dy * kSin22_5, -dx * kSin22_5 + dy * kCos22_5),
  };
  ApplyPrintOffset(head, 3);
  dc.SaveDC();
  dc.SelectBrush(Brush{BrushKind::Solid, colour});
  dc.SelectPen(GeometricPen(ScaleLineWidth(std::max(penWidth, 1)), colour));
  dc.Polygon(head, 3);
  dc.RestoreDC();
}

void GenDraw::DrawLineVertexMarks(int object) {
  dc_->SaveDC();
  dc_->SelectPen(Pen{platform::kPenSolid, ScaleLineWidth(1), VertexMarkColour(), {}});
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  const Range range = RangeOf(object, gen_->LineRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      const GenLine& line = gen_->Line(i);
      if (IsObjectSkipped(selectedPass, line.state) || IsRectOutside(line.extent)) continue;
      if (IsHidden(line.classColour)) continue;
      for (int k = 1; k + 1 < line.VertexCount(); ++k) DrawBendMark(line.points[static_cast<std::size_t>(k)]);
    }
  }
  dc_->RestoreDC();
}

void GenDraw::DrawEndPointMarks() {
  if (gen_->LineRecordCount() == 0 || selectedOnly_) return;
  if ((settings_.lineFlags & DrawSetting::kShapeBit) == 0 || (settings_.nodeFlags & 3) == 0) return;
  dc_->SaveDC();
  dc_->SelectPen(Pen{platform::kPenSolid, ScaleLineWidth(1), NodeMarkColour(), {}});
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  const int style = Environment().tnodeStyle;
  const int mask = OutputMode() == kOutputScreen ? NoOffsetState() : 0;
  const bool hide = HidesUnclassified();
  for (int i = 1; i <= gen_->NodeRecordCount(); ++i) {
    const GenNode& node = gen_->Node(i);
    if (node.state == kStateDeleted || ClipCodeXY(node.x, node.y) != 0) continue;
    if (mask != 0 && (node.state & mask) == 0) continue;
    if (hide) {
      const bool anyClassed = std::any_of(node.lines.begin(), node.lines.end(), [&](std::int32_t l) {
        const int index = l < 0 ? -l : l;
        return index >= 1 && index <= gen_->LineRecordCount() && gen_->Line(index).classColour != -1;
      });
      if (!anyClassed) continue;
    }
    DrawNodeMark({node.x, node.y}, style, NodeMarkColour());
  }
  dc_->RestoreDC();
}

// --- Polygons -----------------------------------------------------------------------------


void GenDraw::UsePixelRows(platform::Dc* dc) {
  platform::PixelRows rows;
  if (dc != nullptr && platform::PlainPixelRows(*dc, &rows)) {
    rows_.SetRows(rows);
    rowsDc_ = dc;
  } else {
    rowsDc_ = nullptr;
  }
}

void GenDraw::DrawPolygons(int object) {
  if (gen_->PolygonRecordCount() == 0 || (settings_.polygonFlags & DrawSetting::kShapeBit) == 0) {
    return;
  }
  const bool translucent = ClassesTranslucent();
  if (translucent && OutputMode() == kOutputScreen && NoOffsetState() != 0) return;
  const Range range = RangeOf(object, gen_->PolygonRecordCount());
  dc_->SaveDC();
  dc_->SetFillMode(platform::FillMode::Alternate);
  dc_->SetBackgroundOpaque(false);
  dc_->SelectPen(Pen{platform::kPenNull, 1, 0, {}});
  lastBrushDc_ = nullptr;
  if (translucent) {
    PaintTranslucent([&](Dc& layerDc) {
      layerDc.SetFillMode(platform::FillMode::Alternate);
      layerDc.SelectPen(Pen{platform::kPenNull, 1, 0, {}});
      lastBrushDc_ = nullptr;
      bool classified = false;
      for (bool selectedPass : {false, true}) {
        for (int i = range.first; i <= range.last; ++i) {
          const GenPolygon& p = gen_->Polygon(i);
          if (IsObjectSkipped(selectedPass, p.state) || IsRectOutside(p.extent)) continue;
          if (IsHidden(p.classFillColour)) continue;
          if (p.classFillColour != -1) {
            FillPolygon(layerDc, i, p.classFillCode, NotWhite(static_cast<Colour>(p.classFillColour)));
            classified = true;
          } else {
            FillPolygon(layerDc, i, settings_.brush, kBaseMapAreaColour);
          }
        }
      }
      lastBrushDc_ = nullptr;
      return classified;
    }, ShownRankSetting()->alpha);
  } else {
    UsePixelRows(dc_);
    for (bool selectedPass : {false, true}) {
      for (int i = range.first; i <= range.last; ++i) {
        const GenPolygon& p = gen_->Polygon(i);
        if (IsObjectSkipped(selectedPass, p.state) || IsRectOutside(p.extent)) continue;
        if (IsHidden(p.classFillColour)) continue;
        if (HasClass(p.classFillColour)) {
          FillPolygon(*dc_, i, p.classFillCode, static_cast<Colour>(p.classFillColour));
        } else {
          FillPolygon(*dc_, i, p.fillCode, p.fillColour);
        }
      }
    }
    UsePixelRows(nullptr);
  }
  dc_->RestoreDC();

  const int most = MaxVisibleLineVertices();
  if (most == 0) return;
  std::vector<POINT> buffer(static_cast<std::size_t>(most));
  dc_->SaveDC();
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  outlinePenSet_ = false;
  UsePixelRows(dc_);
  for (bool selectedPass : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      const GenPolygon& p = gen_->Polygon(i);
      if (IsHidden(p.classFillColour)) continue;
      const bool classed = HasClass(p.classFillColour);
      const int style = classed ? p.classBoundaryStyle : p.boundaryStyle;
      if (style == 0) continue;
      if (IsObjectSkipped(selectedPass, p.state) || IsRectOutside(p.extent)) continue;
      Colour colour = classed ? p.classBoundaryColour : p.boundaryColour;
      if (DrawsSelected(p.state)) colour = kSelectionColour;
      DrawPolygonOutline(*dc_, p, style, colour, buffer);
      if ((settings_.lineFlags & DrawSetting::kVertexBit) != 0) {
        DrawPolygonVertexMarks(p);
        outlinePenSet_ = false;
      }
      if ((settings_.nodeFlags & 3) != 0) {
        DrawPolygonEndPointMarks(p);
        outlinePenSet_ = false;
      }
    }
  }
  UsePixelRows(nullptr);
  dc_->RestoreDC();
}

const QImage& GenDraw::PatternImage(int code, int dpi) {
  static const QImage kNone;
  if (patterns_ == nullptr || code < 0 || code >= static_cast<int>(patternImages_.size())) return kNone;
  QImage& image = patternImages_[static_cast<std::size_t>(code)];
  int& madeFor = patternDpi_[static_cast<std::size_t>(code)];
  if (image.isNull() || madeFor != dpi) {
    const CDib* dib = patterns_->GetFillPattern(code, dpi);
    image = dib != nullptr ? dib->CreateDeviceBitmap() : QImage();
    madeFor = dpi;
  }
  return image;
}

bool GenDraw::FillPolygon(Dc& dc, int polygon, int brushCode, Colour colour) {
  const GenPolygon& p = gen_->Polygon(polygon);
  if (DrawsSelected(p.state)) colour = kSelectionColour;
  RECT box;
  if (!WorldRectToDevice(p.extent, box)) return false;
  // Sizes in 64 bits: a box reaching far off has corners at the ends of int.
  if (std::llabs(static_cast<long long>(box.right) - box.left) < 2 &&
      std::llabs(static_cast<long long>(box.bottom) - box.top) < 2) {
    POINT corner{std::min(box.left, box.right), std::min(box.top, box.bottom)};
    ApplyPrintOffset(&corner, 1);
    if (rowsDc_ == &dc) {
      rows_.SetPixel(corner.x, corner.y, PixelOf(colour));
    } else {
      dc.SetPixel(corner.x, corner.y, colour);
    }
    return true;
  }
  Brush brush{BrushKind::Solid, colour};
  if (brushCode == kBrushSolid) {
    brush.kind = BrushKind::Solid;
  } else if (brushCode >= 1 && brushCode <= kBrushLastHatch) {
    if (OutputMode() == kOutputPrint && Dpi() > kHatchPrinterDpiLimit) {
      brush.kind = BrushKind::Pattern;
    } else {
      brush.kind = BrushKind::Hatch;
      brush.hatch = brushCode - 1;
    }
  } else if (brushCode >= kBrushFirstPattern && brushCode <= kBrushLastPattern) {
    brush.kind = BrushKind::Pattern;
  } else {
    return false;
  }
  if (brush.kind == BrushKind::Pattern) {
    const QImage& pattern = PatternImage(brushCode, Dpi());
    if (pattern.isNull()) return false;
    brush.pattern = &pattern;
  }
  // Fills have no outline; the caller keeps the pen null while it fills. A brush is made
  // only when it differs from the one selected last on this surface.
  const bool same = lastBrushDc_ == &dc && lastBrushCode_ == brushCode && lastBrushColour_ == colour &&
                    lastBrushKind_ == brush.kind;
  if (!same) {
    dc.SelectBrush(brush);
    lastBrushDc_ = &dc;
    lastBrushCode_ = brushCode;
    lastBrushColour_ = colour;
    lastBrushKind_ = brush.kind;
  }
  FillRings(dc, polygon, colour, brush.kind == BrushKind::Solid);
  return true;
}

void GenDraw::FillRings(Dc& dc, int polygon, Colour colour, bool solid) {
  const GenPolygon& p = gen_->Polygon(polygon);
  // Solid fills on plain image pixels are written there; the pass fills alternately.
  const bool rows = solid && rowsDc_ == &dc;
  const std::uint32_t pixel = PixelOf(colour);
  const int total = gen_->GetPolygonPointCount(polygon);
  if (static_cast<int>(ringBuffer_.size()) < total) ringBuffer_.resize(static_cast<std::size_t>(total));
  POINT* out = ringBuffer_.data();
  if (p.LineCount() == 1) {
    const int n = gen_->PolygonLineToDevice(*this, polygon, 0, out, 0);
    if (n > 0) {
      ApplyPrintOffset(out, n);
      if (!rows || !rows_.FillRing(out, n, false, pixel)) dc.Polygon(out, n);
    } else if (p.lines[0] >= 1 && p.lines[0] <= gen_->LineRecordCount() &&
               !gen_->Line(p.lines[0]).points.empty()) {
      // A ring too small to fill is one pixel at its first point.
      POINT d;
      if (WorldToDevice(gen_->Line(p.lines[0]).points[0], d)) {
        ApplyPrintOffset(&d, 1);
        if (rowsDc_ == &dc) {
          rows_.SetPixel(d.x, d.y, pixel);
        } else {
          dc.SetPixel(d.x, d.y, colour);
        }
      }
    }
    return;
  }
  // Regions in the order of the ring counts; without counts every ring is one region.
  std::vector<std::int32_t> regions = p.ringsPerRegion;
  if (regions.empty()) regions.push_back(p.LineCount());
  int line = 0;
  for (std::int32_t rings : regions) {
    ringCounts_.clear();
    int end = 0;
    for (int r = 0; r < rings && line < p.LineCount(); ++r, ++line) {
      const int next = gen_->PolygonLineToDevice(*this, polygon, line, out, end);
      if (next > end) {
        ringCounts_.push_back(next - end);
        end = next;
      }
    }
    if (end == 0) continue;
    ApplyPrintOffset(out, end);
    if (rows && rows_.FillRings(out, ringCounts_.data(), static_cast<int>(ringCounts_.size()), false, pixel)) {
      continue;
    }
    if (ringCounts_.size() == 1) {
      dc.Polygon(out, end);
    } else {
      dc.PolyPolygon(out, ringCounts_.data(), static_cast<int>(ringCounts_.size()));
    }
  }
}

void GenDraw::DrawPolygonOutline(Dc& dc, const GenPolygon& polygon, int style, Colour colour,
                                 std::vector<POINT>& buffer) {
  Pen pen;
  const int kind = CreatePenFromStyle(style, colour, pen);
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric) return;
  if (!outlinePenSet_ || outlineStyle_ != style || outlineColour_ != colour) {
    dc.SelectPen(pen);
    outlinePenSet_ = true;
    outlineStyle_ = style;
    outlineColour_ = colour;
  }
  // A one-pixel solid line on plain image pixels is written there.
  const bool rows = rowsDc_ == &dc && IsOnePixelSolid(pen);
  const std::uint32_t pixel = PixelOf(colour);
  for (std::int32_t index : polygon.lines) {
    if (index < 1 || index > gen_->LineRecordCount()) continue;
    const GenLine& line = gen_->Line(index);
    if (IsRectOutside(line.extent)) continue;
    if (static_cast<int>(buffer.size()) < line.VertexCount()) buffer.resize(line.points.size());
    const int n = WorldToDevicePolyline(line.VertexCount(), line.points.data(), buffer.data());
    if (n >= 2 && !(rows && rows_.Polyline(buffer.data(), n, pixel))) dc.Polyline(buffer.data(), n);
  }
}

void GenDraw::DrawPolygonVertexMarks(const GenPolygon& polygon) {
  dc_->SaveDC();
  dc_->SelectPen(Pen{platform::kPenSolid, ScaleLineWidth(1), VertexMarkColour(), {}});
  for (std::int32_t index : polygon.lines) {
    if (index < 1 || index > gen_->LineRecordCount()) continue;
    const GenLine& line = gen_->Line(index);
    for (int k = 1; k + 1 < line.VertexCount(); ++k) {
      const FPOINT& v = line.points[static_cast<std::size_t>(k)];
      if (ClipCode(v) == 0) DrawBendMark(v);
    }
  }
  dc_->RestoreDC();
}

void GenDraw::DrawPolygonEndPointMarks(const GenPolygon& polygon) {
  dc_->SaveDC();
  dc_->SelectPen(Pen{platform::kPenSolid, ScaleLineWidth(1), NodeMarkColour(), {}});
  const int style = Environment().tnodeStyle;
  for (std::int32_t index : polygon.lines) {
    if (index < 1 || index > gen_->LineRecordCount()) continue;
    const GenLine& line = gen_->Line(index);
    if (line.points.empty()) continue;
    for (const FPOINT& v : {line.points.front(), line.points.back()}) {
      if (ClipCode(v) == 0) DrawNodeMark(v, style, NodeMarkColour());
    }
  }
  dc_->RestoreDC();
}

// --- Texts --------------------------------------------------------------------------------

void GenDraw::DrawTextAnchors(int object) {
  if (gen_->TextRecordCount() == 0 || (settings_.textFlags & 1) == 0) return;
  dc_->SaveDC();
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  const Range range = RangeOf(object, gen_->TextRecordCount());
  for (bool selectedPass : {false, true}) {
    for (int i = range.first; i <= range.last; ++i) {
      const GenText& t = gen_->Text(i);
      if (IsObjectSkipped(selectedPass, t.state) || ClipCodeXY(t.x, t.y) != 0) continue;
      const Colour colour = DrawsSelected(t.state) ? kSelectionColour : kOutlineColour;
      dc_->SelectPen(Pen{platform::kPenSolid, ScaleLineWidth(1), colour, {}});
      DrawAnchorMark({t.x, t.y});
    }
  }
  dc_->RestoreDC();
}

// --- Questions of printing and editing ----------------------------------------------------

bool GenDraw::CanPrintOpaque(const VcTransform& transform, const RECT& rect) {
  if (gen_ == nullptr || (settings_.layerFlags & DrawSetting::kLayerShown) == 0) return true;
  SetTransform(transform);
  FRECT extent;
  if (DeviceRectToWorld(rect, extent)) SetViewExtent(extent);
  const bool translucent = ClassesTranslucent();
  if (gen_->GeometryKind() == kKindLine && (settings_.lineFlags & DrawSetting::kShapeBit) != 0 &&
      translucent) {
    for (int i = 1; i <= gen_->LineRecordCount(); ++i) {
      const GenLine& line = gen_->Line(i);
      if (line.state == kStateDeleted || IsRectOutside(line.extent) || IsHidden(line.classColour)) {
        continue;
      }
      return false;
    }
  }
  if (gen_->GeometryKind() == kKindPolygon && (settings_.polygonFlags & DrawSetting::kShapeBit) != 0) {
    for (int i = 1; i <= gen_->PolygonRecordCount(); ++i) {
      const GenPolygon& p = gen_->Polygon(i);
      if (p.state == kStateDeleted || IsRectOutside(p.extent) || IsHidden(p.classFillColour)) {
        continue;
      }
      if (translucent) return false;
      // Pattern brushes of the codes drawn with the polygon's own style.
      const int code = HasClass(p.classFillColour) ? p.classFillCode : p.fillCode;
      if (code >= kBrushFirstPattern && code <= kBrushLastPattern) return false;
    }
  }
  // Translucent graphs are laid over the map at their opacity.
  if (GraphsShown() && graph_.IsTranslucent()) {
    for (const GraphEntry& e : graphEntries_) {
      if (gen_->GetObjectState(e.object) != kStateDeleted && !IsRectOutside(e.extent)) return false;
    }
  }
  return true;
}

bool GenDraw::HasVectorMarks() const {
  if (gen_ == nullptr) return false;
  const bool classes = ClassesShown();
  for (int i = 1; i <= gen_->PointRecordCount(); ++i) {
    const GenPoint& p = gen_->Point(i);
    if (p.state == kStateDeleted) continue;
    int code = p.symbol;
    if (classes) {
      if (p.classColour == -1) continue;
      code = p.classSymbol;
    }
    if (IsVectorMarkCode(code)) return true;
  }
  return false;
}
