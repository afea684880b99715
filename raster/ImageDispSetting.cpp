/*
 * Tests two display settings for equality as raw memory.
 */
#include "raster/ImageDispSetting.h"

#include <cstring>

bool operator==(const ImageDispSetting& a, const ImageDispSetting& b) {
  // Denominators 0.0 and -0.0 differ here; NaNs with identical bits match.
  return std::memcmp(&a, &b, sizeof(ImageDispSetting)) == 0;
}
