/*
 * Reads one category's comma-separated text files into tables of arcs, points, polygons and
 * attributes, then binds, converts and searches those tables. Load finds the folder and hands
 * LoadCategory a function that supplies file bytes; LoadCategory runs the readers in a fixed order
 * per category. Arcs must be read and sorted before polygons, because a polygon stores positions
 * in the sorted arc table, not file ids. Attributes come after the shapes, and their column names
 * and links are made last, once the tables are in final order. The conversions later rewrite the
 * coordinates in place and rebuild the extents that snapping uses to pass over arcs.
 */
#include "basemaps/kkd/Kkd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>

#include "common/CoordinateCodes.h"
#include "common/CsvFields.h"
#include "common/GeoConstants.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/TFile.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"

namespace {

// The geometry kind Load sets for the road category; the other categories leave the base class's
// value.
constexpr int kKindLine = 2;

// Header field counts: the extent form and the smallest corner form.
constexpr int kExtentHeaderFields = 11;
// Eight leading fields, then four y,x pairs in f[8] to f[15].
constexpr int kCornerHeaderFields = 16;
// Letter with class code, arc type, id, and the number of point lines that follow.
constexpr int kArcRecordFields = 4;
// Letter with class code, id and the number of arc lines; the last two fields are not used here.
constexpr int kPolygonRecordFields = 5;
// Northing first, then easting, the reverse of FPOINT's x, y order.
constexpr int kPointLineFields = 2;
// Class code, id and text count come before the texts, so text i is field 3 + i.
constexpr int kMinAttributeFields = 3;
// Class code of blocks, whose block numbers are kept in half-width kana.
constexpr std::int32_t kBlockClass = 1108;
// Texts of a block record before its block numbers.
constexpr std::size_t kBlockLeadTexts = 3;
// Smallest record that a line can hold ("L1,2,3,4\n" is more): a header's count reserves
// no more rows than the bytes could carry.
constexpr std::size_t kMinLineBytes = 2;

// The list-file names of the seven subfolder rows, in scan order, with their categories.
struct FolderRow {
  // Compared, case ignored, with the file name of a list line after its folder and extension are
  // cut off.
  const char* name;
  int category;
};
// ScanListBytes appends categories in the order of these rows. Control points have no row, so a
// scan does not yield that category.
constexpr FolderRow kFolderRows[] = {
    {"road", kKkdRoads},   {"tatemono", kKkdPublicBuildings}, {"si_tyo", kKkdMunicipalities},
    {"tyome", kKkdTowns},  {"gaiku", kKkdBlocks},             {"others", kKkdOthers},
    {"mizu", kKkdWater},
};

struct CategoryRow {
  const char* suffix;
  // Load appends this to the set's folder; an empty name makes the files be looked for in the
  // set's folder itself.
  const char* folder;
};
// Indexed directly by the KkdCategory value, so the rows must stay in the order of that enum.
constexpr CategoryRow kCategories[kKkdCategoryCount] = {
    {"（市区町村）", "gyousei"}, {"（町丁目）", "gyousei"}, {"（街区）", "gaiku"},
    {"（道路）", "road"},         {"（その他）", "others"},  {"（内水面）", "mizu"},
    {"（基準点）", ""},           {"（公共建物）", "tatemono"},
};

// Folds only the ASCII letters A to Z; other bytes must be identical, so Japanese names are
// compared byte for byte.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647, so an oversized number cannot turn
// into a small or negative id or count.
int ToInt(std::string_view text) {
  const long long v = ReadLeadingInteger(text);
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The integer after the record's first byte (its letter).
int ClassCodeOf(const std::string& field) { return field.empty() ? 0 : ToInt(std::string_view(field).substr(1)); }

std::string ToUtf8(std::string_view cp932) {
  std::string out;
  AnsiToUtf8(cp932, out);
  return out;
}

// First byte of a two-byte CP932 character. The gap 0xA1 to 0xDF holds the single-byte half-width
// kana, which must not count as lead bytes.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The sort is stable, so rows with the same id keep their file order and FindById returns the one
// that came first in the file.
template <typename T>
void SortById(std::vector<T>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return a.id < b.id; });
}

// Index of the first row of id in rows sorted by id, -1 none.
template <typename T>
std::int32_t FindById(const std::vector<T>& rows, std::int32_t id) {
  // Valid only on a table already passed through SortById; lower_bound stops at the first row
  // whose id is not less than the wanted one.
  const auto at = std::lower_bound(rows.begin(), rows.end(), id, [](const T& r, std::int32_t v) { return r.id < v; });
  return at != rows.end() && at->id == id ? static_cast<std::int32_t>(at - rows.begin()) : -1;
}

// Binds each row to the attribute of the same id. Both tables are sorted, so with equal counts the
// same position is tried first, which also pairs repeated ids one to one; otherwise the id is
// searched. With rows 10, 20, 30 and attributes 10, 30 the results are 0, -1 and 1.
template <typename T>
void Link(std::vector<T>& rows, const std::vector<KkdAttribute>& attributes) {
  const bool sameCount = rows.size() == attributes.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (sameCount && rows[i].id == attributes[i].id) {
      rows[i].attribute = static_cast<std::int32_t>(i);
    } else {
      rows[i].attribute = FindById(attributes, rows[i].id);
    }
  }
}

void Widen(FRECT& r, const FRECT& by) {
  r.xmin = std::min(r.xmin, by.xmin);
  r.ymin = std::min(r.ymin, by.ymin);
  r.xmax = std::max(r.xmax, by.xmax);
  r.ymax = std::max(r.ymax, by.ymax);
}

// A stated count of 1,000,000 in a 200-byte file reserves min(1000000, 200 / 2 + 1) = 101 rows.
// Counts of zero or less return early, because a negative one cast to size_t would become huge.
std::size_t ReserveFor(int count, std::string_view bytes) {
  if (count <= 0) return 0;
  return std::min(static_cast<std::size_t>(count), bytes.size() / kMinLineBytes + 1);
}

}  // namespace

// The lines of a file's bytes without their line ends; a line longer than the line limit
// keeps its first bytes only.
class KkdLines {
 public:
  explicit KkdLines(std::string_view bytes) : bytes_(bytes) {}

  // Gives blank lines too, as empty views. The view points into the bytes passed to the
  // constructor, so those must outlive it.
  bool Next(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    std::size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) end = bytes_.size();
    line = bytes_.substr(pos_, end - pos_);
    // Moves past the whole line before it is shortened, so the rest of an overlong line is not
    // taken for another line. After a last line without a line feed pos_ is one past the size,
    // which the >= test above allows for.
    pos_ = end + 1;
    if (line.size() > Kkd::kLineLimit) line = line.substr(0, Kkd::kLineLimit);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return true;
  }
  // The next line that is not blank; blank lines carry nothing in any of the files.
  bool NextRecord(std::string_view& line) {
    while (Next(line)) {
      if (!line.empty()) return true;
    }
    return false;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Only the record count goes back to the reader; the zone, extent, corners and origin go straight
// into the layer.
struct Kkd::Header {
  int count = 0;
};

Kkd::Kkd() = default;
Kkd::~Kkd() = default;

// An out-of-range category gives "" and not a null pointer, so the result can be appended to a
// string unchecked.
const char* Kkd::CategorySuffix(int category) {
  return category >= 0 && category < kKkdCategoryCount ? kCategories[category].suffix : "";
}

const char* Kkd::CategoryFolder(int category) {
  return category >= 0 && category < kKkdCategoryCount ? kCategories[category].folder : "";
}

int Kkd::LongestArc() const {
  int longest = 0;
  for (const KkdArc& a : arcs_) longest = std::max(longest, a.PointCount());
  return longest;
}

// Reads the first line and sets the zone, extent and origin_ for the records that follow. Every
// reader calls it first, and each call replaces origin_, so the coordinates of a file are offset
// from the corner in that file's own header.
bool Kkd::ReadHeader(KkdLines& lines, Header& header) {
  std::string_view line;
  // Uses Next, not NextRecord: the header must be the very first line, and a blank line there
  // refuses the file.
  if (!lines.Next(line) || line.substr(0, 2) != "FH") return false;
  std::vector<std::string> f;
  const int n = SplitCsvLine(line, kMaxFields, f);
  // Accepts exactly 11 fields or at least 16; 12 to 15 fit neither form and would leave some
  // corner without its values.
  if (n < kExtentHeaderFields || (n > kExtentHeaderFields && n < kCornerHeaderFields)) return false;
  header.count = ToInt(f[4]);
  const int zone = ToInt(f[6]);
  // A number outside the 19 zones of the Japanese plane rectangular system leaves the layer's zone
  // as it was.
  if (zone >= 1 && zone <= 19) SetPlaneZone(zone);
  FRECT extent;
  if (n == kExtentHeaderFields) {
    extent.ymin = ReadDouble(f[7]);
    extent.xmin = ReadDouble(f[8]);
    extent.ymax = ReadDouble(f[9]);
    extent.xmax = ReadDouble(f[10]);
  } else {
    std::array<FPOINT, 4> c;
    // Each pair is y then x: corner 0 takes y from f[8] and x from f[9], corner 3 takes y from
    // f[14] and x from f[15].
    for (std::size_t i = 0; i < 4; ++i) c[i] = FPOINT{ReadDouble(f[9 + 2 * i]), ReadDouble(f[8 + 2 * i])};
    // The middle two change places, giving the order Corners() promises. HasCorners compares
    // entries 0 and 2, which are the file's first and second corners.
    corners_ = {c[0], c[2], c[1], c[3]};
    extent = BoundsOf(corners_.data(), 4);
  }
  SetExtent(extent);
  // Record coordinates are relative to the lower left of the extent: with xmin = -12000 a stored
  // easting of 35.5 becomes -11964.5.
  origin_ = FPOINT{extent.xmin, extent.ymin};
  return true;
}

// Each arc is a head line followed by as many point lines as its fourth field states. A header
// count of zero or less is a success with no arcs; above zero the count only guides the
// reservation, and reading runs to the end of the bytes.
bool Kkd::ReadArcs(std::string_view bytes) {
  KkdLines lines(bytes);
  Header header;
  if (!ReadHeader(lines, header)) return false;
  if (header.count <= 0) return true;
  arcs_.reserve(arcs_.size() + ReserveFor(header.count, bytes));
  std::vector<std::string> f;
  std::string_view line;
  while (lines.NextRecord(line)) {
    if (line[0] != 'L') return false;
    if (SplitCsvLine(line, kMaxFields, f) != kArcRecordFields) continue;
    KkdArc arc;
    arc.classCode = ClassCodeOf(f[0]);
    arc.arcType = ToInt(f[1]);
    arc.id = ToInt(f[2]);
    const int n = ToInt(f[3]);
    // Counts lines, not accepted points: a blank or malformed line uses up one of the n, so the
    // loop ends where the next record head is expected.
    for (int i = 0; i < n && lines.Next(line); ++i) {
      if (SplitCsvLine(line, kMaxFields, f) != kPointLineFields) continue;
      arc.points.push_back(FPOINT{ReadDouble(f[1]) + origin_.x, ReadDouble(f[0]) + origin_.y});
    }
    // A single point has no segment to draw or snap to. A polygon that names a dropped arc later
    // fails to find it and goes on without it.
    if (arc.points.size() < 2) continue;
    arc.extent = BoundsOf(arc.points);
    arcs_.push_back(std::move(arc));
  }
  // Must follow the last insertion: ReadPolygons searches this table by id and stores positions in
  // it.
  SortById(arcs_);
  return true;
}

// Loads only the arcs that the polygon file refers to. A first pass over the polygon records
// collects the arc ids, a second pass over the arc file keeps the arcs whose id is among them. The
// polygons themselves are not stored; ReadPolygons has to go over the same bytes afterwards.
bool Kkd::ReadUsedArcs(std::string_view polygonBytes, std::string_view arcBytes) {
  std::vector<std::int32_t> used;
  {
    KkdLines lines(polygonBytes);
    Header header;
    if (!ReadHeader(lines, header)) return false;
    std::vector<std::string> f;
    std::string_view line;
    while (lines.NextRecord(line)) {
      if (line[0] != 'A') return false;
      if (SplitCsvLine(line, kMaxFields, f) != kPolygonRecordFields) continue;
      const int n = ToInt(f[2]);
      // The same limits as in ReadPolygons, so that both passes take and skip the same records.
      if (n < 1 || n > kMaxPolygonArcs) continue;
      for (int i = 0; i < n && lines.Next(line); ++i) {
        // The sign only tells the direction in which the polygon runs along the arc, so the id is
        // collected without it. Zero names no arc, and larger values would not survive the cast.
        const long long id = std::llabs(ReadLeadingInteger(line));
        if (id != 0 && id <= INT32_MAX) used.push_back(static_cast<std::int32_t>(id));
      }
    }
  }
  // binary_search needs sorted ids; neighbouring polygons often share an arc, so repeats are
  // removed as well, which keeps the reservation below close to the real need.
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());

  KkdLines lines(arcBytes);
  Header header;
  // This second header replaces the origin set by the polygon file's header, and so must be read
  // before any point is computed.
  if (!ReadHeader(lines, header)) return false;
  if (header.count <= 0) return true;
  arcs_.reserve(arcs_.size() + used.size());
  std::vector<std::string> f;
  std::string_view line;
  while (lines.NextRecord(line)) {
    if (line[0] != 'L') return false;
    if (SplitCsvLine(line, kMaxFields, f) != kArcRecordFields) continue;
    const int id = ToInt(f[2]);
    const int n = ToInt(f[3]);
    const bool keep = n >= 2 && std::binary_search(used.begin(), used.end(), id);
    KkdArc arc;
    arc.classCode = ClassCodeOf(f[0]);
    arc.arcType = ToInt(f[1]);
    arc.id = id;
    // The point lines of an unwanted arc are still consumed, since the next one would otherwise be
    // taken for a record head and fail the letter test. Testing keep first spares splitting them.
    for (int i = 0; i < n && lines.Next(line); ++i) {
      if (!keep || SplitCsvLine(line, kMaxFields, f) != kPointLineFields) continue;
      arc.points.push_back(FPOINT{ReadDouble(f[1]) + origin_.x, ReadDouble(f[0]) + origin_.y});
    }
    if (!keep) continue;
    arc.extent = BoundsOf(arc.points);
    arcs_.push_back(std::move(arc));
  }
  SortById(arcs_);
  return true;
}

// Turns the file's signed arc ids into signed 1-based positions in arcs_. The arcs must therefore
// be loaded and sorted beforehand, and arcs_ must not be reordered afterwards. A wrong record
// letter stops the reading and gives false, but the polygons read so far still get their extents
// and order.
bool Kkd::ReadPolygons(std::string_view bytes) {
  KkdLines lines(bytes);
  Header header;
  if (!ReadHeader(lines, header)) return false;
  if (header.count <= 0) return true;
  polygons_.reserve(polygons_.size() + ReserveFor(header.count, bytes));
  std::vector<std::string> f;
  std::string_view line;
  bool ok = true;
  while (lines.NextRecord(line)) {
    if (line[0] != 'A') {
      ok = false;
      break;
    }
    if (SplitCsvLine(line, kMaxFields, f) != kPolygonRecordFields) continue;
    const int n = ToInt(f[2]);
    if (n < 1 || n > kMaxPolygonArcs) continue;
    KkdPolygon polygon;
    polygon.classCode = ClassCodeOf(f[0]);
    polygon.id = ToInt(f[1]);
    for (int i = 0; i < n && lines.Next(line); ++i) {
      const long long id = ReadLeadingInteger(line);
      // Tested before the cast, which would otherwise turn an oversized id into that of some other
      // arc.
      if (id == 0 || std::llabs(id) > INT32_MAX) continue;
      const std::int32_t at = FindById(arcs_, static_cast<std::int32_t>(std::llabs(id)));
      // An arc that is not in the table is left out, but the polygon is kept, even when none of
      // its arcs is found.
      if (at < 0) continue;
      // Positions start at 1 because 0 could not carry a direction. For a line "-57" with arc 57
      // at index 4 the stored value is -5; for "57" it is 5.
      polygon.arcs.push_back(id < 0 ? -(at + 1) : at + 1);
    }
    polygons_.push_back(std::move(polygon));
  }
  UpdatePolygonExtents();
  SortById(polygons_);
  return ok;
}

// Fields are letter with class code, id, northing, easting and an optional height, which is 0 when
// absent. As with polygons, a wrong letter gives false but the points already read are sorted.
bool Kkd::ReadPoints(std::string_view bytes) {
  KkdLines lines(bytes);
  Header header;
  if (!ReadHeader(lines, header)) return false;
  if (header.count <= 0) return true;
  points_.reserve(points_.size() + ReserveFor(header.count, bytes));
  std::vector<std::string> f;
  std::string_view line;
  bool ok = true;
  while (lines.NextRecord(line)) {
    if (line[0] != 'P') {
      ok = false;
      break;
    }
    const int n = SplitCsvLine(line, kMaxFields, f);
    if (n != 4 && n != 5) continue;
    KkdPoint p;
    p.classCode = ClassCodeOf(f[0]);
    p.id = ToInt(f[1]);
    p.x = ReadDouble(f[3]) + origin_.x;
    p.y = ReadDouble(f[2]) + origin_.y;
    p.z = n == 5 ? ReadDouble(f[4]) : 0.0;
    points_.push_back(p);
  }
  SortById(points_);
  return ok;
}

// Unlike the shape readers it checks no record letter and goes on when the header's count is zero;
// lines with fewer than three fields are passed over.
bool Kkd::ReadAttributes(std::string_view bytes, std::vector<KkdAttribute>& into) {
  KkdLines lines(bytes);
  Header header;
  if (!ReadHeader(lines, header)) return false;
  into.reserve(into.size() + ReserveFor(header.count, bytes));
  std::vector<std::string> f;
  std::string_view line;
  while (lines.NextRecord(line)) {
    const int n = SplitCsvLine(line, kMaxFields, f);
    if (n < kMinAttributeFields) continue;
    KkdAttribute a;
    a.classCode = ClassCodeOf(f[0]);
    a.id = ToInt(f[1]);
    // The stated count is held to the fields really present: a line of 6 fields that states 5
    // texts keeps 3, and a negative count keeps none.
    const int kept = std::clamp(ToInt(f[2]), 0, n - kMinAttributeFields);
    for (int i = 0; i < kept; ++i) {
      const std::string& raw = f[static_cast<std::size_t>(kMinAttributeFields + i)];
      std::string text = ToUtf8(raw);
      // Only block numbers, the texts from the fourth on, are turned into half-width kana, and
      // only when they start with a two-byte character. The test looks at the raw CP932 bytes
      // because the lead byte ranges do not apply to the UTF-8 text.
      if (a.classCode == kBlockClass && static_cast<std::size_t>(i) >= kBlockLeadTexts && !raw.empty() &&
          IsLeadByte(static_cast<unsigned char>(raw[0]))) {
        text = ToHalfWidthKana(text);
      }
      a.texts.push_back(std::move(text));
    }
    into.push_back(std::move(a));
  }
  SortById(into);
  return true;
}

// The links are positions, so both tables must already be sorted, and reading more rows into
// either one afterwards calls for linking again.
void Kkd::LinkLineAttributes() { Link(arcs_, lineAttributes_); }
void Kkd::LinkPointAttributes() { Link(points_, pointAttributes_); }
void Kkd::LinkPolygonAttributes() { Link(polygons_, polygonAttributes_); }

// Builds each extent from the extents of the polygon's arcs, not from points, so it must run after
// the arc extents are up to date.
void Kkd::UpdatePolygonExtents() {
  for (KkdPolygon& p : polygons_) {
    // A polygon none of whose arcs was found keeps an empty extent at the origin; the
    // drawer and the label pass pass over it.
    p.extent = FRECT{};
    // The first arc's extent is copied, not merged: widening the zeroed rectangle would pull every
    // extent out to the origin.
    bool first = true;
    for (std::int32_t ref : p.arcs) {
      // A reference of 0 would become -1 here and, as an unsigned value, fail the range test
      // below.
      const std::size_t i = static_cast<std::size_t>(std::abs(ref) - 1);
      if (i >= arcs_.size()) continue;
      if (first) {
        p.extent = arcs_[i].extent;
        first = false;
      } else {
        Widen(p.extent, arcs_[i].extent);
      }
    }
  }
}

// An upper bound for the ring: a point shared by two joined arcs is counted twice here but written
// once. The sum is made in 64 bits and capped at the largest int.
int Kkd::CountPolygonPoints(const KkdPolygon& polygon) const {
  long long n = 0;
  for (std::int32_t ref : polygon.arcs) {
    const std::size_t i = static_cast<std::size_t>(std::abs(ref) - 1);
    if (i < arcs_.size()) n += arcs_[i].PointCount();
  }
  return static_cast<int>(std::min<long long>(n, INT32_MAX));
}

// Joins the arcs from firstArc to the polygon's last arc into one ring. Each arc gives all its
// points but the last in its direction of travel, because the next arc starts there; the final end
// point is added once at the end. Forward arcs A B C and C D A give A, B, C, D and then A: 5
// points, where CountPolygonPoints gives 6.
int Kkd::AppendRingPoints(const KkdPolygon& polygon, std::size_t firstArc, const VcCoord& coord, POINT* out,
                          int first) const {
  int end = first;
  bool any = false;
  auto append = [&](const FPOINT& p) {
    POINT d;
    // A point that cannot be converted is left out, and the ring goes on with the next one.
    if (coord.WorldToDevice(p, d) == 0) return;
    // Drops a point that falls on the same pixel as the one before it. The end > first test keeps
    // the comparison inside this ring, so it never looks at the ring already stored before first.
    if (end > first && out[end - 1].x == d.x && out[end - 1].y == d.y) return;
    out[end++] = d;
  };
  const FPOINT* last = nullptr;
  for (std::size_t k = firstArc; k < polygon.arcs.size(); ++k) {
    const std::int32_t ref = polygon.arcs[k];
    const std::size_t i = static_cast<std::size_t>(std::abs(ref) - 1);
    if (i >= arcs_.size() || arcs_[i].points.empty()) continue;
    const std::vector<FPOINT>& pts = arcs_[i].points;
    if (ref > 0) {
      for (std::size_t j = 0; j + 1 < pts.size(); ++j) append(pts[j]);
      last = &pts.back();
    } else {
      // A negative reference runs from the last point down to index 1; index 0 is this arc's end
      // point and goes into last. An arc of one point adds nothing in the loop.
      for (std::size_t j = pts.size() - 1; j >= 1; --j) append(pts[j]);
      last = &pts.front();
    }
    any = true;
  }
  if (any && last != nullptr) append(*last);
  // A closed triangle takes 4 points, its start repeated at the end. When a smaller ring is
  // refused, its points stay in out beyond the returned end, where the next ring overwrites them.
  return end - first < 4 ? first : end;
}

// An unknown kind gives -1, the same as a name that is not found. When a name occurs twice the
// first column is returned.
int Kkd::FindColumn(int kind, std::string_view name) const {
  const std::vector<std::string>* columns = kind == kKkdPointKind     ? &pointColumns_
                                            : kind == kKkdLineKind    ? &lineColumns_
                                            : kind == kKkdPolygonKind ? &polygonColumns_
                                                                      : nullptr;
  if (columns == nullptr) return -1;
  for (std::size_t i = 0; i < columns->size(); ++i) {
    if (EqualsNoCase((*columns)[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into the layer's own attribute table, so it holds only until that table is
// changed or the layer is destroyed.
const std::string* Kkd::GetAttributeText(int kind, std::string_view name, std::int32_t record) const {
  const std::vector<KkdAttribute>* rows = kind == kKkdPointKind     ? &pointAttributes_
                                          : kind == kKkdLineKind    ? &lineAttributes_
                                          : kind == kKkdPolygonKind ? &polygonAttributes_
                                                                    : nullptr;
  if (rows == nullptr || record < 0 || static_cast<std::size_t>(record) >= rows->size()) return nullptr;
  const int column = FindColumn(kind, name);
  const KkdAttribute& a = (*rows)[static_cast<std::size_t>(record)];
  // A record may carry fewer texts than there are columns, since the columns can follow the record
  // with the most texts.
  if (column < 0 || static_cast<std::size_t>(column) >= a.texts.size()) return nullptr;
  return &a.texts[static_cast<std::size_t>(column)];
}

// Returns the 1-based index of the arc with the nearest segment, or -1. The value SetHitRect
// returns is the limit that a squared distance must stay under; without a hit, snapped and
// distanceSq are not written. On equal distances the earlier arc wins.
int Kkd::SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) {
  const double start = SetHitRect(point, kHitPixelsSegment);
  double best = start;
  int found = -1;
  for (std::size_t i = 0; i < arcs_.size(); ++i) {
    const KkdArc& a = arcs_[i];
    if (IsRectOutside(a.extent)) continue;
    for (std::size_t j = 0; j + 1 < a.points.size(); ++j) {
      FPOINT nearest;
      const double d = SegmentDistanceSq(point, a.points[j], a.points[j + 1], &nearest);
      // A negative result is not taken as a distance; it would otherwise beat every real one.
      if (d >= 0 && d < best) {
        best = d;
        snapped = nearest;
        found = static_cast<int>(i) + 1;
      }
    }
  }
  if (found >= 0) distanceSq = best;
  return found;
}

// Works like SnapToSegment but on the arcs' points. skipObject is a 1-based arc index while
// skipVertex counts from 0, and only that one vertex is left out, so the other points of the same
// arc can still be hit.
int Kkd::SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject, int skipVertex) {
  double best = SetHitRect(point, kHitPixelsVertex);
  int found = -1;
  for (std::size_t i = 0; i < arcs_.size(); ++i) {
    const KkdArc& a = arcs_[i];
    if (IsRectOutside(a.extent)) continue;
    for (std::size_t j = 0; j < a.points.size(); ++j) {
      if (static_cast<int>(i) + 1 == skipObject && static_cast<int>(j) == skipVertex) continue;
      if (ClipCode(a.points[j]) != 0) continue;
      const double d = SquaredDistance(point, a.points[j]);
      if (d < best) {
        best = d;
        snapped = a.points[j];
        found = static_cast<int>(i) + 1;
      }
    }
  }
  if (found >= 0) distanceSq = best;
  return found;
}

// Applies convert to every arc point, point and sheet corner, and rebuilds the extents from the
// results. The polygon extents come last because they are merged from the converted arc extents.
template <typename Convert>
void Kkd::ConvertAll(Convert convert) {
  for (KkdArc& a : arcs_) {
    for (FPOINT& p : a.points) p = convert(p);
    a.extent = BoundsOf(a.points);
  }
  for (KkdPoint& p : points_) {
    const FPOINT c = convert(FPOINT{p.x, p.y});
    p.x = c.x;
    p.y = c.y;
  }
  // Without corners the array must stay all zero, as Corners() states.
  if (HasCorners()) {
    for (FPOINT& c : corners_) c = convert(c);
  }
  const FRECT& e = Extent();
  // All four corners of the extent are converted, since a rectangle does not generally stay one
  // under a projection and two opposite corners could miss part of the area.
  const FPOINT box[4] = {convert(FPOINT{e.xmin, e.ymin}), convert(FPOINT{e.xmax, e.ymin}),
                         convert(FPOINT{e.xmax, e.ymax}), convert(FPOINT{e.xmin, e.ymax})};
  SetExtent(BoundsOf(box, 4));
  UpdatePolygonExtents();
}

// Works only on a layer still in plane metres that has a zone and a projection for it; otherwise
// it returns false before any coordinate is touched. Changing the coordinate kind at the end keeps
// a second call from converting twice.
bool Kkd::PlaneToGeographic() {
  if (CoordinateKind() != kCoordPlane || !EnsurePlaneZone()) return false;
  const std::optional<ProjGK> projection = PlaneProjection();
  if (!projection) return false;
  ConvertAll([&projection](const FPOINT& p) {
    FPOINT lonLat;
    projection->Inverse(lonLat, p);
    // Inverse gives radians, while the layer is kept in degrees.
    return FPOINT{lonLat.x * kRadToDeg, lonLat.y * kRadToDeg};
  });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  return true;
}

// Starts from degrees only, so a layer in plane metres has to go through PlaneToGeographic first.
bool Kkd::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic) return false;
  // Must come before the conversion, while the extent is still in degrees. Its outcome does not
  // stop the conversion.
  CheckMercatorRange(PathName(), Extent());
  ConvertAll([](const FPOINT& p) {
    FPOINT m;
    LonLatToMercator(p, m);
    return m;
  });
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  return true;
}

// Names the columns in the order of the texts of a record. It runs after the attributes are read,
// because blocks, roads and public buildings get as many names as their longest record needs.
void Kkd::SetCategoryColumns(int category) {
  auto maxTexts = [](const std::vector<KkdAttribute>& rows) {
    std::size_t m = 0;
    for (const KkdAttribute& a : rows) m = std::max(m, a.texts.size());
    return m;
  };
  char name[64];
  switch (category) {
    case kKkdMunicipalities:
      polygonColumns_ = {"市区町村コード", "市区町村名"};
      break;
    case kKkdTowns:
      polygonColumns_ = {"市区町村コード", "町丁目コード", "町丁目名"};
      break;
    case kKkdBlocks: {
      polygonColumns_ = {"市区町村コード", "町丁目コード", "町丁目名", "街区符号"};
      const std::size_t m = maxTexts(polygonAttributes_);
      // Numbering starts at 2 because the fourth name is the first block number: with 6 texts in
      // the longest record, names numbered 2 and 3 are added.
      for (int k = 2; polygonColumns_.size() < m; ++k) {
        std::snprintf(name, sizeof name, "街区符号%d", k);
        polygonColumns_.emplace_back(name);
      }
      break;
    }
    case kKkdRoads: {
      lineColumns_ = {"道路名", "道路名の別称１"};
      const std::size_t m = maxTexts(lineAttributes_);
      // Two names are fixed, so a longest record of 4 texts adds the aliases numbered 2 and 3.
      for (int k = 2; lineColumns_.size() < m; ++k) {
        std::snprintf(name, sizeof name, "道路名の別称%d", k);
        lineColumns_.emplace_back(name);
      }
      break;
    }
    case kKkdOthers:
      // This category can have all three kinds of attributes; a kind without records gets no
      // columns.
      if (!lineAttributes_.empty()) lineColumns_ = {"路線名"};
      if (!pointAttributes_.empty()) pointColumns_ = {"駅名"};
      if (!polygonAttributes_.empty()) polygonColumns_ = {"名称"};
      break;
    case kKkdWater:
      polygonColumns_ = {"名称"};
      break;
    case kKkdControlPoints:
      pointColumns_ = {"３次メッシュ", "点コード", "点名", "地図コード", "緯度", "経度",
                       "種別",         "座標系",   "Ｘ",   "Ｙ",         "標高"};
      break;
    case kKkdPublicBuildings: {
      polygonColumns_ = {"建物コード", "名称"};
      const std::size_t c = maxTexts(polygonAttributes_);
      if (c > 2) {
        // Each further building takes a code and a name, and an odd rest is rounded up to a full
        // pair: 3 or 4 texts give 1 pair, 5 or 6 give 2. The test for more than 2 keeps the
        // unsigned c - 3 from wrapping around.
        const std::size_t pairs = (c - 3) / 2 + 1;
        for (std::size_t k = 0; k < pairs; ++k) {
          std::snprintf(name, sizeof name, "建物コード%zu", k + 2);
          polygonColumns_.emplace_back(name);
          std::snprintf(name, sizeof name, "名称%zu", k + 2);
          polygonColumns_.emplace_back(name);
        }
      }
      break;
    }
    default:
      break;
  }
}

// Runs the readers of the category joined by &&, so the first file that is missing or refused ends
// the loading and returns false, with the tables read until then still in the layer. A category
// without any attribute record is a success with no column names and no links.
bool Kkd::LoadCategory(int category, const FileSource& source) {
  if (category < 0 || category >= kKkdCategoryCount) return false;
  SetDisplayName(DisplayName() + CategorySuffix(category));
  // Each file is asked of source once; a file that cannot be had was reported there.
  auto file = [&source](const char* name, std::string& bytes) {
    std::string path;
    const ResultCode code = source(name, bytes, path);
    if (code != kResultSuccess) ShowFileError(code, path);
    return code == kResultSuccess;
  };
  // Buffer a is reused for one file after another, which works because the readers copy what they
  // keep; b holds the one file that is needed beside another.
  std::string a, b;
  auto arcs = [&](const char* name) { return file(name, a) && ReadArcs(a); };
  auto polygons = [&](const char* name) { return file(name, a) && ReadPolygons(a); };
  auto points = [&](const char* name) { return file(name, a) && ReadPoints(a); };
  auto attributes = [&](const char* name, std::vector<KkdAttribute>& into) {
    return file(name, a) && ReadAttributes(a, into);
  };
  bool ok = false;
  switch (category) {
    case kKkdMunicipalities:
      // The polygon file is fetched first and kept in b, since ReadUsedArcs needs it to choose
      // among the arcs and ReadPolygons then reads it again. Towns use the same arc file but load
      // it whole.
      ok = file("si_tyo.pgn", b) && file("gyousei.arc", a) && ReadUsedArcs(b, a) && ReadPolygons(b) &&
           attributes("si_tyo.atr", polygonAttributes_);
      break;
    case kKkdTowns:
      ok = arcs("gyousei.arc") && polygons("tyome.pgn") && attributes("tyome.atr", polygonAttributes_);
      break;
    case kKkdBlocks:
      ok = arcs("gaiku.arc") && polygons("gaiku.pgn") && attributes("gaiku.atr", polygonAttributes_);
      break;
    case kKkdRoads:
      ok = arcs("roadntwk.arc") && attributes("road.atr", lineAttributes_);
      break;
    case kKkdOthers:
      ok = arcs("others.arc") && attributes("tetudou.atr", lineAttributes_) && polygons("zyouti.pgn") &&
           attributes("zyouti.atr", polygonAttributes_) && points("eki.pnt") &&
           attributes("eki.atr", pointAttributes_);
      break;
    case kKkdWater:
      ok = arcs("mizu.arc") && polygons("mizu.pgn") && attributes("mizu.atr", polygonAttributes_);
      break;
    case kKkdControlPoints:
      ok = points("sankaku.pnt") && attributes("sankaku.atr", pointAttributes_);
      break;
    case kKkdPublicBuildings:
      ok = arcs("tatemono.arc") && polygons("tatemono.pgn") && attributes("tatemono.atr", polygonAttributes_);
      break;
    default:
      break;
  }
  if (!ok) return false;
  if (lineAttributes_.empty() && pointAttributes_.empty() && polygonAttributes_.empty()) return true;
  // Needs the attribute tables filled, as the number of names depends on them; the links follow
  // for the kinds that have records.
  SetCategoryColumns(category);
  if (!lineAttributes_.empty()) LinkLineAttributes();
  if (!pointAttributes_.empty()) LinkPointAttributes();
  if (!polygonAttributes_.empty()) LinkPolygonAttributes();
  return true;
}

namespace {

// The existing entry of name in folder, its case ignored; none when there is none.
std::optional<std::filesystem::path> EntryIn(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::nullopt;
  return FindPathIgnoringCase(std::filesystem::path(ToSlashPath(folder)) / std::string(name));
}

}  // namespace

// Tries the folder part of path first, so a list file leads to the folder it lies in, and only
// then path itself as a folder. If the parent of a given folder also holds "gyousei", the parent
// is taken.
int Kkd::Load(const std::string& path, int category) {
  try {
    const std::string slashPath = ToSlashPath(path);
    std::string folder = GetFolderPart(slashPath);
    if (!EntryIn(folder, "gyousei")) {
      folder = AddBackslash(slashPath);
      if (!EntryIn(folder, "gyousei")) return kResultCannotOpen;
    }
    SetPathName(path);
    SetDisplayName(GetFileTitlePart(slashPath));
    folder_ = folder + CategoryFolder(category);
    const std::string base = folder_;
    // A file that cannot be had is reported by the category loader; a file it had and
    // refused is left to the caller.
    bool fileReported = false;
    const FileSource disk = [&base, &fileReported](const std::string& name, std::string& bytes, std::string& filePath) {
      // Set before the search, so that a failure is reported with the path that was tried.
      filePath = AddBackslash(base) + name;
      // The loader's file names are all lower case, while the files on disk may be written
      // otherwise.
      const std::optional<std::filesystem::path> found = FindPathIgnoringCase(filePath);
      TFile file;
      const ResultCode code = found ? file.Load(*found) : kResultCannotOpen;
      if (code != kResultSuccess) {
        fileReported = true;
        return code;
      }
      bytes.clear();
      std::string line;
      bytes.reserve(static_cast<std::size_t>(file.Size()));
      while (file.ReadLine(line)) bytes += line;
      return kResultSuccess;
    };
    // fileReported tells the two failures apart: kResultReported when a file could not be loaded,
    // 0 when a reader refused its contents.
    if (!LoadCategory(category, disk)) return fileReported ? kResultReported : 0;
    if (category == kKkdRoads) SetGeometryKind(kKindLine);
    SetDatum(kDatumJgd2000);
    // PlaneToGeographic accepts the layer only with this kind; the zone it needs was set from the
    // file headers during the reading.
    SetCoordinateKind(kCoordPlane);
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    // Memory can run out in any step, so the report names the path given to Load and not a single
    // data file.
    ShowFileError(kResultNoMemory, path);
    return kResultReported;
  }
}

// Appends the categories found without clearing the vector first. Each is added once however many
// lines name it, in the order of kFolderRows and not of the lines.
void Kkd::ScanListBytes(std::string_view bytes, std::vector<int>& categories) {
  int hits[std::size(kFolderRows)] = {};
  std::size_t pos = 0;
  for (int n = 0; n < kListLines && pos < bytes.size(); ++n) {
    std::size_t end = bytes.find('\n', pos);
    // The line keeps its line feed, as a line read in text mode does: a name without an
    // extension then carries it and matches nothing.
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(pos, std::min(end - pos, kLineLimit));
    pos = end;
    // A line "data\ROAD.ARC" is cut to "ROAD.ARC" here and to "ROAD" below, which matches the row
    // "road".
    const std::size_t slash = line.find_last_of("\\/");
    if (slash != std::string_view::npos) line.remove_prefix(slash + 1);
    const std::size_t dot = line.rfind('.');
    if (dot != std::string_view::npos) line = line.substr(0, dot);
    for (std::size_t r = 0; r < std::size(kFolderRows); ++r) {
      if (EqualsNoCase(line, kFolderRows[r].name)) ++hits[r];
    }
  }
  for (std::size_t r = 0; r < std::size(kFolderRows); ++r) {
    if (hits[r] > 0) categories.push_back(kFolderRows[r].category);
  }
}

// Empties categories first, so a list that cannot be opened leaves none from an earlier scan.
// Whatever the reason of the failure, it is shown as a file that cannot be opened.
bool Kkd::ScanListFile(const std::string& path, std::vector<int>& categories) {
  categories.clear();
  TFile file;
  const std::optional<std::filesystem::path> found = FindPathIgnoringCase(ToSlashPath(path));
  if (!found || file.Load(*found) != kResultSuccess) {
    ShowFileError(kResultCannotOpen, path);
    return false;
  }
  std::string bytes;
  std::string line;
  // Reads no more lines than ScanListBytes looks at, so a large file given by mistake is not read
  // into bytes whole.
  for (int n = 0; n < kListLines && file.ReadLine(line); ++n) bytes += line;
  ScanListBytes(bytes, categories);
  return true;
}
