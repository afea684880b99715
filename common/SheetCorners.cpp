/*
 * Turns a sheet file's name into the sheet's place on the ground. Both public sheet functions run
 * one routine and differ only in the shortest title they accept and in whether a quarter is cut
 * out. The title's code is looked up for the south-west corner, fixed sizes make the plane
 * rectangle, and the inverse projection turns its corners into degrees. The zone number doubles as
 * the success value, so 0 means that a step failed.
 */
#include "common/SheetCorners.h"

#include <optional>
#include <string>

#include "common/GeoConstants.h"
#include "common/GridSysTbl.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/ProjGK.h"

namespace {

constexpr std::size_t kSheet2500TitleLength = 7;
constexpr std::size_t kSheet1000TitleLength = 8;
constexpr std::size_t kZoneDigits = 2;
constexpr std::size_t kCodeLength = 5;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The zone and the south-west corner of the 1:2500 sheet a title names, or none. The
// zone is not checked here.
struct SheetOrigin {
  int zone = 0;
  GridSysCorner corner;
};

std::optional<SheetOrigin> FindSheet(const std::string& title) {
  // The caller's length check has to come first: substr throws when the title is shorter than the
  // zone digits.
  std::string code = title.substr(kZoneDigits, kCodeLength);
  for (char& c : code) c = AsciiLower(c);
  const std::optional<GridSysCorner> corner = GridSysTbl::Find(code);
  if (!corner) return std::nullopt;
  return SheetOrigin{ParseFixedInt(title, static_cast<int>(kZoneDigits)), *corner};
}

// Converts the plane rectangle to corners in degrees; false (after the projection's
// message) when the zone is not 1 to 19.
bool RectToCorners(int zone, const FRECT& r, std::array<FPOINT, 4>& corners) {
  const std::optional<ProjGK> proj = ProjGK::ForPlaneZone(zone, "GRS80");
  if (!proj) return false;
  const FPOINT plane[4] = {{r.xmin, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymax}, {r.xmax, r.ymin}};
  for (int i = 0; i < 4; ++i) {
    FPOINT lonLat;
    proj->Inverse(lonLat, plane[i]);
    corners[i] = FPOINT{lonLat.x * kRadToDeg, lonLat.y * kRadToDeg};
  }
  return true;
}

int SheetCorners(std::string_view path, std::size_t minTitle, bool quarter,
                 std::array<FPOINT, 4>& corners, FRECT* rect) {
  const std::string title = GetFileTitlePart(path);
  if (title.size() < minTitle) return 0;
  const std::optional<SheetOrigin> sheet = FindSheet(title);
  if (!sheet) return 0;

  FRECT r;
  r.xmin = sheet->corner.x;
  r.ymin = sheet->corner.y;
  if (quarter) {
    // The index is in range because the 1:1000 entry point demands 8 characters. A "2" shifts both
    // ways, giving 1000 to 2000 m east and 750 to 1500 m north of the sheet's corner.
    const char q = title[kSheet1000TitleLength - 1];
    if (q == '2' || q == '4') r.xmin += kSheet1000Width;
    if (q == '1' || q == '2') r.ymin += kSheet1000Height;
    r.xmax = r.xmin + kSheet1000Width;
    r.ymax = r.ymin + kSheet1000Height;
  } else {
    r.xmax = r.xmin + kSheet2500Width;
    r.ymax = r.ymin + kSheet2500Height;
  }

  // Filled apart from the caller's array, so a zone the projection refuses leaves corners and rect
  // as they were.
  std::array<FPOINT, 4> out;
  if (!RectToCorners(sheet->zone, r, out)) return 0;
  corners = out;
  if (rect) *rect = r;
  return sheet->zone;
}

}  // namespace

int ParseZoneNumber(std::string_view text) {
  if (text.size() < kZoneDigits) return 0;
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return 0;
  const int zone = (text[0] - '0') * 10 + (text[1] - '0');
  return zone >= 1 && zone <= kPlaneZoneCount ? zone : 0;
}

int GetSheetCorners2500(std::string_view path, std::array<FPOINT, 4>& corners, FRECT* rect) {
  return SheetCorners(path, kSheet2500TitleLength, false, corners, rect);
}

int GetSheetCorners1000(std::string_view path, std::array<FPOINT, 4>& corners, FRECT* rect) {
  return SheetCorners(path, kSheet1000TitleLength, true, corners, rect);
}
