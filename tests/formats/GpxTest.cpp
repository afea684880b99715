/*
 * Checks GPX in both directions: item texts and times on their own, what the writer produces, what
 * the reader stores, and the map layers built from it. A test that reads passes GPX text or a file
 * to a new GpxHandler, whose MakeRows gives rows; BuildGpxLayer then joins handler, rows and an
 * AttributeMapping into a Gen. A ScopedRecordingUi stands by during each read to catch the
 * messages. Tests that compare with outside programs skip themselves when gpsbabel or ogr2ogr is
 * not installed. The time zone tests change TZ for the whole process, so they restore it through a
 * scope object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/gpx/GpxFormat.h"
#include "formats/gpx/GpxHandler.h"
#include "layers/gpx/GpxLayerBuild.h"
#include "layers/GENATR.h"
#include "formats/gpx/GpxTime.h"
#include "formats/gpx/GpxWriter.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace formats::gpx;

// The span points into the text and copies nothing, so the string must outlive its use. A
// temporary in the same call expression lives long enough.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads text with a fresh handler; the warnings shown are left in ui.
ResultCode ReadText(const std::string& text, GpxHandler& handler) {
  return Read(Bytes(text), "test.gpx", handler);
}

// Wraps a body in a complete GPX 1.1 document. The kpw prefix is declared here so that bodies can
// use kpw elements; an undeclared prefix is an error to a namespace-aware parser. HugeTrack relies
// on the text ending in the seven characters of the closing tag and its line break.
std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
         "xmlns:kpw=\"urn:test-kpw\">\n" +
         body + "</gpx>\n";
}

// Sets TZ for the scope and restores it after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the variable changes.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // The C library takes up a changed TZ for localtime and mktime reliably only after tzset.
    tzset();
  }
  ~ScopedTimeZone() {
    setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  // Stays in force when TZ was not set before, in which case the destructor sets Tokyo time.
  std::string old_ = "Asia/Tokyo";
};

TEST(GpxTime, OffsetsAreConvertedAndTheZoneOfTheMachineDoesNotMatter) {
  // In May this zone is four hours behind UTC, so a conversion that went through local time would
  // miss the expected values by hours.
  ScopedTimeZone zone("America/New_York");
  struct Case {
    const char* text;
    const char* utc;  // nullptr: not a time
  } const cases[] = {
      {"2020-05-01T12:30:00Z", "2020-05-01T12:30:00Z"},
      {"2020-05-01T21:30:00+09:00", "2020-05-01T12:30:00Z"},
      {"2020-05-01T07:30:00-0500", "2020-05-01T12:30:00Z"},
      {"2020-05-01T21:30:00.750+09", "2020-05-01T12:30:00Z"},
      {"2020-05-01T21:30:00", "2020-05-01T12:30:00Z"},  // no zone: Japan time
      {"  2020-01-01T08:59:59Z\n", "2020-01-01T08:59:59Z"},
      {"2020-02-30T00:00:00Z", nullptr},
      {"2020-05-01T12:30:00+25:00", nullptr},
      {"2020-05-01T12:30:00Zulu", nullptr},
      {"2020-05-01", nullptr},
      {"", nullptr},
  };
  // The good cases come to 12:30 UTC by different ways: 21:30 less nine hours, or 07:30 plus five.
  // The fraction .750 is dropped, not rounded up. A day that is not in the calendar, an offset of
  // 25 hours, letters after the Z and a date without a time are refused.
  for (const Case& c : cases) {
    const auto t = ParseGpxTime(c.text);
    if (!c.utc) {
      EXPECT_FALSE(t) << c.text;
      continue;
    }
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(FormatGpxUtc(*t), c.utc) << c.text;
  }
  const auto t = ParseGpxTime("2020-05-01T03:00:00Z");
  // 03:00 UTC plus nine hours is 12:00 in Japan on the same day. The next case, 20:00 plus nine
  // hours, is 05:00 the day after and so carries the date over into a new year.
  EXPECT_EQ(FormatJapanDate(*t), "2020-05-01");
  EXPECT_EQ(FormatJapanTimeOfDay(*t), "12:00:00");
  const auto late = ParseGpxTime("2020-12-31T20:00:00Z");
  EXPECT_EQ(FormatJapanDate(*late), "2021-01-01");
}

// An item that does not fit its element comes back as an empty text, which the writer takes as a
// sign to leave the element out.
TEST(GpxWriter, ItemChecks) {
  EXPECT_EQ(GpxNumberText("-"), "");
  EXPECT_EQ(GpxNumberText("-12.5"), "-12.5");
  EXPECT_EQ(GpxNumberText("  12 \r\n"), "12");
  EXPECT_EQ(GpxNumberText("12m"), "");
  // Passes unchanged although it is no number: the check does not go as far as parsing the value.
  EXPECT_EQ(GpxNumberText("1.2.3"), "1.2.3");
  EXPECT_EQ(GpxIntegerText(" 7 "), "7");
  // Refused for its sign, while the number check above lets -12.5 through.
  EXPECT_EQ(GpxIntegerText("-7"), "");
  EXPECT_EQ(GpxTimeText("2020-05-01T12:30:00Z"), "2020-05-01T12:30:00Z");
  EXPECT_EQ(GpxTimeText("2020-05-01T21:30:00+09:00"), "2020-05-01T12:30:00Z");
  // A date without a time becomes midnight UTC with month and day padded to two digits. It is not
  // taken as Japan time, which would have given 15:00 of the day before.
  EXPECT_EQ(GpxTimeText("2020/5/1"), "2020-05-01T00:00:00Z");
  EXPECT_EQ(GpxTimeText("昨日"), "");
  EXPECT_EQ(GpxEscape("<東京 & \"大阪\" 'x'>"),
            "&lt;東京 &amp; &quot;大阪&quot; &apos;x&apos;&gt;");
  // Bytes XML cannot hold never reach the file.
  EXPECT_EQ(GpxEscape(std::string("a\x01" "b\xff" "c", 5)), "ab\xEF\xBF\xBD" "c");
}

// Takes longitude first, whereas GPX writes lat first. The place of an item in the list is the
// number by which GpxLayerOptions refers to it, and the list must not be longer than the item
// slots of GpxPointObject.
GpxPointObject Point(double lon, double lat, std::vector<std::string> items) {
  GpxPointObject p;
  p.lon = lon;
  p.lat = lat;
  for (std::size_t i = 0; i < items.size(); ++i) p.items[i] = items[i];
  return p;
}

TEST(GpxWriter, WaypointsTextFoldsEscapesAndSkipsFailedItems) {
  GpxLayerOptions options;
  options.kind = kGpxWriteWaypoints;
  // These numbers are item positions: the name is taken from item 0, the elevation from 1, the
  // time from 2 and the description from 3 of each point.
  options.name = 0;
  options.ele = 1;
  options.time = 2;
  options.desc = 3;
  // The first point is out of range on purpose: 190.5 less 360 gives -169.5, and 95 less 180 gives
  // -85. Its lone minus sign is no number and its last item is empty; the second point has an
  // empty name and a time that cannot be read.
  const std::vector<GpxPointObject> points{
      Point(190.5, 95.0, {"<川", "-", "2020/5/1", ""}),
      Point(139.5, 35.25, {"", " -12.5 ", "zzz", "desc"})};
  const std::string text = WriteLayer(options, "trk", points, {});
  // Compares the whole text, so indentation, nine decimals and element order are all fixed. The
  // elements follow the order ele, time, name, desc and not the order of the item numbers, and an
  // item that failed its check leaves no empty element.
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"Vandrelok - https://vandrelok.example.jp/\" "
            "xmlns=\"http://www.topografix.com/GPX/1/1\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
            "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
            " <wpt lat=\"-85.000000000\" lon=\"-169.500000000\">\n"
            "  <time>2020-05-01T00:00:00Z</time>\n"
            "  <name>&lt;川</name>\n"
            " </wpt>\n"
            " <wpt lat=\"35.250000000\" lon=\"139.500000000\">\n"
            "  <ele>-12.5</ele>\n"
            "  <desc>desc</desc>\n"
            " </wpt>\n"
            "</gpx>\n");
  // A kind that does not fit the layer writes an empty gpx element.
  options.kind = kGpxWriteRoutesFromLines;
  // The kind asks for lines, but the call passes points and an empty list of lines.
  const std::string empty = WriteLayer(options, "trk", points, {});
  // The search starts at 40 to get past the end of the XML declaration, which is 38 characters
  // long, and finds the end of the gpx start tag. Adding 2 skips that bracket and its line break.
  EXPECT_EQ(empty.substr(empty.find(">\n", 40) + 2), "</gpx>\n");
}

TEST(GpxWriter, LogTrackIsUtcWhateverTheZone) {
  // London is an hour ahead of UTC in May, so a time written from the local clock would read
  // 04:00.
  ScopedTimeZone zone("Europe/London");
  GpxWriter writer("log");
  const std::vector<GpsLogPoint> log{{139.1, 35.1, 0.0, 1588302000}};  // 2020-05-01 03:00 UTC
  writer.WriteTrackLog(log);
  const std::string text = writer.Close();
  // A zero elevation is a value and is written, unlike an empty item.
  EXPECT_NE(text.find("    <ele>0.0</ele>\n    <time>2020-05-01T03:00:00Z</time>\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("<number>"), std::string::npos);
}

// Our GPX read by an independent reader: every point with the same coordinates to 1e-9
// degrees and the same times.
TEST(GpxWriter, ReadBackByGpsbabel) {
  if (!testsupport::HaveTool("gpsbabel")) GTEST_SKIP() << "gpsbabel missing";
  testsupport::TempDir dir;
  // The fixed seed gives the same points on each run with a given standard library, so a failure
  // can be repeated.
  std::mt19937 random(46);
  std::uniform_real_distribution<double> lon(122.0, 154.0), lat(20.0, 46.0);
  std::vector<GpxPointObject> points;
  for (int i = 0; i < 200; ++i) {
    char time[40];
    // The remainders keep hour, minute and second in range for all 200 points. The +09:00 makes
    // the writer convert each time, which the comparison below then sees.
    std::snprintf(time, sizeof time, "2021-03-04T%02d:%02d:%02d+09:00", i % 24, i % 60, i % 7);
    points.push_back(Point(lon(random), lat(random),
                           {"名前 " + std::to_string(i) + " & <x>", std::to_string(i), time}));
  }
  std::vector<GpxLineObject> lines(3);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (int i = 0; i < 50; ++i) lines[l].vertices.push_back({lon(random), lat(random)});
    // Lines get a name alone; their elevation and time items stay empty, so the options below find
    // nothing to write for them.
    lines[l].items[0] = "線" + std::to_string(l);
  }
  GpxLayerOptions options;
  options.name = 0;
  options.ele = 1;
  options.time = 2;
  // Prints latitude, longitude, time and name for each point. A missing value becomes a dash, so
  // the columns stay in place, and the name comes last because it may contain blanks.
  const std::string program = R"(
import sys, xml.etree.ElementTree as ET
ns = {'g': 'http://www.topografix.com/GPX/1/1'}
root = ET.parse(sys.argv[1]).getroot()
for tag in ('g:wpt', 'g:rte/g:rtept', 'g:trk/g:trkseg/g:trkpt'):
    for p in root.findall(tag, ns):
        t = p.find('g:time', ns)
        n = p.find('g:name', ns)
        print('%s %s %s %s' % (p.get('lat'), p.get('lon'), t.text if t is not None else '-',
                               n.text if n is not None else '-'))
)";
  for (const int kind : {kGpxWriteWaypoints, kGpxWriteRouteFromPoints, kGpxWriteTrackFromPoints,
                         kGpxWriteRoutesFromLines, kGpxWriteTracksFromLines}) {
    options.kind = kind;
    // Depends on the order of the constants: the kinds made from lines must have values from
    // kGpxWriteRoutesFromLines upwards, and those made from points must lie below it.
    const bool fromLines = kind >= kGpxWriteRoutesFromLines;
    const std::string ours = (dir / "ours.gpx").string();
    const std::string back = (dir / "back.gpx").string();
    ASSERT_EQ(WriteGpxFile(ours, fromLines ? WriteLayer(options, "軌跡", {}, lines)
                                           : WriteLayer(options, "軌跡", points, {})),
              kResultSuccess);
    // Checks that the XML is well formed before gpsbabel reads it, so a broken file is told apart
    // from a wrong one.
    EXPECT_EQ(testsupport::Run({"xmllint", "--noout", ours}).exitCode, 0);
    ASSERT_EQ(testsupport::Run({"gpsbabel", "-i", "gpx", "-f", ours, "-o", "gpx,gpxver=1.1",
                                "-F", back})
                  .exitCode,
              0)
        << kind;
    const auto result = testsupport::RunPython(program, {back});
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream in(result.out);
    std::vector<FPOINT> expected;
    if (fromLines) {
      // The lines are laid end to end, since the script too prints the points of successive routes
      // or tracks without a break between them.
      for (const auto& line : lines) expected.insert(expected.end(), line.vertices.begin(),
                                                     line.vertices.end());
    } else {
      for (const auto& p : points) expected.push_back({p.lon, p.lat});
    }
    std::size_t i = 0;
    double la = 0.0, lo = 0.0;
    std::string time, name;
    while (in >> la >> lo >> time >> name) {
      // Stops before the index runs past the end when more points come back than were written.
      ASSERT_LT(i, expected.size()) << kind;
      EXPECT_NEAR(lo, expected[i].x, 1e-9) << kind << " point " << i;
      EXPECT_NEAR(la, expected[i].y, 1e-9) << kind << " point " << i;
      if (!fromLines) {
        EXPECT_EQ(time, GpxTimeText(points[i].items[2])) << kind << " point " << i;
      }
      // The extraction above took just the first word of the name. This drops the rest, for
      // instance "0 & <x>", which would otherwise be read as the next latitude.
      std::getline(in, name);
      ++i;
    }
    // Finds points that were lost, which the loop alone would not notice.
    EXPECT_EQ(i, expected.size()) << kind;
  }
}

TEST(GpxReader, StateMachineCases) {
  platform::ScopedRecordingUi ui;
  GpxHandler h;
  // Each element here tests a place where text could land in the wrong object: a name in the
  // metadata, a text and type inside a link, a name inside a track point, colours in extensions,
  // and a route and a track without points.
  const std::string text = Doc(
      " <metadata><name>meta</name><extensions><kpw:Color>1</kpw:Color></extensions></metadata>\n"
      " <wpt lon=\"139.5\"><link href=\"http://x\"><text>t</text><type>text/html</type></link>"
      "<name> 東京 &amp; </name><ele>12</ele><time>2020-05-01T03:00:00Z</time>"
      "<extensions><kpw:Color>255</kpw:Color></extensions></wpt>\n"
      " <rte><name>empty route</name></rte>\n"
      " <rte><name>r</name><number>4</number><rtept lat=\"35\" lon=\"139\"><name>p</name></rtept>"
      "<rtept lat=\"36\" lon=\"140\"/><extensions><kpw:Width>9</kpw:Width></extensions></rte>\n"
      " <trk><name>no points</name><trkseg/></trk>\n"
      " <trk><name>t</name><trkseg><trkpt lat=\"1\" lon=\"2\"><name>ignored</name>"
      "<time>2020-05-01T21:00:00+09:00</time><speed>3.5</speed></trkpt></trkseg>"
      "<trkseg><trkpt lat=\"3\" lon=\"4\"><time>2020-05-01T12:00:00.5Z</time></trkpt>"
      "</trkseg></trk>\n");
  ASSERT_EQ(ReadText(text, h), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty());
  ASSERT_EQ(h.Waypoints().size(), 1u);
  const GpxWaypoint& w = h.Waypoints()[0];
  // The waypoint has no lat attribute; it is kept, with latitude 0.
  EXPECT_EQ(w.lat, 0.0);
  EXPECT_EQ(w.lon, 139.5);
  // Blanks around the text are removed and the entity is resolved.
  EXPECT_EQ(w.name, "東京 &");
  EXPECT_EQ(w.colour, 255);
  // The file has two routes; the one without points is dropped. The same goes for the tracks
  // below.
  ASSERT_EQ(h.Routes().size(), 1u);
  EXPECT_EQ(h.Routes()[0].name, "r");
  EXPECT_EQ(h.Routes()[0].number, 4);
  // The file says 9, so the width is limited when it is read.
  EXPECT_EQ(h.Routes()[0].width, 6);
  ASSERT_EQ(h.Routes()[0].points.size(), 2u);
  EXPECT_EQ(h.Routes()[0].points[0].name, "p");
  ASSERT_EQ(h.Tracks().size(), 1u);
  // The name inside the track point does not replace that of the track.
  EXPECT_EQ(h.Tracks()[0].name, "t");
  // Both segments hold one point each, and their points stand in one list.
  ASSERT_EQ(h.Tracks()[0].points.size(), 2u);
  EXPECT_EQ(h.Tracks()[0].points[1].lon, 4.0);
  EXPECT_EQ(h.Tracks()[0].points[0].speed, "3.5");

  // The colour alone brings the three extension columns, empty.
  const auto waypointRows = h.MakeRows(kGpxWaypointsToPoints);
  ASSERT_EQ(waypointRows.size(), 1u);
  // The date and time columns are in Japan time, 03:00 plus nine hours, while the time column
  // keeps the text of the file. The last three columns belong to the extensions.
  EXPECT_EQ(waypointRows[0],
            (SourceRow{"東京 &", "", "", "", "", "12", "2020-05-01T03:00:00Z", "2020-05-01",
                       "12:00:00", "", "", ""}));
  EXPECT_EQ(h.ColumnNames(kGpxWaypointsToPoints).size(), 12u);
  const auto trackPointRows = h.MakeRows(kGpxTrackPointsToPoints);
  ASSERT_EQ(trackPointRows.size(), 2u);
  // The offset is converted, fractional seconds are kept out of the date and time columns.
  EXPECT_EQ(trackPointRows[0], (SourceRow{"t", "", "3.5", "2020-05-01T21:00:00+09:00",
                                          "2020-05-01", "21:00:00"}));
  // Made from 12:00:00.5 UTC: nine hours on, with the half second left out.
  EXPECT_EQ(trackPointRows[1][5], "21:00:00");
  const auto routeRows = h.MakeRows(kGpxRoutesToPolygons);
  ASSERT_EQ(routeRows.size(), 1u);
  // Eight columns of its own and the three for extensions.
  EXPECT_EQ(routeRows[0].size(), 11u);  // the width brings the extension columns
  EXPECT_EQ(routeRows[0][4], "4");
  EXPECT_EQ(h.MakeRows(kGpxRoutePointsToPoints).size(), 2u);
  // No track here carries an extension, so the eight columns stand alone.
  EXPECT_EQ(h.MakeRows(kGpxTracksToLines)[0].size(), 8u);
}

TEST(GpxReader, OurOwnFilesReadBack) {
  GpxLayerOptions options;
  options.kind = kGpxWriteWaypoints;
  options.name = 0;
  options.time = 1;
  options.desc = 2;
  const std::vector<GpxPointObject> points{
      Point(139.123456789, 35.987654321, {"<東京> & \"駅\"", "2020-05-01T12:00:00+09:00", "①②"})};
  GpxHandler h;
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(ReadText(WriteLayer(options, "x", points, {}), h), kResultSuccess);
  ASSERT_EQ(h.Waypoints().size(), 1u);
  EXPECT_EQ(h.Waypoints()[0].name, "<東京> & \"駅\"");
  EXPECT_EQ(h.Waypoints()[0].desc, "①②");
  // The time was given as 12:00 with +09:00; the writer stores it in UTC, and the reader keeps
  // that text.
  EXPECT_EQ(h.Waypoints()[0].time, "2020-05-01T03:00:00Z");
  // The tolerance can be this tight because the value has nine decimals, just as many as the
  // writer puts out.
  EXPECT_NEAR(h.Waypoints()[0].lon, 139.123456789, 1e-12);
}

// GPX as two independent writers make it, imported into the expected lists.
TEST(GpxReader, FilesOfOtherWriters) {
  if (!testsupport::HaveTool("gpsbabel") || !testsupport::HaveTool("ogr2ogr"))
    GTEST_SKIP() << "gpsbabel or ogr2ogr missing";
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "p.csv",
                              "name,lat,lon,alt,utc_d,utc_t\n"
                              "A,35.123456789,139.987654321,12.5,2020/05/01,03:00:00\n"
                              "B,35.2,139.3,1,2020/05/01,03:00:05\n"
                              "C,35.3,139.4,2,2020/05/01,03:00:10\n");
  // One way of converting the same three rows, with the number of objects it must give. The
  // transform filters turn the waypoints into one route or one track, and their del option removes
  // the waypoints, hence the zeros.
  struct Made {
    std::vector<std::string> transform;
    std::size_t waypoints, routes, tracks;
  } const made[] = {{{}, 3, 0, 0},
                    {{"-x", "transform,rte=wpt,del"}, 0, 1, 0},
                    {{"-x", "transform,trk=wpt,del"}, 0, 0, 1}};
  for (const char* version : {"1.0", "1.1"}) {
    for (const Made& m : made) {
      std::vector<std::string> argv{"gpsbabel", "-i", "unicsv", "-f", (dir / "p.csv").string()};
      argv.insert(argv.end(), m.transform.begin(), m.transform.end());
      // The output options are added after the filter because gpsbabel works through its arguments
      // in order: a filter named after the output would come too late.
      for (const std::string& a :
           {std::string("-o"), std::string("gpx,gpxver=") + version, std::string("-F"),
            (dir / "g.gpx").string()})
        argv.push_back(a);
      ASSERT_EQ(testsupport::Run(argv).exitCode, 0);
      GpxHandler h;
      platform::ScopedRecordingUi ui;
      ASSERT_EQ(ReadFile((dir / "g.gpx").string(), h), kResultSuccess);
      EXPECT_EQ(h.Waypoints().size(), m.waypoints) << version;
      EXPECT_EQ(h.Routes().size(), m.routes) << version;
      EXPECT_EQ(h.Tracks().size(), m.tracks) << version;
      if (m.tracks) {
        const auto rows = h.MakeRows(kGpxTrackPointsToPoints);
        ASSERT_EQ(rows.size(), 3u);
        // The elevation stays the text the other program wrote, so 12.5 in the table appears with
        // three decimals.
        EXPECT_EQ(rows[0][1], "12.500");
        EXPECT_EQ(rows[0][4], "2020-05-01");
        // The table gives 03:00 in UTC, the column shows Japan time.
        EXPECT_EQ(rows[0][5], "12:00:00");
        EXPECT_NEAR(h.Tracks()[0].points[0].lat, 35.123456789, 1e-9);
      }
      if (m.waypoints) {
        EXPECT_EQ(h.Waypoints()[1].name, "B");
      }
    }
  }

  // ogr2ogr: waypoints with extensions, a route, a track of two segments; then with a BOM.
  testsupport::WriteFileBytes(dir / "l.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"川 & <道>","note":"x"},"geometry":{"type":"MultiLineString",
 "coordinates":[[[139.1,35.1],[139.2,35.2]],[[139.3,35.3],[139.4,35.4],[139.5,35.5]]]}}]})");
  testsupport::WriteFileBytes(dir / "r.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"道"},"geometry":{"type":"LineString",
 "coordinates":[[139.1,35.1],[139.2,35.2]]}}]})");
  testsupport::WriteFileBytes(dir / "w.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"点","note":"備考"},"geometry":{"type":"Point",
 "coordinates":[139.1,35.1]}}]})");
  // The three layers go to one data set under the names the GPX driver writes them by.
  const std::string gpkg = (dir / "src.gpkg").string();
  const std::string out = (dir / "o.gpx").string();
  const char* layers[][2] = {{"w.geojson", "waypoints"}, {"r.geojson", "routes"},
                             {"l.geojson", "tracks"}};
  for (const auto& [file, layer] : layers) {
    std::vector<std::string> argv{"ogr2ogr", "-f", "GPKG", gpkg, (dir / file).string(), "-nln",
                                  layer};
    // The first call creates the data set; the later ones must open it for update to add a layer
    // beside those already there.
    if (std::string(layer) != "waypoints") argv.push_back("-update");
    ASSERT_EQ(testsupport::Run(argv).exitCode, 0) << layer;
  }
  // The option lets ogr2ogr write the field note, which is no GPX element, inside extensions;
  // without it the driver would not accept the field.
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "GPX", out, gpkg, "-dsco",
                              "GPX_USE_EXTENSIONS=YES"})
                .exitCode,
            0);
  const std::string ogrText = testsupport::ReadFileBytes(out);
  // Makes sure the file really has extensions, or the reads below would prove less than they seem
  // to.
  ASSERT_NE(ogrText.find("<extensions>"), std::string::npos) << ogrText;
  for (const std::string& text : {ogrText, "\xEF\xBB\xBF" + ogrText}) {
    EXPECT_TRUE(Identify(Bytes(text)));
    GpxHandler h;
    platform::ScopedRecordingUi ui;
    ASSERT_EQ(ReadText(text, h), kResultSuccess) << text;
    ASSERT_EQ(h.Waypoints().size(), 1u);
    EXPECT_EQ(h.Waypoints()[0].name, "点");
    ASSERT_EQ(h.Routes().size(), 1u);
    EXPECT_EQ(h.Routes()[0].points.size(), 2u);
    ASSERT_EQ(h.Tracks().size(), 1u);
    EXPECT_EQ(h.Tracks()[0].name, "川 & <道>");
    // Two points from the first segment and three from the second.
    EXPECT_EQ(h.Tracks()[0].points.size(), 5u);
  }
}

// A byte-order mark, blanks and a namespace prefix before the element name are accepted. The name
// must match as a whole, so gpxx is refused, and so is the bare word without a bracket.
TEST(GpxReader, IdentifyLooksForTheGpxElement) {
  EXPECT_TRUE(Identify(Bytes("<?xml version=\"1.0\"?>\n<gpx version=\"1.0\">")));
  EXPECT_TRUE(Identify(Bytes("\xEF\xBB\xBF  <g:gpx xmlns:g=\"x\"/>")));
  EXPECT_FALSE(Identify(Bytes("<?xml version=\"1.0\"?>\n<kml>")));
  EXPECT_FALSE(Identify(Bytes("<?xml version=\"1.0\"?>\n<gpxx>")));
  EXPECT_FALSE(Identify(Bytes("gpx")));
  EXPECT_FALSE(Identify(Bytes("")));
}

// A source of a track far larger than what is kept, made as it is read.
class HugeTrack : public platform::ByteSource {
 public:
  explicit HugeTrack(std::uint64_t bytes) : total_(bytes) {}
  // Fills the buffer from a text that is made piece by piece, so the size of the file costs no
  // memory. A return of 0 means the end. A piece that does not fit is split, and its rest waits in
  // pending_ for the next call.
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    std::size_t n = 0;
    while (n < capacity) {
      if (pending_.empty()) {
        // Looked at between pieces, so the last piece may run past the total by part of its
        // length.
        if (made_ >= total_) break;
        // The first piece is the document head without its closing tag: the length of an empty
        // document less seven characters ends just where the body would begin. The track is then
        // opened and its end tags are not supplied.
        pending_ = made_ == 0 ? Doc("<trk><trkseg>\n").substr(0, Doc("").size() - 7) +
                                    "<trk><trkseg>\n"
                              : "<trkpt lat=\"35.1\" lon=\"139.1\"><ele>1</ele></trkpt>\n";
        made_ += pending_.size();
      }
      const std::size_t take = std::min(capacity - n, pending_.size());
      std::memcpy(buffer + n, pending_.data(), take);
      pending_.erase(0, take);
      n += take;
    }
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::uint64_t total_;
  std::uint64_t made_ = 0;
  std::string pending_;
};

TEST(GpxReader, HostileFilesEndWithAMessage) {
  {
    platform::ScopedRecordingUi ui;
    GpxHandler h;
    // Entity b stands for ten times entity a, so three characters in the name would grow to a
    // hundred. The reader refuses such a document with one message and keeps nothing.
    const std::string entities =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<gpx><wpt><name>&b;</name></wpt></gpx>";
    EXPECT_EQ(ReadText(entities, h), kResultReported);
    EXPECT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(h.Empty());
  }
  {
    platform::ScopedRecordingUi ui;
    GpxHandler h;
    std::string deep = "<?xml version=\"1.0\"?>\n<gpx>";
    // Opens a hundred thousand elements inside each other and closes none, so the reader must stop
    // at a depth of its own choosing or report the broken document.
    for (int i = 0; i < 100000; ++i) deep += "<wpt>";
    EXPECT_EQ(ReadText(deep, h), kResultReported);
    EXPECT_EQ(ui.shown().size(), 1u);
  }
  {
    // 200 MB of track points: the parse stops once the handler holds all it keeps.
    platform::ScopedRecordingUi ui;
    // A small limit, so that the handler is full long before the source runs dry.
    GpxHandler h(20000);
    // The value is widened before the shift: 200 times 1,048,576 is 209,715,200 bytes.
    HugeTrack source(std::uint64_t{200} << 20);
    EXPECT_EQ(Read(source, "huge.gpx", h), kResultReported);
    ASSERT_EQ(ui.shown().size(), 1u);
    // The name given to Read opens the message, so the user can see which file it concerns.
    EXPECT_NE(ui.shown()[0].text.find("huge.gpx\nGPXファイルが大きすぎます。"), std::string::npos);
    EXPECT_TRUE(h.TooLarge());
    EXPECT_TRUE(h.Tracks().empty());  // the unfinished track is not stored
  }
  {
    // A text longer than an item keeps is cut at a character boundary.
    platform::ScopedRecordingUi ui;
    GpxHandler h;
    std::string name;
    // Each character takes three bytes in UTF-8, 15,000 in all, so a cut inside a character leaves
    // a length that three does not divide.
    for (int i = 0; i < 5000; ++i) name += "東";
    ASSERT_EQ(ReadText(Doc("<wpt><name>" + name + "</name></wpt>"), h), kResultSuccess);
    ASSERT_EQ(h.Waypoints().size(), 1u);
    EXPECT_LE(h.Waypoints()[0].name.size(), kMaxGpxItemBytes);
    EXPECT_EQ(h.Waypoints()[0].name.size() % 3, 0u);
  }
}

}  // namespace

namespace {

TEST(GpxLayers, ProductsBecomeLayersWithRecordsAndStyles) {
  platform::ScopedRecordingUi ui;
  GpxHandler h;
  // Two waypoints, one with a colour of its own, and two tracks, of which the first has two equal
  // points. That track makes no line, so the second shows whether a record still gets the row of
  // its own track.
  ASSERT_EQ(ReadText(Doc("<wpt lat=\"35\" lon=\"139\"><name>w1</name>"
                         "<extensions><kpw:Color>255</kpw:Color></extensions></wpt>"
                         "<wpt lat=\"36\" lon=\"140\"><name>w2</name></wpt>"
                         "<trk><name>two equal</name><trkseg><trkpt lat=\"1\" lon=\"1\"/>"
                         "<trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>"
                         "<trk><name>kept</name><extensions><kpw:Width>3</kpw:Width></extensions>"
                         "<trkseg><trkpt lat=\"35\" lon=\"139\"/><trkpt lat=\"35\" lon=\"140\"/>"
                         "</trkseg><trkseg><trkpt lat=\"36\" lon=\"140\"/></trkseg></trk>"),
                     h),
            kResultSuccess);
  AttributeMapping mapping;
  // The index is the layer's attribute and the value is the column of the rows from MakeRows.
  mapping.source[kAttrTitle] = 0;  // name
  GpxLayerOptions options;
  // The styles serve as defaults, and their meaning changes with the kind: style1 is the colour of
  // points, while style2 and style3 give the boundary colour and the fill of polygons.
  options.style1 = 0x00FF00;
  options.style2 = 0x0000FF;
  options.style3 = 2;
  options.style4 = 1;

  options.kind = kGpxWaypointsToPoints;
  Gen points;
  ASSERT_EQ(BuildGpxLayer(points, options, h, mapping, h.MakeRows(options.kind)), kResultSuccess);
  EXPECT_EQ(points.GeometryKind(), kKindPoint);
  ASSERT_EQ(points.PointRecordCount(), 2);
  EXPECT_EQ(points.Point(1).colour, 255u);       // its own colour
  EXPECT_EQ(points.Point(2).colour, 0x00FF00u);  // the default colour
  EXPECT_EQ(points.Point(2).x, 140.0);
  // Records count from 1, so two points need three entries and entry 0 belongs to no point.
  ASSERT_EQ(points.Attributes().size(), 3u);
  ASSERT_NE(points.Attributes()[2].GetField(kAttrTitle), nullptr);
  EXPECT_EQ(*points.Attributes()[2].GetField(kAttrTitle), "w2");

  options.kind = kGpxTracksToLines;
  Gen lines;
  ASSERT_EQ(BuildGpxLayer(lines, options, h, mapping, h.MakeRows(options.kind)), kResultSuccess);
  ASSERT_EQ(lines.LineRecordCount(), 1);  // the track of two equal points makes no line
  EXPECT_EQ(lines.Line(1).VertexCount(), 2) << "its second segment, of one point, makes none";
  // The width from the file wins over the options.
  EXPECT_EQ(lines.Line(1).lineStyle, 3);
  ASSERT_NE(lines.Attributes()[1].GetField(kAttrTitle), nullptr);
  EXPECT_EQ(*lines.Attributes()[1].GetField(kAttrTitle), "kept");  // its own row, not the first

  options.kind = kGpxTracksToPolygons;
  Gen polygons;
  ASSERT_EQ(BuildGpxLayer(polygons, options, h, mapping, h.MakeRows(options.kind)),
            kResultSuccess);
  // As with the lines, the track of two equal points gives nothing.
  ASSERT_EQ(polygons.PolygonRecordCount(), 1);
  EXPECT_EQ(polygons.Polygon(1).boundaryColour, 0x0000FFu);
  EXPECT_EQ(polygons.Polygon(1).fillCode, 2);

  options.kind = kGpxRoutesToLines;
  Gen none;
  // The document has no route, and a layer without objects is reported as no data, not as success.
  EXPECT_EQ(BuildGpxLayer(none, options, h, mapping, h.MakeRows(options.kind)), kResultNoData);
}

}  // namespace

namespace {

// A track of several segments, as ogr2ogr writes a two-part line, becomes one line per
// segment with the track's row (python's XML reader gives the segments); a polygon made of
// a U-shaped track has its label point inside it (shapely says where).
TEST(GpxLayers, TrackSegmentsStayApartAndLabelsLieInside) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "l.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"川"},"geometry":{"type":"MultiLineString",
 "coordinates":[[[139.1,35.1],[139.2,35.2]],[[139.3,35.3],[139.4,35.4],[139.5,35.5]]]}},
{"type":"Feature","properties":{"name":"U"},"geometry":{"type":"LineString",
 "coordinates":[[139,35],[139,36],[139.2,36],[139.2,35.2],[139.8,35.2],[139.8,36],[140,36],[140,35]]}}]})");
  const std::string gpx = (dir / "t.gpx").string();
  // The source mixes single and multi-part lines, so the layer type is set to the multi-part one,
  // which can hold both.
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "GPX", gpx, (dir / "l.geojson").string(), "-nln", "tracks", "-nlt",
                              "MULTILINESTRING"})
                .exitCode,
            0);
  // Prints one line per segment: the name of its track, then longitude and latitude of each point.
  // The names contain no blanks, so the text can be split at them.
  const testsupport::CommandResult segments = testsupport::RunPython(R"(
import sys, xml.etree.ElementTree as ET
ns = {'g': 'http://www.topografix.com/GPX/1/1'}
for trk in ET.parse(sys.argv[1]).getroot().findall('g:trk', ns):
    for seg in trk.findall('g:trkseg', ns):
        print(trk.find('g:name', ns).text, *[p.get('lon') + ' ' + p.get('lat') for p in seg.findall('g:trkpt', ns)])
)", {gpx});
  ASSERT_EQ(segments.exitCode, 0);
  std::vector<std::string> names;
  std::vector<std::vector<FPOINT>> expected;
  std::istringstream lines(segments.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    names.push_back(name);
    expected.emplace_back();
    for (double x, y; in >> x >> y;) expected.back().push_back(FPOINT{x, y});
  }
  // Two segments of the first track and one of the second.
  ASSERT_EQ(expected.size(), 3u) << segments.out;

  platform::ScopedRecordingUi ui;
  GpxHandler h;
  // The string from ReadFileBytes is a temporary; it lives until Read returns, which is as long as
  // the span is needed.
  ASSERT_EQ(Read(Bytes(testsupport::ReadFileBytes(gpx)), "t.gpx", h), kResultSuccess);
  AttributeMapping mapping;
  mapping.source[kAttrTitle] = 0;  // name
  GpxLayerOptions options;
  options.kind = kGpxTracksToLines;
  Gen layer;
  ASSERT_EQ(BuildGpxLayer(layer, options, h, mapping, h.MakeRows(options.kind)), kResultSuccess);
  ASSERT_EQ(layer.LineRecordCount(), static_cast<int>(expected.size()));
  for (int i = 1; i <= layer.LineRecordCount(); ++i) {
    SCOPED_TRACE(i);
    // The layer counts its lines from 1, the expected list from 0.
    const std::vector<FPOINT>& want = expected[static_cast<std::size_t>(i - 1)];
    ASSERT_EQ(layer.Line(i).points.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      // Both sides come from the same decimal text, so no wider tolerance is needed.
      EXPECT_DOUBLE_EQ(layer.Line(i).points[k].x, want[k].x);
      EXPECT_DOUBLE_EQ(layer.Line(i).points[k].y, want[k].y);
    }
    ASSERT_NE(layer.Attributes()[static_cast<std::size_t>(i)].GetField(kAttrTitle), nullptr);
    EXPECT_EQ(*layer.Attributes()[static_cast<std::size_t>(i)].GetField(kAttrTitle), names[static_cast<std::size_t>(i - 1)]);
  }

  options.kind = kGpxTracksToPolygons;
  Gen polygons;
  ASSERT_EQ(BuildGpxLayer(polygons, options, h, mapping, h.MakeRows(options.kind)), kResultSuccess);
  ASSERT_EQ(polygons.PolygonRecordCount(), 2);
  // The second track is the U. The middle of its bounding box, 139.5 and 35.5, lies in the notch
  // between the two arms and so outside the ring; a label put there would fail.
  const GenPolygon& u = polygons.Polygon(2);
  std::ostringstream ring;
  // Seventeen digits are enough to give each double back exactly.
  ring.precision(17);
  for (const FPOINT& p : polygons.Line(u.lines.at(0)).points) ring << p.x << ' ' << p.y << ' ';
  // Ends normally with the word missing when shapely cannot be imported, so that case can be told
  // from a failed script. The test with contains is strict: a label on the edge of the ring counts
  // as outside.
  const testsupport::CommandResult inside = testsupport::RunPython(R"(
import sys
try:
    from shapely.geometry import Point, Polygon
except ImportError:
    print('missing'); sys.exit(0)
v = [float(t) for t in sys.argv[3].split()]
ring = Polygon(list(zip(v[0::2], v[1::2])))
print(ring.contains(Point(float(sys.argv[1]), float(sys.argv[2]))))
)", {std::to_string(u.labelX), std::to_string(u.labelY), ring.str()});
  ASSERT_EQ(inside.exitCode, 0);
  // Comes last, so the checks of lines and rows above have run even where shapely is not
  // installed.
  if (inside.out == "missing\n") GTEST_SKIP() << "python3-shapely missing";
  EXPECT_EQ(inside.out, "True\n") << u.labelX << " " << u.labelY;
}

TEST(GpxLayers, GpsLogBecomesPointAndLineLayers) {
  // The machine runs on UTC, yet the rows below must show Japan time.
  ScopedTimeZone zone("UTC");
  const std::vector<GpsLogPoint> fixes{{139.1, 35.1, 12.25, 1588302000},
                                       {139.2, 35.2, 0.0, 1588302005}};
  const auto pointRows = MakeGpsLogRows(fixes, kGpsLogPoints);
  ASSERT_EQ(pointRows.size(), 2u);
  // 12.25 is held exactly in a double, and printing one decimal rounds such a tie to the even
  // digit, hence 12.2.
  EXPECT_EQ(pointRows[0], (SourceRow{"2020-05-01", "12:00:00", "2020-05-01T03:00:00Z", "12.2m"}));
  const auto lineRows = MakeGpsLogRows(fixes, kGpsLogLine);
  ASSERT_EQ(lineRows.size(), 1u);
  // The number of fixes in the line, which has one row for the whole log.
  EXPECT_EQ(lineRows[0][3], "2");
  EXPECT_TRUE(MakeGpsLogRows({fixes[0]}, kGpsLogLine).empty());  // one fix makes no line

  AttributeMapping mapping;
  mapping.source[kAttrRegistrationDate] = 0;
  Gen points;
  ASSERT_EQ(BuildGpsLogLayer(points, fixes, kGpsLogPoints, mapping, pointRows, 0xFF, 3),
            kResultSuccess);
  ASSERT_EQ(points.PointRecordCount(), 2);
  // The last argument of the build call arrives as the symbol of points here, and as the line
  // style for the line layer below.
  EXPECT_EQ(points.Point(2).symbol, 3);
  EXPECT_EQ(*points.Attributes()[1].GetField(kAttrRegistrationDate), "2020-05-01");
  Gen line;
  ASSERT_EQ(BuildGpsLogLayer(line, fixes, kGpsLogLine, mapping, lineRows, 0xFF, 4),
            kResultSuccess);
  ASSERT_EQ(line.LineRecordCount(), 1);
  EXPECT_EQ(line.Line(1).VertexCount(), 2);
  EXPECT_EQ(line.Line(1).lineStyle, 4);
  Gen single;
  // A single fix gives neither a row nor a line, so the build is called with no rows and must
  // answer that there is no data.
  EXPECT_EQ(BuildGpsLogLayer(single, {fixes[0]}, kGpsLogLine, mapping, {}, 0, 1), kResultNoData);
}

}  // namespace
