/*
 * Draws map grids and their code labels on a device context: three sizes of sheet frames and a
 * ten-by-ten division of the smallest. The constructor turns packed sheet tables into cells with
 * corners in degrees. Draw applies the scale limits, stores the transform, clip rectangle and
 * extent that the helpers read, then paints lines and after them labels. The helpers refill the
 * shared cells_ through CellsInRect, which has CellOfSheet place a sheet by the chosen datum and
 * projection. That state must be set before a helper runs.
 */
#include "draw/MeshDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/MeshCode.h"
#include "common/WebMercator.h"

namespace {

// The third-order codes append a row and a column digit, so they rely on this being 10.
constexpr int kThirdOrderDivisions = 10;

constexpr const char* kLabelFace = "ＭＳ ゴシック";
constexpr int kLabelFontHeight = -13;
constexpr int kLabelFontWeight = 400;
constexpr int kPrintMarginWidth = 4;
// A label must keep this far inside the clip rectangle (bottom, other sides).
constexpr int kLabelBottomGap = 2;
// Applies to the top edge as well as to left and right.
constexpr int kLabelSideGap = 1;

// Cell sizes of the grids in degrees, by MeshDraw::Grid.
constexpr double kCellWidths[3] = {1.0, 0.25, 0.125};
// The grid value is the index, so both arrays must keep the order of the enumerators. In minutes,
// width by height, the cells are 60 by 40, 15 by 10 and 7.5 by 5.
constexpr double kCellHeights[3] = {2.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0};

int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }

// West from the western corners, east from the eastern, south from the southern and north
// from the northern ones.
void SetBox(MeshDraw::Cell& cell) {
  // The corners need not form an upright rectangle, so the box takes the outermost value on each
  // side. It has to be set again whenever the corners change.
  cell.box = {std::min(cell.sw.x, cell.nw.x), std::min(cell.sw.y, cell.se.y),
              std::max(cell.se.x, cell.ne.x), std::max(cell.nw.y, cell.ne.y)};
}

}  // namespace

MeshDraw::MeshDraw() {
  BuildSheetRecords(SheetTable200000(), sheets_[kGrid200000]);
  BuildSheetRecords(SheetTable50000(), sheets_[kGrid50000]);
  BuildSheetRecords(SheetTable25000(), sheets_[kGrid25000]);
}

MeshDraw::~MeshDraw() = default;

// Corners are stored as x = longitude and y = latitude in degrees; CellOfSheet works on copies, so
// these stay unprojected.
void MeshDraw::BuildSheetRecords(std::span<const PackedSheetRecord> table, std::vector<Cell>& out) {
  out.clear();
  out.reserve(table.size());
  for (const PackedSheetRecord& r : table) {
    Cell cell;
    cell.code = r.code;
    cell.sw = {PackedDmsToDegrees(r.swLon), PackedDmsToDegrees(r.swLat)};
    cell.se = {PackedDmsToDegrees(r.seLon), PackedDmsToDegrees(r.seLat)};
    cell.nw = {PackedDmsToDegrees(r.nwLon), PackedDmsToDegrees(r.nwLat)};
    cell.ne = {PackedDmsToDegrees(r.neLon), PackedDmsToDegrees(r.neLat)};
    SetBox(cell);
    out.push_back(cell);
  }
}

// Returns true only when the record differs from the stored one, so a caller can tell whether
// anything changed.
bool MeshDraw::SetSetting(const MeshDispSetting& record) {
  if (record == setting_) return false;
  setting_ = record;
  return true;
}

// Looks at the switches, not at the scale limits, so Draw may still paint nothing. names is not
// counted because on its own it yields no text in DrawLabels.
bool MeshDraw::IsShown() const {
  const MeshDispSetting& s = setting_;
  return s.mesh1 || s.code1 || s.mesh2 || s.code2 || s.mesh3 || s.code3 || s.mesh50k || s.code50k;
}

double MeshDraw::CellWidth(Grid grid) { return kCellWidths[grid]; }

double MeshDraw::CellHeight(Grid grid) { return kCellHeights[grid]; }

// With datum 0 the sheet's own corners are dropped and computed from its code; with another datum
// the table's corners are kept. Either way the result is projected if needed and gets a new box.
MeshDraw::Cell MeshDraw::CellOfSheet(Grid grid, const Cell& sheet) const {
  Cell out = sheet;
  if (setting_.datum == 0) {
    // The sheets' codes are valid, so the corner is always found.
    double lat = 0.0;
    double lon = 0.0;
    if (grid == kGrid200000) {
      Mesh1ToLatLon(sheet.code, lat, lon);
    } else {
      Mesh2ToLatLon(sheet.code, lat, lon);
    }
    // The code gives the south-west corner, and the other three follow by adding the cell size.
    const double w = CellWidth(grid);
    const double h = CellHeight(grid);
    out.sw = {lon, lat};
    out.se = {lon + w, lat};
    out.nw = {lon, lat + h};
    out.ne = {lon + w, lat + h};
  }
  // Comes after the corners are complete, because width and height are in degrees and cannot be
  // added to projected coordinates.
  if (mercator_) {
    for (FPOINT* p : {&out.sw, &out.se, &out.nw, &out.ne}) LonLatToMercator(*p, *p);
  }
  SetBox(out);
  return out;
}

// With a datum other than 0 the code must be in the sheet table. With datum 0 any code that
// decodes will do, even one without a sheet.
bool MeshDraw::CellOfCode(Grid grid, int code, Cell& out) const {
  if (setting_.datum != 0) {
    const std::vector<Cell>& sheets = sheets_[grid];
    auto it = std::find_if(sheets.begin(), sheets.end(), [code](const Cell& c) { return c.code == code; });
    if (it == sheets.end()) return false;
    out = CellOfSheet(grid, *it);
    return true;
  }
  double lat = 0.0;
  double lon = 0.0;
  // The range tests demand four digits for the 1:200,000 grid and six for the others before
  // decoding.
  const bool ok = grid == kGrid200000 ? (code >= 1000 && code <= 9999 && Mesh1ToLatLon(code, lat, lon))
                                      : (code >= 100000 && code <= 999999 && Mesh2ToLatLon(code, lat, lon));
  if (!ok) return false;
  // A cell with nothing but a code is enough here, since CellOfSheet computes the corners itself
  // when the datum is 0.
  Cell sheet;
  sheet.code = code;
  out = CellOfSheet(grid, sheet);
  return true;
}

// r must be in the same coordinates as the placed cells, degrees or Mercator. Cells that merely
// touch r are kept, and sorting by code makes the drawing order independent of the table's.
void MeshDraw::CellsInRect(Grid grid, const FRECT& r, std::vector<Cell>& out) const {
  out.clear();
  for (const Cell& sheet : sheets_[grid]) {
    const Cell cell = CellOfSheet(grid, sheet);
    if (cell.box.xmax < r.xmin || cell.box.xmin > r.xmax || cell.box.ymax < r.ymin ||
        cell.box.ymin > r.ymax) {
      continue;
    }
    out.push_back(cell);
  }
  std::sort(out.begin(), out.end(), [](const Cell& a, const Cell& b) { return a.code < b.code; });
}

POINT MeshDraw::ToDevice(const FPOINT& p) const {
  POINT d{};
  WorldToDevice(p, d);
  if (OutputMode() == kOutputPrint) ApplyPrintOffset(&d, 1);
  return d;
}

// Limits are strict: a scale denominator equal to the limit already hides the item. Labels reduced
// to two digits have a limit of their own.
void MeshDraw::Draw(platform::Dc& dc, const VcTransform& transform, const RECT& view,
                    const RECT& paint) {
  if (transform.scaleX == 0.0) return;
  const MeshDispSetting& s = setting_;
  const double d = transform.scaleDenominator;
  const bool code1 = s.code1 != 0 && d < kCode1Limit;
  const bool code2 = (s.code2 != 0 || s.names != 0) && d < kCode2Limit;
  const bool code3 = s.code3 != 0 && d < (s.last2 != 0 ? kCode3Last2Limit : kCode3Limit);
  const bool code50k = s.code50k != 0 && d < kCode50kLimit;
  const bool mesh3 = s.mesh3 != 0 && d < kMesh3Limit;
  if (!s.mesh1 && !s.mesh2 && !s.mesh50k && !mesh3 && !code1 && !code2 && !code3 && !code50k) {
    return;
  }
  // The transform must be set first, since the output mode and the conversion of the visible
  // rectangle to world coordinates depend on it.
  SetTransform(transform);
  clip_ = view;
  SetPrintRect(paint);
  RECT visible = paint;
  if (transform.outputMode != kOutputScreen) InflateForPrinter(kPrintMarginWidth, visible);
  FRECT extent;
  DeviceRectToWorld(visible, extent);
  SetViewExtent(extent);

  dc.SaveDC();
  // The finest grid goes first so that coarser frames paint over it, and the labels follow once
  // the lines are done.
  if (mesh3) DrawThirdOrderGrid(dc);
  if (s.mesh2) DrawFrames(dc, kGrid25000, s.style2, s.colour2);
  if (s.mesh50k) DrawFrames(dc, kGrid50000, s.style50k, s.colour50k);
  if (s.mesh1) DrawFrames(dc, kGrid200000, s.style1, s.colour1);
  platform::LogFont font;
  CreateNamedFont(kLabelFontHeight, kLabelFontWeight, kLabelFace, font);
  dc.SelectFont(font);
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  dc.SetBackgroundColour(0xFFFFFF);
  if (code3) DrawThirdOrderCodes(dc);
  if (code2) DrawLabels(dc, kGrid25000);
  if (code50k) DrawLabels(dc, kGrid50000);
  if (code1) DrawLabels(dc, kGrid200000);
  // Also takes the local font out of the device context before it goes out of scope.
  dc.RestoreDC();
}

void MeshDraw::DrawFrames(platform::Dc& dc, Grid grid, int style, std::int32_t colour) {
  platform::Pen pen;
  const int kind = CreatePenFromStyle(style, static_cast<platform::Colour>(colour), pen);
  // Any other kind means there is no pen to draw with, so the grid is left out.
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric) return;
  dc.SelectPen(pen);
  CellsInRect(grid, ViewExtent(), cells_);
  for (const Cell& cell : cells_) {
    if (IsRectOutside(cell.box)) continue;
    // The first corner is repeated to close the outline. Converting the corners one by one keeps
    // the true shape of a slanted sheet.
    const POINT ring[5] = {ToDevice(cell.sw), ToDevice(cell.nw), ToDevice(cell.ne),
                           ToDevice(cell.se), ToDevice(cell.sw)};
    dc.Polyline(ring, 5);
  }
}

void MeshDraw::DrawThirdOrderGrid(platform::Dc& dc) {
  platform::Pen pen;
  const int kind = CreatePenFromStyle(setting_.style3, static_cast<platform::Colour>(setting_.colour3), pen);
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric) return;
  dc.SelectPen(pen);
  // The second-order grid draws the outlines itself when it is on.
  const int first = setting_.mesh2 != 0 ? 1 : 0;
  const int last = setting_.mesh2 != 0 ? kThirdOrderDivisions - 1 : kThirdOrderDivisions;
  CellsInRect(kGrid25000, ViewExtent(), cells_);
  for (const Cell& cell : cells_) {
    if (IsRectOutside(cell.box)) continue;
    POINT sw, se, nw, ne;
    // Uses WorldToDevice, not ToDevice, because the print offset is added after interpolation and
    // must not be applied twice.
    WorldToDevice(cell.sw, sw);
    WorldToDevice(cell.se, se);
    WorldToDevice(cell.nw, nw);
    WorldToDevice(cell.ne, ne);
    // Returns the point i tenths of the way from a to b: between x = 100 and x = 200, i = 3 gives
    // 130.
    auto at = [](const POINT& a, const POINT& b, int i) {
      const double f = static_cast<double>(i) / kThirdOrderDivisions;
      return POINT{RoundHalfUp(a.x + (b.x - a.x) * f), RoundHalfUp(a.y + (b.y - a.y) * f)};
    };
    for (int i = first; i <= last; ++i) {
      POINT parallel[2] = {at(sw, nw, i), at(se, ne, i)};
      POINT meridian[2] = {at(sw, se, i), at(nw, ne, i)};
      if (OutputMode() == kOutputPrint) {
        ApplyPrintOffset(parallel, 2);
        ApplyPrintOffset(meridian, 2);
      }
      dc.Polyline(parallel, 2);
      dc.Polyline(meridian, 2);
    }
  }
}

void MeshDraw::SelectLabelStyle(platform::Dc& dc, std::int32_t colour, bool clear) {
  dc.SetTextColour(static_cast<platform::Colour>(colour));
  // Clear labels let the map show through; the others get the white background set in Draw.
  dc.SetBackgroundOpaque(!clear);
}

void MeshDraw::LabelBox(const Cell& cell, RECT& out) const {
  // Inner in latitude, outer in longitude, so that a quadrilateral's label box stays
  // inside its cell north and south.
  const double left = std::min(cell.sw.x, cell.nw.x);
  const double right = std::max(cell.se.x, cell.ne.x);
  const double bottom = std::max(cell.sw.y, cell.se.y);
  const double top = std::min(cell.nw.y, cell.ne.y);
  // Device y grows downwards, so the southern edge goes to out.bottom, the larger value.
  WorldXYToDeviceInts(left, bottom, out.left, out.bottom);
  WorldXYToDeviceInts(right, top, out.right, out.top);
}

void MeshDraw::DrawLabels(platform::Dc& dc, Grid grid) {
  const MeshDispSetting& s = setting_;
  const std::int32_t colour = grid == kGrid200000 ? s.colour1 : grid == kGrid50000 ? s.colour50k : s.colour2;
  const bool clear = (grid == kGrid200000 ? s.clear1 : grid == kGrid50000 ? s.clear50k : s.clear2) != 0;
  SelectLabelStyle(dc, colour, clear);
  CellsInRect(grid, ViewExtent(), cells_);
  char text[16];
  for (const Cell& cell : cells_) {
    if (IsRectOutside(cell.box)) continue;
    RECT box;
    LabelBox(cell, box);
    if (grid == kGrid25000) {
      // The names of the 1:25,000 sheets are not part of the program (SheetNameOfMesh finds
      // none): a name asked for gives no text.
      if (s.code2 == 0) continue;
      std::snprintf(text, sizeof text, "%06d", cell.code);
    } else {
      std::snprintf(text, sizeof text, grid == kGrid200000 ? "%04d" : "%06d", cell.code);
    }
    DrawCellLabel(dc, box.left, box.bottom, box.right, box.top, text);
  }
}

void MeshDraw::DrawThirdOrderCodes(platform::Dc& dc) {
  SelectLabelStyle(dc, setting_.colour3, setting_.clear3 != 0);
  CellsInRect(kGrid25000, ViewExtent(), cells_);
  char text[16];
  for (const Cell& cell : cells_) {
    if (IsRectOutside(cell.box)) continue;
    RECT box;
    LabelBox(cell, box);
    int xs[kThirdOrderDivisions + 1];
    int ys[kThirdOrderDivisions + 1];
    // Eleven shared edges make ten cells a side without gaps from rounding. ys starts at the
    // bottom, so rows count from the south.
    for (int k = 0; k <= kThirdOrderDivisions; ++k) {
      xs[k] = RoundHalfUp(box.left + (box.right - box.left) * static_cast<double>(k) / kThirdOrderDivisions);
      ys[k] = RoundHalfUp(box.bottom + (box.top - box.bottom) * static_cast<double>(k) / kThirdOrderDivisions);
    }
    for (int j = 0; j < kThirdOrderDivisions; ++j) {
      for (int k = 0; k < kThirdOrderDivisions; ++k) {
        const int left = xs[k];
        const int right = xs[k + 1];
        const int bottom = ys[j];
        const int top = ys[j + 1];
        if (!(left < clip_.right && right > clip_.left && bottom > clip_.top && top < clip_.bottom)) {
          continue;
        }
        if (setting_.last2 != 0) {
          std::snprintf(text, sizeof text, "%02d", j * 10 + k);
        } else {
          // Row digit, then column digit: cell 533945 with j = 1 and k = 7 gives 53394517.
          // Six-digit codes keep the product well within an int.
          std::snprintf(text, sizeof text, "%08d", cell.code * 100 + j * 10 + k);
        }
        DrawCellLabel(dc, left, bottom, right, top, text);
      }
    }
  }
}

void MeshDraw::DrawCellLabel(platform::Dc& dc, int left, int bottom, int right, int top,
                             const std::string& text) {
  if (text.empty()) return;
  const platform::TextSize size = dc.GetTextExtent(text);
  // Cutting the cell to the clip rectangle centres the label on the visible part: a cell from 0 to
  // 200 with the clip starting at 100 is centred at 150.
  const int l = std::max(left, clip_.left);
  const int r = std::min(right, clip_.right);
  const int t = std::max(top, clip_.top);
  const int b = std::min(bottom, clip_.bottom);
  POINT centre{(l + r) / 2, (t + b) / 2};
  // A label that does not fit around the centre of the visible part is left out, never
  // shifted.
  if (centre.x - size.cx / 2 < clip_.left + kLabelSideGap ||
      centre.x + size.cx / 2 > clip_.right - kLabelSideGap ||
      centre.y - size.cy / 2 < clip_.top + kLabelSideGap ||
      centre.y + size.cy / 2 > clip_.bottom - kLabelBottomGap) {
    return;
  }
  // Applied after the fit test, because clip_ is in coordinates without the offset.
  if (OutputMode() == kOutputPrint) ApplyPrintOffset(&centre, 1);
  // Relies on the centre and top alignment set in Draw, so only y is moved by half the text
  // height.
  dc.TextOut(centre.x, centre.y - size.cy / 2, text);
}
