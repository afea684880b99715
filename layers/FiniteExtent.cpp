/*
 * Tests a layer's extent, and for a user layer its objects first, for infinite or NaN values, and
 * shows the file error before returning true.
 */
#include "layers/FiniteExtent.h"

#include <cmath>

#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/KivData.h"

bool IsFiniteRect(const FRECT& r) {
  return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) && std::isfinite(r.ymax);
}

bool RefuseNonFiniteExtent(const KivData& layer, std::string_view path) {
  if (IsFiniteRect(layer.Extent())) return false;
  ShowFileError(kResultBadFormat, path);
  return true;
}

bool RefuseNonFiniteLayer(const Gen& layer, std::string_view path) {
  // A result of 0 means no object failed, which leaves the extent to be tested.
  if (FirstObjectNotFinite(layer) == 0) return RefuseNonFiniteExtent(layer, path);
  ShowFileError(kResultBadFormat, path);
  return true;
}
