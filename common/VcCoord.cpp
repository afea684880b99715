/*
 * Maps world coordinates to device units and back with one scale and offset per axis, and turns
 * line-style codes, widths and fonts into forms scaled for the output device. SetScaleOffset or
 * SetTransform has to come first, since the conversions give up while the x scale is 0. Pens take
 * a separate path: CreatePenFromStyle decodes the code, CreateStylePen scales the result through
 * ScaleLineWidth, and both output mode and dpi come from SetTransform. Thinning distances and the
 * print rectangle are set on their own and act only on polylines and ApplyPrintOffset.
 */
#include "common/VcCoord.h"

#include <cmath>
#include <vector>

namespace {

// Nominal widths 1 to 6 on the printer resolutions for which the device widths are fixed.
struct PrinterWidthRow {
  int dpi;
  int widths[6];
};
// The entries agree with the division in PrinterLineWidth: width 2 at 300 dpi is 600 / 109 = 5.5,
// cut to 5. A new divisor would leave these rows as they are, so the two have to change together.
const PrinterWidthRow kPrinterWidths[] = {
    {300, {2, 5, 8, 11, 13, 16}},
    {360, {3, 6, 9, 13, 16, 19}},
    {600, {5, 11, 16, 22, 27, 33}},
    {720, {6, 13, 19, 26, 33, 39}},
    {1200, {11, 22, 33, 44, 55, 66}},
};

// Printers scale line widths and fonts by dpi / kPrinterDivisor.
constexpr int kPrinterDivisor = 109;

// The first kept point of a polyline is compared with this, so it is always kept.
constexpr double kNoLastPoint = -999999999.999;

// Only codes above this are reduced: 1003 becomes 3, while 1000 itself stays and decodes to no
// line.
constexpr int kLineStyleOffset = 1000;

}  // namespace

// Widths outside 1 to 6 and other resolutions take the division, so a thin line can come out as 0:
// width 1 at 96 dpi is 96 / 109, cut to 0.
int PrinterLineWidth(int width, int dpi) {
  if (width >= 1 && width <= 6) {
    for (const PrinterWidthRow& row : kPrinterWidths) {
      if (row.dpi == dpi) return row.widths[width - 1];
    }
  }
  // The product is an integer before the division, as in the font scaling.
  long long product = static_cast<long long>(width) * dpi;
  return static_cast<int>(std::trunc(static_cast<double>(product) / kPrinterDivisor));
}

// Both outputs are written on every path, including the one for no line. Example: 1023 becomes 23,
// a geometric pen of width 3 with round dots.
int DecodeLineStyle(int code, int& style, int& width) {
  using namespace platform;
  if (code > kLineStyleOffset) code -= kLineStyleOffset;
  const int units = code % 10;
  const int unitsWidth = units == 0 ? 1 : units;
  if (code < 0 || code >= 90) {
    style = 0;
    width = 1;
    return kPenKindNone;
  }
  if (code <= 6) {
    style = kPenSolid;
    width = code == 0 ? 1 : code;
    return kPenKindCosmetic;
  }
  // Code 10 is taken here, so the geometric branch below starts at 11 and its table index runs
  // from 0 to 4.
  if (code <= 10) {
    static const int kCosmeticStyles[] = {kPenDot, kPenDash, kPenDashDot, kPenDashDotDot};
    style = kCosmeticStyles[code - 7];
    width = 1;
    return kPenKindCosmetic;
  }
  if (code < 60) {
    width = unitsWidth;
    // Tens digit 1 to 5: the pattern and caps of the geometric pen.
    static const int kGeometricStyles[] = {
        kPenGeometric | kPenEndcapFlat | kPenDash,
        kPenGeometric | kPenDot,  // round caps
        kPenGeometric | kPenEndcapFlat | kPenDot,
        kPenGeometric | kPenEndcapFlat | kPenDashDot,
        kPenGeometric | kPenEndcapFlat | kPenDashDotDot,
    };
    style = kGeometricStyles[code / 10 - 1];
    return kPenKindGeometric;
  }
  // Only 60 to 89 get here; 75 gives pattern 7 with width 5.
  style = code / 10;
  width = unitsWidth;
  return kPenKindSpecial;
}

VcCoord::VcCoord() = default;

VcCoord::~VcCoord() = default;

void VcCoord::SetScaleOffset(double sx, double sy, double ox, double oy) {
  sx_ = sx;
  sy_ = sy;
  ox_ = ox;
  oy_ = oy;
}

// The thinning distances still belong to the old scale after this; SetThinningFromScale has to run
// again if they should follow the new one.
void VcCoord::SetTransform(const VcTransform& t) {
  sx_ = t.scaleX;
  sy_ = t.scaleY;
  ox_ = t.offsetX;
  oy_ = t.offsetY;
  scaleDenominator_ = t.scaleDenominator;
  outputMode_ = t.outputMode;
  dpi_ = t.dpi;
  brushOriginX_ = t.brushOriginX;
  brushOriginY_ = t.brushOriginY;
  webMercator_ = t.webMercator;
}

std::optional<VcTransform> VcCoord::GetTransform() const {
  if (sx_ == 0.0) return std::nullopt;
  VcTransform t;
  t.scaleX = sx_;
  t.scaleY = sy_;
  t.offsetX = ox_;
  t.offsetY = oy_;
  t.scaleDenominator = scaleDenominator_;
  t.reserved = 0.0;
  t.outputMode = outputMode_;
  t.dpi = dpi_;
  t.brushOriginX = brushOriginX_;
  t.brushOriginY = brushOriginY_;
  t.webMercator = webMercator_;
  return t;
}

// Both forms are set together so that they describe the same area; in degrees the rounded one is
// coarse, 139.7 becoming 140.
void VcCoord::SetViewExtent(const FRECT& extent) {
  extent_ = extent;
  extentRounded_ = {Round(extent.xmin), Round(extent.ymin), Round(extent.xmax),
                    Round(extent.ymax)};
}

// Shares its field with SetNoOffsetState and stores just 0 or 1. A state of 2 is reported as true
// and would be put back as 1, so a mask has to be saved and restored through SetNoOffsetState.
bool VcCoord::SetNoPrintOffset(bool flag) {
  const bool previous = noOffset_ != 0;
  noOffset_ = flag ? 1 : 0;
  return previous;
}

int VcCoord::SetNoOffsetState(int state) {
  const int previous = noOffset_;
  noOffset_ = static_cast<std::uint8_t>(state);
  return previous;
}

// With either scale at 0 the earlier distances stay in force, which avoids a division by zero.
void VcCoord::SetThinningFromScale() {
  if (sx_ == 0.0 || sy_ == 0.0) return;
  SetThinningDistance(1.0 / sx_, 1.0 / std::fabs(sy_));
}

void VcCoord::SetThinningDistance(double dx, double dy) {
  thinDistX_ = dx;
  thinDistY_ = dy;
  thinStepX_ = Round(dx);
  thinStepY_ = Round(dy);
}

int VcCoord::WorldToDeviceF(const FPOINT& p, double& outX, double& outY) const {
  if (sx_ == 0.0) return 0;
  outX = sx_ * p.x + ox_;
  outY = -sy_ * p.y + oy_;
  return 1;
}

// World y grows upwards, so a positive dy gives a negative outY under a positive y scale: scale 2
// and dy 3 give -6.
int VcCoord::WorldDeltaToDevice(double dx, double dy, int& outX, int& outY) const {
  if (sx_ == 0.0) return 0;
  outX = Round(sx_ * dx);
  outY = Round(-sy_ * dy);
  return 1;
}

int VcCoord::WorldRectToDevice(const FRECT& r, RECT& out) const {
  if (sx_ == 0.0) return 0;
  WorldXYToDeviceInts(r.xmin, r.ymax, out.left, out.top);
  WorldXYToDeviceInts(r.xmax, r.ymin, out.right, out.bottom);
  return 1;
}

// The corners keep their world order: with positive scales out[0] is the lower left on the device
// and has the larger y.
int VcCoord::WorldCornersToDevice(const FRECT& r, POINT out[2]) const {
  if (sx_ == 0.0) return 0;
  WorldXYToDevice(r.xmin, r.ymin, out[0]);
  WorldXYToDevice(r.xmax, r.ymax, out[1]);
  return 1;
}

int VcCoord::DeviceToWorld(const POINT& p, FPOINT& out) const {
  return DeviceFToWorld(p.x, p.y, out);
}

int VcCoord::DeviceFToWorld(double x, double y, FPOINT& out) const {
  // A transform with a y scale of 0 cannot be inverted either; treat it as unset.
  if (sx_ == 0.0 || sy_ == 0.0) return 0;
  out.x = (x - ox_) / sx_;
  out.y = -(y - oy_) / sy_;
  return 1;
}

int VcCoord::DeviceRectToWorld(const RECT& r, FRECT& out) const {
  FPOINT topLeft, bottomRight;
  if (!DeviceFToWorld(r.left, r.top, topLeft)) return 0;
  // The result needs no test: the call above already passed the same check on the scales.
  DeviceFToWorld(r.right, r.bottom, bottomRight);
  out = {topLeft.x, bottomRight.y, bottomRight.x, topLeft.y};
  return 1;
}

// Thinning compares with the last kept point, not the previous one, so small steps add up until
// they count. With distances of 0.5 and equal y, x values 0, 0.2 and 0.6 ahead of the last point
// keep 0 and 0.6. Distances of 0 keep every point.
int VcCoord::WorldToDevicePolyline(int n, const FPOINT* points, POINT* out) const {
  if (sx_ == 0.0 || n < 1 || points == nullptr || out == nullptr) return 0;
  double lastX = kNoLastPoint;
  double lastY = kNoLastPoint;
  int count = 0;
  for (int i = 0; i < n - 1; ++i) {
    const FPOINT& p = points[i];
    if (std::fabs(lastX - p.x) >= thinDistX_ || std::fabs(lastY - p.y) >= thinDistY_) {
      WorldToDevice(p, out[count++]);
      lastX = p.x;
      lastY = p.y;
    }
  }
  POINT last;
  WorldToDevice(points[n - 1], last);
  // The last point is dropped only when a single point was kept and both fall on the same pixel.
  // For n = 1 count is still 0, so that point is written. The comparison must come before the
  // print offset, while both are in the same units.
  if (!(count == 1 && last == out[0])) out[count++] = last;
  ApplyPrintOffset(out, count);
  return count;
}

void VcCoord::ApplyPrintOffset(POINT* points, int count) const {
  if (noOffset_ != 0 || points == nullptr) return;
  if (printRect_.left == 0 && printRect_.top == 0) return;
  for (int i = 0; i < count; ++i) {
    // Converted coordinates may lie at an end of int, where a plain subtraction could overflow;
    // the wider type and the clamp prevent that.
    points[i].x = ClampToInt(static_cast<long long>(points[i].x) - printRect_.left);
    points[i].y = ClampToInt(static_cast<long long>(points[i].y) - printRect_.top);
  }
}

// A point beyond the upper left gives 1 | 8 = 9. When the codes of a segment's two ends share a
// bit, the whole segment lies beyond that side.
int VcCoord::ClipCodeXY(double x, double y) const {
  int code = 0;
  if (x < extent_.xmin) {
    code = 1;
  } else if (x > extent_.xmax) {
    code = 2;
  }
  if (y < extent_.ymin) {
    code |= 4;
  } else if (y > extent_.ymax) {
    code |= 8;
  }
  return code;
}

bool VcCoord::IsRectOutside(const FRECT& r) const {
  return extent_.xmin > r.xmax || r.xmin > extent_.xmax || extent_.ymin > r.ymax ||
         r.ymin > extent_.ymax;
}

// Not the same as IsRectOutside: a rectangle crossing an edge of the extent is not outside, yet
// this returns true for it.
bool VcCoord::IsRectNotInside(const FRECT& r) const {
  return extent_.xmin > r.xmin || r.xmax > extent_.xmax || extent_.ymin > r.ymin ||
         r.ymax > extent_.ymax;
}

int VcCoord::ScaleLineWidth(int width) const {
  return IsPrintMode() ? PrinterLineWidth(width, dpi_) : width;
}

int VcCoord::InflateForPrinter(int width, RECT& rect) const {
  if (!IsPrintMode()) return width;
  int d = PrinterLineWidth(width, dpi_);
  rect.left -= d;
  rect.top -= d;
  rect.right += d;
  rect.bottom += d;
  return d;
}

void VcCoord::CreateScaledFont(const platform::LogFont& logfont, platform::LogFont& font) const {
  font = logfont;
  if (IsPrintMode()) {
    // Multiplying before dividing keeps the precision, and the division cuts towards zero for
    // either sign: -12 at 600 dpi is -7200 / 109, giving -66.
    font.height = static_cast<int>(static_cast<long long>(logfont.height) * dpi_ /
                                   kPrinterDivisor);
  }
}

void VcCoord::CreateNamedFont(int height, int weight, const std::string& face,
                              platform::LogFont& font) const {
  platform::LogFont lf;
  lf.height = height;
  lf.weight = weight;
  lf.faceName = face;
  CreateScaledFont(lf, font);
}

int VcCoord::CreatePenFromStyle(int code, platform::Colour colour, platform::Pen& pen,
                                int* style, int* width) const {
  int s = 0;
  int w = 1;
  int kind = DecodeLineStyle(code, s, w);
  // These are the nominal values before printer scaling, reported for kinds -1 and 2 as well.
  if (style != nullptr) *style = s;
  if (width != nullptr) *width = w;
  return CreateStylePen(pen, kind, s, w, colour);
}

int VcCoord::CreateStylePen(platform::Pen& pen, int kind, int style, int width,
                            platform::Colour colour) const {
  using namespace platform;
  // The pen is left untouched for special lines, so the caller must not draw with it.
  if (kind == kPenKindSpecial) return kPenKindSpecial;
  const int deviceWidth = ScaleLineWidth(width);
  // Starting from a fresh pen drops dash lengths left from earlier use; the loop below only
  // appends.
  pen = Pen{};
  pen.colour = colour;
  pen.width = deviceWidth;
  if (kind == kPenKindGeometric) {
    pen.style = style;
    return kPenKindGeometric;
  }
  const int base = style & kPenPatternMask;
  // DecodeLineStyle gives cosmetic dashes width 1, so on screen they stay cosmetic here. In print
  // modes they may widen, and the returned kind then changes from cosmetic to geometric.
  if (deviceWidth <= 1 || base == kPenSolid) {
    pen.style = style;
    return kind;
  }
  // A dashed line wider than one dot (a printer): a flat-capped geometric pen whose dashes
  // are the screen's, times the nominal width, in printer dots.
  pen.style = kPenGeometric | kPenEndcapFlat | base;
  for (int v : DashLengths(base)) {
    int len = v * width;
    // A length of 3 at nominal width 1 becomes 16 dots at 600 dpi.
    pen.userPattern.push_back(IsPrintMode() ? PrinterLineWidth(len, dpi_) : len);
  }
  return kPenKindGeometric;
}
