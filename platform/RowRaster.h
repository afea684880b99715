// Fills of integer rings and one-pixel lines written straight into the rows of a 32-bit
// image, for maps of hundreds of thousands of small polygons where the painter's set-up for
// every shape costs more than the few pixels it writes.
//
// The pixels are those the toolkit's aliased painter draws for the same shapes (the drawers
// promise no more than within one pixel along edges; the tests find them equal): a fill
// covers the pixels whose centres lie inside the rings by the fill rule, the crossings
// taken in the painter's 16.16 fixed point; a line covers one pixel on every row or column
// along its longer axis, from the upper or left end up to but not including the other, with
// the painter's extra pixel where a polyline turns back or leaves a gap at a corner and one
// less where a line would start on the pixel the previous one ended on. Lines reaching off
// the image are refused (the painter's clipping moves their ends). Colours are opaque; the
// rows take them as they are.
//
// PlainPixelRows says whether a surface allows this: an image of 32-bit pixels painted without
// antialiasing, clip, opacity or transform beyond a whole-pixel shift. The caller draws there
// only what a solid opaque brush or a one-pixel solid cosmetic pen would draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/DeviceCoords.h"

namespace platform {

// The pixels of an image as rows of 32-bit values, and the whole-pixel shift of the painter
// that every point is moved by.
struct PixelRows {
  std::uint32_t* first = nullptr;  // the first pixel of row 0
  std::ptrdiff_t stride = 0;       // pixels from the start of one row to the next
  int width = 0;
  int height = 0;
  int shiftX = 0;
  int shiftY = 0;
};

class Dc;

// The pixels of dc's surface, for drawing that writes opaque colours into them in place of
// the painter: true only for an image of 32-bit pixels painted without antialiasing, clip,
// opacity, a blend other than the plain one or a transform other than a whole-pixel shift,
// which rows then carries. The rows stay valid while that holds.
bool PlainPixelRows(Dc& dc, PixelRows* rows);

class RowRaster {
 public:
  // Points farther than this from the origin (either axis, before the shift) are left to the
  // painter: the fixed-point crossings of the fill stay well within 64 bits below it.
  static constexpr int kCoordinateLimit = 1 << 24;

  RowRaster() = default;
  explicit RowRaster(const PixelRows& rows) : rows_(rows) {}
  void SetRows(const PixelRows& rows) { rows_ = rows; }
  bool HasRows() const { return rows_.first != nullptr; }

  // Fills rings (counts[i] points belong to ring i, each closed by itself) in argb, by the
  // winding rule when winding is true, else by alternation (rings inside rings are holes).
  // False, nothing written, when a point lies beyond kCoordinateLimit.
  bool FillRings(const POINT* points, const int* counts, int rings, bool winding, std::uint32_t argb);
  bool FillRing(const POINT* points, int n, bool winding, std::uint32_t argb) {
    return FillRings(points, &n, 1, winding, argb);
  }

  // The one-pixel line through the points in argb. False, nothing written, when a point lies
  // off the image.
  bool Polyline(const POINT* points, int n, std::uint32_t argb);

  // One pixel, when it lies on the image.
  void SetPixel(int x, int y, std::uint32_t argb);

 private:
  struct Edge {
    int top;      // first row whose centre the edge crosses
    int bottom;   // first row below the edge
    int direction;  // +1 downwards, -1 upwards
    // The boundary of spans on the current row is x >> 16; each row down adds step.
    long long x;
    long long step;
  };
  struct Crossing {
    long long x;  // the first pixel of a span starting here, one past the last of one ending
    int direction;
  };

  // The painter's directions of a line and the pixel it ended on, for the joints.
  static constexpr int kNoDirection = 0;
  static constexpr int kDown = 1;
  static constexpr int kUp = 2;
  static constexpr int kRight = 4;
  static constexpr int kLeft = 8;
  static constexpr int kVerticalMask = kDown | kUp;
  static constexpr int kHorizontalMask = kRight | kLeft;
  static constexpr long long kNoPixel = -(1LL << 40);

  // The line from (x1, y1) to (x2, y2); with draw false only where it ends and its
  // direction are kept, for the joint of a ring's first line with its last.
  void Segment(int x1, int y1, int x2, int y2, std::uint32_t argb, bool draw);
  void Plot(long long x, long long y, std::uint32_t argb) {
    if (x >= 0 && y >= 0 && x < rows_.width && y < rows_.height) rows_.first[y * rows_.stride + x] = argb;
  }

  PixelRows rows_;
  std::vector<Edge> edges_;
  std::vector<Edge*> active_;
  std::vector<Crossing> crossings_;
  long long lastX_ = kNoPixel;
  long long lastY_ = kNoPixel;
  int lastDirection_ = kNoDirection;
  bool lastAxisAligned_ = false;
};

}  // namespace platform
