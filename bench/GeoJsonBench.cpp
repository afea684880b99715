// Importing a GeoJSON feature collection of about 100 MB (points, lines and polygons with
// four properties each) into user layers, beside GDAL's GeoJSON driver reading the same
// file through its C API with every feature fetched (its geometry's vertices and every
// field as text). The generator writes the file once. Prints the ratio of our time to
// GDAL's.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "common/FileUtil.h"
#include "layers/Gen.h"
#include "layers/geojson/GeoJsonImport.h"

namespace {

// The generator stops at the first feature that brings the text to this size, so the file passes
// it by less than one feature plus the four closing bytes.
constexpr std::size_t kTargetBytes = 100u * 1024u * 1024u;
// Positions in each line string; a polygon ring has one more, 41, because its first position is
// repeated at the end.
constexpr int kVertices = 40;

// Eight decimals are written whatever the value. The longest text here, such as
// [142.00700000,43.99200000], takes 26 characters, well inside the buffer.
void AppendPosition(std::string& out, double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "[%.8f,%.8f]", x, y);
  out += text;
}

// The test file, written on first use; the number of features goes to features.
const std::string& BenchFile(long long& features) {
  // Static, so the lambda below can raise it without a capture, and later calls still find the
  // total when the generator no longer runs.
  static long long count = 0;
  // The lambda runs once per process, at the first call. Both benchmarks call this before their
  // timed loops, so neither pays for the writing and both read the same bytes.
  static const std::string path = [] {
    const std::string file = MakeTempFolder() + "/collection.geojson";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::string chunk = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    std::size_t written = 0;
    const char* names[] = {"東京都", "大阪府", "北海道", "沖縄県", "名古屋市"};
    // The unwritten chunk counts towards the limit too; otherwise the size would be noticed only
    // after a flush, up to 1 MiB late.
    for (long long i = 0; written + chunk.size() < kTargetBytes; ++i) {
      // The comma depends on the index and not on the chunk being empty, so a flush between two
      // features loses no separator.
      if (i > 0) chunk += ",\n";
      // Features stand on a grid of 1000 columns: i = 1234 gives column 234 and row 1, so x =
      // 132.042 and y = 31.013.
      const double x = 129.0 + static_cast<double>(i % 1000) * 0.013;
      const double y = 31.0 + static_cast<double>((i / 1000) % 1000) * 0.013;
      chunk += "{\"type\":\"Feature\",\"properties\":{\"name\":\"";
      chunk += names[i % 5];
      chunk += "\",\"code\":" + std::to_string(i) + ",\"value\":" + std::to_string(i % 977) +
               ".25,\"note\":\"r" + std::to_string(i) + "\"},\"geometry\":";
      switch (i % 3) {
        case 0:
          chunk += "{\"type\":\"Point\",\"coordinates\":";
          AppendPosition(chunk, x, y);
          chunk += "}}";
          break;
        case 1:
          chunk += "{\"type\":\"LineString\",\"coordinates\":[";
          for (int k = 0; k < kVertices; ++k) {
            if (k > 0) chunk += ',';
            // The latitude alternates between two values, which makes a zigzag instead of a
            // straight line.
            AppendPosition(chunk, x + k * 0.0001, y + (k % 2) * 0.0001);
          }
          chunk += "]}}";
          break;
        default:
          chunk += "{\"type\":\"Polygon\",\"coordinates\":[[";
          for (int k = 0; k < kVertices; ++k) {
            // The first 20 vertices run east along the lower edge (offsets 0 to 0.019), the other
            // 20 come back west along the upper one (0.020 down to 0.001), so the ring does not
            // cross itself.
            AppendPosition(chunk, x + 0.001 * (k < kVertices / 2 ? k : kVertices - k), y + (k < kVertices / 2 ? 0 : 0.005));
            chunk += ',';
          }
          // A GeoJSON ring must end on its first position; k = 0 wrote the same x and y.
          AppendPosition(chunk, x, y);
          chunk += "]]}}";
          break;
      }
      ++count;
      // Writing in pieces of about 1 MiB keeps memory small without a file call per feature.
      if (chunk.size() > (1u << 20)) {
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        written += chunk.size();
        chunk.clear();
      }
    }
    chunk += "\n]}\n";
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
    return file;
  }();
  // Must follow the initialisation of path, which is what fills count.
  features = count;
  return path;
}

void BM_ImportGeoJsonOurs(benchmark::State& state) {
  long long features = 0;
  const std::string& path = BenchFile(features);
  for (auto _ : state) {
    // Made anew in each iteration, because its contents are moved into the layer builder below.
    formats::geojson::GeoJsonData data;
    if (ReadGeoJsonFile(path, data) != kResultSuccess) {
      state.SkipWithError("read failed");
      return;
    }
    std::vector<std::unique_ptr<Gen>> layers = BuildGeoJsonLayers(std::move(data), "collection");
    long long objects = 0;
    // The objects may be spread over several layers. Each feature has one single-part geometry, so
    // the sum must equal the number of features written.
    for (const auto& layer : layers) objects += layer->ObjectRecordCount();
    if (objects != features) state.SkipWithError("another count");
    benchmark::DoNotOptimize(objects);
  }
  state.counters["features"] = static_cast<double>(features);
}

void BM_ReadGeoJsonGdal(benchmark::State& state) {
  long long features = 0;
  const std::string& path = BenchFile(features);
  GDALAllRegister();
  // The null-terminated list restricts opening to this driver, so no time goes into probing
  // others.
  const char* drivers[] = {"GeoJSON", nullptr};
  for (auto _ : state) {
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (ds == nullptr) {
      state.SkipWithError("GDAL cannot open");
      return;
    }
    long long n = 0;
    double sum = 0.0;
    std::size_t textBytes = 0;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
      OGRLayerH layer = GDALDatasetGetLayer(ds, l);
      const int fields = OGR_FD_GetFieldCount(OGR_L_GetLayerDefn(layer));
      while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        OGRGeometryH g = OGR_F_GetGeometryRef(feature);
        if (g != nullptr) {
          const int parts = OGR_G_GetGeometryCount(g);
          // A point or line string has no sub-geometries and holds its vertices itself; a polygon
          // holds them in its rings. One level of descent is enough for the three kinds the
          // generator writes.
          if (parts == 0) {
            for (int k = 0; k < OGR_G_GetPointCount(g); ++k) sum += OGR_G_GetX(g, k) + OGR_G_GetY(g, k);
          } else {
            for (int p = 0; p < parts; ++p) {
              OGRGeometryH ring = OGR_G_GetGeometryRef(g, p);
              for (int k = 0; k < OGR_G_GetPointCount(ring); ++k) sum += OGR_G_GetX(ring, k) + OGR_G_GetY(ring, k);
            }
          }
        }
        for (int f = 0; f < fields; ++f) {
          // The text belongs to GDAL and is valid only briefly, so it is walked at once, before
          // the next field is fetched and the feature destroyed.
          const char* text = OGR_F_GetFieldAsString(feature, f);
          while (*text++ != '\0') ++textBytes;
        }
        // OGR_L_GetNextFeature hands over ownership; without this every feature read would stay in
        // memory.
        OGR_F_Destroy(feature);
        ++n;
      }
    }
    GDALClose(ds);
    // Using the sums keeps the compiler from dropping the reads that produce them.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(textBytes);
    if (n != features) state.SkipWithError("GDAL read another count");
  }
}

}  // namespace

BENCHMARK(BM_ImportGeoJsonOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadGeoJsonGdal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Time("BM_ImportGeoJsonOurs");
  const double gdal = reporter.Time("BM_ReadGeoJsonGdal");
  // Both times must be positive, which also rules out a division by zero. 300 ms against 600 ms
  // prints 0.500; below 1 means the import is faster than GDAL.
  if (ours > 0.0 && gdal > 0.0) {
    std::printf("GeoJSON import, ours / GDAL: %.3f\n", ours / gdal);
  }
  benchmark::Shutdown();
  return 0;
}
