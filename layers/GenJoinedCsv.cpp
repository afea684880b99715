// The joined CSV table of a user layer: reading, writing, lookups and the edit of a field.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "formats/FileBytes.h"
#include "layers/joincsv/JoinedCsvFormat.h"
#include "layers/AttrListRow.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"

namespace {

// A joined table is read whole into memory; a larger file is refused as unreadable.
constexpr std::uint64_t kMaxJoinedCsvBytes = std::uint64_t{4} << 30;
// The warnings about empty column names stop after this many: a file with hundreds of
// unnamed columns does not stack hundreds of boxes.
constexpr std::size_t kMaxEmptyNameWarnings = 5;
// Field number handed to GetField for the keyword attribute, the text a joined row's key is
// matched against in a keyword join.
constexpr int kKeywordField = 3;
constexpr const char* kRefExtension = ".ref";
constexpr const char* kChangeFieldGroup = "結合CSVの変更";

// The file at path, or the same name in another case in its folder; none when neither is.
std::optional<std::string> ExistingFile(const std::string& path) {
  // With an error code, exists() reports a failed check as false instead of throwing, so an
  // unreadable path falls through to the search that ignores case.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(path), ec)) return path;
  if (auto found = FindPathIgnoringCase(std::filesystem::path(path))) return found->string();
  return std::nullopt;
}

}  // namespace

// A joined index skips the first header cell: 0 gives header cell 1, 1 gives cell 2. With joined
// false the index goes straight into the attribute names. An index out of range gives an empty
// string in both cases.
std::string Gen::GetFieldName(bool joined, int index) const {
  if (joined) return GetCsvHeaderName(index + 1).value_or(std::string());
  std::vector<std::string> names;
  GetAttributeFieldNames(names);
  return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : std::string();
}

// --- Reading and writing -------------------------------------------------------------------

ResultCode Gen::LoadJoinCsv(const std::string& path) {
  // The old table goes before the new file is even looked for, so a load that fails leaves the
  // layer with no joined table rather than with the previous one.
  UnjoinCsv();
  std::string readPath;
  if (auto found = ExistingFile(path)) {
    readPath = *found;
  } else if (auto twin = ExistingFile(ReplaceExtension(path, kRefExtension))) {
    // The table is often kept under the same name with ".ref" for reference data.
    readPath = *twin;
    ShowWarning("CSVファイル %s がありませんので、\n%s を読み込みます。", path.c_str(), readPath.c_str());
  } else {
    ShowFileError(kResultCannotOpen, path);
    return kResultReported;
  }

  // The table keeps the file's bytes to write unchanged rows back as they were: they are
  // read into the string it keeps.
  std::string bytes;
  const ResultCode loaded = LoadFileText(readPath, bytes, kMaxJoinedCsvBytes);
  if (loaded != kResultSuccess) {
    // A bad-format result from the load is shown to the user as lack of memory; other codes are
    // shown as they are. kResultReported tells the caller that a message has already been given.
    ShowFileError(loaded == kResultBadFormat ? kResultNoMemory : loaded, readPath);
    return kResultReported;
  }
  formats::joincsv::ReadReport report;
  const ResultCode read = formats::joincsv::Read(std::move(bytes), JoinType(), joinedCsv_, report);
  if (read == kResultBadFormat && report.tooFewFields) {
    ShowWarning("CSVファイル %s の形式が正しくありません。\n\n先頭レコード（行）のフィールド（列）の数は２つ以上必要です。",
                readPath.c_str());
    // Clearing again drops whatever the failed read left in joinedCsv_.
    UnjoinCsv();
    return kResultReported;
  }
  if (read != kResultSuccess) {
    ShowFileError(read, readPath);
    UnjoinCsv();
    return kResultReported;
  }
  for (std::size_t i = 0; i < report.emptyNames.size() && i < kMaxEmptyNameWarnings; ++i) {
    ShowWarning("CSVファイル %s の\n%d 列目のフィールド名が空白です。\n", readPath.c_str(),
                report.emptyNames[i]);
  }
  // The path kept is that of the file really read, which can be the ".ref" twin or a name in
  // another case, not the path asked for.
  SetJoinedTablePath(readPath);
  return kResultSuccess;
}

void Gen::UnjoinCsv() {
  joinedCsv_.Clear();
  SetJoinedTablePath(std::string());
  SetJoinedEditCount(0);
}

// A row counts as selected when at least one object joined to it is selected. The text is built
// completely before the file is touched, so a failure in formatting leaves the file on disk as it
// was.
ResultCode Gen::WriteJoinedCsv(const std::string& path, int mode) {
  if (mode != kJoinedCsvSelectedRows && mode != kJoinedCsvAllRows) return kResultBadFormat;
  std::vector<int> positions;
  if (mode == kJoinedCsvSelectedRows) {
    std::vector<AttrListRow> rows;
    CollectCsvListRows(rows, true, false);
    positions.reserve(rows.size());
    // In these list rows objectIndex holds the row's position in the table, not the number of a
    // map object.
    for (const AttrListRow& row : rows) positions.push_back(row.objectIndex);
  }
  std::string out;
  // A null pointer asks for the whole table, while a pointer to an empty list means that no row is
  // selected; the two must not be merged.
  const ResultCode made = formats::joincsv::Write(
      joinedCsv_, JoinType(), mode == kJoinedCsvSelectedRows ? &positions : nullptr, out);
  if (made != kResultSuccess) return made;
  const ResultCode written = WriteFileReplacing(std::filesystem::path(path), std::string_view(out));
  if (written == kResultCannotOpen) {
    ShowWarning("CSVファイル %s を開くことができません。", path.c_str());
    return kResultReported;
  }
  if (written != kResultSuccess) {
    ShowWarning("CSVファイル %s の書き込みに失敗しました。", path.c_str());
    return kResultReported;
  }
  // Only a full write settles the pending edits. An export of selected rows may leave out edited
  // ones, so the count stays.
  if (mode == kJoinedCsvAllRows) SetJoinedEditCount(0);
  return kResultSuccess;
}

// --- Lookups -------------------------------------------------------------------------------

const JoinedCsvRow* Gen::FindCsvRowForObject(int index, std::int32_t id) const {
  // A keyword join uses only the object's index and ignores id; the other join uses only id. An
  // object with no attribute record or no keyword has no row.
  if (JoinType() == kJoinByKeyword) {
    const GENATR* record = GetAttributes(index);
    const GenAttrTextPtr keyword = record != nullptr ? record->GetField(kKeywordField) : GenAttrTextPtr();
    return keyword != nullptr ? FindCsvRowByKey(*keyword) : nullptr;
  }
  return FindCsvRowById(id);
}

std::optional<std::string> Gen::GetCsvFieldText(int index, std::int32_t id, int column) const {
  const JoinedCsvRow* row = FindCsvRowForObject(index, id);
  // The row's own field count is the limit, so a column that the header has but a short row lacks
  // gives no value, which differs from an empty field.
  if (row == nullptr || column < 0 || column >= static_cast<int>(row->fields.size())) return std::nullopt;
  return row->fields[static_cast<std::size_t>(column)];
}

double Gen::GetCsvFieldNumber(int index, std::int32_t id, int column) const {
  const std::optional<std::string> text = GetCsvFieldText(index, id, column);
  return text.has_value() ? ParseNumber(*text) : kNoNumber;
}

std::optional<std::string> Gen::GetCsvHeaderName(int index) const {
  const std::vector<std::string>& header = joinedCsv_.Header();
  if (index < 0 || index >= static_cast<int>(header.size())) return std::nullopt;
  return header[static_cast<std::size_t>(index)];
}

bool Gen::AnyObjectJoined() const {
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return false;
  const int count = ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    if (GetObjectState(i) == kStateDeleted) continue;
    if (FindCsvRowForObject(i, GetObjectId(i)) != nullptr) return true;
  }
  return false;
}

namespace {

// One live object as the joined-row listing sees it.
struct ObjectKey {
  std::int32_t id = 0;
  std::string_view keyword;
  bool selected = false;
  bool hidden = false;
};

}  // namespace

// Gathers the objects' join keys, sorts them, then walks the table and finds each row's objects by
// binary search. The result therefore follows table order and holds a matched row once, however
// many objects share it: objects with ids 7, 3, 7 sort to 3, 7, 7, and a row with id 7 gives one
// entry for both.
void Gen::CollectCsvListRows(std::vector<AttrListRow>& rows, bool selectedOnly, bool classFilter) const {
  rows.clear();
  const int kind = GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return;
  const bool byKey = JoinType() == kJoinByKeyword;
  std::vector<ObjectKey> keys;
  const int count = ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    const int state = GetObjectState(i);
    if (state == kStateDeleted || (selectedOnly && state != kStateSelected)) continue;
    ObjectKey key;
    key.id = GetObjectId(i);
    if (byKey) {
      const GENATR* record = GetAttributes(i);
      const GenAttrTextPtr keyword = record != nullptr ? record->GetField(kKeywordField) : GenAttrTextPtr();
      // Without a keyword the object can match no row, so it is left out of the keys.
      if (keyword == nullptr) continue;
      key.keyword = *keyword;
    }
    key.selected = state == kStateSelected;
    std::int32_t classColour = 0;
    if (kind == kKindPoint) classColour = points_[static_cast<std::size_t>(i)].classColour;
    if (kind == kKindLine) classColour = lines_[static_cast<std::size_t>(i)].classColour;
    if (kind == kKindPolygon) classColour = polygons_[static_cast<std::size_t>(i)].classFillColour;
    // A class colour of -1 marks the object as hidden, but only when the caller asks for the class
    // filter.
    key.hidden = classFilter && classColour == -1;
    keys.push_back(key);
  }
  if (keys.empty()) return;
  // The sort and the search below must share this ordering, or equal_range would look through keys
  // that are not ordered for it.
  auto less = [byKey](const ObjectKey& a, const ObjectKey& b) {
    return byKey ? a.keyword < b.keyword : a.id < b.id;
  };
  std::sort(keys.begin(), keys.end(), less);

  rows.reserve(static_cast<std::size_t>(joinedCsv_.RowCount()));
  for (int p = 0; p < joinedCsv_.RowCount(); ++p) {
    const JoinedCsvRow& row = *joinedCsv_.Row(p);
    ObjectKey probe;
    if (byKey) {
      if (!row.key.has_value()) continue;
      probe.keyword = *row.key;
    } else {
      probe.id = row.id;
    }
    auto [first, last] = std::equal_range(keys.begin(), keys.end(), probe, less);
    if (first == last) continue;
    AttrListRow out;
    // This number counts the listed rows from 1, while objectIndex is the table position from 0:
    // if only positions 0 and 2 match, the entries are 1 with 0 and 2 with 2.
    out.row = static_cast<std::int32_t>(rows.size()) + 1;
    out.objectIndex = p;
    out.userId = row.id;
    // One visible object is enough to keep the row visible, and one selected object is enough to
    // mark it selected. The range is not empty here, so all_of cannot succeed for lack of objects.
    out.style1 = std::all_of(first, last, [](const ObjectKey& k) { return k.hidden; }) ? -1 : 0;
    out.selected = std::any_of(first, last, [](const ObjectKey& k) { return k.selected; }) ? 1 : 0;
    // The entry points into the table instead of copying the row, so it must not be used after the
    // table is cleared or loaded again.
    out.joinedRow = &row;
    rows.push_back(out);
  }
}

// --- Editing -------------------------------------------------------------------------------

bool Gen::ChangeCsvField(int position, int column, const std::string& text, bool allowReadOnly) {
  if (IsReadOnly() && !allowReadOnly) return false;
  JoinedCsvRow* row = joinedCsv_.Row(position);
  if (row == nullptr || column < 0 || column >= static_cast<int>(row->fields.size())) return false;
  if (row->fields[static_cast<std::size_t>(column)] == text) return false;
  GenUndo& undo = Undo();
  undo.BeginGroup(kChangeFieldGroup, true);
  // The whole group is made room for first, so that the change never lacks its way back.
  if (!undo.Reserve(undo.SnapshotSize(kUndoCsvRowSnapshot, position) + kUndoHeaderSize) ||
      !undo.SnapshotCsvRow(position)) {
    undo.DropEmptyGroup();
    return false;
  }
  row->fields[static_cast<std::size_t>(column)] = text;
  row->changed = true;
  undo.AddMarker(kUndoCsvRowChanged, position);
  if (AreClassesShown()) ReclassifyCsvRow(row->id, row->key.value_or(std::string()));
  // Counts edits, not rows: two changes to one row add 2.
  SetJoinedEditCount(JoinedEditCount() + 1);
  return true;
}

// --- The objects of one joined row -------------------------------------------------------------

namespace {

// The live objects a joined row belongs to: by keyword attribute or by user id.
std::vector<int> ObjectsOfCsvRow(const Gen& layer, std::int32_t id, std::string_view key) {
  std::vector<int> out;
  if (layer.JoinType() == kJoinByKeyword) {
    std::vector<int> live;
    layer.ListLiveObjects(live);
    for (int index : live) {
      const GENATR* record = layer.GetAttributes(index);
      if (record != nullptr && record->fields[kAttrKeyword] == key) out.push_back(index);
    }
  } else {
    layer.FindObjectsById(id, out);
  }
  return out;
}

}  // namespace

// Returns the number of objects found for the row, whether or not they were selected before. The
// selection of other objects is not cleared first.
int Gen::SelectByCsvRow(std::int32_t id, std::string_view key, std::vector<int>* out) {
  const std::vector<int> objects = ObjectsOfCsvRow(*this, id, key);
  const int kind = GeometryKind();
  for (int index : objects) SelectObject(kind, index);
  if (out != nullptr) *out = objects;
  return static_cast<int>(objects.size());
}

// Unlike the selecting call, this counts only the objects for which UnselectObject reports
// success.
int Gen::DeselectByCsvRow(std::int32_t id, std::string_view key) {
  int count = 0;
  for (int index : ObjectsOfCsvRow(*this, id, key)) count += UnselectObject(index) ? 1 : 0;
  return count;
}

// One text of kind 0 rules the column out, and at least one of kind 1 is needed to accept it;
// other kinds decide nothing. Kinds 1, 2 give true, 1, 0 give false, and a column of empty fields
// gives false.
bool Gen::IsNumericCsvColumn(int column) const {
  // Tested before the cast below, which would turn a negative column into a huge unsigned number.
  if (column < 0) return false;
  bool number = false;
  for (int r = 0; r < joinedCsv_.RowCount(); ++r) {
    const JoinedCsvRow* row = joinedCsv_.Row(r);
    // Rows too short to have this column are passed over like empty fields and do not count
    // against it.
    if (row == nullptr || static_cast<std::size_t>(column) >= row->fields.size()) continue;
    const std::string& text = row->fields[static_cast<std::size_t>(column)];
    if (text.empty()) continue;
    const int kind = IsNumberText(text);
    if (kind == 0) return false;
    number = number || kind == 1;
  }
  return number;
}
