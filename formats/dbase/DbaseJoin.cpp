// Dbase: fields taken from a joined CSV table, their removal, and new field definitions.
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>

#include "common/Numbers.h"
#include "formats/dbase/Dbase.h"
#include "formats/dbase/DbaseBytes.h"
#include "platform/TextCodec.h"

using namespace dbase_detail;

namespace {

// The first row whose key cell a stored key equals, by the key field's kind: a text key
// equals its cell byte for byte; a number key equals a non-empty cell whose conversion
// gives the same number. Built once, so that joining N records to M rows takes
// (N + M) log M instead of N × M comparisons.
class KeyIndex {
 public:
  // Each row offers at most one key, and emplace keeps the entry already there, so of two rows
  // with the same key the earlier one wins. Rows too short to have the key column are passed over,
  // and a negative keyColumn leaves the index empty.
  KeyIndex(int kind, std::span<const std::vector<std::string>> rows, int keyColumn) : kind_(kind) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (keyColumn < 0 || static_cast<std::size_t>(keyColumn) >= rows[i].size()) continue;
      const std::string& cell = rows[i][static_cast<std::size_t>(keyColumn)];
      if (kind_ == kDbaseText) {
        texts_.emplace(cell, i);
      } else if (!cell.empty()) {
        if (kind_ == kDbaseInteger) {
          integers_.emplace(ReadLeadingInteger(cell), i);
        } else {
          const double v = ReadDouble(cell);
          // A NaN compares false with everything and would break the ordering the map relies on,
          // so it is not stored.
          if (!std::isnan(v)) reals_.emplace(v, i);
        }
      }
    }
  }

  // The row of the key stored at value (a field of size bytes); -1 for none.
  long long Find(const std::uint8_t* value, std::size_t size) const {
    if (kind_ == kDbaseText) {
      // The field holds CP932 while the cells are matched as UTF-8, so the key is converted before
      // the lookup.
      auto it = texts_.find(platform::Utf8FromCp932(StoredText(value, size)));
      return it == texts_.end() ? -1 : static_cast<long long>(it->second);
    }
    if (kind_ == kDbaseInteger) {
      auto it = integers_.find(LoadInt(value));
      return it == integers_.end() ? -1 : static_cast<long long>(it->second);
    }
    auto it = reals_.find(LoadDouble(value));
    return it == reals_.end() ? -1 : static_cast<long long>(it->second);
  }

 private:
  int kind_;
  // Only the map that belongs to kind_ is filled; the other two stay empty.
  std::unordered_map<std::string, std::size_t> texts_;
  std::unordered_map<long long, std::size_t> integers_;
  std::map<double, std::size_t> reals_;  // ordered: 0.0 and -0.0 are one key
};

// Copies the value of an old field into a new one: bytes when the kind stays (a text cut
// between characters when the new field is shorter), a conversion when it changes.
void CarryValue(const DbaseField& from, const std::uint8_t* oldRecord, const DbaseField& to,
                std::uint8_t* newRecord) {
  const std::uint8_t* src = oldRecord + from.offset;
  std::uint8_t* dst = newRecord + to.offset;
  const std::size_t toSize = static_cast<std::size_t>(to.size);
  if (from.kind == to.kind) {
    if (to.kind == kDbaseText) {
      std::string_view text = StoredText(src, static_cast<std::size_t>(from.size));
      // If toSize is 5 and the text is three two-byte characters, 4 bytes are kept, because the
      // fifth would be half a character.
      StoreText(dst, toSize, text.substr(0, Cp932CutLength(text, toSize)));
    } else {
      // The count is the new field's size, so this relies on two number fields of one kind having
      // the same size.
      std::memcpy(dst, src, toSize);
    }
    return;
  }
  if (from.kind == kDbaseText) {
    const std::string_view text = StoredText(src, static_cast<std::size_t>(from.size));
    if (to.kind == kDbaseInteger) {
      StoreInt(dst, ParseFixedInt(text, from.length));
    } else {
      StoreDouble(dst, ParseFixedDouble(text, from.length));
    }
    return;
  }
  const double v = from.kind == kDbaseInteger ? LoadInt(src) : LoadDouble(src);
  // Equal kinds have returned above, so what arrives here for an integer field is a real, which is
  // rounded.
  if (to.kind == kDbaseInteger) {
    StoreInt(dst, RoundToInt32(v));
  } else if (to.kind == kDbaseReal) {
    StoreDouble(dst, v);
  } else {
    // A number is never cut to its first digits: one that does not fit is marked.
    std::string text = from.kind == kDbaseInteger ? FormatInt(LoadInt(src), 0)
                                                  : FormatFixedPoint(v, 0, from.decimals);
    // Text of 7 bytes for a 6-byte field becomes six asterisks. Infinity and NaN are marked the
    // same way, however short their text is.
    if (!std::isfinite(v) || text.size() > toSize) text.assign(toSize, '*');
    StoreText(dst, toSize, text);
  }
}

}  // namespace

// Builds a second block of records at the new length, fills it from the old block and the matching
// rows, and swaps it in at the end. Buffer(r) keeps reading the old block until then.
void Dbase::AppendJoinedFields(const std::string& sourcePath, std::span<const int> columns,
                               std::span<const DbaseField> columnFields, int keyField,
                               std::span<const std::vector<std::string>> rows, int keyColumn) {
  std::vector<DbaseField> added;
  std::vector<int> addedColumns;
  int newLength = recordLength_;
  for (int column : columns) {
    // Column numbers outside columnFields are skipped, as are invalid definitions below, so added
    // can be shorter than columns. addedColumns runs parallel to added and remembers which cell
    // feeds each field.
    if (column < 0 || static_cast<std::size_t>(column) >= columnFields.size()) continue;
    DbaseField field = columnFields[static_cast<std::size_t>(column)];
    field.DeriveKind();
    if (!field.IsValid()) continue;
    field.sourcePath = sourcePath;
    // New fields follow the existing record: with a record length of 20, fields of sizes 8 and 4
    // get offsets 20 and 28, and the new length is 32.
    field.offset = newLength;
    newLength += field.size;
    added.push_back(std::move(field));
    addedColumns.push_back(column);
  }
  if (added.empty()) return;

  const std::size_t oldLength = static_cast<std::size_t>(recordLength_);
  const std::size_t length = static_cast<std::size_t>(newLength);
  try {
    DbaseRecordBytes data(static_cast<std::size_t>(recordCount_) * length, 0);
    std::optional<KeyIndex> index;
    // Without a valid key field there is no index; the fields are still added, with zero bytes in
    // every record.
    if (ValidField(keyField)) index.emplace(fields_[static_cast<std::size_t>(keyField)].kind, rows, keyColumn);
    for (int r = 1; r <= recordCount_; ++r) {
      // Records count from 1, so record r starts at (r - 1) * length.
      std::uint8_t* buffer = data.data() + static_cast<std::size_t>(r - 1) * length;
      if (oldLength > 0) std::memcpy(buffer, Buffer(r), oldLength);
      if (!index) continue;
      const DbaseField& key = fields_[static_cast<std::size_t>(keyField)];
      const long long row = index->Find(Buffer(r) + key.offset, static_cast<std::size_t>(key.size));
      // A record without a matching row keeps the zero bytes in its added fields.
      if (row < 0) continue;
      const std::vector<std::string>& cells = rows[static_cast<std::size_t>(row)];
      for (std::size_t j = 0; j < added.size(); ++j) {
        const std::size_t column = static_cast<std::size_t>(addedColumns[j]);
        // A matching row may be shorter than the header; a missing cell is set as empty text.
        added[j].SetFromText(buffer, column < cells.size() ? std::string_view(cells[column]) : std::string_view());
      }
    }
    // Memory for capacity_ records and for the longer field list is obtained before data_ and
    // recordLength_ change, so running out here leaves those two as they were.
    data.reserve(static_cast<std::size_t>(capacity_) * length);
    fields_.insert(fields_.end(), added.begin(), added.end());
    data_ = std::move(data);
    recordLength_ = newLength;
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(recordCount_) * newLength);
  }
}

// Returns false both when no field came from sourcePath and when memory runs out; the table is
// unchanged in either case.
bool Dbase::RemoveJoinedFields(const std::string& sourcePath) {
  std::vector<DbaseField> kept;
  std::vector<int> oldIndex;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].sourcePath == sourcePath) continue;
    kept.push_back(fields_[i]);
    oldIndex.push_back(static_cast<int>(i));
  }
  if (kept.size() == fields_.size()) return false;
  // LayOut works on the copies in kept, while fields_ still has the old offsets; the loop below
  // needs both, reading by the old and writing by the new.
  const int newLength = LayOut(kept);
  try {
    const std::size_t length = static_cast<std::size_t>(newLength);
    DbaseRecordBytes data(static_cast<std::size_t>(recordCount_) * length, 0);
    for (int r = 1; r <= recordCount_; ++r) {
      std::uint8_t* buffer = data.data() + static_cast<std::size_t>(r - 1) * length;
      for (std::size_t j = 0; j < kept.size(); ++j) {
        const DbaseField& from = fields_[static_cast<std::size_t>(oldIndex[j])];
        std::memcpy(buffer + kept[j].offset, Buffer(r) + from.offset, static_cast<std::size_t>(from.size));
      }
    }
    data_ = std::move(data);
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(recordCount_) * newLength);
    return false;
  }
  // Fields, bytes and length must change together, so they are replaced only after the last step
  // that can run out of memory.
  fields_ = std::move(kept);
  recordLength_ = newLength;
  return true;
}

// Entry j of oldIndex names the present field whose values go into new field j, so fields can be
// reordered, dropped or converted in one pass.
bool Dbase::RestructureFields(std::span<const DbaseField> fields, std::span<const int> oldIndex) {
  if (fields.size() != oldIndex.size()) return false;
  std::vector<DbaseField> next(fields.begin(), fields.end());
  for (DbaseField& f : next) {
    f.DeriveKind();
    // One invalid definition refuses the whole change, whereas a join merely leaves such a column
    // out.
    if (!f.IsValid()) return false;
  }
  const int newLength = LayOut(next);
  try {
    const std::size_t length = static_cast<std::size_t>(newLength);
    DbaseRecordBytes data(static_cast<std::size_t>(recordCount_) * length, 0);
    for (int r = 1; r <= recordCount_; ++r) {
      std::uint8_t* buffer = data.data() + static_cast<std::size_t>(r - 1) * length;
      for (std::size_t j = 0; j < next.size(); ++j) {
        // An index that names no present field, such as -1, marks a new field; its bytes stay
        // zero.
        if (!ValidField(oldIndex[j])) continue;
        CarryValue(fields_[static_cast<std::size_t>(oldIndex[j])], Buffer(r), next[j], buffer);
      }
    }
    data_ = std::move(data);
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(recordCount_) * newLength);
    return false;
  }
  fields_ = std::move(next);
  recordLength_ = newLength;
  return true;
}
