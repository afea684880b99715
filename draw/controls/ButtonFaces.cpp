/*
 * Paints two kinds of owner-drawn button in layers: the ground or colour first, then any content,
 * and the edge from DrawButtonEdge last. The pressed flag swaps the edge colours and, on a mark
 * button, also shifts the picture and code by one pixel. No state is kept between calls, and both
 * button painters return before drawing when the rectangle is empty.
 */
#include "draw/controls/ButtonFaces.h"

#include <QImage>

#include <cstdio>

#include "draw/MarkManager.h"

using platform::Colour;
using platform::Dc;

namespace {

constexpr Colour kWhite = 0xFFFFFF;
// A black colour stays distinct from the white its bitmap is laid over.
constexpr Colour kNearBlack = 0x010101;

}  // namespace

void DrawButtonEdge(Dc& dc, const RECT& r, bool pressed) {
  const Colour shadow = pressed ? kButtonEdgeLight : kButtonEdgeShadow;
  const Colour light = pressed ? kButtonEdgeShadow : kButtonEdgeLight;
  // The light strips are filled after the shadow ones, so they win the shared top-right and
  // bottom-left corner pixels; another order would change those corners.
  dc.FillRect(r.left, r.bottom - 1, r.right, r.bottom, shadow);
  dc.FillRect(r.right - 1, r.top, r.right, r.bottom, shadow);
  dc.FillRect(r.left, r.top, r.right, r.top + 1, light);
  dc.FillRect(r.left, r.top, r.left + 1, r.bottom, light);
}

void DrawColorButtonFace(Dc& dc, const RECT& r, Colour colour, int opacity, bool pressed) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  if (opacity >= 255) {
    dc.FillRect(r.left, r.top, r.right, r.bottom, colour);
  } else {
    const Colour c = (colour & 0xFFFFFF) == 0 ? kNearBlack : colour;
    QImage swatch(w, h, QImage::Format_RGB32);
    swatch.fill(qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)));
    dc.FillRect(r.left, r.top, r.right, r.bottom, kWhite);
    dc.BlendNonWhite(r.left, r.top, swatch, opacity);
  }
  DrawButtonEdge(dc, r, pressed);
}

std::string MarkCodeText(int code) {
  char text[24];
  // Examples: 7 gives "07", 45 gives "45" and 120 gives "120".
  std::snprintf(text, sizeof text, code < 1000 ? "%02d" : "%d", code);
  return text;
}

void DrawMarkButtonFace(Dc& dc, const RECT& r, const MarkManager* marks, int code, bool pressed) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int shift = pressed ? 1 : 0;
  dc.FillRect(r.left, r.top, r.right, r.bottom, kMarkButtonFace);
  if (marks != nullptr) {
    marks->DrawPageImage(
        dc, POINT{r.left + kMarkButtonPicture.x + shift, r.top + kMarkButtonPicture.y + shift}, code);
  }
  const std::string text = MarkCodeText(code);
  const platform::TextSize size = dc.GetTextExtent(text);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  // Centres the text by its measured height: in a button 24 high, text 14 high starts 5 below the
  // top, or 6 when pressed.
  dc.TextOut(r.left + kMarkButtonTextLeft + shift, r.top + (r.bottom - r.top - size.cy) / 2 + shift,
             text);
  DrawButtonEdge(dc, r, pressed);
}
