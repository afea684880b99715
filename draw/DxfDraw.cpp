/*
 * Draws the contents of a Dxf layer through the pens, fonts and colours its settings call for.
 * DrawLayer tests the shown flag and scale range, then draws either the texts or the polylines,
 * circles and arcs in that order. PensOf turns the line style into one or two pens, which are
 * stroked one over the other, and ColourOf chooses between an entity's colour number and the
 * layer's colour. Arcs are turned into polylines by ArcToDevice, whereas circles go to the device
 * as ellipses. Each drawing method brackets its changes with SaveDC and RestoreDC.
 */
#include "draw/DxfDraw.h"

#include <algorithm>
#include <cmath>

#include "common/GeoConstants.h"
#include "common/Numbers.h"
#include "draw/BaseMapDraw.h"
#include "layers/dxf/Dxf.h"

using platform::Brush;
using platform::BrushKind;
using platform::Colour;
using platform::Pen;

namespace {

constexpr Colour kGrey = 0x808080;  // RGB(128,128,128)
constexpr Colour kWhite = 0xFFFFFF;

// The colour-number flag of the layer flags and the own-size flag of the text flags.
constexpr std::int32_t kColourNumbers = 2;
// Both flags have the value 2 but are tested in different words: kColourNumbers in layerFlags,
// kOwnSize in textFlags.
constexpr std::int32_t kOwnSize = 2;
constexpr std::int32_t kFiguresShown = 1;
constexpr std::int32_t kTextsShown = 8;

// The colour numbers the drawer takes from the entities.
constexpr int kFirstColourNumber = 1;
constexpr int kLastColourNumber = 9;

// Special line selectors (tens digit of the style codes 60-89).
constexpr int kCasedLine = 6;
constexpr int kWideCasedLine = 7;
constexpr int kRailwayLine = 8;

constexpr const char* kVerticalFace = "@ＭＳ ゴシック";
constexpr const char* kHorizontalFace = "ＭＳ ゴシック";
constexpr int kTextWeight = 400;
constexpr std::uint8_t kDefaultCharSet = 1;
// Taller texts are not drawn: no view shows a character of more than this many pixels, and
// fonts of such sizes only cost time.
constexpr int kMaxTextPixels = 32767;

// Flat caps end a stroke exactly at its last point; round or square ones would lengthen each
// railway dash and narrow the gaps between them.
Pen FlatPen(int width, Colour colour) {
  return Pen{platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat | platform::kPenJoinMiter,
             width, colour, {}};
}

bool Shown(std::int32_t flags, std::int32_t bit) { return (flags & bit) != 0; }

// Steps of the polyline that stands for an arc: at most this many degrees each, and at
// most this many in all (a huge ellipse is still drawn in bounded time).
constexpr double kArcStepDegrees = 2.0;
constexpr int kArcMaxPoints = 4096;

// The arc of the ellipse inscribed in box (device units) from the ray through start to the
// ray through end, counter-clockwise as seen on the map, as device points in out; their
// number.
int ArcToDevice(const RECT& box, const POINT& start, const POINT& end, std::vector<POINT>& out) {
  // The sums are made in double because left + right or top + bottom could overflow an int.
  const double cx = (static_cast<double>(box.left) + box.right) / 2.0;
  const double cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
  const double rx = (static_cast<double>(box.right) - box.left) / 2.0;
  const double ry = (static_cast<double>(box.bottom) - box.top) / 2.0;
  // A box without width or height holds no ellipse; the caller skips the arc on 0.
  if (!(rx > 0.0) || !(ry > 0.0)) return 0;
  // Angles counter-clockwise with y up, as the map has them.
  const double a0 = std::atan2(cy - start.y, start.x - cx);
  // The difference of two atan2 results can be zero or negative, and full turns are added until it
  // is positive. From the top of the box (90 degrees) to its right side (0 degrees) the difference
  // is -90, which becomes 270, the long way round counter-clockwise.
  double span = std::atan2(cy - end.y, end.x - cx) - a0;
  while (span <= 0.0) span += 2.0 * kPi;
  // Rounding up keeps each step within the limit: a span of 45 degrees gives 22.5, so 23 steps and
  // 24 points, both ends included.
  const int steps = std::clamp(static_cast<int>(std::ceil(span * kRadToDeg / kArcStepDegrees)), 1, kArcMaxPoints - 1);
  out.resize(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + span * i / steps;
    // The sine term is subtracted because device y grows downward while the angles are measured
    // with y up.
    out[static_cast<std::size_t>(i)] = POINT{RoundToInt(cx + rx * std::cos(a)), RoundToInt(cy - ry * std::sin(a))};
  }
  return steps + 1;
}

}  // namespace

// layer is read at once for its longest polyline, so it must not be null. The buffer starts with
// room for at least two points.
DxfDraw::DxfDraw(Dxf* layer, DrawerHost* host) : KivDraw(layer, host), dxf_(layer) {
  settings_ = DefaultSettings();
  previous_ = settings_;
  buffer_.resize(static_cast<std::size_t>(std::max(layer->MaxPointCount(), 2)));
}

// With the own-size flag set, the label font built here does not shape the texts at first; its
// grey serves as the colour of texts whose colour number is outside 1-9.
DrawSetting DxfDraw::DefaultSettings() {
  DrawSetting s;
  s.layerFlags = DrawSetting::kLayerShown | kColourNumbers;
  s.lineFlags = kFiguresShown;
  s.textFlags = kTextsShown | kOwnSize;
  s.circleFlags = kFiguresShown;
  s.arcFlags = kFiguresShown;
  s.lineStyle = 1;
  FontInfo font = s.labelStyle;
  font.font = platform::LogFont{};
  font.font.height = -13;
  font.font.weight = 400;
  font.font.charSet = 128;
  font.font.faceName = "ＭＳ Ｐゴシック";
  font.textColor = kGrey;
  font.backMode = FontInfo::kBackTransparent;
  font.horzPlace = 0;
  font.vertPlace = 2;
  s.labelStyle = font;
  return s;
}

void DxfDraw::GetDefaultLabelFont(FontInfo& font) const {
  // The assignment below replaces the whole structure, so the caller's background colour has to be
  // saved first.
  const Colour back = font.backColor;
  font = DefaultSettings().labelStyle;
  font.backColor = back;
}

// With the flag on, numbers 1 to 9 go through the DXF colour index; 0, 10 or 256 give the
// fallback, as does every number with the flag off.
Colour DxfDraw::ColourOf(int index, Colour fallback) const {
  if (!Shown(settings_.layerFlags, kColourNumbers)) return fallback;
  if (index < kFirstColourNumber || index > kLastColourNumber) return fallback;
  return formats::dxf::AciToColor(index);
}

// The order of the result matters: the first pen is the wider one and lies underneath. An empty
// result means nothing is stroked.
std::vector<Pen> DxfDraw::PensOf(int code, Colour colour) const {
  Pen pen;
  int style = 0;
  int width = 0;
  const int kind = CreatePenFromStyle(code, colour, pen, &style, &width);
  if (kind == kPenKindCosmetic || kind == kPenKindGeometric) return {pen};
  if (kind != kPenKindSpecial) return {};
  if (style == kCasedLine || style == kWideCasedLine) {
    // The casing shows because it is wider than the line over it: for width 3 the cased line puts
    // 3 over 5, and the wide one 3 over 7, before scaling.
    return {FlatPen(ScaleLineWidth(width + (style == kCasedLine ? 2 : 4)), kBaseMapCasingColour),
            FlatPen(ScaleLineWidth(width), colour)};
  }
  if (style == kRailwayLine) {
    // White dashes over a solid line two units wider leave the colour showing at both edges and in
    // the gaps. If the dash length scales to 0 no pattern is set, and the white line is solid.
    Pen dashes = FlatPen(ScaleLineWidth(width), kWhite);
    const int dash = ScaleLineWidth(BaseMapRailwayDash(width));
    if (dash > 0) dashes.userPattern = {dash, dash};
    return {FlatPen(ScaleLineWidth(width + 2), colour), dashes};
  }
  return {};
}

// Both range limits are inclusive and count only while shapeRangeOn is 1. The range covers the
// text pass as well as the figures.
void DxfDraw::DrawLayer(bool textPass) {
  if (dc_ == nullptr || !Shown(settings_.layerFlags, DrawSetting::kLayerShown)) return;
  if (settings_.shapeRangeOn == 1 &&
      (ScaleDenominator() < settings_.shapeRangeMin || ScaleDenominator() > settings_.shapeRangeMax)) {
    return;
  }
  PrepareColors();
  if (textPass) {
    DrawTexts();
    return;
  }
  DrawPolylines();
  DrawCircles();
  DrawArcs();
}

void DxfDraw::DrawPolylines() {
  const std::vector<DxfPolyline>& polylines = dxf_->Contents().polylines;
  if (!Shown(settings_.lineFlags, kFiguresShown) || polylines.empty()) return;
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  auto stroke = [this](const DxfPolyline& p) {
    // WorldToDevicePolyline writes into the raw buffer, so there must be room for every point of
    // the polyline before the call.
    if (buffer_.size() < p.points.size()) buffer_.resize(p.points.size());
    const int n = WorldToDevicePolyline(p.PointCount(), p.points.data(), buffer_.data());
    // The conversion returns its own point count; fewer than two leave nothing to stroke.
    if (n >= 2) dc_->Polyline(buffer_.data(), n);
  };
  if (Shown(settings_.layerFlags, kColourNumbers)) {
    for (const DxfPolyline& p : polylines) {
      if (p.points.empty() || IsRectOutside(p.box)) continue;
      // Colours differ from one polyline to the next, so each is finished with all its pens before
      // the following one, and a later casing can cover an earlier line.
      for (const Pen& pen : PensOf(settings_.lineStyle, ColourOf(p.colour, settings_.lineColor))) {
        dc_->SelectPen(pen);
        stroke(p);
      }
    }
  } else {
    // One colour: the casing of every polyline first, then the lines over it.
    for (const Pen& pen : PensOf(settings_.lineStyle, settings_.lineColor)) {
      dc_->SelectPen(pen);
      for (const DxfPolyline& p : polylines) {
        if (!p.points.empty() && !IsRectOutside(p.box)) stroke(p);
      }
    }
  }
  dc_->RestoreDC();
}

void DxfDraw::DrawCircles() {
  if (!Shown(settings_.circleFlags, kFiguresShown)) return;
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  for (const DxfCircle& c : dxf_->Contents().circles) {
    if (IsRectOutside(c.box)) continue;
    // The bounding box of the circle is also the frame of the ellipse, so no centre or radius is
    // needed here.
    const RECT r = WorldRectToDrawing(c.box);
    for (const Pen& pen : PensOf(settings_.lineStyle, ColourOf(c.colour, settings_.lineColor))) {
      dc_->SelectPen(pen);
      dc_->Ellipse(r.left, r.top, r.right, r.bottom);
    }
  }
  dc_->RestoreDC();
}

void DxfDraw::DrawArcs() {
  if (!Shown(settings_.arcFlags, kFiguresShown)) return;
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  for (const DxfArc& a : dxf_->Contents().arcs) {
    if (IsRectOutside(a.box)) continue;
    // The angles are stored in degrees; the two end points are computed in world units and then
    // converted, and the arc is skipped if either conversion fails.
    const double a1 = a.startAngle * kDegToRad;
    const double a2 = a.endAngle * kDegToRad;
    POINT ends[2];
    if (WorldXYToDevice(a.centre.x + a.radius * std::cos(a1), a.centre.y + a.radius * std::sin(a1), ends[0]) == 0 ||
        WorldXYToDevice(a.centre.x + a.radius * std::cos(a2), a.centre.y + a.radius * std::sin(a2), ends[1]) == 0) {
      continue;
    }
    // Ends that round to the same pixel must not reach ArcToDevice: their zero span would be
    // turned into a full ellipse.
    if (ends[0].x == ends[1].x && ends[0].y == ends[1].y) continue;
    // The ends must be in the same coordinates as the box, because ArcToDevice measures their
    // angles from the centre of the box.
    ApplyPrintOffset(ends, 2);
    const RECT r = WorldRectToDrawing(a.box);
    const int n = ArcToDevice(r, ends[0], ends[1], arcPoints_);
    if (n < 2) continue;
    for (const Pen& pen : PensOf(settings_.lineStyle, ColourOf(a.colour, settings_.lineColor))) {
      dc_->SelectPen(pen);
      dc_->Polyline(arcPoints_.data(), n);
    }
  }
  dc_->RestoreDC();
}

// Without the own-size flag all texts share the scaled label font; with it, each text gets a font
// from its own height and rotation.
void DxfDraw::DrawTexts() {
  if (!Shown(settings_.textFlags, kTextsShown)) return;
  if (!Shown(settings_.textFlags, kOwnSize)) {
    DrawTextsInLabelFont();
    return;
  }
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SetTextAlign(platform::kTextLeft | platform::kTextBottom);
  for (const DxfText& t : dxf_->Contents().texts) {
    // The test looks at the anchor alone, so a text is drawn or dropped by where its position
    // lies.
    if (ClipCode(t.position) != 0) continue;
    // A text height of 2.5 at 4 device units per world unit gives 10; heights that round to 0 are
    // skipped.
    const int height = RoundToInt(t.height * ScaleX());
    if (height == 0 || height > kMaxTextPixels || height < -kMaxTextPixels) continue;
    platform::LogFont font;
    font.height = height;
    font.weight = kTextWeight;
    font.charSet = kDefaultCharSet;
    // Reducing the rotation to less than one turn keeps the tenths of a degree below well within
    // 32 bits; 450 becomes 90. A value that is not finite counts as 0.
    const double rotation = std::isfinite(t.rotation) ? std::fmod(t.rotation, 360.0) : 0.0;
    if (t.vertical != 0) {
      font.faceName = kVerticalFace;
      // Vertical writing runs a quarter turn clockwise from the rotation: rotation 0 gives -900,
      // rotation 90 gives 0.
      font.escapement = static_cast<std::int32_t>((rotation - 90.0) * 10.0);
    } else {
      font.faceName = kHorizontalFace;
      font.escapement = static_cast<std::int32_t>(rotation * 10.0);
    }
    font.orientation = font.escapement;
    dc_->SelectFont(font);
    dc_->SetTextColour(ColourOf(t.colour, settings_.labelStyle.textColor));
    POINT at;
    if (WorldToDevice(t.position, at) == 0) continue;
    ApplyPrintOffset(&at, 1);
    if (t.vertical != 0) {
      // The column hangs from the anchor: move back by half the character height.
      const int half = height / 2;
      // At rotation 0 the anchor moves left by half, at rotation 90 it moves down by half. The
      // sums are made in 64 bits and clamped, so an anchor near the int limits cannot wrap round.
      const double r = rotation * kDegToRad;
      at.x = ClampToInt(static_cast<long long>(at.x) - RoundToInt(std::cos(r) * half));
      at.y = ClampToInt(static_cast<long long>(at.y) + RoundToInt(std::sin(r) * half));
    }
    dc_->TextOut(at.x, at.y, t.text);
  }
  dc_->RestoreDC();
}

// Font, alignment and background are set once for all texts; only the text colour changes from one
// to the next.
void DxfDraw::DrawTextsInLabelFont() {
  const FontInfo& style = settings_.labelStyle;
  dc_->SaveDC();
  platform::LogFont font;
  CreateScaledFont(style.font, font);
  dc_->SelectFont(font);
  int align = style.vertPlace == 2 ? platform::kTextBottom : platform::kTextTop;
  if (style.horzPlace == 1) align |= platform::kTextCenter;
  if (style.horzPlace == 2) align |= platform::kTextRight;
  dc_->SetTextAlign(align);
  dc_->SetBackgroundOpaque(style.backMode == FontInfo::kBackOpaque);
  if (style.backMode == FontInfo::kBackOpaque) dc_->SetBackgroundColour(style.backColor);
  // Measured after SelectFont, since the extent depends on the font in use.
  const int half = dc_->GetTextExtent("0").cy / 2;
  for (const DxfText& t : dxf_->Contents().texts) {
    if (ClipCode(t.position) != 0) continue;
    POINT at;
    if (WorldToDevice(t.position, at) == 0) continue;
    ApplyPrintOffset(&at, 1);
    // Middle placement is top alignment moved up by half the text height: with a height of 20, an
    // anchor at y 100 puts the top at 90 and the bottom at 110.
    if (style.vertPlace == 1) at.y -= half;
    dc_->SetTextColour(ColourOf(t.colour, style.textColor));
    dc_->TextOut(at.x, at.y, t.text);
  }
  dc_->SetBackgroundColour(kWhite);
  dc_->RestoreDC();
}
