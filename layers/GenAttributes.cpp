// The attribute records of the user layer and their column view.
#include <algorithm>
#include <array>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"

namespace {

// Text columns are counted from 0 here. Column 3 has no text of its own, and columns 6 to 9 are
// four views of one comma-separated field, so the twelve columns rest on eight record fields.
constexpr int kRoadColumnCount = 12;
constexpr int kRoadLengthColumn = 3;
constexpr int kRoadFirstRouteColumn = 6;
constexpr int kRoadRouteColumns = 4;
// Fields the road layout lets the user set (the routes and the other names come from
// imported tables).
constexpr int kRoadSettableFields = 5;

// The order must match kRoadColumnField, since both are indexed by the same zero-based column: a
// name moved here without its field would head the wrong data.
const std::array<const char*, kRoadColumnCount>& RoadColumnNames() {
  static const std::array<const char*, kRoadColumnCount> names = {
      "路線番号ID", "路線名", "通称名", "区間延長", "事務所名", "住所",
      "重用路線２", "重用路線３", "重用路線４", "重用路線５", "通称名２", "通称名３"};
  return names;
}

// The field behind each road column; -1 for the length, kAttrImageFile for the routes.
constexpr std::array<int, kRoadColumnCount> kRoadColumnField = {0, 1, 2, -1, 3, 4, 5, 5, 5, 5, 6, 7};

}  // namespace

// Slot 0 is a placeholder, so index 0 gives nullptr just as one past the end does. A deleted
// record is still returned, and callers test its state. The pointer goes into the vector and is
// lost once attributes_ grows or is cleared.
GENATR* Gen::GetAttributes(int index) {
  return IsValidAttributeIndex(index) ? &attributes_[index] : nullptr;
}

const GENATR* Gen::GetAttributes(int index) const {
  return IsValidAttributeIndex(index) ? &attributes_[index] : nullptr;
}

bool Gen::IsValidAttributeIndex(int index) const {
  return index > 0 && static_cast<std::size_t>(index) < attributes_.size();
}

// Swapping with an empty vector gives the storage back, which clear() would keep. Slot 0 goes too;
// ParseBinary puts it back before it appends.
void Gen::ClearAttributes() { std::vector<GENATR>().swap(attributes_); }

// Deleted records stay in their slots so that the indexes of the others do not move, hence a count
// by state and not by size.
int Gen::GetLiveAttributeCount() const {
  int live = 0;
  for (std::size_t i = 1; i < attributes_.size(); ++i) {
    if (attributes_[i].state != kStateDeleted) ++live;
  }
  return live;
}

// Layouts 2 and 3 are defined by the subsystems that make such layers; until then every
// layout other than the standard one is shown through the road columns.
bool Gen::UsesRoadColumns() const { return AttributeLayout() != kAttributeLayoutStandard; }

// Columns are counted from 1 here because 0 is the user ID, while GetAttributeText counts from 0.
// Road column 4 in this method is therefore text column 3, the length. An unknown column gives an
// empty name.
std::string Gen::GetColumnName(int column) const {
  if (column == 0) return "UserID";
  if (UsesRoadColumns()) {
    if (column >= 1 && column <= kRoadColumnCount) return RoadColumnNames()[column - 1];
    if (column == kRoadColumnCount + 1) return "表示色";
    if (column == kRoadColumnCount + 2) return "線種";
    return {};
  }
  if (column >= 1 && column <= kAttrFieldCount) return StandardAttributeNames()[column - 1];
  const int kind = GeometryKind();
  switch (column) {
    case 10: return "表示色";
    case 11:
      if (kind == kKindPoint) return "記号";
      if (kind == kKindLine) return "線種";
      if (kind == kKindPolygon) return "塗り";
      return {};
    case 12:
      if (kind == kKindLine) return "距離(m)";
      if (kind == kKindPolygon) return "境界線色";
      return {};
    case 13: return kind == kKindPolygon ? "境界線" : std::string();
    case 14: return kind == kKindPolygon ? "面積(m2)" : std::string();
    case 15: return kind == kKindPolygon ? "周長(m)" : std::string();
    default: return {};
  }
}

// An empty field comes back as an empty string; nullopt means that there is no value to show, as
// for a deleted record, a column out of range or the road length.
std::optional<std::string> Gen::GetAttributeText(int index, int column) const {
  const GENATR* record = GetAttributes(index);
  if (record == nullptr || record->state == kStateDeleted) return std::nullopt;
  if (!UsesRoadColumns()) {
    if (column < 0 || column >= kAttrFieldCount) return std::nullopt;
    return record->fields[column];
  }
  // The length column has to be turned away here, because its entry in kRoadColumnField is -1 and
  // would index before the fields.
  if (column < 0 || column >= kRoadColumnCount || column == kRoadLengthColumn) return std::nullopt;
  const std::string& field = record->fields[kRoadColumnField[column]];
  if (column >= kRoadFirstRouteColumn && column < kRoadFirstRouteColumn + kRoadRouteColumns) {
    std::vector<std::string> parts;
    SplitCsvToVector(field, parts);
    // Column 8 wants part 2, the third route. If the field splits into only two parts, the result
    // is nullopt and not an empty string.
    const std::size_t part = static_cast<std::size_t>(column - kRoadFirstRouteColumn);
    if (part >= parts.size()) return std::nullopt;
    return parts[part];
  }
  return field;
}

double Gen::GetAttributeNumber(int index, int column) const {
  const int columns = UsesRoadColumns() ? kRoadColumnCount : kAttrFieldCount;
  if (column < 0 || column >= columns) return kNoNumber;
  std::optional<std::string> text = GetAttributeText(index, column);
  return text ? ParseNumber(*text) : kNoNumber;
}

// One text that is not a number settles the answer as false, while records without a text (-1) are
// passed over. At least one number is needed, so a column with no values is not numeric.
bool Gen::IsNumericColumn(int column) const {
  bool found = false;
  for (std::size_t i = 1; i < attributes_.size(); ++i) {
    if (attributes_[i].state == kStateDeleted) continue;
    std::optional<std::string> text = GetAttributeText(static_cast<int>(i), column);
    const int number = text ? IsNumberText(*text) : -1;
    if (number == 0) return false;
    if (number == 1) found = true;
  }
  return found;
}

// Widths are CP932 lengths, the larger of the heading and the longest live text. The position in
// names is also the zero-based column for GetAttributeText.
void Gen::GetColumnWidths(std::vector<int>& widths) const {
  widths.clear();
  std::vector<std::string> names;
  GetAttributeFieldNames(names);
  for (std::size_t c = 0; c < names.size(); ++c) {
    int width = static_cast<int>(platform::Cp932Length(names[c]));
    for (std::size_t i = 1; i < attributes_.size(); ++i) {
      if (attributes_[i].state == kStateDeleted) continue;
      std::optional<std::string> text = GetAttributeText(static_cast<int>(i), static_cast<int>(c));
      if (text) width = std::max(width, static_cast<int>(platform::Cp932Length(*text)));
    }
    widths.push_back(width);
  }
}

// Names are appended to what the vector already holds, so a caller wanting only these passes an
// empty one.
void Gen::GetAttributeFieldNames(std::vector<std::string>& names) const {
  if (UsesRoadColumns()) {
    names.insert(names.end(), RoadColumnNames().begin(), RoadColumnNames().end());
  } else {
    names.insert(names.end(), StandardAttributeNames().begin(), StandardAttributeNames().end());
  }
}

// The number is that of a record field, not of a road column: field 3 is what road column 4 shows,
// as column 3 is the length.
bool Gen::SetAttributeField(int index, int field, const std::string& text) {
  GENATR* record = GetAttributes(index);
  const int fields = UsesRoadColumns() ? kRoadSettableFields : kAttrFieldCount;
  if (record == nullptr || record->state == kStateDeleted || field < 0 || field >= fields) {
    return false;
  }
  record->fields[field] = text;
  return true;
}
