/*
 * Checks CalculateDbfField, which works out a formula for each listed record of a table in memory
 * and stores the result in one field. MakeTable builds the table, and a recording UI collects the
 * messages so that their texts and order can be compared. The outcome tells whether the
 * calculation ran, which records were written, where it stopped, and holds the earlier record
 * contents for putting them back. Records are numbered from 1 and fields from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"
#include "layers/DbfFieldCalc.h"
#include "platform/UiServices.h"

namespace {

// Fields: A (integer), B (integer), name (text of 6 bytes), out (real, 2 decimals),
// label (text of 20 bytes).
Dbase MakeTable(const std::vector<std::vector<std::string>>& rows) {
  const std::vector<DbaseField> fields = {
      DbaseField::Make("A", 'N', 6, 0), DbaseField::Make("B", 'N', 6, 0),
      DbaseField::Make("name", 'C', 6, 0), DbaseField::Make("out", 'N', 10, 2),
      DbaseField::Make("label", 'C', 20, 0)};
  Dbase table;
  std::vector<int> none(fields.size(), -1);
  EXPECT_TRUE(table.RestructureFields(fields, none));
  EXPECT_EQ(table.AppendBlankRecords(static_cast<int>(rows.size())), static_cast<int>(rows.size()));
  // A row may give fewer values than there are fields; the remaining ones stay blank.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t f = 0; f < rows[r].size(); ++f)
      EXPECT_TRUE(table.SetText(static_cast<int>(r + 1), static_cast<int>(f), rows[r][f]));
  return table;
}

TEST(DbfFieldCalc, NumericFormulaStopsAtTheRecordThatDividesByZero) {
  platform::ScopedRecordingUi ui;
  Dbase table = MakeTable({{"6", "3", "a", "9.5"}, {"5", "2", "b", "9.5"}, {"1", "0", "c", "9.5"},
                           {"8", "4", "d", "9.5"}});
  const std::vector<int> records = {1, 2, 3, 4};
  // Field 3 keeps two decimals, so 5 / 2 is stored as 2.50. Record 3 divides 1 by 0 and ends the
  // run; the two results already written are not taken back.
  const DbfCalcOutcome outcome = CalculateDbfField(table, records, "[A] / [B]", 3, false);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.failedAt, 3);
  EXPECT_EQ(outcome.written, (std::vector<int>{1, 2}));
  EXPECT_EQ(table.GetText(1, 3), "2.00");
  EXPECT_EQ(table.GetText(2, 3), "2.50");
  EXPECT_EQ(table.GetText(4, 3), "9.50") << "records after the failure stay as they were";
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                            "ゼロ除算が発生しました。",
                            "3 レコード目でエラーが発生しました。\n処理を中止します。"}));
  // The kept blocks restore the records as they were.
  for (std::size_t i = 0; i < outcome.written.size(); ++i) {
    // before[i] belongs to written[i], so the two lists have to be walked together.
    const std::string& block = outcome.before[i];
    table.ReplaceFromRecordBlock(
        std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()),
        outcome.written[i]);
  }
  EXPECT_EQ(table.GetText(1, 3), "9.50");
  EXPECT_EQ(table.GetText(2, 3), "9.50");
}

TEST(DbfFieldCalc, StringFormulaAndConstantFormula) {
  platform::ScopedRecordingUi ui;
  Dbase table = MakeTable({{"1", "2", "x\" & \""}, {"30", "4", "OR"}});
  const std::vector<int> records = {2, 1};
  // The records run in the given order, 2 before 1. Quotes, an ampersand or the word OR inside a
  // value must be joined as plain text, not read as part of the formula.
  DbfCalcOutcome outcome = CalculateDbfField(table, records, "[name] & \"-\" & [A]", 4, true);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.failedAt, 0);
  EXPECT_EQ(outcome.written, (std::vector<int>{2, 1}));
  EXPECT_EQ(table.GetText(1, 4), "x\" & \"-1");
  EXPECT_EQ(table.GetText(2, 4), "OR-30");

  // No field is named, so each record gets the same 21.
  outcome = CalculateDbfField(table, records, "7 * 3", 3, false);
  EXPECT_EQ(table.GetText(1, 3), "21.00");
  EXPECT_EQ(table.GetText(2, 3), "21.00");
  EXPECT_TRUE(ui.Texts().empty());
}

TEST(DbfFieldCalc, NothingToCalculateOrABadFormula) {
  platform::ScopedRecordingUi ui;
  Dbase table = MakeTable({{"1", "2", "a", "9.5"}});
  // Each refused call adds one message: no records, a field name in the wrong case, and a text
  // formula where a number is wanted.
  EXPECT_FALSE(CalculateDbfField(table, {}, "[A]", 3, false).ran);
  EXPECT_FALSE(CalculateDbfField(table, std::vector<int>{1}, "[a]", 3, false).ran);
  EXPECT_FALSE(CalculateDbfField(table, std::vector<int>{1}, "\"q\"", 3, false).ran);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"演算するデータがありません。",
                                                  "[a]\nフィールド名が不正です。",
                                                  "計算式が不正です。"}));
  EXPECT_EQ(table.GetText(1, 3), "9.50");
}

}  // namespace
