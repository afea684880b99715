/*
 * Runs the Python fixture writer in a temporary folder and parses the grid lines it prints into a
 * map. Function-local statics hold the results, so each variant is written at most once per
 * program and the returned references last until exit. A separate helper feeds pixel positions to
 * gdallocationinfo and parses its output.
 */
#include "tests/raster/DemFixtures.h"

#include <memory>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace demfixtures {

namespace {

struct Written {
  std::unique_ptr<testsupport::TempDir> dir;
  std::filesystem::path folder;
  std::map<std::string, Grid> grids;
};

Written Write(bool withAster) {
  Written w;
  if (!testsupport::HaveTool("gdal_translate") || !testsupport::HaveTool("/usr/bin/python3")) return w;
  w.dir = std::make_unique<testsupport::TempDir>();
  const std::string script = std::string(VANDRELOK_SOURCE_DIR) + "/tests/raster/DemFixtures.py";
  std::vector<std::string> argv = {"/usr/bin/python3", script, w.dir->path().string()};
  if (withAster) argv.push_back("aster");
  const testsupport::CommandResult r = testsupport::Run(argv);
  if (r.exitCode != 0) return w;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string tag, name;
    Grid g;
    in >> tag >> name >> g.width >> g.height;
    // A line "grid a.tif 2 1 5 6" gives width 2, height 1 and values 5 and 6.
    if (tag != "grid") continue;
    int v = 0;
    while (in >> v) g.values.push_back(v);
    w.grids[name] = std::move(g);
  }
  // Set only after the script succeeded, so an empty folder also signals a failed run.
  w.folder = w.dir->path();
  return w;
}

Written& Cached(bool withAster) {
  static Written plain = Write(false);
  if (!withAster) return plain;
  // Initialised only when first reached; the plain set has its own folder and is written even
  // then.
  static Written aster = Write(true);
  return aster;
}

}  // namespace

const std::filesystem::path& Folder(bool withAster) { return Cached(withAster).folder; }
const std::map<std::string, Grid>& Grids(bool withAster) { return Cached(withAster).grids; }

std::vector<double> GdalValues(const std::filesystem::path& file, const std::vector<std::pair<int, int>>& pixels) {
  std::string input;
  // Pixel {3, 7} becomes the input line "3 7".
  for (const auto& [c, r] : pixels) input += std::to_string(c) + " " + std::to_string(r) + "\n";
  const testsupport::CommandResult res = testsupport::Run({"gdallocationinfo", "-valonly", file.string()}, input);
  std::vector<double> values;
  std::istringstream in(res.out);
  double v = 0.0;
  while (in >> v) values.push_back(v);
  return values;
}

}  // namespace demfixtures
