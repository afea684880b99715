// The number readers of the system's texts, and what the system does with a number read:
// rounding to device units, the 21-character Generate form, thousands commas. The first
// byte chooses the width of the fixed fields; the text is the rest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Numbers.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int width = data[0];
  const std::string_view text = fuzzsupport::AsText({data + 1, size - 1});

  for (const double v : {ParseNumber(text), ReadDouble(text), ParseFixedDouble(text, width)}) {
    RoundToInt(v);
    make_E21(v);
  }
  IsNumberText(text);
  FormatThousands(text);
  ParseFixedInt(text, width);
  ParseFixedHex(text, width);
  ReadLeadingInteger(text);
  return 0;
}
