#include "common/DataKinds.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

// Elevation kind codes of the data kinds 35 to 46, in kind order.
constexpr std::array<int, 12> kElevationCodes = {1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11, 12};

// Fundamental-data kind codes of the data kinds 25, 26, 27.
constexpr std::array<int, 3> kKbnCodes = {3, 1, 2};

// Unit codes of the DXF unit list, by list index.
constexpr std::array<int, 3> kDxfUnits = {2, 4, 5};

struct TileBlock {
  int first;
  int slots;
};
constexpr TileBlock kTileBlocks[] = {
    {kDataKindFirstGsiTile, kGsiTileSlots},
    {kDataKindFirstTileFolder, kTileFolderSlots},
    {kDataKindFirstOtherTile, kOtherTileSlots},
    {kDataKindFirstHistorical, kHistoricalSlots},
};

// Three-way comparison of doubles in which a NaN (an extent read from damaged data) is
// greater than every number and equal to another NaN, so that sorting stays well-defined.
int CompareAscending(double a, double b) {
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int TileSlotOfDataKind(int dataKind) {
  for (const TileBlock& block : kTileBlocks) {
    if (dataKind >= block.first && dataKind < block.first + block.slots) {
      return dataKind - block.first;
    }
  }
  return -1;
}

int ElevationCodeOfDataKind(int dataKind) {
  if (!IsElevationDataKind(dataKind)) return 0;
  return kElevationCodes[static_cast<std::size_t>(dataKind - kDataKindFirstElevation)];
}

int DataKindOfElevationCode(int code) {
  for (std::size_t i = 0; i < kElevationCodes.size(); ++i) {
    if (kElevationCodes[i] == code) return kDataKindFirstElevation + static_cast<int>(i);
  }
  return 0;
}

int KbnCodeOfDataKind(int dataKind) {
  if (dataKind < kDataKindKbnBasic || dataKind > kDataKindKbn25000) return 0;
  return kKbnCodes[static_cast<std::size_t>(dataKind - kDataKindKbnBasic)];
}

int DataKindOfKbnCode(int code) {
  for (std::size_t i = 0; i < kKbnCodes.size(); ++i) {
    if (kKbnCodes[i] == code) return kDataKindKbnBasic + static_cast<int>(i);
  }
  return 0;
}

int UnitIndexToCoordUnit(int index) {
  if (index < 0 || index >= static_cast<int>(kDxfUnits.size())) return -1;
  return kDxfUnits[static_cast<std::size_t>(index)];
}

int CoordUnitToUnitIndex(int unit) {
  for (std::size_t i = 0; i < kDxfUnits.size(); ++i) {
    if (kDxfUnits[i] == unit) return static_cast<int>(i);
  }
  return -1;
}

int CompareImageLayers(const ImageOrderKey& a, const ImageOrderKey& b) {
  if (a.level != b.level) return a.level < b.level ? -1 : 1;
  // Northern images first: the southern edge descending.
  if (int c = CompareAscending(b.extent.ymin, a.extent.ymin); c != 0) return c;
  return CompareAscending(a.extent.xmin, b.extent.xmin);
}
