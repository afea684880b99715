/*
 * Loads one theme of a map data set from its CP932 text files into curves, points or an elevation
 * grid, and answers later queries on them. A load runs in a fixed order: the sheet file gives the
 * origin and extent, the point file gives a table of coordinates, and the theme's record files
 * then refer to that table by number. The table is dropped once the references have become
 * coordinates, and the class codes are then turned into drawing kinds. Curves, points and
 * attribute rows are counted from 1, with entry 0 as an empty placeholder, so 0 can mean "not
 * found". Snapping, attribute lookup and the change to Web Mercator work on the loaded result.
 */
#include "basemaps/sal/Sal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/WebMercator.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kGeometryLine = 2;

// File coordinates are integers of this fraction of a degree.
constexpr double kUnitsPerDegree = 36000000.0;
// Mesh cells are two arc-seconds square.
constexpr double kCellsPerDegree = 3600.0 * 0.5;
// Half a mesh cell: the grid extent reaches this far beyond the outermost mesh points, which puts
// each point at the centre of its cell.
constexpr double kArcSecond = 1.0 / 3600.0;
// A sheet file with fewer lines is refused, although the values used come from its first four.
constexpr int kSheetLines = 10;
constexpr std::size_t kSheetLineBytes = 999;
// A point line: x offset in columns 1-8, y offset in columns 9-16.
constexpr int kFixedWidth = 8;

// Shown when an allocation fails and also when the mesh would need more than kMaxCells cells.
constexpr const char* kNoMemory = "%s\nメモリの確保に失敗しました。";
// A record names a point the point file does not have, or an id too long for its field.
constexpr const char* kBadPointReference = "%s\n%d 行目: 点番号 %lld は点ファイルにありません。";
constexpr const char* kIdTooLong = "%s\n%d 行目: IDが長すぎます。";

// The colour and style become the line colour and style of the layer at the end of a load.
struct ThemeRow {
  int theme;
  const char* text;
  std::uint32_t colour;  // COLORREF
  int style;
};
// Red goes in the lowest byte, as COLORREF wants: Rgb(128, 128, 255) is 0x00FF8080. The parts are
// not masked, so each must be 0 to 255.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}
// ListThemes gives the themes in this order. kSalThemeKj has no row although RunTheme can read it:
// its theme text is then empty and the line colour and style stay as they were.
constexpr ThemeRow kThemes[] = {
    {kSalThemeMesh, "メッシュ標高", Rgb(0, 0, 0), 1},
    {kSalThemeFacilities, "公共施設", Rgb(0, 0, 0), 1},
    {kSalThemePlaceNames, "地名", Rgb(0, 0, 0), 1},
    {kSalThemeWaterAreas, "水域界", Rgb(0, 0, 255), 1},
    {kSalThemeRivers, "河川", Rgb(0, 255, 255), 1},
    {kSalThemeBoundaries, "行政界", Rgb(255, 0, 0), 2},
    {kSalThemeRoads, "道路", Rgb(128, 128, 128), 1},
    {kSalThemeRailways, "鉄道", Rgb(128, 128, 255), 1},
};
// Null for a theme without a row, so callers test the result before using it.
const ThemeRow* ThemeOf(int theme) {
  for (const ThemeRow& t : kThemes) {
    if (t.theme == theme) return &t;
  }
  return nullptr;
}

// Tag numbers in table order.
constexpr const char* kTags[] = {"JT", "SB", "FI", "YU", "SR", "NM", "HK", "JS", "KN", "HR", "TR", "ER", "YR",
                                 "DH", "DT", "DY", "TH", "TT", "TY", "KH", "KT", "KB", "KA", "PT", "CV", "SF",
                                 "PD", "EG", "ND", "ID", "IR", "CP", "PS", "BD", "GM", "LN", "CC"};
// Each value is the index of the same letters in kTags, so the two must change together. ReadNames
// also relies on kDH to kKT being one unbroken range.
enum Tag {
  kJT = 0, kSB = 1, kFI = 2, kYU = 3, kSR = 4, kNM = 5, kHK = 6, kJS = 7, kKN = 8, kHR = 9, kTR = 10, kER = 11,
  kYR = 12, kDH = 13, kKT = 20, kKB = 21, kPT = 23, kCV = 24
};

// Returns -1 for letters that are not in the table, which makes ParseItem stop.
int TagNumber(std::string_view two) {
  for (int i = 0; i < static_cast<int>(std::size(kTags)); ++i) {
    if (two == kTags[i]) return i;
  }
  return -1;
}

struct Code {
  const char* code;
  const char* text;
};
// Looked up by the first two characters of a value. Codes such as "1A" are not numbers, so they
// have to be compared as text: LeadingNumber would make 1 of it.
constexpr Code kCodes[] = {
    {"11", "供用中"}, {"12", "建設中"}, {"13", "庭園路"}, {"14", "石段"}, {"15", "一般道"},
    {"16", "高速道路"}, {"17", "1.5m未満"}, {"18", "1.5m以上3.0m未満"}, {"19", "3.0m以上5.5m未満"},
    {"1A", "5.5m以上13.0m未満"}, {"1B", "13.0m以上"}, {"1C", "有料"}, {"1D", "無料"}, {"1E", "真幅道路等"},
    {"21", "都道府県"}, {"22", "北海道の支庁"}, {"23", "郡市東京都の区"}, {"24", "町村指定都市の区"},
    {"25", "大字町丁目"}, {"26", "小字"}, {"27", "確定境界"}, {"28", "未定境界"}, {"29", "都道府県界"},
    {"2A", "北海道の支庁界"}, {"2B", "郡市東京都の区界"}, {"2C", "町村指定都市の区界"}, {"41", "運行中"},
    {"42", "建設中"}, {"43", "普通鉄道JR"}, {"44", "普通鉄道"}, {"45", "路面電車"}, {"46", "地下式鉄道"},
    {"47", "その他"}, {"50", "水涯線かれ川"}, {"51", "水涯線または湖岸線"}, {"52", "海岸線"}, {"53", "河口"},
    {"54", "湖沼と河川の境界"}, {"55", "一条河川"}, {"56", "二条河川"}, {"57", "一条かれ川"},
    {"58", "二条かれ川"}, {"59", "湖沼域内中心線"}, {"61", "水準点"}, {"62", "三角点"}, {"63", "電子基準点"},
    {"81", "国の機関"}, {"82", "地方公共団体"}, {"83", "厚生機関"}, {"84", "警察機関"}, {"85", "消防署"},
    {"86", "学校"}, {"87", "病院"}, {"88", "郵便局"}, {"91", "自然地名"}, {"92", "土地の利用景"},
    {"93", "居住地名"},
};
// Columns whose stored values are codes. The headings must match those given to ReadCurves byte
// for byte; other columns, such as the name and the national road number, are shown as stored.
constexpr const char* kCodedColumns[] = {"状態", "種別", "種類", "幅員", "料金"};

// The second byte of a two-byte character can have the value of '{' or '}', so the brace scans
// step over both bytes when they meet a lead byte.
bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The position of the first '}' from pos that is not the second byte of a two-byte
// character; npos when none.
std::size_t FindClosingBrace(std::string_view s, std::size_t pos) {
  // A lead byte as the last byte moves pos past the end, which ends the loop with npos.
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (IsSjisLead(c)) {
      pos += 2;
      continue;
    }
    if (c == '}') return pos;
    ++pos;
  }
  return std::string_view::npos;
}

// Passes over a group in braces at pos, nested braces counted; false when it is not closed.
bool SkipGroup(std::string_view s, std::size_t& pos) {
  // When the group is not closed, pos is left at or past the end of s. ParseItem therefore passes
  // its own working position, not the caller's.
  if (pos >= s.size() || s[pos] != '{') return false;
  int depth = 0;
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (IsSjisLead(c)) {
      pos += 2;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) {
      ++pos;
      return true;
    }
    ++pos;
  }
  return false;
}

// The integer at the start of text (0 without digits).
int LeadingNumber(std::string_view text) {
  // The limits keep the cast to int from overflowing on a long run of digits.
  const long long v = ReadLeadingInteger(text);
  return static_cast<int>(std::clamp(v, -1000000LL, 1000000LL));
}

std::string Utf8(std::string_view cp932) { return platform::Utf8FromCp932(cp932); }

// Lines of a text file, line ends ("\n", "\r\n") removed.
std::vector<std::string_view> SplitLines(const std::vector<std::uint8_t>& bytes) {
  // The views point into bytes, which must stay alive and unchanged while they are used. Empty
  // lines are kept so that line numbers and point numbers stay right; a line end at the very end
  // of the file adds no further line.
  std::vector<std::string_view> lines;
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The readers of one load: the files come from the source, failures are reported here.
struct Sal::Reader {
  Sal& sal;
  // Used for the paths in messages; the source is given the suffix alone.
  std::string base;
  const SalFileSource& source;
  // The sheet's lower left corner in degrees. ReadPointFile adds it to every offset, so
  // ReadSheetFile has to run first.
  double xmin = 0.0;
  double ymin = 0.0;
  std::size_t pointRoom = 0;
  std::size_t meshRoom = 0;
  // Set by every message the reading shows: the opener then adds none of its own.
  mutable bool reported = false;

  // Loads base + suffix; a failure is reported with the path.
  bool LoadFile(const std::string& suffix, std::vector<std::uint8_t>& bytes) const {
    const ResultCode rc = source(suffix, bytes);
    if (rc != kResultSuccess) {
      ShowFileError(rc, base + suffix);
      reported = true;
      return false;
    }
    return true;
  }

  bool ReadSheetFile() {
    std::vector<std::uint8_t> bytes;
    if (!LoadFile(".slm", bytes)) return false;
    const std::vector<std::string_view> lines = SplitLines(bytes);
    if (lines.size() < static_cast<std::size_t>(kSheetLines)) return false;
    // Reads "a,b"; b is 0 when there is no comma.
    auto pair = [](std::string_view line, double& a, double& b) {
      line = line.substr(0, kSheetLineBytes);
      const std::size_t comma = line.find(',');
      a = static_cast<double>(ReadLeadingInteger(line));
      b = comma == std::string_view::npos ? 0.0 : static_cast<double>(ReadLeadingInteger(line.substr(comma + 1)));
    };
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    pair(lines[0], x, y);
    pair(lines[1], w, h);
    xmin = x / kUnitsPerDegree;
    ymin = y / kUnitsPerDegree;
    sal.SetExtent(FRECT{xmin, ymin, xmin + w / kUnitsPerDegree, ymin + h / kUnitsPerDegree});
    // The counts only size the tables: a hostile count must not reserve memory.
    constexpr long long kReserveLimit = 1 << 20;
    // One more than the count, for the placeholder at entry 0. The limit affects the reservation
    // alone: a table with more points still grows as lines are added.
    pointRoom = static_cast<std::size_t>(std::clamp(ReadLeadingInteger(lines[2]), 0LL, kReserveLimit)) + 1;
    meshRoom = static_cast<std::size_t>(std::clamp(ReadLeadingInteger(lines[3]), 0LL, kReserveLimit)) + 1;
    return true;
  }

  // Line n of the file becomes entry n of the table, because entry 0 is filled first. References
  // in the records can then be used as indexes directly. An offset of 360000 adds 0.01 degree to
  // the origin.
  bool ReadPointFile(const std::string& suffix, std::vector<FPOINT>& table, std::size_t room) {
    std::vector<std::uint8_t> bytes;
    if (!LoadFile(suffix, bytes)) return false;
    table.clear();
    table.reserve(room);
    table.push_back(FPOINT{0.0, 0.0});
    for (std::string_view line : SplitLines(bytes)) {
      const int dx = ParseFixedInt(line, kFixedWidth);
      // A line of eight characters or fewer has no y field, and substr would throw when starting
      // past its end; the offset is then 0.
      const int dy = line.size() > static_cast<std::size_t>(kFixedWidth)
                         ? ParseFixedInt(line.substr(kFixedWidth), kFixedWidth)
                         : 0;
      table.push_back(FPOINT{dx / kUnitsPerDegree + xmin, dy / kUnitsPerDegree + ymin});
    }
    return true;
  }

  // The record's beginning "XX(ID{XX" and its id; false (with the message for an id too
  // long) otherwise. pos: where the items start.
  bool BeginRecord(std::string_view line, const std::string& kind, int lineNo, std::string& id,
                   std::size_t& pos, const std::string& path) const {
    // In "DK(ID{DK12}{..." the id is "DK12", with the kind's letters included, and pos ends at 12,
    // just after the second opening brace. The fixed 6 below is two letters of kind plus "(ID{",
    // so kind must have exactly two characters.
    const std::string head = kind + "(ID{" + kind;
    if (line.size() < head.size() || line.substr(0, head.size()) != head) return false;
    const std::size_t close = FindClosingBrace(line, 6);
    const std::size_t idEnd = close == std::string_view::npos ? line.size() : close;
    // Cannot go below zero: the head already matched, so the line has at least 8 characters, and
    // the search for the brace began at 6. Without a closing brace the rest of the line counts as
    // the id.
    if (idEnd - 6 > kSalIdChars) {
      ShowWarning(kIdTooLong, path.c_str(), lineNo);
      reported = true;
      return false;
    }
    id = std::string(line.substr(6, idEnd - 6));
    // Without a following group pos becomes the line length, and ParseItem then finds no items:
    // the record is accepted as an empty one.
    pos = close == std::string_view::npos ? line.size() : line.find('{', close);
    pos = pos == std::string_view::npos ? line.size() : pos + 1;
    return true;
  }

  // The point of reference ref in table; false with the message when it is not there.
  bool PointOf(const std::vector<FPOINT>& table, long long ref, int lineNo, const std::string& path,
               FPOINT& out) const {
    // Reference 0 is refused as well, since entry 0 is the placeholder and not a point of the
    // file.
    if (ref < 1 || static_cast<std::size_t>(ref) >= table.size()) {
      ShowWarning(kBadPointReference, path.c_str(), lineNo, ref);
      reported = true;
      return false;
    }
    out = table[static_cast<std::size_t>(ref)];
    return true;
  }

  // An id of an item too long for its field: refused with the message.
  bool IdFits(const std::string& value, int lineNo, const std::string& path) const {
    if (value.size() <= kSalIdChars) return true;
    ShowWarning(kIdTooLong, path.c_str(), lineNo);
    reported = true;
    return false;
  }

  // The record lines of base + kind + ".sal"; false when the file failed to load.
  bool Lines(const std::string& kind, std::vector<std::uint8_t>& bytes, std::vector<std::string_view>& lines) {
    // The caller owns both vectors because lines holds views into bytes.
    if (!LoadFile(kind + ".sal", bytes)) return false;
    lines = SplitLines(bytes);
    return true;
  }

  // Describes how one theme's curve records are read: which items become attribute columns, which
  // item gives the class code, and which flags the theme accepts.
  struct CurveColumns {
    std::vector<std::pair<int, const char*>> texts;  // tag → column, in row order after "Curve ID"
    int classTag;                                    // -1: fixed class
    int fixedClass;
    int flagTags;  // bit per flag: 1 ER, 2 TR, 4 HR, 8 YR
  };

  // Each line adds one curve and one attribute row. One line that fails ends the whole load; there
  // is no skipping of single records.
  bool ReadCurves(const std::string& kind, const CurveColumns& columns) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string_view> lines;
    if (!Lines(kind, bytes, lines)) return false;
    const std::string path = base + kind + ".sal";
    sal.curves_.reserve(sal.curves_.size() + lines.size());
    int lineNo = 0;
    for (std::string_view line : lines) {
      ++lineNo;
      SalCurve curve;
      std::size_t pos = 0;
      if (!BeginRecord(line, kind, lineNo, curve.id, pos, path)) return false;
      // Sized for all columns from the start, so an item missing from the record leaves an empty
      // text and the columns after it keep their places.
      std::vector<std::string> row(columns.texts.size() + 1);
      SalItem item;
      std::string classText;
      std::string width;
      while (Sal::ParseItem(line, pos, item)) {
        switch (item.tag) {
          // The mask drops flags the theme does not accept: rivers pass only HR and TR, so an ER
          // item in a river record changes nothing.
          case kER: curve.flags |= (columns.flagTags & kSalFlagEr); break;
          case kTR: curve.flags |= (columns.flagTags & kSalFlagTr); break;
          case kHR: curve.flags |= (columns.flagTags & kSalFlagHr); break;
          case kYR: curve.flags |= (columns.flagTags & kSalFlagYr); break;
          // A second CV item in the same record replaces both the id and the points of the first.
          case kCV: {
            if (!IdFits(item.value, lineNo, path)) return false;
            row[0] = Utf8(item.value);
            curve.points.clear();
            for (long long ref : item.points) {
              FPOINT p;
              if (!PointOf(sal.pointTable_, ref, lineNo, path, p)) return false;
              curve.points.push_back(p);
            }
            break;
          }
          default: break;
        }
        // Kept apart from the switch because one item can serve twice: for roads, SB fills a
        // column and also gives the class code. When an item is repeated, the last one counts.
        for (std::size_t c = 0; c < columns.texts.size(); ++c) {
          if (columns.texts[c].first == item.tag) row[c + 1] = Utf8(item.value);
        }
        if (item.tag == columns.classTag) classText = item.value;
        if (item.tag == kFI) width = item.value;
      }
      curve.classCode = columns.classTag < 0 ? columns.fixedClass : LeadingNumber(classText);
      // Compared as text, since both codes would read as the number 1. By the code table these are
      // the two widest roads, 5.5 m and more.
      if (kind == "DK" && (width == "1A" || width == "1B")) curve.widthMarker = 2;
      if (!curve.points.empty()) CalcBounds(curve.points.data(), static_cast<int>(curve.points.size()), curve.extent);
      // Taken before the row is added, so it is the index the row is about to get. The
      // constructor's empty row 0 makes the first one 1.
      curve.row = static_cast<int>(sal.attrRows_.size());
      sal.attrRows_.push_back(std::move(row));
      sal.curves_.push_back(std::move(curve));
    }
    // The headings must follow the order of the row: the curve id first, then columns.texts.
    sal.columnNames_.push_back("Curve ID");
    for (const auto& [tag, name] : columns.texts) sal.columnNames_.push_back(name);
    return true;
  }

  // A secondTag or thirdTag of -1 leaves that text unset. The class code stays text here; LoadFrom
  // turns it into a kind, and does so for named points only.
  bool ReadPointFeatures(const std::string& kind, int classTag, int secondTag, int thirdTag) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string_view> lines;
    if (!Lines(kind, bytes, lines)) return false;
    const std::string path = base + kind + ".sal";
    sal.points_.reserve(sal.points_.size() + lines.size());
    int lineNo = 0;
    for (std::string_view line : lines) {
      ++lineNo;
      SalPoint point;
      std::size_t pos = 0;
      if (!BeginRecord(line, kind, lineNo, point.id, pos, path)) return false;
      SalItem item;
      bool placed = false;
      while (Sal::ParseItem(line, pos, item)) {
        if (item.tag == classTag) point.classCode = item.value.substr(0, 2);
        if (item.tag == kNM) point.name = Utf8(item.value);
        if (secondTag >= 0 && item.tag == secondTag) point.second = Utf8(item.value);
        if (thirdTag >= 0 && item.tag == thirdTag) point.third = Utf8(item.value);
        // The first PT item that lists points fixes the position, and only its first point is
        // used. Later PT items are ignored.
        if (item.tag == kPT && !placed && !item.points.empty()) {
          if (!IdFits(item.value, lineNo, path)) return false;
          FPOINT p;
          if (!PointOf(sal.pointTable_, item.points.front(), lineNo, path, p)) return false;
          point.x = p.x;
          point.y = p.y;
          point.pointRef = item.value;
          placed = true;
        }
      }
      sal.points_.push_back(std::move(point));
    }
    return true;
  }

  // Adds names to curves that are already loaded, so it has to run after ReadCurves of the same
  // theme. A record without a name, or whose reference matches no curve, is passed over without a
  // message.
  bool ReadNames(const std::string& kind) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string_view> lines;
    if (!Lines(kind, bytes, lines)) return false;
    const std::string path = base + kind + ".sal";
    int lineNo = 0;
    for (std::string_view line : lines) {
      ++lineNo;
      std::string id;
      std::size_t pos = 0;
      if (!BeginRecord(line, kind, lineNo, id, pos, path)) return false;
      SalItem item;
      std::optional<std::string> name;
      std::string reference;
      while (Sal::ParseItem(line, pos, item)) {
        if (item.tag == kNM) name = Utf8(item.value);
        // Any tag from DH to KT in kTags can hold the reference to the curve; if there are
        // several, the last one counts.
        if (item.tag == kKN || (item.tag >= kDH && item.tag <= kKT)) reference = item.value;
      }
      if (!name) continue;
      const int found = sal.FindCurveById(reference);
      if (found == 0) continue;
      SalCurve& curve = sal.curves_[static_cast<std::size_t>(found)];
      // Several names for one curve are joined in reading order: "A" and then "B" give "A,B".
      // Repeated names are kept.
      curve.names = curve.names ? *curve.names + "," + *name : *name;
    }
    return true;
  }

  // Works in two passes, because the size of the grid is known only once the bounds of all records
  // have been found: first the records are collected, then the grid is made and filled.
  bool ReadMeshElevation() {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string_view> lines;
    if (!Lines("MH", bytes, lines)) return false;
    const std::string path = base + "MH.sal";
    struct Record {
      FPOINT p;
      int elevation;
    };
    std::vector<Record> records;
    records.reserve(lines.size());
    // Declared outside the loop, so a record without a PT item that lists points takes the
    // position of the record before it.
    FPOINT position{0.0, 0.0};
    int lineNo = 0;
    for (std::string_view line : lines) {
      ++lineNo;
      std::string id;
      std::size_t pos = 0;
      if (!BeginRecord(line, "MH", lineNo, id, pos, path)) return false;
      SalItem item;
      int elevation = 0;
      bool placed = false;
      while (Sal::ParseItem(line, pos, item)) {
        // The limits make the later cast to 16 bits lossless.
        if (item.tag == kHK) elevation = static_cast<int>(std::clamp(ReadLeadingInteger(item.value), -9999LL, 32767LL));
        if (item.tag == kPT && !placed && !item.points.empty()) {
          if (!PointOf(sal.meshPointTable_, item.points.front(), lineNo, path, position)) return false;
          placed = true;
        }
      }
      records.push_back(Record{position, elevation});
    }
    // A file without records is a success that leaves the layer without a grid.
    if (records.empty()) return true;
    double x0 = records[0].p.x, x1 = x0, y0 = records[0].p.y, y1 = y0;
    int lo = records[0].elevation, hi = lo;
    for (const Record& r : records) {
      x0 = std::min(x0, r.p.x);
      x1 = std::max(x1, r.p.x);
      y0 = std::min(y0, r.p.y);
      y1 = std::max(y1, r.p.y);
      lo = std::min(lo, r.elevation);
      hi = std::max(hi, r.elevation);
    }
    // With points from 0 to 8 arc-seconds the extent is 10 arc-seconds wide, which gives 5
    // columns. The point at 8 falls in column round(8 / 2) = 4, the last one.
    const FRECT extent{x0 - kArcSecond, y0 - kArcSecond, x1 + kArcSecond, y1 + kArcSecond};
    // Rounded because differences of degrees are seldom exact: a width of five cells may come out
    // slightly below 5, and a plain cast would lose a column.
    const double columns = std::round((extent.xmax - extent.xmin) * kCellsPerDegree);
    const double rows = std::round((extent.ymax - extent.ymin) * kCellsPerDegree);
    // Tested as doubles before the casts, so a huge extent cannot overflow an int. The negated
    // form also refuses a size that is not a number.
    if (!(columns >= 1 && rows >= 1) || columns * rows > static_cast<double>(kMaxCells)) {
      ShowWarning(kNoMemory, path.c_str());
      reported = true;
      return false;
    }
    sal.columns_ = static_cast<int>(columns);
    sal.rows_ = static_cast<int>(rows);
    const std::size_t cells = static_cast<std::size_t>(sal.columns_) * static_cast<std::size_t>(sal.rows_);
    // The three tables have one entry per cell and must keep the same size. If one of them cannot
    // be allocated, the size goes back to 0 by 0.
    try {
      sal.elevations_.assign(cells, kSalNoElevation);
      sal.shading_.assign(cells, 0);
      sal.colours_.assign(cells, kSalNoColour);
    } catch (const std::bad_alloc&) {
      sal.columns_ = sal.rows_ = 0;
      ShowWarning(kNoMemory, path.c_str());
      reported = true;
      return false;
    }
    sal.lowest_ = lo;
    sal.highest_ = hi;
    sal.gridExtent_ = extent;
    for (const Record& r : records) {
      const int c = static_cast<int>(std::round((r.p.x - x0) * kCellsPerDegree));
      const int fromBottom = static_cast<int>(std::round((r.p.y - y0) * kCellsPerDegree));
      if (c < 0 || c >= sal.columns_ || fromBottom < 0 || fromBottom >= sal.rows_) continue;
      // Row 0 is the northern edge while positions are counted from the south, hence the flip:
      // with 5 rows, the southernmost points go to row 4. When two records fall in one cell the
      // later one stays, and cells without a record keep kSalNoElevation.
      const std::size_t at = static_cast<std::size_t>(sal.rows_ - 1 - fromBottom) * static_cast<std::size_t>(sal.columns_) +
                             static_cast<std::size_t>(c);
      sal.elevations_[at] = static_cast<std::int16_t>(r.elevation);
    }
    return true;
  }

  // The && chains fix the order and stop at the first failure: curves come before the name files
  // that refer to them. An unknown theme succeeds without reading any records.
  bool RunTheme(int theme) {
    switch (theme) {
      case kSalThemeMesh: return ReadMeshElevation();
      case kSalThemeFacilities: return ReadPointFeatures("KO", kSR, kJS, -1);
      case kSalThemePlaceNames: return ReadPointFeatures("CM", kSR, -1, -1);
      case kSalThemeKj: return ReadPointFeatures("KJ", kSR, -1, kHK);
      case kSalThemeWaterAreas:
        return ReadCurves("SK", CurveColumns{{{kSR, "種類"}}, kSR, 0, 0});
      case kSalThemeRivers:
        return ReadCurves("KK", CurveColumns{{{kNM, "名称"}, {kSB, "種別"}}, kSB, 0, kSalFlagHr | kSalFlagTr}) &&
               ReadNames("HA") && ReadNames("TO");
      case kSalThemeBoundaries:
        // Boundaries all get class 29, which LoadFrom maps to the boundary kind. Their own type
        // code in SR is kept as an attribute column only.
        return ReadCurves("GK", CurveColumns{{{kSR, "種類"}, {kJT, "状態"}}, -1, 29, 0}) &&
               ReadPointFeatures("GD", kSB, -1, -1);
      case kSalThemeRoads:
        return ReadCurves("DK", CurveColumns{{{kNM, "名称"}, {kJT, "状態"}, {kYU, "料金"}, {kSB, "種別"},
                                              {kKB, "国道番号"}, {kFI, "幅員"}},
                                             kSB, 0, kSalFlagHr | kSalFlagTr | kSalFlagYr}) &&
               ReadNames("HA") && ReadNames("TO") && ReadNames("YO");
      case kSalThemeRailways:
        return ReadCurves("TK", CurveColumns{{{kNM, "名称"}, {kJT, "状態"}, {kSB, "種別"}}, kSB, 0,
                                             kSalFlagHr | kSalFlagTr | kSalFlagEr | kSalFlagYr}) &&
               ReadNames("EK") && ReadNames("HA") && ReadNames("TO") && ReadNames("YO");
      default: return true;
    }
  }
};

// The angles give a direction of unit length, about (-0.5, 0.5, 0.707).
Sal::Sal() {
  constexpr double kPi = 3.14159265358979323846;
  const double azimuth = -45.0 * kPi / 180.0;
  const double elevation = 45.0 * kPi / 180.0;
  l1_ = std::sin(azimuth) * std::cos(elevation);
  l2_ = std::cos(azimuth) * std::cos(elevation);
  l3_ = std::sin(elevation);
  // The placeholders at index 0. Loops over these lists start at 1, and FindCurveById can return 0
  // for "none".
  curves_.resize(1);
  points_.resize(1);
  attrRows_.resize(1);
}

// Appends to out without clearing it.
void Sal::ListThemes(std::vector<int>& out) {
  for (const ThemeRow& t : kThemes) out.push_back(t.theme);
}

std::string Sal::ThemeText(int theme) {
  const ThemeRow* row = ThemeOf(theme);
  return row != nullptr ? row->text : "";
}

int Sal::Load(const std::string& path, int theme) {
  const std::string folder = GetFolderPart(path);
  const std::string title = GetFileTitlePart(path);
  auto exists = [](const std::string& p) { return FindPathIgnoringCase(p).has_value(); };
  std::string base = folder + title;
  if (!exists(base + ".slp")) {
    base = AddBackslash(folder + title) + title;
    if (!exists(base + ".slp")) return kResultCannotOpen;
  }
  // Holds base by reference, so it must not outlive this call. The bytes are copied out because
  // the mapped file is gone when the function returns.
  SalFileSource source = [&base](const std::string& suffix, std::vector<std::uint8_t>& bytes) -> ResultCode {
    const std::optional<std::filesystem::path> found = FindPathIgnoringCase(base + suffix);
    if (!found) return kResultCannotOpen;
    MappedFile file;
    const ResultCode rc = file.Open(*found, MappedFile::Access::kSequential);
    if (rc != kResultSuccess) return rc;
    try {
      bytes.assign(file.Bytes().begin(), file.Bytes().end());
    } catch (const std::bad_alloc&) {
      return kResultNoMemory;
    }
    return kResultSuccess;
  };
  return LoadFrom(base, theme, source);
}

// Returns kResultReported when the reader has already shown a message, and 0 when it stopped
// without one, as for a sheet file that is too short or a line that does not begin with its kind.
int Sal::LoadFrom(const std::string& base, int theme, const SalFileSource& source) {
  theme_ = theme;
  SetPathName(base);
  const std::string title = GetFileNamePart(base);
  char name[512];
  std::snprintf(name, sizeof name, "%s（%s）", title.c_str(), ThemeText(theme).c_str());
  SetDisplayName(name);

  Reader reader{*this, base, source};
  if (!reader.ReadSheetFile()) return reader.reported ? kResultReported : 0;
  // Only one of the two tables is filled, since mesh records number their points in a file of
  // their own. The suffix is joined directly: base "A" gives "AMH.slp".
  const bool read = theme == kSalThemeMesh ? reader.ReadPointFile("MH.slp", meshPointTable_, reader.meshRoom)
                                           : reader.ReadPointFile(".slp", pointTable_, reader.pointRoom);
  if (!read) return reader.reported ? kResultReported : 0;
  const bool ok = reader.RunTheme(theme);
  // Records hold coordinates by now, not references, so the tables can go. This comes before the
  // test of ok so that a failed load frees them too.
  pointTable_ = {};
  meshPointTable_ = {};
  if (!ok) return reader.reported ? kResultReported : 0;

  // The class code's range decides the kind: 51 gives water, 45 gives railway, and a code outside
  // all the ranges gives 0.
  for (std::size_t i = 1; i < curves_.size(); ++i) {
    SalCurve& c = curves_[i];
    const int k = c.classCode;
    c.kind = k == 29 ? kSalCurveBoundary
             : k >= 13 && k <= 16 ? kSalCurveRoad
             : k >= 43 && k <= 47 ? kSalCurveRailway
             : k >= 50 && k <= 59 ? kSalCurveWater
                                  : 0;
  }
  for (std::size_t i = 1; i < points_.size(); ++i) {
    SalPoint& p = points_[i];
    // A point without a NM item keeps its initial kind, whatever its class code.
    if (!p.name) continue;
    const int k = LeadingNumber(p.classCode);
    p.kind = k >= 81 && k <= 88 ? kSalPointFacility : k >= 91 && k <= 93 ? kSalPointPlaceName
             : k >= 21 && k <= 26 ? kSalPointAdministrative : 0;
  }
  if (theme == kSalThemeRoads) SetGeometryKind(kGeometryLine);
  if (const ThemeRow* row = ThemeOf(theme)) {
    lineColour_ = row->colour;
    lineStyle_ = row->style;
  }
  // ToWebMercator checks these two values, so they must be set before it can convert the layer.
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  return kResultSuccess;
}

// Reads one item in one of three forms: XX{value}, XX(IR{value}) or XX(ID{value}{group}). From
// "CV(ID{CV12}{3,4,5})" come the value "CV12" and the points 3, 4 and 5. pos moves only on
// success. False means the end of the items as well as text that does not fit, so readers simply
// stop there and keep what they have.
bool Sal::ParseItem(std::string_view line, std::size_t& pos, SalItem& item) {
  item = SalItem{};
  if (pos + 2 > line.size()) return false;
  const int tag = TagNumber(line.substr(pos, 2));
  if (tag < 0) return false;
  std::size_t at = pos + 2;
  if (at < line.size() && line[at] == '{') {
    const std::size_t close = FindClosingBrace(line, at + 1);
    if (close == std::string_view::npos) return false;
    item.tag = tag;
    item.value = std::string(line.substr(at + 1, close - at - 1));
    pos = close + 1;
    return true;
  }
  if (line.substr(at, 4) == "(IR{") {
    const std::size_t close = FindClosingBrace(line, at + 4);
    if (close == std::string_view::npos) return false;
    item.tag = tag;
    item.value = std::string(line.substr(at + 4, close - at - 4));
    // Passes over "})". The limit keeps pos inside the line when the last parenthesis is missing.
    pos = std::min(line.size(), close + 2);
    return true;
  }
  if (line.substr(at, 4) == "(ID{") {
    const std::size_t close = FindClosingBrace(line, at + 4);
    if (close == std::string_view::npos) return false;
    item.tag = tag;
    item.value = std::string(line.substr(at + 4, close - at - 4));
    at = close + 1;
    // PT and CV are the tags whose group is a list of point numbers, and for them the group is
    // required. For other tags it is optional and passed over.
    if (tag == kPT || tag == kCV) {
      if (at >= line.size() || line[at] != '{') return false;
      const std::size_t end = FindClosingBrace(line, at + 1);
      if (end == std::string_view::npos) return false;
      std::string_view list = line.substr(at + 1, end - at - 1);
      // A comma at the end adds no point: after "3,4," the rest is empty and the loop ends with
      // two.
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view token = list.substr(0, comma);
        item.points.push_back(ReadLeadingInteger(token));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
      at = end + 1;
    } else if (at < line.size() && line[at] == '{' && !SkipGroup(line, at)) {
      return false;
    }
    // The closing parenthesis may be missing; the next item is then read from right after the
    // group.
    if (at < line.size() && line[at] == ')') ++at;
    pos = at;
    return true;
  }
  return false;
}

// In a coded column "51" becomes the text for a shoreline, and a code that is not in the table
// gives an empty text, not the code itself.
std::string Sal::DecodeCodeText(const std::string& text, std::string_view column) {
  const bool coded = std::any_of(std::begin(kCodedColumns), std::end(kCodedColumns),
                                 [&](const char* c) { return column == c; });
  if (!coded) return text;
  const std::string_view two = std::string_view(text).substr(0, 2);
  for (const Code& c : kCodes) {
    if (two == c.code) return c.text;
  }
  return {};
}

// Only kind 2 has columns. Case is ignored, so "curve id" finds column 0; the casts to unsigned
// char are needed because tolower is undefined for negative values, which UTF-8 bytes can be.
int Sal::FindColumn(int kind, std::string_view column) const {
  if (kind != 2) return -1;
  for (std::size_t i = 0; i < columnNames_.size(); ++i) {
    const std::string& n = columnNames_[i];
    if (n.size() == column.size() &&
        std::equal(n.begin(), n.end(), column.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// row is the number stored in SalCurve::row, counted from 1. No value means there is no such row
// or column, while an item missing from the record gives an empty text.
std::optional<std::string> Sal::GetAttributeText(int kind, std::string_view column, int row) const {
  if (row <= 0 || static_cast<std::size_t>(row) >= attrRows_.size()) return std::nullopt;
  const int c = FindColumn(kind, column);
  if (c < 0) return std::nullopt;
  const std::vector<std::string>& texts = attrRows_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(c) >= texts.size()) return std::nullopt;
  return DecodeCodeText(texts[static_cast<std::size_t>(c)], column);
}

// The key is the first two characters of the reference plus everything from the eighth on:
// "DK12345678" looks for the curve "DK678". A reference of two to seven characters leaves just its
// first two. The search is linear and returns the first match.
int Sal::FindCurveById(const std::string& reference) const {
  if (reference.size() < 2) return 0;
  const std::string key = reference.substr(0, 2) + (reference.size() > 7 ? reference.substr(7) : std::string());
  for (std::size_t i = 1; i < curves_.size(); ++i) {
    if (curves_[i].id == key) return static_cast<int>(i);
  }
  return 0;
}

int Sal::LongestCurve() const {
  std::size_t n = 0;
  for (std::size_t i = 1; i < curves_.size(); ++i) n = std::max(n, curves_[i].points.size());
  return static_cast<int>(n);
}

// Searches from curve 1, past the placeholder. Curves whose extent IsRectOutside rejects give null
// instead of their points, which spares testing their segments.
int Sal::SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) {
  return SnapToListSegment(
      point, 1, curves_.size(),
      [this](std::size_t i) -> const std::vector<FPOINT>* {
        return IsRectOutside(curves_[i].extent) ? nullptr : &curves_[i].points;
      },
      snapped, distanceSq);
}

int Sal::SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject, int skipVertex) {
  return SnapToListVertex(
      point, 1, curves_.size(),
      [this](std::size_t i) -> const std::vector<FPOINT>* {
        return IsRectOutside(curves_[i].extent) ? nullptr : &curves_[i].points;
      },
      snapped, distanceSq, skipObject, skipVertex);
}

// Works once: it changes the coordinate kind at the end, so a second call returns false and cannot
// project the points twice.
bool Sal::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  for (std::size_t i = 1; i < curves_.size(); ++i) {
    SalCurve& c = curves_[i];
    for (FPOINT& p : c.points) LonLatToMercator(p, p);
    if (!c.points.empty()) CalcBounds(c.points.data(), static_cast<int>(c.points.size()), c.extent);
  }
  for (std::size_t i = 1; i < points_.size(); ++i) {
    FPOINT p{points_[i].x, points_[i].y};
    LonLatToMercator(p, p);
    points_[i].x = p.x;
    points_[i].y = p.y;
  }
  // Projecting two corners is enough, because Mercator x depends on longitude alone and y on
  // latitude alone, both rising: the rectangle stays a rectangle.
  FRECT e = Extent();
  FPOINT a{e.xmin, e.ymin};
  FPOINT b{e.xmax, e.ymax};
  LonLatToMercator(a, a);
  LonLatToMercator(b, b);
  SetExtent(FRECT{a.x, a.y, b.x, b.y});
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  return true;
}

// Neither columns nor rows may be negative, as the casts below would turn them into huge sizes.
void Sal::SetGrid(int columns, int rows, std::vector<std::int16_t> elevations, const FRECT& extent) {
  columns_ = columns;
  rows_ = rows;
  elevations_ = std::move(elevations);
  // A list that is too short is filled up with kSalNoElevation and one that is too long is cut, so
  // the three tables match columns times rows.
  elevations_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kSalNoElevation);
  shading_.assign(elevations_.size(), 0);
  colours_.assign(elevations_.size(), kSalNoColour);
  gridExtent_ = extent;
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  // An extent that has already been set, for example from the sheet file, is kept.
  if (Extent() == FRECT{}) SetExtent(extent);
}
