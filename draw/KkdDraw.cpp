/*
 * Draws map layers step by step, with display switches deciding which classes appear. DrawKkdSteps
 * calls Prepare to set the DC and the view, then Draw, which sends each step to one private
 * method. The steps share buffer_, scratch space for device points that only grows, and drawn_,
 * the names already used in the current pass. On the screen, label points are found while drawing;
 * for other output, polygon and line names are read from positions that PlaceLabels must have
 * stored in the layer beforehand.
 */
#include "draw/KkdDraw.h"

#include <algorithm>

#include "common/PathUtil.h"
#include "draw/PaintPrepare.h"

using platform::Brush;
using platform::BrushKind;
using platform::Colour;
using platform::Rgb;
using S = KkdDispSetting;

namespace {

constexpr int kNormalWeight = 400;
constexpr int kFrameArcType = 5;
constexpr int kLineStyleSolid = 1;
constexpr int kLineStyleTownBoundary = 7;
constexpr int kTownClass = 1106;
constexpr int kBlockClass = 1108;
constexpr int kPublicBuildingClass = 3500;
constexpr int kStationClass = 2420;
constexpr int kRailwayClass = 2300;
constexpr int kRoadClass = 2110;

constexpr Colour kTextColour = Rgb(0, 0, 255);
constexpr Colour kFrameColour = Rgb(255, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);

bool IsParkClass(int c) { return c >= 6200 && c <= 6244; }
// Type 5 is also kFrameArcType: the ordinary line pass skips it, and DrawLines draws it separately
// when the layer has no corners.
bool IsSkippedArcType(int t) { return t == 4 || t == 5 || t == 6; }
bool IsFrameClass(int c) { return c == 1101 || c == 1103 || c == 1104 || c == kTownClass; }

// The column that names a polygon, a line or a station.
const char* PolygonNameColumn(int c) {
  switch (c) {
    case 1105: return "市区町村名";
    case kTownClass: return "町丁目名";
    case kBlockClass: return "街区符号";
    default: return "名称";
  }
}
const char* LineNameColumn(int c) { return c == kRailwayClass ? "路線名" : "道路名"; }

}  // namespace

// Callers hand the result straight to KkdDispSetting::On, which therefore has to treat -1 as off.
// A class added here also needs a case in PolygonNameColumn unless its name is in the default
// column.
int KkdPolygonNameSwitch(int c) {
  if (c == 1105) return S::kMunicipalityNames;
  if (c == kTownClass) return S::kTownNames;
  if (c == kBlockClass) return S::kBlockCodes;
  if (c == 5101 || c == 5105) return S::kWaterNames;
  if (IsParkClass(c)) return S::kParkNames;
  if (c == kPublicBuildingClass) return S::kPublicBuildingNames;
  return -1;
}

int KkdLineNameSwitch(int c) {
  if (c == kRailwayClass) return S::kRailwayNames;
  if (c == kRoadClass) return S::kRoadNames;
  return -1;
}

// The rows test classes that do not overlap, so at most one matches and their order does not
// matter. Class 1102 gives red while kMunicipalBoundaries is on and false while it is off; on
// false, colour is left unwritten.
bool KkdLineColour(const KkdArc& arc, const KkdDispSetting& s, Colour& colour) {
  const int c = arc.classCode;
  struct Row {
    bool match;
    Colour colour;
  };
  const Row rows[] = {
      {s.On(S::kMunicipalBoundaries) && c >= 1101 && c <= 1104, Rgb(255, 0, 0)},
      {s.On(S::kTownBoundaries) && c == kTownClass, Rgb(255, 0, 0)},
      {s.On(S::kBlocks) && c == kBlockClass, Rgb(192, 192, 192)},
      {s.On(S::kRoads) && c == kRoadClass, Rgb(128, 128, 128)},
      {s.On(S::kRailways) && c == kRailwayClass, Rgb(0, 0, 0)},
      {s.On(S::kWater) && (c == 5101 || c == 5106), Rgb(0, 0, 255)},
      {s.On(S::kParks) && IsParkClass(c), Rgb(128, 128, 128)},
      {s.On(S::kPublicBuildings) && c == kPublicBuildingClass, Rgb(128, 128, 128)},
  };
  for (const Row& r : rows) {
    if (r.match) {
      colour = r.colour;
      return true;
    }
  }
  return false;
}

bool KkdFillColour(const KkdPolygon& polygon, const KkdDispSetting& s, Colour& colour) {
  const int c = polygon.classCode;
  if (s.On(S::kWater) && (c == 5101 || c == 5105)) {
    colour = Rgb(0, 255, 255);
  } else if (s.On(S::kParks) && IsParkClass(c)) {
    colour = Rgb(224, 224, 255);
  } else if (s.On(S::kPublicBuildings) && c == kPublicBuildingClass) {
    colour = Rgb(255, 128, 128);
  } else {
    return false;
  }
  return true;
}

// Must run before Draw, which does nothing while dc_ is null. The DC is not owned and the pointer
// is kept until the next Prepare, so the DC has to outlive the Draw calls between.
void KkdDraw::Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update) {
  dc_ = dc;
  PrepareCoordForPaint(*this, dc, transform, client, update);
}

platform::LogFont KkdDraw::Font(int height) const {
  platform::LogFont font;
  CreateNamedFont(height, kNormalWeight, kFace, font);
  return font;
}

// Compares texts, not pointers, so equal names of different objects count as the same. The
// pointers come from a layer's attributes, which is why each pass clears drawn_ before its first
// lookup.
bool KkdDraw::IsListed(const std::string& text) const {
  return std::any_of(drawn_.begin(), drawn_.end(), [&text](const std::string* t) { return *t == text; });
}

void KkdDraw::Draw(const Kkd& layer, int step, const KkdDispSetting& s) {
  if (dc_ == nullptr) return;
  // The save and restore undo the step's pens, brushes, fonts and text settings, so the step
  // methods may return early without resetting them.
  dc_->SaveDC();
  switch (step) {
    case kStepFills: FillPolygons(layer, s); break;
    case kStepLines: DrawLines(layer, s); break;
    case kStepPolygonNames: DrawPolygonNames(layer, s); break;
    case kStepLineNames: DrawLineNames(layer, s); break;
    case kStepStationNames: DrawStationNames(layer, s); break;
    case kStepSheetName: DrawSheetName(layer, s); break;
    default: break;
  }
  dc_->RestoreDC();
}

void KkdDraw::FillPolygons(const Kkd& layer, const KkdDispSetting& s) {
  for (const KkdPolygon& p : layer.Polygons()) {
    Colour colour;
    if (p.arcs.empty() || IsRectOutside(p.extent) || !KkdFillColour(p, s, colour)) continue;
    FillPolygon(layer, p, colour);
  }
}

void KkdDraw::FillPolygon(const Kkd& layer, const KkdPolygon& polygon, Colour colour) {
  const int n = layer.CountPolygonPoints(polygon);
  if (n < 4) return;
  if (buffer_.size() < static_cast<std::size_t>(n)) buffer_.resize(static_cast<std::size_t>(n));
  const int end = layer.AppendRingPoints(polygon, 0, *this, buffer_.data(), 0);
  if (end == 0) return;
  ApplyPrintOffset(buffer_.data(), end);
  dc_->SelectBrush(Brush{BrushKind::Solid, colour});
  // The null pen leaves the area without an outline; boundaries belong to the line step.
  dc_->SelectPen(platform::Pen{platform::kPenNull, 1, 0, {}});
  dc_->Polygon(buffer_.data(), end);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  dc_->SelectPen(platform::Pen{platform::kPenSolid, 1, 0, {}});
}

void KkdDraw::DrawLines(const Kkd& layer, const KkdDispSetting& s) {
  const auto& arcs = layer.Arcs();
  if (arcs.empty()) return;
  int longest = 0;
  for (const KkdArc& a : arcs) {
    if (!IsSkippedArcType(a.arcType) && !IsRectOutside(a.extent)) longest = std::max(longest, a.PointCount());
  }
  if (longest == 0) return;
  // The value in longest only tells whether an ordinary arc is in view. The room comes from
  // LongestArc, because drawArc may also convert frame arcs, which the loop above left out.
  std::size_t room = static_cast<std::size_t>(std::max(layer.LongestArc(), 5));
  if (buffer_.size() < room) buffer_.resize(room);
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  auto drawArc = [this](const KkdArc& a) {
    const int n = WorldToDevicePolyline(a.PointCount(), a.points.data(), buffer_.data());
    if (n > 1) dc_->Polyline(buffer_.data(), n);
  };
  for (const KkdArc& a : arcs) {
    Colour colour;
    if (IsSkippedArcType(a.arcType) || IsRectOutside(a.extent) || !KkdLineColour(a, s, colour)) continue;
    platform::Pen pen;
    const int kind = CreatePenFromStyle(a.classCode == kTownClass ? kLineStyleTownBoundary : kLineStyleSolid,
                                        colour, pen);
    if (kind != 0 && kind != 1) continue;
    dc_->SelectPen(pen);
    drawArc(a);
  }
  if (!s.On(S::kSheetFrames)) return;
  dc_->SelectPen(platform::Pen{platform::kPenSolid, ScaleLineWidth(1), kFrameColour, {}});
  // The first corner is repeated as the fifth point to close the outline. WorldToDevice gives
  // whole-view points, so the print offset is applied here.
  if (layer.HasCorners()) {
    POINT frame[5];
    for (std::size_t i = 0; i < 4; ++i) WorldToDevice(layer.Corners()[i], frame[i]);
    frame[4] = frame[0];
    ApplyPrintOffset(frame, 5);
    dc_->Polyline(frame, 5);
    return;
  }
  for (const KkdArc& a : arcs) {
    if (a.arcType == kFrameArcType && IsFrameClass(a.classCode) && !IsRectOutside(a.extent)) drawArc(a);
  }
}

// Gives a whole-view device point: unlike FillPolygon, it leaves the print offset out.
// DrawPolygonNames applies the offset afterwards, while PlaceLabels converts the point back to
// world coordinates. The clip rectangle ties the result to the current view, which must be set
// first.
bool KkdDraw::FindPolygonLabelPoint(const Kkd& layer, const KkdPolygon& polygon, POINT& out) {
  const int n = layer.CountPolygonPoints(polygon);
  if (n < 4) return false;
  if (buffer_.size() < static_cast<std::size_t>(n)) buffer_.resize(static_cast<std::size_t>(n));
  const int end = layer.AppendRingPoints(polygon, 0, *this, buffer_.data(), 0);
  if (end == 0) return false;
  fill_.SetClipRect(DrawingRect());
  return fill_.FindLabelPoint(buffer_.data(), end, out);
}

void KkdDraw::DrawPolygonNames(const Kkd& layer, const KkdDispSetting& s) {
  if (scrolling_) return;
  drawn_.clear();
  dc_->SetTextColour(kTextColour);
  dc_->SetTextAlign(platform::kTextCenter | platform::kTextTop);
  dc_->SetBackgroundOpaque(false);
  if (!s.On(S::kMunicipalityNames) && !s.On(S::kTownNames) && !s.On(S::kBlockCodes) && !s.On(S::kWaterNames) &&
      !s.On(S::kParkNames) && !s.On(S::kPublicBuildingNames)) {
    return;
  }
  const platform::LogFont nameFont = Font(kNameFontHeight);
  const platform::LogFont blockFont = Font(kBlockFontHeight);
  for (const KkdPolygon& p : layer.Polygons()) {
    if (p.arcs.empty() || IsRectOutside(p.extent) || !s.On(KkdPolygonNameSwitch(p.classCode))) continue;
    const std::string* text = layer.GetAttributeText(kKkdPolygonKind, PolygonNameColumn(p.classCode), p.attribute);
    if (text == nullptr) continue;
    POINT at;
    if (OutputMode() == kOutputScreen) {
      // Looking the name up before the label search spares a repeated name the ring conversion.
      if (p.classCode != kBlockClass && IsListed(*text)) continue;
      if (!FindPolygonLabelPoint(layer, p, at)) continue;
      if (p.classCode == kPublicBuildingClass) drawn_.push_back(text);
    } else {
      // Testing x alone is enough, as PlaceLabels resets both coordinates together. It comes first
      // so that the marker is not converted like a real position.
      if (p.label.x == kKkdNoLabel || WorldToDevice(p.label, at) == 0) continue;
    }
    ApplyPrintOffset(&at, 1);
    dc_->SelectFont(p.classCode == kBlockClass ? blockFont : nameFont);
    // The extent depends on the selected font, so it is measured after SelectFont. Text hangs from
    // its top edge: with y 100 and height 13, drawing at 94 centres it on the point.
    const platform::TextSize size = dc_->GetTextExtent(*text);
    dc_->TextOut(at.x, at.y - size.cy / 2, *text);
  }
}

void KkdDraw::DrawLineNames(const Kkd& layer, const KkdDispSetting& s) {
  if (scrolling_ || (!s.On(S::kRailwayNames) && !s.On(S::kRoadNames))) return;
  drawn_.clear();
  dc_->SetTextColour(kTextColour);
  dc_->SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc_->SetBackgroundOpaque(false);
  dc_->SelectFont(Font(kNameFontHeight));
  for (const KkdArc& a : layer.Arcs()) {
    if (IsRectOutside(a.extent) || !s.On(KkdLineNameSwitch(a.classCode))) continue;
    const std::string* text = layer.GetAttributeText(kKkdLineKind, LineNameColumn(a.classCode), a.attribute);
    if (text == nullptr) continue;
    POINT at;
    if (OutputMode() == kOutputScreen) {
      // A name is listed only once a point was found, so an arc without one does not use the name
      // up and a later arc can still carry it.
      if (!FindLineLabelPoint(*this, a.PointCount(), a.points.data(), at) || IsListed(*text)) continue;
      drawn_.push_back(text);
    } else {
      if (a.label.x == kKkdNoLabel || WorldToDevice(a.label, at) == 0) continue;
    }
    // Device points are whole-view points: the part drawn now starts at the print offset
    // (the update rectangle's corner on the screen, the page part on paper).
    ApplyPrintOffset(&at, 1);
    dc_->TextOut(at.x, at.y, *text);
  }
}

// A station's own coordinates place its text, so no stored label is needed and the repeat check
// runs in every output mode. Scrolling does not stop this step.
void KkdDraw::DrawStationNames(const Kkd& layer, const KkdDispSetting& s) {
  if (!s.On(S::kStationNames)) return;
  drawn_.clear();
  dc_->SetTextColour(kTextColour);
  dc_->SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc_->SetBackgroundOpaque(false);
  dc_->SelectFont(Font(kNameFontHeight));
  for (const KkdPoint& p : layer.Points()) {
    if (p.classCode != kStationClass || ClipCodeXY(p.x, p.y) != 0) continue;
    const std::string* text = layer.GetAttributeText(kKkdPointKind, "駅名", p.attribute);
    if (text == nullptr) continue;
    POINT at;
    if (WorldXYToDevice(p.x, p.y, at) == 0) continue;
    ApplyPrintOffset(&at, 1);
    if (IsListed(*text)) continue;
    dc_->TextOut(at.x, at.y, *text);
    drawn_.push_back(text);
  }
}

void KkdDraw::DrawSheetName(const Kkd& layer, const KkdDispSetting& s) {
  if (!s.On(S::kSheetNames) || scrolling_ || IsRectOutside(layer.Extent())) return;
  const std::string name = GetFileTitlePart(ToSlashPath(layer.PathName()));
  dc_->SelectFont(Font(kSheetFontHeight));
  const platform::TextSize size = dc_->GetTextExtent(name);
  RECT r;
  if (WorldRectToDevice(layer.Extent(), r) == 0) return;
  const RECT& d = DrawingRect();
  // Cutting to the drawing rectangle centres the name on the part of the sheet in view, not on the
  // whole sheet.
  r.left = std::max(r.left, d.left);
  r.top = std::max(r.top, d.top);
  r.right = std::min(r.right, d.right);
  r.bottom = std::min(r.bottom, d.bottom);
  const long long cx = (static_cast<long long>(r.left) + r.right) / 2;
  const long long cy = (static_cast<long long>(r.top) + r.bottom) / 2;
  const int w2 = size.cx / 2;
  const int h2 = size.cy / 2;
  // The name must fit with a margin. With left 0, right 100 and width 60, cx is 50 and w2 is 30,
  // so 0 < 19 and 81 < 100 hold; with width 98, w2 is 49 and 0 < 0 fails. A rectangle left empty
  // by the cut fails too.
  if (!(r.left < cx - w2 - 1 && cx + w2 + 1 < r.right && r.top < cy - h2 - 1 && cy + h2 + 2 < r.bottom)) return;
  dc_->SetTextColour(kTextColour);
  dc_->SetTextAlign(platform::kTextCenter | platform::kTextTop);
  dc_->SetBackgroundOpaque(true);
  dc_->SetBackgroundColour(kWhite);
  POINT at{static_cast<int>(cx), static_cast<int>(cy - h2)};
  ApplyPrintOffset(&at, 1);
  dc_->TextOut(at.x, at.y, name);
}

// Needs no DC, but sets the view itself because the extent tests and label searches depend on it.
// The choice of names mirrors the screen branches of DrawPolygonNames and DrawLineNames; change
// them together, or printed names will differ from the screen.
void KkdDraw::PlaceLabels(Kkd& layer, const VcTransform& transform, const RECT& rect, const KkdDispSetting& s) {
  SetTransform(transform);
  SetDrawingRect(rect);
  FRECT visible;
  if (DeviceRectToWorld(rect, visible)) SetViewExtent(visible);
  if (s.On(S::kMunicipalityNames) || s.On(S::kTownNames) || s.On(S::kBlockCodes) || s.On(S::kWaterNames) ||
      s.On(S::kParkNames) || s.On(S::kPublicBuildingNames)) {
    drawn_.clear();
    // Resetting every label first means a polygon skipped below prints no name, instead of one at
    // a position from an earlier pass.
    for (KkdPolygon& p : layer.MutablePolygons()) p.label = FPOINT{kKkdNoLabel, kKkdNoLabel};
    for (KkdPolygon& p : layer.MutablePolygons()) {
      if (p.arcs.empty() || IsRectOutside(p.extent) || !s.On(KkdPolygonNameSwitch(p.classCode))) continue;
      const std::string* text = layer.GetAttributeText(kKkdPolygonKind, PolygonNameColumn(p.classCode), p.attribute);
      if (text == nullptr || (p.classCode != kBlockClass && IsListed(*text))) continue;
      POINT at;
      if (!FindPolygonLabelPoint(layer, p, at)) continue;
      DeviceToWorld(at, p.label);
      if (p.classCode == kPublicBuildingClass) drawn_.push_back(text);
    }
  }
  if (s.On(S::kRailwayNames) || s.On(S::kRoadNames)) {
    // The former state is put back after the loop, so nothing in between may return early.
    const int before = SetNoOffsetState(1);
    drawn_.clear();
    for (KkdArc& a : layer.MutableArcs()) a.label = FPOINT{kKkdNoLabel, kKkdNoLabel};
    for (KkdArc& a : layer.MutableArcs()) {
      if (IsRectOutside(a.extent) || !s.On(KkdLineNameSwitch(a.classCode))) continue;
      const std::string* text = layer.GetAttributeText(kKkdLineKind, LineNameColumn(a.classCode), a.attribute);
      POINT at;
      if (text == nullptr || !FindLineLabelPoint(*this, a.PointCount(), a.points.data(), at) || IsListed(*text)) {
        continue;
      }
      DeviceToWorld(at, a.label);
      drawn_.push_back(text);
    }
    SetNoOffsetState(before);
  }
}

void DrawKkdSteps(KkdDraw& drawer, const std::vector<const Kkd*>& layers, const KkdDispSetting& setting,
                  platform::Dc& dc, const VcTransform& transform, const RECT& client, const RECT& update, int first,
                  int end) {
  // Steps are the outer loop so that, within the range, all layers are filled before any lines are
  // drawn; otherwise one sheet's areas could cover a neighbour's lines or names.
  for (int step = first; step < end; ++step) {
    drawer.Prepare(&dc, transform, client, update);
    for (const Kkd* layer : layers) drawer.Draw(*layer, step, setting);
  }
}
