/*
 * Carries joined-row fields to and from the clipboard. Copying writes them as one byte block; a
 * record paste splits that block into texts again, while a field paste takes plain text. Both
 * pastes then run the same steps for each row: find its position, snapshot it, change it, add the
 * marker, and reclassify it if classes are shown. The snapshot has to come before the change,
 * because it holds the old fields that undo brings back.
 */
#include "layers/CsvRowClipboard.h"

#include <algorithm>
#include <span>
#include <string>

#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "layers/JoinedCsvTable.h"
#include "platform/Clipboard.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kCopyFailed = "クリップボードへのコピーに失敗しました。";
constexpr const char* kReadFailed = "クリップボードのデータ取得に失敗しました。";

}  // namespace

// --- The joined row's fields ("GEN_CSV") ------------------------------------------------------

namespace {

constexpr const char* kCsvRowFormat = "GEN_CSV";
constexpr const char* kCsvChangeGroup = "結合CSVの変更";

}  // namespace

bool CopyCsvRowToClipboard(const Gen& /*layer*/, const JoinedCsvRow& row) {
  std::vector<std::uint8_t> block;
  // An empty field still adds its zero byte, so positions survive the trip: "A", "", "B" become
  // the five bytes 41 00 00 42 00 and split back into three texts.
  for (const std::string& field : row.fields) {
    const std::string bytes = platform::Cp932FromUtf8(field);
    block.insert(block.end(), bytes.begin(), bytes.end());
    block.push_back(0);
  }
  if (!platform::PutClipboardBytes(kCsvRowFormat, block.size(), block.data())) {
    ShowWarning("%s", kCopyFailed);
    return false;
  }
  return true;
}

namespace {

// The payload's texts in UTF-8, one per zero byte; a last text without its zero byte is
// taken as far as it goes.
std::vector<std::string> SplitCsvPayload(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    texts.push_back(platform::Utf8FromCp932(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, end - at)));
    // Steps over the zero byte. After a last text without one, at becomes size + 1, which ends the
    // loop just as well. An empty payload gives no texts.
    at = end + 1;
  }
  return texts;
}

}  // namespace

bool PasteCsvRecord(Gen& layer, const std::vector<const JoinedCsvRow*>& rows) {
  std::vector<std::uint8_t> block;
  if (platform::GetClipboardBytes(kCsvRowFormat, block) == 0) {
    ShowWarning("%s", kReadFailed);
    return false;
  }
  const std::vector<std::string> texts = SplitCsvPayload(block);
  GenUndo& undo = layer.Undo();
  undo.BeginGroup(kCsvChangeGroup, true);
  int changed = 0;
  for (const JoinedCsvRow* wanted : rows) {
    // The undo calls address a row by its position in the table, so the pointer is turned into one
    // first; a row that is not found gives a null row and is passed over.
    const int position = layer.IndexOfCsvRow(wanted);
    JoinedCsvRow* row = layer.JoinedCsv().Row(position);
    if (row == nullptr) continue;
    // Room for the snapshot and its header is reserved before it is taken. If either step fails,
    // the row stays as it was and the loop goes on with the next, so no row is changed without a
    // way back.
    if (!undo.Reserve(undo.SnapshotSize(kUndoCsvRowSnapshot, position) + kUndoHeaderSize) ||
        !undo.SnapshotCsvRow(position)) {
      continue;
    }
    // With three texts, a row of five fields ends up with three and a row of two takes only the
    // first two.
    const std::size_t keep = std::min(row->fields.size(), texts.size());
    row->fields.assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(keep));
    row->changed = true;
    undo.AddMarker(kUndoCsvRowChanged, position);
    // A row without a key is reclassified under an empty text.
    if (layer.AreClassesShown()) layer.ReclassifyCsvRow(row->id, row->key.value_or(std::string()));
    ++changed;
  }
  if (changed == 0) {
    undo.DropEmptyGroup();
    return false;
  }
  // Raised once per paste, however many rows changed.
  layer.SetJoinedEditCount(layer.JoinedEditCount() + 1);
  layer.RefreshDataWindows(nullptr);
  return true;
}

bool PasteCsvField(Gen& layer, const std::vector<const JoinedCsvRow*>& rows, int field) {
  std::string text;
  if (!platform::GetClipboardText(text)) {
    ShowWarning("%s", kReadFailed);
    return false;
  }
  GenUndo& undo = layer.Undo();
  undo.BeginGroup(kCsvChangeGroup, true);
  int changed = 0;
  for (const JoinedCsvRow* wanted : rows) {
    const int position = layer.IndexOfCsvRow(wanted);
    JoinedCsvRow* row = layer.JoinedCsv().Row(position);
    // The field number is tested against each row's own field count: field 3 is skipped in a row
    // of three fields, whose numbers run from 0 to 2.
    if (row == nullptr || field < 0 || field >= static_cast<int>(row->fields.size())) continue;
    if (!undo.Reserve(undo.SnapshotSize(kUndoCsvRowSnapshot, position) + kUndoHeaderSize) ||
        !undo.SnapshotCsvRow(position)) {
      continue;
    }
    row->fields[static_cast<std::size_t>(field)] = text;
    row->changed = true;
    undo.AddMarker(kUndoCsvRowChanged, position);
    if (layer.AreClassesShown()) layer.ReclassifyCsvRow(row->id, row->key.value_or(std::string()));
    ++changed;
  }
  if (changed == 0) {
    undo.DropEmptyGroup();
    return false;
  }
  layer.SetJoinedEditCount(layer.JoinedEditCount() + 1);
  layer.RefreshDataWindows(nullptr);
  return true;
}
