/*
 * Builds the hard copy by stacking the capture between two white bands and writing the scale bar
 * and corner texts into them. ChooseHardCopyBar works out the bar from the width and the ground
 * resolution alone, and ComposeHardCopyImage draws it. All drawing goes through one device context
 * on the sheet, so each pen, brush and font stays in force until the next one is selected.
 */
#include "furniture/HardCopy.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Dc.h"
#include "platform/LogFont.h"

namespace {

// The bar's target length: 120 pixels on narrow windows, else the width less 500 up to 200.
constexpr int kNarrowTarget = 120;
constexpr int kWideTarget = 200;
constexpr int kTargetInset = 500;
constexpr int kMaxDigitsDropped = 9;
constexpr int kFontHeight = -16;
constexpr const char* kFontFace = "ＭＳ Ｐゴシック";
constexpr int kCornerInset = 5;

}  // namespace

HardCopyBar ChooseHardCopyBar(int w, double m) {
  HardCopyBar bar;
  const int target = w - kTargetInset < kNarrowTarget ? kNarrowTarget : std::min(w - kTargetInset, kWideTarget);
  const double ground = target * m;
  // Converting a non-finite or too large double to an integer is undefined, so such a ground
  // length becomes 0 and the bar falls back to 1 metre.
  const long long d = std::isfinite(ground) && ground < 9.0e18 ? static_cast<long long>(ground) : 0;
  long long e = 1;
  if (d >= 2) {
    long long power = 1;
    int k = 0;
    // Finds the power of ten of the leading digit. With w = 600 and m = 10 the target is 120
    // pixels, or 1200 m; power ends at 1000, so e is 1000, the length 100 pixels and the label
    // "1km".
    for (long long rest = d; rest >= 10 && k < kMaxDigitsDropped; rest /= 10) {
      power *= 10;
      ++k;
    }
    e = d / power * power;
  }
  bar.metres = e;
  bar.length = m > 0 ? static_cast<int>(e / m + 0.5) : 0;
  // Six tenths of the bar lie left of the centre, which leaves room for the label at its right
  // end.
  bar.x0 = static_cast<int>(w / 2 - 0.6 * bar.length + 0.5);
  char text[48];
  if (e >= 1000) {
    std::snprintf(text, sizeof text, "%lldkm", e / 1000);
  } else {
    std::snprintf(text, sizeof text, "%lldm", e);
  }
  bar.label = text;
  return bar;
}

QImage ComposeHardCopyImage(const QImage& capture, double metresPerPixel, const CornerTexts& corners) {
  const int w = capture.width();
  const int h = capture.height();
  QImage sheet(w, h + kHardCopyBands, QImage::Format_RGB32);
  if (sheet.isNull()) return sheet;
  sheet.fill(Qt::white);
  platform::Dc dc(&sheet);
  dc.BitBlt(0, kHardCopyTopBand, w, h, capture.convertToFormat(QImage::Format_RGB32), 0, 0);
  dc.SelectPen(platform::Pen{});
  // The null brush keeps the rectangle from painting over the capture just copied; only its
  // outline is drawn.
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null});
  dc.Rectangle(0, kHardCopyTopBand, w, h + kHardCopyTopBand);

  platform::LogFont font;
  font.height = kFontHeight;
  font.weight = 400;
  font.charSet = 128;
  font.faceName = kFontFace;
  dc.SelectFont(font);
  dc.SetTextColour(0);
  dc.SetBackgroundOpaque(false);

  const HardCopyBar bar = ChooseHardCopyBar(w, metresPerPixel);
  const int x1 = bar.x0 + bar.length;
  dc.SelectPen(platform::Pen{platform::kPenSolid, 2, 0, {}});
  const POINT line[2] = {{bar.x0, h + 50}, {x1, h + 50}};
  dc.Polyline(line, 2);
  dc.SelectPen(platform::Pen{});
  const POINT left[2] = {{bar.x0, h + 44}, {bar.x0, h + 50}};
  const POINT right[2] = {{x1, h + 44}, {x1, h + 50}};
  dc.Polyline(left, 2);
  dc.Polyline(right, 2);
  dc.TextOut(x1 + 8, h + 35, bar.label);

  // Measures with the font selected above, so that the right-hand texts end kCornerInset short of
  // the edge.
  auto widthOf = [&dc](const std::string& text) { return dc.GetTextExtent(text).cx; };
  if (!corners[0].empty()) dc.TextOut(kCornerInset, 10, corners[0]);
  if (!corners[1].empty()) dc.TextOut(kCornerInset, h + 35, corners[1]);
  if (!corners[2].empty()) dc.TextOut(w - widthOf(corners[2]) - kCornerInset, h + 35, corners[2]);
  if (!corners[3].empty()) dc.TextOut(w - widthOf(corners[3]) - kCornerInset, 10, corners[3]);
  return sheet;
}
