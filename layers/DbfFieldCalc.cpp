/*
 * Evaluates one formula record by record and writes each result at once, so a stop part-way leaves
 * the earlier records written and listed in the outcome. Undo data comes either from the
 * beforeWrite callback or from the blocks collected here, not from both.
 */
#include "layers/DbfFieldCalc.h"

#include "common/FieldFormula.h"
#include "common/Messages.h"
#include "formats/dbase/Dbase.h"

DbfCalcOutcome CalculateDbfField(Dbase& table, std::span<const int> records,
                                 std::string_view formula, int outputField, bool stringMode,
                                 const std::function<bool(int record)>& beforeWrite) {
  DbfCalcOutcome outcome;
  if (records.empty()) {
    ShowWarning("%s", kDbfCalcNoDataText);
    return outcome;
  }
  std::vector<std::string> names;
  table.GetFieldNames(names);
  std::vector<int> fields;
  // Fills fields with the table fields to read; slot n of texts or numbers below holds the value
  // of fields[n].
  if (!fieldformula::CompileFormula(names, formula, stringMode, &fields)) return outcome;
  outcome.ran = true;

  std::vector<std::string> texts(fields.size());
  std::vector<double> numbers(fields.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const int record = records[k];
    bool ok = false;
    std::string text;
    double number = 0.0;
    if (stringMode) {
      for (std::size_t n = 0; n < fields.size(); ++n)
        texts[n] = table.GetText(record, fields[n]).value_or(std::string());
      ok = fieldformula::EvaluateString(formula, texts, &text);
    } else {
      for (std::size_t n = 0; n < fields.size(); ++n) numbers[n] = table.GetDouble(record, fields[n]);
      ok = fieldformula::EvaluateNumeric(formula, numbers, &number);
    }
    if (!ok) {
      // Counts from 1: a failure at the third record gives 3, with the first two already written.
      outcome.failedAt = static_cast<int>(k + 1);
      ShowWarning(kDbfCalcRecordErrorFormat, outcome.failedAt);
      break;
    }
    std::string block;
    if (beforeWrite) {
      // A refusal here leaves ran true and failedAt 0.
      if (!beforeWrite(record)) break;
    } else {
      // Has to be taken before the write below, which alters the record.
      table.MakeRecordBlock(record, &block);
    }
    if (stringMode)
      table.SetText(record, outputField, text);
    else
      table.SetDouble(record, outputField, number);
    outcome.written.push_back(record);
    // Pushed together with written, so before[i] belongs to written[i].
    if (!beforeWrite) outcome.before.push_back(std::move(block));
  }
  return outcome;
}
