// The one-bit fill-pattern bitmaps of pattern brushes, owned by the application object.
//
// Patterns 1 to 6 are the hatches (horizontal, vertical, forward diagonal "\", backward
// diagonal "/", cross, diagonal cross) drawn for seven classes of device resolution, so that
// a printed hatch keeps roughly the spacing and weight it has on paper at any printer
// resolution; patterns 9 to 11 are 8 x 8 designs used at every resolution. Every pattern is a
// square 1-bit CDib whose colour table is black (entry 0) and white (entry 1): the pattern is
// black on white. Callers may recolour the table for a brush and must set it back to black
// and white afterwards; the bitmaps stay owned here.
#pragma once

#include <array>

#include "raster/CDib.h"

class FillPatterns {
 public:
  static constexpr int kHatchPatterns = 6;
  static constexpr int kFixedPatterns = 3;
  static constexpr int kResolutionClasses = 7;
  static constexpr int kFixedPatternSize = 8;

  // Every pattern starts empty; LoadFillPatterns draws them.
  FillPatterns() = default;

  // Draws all patterns. A pattern that cannot be made (no memory) stays empty.
  void LoadFillPatterns();

  // The bitmap of pattern 1-6 for a device resolution in dpi, or of pattern 9-11 at any
  // resolution; nullptr for every other pattern number.
  CDib* GetFillPattern(int pattern, int dpi);

  // The resolution class of dpi (0: up to 300, 1: up to 400, 2: 500, 3: 600, 4: 720,
  // 5: 900, 6: above) and the side in pixels of the hatch cells of a class.
  static int ResolutionClass(int dpi);
  static int HatchCellSize(int resolutionClass);

 private:
  std::array<CDib, kFixedPatterns> fixed_;
  std::array<std::array<CDib, kHatchPatterns>, kResolutionClasses> hatches_;
};
