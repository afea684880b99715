// The table of format drivers: each row's Identify takes a small valid file of its own format
// and refuses the files of the other rows (the overlaps the formats cannot avoid are named
// in the table); each reader opens its file and survives it cut at every length; each
// writer gives back the bytes it was read from; and the file-kind dispatch answers as the
// sniffer wherever the sniffer has a rule of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ByteCursor.h"
#include "common/DataKinds.h"
#include "common/FileKindSniffer.h"
#include "formats/FormatDriver.h"
#include "formats/dbase/Dbase.h"
#include "formats/prj/Prj.h"
#include "formats/shp/ShpFile.h"
#include "layers/Gen.h"
#include "layers/binary/BinaryLayerFormat.h"
#include "platform/UiServices.h"
#include "tests/formats/DbfFixtures.h"
#include "tests/layers/LayerFixtures.h"

namespace {

// A point shapefile of two records, made by the writer (its own bytes are checked against
// ogr in the shapefile tests).
std::string ShpSample() {
  ShpContents contents;
  contents.shapeType = kShpPoint;
  contents.points.push_back({0, 1, 139.7671, 35.6812});
  contents.points.push_back({0, 2, 139.6380, 35.4437});
  // The box goes smallest x, smallest y, largest x, largest y. Both small values come from the
  // second point and both large ones from the first, so a point added outside them needs the box
  // changed by hand.
  contents.box = {139.6380, 35.4437, 139.7671, 35.6812};
  std::string shp;
  std::string shx;
  EXPECT_TRUE(formats::shp::Write(kShpPoint, contents.box, contents, shp, shx));
  return shp;
}

// Takes the image from the writer instead of stored bytes, so the sample follows a change of the
// written layout.
std::string BinarySample() {
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  std::string image;
  formats::binary::Write(layer, image, nullptr, false);
  return image;
}

// A row is tied to its driver by name, not by position. The bytes must be a whole valid file,
// because a driver with a reader has to open them uncut.
struct Sample {
  const char* driver;
  std::string bytes;
  // The other drivers whose test takes these bytes too, by name, and why.
  std::vector<std::string> alsoTakenBy;
  // Shown in failure messages and not compared with anything.
  const char* note;
};

// The first of a driver's extensions.
std::string FirstExtension(const FormatDriver& driver) {
  // With a single extension find gives npos, and substr then takes the whole text.
  const std::string_view all = driver.extensions;
  return std::string(all.substr(0, all.find(';')));
}

// A new driver needs a row here, or the size check of the first test stops it. Where Identify of
// another driver takes the same bytes, that driver is named in the third member; otherwise the
// refusal check fails.
std::vector<Sample> Samples() {
  return {
      {"Shapefile", ShpSample(), {}, "two points written by the shapefile writer"},
      {"dBase",
       dbftest::MakeDbf({{"NAME", 'C', 8, 0}}, {"Tokyo   ", "Yokohama"}),
       {},
       "one text field, two records, laid out byte by byte"},
      {"Projection", MakePlanePrj(3, 9), {"Joined CSV"},
       "plane rectangular zone IX on JGD2011: one line with commas, which the joined table's "
       "test takes too"},
      {"KML",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>東京</name>"
       "<Point><coordinates>139.7671,35.6812</coordinates></Point></Placemark></Document></kml>\n",
       {},
       "one placemark"},
      {"GPX",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
       "<wpt lat=\"35.6812\" lon=\"139.7671\"><name>東京</name></wpt></gpx>\n",
       {},
       "one waypoint"},
      {"GeoJSON",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"東京"},)"
       R"("geometry":{"type":"Point","coordinates":[139.7671,35.6812]}}]})",
       {"Joined CSV"},
       "one point feature: one line with commas, which the joined table's test takes too"},
      {"Binary layer", BinarySample(), {}, "a point layer as the binary writer writes it"},
      {"Generate", "1 139.7671 35.6812\r\n2 139.6380 35.4437\r\nEND\r\n", {},
       "two point records separated by blanks"},
      {"Attribute CSV",
       "UserID,title\r\n1,Tokyo\r\n",
       {"Joined CSV"},
       "a joined table keyed by a column named UserID is a joined CSV too"},
      {"Joined CSV", "name,population\r\nTokyo,14000000\r\n", {}, "a header and one row"},
  };
}

// Runs each driver against each sample, so an Identify that becomes too wide shows up on another
// format's row as well as one that becomes too narrow on its own.
TEST(FormatDriverTable, EachIdentifyTakesItsOwnSampleAndRefusesTheOthers) {
  const std::vector<Sample> samples = Samples();
  ASSERT_EQ(samples.size(), FormatDrivers().size()) << "one sample per driver";
  for (const FormatDriver& driver : FormatDrivers()) {
    ASSERT_NE(driver.identify, nullptr) << driver.name;
    for (const Sample& sample : samples) {
      ASSERT_NE(FindFormatDriver(sample.driver), nullptr) << sample.driver;
      // One side is made a std::string so that the names are compared by their characters and not
      // by pointer.
      bool expected = driver.name == std::string(sample.driver);
      for (const std::string& other : sample.alsoTakenBy) expected = expected || other == driver.name;
      const auto bytes = AsBytes(sample.bytes);
      // Identify gets no more than the head it asks for, as it would from a file read in part. The
      // min is needed because first() must not be given more than the span holds, and some samples
      // are only a few dozen bytes.
      const auto head = bytes.first(std::min(bytes.size(), driver.identifyBytes));
      EXPECT_EQ(driver.identify(head), expected)
          << driver.name << " on the sample of " << sample.driver << ": " << sample.note;
    }
    EXPECT_FALSE(driver.identify({})) << driver.name << " on no bytes";
  }
  // An unknown name gives null, not some default driver.
  EXPECT_EQ(FindFormatDriver("DXF"), nullptr);
}

TEST(FormatDriverTable, EachReaderOpensItsSampleAndSurvivesItCut) {
  platform::ScopedRecordingUi ui;
  for (const Sample& sample : Samples()) {
    const FormatDriver& driver = *FindFormatDriver(sample.driver);
    // A driver may have no reader; its row still serves the Identify test.
    if (driver.open == nullptr) continue;
    const auto bytes = AsBytes(sample.bytes);
    std::unique_ptr<FormatContent> content;
    ASSERT_EQ(driver.open(bytes, FormatOptions{}, content), kResultSuccess) << driver.name;
    ASSERT_NE(content, nullptr) << driver.name;
    // Goes from the empty input up to one byte short of the whole file.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      std::unique_ptr<FormatContent> cut;
      // A cut file may still open, since some formats give what stands before the cut. The rule
      // checked is that content is set exactly when the result is success, so a caller can rely on
      // either.
      const ResultCode result = driver.open(bytes.first(n), FormatOptions{sample.driver}, cut);
      EXPECT_EQ(cut != nullptr, result == kResultSuccess) << driver.name << " cut at " << n;
    }
  }
  // What each reader made of its sample, told by values the samples were made with.
  std::map<std::string, std::unique_ptr<FormatContent>> opened;
  for (const Sample& sample : Samples()) {
    const FormatDriver& driver = *FindFormatDriver(sample.driver);
    // The map entry is made inside the condition, so a driver without a reader leaves none behind.
    if (driver.open != nullptr) driver.open(AsBytes(sample.bytes), {}, opened[sample.driver]);
  }
  const ShpContents* shp = opened["Shapefile"]->As<ShpContents>();
  ASSERT_NE(shp, nullptr);
  EXPECT_EQ(shp->recordCount, 2);
  // Records count from 1 here: index 2 is the second point pushed in ShpSample.
  EXPECT_EQ(shp->points.at(2).x, 139.6380);
  const Dbase* table = opened["dBase"]->As<Dbase>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->RecordCount(), 2);
  // The record counts from 1 and the field from 0. A missing value turns into an empty text, which
  // fails the comparison instead of being read.
  EXPECT_EQ(table->GetText(2, 0).value_or(""), "Yokohama");
  const PrjCoordinates* prj = opened["Projection"]->As<PrjCoordinates>();
  ASSERT_NE(prj, nullptr);
  // The 3 and the 9 are the two arguments given to MakePlanePrj in the sample table.
  EXPECT_EQ(prj->datum, 3);
  EXPECT_EQ(prj->planeZone, 9);
  EXPECT_EQ(opened["KML"]->As<ShpContents>(), nullptr) << "content of another type is refused";
}

TEST(FormatDriverTable, EachWriterGivesBackTheBytesItsReaderTook) {
  for (const Sample& sample : Samples()) {
    const FormatDriver& driver = *FindFormatDriver(sample.driver);
    if (driver.write == nullptr) continue;
    // A writer is tested through its reader, so a driver that has the one must have the other.
    ASSERT_NE(driver.open, nullptr) << driver.name;
    std::unique_ptr<FormatContent> content;
    ASSERT_EQ(driver.open(AsBytes(sample.bytes), {}, content), kResultSuccess) << driver.name;
    std::string written;
    EXPECT_EQ(driver.write(*content, written), kResultSuccess) << driver.name;
    // The comparison is byte for byte, so line ends, number formatting and field padding in the
    // samples must be just what the writers give.
    EXPECT_EQ(written, sample.bytes) << driver.name;
    // Content of another format is no content of this one.
    FormatContentOf<int> other;
    // The writer must look at the type of the content before using it; an int wrapped as content
    // matches no format and has to come back as an error.
    EXPECT_EQ(driver.write(other, written), kResultBadFormat) << driver.name;
  }
}

// Each case is checked twice: against the kind expected and against the sniffer run directly. A
// driver that claims a file under another kind than the sniffer fails one of the two.
TEST(FormatDriverTable, TheDispatchAnswersAsTheSnifferWhereItHasARule) {
  struct Case {
    std::string bytes;
    std::string extension;
    int kind;
    const char* note;
  };
  const std::vector<Sample> samples = Samples();
  std::vector<Case> cases;
  for (const Sample& sample : samples) {
    const FormatDriver& driver = *FindFormatDriver(sample.driver);
    const std::string extension = FirstExtension(driver);
    // A file that belongs to another (a table, a projection) opens as the sniffer takes it.
    const int kind = driver.dataKind != 0 ? driver.dataKind
                                          : SniffFileKindFromBytes(AsBytes(sample.bytes), extension);
    cases.push_back({sample.bytes, extension, kind, sample.driver});
  }
  cases.push_back({"<kml xmlns=\"http://www.opengis.net/kml/2.2\"></kml>\n", ".kml", kDataKindGen,
                   "KML without an XML declaration: the sniffer's own kind stays its to give"});
  cases.push_back({"<gpx version=\"1.1\"></gpx>\n", ".gpx", kDataKindGen,
                   "GPX without an XML declaration"});
  // The literal is split after BF because a hex escape takes as many hex digits as follow, and the
  // 1 would become part of it.
  cases.push_back({"\xEF\xBB\xBF" "1 2 3\r\n", ".gen", kDataKindGen, "a byte-order mark"});
  for (const Case& c : cases) {
    const auto bytes = AsBytes(c.bytes);
    EXPECT_EQ(SniffFileKindWithDrivers(bytes, c.extension), c.kind) << c.note;
    EXPECT_EQ(SniffFileKindWithDrivers(bytes, c.extension),
              SniffFileKindFromBytes(bytes, c.extension))
        << c.note;
  }
  // The extension alone does not decide: without bytes the answer is 0 even for .gen.
  EXPECT_EQ(SniffFileKindWithDrivers({}, ".gen"), 0) << "no bytes";
  // A head read for the drivers must also be long enough for the sniffer, which is given the same
  // bytes.
  EXPECT_GE(FormatDriverHeadBytes(), kSniffHeadBytes);
}

}  // namespace
