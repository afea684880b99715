// Condition searches over the attributes of a user layer.
#include <cmath>
#include <cstdint>

#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/SearchConditionSet.h"

namespace {

constexpr int kNumericItemUserId = 0;
constexpr int kNumericItemLastText = 9;
// Numeric items after the attribute texts: colour, symbol, line style, fill, boundary
// colour, boundary style, length, area, perimeter.
enum { kItemColour = 10, kItemSymbol, kItemLineStyle, kItemFill, kItemBoundaryColour,
       kItemBoundaryStyle, kItemLength, kItemArea, kItemPerimeter };

// The object's own number for a numeric item, or none when the item does not apply to
// the kind. Colours compare as unsigned COLORREF values; measures rounded half away from
// zero.
std::optional<double> ObjectNumber(int kind, int item, const AttrListRow& row) {
  const auto colour = [](std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); };
  switch (item) {
    case kNumericItemUserId: return row.userId;
    case kItemColour: return colour(row.style1);
    case kItemSymbol: return kind == kKindPoint ? std::optional<double>(row.style2) : std::nullopt;
    case kItemLineStyle: return kind == kKindLine ? std::optional<double>(row.style2) : std::nullopt;
    case kItemFill: return kind == kKindPolygon ? std::optional<double>(row.style2) : std::nullopt;
    case kItemBoundaryColour:
      return kind == kKindPolygon ? std::optional<double>(colour(row.style3)) : std::nullopt;
    case kItemBoundaryStyle:
      return kind == kKindPolygon ? std::optional<double>(row.style4) : std::nullopt;
    case kItemLength:
      return kind == kKindLine ? std::optional<double>(std::round(row.measure1)) : std::nullopt;
    case kItemArea:
      return kind == kKindPolygon ? std::optional<double>(std::round(row.measure1)) : std::nullopt;
    case kItemPerimeter:
      return kind == kKindPolygon ? std::optional<double>(std::round(row.measure2)) : std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

int Gen::SelectByTextCondition(const SearchConditionSet& set) {
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return 0;
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  int found = 0;
  for (const AttrListRow& row : rows) {
    const auto getter = [&](int item) -> std::optional<SearchFieldValue> {
      SearchFieldValue value;
      value.text = GetAttributeText(row.objectIndex, item).value_or(std::string());
      return value;
    };
    if (!MatchesConditionSet(set, getter)) continue;
    SelectObject(kind, row.objectIndex);
    ++found;
  }
  return found;
}

int Gen::SelectByNumericCondition(const SearchConditionSet& set) {
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return 0;
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  int found = 0;
  for (const AttrListRow& row : rows) {
    const auto getter = [&](int item) -> std::optional<SearchFieldValue> {
      SearchFieldValue value;
      if (item >= 1 && item <= kNumericItemLastText) {
        value.text = GetAttributeText(row.objectIndex, item - 1).value_or(std::string());
        return value;
      }
      const std::optional<double> number = ObjectNumber(kind, item, row);
      if (!number) return std::nullopt;
      value.isNumber = true;
      value.number = *number;
      return value;
    };
    if (!MatchesConditionSet(set, getter)) continue;
    SelectObject(kind, row.objectIndex);
    ++found;
  }
  return found;
}
