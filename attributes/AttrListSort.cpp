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

// The sort context of one sort: a key per row (by position in the row vector), a first
// tie-break per row where the layout has one, and the texts converted for comparison.
template <typename Key>
struct ListSortContext {
  std::vector<Key> keys;
  std::vector<long long> ties;  // empty: the object index alone breaks ties
  std::vector<std::string> converted;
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
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
  }
  std::vector<AttrListEntry> sorted;
  sorted.reserve(rows.size());
  for (std::uint32_t k : order) sorted.push_back(rows[k]);
  rows.swap(sorted);
}

const std::string& FieldOf(const Gen& layer, int index, int field) {
  static const std::string kEmpty;
  const GENATR* record = layer.GetAttributes(index);
  const std::string* text = record != nullptr ? record->GetField(field) : nullptr;
  return text != nullptr ? *text : kEmpty;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Text keys compare the CP932 bytes (unsigned, a prefix first: string_view's comparison).
// ASCII texts are their own CP932 bytes and are compared in place.
template <typename TextOf>
void SortByText(const Gen& layer, std::vector<AttrListEntry>& rows, bool ascending, TextOf textOf,
                std::vector<long long> ties = {}) {
  ListSortContext<std::string_view> context;
  context.ties = std::move(ties);
  context.keys.resize(rows.size());
  std::vector<std::size_t> pending;  // positions whose text needs converting
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::string& text = textOf(layer, rows[k].objectIndex);
    if (IsAscii(text)) {
      context.keys[k] = text;
    } else {
      pending.push_back(k);
    }
  }
  // The converted texts are stored first and viewed afterwards, so that no view points
  // into a string that moves.
  context.converted.reserve(pending.size());
  for (std::size_t k : pending) context.converted.push_back(platform::Cp932FromUtf8(textOf(layer, rows[k].objectIndex)));
  for (std::size_t j = 0; j < pending.size(); ++j) context.keys[pending[j]] = context.converted[j];
  SortByKeys(rows, context, ascending);
}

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
  long long userId = 0, style1 = 0, style2 = 0, style3 = 0, style4 = 0;
  double measure1 = 0.0, measure2 = 0.0;
};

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

long long SharedRouteValue(const std::string& text, int k) {
  std::vector<std::string> parts;
  SplitCsvToVector(text, parts);
  const std::size_t at = static_cast<std::size_t>(k);
  return at < parts.size() ? ReadLeadingInteger(parts[at]) : 0;
}

}  // namespace

void SortAttrRowsByText(const Gen& layer, std::vector<AttrListEntry>& rows, int column,
                        bool ascending) {
  if (column < kFirstTextColumn || column > kLastTextColumn) return;
  const int field = column - kFirstTextColumn;
  if (layer.IsNumericColumn(field)) {
    SortByValue<double>(rows, ascending, [&](const AttrListEntry& row) {
      return ParseNumber(FieldOf(layer, row.objectIndex, field));
    });
  } else if (column == kColumnRegistrationDate || column == kColumnUpdateDate) {
    SortByValue<int>(rows, ascending, [&](const AttrListEntry& row) {
      return DateTextToYmd(FieldOf(layer, row.objectIndex, field));
    });
  } else {
    SortByText(layer, rows, ascending,
               [field](const Gen& g, int i) -> const std::string& { return FieldOf(g, i, field); });
  }
}

void SortAttrRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending) {
  const int kind = layer.GeometryKind();
  if (kind == kKindText) {
    if (column == kColumnNo) {
      SortByValue<long long>(rows, ascending, [](const AttrListEntry& row) { return row.row; });
    } else {
      SortByText(layer, rows, ascending,
                 [](const Gen& g, int i) -> const std::string& { return FieldOf(g, i, kAttrTitle); });
    }
    return;
  }
  if (column >= kFirstTextColumn && column <= kLastTextColumn) {
    SortAttrRowsByText(layer, rows, column, ascending);
    return;
  }
  const bool polygons = kind == kKindPolygon;
  const bool lines = kind == kKindLine;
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
  std::vector<long long> routeIds;
  routeIds.reserve(rows.size());
  for (const AttrListEntry& row : rows) {
    routeIds.push_back(ReadLeadingInteger(FieldOf(layer, row.objectIndex, kAttrTitle)));
  }
  switch (column) {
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
        return static_cast<long long>(RoadRouteNumber(FieldOf(layer, row.objectIndex, kAttrTitle)));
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
      return SharedRouteValue(FieldOf(layer, row.objectIndex, kAttrImageFile), column - kRoadFirstShared);
    }, std::move(routeIds));
    return;
  }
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
             [field](const Gen& g, int i) -> const std::string& { return FieldOf(g, i, field); },
             std::move(routeIds));
}

void SortListRows(const Gen& layer, std::vector<AttrListEntry>& rows, int column, bool ascending) {
  const int columns = static_cast<int>(AttrListColumns(layer).size());
  if (column < 0 || column >= columns || IsSpecialListLayout(layer)) return;
  if (IsRoadListLayout(layer)) {
    SortRoadRows(layer, rows, column, ascending);
  } else {
    SortAttrRows(layer, rows, column, ascending);
  }
}
