// Peak resident memory of reading a CSV file of 100 MB through each reader a user meets: the
// attribute CSV opened with a Generate layer, the table joined to a layer, the coordinate
// CSV import and the CSV merged into a dBase table. Each reader reads two files of the same
// size: one whose data is a single record of 100 MB (a quoted text of CP932 with commas,
// doubled quotes and Japanese), and one of short records holding the same text in pieces.
//
// Each read runs in a child process started afresh (the program runs itself), so that its
// peak resident memory, from wait4, is its own; the figure is that peak less the peak of a
// child that reads nothing (MB_read), and the same over the file's size (x_file). A reader
// that keeps its fields and no copy of the file beside them comes near 1; one that keeps
// the file's bytes too (the joined table writes unchanged rows back as they were) near 2.
// The files are written by a child too, into a private temporary folder removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "attributes/DbfCsvJoin.h"
#include "bench/ChildPeak.h"
#include "common/FileUtil.h"
#include "formats/FileBytes.h"
#include "formats/csv/CoordinateCsv.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

extern char** environ;

namespace {

constexpr std::size_t kFileBytes = 100'000'000;
constexpr int kShortRecords = 1'000'000;
constexpr const char* kChildOption = "--read=";
constexpr const char* kWriteOption = "--write=";
constexpr const char* kTitleMark = "@TITLE@";

// The text of the long record, in CP932: everything a quoted field may hold.
std::string Piece() { return platform::Cp932FromUtf8("abc,def \"\"引用\"\" 日本語の説明文 ｶﾅ 0123456789 "); }

// A quoted field of about bytes bytes.
std::string LongQuotedText(std::size_t bytes) {
  const std::string piece = Piece();
  std::string text;
  text.reserve(bytes + piece.size() + 2);
  text += '"';
  while (text.size() < bytes) text += piece;
  text += '"';
  return text;
}

std::string ShortQuotedText(int i) { return '"' + Piece() + std::to_string(i) + '"'; }

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileReplacing(std::filesystem::path(path), std::string_view(text)) == kResultSuccess;
}

// A point layer of count points whose titles are the mark, saved; its attribute CSV is then
// rewritten with title(i) in place of the mark of row i.
template <typename Title>
bool WriteLayer(const std::string& path, int count, Title title) {
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  layer.Attributes().resize(1);
  for (int i = 0; i < count; ++i) {
    GenPoint p;
    p.id = i + 1;
    p.x = 139.0 + (i % 1000) * 0.001;
    p.y = 35.0 + (i / 1000) * 0.001;
    layer.AppendPoint(p);
    GENATR record;
    record.fields[kAttrTitle] = kTitleMark;
    layer.Attributes().push_back(std::move(record));
  }
  if (layer.Save(path) != kResultSuccess) return false;
  const std::string csvPath = std::filesystem::path(path).replace_extension(".csv").string();
  std::vector<std::uint8_t> bytes;
  if (LoadFileBytes(csvPath, bytes, kFileBytes * 2) != kResultSuccess) return false;
  const std::string saved(bytes.begin(), bytes.end());
  std::string text;
  text.reserve(kFileBytes + kFileBytes / 10);
  std::size_t from = 0;
  int row = 0;
  for (std::size_t at = saved.find(kTitleMark); at != std::string::npos; at = saved.find(kTitleMark, from)) {
    text.append(saved, from, at - from);
    text += title(row++);
    from = at + std::strlen(kTitleMark);
  }
  text.append(saved, from);
  return WriteText(csvPath, text);
}

// Files of a first line and rows made by row(i), count rows.
template <typename Row>
bool WriteTable(const std::string& path, const std::string& header, int count, Row row) {
  std::string text = platform::Cp932FromUtf8(header);
  text.reserve(kFileBytes + kFileBytes / 10);
  for (int i = 0; i < count; ++i) text += row(i);
  return WriteText(path, text);
}

bool WriteFiles(const std::string& folder) {
  const std::string longText = LongQuotedText(kFileBytes);
  const std::string f = folder + "/";
  return WriteLayer(f + "long.gen", 1, [&](int) { return longText; }) &&
         WriteLayer(f + "short.gen", kShortRecords, ShortQuotedText) &&
         WriteTable(f + "long-table.csv", "UserID,名称,備考\r\n", 1,
                    [&](int) { return "1," + longText + ",x\r\n"; }) &&
         WriteTable(f + "short-table.csv", "UserID,名称,備考\r\n", kShortRecords,
                    [](int i) { return std::to_string(i + 1) + "," + ShortQuotedText(i) + ",x\r\n"; }) &&
         WriteTable(f + "long-points.csv", "名称,経度,緯度\r\n", 1,
                    [&](int) { return longText + ",139.7,35.6\r\n"; }) &&
         WriteTable(f + "short-points.csv", "名称,経度,緯度\r\n", kShortRecords,
                    [](int i) { return ShortQuotedText(i) + ",139.7,35.6\r\n"; });
}

// What a child does: "reader,path" reads the file with that reader; an empty argument reads
// nothing.
int RunChild(const std::string& argument) {
  platform::ScopedRecordingUi ui;
  if (argument.empty()) return 0;
  const std::size_t comma = argument.find(',');
  const std::string reader = argument.substr(0, comma);
  const std::string path = argument.substr(comma + 1);
  if (reader == "attr") {
    Gen layer;
    return layer.Load(path) == kResultSuccess && layer.Attributes().size() > 1 ? 0 : 1;
  }
  if (reader == "join") {
    Gen layer;
    layer.SetGeometryKind(kKindPoint);
    return layer.LoadJoinCsv(path) == kResultSuccess ? 0 : 1;
  }
  if (reader == "import") {
    CsvRecords records;
    return ReadCoordinateCsvFile(path, records) == kResultSuccess && records.size() > 1 ? 0 : 1;
  }
  if (reader == "dbfjoin") {
    CsvJoinSource source;
    return ReadCsvForJoin(path, source) && !source.rows.empty() ? 0 : 1;
  }
  return 1;
}

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string made = MakeTempFolder();
    return RunSelf(kWriteOption, made) < 0 ? std::string() : made;
  }();
  return folder;
}

void MeasureRead(benchmark::State& state, const char* reader, const char* file, const char* csvFile) {
  if (Folder().empty()) {
    state.SkipWithError("cannot write the files");
    return;
  }
  const std::string path = Folder() + "/" + file;
  double readBytes = 0;
  for (auto _ : state) {
    const double empty = RunSelf(kChildOption, "");
    const double loaded = RunSelf(kChildOption, std::string(reader) + "," + path);
    if (empty < 0 || loaded < 0) {
      state.SkipWithError("the child failed");
      return;
    }
    readBytes = loaded - empty;
  }
  std::error_code ec;
  const double size = static_cast<double>(std::filesystem::file_size(Folder() + "/" + csvFile, ec));
  state.counters["MB_file"] = size / 1e6;
  state.counters["MB_read"] = readBytes / 1e6;
  state.counters["x_file"] = size > 0 ? readBytes / size : 0;
}

void RegisterAll() {
  struct Case {
    const char* name;
    const char* reader;
    const char* file;
    const char* csvFile;
  };
  static const Case kCases[] = {
      {"BM_AttributeCsvOneRecord", "attr", "long.gen", "long.csv"},
      {"BM_AttributeCsvShortRecords", "attr", "short.gen", "short.csv"},
      {"BM_JoinedTableOneRecord", "join", "long-table.csv", "long-table.csv"},
      {"BM_JoinedTableShortRecords", "join", "short-table.csv", "short-table.csv"},
      {"BM_CoordinateImportOneRecord", "import", "long-points.csv", "long-points.csv"},
      {"BM_CoordinateImportShortRecords", "import", "short-points.csv", "short-points.csv"},
      {"BM_DbaseJoinOneRecord", "dbfjoin", "long-table.csv", "long-table.csv"},
      {"BM_DbaseJoinShortRecords", "dbfjoin", "short-table.csv", "short-table.csv"},
  };
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      MeasureRead(state, c.reader, c.file, c.csvFile);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto option = [&](const char* name) { return SelfRunArgument(argc, argv, name); };
  if (const char* argument = option(kChildOption)) return RunChild(argument);
  if (const char* folder = option(kWriteOption)) return WriteFiles(folder) ? 0 : 1;
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
