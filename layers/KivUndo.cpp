/*
 * Records edits as byte records in one growing buffer, with two parallel lists marking where each
 * group starts and what it is called. BeginGroup notes the current end of the buffer, AppendHeader
 * then makes room and writes a record's header, and AppendBytes fills in the rest. Reading goes
 * the other way: GetGroupRecords walks from header to header, and HeaderAt and PayloadAt decode a
 * single record. All of them depend on used_, the end of the written bytes.
 */
#include "layers/KivUndo.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "common/ByteCursor.h"
#include "common/Messages.h"

KivUndo::KivUndo() { Clear(); }

KivUndo::~KivUndo() = default;

void KivUndo::BeginGroup(const std::string& name, bool clearPartner) {
  if (groupStarts_.size() == groupStarts_.capacity()) {
    groupStarts_.reserve(groupStarts_.size() + kGroupListStep);
  }
  if (groupNames_.size() == groupNames_.capacity()) {
    groupNames_.reserve(groupNames_.size() + kGroupListStep);
  }
  groupStarts_.push_back(used_);
  groupNames_.push_back(name);
  if (clearPartner && partner_ != nullptr) partner_->Clear();
}

bool KivUndo::Grow(std::int64_t need) {
  if (need < 0) need = 0;
  const std::int64_t wanted = static_cast<std::int64_t>(used_) + need;
  // Strictly less, so a buffer that would be exactly full grows too. With used_ 0 and need 12,
  // wanted is 12 and the new capacity 2 * 12 + 131072 = 131096.
  if (wanted < capacity_) return true;
  const std::int64_t capacity = 2 * wanted + kGrowthSlack;
  try {
    // Thrown here so that a limit and a real allocation failure end in the same handler, before
    // capacity_ changes.
    if (capacity > capacityLimit_ || capacity > kMaxCapacity) throw std::bad_alloc();
    buffer_.resize(static_cast<std::size_t>(capacity));
  } catch (const std::bad_alloc&) {
    ShowMemoryError(capacity);
    return false;
  } catch (const std::length_error&) {
    ShowMemoryError(capacity);
    return false;
  }
  capacity_ = static_cast<std::int32_t>(capacity);
  return true;
}

bool KivUndo::Reserve(std::int64_t bytes) { return Grow(bytes); }

namespace {

void WriteHeader(std::uint8_t* at, const UndoHeader& header) {
  std::string bytes;
  AppendI32(bytes, header.kind);
  AppendI32(bytes, header.index);
  AppendI32(bytes, header.size);
  std::memcpy(at, bytes.data(), kUndoHeaderSize);
}

}  // namespace

bool KivUndo::AppendHeader(const UndoHeader& header) {
  // Room is made for the whole record, though used_ moves past the header only; the payload
  // advances it later.
  if (header.size < kUndoHeaderSize || !Grow(header.size)) return false;
  WriteHeader(buffer_.data() + used_, header);
  used_ += kUndoHeaderSize;
  return true;
}

void KivUndo::AppendBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  // AppendHeader made room for the whole record; anything beyond it is a caller's fault
  // and is not written rather than written past the buffer.
  if (static_cast<std::int64_t>(used_) + static_cast<std::int64_t>(bytes.size()) > capacity_) return;
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += static_cast<std::int32_t>(bytes.size());
}

bool KivUndo::AddMarker(std::int32_t kind, std::int32_t index) {
  return AppendHeader(UndoHeader{kind, index, kUndoHeaderSize});
}

UndoHeader KivUndo::HeaderAt(std::int32_t offset) const {
  UndoHeader header{};
  if (offset < 0 || offset > used_ - kUndoHeaderSize) return header;
  ByteReader reader(std::span(buffer_.data() + offset, kUndoHeaderSize));
  reader.ReadI32(header.kind);
  reader.ReadI32(header.index);
  reader.ReadI32(header.size);
  return header;
}

std::span<const std::uint8_t> KivUndo::PayloadAt(std::int32_t offset) const {
  const UndoHeader header = HeaderAt(offset);
  // A marker, an offset out of range (HeaderAt's default header has size 12) and a record whose
  // payload is not fully written yet all give an empty span.
  if (header.size <= kUndoHeaderSize || header.size > used_ - offset) return {};
  return std::span(buffer_.data() + offset + kUndoHeaderSize,
                   static_cast<std::size_t>(header.size - kUndoHeaderSize));
}

void KivUndo::GetGroupRecords(std::int32_t start, std::int32_t end,
                              std::vector<std::int32_t>& offsets) const {
  if (end > used_) end = used_;
  std::int32_t offset = start;
  while (offset >= 0 && offset + kUndoHeaderSize <= end) {
    const UndoHeader header = HeaderAt(offset);
    // A size below 12 could stop the walk from advancing, so the first implausible header ends it;
    // offsets found earlier stay in the list.
    if (header.size < kUndoHeaderSize || header.size > end - offset) break;
    offsets.push_back(offset);
    offset += header.size;
  }
}

std::optional<std::string> KivUndo::GetLastGroupName() const {
  if (groupNames_.empty() || groupStarts_.empty()) return std::nullopt;
  return groupNames_.back();
}

void KivUndo::PopGroup() {
  if (groupStarts_.empty()) {
    ShowWarning("m_vGroup.pop_back()\n");
  } else {
    groupStarts_.pop_back();
  }
  if (groupNames_.empty()) {
    ShowWarning("m_vGroupName.pop_back()\n");
  } else {
    groupNames_.pop_back();
  }
}

void KivUndo::DropEmptyGroup() {
  // A start equal to used_ means no byte was written since BeginGroup.
  if (!groupStarts_.empty() && groupStarts_.back() == used_) PopGroup();
}

void KivUndo::Clear() {
  // Swapping with a temporary releases the memory, which clear() would keep; capacity_ must drop
  // to 0 with it so that the next Grow allocates again.
  std::vector<std::uint8_t>().swap(buffer_);
  std::vector<std::int32_t>().swap(groupStarts_);
  std::vector<std::string>().swap(groupNames_);
  capacity_ = 0;
  used_ = 0;
}

bool KivUndo::Replay(std::vector<FRECT>& /*rects*/, std::vector<int>& /*restored*/,
                     std::vector<int>& /*removed*/, int& /*objectCount*/, int& /*rowCount*/) {
  return false;
}
