/*
 * Recolours, lightens, turns and places one bitmap held in memory. Display changes enter through
 * ApplyDispSettings, which compares the new record with the stored one, rewrites or restores the
 * colour table when the colour part differs, then lets SetLightenLevel step to the wanted tone.
 * Both rely on a counter of the lightening steps already present in the colours. Placement centres
 * on the extent, set from the bitmap size or from the corners; the pixel scale is derived from it
 * on request and goes stale when the extent or the bitmap changes.
 */
#include "raster/Ras.h"

#include <algorithm>
#include <cstring>

#include "common/ColorRamp.h"
#include "common/PointArray.h"

namespace {

constexpr int kMaxTone = 2;
constexpr std::uint8_t kLightenFloor = 127;  // what a lighten step makes of 0
constexpr std::uint32_t kWhite = 0xFFFFFF;

bool IsPureWhite(const RgbQuad& q) { return q.red == 255 && q.green == 255 && q.blue == 255; }

// Halves the distance to 255 in integers, so 0 gives 127 and then 191, while 255 stays 255.
std::uint8_t Lighten(std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) / 2); }

std::uint8_t Darken(std::uint8_t c) {
  // Without this guard 127 would give 2 * 127 - 255 = -1, which wraps to 255 and turns black into
  // white.
  if (c <= kLightenFloor) return 0;
  return static_cast<std::uint8_t>(2 * c - 255);
}

RgbQuad ToQuad(std::uint32_t colour) {
  return RgbQuad{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                 static_cast<std::uint8_t>(colour), 0};
}

std::uint32_t ToColorRef(const RgbQuad& q) {
  return static_cast<std::uint32_t>(q.red) | (static_cast<std::uint32_t>(q.green) << 8) |
         (static_cast<std::uint32_t>(q.blue) << 16);
}

std::vector<RgbQuad> TableOf(const CDib& dib) {
  std::vector<RgbQuad> table(static_cast<std::size_t>(dib.ColorCount()));
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = dib.GetColor(static_cast<int>(i));
  return table;
}

// One lightening or darkening step: on the colour table of a palette image, else on every
// sample of the pixels.
void ApplyToneStep(CDib& bitmap, std::uint8_t (*tone)(std::uint8_t)) {
  if (bitmap.IsEmpty()) return;
  if (bitmap.ColorCount() > 0) {
    std::vector<RgbQuad> table = TableOf(bitmap);
    for (RgbQuad& q : table) {
      q.blue = tone(q.blue);
      q.green = tone(q.green);
      q.red = tone(q.red);
    }
    bitmap.SetColorTable(table);
    return;
  }
  for (std::uint8_t& c : bitmap.Pixels()) c = tone(c);
}

}  // namespace

Ras::Ras() = default;
Ras::~Ras() = default;

// --- Display -------------------------------------------------------------------------------

void Ras::LightenStep() { ApplyToneStep(bitmap_, Lighten); }

// Like LightenStep, this leaves toneApplied_ alone; SetLightenLevel keeps the counter in step, so
// a direct call makes the two disagree.
void Ras::DarkenStep() { ApplyToneStep(bitmap_, Darken); }

bool Ras::SetLightenLevel(int level) {
  if (bitmap_.IsEmpty()) return false;
  level = std::clamp(level, 0, kMaxTone);
  bool changed = false;
  // Each pass moves the counter by one towards the clamped level, so the loop ends after at most
  // two passes when the counter starts within 0 to 2.
  while (toneApplied_ != level) {
    if (toneApplied_ < level) {
      LightenStep();
      ++toneApplied_;
    } else {
      DarkenStep();
      --toneApplied_;
    }
    changed = true;
  }
  return changed;
}

// Copies the table as it stands, so it belongs before any lightening or recolouring of the image.
void Ras::SaveOriginalPalette() {
  const int count = bitmap_.ColorCount();
  if (count != 2 && count != kSavedPaletteEntries) return;
  const RgbQuad first = bitmap_.GetColor(0);
  int ink = 0;
  if (count == 2) {
    ink = IsPureWhite(first) ? 1 : 0;
  } else {
    const RgbQuad last = bitmap_.GetColor(count - 1);
    const int firstSum = first.red + first.green + first.blue;
    const int lastSum = last.red + last.green + last.blue;
    // The end with the smaller channel sum counts as ink; equal sums choose entry 0.
    ink = firstSum > lastSum ? count - 1 : 0;
  }
  display_.color = ToColorRef(bitmap_.GetColor(ink));
  // Clears all 256 entries first, so a 2-entry table leaves no colours of an earlier image behind
  // it.
  savedPalette_.fill(RgbQuad{});
  for (int i = 0; i < count; ++i) savedPalette_[static_cast<std::size_t>(i)] = bitmap_.GetColor(i);
  paletteSaved_ = true;
}

void Ras::RecolorPalette(std::uint32_t colour) {
  const int count = bitmap_.ColorCount();
  if (count == 2) {
    std::vector<RgbQuad> table = TableOf(bitmap_);
    // White is unchanged by both tone steps, so an entry 0 that is pure white is still recognised
    // in a lightened table.
    table[IsPureWhite(table[0]) ? 1 : 0] = ToQuad(colour);
    bitmap_.SetColorTable(table);
  } else if (count == kSavedPaletteEntries) {
    std::array<std::uint32_t, kSavedPaletteEntries> ramp{};
    MakeColorRamp(colour, kWhite, ramp);
    std::vector<RgbQuad> table(ramp.size());
    std::transform(ramp.begin(), ramp.end(), table.begin(), ToQuad);
    bitmap_.SetColorTable(table);
  }
}

bool Ras::ApplyDispSettings(const ImageDispSetting& setting) {
  if (setting == display_) return false;
  const int bits = bitmap_.BitsPerPixel();
  if ((setting.colorChange != display_.colorChange || setting.color != display_.color) &&
      (bits == 1 || bits == 8)) {
    // An image whose opener kept no table (tiles, sheet images) keeps its own, unlightened,
    // before the first recolouring: turning the change off again must find it.
    if (!paletteSaved_) {
      // The steps must be undone before the copy below; otherwise the lightened colours would be
      // kept as the image's own.
      SetLightenLevel(0);
      for (int i = 0; i < bitmap_.ColorCount() && i < kSavedPaletteEntries; ++i) {
        savedPalette_[static_cast<std::size_t>(i)] = bitmap_.GetColor(i);
      }
      paletteSaved_ = true;
    }
    if (setting.colorChange != 0) {
      RecolorPalette(setting.color);
    } else {
      bitmap_.SetColorTable(savedPalette_);
    }
    // The table carries no lightening any more.
    toneApplied_ = 0;
  }
  // Runs after the colour branch because that branch resets the counter: with a new colour and
  // tone 2, both steps are applied again to the new table.
  SetLightenLevel(setting.tone);
  // Stored last, since the comparisons above need the previous record.
  display_ = setting;
  return true;
}

// --- Bitmap ----------------------------------------------------------------------------------

void Ras::FitSize(int maxWidth, int maxHeight, int& width, int& height) const {
  const long long w = bitmap_.Width();
  const long long h = bitmap_.Height();
  if (bitmap_.IsEmpty() || w <= 0 || h <= 0) {
    width = maxWidth;
    height = maxHeight;
    return;
  }
  // Tries the full width first, in 64 bits because h is long long. A 400 x 300 bitmap in a 200 x
  // 100 box gives 150, which is too high, so the height becomes 100 and the width 100 * 400 / 300
  // = 133.
  const long long fitted = maxWidth * h / w;
  if (maxHeight < fitted) {
    width = static_cast<int>(maxHeight * w / h);
    height = maxHeight;
  } else {
    width = maxWidth;
    height = static_cast<int>(fitted);
  }
}

// Only the pixels turn: corners, extent and pixel scale keep their values, so a caller that relies
// on them must set them again.
void Ras::RotateQuarter(bool counterClockwise) {
  if (bitmap_.BitsPerPixel() != 24) return;
  const int w = bitmap_.Width();
  const int h = bitmap_.Height();
  CDib turned;
  // Building into a separate bitmap leaves the old image in place when the allocation fails.
  if (!turned.Create(h, w, 24)) return;
  const std::span<const std::uint8_t> from = bitmap_.Pixels();
  const std::span<std::uint8_t> to = turned.Pixels();
  const std::size_t fromStride = static_cast<std::size_t>(bitmap_.Stride());
  const std::size_t toStride = static_cast<std::size_t>(turned.Stride());
  // Rows are counted from the top here; the block stores the bottom row first. The new
  // image is h pixels wide and w high.
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* src = from.data() + static_cast<std::size_t>(h - 1 - r) * fromStride;
    for (int c = 0; c < w; ++c) {
      // For an image 3 wide and 2 high, the top-left pixel goes clockwise to row 0, column 1 (top
      // right), and counter-clockwise to row 2, column 0 (bottom left).
      const int newRow = counterClockwise ? w - 1 - c : c;
      const int newColumn = counterClockwise ? r : h - 1 - r;
      std::uint8_t* dst = to.data() + static_cast<std::size_t>(w - 1 - newRow) * toStride +
                          static_cast<std::size_t>(newColumn) * 3;
      std::memcpy(dst, src + static_cast<std::size_t>(c) * 3, 3);
    }
  }
  // The new bitmap replaces the old one whole, so the stretch mode has to be carried over by hand.
  turned.SetStretchMode(bitmap_.GetStretchMode());
  bitmap_ = std::move(turned);
}

// --- Position --------------------------------------------------------------------------------

void Ras::CalcExtent() {
  SetExtent(FRECT{0.0, 0.0, static_cast<double>(bitmap_.Width()),
                  static_cast<double>(bitmap_.Height())});
}

void Ras::SetCorners(const std::array<FPOINT, 4>& points) {
  corners_ = points;
  FRECT box{};
  CalcBounds(corners_.data(), static_cast<int>(corners_.size()), box);
  SetExtent(box);
}

// The lower-right corner is not read, so for a tilted image the result can differ from the
// bounding box SetCorners computes.
void Ras::ExtentFromCorners() {
  SetExtent(FRECT{corners_[kCornerUpperLeft].x, corners_[kCornerLowerLeft].y,
                  corners_[kCornerUpperRight].x, corners_[kCornerUpperLeft].y});
}

// There is no tolerance: a rounding difference in the last digit of one coordinate already counts
// as tilted.
bool Ras::IsTilted() const {
  const FPOINT& ll = corners_[kCornerLowerLeft];
  const FPOINT& ul = corners_[kCornerUpperLeft];
  const FPOINT& ur = corners_[kCornerUpperRight];
  const FPOINT& lr = corners_[kCornerLowerRight];
  return ll.x != ul.x || ur.x != lr.x || ul.y != ur.y || ll.y != lr.y;
}

// Call it after both bitmap and extent are set. An image 1000 pixels wide over 0.5 degrees gives
// 2000 pixels per degree.
void Ras::ComputePixelScale() {
  const FRECT& e = Extent();
  const double w = e.xmax - e.xmin;
  const double h = e.ymax - e.ymin;
  // An empty extent has no scale; a zero stands for "unknown" everywhere it is read.
  pixelScaleX_ = w != 0.0 ? bitmap_.Width() / w : 0.0;
  pixelScaleY_ = h != 0.0 ? bitmap_.Height() / h : 0.0;
}

void Ras::SetResolution(const std::string& text) {
  resolution_ = text.substr(0, std::min(text.size(), kResolutionBytes));
}

bool Ras::HasWebMercatorExtent() const {
  const FRECT& e = Extent();
  // The strict comparisons reject an empty or reversed extent even when the flag is on.
  return webMercatorExtent_ && e.xmax > e.xmin && e.ymax > e.ymin;
}

bool Ras::HasGeographicExtent() const {
  const FRECT& e = Extent();
  // The flag is tested with opposite sense in HasWebMercatorExtent, so the two can never both be
  // true.
  return !webMercatorExtent_ && e.xmax > e.xmin && e.ymax > e.ymin && CoordinateKind() != 3 &&
         IsGeographicExtent();
}
