/*
 * Both counts first convert the images to 32-bit RGB, so that pixels of different source formats
 * compare as plain colour values. One compares pixels at equal positions, the other looks for each
 * colour of the first image near the same place in the second. Both append at most five samples to
 * the caller's text and go on counting.
 */
#include "tests/support/ImageCompare.h"

#include <QImage>

#include <cstdio>

namespace testsupport {

int CountDifferentPixels(const QImage& a, const QImage& b, std::string* where) {
  const QImage ca = a.convertToFormat(QImage::Format_RGB32);
  const QImage cb = b.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  // Only the common area is compared, so a caller that cares about size checks it separately.
  for (int y = 0; y < ca.height() && y < cb.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(ca.constScanLine(y));
    const auto* lb = reinterpret_cast<const QRgb*>(cb.constScanLine(y));
    for (int x = 0; x < ca.width() && x < cb.width(); ++x) {
      if ((la[x] & 0xFFFFFF) == (lb[x] & 0xFFFFFF)) continue;
      if (++count <= 5 && where != nullptr) {
        char text[96];
        std::snprintf(text, sizeof text, " (%d,%d) %06X/%06X", x, y, la[x] & 0xFFFFFF, lb[x] & 0xFFFFFF);
        *where += text;
      }
    }
  }
  return count;
}

int CountUnexplainedPixels(const QImage& a, const QImage& b, std::string* where) {
  const QImage ca = a.convertToFormat(QImage::Format_RGB32);
  const QImage cb = b.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  // The search runs from a to b only; swapping the images can give another count.
  for (int y = 0; y < ca.height(); ++y) {
    for (int x = 0; x < ca.width(); ++x) {
      const QRgb c = ca.pixel(x, y) & 0xFFFFFF;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx;
          const int v = y + dy;
          // Neighbours outside b are skipped: at a corner, four of the nine places remain.
          if (u < 0 || v < 0 || u >= cb.width() || v >= cb.height()) continue;
          found = (cb.pixel(u, v) & 0xFFFFFF) == c;
        }
      }
      if (found) continue;
      if (++count <= 5 && where != nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, " (%d,%d) %06X", x, y, c);
        *where += text;
      }
    }
  }
  return count;
}

}  // namespace testsupport
