// Opening the converted file of a large fundamental-data background beside reading its GML
// files again: ten GML files of road edges and building outlines (300 MB in all, or the
// megabytes VANDRELOK_VLK_BENCH_MB names), read once into a background that is saved as
// one converted file; then the GML read and the converted file opened, each into a fresh
// background, in turns. After the table the program prints the ratio of the best times
// converted / GML (goal: at most 0.1). The files live in a private temporary folder that is
// removed at the end.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "bench/RatioReporter.h"
#include "common/FileUtil.h"
#include "platform/UiServices.h"

namespace {

constexpr int kFiles = 10;
constexpr std::uint64_t kDefaultMegabytes = 300;

// Filled by main before the benchmarks run and only read by them: the GML paths, the converted
// file made from them, the sizes in bytes and the sheet count that a complete load must return.
struct Data {
  std::vector<std::string> gml;
  std::string vlk;
  std::uint64_t gmlBytes = 0;
  std::uint64_t vlkBytes = 0;
  int sheets = 0;
};

Data& TheData() {
  static Data data;
  return data;
}

// Nine decimals with a point whatever the locale: 35.5 becomes 35.500000000. A degree value needs
// at most 14 characters here, well inside the buffer.
void AppendCoordinate(std::string& out, double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 9);
  out.append(buffer, r.ptr);
}

// One GML file of about bytes bytes: road edges of 2-30 vertices, or building outlines.
bool WriteGml(const std::string& path, std::uint64_t bytes, bool buildings, unsigned seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
      "xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" gml:id=\"Dataset1\">\n";
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(35.5, 35.8);
  std::uniform_real_distribution<double> lon(139.5, 139.9);
  std::uniform_int_distribution<int> vertices(2, 30);
  const char* element = buildings ? "BldL" : "RdEdg";
  const char* type = buildings ? "普通建物" : "真幅道路";
  std::uint64_t written = 0;
  // Text still waiting in s counts as well as text written, so the file passes its target by less
  // than one element and the closing tag.
  for (long serial = 1; written + s.size() < bytes; ++serial) {
    const std::string id = "K_" + std::to_string(serial);
    s += std::string("<") + element + " gml:id=\"" + id + "\">\n<fid>fgoid:" + std::to_string(serial) +
         "</fid>\n<orgGILvl>2500</orgGILvl>\n<vis>表示</vis>\n<loc>\n<gml:Curve gml:id=\"" + id +
         "-3\" srsName=\"fguuid:jgd2011.bl\">\n<gml:segments>\n<gml:LineStringSegment>\n<gml:posList>\n";
    const double y = lat(random);
    const double x = lon(random);
    const int n = buildings ? 5 : vertices(random);
    for (int k = 0; k < n; ++k) {
      // A building has five points, and the remainder brings k = 4 back to corner 0, so the
      // outline closes exactly. Corners 1 and 2 are shifted in latitude, 2 and 3 in longitude,
      // which makes a rectangle; a road just advances diagonally with k.
      const int corner = buildings ? k % 4 : k;
      AppendCoordinate(s, y + 0.00001234 * (buildings ? (corner == 1 || corner == 2) : k));
      s += ' ';
      AppendCoordinate(s, x + 0.00002345 * (buildings ? (corner >= 2) : k));
      s += '\n';
    }
    s += "</gml:posList>\n</gml:LineStringSegment>\n</gml:segments>\n</gml:Curve>\n</loc>\n<type>";
    s += type;
    s += std::string("</type>\n</") + element + ">\n";
    // Flushing at about 1 MiB keeps memory small however large the file. The size is added to
    // written before s is cleared, otherwise the loop would lose count and overrun its target.
    if (s.size() > (1u << 20)) {
      written += s.size();
      if (std::fwrite(s.data(), 1, s.size(), f) != s.size()) {
        std::fclose(f);
        return false;
      }
      s.clear();
    }
  }
  s += "</Dataset>\n";
  const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
  // The file is closed even after a short write, because fclose stands first in the condition. Its
  // result counts too, since buffered bytes may be written only then.
  return std::fclose(f) == 0 && ok;
}

void BM_ReadGml(benchmark::State& state) {
  for (auto _ : state) {
    // The background is built and destroyed inside the timed loop, so both costs are part of the
    // figure, here and in BM_OpenVlk alike.
    Kbn kbn(Kbn::kKind2500);
    const int added = kbn.LoadGmlFiles(TheData().gml);
    if (added != TheData().sheets) state.SkipWithError("GML sheets missing");
    benchmark::DoNotOptimize(kbn.Extent());
  }
  state.counters["MB"] = static_cast<double>(TheData().gmlBytes) / (1 << 20);
}

void BM_OpenVlk(benchmark::State& state) {
  for (auto _ : state) {
    Kbn kbn(Kbn::kKind2500);
    if (kbn.LoadVlk(TheData().vlk) != TheData().sheets) state.SkipWithError("converted sheets missing");
    benchmark::DoNotOptimize(kbn.Extent());
  }
  state.counters["MB"] = static_cast<double>(TheData().vlkBytes) / (1 << 20);
}

BENCHMARK(BM_ReadGml)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenVlk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  platform::ScopedRecordingUi quiet;
  const char* mb = std::getenv("VANDRELOK_VLK_BENCH_MB");
  // Unset, zero, negative or non-numeric text falls back to the default. The shift and division
  // below then give each file its share: 300 makes ten files of 30 MB.
  const std::uint64_t megabytes = mb != nullptr && std::atoi(mb) > 0 ? std::strtoull(mb, nullptr, 10) : kDefaultMegabytes;
  const std::string folder = MakeTempFolder();
  Data& data = TheData();
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = folder + "/FG-GML-5339-" + std::to_string(i) + ".xml";
    // Files 2, 5 and 8 hold buildings and the other seven roads. The seed differs per file but is
    // fixed, so every run reads the same coordinates.
    if (!WriteGml(path, (megabytes << 20) / kFiles, i % 3 == 2, 42u + static_cast<unsigned>(i))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    data.gml.push_back(path);
    data.gmlBytes += std::filesystem::file_size(path);
  }
  data.sheets = kFiles;
  {
    // This background lives only in this block, so its memory is released before the first
    // benchmark starts.
    Kbn kbn(Kbn::kKind2500);
    if (kbn.LoadGmlFiles(data.gml) != kFiles) {
      std::fprintf(stderr, "the GML files did not read\n");
      return 1;
    }
    data.vlk = folder + "/all.vlk";
    if (kbn.SaveVlk(data.vlk) != kResultSuccess) {
      std::fprintf(stderr, "cannot save %s\n", data.vlk.c_str());
      return 1;
    }
    data.vlkBytes = std::filesystem::file_size(data.vlk);
  }
  // Initialize takes the flags it knows out of the list and lowers the count, so it works on
  // copies.
  int count = argc;
  std::vector<char*> args(argv, argv + argc);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio = reporter.Time("BM_OpenVlk") / reporter.Time("BM_ReadGml");
  std::printf("GML %.0f MB in %d files, converted file %.0f MB\n", static_cast<double>(data.gmlBytes) / (1 << 20),
              kFiles, static_cast<double>(data.vlkBytes) / (1 << 20));
  std::printf("ratio open converted file / read GML again: %.3f (goal <= 0.1)\n", ratio);
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  return 0;
}
