/*
 * Checks how KbnData turns GML sheets into arcs, points and polygons, and what it reports when it
 * refuses one. The fixtures write features as XML; a sheet takes them from a path (Load), from
 * memory (ReadBytes) or from a ByteSource (Read), and the sources defined here cut, stop or repeat
 * the bytes. A read first sniffs the head for the feature type and then parses, keeping records of
 * that type only. Tests that look at messages open a ScopedRecordingUi before the read and compare
 * what it collected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "basemaps/fgd/KbnData.h"
#include "platform/ByteSource.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fgdfixtures::GmlFeature;
using fgdfixtures::GmlOptions;

// Names the sheet in the messages of reads from memory. It says RdEdg even when the bytes hold
// points or water areas, so those tests also show that the feature type comes from the content and
// not from the file name.
const std::string kPath = "/data/FG-GML-533946-RdEdg-20161001-0001.xml";

// A view of the string's own bytes, not a copy: the string has to live until the read returns.
// Temporaries passed straight into ReadBytes do, as they last to the end of the full expression.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Hands out the bytes a few at a time, so that every text of the file is cut somewhere.
class DribbleSource : public platform::ByteSource {
 public:
  // Keeps a reference to the bytes, so the string must outlive the source and must not change
  // while it is read.
  DribbleSource(const std::string& bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    // The smallest of the caller's room, the step and the rest. At the end of the bytes the rest
    // is 0, and a result of 0 tells the reader that the data is over. With step 1 a Japanese
    // character of three UTF-8 bytes arrives in three reads.
    const std::size_t n = std::min({capacity, step_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  const std::string& bytes_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

// Serves the first limit bytes, then fails.
class FailAfterSource : public platform::ByteSource {
 public:
  FailAfterSource(const std::string& bytes, std::size_t limit) : bytes_(bytes), limit_(limit) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    // A negative result stands for a failed read, unlike the 0 at the end of the data. It comes
    // after limit bytes were served in full, so everything before them reaches the reader; with a
    // limit beyond the size the source would end normally.
    if (pos_ >= limit_) return -1;
    const std::size_t n = std::min({capacity, limit_ - pos_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  const std::string& bytes_;
  std::size_t limit_;
  std::size_t pos_ = 0;
};

std::vector<FPOINT> Points(const KbnArc& arc) { return {arc.points.begin(), arc.points.end()}; }

// Every record of a sheet as text, so that two reads compare completely.
std::string Picture(const KbnData& sheet) {
  std::string s = "type " + std::to_string(sheet.FeatureType()) + " longest " +
                  std::to_string(sheet.LongestArc()) + "\n";
  auto num = [](double v) { return fgdfixtures::FormatCoordinate(v) + " "; };
  // Arcs, points and polygons are numbered from 1 up to and including the count, and arcNumbers
  // refer to that numbering.
  for (int i = 1; i <= sheet.GetLineCount(); ++i) {
    const KbnArc& a = sheet.Arc(i);
    s += "arc " + std::to_string(a.drawClass) + " " + std::to_string(a.typeIndex) + " [" + a.name +
         "] " + std::to_string(a.altitude) + ":";
    for (const FPOINT& p : a.points) s += num(p.x) + num(p.y);
    s += "\n";
  }
  for (int i = 1; i <= sheet.GetPointCount(); ++i) {
    const KbnPoint& p = sheet.Point(i);
    s += "point " + std::to_string(p.drawClass) + " " + std::to_string(p.typeIndex) + " " +
         std::to_string(p.admCode) + " [" + p.text + "] " + std::to_string(p.altitude) + " " +
         num(p.x) + num(p.y) + "\n";
  }
  for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
    const KbnPolygon& g = sheet.Polygon(i);
    s += "polygon " + std::to_string(g.drawClass) + " [" + g.name + "] " +
         std::to_string(g.admCode) + " " + std::to_string(g.patchCount) + " :";
    for (int r : g.ringsPerPatch) s += " " + std::to_string(r);
    s += " :";
    for (int n : g.arcNumbers) s += " " + std::to_string(n);
    s += " label " + num(g.labelPoint.x) + num(g.labelPoint.y) + "\n";
  }
  return s;
}

// What the records of the first two features of each element hold, from the type tables
// and the class rule of the data set's documentation (the fixtures' texts are fixed).
struct ElementExpectation {
  const char* element;
  int featureType;
  int typeIndex[2];
  // Not the same as the type index: a contour of type 0 gets class 0 or 4 depending on its
  // altitude, a GCP of type 1 gets class 3, and an AdmPt of type 3 gets class 0.
  int drawClass[2];
  const char* text;  // the name (or block number) kept on the first record
  int admCode;       // of the first record
  int altitude;      // of the first record (mm for points, m for contours)
};

const ElementExpectation kExpectations[] = {
    {"AdmArea", 1, {3, 3}, {3, 3}, "千代田区", 13101, 0},
    {"AdmBdry", 2, {3, 3}, {3, 3}, "", 0, 0},
    {"AdmPt", 3, {3, 3}, {0, 0}, "千代田区", 13101, 0},
    {"BldA", 4, {1, 0}, {1, 0}, "東京駅", 0, 0},
    {"BldL", 5, {1, 0}, {1, 0}, "東京駅", 0, 0},
    {"Cntr", 6, {0, 0}, {0, 4}, "", 0, 100},
    {"CommBdry", 7, {4, 4}, {4, 4}, "", 0, 0},
    {"CommPt", 8, {4, 4}, {0, 0}, "丸の内一丁目", 13101, 0},
    {"Cstline", 9, {0, 0}, {0, 0}, "", 0, 0},
    {"ElevPt", 10, {0, 0}, {0, 0}, "", 0, 12346},
    {"GCP", 11, {1, 1}, {3, 3}, "", 0, 23450},
    {"RailCL", 12, {0, 0}, {0, 0}, "東海道線", 0, 0},
    {"RdEdg", 13, {0, 2}, {0, 2}, "", 0, 0},
    {"WL", 14, {0, 0}, {0, 0}, "隅田川", 0, 0},
    {"RdArea", 15, {0, 0}, {0, 0}, "", 0, 0},
    {"RdASL", 16, {0, 0}, {0, 0}, "", 0, 0},
    {"RdCompt", 17, {0, 0}, {0, 0}, "", 0, 0},
    {"WA", 18, {1, 1}, {1, 1}, "隅田川", 0, 0},
    {"SBBdry", 20, {0, 0}, {0, 0}, "", 0, 0},
    {"SBAPt", 21, {0, 0}, {0, 0}, "1", 0, 0},
    {"WStrA", 22, {1, 1}, {1, 1}, "", 0, 0},
    {"WStrL", 23, {6, 6}, {6, 6}, "", 0, 0},
};

// Coordinates are compared exactly, not within a tolerance, so both sides must have turned the
// same digits into the same double. The size check comes first because the loop indexes want by
// the length of got; when it fails, only this helper returns and the calling test goes on.
void ExpectSame(std::span<const FPOINT> got, const fgdfixtures::Ring& want, const std::string& note) {
  ASSERT_EQ(got.size(), want.size()) << note;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << note << " point " << i;
    EXPECT_EQ(got[i].y, want[i].y) << note << " point " << i;
  }
}

// The coordinates are judged by a second parser: the features are written to a file, xmllint reads
// them back, and the records of the sheet have to match. Each element has 6 features; the fixed
// table above covers the classes of the first two and the texts of the first one.
TEST(KbnGmlReader, EveryFeatureTypeAgreesWithXmllint) {
  if (!testsupport::HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing (libxml2-utils)";
  testsupport::TempDir dir;
  unsigned seed = 1;
  for (const ElementExpectation& e : kExpectations) {
    const std::vector<GmlFeature> features = fgdfixtures::MakeFeatures(e.element, 6, seed++);
    const std::string path = (dir / ("FG-GML-533946-" + std::string(e.element) + "-0001.xml")).string();
    testsupport::WriteFileBytes(path, fgdfixtures::WriteGml(features));
    const auto want = fgdfixtures::XmllintCoordinates(path, features);
    ASSERT_EQ(want.size(), features.size()) << e.element;

    platform::ScopedRecordingUi ui;
    KbnData sheet;
    ASSERT_EQ(sheet.Load(path), kResultSuccess) << e.element;
    EXPECT_TRUE(ui.shown().empty()) << e.element << ": " << (ui.shown().empty() ? "" : ui.shown()[0].text);
    EXPECT_EQ(sheet.FeatureType(), e.featureType) << e.element;
    EXPECT_EQ(sheet.PathName(), path);
    EXPECT_EQ(sheet.DisplayName(), "FG-GML-533946-" + std::string(e.element) + "-0001");

    const int family = fgdfixtures::FamilyOfElement(e.element);
    const std::string note = e.element;
    if (family == 1) {
      ASSERT_EQ(sheet.GetPointCount(), 6) << note;
      EXPECT_EQ(sheet.GetLineCount() + sheet.GetPolygonCount(), 0) << note;
      for (int i = 1; i <= 6; ++i) {
        const FPOINT p{sheet.Point(i).x, sheet.Point(i).y};
        ExpectSame(std::span(&p, 1), want[i - 1][0], note);
      }
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sheet.Point(i + 1).typeIndex, e.typeIndex[i]) << note;
        EXPECT_EQ(sheet.Point(i + 1).drawClass, e.drawClass[i]) << note;
      }
      EXPECT_EQ(sheet.Point(1).text, e.text) << note;
      EXPECT_EQ(sheet.Point(1).admCode, e.admCode) << note;
      EXPECT_EQ(sheet.Point(1).altitude, e.altitude) << note;
    } else if (family == 2) {
      ASSERT_EQ(sheet.GetLineCount(), 6) << note;
      EXPECT_EQ(sheet.GetPointCount() + sheet.GetPolygonCount(), 0) << note;
      // LongestArc counts points, not length: it has to equal the largest PointCount among the six
      // arcs.
      int longest = 0;
      for (int i = 1; i <= 6; ++i) {
        ExpectSame(sheet.Arc(i).points, want[i - 1][0], note);
        longest = std::max(longest, sheet.Arc(i).PointCount());
      }
      EXPECT_EQ(sheet.LongestArc(), longest);
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sheet.Arc(i + 1).typeIndex, e.typeIndex[i]) << note;
        EXPECT_EQ(sheet.Arc(i + 1).drawClass, e.drawClass[i]) << note;
      }
      EXPECT_EQ(sheet.Arc(1).name, e.text) << note;
      EXPECT_EQ(sheet.Arc(1).altitude, e.altitude) << note;
    } else {
      ASSERT_EQ(sheet.GetPolygonCount(), 6) << note;
      EXPECT_EQ(sheet.GetPointCount(), 0) << note;
      // Runs on over all polygons of the sheet. If the first has three rings they are arcs 1 to 3,
      // and the next polygon starts at 4.
      int arc = 0;
      for (int i = 1; i <= 6; ++i) {
        const KbnPolygon& g = sheet.Polygon(i);
        const GmlFeature& f = features[static_cast<std::size_t>(i - 1)];
        // One ring: patch count 0; otherwise patches with 1 + holes rings each.
        const bool oneRing = f.patches.size() == 1 && f.patches[0].size() == 1;
        EXPECT_EQ(g.patchCount, oneRing ? 0 : static_cast<int>(f.patches.size())) << note;
        std::vector<int> rings;
        if (!oneRing) {
          for (const auto& p : f.patches) rings.push_back(static_cast<int>(p.size()));
        }
        EXPECT_EQ(g.ringsPerPatch, rings) << note;
        ASSERT_EQ(static_cast<std::size_t>(g.ArcCount()), want[i - 1].size()) << note;
        for (int r = 0; r < g.ArcCount(); ++r) {
          EXPECT_EQ(g.arcNumbers[static_cast<std::size_t>(r)], ++arc) << note << " arcs in order";
          const KbnArc& ring = sheet.Arc(arc);
          // Class, type and name belong to the polygon; the arcs of its rings carry none of them.
          EXPECT_EQ(ring.drawClass, 0);
          EXPECT_EQ(ring.typeIndex, 0);
          EXPECT_TRUE(ring.name.empty());
          ExpectSame(ring.points, want[i - 1][static_cast<std::size_t>(r)], note);
        }
        if (e.featureType == 1) {
          EXPECT_EQ(g.labelPoint, FPOINT{}) << "administrative areas get no label point";
        } else {
          bool inside = false;
          int position = 0;
          for (std::size_t p = 0; p < f.patches.size(); ++p) {
            // position is the index in arcNumbers of the patch's first ring. It has to advance by
            // the rings of each patch, holes included: with 3 rings and then 1, the second patch
            // starts at 3. One patch containing the label is enough.
            inside = inside || sheet.IsInsidePatch(g.labelPoint, i, position, static_cast<int>(p));
            position += static_cast<int>(f.patches[p].size());
          }
          EXPECT_TRUE(inside) << note << " label of " << i;
        }
      }
      EXPECT_EQ(sheet.GetLineCount(), arc);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(sheet.Polygon(i + 1).drawClass, e.drawClass[i]) << note;
      EXPECT_EQ(sheet.Polygon(1).name, e.text) << note;
      EXPECT_EQ(sheet.Polygon(1).admCode, e.admCode) << note;
    }
  }
}

// The UTF-8 file read in one go sets the expected picture, and the other readings must equal it.
// Four elements, seven step sizes and three spellings of the same features make 84 sheets.
TEST(KbnGmlReader, TextsAndNumbersCutAnywhereAreJoined) {
  // Old files in Shift_JIS and every way of cutting the input give the same sheet.
  for (const char* element : {"RdEdg", "GCP", "WA", "AdmPt"}) {
    const std::vector<GmlFeature> features = fgdfixtures::MakeFeatures(element, 5, 7);
    const std::string utf8 = fgdfixtures::WriteGml(features);
    GmlOptions sjis;
    sjis.encoding = "Shift_JIS";
    const std::string cp932 = fgdfixtures::WriteGml(features, sjis);
    GmlOptions oneLine;
    oneLine.pairPerLine = false;
    const std::string packed = fgdfixtures::WriteGml(features, oneLine);

    platform::ScopedRecordingUi ui;
    KbnData whole;
    ASSERT_EQ(whole.ReadBytes(Bytes(utf8), kPath), kResultSuccess) << element;
    const std::string expected = Picture(whole);
    for (std::size_t step : {1, 2, 3, 5, 7, 13, 64}) {
      for (const std::string* bytes : {&utf8, &cp932, &packed}) {
        DribbleSource source(*bytes, step);
        KbnData sheet;
        ASSERT_EQ(sheet.Read(source, kPath), kResultSuccess) << element << " step " << step;
        EXPECT_EQ(Picture(sheet), expected) << element << " step " << step;
      }
    }
    EXPECT_TRUE(ui.shown().empty());
  }
}

// The reference system decides about the sheet as a whole. A name that is not accepted gives
// result 0, no records and one message quoting the name as written, although the coordinates
// themselves would parse. Case and outer blanks do not matter, but a name must match in full: a
// suffix or a missing .bl is refused.
TEST(KbnGmlReader, RefusesReferenceSystemsOtherThanGeographicJgd) {
  struct Case {
    std::string srsName;
    bool read;
    const char* note;
  } const cases[] = {
      {"fguuid:jgd2011.bl", true, "JGD2011 latitude and longitude"},
      {"fguuid:jgd2000.bl", true, "JGD2000"},
      {"fguuid:jgd2024.bl", true, "JGD2024"},
      {"FGUUID:JGD2011.BL", true, "letter case aside"},
      {" fguuid:jgd2011.bl\n", true, "surrounding blanks aside"},
      {"", true, "an empty name names nothing"},
      {"EPSG:4326", false, "WGS 84"},
      {"fguuid:tokyo.bl", false, "the Tokyo datum"},
      {"urn:ogc:def:crs:EPSG::6677", false, "a plane rectangular zone"},
      {"fguuid:jgd2011.bl.x", false, "only whole names"},
      {"fguuid:jgd2011", false, "without the axes"},
  };
  for (const Case& c : cases) {
    GmlOptions o;
    o.srsName = c.srsName;
    const std::string bytes = fgdfixtures::WriteGml(fgdfixtures::MakeFeatures("RdEdg", 3, 3), o);
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    const ResultCode result = sheet.ReadBytes(Bytes(bytes), kPath);
    if (c.read) {
      EXPECT_EQ(result, kResultSuccess) << c.note;
      EXPECT_EQ(sheet.GetLineCount(), 3) << c.note;
      EXPECT_TRUE(ui.shown().empty()) << c.note;
    } else {
      EXPECT_EQ(result, 0) << c.note;
      EXPECT_EQ(sheet.GetLineCount(), 0) << c.note;
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{kPath + "\n\n座標参照系「" + c.srsName +
                                                     "」のデータは読み込めません。\n"
                                                     "読み込めるのは緯度経度 (JGD2000、JGD2011、JGD2024) のデータです。"})
          << c.note;
    }
  }
}

// SniffHead is tried on short texts first, then through whole reads. It looks for the tag openings
// in a fixed order, so RdCompt wins over RdEdg wherever the two stand. The text with a NUL byte
// needs its explicit length, 9 + 1 + 7 = 17, as a plain literal would end at the NUL. The padded
// cases place the six characters of a tag opening so that they end at the last byte looked at, or
// one byte later.
TEST(KbnGmlReader, SniffLooksAtTheHeadOnly) {
  struct HeadCase {
    std::string head;
    int type;
    const char* note;
  } const heads[] = {
      {"<Dataset><RdEdg gml:id=\"1\">", 13, "road edge"},
      {"<Dataset><RdCompt/><RdEdg/>", 17, "the search order decides, not the position"},
      {"<RdASL/><RdArea/>", 15, "RdArea comes first in the order"},
      {"<WStrA/><WA/>", 18, "\"<WA\" before \"<WStrA\""},
      {"<SBArea gml:id=\"1\">", 0, "block areas are not read"},
      {"<GCP><MD_Metadata>", KbnData::kSniffMetadata, "metadata wins"},
      {"<Dataset>", 0, "no feature"},
      {std::string("<Dataset>\0<RdEdg>", 17), 0, "a NUL byte ends the text"},
      {std::string(KbnData::kSniffHeadBytes - 6, ' ') + "<RdEdg", 13, "a tag ending at the last byte looked at"},
      {std::string(KbnData::kSniffHeadBytes - 5, ' ') + "<RdEdg", 0, "one byte later it is cut"},
      {"", 0, "nothing"},
  };
  for (const HeadCase& c : heads) EXPECT_EQ(KbnData::SniffHead(Bytes(c.head)), c.type) << c.note;

  testsupport::TempDir dir;
  const std::vector<GmlFeature> features = fgdfixtures::MakeFeatures("RdEdg", 4, 5);
  GmlOptions longHeader;
  // Longer than the 2,047 bytes read at first but still within reach of the sniff; the padding of
  // kSniffHeadBytes below pushes the first feature out of it.
  longHeader.headerPadding = 3000;
  GmlOptions tooLongHeader;
  tooLongHeader.headerPadding = KbnData::kSniffHeadBytes;
  const std::string late = fgdfixtures::WriteGml(features, longHeader);
  const std::string tooLate = fgdfixtures::WriteGml(features, tooLongHeader);
  const std::string normal = fgdfixtures::WriteGml(features);
  const std::string good = (dir / "good.xml").string();
  const std::string missing = (dir / "missing.xml").string();
  testsupport::WriteFileBytes(good, normal);
  {
    // A header of a few kilobytes before the first feature is read through.
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    EXPECT_EQ(sheet.ReadBytes(Bytes(late), kPath), kResultSuccess);
    EXPECT_EQ(sheet.GetLineCount(), static_cast<int>(features.size()));
    EXPECT_TRUE(ui.Texts().empty());
    DribbleSource source(late, 7);
    KbnData streamed;
    EXPECT_EQ(streamed.Read(source, kPath), kResultSuccess) << "from a source read in pieces";
    EXPECT_EQ(streamed.GetLineCount(), static_cast<int>(features.size()));
  }
  {
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    EXPECT_EQ(sheet.ReadBytes(Bytes(tooLate), kPath), 0);
    // This message has a single line feed after the path: the sniff found no type and nothing was
    // parsed. A parse that ends without records says the same after two line feeds, which lets the
    // tests tell the two stages apart.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kPath + "\nVandrelokで読み込めるデータがありませんでした。"})
        << "features beyond the head are not seen";
  }
  {
    // A source that fails right after the head: the sniff never reads further.
    platform::ScopedRecordingUi ui;
    FailAfterSource source(tooLate, KbnData::kSniffHeadBytes);
    KbnData sheet;
    EXPECT_EQ(sheet.Read(source, kPath), 0);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kPath + "\nVandrelokで読み込めるデータがありませんでした。"});
  }
  {
    platform::ScopedRecordingUi ui;
    // The sniff always reads the first 2,047 bytes; the parse goes on past them.
    ASSERT_GT(normal.size(), 2047u + 100u);
    // Serves 2,147 bytes, enough for the sniff to find its type, so the failure falls into the
    // parse. The message then carries no line and column, unlike the one for a document that is
    // not well-formed.
    FailAfterSource source(normal, 2047 + 100);
    KbnData sheet;
    EXPECT_EQ(sheet.Read(source, kPath), 0);
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, kPath + " を開けませんでした。　") << "reading failed in the parse";
  }
  {
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    EXPECT_EQ(sheet.SniffFeatureType(good), 13);
    EXPECT_EQ(sheet.FeatureType(), 13);
    EXPECT_EQ(sheet.SniffFeatureType(missing), 0);
    EXPECT_EQ(sheet.Load(missing), 0);
    EXPECT_EQ(sheet.Load(dir.path().string()), 0) << "a folder";
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{missing + "\n\nを開くことができません。\n",
                                                    missing + "\n\nを開くことができません。\n",
                                                    dir.path().string() + "\n\nを開くことができません。\n"}));
  }
}

// A file put together feature by feature.
std::string FileOf(const std::vector<std::string>& features, const GmlOptions& o = {}) {
  std::string s = fgdfixtures::DatasetHead(o);
  for (const std::string& f : features) s += f;
  return s + fgdfixtures::DatasetTail();
}

std::string Feature(const GmlFeature& f) { return fgdfixtures::WriteFeature(f, GmlOptions(), 1); }

GmlFeature Point(const char* element, double lat, double lon) {
  GmlFeature f;
  f.element = element;
  // The arguments come in the order of the file, latitude first, while the fixtures keep x before
  // y: 35.1 and 139.2 are stored as (139.2, 35.1).
  f.points = {{lon, lat}};
  return f;
}

TEST(KbnGmlReader, FeaturesAsTheDataSetWritesThem) {
  platform::ScopedRecordingUi ui;
  {
    // A point written 35.1 then 139.2 lies at x = 139.2, y = 35.1.
    KbnData sheet;
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({Feature(Point("ElevPt", 35.1, 139.2))})), kPath), 1);
    EXPECT_EQ(sheet.Point(1).x, 139.2);
    EXPECT_EQ(sheet.Point(1).y, 35.1);
  }
  {
    // A curve of several gml:pos instead of one posList is still read.
    const std::string curve =
        "<RdEdg gml:id=\"a\"><loc><gml:Curve><gml:segments><gml:LineStringSegment>"
        "<gml:pos>35.1 139.1</gml:pos><gml:pos>35.2 139.2</gml:pos><gml:pos>35.3 139.3 35.4"
        "</gml:pos></gml:LineStringSegment></gml:segments></gml:Curve></loc>"
        "<type>真幅道路</type></RdEdg>";
    KbnData sheet;
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({curve})), kPath), 1);
    ASSERT_EQ(sheet.GetLineCount(), 1);
    EXPECT_EQ(Points(sheet.Arc(1)), (std::vector<FPOINT>{{139.1, 35.1}, {139.2, 35.2}, {139.3, 35.3}}))
        << "an odd last number is dropped";
  }
  {
    // One exterior and two interiors: patch count 1, rings [3], three arcs; an interior of
    // two points is dropped and the others kept.
    GmlFeature a;
    a.element = "WA";
    a.type = "湖池";
    const fgdfixtures::Ring outer = {{139.0, 35.0}, {139.1, 35.0}, {139.1, 35.1}, {139.0, 35.1}, {139.0, 35.0}};
    const fgdfixtures::Ring hole1 = {{139.01, 35.01}, {139.02, 35.01}, {139.02, 35.02}, {139.01, 35.01}};
    const fgdfixtures::Ring hole2 = {{139.05, 35.05}, {139.06, 35.05}, {139.06, 35.06}, {139.05, 35.05}};
    const fgdfixtures::Ring tooShort = {{139.07, 35.07}, {139.08, 35.08}};
    // One patch of four rings, of which the third is too short. It takes no arc number, so hole2
    // becomes arc 3 and not 4.
    a.patches = {{outer, hole1, tooShort, hole2}};
    KbnData sheet;
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({Feature(a)})), kPath), 1);
    ASSERT_EQ(sheet.GetPolygonCount(), 1);
    EXPECT_EQ(sheet.Polygon(1).patchCount, 1);
    EXPECT_EQ(sheet.Polygon(1).ringsPerPatch, std::vector<int>{3});
    EXPECT_EQ(sheet.Polygon(1).arcNumbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Points(sheet.Arc(3)), hole2);
    EXPECT_EQ(sheet.Polygon(1).drawClass, 2);
    EXPECT_EQ(sheet.Polygon(1).extent, (FRECT{139.0, 35.0, 139.1, 35.1}));
  }
  {
    // Two exteriors in one area form one ring; an exterior of two points makes no patch.
    const std::string twoExteriors =
        "<BldA gml:id=\"b\"><area><gml:Surface><gml:patches><gml:PolygonPatch>"
        "<gml:exterior><gml:posList>35 139 35 139.1 35.1 139.1</gml:posList></gml:exterior>"
        "<gml:exterior><gml:posList>35.1 139 35 139 35 139</gml:posList></gml:exterior>"
        "</gml:PolygonPatch></gml:patches></gml:Surface></area></BldA>"
        "<BldA gml:id=\"c\"><area><gml:Surface><gml:patches><gml:PolygonPatch>"
        "<gml:exterior><gml:posList>35 139 35 139.1</gml:posList></gml:exterior>"
        "</gml:PolygonPatch></gml:patches></gml:Surface></area></BldA>";
    KbnData sheet;
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({twoExteriors})), kPath), 1);
    // The second feature has an exterior of two points only, gets no patch and leaves no polygon,
    // yet the read still succeeds with the first. That one has two exteriors of three points each,
    // whose 6 points form a single arc, so patchCount is 0.
    ASSERT_EQ(sheet.GetPolygonCount(), 1);
    EXPECT_EQ(sheet.Polygon(1).patchCount, 0);
    EXPECT_EQ(sheet.Arc(1).PointCount(), 6);
  }
  {
    // Altitudes: 12.3456 m is 12346 mm; a contour of 100 m keeps its type index as class.
    GmlFeature e = Point("ElevPt", 35, 139);
    e.type = "標高点（測点）";
    e.alti = "12.3456";
    KbnData points;
    ASSERT_EQ(points.ReadBytes(Bytes(FileOf({Feature(e)})), kPath), 1);
    // Points keep millimetres: 12.3456 * 1000 = 12345.6, which is rounded to 12346, where cutting
    // off would give 12345.
    EXPECT_EQ(points.Point(1).altitude, 12346);
    GmlFeature c;
    c.element = "Cntr";
    c.type = "凹地等高線";
    c.alti = "100";
    c.points = {{139, 35}, {139.1, 35}};
    KbnData contours;
    ASSERT_EQ(contours.ReadBytes(Bytes(FileOf({Feature(c)})), kPath), 1);
    EXPECT_EQ(contours.Arc(1).altitude, 100);
    EXPECT_EQ(contours.Arc(1).drawClass, 1);
  }
  // gtest evaluates the streamed message only when the check fails, so the first element is not
  // asked for while the list is empty.
  EXPECT_TRUE(ui.shown().empty()) << ui.shown()[0].text;
}

TEST(KbnGmlReader, OneFeatureTypePerSheet) {
  platform::ScopedRecordingUi ui;
  GmlFeature line;
  line.element = "AdmBdry";
  line.type = "都道府県界";
  line.points = {{139, 35}, {139.1, 35.1}};
  GmlFeature point = Point("AdmPt", 35.5, 139.5);
  point.type = "都道府県";
  point.name = "東京都";
  {
    // The head names the points first: the lines after them are not kept.
    std::string filler(2100, ' ');
    KbnData sheet;
    // The filler is a comment of 2,100 blanks, longer than the 2,047 bytes the sniff reads at
    // first. Those bytes hold the point but not the line, so the type is settled as 3 before
    // AdmBdry could win the search.
    const std::string file = FileOf({Feature(point), "<!--" + filler + "-->", Feature(line)});
    ASSERT_EQ(sheet.ReadBytes(Bytes(file), kPath), 1);
    EXPECT_EQ(sheet.FeatureType(), 3);
    EXPECT_EQ(sheet.GetPointCount(), 1);
    EXPECT_EQ(sheet.GetLineCount(), 0);
    EXPECT_EQ(sheet.Point(1).text, "東京都");
  }
  {
    // Both in the head: "<AdmBdry" comes first in the search, so the sheet is one of
    // boundaries and keeps the lines, whatever comes first in the file.
    KbnData sheet;
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({Feature(point), Feature(line)})), kPath), 1);
    EXPECT_EQ(sheet.FeatureType(), 2);
    EXPECT_EQ(sheet.GetPointCount(), 0);
    EXPECT_EQ(sheet.GetLineCount(), 1);
  }
  {
    // Other line types in a sheet are not its records either: "<Cntr" comes before
    // "<RdEdg" in the search, so this is a contour sheet.
    GmlFeature road;
    road.element = "RdEdg";
    road.type = "真幅道路";
    road.points = {{139, 35}, {139.1, 35.1}};
    GmlFeature contour;
    contour.element = "Cntr";
    contour.type = "一般等高線";
    contour.alti = "110";
    contour.points = {{139, 35}, {139.1, 35.1}};
    KbnData sheet;
    // Road edge and contour are both stored as arcs, but sharing the kind of record does not help:
    // only the element of the sheet's own type is kept, and the other is left out without a
    // message.
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({Feature(road), Feature(contour)})), kPath), 1);
    EXPECT_EQ(sheet.FeatureType(), 6);
    ASSERT_EQ(sheet.GetLineCount(), 1);
    EXPECT_EQ(sheet.Arc(1).altitude, 110);
    EXPECT_EQ(sheet.Arc(1).drawClass, 4);
  }
  EXPECT_TRUE(ui.shown().empty());
}

TEST(KbnGmlReader, ResultsAndMessages) {
  GmlFeature three = Point("ElevPt", 35, 139);
  three.points.push_back({140, 36});  // three numbers with the odd one below
  const std::string threeNumbers =
      "<ElevPt gml:id=\"e\"><pos><gml:Point><gml:pos>35 139 1</gml:pos></gml:Point></pos></ElevPt>";
  const std::string oneNumber =
      "<RdEdg gml:id=\"r\"><loc><gml:Curve><gml:segments><gml:LineStringSegment><gml:posList>35"
      "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></loc></RdEdg>";
  const std::string noPatch = "<WA gml:id=\"w\"><area><gml:Surface/></area><type>海</type></WA>";
  // The sniff sees the ElevPt in the first bytes and takes the file for a point sheet; the
  // metadata tag comes 2,100 bytes later and is met by the parser. That ends with kResultNoData,
  // while metadata in the head gives 0. Neither shows a message.
  const std::string metadataLate = FileOf({Feature(Point("ElevPt", 35, 139)), "<!--" + std::string(2100, ' ') +
                                           "--><MD_Metadata/>"});

  struct Case {
    std::string bytes;
    ResultCode result;
    std::string message;  // empty: none
    const char* note;
  } const cases[] = {
      {FileOf({threeNumbers}), 0, kPath + "\n\nVandrelokで読み込めるデータがありませんでした。",
       "a point needs exactly two numbers"},
      {FileOf({oneNumber}), 0, kPath + "\n\nVandrelokで読み込めるデータがありませんでした。",
       "a line needs two numbers"},
      {FileOf({noPatch}), 0, kPath + "\n\nVandrelokで読み込めるデータがありませんでした。",
       "a polygon needs a patch"},
      {FileOf({Feature(Point("ElevPt", 35, 139)), threeNumbers}), 1, "", "the others are skipped silently"},
      {"<?xml version=\"1.0\"?><MD_Metadata><RdEdg/></MD_Metadata>", 0, "", "a metadata file"},
      {fgdfixtures::WriteGml(fgdfixtures::MakeFeatures("SBArea", 2, 1)), 0,
       kPath + "\nVandrelokで読み込めるデータがありませんでした。", "block areas are not read"},
      {metadataLate, kResultNoData, "", "metadata met in the parse"},
      {FileOf({Feature(Point("ElevPt", 35, 139)), "<broken>"}), 0,
       kPath + " を開けませんでした。　行 ", "not well-formed: the parser's line and column"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    EXPECT_EQ(sheet.ReadBytes(Bytes(c.bytes), kPath), c.result) << c.note;
    if (c.message.empty()) {
      EXPECT_TRUE(ui.shown().empty()) << c.note;
    } else {
      ASSERT_EQ(ui.shown().size(), 1u) << c.note;
      // rfind with position 0 tests for a prefix, so the parser's line and column may follow the
      // expected text without being fixed here.
      EXPECT_EQ(ui.shown()[0].text.rfind(c.message, 0), 0u) << c.note << ": " << ui.shown()[0].text;
    }
    if (c.result != 1) {
      // A result other than 1 leaves an empty sheet, even when a record came before the trouble:
      // in the broken file and in the one with late metadata a valid ElevPt stands first.
      EXPECT_EQ(sheet.GetPointCount() + sheet.GetLineCount() + sheet.GetPolygonCount(), 0) << c.note;
    }
  }
}

TEST(KbnGmlReader, EveryTruncatedFileFailsWithOneMessage) {
  const std::string bytes = fgdfixtures::WriteGml(fgdfixtures::MakeFeatures("WA", 3, 11));
  const std::size_t firstFeature = bytes.find("<WA");
  ASSERT_NE(firstFeature, std::string::npos);
  // Steps of 13 bytes spread the cuts over the whole document. n stays at least two bytes below
  // the full size; a file short of just its last byte would still be complete if that byte is a
  // line end.
  for (std::size_t n = 0; n + 1 < bytes.size(); n += 13) {
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    EXPECT_EQ(sheet.ReadBytes(Bytes(bytes.substr(0, n)), kPath), 0) << n;
    ASSERT_EQ(ui.shown().size(), 1u) << n;
    EXPECT_EQ(sheet.GetPolygonCount() + sheet.GetLineCount(), 0) << n;
    // Once the sniff saw a feature, the cut is reported in the system's words.
    if (n >= firstFeature + 3) {
      const std::string& text = ui.shown()[0].text;
      EXPECT_EQ(text.rfind(kPath + " を開けませんでした。　行 ", 0), 0u) << n << ": " << text;
      EXPECT_TRUE(text.ends_with(" で解析エラー\n\n文書が途中で終わっています。")) << n << ": " << text;
    }
  }
}

// A coordinate that is no number would put a vertex at 0 degrees: its feature is left out,
// the others are read, and one message names the first such text and the count.
TEST(KbnGmlReader, FeaturesWithCoordinatesThatAreNoNumbersAreRefused) {
  auto curve = [](const std::string& posList) {
    return "<RdEdg gml:id=\"r\"><loc><gml:Curve><gml:segments><gml:LineStringSegment><gml:posList>" + posList +
           "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></loc><type>真幅道路</type></RdEdg>";
  };
  const std::string good = curve("35.1 139.1 35.2 139.2");
  struct Case {
    std::string posList;
    bool refused;
    std::string quoted;  // the text the message quotes
  } const cases[] = {
      {"35.1 139.1 abc 139.2", true, "abc"},
      {"35.1 139.1 35.2 139,2", true, "139,2"},
      {"35.1 139.1 35.2 1e", true, "1e"},
      {"35.1 139.1 35.2 -", true, "-"},
      {"35.1 139.1 35.2 139.2x", true, "139.2x"},
      {"35.1 139.1 NaN 139.2", true, "NaN"},
      {"35.1 139.1 35.2 " + std::string(60, '9') + "z", true, std::string(40, '9')},
      {"35.1 139.1 35.2 ９", true, "９"},
      {"+35.1 139.1 3.52e1 .5", false, ""},
      {"35.1\t139.1\r\n35.2   139.2", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posList);
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    // The curve under test stands between two good ones. The result is success in either case, and
    // the count of lines, 2 or 3, tells whether it was left out; reading must also pick up again
    // after it.
    ASSERT_EQ(sheet.ReadBytes(Bytes(FileOf({good, curve(c.posList), good})), kPath), kResultSuccess);
    EXPECT_EQ(sheet.GetLineCount(), c.refused ? 2 : 3);
    for (int i = 1; i <= sheet.GetLineCount(); ++i) {
      for (const FPOINT& p : Points(sheet.Arc(i))) EXPECT_GT(p.y, 0.4) << "no vertex at 0 degrees";
    }
    if (!c.refused) {
      EXPECT_TRUE(ui.shown().empty());
      continue;
    }
    // The quoted text is the whole blank-separated piece, as 139.2x shows, but cut after 40
    // characters: sixty nines and a z come out as forty nines. The number in brackets counts
    // features.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kPath + "\n\n座標に数値でない値「" + c.quoted +
                                                   "」のある地物を読み込みませんでした。（1 件）"});
  }
  // Every feature refused: the refusal, then the no-data message.
  platform::ScopedRecordingUi ui;
  KbnData sheet;
  // Both features are refused. The first bad text, x, is quoted, y merely raises the count to 2,
  // and with no record left the usual no-data message follows and the result is 0.
  EXPECT_EQ(sheet.ReadBytes(Bytes(FileOf({curve("x 1 2 3"), curve("1 2 y 4")})), kPath), 0);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                            kPath + "\n\n座標に数値でない値「x」のある地物を読み込みませんでした。（2 件）",
                            kPath + "\n\nVandrelokで読み込めるデータがありませんでした。"}));
}

// Collects what a load reports. Begin and End go into log as text, so their order and number can
// be compared at once, and the positions are kept apart. With sampleMemory set, each step also
// measures the resident size, which makes SetPos the probe for memory use in the middle of a
// parse.
class RecordingProgress : public KbnLoadProgress {
 public:
  void Begin(const std::string& title, const std::string& text, int range) override {
    log.push_back(title + "|" + text + "|" + std::to_string(range));
  }
  void SetPos(int pos) override {
    positions.push_back(pos);
    if (sampleMemory) {
      peakResident = std::max(peakResident, testsupport::ResidentBytes());
    }
  }
  void End() override { log.push_back("end"); }

  std::vector<std::string> log;
  std::vector<int> positions;
  bool sampleMemory = false;
  std::uint64_t peakResident = 0;
};

TEST(KbnGmlReader, ProgressMovesWithTheBytesRead) {
  testsupport::TempDir dir;
  const std::string path = (dir / "FG-GML-5339-ElevPt.xml").string();
  // Of 200 features, those whose number has the bit of value 64 set, 64 to 127 and 192 to 200,
  // make the 73 steps expected below.
  const std::string bytes = fgdfixtures::WriteGml(fgdfixtures::MakeFeatures("ElevPt", 200, 2));
  testsupport::WriteFileBytes(path, bytes);
  RecordingProgress progress;
  KbnData sheet;
  sheet.SetLoadProgress(&progress);
  ASSERT_EQ(sheet.Load(path), 1);
  // The bar counts in units of 1,024 bytes, rounded down; a file of 70,000 bytes gives 68.
  const int range = static_cast<int>(bytes.size() / 1024);
  EXPECT_EQ(progress.log, (std::vector<std::string>{
                              "基盤地図情報の読み込み|FG-GML-5339-ElevPt.xml|" + std::to_string(range), "end"}));
  // Features 64-127 and 192-200 move the bar.
  ASSERT_EQ(progress.positions.size(), 64u + 9u);
  // Several features can fall into the same 1,024 bytes, so positions may repeat but must not go
  // back.
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
  EXPECT_LE(progress.positions.back(), range);
  EXPECT_GT(progress.positions.back(), 0);
}

// The same feature over and over, made on the fly.
class RepeatedFeatures : public platform::ByteSource {
 public:
  // count is how often the feature is repeated after the head. Only the current text and the one
  // feature are held, so the source itself adds next to nothing to the memory measured by the
  // test.
  RepeatedFeatures(std::string head, std::string feature, std::size_t count)
      : text_(std::move(head)), feature_(std::move(feature)), left_(count) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    std::size_t n = 0;
    // Fills the whole buffer, across as many texts as that takes, so a short result appears only
    // at the very end. When a text is used up, the next one is the feature while left_ lasts, then
    // the tail once; after that the loop breaks, and a call that copied nothing returns 0, the end
    // of the data.
    while (n < capacity) {
      if (pos_ == text_.size()) {
        if (left_ == 0) {
          if (ended_) break;
          text_ = fgdfixtures::DatasetTail();
          ended_ = true;
        } else {
          text_ = feature_;
          --left_;
        }
        pos_ = 0;
      }
      const std::size_t take = std::min(capacity - n, text_.size() - pos_);
      std::copy_n(text_.data() + pos_, take, buffer + n);
      n += take;
      pos_ += take;
    }
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string text_;
  std::string feature_;
  std::size_t left_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

TEST(KbnGmlReader, MemoryDoesNotGrowWithFeaturesTheSheetDoesNotKeep) {
  if (testsupport::UnderAddressSanitizer()) GTEST_SKIP() << "resident sizes mean nothing here";
  // A road-edge sheet followed by about 48 MB of contours: the parse streams through them
  // and keeps nothing of them.
  GmlFeature road;
  road.element = "RdEdg";
  road.type = "真幅道路";
  road.points = {{139, 35}, {139.1, 35.1}};
  GmlFeature contour = fgdfixtures::MakeFeatures("Cntr", 1, 4)[0];
  contour.points.resize(40, contour.points.back());
  // The padding comment keeps the contours out of the bytes the sniff reads first. Were a Cntr tag
  // among them, it would win over RdEdg in the search, the sheet would become a contour sheet and
  // keep the contours, and the measurement would mean something else.
  const std::string head =
      fgdfixtures::DatasetHead({}) + Feature(road) + "<!--" + std::string(2100, ' ') + "-->";
  const std::string feature = Feature(contour);
  // 48 * 1,048,576 = 50,331,648 bytes divided by the size of one feature, rounded down; at 2,000
  // bytes that would be 25,165 copies.
  RepeatedFeatures source(head, feature, (48u << 20) / feature.size());
  RecordingProgress progress;
  progress.sampleMemory = true;
  KbnData sheet;
  sheet.SetLoadProgress(&progress);
  const std::uint64_t before = testsupport::ResidentBytes();
  ASSERT_EQ(sheet.Read(source, kPath), 1);
  EXPECT_EQ(sheet.GetLineCount(), 1);
  // The peak is measured in SetPos. Without this check, a read that never moved the bar would
  // leave it at 0 and pass the comparison below. More than 100 steps with one kept line also show
  // that skipped features move the bar.
  ASSERT_GT(progress.positions.size(), 100u);
  EXPECT_LT(progress.peakResident, before + (24u << 20))
      << "grew by " << (progress.peakResident - before) / 1024 << " KiB";
}

TEST(KbnGmlReader, SeedCorpusStaysReadable) {
  const std::filesystem::path corpus = std::filesystem::path(VANDRELOK_SOURCE_DIR) / "fuzz/corpus/gml";
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string bytes = testsupport::ReadFileBytes(entry.path());
    platform::ScopedRecordingUi ui;
    KbnData sheet;
    EXPECT_EQ(sheet.ReadBytes(Bytes(bytes), entry.path().string()), kResultSuccess) << entry.path();
    ++files;
  }
  // An existing but empty folder would otherwise pass without anything being read.
  EXPECT_GT(files, 0);
}

}  // namespace
