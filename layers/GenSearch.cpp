// Condition, keyword, text and date searches over the attributes of a user layer.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/LayerDrawer.h"
#include "layers/GenRecords.h"
#include "layers/SearchCondition.h"
#include "layers/SearchConditionSet.h"

namespace {

constexpr int kNumericItemUserId = 0;
// Items 1 to 9 stand for the attribute fields 0 to 8, one higher than the field index because 0 is
// the user id.
constexpr int kNumericItemLastText = 9;
// Numeric items after the attribute texts: colour, symbol, line style, fill, boundary
// colour, boundary style, length, area, perimeter.
enum { kItemColour = 10, kItemSymbol, kItemLineStyle, kItemFill, kItemBoundaryColour,
       kItemBoundaryStyle, kItemLength, kItemArea, kItemPerimeter };

// The object's own number for a numeric item, or none when the item does not apply to
// the kind. Colours compare as unsigned COLORREF values; measures rounded half away from
// zero.
std::optional<double> ObjectNumber(int kind, int item, const AttrListRow& row) {
  // The way through unsigned keeps a colour with its top bit set from comparing as negative: -1
  // becomes 4294967295.
  const auto colour = [](std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); };
  switch (item) {
    case kNumericItemUserId: return row.userId;
    case kItemColour: return colour(row.style1);
    // style2 holds the symbol, line style or fill code depending on the kind, so each of the three
    // items answers for its own kind only.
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

bool IsSearchableKind(int kind) {
  return kind == kKindPoint || kind == kKindLine || kind == kKindPolygon;
}

// The user id a keyword search compares: the search text's leading decimal integer, 0
// without one.
int SearchTextId(std::string_view text) {
  // from_chars leaves value alone when it finds no number or one too large for an int, so the 0
  // set here is the answer then. "12ab" gives 12 and "-5" gives -5, but " 12" gives 0, as leading
  // blanks are not skipped.
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

Gen::DisplayFilter Gen::ClassFilter() const {
  // Only hideUnclassified is taken over from the current display filter; the other settings stay
  // at their defaults and do not narrow a search.
  DisplayFilter filter;
  filter.hideUnclassified = CurrentDisplayFilter().hideUnclassified;
  return filter;
}

// Adds the matching candidates to the selection without clearing it first, and returns how many
// matched. A candidate listed twice counts twice.
int Gen::SelectByKeyword(const SearchCondition& request, const std::vector<int>& candidates) {
  const int kind = GeometryKind();
  // The search text is lowered once here rather than for each object. The request still travels
  // along, since the matching functions need its options.
  const std::string search =
      request.matchCase != 0 ? request.text : LowerSearchText(request.text);
  int found = 0;
  if (kind == kKindText) {
    for (int index : candidates) {
      // Candidates come from the caller, so indexes outside the 1-based array are dropped before
      // texts_ is touched.
      if (index < 1 || index > textCount_ || texts_[index].state == kStateDeleted) continue;
      const GENATR* record = GetAttributes(index);
      const std::string_view text =
          record != nullptr ? std::string_view(record->fields[kAttrTitle]) : std::string_view();
      // A text object without a record is compared as an empty text rather than skipped. The class
      // filter is not applied to texts.
      if (!MatchesTextObject(request, text, search)) continue;
      SelectObject(kind, index);
      ++found;
    }
    return found;
  }
  if (!IsSearchableKind(kind)) return 0;
  const int id = SearchTextId(request.text);
  const DisplayFilter filter = ClassFilter();
  // Stands in for objects that have no attribute record, so that they too go through the same
  // comparison.
  const GENATR empty;
  const int count = ObjectRecordCount();
  for (int index : candidates) {
    if (index < 1 || index > count || GetObjectState(index) == kStateDeleted) continue;
    if (!PassesDisplayFilter(filter, kind, index)) continue;
    const GENATR* record = GetAttributes(index);
    // With the user id bit set an equal id is enough by itself, and the texts are then not
    // compared.
    const bool match =
        ((request.target & kKeywordUserIdBit) != 0 && GetObjectId(index) == id) ||
        MatchesKeywordText(request, record != nullptr ? *record : empty, AttributeLayout(),
                           search);
    if (!match) continue;
    SelectObject(kind, index);
    ++found;
  }
  return found;
}

int Gen::SelectByDate(const SearchCondition& request) {
  const int kind = GeometryKind();
  if (!IsSearchableKind(kind) || request.text.empty()) return 0;
  // Any target other than kDateUpdate means the registration date.
  const std::size_t field = request.target == kDateUpdate ? kAttrUpdateDate : kAttrRegistrationDate;
  const DisplayFilter filter = ClassFilter();
  std::vector<int> live;
  ListLiveObjects(live);
  int found = 0;
  for (int index : live) {
    if (!PassesDisplayFilter(filter, kind, index)) continue;
    const GENATR* record = GetAttributes(index);
    // request.from and request.text are the two bounds handed to the range test, which is why an
    // empty text ended the search above. An object without a record has no date and is left out.
    if (record == nullptr || !DateInRange(record->fields[field], request.from, request.text))
      continue;
    SelectObject(kind, index);
    ++found;
  }
  return found;
}

int Gen::SelectByTextCondition(const SearchConditionSet& set) {
  const int kind = GeometryKind();
  if (!IsSearchableKind(kind)) return 0;
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  const DisplayFilter filter = ClassFilter();
  int found = 0;
  for (const AttrListRow& row : rows) {
    if (!PassesDisplayFilter(filter, kind, row.objectIndex)) continue;
    // Items are field indexes counted from 0 here. A missing text is answered as an empty one, so
    // the getter gives a value for each item and conditions on empty texts can still be tested.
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
  if (!IsSearchableKind(kind)) return 0;
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  const DisplayFilter filter = ClassFilter();
  int found = 0;
  for (const AttrListRow& row : rows) {
    if (!PassesDisplayFilter(filter, kind, row.objectIndex)) continue;
    // Item numbers fall into three ranges: 0 is the user id, 1 to 9 are texts and 10 to 18 are
    // style values and measures. Item 3 thus reads text field 2, and item 16 the length of a line.
    const auto getter = [&](int item) -> std::optional<SearchFieldValue> {
      SearchFieldValue value;
      if (item >= 1 && item <= kNumericItemLastText) {
        value.text = GetAttributeText(row.objectIndex, item - 1).value_or(std::string());
        return value;
      }
      const std::optional<double> number = ObjectNumber(kind, item, row);
      // No value at all, instead of 0, tells the matcher that the item does not exist for this
      // kind, such as a symbol (11) asked of a line.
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

// Selects each object that FindObjectsById lists, without applying the class filter.
int Gen::SelectById(int id) {
  const int kind = GeometryKind();
  if (!IsSearchableKind(kind)) return 0;
  std::vector<int> found;
  FindObjectsById(id, found);
  for (int index : found) SelectObject(kind, index);
  return static_cast<int>(found.size());
}

int Gen::SelectByKeyText(std::string_view text) {
  const int kind = GeometryKind();
  if (!IsSearchableKind(kind)) return 0;
  std::vector<int> live;
  ListLiveObjects(live);
  int found = 0;
  for (int index : live) {
    const GENATR* record = GetAttributes(index);
    // The keyword must be equal as a whole and in case; nothing is lowered or trimmed.
    if (record == nullptr || record->fields[kAttrKeyword] != text) continue;
    SelectObject(kind, index);
    ++found;
  }
  return found;
}

int Gen::SearchJoinedCsv(const SearchConditionSet& set, std::vector<int>* found) {
  // Cleared before the early returns, so the caller never sees the result of an earlier search.
  if (found != nullptr) found->clear();
  if (JoinedCsv().RowCount() == 0) return 0;
  const bool quiet = set.quiet != 0;
  if (!IsSelectableNow()) {
    if (!quiet) ShowWarning("%s レイヤは非表示です。", DisplayName().c_str());
    return 0;
  }
  // Unlike the SelectBy methods, this search replaces the selection. It does so only after the
  // checks above, so a hidden layer or an empty table leaves the selection alone.
  DeselectAll();
  std::vector<AttrListRow> rows;
  CollectCsvListRows(rows, false, ClassFilter().hideUnclassified);
  // The objects of each id or keyword, gathered once rather than scanned per row.
  const bool byKey = JoinType() == kJoinByKeyword;
  const int kind = GeometryKind();
  // Only the map that fits the join type is filled, and a row later finds its objects by one
  // lookup.
  std::unordered_map<std::string, std::vector<int>> byKeyword;
  std::unordered_map<int, std::vector<int>> byId;
  std::vector<int> live;
  ListLiveObjects(live);
  for (int index : live) {
    if (byKey) {
      const GENATR* record = GetAttributes(index);
      if (record != nullptr) byKeyword[record->fields[kAttrKeyword]].push_back(index);
    } else {
      byId[GetObjectId(index)].push_back(index);
    }
  }
  const auto selectAll = [&](const std::vector<int>* objects) {
    if (objects == nullptr) return 0;
    for (int index : *objects) SelectObject(kind, index);
    return static_cast<int>(objects->size());
  };
  // Counts objects per matching row, not rows: two matching rows whose shared key belongs to 3
  // objects give 6, and a matching row without objects adds nothing although it is still listed in
  // found.
  int total = 0;
  for (AttrListRow& row : rows) {
    // Reset before the row can be skipped, so that hidden rows do not reach the list with an old
    // flag.
    row.selected = 0;  // from here on the row's found flag
    if (row.style1 == -1 || row.joinedRow == nullptr) continue;  // hidden by the classes
    const JoinedCsvRow& csv = *row.joinedRow;
    const auto getter = [&](int item) -> std::optional<SearchFieldValue> {
      // Items are column indexes of the joined table; a column that this row does not have gives
      // no value.
      if (item < 0 || static_cast<std::size_t>(item) >= csv.fields.size()) return std::nullopt;
      SearchFieldValue value;
      value.text = csv.fields[static_cast<std::size_t>(item)];
      return value;
    };
    if (!MatchesConditionSet(set, getter)) continue;
    row.selected = 1;
    if (found != nullptr) found->push_back(row.objectIndex);
    if (byKey) {
      const auto it = byKeyword.find(csv.key.value_or(std::string()));
      total += selectAll(it != byKeyword.end() ? &it->second : nullptr);
    } else {
      const auto it = byId.find(csv.id);
      total += selectAll(it != byId.end() ? &it->second : nullptr);
    }
  }
  // The joined-table list shows the rows found, and as the sender it keeps its own state.
  QWidget* sender = nullptr;
  if (!quiet && total > 0 && Drawer() != nullptr) sender = Drawer()->ShowJoinedCsvRows(rows);
  if (!quiet && total == 0) ShowWarning("%s", "該当するデータが見つかりませんでした。");
  // Needed even when nothing was found, because DeselectAll has already changed the selection.
  RedrawSelectionChange(sender);
  return total;
}
