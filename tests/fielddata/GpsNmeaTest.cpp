// The GPS receiver of the view end to end below the window: a pseudo-terminal stands for
// the receiver, the settings line of the profile, the poll with its results, the NMEA log
// and the GPX file (checked with xmllint, and against gpsbabel's reading of the same log
// through ogrinfo).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "tests/fielddata/NmeaFixtures.h"
#include "tests/fielddata/PtyReceiver.h"
#include "fielddata/ComPort.h"
#include "fielddata/GpsNmea.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using nmeafixtures::PtyReceiver;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr int kPtyPort = 7;

// Polls until the port has nothing more; the results in order.
std::vector<int> PollDry(GpsNmea& gps) {
  std::vector<int> results;
  for (int i = 0; i < 1000; ++i) {
    QCoreApplication::processEvents();
    const int r = gps.Poll();
    results.push_back(r);
    if (r == kGpsPollNothing) break;
  }
  return results;
}

// "lon lat" of every point of the GPX file's layer, as ogrinfo reads them.
std::vector<std::pair<double, double>> OgrPoints(const fs::path& gpx, const char* layer) {
  const testsupport::CommandResult r = testsupport::Run({"ogrinfo", "-ro", "-q", "-al", gpx.string(), layer});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::vector<std::pair<double, double>> points;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find("POINT (");
    if (at == std::string::npos) continue;
    std::istringstream xy(line.substr(at + 7));
    double x = 0;
    double y = 0;
    xy >> x >> y;
    points.emplace_back(x, y);
  }
  return points;
}

TEST(GpsNmeaSettings, ProfileLine) {
  GpsNmea gps;
  const GpsSettings defaults;
  EXPECT_EQ(gps.FormatSettings(), "1,1,1,0,0,0,0,\"\",\"\",\"\",\"\"");
  struct Case {
    std::string text;
    bool read;
    const char* note;
  } cases[] = {
      {"5,0,1,1,1,1,1,\"点\",\"線\",\"/tmp/a b.gpx\",\"/tmp/log.nmea\"", true, "eleven fields"},
      {"5,0,1,1,1,1,1,\"点\",\"線\",\"/tmp/a b.gpx\"", false, "ten fields keep the defaults"},
      {"", false, "no profile value"},
  };
  for (const Case& c : cases) {
    GpsNmea g;
    g.ParseSettings(c.text);
    if (c.read) {
      EXPECT_EQ(g.FormatSettings(), c.text) << c.note;
      EXPECT_EQ(g.Settings().port, 5);
      EXPECT_EQ(g.Settings().gpxPath, "/tmp/a b.gpx");
    } else {
      EXPECT_EQ(g.FormatSettings(), gps.FormatSettings()) << c.note;
    }
  }
  // Texts are bounded to 259 bytes of the system's code page, cut between characters,
  // however long the line; the line stays readable when written back.
  GpsNmea g;
  const std::string wide(300, 'x');
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "漢";
  g.ParseSettings("2,1,1,1,1,1,1,\"" + wide + "\",\"" + kanji + "\",\"" + wide + "\",\"" + wide + "\"");
  EXPECT_EQ(g.Settings().pointLayerName.size(), GpsSettings::kMaxTextBytes);
  EXPECT_EQ(platform::Cp932Length(g.Settings().lineLayerName), 258u) << "129 two-byte characters";
  GpsNmea again;
  again.ParseSettings(g.FormatSettings());
  EXPECT_EQ(again.FormatSettings(), g.FormatSettings());
}

// Texts holding quotes and commas come back as they were, and the fields after them stay
// in place: a shifted line would make the log path a former GPX path, opened for writing
// at the next start.
TEST(GpsNmeaSettings, QuotesAndCommasInTextsComeBackWhole) {
  struct Case {
    const char* pointLayer;
    const char* gpx;
    const char* note;
  } cases[] = {
      {"pts", "say \"hi\".gpx", "a quoted word in the GPX path"},
      {"pts \",\"trk.gpx", "/tmp/track.gpx", "quote, comma, quote in the layer name"},
      {"\"", "\"\"", "nothing but quotes"},
      {"a,b", "/tmp/x,y.gpx", "commas alone"},
  };
  for (const Case& c : cases) {
    GpsNmea g;
    g.Settings().pointLayerName = c.pointLayer;
    g.Settings().lineLayerName = "lines";
    g.Settings().gpxPath = c.gpx;
    g.Settings().nmeaLogPath = "/tmp/drive.nmea";
    GpsNmea back;
    back.ParseSettings(g.FormatSettings());
    EXPECT_EQ(back.Settings().pointLayerName, c.pointLayer) << c.note;
    EXPECT_EQ(back.Settings().lineLayerName, "lines") << c.note;
    EXPECT_EQ(back.Settings().gpxPath, c.gpx) << c.note;
    EXPECT_EQ(back.Settings().nmeaLogPath, "/tmp/drive.nmea") << c.note;
  }
}

class GpsNmeaPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(receiver_.ok());
    GpsSettings& s = gps_.Settings();
    s.port = kPtyPort;
    s.gpx = 1;
    s.gpxPath = (dir_ / "track.gpx").string();
    s.nmeaLog = 1;
    s.nmeaLogPath = (dir_ / "drive.nmea").string();
  }
  testsupport::TempDir dir_;
  PtyReceiver receiver_{kPtyPort};
  GpsNmea gps_;
  platform::ScopedRecordingUi ui_;
};

TEST_F(GpsNmeaPty, ReplayedDriveMatchesGpsbabel) {
  const nmeafixtures::Drive drive = nmeafixtures::MakeTokyoDrive(40);
  ASSERT_EQ(drive.points.size(), 38u);
  ASSERT_TRUE(gps_.Start()) << ::testing::PrintToString(ui_.Texts());
  EXPECT_EQ(gps_.Poll(), kGpsPollNothing);

  // The receiver's bytes arrive in pieces that cut sentences anywhere.
  std::vector<int> results;
  for (std::size_t at = 0; at < drive.log.size(); at += 333) {
    receiver_.Send(drive.log.substr(at, 333));
    for (int r : PollDry(gps_)) results.push_back(r);
  }
  gps_.Stop();
  EXPECT_NE(std::find(results.begin(), results.end(), kGpsPollNewPoint), results.end());
  EXPECT_NE(std::find(results.begin(), results.end(), kGpsPollNoPosition), results.end())
      << "the fixes the receiver calls invalid";
  EXPECT_TRUE(ui_.Texts().empty()) << "bad sentences are dropped silently";

  const auto& track = gps_.Track();
  ASSERT_EQ(track.size(), drive.points.size());
  for (std::size_t i = 0; i < track.size(); ++i) {
    EXPECT_NEAR(track[i].lon, drive.points[i].lon, 1e-9) << i;
    EXPECT_NEAR(track[i].lat, drive.points[i].lat, 1e-9) << i;
    EXPECT_NEAR(track[i].altitude, drive.points[i].altitude, 1e-9) << i;
    EXPECT_EQ(track[i].time, drive.points[i].time) << i;
  }
  FPOINT last;
  ASSERT_TRUE(gps_.LastPoint(last));
  EXPECT_EQ(last.x, track.back().lon);

  // The log holds the bytes as they came.
  EXPECT_EQ(ReadFileBytes(dir_ / "drive.nmea"), drive.log);

  ASSERT_TRUE(gps_.WriteGpx());
  const fs::path ours = dir_ / "track.gpx";
  if (!testsupport::HaveTool("xmllint") || !testsupport::HaveTool("gpsbabel") || !testsupport::HaveTool("ogrinfo")) {
    GTEST_SKIP() << "xmllint, gpsbabel or ogrinfo missing";
  }
  EXPECT_EQ(testsupport::Run({"xmllint", "--noout", ours.string()}).exitCode, 0);
  const fs::path theirs = dir_ / "babel.gpx";
  ASSERT_EQ(testsupport::Run({"gpsbabel", "-t", "-i", "nmea", "-f", (dir_ / "drive.nmea").string(), "-o", "gpx",
                              "-F", theirs.string()})
                .exitCode,
            0);
  const auto a = OgrPoints(ours, "track_points");
  const auto b = OgrPoints(theirs, "track_points");
  ASSERT_EQ(a.size(), track.size());
  // gpsbabel's reader hands a fix on only when a later valid sentence follows it, so the
  // drive's last valid fix (followed by the receiver's "no fix") is not among its points.
  ASSERT_EQ(b.size() + 1, a.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_NEAR(a[i].first, b[i].first, 1e-7) << i;
    EXPECT_NEAR(a[i].second, b[i].second, 1e-7) << i;
  }
}

TEST_F(GpsNmeaPty, StartKeepsAnExistingGpx) {
  const fs::path gpx = dir_ / "track.gpx";
  WriteFileBytes(gpx, "<gpx>an earlier drive</gpx>\n");
  ASSERT_TRUE(gps_.Start());
  EXPECT_EQ(PollDry(gps_), std::vector<int>{kGpsPollNothing});
  gps_.Stop();
  EXPECT_FALSE(gps_.WriteGpx()) << "nothing logged, nothing written";
  EXPECT_EQ(ReadFileBytes(gpx), "<gpx>an earlier drive</gpx>\n");

  // Without an earlier file, a start that logs nothing leaves none behind either.
  fs::remove(gpx);
  ASSERT_TRUE(gps_.Start());
  gps_.Stop();
  EXPECT_FALSE(fs::exists(gpx));
}

TEST_F(GpsNmeaPty, StartFailures) {
  struct Case {
    int port;
    std::string gpx;
    std::string log;
    std::string message;
  } cases[] = {
      {kPtyPort, (dir_ / "track.gpx").string(), (dir_ / "no/such/log.nmea").string(),
       (dir_ / "no/such/log.nmea").string() + "\nNMEAログファイルを開けません。"},
      {kPtyPort, (dir_ / "no/such/track.gpx").string(), (dir_ / "log.nmea").string(),
       (dir_ / "no/such/track.gpx").string() + "\nGPXファイルを開けません。"},
      {0, "", "", "COM0 ポートのオープンに失敗しました。"},
  };
  for (const Case& c : cases) {
    ui_.Clear();
    gps_.Settings().port = c.port;
    gps_.Settings().gpxPath = c.gpx;
    gps_.Settings().nmeaLogPath = c.log;
    EXPECT_FALSE(gps_.Start()) << c.message;
    ASSERT_EQ(ui_.Texts().size(), 1u) << c.message;
    EXPECT_EQ(ui_.Texts()[0].substr(0, c.message.size()), c.message);
    EXPECT_EQ(ReadComPort(nullptr, 0), 0u);
  }
}

TEST_F(GpsNmeaPty, BoundedReceiveBuffer) {
  // More than one receive buffer waits: a poll takes at most 8,191 bytes and the rest
  // waits for the next; noise without line ends never grows anything.
  ASSERT_TRUE(gps_.Start());
  std::string noise(3 * GpsNmea::kReceiveBufferBytes, '$');
  for (std::size_t i = 1; i < noise.size(); i += 7) noise[i] = 'G';
  for (std::size_t at = 0; at < noise.size(); at += 2048) {
    receiver_.Send(noise.substr(at, 2048));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  EXPECT_EQ(gps_.Poll(), kGpsPollNoFix);
  EXPECT_LE(fs::file_size(dir_ / "drive.nmea"), GpsNmea::kReceiveBufferBytes - 1);
  const std::vector<int> results = PollDry(gps_);
  for (std::size_t i = 0; i + 1 < results.size(); ++i) EXPECT_EQ(results[i], kGpsPollNoFix);
  gps_.Stop();
  EXPECT_EQ(ReadFileBytes(dir_ / "drive.nmea"), noise);
  EXPECT_TRUE(gps_.Track().empty());
}

}  // namespace
