// Every reader opens files through the regular-file openers: a named pipe without a writer
// (a path a work file or a dialog may name) is refused at once instead of waiting for ever,
// and so are devices and folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "basemaps/fgd/KbnData.h"
#include "common/FileKindSniffer.h"
#include "common/FileUtil.h"
#include "common/MappedFile.h"
#include "common/TFile.h"
#include "common/XmlParse.h"
#include "draw/MarkManager.h"
#include "draw/MyPageFile.h"
#include "formats/FileBytes.h"
#include "formats/dbase/Dbase.h"
#include "formats/kml/KmlReader.h"
#include "furniture/PrintRange.h"
#include "platform/ByteSource.h"
#include "platform/RegularFile.h"
#include "platform/UiServices.h"
#include "raster/CDib.h"
#include "raster/Ras.h"
#include "tests/support/TestSupport.h"

namespace {

struct Reader {
  const char* name;
  // True when the reader refused the path (it must, for each path of the test).
  std::function<bool(const std::string&)> refuses;
};

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"FileByteSource", [](const std::string& p) { platform::FileByteSource f; return !f.Open(p); }},
      {"OpenRegularFile", [](const std::string& p) { return platform::OpenRegularFile(p) < 0; }},
      {"OpenRegularFileForReading", [](const std::string& p) { return OpenRegularFileForReading(p) == nullptr; }},
      {"MappedFile", [](const std::string& p) { MappedFile f; return f.Open(p) != kResultSuccess; }},
      {"TFile", [](const std::string& p) { TFile f; return f.Load(p) != kResultSuccess; }},
      {"LoadFileBytes",
       [](const std::string& p) {
         std::vector<std::uint8_t> bytes;
         return LoadFileBytes(p, bytes, 1 << 20) != kResultSuccess;
       }},
      {"file kind sniffer", [](const std::string& p) { return SniffFileKindOfFile(p) == 0; }},
      {"XML file", [](const std::string& p) {
         platform::SAXContentHandlerImpl handler;
         return !ParseXmlFile(p, handler);
       }},
      {"fundamental data", [](const std::string& p) { KbnData sheet; return sheet.Load(p) != kResultSuccess; }},
      {"KML", [](const std::string& p) { KmlHandler h; return ReadKmlFile(p, h) != kResultSuccess; }},
      {"dBase", [](const std::string& p) { Dbase t; return t.ReadDbf(p, -1) != kResultSuccess; }},
      {"bitmap", [](const std::string& p) { CDib dib; return dib.ReadBmp(std::filesystem::path(p)) != kResultSuccess; }},
      {"TIFF", [](const std::string& p) { Ras ras; return ras.ReadTiff(p) != kResultSuccess; }},
      {"my page", [](const std::string& p) {
         static MarkManager marks;
         std::vector<MarkRow> rows;
         return LoadMyPageFile(p, marks, rows) != kResultSuccess;
       }},
      {"print range", [](const std::string& p) {
         std::optional<FRECT> range;
         return ReadPrintAreaFile(p, range) != kResultSuccess;
       }},
  };
  return readers;
}

TEST(RegularFilesOnly, PipesDevicesAndFoldersAreRefusedAtOnce) {
  testsupport::TempDir dir;
  const std::filesystem::path pipe = dir / "layer.gml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string paths[] = {pipe.string(), "/dev/null", dir.path().string()};
  for (const Reader& reader : Readers()) {
    for (const std::string& path : paths) {
      SCOPED_TRACE(std::string(reader.name) + " " + path);
      platform::ScopedRecordingUi ui;
      auto done = std::async(std::launch::async, [&] { return reader.refuses(path); });
      if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        // A reader waits for a writer: become one, so that it ends and the test can go on.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "the reader waited on the path";
      }
      EXPECT_TRUE(done.get());
    }
  }
}

}  // namespace
