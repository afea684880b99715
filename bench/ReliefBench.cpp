// Colour relief with hill shading of one 10,000 x 10,000 elevation grid (int16 GeoTIFF in
// degrees, some 1 m cells of hills and valleys) beside gdaldem: `gdaldem hillshade` and
// `gdaldem color-relief` (ten classes) of the same file, run one after the other, which is
// what a user of those tools runs to get the same picture. gdaldem reads the file twice and
// writes two GeoTIFFs into a private temporary folder; ours keeps its result in memory.
//
// Two figures of ours: the whole opening of the file as an elevation background (reading,
// shade angles, classes from the histogram, coloured image), and a new shading pass alone
// (the shade angles again after a new height factor, and the colouring), both against the
// sum of the two gdaldem runs. Goal: at most 1.0. Ours shades and colours in bands of rows on
// every core, gdaldem (as installed) in one thread: run under `taskset -c 0` for the figure of
// one core.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "common/FileUtil.h"
#include "raster/GsiDem.h"

extern char** environ;

namespace {

constexpr int kSide = 10000;
constexpr int kRepetitions = 3;

struct Files {
  std::string folder;
  std::string tiff;
  std::string colours;
};

Files& TheFiles() {
  static Files files;
  return files;
}

// Runs a program with its output thrown away; the seconds it took, or -1 on failure.
double Spawn(std::vector<std::string> args) {
  const auto start = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (r != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The grid as raw int16 with an ENVI header, made a GeoTIFF by gdal_translate.
bool WriteGrid(const Files& f) {
  const std::string raw = f.folder + "/grid.bil";
  std::FILE* out = std::fopen(raw.c_str(), "wb");
  if (out == nullptr) return false;
  std::vector<std::int16_t> row(kSide);
  bool ok = true;
  for (int r = 0; r < kSide && ok; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const double h = 600.0 + 400.0 * std::sin(r * 0.0021) * std::cos(c * 0.0017) + 60.0 * std::sin((r + c) * 0.013) +
                       15.0 * std::cos(c * 0.05 - r * 0.031);
      row[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::lround(h));
    }
    ok = std::fwrite(row.data(), sizeof(std::int16_t), row.size(), out) == row.size();
  }
  ok = std::fclose(out) == 0 && ok;
  std::FILE* hdr = std::fopen((f.folder + "/grid.hdr").c_str(), "w");
  if (hdr == nullptr) return false;
  // 1/3 second cells (some 10 m) from 139 east, 36 north.
  std::fprintf(hdr,
               "ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
               "data type = 2\ninterleave = bsq\nbyte order = 0\n"
               "map info = {Geographic Lat/Lon, 1, 1, 139.0, 36.0, 9.259259259e-05, 9.259259259e-05, WGS-84}\n",
               kSide, kSide);
  ok = std::fclose(hdr) == 0 && ok;
  return ok && Spawn({"gdal_translate", "-q", "-of", "GTiff", "-a_srs", "EPSG:4326", raw, f.tiff}) >= 0;
}

bool WriteColours(const Files& f) {
  std::FILE* out = std::fopen(f.colours.c_str(), "w");
  if (out == nullptr) return false;
  // The default relief colours from the lowest class to the highest, over the grid's range.
  const int rgb[10][3] = {{18, 131, 35},  {24, 146, 24},  {61, 156, 14},  {104, 175, 16}, {159, 194, 18},
                          {215, 200, 19}, {194, 168, 18}, {171, 137, 20}, {152, 112, 18}, {133, 89, 16}};
  for (int k = 0; k < 10; ++k) std::fprintf(out, "%d %d %d %d\n", 100 + k * 100, rgb[k][0], rgb[k][1], rgb[k][2]);
  std::fprintf(out, "nv 255 255 255\n");
  return std::fclose(out) == 0;
}

void GdaldemShadeAndColour(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    const double a = Spawn({"gdaldem", "hillshade", "-q", "-s", "111120", f.tiff, f.folder + "/shade.tif"});
    const double b = Spawn({"gdaldem", "color-relief", "-q", f.tiff, f.colours, f.folder + "/colour.tif"});
    if (a < 0 || b < 0) {
      state.SkipWithError("gdaldem failed");
      return;
    }
    state.SetIterationTime(a + b);
  }
}

// Reading the file, shade angles, classes and the coloured image.
void OursOpenWithRelief(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GsiDem dem(kDemKindGeoTiff);
    const int read = dem.LoadFiles({TheFiles().tiff}, false);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (read != 1 || !dem.IsColoured()) state.SkipWithError("the grid was not read");
  }
}

// A new height factor: every shade angle again, then the colours.
void OursShadeAndColour(benchmark::State& state) {
  GsiDem dem(kDemKindGeoTiff);
  if (dem.LoadFiles({TheFiles().tiff}, false) != 1) {
    state.SkipWithError("the grid was not read");
    return;
  }
  int scale = 6;
  for (auto _ : state) {
    ReliefSetting s = dem.Relief();
    s.shadeScale = scale = scale == 6 ? 7 : 6;
    const auto start = std::chrono::steady_clock::now();
    dem.SetReliefSetting(s);
    dem.ShadeAndColour(false);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

}  // namespace

BENCHMARK(GdaldemShadeAndColour)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(OursOpenWithRelief)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(OursShadeAndColour)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Files& f = TheFiles();
  f.folder = MakeTempFolder();
  f.tiff = f.folder + "/grid.tif";
  f.colours = f.folder + "/colours.txt";
  if (!WriteGrid(f) || !WriteColours(f)) {
    std::fprintf(stderr, "cannot write the grid (gdal_translate needed)\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double reference = reporter.Time("GdaldemShadeAndColour");
  std::printf("\nRelief with shading of a %d x %d int16 grid; time ratio ours / reference (goal: at most 1.0)\n", kSide,
              kSide);
  std::printf("  opening with relief, GsiDem::LoadFiles / gdaldem hillshade + color-relief: %.3f\n",
              reporter.Time("OursOpenWithRelief") / reference);
  std::printf("  shading pass, GsiDem::ShadeAndColour (angles again) / gdaldem hillshade + color-relief: %.3f\n",
              reporter.Time("OursShadeAndColour") / reference);
  DeleteFolderTree(f.folder);
  return 0;
}
