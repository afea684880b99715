/*
 * Words the items of style lists and draws their pictures. A picture starts as a transparent
 * image, and a Dc paints on it with the shared sample or vertex-mark painters, so the lists match
 * what those painters draw elsewhere. No state is kept, and each call builds a new image.
 */
#include "draw/controls/StyleLists.h"

#include <cstdio>

#include "draw/KivDraw.h"
#include "draw/controls/LegendSample.h"

using platform::Brush;
using platform::BrushKind;
using platform::Dc;
using platform::Pen;

namespace {

constexpr int kNoFillLow = 7;
constexpr int kNoFillHigh = 8;
// The brush picture's sample sits inside a one-pixel frame.
constexpr int kBrushFrame = 1;

QImage Transparent(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so it must be cleared before anything is painted.
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

int FindLineStyleCode(int code, int count) {
  // The cap keeps the index inside the table. Code 12 sits at index 10, so it is found among 25
  // styles but gives -1 among 10; a count of 0 or less also gives -1.
  if (count > kLineStylesAll) count = kLineStylesAll;
  for (int i = 0; i < count; ++i) {
    if (kLineStyleCodes[static_cast<std::size_t>(i)] == code) return i;
  }
  return -1;
}

std::string StyleItemText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string BrushItemText(int position, int styleCount) {
  char text[16];
  // Position 3 reads "3" in a list of 9 styles and "03" in one of 12.
  std::snprintf(text, sizeof text, styleCount < 10 ? "%d" : "%02d", position);
  return text;
}

QImage LineStylePicture(int code) {
  QImage image = Transparent(kLinePictureWidth, kLinePictureHeight);
  Dc dc(&image);
  // Two pixels clear at each end, so that neighbouring pictures do not touch.
  DrawLineSample(dc, RECT{2, 0, kLinePictureWidth - 2, kLinePictureHeight}, code, kStylePictureInk);
  return image;
}

QImage BorderStylePicture(int position) {
  // Position 0 is "no border": an empty picture.
  if (position <= 0) return Transparent(kLinePictureWidth, kLinePictureHeight);
  return LineStylePicture(position);
}

QImage BrushStylePicture(int code, FillPatterns* patterns) {
  QImage image = Transparent(kBrushPictureWidth, kBrushPictureHeight);
  Dc dc(&image);
  if (code != kNoFillLow && code != kNoFillHigh) {
    DrawFillSample(dc,
                   RECT{kBrushFrame, kBrushFrame, kBrushPictureWidth - kBrushFrame,
                        kBrushPictureHeight - kBrushFrame},
                   code, kStylePictureInk, patterns);
  }
  // The frame comes after the fill, and the null brush leaves the fill showing.
  dc.SelectPen(Pen{platform::kPenSolid, 1, kStylePictureInk, {}});
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  dc.Rectangle(0, 0, kBrushPictureWidth, kBrushPictureHeight);
  return image;
}

QImage VertexMarkPicture(int style) {
  QImage image = Transparent(kMarkPictureSide, kMarkPictureSide);
  Dc dc(&image);
  dc.SelectPen(Pen{platform::kPenSolid, 1, kStylePictureInk, {}});
  dc.SelectBrush(Brush{BrushKind::Null, 0});
  // 17 / 2 = 8, the middle of pixels 0 to 16.
  const int centre = kMarkPictureSide / 2;
  DrawVertexMark(dc, centre, centre, style, kStylePictureInk);
  return image;
}
