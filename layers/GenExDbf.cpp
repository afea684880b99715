// The dBase table of the shapefile-backed layer as the windows use it: record edits with
// their undo, the condition search, transfers between attribute records and records,
// CSV and GeoJSON output, and the formulas over the fields.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/Calculator.h"
#include "common/FieldFormula.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "layers/DbfFieldCalc.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "layers/LayerDrawer.h"
#include "layers/SearchConditionSet.h"
#include "platform/Clipboard.h"

namespace {

// Edits, searches, exports and calculates the records of the layer's table, with one number
// serving as both object index and record number. An undoable edit reserves undo room, opens a
// group, snapshots a record, writes it, adds a marker and lets the object take its class again;
// EndRecordEdits then counts the edit or drops an empty group. The transfers between attributes
// and table write directly, without undo. Searches and bulk work start from the live or selected
// objects, so records of deleted objects are passed over. Formulas are compiled first, and their
// field references are then read from FormulaFields().
constexpr const char* kRecordBlockFormat = "SHP_DBF";
constexpr const char* kChangeGroup = "DBFの変更";
constexpr const char* kBulkChangeGroup = "DBFの一括変更";
constexpr const char* kCalculationGroup = "DBFのフィールド演算";
constexpr const char* kCopyFailed = "クリップボードへのコピーに失敗しました。";
constexpr const char* kNoClipboardData = "クリップボードのデータ取得に失敗しました。";
constexpr const char* kNothingToPaste = "貼り付けるデータがありません。";
constexpr const char* kOtherFields = "DBFのフィールド定義が異なるため、貼り付けることができません。";
// Used directly as the format string, with the layer's display name filling %s, whereas the other
// message texts are passed as arguments to "%s".
constexpr const char* kLayerHidden = "%s レイヤは非表示です。";
constexpr const char* kNotFound = "該当するデータが見つかりませんでした。";
constexpr const char* kNothingSelected = "選択されているデータがありません。";

// Source codes of CopyAttributesToDbf beyond the nine attribute texts.
constexpr int kSourceLengthOrArea = 9;
constexpr int kSourcePerimeter = 10;

// The undo form of a record: the deletion flag, then the buffer.
constexpr std::size_t kFlagBytes = 1;

}  // namespace

// --- Undo form ------------------------------------------------------------------------------

bool GenEx::EncodeDbfRecord(int record, std::string& out) const {
  // Record numbers start at 1, so 0 is refused along with numbers above the count; out is left
  // untouched in that case.
  if (record < 1 || record > table_.RecordCount()) return false;
  const std::span<const std::uint8_t> buffer = table_.GetRecordBuffer(record);
  out.clear();
  out.reserve(kFlagBytes + buffer.size());
  out.push_back(table_.GetDeletionFlag(record));
  out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  return true;
}

// Inverse of EncodeDbfRecord: byte 0 is the deletion flag and the rest is the record buffer. With
// a buffer length of 40 only a snapshot of exactly 41 bytes is taken.
bool GenEx::RestoreDbfRecord(int record, std::span<const std::uint8_t> bytes) {
  // A snapshot taken before the fields were redefined no longer fits: it is left alone.
  if (bytes.size() != kFlagBytes + static_cast<std::size_t>(table_.RecordBufferLength())) return false;
  return table_.SetRecord(record, static_cast<char>(bytes[0]), bytes.subspan(kFlagBytes));
}

// Sums the snapshot size and one marker header per listed record, so two records with snapshots of
// 100 and 120 bytes ask for 220 bytes plus two headers. On failure no group has been opened, so
// callers can return at once without dropping one.
bool GenEx::BeginRecordEdits(const char* group, std::span<const int> records) {
  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int record : records) {
    need += undo.SnapshotSize(kUndoRecordBlockSnapshot, record) + kUndoHeaderSize;
  }
  // The whole group is made room for first, so that no change lacks its way back.
  if (!undo.Reserve(need)) return false;
  undo.BeginGroup(group, true);
  return true;
}

bool GenEx::SnapshotRecord(int record) { return Undo().SnapshotRecordBlock(record); }

// Call this after the new value is stored and while the undo group is still open, because the
// class is worked out from the changed record and its change belongs to the same undo step.
void GenEx::ReclassifyRecord(int record) {
  if (AreClassesShown()) ReclassifyObject(record, GetObjectId(record));
}

// Each caller that opened a group through BeginRecordEdits and looped over records must end here,
// even with 0 changes, or an empty step would stay on the undo stack. However many records
// changed, the layer's edit count rises by one.
void GenEx::EndRecordEdits(int changed) {
  if (changed <= 0) {
    Undo().DropEmptyGroup();
    return;
  }
  AddEdits(1);
  RefreshDataWindows(nullptr);
}

// --- Rows and edits -------------------------------------------------------------------------

int GenEx::ListDbfRows(std::vector<AttrListRow>& rows, bool selectedOnly) const {
  rows.clear();
  CollectListRows(rows, selectedOnly);
  return static_cast<int>(rows.size());
}

bool GenEx::PasteDbfRecords(const std::vector<int>& records) {
  std::vector<std::uint8_t> block;
  if (platform::GetClipboardBytes(kRecordBlockFormat, block) == 0) {
    ShowWarning("%s", kNoClipboardData);
    return false;
  }
  // Record 0 does not exist, so this call only tests the block: 0 means nothing to paste and a
  // negative result means other fields. Testing before the group opens means a block that does not
  // fit changes no record and leaves no undo step.
  const int fit = table_.ReplaceFromRecordBlock(block, 0);
  if (fit == 0) {
    ShowWarning("%s", kNothingToPaste);
    return false;
  }
  if (fit < 0) {
    ShowWarning("%s", kOtherFields);
    return false;
  }
  if (!BeginRecordEdits(kChangeGroup, records)) return false;
  int changed = 0;
  for (int record : records) {
    // A record without a snapshot is skipped rather than written, since its old content could not
    // be brought back. The order below matters too: the snapshot holds the old bytes, and the
    // marker follows the write.
    if (record < 0 || !SnapshotRecord(record)) continue;
    table_.ReplaceFromRecordBlock(block, record);
    Undo().AddMarker(kUndoRecordBlockChanged, record);
    ReclassifyRecord(record);
    ++changed;
  }
  EndRecordEdits(changed);
  return changed > 0;
}

bool GenEx::CopyDbfRecordToClipboard(int record) const {
  if (record < 1 || record > table_.RecordCount()) return false;
  std::string block;
  // The block carries the field descriptors as well as the record, which is what lets a later
  // paste detect a table of other fields.
  table_.MakeRecordBlock(record, &block);
  if (!platform::PutClipboardBytes(kRecordBlockFormat, block.size(), block.data())) {
    ShowWarning("%s", kCopyFailed);
    return false;
  }
  return true;
}

bool GenEx::PasteDbfFields(const std::vector<int>& records, int field) {
  std::string text;
  if (!platform::GetClipboardText(text)) {
    ShowWarning("%s", kNoClipboardData);
    return false;
  }
  // Checked before the undo group opens, so a field outside the table ends the paste with nothing
  // to clean up.
  if (table_.GetField(field) == nullptr) return false;
  if (!BeginRecordEdits(kChangeGroup, records)) return false;
  int changed = 0;
  for (int record : records) {
    if (record < 0 || !SnapshotRecord(record)) continue;
    table_.SetText(record, field, text);
    Undo().AddMarker(kUndoRecordBlockChanged, record);
    ReclassifyRecord(record);
    ++changed;
  }
  EndRecordEdits(changed);
  return changed > 0;
}

bool GenEx::SetDbfValue(int record, int field, std::string_view text) {
  if (IsReadOnly() || table_.GetField(field) == nullptr || record < 1 || record > table_.RecordCount()) {
    return false;
  }
  // Confirming an edit without changing the text must not create an undo step, so equality is
  // tested before the group opens.
  if (table_.ValueEquals(record, field, text)) return false;
  const int records[] = {record};
  if (!BeginRecordEdits(kChangeGroup, records)) return false;
  if (!SnapshotRecord(record)) {
    // The group is already open here, so it has to be dropped before leaving, or undo would offer
    // a step that does nothing.
    Undo().DropEmptyGroup();
    return false;
  }
  table_.SetText(record, field, text);
  Undo().AddMarker(kUndoRecordBlockChanged, record);
  ReclassifyRecord(record);
  return true;
}

// The selection is turned into a list of record numbers first, so the undo room for the whole
// change can be reserved in one go. Unlike SetDbfValue, there is no test for an equal text: a
// record already holding it is still snapshotted, written and counted.
int GenEx::SetDbfFieldOfSelection(int field, std::string_view text) {
  if (table_.GetField(field) == nullptr) return 0;
  std::vector<AttrListRow> rows;
  ListDbfRows(rows, true);
  std::vector<int> records;
  records.reserve(rows.size());
  for (const AttrListRow& row : rows) records.push_back(row.objectIndex);
  if (!BeginRecordEdits(kBulkChangeGroup, records)) return 0;
  int changed = 0;
  for (int record : records) {
    if (!SnapshotRecord(record)) continue;
    table_.SetText(record, field, text);
    Undo().AddMarker(kUndoRecordBlockChanged, record);
    ReclassifyRecord(record);
    ++changed;
  }
  EndRecordEdits(changed);
  return changed;
}

// --- Condition search -----------------------------------------------------------------------

bool GenEx::MatchesDbfCondition(const SearchConditionSet& set, int record) const {
  // A match kind outside the search's own list has no meaning: such a row is not used, as
  // a row naming no field is not.
  SearchConditionSet usable = set;
  // Kind 1 is the string search, whose match kinds end at kMatchEquals; every other kind is
  // numeric and ends at kOpGreaterEqual. Rows beyond the limit are set to -1 in the copy, because
  // the caller's set is const.
  const int lastKind = set.kind == 1 ? static_cast<int>(kMatchEquals) : static_cast<int>(kOpGreaterEqual);
  for (SearchConditionRow& row : usable.rows) {
    if (row.match > lastKind) row.match = -1;
  }
  const bool numeric = set.kind != 1;
  // Answers one field's value on request of MatchesConditionSet. No value at all means the field
  // does not exist and the row is not used, while an empty text means the field exists but holds
  // nothing, and the row is still tested.
  const auto getter = [&](int field) -> std::optional<SearchFieldValue> {
    if (table_.GetField(field) == nullptr) return std::nullopt;
    SearchFieldValue value;
    // A text field is tested as the joined CSV's texts are: a text that is no number
    // meets only "≠", whatever number its first characters would read as.
    if (numeric && !table_.IsNumericField(field)) {
      value.text = table_.GetText(record, field).value_or(std::string());
      return value;
    }
    if (numeric) {
      const double x = table_.GetDouble(record, field);
      // A field without a number reads as an empty text: it meets only "≠".
      if (x == kNoNumber) return value;
      value.isNumber = true;
      value.number = x;
      return value;
    }
    value.text = table_.GetText(record, field).value_or(std::string());
    return value;
  };
  return MatchesConditionSet(usable, getter);
}

// A class colour of -1 marks an object that has no class colour to be drawn with. For polygons the
// fill colour alone decides, not the boundary.
bool GenEx::HiddenByClass(int index) const {
  switch (GeometryKind()) {
    case kKindPoint: return Point(index).classColour == -1;
    case kKindLine: return Line(index).classColour == -1;
    case kKindPolygon: return Polygon(index).classFillColour == -1;
    default: return false;
  }
}

int GenEx::SelectByDbfCondition(const SearchConditionSet& set) {
  // This check and the next come before DeselectAll, so a search that cannot run leaves the
  // current selection as it was.
  if (table_.RecordCount() == 0) return 0;
  const bool quiet = set.quiet != 0;
  if (!IsSelectableNow()) {
    if (!quiet) ShowWarning(kLayerHidden, DisplayName().c_str());
    return 0;
  }
  DeselectAll();
  const LayerDrawer* drawer = Drawer();
  // Objects are passed over for their class only while a drawer exists and leaves out unclassified
  // objects; otherwise a colour of -1 has no effect on the search.
  const bool skipUnclassified = drawer != nullptr && drawer->HidesUnclassified();
  std::vector<int> live;
  ListLiveObjects(live);
  const int kind = GeometryKind();
  int count = 0;
  for (int index : live) {
    if (skipUnclassified && HiddenByClass(index)) continue;
    if (!MatchesDbfCondition(set, index)) continue;
    SelectObject(kind, index);
    ++count;
  }
  if (quiet) return count;
  // Redrawn even when nothing matched, because the previous selection has already been cleared and
  // must disappear from the view.
  RedrawSelectionChange(nullptr);
  if (count > 0) {
    ShowSelectionWindow();
  } else {
    ShowWarning("%s", kNotFound);
  }
  return count;
}

// --- Transfers and output -------------------------------------------------------------------

void GenEx::CopyAttributesToDbf(std::span<const int> sourceCodes) {
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return;
  // The shorter of the two lists sets the limit: with 5 fields and 3 codes, fields 0 to 2 are
  // handled and fields 3 and 4 keep their values.
  const int fields = std::min(table_.FieldCount(), static_cast<int>(sourceCodes.size()));
  std::vector<int> live;
  ListLiveObjects(live);
  for (int index : live) {
    const GENATR* record = GetAttributes(index);
    for (int f = 0; f < fields; ++f) {
      const int code = sourceCodes[static_cast<std::size_t>(f)];
      // An object without an attribute record writes an empty text, which clears the field's old
      // value. Codes that fit none of the branches, such as -1 or 11, leave the field alone.
      if (code >= 0 && code < kAttrFieldCount) {
        const std::string_view text =
            record != nullptr ? std::string_view(record->fields[static_cast<std::size_t>(code)]) : std::string_view();
        table_.SetText(index, f, text);
      } else if (code == kSourceLengthOrArea) {
        // Stays 0 for points, so code 9 overwrites the field with 0 there instead of skipping it.
        double measure = 0.0;
        if (kind == kKindLine) measure = Line(index).length;
        if (kind == kKindPolygon) measure = Polygon(index).area;
        table_.SetDouble(index, f, measure);
      } else if (code == kSourcePerimeter) {
        table_.SetDouble(index, f, kind == kKindPolygon ? Polygon(index).perimeter : 0.0);
      }
    }
  }
}

void GenEx::CopyDbfToAttributes(const AttributeMapping& mapping) {
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return;
  // Turns a mapping entry into a field number, or -1 when it names no field of the table; the
  // tests for 0 or above below then leave the target value unchanged. With 4 fields, entry values
  // 0 to 3 pass and 4 becomes -1.
  const auto field = [&](int entry) {
    const int f = mapping.source[static_cast<std::size_t>(entry)];
    return f >= 0 && f < table_.FieldCount() ? f : -1;
  };
  std::vector<int> live;
  ListLiveObjects(live);
  for (int index : live) {
    // Without an attribute record only the texts are skipped; the colours and styles below are
    // still taken over. A mapped field without a value empties the attribute text.
    if (GENATR* record = GetAttributes(index)) {
      for (int k = 0; k < kAttrFieldCount; ++k) {
        const int f = field(k);
        if (f >= 0) record->fields[static_cast<std::size_t>(k)] = table_.GetText(index, f).value_or("");
      }
    }
    const int colour = field(AttributeMapping::kColour);
    const int style = field(AttributeMapping::kStyle);
    const auto value = [&](int f) { return table_.GetInt(index, f); };
    if (kind == kKindPoint) {
      GenPoint& p = Point(index);
      // The colour is read as a signed integer and its bits are kept by the cast, so a stored -1
      // becomes 0xFFFFFFFF.
      if (colour >= 0) p.colour = static_cast<std::uint32_t>(value(colour));
      if (style >= 0) p.symbol = value(style);
    } else if (kind == kKindLine) {
      GenLine& l = Line(index);
      if (colour >= 0) l.colour = static_cast<std::uint32_t>(value(colour));
      if (style >= 0) l.lineStyle = value(style);
    } else {
      GenPolygon& p = Polygon(index);
      if (colour >= 0) p.fillColour = static_cast<std::uint32_t>(value(colour));
      if (style >= 0) p.fillCode = value(style);
      const int boundaryColour = field(AttributeMapping::kBoundaryColour);
      const int boundaryStyle = field(AttributeMapping::kBoundaryStyle);
      if (boundaryColour >= 0) p.boundaryColour = static_cast<std::uint32_t>(value(boundaryColour));
      if (boundaryStyle >= 0) p.boundaryStyle = value(boundaryStyle);
    }
  }
}

ResultCode GenEx::WriteSelectedDbfAsCsv(const std::string& path) const {
  if (path.empty()) return kResultCannotOpen;
  std::vector<int> selected;
  GetSelectedIndices(selected);
  if (selected.empty()) {
    ShowWarning("%s", kNothingSelected);
    return kResultReported;
  }
  // Puts the CSV rows in record order whatever order the selection came in: 7, 2, 5 is written as
  // 2, 5, 7.
  std::sort(selected.begin(), selected.end());
  return table_.WriteCsv(path, selected);
}

void GenEx::WriteGeoJsonProperties(std::string& out, std::span<const int> fields, int record) const {
  bool first = true;
  for (int f : fields) {
    const DbaseField* field = table_.GetField(f);
    if (field == nullptr) continue;
    // The comma depends on members already written, not on the position in the list. Fields 0, 99
    // and 2 in a table of 5 give two members with one comma between them.
    if (!first) out.push_back(',');
    first = false;
    WriteJsonKey(out, field->Name());
    const std::optional<std::string> text = table_.GetText(record, f);
    // A field without a value is passed on as "no value" rather than as an empty text, so the JSON
    // writer can tell the two apart.
    WriteJsonString(out, text ? std::optional<std::string_view>(*text) : std::nullopt);
  }
}

void GenEx::WriteGeoJsonProperties(std::string& out, std::span<const int> fields, int index,
                                   std::int32_t /*id*/) const {
  WriteGeoJsonProperties(out, fields, index);
}

// --- Formulas -------------------------------------------------------------------------------

bool GenEx::CompileLabelFormula(std::string_view formula) {
  std::vector<std::string> names;
  if (GetDrawSettings().labelDataSource == DrawSetting::kFromAttributes) {
    names.push_back("UserID");
    GetAttributeFieldNames(names);
  } else {
    table_.GetFieldNames(names);
  }
  return fieldformula::CompileFormula(names, formula, true, &FormulaFields());
}

// Compile the formula against the table's field names first, because the numbers in
// FormulaFields() are used here as field numbers. In string mode the returned text does not depend
// on the record; only values does, filled in the order of the references, so it must be evaluated
// together with this call's values.
std::string GenEx::ExpandDbfFormula(int record, std::string_view formula, bool stringMode,
                                    std::vector<std::string>* values) const {
  const std::vector<int>& fields = FormulaFields();
  if (!stringMode) {
    std::vector<double> numbers;
    numbers.reserve(fields.size());
    for (int f : fields) numbers.push_back(table_.GetDouble(record, f));
    return fieldformula::ExpandNumeric(formula, numbers);
  }
  if (values != nullptr) {
    values->clear();
    for (int f : fields) values->push_back(table_.GetText(record, f).value_or(std::string()));
  }
  return fieldformula::ExpandStringSlots(formula);
}

bool GenEx::CalculateDbfField(std::string_view formula, int outputField, bool selectedOnly,
                              bool stringMode) {
  std::vector<AttrListRow> rows;
  ListDbfRows(rows, selectedOnly);
  std::vector<int> records;
  records.reserve(rows.size());
  for (const AttrListRow& row : rows) records.push_back(row.objectIndex);
  // An empty record list passes this test on purpose and goes on to the calculation, which answers
  // for the case of no data.
  if (!records.empty() && table_.GetField(outputField) == nullptr) return false;
  // The group opens with the first record written, so a formula that fails on the first
  // record leaves no empty step behind. Every snapshot is taken before its write; the
  // markers follow at the end, in the room each snapshot reserved for its marker.
  bool opened = false;
  const auto beforeWrite = [&](int record) {
    if (!opened) {
      Undo().BeginGroup(kCalculationGroup, true);
      opened = true;
    }
    // Room is reserved record by record, since it is not known beforehand how many records the
    // formula will reach. False tells the calculation that this record has no snapshot to go back
    // to.
    const std::int64_t need = Undo().SnapshotSize(kUndoRecordBlockSnapshot, record) + kUndoHeaderSize;
    return Undo().Reserve(need) && SnapshotRecord(record);
  };
  const DbfCalcOutcome outcome =
      ::CalculateDbfField(table_, records, formula, outputField, stringMode, beforeWrite);
  for (int record : outcome.written) {
    Undo().AddMarker(kUndoRecordBlockChanged, record);
    ReclassifyRecord(record);
  }
  // When no write was attempted no group was opened, so there is none to close or drop. If the
  // group opened but the first snapshot failed, written is empty and the call drops the group.
  if (opened) EndRecordEdits(static_cast<int>(outcome.written.size()));
  return outcome.ran;
}
