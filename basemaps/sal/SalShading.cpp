// The mesh elevation grid of a Sal: hill shading with a light from the north-west, colour
// classes, and the elevation under a map point.
#include <algorithm>
#include <cmath>

#include "basemaps/sal/Sal.h"
#include "common/CoordinateCodes.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "raster/ReliefSetting.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
// The mesh spacing in arc seconds, the same both ways. Cell sizes in metres come from this and not
// from the extent divided by the counts.
constexpr double kSecondsPerCell = 2.0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The shading value of level ground: the light stands 45 degrees above the horizon.
constexpr std::int16_t kFlatShading = 4500;

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Two corners are enough, because in Web Mercator x depends only on longitude and y only on
// latitude, both rising.
FRECT ToMercator(const FRECT& r) {
  FPOINT a{r.xmin, r.ymin};
  FPOINT b{r.xmax, r.ymax};
  LonLatToMercator(a, a);
  LonLatToMercator(b, b);
  return FRECT{a.x, a.y, b.x, b.y};
}

}  // namespace

// The buffer needs columns_ + 2 places and the grid at least one cell. Only the upper end of r is
// limited, so r must not be negative.
void Sal::CopyRowPadded(int r, std::int16_t* buffer) const {
  const int row = std::min(r, rows_ - 1);
  const std::int16_t* src = elevations_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
  std::copy(src, src + columns_, buffer + 1);
  buffer[0] = src[0];
  buffer[columns_ + 1] = src[columns_ - 1];
}

std::int16_t Sal::ShadeCell(const std::int16_t* above, const std::int16_t* current, const std::int16_t* below,
                            int j) const {
  const double c = current[j + 1];
  // A neighbour without data counts as the centre: the edges of data show no cliffs.
  auto v = [c](std::int16_t e) { return e == kSalNoElevation ? c : static_cast<double>(e); };
  const double nw = v(above[j]), n = v(above[j + 1]), ne = v(above[j + 2]);
  const double w = v(current[j]), e = v(current[j + 2]);
  const double sw = v(below[j]), s = v(below[j + 1]), se = v(below[j + 2]);
  // Each gradient is the difference of two sums of three cells lying two cells apart, hence the
  // divisor 6. gx is positive where the ground rises to the east, gy where it rises to the north.
  const double gx = ((ne + e + se) - (nw + w + sw)) * exaggeration_ / (cellWidth_ * 6.0);
  const double gy = ((nw + n + ne) - (sw + s + se)) * exaggeration_ / (cellHeight_ * 6.0);
  const double a = std::atan2(gy, gx);
  const double slope = std::atan(std::sqrt(gx * gx + gy * gy));
  // The horizontal part (ca, sa) has length 1, so z is the cotangent of the slope: a 45 degree
  // slope gives 1, and level ground gives a huge z that leaves practically l3_ as the cosine.
  const double z = std::tan(kHalfTurn / 2.0 - slope);
  const double ca = std::cos(a);
  const double sa = std::sin(a);
  const double cosine = (ca * l2_ + sa * l1_ + z * l3_) / std::sqrt(ca * ca + sa * sa + z * z);
  // A grid at a pole has cells of no width: such slopes count as flat.
  if (!std::isfinite(cosine)) return kFlatShading;
  // The angle in hundredths of a degree: 45 degrees becomes 4500, and the largest, 18000, still
  // fits 16 bits. The clamp keeps rounding errors from taking acos out of its range.
  return static_cast<std::int16_t>(RoundHalfAway(std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / kHalfTurn * 100.0));
}

// Fills shading_ for the cells with data, holding three padded rows at a time. ColourCells reads
// these values when shading is on.
void Sal::ComputeShading(const ReliefSetting& relief) {
  if (!HasCells()) return;
  exaggeration_ = relief.shadeScale * 0.5;
  // The middle latitude gives one cell size for the whole sheet.
  const double phi = (gridExtent_.ymin + gridExtent_.ymax) * 0.5;
  cellWidth_ = MetresPerSecondLon(phi) * kSecondsPerCell;
  cellHeight_ = MetresPerSecondLat(phi) * kSecondsPerCell;
  const std::size_t width = static_cast<std::size_t>(columns_) + 2;
  std::vector<std::int16_t> buffers(width * 3);
  std::int16_t* above = buffers.data();
  std::int16_t* current = above + width;
  std::int16_t* below = current + width;
  // Row 0 is loaded twice so that the first row has itself as its northern neighbour. At the
  // southern edge CopyRowPadded repeats the last row in the same way.
  CopyRowPadded(0, above);
  CopyRowPadded(0, current);
  for (int i = 0; i < rows_; ++i) {
    CopyRowPadded(i + 1, below);
    const std::size_t rowStart = static_cast<std::size_t>(i) * static_cast<std::size_t>(columns_);
    for (int j = 0; j < columns_; ++j) {
      // The old shading value may stay here, since ColourCells does not read it for a cell without
      // elevation.
      if (current[j + 1] == kSalNoElevation) continue;
      shading_[rowStart + static_cast<std::size_t>(j)] = ShadeCell(above, current, below, j);
    }
    // The rows move up by exchanging pointers: current becomes above, below becomes current, and
    // the old above is overwritten in the next round.
    std::swap(above, current);
    std::swap(current, below);
  }
}

// Works in steps of 1/255. With reference angle 45 and brightness 1, v = 0.5 starts at 128:
// shading 3000 (30 degrees) adds 15 and gives 143/255, while 10000 (100 degrees) counts as 95,
// takes off 50 and gives 78/255.
double Sal::AdjustBrightness(int shading, double v) const {
  int c = std::clamp(static_cast<int>(v * 255.0 + 0.5), 0, 255);
  const double e = shading / 100.0;
  if (e < referenceAngle_) {
    c += static_cast<int>((referenceAngle_ - e) * brightness_ + 0.5);
    if (c > 255) return 1.0;
  } else {
    // Slopes turned away from the light darken at half the rate beyond a right angle.
    const double f = e > 90.0 ? (e - 90.0) * 0.5 + 90.0 : e;
    c -= static_cast<int>((f - referenceAngle_) * brightness_ + 0.5);
    c = std::max(c, 0);
  }
  return c / 255.0;
}

bool Sal::ColourCells(const ReliefSetting& relief, const std::vector<HsvColour>& triples) {
  const int count = relief.classCount;
  // Boundaries 0 .. count are read: a count the record has no room for is refused.
  if (count < 1 || count > kReliefMaxClasses) return false;
  // A shade factor of 5 gives one colour step per degree. AdjustBrightness uses this member, so it
  // is set before the loop.
  brightness_ = relief.shadeFactor / 5.0;
  const bool shading = relief.IsShadingOn();
  for (std::size_t i = 0; i < elevations_.size(); ++i) {
    const int e = elevations_[i];
    if (e == kSalNoElevation) {
      colours_[i] = kSalNoColour;
      continue;
    }
    // Boundaries run from high to low, and class n spans classValues[n + 1] up to but not
    // including classValues[n]. With 1000, 500, 200, 0 and count 3, 300 m passes 0 and 200, stops
    // at 500 and gets class 1.
    int n = count;
    while (n >= 0 && e >= relief.classValues[static_cast<std::size_t>(n)]) --n;
    // Heights at or above the top boundary end at -1 and those below the lowest at count; both
    // turn white.
    if (n < 0 || n >= count) {
      colours_[i] = static_cast<std::int32_t>(kWhite);
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(n);
    // A class without an HSV entry falls back to its plain colour instead of reading past triples.
    if (!shading || k >= triples.size()) {
      colours_[i] = static_cast<std::int32_t>(relief.classColors[k]);
      continue;
    }
    HsvColour hsv = triples[k];
    hsv.value = AdjustBrightness(shading_[i], hsv.value);
    colours_[i] = static_cast<std::int32_t>(HsvToRgb(hsv));
  }
  return true;
}

bool Sal::GetElevation(const FPOINT& point, int& elevation) const {
  if (!HasCells()) return false;
  FRECT g = gridExtent_;
  if (g.xmax - g.xmin == 0.0 || g.ymax - g.ymin == 0.0) return false;
  // The point is in the layer's present coordinates, while gridExtent_ stays in degrees, so the
  // extent is converted to match.
  if (CoordinateKind() == kCoordWebMercator) g = ToMercator(g);
  if (point.x < g.xmin || point.x > g.xmax || point.y < g.ymin || point.y > g.ymax) return false;
  // A point exactly on the eastern edge would give columns_, one too many; the minimum puts it in
  // the last column. The northern edge is handled likewise below.
  const int c = std::min(static_cast<int>((point.x - g.xmin) / (g.xmax - g.xmin) * columns_), columns_ - 1);
  const int fromSouth = std::min(static_cast<int>((point.y - g.ymin) / (g.ymax - g.ymin) * rows_), rows_ - 1);
  // Rows are stored from the north but counted here from the south: with 10 rows, fromSouth 0
  // reads row 9.
  const std::size_t at = static_cast<std::size_t>(rows_ - 1 - fromSouth) * static_cast<std::size_t>(columns_) +
                         static_cast<std::size_t>(c);
  elevation = elevations_[at];
  return elevation != kSalNoElevation;
}

bool Sal::CoversRect(const FRECT& rect) const {
  FRECT g = gridExtent_;
  if (g.xmax - g.xmin == 0.0 || g.ymax - g.ymin == 0.0) return false;
  if (CoordinateKind() == kCoordWebMercator) g = ToMercator(g);
  // Shared edges count as overlap.
  return g.xmin <= rect.xmax && rect.xmin <= g.xmax && g.ymin <= rect.ymax && rect.ymin <= g.ymax;
}
