// ExtentUnion: grows one rectangle over the extents of several layers. A rectangle whose
// four values are all exactly 0 stands for a layer without extent (an empty new layer) and
// is skipped, so it cannot pull the union towards the origin.
#pragma once

#include "common/FPoint.h"

struct ExtentUnion {
  bool first = true;  // nothing added yet
  FRECT extent{};

  void Add(const FRECT& r) {
    if (r == FRECT{}) return;
    if (first) {
      extent = r;
      first = false;
      return;
    }
    if (r.xmin < extent.xmin) extent.xmin = r.xmin;
    if (r.ymin < extent.ymin) extent.ymin = r.ymin;
    if (r.xmax > extent.xmax) extent.xmax = r.xmax;
    if (r.ymax > extent.ymax) extent.ymax = r.ymax;
  }
};
