/*
 * Draws the sheets of a vector base map in numbered passes, from fills up to point labels. A table
 * gives each feature type its switches, its class styles and the pass of its shapes, and each
 * drawing method checks that table or the type itself, so a sheet handed to a pass that does not
 * concern it draws nothing. DrawKbnPasses calls Prepare before every pass, which sets the surface
 * and the view extent that DrawPass and its helpers rely on; the name passes then widen that
 * extent. The opaque-printing check works apart from this state, with coordinates of its own.
 */
#include "draw/KbnDraw.h"

#include <cstdlib>

#include "draw/BaseMapDraw.h"
#include "draw/FillPatterns.h"
#include "draw/MarkManager.h"
#include "draw/PaintPrepare.h"
#include "layers/KivData.h"

using platform::Brush;
using platform::BrushKind;
using platform::Pen;

namespace {

// The passes.
constexpr int kPassFills = 0;
// The numbers are also the paint order, since DrawKbnPasses counts upwards: a higher pass lies
// over a lower one.
constexpr int kPassOutlines = 1;
constexpr int kPassLines = 2;
constexpr int kPassMarks = 3;
constexpr int kPassPolygonNames = 4;
constexpr int kPassLineNames = 5;
constexpr int kPassPointLabels = 6;

// Half the side of a bitmap mark before scaling.
constexpr int kMarkHalf = 8;
// Contour classes: 0-3 index contours, 4-7 intermediate contours.
constexpr int kContourGroupSize = 4;
// These two values only tell DrawContourLabels which half of the classes to label: group 1 takes
// classes 0-3, group 2 takes classes 4-7.
constexpr int kContourIndexGroup = 1;
constexpr int kContourIntermediateGroup = 2;

// What a feature type draws: its shape switch, its class table, its name item (-1 none)
// and the pass of its shapes.
struct TypeRow {
  // shape indexes shapeShown, and name indexes both nameShown and nameFont. A name of kNone must
  // be ruled out before it is used as an index.
  int shape;
  KbnClassTableId table;
  int name;
  int pass;
};

constexpr int kNone = -1;

// Indexed by feature type 1-23 (slot 0 unused); SBArea draws nothing.
constexpr TypeRow kTypes[kKbnFeatureTypeCount + 1] = {
    {kNone, kKbnTableAdmArea, kNone, kNone},
    {kKbnShapeAdmArea, kKbnTableAdmArea, kNone, kPassOutlines},
    {kKbnShapeAdmBdry, kKbnTableAdmBdry, kNone, kPassLines},
    {kKbnShapeAdmPt, kKbnTableAdmPt, kKbnNameAdmPt, kPassMarks},
    {kKbnShapeBldA, kKbnTableBldA, kKbnNameBldA, kPassFills},
    {kKbnShapeBldL, kKbnTableBldL, kKbnNameBldL, kPassLines},
    {kKbnShapeCntrIndex, kKbnTableCntr, kKbnNameCntrIndex, kPassLines},
    {kKbnShapeCommBdry, kKbnTableCommBdry, kNone, kPassLines},
    {kKbnShapeCommPt, kKbnTableCommPt, kKbnNameCommPt, kPassMarks},
    {kKbnShapeCstline, kKbnTableCstline, kKbnNameCstline, kPassLines},
    {kKbnShapeElevPt, kKbnTableElevPt, kKbnNameElevPt, kPassMarks},
    {kKbnShapeGCP, kKbnTableGCP, kKbnNameGCP, kPassMarks},
    {kKbnShapeRailCL, kKbnTableRailCL, kKbnNameRailCL, kPassLines},
    {kKbnShapeRdEdg, kKbnTableRdEdg, kKbnNameRdEdg, kPassLines},
    {kKbnShapeWL, kKbnTableWL, kKbnNameWL, kPassLines},
    {kKbnShapeRdArea, kKbnTableRdArea, kKbnNameRdArea, kPassFills},
    {kKbnShapeRdASL, kKbnTableRdASL, kNone, kPassLines},
    {kKbnShapeRdCompt, kKbnTableRdCompt, kKbnNameRdCompt, kPassLines},
    {kKbnShapeWA, kKbnTableWA, kKbnNameWA, kPassFills},
    {kNone, kKbnTableSBArea, kNone, kNone},
    {kKbnShapeSBBdry, kKbnTableSBBdry, kNone, kPassLines},
    {kKbnShapeSBAPt, kKbnTableSBAPt, kKbnNameSBAPt, kPassMarks},
    {kKbnShapeWStrA, kKbnTableWStrA, kKbnNameWStrA, kPassFills},
    {kKbnShapeWStrL, kKbnTableWStrL, kKbnNameWStrL, kPassLines},
};

// Returns nullptr for a number that is no feature type and for a type without a pass, so callers
// may use row->shape as an index without a further check.
const TypeRow* RowOf(int type) {
  if (!IsKbnFeatureType(type) || kTypes[type].pass == kNone) return nullptr;
  return &kTypes[type];
}

// The class style of a record, or nullptr when its class lies outside the item's table
// (a converted file can carry any number) or the class is hidden.
const KbnClassStyle* ShownStyle(const KbnDispSetting& s, KbnClassTableId table, int drawClass) {
  // Class numbers count from 0 within their own table, while classStyle holds the tables in one
  // flat array. With a span of first 12 and count 4, class 3 is entry 15 and class 4 gives
  // nullptr.
  const KbnClassTableSpan span = KbnDispSetting::Table(table);
  if (drawClass < 0 || drawClass >= span.count) return nullptr;
  const KbnClassStyle& style = s.classStyle[static_cast<std::size_t>(span.first + drawClass)];
  return style.shown != 0 ? &style : nullptr;
}

bool SwitchOn(std::int32_t value) { return value != 0; }
// The contour switches count only when they are exactly 1.
bool ContourSwitchOn(std::int32_t value) { return value == 1; }

// The arc a polygon names by number (a negative number stands for its absolute value);
// nullptr outside the sheet's arcs.
const KbnArc* RingArc(const KbnData& sheet, std::int32_t number) {
  // The number is widened before the sign is dropped, because the absolute value of -2147483648
  // does not fit in 32 bits. -5 names arc 5; 0 names none.
  const long long n = std::llabs(static_cast<long long>(number));
  if (n < 1 || n > sheet.GetLineCount()) return nullptr;
  return &sheet.Arc(static_cast<int>(n));
}

bool IsFillType(int type) {
  const TypeRow* row = RowOf(type);
  return row != nullptr && row->pass == kPassFills;
}

}  // namespace

// marks may be null: point marks are then left out and point labels are placed without a mark
// offset.
KbnDraw::KbnDraw(MarkManager* marks, FillPatterns* patterns) : marks_(marks), patterns_(patterns) {}

void KbnDraw::Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update) {
  dc_ = dc;
  // When no extent comes back, updateExtent_ keeps the value of the previous paint.
  if (const std::optional<FRECT> extent = PrepareCoordForPaint(*this, dc, transform, client, update)) {
    updateExtent_ = *extent;
  }
}

// Text can reach into the painted part from an anchor outside it, so the name passes test against
// the whole drawing rectangle. The wider extent stays in force until the next Prepare; if the
// conversion fails, the extent is left as it was.
void KbnDraw::UseWholeViewExtent() {
  FRECT whole;
  if (DeviceRectToWorld(DrawingRect(), whole)) SetViewExtent(whole);
}

void KbnDraw::DrawPass(const KbnData& sheet, int pass, const KbnDispSetting& settings) {
  if (dc_ == nullptr) return;
  // The largest scale has the smallest denominator, so maxScaleDenominator is the lower bound.
  // With 5000 and 50000, the denominators 5000 and 50000 are both drawn, 4999 and 50001 are not.
  // The limits apply to names as well as shapes, and only when scaleLimited is exactly 1.
  if (settings.scaleLimited == 1 && (ScaleDenominator() < settings.maxScaleDenominator ||
                                     ScaleDenominator() > settings.minScaleDenominator)) {
    return;
  }
  switch (pass) {
    case kPassFills: DrawFills(sheet, settings); break;
    case kPassOutlines: DrawAdmAreaOutlines(sheet, settings); break;
    case kPassLines: DrawLines(sheet, settings); break;
    case kPassMarks: DrawPointMarks(sheet, settings); break;
    case kPassPolygonNames: DrawPolygonNames(sheet, settings); break;
    case kPassLineNames: DrawLineNames(sheet, settings); break;
    case kPassPointLabels: DrawPointLabels(sheet, settings); break;
    default: break;
  }
}

// --- Pass 0: fills ------------------------------------------------------------------------

void KbnDraw::DrawFills(const KbnData& sheet, const KbnDispSetting& settings) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  if (row == nullptr || row->pass != kPassFills || !SwitchOn(settings.shapeShown[static_cast<std::size_t>(row->shape)])) {
    return;
  }
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
    const KbnPolygon& polygon = sheet.Polygon(i);
    const KbnClassStyle* style = ShownStyle(settings, row->table, polygon.drawClass);
    // The two no-fill styles are dropped here, before any surface state is saved or a brush is
    // made for the polygon.
    if (style == nullptr || style->style == kBaseMapBrushNoFill || style->style == kBaseMapBrushNoFill2) continue;
    if (IsRectOutside(polygon.extent)) continue;
    FillPolygon(sheet, polygon, *style);
  }
}

// Fills one polygon patch by patch. Each patch is an exterior ring followed by its interiors,
// converted one behind the other into buffer_ with the point count of each ring in counts_.
void KbnDraw::FillPolygon(const KbnData& sheet, const KbnPolygon& polygon, const KbnClassStyle& style) {
  Brush brush;
  if (!MakeBaseMapBrush(*this, patterns_, style.style, style.color, brush, pattern_)) return;
  // The buffer is sized once for the points of all rings together, so it need not grow while rings
  // are being written into it. Numbers that name no arc add nothing here and are skipped again
  // below.
  std::size_t total = 0;
  for (std::int32_t number : polygon.arcNumbers) {
    if (const KbnArc* arc = RingArc(sheet, number)) total += arc->points.size();
  }
  if (total == 0) return;
  if (buffer_.size() < total) buffer_.resize(total);
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  // Alternate filling turns interior rings into holes whichever way they run. That matters because
  // RingArc drops the sign of an arc number, and with it any direction the sign may carry.
  dc_->SetFillMode(platform::FillMode::Alternate);
  dc_->SelectPen(Pen{platform::kPenNull, 1, 0, {}});
  dc_->SetBrushOrigin(BrushOriginX(), BrushOriginY());
  dc_->SelectBrush(brush);
  // A polygon of one ring is one patch of that ring.
  std::vector<std::int32_t> patches = polygon.ringsPerPatch;
  if (polygon.patchCount == 0 || patches.empty()) patches.assign(1, polygon.ArcCount());
  std::size_t position = 0;
  for (std::int32_t rings : patches) {
    counts_.clear();
    int used = 0;
    const std::size_t start = position;
    // position moves past the whole patch before its rings are read, so leaving the inner loop
    // early does not shift the next patch. With counts 2 and 1 and arcs 7, -8, 9, the first patch
    // is arcs 7 and 8 and the second is arc 9. A negative count is treated as 0.
    position += rings > 0 ? static_cast<std::size_t>(rings) : 0;
    for (std::size_t j = start; j < position && j < polygon.arcNumbers.size(); ++j) {
      const KbnArc* arc = RingArc(sheet, polygon.arcNumbers[j]);
      const int n = arc != nullptr ? BaseMapRingToDevice(*this, arc->PointCount(), arc->points.data(),
                                                         buffer_.data() + used)
                                   : 0;
      // Without its exterior the patch draws nothing, its interiors neither.
      if (j == start && n == 0) break;
      // An interior that yields no points is left out alone; the patch is still drawn, without
      // that hole.
      if (n == 0) continue;
      counts_.push_back(n);
      used += n;
    }
    if (counts_.empty()) continue;
    // The offset is applied once, to all the points of the patch. The next patch starts writing at
    // the front of the buffer again, so nothing is shifted twice.
    ApplyPrintOffset(buffer_.data(), used);
    if (counts_.size() == 1) {
      dc_->Polygon(buffer_.data(), counts_[0]);
    } else {
      dc_->PolyPolygon(buffer_.data(), counts_.data(), static_cast<int>(counts_.size()));
    }
  }
  dc_->RestoreDC();
}

// --- Passes 1 and 2: outlines and lines ---------------------------------------------------

void KbnDraw::DrawAdmAreaOutlines(const KbnData& sheet, const KbnDispSetting& settings) {
  if (sheet.FeatureType() != kKbnAdmArea || !SwitchOn(settings.shapeShown[kKbnShapeAdmArea])) return;
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
    const KbnPolygon& polygon = sheet.Polygon(i);
    const KbnClassStyle* style = ShownStyle(settings, kKbnTableAdmArea, polygon.drawClass);
    if (style == nullptr || IsRectOutside(polygon.extent)) continue;
    // Each arc is stroked by itself and has its own extent test, so a large polygon that touches
    // the painted part costs only those of its arcs that come near it.
    for (std::int32_t number : polygon.arcNumbers) {
      const KbnArc* arc = RingArc(sheet, number);
      if (arc == nullptr || IsRectOutside(arc->extent)) continue;
      DrawBaseMapLine(*dc_, *this, arc->PointCount(), arc->points.data(), style->color, style->style, buffer_);
    }
  }
  dc_->RestoreDC();
}

// Strokes the arcs whose class lies in firstClass up to but not including endClass. The caller
// sets the background mode and brush and restores the surface afterwards.
void KbnDraw::StrokeArcs(const KbnData& sheet, const KbnDispSetting& settings, int firstClass,
                         int endClass) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  if (row == nullptr) return;
  for (int i = 1; i <= sheet.GetLineCount(); ++i) {
    const KbnArc& arc = sheet.Arc(i);
    if (arc.drawClass < firstClass || arc.drawClass >= endClass) continue;
    const KbnClassStyle* style = ShownStyle(settings, row->table, arc.drawClass);
    if (style == nullptr || IsRectOutside(arc.extent)) continue;
    DrawBaseMapLine(*dc_, *this, arc.PointCount(), arc.points.data(), style->color, style->style, buffer_);
  }
}

void KbnDraw::DrawLines(const KbnData& sheet, const KbnDispSetting& settings) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  if (row == nullptr || row->pass != kPassLines) return;
  dc_->SaveDC();
  dc_->SetBackgroundOpaque(false);
  dc_->SelectBrush(Brush{BrushKind::Null, 0});
  const KbnClassTableSpan span = KbnDispSetting::Table(row->table);
  if (sheet.FeatureType() == kKbnCntr) {
    // Intermediate contours first, so that the index contours lie on top.
    if (ContourSwitchOn(settings.shapeShown[kKbnShapeCntrIntermediate])) {
      // The end is exclusive: this call takes classes 4 to 7, and the one for index contours takes
      // 0 to 3.
      StrokeArcs(sheet, settings, kContourGroupSize, 2 * kContourGroupSize);
    }
    if (ContourSwitchOn(settings.shapeShown[kKbnShapeCntrIndex])) {
      StrokeArcs(sheet, settings, 0, kContourGroupSize);
    }
  } else if (SwitchOn(settings.shapeShown[static_cast<std::size_t>(row->shape)])) {
    StrokeArcs(sheet, settings, 0, span.count);
  }
  dc_->RestoreDC();
}

// --- Pass 3: point marks ------------------------------------------------------------------

void KbnDraw::DrawPointMarks(const KbnData& sheet, const KbnDispSetting& settings) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  if (marks_ == nullptr || row == nullptr || row->pass != kPassMarks ||
      !SwitchOn(settings.shapeShown[static_cast<std::size_t>(row->shape)])) {
    return;
  }
  const bool screen = OutputMode() == kOutputScreen;
  // The mark manager's resolution is changed only for output other than the screen and put back
  // after EndDraw. A return added between the two would leave the print resolution set for whoever
  // uses the manager next.
  const int oldDpi = marks_->GetDpi();
  if (!screen) marks_->SetDpi(Dpi());
  // Bitmap marks are placed by their top-left corner, symbols by their centre. At unit scale d is
  // 8, so a point at (100, 50) puts the bitmap at (92, 42).
  const int d = ScaleLineWidth(kMarkHalf);
  marks_->BeginDraw();
  for (int i = 1; i <= sheet.GetPointCount(); ++i) {
    const KbnPoint& p = sheet.Point(i);
    const KbnClassStyle* style = ShownStyle(settings, row->table, p.drawClass);
    if (style == nullptr || ClipCodeXY(p.x, p.y) != 0) continue;
    POINT dp;
    if (WorldXYToDevice(p.x, p.y, dp) == 0) continue;
    ApplyPrintOffset(&dp, 1);
    if (screen) {
      marks_->DrawBitmapMark(*dc_, dp.x - d, dp.y - d, style->color, style->style);
    } else if (!marks_->DrawSymbol(*dc_, dp.x, dp.y, style->color, style->style)) {
      marks_->DrawBitmapMark(*dc_, dp.x - d, dp.y - d, style->color, style->style);
    }
  }
  marks_->EndDraw();
  if (!screen) marks_->SetDpi(oldDpi);
}

// --- Passes 4-6: names and labels ---------------------------------------------------------

void KbnDraw::DrawPolygonNames(const KbnData& sheet, const KbnDispSetting& settings) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  // Only the name switch is asked, not the shape switch, so names can appear while the fills are
  // turned off. A hidden class still hides its names.
  if (row == nullptr || row->pass != kPassFills || row->name == kNone ||
      !SwitchOn(settings.nameShown[static_cast<std::size_t>(row->name)])) {
    return;
  }
  const FontInfo& font = settings.nameFont[static_cast<std::size_t>(row->name)];
  dc_->SaveDC();
  // h comes from setting up the font on this surface, and BaseMapLabelAnchor needs it for every
  // label below, so the set-up has to come before the loop.
  const int h = SetUpBaseMapLabels(*dc_, *this, font);
  UseWholeViewExtent();
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
    const KbnPolygon& polygon = sheet.Polygon(i);
    if (polygon.name.empty() || ShownStyle(settings, row->table, polygon.drawClass) == nullptr) continue;
    if (ClipCode(polygon.labelPoint) != 0) continue;
    POINT dp;
    if (WorldToDevice(polygon.labelPoint, dp) == 0) continue;
    ApplyPrintOffset(&dp, 1);
    dp = BaseMapLabelAnchor(dp, font, h);
    dc_->TextOut(dp.x, dp.y, polygon.name);
  }
  dc_->RestoreDC();
}

void KbnDraw::DrawLineNames(const KbnData& sheet, const KbnDispSetting& settings) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  // suppressLineNames_ also silences the contour altitudes, because this test stands before the
  // contour branch.
  if (suppressLineNames_ || row == nullptr || row->pass != kPassLines || row->name == kNone) return;
  if (sheet.FeatureType() == kKbnCntr) {
    // Intermediate labels go first, as their lines do, so that index labels lie on top where the
    // two meet.
    if (ContourSwitchOn(settings.nameShown[kKbnNameCntrIntermediate])) {
      DrawContourLabels(sheet, settings, kContourIntermediateGroup);
    }
    if (ContourSwitchOn(settings.nameShown[kKbnNameCntrIndex])) {
      DrawContourLabels(sheet, settings, kContourIndexGroup);
    }
    return;
  }
  if (!SwitchOn(settings.nameShown[static_cast<std::size_t>(row->name)])) return;
  const FontInfo& font = settings.nameFont[static_cast<std::size_t>(row->name)];
  dc_->SaveDC();
  const int h = SetUpBaseMapLabels(*dc_, *this, font);
  UseWholeViewExtent();
  for (int i = 1; i <= sheet.GetLineCount(); ++i) {
    const KbnArc& arc = sheet.Arc(i);
    if (arc.name.empty() || ShownStyle(settings, row->table, arc.drawClass) == nullptr) continue;
    if (IsRectOutside(arc.extent)) continue;
    POINT dp;
    // A line for which no label point is found goes without its name.
    if (!FindLineLabelPoint(*this, arc.PointCount(), arc.points.data(), dp)) continue;
    ApplyPrintOffset(&dp, 1);
    dp = BaseMapLabelAnchor(dp, font, h);
    dc_->TextOut(dp.x, dp.y, arc.name);
  }
  dc_->RestoreDC();
}

void KbnDraw::DrawContourLabels(const KbnData& sheet, const KbnDispSetting& settings, int group) {
  // Any group other than the index group is treated as intermediate. The group picks the font as
  // well as the classes.
  const bool index = group == kContourIndexGroup;
  const FontInfo& font = settings.nameFont[index ? kKbnNameCntrIndex : kKbnNameCntrIntermediate];
  const int firstClass = index ? 0 : kContourGroupSize;
  dc_->SaveDC();
  const int h = SetUpBaseMapLabels(*dc_, *this, font);
  UseWholeViewExtent();
  for (int i = 1; i <= sheet.GetLineCount(); ++i) {
    const KbnArc& arc = sheet.Arc(i);
    if (arc.drawClass < firstClass || arc.drawClass >= firstClass + kContourGroupSize) continue;
    if (ShownStyle(settings, kKbnTableCntr, arc.drawClass) == nullptr || IsRectOutside(arc.extent)) continue;
    POINT dp;
    if (!FindLineLabelPoint(*this, arc.PointCount(), arc.points.data(), dp)) continue;
    ApplyPrintOffset(&dp, 1);
    dp = BaseMapLabelAnchor(dp, font, h);
    // The label is the altitude of the contour; the arc's name is not consulted, so unnamed
    // contours are labelled too.
    dc_->TextOut(dp.x, dp.y, std::to_string(arc.altitude));
  }
  dc_->RestoreDC();
}

void KbnDraw::DrawPointLabels(const KbnData& sheet, const KbnDispSetting& settings) {
  const TypeRow* row = RowOf(sheet.FeatureType());
  if (row == nullptr || row->pass != kPassMarks || row->name == kNone ||
      !SwitchOn(settings.nameShown[static_cast<std::size_t>(row->name)])) {
    return;
  }
  const FontInfo& font = settings.nameFont[static_cast<std::size_t>(row->name)];
  // These two types are labelled with their altitude, the other point types with their own text. A
  // point whose text comes out empty is skipped.
  const bool altitudes = sheet.FeatureType() == kKbnElevPt || sheet.FeatureType() == kKbnGCP;
  dc_->SaveDC();
  const int h = SetUpBaseMapLabels(*dc_, *this, font);
  UseWholeViewExtent();
  for (int i = 1; i <= sheet.GetPointCount(); ++i) {
    const KbnPoint& p = sheet.Point(i);
    const KbnClassStyle* style = ShownStyle(settings, row->table, p.drawClass);
    if (style == nullptr || ClipCodeXY(p.x, p.y) != 0) continue;
    const std::string text = altitudes ? FormatAltitudeMetres(p.altitude) : p.text;
    if (text.empty()) continue;
    POINT dp;
    if (WorldXYToDevice(p.x, p.y, dp) == 0) continue;
    ApplyPrintOffset(&dp, 1);
    // Both offsets start at 0, so without a mark manager the label stays at the point itself.
    int w = 0;
    int v = 0;
    if (marks_ != nullptr) marks_->GetLabelOffset(style->style, &w, &v);
    w = ScaleLineWidth(w);
    v = ScaleLineWidth(v);
    // The offset moves the label off its mark on the side the font setting asks for. With w = 10
    // and dp.x = 100, horzPlace 0 gives 110, 2 gives 90 and any other value leaves 100; vertPlace
    // works the same way with v.
    if (font.horzPlace == 0) dp.x += w;
    if (font.horzPlace == 2) dp.x -= w;
    if (font.vertPlace == 0) dp.y += v;
    if (font.vertPlace == 2) dp.y -= v;
    dp = BaseMapLabelAnchor(dp, font, h);
    dc_->TextOut(dp.x, dp.y, text);
  }
  dc_->RestoreDC();
}

// --- Opaque printing and the background's passes -----------------------------------------

bool KbnDraw::CanPrintOpaque(const KbnData& sheet, const VcTransform& transform, const RECT& update,
                             const KbnDispSetting& settings) {
  // Only fills can rule out opaque printing, so the other types pass at once. This test also
  // guarantees that the type is a valid index into kTypes on the next line.
  if (!IsFillType(sheet.FeatureType())) return true;
  const TypeRow& row = kTypes[sheet.FeatureType()];
  if (!SwitchOn(settings.shapeShown[static_cast<std::size_t>(row.shape)])) return true;
  // A coordinate object of its own is used, so the question can be asked before any drawer is
  // prepared and without disturbing the extent of one that is.
  VcCoord area;
  area.SetTransform(transform);
  FRECT world;
  if (!area.DeviceRectToWorld(update, world)) return true;
  area.SetViewExtent(world);
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
    const KbnPolygon& polygon = sheet.Polygon(i);
    const KbnClassStyle* style = ShownStyle(settings, row.table, polygon.drawClass);
    // Only pattern fills matter here. A single one in a shown class whose extent reaches the
    // update rectangle decides the answer; solid fills never do.
    if (style == nullptr || !IsBaseMapPatternFill(style->style)) continue;
    if (!area.IsRectOutside(polygon.extent)) return false;
  }
  return true;
}

void DrawKbnPasses(KbnDraw& drawer, const Kbn& kbn, platform::Dc& dc, const VcTransform& transform,
                   const RECT& client, const RECT& update, int first, int end) {
  if (kbn.IsEmpty()) return;
  // All sheets finish one pass before the next begins, so the fills of one sheet cannot cover the
  // lines or names of its neighbour. end is exclusive and capped at kKbnPassCount, which lets a
  // caller run part of the passes and draw something else in between.
  for (int pass = first; pass < end && pass < kKbnPassCount; ++pass) {
    // Every pass starts from the paint's own extent: the label passes widen it.
    drawer.Prepare(&dc, transform, client, update);
    for (const auto& sheet : kbn.Sheets()) drawer.DrawPass(*sheet, pass, kbn.DispSetting());
  }
}

bool CanPrintKbnOpaque(const Kbn& kbn, const VcTransform& transform, const RECT& update) {
  // One sheet that cannot be printed opaquely decides for the whole background; a background
  // without sheets gives true.
  for (const auto& sheet : kbn.Sheets()) {
    if (!KbnDraw::CanPrintOpaque(*sheet, transform, update, kbn.DispSetting())) return false;
  }
  return true;
}
