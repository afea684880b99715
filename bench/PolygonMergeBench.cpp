// Merging the 47 prefectures of Japan into the outlines of their union: the prefectures'
// shapefile (made from ../shared/data/coastline by ogr2ogr) is read into a user layer, its
// regions are released into 312 one-ring polygons, and all of them are merged by the merge
// command's layer operation. Beside it the reference: shapely's unary_union of the same 312
// rings (Debian's python3), timed inside python so that the interpreter's start is not
// counted. The outline count and the total area are compared with shapely's before the
// ratio of our time to shapely's is printed.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenPolygonOps.h"
#include "layers/shp/Shp.h"
#include "platform/UiServices.h"

namespace {

using Ring = std::vector<FPOINT>;

// Relative to the folder that SharedData() returns.
constexpr const char* kPrefectures = "coastline/ne_10m_admin_1_japan.geojson";
// Shapely reruns the union this often inside one python start and reports the mean.
constexpr int kPythonRepeats = 5;

// A set environment variable wins over the default compiled in.
std::filesystem::path SharedData() {
  if (const char* dir = std::getenv("VANDRELOK_SHARED_DATA_DIR")) return dir;
  return VANDRELOK_SHARED_DATA_DEFAULT;
}

// The released rings of the prefectures, their text for python, and the folder they live in.
struct Rings {
  // Stays empty until mkdtemp succeeds, which is how the destructor knows whether there is a
  // folder to remove.
  std::filesystem::path dir;
  std::vector<Ring> rings;
  // Holds the path of the text file, not the text itself; the python script gets it as its first
  // argument.
  std::string file;  // one ring per line: x y x y ...
  // Empty when every step of the constructor worked. Both benchmarks test it before they use the
  // rings.
  std::string error;

  // Each failure sets error and returns instead of throwing, so the object still counts as built
  // and its destructor removes the folder at exit.
  Rings() {
    // A writable array, because mkdtemp puts the name it chose in place of the six X characters.
    char pattern[] = "/tmp/vandrelok-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      error = "no temporary folder";
      return;
    }
    dir = pattern;
    const std::string source = (SharedData() / kPrefectures).string();
    const std::string shp = (dir / "prefectures.shp").string();
    const std::string convert = "ogr2ogr -f 'ESRI Shapefile' '" + shp + "' '" + source + "' 2>/dev/null";
    if (std::system(convert.c_str()) != 0) {
      error = "ogr2ogr could not convert " + source;
      return;
    }
    Shp shapefile;
    Gen layer;
    layer.SetGeometryKind(kKindPolygon);
    if (shapefile.Load(shp) != kResultSuccess || layer.CopyFromShapefile(shapefile) != kResultSuccess) {
      error = "the shapefile could not be read";
      return;
    }
    // Polygon records are numbered from 1, so the loop runs up to and including the count.
    for (int i = 1; i <= layer.PolygonRecordCount(); ++i) layer.Polygon(i).state = kStateSelected;
    std::vector<FRECT> rects;
    std::vector<int> selected;
    int regions = 0;
    int holes = 0;
    // The four output arguments are not used afterwards; the released polygons are read back from
    // the layer itself.
    GenPolygonOps(layer).ReleaseHolesAndRegions(rects, selected, regions, holes);
    std::ostringstream text;
    // Seventeen significant digits bring a double back unchanged from text, so shapely merges
    // exactly the coordinates that our merge gets.
    text.precision(17);
    // The count is asked for again after the release, and it includes records marked deleted,
    // which have to be skipped or their rings would be merged as well.
    for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
      const GenPolygon& p = layer.Polygon(i);
      if (p.state == kStateDeleted) continue;
      for (int l : p.lines) {
        rings.push_back(layer.Line(l).points);
        for (const FPOINT& q : rings.back()) text << q.x << ' ' << q.y << ' ';
        text << '\n';
      }
    }
    file = (dir / "rings.txt").string();
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // python opens it.
    std::ofstream(file) << text.str();
  }
  ~Rings() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// Built on the first call and kept until the program exits, so both benchmarks and the summary in
// main share one conversion, and the folder outlives them all.
const Rings& TheRings() {
  static Rings rings;
  return rings;
}

// A polygon layer of one polygon per ring, every polygon selected.
std::unique_ptr<Gen> SelectedLayer(const std::vector<Ring>& rings) {
  auto layer = std::make_unique<Gen>();
  layer->SetGeometryKind(kKindPolygon);
  // One record goes in ahead of the loop because polygon numbers start at 1: polygon n then has
  // the record at index n, and 312 rings make 313 records.
  layer->Attributes().emplace_back();
  int id = 0;
  for (const Ring& ring : rings) {
    GenLine line;
    line.id = ++id;
    // A copy, since the same rings build a new layer for every iteration.
    line.points = ring;
    line.RenewExtent();
    GenPolygon polygon;
    polygon.id = id;
    polygon.state = kStateSelected;
    polygon.lines = {layer->AppendLine(std::move(line))};
    // One region made of a single ring, so no polygon starts with a hole.
    polygon.ringsPerRegion = {1};
    layer->UpdatePolygonExtent(layer->AppendPolygon(std::move(polygon)));
    layer->Attributes().emplace_back();
  }
  return layer;
}

struct Outcome {
  int outlines = 0;
  double area = 0.0;
};
// Each benchmark fills its own outcome, and main compares the two once the runs are over.
Outcome ours;
Outcome shapely;

void BM_MergeOurs(benchmark::State& state) {
  const Rings& r = TheRings();
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  // Collects the messages the merge gives while it is in scope; they are printed if the merge
  // fails.
  platform::ScopedRecordingUi ui;
  for (auto _ : state) {
    // The merge changes its layer, so every iteration needs a fresh one, built while the clock is
    // stopped.
    state.PauseTiming();
    std::unique_ptr<Gen> layer = SelectedLayer(r.rings);
    std::vector<FRECT> rects;
    std::vector<int> merged;
    std::vector<int> created;
    state.ResumeTiming();
    if (!GenPolygonOps(*layer).MergeSelectedPolygons(rects, merged, created)) {
      for (const std::string& text : ui.Texts()) std::fprintf(stderr, "merge: %s", text.c_str());
      state.SkipWithError("the merge failed");
      return;
    }
    state.PauseTiming();
    // Cleared in each iteration; otherwise a second pass would double both the count and the area.
    ours = {};
    for (int p : created) {
      // Only the first ring of each created polygon is counted and measured, as the script takes
      // only the exterior of each part.
      const GenLine& ring = layer->Line(layer->Polygon(p).lines.front());
      ++ours.outlines;
      ours.area += PolygonArea(ring.points.data(), ring.VertexCount());
    }
    // Freed here while the clock is stopped; left to the end of the loop body, the layer's
    // destruction would fall after ResumeTiming and be counted.
    layer.reset();
    state.ResumeTiming();
  }
  state.counters["rings"] = static_cast<double>(r.rings.size());
  state.counters["outlines"] = ours.outlines;
}

void BM_UnaryUnionShapely(benchmark::State& state) {
  const Rings& r = TheRings();
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  const std::filesystem::path script = r.dir / "union.py";
  const std::filesystem::path out = r.dir / "shapely.txt";
  // The script pairs the numbers of a line, so "1 2 3 4" gives the points (1, 2) and (3, 4). A
  // union of one piece has no geoms and is wrapped in a list. It prints three values: mean
  // seconds, number of parts, and the area of their exteriors.
  std::ofstream(script) << "import sys, time\n"
                           "from shapely.geometry import Polygon\n"
                           "from shapely.ops import unary_union\n"
                           "polys = []\n"
                           "for line in open(sys.argv[1]).read().splitlines():\n"
                           "    v = [float(t) for t in line.split()]\n"
                           "    polys.append(Polygon(list(zip(v[0::2], v[1::2]))))\n"
                           "n = int(sys.argv[2])\n"
                           "t = time.perf_counter()\n"
                           "for _ in range(n): u = unary_union(polys)\n"
                           "t = (time.perf_counter() - t) / n\n"
                           "parts = list(getattr(u, 'geoms', [u]))\n"
                           "print(repr(t), len(parts), repr(sum(Polygon(p.exterior).area for p in parts)))\n";
  const std::string run = "/usr/bin/python3 '" + script.string() + "' '" + r.file + "' " +
                          std::to_string(kPythonRepeats) + " > '" + out.string() + "'";
  for (auto _ : state) {
    // std::system returns only when python has ended, so the output file is complete when it is
    // read below.
    if (std::system(run.c_str()) != 0) {
      state.SkipWithError("python3 with shapely failed");
      return;
    }
    std::ifstream in(out);
    double seconds = 0.0;
    in >> seconds >> shapely.outlines >> shapely.area;
    // Passes on the time python measured itself. It counts because the benchmark is registered
    // with UseManualTime.
    state.SetIterationTime(seconds);
  }
  state.counters["outlines"] = shapely.outlines;
}

}  // namespace

BENCHMARK(BM_MergeOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Three iterations of five unions each: shapely's time rests on 15 unions.
BENCHMARK(BM_UnaryUnionShapely)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double mine = reporter.Time("BM_MergeOurs");
  const double reference = reporter.Time("BM_UnaryUnionShapely");
  int status = 0;
  // If a filter left one of the benchmarks out there is nothing to compare, and the program ends
  // with status 0.
  if (mine > 0.0 && reference > 0.0) {
    const double difference = std::fabs(ours.area - shapely.area) / shapely.area;
    std::printf("%zu rings merged into %d outlines (shapely %d); area %.12f (shapely %.12f, relative "
                "difference %.1e)\n",
                TheRings().rings.size(), ours.outlines, shapely.outlines, ours.area, shapely.area,
                difference);
    // The counts must be equal, while the areas may differ by one part in 10^9 to allow for
    // rounding in the sums. A mismatch makes the exit status 1, though the ratio is still printed.
    if (ours.outlines != shapely.outlines || difference > 1e-9) {
      std::printf("the merged outlines differ from shapely's union\n");
      status = 1;
    }
    std::printf("prefecture merge, ours / shapely unary_union: %.3f\n", mine / reference);
  }
  benchmark::Shutdown();
  return status;
}
