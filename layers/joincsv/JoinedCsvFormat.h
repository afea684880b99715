// The joined CSV table as a file: CP932 text, one record per line, fields separated by
// commas, a field in double quotes when it holds a comma, a quote (doubled) or a line
// break. The first column is the join key; the first record is a header unless its first
// cell is a number, in which case the names "UserID", " 1 ", " 2 " ... are made up and
// never written.
//
// Records: a line feed ends a record unless it lies inside a quoted field, by the same
// rules that split the fields (common/CsvFields.h): a quote inside an unquoted field is
// data and opens nothing. A line break inside a quoted field reads as CR LF; a CR LF line
// end reads as a line end. Bytes below 0x40 are never the second byte of a CP932
// character, so a quote, comma or line feed is always what it looks like.
//
// Writing keeps the bytes that were read: the header and every row that has not changed
// are copied from the source bytes (blank lines between rows included when the whole table
// is written), so a table written unedited is the file it was read from. A changed row is
// written by the quoting rules of CsvFields (quoted only when needed, an empty last field
// as ""), with its own key cell and line end as read; rows that came from no file end in
// CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "formats/joincsv/JoinedCsvHeader.h"

class JoinedCsvTable;
struct JoinedCsvRow;

namespace formats::joincsv {

// Fields split from one record; further fields are ignored (and kept in the record's bytes).
inline constexpr int kMaxFields = 1000;

// What a read found that the caller tells the user about.
struct ReadReport {
  // The first record has fewer than two fields: the table stays empty.
  bool tooFewFields = false;
  // 1-based columns of the header whose names are empty.
  std::vector<int> emptyNames;
};

// Reads bytes into table (cleared first): the header, the rows keyed by joinType, the
// lookups sorted. 1 (the table may have no row); 14 when the first record has fewer than
// two fields (report.tooFewFields, table empty); 16 out of memory (table empty); 17 when
// the bytes hold no record.
ResultCode Read(std::span<const std::uint8_t> bytes, int joinType, JoinedCsvTable& table,
                ReadReport& report);
// The same for bytes the table takes over as its source, without a copy of them.
ResultCode Read(std::string&& source, int joinType, JoinedCsvTable& table, ReadReport& report);

// The table as the bytes of a file: the header line when the table has one, then the rows
// at positions in the order given (every row, with the blank lines read between them, when
// positions is nullptr). kResultNoData when the table has no header, or has no header line
// and no row; kResultNoMemory; else kResultSuccess.
ResultCode Write(const JoinedCsvTable& table, int joinType, const std::vector<int>* positions,
                 std::string& out);

// The row as one record of UTF-8 text without line end, by the quoting rules (the key cell
// from the id, or the key text); for tests and for rows built by importers.
std::string FormatRow(const JoinedCsvRow& row, int joinType);

}  // namespace formats::joincsv
