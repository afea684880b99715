// Projection and distance speed against the reference libraries on the same inputs:
// ProjGK forward and inverse (plane zone 9) against PROJ's transverse Mercator, and
// GeodesicDistance against GeographicLib's geodesic inverse. Prints the time ratios
// ours / reference after the benchmark table.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "common/ProjDistance.h"
#include "common/ProjGK.h"

namespace {

// Each timed iteration handles this many points, or this many pairs in the distance runs, so the
// times of a pair compare directly.
constexpr std::size_t kPoints = 1000000;
constexpr double kDeg = std::numbers::pi / 180;

// Plane zone 9: origin 36 N, 139°50' E.
const char* const kProjZone9 =
    "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80";

// Longitude/latitude in radians, within 3 degrees of zone 9's meridian.
const std::vector<FPOINT>& LonLatRadians() {
  // Built once from a fixed seed, so both forward benchmarks get identical points in every run of
  // the program.
  static const std::vector<FPOINT> points = [] {
    std::mt19937_64 random(20240601);
    // The meridian is at 139.8333, so the longitudes reach 2.93 degrees west and 2.97 east of it;
    // the latitudes lie 3 degrees either side of the origin at 36.
    std::uniform_real_distribution<double> lon(136.9, 142.8), lat(33.0, 39.0);
    std::vector<FPOINT> p(kPoints);
    for (FPOINT& q : p) q = FPOINT{lon(random) * kDeg, lat(random) * kDeg};
    return p;
  }();
  return points;
}

ProjGK& Zone9() {
  static ProjGK proj = *ProjGK::ForPlaneZone(9, "GRS80");
  return proj;
}

// The forward results of ProjGK serve as input for both inverse benchmarks, so PROJ inverts the
// very same plane coordinates.
const std::vector<FPOINT>& ProjectedPoints() {
  static const std::vector<FPOINT> points = [] {
    std::vector<FPOINT> out(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) Zone9().Forward(out[i], LonLatRadians()[i]);
    return out;
  }();
  return points;
}

// Pairs of points in degrees, up to a few hundred kilometres apart.
const std::vector<FPOINT>& DistancePoints() {
  static const std::vector<FPOINT> points = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> lon(128, 146), lat(26, 45), step(-3, 3);
    std::vector<FPOINT> p(2 * kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) {
      // Pair i occupies elements 2i and 2i + 1. The start must be stored first, because the end is
      // computed from it.
      p[2 * i] = FPOINT{lon(random), lat(random)};
      // The end lies up to 3 degrees away in longitude and 1.5 in latitude, so it can fall
      // slightly outside the range of the starts.
      p[2 * i + 1] = FPOINT{p[2 * i].x + step(random), p[2 * i].y + step(random) / 2};
    }
    return p;
  }();
  return points;
}

// Created at the first call and then shared, a null result included; main makes that first call
// and stops on null before any benchmark uses it.
PJ* ProjZone9() {
  static PJ* pj = proj_create(PJ_DEFAULT_CTX, kProjZone9);
  return pj;
}

void OursForward(benchmark::State& state) {
  const auto& in = LonLatRadians();
  std::vector<FPOINT> out(kPoints);
  const ProjGK& proj = Zone9();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) proj.Forward(out[i], in[i]);
    // Together these two force the results to be written to memory; without them the compiler
    // could drop projections whose output nobody reads.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void OursInverse(benchmark::State& state) {
  const auto& in = ProjectedPoints();
  std::vector<FPOINT> out(kPoints);
  const ProjGK& proj = Zone9();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) proj.Inverse(out[i], in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// PROJ's fastest path for many points: proj_trans_generic over the arrays in place.
void ProjTransform(benchmark::State& state, const std::vector<FPOINT>& in, PJ_DIRECTION dir) {
  std::vector<FPOINT> work(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    // The transform overwrites its input, so every iteration needs the original points again;
    // otherwise a second forward run would project plane coordinates as if they were angles. The
    // copy is kept out of the measured time.
    work = in;
    state.ResumeTiming();
    // The stride of one FPOINT lets PROJ step through x and y interleaved in the same array.
    // Height and time are not supplied: null pointers with a count of 0.
    proj_trans_generic(ProjZone9(), dir, &work[0].x, sizeof(FPOINT), kPoints, &work[0].y,
                       sizeof(FPOINT), kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
}

// A projection made from a plain +proj string takes and returns angles in radians, so the points
// go in without conversion.
void ProjForward(benchmark::State& state) { ProjTransform(state, LonLatRadians(), PJ_FWD); }
void ProjInverse(benchmark::State& state) { ProjTransform(state, ProjectedPoints(), PJ_INV); }

void OursDistance(benchmark::State& state) {
  const auto& p = DistancePoints();
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < kPoints; ++i) sum += GeodesicDistance(p[2 * i], p[2 * i + 1]);
    benchmark::DoNotOptimize(sum);
  }
}

void GeographicLibDistance(benchmark::State& state) {
  const auto& p = DistancePoints();
  // The constructor takes the equatorial radius and the flattening; these are the values of GRS80,
  // the ellipsoid the projections use as well.
  const GeographicLib::Geodesic geodesic(6378137, 1 / 298.257222101);
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < kPoints; ++i) {
      double s12;
      // GeographicLib expects latitude before longitude, in degrees, hence y before x.
      geodesic.Inverse(p[2 * i].y, p[2 * i].x, p[2 * i + 1].y, p[2 * i + 1].x, s12);
      sum += s12;
    }
    benchmark::DoNotOptimize(sum);
  }
}


}  // namespace

// Used for every registration and for the printed heading, so the two cannot disagree.
constexpr int kRepetitions = 5;

BENCHMARK(OursForward)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(ProjForward)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursInverse)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(ProjInverse)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursDistance)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(GeographicLibDistance)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (ProjZone9() == nullptr) {
    std::fprintf(stderr, "PROJ cannot make the zone 9 projection\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%zu points per run, best of %d; time ratio ours / reference (goal: at most 1.0)\n",
              kPoints, kRepetitions);
  // The names are looked up as text and must match the registered functions. 40 ms against 50 ms
  // prints 0.800, meaning a fifth less time than the reference.
  std::printf("  forward projection, ProjGK / PROJ:          %.3f\n",
              reporter.Time("OursForward") / reporter.Time("ProjForward"));
  std::printf("  inverse projection, ProjGK / PROJ:          %.3f\n",
              reporter.Time("OursInverse") / reporter.Time("ProjInverse"));
  std::printf("  distance, GeodesicDistance / GeographicLib: %.3f\n",
              reporter.Time("OursDistance") / reporter.Time("GeographicLibDistance"));
  // The static pointer keeps its old value after this, so ProjZone9 must not be used again.
  proj_destroy(ProjZone9());
  return 0;
}
