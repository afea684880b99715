/*
 * Builds the attribute card of one object as label and value lines. The layer's layout and
 * geometry kind choose the labels, and the row supplies the values. Without a row the labels stay
 * the same and the values are empty, so the card keeps its shape. AttrCardLineCount works out the
 * number of lines without a layer, so it has to agree with what MakeAttrCardLines pushes.
 */
#include "attributes/AttrCardLines.h"

#include <cstdio>

#include "attributes/AttrFormRules.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "layers/AttrListRow.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"

namespace {

// Header, user id, nine texts and figure make 12; a line adds its length (13), a polygon its area
// and perimeter (14).
constexpr int kPointLines = 12;
constexpr int kLineLines = 13;
constexpr int kPolygonLines = 14;
constexpr int kTextLines = 2;
constexpr int kRoadLines = 16;
// The road layout's shared-route values: the first four comma-separated values of field 5.
constexpr int kRoadSharedField = 5;
constexpr int kRoadSharedValues = 4;

// Indexed by the record's field number, so the order must follow the fields and there must be a
// label for each.
const char* const kStandardLabels[] = {"タイトル", "登録日", "登録者", "キーワード", "内容",
                                       "画像ファイル", "リンクファイル", "備考", "更新日"};

std::string Measure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return FormatThousands(text);
}

std::string Field(const AttrListRow* row, int field) {
  // An absent record reads as empty text, so callers need no test of their own.
  if (row == nullptr || row->attributes == nullptr) return {};
  return row->attributes->fields[static_cast<std::size_t>(field)];
}

}  // namespace

int AttrCardLineCount(int geometryKind, int attributeLayout) {
  // The layout is tested before the kind, in the same order as in MakeAttrCardLines.
  if (attributeLayout != kAttributeLayoutStandard) return kRoadLines;
  switch (geometryKind) {
    case kKindLine: return kLineLines;
    case kKindPolygon: return kPolygonLines;
    case kKindText: return kTextLines;
    default: return kPointLines;
  }
}

std::vector<AttrCardLine> MakeAttrCardLines(const Gen& layer, const AttrListRow* row) {
  const int kind = layer.GeometryKind();
  std::vector<AttrCardLine> lines;
  lines.push_back({"項目", "内容", false});
  // Drops the value when there is no row; otherwise the route number, computed from an empty id,
  // would show as "0".
  const auto add = [&](const char* label, std::string value) {
    lines.push_back({label, row != nullptr ? std::move(value) : std::string(), false});
  };
  const auto id = [&] { return row != nullptr ? std::to_string(row->userId) : std::string(); };
  if (layer.AttributeLayout() != kAttributeLayoutStandard) {
    add("User ID", id());
    add("路線番号", std::to_string(RouteNumberFromId(Field(row, 0))));
    add("路線番号ID", Field(row, 0));
    add("路線名", Field(row, 1));
    add("通称名", Field(row, 2));
    add("区間延長", row != nullptr ? Measure(row->measure1) : std::string());
    add("事務所名", Field(row, 3));
    add("住所", Field(row, 4));
    std::vector<std::string> shared;
    SplitCsvToVector(Field(row, kRoadSharedField), shared);
    const char* const sharedLabels[kRoadSharedValues] = {"重用路線２", "重用路線３", "重用路線４", "重用路線５"};
    for (int k = 0; k < kRoadSharedValues; ++k) {
      // With fewer than four stored values the remaining labels stay, with empty text.
      add(sharedLabels[k], k < static_cast<int>(shared.size()) ? shared[static_cast<std::size_t>(k)] : std::string());
    }
    add("通称名２", Field(row, 6));
    add("通称名３", Field(row, 7));
    lines.push_back({"図形", {}, true});
    return lines;
  }
  if (kind == kKindText) {
    add("注記", Field(row, kAttrTitle));
    return lines;
  }
  add("User ID", id());
  for (int f = 0; f < kAttrFieldCount; ++f) add(kStandardLabels[f], Field(row, f));
  lines.push_back({"図形", {}, true});
  if (kind == kKindLine) add("距離(m)", row != nullptr ? Measure(row->measure1) : std::string());
  if (kind == kKindPolygon) {
    add("面積(m2)", row != nullptr ? Measure(row->measure1) : std::string());
    add("周長(m)", row != nullptr ? Measure(row->measure2) : std::string());
  }
  return lines;
}
