// Dbase: record blocks, the form in which records travel to the clipboard and the undo
// stack and follow a layer's binary image.
//
// Layout (little-endian): 8 unused bytes; the record count; the record count again (a
// capacity, which this reader does not take: no bytes stand for it); the field count; the
// record buffer length; 16 unused bytes; from offset 40 one 296-byte descriptor per field;
// then the record buffers. A descriptor holds the name (12 bytes, CP932, NUL-padded), the
// type letter, length, decimals, kind, size and offset as int32, and the source path
// (260 bytes, UTF-8, NUL-padded). Blocks come from the clipboard too, so a block is checked
// whole before any of it is used.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/ByteCursor.h"
#include "formats/dbase/Dbase.h"
#include "formats/dbase/DbaseBytes.h"

namespace {

constexpr std::size_t kUnusedHeadBytes = kDbfBlockCountOffset;
constexpr std::size_t kUnusedTailBytes = 16;
// Records of no bytes cost the block nothing: their count is bounded by this instead of
// by the bytes that carry them.
constexpr std::int32_t kMaxRecordsWithoutBytes = 1 << 20;

// A block checked against its own sizes.
struct ParsedBlock {
  int records = 0;
  int recordLength = 0;
  std::vector<DbaseField> fields;
  std::span<const std::uint8_t> descriptors;  // the raw descriptor bytes
  std::span<const std::uint8_t> data;         // records × recordLength bytes
};

std::string_view TextUpToNul(std::span<const std::uint8_t> bytes) {
  const char* p = reinterpret_cast<const char*>(bytes.data());
  return std::string_view(p, strnlen(p, bytes.size()));
}

// The longest leading part of UTF-8 text that takes at most n bytes, cut between characters.
std::string_view CutUtf8(std::string_view text, std::size_t n) {
  if (text.size() <= n) return text;
  std::size_t end = n;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool ParseBlock(std::span<const std::uint8_t> block, ParsedBlock& parsed) {
  ByteReader reader(block);
  std::int32_t records = 0;
  std::int32_t capacity = 0;  // not used
  std::int32_t fieldCount = 0;
  std::int32_t recordLength = 0;
  if (!reader.Skip(kUnusedHeadBytes) || !reader.ReadI32(records) || !reader.ReadI32(capacity) ||
      !reader.ReadI32(fieldCount) || !reader.ReadI32(recordLength) || !reader.Skip(kUnusedTailBytes)) {
    return false;
  }
  if (records < 0 || fieldCount < 0 || recordLength < 0) return false;
  if (recordLength == 0 && records > kMaxRecordsWithoutBytes) return false;
  if (static_cast<std::size_t>(fieldCount) > reader.Remaining() / kDbfBlockDescriptorBytes) return false;
  if (!reader.ReadBytes(static_cast<std::size_t>(fieldCount) * kDbfBlockDescriptorBytes, parsed.descriptors)) {
    return false;
  }
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(records) * static_cast<std::uint64_t>(recordLength);
  if (dataBytes > reader.Remaining()) return false;
  reader.ReadBytes(static_cast<std::size_t>(dataBytes), parsed.data);

  ByteReader d(parsed.descriptors);
  parsed.fields.reserve(static_cast<std::size_t>(fieldCount));
  for (std::int32_t i = 0; i < fieldCount; ++i) {
    std::span<const std::uint8_t> name;
    std::span<const std::uint8_t> path;
    DbaseField field;
    d.ReadBytes(kDbfBlockNameBytes, name);
    d.ReadI32(field.typeLetter);
    d.ReadI32(field.length);
    d.ReadI32(field.decimals);
    d.ReadI32(field.kind);
    d.ReadI32(field.size);
    d.ReadI32(field.offset);
    d.ReadBytes(kDbfBlockPathBytes, path);
    if (!field.IsValid() || field.offset > recordLength - field.size) return false;
    const std::string_view nameBytes = TextUpToNul(name);
    std::memcpy(field.name.data(), nameBytes.data(), dbase_detail::Cp932CutLength(nameBytes, kDbfNameBytes));
    field.sourcePath = std::string(TextUpToNul(path));
    parsed.fields.push_back(std::move(field));
  }
  parsed.records = records;
  parsed.recordLength = recordLength;
  return true;
}

}  // namespace

void Dbase::AppendBlockDescriptor(const DbaseField& field, std::string& out) {
  const std::size_t start = out.size();
  out.append(kDbfBlockDescriptorBytes, '\0');
  char* d = out.data() + start;
  const std::string_view name = field.NameBytes();
  std::memcpy(d, name.data(), name.size());
  std::string numbers;
  AppendI32(numbers, field.typeLetter);
  AppendI32(numbers, field.length);
  AppendI32(numbers, field.decimals);
  AppendI32(numbers, field.kind);
  AppendI32(numbers, field.size);
  AppendI32(numbers, field.offset);
  std::memcpy(d + kDbfBlockNameBytes, numbers.data(), numbers.size());
  const std::string_view path = CutUtf8(field.sourcePath, kDbfBlockPathBytes - 1);
  std::memcpy(d + kDbfBlockNameBytes + numbers.size(), path.data(), path.size());
}

bool Dbase::HasSameFields(const Dbase& other) const {
  if (fields_.size() != other.fields_.size() || recordLength_ != other.recordLength_) return false;
  // Compared as the record blocks compare them.
  std::string own;
  std::string theirs;
  for (const DbaseField& f : fields_) AppendBlockDescriptor(f, own);
  for (const DbaseField& f : other.fields_) AppendBlockDescriptor(f, theirs);
  return own == theirs;
}

void Dbase::AppendBlockHead(int records, std::string& out) const {
  out.append(kUnusedHeadBytes, '\0');
  AppendI32(out, records);
  AppendI32(out, records);
  AppendI32(out, FieldCount());
  AppendI32(out, recordLength_);
  out.append(kUnusedTailBytes, '\0');
  for (const DbaseField& f : fields_) AppendBlockDescriptor(f, out);
}

std::size_t Dbase::WriteRecordBlock(std::span<const int> records, std::string& block) const {
  const std::size_t start = block.size();
  try {
    AppendBlockHead(static_cast<int>(records.size()), block);
    const std::size_t length = static_cast<std::size_t>(recordLength_);
    for (int r : records) {
      if (ValidRecord(r)) {
        block.append(reinterpret_cast<const char*>(Buffer(r)), length);
      } else {
        block.append(length, '\0');
      }
    }
  } catch (const std::bad_alloc&) {
    block.resize(start);
    ShowMemoryError(static_cast<long long>(records.size()) * recordLength_);
  } catch (const std::length_error&) {
    block.resize(start);
    ShowMemoryError(static_cast<long long>(records.size()) * recordLength_);
  }
  return block.size();
}

std::size_t Dbase::MakeRecordBlock(int record, std::string* block) const {
  const std::size_t size = kDbfBlockHeadBytes + kDbfBlockDescriptorBytes * fields_.size() +
                           static_cast<std::size_t>(recordLength_);
  if (record > 0 && ValidRecord(record) && block != nullptr) {
    const int one[] = {record};
    WriteRecordBlock(one, *block);
  }
  return size;
}

bool Dbase::AppendRecordBlock(std::span<const std::uint8_t> block) {
  ParsedBlock parsed;
  if (!ParseBlock(block, parsed)) return false;
  if (parsed.records == 0) return true;
  if (recordCount_ == 0 && fields_.empty()) {
    fields_ = parsed.fields;
    recordLength_ = parsed.recordLength;
    // The block's own capacity figure is not taken: it would size an allocation by a
    // number no bytes stand for. The growth rule sizes the slots from the records.
    capacity_ = 0;
    flags_.clear();
    data_.clear();
  } else {
    std::string own;
    AppendBlockHead(0, own);
    const std::span<const std::uint8_t> ownDescriptors = AsBytes(own).subspan(kDbfBlockHeadBytes);
    const bool fits = parsed.fields.size() == fields_.size() && parsed.recordLength == recordLength_ &&
                      std::equal(ownDescriptors.begin(), ownDescriptors.end(), parsed.descriptors.begin(),
                                 parsed.descriptors.end());
    if (!fits) {
      AppendBlankRecords(parsed.records);
      return true;
    }
  }
  const int before = recordCount_;
  if (static_cast<long long>(AppendBlankRecords(parsed.records)) !=
      static_cast<long long>(before) + parsed.records) {
    return true;  // no memory: reported
  }
  if (!parsed.data.empty()) {
    std::memcpy(Buffer(before + 1), parsed.data.data(), parsed.data.size());
  }
  return true;
}

int Dbase::ReplaceFromRecordBlock(std::span<const std::uint8_t> block, int record) {
  ParsedBlock parsed;
  if (!ParseBlock(block, parsed)) return -1;
  if (parsed.records == 0) return 0;
  std::string own;
  AppendBlockHead(0, own);
  const std::span<const std::uint8_t> ownDescriptors = AsBytes(own).subspan(kDbfBlockHeadBytes);
  if (parsed.fields.size() != fields_.size() || parsed.recordLength != recordLength_ ||
      !std::equal(ownDescriptors.begin(), ownDescriptors.end(), parsed.descriptors.begin(),
                  parsed.descriptors.end())) {
    return -1;
  }
  if (record > 0 && ValidRecord(record) && recordLength_ > 0) {
    std::memcpy(Buffer(record), parsed.data.data(), static_cast<std::size_t>(recordLength_));
  }
  return 1;
}
