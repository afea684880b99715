// Reading a DXF drawing of about 50 MB (lines, lightweight polylines of 20 vertices, TEXT
// entities in code page 932 and circles, each with the handles and subclass markers an
// R2000 writer puts there) into a DXF layer, beside GDAL's DXF driver reading the same file
// through its C API with every feature fetched (its geometry's vertices and every field as
// text). The generator writes the file once. Prints the ratio of our time to GDAL's.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_api.h>

#include <cstdio>
#include <string>

#include "bench/RatioReporter.h"
#include "common/FileUtil.h"
#include "layers/dxf/Dxf.h"
#include "platform/TextCodec.h"

namespace {

// Writes one synthetic drawing to a temporary folder and times two readers over it, the Dxf layer
// and GDAL. BenchFile builds the drawing on its first call and hands both benchmarks the same path
// and entity count. Each reader must reach that count, so one that drops entities is marked as an
// error instead of looking fast. main then takes the two times from the reporter by benchmark name
// and divides them.
constexpr std::size_t kTargetBytes = 50u * 1024u * 1024u;
constexpr int kPolylineVertices = 20;

// A DXF group is two lines, the code and then its value, so a value must not hold a line break.
// Codes are padded to three columns: 0 becomes two blanks and "0", 330 fills the width.
void Pair(std::string& out, int code, const std::string& value) {
  char c[8];
  std::snprintf(c, sizeof c, "%3d\n", code);
  out += c;
  out += value;
  out += '\n';
}

void Number(std::string& out, int code, double value) {
  char v[64];
  std::snprintf(v, sizeof v, "%.6f", value);
  Pair(out, code, v);
}

// The test file, written on first use; the number of entities goes to entities.
const std::string& BenchFile(long long& entities) {
  // Static because the lambda below runs only on the first call; later calls still need the total
  // it counted.
  static long long count = 0;
  static const std::string path = [] {
    const std::string file = MakeTempFolder() + "/drawing.dxf";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::string out;
    Pair(out, 0, "SECTION");
    Pair(out, 2, "HEADER");
    Pair(out, 9, "$ACADVER");
    Pair(out, 1, "AC1015");
    Pair(out, 9, "$DWGCODEPAGE");
    // Declares the encoding of the bytes that follow, so it has to agree with the Cp932FromUtf8
    // calls on layer names and texts.
    Pair(out, 3, "ANSI_932");
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "TABLES");
    Pair(out, 0, "TABLE");
    Pair(out, 2, "LAYER");
    Pair(out, 70, "4");
    const char* layers[] = {"道路", "建物", "注記", "水部"};
    for (int i = 0; i < 4; ++i) {
      Pair(out, 0, "LAYER");
      // Handles are hexadecimal, so these read as 0x10 to 0x13. Entity handles start at 0x100 and
      // cannot collide with them.
      Pair(out, 5, std::to_string(10 + i));
      Pair(out, 100, "AcDbSymbolTableRecord");
      Pair(out, 100, "AcDbLayerTableRecord");
      Pair(out, 2, platform::Cp932FromUtf8(layers[i]));
      Pair(out, 70, "0");
      Pair(out, 62, std::to_string(i + 1));
      Pair(out, 6, "CONTINUOUS");
    }
    Pair(out, 0, "ENDTAB");
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "ENTITIES");
    const std::string texts[] = {platform::Cp932FromUtf8("東京都千代田区"), platform::Cp932FromUtf8("一丁目"),
                                 platform::Cp932FromUtf8("国道１号"), "A-12"};
    std::size_t written = 0;
    // Counts flushed and still buffered bytes together, so the loop ends with the first entity
    // that reaches the target; the closing groups come on top.
    for (long long i = 0; written + out.size() < kTargetBytes; ++i) {
      // Places entities on a grid of 1000 columns. For i = 2345 the column is 345 and the row 2,
      // giving x = -34723.5 and y = -9994.2.
      const double x = -36000.0 + static_cast<double>(i % 1000) * 3.7;
      const double y = -10000.0 + static_cast<double>((i / 1000) % 1000) * 2.9;
      const std::string layer = platform::Cp932FromUtf8(layers[i % 4]);
      // Every ten entities hold three lines, four polylines, two texts and one circle.
      const int kind = static_cast<int>(i % 10);
      char handle[32];
      std::snprintf(handle, sizeof handle, "%llX", 0x100 + i);
      auto head = [&](const char* type, const char* subclass) {
        Pair(out, 0, type);
        Pair(out, 5, handle);
        Pair(out, 330, "1F");
        Pair(out, 100, "AcDbEntity");
        Pair(out, 8, layer);
        Pair(out, 100, subclass);
      };
      if (kind < 3) {
        head("LINE", "AcDbLine");
        Number(out, 10, x);
        Number(out, 20, y);
        Number(out, 30, 0.0);
        Number(out, 11, x + 12.5);
        Number(out, 21, y + 7.25);
        Number(out, 31, 0.0);
      } else if (kind < 7) {
        head("LWPOLYLINE", "AcDbPolyline");
        Pair(out, 90, std::to_string(kPolylineVertices));
        // Flag 1 closes a polyline; only kind 6 sets it, so one polyline in four is closed.
        Pair(out, 70, kind == 6 ? "1" : "0");
        Number(out, 43, 0.0);
        // Must write as many vertices as group 90 announced, hence the shared constant.
        for (int k = 0; k < kPolylineVertices; ++k) {
          Number(out, 10, x + k * 0.75);
          Number(out, 20, y + (k % 3) * 0.5);
        }
      } else if (kind < 9) {
        head("TEXT", "AcDbText");
        Number(out, 10, x);
        Number(out, 20, y);
        Number(out, 30, 0.0);
        Number(out, 40, 2.5);
        // i = 7 takes index 3, 8 takes 0, 17 takes 1 and 18 takes 2, so two rounds of ten use all
        // four texts.
        Pair(out, 1, texts[i % 4]);
        Number(out, 50, static_cast<double>(i % 360));
        // The format repeats this marker within a TEXT entity, so the second one is intentional.
        Pair(out, 100, "AcDbText");
      } else {
        head("CIRCLE", "AcDbCircle");
        Number(out, 10, x);
        Number(out, 20, y);
        Number(out, 30, 0.0);
        Number(out, 40, 1.5);
      }
      ++count;
      // Flushing at about 1 MB keeps the buffer small. The size has to be added to written before
      // the clear, or the loop would lose track of the total.
      if (out.size() > (1u << 20)) {
        std::fwrite(out.data(), 1, out.size(), f);
        written += out.size();
        out.clear();
      }
    }
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "EOF");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return file;
  }();
  entities = count;
  return path;
}

void BM_ReadDxfOurs(benchmark::State& state) {
  long long entities = 0;
  const std::string& path = BenchFile(entities);
  for (auto _ : state) {
    // A new layer each time, so every iteration loads from empty and its destruction is timed too.
    Dxf layer;
    if (layer.Load(path) != kResultSuccess) {
      state.SkipWithError("read failed");
      return;
    }
    // There is no separate term for polylines: the sum matches only if GetLineCount covers both
    // LINE and LWPOLYLINE entities.
    const long long n = layer.GetLineCount() + layer.GetTextCount() + layer.GetCircleCount();
    if (n != entities) state.SkipWithError("another count");
    benchmark::DoNotOptimize(layer.Extent());
  }
  state.counters["entities"] = static_cast<double>(entities);
}

void BM_ReadDxfGdal(benchmark::State& state) {
  long long entities = 0;
  const std::string& path = BenchFile(entities);
  GDALAllRegister();
  // Restricts the open to one driver, so no other driver probes the file; the list must end in a
  // null pointer.
  const char* drivers[] = {"DXF", nullptr};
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
        // The geometry still belongs to the feature and must not be freed here, while the feature
        // itself belongs to the caller and is destroyed below.
        OGRGeometryH g = OGR_F_GetGeometryRef(feature);
        if (g != nullptr) {
          for (int k = 0; k < OGR_G_GetPointCount(g); ++k) sum += OGR_G_GetX(g, k) + OGR_G_GetY(g, k);
        }
        for (int f = 0; f < fields; ++f) {
          // The string lives in storage owned by GDAL and may be overwritten by the next call, so
          // it is walked at once. Counting its bytes forces every field to be converted.
          const char* text = OGR_F_GetFieldAsString(feature, f);
          while (*text++ != '\0') ++textBytes;
        }
        OGR_F_Destroy(feature);
        ++n;
      }
    }
    // Opening and closing inside the loop makes each iteration read the file from its start, as
    // the other benchmark does.
    GDALClose(ds);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(textBytes);
    if (n != entities) state.SkipWithError("GDAL read another count");
  }
}

}  // namespace

BENCHMARK(BM_ReadDxfOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDxfGdal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Time("BM_ReadDxfOurs");
  const double gdal = reporter.Time("BM_ReadDxfGdal");
  // Prints only when both times are positive, which also rules out a division by zero. A ratio
  // below 1 means the Dxf layer was faster.
  if (ours > 0.0 && gdal > 0.0) std::printf("50 MB DXF read, ours / GDAL: %.3f\n", ours / gdal);
  benchmark::Shutdown();
  return 0;
}
