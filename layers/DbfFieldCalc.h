// Field calculation over a dBase table: one numeric or string formula evaluated for a list
// of records and written to one output field.
//
// The caller chooses the records (every live object's record, or the selected ones, in
// object order), owns the undo group and the reclassification; this routine evaluates,
// writes and hands back the record blocks as they were before each write, in write order,
// so that one undo restores every record it changed.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Dbase;

struct DbfCalcOutcome {
  // False when there was nothing to calculate or the formula did not compile; true when
  // the calculation ran, also when it stopped at a failing record.
  bool ran = false;
  // Position (from 1) in the record list of the record whose evaluation failed; 0: none.
  int failedAt = 0;
  // The records written, in order, each with its record block before the write
  // (Dbase::MakeRecordBlock), for the caller's undo group.
  std::vector<int> written;
  std::vector<std::string> before;
};

inline constexpr const char* kDbfCalcNoDataText = "演算するデータがありません。";
inline constexpr const char* kDbfCalcRecordErrorFormat =
    "%d レコード目でエラーが発生しました。\n処理を中止します。";

// Compiles formula against the table's field names and evaluates it for every record of
// records in turn: string mode reads the fields as texts and writes the result as text
// (cut to the field length by the table, which warns); numeric mode reads them as reals
// (1e-12 for a missing value) and writes a real. Messages go through ShowWarning.
// With beforeWrite, it is called with each record just before the record is written (the
// caller records its undo there) and the blocks are not collected in outcome.before; a
// false answer stops the calculation before that record.
DbfCalcOutcome CalculateDbfField(Dbase& table, std::span<const int> records,
                                 std::string_view formula, int outputField, bool stringMode,
                                 const std::function<bool(int record)>& beforeWrite = {});
