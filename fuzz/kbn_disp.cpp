// The display settings of the fundamental-data backgrounds as they come from work files and
// converted files: the current and the two older work-file values, and the three binary
// blocks. A value that reads is written again and must read back to the same block (the
// scale range aside, which the line keeps without decimals).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basemaps/fgd/Kbn.h"
#include "common/ByteCursor.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text = fuzzsupport::AsText(bytes);
  Kbn kbn(Kbn::kKindBasic);
  if (kbn.ReadDispLine(text)) {
    std::string line;
    kbn.DispSetting().PrintWorkLine(line, "KbnDisp");
    Kbn again(Kbn::kKindBasic);
    const std::string value = line.substr(line.find('=') + 1);
    constexpr std::size_t kWithoutRange = KbnDispSetting::kBlockBytes - 16;
    if (!again.ReadDispLine(std::string_view(value).substr(0, value.size() - 1)) ||
        again.DispSetting().ToBlock().substr(0, kWithoutRange) !=
            kbn.DispSetting().ToBlock().substr(0, kWithoutRange)) {
      std::abort();
    }
  }
  kbn.ReadDispLineV3(text);
  kbn.ReadDispLineV4(text);
  KbnDispSetting current;
  current.FromBlock(bytes);
  KbnDispSettingOld2 old2;
  if (old2.FromBlock(bytes)) current.ConvertFromOld2(old2);
  KbnDispSettingOld1 old1;
  if (old1.FromBlock(bytes)) current.ConvertFromOld1(old1);
  return 0;
}
