// The CSV tokenizer on any text: fields one by one, records split with a field limit, the
// semicolon and blank forms, and the writer's quoting. The first byte chooses the field
// limit; the text is the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int limit = data[0] % 32;
  const std::string_view text = fuzzsupport::AsText({data + 1, size - 1});

  std::vector<std::string> fields;
  CsvTokenizer tokens(text);
  while (!tokens.AtEnd()) {
    const int n = tokens.SplitLine(limit == 0 ? 1 : limit, fields);
    if (n == 0) break;
  }
  SplitCsvLine(text, limit, fields);
  std::vector<std::string> all;
  SplitCsvToVector(text, all);
  for (const char sep : {';', ' '}) {
    CsvTokenizer sepTokens(text);
    while (sepTokens.TokenSep(sep)) {
    }
  }

  // Fields written by the writer read back as the same fields.
  std::string record;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i + 1 < all.size()) {
      WriteCsvField(record, all[i]);
    } else {
      WriteCsvLastField(record, all[i]);
    }
  }
  std::vector<std::string> back;
  SplitCsvToVector(record, back);
  if (back != all) std::abort();
  return 0;
}
