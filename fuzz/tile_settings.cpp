// Tile settings files as the lists load them: the lines of either key, each read into a free
// slot as the list would, and a layer that took a line writes a line it reads again to the
// same line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "tiles/TileLayers.h"
#include "tiles/TileSettingsFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> values;
  if (ReadTileSettings({data, size}, kTileSettingsKeyGsi, values) == kResultSuccess) {
    for (const std::string& v : values) {
      GsimapLayer layer(20);
      if (!layer.ReadLine(v, "")) continue;
      const std::string line = layer.WriteLine(kTileSettingsKeyGsi, "");
      GsimapLayer again(20);
      if (!again.ReadLine(line.substr(line.find('=') + 1), "")) std::abort();
      if (again.WriteLine(kTileSettingsKeyGsi, "") != line) std::abort();
    }
  }
  if (ReadTileSettings({data, size}, kTileSettingsKeyTemplate, values) == kResultSuccess) {
    for (const std::string& v : values) {
      OsmLayer layer(3, kTileServiceTemplate);
      if (!layer.ReadTemplateLine(v, "")) continue;
      const std::string line = layer.WriteTemplateLine(kTileSettingsKeyTemplate, "");
      OsmLayer again(3, kTileServiceTemplate);
      if (!again.ReadTemplateLine(line.substr(line.find('=') + 1), "")) std::abort();
      if (again.WriteTemplateLine(kTileSettingsKeyTemplate, "") != line) std::abort();
    }
  }
  return 0;
}
