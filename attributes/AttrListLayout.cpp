/*
 * Supplies the rows, headings, cell texts, window size and caption of a layer's list, chosen by
 * the layer's geometry kind and attribute layout. CollectListEntries makes the rows, and
 * AttrListCellText later looks up one cell by the row's object index and a column number. Those
 * column numbers are positions in the headings from AttrListColumns, so a column inserted or moved
 * there needs the same change in the cell code. Nothing is cached here: an object deleted after
 * its row was made gives empty cells.
 */
#include "attributes/AttrListLayout.h"

#include <array>
#include <cstdio>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "layers/Gen.h"

namespace {

constexpr bool kLeft = false;
constexpr bool kRight = true;

// Layouts from 2 on have their own windows elsewhere; the list gives them the standard
// columns in a wider window and leaves their cells empty.
constexpr int kFirstSpecialLayout = 2;

// Totals from which the caption switches to kilometres (lengths) and square kilometres.
constexpr double kKilometreThreshold = 1000000.0;
// Totals are in square metres, so the switch comes at 1,000 square kilometres, just as lengths
// switch at 1,000 km.
constexpr double kSquareKilometreThreshold = 1000000000.0;

// Route-number identifiers from this value on carry a prefix above the last four digits.
constexpr int kRouteIdPrefixFrom = 70000;
// The remainder removes the prefix and the divisor then drops the last digit: 71234 becomes 1234,
// then 123.
constexpr int kRouteIdModulus = 10000;
constexpr int kRouteIdDivisor = 10;

// Columns 2 to 10 are the nine attribute texts in field order; AttrListCellText relies on this
// when it takes column - 2 as the field number.
constexpr std::array<AttrListColumn, 11> kStandardHead = {{
    {"No", kRight, 30},
    {"UserID", kRight, 50},
    {"タイトル", kLeft, 100},
    {"登録日", kLeft, 20},
    {"登録者", kLeft, 20},
    {"キーワード", kLeft, 100},
    {"内容", kLeft, 100},
    {"画像ファイル", kLeft, 20},
    {"リンクファイル", kLeft, 20},
    {"備考", kLeft, 20},
    {"更新日", kLeft, 20},
}};

// The positions are used as case numbers in RoadTextField and AttrListCellText, for example 6 for
// the section length and 9 to 12 for the shared routes.
constexpr std::array<AttrListColumn, 17> kRoadColumns = {{
    {"No", kRight, 30},
    {"UserID", kRight, 50},
    {"路線番号", kRight, 50},
    {"路線番号ID", kRight, 50},
    {"路線名", kLeft, 70},
    {"通称名", kLeft, 80},
    {"区間延長", kRight, 50},
    {"事務所名", kLeft, 60},
    {"住所", kLeft, 100},
    {"重用路線２", kRight, 50},
    {"重用路線３", kRight, 50},
    {"重用路線４", kRight, 50},
    {"重用路線５", kRight, 50},
    {"通称名２", kLeft, 50},
    {"通称名３", kLeft, 50},
    {"表示色", kRight, 20},
    {"線種", kRight, 20},
}};

// Window sizes by layout.
constexpr AttrListWindowSize kStandardSize{680, 200};
constexpr AttrListWindowSize kRoadSize{920, 200};
constexpr AttrListWindowSize kSpecialSize{1320, 200};
constexpr AttrListWindowSize kTextLayerSize{200, 400};

// Road-route cells of the nine texts: the attribute field of each text column.
int RoadTextField(int column) {
  // The field order skips the columns that are not plain texts: 6 is a measure, and 9 to 12 are
  // split out of the image file field, so column 13 continues with the link file field. Columns
  // that AttrListCellText handles itself give -1 here.
  switch (column) {
    case 3: return kAttrTitle;
    case 4: return kAttrRegistrationDate;
    case 5: return kAttrRegistrant;
    case 7: return kAttrKeyword;
    case 8: return kAttrContent;
    case 13: return kAttrLinkFile;
    case 14: return kAttrRemarks;
    default: return -1;
  }
}

std::string FormatInt(long long v) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", v);
  return text;
}

// One shape for all kinds, so the meaning of a member depends on the kind. style1 is the colour
// (the fill colour for polygons), style2 the symbol, line style or fill code, and style3 and
// style4 the polygon boundary's colour and style. measure1 is a length or an area, measure2 a
// perimeter. Members a kind does not use stay 0.
struct ObjectValues {
  int userId = 0;
  long long style1 = 0, style2 = 0, style3 = 0, style4 = 0;
  double measure1 = 0.0, measure2 = 0.0;
};

// The row values of a live object, as Gen::CollectListRows would fill them; false for an
// index outside the array or a deleted object.
bool ReadObjectValues(const Gen& layer, int i, ObjectValues& v) {
  // Object indexes start at 1. Each case checks the range before it touches the record, because an
  // entry may hold an index the layer no longer has.
  switch (layer.GeometryKind()) {
    case kKindPoint: {
      if (i < 1 || i > layer.PointRecordCount()) return false;
      const GenPoint& p = layer.Point(i);
      if (p.state == kStateDeleted) return false;
      v.userId = p.id;
      // The signed cast decides the number shown: a colour with all 32 bits set appears as -1.
      v.style1 = static_cast<std::int32_t>(p.colour);
      v.style2 = p.symbol;
      return true;
    }
    case kKindLine: {
      if (i < 1 || i > layer.LineRecordCount()) return false;
      const GenLine& l = layer.Line(i);
      if (l.state == kStateDeleted) return false;
      v.userId = l.id;
      v.style1 = static_cast<std::int32_t>(l.colour);
      v.style2 = l.lineStyle;
      v.measure1 = l.length;
      return true;
    }
    case kKindPolygon: {
      if (i < 1 || i > layer.PolygonRecordCount()) return false;
      const GenPolygon& p = layer.Polygon(i);
      if (p.state == kStateDeleted) return false;
      v.userId = p.id;
      v.style1 = static_cast<std::int32_t>(p.fillColour);
      v.style2 = p.fillCode;
      v.style3 = static_cast<std::int32_t>(p.boundaryColour);
      v.style4 = p.boundaryStyle;
      v.measure1 = p.area;
      v.measure2 = p.perimeter;
      return true;
    }
    case kKindText:
      // The order of the tests matters: Text(i) is reached only with an index in range.
      if (i < 1 || i > layer.TextRecordCount() || layer.Text(i).state == kStateDeleted) return false;
      // The object index stands in for a user id on text layers.
      v.userId = i;
      return true;
    default: return false;
  }
}

GenAttrTextPtr Field(const Gen& layer, int index, int field) {
  // An object may have no attribute record; it then gives an empty pointer, which FieldText turns
  // into an empty string.
  const GENATR* record = layer.GetAttributes(index);
  return record != nullptr ? record->GetField(field) : GenAttrTextPtr();
}

std::string FieldText(const Gen& layer, int index, int field) {
  const GenAttrTextPtr text = Field(layer, index, field);
  return text ? std::string(*text) : std::string();
}

}  // namespace

void CollectListEntries(const Gen& layer, bool selectedOnly, std::vector<AttrListEntry>& rows) {
  rows.clear();
  const int count = layer.ObjectRecordCount();
  // Reserves for the whole layer, even when only selected objects are wanted, so the vector does
  // not reallocate while it fills.
  rows.reserve(static_cast<std::size_t>(count));
  std::int32_t number = 0;
  for (int i = 1; i <= count; ++i) {
    const int state = layer.GetObjectState(i);
    if (state == kStateDeleted || (selectedOnly && state != kStateSelected)) continue;
    // The number advances only for rows that are kept, so it has no gaps. With object 1 live, 2
    // deleted and 3 selected, the full list numbers objects 1 and 3 as 1 and 2; the selected list
    // holds object 3 as row 1.
    rows.push_back(AttrListEntry{++number, i, state == kStateSelected ? 1 : 0});
  }
}

bool IsRoadListLayout(const Gen& layer) {
  // Text layers are excluded whatever their layout value, so they keep their own two columns.
  return layer.GeometryKind() != kKindText && layer.AttributeLayout() == kAttributeLayoutRoad;
}

bool IsSpecialListLayout(const Gen& layer) {
  return layer.GeometryKind() != kKindText && layer.AttributeLayout() >= kFirstSpecialLayout;
}

std::vector<AttrListColumn> AttrListColumns(const Gen& layer) {
  const int kind = layer.GeometryKind();
  if (kind == kKindText) return {{"No", kRight, 30}, {"注記", kLeft, 150}};
  if (IsRoadListLayout(layer)) return {kRoadColumns.begin(), kRoadColumns.end()};
  std::vector<AttrListColumn> columns(kStandardHead.begin(), kStandardHead.end());
  // Becomes column 11. The columns added after it depend on the kind, so from 13 on the same
  // number means different things for lines and polygons.
  columns.push_back({"表示色", kRight, 20});
  switch (kind) {
    case kKindPoint: columns.push_back({"記号", kRight, 20}); break;
    case kKindLine:
      columns.push_back({"線種", kRight, 20});
      columns.push_back({"距離(m)", kRight, 20});
      break;
    case kKindPolygon:
      columns.push_back({"塗り", kRight, 20});
      columns.push_back({"境界線色", kRight, 20});
      columns.push_back({"境界線", kRight, 20});
      columns.push_back({"面積(m2)", kRight, 20});
      columns.push_back({"周長(m)", kRight, 20});
      break;
    default: break;
  }
  return columns;
}

int RoadRouteNumber(const std::string& identifier) {
  long long n = ReadLeadingInteger(identifier);
  // Applies from 70000 up: "71234" gives 123, while "12345" is below the limit and gives 1234.
  // Text without a leading number gives 0.
  if (n >= kRouteIdPrefixFrom) n %= kRouteIdModulus;
  return static_cast<int>(n / kRouteIdDivisor);
}

std::string FormatWholeWithCommas(double value) {
  char text[64];
  // Rounds to a whole number before the commas go in: 1234567.8 becomes "1,234,568".
  std::snprintf(text, sizeof text, "%.0f", value);
  return FormatThousands(text);
}

std::string AttrListCellText(const Gen& layer, const AttrListEntry& entry, int column) {
  ObjectValues v;
  // Comes before everything else, so a deleted or missing object loses its row number as well as
  // its values.
  if (!ReadObjectValues(layer, entry.objectIndex, v)) return {};
  const int i = entry.objectIndex;
  // Answered before the layout tests, so the special layouts also show the row number; their other
  // cells are empty.
  if (column == 0) return FormatInt(entry.row);
  if (layer.GeometryKind() == kKindText) return column == 1 ? FieldText(layer, i, kAttrTitle) : std::string();
  if (IsSpecialListLayout(layer)) return {};
  if (IsRoadListLayout(layer)) {
    switch (column) {
      case 1: return FormatInt(v.userId);
      case 2: return FormatInt(RoadRouteNumber(FieldText(layer, i, kAttrTitle)));
      case 6: return FormatWholeWithCommas(v.measure1);
      case 9:
      case 10:
      case 11:
      case 12: {
        std::vector<std::string> parts;
        // The four shared routes are one CSV text, split again for each cell. With "12,45" column
        // 9 shows 12, column 10 shows 45, and 11 and 12 are empty.
        SplitCsvToVector(FieldText(layer, i, kAttrImageFile), parts);
        const std::size_t k = static_cast<std::size_t>(column - 9);
        return k < parts.size() ? parts[k] : std::string();
      }
      case 15: return FormatInt(v.style1);
      case 16: return FormatInt(v.style2);
      default: {
        // Reached by the plain text columns and by column numbers outside the table; the latter
        // get -1 and so an empty cell.
        const int field = RoadTextField(column);
        return field >= 0 ? FieldText(layer, i, field) : std::string();
      }
    }
  }
  if (column == 1) return FormatInt(v.userId);
  if (column >= 2 && column <= 10) return FieldText(layer, i, column - 2);
  const bool polygons = layer.GeometryKind() == kKindPolygon;
  const bool lines = layer.GeometryKind() == kKindLine;
  // Must match the columns AttrListColumns appends for each kind. Column 13 is the length for
  // lines but the boundary colour for polygons, and points end at 12. A column the kind does not
  // have falls through to the empty text at the end.
  switch (column) {
    case 11: return FormatInt(v.style1);
    case 12: return FormatInt(v.style2);
    case 13:
      if (lines) return FormatWholeWithCommas(v.measure1);
      if (polygons) return FormatInt(v.style3);
      break;
    case 14:
      if (polygons) return FormatInt(v.style4);
      break;
    case 15:
      if (polygons) return FormatWholeWithCommas(v.measure1);
      break;
    case 16:
      if (polygons) return FormatWholeWithCommas(v.measure2);
      break;
    default: break;
  }
  return {};
}

AttrListWindowSize AttrListInitialSize(const Gen& layer) {
  // The kind is tested before the layout, as in AttrListColumns, so the window fits the columns it
  // will hold.
  if (layer.GeometryKind() == kKindText) return kTextLayerSize;
  if (IsRoadListLayout(layer)) return kRoadSize;
  if (IsSpecialListLayout(layer)) return kSpecialSize;
  return kStandardSize;
}

std::string FormatAttrListCaption(const std::string& layerName, int geometryKind,
                                  int selectedRows, int liveRecords, double lengthTotal,
                                  double areaTotal) {
  char head[64];
  std::snprintf(head, sizeof head, "  [ %d/%d 選択 ]", selectedRows, liveRecords);
  std::string caption = "属性情報  " + layerName + head;
  // Without a selection there are no totals to show.
  if (selectedRows <= 0) return caption;
  const auto lengthPart = [](const char* word, double total) {
    // The unrounded total is compared, so 999999.6 still prints as "1,000,000m", while 1234567
    // prints as "1,235km".
    if (total < kKilometreThreshold) return std::string("   ") + word + " " + FormatWholeWithCommas(total) + "m";
    return std::string("   ") + word + " " + FormatWholeWithCommas(total / 1000.0) + "km";
  };
  if (geometryKind == kKindLine) {
    caption += lengthPart("距離", lengthTotal);
  } else if (geometryKind == kKindPolygon) {
    // A negative total marks an area that could not be measured. It has to be caught first, or it
    // would pass the next test and be printed as an area. The perimeter is still added below.
    if (areaTotal < 0.0) {
      caption += "   面積集計不可";
    } else if (areaTotal < kSquareKilometreThreshold) {
      caption += "   面積 " + FormatWholeWithCommas(areaTotal) + "㎡";
    } else {
      // 2,500,000,000 square metres are shown as 2,500 square kilometres.
      caption += "   面積 " + FormatWholeWithCommas(areaTotal / 1000000.0) + "k㎡";
    }
    caption += lengthPart("周長", lengthTotal);
  }
  return caption;
}

std::string FormatAttrListCaption(const Gen& layer, int selectedRows) {
  const int kind = layer.GeometryKind();
  // selectedRows only decides whether totals are fetched; the sums come from the layer's own
  // selection, not from the rows of the list. The area is requested for polygon layers only, as
  // the other kinds do not show it.
  const double length = selectedRows > 0 ? layer.GetSelectedLengthTotal() : 0.0;
  const double area = selectedRows > 0 && kind == kKindPolygon ? layer.GetSelectedAreaTotal() : 0.0;
  return FormatAttrListCaption(layer.DisplayName(), kind, selectedRows, layer.GetLiveAttributeCount(),
                               length, area);
}
