/*
 * Checks the number CKivDoc::SniffFileKind returns for real files in a temporary folder, and the
 * messages it shows on the way. MakeOgrFixtures converts small GeoJSON sources, the first test
 * adds files written by hand, and a table then pairs file names with expected kinds. The other two
 * tests use paths that cannot be read or hold nothing: there the result is 0 with one message,
 * made of the path, a blank and a text. A recorder made just before the call under test collects
 * the messages, so they belong to that call alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A std::string rather than a plain literal, so that + can join it to literals and to file
// contents.
const std::string kBom = "\xEF\xBB\xBF";

// Writes the fixtures that ogr2ogr makes from one small GeoJSON file: DXF, KML, GPX and a
// shapefile, plus copies of them under other names. Returns false when the tool is missing.
bool MakeOgrFixtures(const TempDir& dir) {
  // False also comes back when a conversion fails, but then a failure has been recorded first, so
  // the caller's skip cannot hide it.
  if (!testsupport::HaveTool("ogr2ogr")) return false;
  const fs::path source = dir / "source.geojson";
  WriteFileBytes(source,
                 R"({"type":"FeatureCollection","features":[)"
                 R"({"type":"Feature","properties":{"name":"東京"},)"
                 R"("geometry":{"type":"Point","coordinates":[139.7671,35.6812]}},)"
                 R"({"type":"Feature","properties":{"name":"横浜"},)"
                 R"("geometry":{"type":"Point","coordinates":[139.6380,35.4437]}}]})");
  // DXF keeps no attribute fields; giving it none keeps the tool quiet.
  const fs::path geometryOnly = dir / "geometry.geojson";
  WriteFileBytes(geometryOnly,
                 R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                 R"("geometry":{"type":"LineString","coordinates":[[139.7,35.6],[139.8,35.7]]}}]})");
  struct Output {
    const char* driver;
    const char* name;
    // Only a reference: it is bound to the two paths above, which outlive the table.
    const fs::path& from;
    std::vector<std::string> options;
  } const outputs[] = {
      {"DXF", "ogr.dxf", geometryOnly, {}},
      {"KML", "ogr.kml", source, {}},
      {"GPX", "ogr.gpx", source, {}},
      {"ESRI Shapefile", "ogr.shp", source, {"-lco", "ENCODING=UTF-8"}},
  };
  for (const Output& o : outputs) {
    // ogr2ogr takes the destination before the source.
    std::vector<std::string> argv = {"ogr2ogr", "-q", "-f", o.driver, (dir / o.name).string(),
                                     o.from.string()};
    argv.insert(argv.end(), o.options.begin(), o.options.end());
    auto r = testsupport::Run(argv);
    // For the shapefile only ogr.shp is checked here, though the same run also writes the ogr.shx
    // and ogr.dbf that the test reads.
    if (r.exitCode != 0 || !fs::exists(dir / o.name)) {
      ADD_FAILURE() << "ogr2ogr did not write " << o.name;
      return false;
    }
  }
  const std::string kml = testsupport::ReadFileBytes(dir / "ogr.kml");
  // The same bytes under three names: as .kml or .KML they must give 21, as .xml 23, so the name
  // alone makes the difference.
  WriteFileBytes(dir / "ogr-kml.xml", kml);
  WriteFileBytes(dir / "OGR-UPPER.KML", kml);
  WriteFileBytes(dir / "ogr-bom.gpx", kBom + testsupport::ReadFileBytes(dir / "ogr.gpx"));
  WriteFileBytes(dir / "ogr-bom.dxf", kBom + testsupport::ReadFileBytes(dir / "ogr.dxf"));
  return true;
}

TEST(SniffFileKind, FilesMadeByOgr2ogrAndByHand) {
  TempDir dir;
  // Comes first because the table needs the converted files; without the tool the cases written by
  // hand are skipped too.
  if (!MakeOgrFixtures(dir)) GTEST_SKIP() << "ogr2ogr is not installed";

  WriteFileBytes(dir / "points.gen", "1,139.7671,35.6812\n2,139.6380,35.4437\nEND\n");
  WriteFileBytes(dir / "bom.gen", kBom + "1,139.7671,35.6812\nEND\n");
  WriteFileBytes(dir / "map.xml", kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                         "<地図 xmlns=\"http://www.moj.go.jp/MINJI/tizuxml\">\r\n"
                                         "</地図>\r\n");
  // The length is given because the bytes hold a zero, where a plain literal would end: 17
  // characters of text and 5 bytes make 22.
  WriteFileBytes(dir / "layer.vlt", std::string("Vandrelok Binary3\x00\x01\x02\x0A\xFF", 22));
  // The file code of a shapefile takes four bytes, 00 00 27 0A; this stops one short of it.
  WriteFileBytes(dir / "cut.shp", std::string("\0\0\x27", 3));
  WriteFileBytes(dir / "cut.xml", "<?xml version=\"1.0\"?>");

  struct Case {
    const char* name;
    int kind;
    const char* note;
  } const cases[] = {
      {"ogr.dxf", 19, "DXF: group code 0 then SECTION"},
      {"ogr.kml", 21, "XML named .kml"},
      {"OGR-UPPER.KML", 21, "the extension in upper case"},
      {"ogr-kml.xml", 23, "KML under another name is read as XML other than map XML"},
      {"ogr.gpx", 23, "GPX"},
      {"ogr-bom.gpx", 23, "GPX with a UTF-8 byte-order mark"},
      {"ogr-bom.dxf", 5, "a byte-order mark before anything but XML"},
      {"ogr.shp", 15, "shapefile main file"},
      {"ogr.shx", 15, "the shapefile index carries the same file code"},
      {"ogr.dbf", 5, "the attribute table is no shapefile"},
      {"source.geojson", 5, "GeoJSON is taken as Generate text"},
      {"points.gen", 5, "Generate text"},
      {"bom.gen", 5, "Generate text with a byte-order mark"},
      {"map.xml", 24, "map XML with a byte-order mark and CR LF"},
      {"layer.vlt", 2, "own binary vector file"},
      {"cut.shp", 5, "a shapefile header cut after three bytes"},
      {"cut.xml", 5, "an XML declaration and nothing after it"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    EXPECT_EQ(CKivDoc::SniffFileKind((dir / c.name).string()), c.kind) << c.note;
    // A kind other than 0 must come without a message.
    EXPECT_TRUE(ui.shown().empty()) << c.note;
  }
}

TEST(SniffFileKind, FilesThatCannotBeReadGiveZeroWithAMessage) {
  TempDir dir;
  WriteFileBytes(dir / "empty.gen", "");
  WriteFileBytes(dir / "plain.gen", "1,2,3\n");
  fs::create_directory(dir / "folder.gen");
  // 300 letters and the extension make a name of 304 bytes, while the usual Linux file systems
  // allow 255.
  const std::string tooLong = (dir / (std::string(300, 'a') + ".gen")).string();

  struct Case {
    std::string path;
    const char* message;  // after the path and a blank
    const char* note;
  } const cases[] = {
      {(dir / "empty.gen").string(), "サポートしていない形式です。", "an empty file"},
      {(dir / "missing.gen").string(), "を開くことができません。", "no such file"},
      {(dir / "folder.gen").string(), "を開くことができません。", "a folder"},
      {(dir / "plain.gen" / "x.gen").string(), "を開くことができません。", "a file as folder"},
      {tooLong, "を開くことができません。", "a name longer than the file system allows"},
      {"", "を開くことができません。", "an empty path"},
  };
  // Copied into a vector because one more case is added only where the system has that path.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Opens, but every read fails (the process's memory at address 0).
  if (fs::exists("/proc/self/mem")) {
    all.push_back({"/proc/self/mem", "を開くことができません。", "a file whose read fails"});
  }
  for (const Case& c : all) {
    platform::ScopedRecordingUi ui;
    EXPECT_EQ(CKivDoc::SniffFileKind(c.path), 0) << c.note;
    // Must stop the test here, since the next line reads the first message. For the empty path
    // that message begins with the blank.
    ASSERT_EQ(ui.shown().size(), 1u) << c.note;
    EXPECT_EQ(ui.shown()[0].text, c.path + " " + c.message) << c.note;
  }
}

TEST(SniffFileKind, AFileWithoutReadPermission) {
  TempDir dir;
  const fs::path path = dir / "locked.gen";
  WriteFileBytes(path, "1,2,3\n");
  fs::permissions(path, fs::perms::none);
  // Asked after the permissions are gone: a user such as root can still read the file, and the
  // refusal could not be provoked.
  if (access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads every file";
  platform::ScopedRecordingUi ui;
  EXPECT_EQ(CKivDoc::SniffFileKind(path.string()), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{path.string() + " を開くことができません。"});
}

}  // namespace
