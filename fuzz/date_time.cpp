// The date readers of attribute texts and exchange files, and the formatting of the times
// they give.
#include <cstddef>
#include <cstdint>

#include "common/DateTime.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzsupport::AsText({data, size});
  DateTextToYmd(text);
  for (const TimeValue t : {DateTextToTime(text), ParseIsoDateTime(text)}) {
    FormatIsoDateTime(false, t);
    FormatIsoDateTime(true, t);
    FormatDateYmd(t);
    FormatTimeHms(t);
  }
  return 0;
}
