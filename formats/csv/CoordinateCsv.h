// The records of a CSV table of coordinates, for the CSV import: every record split into
// its fields (at most 1,000), in file order; a record that is one empty or blank field (a
// blank line) is left out. A line feed inside quotes stays in its field (as CR LF).
//
// The table is UTF-8 when its bytes are well-formed UTF-8 (a byte-order mark is dropped),
// else code page 932, the system's own encoding for text tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Messages.h"

inline constexpr int kMaxCsvImportFields = 1000;

using CsvRecords = std::vector<std::vector<std::string>>;

// kResultSuccess (records may be empty); kResultNoMemory.
ResultCode ReadCoordinateCsv(std::span<const std::uint8_t> bytes, CsvRecords& records);
// The same for the file at path; kResultCannotOpen when it cannot be read.
ResultCode ReadCoordinateCsvFile(const std::string& path, CsvRecords& records);
