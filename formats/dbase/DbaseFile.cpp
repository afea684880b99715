// Dbase: reading and writing ".dbf" files, and writing CSV.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

#include "common/ByteCursor.h"
#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/LargeBuffer.h"
#include "common/PathUtil.h"
#include "formats/FileBytes.h"
#include "formats/dbase/Dbase.h"
#include "formats/dbase/DbaseBytes.h"
#include "formats/dbase/DbfCodePage.h"
#include "platform/TextCodec.h"

using namespace dbase_detail;

namespace {

// Larger files are not taken for tables.
constexpr std::uint64_t kMaxDbfFileBytes = std::uint64_t{1} << 34;

// Byte positions within the 32-byte table header; the reader, the cheap test and the writer share
// them, so a change here moves all three together.
constexpr std::size_t kRecordCountOffset = 4;
constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kRecordLengthOffset = 10;
// The descriptor area starts after the header; its size is the header length, made even,
// less the 31 bytes before it.
constexpr int kDescriptorAreaBase = 31;
// These three count from the start of a field's 32-byte descriptor, not from the start of the
// file.
constexpr std::size_t kTypeLetterOffset = 11;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;
// The last-update year is stored as years since 1900, as dBase and every other reader count.
constexpr int kYearBase = 1900;
// The language-driver byte of code page 932: our texts are CP932, and saying so lets other
// readers show them without being told.
constexpr std::uint8_t kLanguageDriverCp932 = 0x13;

// The first %s takes the file path, the second the comma-separated names of the fields concerned,
// in that order.
constexpr const char* kOverflowWarning =
    "%s\n\n次のフィールドにフィールド長に収まらない数値がありました。\n%s\nこれらの値は * で書き込みました。";

// Built from single bytes, so the result does not depend on the machine's byte order. The caller
// must have checked that at + 4 bytes are there.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

// Keeps only the low 16 bits of v, so BuildDbf tests both lengths against 0xFFFF before it calls
// this.
void AppendLe16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Recodes text of another code page to CP932, at most maxBytes, cut between characters.
// original receives the text in UTF-8; false when the CP932 text does not give it back.
bool RecodeToCp932(std::string_view bytes, const std::string& codePage, std::size_t maxBytes,
                   std::string& cp932, std::string& original) {
  // ASCII needs no conversion and can be cut at any byte, as each byte is a character. The only
  // possible loss is the cut: a 12-byte name held to 10 bytes returns false.
  if (IsAscii(bytes)) {
    cp932.assign(bytes.substr(0, maxBytes));
    original.assign(bytes);
    return cp932.size() == bytes.size();
  }
  if (codePage == kCodePageUtf8) {
    original.assign(bytes);
  } else {
    platform::Utf8FromCodePage(bytes, codePage, original);
  }
  cp932 = platform::Cp932FromUtf8(original);
  cp932.resize(Cp932CutLength(cp932, maxBytes));
  // Converting back catches both kinds of loss with one comparison: a character that became "?"
  // returns as "?", and a text cut to maxBytes returns shorter than the original.
  return platform::Utf8FromCp932(cp932) == original;
}

// Consecutive text fields lie in the record buffer as in the file record, each taking its
// length: one copy moves them all.
struct CopyRun {
  std::size_t from = 0;  // in the file record
  std::size_t to = 0;    // in the record buffer
  std::size_t bytes = 0;
};

// Example: text fields of 10 and 20 bytes, an integer 5 wide and a text of 8 start at 1, 11, 31
// and 36 in the file, but at 0, 10, 30 and 34 in the buffer, where the integer takes 4 bytes. The
// result is two runs, {1, 0, 30} and {36, 34, 8}.
std::vector<CopyRun> CopyRuns(const std::vector<DbaseField>& fields, const std::vector<std::size_t>& fileOffsets) {
  std::vector<CopyRun> runs;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].kind != kDbaseText) continue;
    const std::size_t from = fileOffsets[i];
    const std::size_t to = static_cast<std::size_t>(fields[i].offset);
    const std::size_t bytes = static_cast<std::size_t>(fields[i].length);
    // A field extends the last run only when it follows on both sides; a number between two texts
    // ends the run, since it is parsed and not copied.
    if (!runs.empty() && runs.back().from + runs.back().bytes == from && runs.back().to + runs.back().bytes == to) {
      runs.back().bytes += bytes;
    } else {
      runs.push_back({from, to, bytes});
    }
  }
  return runs;
}

// The trailing blanks of a text value as the file holds it become NULs: the value the
// field stores, equal to what SetFromFileBytes makes of the same bytes.
void ClearBlankTail(std::uint8_t* value, std::size_t size) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  std::uint8_t* end = value + size;
  // Goes backwards eight bytes at a time and leaves the remainder to the byte loop. With "AB" and
  // 18 blanks in a field of 20, two steps clear bytes 4 to 19 and the byte loop clears 3 and 2.
  while (end - value >= 8) {
    std::uint64_t word;
    std::memcpy(&word, end - 8, sizeof word);
    if (word != kEightBlanks) break;
    end -= 8;
    std::memset(end, 0, 8);
  }
  while (end > value && end[-1] == ' ') *--end = 0;
}

}  // namespace

// --- Reading -----------------------------------------------------------------------------

bool IdentifyDbf(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kVersionMask = 0x07;
  // The size test comes first, as the header bytes are read right after it. Only the low three
  // bits count, so a version byte of 0x83 passes as well as 0x03.
  if (bytes.size() < kDbfHeaderBytes || (bytes[0] & kVersionMask) != kDbfVersion) return false;
  const int headerLength = static_cast<int>(Le16(bytes, kHeaderLengthOffset));
  if (headerLength < static_cast<int>(kDbfHeaderBytes) + 1) return false;
  // A header length of 65 gives 64 - 31 = 33: one 32-byte descriptor and the terminator, which
  // then is byte 64 of the file.
  const int area = headerLength - headerLength % 2 - kDescriptorAreaBase;
  if (area <= static_cast<int>(kDbfDescriptorBytes)) return true;
  const std::size_t end = kDbfHeaderBytes + static_cast<std::size_t>(area);
  // Looks no further than the descriptor area, so the record count and the records themselves
  // remain for ReadDbf to check.
  return bytes.size() >= end && bytes[end - 1] == kDbfTerminator;
}

ResultCode Dbase::ReadDbf(std::span<const std::uint8_t> bytes, int expectedCount,
                          std::string_view cpgText) {
  // Emptied before the first test, so that each early return below leaves an empty table.
  Clear();
  if (bytes.size() < kDbfHeaderBytes) return kResultBadFormat;
  const std::uint32_t count = Le32(bytes, kRecordCountOffset);
  const int headerLength = static_cast<int>(Le16(bytes, kHeaderLengthOffset));
  const std::size_t recordBytes = Le16(bytes, kRecordLengthOffset);
  const int area = headerLength - headerLength % 2 - kDescriptorAreaBase;
  // No room for a descriptor, or records of no bytes, means an empty table and counts as success.
  // This comes before the count test, so expectedCount has no say here.
  if (area <= static_cast<int>(kDbfDescriptorBytes) || recordBytes == 0) return kResultSuccess;
  if (expectedCount >= 0 && count != static_cast<std::uint32_t>(expectedCount)) return kResultBadFormat;
  // The count must stay below the largest int, because the capacity set at the end is the count
  // plus one.
  if (count >= static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return kResultBadFormat;

  const std::size_t areaBytes = static_cast<std::size_t>(area);
  // Written as a subtraction, which cannot wrap since at least 32 bytes are known to be there.
  if (bytes.size() - kDbfHeaderBytes < areaBytes) return kResultBadFormat;
  if (bytes[kDbfHeaderBytes + areaBytes - 1] != kDbfTerminator) return kResultBadFormat;
  const std::size_t recordsStart = kDbfHeaderBytes + areaBytes;
  // The product is taken in 64 bits: a count below 2^31 times a 16-bit length cannot overflow.
  // Bytes after the last record, such as the end-of-file mark, are allowed.
  if (static_cast<std::uint64_t>(count) * recordBytes > bytes.size() - recordsStart) return kResultBadFormat;

  std::string codePage = ChooseDbfCodePage(cpgText, bytes[kDbfLanguageDriverOffset]);
  // A code page the platform cannot convert is read as CP932, and SourceCodePage() then says CP932
  // too.
  if (codePage != kCodePageCp932 && codePage != kCodePageUtf8 && !platform::IsKnownCodePage(codePage)) {
    codePage = kCodePageCp932;
  }
  const bool recode = codePage != kCodePageCp932;

  try {
    // Everything is built in a local table and moved into this one only at the end, so a bad field
    // or record halfway through leaves nothing behind.
    Dbase table;
    table.sourceCodePage_ = codePage;
    // Where each field's value starts in a file record (after the deletion flag).
    std::vector<std::size_t> fileOffsets;
    // The 1 taken off is the terminator; a remainder shorter than a descriptor is ignored.
    const std::size_t fieldCount = (areaBytes - 1) / kDbfDescriptorBytes;
    std::size_t fileOffset = 1;
    for (std::size_t i = 0; i < fieldCount; ++i) {
      const std::span<const std::uint8_t> d = bytes.subspan(kDbfHeaderBytes + i * kDbfDescriptorBytes, kDbfDescriptorBytes);
      DbaseField field;
      // A name of full length has no NUL within its 10 bytes, so the search is bounded by them.
      const std::string_view rawName(reinterpret_cast<const char*>(d.data()),
                                     strnlen(reinterpret_cast<const char*>(d.data()), kDbfNameBytes));
      std::string name(rawName);
      if (recode) {
        std::string original;
        if (!RecodeToCp932(rawName, codePage, kDbfNameBytes, name, original)) {
          table.recodeLosses_.push_back({0, static_cast<int>(i), original});
        }
      }
      // The array starts zeroed and has 11 bytes, so a name of 10 bytes is still terminated.
      std::memcpy(field.name.data(), name.data(), std::min(name.size(), kDbfNameBytes));
      field.typeLetter = d[kTypeLetterOffset];
      field.length = d[kLengthOffset];
      field.decimals = d[kDecimalsOffset];
      field.DeriveKind();
      // A field must lie inside the record; a field without width is no field of the format.
      if (field.length == 0 || fileOffset + static_cast<std::size_t>(field.length) > recordBytes) {
        return kResultBadFormat;
      }
      // Stays parallel to fields_: entry i is where field i starts in the file record, while its
      // offset member is where it starts in the buffer.
      fileOffsets.push_back(fileOffset);
      fileOffset += static_cast<std::size_t>(field.length);
      table.fields_.push_back(std::move(field));
    }
    table.recordLength_ = LayOut(table.fields_);

    const std::size_t length = static_cast<std::size_t>(table.recordLength_);
    // The buffers can need more room than the file: an 'N' field one character wide takes 4 bytes
    // here, an 'F' field of that width 8.
    const std::size_t dataBytes = static_cast<std::size_t>(count) * length;
    table.flags_.assign(count, kDbfLiveFlag);
    // The order matters: reserving fixes the address, the advice is given while the pages are
    // still untouched, and the resize then stays within the reserved block without writing to it.
    table.data_.reserve(dataBytes);
    AdviseHugePages(table.data_.data(), dataBytes);
    table.data_.resize(dataBytes);  // every byte is set below
    // Recoding can change the length of a text, so whole runs are copied only when the file is
    // already CP932.
    const std::vector<CopyRun> runs = recode ? std::vector<CopyRun>{} : CopyRuns(table.fields_, fileOffsets);
    std::string cp932;
    std::string original;
    for (std::uint32_t r = 0; r < count; ++r) {
      const std::uint8_t* record = bytes.data() + recordsStart + static_cast<std::size_t>(r) * recordBytes;
      // A table with deleted records is not read: its records would no longer pair with
      // the shapes of their shapefile.
      if (record[0] != static_cast<std::uint8_t>(kDbfLiveFlag)) return kResultBadFormat;
      std::uint8_t* buffer = table.data_.data() + static_cast<std::size_t>(r) * length;
      if (!recode) {
        for (const CopyRun& run : runs) std::memcpy(buffer + run.to, record + run.from, run.bytes);
      }
      for (std::size_t i = 0; i < table.fields_.size(); ++i) {
        const DbaseField& field = table.fields_[i];
        if (!recode && field.kind == kDbaseText) {
          // Copied with the run: the blanks that pad the text become the NULs that end it.
          ClearBlankTail(buffer + field.offset, static_cast<std::size_t>(field.length));
          continue;
        }
        std::string_view raw(reinterpret_cast<const char*>(record + fileOffsets[i]),
                             static_cast<std::size_t>(field.length));
        if (recode && field.kind == kDbaseText) {
          // Cut at the first NUL and then freed of trailing blanks before conversion, so that
          // padding is neither recoded nor reported as a loss.
          raw = raw.substr(0, raw.find('\0'));
          while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
          if (!RecodeToCp932(raw, codePage, static_cast<std::size_t>(field.length), cp932, original)) {
            table.recodeLosses_.push_back({static_cast<int>(r) + 1, static_cast<int>(i), original});
          }
          // raw now points into cp932, which must stay unchanged until SetFromFileBytes has used
          // it.
          raw = cp932;
        }
        // Reached by numbers and by recoded texts. It zeroes what a text leaves free, which the
        // unset buffer needs.
        field.SetFromFileBytes(buffer, raw);
      }
    }
    table.recordCount_ = static_cast<int>(count);
    table.capacity_ = table.recordCount_ + 1;
    *this = std::move(table);
  } catch (const std::bad_alloc&) {
    Clear();
    return kResultNoMemory;
  } catch (const std::length_error&) {
    Clear();
    return kResultNoMemory;
  }
  return kResultSuccess;
}

ResultCode Dbase::ReadDbf(const std::string& path, int expectedCount) {
  Clear();
  FileBuffer bytes;
  const ResultCode loaded = LoadFileBuffer(path, bytes, kMaxDbfFileBytes);
  if (loaded != kResultSuccess) return loaded;
  std::vector<std::uint8_t> cpg;
  if (std::optional<std::filesystem::path> cpgPath = FindPathIgnoringCase(ReplaceExtension(path, ".cpg"))) {
    // A ".cpg" that cannot be loaded counts as none; it does not make the table fail.
    if (LoadFileBytes(cpgPath->string(), cpg, kMaxCpgBytes) != kResultSuccess) cpg.clear();
  }
  return ReadDbf(bytes.Bytes(), expectedCount,
                 std::string_view(reinterpret_cast<const char*>(cpg.data()), cpg.size()));
}

// --- Writing -----------------------------------------------------------------------------

ResultCode Dbase::BuildDbf(std::span<const int> records, const DbfDate& date, std::string& out,
                           std::vector<int>* overflowFields) const {
  out.clear();
  if (overflowFields != nullptr) overflowFields->clear();
  for (int r : records) {
    // The whole list is checked before any output, because Buffer() below does no check of its
    // own.
    if (!ValidRecord(r)) return kResultWriteFailed;
  }
  // The header, one descriptor per field and the terminator: 2046 fields give 65505 bytes, the
  // most that fit in 16 bits.
  const long long headerLength = static_cast<long long>(kDbfDescriptorBytes) * FieldCount() + kDbfHeaderBytes + 1;
  long long recordBytes = 1;
  for (const DbaseField& f : fields_) recordBytes += f.length;
  if (headerLength > kDbfMaxHeaderLength || recordBytes > kDbfMaxRecordLength ||
      records.size() > std::numeric_limits<std::uint32_t>::max()) {
    return kResultBadFormat;
  }
  try {
    out.reserve(static_cast<std::size_t>(headerLength) + records.size() * static_cast<std::size_t>(recordBytes) + 1);
    out += static_cast<char>(kDbfVersion);
    // One byte holds the years 1900 to 2155; 2024 is stored as 124.
    out += static_cast<char>(static_cast<std::uint8_t>(date.year - kYearBase));
    out += static_cast<char>(static_cast<std::uint8_t>(date.month));
    out += static_cast<char>(static_cast<std::uint8_t>(date.day));
    AppendU32(out, static_cast<std::uint32_t>(records.size()));
    AppendLe16(out, static_cast<std::uint32_t>(headerLength));
    AppendLe16(out, static_cast<std::uint32_t>(recordBytes));
    // Fills up to byte 32 from the 12 written so far. The language-driver byte lies in this
    // stretch, so it can be set only afterwards.
    out.append(kDbfHeaderBytes - out.size(), '\0');
    out[kDbfLanguageDriverOffset] = static_cast<char>(kLanguageDriverCp932);
    for (const DbaseField& f : fields_) {
      std::string descriptor(kDbfDescriptorBytes, '\0');
      const std::string_view name = f.NameBytes();
      std::memcpy(descriptor.data(), name.data(), name.size());
      descriptor[kTypeLetterOffset] = static_cast<char>(f.typeLetter);
      descriptor[kLengthOffset] = static_cast<char>(f.length);
      descriptor[kDecimalsOffset] = static_cast<char>(f.decimals);
      out += descriptor;
    }
    out += static_cast<char>(kDbfTerminator);
    // One mark per field, so a field is listed once, in field order, however many of its records
    // overflow.
    std::vector<bool> overflowed(fields_.size(), false);
    for (int r : records) {
      out += kDbfLiveFlag;
      const std::uint8_t* buffer = Buffer(r);
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        // FormatFixed appends the full field width even when it fails, which keeps the records
        // that follow aligned.
        if (!fields_[i].FormatFixed(buffer, out)) overflowed[i] = true;
      }
    }
    out += static_cast<char>(kDbfEndOfFile);
    if (overflowFields != nullptr) {
      for (std::size_t i = 0; i < overflowed.size(); ++i) {
        if (overflowed[i]) overflowFields->push_back(static_cast<int>(i));
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return kResultNoMemory;
  } catch (const std::length_error&) {
    out.clear();
    return kResultNoMemory;
  }
  return kResultSuccess;
}

ResultCode Dbase::WriteDbf(const std::string& path, std::span<const int> records) const {
  std::string bytes;
  std::vector<int> overflow;
  // Built completely before the path is touched, so a bad record number or a table too wide leaves
  // the old file as it was.
  const ResultCode built = BuildDbf(records, TodayForDbf(), bytes, &overflow);
  if (built != kResultSuccess) return built;
  const ResultCode written = WriteFileReplacing(path, bytes);
  if (written != kResultSuccess) return written;

  // The file is CP932 now: a code page file of another program naming another code page
  // would make every reader garble it.
  if (std::optional<std::filesystem::path> cpgPath = FindPathIgnoringCase(ReplaceExtension(path, ".cpg"))) {
    std::vector<std::uint8_t> cpg;
    // A ".cpg" that cannot be read is removed as well, since it cannot be shown to name CP932. A
    // failed removal is ignored, as the table itself is already written.
    if (LoadFileBytes(cpgPath->string(), cpg, kMaxCpgBytes) != kResultSuccess ||
        CodePageFromCpg(std::string_view(reinterpret_cast<const char*>(cpg.data()), cpg.size())) !=
            std::optional<std::string>(kCodePageCp932)) {
      std::error_code ec;
      std::filesystem::remove(*cpgPath, ec);
    }
  }

  // An overflow is a warning only: the file is complete and the result is still success.
  if (!overflow.empty()) {
    std::string names;
    for (int i : overflow) {
      if (!names.empty()) names += ", ";
      names += fields_[static_cast<std::size_t>(i)].Name();
    }
    ShowWarning(kOverflowWarning, path.c_str(), names.c_str());
  }
  return kResultSuccess;
}

std::string Dbase::BuildCsv(std::span<const int> records) const {
  std::string out;
  if (fields_.empty()) return out;
  // Names and values go through the same writers, so both get the same CSV treatment; the last
  // field has its own writer, and the line end is added here.
  auto appendLine = [&](auto valueOf) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const std::string value = valueOf(i);
      if (i + 1 < fields_.size()) {
        WriteCsvField(out, value);
      } else {
        WriteCsvLastField(out, value);
      }
    }
    out += "\r\n";
  };
  appendLine([&](std::size_t i) { return fields_[i].Name(); });
  for (int r : records) {
    if (!ValidRecord(r)) continue;
    appendLine([&](std::size_t i) { return GetText(r, static_cast<int>(i)).value_or(std::string()); });
  }
  return out;
}

ResultCode Dbase::WriteCsv(const std::string& path, std::span<const int> records) const {
  try {
    return WriteFileReplacing(path, platform::Cp932FromUtf8(BuildCsv(records)));
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}
