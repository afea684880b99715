// Hill shading and colouring of one elevation grid: the illumination angle of every cell
// from its eight neighbours (the light from the north-west, 45 degrees above the horizon),
// and the grid's 24-bit image coloured by the classes of a relief setting, each class colour
// made brighter or darker by the cell's angle when shading is on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "common/ColorRamp.h"
#include "common/ParallelRows.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "raster/GsiDem.h"
#include "raster/GsiDemMesh.h"
#include "raster/ReliefSetting.h"

namespace {

// The light's components on the east-west gradient, the north-south one and the vertical.
constexpr double kLightX = 0.5;
constexpr double kLightY = -0.5;
constexpr double kLightZ = 0.70711;
constexpr double kReferenceAngle = 45.0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Below this many rows a band is not worth a thread of its own.
constexpr int kMinRowsPerBand = 256;

void PutPixel(std::uint8_t* p, std::uint32_t colour) {
  p[0] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  p[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  p[2] = static_cast<std::uint8_t>(colour & 0xFF);
}

// A step of the shaded value (0-255), held to that range before it becomes an integer: a
// shade factor read from a file may be of any size.
int ValueStep(double d) { return static_cast<int>(std::clamp(std::trunc(d + 0.5), 0.0, 255.0)); }

// How much a cell's angle (hundredths of a degree) brightens (positive) or darkens the value
// of its class colour at shade strength s.
int ShadeChange(int angle, double s) {
  const double theta = angle / 100.0;
  if (theta < kReferenceAngle) return ValueStep((kReferenceAngle - theta) * s);
  // Beyond a right angle the slope turns away from the light: darken at half the rate.
  const double t = theta > 90.0 ? 90.0 + (theta - 90.0) * 0.5 : theta;
  return -ValueStep((t - kReferenceAngle) * s);
}

// The class of a decoded value between descending boundaries: -1 at or above the top one,
// count below the bottom one.
int ClassOf(int value, const std::int32_t* boundaries, int count) {
  int k = count;
  while (k >= 0 && value >= boundaries[k]) --k;
  return k;
}

// Colours every cell of a grid into its 24-bit image in bands of rows on every core:
// colourOf(stored value, cell index) gives the cell's colour.
template <class ColourOf>
void ColourCells(CDib& image, std::span<const std::int16_t> grid, int width, int height, ColourOf colourOf) {
  std::span<std::uint8_t> pixels = image.Pixels();
  const std::size_t stride = static_cast<std::size_t>(image.Stride());
  ForEachRowBand(height, kMinRowsPerBand, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      // Grid row 0 is the top row of the image, which a bottom-up bitmap stores last.
      std::uint8_t* p = pixels.data() + static_cast<std::size_t>(height - 1 - i) * stride;
      const std::size_t base = static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
      for (int c = 0; c < width; ++c, p += 3) {
        const std::size_t at = base + static_cast<std::size_t>(c);
        PutPixel(p, colourOf(grid[at], at));
      }
    }
  });
}

}  // namespace

void GsiDemMesh::GetRowWithBorders(int r, std::int16_t* buffer) const {
  const GsiDemMesh* source = this;
  int row = r;
  if (r < 0) {
    if (north_ != nullptr && north_->width_ == width_ && north_->height_ == height_) {
      source = north_;
      row = north_->height_ - 1;
    } else {
      row = 0;
    }
  } else if (r >= height_) {
    if (south_ != nullptr && south_->width_ == width_ && south_->height_ == height_) {
      source = south_;
      row = 0;
    } else {
      row = height_ - 1;
    }
  }
  const std::int16_t* line = source->grid_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
  std::memcpy(buffer + 1, line, static_cast<std::size_t>(width_) * sizeof(std::int16_t));
  const int ownRow = std::clamp(r, 0, height_ - 1);
  auto sameSize = [this](const GsiDemMesh* m) {
    return m != nullptr && m->width_ == width_ && m->height_ == height_;
  };
  buffer[0] = sameSize(west_) ? west_->grid_[static_cast<std::size_t>(ownRow) * width_ + (width_ - 1)] : line[0];
  buffer[width_ + 1] =
      sameSize(east_) ? east_->grid_[static_cast<std::size_t>(ownRow) * width_] : line[width_ - 1];
}

int GsiDemMesh::ShadeAngle(const std::int16_t* n, const std::int16_t* m, const std::int16_t* s,
                           int j) const {
  auto h = [this](std::int16_t v) -> double {
    if (v == waterValue_ || v == kDemNoData) return 0.0;
    return DecodeElevation(v);
  };
  const double k = heightFactor_;
  const double gx = (h(n[j + 2]) + h(m[j + 2]) + h(s[j + 2]) - h(n[j]) - h(m[j]) - h(s[j])) * k / (6.0 * cellWidth_);
  const double gy = (h(n[j]) + h(n[j + 1]) + h(n[j + 2]) - h(s[j]) - h(s[j + 1]) - h(s[j + 2])) * k / (6.0 * cellHeight_);
  // The angle between the slope vector (gx, gy, 1) and the light. With a the gradient's
  // direction and t the cotangent of the slope, (cos a * 0.5 + sin a * (-0.5) + t * 0.70711)
  // / sqrt(1 + t^2) is the same as the plain dot product below over the vector's length,
  // without the six trigonometric calls per cell; a flat cell gives 0.70711, 45 degrees.
  double cosTheta = (gx * kLightX + gy * kLightY + kLightZ) / std::sqrt(gx * gx + gy * gy + 1.0);
  cosTheta = std::clamp(cosTheta, -1.0, 1.0);
  return static_cast<int>(std::lround(std::acos(cosTheta) / std::numbers::pi * 180.0 * 100.0));
}

void GsiDemMesh::ComputeShadeAngles(const ReliefSetting& settings) {
  if (grid_.empty() || width_ <= 0 || height_ <= 0) return;
  heightFactor_ = settings.shadeScale * 0.5;
  if (OwnerIsPlane()) {
    cellWidth_ = (secondRect_.xmax - secondRect_.xmin) / width_;
    cellHeight_ = (secondRect_.ymax - secondRect_.ymin) / height_;
  } else {
    FRECT e = extent_;
    if (webMercator_) MercatorRectToLonLat(extent_, e);
    const double phi = (e.ymin + e.ymax) / 2;
    cellWidth_ = MetresPerSecondLon(phi) * (e.xmax - e.xmin) * 3600.0 / width_;
    cellHeight_ = MetresPerSecondLat(phi) * (e.ymax - e.ymin) * 3600.0 / height_;
  }
  // Tenths: elevations and distances then share the unit.
  if (owner_.IsDecimetreKind() || tenths_) {
    cellWidth_ *= 10.0;
    cellHeight_ *= 10.0;
  }
  if (cellWidth_ == 0.0 || cellHeight_ == 0.0 || !std::isfinite(cellWidth_) || !std::isfinite(cellHeight_)) return;
  // Bands of rows in parallel, each with its own three-row window.
  ForEachRowBand(height_, kMinRowsPerBand, [this](int first, int last) {
    const std::size_t span = static_cast<std::size_t>(width_) + 2;
    std::vector<std::int16_t> above(span);
    std::vector<std::int16_t> middle(span);
    std::vector<std::int16_t> below(span);
    GetRowWithBorders(first - 1, above.data());
    GetRowWithBorders(first, middle.data());
    for (int i = first; i < last; ++i) {
      GetRowWithBorders(i + 1, below.data());
      const std::size_t base = static_cast<std::size_t>(i) * static_cast<std::size_t>(width_);
      for (int c = 0; c < width_; ++c) {
        const std::int16_t v = grid_[base + static_cast<std::size_t>(c)];
        if (DecodeElevation(v) <= waterValue_) continue;
        shade_[base + static_cast<std::size_t>(c)] =
            static_cast<std::int16_t>(ShadeAngle(above.data(), middle.data(), below.data(), c));
      }
      std::swap(above, middle);
      std::swap(middle, below);
    }
  });
}

double GsiDemMesh::AdjustShadeValue(int angle, double value) const {
  const int v = ValueStep(std::clamp(value, 0.0, 1.0) * 255.0);
  return std::clamp(v + ShadeChange(angle, shadeStrength_), 0, 255) / 255.0;
}

void GsiDemMesh::ColourWithShading(const ReliefSetting& settings, std::span<const HsvEntry> colourTable) {
  if (image_.IsEmpty() || grid_.empty()) return;
  shadeStrength_ = settings.shadeFactor / 5.0;
  const bool shading = settings.IsShadingOn();
  const int count = std::clamp(settings.classCount, 0, kReliefCapacity - 1);
  // The shaded colour depends on the class and the integer value AdjustShadeValue gives
  // (0-255): 256 colours per class, made once, and the value's step for every angle of the
  // usual range 0-180 degrees; other angles take the long way.
  constexpr int kMaxAngle = 18000;
  std::vector<std::uint32_t> shaded;
  std::vector<int> baseValue;
  std::vector<int> stepOfAngle;
  if (shading) {
    const int classes = std::min(count, static_cast<int>(colourTable.size()));
    shaded.resize(static_cast<std::size_t>(classes) * 256);
    baseValue.resize(static_cast<std::size_t>(classes));
    for (int k = 0; k < classes; ++k) {
      const HsvEntry& e = colourTable[static_cast<std::size_t>(k)];
      baseValue[static_cast<std::size_t>(k)] = ValueStep(std::clamp(e.value, 0.0, 1.0) * 255.0);
      for (int v = 0; v < 256; ++v) {
        shaded[static_cast<std::size_t>(k) * 256 + static_cast<std::size_t>(v)] =
            HsvToRgb(HsvColour{e.hue, e.saturation, v / 255.0});
      }
    }
    stepOfAngle.resize(kMaxAngle + 1);
    for (int a = 0; a <= kMaxAngle; ++a) stepOfAngle[static_cast<std::size_t>(a)] = ShadeChange(a, shadeStrength_);
  }
  const int tableClasses = static_cast<int>(baseValue.size());
  ColourCells(image_, grid_, width_, height_, [&](std::int16_t stored, std::size_t at) -> std::uint32_t {
    if (stored == kDemNoData) return kWhite;
    if (stored == waterValue_) return settings.waterColor;
    const int k = ClassOf(DecodeElevation(stored), settings.classValues.data(), count);
    if (k < 0 || k >= count) return kWhite;
    if (!shading || k >= tableClasses) return settings.classColors[static_cast<std::size_t>(k)];
    const int angle = shade_[at];
    const int change = angle >= 0 && angle <= kMaxAngle ? stepOfAngle[static_cast<std::size_t>(angle)]
                                                         : ShadeChange(angle, shadeStrength_);
    const int v = std::clamp(baseValue[static_cast<std::size_t>(k)] + change, 0, 255);
    return shaded[static_cast<std::size_t>(k) * 256 + static_cast<std::size_t>(v)];
  });
  CutSubImages();
}

void GsiDemMesh::ColourIntervalRelief(const IntervalReliefSetting& record) {
  if (image_.IsEmpty() || grid_.empty()) return;
  const int count = std::clamp(record.classCount, 0, kReliefCapacity - 1);
  ColourCells(image_, grid_, width_, height_, [&](std::int16_t stored, std::size_t) -> std::uint32_t {
    if (stored == kDemNoData) return kWhite;
    if (stored == waterValue_) return record.waterColor;
    const int k = ClassOf(DecodeElevation(stored), record.classValues.data(), count);
    return k < 0 || k >= count ? kWhite : record.classColors[static_cast<std::size_t>(k)];
  });
  CutSubImages();
}

void GsiDemMesh::CutSubImages() {
  if (!tiled_ || subTiles_.size() != static_cast<std::size_t>(kAsterSplit * kAsterSplit)) return;
  const int w = image_.Width() / kAsterSplit;
  const int h = image_.Height() / kAsterSplit;
  const std::size_t stride = static_cast<std::size_t>(image_.Stride());
  std::span<const std::uint8_t> pixels = std::as_const(image_).Pixels();
  for (int r = 0; r < kAsterSplit; ++r) {
    for (int q = 0; q < kAsterSplit; ++q) {
      CDib& sub = subTiles_[static_cast<std::size_t>(r * kAsterSplit + q)].image;
      if (sub.Width() != w || sub.Height() != h || sub.BitsPerPixel() != 24) {
        if (!sub.Create(w, h, 24)) continue;
      }
      std::span<std::uint8_t> out = sub.Pixels();
      const std::size_t subStride = static_cast<std::size_t>(sub.Stride());
      for (int y = 0; y < h; ++y) {
        // Rows counted from the bottom, as both bitmaps store them.
        std::memcpy(out.data() + static_cast<std::size_t>(y) * subStride,
                    pixels.data() + static_cast<std::size_t>(r * h + y) * stride + static_cast<std::size_t>(q * w) * 3,
                    static_cast<std::size_t>(w) * 3);
      }
    }
  }
}
