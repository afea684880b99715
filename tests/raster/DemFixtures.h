// The elevation fixtures of tests/raster/DemFixtures.py, written once per test program into
// a private folder, with the grids the writer says each file holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace demfixtures {

struct Grid {
  int width = 0;
  int height = 0;
  std::vector<int> values;  // row 0 in the north, as int16
};

// The folder of the fixtures (the ASTER tiles only when withAster), or empty when python or
// gdal_translate is missing; grids by file name relative to it.
const std::filesystem::path& Folder(bool withAster = false);
const std::map<std::string, Grid>& Grids(bool withAster = false);

// Values GDAL reads at pixels (column, row) of the file, as printed by gdallocationinfo.
std::vector<double> GdalValues(const std::filesystem::path& file, const std::vector<std::pair<int, int>>& pixels);

}  // namespace demfixtures
