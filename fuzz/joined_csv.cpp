// The joined CSV table. The input is the join type in its first byte (0 by user id, 1 by
// keyword; the rest modulo 2) and the file after it. What was read must be written back
// byte for byte, and every row must be found again by its id or key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "layers/joincsv/JoinedCsvFormat.h"
#include "fuzz/support/FuzzSupport.h"
#include "layers/JoinedCsvTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int joinType = data[0] % 2;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  JoinedCsvTable table;
  formats::joincsv::ReadReport report;
  if (formats::joincsv::Read(bytes, joinType, table, report) != kResultSuccess) return 0;
  std::string out;
  if (formats::joincsv::Write(table, joinType, nullptr, out) != kResultSuccess) {
    if (table.HasHeaderLine() || table.RowCount() > 0) std::abort();
    return 0;
  }
  if (out != std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())) std::abort();
  for (int i = 0; i < table.RowCount(); ++i) {
    const JoinedCsvRow* row = table.Row(i);
    const JoinedCsvRow* found = joinType == 1 ? table.FindByKey(*row->key) : table.FindById(row->id);
    if (found == nullptr || (joinType == 1 ? *found->key != *row->key : found->id != row->id)) std::abort();
  }
  return 0;
}
