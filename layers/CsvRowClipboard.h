// The fields of one joined CSV row on the clipboard ("GEN_CSV"): copied from one row of the
// joined-table list and pasted onto others, and a plain text pasted into one field of many
// rows. Each paste is one undo group "結合CSVの変更" (a row snapshot and its marker per row
// changed), counts one change of the joined table and refreshes the layer's data windows;
// a paste that changed nothing leaves no group behind.
#pragma once

#include <vector>

class Gen;
struct JoinedCsvRow;

// The fields after the row's key, each ended by a zero byte (CP932). False after the
// message when the clipboard would not take them.
bool CopyCsvRowToClipboard(const Gen& layer, const JoinedCsvRow& row);
// The clipboard's "GEN_CSV" fields given to rows: each row keeps at most as many fields as
// it had, fewer when the payload holds fewer; id and key stay. Rows not in the layer's table
// are skipped. True when a row was changed; the warning, and false, without such data.
bool PasteCsvRecord(Gen& layer, const std::vector<const JoinedCsvRow*>& rows);
// The clipboard's text, whole, into field of rows; rows without that field are skipped.
bool PasteCsvField(Gen& layer, const std::vector<const JoinedCsvRow*>& rows, int field);
