#include "formats/csv/CoordinateCsv.h"

#include <limits>
#include <new>
#include <string_view>

#include "common/CsvFields.h"
#include "common/TFile.h"
#include "common/TextHelpers.h"
#include "formats/FileBytes.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Room beyond the longest record in the record buffer.
constexpr std::size_t kRecordMargin = 10;

bool IsBlankField(const std::string& field) {
  return field.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

ResultCode ReadCoordinateCsv(std::span<const std::uint8_t> bytes, CsvRecords& records) {
  try {
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (raw.starts_with(kUtf8Bom)) raw.remove_prefix(kUtf8Bom.size());
    // CP932 trail bytes never take the values of a quote, comma or line feed, so the whole
    // text may be converted before it is split.
    const std::string text = IsValidUtf8(raw) ? std::string(raw) : platform::Utf8FromCp932(raw);
    TFile file;
    if (const ResultCode rc = file.Assign({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        rc != kResultSuccess) {
      return rc;
    }
    std::uint64_t longest = 0;
    const std::uint64_t count = file.CountCsvRecords(&longest);
    CsvRecords read;
    read.reserve(static_cast<std::size_t>(count));
    std::string record;
    std::vector<std::string> fields;
    while (file.ReadCsvRecord(record, static_cast<std::size_t>(longest) + kRecordMargin) > 0) {
      SplitCsvLine(record, kMaxCsvImportFields, fields);
      if (fields.size() <= 1 && (fields.empty() || IsBlankField(fields[0]))) continue;
      read.push_back(fields);
    }
    records = std::move(read);
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

ResultCode ReadCoordinateCsvFile(const std::string& path, CsvRecords& records) {
  FileBuffer buffer;
  if (const ResultCode rc = LoadFileBuffer(path, buffer, std::numeric_limits<std::uint64_t>::max());
      rc != kResultSuccess) {
    return rc;
  }
  return ReadCoordinateCsv(buffer.Bytes(), records);
}
