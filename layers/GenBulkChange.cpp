// Bulk changes of the selected objects of a user layer: one attribute, or style values, of
// every selected object set in one undo group.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Numbers.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"

namespace {

constexpr const char* kPointGroup = "点の属性情報の一括変更";
constexpr const char* kLineGroup = "線の属性情報の一括変更";
constexpr const char* kPolygonGroup = "面の属性情報の一括変更";
constexpr const char* kTextGroup = "注記の属性情報の一括変更";
constexpr const char* kCsvGroup = "結合CSVの一括変更";

// An item is -1 for none, 0 for the user id, or 1 to 9 for an attribute field. Subtracting
// kFirstFieldItem gives the field index, so item 3 writes field 2.
constexpr int kItemNone = -1;
constexpr int kItemUserId = 0;
constexpr int kFirstFieldItem = 1;
constexpr int kLastFieldItem = 9;
constexpr int kArrowOn = 0;
constexpr int kArrowOff = 1;
// A line style above this carries an arrowhead.
constexpr std::int32_t kArrowStyleBase = 1000;

bool IsFieldItem(int item) { return item >= kFirstFieldItem && item <= kLastFieldItem; }

}  // namespace

// Works on points and lines in two passes over the selection: the first adds up the undo room, the
// second records and changes. Negative colour and style and an arrow of -1 mean leave as is. The
// result counts changes, not objects: an object given both a field and a colour adds two. It is 0
// when nothing applies or the undo room cannot be reserved.
int Gen::BulkChangeAttributes(int item, const std::string& text, std::int32_t colour, std::int32_t style,
                              int arrow) {
  const int kind = GeometryKind();
  // Separates changes to the object record from changes to its attribute fields, because each
  // needs its own kind of snapshot; one call may make both.
  const bool recordChange = item == kItemUserId || colour >= 0 || style >= 0 || arrow != kItemNone;
  if (!IsFieldItem(item) && !recordChange) return 0;
  if (kind != kKindPoint && kind != kKindLine) return 0;
  const std::int32_t newId = item == kItemUserId ? static_cast<std::int32_t>(ReadLeadingInteger(text)) : 0;

  std::vector<int> selected;
  GetSelectedIndices(selected);
  GenUndo& undo = Undo();
  const std::int32_t snapshot = SnapshotKindOf(kind);
  std::int64_t need = 0;
  for (int index : selected) {
    if (IsFieldItem(item)) need += undo.SnapshotSize(kUndoAttributeSnapshot, index) + kUndoHeaderSize;
    if (recordChange) need += undo.SnapshotSize(snapshot, index) + kUndoHeaderSize;
  }
  // The whole group is made room for first, so that no change lacks its way back.
  if (!undo.Reserve(need)) return 0;
  undo.BeginGroup(kind == kKindPoint ? kPointGroup : kLineGroup, true);
  int count = 0;
  for (int index : selected) {
    if (IsFieldItem(item) && GetAttributes(index) != nullptr) {
      // The order matters: the snapshot must hold the old value, so it comes before the write, and
      // the marker closes the step after it. The marker is added even when the field was not set,
      // so that no snapshot stays without one.
      undo.SnapshotAttributes(index);
      const bool set = SetAttributeField(index, item - kFirstFieldItem, text);
      undo.AddMarker(kUndoAttributeCreated, index);
      if (set) ++count;
    }
    if (recordChange) {
      if (kind == kKindPoint) {
        undo.SnapshotPoint(index);
        GenPoint& p = Point(index);
        if (item == kItemUserId) p.id = newId;
        if (colour >= 0) p.colour = static_cast<std::uint32_t>(colour);
        if (style >= 0) p.symbol = style;
      } else {
        undo.SnapshotLine(index);
        GenLine& l = Line(index);
        if (item == kItemUserId) l.id = newId;
        if (colour >= 0) l.colour = static_cast<std::uint32_t>(colour);
        // Keeps an arrowhead the line already has: style 3 on a line of 1002 gives 1003, and on a
        // line of 2 gives 3.
        if (style >= 0) l.lineStyle = style + (l.lineStyle > kArrowStyleBase ? kArrowStyleBase : 0);
        // Applied after the style, so it acts on the new value: switching on turns 3 into 1003,
        // switching off turns 1003 into 3. The comparisons keep the base from being added or taken
        // away twice.
        if (arrow == kArrowOn && l.lineStyle < kArrowStyleBase) l.lineStyle += kArrowStyleBase;
        if (arrow == kArrowOff && l.lineStyle > kArrowStyleBase) l.lineStyle -= kArrowStyleBase;
      }
      undo.AddMarker(MarkerKindOf(kind), index);
      ++count;
    }
    // Comes after the writes because the class may depend on the field, id or style just changed.
    // ReclassifyObject adds its own snapshot to the group begun above, so undoing the group also
    // covers the class values.
    if (AreClassesShown()) ReclassifyObject(index, GetObjectId(index));
  }
  // The whole bulk change counts as one edit, and as none when no object changed.
  if (count > 0) AddEdits(1);
  return count;
}

// The polygon counterpart of BulkChangeAttributes, with the same two passes and the same counting,
// where a field and a style change on one object add two.
int Gen::BulkChangePolygonAttributes(int item, const std::string& text, const BulkPolygonStyle& style) {
  if (GeometryKind() != kKindPolygon) return 0;
  const bool recordChange = item == kItemUserId || style.Any();
  if (!IsFieldItem(item) && !recordChange) return 0;
  const std::int32_t newId = item == kItemUserId ? static_cast<std::int32_t>(ReadLeadingInteger(text)) : 0;

  std::vector<int> selected;
  GetSelectedIndices(selected);
  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int index : selected) {
    if (IsFieldItem(item)) need += undo.SnapshotSize(kUndoAttributeSnapshot, index) + kUndoHeaderSize;
    if (recordChange) need += undo.SnapshotSize(kUndoPolygonSnapshot, index) + kUndoHeaderSize;
  }
  if (!undo.Reserve(need)) return 0;
  undo.BeginGroup(kPolygonGroup, true);
  int count = 0;
  for (int index : selected) {
    if (IsFieldItem(item) && GetAttributes(index) != nullptr) {
      undo.SnapshotAttributes(index);
      const bool set = SetAttributeField(index, item - kFirstFieldItem, text);
      undo.AddMarker(kUndoAttributeCreated, index);
      if (set) ++count;
    }
    if (recordChange) {
      undo.SnapshotPolygon(index);
      GenPolygon& p = Polygon(index);
      if (item == kItemUserId) p.id = newId;
      // For the two colours only -1 means leave as is, and any other value is stored as its
      // unsigned form. For fill code and boundary style every negative value means leave.
      if (style.fillColour != -1) p.fillColour = static_cast<std::uint32_t>(style.fillColour);
      if (style.fillCode >= 0) p.fillCode = style.fillCode;
      if (style.boundaryColour != -1) p.boundaryColour = static_cast<std::uint32_t>(style.boundaryColour);
      if (style.boundaryStyle >= 0) p.boundaryStyle = style.boundaryStyle;
      undo.AddMarker(kUndoPolygonCreated, index);
      ++count;
    }
    if (AreClassesShown()) ReclassifyObject(index, GetObjectId(index));
  }
  if (count > 0) AddEdits(1);
  return count;
}

// Sets the title field, the text style or both. An empty text means leave the title alone, so this
// call cannot blank titles. No reclassification follows, since text objects carry no class values.
int Gen::BulkChangeTextAttributes(const std::string& text, bool withStyle, const BulkTextStyle& style) {
  if (GeometryKind() != kKindText) return 0;
  std::vector<int> selected;
  GetSelectedIndices(selected);
  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int index : selected) {
    if (!text.empty()) need += undo.SnapshotSize(kUndoAttributeSnapshot, index) + kUndoHeaderSize;
    if (withStyle) need += undo.SnapshotSize(kUndoTextSnapshot, index) + kUndoHeaderSize;
  }
  if (!undo.Reserve(need)) return 0;
  undo.BeginGroup(kTextGroup, true);
  int count = 0;
  for (int index : selected) {
    if (!text.empty() && GetAttributes(index) != nullptr) {
      undo.SnapshotAttributes(index);
      const bool set = SetAttributeField(index, kAttrTitle, text);
      undo.AddMarker(kUndoAttributeCreated, index);
      if (set) ++count;
    }
    if (!withStyle) continue;
    undo.SnapshotText(index);
    GenText& t = Text(index);
    if (style.textColour != -1) t.textColour = static_cast<std::uint32_t>(style.textColour);
    if (style.backgroundColour != -1) t.backgroundColour = static_cast<std::uint32_t>(style.backgroundColour);
    if (style.backgroundMode >= 0) t.backgroundMode = style.backgroundMode;
    if (style.vertical >= 0) t.vertical = style.vertical;
    if (style.groundSize >= 0) t.groundSize = style.groundSize;
    // The face name decides for the whole font: height, weight and italic are taken only together
    // with a name, and without one they are ignored whatever they hold.
    if (!style.faceName.empty()) {
      t.faceName = style.faceName;
      t.pixelHeight = style.pixelHeight;
      t.weight = style.weight;
      t.italic = style.italic;
    }
    if (style.horizontalPlacement >= 0) t.horizontalPlacement = style.horizontalPlacement;
    if (style.verticalPlacement >= 0) t.verticalPlacement = style.verticalPlacement;
    undo.AddMarker(kUndoTextCreated, index);
    ++count;
  }
  if (count > 0) AddEdits(1);
  return count;
}

// Writes one cell in each collected row of the joined table; here objectIndex is the index of a
// table row, not of a layer object. The column counts from 0. Only the joined table's edit count
// moves, once for the whole call.
int Gen::BulkChangeCsvField(int column, const std::string& text) {
  if (column < 0) return 0;
  std::vector<AttrListRow> rows;
  CollectCsvListRows(rows, true, false);
  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (const AttrListRow& row : rows) {
    need += undo.SnapshotSize(kUndoCsvRowSnapshot, row.objectIndex) + kUndoHeaderSize;
  }
  if (!undo.Reserve(need)) return 0;
  undo.BeginGroup(kCsvGroup, true);
  int count = 0;
  for (const AttrListRow& row : rows) {
    JoinedCsvRow* joined = joinedCsv_.Row(row.objectIndex);
    // A row too short for the column is skipped, not lengthened: column 3 needs at least four
    // fields.
    if (joined == nullptr || static_cast<int>(joined->fields.size()) <= column) continue;
    // Taken before both the text and the changed flag are written, so that the snapshot shows the
    // row as it was.
    undo.SnapshotCsvRow(row.objectIndex);
    joined->fields[static_cast<std::size_t>(column)] = text;
    joined->changed = true;
    undo.AddMarker(kUndoCsvRowChanged, row.objectIndex);
    ++count;
    // One row may be joined to several objects, so the search for them is left to
    // ReclassifyCsvRow. It runs after the write, since the new cell may be the classified column.
    // A row without a key passes an empty one.
    if (AreClassesShown()) ReclassifyCsvRow(joined->id, joined->key.value_or(std::string()));
  }
  if (count > 0) SetJoinedEditCount(JoinedEditCount() + 1);
  return count;
}
