/*
 * Draws one shape layer as points with labels, as lines, or as polygons with fill and border,
 * depending on its geometry kind. Draw tests the shown flag and the scale range before it hands
 * over; lines and polygon borders both end in StrokeParts. World points are converted into the
 * shared buffer_, which is enlarged before a longer list goes in. Records are read from index 1,
 * and deleted ones or those outside the view are passed over. CanPrintOpaque and
 * ComputeLabelMargin draw nothing and only answer questions about the layer.
 */
#include "draw/ShpDraw.h"

#include <algorithm>
#include <cstdlib>

#include "common/TextHelpers.h"
#include "raster/CDib.h"
#include "draw/BaseMapDraw.h"
#include "draw/FillPatterns.h"
#include "layers/shp/Shp.h"

using platform::Brush;
using platform::BrushKind;
using platform::Colour;
using platform::Pen;

namespace {

constexpr int kObjectDeleted = 8;
constexpr Colour kGrey = 0xC0C0C0;         // RGB(192,192,192)
constexpr Colour kBoundaryGrey = 0xA0A0A0;  // RGB(160,160,160)
constexpr Colour kLabelGrey = 0x808080;     // RGB(128,128,128)
constexpr Colour kWhite = 0xFFFFFF;

// Special line selectors (tens digit of the style codes 60-89).
constexpr int kCasedLine = 6;
constexpr int kWideCasedLine = 7;
constexpr int kDashedCentreLine = 8;

// Point cross and label offsets, in pixels before scaling.
constexpr int kCrossHalf = 1;
constexpr int kLabelDx = 4;
constexpr int kLabelDy = 2;
constexpr int kLabelLeftGap = 3;

// A ring of fewer device points than this is not filled.
constexpr int kMinRingPoints = 4;

// Flat caps end a stroke right at its last point, so a casing does not stick out beyond the
// narrower line drawn over it.
Pen FlatPen(int width, Colour colour) {
  return Pen{platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat |
                 platform::kPenJoinMiter,
             width, colour, {}};
}

bool Live(int state) { return state != kObjectDeleted; }

}  // namespace

ShpDraw::ShpDraw(Shp* layer, FillPatterns* patterns, DrawerHost* host)
    : KivDraw(layer, host), shp_(layer), patterns_(patterns) {
  settings_ = DefaultSettings();
  previous_ = settings_;
  buffer_.resize(static_cast<std::size_t>(std::max(layer->MaxVertexCount(), 2)));
}

DrawSetting ShpDraw::DefaultSettings() {
  DrawSetting s;
  s.layerFlags = DrawSetting::kLayerShown;
  s.lineFlags = 1;
  // The lowest bit of 8 is clear, so DrawPoints draws no cross with the defaults.
  s.pointFlags = 8;
  s.polygonFlags = 1;
  s.lineColor = kGrey;
  s.lineStyle = 1;
  s.fillColor = kGrey;
  s.brush = 6;
  s.borderColor = kBoundaryGrey;
  s.borderStyle = 1;
  s.pointLabelColumn = 0;
  FontInfo font;
  font.SetDefaults();
  font.textColor = kLabelGrey;
  font.backColor = kWhite;
  font.backMode = FontInfo::kBackTransparent;
  font.horzPlace = 1;
  font.vertPlace = 1;
  s.labelStyle = font;
  // The two limits below have no effect until this is 1.
  s.shapeRangeOn = 0;
  s.shapeRangeMin = 1.0;
  s.shapeRangeMax = 100000000.0;
  return s;
}

// Resets everything except the background colour, which the caller's font keeps.
void ShpDraw::GetDefaultLabelFont(FontInfo& font) const {
  const Colour back = font.backColor;
  font = DefaultSettings().labelStyle;
  font.backColor = back;
}

void ShpDraw::Draw() {
  if (dc_ == nullptr || (settings_.layerFlags & DrawSetting::kLayerShown) == 0) return;
  // Both limits are inclusive: a scale equal to the minimum or the maximum is still drawn.
  if (settings_.shapeRangeOn == 1 && (ScaleDenominator() < settings_.shapeRangeMin ||
                                      ScaleDenominator() > settings_.shapeRangeMax)) {
    return;
  }
  PrepareColors();
  switch (shp_->GeometryKind()) {
    case 1: DrawPoints(); break;
    case 2: DrawLines(); break;
    case 3: DrawPolygons(); break;
    default: break;
  }
}

// Takes the colour and style as arguments because lines and polygon borders keep theirs in
// different settings. A style that yields no known pen kind, or a special one with an unknown
// selector, draws nothing.
void ShpDraw::StrokeParts(int code, Colour colour) {
  Pen pen;
  int style = 0;
  int width = 0;
  const int kind = CreatePenFromStyle(code, colour, pen, &style, &width);
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric && kind != kPenKindSpecial) return;
  const std::vector<ShpPart>& parts = shp_->Contents().parts;
  // The special lines go over every list twice: the casing first, then the line itself.
  std::vector<Pen> pens;
  if (kind == kPenKindSpecial) {
    // The casing shows on both sides of the line by half the extra width. For a width of 3,
    // kCasedLine puts 3 over 5 and leaves 1 on each side; kWideCasedLine puts 3 over 7 and leaves
    // 2.
    if (style == kCasedLine || style == kWideCasedLine) {
      pens.push_back(FlatPen(ScaleLineWidth(width + (style == kCasedLine ? 2 : 4)), kBaseMapCasingColour));
      pens.push_back(FlatPen(ScaleLineWidth(width), colour));
    } else if (style == kDashedCentreLine) {
      // A band in the line colour goes down first, then narrower white dashes on top, so the
      // colour shows as two edges and between the dashes.
      pens.push_back(FlatPen(ScaleLineWidth(width + 2), colour));
      Pen dashes = FlatPen(ScaleLineWidth(width), kWhite);
      const int dash = ScaleLineWidth(BaseMapRailwayDash(width));
      if (dash > 0) dashes.userPattern = {dash, dash};
      pens.push_back(dashes);
    } else {
      return;
    }
  } else {
    pens.push_back(pen);
  }
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  // Pens are the outer loop: all casings are down before the first line, so where two parts meet
  // no casing cuts across the other's line.
  for (const Pen& p : pens) {
    dc_->SelectPen(p);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const ShpPart& part = parts[i];
      if (!Live(part.state) || IsRectOutside(part.box)) continue;
      if (buffer_.size() < part.points.size()) buffer_.resize(part.points.size());
      const int n = WorldToDevicePolyline(part.PointCount(), part.points.data(), buffer_.data());
      if (n >= 2) dc_->Polyline(buffer_.data(), n);
    }
  }
  dc_->RestoreDC();
}

void ShpDraw::DrawLines() { StrokeParts(settings_.lineStyle, settings_.lineColor); }

// False means the brush could not be made, and DrawPolygons then leaves out the border too. A
// no-fill code returns true with fill false, so the border is still drawn.
bool ShpDraw::MakeFillBrush(Brush& brush, bool& fill) {
  const int code = settings_.brush;
  fill = code != kBaseMapBrushNoFill && code != kBaseMapBrushNoFill2;
  if (!fill) return true;
  return MakeBaseMapBrush(*this, patterns_, code, settings_.fillColor, brush, pattern_);
}

// Converts one ring and returns its number of points, or 0 when a point fails to convert or too
// few remain. out needs room for the whole ring, since points are dropped only while copying.
int ShpDraw::RingToDevice(const std::vector<FPOINT>& ring, POINT* out) const {
  int n = 0;
  for (std::size_t k = 0; k < ring.size(); ++k) {
    POINT d;
    if (WorldToDevice(ring[k], d) == 0) return 0;
    const bool last = k + 1 == ring.size();
    // With whole device coordinates this drops a point equal to the one kept before it. The last
    // point stays in any case, so the ring remains closed. A five-point square that shrinks to one
    // pixel leaves 2 points, which is below the minimum of 4, a closed triangle.
    if (n > 0 && !last && std::abs(d.x - out[n - 1].x) < 1 && std::abs(d.y - out[n - 1].y) < 1) {
      continue;
    }
    out[n++] = d;
  }
  return n >= kMinRingPoints ? n : 0;
}

void ShpDraw::DrawPolygons() {
  Brush brush;
  bool fill = true;
  if (!MakeFillBrush(brush, fill)) return;
  const ShpContents& c = shp_->Contents();
  if (fill) {
    dc_->SaveDC();
    // With alternate filling, an inner ring passed along with its outer ring stays open as a hole.
    dc_->SetFillMode(platform::FillMode::Alternate);
    dc_->SetBackgroundOpaque(false);
    dc_->SelectPen(Pen{platform::kPenNull, 1, 0, {}});
    dc_->SetBrushOrigin(BrushOriginX(), BrushOriginY());
    dc_->SelectBrush(brush);
    for (std::size_t i = 1; i < c.polygons.size(); ++i) {
      const ShpPolygon& polygon = c.polygons[i];
      if (!Live(polygon.state) || IsRectOutside(polygon.box)) continue;
      // Room for all rings is made up front, because each ring is written behind the previous ones
      // at buffer_.data() + used.
      std::size_t total = 0;
      for (std::int32_t r : polygon.rings) total += c.parts[r].points.size();
      if (buffer_.size() < total) buffer_.resize(total);
      // Each entry tells how many consecutive rings form one region, the outer ring first. With
      // {2, 1}, rings 0 and 1 are drawn together and ring 2 by itself. Without entries, all rings
      // form one region.
      std::vector<std::int32_t> regions = polygon.regionRings;
      if (regions.empty()) regions.push_back(polygon.RingCount());
      std::size_t ring = 0;
      for (std::int32_t count : regions) {
        counts_.clear();
        int used = 0;
        bool outerKept = true;
        // ring moves on even when a ring is dropped, so the next region starts at its own outer
        // ring.
        for (std::int32_t k = 0; k < count && ring < polygon.rings.size(); ++k, ++ring) {
          const int n = RingToDevice(c.parts[polygon.rings[ring]].points, buffer_.data() + used);
          // Without its outer ring a region is given up, as its holes would otherwise be filled as
          // areas.
          if (k == 0 && n == 0) outerKept = false;
          if (n == 0 || !outerKept) continue;
          counts_.push_back(n);
          used += n;
        }
        if (!outerKept || counts_.empty()) continue;
        ApplyPrintOffset(buffer_.data(), used);
        if (counts_.size() == 1) {
          dc_->Polygon(buffer_.data(), counts_[0]);
        } else {
          dc_->PolyPolygon(buffer_.data(), counts_.data(), static_cast<int>(counts_.size()));
        }
      }
    }
    dc_->RestoreDC();
  }
  // Borders follow after all fills, so a neighbour's fill cannot cover them. The pen is made here
  // only to learn its kind: special line styles are not used for borders.
  if (c.parts.size() > 1 && settings_.borderStyle > 0) {
    Pen pen;
    const int kind = CreatePenFromStyle(settings_.borderStyle, settings_.borderColor, pen);
    if (kind == kPenKindCosmetic || kind == kPenKindGeometric) {
      StrokeParts(settings_.borderStyle, settings_.borderColor);
    }
  }
}

// An empty result, from a column out of range or a missing or blank text, means no label.
std::string ShpDraw::LabelOf(int id) const {
  const int field = settings_.pointLabelColumn;
  if (field < 0 || field >= shp_->Table().FieldCount()) return {};
  return TrimText(shp_->Table().GetText(id, field).value_or(""));
}

void ShpDraw::DrawPoints() {
  const FontInfo& style = settings_.labelStyle;
  dc_->SaveDC();
  dc_->SelectPen(Pen{platform::kPenSolid, ScaleLineWidth(1), style.textColor, {}});
  platform::LogFont font;
  CreateScaledFont(style.font, font);
  dc_->SelectFont(font);
  dc_->SetTextColour(style.textColor);
  dc_->SetBackgroundOpaque(style.backMode == FontInfo::kBackOpaque);
  if (style.backMode == FontInfo::kBackOpaque) dc_->SetBackgroundColour(style.backColor);
  dc_->SetTextAlign(platform::kTextLeft | platform::kTextTop);
  // Measured once on "0", so all labels of the layer get the same vertical offset.
  const int height = dc_->GetTextExtent("0").cy;
  int dy = ScaleLineWidth(kLabelDy);
  if (style.vertPlace == 1) dy = -height / 2;
  if (style.vertPlace == 2) dy = -ScaleLineWidth(1) - height;
  const bool labels = settings_.pointLabelColumn >= 0 &&
                      settings_.pointLabelColumn < shp_->Table().FieldCount();
  const bool cross = (settings_.pointFlags & 1) != 0;
  const int half = ScaleLineWidth(kCrossHalf);
  const std::vector<ShpPoint>& points = shp_->Contents().points;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const ShpPoint& p = points[i];
    if (!Live(p.state) || ClipCodeXY(p.x, p.y) != 0) continue;
    POINT d;
    if (WorldXYToDevice(p.x, p.y, d) == 0) continue;
    ApplyPrintOffset(&d, 1);
    if (cross) {
      const POINT h[2] = {{d.x - half, d.y}, {d.x + half + 1, d.y}};
      const POINT v[2] = {{d.x, d.y - half}, {d.x, d.y + half + 1}};
      dc_->Polyline(h, 2);
      dc_->Polyline(v, 2);
    }
    if (!labels) continue;
    const std::string text = LabelOf(p.id);
    if (text.empty()) continue;
    int dx = ScaleLineWidth(kLabelDx);
    const int width = dc_->GetTextExtent(text).cx;
    // Offsets are from the point to the left edge of the text. A 30-pixel label on screen starts
    // 14 left of the point when centred; placed to the left at scale 1 it starts 33 left of it.
    if (style.horzPlace == 1) dx = -width / 2 + (OutputMode() == kOutputScreen ? 1 : 0);
    if (style.horzPlace == 2) dx = -ScaleLineWidth(kLabelLeftGap) - width;
    dc_->TextOut(d.x + dx, d.y + dy, text);
  }
  dc_->RestoreDC();
}

// False only when a shown polygon layer with a pattern fill has a live polygon whose box meets the
// device area. The test uses its own VcCoord, so the drawer's transform and extent are not
// disturbed.
bool ShpDraw::CanPrintOpaque(const VcTransform& transform, const RECT& device) {
  if ((settings_.layerFlags & DrawSetting::kLayerShown) == 0 || shp_->GeometryKind() != 3) return true;
  if (!IsBaseMapPatternFill(settings_.brush)) return true;
  VcCoord area;
  area.SetTransform(transform);
  FRECT world;
  area.DeviceRectToWorld(device, world);
  area.SetViewExtent(world);
  const std::vector<ShpPolygon>& polygons = shp_->Contents().polygons;
  for (std::size_t i = 1; i < polygons.size(); ++i) {
    if (Live(polygons[i].state) && !area.IsRectOutside(polygons[i].box)) return false;
  }
  return true;
}

// Returns how far labels can reach beyond the points, from the widest and the tallest label in
// view. It works on the settings passed in, which need not be the drawer's own, and so reads the
// column directly instead of through LabelOf. Without a dc the margin is zero.
RECT ShpDraw::ComputeLabelMargin(const DrawSetting& settings, bool /*flag*/) const {
  RECT margin{0, 0, 0, 0};
  if (shp_->GeometryKind() != 1 || dc_ == nullptr) return margin;
  if (settings.pointLabelColumn < 0 || settings.pointLabelColumn >= shp_->Table().FieldCount()) {
    return margin;
  }
  const FontInfo& style = settings.labelStyle;
  dc_->SaveDC();
  platform::LogFont font;
  CreateScaledFont(style.font, font);
  dc_->SelectFont(font);
  int widest = 0;
  int tallest = 0;
  const std::vector<ShpPoint>& points = shp_->Contents().points;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const ShpPoint& p = points[i];
    if (!Live(p.state) || ClipCodeXY(p.x, p.y) != 0) continue;
    const std::string text = TrimText(shp_->Table().GetText(p.id, settings.pointLabelColumn).value_or(""));
    if (text.empty()) continue;
    const platform::TextSize size = dc_->GetTextExtent(text);
    widest = std::max(widest, size.cx);
    tallest = std::max(tallest, size.cy);
  }
  dc_->RestoreDC();
  // Room is needed on the side the text extends to: a widest label of 80 gives 80 on the right for
  // 0, 40 on both sides for 1 and 80 on the left for 2.
  switch (style.horzPlace) {
    case 0: margin.right = widest; break;
    case 1: margin.left = margin.right = widest / 2; break;
    case 2: margin.left = widest; break;
    default: break;
  }
  switch (style.vertPlace) {
    case 0: margin.bottom = tallest; break;
    case 1: margin.top = margin.bottom = tallest / 2; break;
    case 2: margin.top = tallest; break;
    default: break;
  }
  return margin;
}
