// Work files: the bytes reader, the key table's routing and the readers of the lines that
// carry counts and layer settings, as the document's handlers call them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/WorkFileSyntax.h"
#include "common/WorkKeyTable.h"
#include "layers/UserLayerWorkLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WorkKeyTable table([](const WorkKeyLine& k) {
    if (k.path != nullptr) return;
    std::vector<int> values;
    (void)ParseWorkIntList(k.line.value, 1000, -1000000, 1000000, values);
  });
  table.Own(kWrkGenDisp, [](const WorkKeyLine& k) {
    DrawSetting setting;
    if (ParseGenDispValue(k.line.value, DrawSetting::DefaultLabelStyle(), setting)) {
      (void)FormatGenDispValue(setting);
    }
  });
  table.Own(kWrkInfoToolTip2, [](const WorkKeyLine& k) {
    TooltipSettings tooltips;
    if (ParseInfoToolTipValue(k.line.value, tooltips)) (void)FormatInfoToolTipValue(tooltips);
  });
  WorkFileReader reader({data, size});
  WorkFileLine line;
  while (reader.Next(line)) table.Dispatch(line);
  return 0;
}
