// Work files: the line syntax, the key table and the readers of the lines that carry
// counts and layer settings.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/WorkFileSyntax.h"
#include "layers/UserLayerWorkLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const WorkFileLine& line : SplitWorkFile({data, size})) {
    if (line.status != WorkFileLine::kUsable) continue;
    const int id = LookupWrkKey(line.key);
    if (IsWrkPathKeyText(line.key)) {
      const WorkPathValue path = SplitWorkPathValue(line.value);
      (void)path;
      continue;
    }
    if (id == kWrkGenDisp) {
      DrawSetting setting;
      if (ParseGenDispValue(line.value, DrawSetting::DefaultLabelStyle(), setting)) {
        (void)FormatGenDispValue(setting);
      }
    } else if (id == kWrkInfoToolTip2) {
      TooltipSettings tooltips;
      if (ParseInfoToolTipValue(line.value, tooltips)) (void)FormatInfoToolTipValue(tooltips);
    } else {
      std::vector<int> values;
      (void)ParseWorkIntList(line.value, 1000, -1000000, 1000000, values);
    }
  }
  return 0;
}
