/*
 * Checks the five characters of a sheet code, turns them into block, cell and quarter steps and
 * adds these up from the system's north-west corner.
 */
#include "common/GridSysTbl.h"

namespace {

constexpr std::size_t kCodeLength = 5;
constexpr char kLastBlockRow = 't';
constexpr char kLastBlockColumn = 'h';

// Sizes in metres.
constexpr int kBlockHeight = 30000;
constexpr int kBlockWidth = 40000;
constexpr int kCellHeight = 3000;
constexpr int kCellWidth = 4000;
constexpr int kSheetHeight = 1500;
constexpr int kSheetWidth = 2000;
// The north-west corner of the whole system relative to the zone's origin.
constexpr int kWestEdge = -160000;
constexpr int kNorthEdge = 300000;

bool InRange(char c, char first, char last) { return c >= first && c <= last; }

}  // namespace

std::optional<GridSysCorner> GridSysTbl::Find(std::string_view code) {
  // The length comes first, since the tests below index all five characters.
  if (code.size() != kCodeLength) return std::nullopt;
  if (!InRange(code[0], 'a', kLastBlockRow) || !InRange(code[1], 'a', kLastBlockColumn) ||
      !InRange(code[2], '0', '9') || !InRange(code[3], '0', '9') ||
      !InRange(code[4], '1', '4')) {
    return std::nullopt;
  }
  const int blockRow = code[0] - 'a';
  const int blockColumn = code[1] - 'a';
  const int cellRow = code[2] - '0';
  const int cellColumn = code[3] - '0';
  const int quarter = code[4] - '0';
  const bool east = quarter == 2 || quarter == 4;
  const bool south = quarter == 3 || quarter == 4;

  GridSysCorner corner;
  corner.x = kWestEdge + kBlockWidth * blockColumn + kCellWidth * cellColumn +
             (east ? kSheetWidth : 0);
  // Rows count southwards while y grows north, so each step is subtracted, and one more sheet
  // height leads from the sheet's north edge to its south edge. For th994, y is 300000 - 570000 -
  // 27000 - 1500 - 1500 = -300000.
  corner.y = kNorthEdge - kBlockHeight * blockRow - kCellHeight * cellRow - kSheetHeight -
             (south ? kSheetHeight : 0);
  return corner;
}
