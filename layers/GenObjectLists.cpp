// The user layer's answers to the windows and operations that work on its objects as a
// whole: index lists, boxes, the outline of the selection, the rows of the list windows and
// the values, ranges and distinct values of a list column.
//
// Every answer is one scan of a record array in index order; nothing is cached.
#include <algorithm>
#include <cstdio>

#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "layers/Gen.h"

namespace {

// List columns of the standard layout (the road layout is below).
constexpr int kColumnUserId = 0;
// Columns between the user id and this one have no case of their own; they fall through to the
// attribute fields as column - 1.
constexpr int kColumnStyle1 = 10;
constexpr int kColumnStyle2 = 11;
// Number 12 has two meanings: the measure of points, lines and texts here, and the third style of
// a polygon below. The geometry kind has to be tested before the number is read.
constexpr int kColumnMeasure1 = 12;  // points, lines, texts
constexpr int kColumnPolygonStyle3 = 12;
constexpr int kColumnPolygonStyle4 = 13;
constexpr int kColumnPolygonArea = 14;
constexpr int kColumnPolygonPerimeter = 15;
// The road layout: twelve road columns after the user id, then two styles.
constexpr int kRoadColumnLength = 4;
// Numbers overlap with the standard layout: 13 is the first style of a road but the fourth style
// of a polygon. Code that reads a column must therefore know the layout first.
constexpr int kRoadColumnStyle1 = 13;
constexpr int kRoadColumnStyle2 = 14;
constexpr int kNoColumn = -1;

// The first flag stands in for an empty rectangle, so r needs no starting value: the first call
// copies add and clears the flag, later calls widen r. Boxes 0..2 and 5..6 in x give 0..6.
void UniteRect(FRECT& r, const FRECT& add, bool& first) {
  if (first) {
    r = add;
    first = false;
    return;
  }
  r.xmin = std::min(r.xmin, add.xmin);
  r.ymin = std::min(r.ymin, add.ymin);
  r.xmax = std::max(r.xmax, add.xmax);
  r.ymax = std::max(r.ymax, add.ymax);
}

std::string FormatInt(int v) {
  // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes hold every
  // value.
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  return text;
}

std::string FormatWhole(double v) {
  char text[64];
  // Rounds rather than cuts: 1234.6 becomes "1235". An area of -1, which marks a polygon that
  // could not be measured, comes out as "-1".
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

// A column value as the distinct-value lists compare it: cut and trimmed.
std::string ColumnValueKey(const std::string& text) {
  // The cut comes before the trim, so blanks that the cut leaves at the end go too. Texts that
  // differ only beyond kColumnValueBytes get the same key and count as one value.
  return TrimText(StrNCopyMbcs(text, kColumnValueBytes));
}

}  // namespace

// --- Index lists -----------------------------------------------------------------------------

namespace {

// Indexes of the records of array (1..count) that keep, in ascending order.
template <typename Record, typename Keep>
int CollectIndexes(const std::vector<Record>& array, int count, Keep keep, std::vector<int>& out) {
  out.clear();
  // Record arrays are counted from 1, so array must hold at least count + 1 elements; slot 0 is
  // not looked at.
  for (int i = 1; i <= count; ++i) {
    if (keep(array[i])) out.push_back(i);
  }
  return static_cast<int>(out.size());
}

}  // namespace

// The generic lambda works on each record type because all four have a state member. A geometry
// kind without records of its own yields an empty list, not the caller's old contents.
int Gen::GetSelectedIndices(std::vector<int>& indexes) const {
  auto selected = [](const auto& r) { return r.state == kStateSelected; };
  switch (GeometryKind()) {
    case kKindPoint: return CollectIndexes(points_, pointCount_, selected, indexes);
    case kKindLine: return CollectIndexes(lines_, lineCount_, selected, indexes);
    case kKindPolygon: return CollectIndexes(polygons_, polygonCount_, selected, indexes);
    case kKindText: return CollectIndexes(texts_, textCount_, selected, indexes);
    default: indexes.clear(); return 0;
  }
}

int Gen::ListLiveObjects(std::vector<int>& indexes) const {
  // Selected records count as live as well; only the deleted state is left out.
  auto live = [](const auto& r) { return r.state != kStateDeleted; };
  switch (GeometryKind()) {
    case kKindPoint: return CollectIndexes(points_, pointCount_, live, indexes);
    case kKindLine: return CollectIndexes(lines_, lineCount_, live, indexes);
    case kKindPolygon: return CollectIndexes(polygons_, polygonCount_, live, indexes);
    case kKindText: return CollectIndexes(texts_, textCount_, live, indexes);
    default: indexes.clear(); return 0;
  }
}

// Ids need not be unique: every live object with the id is listed, in index order. Texts are not
// searched, and a text layer gives an empty list.
int Gen::FindObjectsById(int id, std::vector<int>& indexes) const {
  auto withId = [id](const auto& r) { return r.state != kStateDeleted && r.id == id; };
  switch (GeometryKind()) {
    case kKindPoint: return CollectIndexes(points_, pointCount_, withId, indexes);
    case kKindLine: return CollectIndexes(lines_, lineCount_, withId, indexes);
    case kKindPolygon: return CollectIndexes(polygons_, polygonCount_, withId, indexes);
    default: indexes.clear(); return 0;
  }
}

// The ids follow the order of the selected indexes, and an id shared by two selected objects
// appears twice. A text layer returns 0 with the list emptied.
int Gen::GetSelectedIds(std::vector<int>& ids) const {
  ids.clear();
  if (GeometryKind() == kKindText) return 0;
  std::vector<int> selected;
  GetSelectedIndices(selected);
  for (int i : selected) ids.push_back(GetObjectId(i));
  return static_cast<int>(ids.size());
}

// Unlike the index lists, this appends without clearing, and the result is the size of the whole
// list. With 2 keywords already there and 3 objects selected it returns 5.
int Gen::GetSelectedKeywords(std::vector<std::string>& keywords) const {
  if (GeometryKind() == kKindText) return static_cast<int>(keywords.size());
  std::vector<int> selected;
  GetSelectedIndices(selected);
  for (int i : selected) {
    const GENATR* record = GetAttributes(i);
    // An object without an attribute record still adds an empty string, so the added entries stay
    // in step with the selected indexes.
    keywords.push_back(record != nullptr ? record->fields[kAttrKeyword] : std::string());
  }
  return static_cast<int>(keywords.size());
}

// Turns a record index into the 1-based position among live objects, by counting the live records
// up to and including it. With record 2 of 3 deleted, index 3 gives 2; a deleted or out-of-range
// index gives 0.
int Gen::GetLiveOrdinal(int index) const {
  auto ordinal = [index](const auto& array, int count) {
    if (index < 1 || index > count || array[index].state == kStateDeleted) return 0;
    int live = 0;
    for (int i = 1; i <= index; ++i) {
      if (array[i].state != kStateDeleted) ++live;
    }
    return live;
  };
  switch (GeometryKind()) {
    case kKindPoint: return ordinal(points_, pointCount_);
    case kKindLine: return ordinal(lines_, lineCount_);
    case kKindPolygon: return ordinal(polygons_, polygonCount_);
    default: return 0;
  }
}

// --- Boxes and outlines ------------------------------------------------------------------------

bool Gen::GetObjectBox(FRECT& box, int index) const {
  // Points and texts get a box of zero size at their position. Lines and polygons return their
  // stored extent, which must have been recomputed after the last change of vertices. The state is
  // not tested, so deleted records have boxes too.
  switch (GeometryKind()) {
    case kKindPoint:
      if (index < 1 || index > pointCount_) return false;
      box = FRECT{points_[index].x, points_[index].y, points_[index].x, points_[index].y};
      return true;
    case kKindLine:
      if (index < 1 || index > lineCount_) return false;
      box = lines_[index].extent;
      return true;
    case kKindPolygon:
      if (index < 1 || index > polygonCount_) return false;
      box = polygons_[index].extent;
      return true;
    case kKindText:
      if (index < 1 || index > textCount_) return false;
      box = FRECT{texts_[index].x, texts_[index].y, texts_[index].x, texts_[index].y};
      return true;
    default: return true;
  }
}

bool Gen::GetSelectionExtent(FRECT& extent) const {
  std::vector<int> selected;
  GetSelectedIndices(selected);
  // The flag stays true until a box has been united, so it also tells whether there was a
  // selection. With nothing selected the result is false and extent keeps the caller's values.
  bool first = true;
  for (int i : selected) {
    FRECT box;
    if (GetObjectBox(box, i)) UniteRect(extent, box, first);
  }
  return !first;
}

// Appends to rects without clearing it, so one list can gather boxes from several calls.
void Gen::CollectObjectRects(std::vector<FRECT>& rects, int state) const {
  const int count = ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    if (GetObjectState(i) != state) continue;
    FRECT box;
    if (GetObjectBox(box, i)) rects.push_back(box);
  }
}

// Packs the selection into one flat point list whose layout depends on the geometry kind; a reader
// must know the kind to tell header entries from real coordinates.
void Gen::CollectSelectedGeometry(std::vector<FPOINT>& points) const {
  points.clear();
  // The flag has two effects: objects without a class colour (-1) are left out, and points and
  // lines report the symbol or line style of their class instead of their own.
  const bool classes = CurrentDisplayFilter().hideUnclassified;
  switch (GeometryKind()) {
    case kKindPoint:
      for (int i = 1; i <= pointCount_; ++i) {
        const GenPoint& p = points_[i];
        if (p.state != kStateSelected || (classes && p.classColour == -1)) continue;
        // Each point takes two entries: first its index and symbol, then its position. Point 7
        // with symbol 3 at (10, 20) gives (7, 3), (10, 20).
        points.push_back(FPOINT{static_cast<double>(i),
                                static_cast<double>(classes ? p.classSymbol : p.symbol)});
        points.push_back(FPOINT{p.x, p.y});
      }
      break;
    case kKindLine:
      for (int i = 1; i <= lineCount_; ++i) {
        const GenLine& l = lines_[i];
        if (l.state != kStateSelected || (classes && l.classColour == -1)) continue;
        // A marker entry opens each line, with kOutlinePartMarker in x and the style in y; the
        // vertices follow up to the next marker or the end of the list.
        points.push_back(FPOINT{kOutlinePartMarker,
                                static_cast<double>(classes ? l.classLineStyle : l.lineStyle)});
        points.insert(points.end(), l.points.begin(), l.points.end());
      }
      break;
    case kKindPolygon:
      for (int i = 1; i <= polygonCount_; ++i) {
        const GenPolygon& p = polygons_[i];
        if (p.state != kStateSelected || (classes && p.classFillColour == -1)) continue;
        for (int j = 0; j < p.LineCount(); ++j) {
          const GenLine* ring = BoundaryLine(p, j);
          if (ring == nullptr) continue;
          // Every ring opens its own part with the fixed value 1.0 in y. Outer rings and holes
          // look alike here and come in the order of the polygon's line list.
          points.push_back(FPOINT{kOutlinePartMarker, 1.0});
          points.insert(points.end(), ring->points.begin(), ring->points.end());
        }
      }
      break;
    case kKindText:
      for (int i = 1; i <= textCount_; ++i) {
        // Texts give their bare position, with no header entry, and the class filter does not
        // apply to them.
        if (texts_[i].state == kStateSelected) points.push_back(FPOINT{texts_[i].x, texts_[i].y});
      }
      break;
    default: break;
  }
}

void Gen::CollectLineVertices(const std::vector<int>& lines,
                              const std::vector<std::vector<int>>& vertexLists,
                              std::vector<FPOINT>& points) const {
  points.clear();
  const std::size_t n = std::min(lines.size(), vertexLists.size());
  for (std::size_t k = 0; k < n; ++k) {
    const int line = lines[k];
    if (line < 1 || line > lineCount_) continue;
    const std::vector<FPOINT>& v = lines_[line].points;
    for (int vertex : vertexLists[k]) {
      if (vertex >= 0 && vertex < static_cast<int>(v.size())) points.push_back(v[vertex]);
    }
  }
}

// --- List rows ---------------------------------------------------------------------------------

void Gen::GetObjectStyle(AttrListRow& row) const {
  // The row's objectIndex must be set before the call. An index out of range leaves the row as it
  // was.
  const int i = row.objectIndex;
  switch (GeometryKind()) {
    case kKindPoint:
      if (i < 1 || i > pointCount_) return;
      row.userId = points_[i].id;
      // Colours travel through the row as signed 32-bit numbers, so one with the top bit set reads
      // as negative; ListColumnValues casts style1 back to unsigned.
      row.style1 = static_cast<std::int32_t>(points_[i].colour);
      row.style2 = points_[i].symbol;
      break;
    case kKindLine:
      if (i < 1 || i > lineCount_) return;
      row.userId = lines_[i].id;
      row.style1 = static_cast<std::int32_t>(lines_[i].colour);
      row.style2 = lines_[i].lineStyle;
      break;
    case kKindPolygon:
      if (i < 1 || i > polygonCount_) return;
      row.userId = polygons_[i].id;
      row.style1 = static_cast<std::int32_t>(polygons_[i].fillColour);
      row.style2 = polygons_[i].fillCode;
      row.style3 = static_cast<std::int32_t>(polygons_[i].boundaryColour);
      row.style4 = polygons_[i].boundaryStyle;
      break;
    default: break;
  }
}

void Gen::CollectListRows(std::vector<AttrListRow>& rows, bool selectedOnly) const {
  rows.clear();
  rows.reserve(attributes_.size());
  const int count = ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    const int state = GetObjectState(i);
    if (state == kStateDeleted || (selectedOnly && state != kStateSelected)) continue;
    AttrListRow row;
    row.objectIndex = i;
    row.selected = state == kStateSelected ? 1 : 0;
    // The row holds a pointer to the record, not a copy, so it must not be used once the record
    // has been moved or removed.
    row.attributes = GetAttributes(i);
    switch (GeometryKind()) {
      case kKindLine: row.measure1 = lines_[i].length; break;
      case kKindPolygon:
        row.measure1 = polygons_[i].area;
        row.measure2 = polygons_[i].perimeter;
        break;
      // Texts are identified by their index in place of an id. GetObjectStyle has no case for
      // texts and leaves this value alone.
      case kKindText: row.userId = i; break;
      default: break;
    }
    GetObjectStyle(row);
    rows.push_back(row);
  }
  // Row numbers are given after filtering and run without gaps: if object 2 is deleted, objects 1,
  // 3 and 4 become rows 1, 2 and 3.
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k].row = static_cast<std::int32_t>(k + 1);
}

double Gen::GetColumnNumber(bool joined, int column, const AttrListRow& row) const {
  // For joined data the column number counts the columns of the CSV table, so none of the layout
  // constants below apply.
  if (joined) return GetCsvFieldNumber(row.objectIndex, row.userId, column);
  if (column == kColumnUserId) return row.userId;
  const bool polygons = GeometryKind() == kKindPolygon;
  // The layout is settled before the column number is compared, because the same number means
  // different things in each layout.
  if (UsesRoadColumns()) {
    if (column == kRoadColumnLength) return row.measure1;
    if (column == kRoadColumnStyle1) return row.style1;
    if (column == kRoadColumnStyle2) return row.style2;
  } else if (polygons) {
    switch (column) {
      case kColumnStyle1: return row.style1;
      case kColumnStyle2: return row.style2;
      case kColumnPolygonStyle3: return row.style3;
      case kColumnPolygonStyle4: return row.style4;
      case kColumnPolygonArea: return row.measure1;
      case kColumnPolygonPerimeter: return row.measure2;
      default: break;
    }
  } else {
    switch (column) {
      case kColumnStyle1: return row.style1;
      case kColumnStyle2: return row.style2;
      case kColumnMeasure1: return row.measure1;
      default: break;
    }
  }
  // Column 0 is the user id, so attribute field 0 is shown in column 1; hence the shift by one.
  return GetAttributeNumber(row.objectIndex, column - 1);
}

std::optional<std::string> Gen::GetColumnText(bool joined, int column,
                                              const AttrListRow& row) const {
  if (joined) return GetCsvFieldText(row.objectIndex, row.userId, column);
  // Without a join this reaches attribute fields only. Ids, styles and measures of unjoined lists
  // are formatted by FormatListColumn or, for roads, by the lambda in ListColumnValues.
  return GetAttributeText(row.objectIndex, column - 1);
}

std::optional<std::string> Gen::FormatListColumn(int column, const AttrListRow& row) const {
  // Lets ListColumnValues pass its second column unconditionally: an absent one simply yields no
  // text.
  if (column == kNoColumn) return std::nullopt;
  if (column == kColumnUserId) return FormatInt(row.userId);
  const bool polygons = GeometryKind() == kKindPolygon;
  switch (column) {
    case kColumnStyle1: return FormatInt(row.style1);
    case kColumnStyle2: return FormatInt(row.style2);
    // One case serves both meanings of column 12, since a separate label with the same value would
    // not compile.
    case kColumnMeasure1: return polygons ? FormatInt(row.style3) : FormatWhole(row.measure1);
    case kColumnPolygonStyle4:
      // For other geometry kinds this number is an ordinary attribute column, so the case breaks
      // out to the lookup at the end; column 13 then reads field 12.
      if (polygons) return FormatInt(row.style4);
      break;
    case kColumnPolygonArea:
      if (polygons) return FormatWhole(row.measure1);
      break;
    case kColumnPolygonPerimeter:
      if (polygons) return FormatWhole(row.measure2);
      break;
    default: break;
  }
  return GetAttributeText(row.objectIndex, column - 1);
}

// Covers all live objects, selected or not. If no row has a number, min and max keep the caller's
// values, so the caller must set them beforehand.
void Gen::GetColumnRange(bool joined, int column, double& min, double& max) const {
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  bool first = true;
  for (const AttrListRow& row : rows) {
    const double v = GetColumnNumber(joined, column, row);
    if (v == kNoNumber) continue;
    if (first) {
      // The first number sets both bounds, which is why one later value need only be tested
      // against one of them: 5, 2, 9 gives 2 and 9.
      min = max = v;
      first = false;
    } else if (v < min) {
      min = v;
    } else if (v > max) {
      max = v;
    }
  }
}

// Entries and colours are filled in step, one colour per entry, so both should start with the same
// length. Neither is cleared, and entries already present count as known.
void Gen::ListColumnValues(bool joined, int column, int second,
                           std::vector<ColumnValueEntry>& entries,
                           std::vector<std::uint32_t>& colours) const {
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  entries.reserve(std::min(rows.size(), kMaxColumnValues));
  colours.reserve(std::min(rows.size(), kMaxColumnValues));
  const bool road = UsesRoadColumns();
  auto roadText = [this](int c, const AttrListRow& row) -> std::optional<std::string> {
    if (c == kColumnUserId) return FormatInt(row.userId);
    if (c == kRoadColumnLength) return FormatWhole(row.measure1);
    if (c == kRoadColumnStyle1) return FormatInt(row.style1);
    if (c == kRoadColumnStyle2) return FormatInt(row.style2);
    return GetAttributeText(row.objectIndex, c - 1);
  };
  for (const AttrListRow& row : rows) {
    std::optional<std::string> text;
    std::optional<std::string> text2;
    if (joined) {
      text = GetColumnText(true, column, row);
      if (second != kNoColumn) text2 = GetColumnText(true, second, row);
    } else if (road) {
      // The road layout uses the first column only; text2 stays empty, so every road entry has an
      // empty second value.
      text = roadText(column, row);
    } else {
      text = FormatListColumn(column, row);
      text2 = FormatListColumn(second, row);
    }
    // The first column decides whether a row counts: without a value there the row is dropped,
    // even if the second column has one.
    if (!text || text->empty()) continue;
    const std::string first = ColumnValueKey(*text);
    // A text of blanks alone passes the test above but is empty once trimmed.
    if (first.empty()) continue;
    const std::string other = text2 ? ColumnValueKey(*text2) : std::string();
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const ColumnValueEntry& e) {
      // With a second column the pair must match, so (A, 1) and (A, 2) are two entries; without
      // one the first value alone decides.
      return e.first == first && (second == kNoColumn || e.second == other);
    });
    if (!known) {
      entries.push_back(ColumnValueEntry{first, other, 1});
      // The colour comes from the first row that shows the value; later rows with the same value
      // do not change it.
      colours.push_back(static_cast<std::uint32_t>(row.style1));
    }
    // The scan stops only after the limit has been passed, so the list can end with
    // kMaxColumnValues + 1 entries. A size above the limit means the column may hold further
    // values.
    if (entries.size() > kMaxColumnValues) break;
  }
}

void Gen::ListColumnValues2(bool joined, int field, std::vector<ColumnValueEntry>& entries) const {
  std::vector<AttrListRow> rows;
  CollectListRows(rows, false);
  entries.reserve(std::min(rows.size(), kMaxColumnValues));
  for (const AttrListRow& row : rows) {
    std::optional<std::string> text;
    if (joined) {
      text = GetColumnText(true, field, row);
    } else if (row.attributes != nullptr && field >= 0 && field < kAttrFieldCount) {
      // Here field indexes the attribute record directly, without the shift of the list columns:
      // field 0 is what column 1 of the list shows.
      text = row.attributes->fields[static_cast<std::size_t>(field)];
    }
    if (!text || text->empty()) continue;
    const std::string value = ColumnValueKey(*text);
    if (value.empty()) continue;
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const ColumnValueEntry& e) { return e.first == value; });
    // The value fills both members of the entry, where ListColumnValues would put the second
    // column.
    if (!known) entries.push_back(ColumnValueEntry{value, value, 1});
    if (entries.size() > kMaxColumnValues) break;
  }
}

// --- Totals and the first selected ------------------------------------------------------------

double Gen::GetSelectedLengthTotal() const {
  // Adds up the stored measures, so they must be current. Polygons contribute their perimeter,
  // which includes the rings of their holes; points and texts give 0.
  double total = 0.0;
  if (GeometryKind() == kKindLine) {
    for (int i = 1; i <= lineCount_; ++i) {
      if (lines_[i].state == kStateSelected) total += lines_[i].length;
    }
  } else if (GeometryKind() == kKindPolygon) {
    for (int i = 1; i <= polygonCount_; ++i) {
      if (polygons_[i].state == kStateSelected) total += polygons_[i].perimeter;
    }
  }
  return total;
}

double Gen::GetSelectedAreaTotal() const {
  constexpr double kUnmeasurable = -1.0;
  double total = 0.0;
  for (int i = 1; i <= polygonCount_; ++i) {
    const GenPolygon& p = polygons_[i];
    if (p.state != kStateSelected) continue;
    // One selected polygon of unknown area makes the whole total unknown: areas 120 and 80 give
    // 200, but 120 and -1 give -1, not 119.
    if (p.area < 0) return kUnmeasurable;
    total += p.area;
  }
  return total;
}

// The result points into the record array, so it must not be kept across anything that adds texts.
// It is null when no text is selected.
const GenText* Gen::FindFirstSelectedText() const {
  for (int i = 1; i <= textCount_; ++i) {
    if (texts_[i].state == kStateSelected) return &texts_[i];
  }
  return nullptr;
}
