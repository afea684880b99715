#include "attributes/DbfCsvJoin.h"

#include <algorithm>
#include <cstdio>

#include "attributes/DbfFieldEditor.h"
#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "formats/FileBytes.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kNoData = "データがありません。\n";
constexpr const char* kBadFirstRecord =
    "CSVファイル %s の形式が正しくありません。\n\n先頭レコード（行）のフィールド（列）の数は２つ以上必要です。";
constexpr const char* kEmptyName = "CSVファイル %s の\n%d 列目のフィールド名が空白です。\n";
constexpr const char* kNoKeys = "結合するキーを選択して下さい。";
constexpr const char* kNoColumns = "結合するフィールドを選択して下さい。";
constexpr const char* kTooManyFields = "結合後のフィールド数が %d になります。\n255 以下となるようにして下さい。";
constexpr const char* kLongRecord = "レコード長が %d になります。\n4,000未満となるようにして下さい。";
// The largest CSV file taken in whole.
constexpr std::uint64_t kMaxCsvBytes = 1ull << 30;
constexpr int kMaxTextLength = 254;

// The record of the text at pos, and pos moved behind it: a line feed ends one unless a
// quoted field is open; the CR of a CR LF end is taken off. False when no record is left
// (the text ends, or ends in an empty last line without a line feed).
bool NextRecord(std::string_view text, std::size_t& pos, std::string_view& record) {
  if (pos >= text.size()) return false;
  bool quoted = false;
  std::size_t end = pos;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\n' && !quoted) {
      break;
    }
  }
  record = text.substr(pos, end - pos);
  const bool ended = end < text.size();
  pos = ended ? end + 1 : text.size();
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  return ended || !record.empty();
}

std::string Formatted(const char* format, int value) {
  char text[200];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

DbaseField ProposedJoinField(const std::string& name, int width) {
  const int length = std::clamp(width, 1, kMaxTextLength);
  DbaseField field = DbaseField::Make(platform::CutToCp932Bytes(name, kDbfNameBytes), 'C', length, 0);
  return field;
}

bool ParseCsvForJoin(std::span<const std::uint8_t> bytes, const std::string& path, CsvJoinSource& out) {
  // The records are split where they lie in the CP932 bytes, and each field converted as it
  // is split: a long record is copied once, into its fields.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t pos = 0;
  std::string_view record;
  if (!NextRecord(text, pos, record)) {
    ShowWarning("%s", kNoData);
    return false;
  }
  std::vector<std::string> first;
  SplitCsvLineFromCp932(record, kCsvJoinMaxColumns, first);
  if (first.size() < 2) {
    ShowWarning(kBadFirstRecord, path.c_str());
    return false;
  }
  CsvJoinSource source;
  source.header = first;
  for (std::size_t c = 0; c < first.size(); ++c) {
    if (first[c].empty()) ShowWarning(kEmptyName, path.c_str(), static_cast<int>(c + 1));
    source.widths.push_back(static_cast<int>(platform::Cp932Length(first[c])));
  }
  const std::size_t columns = first.size();
  auto addRow = [&](std::vector<std::string> fields) {
    if (fields.empty() || (fields.size() == 1 && TrimText(fields[0]).empty())) return;
    fields.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      source.widths[c] = std::max(source.widths[c], static_cast<int>(platform::Cp932Length(fields[c])));
    }
    source.rows.push_back(std::move(fields));
  };
  // Column names that are numbers are the first row of data without a header.
  if (IsNumberText(first.front()) == 1) addRow(std::move(first));
  while (NextRecord(text, pos, record)) {
    std::vector<std::string> fields;
    SplitCsvLineFromCp932(record, kCsvJoinMaxColumns, fields);
    addRow(std::move(fields));
  }
  for (std::size_t c = 0; c < columns; ++c) source.proposed.push_back(ProposedJoinField(source.header[c], source.widths[c]));
  out = std::move(source);
  return true;
}

bool ReadCsvForJoin(const std::string& path, CsvJoinSource& out) {
  std::vector<std::uint8_t> bytes;
  const ResultCode result = LoadFileBytes(path, bytes, kMaxCsvBytes);
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return false;
  }
  return ParseCsvForJoin(bytes, path, out);
}

std::optional<std::string> CheckCsvJoin(const Dbase& table, int keyColumn, int keyField,
                                        const std::vector<bool>& checked,
                                        const std::vector<DbaseField>& proposed) {
  if (keyColumn < 0 || keyField < 0) return std::string(kNoKeys);
  int count = 0;
  int length = 0;
  for (const DbaseField& field : table.Fields()) length += field.length;
  for (std::size_t c = 0; c < checked.size() && c < proposed.size(); ++c) {
    if (!checked[c]) continue;
    ++count;
    length += proposed[c].length;
  }
  if (count == 0) return std::string(kNoColumns);
  if (count + table.FieldCount() > kDbfMaxFields) return Formatted(kTooManyFields, count + table.FieldCount());
  if (length >= kDbfRecordLengthLimit) return Formatted(kLongRecord, length);
  return std::nullopt;
}
