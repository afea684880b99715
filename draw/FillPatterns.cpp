#include "draw/FillPatterns.h"

#include <algorithm>

namespace {

// Upper dpi limits of the resolution classes; above the last one the largest cells serve.
constexpr std::array<int, FillPatterns::kResolutionClasses - 1> kClassMaxDpi = {300, 400, 500,
                                                                                 600, 720, 900};
// The smallest hatch cell is 16 pixels; each class adds 8.
constexpr int kBaseCellSize = 16;
constexpr int kCellSizeStep = 8;

// Colour-table entries: the pattern is entry 0 (black), the rest entry 1 (white).
constexpr int kPatternBlack = 0;
constexpr int kPatternWhite = 1;
static_assert(kPatternBlack == 0 && kPatternWhite == 1, "SetBlack clears bits");

// Pictures of patterns 9, 10 and 11, top row first, '#' black.
constexpr const char* kFixedPictures[FillPatterns::kFixedPatterns][FillPatterns::kFixedPatternSize] = {
    // 9: sparse staggered dots
    {"#.......", "........", "........", "........", "....#...", "........", "........",
     "........"},
    // 10: dense staggered dots
    {"#...#...", "........", "..#...#.", "........", "#...#...", "........", "..#...#.",
     "........"},
    // 11: brick wall
    {"########", "#.......", "#.......", "#.......", "########", "....#...", "....#...",
     "....#..."},
};

// A square 1-bit bitmap, all white, with the black-and-white table.
bool MakeWhiteCell(CDib& dib, int size) {
  if (!dib.Create(size, size, 1)) return false;
  const RgbQuad table[2] = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  dib.SetColorTable(table);
  std::span<std::uint8_t> pixels = dib.Pixels();
  std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(0xFF));
  return true;
}

// Makes pixel (x, y), y counted from the top, black.
void SetBlack(CDib& dib, int x, int y) {
  std::uint8_t* row = dib.Pixels().data() + static_cast<std::size_t>(dib.Height() - 1 - y) * dib.Stride();
  row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] & ~(0x80 >> (x & 7)));
}

// Hatch p (1-6) in a cell of size pixels: two lines per cell, each size / 16 pixels wide, so
// the pattern tiles without seams and keeps its look from class to class.
void DrawHatch(CDib& dib, int pattern, int size) {
  const int spacing = size / 2;
  const int weight = std::max(1, size / kBaseCellSize);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool horizontal = y % spacing < weight;
      const bool vertical = x % spacing < weight;
      const bool forward = (x - y + size) % spacing < weight;  // "\"
      const bool backward = (x + y) % spacing < weight;        // "/"
      bool black = false;
      switch (pattern) {
        case 1: black = horizontal; break;
        case 2: black = vertical; break;
        case 3: black = forward; break;
        case 4: black = backward; break;
        case 5: black = horizontal || vertical; break;
        case 6: black = forward || backward; break;
        default: break;
      }
      if (black) SetBlack(dib, x, y);
    }
  }
}

}  // namespace

int FillPatterns::ResolutionClass(int dpi) {
  for (int i = 0; i < static_cast<int>(kClassMaxDpi.size()); ++i) {
    if (dpi <= kClassMaxDpi[i]) return i;
  }
  return kResolutionClasses - 1;
}

int FillPatterns::HatchCellSize(int resolutionClass) {
  return kBaseCellSize + kCellSizeStep * std::clamp(resolutionClass, 0, kResolutionClasses - 1);
}

void FillPatterns::LoadFillPatterns() {
  for (int k = 0; k < kFixedPatterns; ++k) {
    CDib& dib = fixed_[k];
    if (!MakeWhiteCell(dib, kFixedPatternSize)) continue;
    for (int y = 0; y < kFixedPatternSize; ++y) {
      for (int x = 0; x < kFixedPatternSize; ++x) {
        if (kFixedPictures[k][y][x] == '#') SetBlack(dib, x, y);
      }
    }
  }
  for (int c = 0; c < kResolutionClasses; ++c) {
    const int size = HatchCellSize(c);
    for (int p = 1; p <= kHatchPatterns; ++p) {
      CDib& dib = hatches_[c][p - 1];
      if (MakeWhiteCell(dib, size)) DrawHatch(dib, p, size);
    }
  }
}

CDib* FillPatterns::GetFillPattern(int pattern, int dpi) {
  if (pattern >= 1 && pattern <= kHatchPatterns) return &hatches_[ResolutionClass(dpi)][pattern - 1];
  if (pattern >= 9 && pattern <= 8 + kFixedPatterns) return &fixed_[pattern - 9];
  return nullptr;
}
