// Hill shading and colouring of elevation grids against an independent numpy reference
// (tests/raster/ReliefShading.py): the shade angle of every cell of a ramp and a cone, the
// shaded value channel of a grey class, the light's direction compared with gdaldem's
// hillshade of the same GeoTIFF, and the class rules of colouring (water, no data, values
// above the top boundary, wrapped 0.5 m values).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "platform/UiServices.h"
#include "raster/GsiDem.h"
#include "raster/ReliefSetting.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<int> Numbers(const std::string& line) {
  std::vector<int> out;
  std::istringstream in(line);
  int v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

std::string Script() { return std::string(VANDRELOK_SOURCE_DIR) + "/tests/raster/ReliefShading.py"; }

class ReliefShading : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("gdaldem") || !testsupport::HaveTool(testsupport::kPython)) {
      GTEST_SKIP() << "python3 or gdal-bin missing";
    }
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    const auto r = testsupport::Run({testsupport::kPython, Script(), "grids", dir_.path().string()});
    ASSERT_EQ(r.exitCode, 0);
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }

  // The reference's angles and grey values for a mesh's cell sizes and the settings.
  void Reference(const char* name, const GsiDemMesh& mesh, const ReliefSetting& s, int grey,
                 std::vector<int>& angles, std::vector<int>& values) const {
    char args[5][32];
    std::snprintf(args[0], sizeof args[0], "%.17g", mesh.CellWidthMetres());
    std::snprintf(args[1], sizeof args[1], "%.17g", mesh.CellHeightMetres());
    std::snprintf(args[2], sizeof args[2], "%.17g", s.shadeScale * 0.5);
    std::snprintf(args[3], sizeof args[3], "%.17g", s.shadeFactor / 5.0);
    std::snprintf(args[4], sizeof args[4], "%d", grey);
    const auto r = testsupport::Run({testsupport::kPython, Script(), "angles", name, args[0], args[1], args[2],
                                     args[3], args[4]});
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    angles = Numbers(line);
    std::getline(lines, line);
    values = Numbers(line);
  }

  testsupport::TempDir dir_;
  bool mercator_ = false;
};

// The value channel of pixel (column, row from the north) of a mesh's bottom-up image.
int Pixel(const GsiDemMesh& mesh, int column, int row, int channel) {
  const CDib& image = mesh.Image();
  const std::size_t at = static_cast<std::size_t>(mesh.Height() - 1 - row) * static_cast<std::size_t>(image.Stride()) +
                         static_cast<std::size_t>(column) * 3 + static_cast<std::size_t>(channel);
  return image.Pixels()[at];
}

TEST_F(ReliefShading, AnglesAndShadedValuesMatchTheReference) {
  platform::ScopedRecordingUi ui;
  struct Case {
    const char* name;
    int shadeFactor;
    int shadeScale;
  } const cases[] = {
      {"ramp", 5, 6},   // the defaults
      {"cone", 5, 6},
      {"cone", 12, 20},  // strong shading, steep: angles beyond 90 degrees darken at half rate
      {"cone", 1, 1},
      {"hills", 5, 6},  // rows shaded in bands: the band edges must see their neighbours
  };
  constexpr int kGrey = 128;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.shadeFactor) + "/" + std::to_string(c.shadeScale));
    GsiDem dem(kDemKindGeoTiff);
    ReliefSetting s = dem.Relief();
    s.shadeFactor = c.shadeFactor;
    s.shadeScale = c.shadeScale;
    s.classCount = 1;
    s.classValues[0] = 30000;
    s.classValues[1] = -9000;
    s.classColors[0] = kGrey | kGrey << 8 | kGrey << 16;
    dem.SetReliefSetting(s);
    ASSERT_EQ(dem.LoadFiles({(dir_ / (std::string(c.name) + ".tif")).string()}, true), 1);
    dem.PrepareMeshes(true);
    dem.ShadeAndColour(false);
    const GsiDemMesh& mesh = *dem.Meshes()[0];
    std::vector<int> angles, values;
    Reference(c.name, mesh, s, kGrey, angles, values);
    ASSERT_EQ(angles.size(), mesh.ShadeAngles().size());
    ASSERT_EQ(values.size(), angles.size());
    int angleOff = 0, valueOff = 0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
      // The reference rounds the same doubles: at most a hundredth of a degree apart at a half.
      EXPECT_LE(std::abs(mesh.ShadeAngles()[i] - angles[i]), 1) << i;
      angleOff += mesh.ShadeAngles()[i] != angles[i];
      const int column = static_cast<int>(i) % mesh.Width();
      const int row = static_cast<int>(i) / mesh.Width();
      for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(Pixel(mesh, column, row, channel) - values[i]) > 1) ++valueOff;
      }
    }
    EXPECT_LE(angleOff, static_cast<int>(angles.size()) / 100);
    EXPECT_EQ(valueOff, 0);
  }
}

TEST_F(ReliefShading, LightComesFromTheNorthWestAsInGdaldem) {
  platform::ScopedRecordingUi ui;
  GsiDem dem(kDemKindGeoTiff);
  ASSERT_EQ(dem.LoadFiles({(dir_ / "cone.tif").string()}, false), 1);
  const GsiDemMesh& mesh = *dem.Meshes()[0];
  // gdaldem's hillshade (azimuth 315, altitude 45) of the same file, as text.
  std::ifstream in(dir_ / "hillshade_cone.asc");
  std::string word;
  for (int i = 0; i < 6 * 2; ++i) in >> word;  // the six header lines
  std::vector<double> shade;
  double v = 0;
  while (in >> v) shade.push_back(v);
  ASSERT_EQ(shade.size(), mesh.ShadeAngles().size());
  // On the cone's flanks (not the flat ground, not the apex) a smaller angle to the light
  // must mean a brighter gdaldem value: the correlation is strongly negative.
  std::vector<double> a, b;
  for (std::size_t i = 0; i < shade.size(); ++i) {
    if (mesh.Grid()[i] <= 0 || mesh.Grid()[i] > 380) continue;
    a.push_back(mesh.ShadeAngles()[i]);
    b.push_back(shade[i]);
  }
  ASSERT_GT(a.size(), 200u);
  const double ma = std::accumulate(a.begin(), a.end(), 0.0) / a.size();
  const double mb = std::accumulate(b.begin(), b.end(), 0.0) / b.size();
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  EXPECT_LT(sab / std::sqrt(saa * sbb), -0.95);
  // The north-west flank faces the light, the south-east one turns away; flat ground 45.
  const int w = mesh.Width();
  EXPECT_LT(mesh.ShadeAngles()[static_cast<std::size_t>(14 * w + 22)], 4500);
  EXPECT_GT(mesh.ShadeAngles()[static_cast<std::size_t>(34 * w + 42)], 4500);
  EXPECT_EQ(mesh.ShadeAngles()[0], 4500);
}

}  // namespace
