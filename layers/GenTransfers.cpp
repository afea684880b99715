// Attribute records and styles filled from a joined or imported table: the mapped copy of
// the joined table, the take-over of a shapefile's dBase table after an import, and the
// statistics boundary tables.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/Messages.h"
#include "common/TextHelpers.h"
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"

namespace {

// dBase field names are compared over the bytes a field name can hold.
constexpr std::size_t kDbfNameBytes = 10;
// Moves values from joined table rows into the attribute records and the drawing styles of the
// objects. TakeOverDbfAttributes copies by fixed position when IsOwnAttributeHeader recognises the
// columns, and then drops the join; otherwise MapDbfToAttributes asks a chooser for a mapping,
// applies it through CopyJoinedCsvToAttributes and keeps the join. SetStatisticsBoundaryAttributes
// finds its columns by name instead. Direct copies pair row r with object r + 1 and so need equal
// counts, while the mapped copy looks up each object's row. Object and attribute arrays start at
// index 1, hence the n + 1 sizes.
constexpr std::size_t kOwnHeaderMinNames = 12;  // "more than 11"
// Counts row values, not header names: a row has one value fewer than the header has names, so 11
// values go with a header of 12.
constexpr std::size_t kLegacyPointValues = 11;
constexpr std::size_t kFullPolygonValues = 16;
constexpr int kRegistrantField = 2;
constexpr int kKeywordField = 3;
constexpr int kContentField = 4;
constexpr const char* kStylesOnlyNote = "空の属性データを作成し、表示色などの表示設定を転記しました。\n";
constexpr const char* kStatisticsRegistrant = "総務省 統計ＧＩＳ";
constexpr std::array<const char*, 5> kStatisticsColumns = {"MOJI", "KEY_CODE", "KEN_NAME", "GST_NAME",
                                                           "CSS_NAME"};

// strtol of a value, clamped to 32 bits: values copied into styles are not range-checked.
std::int32_t ToLong(const std::string& text) {
  errno = 0;
  // Text that does not start with a number gives 0, and "12abc" gives 12. "3000000000" ends up as
  // 2147483647.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

// Value k of a row, empty beyond its end.
const std::string& ValueAt(const std::vector<std::string>& values, std::size_t k) {
  // Static, because the caller receives a reference that must outlive this call.
  static const std::string kEmpty;
  return k < values.size() ? values[k] : kEmpty;
}

// The mapping entry as an index into values; -1 when it is outside them.
int Source(const AttributeMapping& mapping, int entry, const std::vector<std::string>& values) {
  const std::int32_t s = mapping.source[static_cast<std::size_t>(entry)];
  // A row shorter than the mapping expects also gives -1, and the callers then leave the target as
  // it was.
  return s >= 0 && static_cast<std::size_t>(s) < values.size() ? s : -1;
}

// Two dBase field names equal over their first ten CP932 bytes.
bool SameDbfName(const std::string& name, const char* standard) {
  // Ten bytes are counted in CP932, where a kanji takes two, so five kanji are compared; in UTF-8
  // the same limit would cut after three. Names shorter than ten bytes must match completely.
  const std::string a = platform::Cp932FromUtf8(name);
  const std::string b = platform::Cp932FromUtf8(standard);
  return std::strncmp(a.c_str(), b.c_str(), kDbfNameBytes) == 0;
}

}  // namespace

void Gen::AssignMappedFields(const AttributeMapping& mapping, GENATR& record,
                             const std::vector<std::string>& sourceRow) {
  for (int k = 0; k < kAttrFieldCount; ++k) {
    const int s = Source(mapping, k, sourceRow);
    // Fields without a source keep their present value, so a partial mapping does not erase them.
    if (s >= 0) record.fields[static_cast<std::size_t>(k)] = sourceRow[static_cast<std::size_t>(s)];
  }
}

void Gen::CopyJoinedCsvToAttributes(const AttributeMapping& mapping) {
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return;
  const int count = ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    if (GetObjectState(i) == kStateDeleted) continue;
    // Found by lookup rather than by position, so the table may have another order or row count
    // than the objects. An object without a row stays unchanged.
    const JoinedCsvRow* row = FindCsvRowForObject(i, GetObjectId(i));
    if (row == nullptr) continue;
    const std::vector<std::string>& values = row->fields;
    // A missing attribute record skips only the fields; the styles below are still set.
    if (GENATR* record = GetAttributes(i)) AssignMappedFields(mapping, *record, values);
    const int colour = Source(mapping, AttributeMapping::kColour, values);
    const int style = Source(mapping, AttributeMapping::kStyle, values);
    auto valueOf = [&values](int s) { return ToLong(values[static_cast<std::size_t>(s)]); };
    if (kind == kKindPoint) {
      GenPoint& p = points_[static_cast<std::size_t>(i)];
      if (colour >= 0) p.colour = static_cast<std::uint32_t>(valueOf(colour));
      if (style >= 0) p.symbol = valueOf(style);
    } else if (kind == kKindLine) {
      GenLine& l = lines_[static_cast<std::size_t>(i)];
      if (colour >= 0) l.colour = static_cast<std::uint32_t>(valueOf(colour));
      if (style >= 0) l.lineStyle = valueOf(style);
    } else {
      GenPolygon& p = polygons_[static_cast<std::size_t>(i)];
      if (colour >= 0) p.fillColour = static_cast<std::uint32_t>(valueOf(colour));
      if (style >= 0) p.fillCode = valueOf(style);
      const int boundaryColour = Source(mapping, AttributeMapping::kBoundaryColour, values);
      const int boundaryStyle = Source(mapping, AttributeMapping::kBoundaryStyle, values);
      if (boundaryColour >= 0) p.boundaryColour = static_cast<std::uint32_t>(valueOf(boundaryColour));
      if (boundaryStyle >= 0) p.boundaryStyle = valueOf(boundaryStyle);
    }
  }
}

bool Gen::IsOwnAttributeHeader() const {
  const std::vector<std::string>& h = joinedCsv_.Header();
  // This makes h[1] to h[11] readable in everything that follows; h[12] and beyond need the
  // further size tests below.
  if (h.size() < kOwnHeaderMinNames) return false;
  // h[0] is the id name added on import, so the file's own id column stands at h[1] and the
  // standard names start at h[2].
  if (!EqualsIgnoreCase(h[1], "#UserID") && !EqualsIgnoreCase(h[1], "UserID")) return false;
  const auto& standard = StandardAttributeNames();
  for (std::size_t k = 0; k < 5; ++k) {
    if (!SameDbfName(h[k + 2], standard[k])) return false;
  }
  const std::size_t n = h.size();
  switch (GeometryKind()) {
    case kKindPoint:
      // Twelve names mean one combined mark column, thirteen mean separate colour and symbol.
      // TakeOverDbfAttributes tells the two apart by 11 or 12 values.
      return (n == 12 && h[11] == "記号") || (n == 13 && h[11] == "表示色" && h[12] == "記号");
    case kKindLine:
      return n > 12 && h[11] == "表示色" && (h[12] == "線幅" || h[12] == "線種");
    case kKindPolygon:
      if (n <= 12 || h[11] != "表示色") return false;
      // More than 16 names here means at least 16 values, the same limit as kFullPolygonValues, so
      // boundary columns accepted here are the ones read there.
      if (n > 16) return h[12] == "塗り" && h[13] == "境界線色" && h[14] == "境界線";
      return h[12] == "網掛";
    default:
      return true;
  }
}

ResultCode Gen::TakeOverDbfAttributes(const MappingChooser& chooser) {
  const int n = ObjectRecordCount();
  // Checked before anything is changed, since rows are paired with objects purely by position.
  if (joinedCsv_.RowCount() != n || !IsOwnAttributeHeader()) {
    if (!MapDbfToAttributes(n, chooser)) return kResultReported;
    SetJoinType(kJoinDbfAsCsv);
    return kResultSuccess;
  }
  const int kind = GeometryKind();
  attributes_.assign(static_cast<std::size_t>(n) + 1, GENATR());
  for (int r = 0; r < n; ++r) {
    const std::vector<std::string>& v = joinedCsv_.Row(r)->fields;
    const std::size_t i = static_cast<std::size_t>(r) + 1;
    GENATR& record = attributes_[i];
    for (int k = 0; k < kAttrFieldCount; ++k) {
      // v[0] is the id, so field k comes from v[k + 1]; a short row leaves the remaining fields
      // empty.
      record.fields[static_cast<std::size_t>(k)] = ValueAt(v, static_cast<std::size_t>(k) + 1);
    }
    const std::int32_t id = ToLong(ValueAt(v, 0));
    const auto colour = static_cast<std::uint32_t>(ToLong(ValueAt(v, 10)));
    switch (kind) {
      case kKindPoint: {
        GenPoint& p = points_[i];
        p.id = id;
        if (v.size() == kLegacyPointValues) {
          // With eleven values, v[10] is a single number from which both colour and symbol are
          // set.
          formats::attrcsv::SplitLegacyMarkNumber(ToLong(ValueAt(v, 10)), p.colour, p.symbol);
        } else {
          p.colour = colour;
          p.symbol = ToLong(ValueAt(v, 11));
        }
        break;
      }
      case kKindLine: {
        GenLine& l = lines_[i];
        l.id = id;
        l.colour = colour;
        l.lineStyle = ToLong(ValueAt(v, 11));
        break;
      }
      case kKindPolygon: {
        GenPolygon& p = polygons_[i];
        p.id = id;
        p.fillColour = colour;
        p.fillCode = ToLong(ValueAt(v, 11));
        // Shorter rows carry no boundary columns of their own, so the boundary is set from the
        // fill just assigned.
        if (v.size() < kFullPolygonValues) {
          SetBoundaryFromFill(p);
        } else {
          p.boundaryColour = static_cast<std::uint32_t>(ToLong(ValueAt(v, 12)));
          p.boundaryStyle = ToLong(ValueAt(v, 13));
        }
        break;
      }
      case kKindText: texts_[i].id = id; break;
      default: break;
    }
  }
  // Only after the loop, because v refers to the rows of the joined table.
  UnjoinCsv();
  return kResultSuccess;
}

bool Gen::MapDbfToAttributes(int n, const MappingChooser& chooser) {
  // An empty chooser counts as no choice. Both cases return before any style or attribute is
  // touched.
  std::optional<AttributeMappingChoice> choice = chooser ? chooser(*this) : std::nullopt;
  if (!choice.has_value()) return false;
  const int kind = GeometryKind();
  // The chosen styles are given to every object first; the mapped copy later replaces them where a
  // row supplies a value.
  for (int i = 1; i <= ObjectRecordCount(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (kind == kKindPolygon) {
      polygons_[k].fillColour = choice->colour;
      polygons_[k].fillCode = choice->style;
      polygons_[k].boundaryColour = choice->boundaryColour;
      polygons_[k].boundaryStyle = choice->boundaryStyle;
    } else if (kind == kKindPoint) {
      points_[k].colour = choice->colour;
      points_[k].symbol = choice->style;
    } else if (kind == kKindLine) {
      lines_[k].colour = choice->colour;
      lines_[k].lineStyle = choice->style;
    }
  }
  // Existing records are discarded, and the new ones must be there before
  // CopyJoinedCsvToAttributes looks for them. A negative n is treated as 0.
  attributes_.assign(static_cast<std::size_t>(n > 0 ? n : 0) + 1, GENATR());
  auto anyMapped = [&choice](int first, int last) {
    for (int e = first; e <= last; ++e) {
      if (choice->mapping.source[static_cast<std::size_t>(e)] >= 0) return true;
    }
    return false;
  };
  const bool fields = anyMapped(0, kAttrFieldCount - 1);
  const bool styles = anyMapped(AttributeMapping::kColour, AttributeMapping::kStyle);
  // The message says what was copied: a mapping of styles alone leaves the attributes
  // empty and must not claim they were filled.
  const char* note = "空の属性データを作成しました。\n";
  if (fields || styles) {
    CopyJoinedCsvToAttributes(choice->mapping);
    note = fields ? "Vandrelokの属性情報へ転記しました。\n" : kStylesOnlyNote;
  }
  ShowWarning("%s\nShapeファイルの属性データはCSVデータとして結合しています。", note);
  return true;
}

bool Gen::FindStatisticsColumns(std::array<int, 5>& columns) const {
  const std::vector<std::string>& h = joinedCsv_.Header();
  for (std::size_t c = 0; c < kStatisticsColumns.size(); ++c) {
    columns[c] = -1;
    // Starts at 1 to pass over the id name, which has no value in the rows. With the header
    // {"UserID", "KEY_CODE", "MOJI"}, MOJI is found at p = 2 and gives column 1. The first of two
    // equal names wins.
    for (std::size_t p = 1; p < h.size(); ++p) {
      if (h[p] == kStatisticsColumns[c]) {
        columns[c] = static_cast<int>(p) - 1;
        break;
      }
    }
    if (columns[c] < 0) return false;
  }
  return true;
}

ResultCode Gen::SetStatisticsBoundaryAttributes() {
  const int n = ObjectRecordCount();
  std::array<int, 5> c{};
  // On a wrong row count or a missing column, the layer is left as it was.
  if (joinedCsv_.RowCount() != n || !FindStatisticsColumns(c)) return kResultBadFormat;
  const int kind = GeometryKind();
  attributes_.assign(static_cast<std::size_t>(n) + 1, GENATR());
  for (int r = 0; r < n; ++r) {
    const std::vector<std::string>& v = joinedCsv_.Row(r)->fields;
    auto value = [&v](int k) { return ValueAt(v, static_cast<std::size_t>(k)); };
    const std::size_t i = static_cast<std::size_t>(r) + 1;
    GENATR& record = attributes_[i];
    record.fields[0] = value(c[0]);
    record.fields[kRegistrantField] = kStatisticsRegistrant;
    record.fields[kKeywordField] = value(c[1]);
    // Joined without separators in the order KEN_NAME, GST_NAME, CSS_NAME, MOJI; an empty value
    // simply adds nothing.
    record.fields[kContentField] = value(c[2]) + value(c[3]) + value(c[4]) + value(c[0]);
    // Objects are renumbered by position from 1, which replaces the ids they had.
    const std::int32_t id = r + 1;
    if (kind == kKindPoint) {
      points_[i].id = id;
      points_[i].colour = 0x0000FF;
      points_[i].symbol = 1;
    } else if (kind == kKindLine) {
      lines_[i].id = id;
      lines_[i].colour = 0;
      lines_[i].lineStyle = 1;
    } else if (kind == kKindPolygon) {
      polygons_[i].id = id;
      polygons_[i].fillColour = 0x0080FF;
      polygons_[i].fillCode = kFillOutline;
      polygons_[i].boundaryColour = kDefaultBoundaryColour;
      polygons_[i].boundaryStyle = 2;
    }
  }
  UnjoinCsv();
  // The keyword field was filled from KEY_CODE above, so that code is what a join by keyword finds
  // in these records.
  SetJoinType(kJoinByKeyword);
  return kResultSuccess;
}
