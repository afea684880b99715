// VcCoord: one affine mapping between world coordinates (degrees of longitude and latitude,
// or metres of a projected system) and device coordinates (pixels of a window or bitmap,
// dots of a printer page), with the visible world extent and the state of the output device.
//
// It is the base part of every layer, drawer and of the view's tool manager. The mapping is
//   px = RoundToInt(sx·x + ox),  py = RoundToInt(−sy·y + oy)
//   x = (px − ox) / sx,          y = −(py − oy) / sy
// with rounding half away from zero; world y grows upwards, device y downwards. An x scale of
// exactly 0 means no transform has been set: every conversion then writes nothing and
// returns 0 (1 otherwise).
//
// It also carries the printer scaling of line widths and fonts (print modes 1 and 2 scale by
// dpi / 109), the decoding of line-style codes into pens, and whether world coordinates are
// Web Mercator metres (so that code holding a transform never asks a global).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/FPoint.h"
#include "common/Numbers.h"
#include "platform/Dc.h"

// The transform a view hands to its drawers at every paint.
struct VcTransform {
  double scaleX = 0.0;
  double scaleY = 0.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  double scaleDenominator = 0.0;
  double reserved = 0.0;
  std::int32_t outputMode = 0;  // 0 screen, 1 and 2 print output
  std::int32_t dpi = 96;
  std::int32_t brushOriginX = 0;
  std::int32_t brushOriginY = 0;
  // World coordinates are Web Mercator metres (the map shown in Web Mercator) instead of
  // degrees of longitude and latitude. The form is chosen once for a run; the view's
  // transform takes it from the application and every transform made from it carries it.
  bool webMercator = false;
};

// Output modes.
inline constexpr int kOutputScreen = 0;
inline constexpr int kOutputPrintPage = 1;  // drawers keep page coordinates (no print offset)
inline constexpr int kOutputPrint = 2;

// Device units farther than this from the origin lie off every surface (a printer page has
// a few tens of thousands of dots a side). Marks centred there are not drawn: their shapes
// add offsets to the centre, which for a far-off point lies at an end of int.
inline constexpr int kFarDeviceUnits = 1 << 30;
inline bool IsFarOffDevice(const POINT& p) {
  return p.x > kFarDeviceUnits || p.x < -kFarDeviceUnits || p.y > kFarDeviceUnits ||
         p.y < -kFarDeviceUnits;
}

// Kinds of pen a line-style code gives.
inline constexpr int kPenKindNone = -1;       // no line is drawn
inline constexpr int kPenKindCosmetic = 0;
inline constexpr int kPenKindGeometric = 1;
inline constexpr int kPenKindSpecial = 2;     // the drawer draws the line itself

// Device width in dots of a nominal line width on a printer of dpi dots per inch: widths 1
// to 6 at 300, 360, 600, 720 and 1200 dpi come from a table, anything else is
// trunc(width · dpi / 109.0).
int PrinterLineWidth(int width, int dpi);

// Decodes a line-style code (a code above 1000 stands for the code minus 1000):
//   negative, 90 and above: no line (kind −1, style 0, width 1)
//   0-6 cosmetic solid of that width (0 gives 1); 7 dot, 8 dash, 9 dash-dot,
//   10 dash-dot-dot, all cosmetic of width 1
//   11-59 geometric, width the units digit (0 gives 1), pattern by the tens digit:
//   1x flat dash, 2x round dot, 3x flat dot, 4x flat dash-dot, 5x flat dash-dot-dot
//   60-89 special lines: style the tens digit (the pattern number), width the units digit.
// style receives a platform pen style (or the pattern number for kind 2). Returns the kind.
int DecodeLineStyle(int code, int& style, int& width);

class VcCoord {
 public:
  VcCoord();
  virtual ~VcCoord();
  VcCoord(const VcCoord&) = default;
  VcCoord& operator=(const VcCoord&) = default;

  // Transform state.
  void SetScaleOffset(double sx, double sy, double ox, double oy);
  // Copies scale, offset, scale denominator, output mode, dpi, brush origin and the Web
  // Mercator flag; extents, rectangles, thinning distances and the no-offset flag stay.
  void SetTransform(const VcTransform& t);
  // This object's transform; none while the x scale is 0.
  std::optional<VcTransform> GetTransform() const;
  void SetViewExtent(const FRECT& extent);
  // Returns the previous value.
  bool SetNoPrintOffset(bool flag);
  // The no-offset flag as a byte: non-zero suppresses the print offset; on screen the quick
  // redraw after an edit also reads it as a mask of the object states to draw (1 marked,
  // 2 selected). Returns the previous value.
  int SetNoOffsetState(int state);
  int NoOffsetState() const { return noOffset_; }

  // Thinning: one device pixel in world units (1/sx, 1/|sy|), and the same rounded.
  void SetThinningFromScale();
  void SetThinningDistance(double dx, double dy);
  // The part of the output drawn now (its left and top are the print offset) and the whole
  // target area of the paint.
  void SetPrintRect(const RECT& r) { printRect_ = r; }
  void SetDrawingRect(const RECT& r) { drawingRect_ = r; }
  void SetScaleDenominator(double d) { scaleDenominator_ = d; }
  // Where hatch and pattern brushes of this paint are anchored, in device units.
  void SetBrushOrigin(int x, int y) {
    brushOriginX_ = x;
    brushOriginY_ = y;
  }

  double ScaleX() const { return sx_; }
  double ScaleY() const { return sy_; }
  double OffsetX() const { return ox_; }
  double OffsetY() const { return oy_; }
  const FRECT& ViewExtent() const { return extent_; }
  const RECT& ViewExtentRounded() const { return extentRounded_; }
  double ThinningDistanceX() const { return thinDistX_; }
  double ThinningDistanceY() const { return thinDistY_; }
  int ThinningStepX() const { return thinStepX_; }
  int ThinningStepY() const { return thinStepY_; }
  const RECT& PrintRect() const { return printRect_; }
  const RECT& DrawingRect() const { return drawingRect_; }
  bool NoPrintOffset() const { return noOffset_ != 0; }
  int OutputMode() const { return outputMode_; }
  bool IsPrintMode() const { return outputMode_ == kOutputPrintPage || outputMode_ == kOutputPrint; }
  int Dpi() const { return dpi_; }
  double ScaleDenominator() const { return scaleDenominator_; }
  int BrushOriginX() const { return brushOriginX_; }
  int BrushOriginY() const { return brushOriginY_; }
  // World coordinates are Web Mercator metres (VcTransform::webMercator).
  bool WebMercator() const { return webMercator_; }
  void SetWebMercator(bool on) { webMercator_ = on; }

  // Conversions: 1, or 0 without writing anything when the x scale is 0.
  int WorldToDevice(const FPOINT& p, POINT& out) const { return WorldXYToDevice(p.x, p.y, out); }
  int WorldXYToDevice(double x, double y, POINT& out) const {
    return WorldXYToDeviceInts(x, y, out.x, out.y);
  }
  int WorldToDeviceInts(const FPOINT& p, int& outX, int& outY) const {
    return WorldXYToDeviceInts(p.x, p.y, outX, outY);
  }
  int WorldXYToDeviceInts(double x, double y, int& outX, int& outY) const {
    if (sx_ == 0.0) return 0;
    outX = Round(sx_ * x + ox_);
    outY = Round(-sy_ * y + oy_);
    return 1;
  }
  int WorldToDeviceF(const FPOINT& p, double& outX, double& outY) const;
  // A world distance to device units, without offsets.
  int WorldDeltaToDevice(double dx, double dy, int& outX, int& outY) const;
  // Left from xmin, top from ymax, right from xmax, bottom from ymin.
  int WorldRectToDevice(const FRECT& r, RECT& out) const;
  // (xmin, ymin) into out[0], (xmax, ymax) into out[1].
  int WorldCornersToDevice(const FRECT& r, POINT out[2]) const;
  int DeviceToWorld(const POINT& p, FPOINT& out) const;
  int DeviceFToWorld(double x, double y, FPOINT& out) const;
  // xmin from left, ymin from bottom, xmax from right, ymax from top.
  int DeviceRectToWorld(const RECT& r, FRECT& out) const;

  // Converts n world points into out (room for at least n points), dropping every point
  // that lies within the thinning distances of the last kept point in both directions; the
  // first and the last point are always converted, and a line that shrinks to one pixel
  // gives one point. Subtracts the print offset unless the no-offset flag is set. Returns
  // the number of device points written (0 when the x scale is 0).
  int WorldToDevicePolyline(int n, const FPOINT* points, POINT* out) const;

  // Subtracts the print offset (print rectangle left and top) unless the no-offset flag is set.
  void ApplyPrintOffset(POINT* points, int count) const;

  // Clip code of a point against the visible extent: 1 left, else 2 right; OR 4 below, else
  // OR 8 above. Points on an edge are inside.
  int ClipCodeXY(double x, double y) const;
  int ClipCode(const FPOINT& p) const { return ClipCodeXY(p.x, p.y); }
  // True when r lies entirely outside the visible extent (touching is not outside).
  bool IsRectOutside(const FRECT& r) const;
  // True when r is not entirely inside the visible extent.
  bool IsRectNotInside(const FRECT& r) const;

  // Output-device scaling.
  int ScaleLineWidth(int width) const;
  // In print modes grows rect by PrinterLineWidth(width) on every side and returns that
  // amount; on screen leaves rect alone and returns width.
  int InflateForPrinter(int width, RECT& rect) const;
  // The font of logfont, its height scaled by dpi / 109 in print modes (integer division).
  void CreateScaledFont(const platform::LogFont& logfont, platform::LogFont& font) const;
  void CreateNamedFont(int height, int weight, const std::string& face,
                       platform::LogFont& font) const;

  // Decodes code (DecodeLineStyle), optionally reports the decoded style and width, and
  // builds the pen with CreateStylePen. Returns the kind made: draw with the pen for 0 and
  // 1, draw the special line for 2, draw nothing for −1.
  int CreatePenFromStyle(int code, platform::Colour colour, platform::Pen& pen,
                         int* style = nullptr, int* width = nullptr) const;
  int CreateStylePen(platform::Pen& pen, int kind, int style, int width,
                     platform::Colour colour) const;

 protected:
  // RoundToInt: half away from zero, clamped to the int range, NaN 0.
  static int Round(double v) { return RoundToInt(v); }

  double sx_ = 0.0;
  double sy_ = 0.0;
  double ox_ = 0.0;
  double oy_ = 0.0;
  RECT extentRounded_{};
  FRECT extent_{};
  int thinStepX_ = 0;
  int thinStepY_ = 0;
  double thinDistX_ = 0.0;
  double thinDistY_ = 0.0;
  RECT printRect_{};
  RECT drawingRect_{};
  std::uint8_t noOffset_ = 0;
  int outputMode_ = kOutputScreen;
  int dpi_ = 96;
  double scaleDenominator_ = 0.0;
  int brushOriginX_ = 0;
  int brushOriginY_ = 0;
  bool webMercator_ = false;
};
