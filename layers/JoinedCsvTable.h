// JoinedCsvTable: the CSV table joined to a user layer, held beside the layer's own
// attribute records. The first column of the file is the join key: the object's user id
// (join types 0 and 2) or the text of its keyword attribute (join type 1); the other
// columns are the row's fields, numbered from 0 (column 0 is the file's second column).
//
// The table keeps the bytes of the file it was read from. A row that has not been changed
// since it was read is written back from those bytes, so a table saved unedited is the
// file it came from, byte for byte; a changed row is written again by the system's quoting
// rules (layers/joincsv).
//
// Rows are owned by the table and never move while it lives (list windows and undo keep
// pointers and positions); a row's position is its index in Rows(). Lookups by id answer
// the first row in file order with that id; lookups by key likewise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Join types: how rows are matched to objects.
inline constexpr int kJoinByUserId = 0;
inline constexpr int kJoinByKeyword = 1;
inline constexpr int kJoinDbfAsCsv = 2;  // a shapefile's dBase table kept as a joined table

// Where a row stands in the table's source bytes: [begin, end) is its record with its line
// end; lead is where the blank lines skipped before it begin (equal to begin without any).
struct JoinedCsvSource {
  std::size_t lead = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool Empty() const { return end == begin; }
};

struct JoinedCsvRow {
  std::int32_t id = 0;              // join types 0 and 2; 0 for type 1
  std::optional<std::string> key;   // join type 1: the trimmed first column
  std::vector<std::string> fields;  // UTF-8; the columns after the first
  JoinedCsvSource source;           // empty for a row that did not come from the file
  // Set by every change of the fields: the writer then compares the row with its source
  // before it writes the source bytes back.
  bool changed = false;

  // The bytes of the fields as consecutive NUL-terminated texts (the undo snapshot form).
  std::size_t FieldsSize() const;
  void Serialize(std::string& out) const;
  // Replaces the fields by as many NUL-terminated texts read from bytes as the row had
  // fields; a text cut short by the end of the bytes ends there and the fields missing
  // after it are empty. Returns the bytes consumed.
  std::size_t Deserialize(std::span<const std::uint8_t> bytes);
  // The old fields are removed and texts are taken one by one, at most as many as the row
  // had fields, until the bytes are used up: a short payload leaves fewer fields. Returns
  // the bytes consumed.
  std::size_t DeserializeLimited(std::span<const std::uint8_t> bytes);
};

class JoinedCsvTable {
 public:
  JoinedCsvTable() = default;
  JoinedCsvTable(const JoinedCsvTable&) = delete;
  JoinedCsvTable& operator=(const JoinedCsvTable&) = delete;

  // Column names, the key column's first; empty when no table is joined.
  std::vector<std::string>& Header() { return header_; }
  const std::vector<std::string>& Header() const { return header_; }
  // True when the file's first record was its header and is written back.
  bool HasHeaderLine() const { return hasHeaderLine_; }
  void SetHasHeaderLine(bool has) { hasHeaderLine_ = has; }

  int RowCount() const { return static_cast<int>(rows_.size()); }
  JoinedCsvRow* Row(int position) {
    return position >= 0 && position < RowCount() ? rows_[static_cast<std::size_t>(position)].get() : nullptr;
  }
  const JoinedCsvRow* Row(int position) const {
    return position >= 0 && position < RowCount() ? rows_[static_cast<std::size_t>(position)].get() : nullptr;
  }
  // Appends a row (kept at the end of the file order); call SortRows after appending.
  JoinedCsvRow& AppendRow(std::unique_ptr<JoinedCsvRow> row);
  void ReserveRows(std::size_t n) { rows_.reserve(n); }

  // The row's position; -1 when it is not a row of this table.
  int IndexOf(const JoinedCsvRow* row) const;
  // Rebuilds the lookups after rows were read or appended: rows ordered by id, and by key,
  // each keeping the file order of equal ids and keys.
  void SortRows();
  // The first row in file order with the id: rows whose ids run 1, 2, 3 ... (or 0, 1, 2 ...)
  // in order are found without searching; otherwise a binary search of the id order.
  const JoinedCsvRow* FindById(std::int32_t id) const;
  // The first row in file order whose key equals text byte for byte; rows without key
  // never match.
  const JoinedCsvRow* FindByKey(std::string_view text) const;
  // The rows in id order (equal ids in file order); the list windows walk it.
  const std::vector<const JoinedCsvRow*>& SortedRows() const { return sortedById_; }

  // Frees every row, the lookups, the header and the source bytes; the header flag is
  // cleared.
  void Clear();

  // The bytes of the file the table was read from; header source is the header record.
  const std::string& SourceBytes() const { return source_; }
  std::string& MutableSourceBytes() { return source_; }
  JoinedCsvSource& HeaderSource() { return headerSource_; }
  const JoinedCsvSource& HeaderSource() const { return headerSource_; }
  // Bytes after the last row (blank lines at the end of the file).
  JoinedCsvSource& TailSource() { return tailSource_; }
  const JoinedCsvSource& TailSource() const { return tailSource_; }

 private:
  std::vector<std::string> header_;
  bool hasHeaderLine_ = false;
  std::vector<std::unique_ptr<JoinedCsvRow>> rows_;
  std::vector<const JoinedCsvRow*> sortedById_;
  std::vector<const JoinedCsvRow*> sortedByKey_;
  // True when some id occurs twice: the direct position test then cannot tell whether an
  // earlier row carries the same id, and every lookup searches.
  bool duplicateIds_ = false;
  std::string source_;
  JoinedCsvSource headerSource_;
  JoinedCsvSource tailSource_;
};
