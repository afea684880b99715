// Colour classification settings files and the colour-class lines of work files: the bytes
// are read as a settings file, and each of their lines as a "Rank", "Rank1", "Rank2" or
// "Rank3" line. A record read from a line writes a "Rank3" line that reads again to the same
// line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/CsvFields.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/TextCodec.h"
#include "thematic/RankSetting.h"

namespace {

std::string Print(const RankSetting& r) {
  std::string line;
  r.PrintWorkLine(line, "Rank3", {1, 2, 3, 4, 5});
  return line;
}

void CheckLine(std::string_view value) {
  std::vector<std::string> fields;
  SplitCsvLine(value, RankSetting::kRank3MaxFields, fields);
  for (int form = 0; form < 4; ++form) {
    auto r = std::make_unique<RankSetting>();
    const bool read = form == 0   ? r->ParseWorkLineV0(fields)
                      : form == 1 ? r->ParseWorkLineV1(fields)
                      : form == 2 ? r->ParseWorkLineV2(fields)
                                  : r->ParseWorkLineV3(fields);
    if (!read) continue;
    const std::string line = Print(*r);
    std::vector<std::string> again;
    SplitCsvLine(std::string_view(line).substr(line.find('=') + 1), RankSetting::kRank3MaxFields, again);
    auto back = std::make_unique<RankSetting>();
    if (!back->ParseWorkLineV3(again)) std::abort();
    if (Print(*back) != line) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto settings = std::make_unique<RankSetting>();
  if (settings->ReadSettingsBytes({data, size}) == kResultSuccess) {
    settings->FormatSettingsText(false);
    settings->FormatSettingsText(true);
  }
  // Work files are CP932 text: each line as the work-file reader hands over its value.
  const std::string text = platform::Utf8FromCp932(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    const std::size_t equals = line.find('=');
    CheckLine(equals == std::string_view::npos ? line : line.substr(equals + 1));
    start = end + 1;
  }
  return 0;
}
