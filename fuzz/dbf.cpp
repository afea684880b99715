// Fuzz target of the dBase table: the bytes as a ".dbf" (taken as CP932 and, as a table with
// a ".cpg" naming UTF-8 would be, recoded), and as a record block from the clipboard. A table
// that reads is written again, turned into a block and read back from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"

namespace {

// Larger tables are read but not walked value by value, to keep each run short.
constexpr long long kMaxValuesWalked = 20000;

void Exercise(const Dbase& table) {
  const long long values = static_cast<long long>(table.RecordCount()) * std::max(table.FieldCount(), 1);
  if (values > kMaxValuesWalked) return;
  for (int r = 1; r <= table.RecordCount(); ++r) {
    for (int f = 0; f < table.FieldCount(); ++f) {
      table.GetText(r, f);
      table.GetInt(r, f);
      table.GetDouble(r, f);
    }
  }
  std::vector<int> records(static_cast<std::size_t>(table.RecordCount()));
  std::iota(records.begin(), records.end(), 1);
  std::string dbf;
  table.BuildDbf(records, DbfDate{2026, 1, 1}, dbf);
  Dbase again;
  again.ReadDbf(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(dbf.data()), dbf.size()), -1);
  table.BuildCsv(records);
  std::string block;
  table.WriteRecordBlock(records, block);
  const std::span<const std::uint8_t> blockBytes(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
  Dbase adopted;
  adopted.AppendRecordBlock(blockBytes);
  adopted.ReplaceFromRecordBlock(blockBytes, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const char* cpg : {"", "UTF-8"}) {
    Dbase table;
    if (table.ReadDbf(bytes, -1, cpg) == kResultSuccess) Exercise(table);
  }
  Dbase fromBlock;
  if (fromBlock.AppendRecordBlock(bytes)) Exercise(fromBlock);
  Dbase fitting;
  fitting.InitDefault();
  fitting.AppendBlankRecords(1);
  fitting.ReplaceFromRecordBlock(bytes, 1);
  return 0;
}
