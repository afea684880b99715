// The text-file reader as the readers of the system use it: lines through a short buffer
// and whole, CSV records counted and read with the limit the readers pass (the longest
// record plus 10) and with a short one, each converted from CP932 and split into fields.
// The first byte chooses the short limits; the file is the rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "common/TFile.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/TextCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t shortLimit = data[0];
  const auto path = fuzzsupport::WriteFuzzFile("text.txt", {data + 1, size - 1});
  TFile file;
  if (file.Load(path) != kResultSuccess) return 0;

  std::uint64_t longestLine = 0;
  file.CountLines(&longestLine);
  std::string line;
  while (file.ReadLine(line, shortLimit)) {
  }
  file.Seek(0);
  while (file.ReadLine(line)) {
  }

  std::uint64_t longest = 0;
  file.CountCsvRecords(&longest);
  std::vector<std::string> fields;
  for (const std::size_t limit : {static_cast<std::size_t>(longest) + 10, shortLimit}) {
    file.Seek(0);
    std::string record;
    while (file.ReadCsvRecord(record, limit) > 0) {
      SplitCsvLine(platform::Utf8FromCp932(record), 20, fields);
    }
  }
  return 0;
}
