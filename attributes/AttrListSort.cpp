/*
 * Reorders the rows of a list by one column, picking the kind of key from the layout, the layer's
 * geometry kind and the column. SortListRows checks the column, settles column 0 itself and passes
 * the rest to SortRoadRows or SortAttrRows, which end in SortByValue for numbers and dates or
 * SortByText for texts. Both read the keys into arrays indexed by a row's old position, order
 * positions instead of rows, and swap in a reordered copy at the end. Until that swap rows must
 * not change, because keys, tie-breaks and object indices are looked up by old position.
 */
#include "attributes/AttrListSort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "common/CsvFields.h"
#include "common/DateTime.h"
#include "common/Numbers.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"

namespace {

// Columns of the standard layout.
constexpr int kColumnNo = 0;
constexpr int kColumnUserId = 1;
// A text column less this value is the index of its attribute field: column 2 reads field 0 and
// column 10 reads field 8.
constexpr int kFirstTextColumn = 2;
constexpr int kLastTextColumn = 10;
constexpr int kColumnRegistrationDate = 3;
constexpr int kColumnUpdateDate = 10;
constexpr int kColumnStyle1 = 11;
constexpr int kColumnStyle2 = 12;
constexpr int kColumnThirteen = 13;  // lines: length; polygons: boundary colour
constexpr int kColumnStyle4 = 14;
constexpr int kColumnArea = 15;
constexpr int kColumnPerimeter = 16;

// Columns of the road-route layout.
constexpr int kRoadRouteNumber = 2;
constexpr int kRoadRouteId = 3;
constexpr int kRoadLength = 6;
constexpr int kRoadFirstShared = 9;
constexpr int kRoadLastShared = 12;
constexpr int kRoadStyle1 = 15;
constexpr int kRoadStyle2 = 16;

// The sort context of one sort: a key per row (by position in the row vector) and a first
// tie-break per row where the layout has one.
template <typename Key>
struct ListSortContext {
  std::vector<Key> keys;
  std::vector<long long> ties;  // empty: the object index alone breaks ties
};

// Orders rows by the context's keys, then its ties, then object index; descending
// reverses all three.
template <typename Key>
void SortByKeys(std::vector<AttrListEntry>& rows, const ListSortContext<Key>& context,
                bool ascending) {
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  const auto less = [&](std::uint32_t a, std::uint32_t b) {
    if (context.keys[a] < context.keys[b]) return true;
    if (context.keys[b] < context.keys[a]) return false;
    if (!context.ties.empty() && context.ties[a] != context.ties[b]) return context.ties[a] < context.ties[b];
    return rows[a].objectIndex < rows[b].objectIndex;
  };
  if (ascending) {
    std::sort(order.begin(), order.end(), less);
  } else {
    // Swapping the arguments reverses the whole chain: of two equal keys with object indices 4 and
    // 9, 9 comes first. Negating less would instead report equal elements as smaller than each
    // other, which std::sort does not allow.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
  }
  std::vector<AttrListEntry> sorted;
  sorted.reserve(rows.size());
  for (std::uint32_t k : order) sorted.push_back(rows[k]);
  rows.swap(sorted);
}

// A text of a listed (so live) object; empty when the layer has no record for it.
// The view stays valid while the record is unchanged.
std::string_view FieldOf(const Gen& layer, int index, int field) {
  const std::vector<GENATR>& records = layer.Attributes();
  // Index 0 is refused because records count from 1. Testing for negative numbers first keeps the
  // casts from turning them into huge positions.
  if (index < 1 || static_cast<std::size_t>(index) >= records.size() || field < 0 || field >= kAttrFieldCount) {
    return {};
  }
  return records[static_cast<std::size_t>(index)].fields[static_cast<std::size_t>(field)];
}

// CP932 bytes of every code point of the basic plane, made once from the platform's own
// conversion, so that a million sort keys are converted by table instead of one converter
// call each. A code point CP932 cannot hold gives "?", as the conversion writes it.
struct Cp932Table {
  std::vector<std::uint16_t> code;  // one or two bytes, the first in the high half when two
  std::vector<std::uint8_t> length;
};

const Cp932Table& TableOfCp932() {
  static const Cp932Table table = [] {
    constexpr std::uint32_t kPlane = 0x10000;
    Cp932Table t;
    // The default for each code point the loops skip, such as the surrogates, and for a conversion
    // that does not yield one or two bytes.
    t.code.assign(kPlane, '?');
    t.length.assign(kPlane, 1);
    for (std::uint32_t cp = 0; cp < 0x80; ++cp) t.code[cp] = static_cast<std::uint16_t>(cp);
    for (std::uint32_t cp = 0x80; cp < kPlane; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates are no characters
      char utf8[3];
      std::size_t n = 0;
      if (cp < 0x800) {
        utf8[n++] = static_cast<char>(0xC0 | (cp >> 6));
      } else {
        utf8[n++] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      }
      utf8[n++] = static_cast<char>(0x80 | (cp & 0x3F));
      const std::string bytes = platform::Cp932FromUtf8(std::string_view(utf8, n));
      if (bytes.size() == 1) {
        t.code[cp] = static_cast<unsigned char>(bytes[0]);
      } else if (bytes.size() == 2) {
        // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the
        // other half. Bytes 82 A0 become 0x82A0, which AppendCp932 takes apart again.
        t.code[cp] = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                                static_cast<unsigned char>(bytes[1]));
        t.length[cp] = 2;
      }
    }
    return t;
  }();
  return table;
}

// Appends the CP932 bytes of a UTF-8 text; a malformed sequence or a character beyond the
// basic plane gives "?".
void AppendCp932(std::string& out, std::string_view utf8, const Cp932Table& table) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char c = *p;
    std::uint32_t cp = 0;
    std::size_t n = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++p;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else {
      // A four-byte lead is stepped over as a unit, a stray byte alone. The marker value lies
      // beyond the table, so the size test below catches it.
      n = (c & 0xF8) == 0xF0 ? 4 : 1;
      cp = 0xFFFFFFFF;
    }
    if (static_cast<std::size_t>(end - p) < n) n = static_cast<std::size_t>(end - p);
    for (std::size_t k = 1; k < n && cp != 0xFFFFFFFF; ++k) {
      // The length is cut to stop before the byte that does not fit, which is then read as a start
      // of its own: E3 41 gives "?" followed by "A".
      if ((p[k] & 0xC0) != 0x80) {
        n = k;
        cp = 0xFFFFFFFF;
        break;
      }
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    p += n;
    if (cp >= table.code.size()) {
      out.push_back('?');
    } else if (table.length[cp] == 2) {
      out.push_back(static_cast<char>(table.code[cp] >> 8));
      out.push_back(static_cast<char>(table.code[cp] & 0xFF));
    } else {
      out.push_back(static_cast<char>(table.code[cp]));
    }
  }
}

// The first eight key bytes as one number (big-endian, zero-padded): most comparisons are
// decided by it without touching the texts.
std::uint64_t KeyPrefix(std::string_view key) {
  // Because the first byte lands in the highest position, comparing two numbers orders the texts
  // by bytes: "AB" gives 0x4142000000000000 and sorts before "B". Padding makes a text and the
  // same text followed by zero bytes equal here, so equal prefixes still need the full comparison.
  std::uint64_t prefix = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    prefix = (prefix << 8) | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
  }
  return prefix;
}

// Text keys compare the CP932 bytes (unsigned, a prefix first: string_view's comparison),
// then the ties, then the object index.
template <typename TextOf>
void SortByText(const Gen& layer, std::vector<AttrListEntry>& rows, bool ascending, TextOf textOf,
                std::vector<long long> ties = {}) {
  const Cp932Table& table = TableOfCp932();
  const std::size_t n = rows.size();
  // Room for short keys up front; the buffer grows geometrically beyond.
  constexpr std::size_t kTypicalKeyBytes = 16;
  // All keys share one buffer to avoid an allocation per row. Offsets are kept while it grows,
  // because growth may move the bytes and leave earlier views dangling; the views are made once it
  // is complete.
  std::string arena;
  arena.reserve(n * kTypicalKeyBytes);
  std::vector<std::size_t> offsets(n + 1, 0);
  for (std::size_t k = 0; k < n; ++k) {
    offsets[k] = arena.size();
    AppendCp932(arena, textOf(layer, rows[k].objectIndex), table);
  }
  offsets[n] = arena.size();
  struct Key {
    std::uint64_t prefix;
    std::uint32_t pos;
  };
  std::vector<Key> keys(n);
  std::vector<std::string_view> views(n);
  for (std::size_t k = 0; k < n; ++k) {
    views[k] = std::string_view(arena).substr(offsets[k], offsets[k + 1] - offsets[k]);
    keys[k] = Key{KeyPrefix(views[k]), static_cast<std::uint32_t>(k)};
  }
  const auto less = [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = views[a.pos].compare(views[b.pos]);
    if (order != 0) return order < 0;
    if (!ties.empty() && ties[a.pos] != ties[b.pos]) return ties[a.pos] < ties[b.pos];
    return rows[a.pos].objectIndex < rows[b.pos].objectIndex;
  };
  if (ascending) {
    std::sort(keys.begin(), keys.end(), less);
  } else {
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return less(b, a); });
  }
  std::vector<AttrListEntry> sorted;
  sorted.reserve(n);
  for (const Key& key : keys) sorted.push_back(rows[key.pos]);
  rows.swap(sorted);
}

// Every non-empty value of the field among the live records is a number, and one is.
bool IsNumericField(const Gen& layer, int field) {
  // The whole layer is scanned, not just the listed rows, so a search result is compared in the
  // same way as the full list.
  const std::vector<GENATR>& records = layer.Attributes();
  bool found = false;
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (records[i].state == kStateDeleted) continue;
    // One text that is not a number ends the scan. A result other than 0 or 1 is passed over, so a
    // field with nothing but such values returns false and is not sorted as numbers.
    const int number = IsNumberText(records[i].fields[static_cast<std::size_t>(field)]);
    if (number == 0) return false;
    if (number == 1) found = true;
  }
  return found;
}

// Column "No": the row numbers are unique, so no tie-break is ever needed, and a freshly
// listed vector is in order already.
void SortByRowNumber(std::vector<AttrListEntry>& rows, bool ascending) {
  const auto up = [](const AttrListEntry& a, const AttrListEntry& b) { return a.row < b.row; };
  const auto down = [](const AttrListEntry& a, const AttrListEntry& b) { return a.row > b.row; };
  // Both checks are linear. Asking for the opposite direction of a sorted list, say 1 2 3 to 3 2
  // 1, costs a reversal and no sort.
  if (ascending ? std::is_sorted(rows.begin(), rows.end(), up) : std::is_sorted(rows.begin(), rows.end(), down)) return;
  if (ascending ? std::is_sorted(rows.begin(), rows.end(), down) : std::is_sorted(rows.begin(), rows.end(), up)) {
    std::reverse(rows.begin(), rows.end());
    return;
  }
  if (ascending) {
    std::sort(rows.begin(), rows.end(), up);
  } else {
    std::sort(rows.begin(), rows.end(), down);
  }
}

// Key has to be named by the caller, since it cannot be deduced from the arguments. keyOf runs
// once per row in the present row order, so it may parse text; ties, when given, must have one
// value per row in that same order.
template <typename Key, typename KeyOf>
void SortByValue(std::vector<AttrListEntry>& rows, bool ascending, KeyOf keyOf,
                 std::vector<long long> ties = {}) {
  ListSortContext<Key> context;
  context.ties = std::move(ties);
  context.keys.reserve(rows.size());
  for (const AttrListEntry& row : rows) context.keys.push_back(keyOf(row));
  SortByKeys(rows, context, ascending);
}

// Integer values of an object of the layer's kind (0 for a deleted or missing one).
struct Styles {
  // style3 and style4 are filled for polygons alone. measure1 is the length of a line or the area
  // of a polygon, and measure2 is a polygon's perimeter.
  long long userId = 0, style1 = 0, style2 = 0, style3 = 0, style4 = 0;
  double measure1 = 0.0, measure2 = 0.0;
};

// For points, lines and polygons the index is checked against the record count of that kind before
// a record is read, so one out of range leaves all values 0. A text object takes its index as its
// id.
Styles StylesOf(const Gen& layer, int i) {
  Styles s;
  switch (layer.GeometryKind()) {
    case kKindPoint:
      if (i >= 1 && i <= layer.PointRecordCount()) {
        const GenPoint& p = layer.Point(i);
        s = {p.id, static_cast<std::int32_t>(p.colour), p.symbol, 0, 0, 0.0, 0.0};
      }
      break;
    case kKindLine:
      if (i >= 1 && i <= layer.LineRecordCount()) {
        const GenLine& l = layer.Line(i);
        s = {l.id, static_cast<std::int32_t>(l.colour), l.lineStyle, 0, 0, l.length, 0.0};
      }
      break;
    case kKindPolygon:
      if (i >= 1 && i <= layer.PolygonRecordCount()) {
        const GenPolygon& p = layer.Polygon(i);
        s = {p.id, static_cast<std::int32_t>(p.fillColour), p.fillCode,
             static_cast<std::int32_t>(p.boundaryColour), p.boundaryStyle, p.area, p.perimeter};
      }
      break;
    case kKindText: s.userId = i; break;
    default: break;
  }
  return s;
}

// The integer value of column of a row, for the columns that have one.
long long IntegerKey(const Gen& layer, const AttrListEntry& row, int column) {
  if (column == kColumnNo) return row.row;
  const Styles s = StylesOf(layer, row.objectIndex);
  switch (column) {
    case kColumnUserId: return s.userId;
    case kColumnStyle1: return s.style1;
    case kColumnStyle2: return s.style2;
    case kColumnThirteen: return s.style3;
    case kColumnStyle4: return s.style4;
    default: return 0;
  }
}

// k counts from 0. A part the text does not have gives 0, so with "12,5" part 1 is 5 and part 3 is
// 0, and rows with short texts sort beside real zeros.
long long SharedRouteValue(const std::string& text, int k) {
  std::vector<std::string> parts;
  SplitCsvToVector(text, parts);
  const std::size_t at = static_cast<std::size_t>(k);
  return at < parts.size() ? ReadLeadingInteger(parts[at]) : 0;
}

}  // namespace

void SortAttrRowsByText(const Gen& layer, std::vector<AttrListEntry>& rows, int column,
                        bool ascending) {
  // This range check also guards IsNumericField, which indexes the fields with no check of its
  // own.
  if (column < kFirstTextColumn || column > kLastTextColumn) return;
  const int field = column - kFirstTextColumn;
  // The numeric test goes first, so it also decides for the two date columns: only a column that
  // fails it reaches the date comparison.
  if (IsNumericField(layer, field)) {
    SortByValue<double>(rows, ascending, [&](const AttrListEntry& row) {
      return ParseNumber(FieldOf(layer, row.objectIndex, field));
    });
  } else if (column == kColumnRegistrationDate || column == kColumnUpdateDate) {
    SortByValue<int>(rows, ascending, [&](const AttrListEntry& row) {
      return DateTextToYmd(FieldOf(layer, row.objectIndex, field));
    });
  } else {
    SortByText(layer, rows, ascending,
               [field](const Gen& g, int i) -> std::string_view { return FieldOf(g, i, field); });
  }
}

void SortAttrRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending) {
  const int kind = layer.GeometryKind();
  if (kind == kKindText) {
    if (column == kColumnNo) {
      SortByValue<long long>(rows, ascending, [](const AttrListEntry& row) { return row.row; });
    } else {
      SortByText(layer, rows, ascending,
                 [](const Gen& g, int i) -> std::string_view { return FieldOf(g, i, kAttrTitle); });
    }
    return;
  }
  if (column >= kFirstTextColumn && column <= kLastTextColumn) {
    SortAttrRowsByText(layer, rows, column, ascending);
    return;
  }
  const bool polygons = kind == kKindPolygon;
  const bool lines = kind == kKindLine;
  // Column 13 is a length for lines but a colour for polygons, so the layer's kind has to be
  // checked along with the column.
  const bool real = (lines && column == kColumnThirteen) ||
                    (polygons && (column == kColumnArea || column == kColumnPerimeter));
  if (real) {
    SortByValue<double>(rows, ascending, [&](const AttrListEntry& row) {
      const Styles s = StylesOf(layer, row.objectIndex);
      return column == kColumnPerimeter ? s.measure2 : s.measure1;
    });
    return;
  }
  SortByValue<long long>(rows, ascending,
                         [&](const AttrListEntry& row) { return IntegerKey(layer, row, column); });
}

void SortRoadRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending) {
  // The first tie-break for every branch, collected before anything moves. Each branch hands the
  // vector over and returns, so one sort uses it up. Two roads of equal length with identifiers 12
  // and 7 are listed 7, 12 ascending and 12, 7 descending.
  std::vector<long long> routeIds;
  routeIds.reserve(rows.size());
  for (const AttrListEntry& row : rows) {
    routeIds.push_back(ReadLeadingInteger(FieldOf(layer, row.objectIndex, kAttrTitle)));
  }
  switch (column) {
    // These two columns have the same numbers as in the standard layout, so IntegerKey can serve
    // them; the style columns sit elsewhere here and read StylesOf directly.
    case 0:
    case 1:
      SortByValue<long long>(rows, ascending,
                             [&](const AttrListEntry& row) { return IntegerKey(layer, row, column); },
                             std::move(routeIds));
      return;
    case kRoadStyle1:
    case kRoadStyle2:
      SortByValue<long long>(rows, ascending, [&](const AttrListEntry& row) {
        const Styles s = StylesOf(layer, row.objectIndex);
        return column == kRoadStyle1 ? s.style1 : s.style2;
      }, std::move(routeIds));
      return;
    case kRoadRouteNumber:
      SortByValue<long long>(rows, ascending, [&](const AttrListEntry& row) {
        return static_cast<long long>(RoadRouteNumber(std::string(FieldOf(layer, row.objectIndex, kAttrTitle))));
      }, std::move(routeIds));
      return;
    case kRoadRouteId:
      SortByValue<long long>(rows, ascending, [&](const AttrListEntry& row) {
        return ReadLeadingInteger(FieldOf(layer, row.objectIndex, kAttrTitle));
      }, std::move(routeIds));
      return;
    case kRoadLength:
      SortByValue<double>(rows, ascending, [&](const AttrListEntry& row) {
        return StylesOf(layer, row.objectIndex).measure1;
      }, std::move(routeIds));
      return;
    default: break;
  }
  if (column >= kRoadFirstShared && column <= kRoadLastShared) {
    SortByValue<long long>(rows, ascending, [&](const AttrListEntry& row) {
      return SharedRouteValue(std::string(FieldOf(layer, row.objectIndex, kAttrImageFile)), column - kRoadFirstShared);
    }, std::move(routeIds));
    return;
  }
  // The remaining texts, dates among them, are compared by bytes with no numeric test, so "10"
  // comes before "9" here, whereas SortAttrRowsByText may order them as numbers. A column not
  // named below leaves the rows unchanged.
  int field = -1;
  switch (column) {
    case 4: field = kAttrRegistrationDate; break;
    case 5: field = kAttrRegistrant; break;
    case 7: field = kAttrKeyword; break;
    case 8: field = kAttrContent; break;
    case 13: field = kAttrLinkFile; break;
    case 14: field = kAttrRemarks; break;
    default: return;
  }
  SortByText(layer, rows, ascending,
             [field](const Gen& g, int i) -> std::string_view { return FieldOf(g, i, field); },
             std::move(routeIds));
}

void SortListRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending) {
  const int columns = static_cast<int>(AttrListColumns(layer).size());
  if (column < 0 || column >= columns || IsSpecialListLayout(layer)) return;
  // Handled before the layouts part, so column 0 gets the linear checks of SortByRowNumber in
  // both; the column 0 cases in the layout sorts serve direct calls.
  if (column == kColumnNo) {
    SortByRowNumber(rows, ascending);
    return;
  }
  if (IsRoadListLayout(layer)) {
    SortRoadRows(layer, rows, column, ascending);
  } else {
    SortAttrRows(layer, rows, column, ascending);
  }
}
