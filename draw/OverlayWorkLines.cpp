/*
 * Converts the overlays' setting records to work-file lines and reads such lines back into the
 * overlays. Every reader splits the text, checks the number of values before indexing any, copies
 * the drawer's settings, overwrites the fields the line carries and hands the whole copy to
 * SetSetting. A refused line therefore changes nothing, and fields a line lacks keep their values.
 * Writers and readers share only the position of each value, so the order in a Format function
 * must match the indexes in its reader.
 */
#include "draw/OverlayWorkLines.h"

#include <cstdio>
#include <vector>

#include "common/Numbers.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MeshDraw.h"

namespace {

constexpr int kGyoMinValues = 2;
// Compared with >, unlike the minimums around it: the seventh value, v[6], must be there before
// the colours and styles are read.
constexpr int kGyoAllValuesAbove = 6;
constexpr int kBlMinValues = 9;
constexpr int kMesh1MinValues = 13;
constexpr int kMeshOldMinValues = 2;
// Must not exceed kMaxWorkLineValues, since SplitValues stops at that count and the full form
// would then never be recognised.
constexpr int kMeshOldFullValues = 15;

// The pieces are views into text, so the caller's characters must outlive the result. Empty values
// between commas are kept, because dropping one would shift all later positions.
std::vector<std::string_view> SplitValues(std::string_view text) {
  std::vector<std::string_view> out;
  while (static_cast<int>(out.size()) < kMaxWorkLineValues) {
    const std::size_t comma = text.find(',');
    std::string_view value = text.substr(0, comma);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
    out.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Splitting an empty text gives one empty piece; clearing it makes the count zero instead of
  // one.
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

std::int32_t Int(std::string_view v) { return static_cast<std::int32_t>(ReadLeadingInteger(v)); }

int Bit(std::int32_t value, int bit) { return (value >> bit) & 1; }

}  // namespace

std::string FormatGyoDispLine(const GyoDispSetting& s) {
  char line[160];
  std::snprintf(line, sizeof line, "%s=%d,%d,%d,%d,%d,%d,%d\n", kGyoDispKey, s.show, s.names,
                s.colour1, s.colour2, s.colour3, s.style1, s.style2);
  return line;
}

bool ReadGyoDispLine(std::string_view values, GyoDraw& drawer) {
  const std::vector<std::string_view> v = SplitValues(values);
  if (static_cast<int>(v.size()) < kGyoMinValues) return false;
  GyoDispSetting s = drawer.Setting();
  s.show = Int(v[0]);
  s.names = Int(v[1]);
  // With three to six values the extra ones are ignored, so the colours and styles are taken
  // together or not at all.
  if (static_cast<int>(v.size()) > kGyoAllValuesAbove) {
    s.colour1 = Int(v[2]);
    s.colour2 = Int(v[3]);
    s.colour3 = Int(v[4]);
    s.style1 = Int(v[5]);
    s.style2 = Int(v[6]);
  }
  drawer.SetSetting(s);
  return true;
}

std::string FormatBlDispLine(const BlGridSetting& s) {
  char line[400];
  // The limits are written with six decimals, so 135.5 becomes 135.500000 and finer digits are
  // lost on saving.
  std::snprintf(line, sizeof line, "%s=%d,%d,%f,%f,%f,%f,%d,%d,%d\n", kBlDispKey, s.show, s.labels,
                s.west, s.south, s.east, s.north, s.interval, s.colour, s.style);
  return line;
}

bool ReadBlDispLine(std::string_view values, BlDraw& drawer) {
  const std::vector<std::string_view> v = SplitValues(values);
  if (static_cast<int>(v.size()) < kBlMinValues) return false;
  BlGridSetting s = drawer.Setting();
  s.show = Int(v[0]);
  s.labels = Int(v[1]);
  s.west = ReadDouble(v[2]);
  s.south = ReadDouble(v[3]);
  s.east = ReadDouble(v[4]);
  s.north = ReadDouble(v[5]);
  s.interval = Int(v[6]);
  s.colour = Int(v[7]);
  s.style = Int(v[8]);
  // The limits are kept as written, also beyond the Web Mercator display's latitudes: the
  // drawing stops at those by itself, and the next save writes the file's limits back.
  drawer.SetSetting(s);
  return true;
}

std::string FormatMeshDisp1Line(const MeshDispSetting& s) {
  // Each flag gets the bit that ReadMeshDisp1Line takes it from. With mesh1 and mesh3 at 1 and the
  // others at 0, grids is 1 | 4 = 5, and reading bits 0 to 3 of 5 gives 1, 0, 1, 0 again.
  const int grids = s.mesh1 | s.mesh2 << 1 | s.mesh3 << 2 | s.mesh50k << 3;
  const int labels = s.code1 | s.code2 << 1 | s.code3 << 2 | s.code50k << 3 | s.names << 4;
  const int clears = s.clear1 | s.clear2 << 1 | s.clear3 << 2 | s.clear50k << 3;
  char line[300];
  std::snprintf(line, sizeof line, "%s=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", kMeshDisp1Key,
                s.datum, grids, labels, clears, s.last2, s.colour1, s.colour2, s.colour3,
                s.colour50k, s.style1, s.style2, s.style3, s.style50k);
  return line;
}

bool ReadMeshDisp1Line(std::string_view values, MeshDraw& drawer) {
  const std::vector<std::string_view> v = SplitValues(values);
  if (static_cast<int>(v.size()) < kMesh1MinValues) return false;
  MeshDispSetting s = drawer.Setting();
  s.datum = Int(v[0]);
  const std::int32_t grids = Int(v[1]);
  const std::int32_t labels = Int(v[2]);
  const std::int32_t clears = Int(v[3]);
  s.mesh1 = Bit(grids, 0);
  s.mesh2 = Bit(grids, 1);
  s.mesh3 = Bit(grids, 2);
  s.mesh50k = Bit(grids, 3);
  s.code1 = Bit(labels, 0);
  s.code2 = Bit(labels, 1);
  s.code3 = Bit(labels, 2);
  s.code50k = Bit(labels, 3);
  s.names = Bit(labels, 4);
  s.clear1 = Bit(clears, 0);
  s.clear2 = Bit(clears, 1);
  s.clear3 = Bit(clears, 2);
  s.clear50k = Bit(clears, 3);
  s.last2 = Int(v[4]);
  s.colour1 = Int(v[5]);
  s.colour2 = Int(v[6]);
  s.colour3 = Int(v[7]);
  s.colour50k = Int(v[8]);
  s.style1 = Int(v[9]);
  s.style2 = Int(v[10]);
  s.style3 = Int(v[11]);
  s.style50k = Int(v[12]);
  // SetSetting returns false for a record equal to the held one; that result is not passed on,
  // because the line was still taken.
  drawer.SetSetting(s);
  return true;
}

bool ReadMeshDispLine(std::string_view values, MeshDraw& drawer) {
  const std::vector<std::string_view> v = SplitValues(values);
  const int n = static_cast<int>(v.size());
  if (n < kMeshOldMinValues) return false;
  // This form has no place for the datum, the first-order and 1:50,000 grids with their codes and
  // transparency, or the sheet names, so those stay as the drawer holds them.
  MeshDispSetting s = drawer.Setting();
  s.mesh2 = Int(v[0]);
  s.code2 = Int(v[1]);
  if (n >= kMeshOldFullValues) {
    s.mesh3 = Int(v[2]);
    s.code3 = Int(v[3]);
    s.clear2 = Int(v[4]);
    s.clear3 = Int(v[5]);
    s.last2 = Int(v[6]);
    s.colour1 = Int(v[7]);
    s.colour2 = Int(v[8]);
    s.colour3 = Int(v[9]);
    s.colour50k = Int(v[10]);
    s.style1 = Int(v[11]);
    s.style2 = Int(v[12]);
    s.style3 = Int(v[13]);
    s.style50k = Int(v[14]);
  }
  drawer.SetSetting(s);
  return true;
}
