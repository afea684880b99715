/*
 * Turns the fields of a joined row into consecutive NUL-terminated texts and back, and finds rows
 * by id, key or address. The table owns its rows in file order; two vectors of plain pointers into
 * them, one ordered by id and one by key, serve the binary searches. SortRows fills both and sets
 * the duplicate flag that FindById consults, so it has to run after rows are appended and before a
 * lookup.
 */
#include "layers/JoinedCsvTable.h"

#include <algorithm>

// --- Rows ----------------------------------------------------------------------------------

std::size_t JoinedCsvRow::FieldsSize() const {
  // Each field costs one byte more for its NUL: "ab" and an empty field take 3 + 1 = 4 bytes.
  std::size_t size = 0;
  for (const std::string& field : fields) size += field.size() + 1;
  return size;
}

void JoinedCsvRow::Serialize(std::string& out) const {
  out.reserve(out.size() + FieldsSize());
  for (const std::string& field : fields) {
    out += field;
    out += '\0';
  }
}

namespace {

// The NUL-terminated text at the front of bytes (the rest when no NUL follows) and the
// bytes it takes with its terminator.
std::string_view NextText(std::span<const std::uint8_t> bytes, std::size_t& taken) {
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t len = 0;
  while (len < n && text[len] != '\0') ++len;
  // At the end of the bytes there is no terminator to skip, so an empty rest takes 0 and the
  // callers' offset never passes the end.
  taken = len < n ? len + 1 : len;
  return std::string_view(text, len);
}

}  // namespace

// The field count stays fixed. With three fields, the bytes a, NUL, b give "a" (2 taken), "b" (1
// taken) and an empty text, and 3 is returned.
std::size_t JoinedCsvRow::Deserialize(std::span<const std::uint8_t> bytes) {
  std::size_t used = 0;
  for (std::string& field : fields) {
    std::size_t taken = 0;
    field.assign(NextText(bytes.subspan(used), taken));
    used += taken;
  }
  changed = true;
  return used;
}

std::size_t JoinedCsvRow::DeserializeLimited(std::span<const std::uint8_t> bytes) {
  // Taken before the clear, since the old field count is the limit. For three old fields, the
  // bytes a, NUL, b leave just two.
  const std::size_t count = fields.size();
  fields.clear();
  std::size_t used = 0;
  while (fields.size() < count && used < bytes.size()) {
    std::size_t taken = 0;
    fields.emplace_back(NextText(bytes.subspan(used), taken));
    used += taken;
  }
  changed = true;
  return used;
}

// --- Table ---------------------------------------------------------------------------------

JoinedCsvRow& JoinedCsvTable::AppendRow(std::unique_ptr<JoinedCsvRow> row) {
  // Growth of the vector moves the owning pointers, not the rows, so the returned reference stays
  // valid.
  rows_.push_back(std::move(row));
  return *rows_.back();
}

int JoinedCsvTable::IndexOf(const JoinedCsvRow* row) const {
  if (row == nullptr) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].get() == row) return static_cast<int>(i);
  }
  return -1;
}

void JoinedCsvTable::SortRows() {
  sortedById_.clear();
  sortedById_.reserve(rows_.size());
  for (const auto& row : rows_) sortedById_.push_back(row.get());
  auto byId = [](const JoinedCsvRow* a, const JoinedCsvRow* b) { return a->id < b->id; };
  // Tables are mostly written in id order; those need no sort.
  if (!std::is_sorted(sortedById_.begin(), sortedById_.end(), byId)) {
    std::stable_sort(sortedById_.begin(), sortedById_.end(), byId);
  }
  // Equal ids are neighbours once sorted, so comparing adjacent pairs is enough.
  duplicateIds_ = std::adjacent_find(sortedById_.begin(), sortedById_.end(),
                                     [](const JoinedCsvRow* a, const JoinedCsvRow* b) {
                                       return a->id == b->id;
                                     }) != sortedById_.end();

  sortedByKey_.clear();
  for (const auto& row : rows_) {
    // FindByKey dereferences the key of the rows it visits, so rows without one must stay out.
    if (row->key.has_value()) sortedByKey_.push_back(row.get());
  }
  // Byte order of the keys; equal keys stay in file order.
  std::stable_sort(sortedByKey_.begin(), sortedByKey_.end(),
                   [](const JoinedCsvRow* a, const JoinedCsvRow* b) { return *a->key < *b->key; });
}

const JoinedCsvRow* JoinedCsvTable::FindById(std::int32_t id) const {
  const long long count = static_cast<long long>(rows_.size());
  // With ids 0, 1, 2, id 2 fails the first test (position 1 holds id 1) and matches the second at
  // position 2.
  if (!duplicateIds_ && id <= count) {
    if (id > 0 && rows_[static_cast<std::size_t>(id - 1)]->id == id) {
      return rows_[static_cast<std::size_t>(id - 1)].get();
    }
    if (id >= 0 && id < count && rows_[static_cast<std::size_t>(id)]->id == id) {
      return rows_[static_cast<std::size_t>(id)].get();
    }
  }
  // The first of equal ids in the id order is the first in file order (the sort is stable).
  auto it = std::lower_bound(sortedById_.begin(), sortedById_.end(), id,
                             [](const JoinedCsvRow* row, std::int32_t value) { return row->id < value; });
  return it != sortedById_.end() && (*it)->id == id ? *it : nullptr;
}

const JoinedCsvRow* JoinedCsvTable::FindByKey(std::string_view text) const {
  auto it = std::lower_bound(sortedByKey_.begin(), sortedByKey_.end(), text,
                             [](const JoinedCsvRow* row, std::string_view value) {
                               return std::string_view(*row->key) < value;
                             });
  return it != sortedByKey_.end() && *(*it)->key == text ? *it : nullptr;
}

void JoinedCsvTable::Clear() {
  rows_.clear();
  rows_.shrink_to_fit();
  sortedById_.clear();
  sortedById_.shrink_to_fit();
  sortedByKey_.clear();
  sortedByKey_.shrink_to_fit();
  duplicateIds_ = false;
  header_.clear();
  hasHeaderLine_ = false;
  // Swapping with a temporary releases the buffer, which clear() may keep.
  std::string().swap(source_);
  headerSource_ = {};
  tailSource_ = {};
}
