// The drawing surface of drawers, overlays, tools and printing.
//
// A Dc paints with QPainter on a QImage (screen bitmaps, image output), a QPrinter (printing,
// PDF) or a painter the caller already holds. Drawing state works the way the system's
// drawing code expects it: a current pen, brush and font are selected into the surface and
// stay until replaced; coordinates are device units (pixels or printer dots), integers,
// y downwards; nothing is antialiased, so one-pixel lines stay crisp and pixel-exact.
//
// Pens, brushes and fonts are plain records (no Qt in this header), so layer and drawer code
// can build them without the toolkit. Colours are COLORREF values, 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceCoords.h"
#include "platform/LogFont.h"

class QFont;
class QImage;
class QPaintDevice;
class QPainter;

namespace platform {

using Colour = std::uint32_t;  // 0x00BBGGRR

constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

// Pen style: one base pattern, optionally combined with the end-cap and geometric bits.
inline constexpr int kPenSolid = 0;
inline constexpr int kPenDash = 1;
inline constexpr int kPenDot = 2;
inline constexpr int kPenDashDot = 3;
inline constexpr int kPenDashDotDot = 4;
inline constexpr int kPenNull = 5;
inline constexpr int kPenPatternMask = 0x0F;
inline constexpr int kPenEndcapFlat = 0x200;  // without it a geometric pen has round caps
inline constexpr int kPenJoinBevel = 0x1000;  // joins of a geometric pen; round without
inline constexpr int kPenJoinMiter = 0x2000;  // either of these two
inline constexpr int kPenGeometric = 0x10000;  // without it the pen is cosmetic

// A pen as the drawing code asks for it.
//   Cosmetic pens (no kPenGeometric) of width 1 or less draw one device pixel wide with the
//   surface's fixed dash lengths (DashLengths); wider cosmetic pens are solid lines with
//   round caps and joins.
//   Geometric pens draw width device units wide with the caps and joins of their style; their dashes follow userPattern when it is given (dash, gap, dash, gap ... in
//   device units), otherwise the base pattern scaled by the width.
struct Pen {
  int style = kPenSolid;
  int width = 1;
  Colour colour = 0;
  std::vector<int> userPattern;
};

// The dash and gap lengths of a base pattern (kPenDash ... kPenDashDotDot), alternating,
// in units of one pixel for a one-pixel cosmetic pen. Empty for solid and null.
// Printers scale these same lengths (see VcCoord::CreateStylePen).
const std::vector<int>& DashLengths(int basePattern);

// Hatch styles of hatch brushes: lines one pixel wide every 8 device pixels, anchored at
// the brush origin; the space between the lines is left as it is.
inline constexpr int kHatchHorizontal = 0;
inline constexpr int kHatchVertical = 1;
inline constexpr int kHatchForwardDiagonal = 2;   // "\", down to the right
inline constexpr int kHatchBackwardDiagonal = 3;  // "/", up to the right
inline constexpr int kHatchCross = 4;
inline constexpr int kHatchDiagonalCross = 5;

enum class BrushKind { Null, Solid, Hatch, Pattern };

// Solid brushes fill with colour; hatch brushes draw the lines of hatch in colour; pattern
// brushes tile pattern from the brush origin, its black pixels in colour and its other pixels
// left as they are. The pattern is copied when the brush is selected, so it need only live
// until then.
struct Brush {
  BrushKind kind = BrushKind::Solid;
  Colour colour = 0xFFFFFF;
  int hatch = kHatchHorizontal;
  const QImage* pattern = nullptr;
};

inline constexpr int kDefaultFontPixels = 12;

// The installed font family that stands for a face name: the Japanese Windows faces map to
// IPA fonts ("ＭＳ ゴシック" to IPAGothic, "ＭＳ Ｐゴシック" and "MS UI Gothic" to
// IPAPGothic; a leading "@" for vertical faces is ignored); other names are returned as
// they are and left to the font matching of the system.
std::string FontFamilyForFace(std::string_view face);

// The toolkit font a Dc selects for font, for windows that lay their text out themselves
// and must measure and draw it as printed and exported pages do.
QFont QtFontOf(const LogFont& font);

// Text alignment flags for TextOut; the point given is the left, centre or right of the
// text and its top, baseline or bottom.
inline constexpr int kTextLeft = 0;
inline constexpr int kTextRight = 2;
inline constexpr int kTextCenter = 6;
inline constexpr int kTextTop = 0;
inline constexpr int kTextBottom = 8;
inline constexpr int kTextBaseline = 24;

enum class FillMode { Alternate, Winding };

// The size of a text in device units: its advance width and its cell height (ascent plus
// descent of the selected font).
struct TextSize {
  int cx = 0;
  int cy = 0;
};

class Dc {
 public:
  // Paints on device (a QImage or a QPrinter) until the Dc is destroyed.
  explicit Dc(QPaintDevice* device);
  // Paints with a painter the caller holds and keeps active; its state is saved and restored.
  explicit Dc(QPainter* painter);
  ~Dc();
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  bool IsValid() const;

  // Dots per inch of the surface (QPaintDevice::logicalDpiX).
  int Dpi() const;

  void SelectPen(const Pen& pen);
  void SelectBrush(const Brush& brush);
  void SelectFont(const LogFont& font);
  void SetTextColour(Colour colour);
  // Opaque text fills its cell with the background colour first.
  void SetBackgroundOpaque(bool opaque);
  void SetBackgroundColour(Colour colour);
  void SetTextAlign(int flags);
  void SetFillMode(FillMode mode);
  // Origin of hatch and pattern brushes in device units.
  void SetBrushOrigin(int x, int y);
  // The device point that logical (0, 0) lands on: later drawing is shifted by (x, y), as a
  // window's surface is shifted by its scroll position.
  void SetViewportOrigin(int x, int y);

  // Keep and restore the selected pen, brush, font, colours and origin, as a pair.
  void SaveDC();
  void RestoreDC();

  // Box corners (FillRect, SetPixel, Ellipse, Rectangle) beyond this many device units from
  // the origin are moved to it: no surface reaches so far, and the box's size then always
  // fits an int, whatever coordinates a far-off object gave.
  static constexpr int kBoxCornerLimit = 1 << 29;

  // Fills left..right-1 by top..bottom-1 with a colour, leaving the selection alone.
  void FillRect(int left, int top, int right, int bottom, Colour colour);

  void Polyline(const POINT* points, int n);
  // A closed polygon filled with the brush and outlined with the pen.
  void Polygon(const POINT* points, int n);
  // Several closed rings filled together by the fill mode (alternate: rings inside rings
  // are holes) and each outlined with the pen; counts[i] points belong to ring i.
  void PolyPolygon(const POINT* points, const int* counts, int rings);
  // One pixel of colour.
  void SetPixel(int x, int y, Colour colour);
  void TextOut(int x, int y, std::string_view utf8);
  TextSize GetTextExtent(std::string_view utf8);

  // The ellipse and the rectangle that fill the box from (left, top) to (right, bottom),
  // right and bottom excluded, filled with the brush and outlined with the pen; a one-pixel
  // pen draws on the outermost pixels inside the box.
  void Ellipse(int left, int top, int right, int bottom);
  void Rectangle(int left, int top, int right, int bottom);

  // The image stretched by nearest pixel onto the rectangle at (x, y) of width by height,
  // with every pixel of the key colour left out.
  void TransparentBlt(int x, int y, int width, int height, const QImage& image, Colour key);
  // The image unscaled at (x, y), blended by its own alpha channel.
  void DrawImage(int x, int y, const QImage& image);
  // Copies width by height pixels of image from (srcX, srcY) to (x, y), replacing what is
  // there; the part outside the image is left alone.
  void BitBlt(int x, int y, int width, int height, const QImage& image, int srcX, int srcY);

  // Every pixel of image that is not pure white, laid over the surface at (x, y) with the
  // constant opacity 0-255: surface × (1 − a) + image × a. White pixels keep the surface.
  void BlendNonWhite(int x, int y, const QImage& image, int opacity);
  // The image unscaled at (x, y) at the constant opacity 0-255:
  // surface × (1 − a) + image × a; 255 replaces the surface, 0 leaves it.
  void AlphaBlend(int x, int y, const QImage& image, int opacity);
  // The image unscaled at (x, y) multiplied into the surface at strength 0-255: every
  // channel becomes surface × (image × s + 255 × (1 − s)) / 255; 0 leaves the surface.
  void MultiplyBlend(int x, int y, const QImage& image, int strength);

  // Antialiased drawing of lines, shapes and text (off unless asked for).
  void SetSmoothing(bool on);

  // The painter behind the surface, for the platform layer's own use.
  QPainter* Painter();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace platform
