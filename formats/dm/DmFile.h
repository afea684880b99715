// The public-survey digital mapping (DM) file as the program reads it: fixed-column text
// records describing one map sheet, a sheet header block ("M") with the origin, unit and
// correction blocks, group headers ("H") and map elements ("E") each followed by as many
// data records as it announces. Areas, lines, circles and arcs become polylines, points
// and control points positions, texts anchored texts, each kept in the list of its
// classification code's group.
//
// Coordinates come out in metres of a plane rectangular zone (x east, y north). Texts are
// UTF-8 here (JIS X 0208 pairs and Shift_JIS in the file).
//
// The reader makes two passes over the bytes: the first counts the elements of every list
// and sizes the lists, the second stores them; it never stores more records into a list
// than the first pass counted, circles and arcs included. Every field is read from within
// its record (a short record reads as padded with blanks), and an element whose data
// records run past the end of the bytes gives kResultBadFormat.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

// The classification-code groups, by index (DmGroupIndex).
inline constexpr int kDmGroupCount = 19;
inline constexpr std::array<int, kDmGroupCount> kDmGroupHundreds = {11, 21, 22, 23, 24, 30, 34, 35, 41, 42,
                                                                    51, 52, 61, 62, 63, 71, 72, 73, 81};
inline constexpr int kDmGroupContours = 15;       // 71
inline constexpr int kDmGroupControlPoints = 17;  // 73
inline constexpr int kDmGroupAnnotations = 18;    // 81

// The elevation of an element that has none, in millimetres (-1024 m).
inline constexpr std::int32_t kDmNoElevation = -1023999;

// An area, line, circle or arc.
struct DmLine {
  std::int32_t drawClass = 0;  // set by the layer
  std::int32_t code = 0;
  std::vector<FPOINT> points;
  FRECT extent{};  // set by the layer; zero for a line without points

  int PointCount() const { return static_cast<int>(points.size()); }
};

struct DmPoint {
  std::int32_t symbol = 0;  // point-mark code, set by the layer
  std::int32_t code = 0;
  double x = 0.0;
  double y = 0.0;
};

struct DmText {
  std::int32_t drawClass = 0;  // set by the layer
  std::int32_t code = 0;
  std::int32_t direction = 0;  // 0 horizontal, 1 vertical
  std::int32_t angle = 0;      // degrees
  std::int32_t size = 0;       // character size in tenths of a millimetre on the map
  double groundSize = 0.0;     // size on the ground, in the layer's units (set by the layer)
  std::string text;            // UTF-8
  double x = 0.0;
  double y = 0.0;
};

struct DmContour {
  std::int32_t drawClass = 0;
  std::int32_t code = 0;
  std::int32_t elevation = kDmNoElevation;  // millimetres
  std::vector<FPOINT> points;
  FRECT extent{};

  int PointCount() const { return static_cast<int>(points.size()); }
};

struct DmControlPoint {
  std::int32_t drawClass = 0;
  std::int32_t code = 0;
  std::int32_t elevation = kDmNoElevation;
  double x = 0.0;
  double y = 0.0;
};

// What one file holds. Every list keeps an empty record at index 0; records are 1 to
// size - 1, so that counts and record numbers agree with the rest of the base maps.
struct DmStore {
  std::array<std::vector<DmLine>, kDmGroupCount> lines;
  std::array<std::vector<DmPoint>, kDmGroupCount> points;
  std::array<std::vector<DmText>, kDmGroupCount> texts;
  std::vector<DmContour> contours;
  std::vector<DmControlPoint> controlPoints;
  // The map information level of the last sheet header (2500 when it gives none), 0 when
  // the file has no sheet header.
  std::int32_t level = 0;
  bool hasSheetHeader = false;
  // The datum the correction blocks name: 1 Tokyo, 3 JGD2011, 0 none.
  int datum = 0;

  static int Count(const auto& list) { return list.empty() ? 0 : static_cast<int>(list.size()) - 1; }
};

namespace formats::dm {

// The longest record read: a longer line goes on as the next record.
inline constexpr std::size_t kRecordBytes = 94;
// The last column a field reaches.
inline constexpr std::size_t kRecordColumns = 84;

// The group index of a classification code (its hundreds looked up in kDmGroupHundreds);
// -1 when the code has no group.
int DmGroupIndex(int code);

// A right-aligned decimal field of columns first..last (1-based) of record, read from its
// last column backwards: digits add their value times the next power of ten, a blank ends
// the number, a minus sign negates what was read and ends it, the first column ends it.
// Columns beyond the record read as blanks.
long long ReadNumberField(std::string_view record, int first, int last);

// The Shift_JIS bytes of a text field: taken as they are when the first byte is a
// Shift_JIS lead byte, otherwise converted pair by pair from JIS X 0208 (a pair outside
// the JIS range becomes two blanks; an odd last byte is dropped).
std::string JisFieldToShiftJis(std::string_view bytes);

// Trims and spaces a text as the recorded character spacing asks (Shift_JIS bytes in and
// out): k = integer part of spacing / size * 2 + 0.1; blank (ASCII and full-width) trimmed
// at both ends; empty for k < 0 or size 0; k capped at 30; with k >= 1 and a two-byte text
// every two-byte character but the last is followed by one blank (k = 1) or k / 2
// full-width blanks.
std::string FormatText(std::string_view sjis, int size, int spacing, bool twoByte);

// Reads a whole file's bytes into store (which must be empty). title is the file name
// without folder and extension; an empty one gives kResultCannotOpen. kResultSuccess;
// kResultBadFormat when an element's data records are cut off by the end of the bytes;
// kResultNoMemory.
ResultCode Read(std::span<const std::uint8_t> bytes, std::string_view title, DmStore& store);

}  // namespace formats::dm
