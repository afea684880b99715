// The view the drawing benchmarks draw: a 1920 x 1080 map image of central Japan at about
// 1:1,000,000.
#pragma once

#include "common/FPoint.h"
#include "common/VcCoord.h"

namespace benchview {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr FRECT kArea{134.0, 33.0, 142.0, 37.5};

inline VcTransform ViewTransform() {
  VcTransform t;
  t.scaleX = kWidth / (kArea.xmax - kArea.xmin);
  t.scaleY = kHeight / (kArea.ymax - kArea.ymin);
  t.offsetX = -kArea.xmin * t.scaleX;
  t.offsetY = kArea.ymax * t.scaleY;
  t.scaleDenominator = 1e6;
  return t;
}

}  // namespace benchview
