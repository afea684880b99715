/*
 * Builds the shaded picture in a second image and assigns it last, so a failed allocation leaves
 * the caller's picture as it was.
 */
#include "draw/ShadeOutside.h"

#include <QPainter>

#include "raster/CDib.h"

void ShadeOutside(QImage& image, const QRect& kept, int opacity) {
  if (image.isNull()) return;
  QImage shade(image.size(), QImage::Format_RGB32);
  if (shade.isNull()) return;
  shade.fill(kShadeGrey);
  CDib map;
  if (!map.CreateFromBitmap(image)) return;
  {
    QPainter painter(&shade);
    map.DrawAlpha(&painter, 0, 0, image.width(), image.height(), opacity);
    const QRect inside = kept & image.rect();
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image, inside);
  }
  // The painter has ended by here.
  image = shade;
}
