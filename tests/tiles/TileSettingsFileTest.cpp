// Tile settings files: the lines the lists keep their user-defined layers in, read from
// bytes (keys in any case, blanks around "=", other keys and overlong lines left out, files
// that are not text refused) and written in CP932 with CR LF, checked by python's codec.
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayers.h"
#include "tiles/TileSettingsFile.h"

namespace fs = std::filesystem;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Value(const std::string& line) { return line.substr(line.find('=') + 1); }

TEST(TileSettingsFile, KeysMatchInAnyCaseAndOtherLinesAreLeftOut) {
  const std::string file = platform::Cp932FromUtf8(
      "rastile=a,1\r\n"
      "RASTILE = b,2 \r\n"
      "  RasTile=c,3\n"
      "gsimap=not this kind\r\n"
      "no equals sign here\r\n"
      "rastiles=longer key\r\n"
      "\r\n"
      "rastile=名前,4");
  std::vector<std::string> values;
  ASSERT_EQ(ReadTileSettings(Bytes(file), kTileSettingsKeyTemplate, values), kResultSuccess);
  EXPECT_EQ(values, (std::vector<std::string>{"a,1", "b,2", "c,3", "名前,4"}));
  ASSERT_EQ(ReadTileSettings(Bytes(file), kTileSettingsKeyGsi, values), kResultSuccess);
  EXPECT_EQ(values, std::vector<std::string>{"not this kind"});
}

TEST(TileSettingsFile, HostileFilesAreRefusedOrBounded) {
  std::vector<std::string> values;
  // A NUL byte: not a text file.
  const std::string binary("rastile=a\r\n\0rastile=b\r\n", 22);
  EXPECT_EQ(ReadTileSettings(Bytes(binary), kTileSettingsKeyTemplate, values), kResultBadFormat);
  EXPECT_TRUE(values.empty());
  // Larger than any list could have written.
  std::string huge(kTileSettingsMaxBytes + 1, 'x');
  EXPECT_EQ(ReadTileSettings(Bytes(huge), kTileSettingsKeyTemplate, values), kResultBadFormat);
  // An overlong line is left out whole: its tail is never read as a line of its own.
  const std::string tail = "rastile=smuggled";
  const std::string overlong =
      "rastile=" + std::string(kTileSettingsMaxLineBytes, 'y') + tail + "\r\nrastile=kept\r\n";
  ASSERT_EQ(ReadTileSettings(Bytes(overlong), kTileSettingsKeyTemplate, values), kResultSuccess);
  EXPECT_EQ(values, std::vector<std::string>{"kept"});
  // A line of exactly the limit is read.
  const std::string atLimit = "rastile=" + std::string(kTileSettingsMaxLineBytes - 8, 'z');
  ASSERT_EQ(ReadTileSettings(Bytes(atLimit), kTileSettingsKeyTemplate, values), kResultSuccess);
  EXPECT_EQ(values.size(), 1u);
  // A huge count of lines hands on a bounded number of values.
  std::string many;
  for (std::size_t i = 0; i < kTileSettingsMaxValues + 50; ++i) many += "rastile=v\n";
  ASSERT_EQ(ReadTileSettings(Bytes(many), kTileSettingsKeyTemplate, values), kResultSuccess);
  EXPECT_EQ(values.size(), kTileSettingsMaxValues);
  // Empty and missing files.
  EXPECT_EQ(ReadTileSettings({}, kTileSettingsKeyTemplate, values), kResultSuccess);
  EXPECT_TRUE(values.empty());
  testsupport::TempDir dir;
  EXPECT_EQ(ReadTileSettingsFile((dir.path() / "none.txt").string(), kTileSettingsKeyGsi, values),
            kResultCannotOpen);
}

TEST(TileSettingsFile, WrittenInCp932WithCrLfAsPythonReadsIt) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "tiles.txt").string();
  OsmLayer a(0, kTileServiceTemplate);
  a.shown = 1;
  a.Osm().name = "明治の地図～";
  a.Osm().urlBase = "http://127.0.0.1:9/tiles";
  a.Osm().minZoom = 2;
  a.Osm().maxZoom = 16;
  const std::vector<std::string> lines = {a.WriteTemplateLine(kTileSettingsKeyTemplate, ""),
                                          a.WriteTemplateLine(kTileSettingsKeyTemplate, "")};
  ASSERT_EQ(WriteTileSettingsFile(path, lines), kResultSuccess);
  QProcess py;
  py.start("/usr/bin/python3",
           {"-c",
            "import sys; t = open(sys.argv[1], encoding='cp932', newline='').read(); "
            "ls = t.split('\\r\\n'); assert ls[-1] == '' and '\\n' not in ''.join(ls); "
            "print(len(ls) - 1); print(ls[0].split(',')[19])",
            QString::fromStdString(path)});
  ASSERT_TRUE(py.waitForFinished(10000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split('\n').mid(0, 2),
            (QStringList{"2", QString::fromUtf8("明治の地図～")}));
  std::vector<std::string> values;
  ASSERT_EQ(ReadTileSettingsFile(path, kTileSettingsKeyTemplate, values), kResultSuccess);
  ASSERT_EQ(values.size(), 2u);
  OsmLayer b(5, kTileServiceTemplate);
  ASSERT_TRUE(b.ReadTemplateLine(values[0], ""));
  EXPECT_EQ(b.Osm().name, "明治の地図～");
  EXPECT_EQ(b.subKind, 5) << "a URL-template layer stays in its own slot";
}

TEST(TileSettingsFile, FoldersStepingUpAreRefusedInSettingsFilesOnly) {
  struct Case {
    const char* folder;
    bool safe;
  };
  const Case cases[] = {
      {"", true},
      {"/data/tiles/", true},
      {"rel/tiles/", true},
      {"/data/..tiles/", true},
      {"/data/tiles../", true},
      {"..", false},
      {"../tiles/", false},
      {"/data/../../etc/", false},
      {"C:\\tiles\\..\\x\\", false},
      {"/data/tiles/..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeSettingsFolder(c.folder), c.safe) << c.folder;
    GsimapLayer g(20);
    g.shown = 1;
    g.Gsi().name = "g";
    g.Gsi().layerId = "std";
    g.cacheFolder = c.folder;
    GsimapLayer g2(21);
    EXPECT_EQ(g2.ReadLine(Value(g.WriteLine(kTileSettingsKeyGsi, "")), ""), c.safe) << c.folder;
    if (!c.safe) {
      EXPECT_EQ(g2.shown, 0) << c.folder << ": nothing changed";
    }
    OsmLayer t(0, kTileServiceTemplate);
    t.shown = 1;
    t.cacheFolder = c.folder;
    OsmLayer t2(1, kTileServiceTemplate);
    EXPECT_EQ(t2.ReadTemplateLine(Value(t.WriteTemplateLine(kTileSettingsKeyTemplate, "")), ""), c.safe)
        << c.folder;
  }
  // A work file may keep a folder beside it as "../tiles/": there it is resolved against the
  // work file's folder.
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "work");
  fs::create_directories(dir.path() / "tiles");
  OsmLayer t(0, kTileServiceTemplate);
  t.shown = 1;
  t.cacheFolder = (dir.path() / "tiles").string() + "/";
  const std::string line = t.WriteTemplateLine("AutoEtc1", (dir.path() / "work" / "a.wrk").string());
  EXPECT_NE(line.find("../tiles"), std::string::npos) << line;
  OsmLayer t2(0, kTileServiceTemplate);
  ASSERT_TRUE(t2.ReadTemplateLine(Value(line), (dir.path() / "work").string()));
  EXPECT_EQ(fs::weakly_canonical(t2.cacheFolder), fs::weakly_canonical(t.cacheFolder));
}

}  // namespace
