// DbfCsvJoin: a CSV file read to be merged into the dBase table of a shapefile-backed layer:
// its column names, its rows (each exactly as many texts as there are names), the widest
// value of each column, the field each column would become, and the checks before the
// merge. The merge itself is Dbase::AppendJoinedFields; the fields it adds remember the file
// so that Dbase::RemoveJoinedFields can take them away again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"

// At most this many fields are split from one CSV record.
inline constexpr int kCsvJoinMaxColumns = 1000;

struct CsvJoinSource {
  std::vector<std::string> header;               // UTF-8, the first column's name included
  std::vector<std::vector<std::string>> rows;    // header.size() texts each
  std::vector<int> widths;                       // per column, the longest CP932 length seen
  std::vector<DbaseField> proposed;              // per column, the field it would become
};

// Reads the CSV bytes (CP932) of path; the warnings of an empty file, a first record of
// fewer than two fields (both fail) and of empty column names (reading goes on) are shown
// here. A first record whose first field is a number is also the first data record.
bool ParseCsvForJoin(std::span<const std::uint8_t> bytes, const std::string& path, CsvJoinSource& out);
// The same from the file; a file that cannot be read is reported with its result code.
bool ReadCsvForJoin(const std::string& path, CsvJoinSource& out);

// The text field a column is proposed as: the name cut to 10 bytes, length the column's
// width (at most 254; a column without any byte gets length 1, since a field needs one).
DbaseField ProposedJoinField(const std::string& name, int width);

// The checks of OK in their order: both keys chosen, a column checked, no more than 255
// fields after the merge, a record of less than 4,000 bytes. The warning, or none.
std::optional<std::string> CheckCsvJoin(const Dbase& table, int keyColumn, int keyField,
                                        const std::vector<bool>& checked,
                                        const std::vector<DbaseField>& proposed);
