#include "formats/csv/CoordinateCsv.h"

#include <new>
#include <string_view>

#include "common/CsvFields.h"
#include "common/LineStream.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlankField(const std::string& field) {
  return field.find_first_not_of(" \t\r\n") == std::string::npos;
}

// True when every line of the text is well-formed UTF-8 (a line feed never lies inside a
// character, so the lines tell for the whole). The stream is at its start after.
bool IsUtf8Text(LineStream& file) {
  file.Rewind();
  bool valid = true;
  std::string_view line;
  while (valid && file.ReadLineView(line)) valid = IsValidUtf8(line);
  file.Rewind();
  return valid;
}

// The records of the text, split where the stream reads them: a long record is copied once,
// into its fields (converted from CP932 field by field: the quotes, commas and line feeds
// are ASCII, which no byte of a two-byte character repeats).
ResultCode ReadRecords(LineStream& file, CsvRecords& records) {
  try {
    const std::uint64_t count = file.CountCsvRecords();
    const bool utf8 = IsUtf8Text(file);
    CsvRecords read;
    read.reserve(static_cast<std::size_t>(count));
    std::string_view record;
    std::string spill;
    std::vector<std::string> fields;
    bool first = true;
    while (file.ReadCsvRecordView(record, spill) > 0) {
      if (first && record.starts_with(kUtf8Bom)) record.remove_prefix(kUtf8Bom.size());
      first = false;
      if (utf8) {
        SplitCsvLine(record, kMaxCsvImportFields, fields);
      } else {
        SplitCsvLineFromCp932(record, kMaxCsvImportFields, fields);
      }
      file.ShrinkWindow();
      if (fields.size() <= 1 && (fields.empty() || IsBlankField(fields[0]))) continue;
      read.push_back(std::move(fields));
    }
    if (file.Failed()) return kResultReadFailed;
    records = std::move(read);
    return kResultSuccess;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

}  // namespace

ResultCode ReadCoordinateCsv(std::span<const std::uint8_t> bytes, CsvRecords& records) {
  LineStream file;
  file.Assign(bytes);
  return ReadRecords(file, records);
}

ResultCode ReadCoordinateCsvFile(const std::string& path, CsvRecords& records) {
  LineStream file;
  if (const ResultCode rc = file.Open(path); rc != kResultSuccess) return rc;
  return ReadRecords(file, records);
}
