// Degree-minute-second texts: the packed form read from text, and every formatter given
// the value read and the first eight bytes taken as a raw double (any value a layer can
// hold, the infinities and NaN included). The first byte chooses the decimals.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "common/Dms.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

// Decimals the program asks for lie in 0 to 8; a few more are tried.
constexpr int kMaxDecimals = 12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int decimals = data[0] % (kMaxDecimals + 1);
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  double raw = 0;
  std::memcpy(&raw, rest.data(), std::min(rest.size(), sizeof raw));
  const double parsed = ParseDmsPacked(fuzzsupport::AsText(rest));
  for (const double v : {parsed, raw}) {
    FormatDms(v, decimals);
    FormatDmsPacked(v, decimals);
    FormatLatLonDmsXY(v, parsed, decimals);
    FormatLatLonDmsXY(parsed, v, decimals);
  }
  return 0;
}
