// The DXF reader: the rules of each entity type and table on small hand-written drawings,
// its messages and failures, hostile and truncated input, and drawings written by
// python3-ezdxf (R2000, code page 932 for Japanese texts) and by ogr2ogr, whose
// coordinates are checked against ogrinfo and ezdxf's own reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/dxf/DxfFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// The text of group-code pairs, codes right-aligned in three columns as drawings have them.
std::string Text(const Pairs& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    std::string c = std::to_string(code);
    // The subtraction is unsigned, so the size test is what keeps a code of four digits from
    // wrapping to a huge count.
    if (c.size() < 3) c.insert(0, 3 - c.size(), ' ');
    out += c + "\n" + value + "\n";
  }
  return out;
}

// A file of an ENTITIES section holding the pairs, ended by EOF.
std::string Entities(const Pairs& pairs) {
  // The pairs are spliced in as they stand, so a test can leave an entity unfinished and the
  // closing ENDSEC still ends it.
  Pairs all = {{0, "SECTION"}, {2, "ENTITIES"}};
  all.insert(all.end(), pairs.begin(), pairs.end());
  all.push_back({0, "ENDSEC"});
  all.push_back({0, "EOF"});
  return Text(all);
}

struct ReadResult {
  // 0 is the code of a failed read in the cases below, so a result that was never filled in does
  // not pass for a success.
  ResultCode rc = 0;
  DxfContents contents;
  std::vector<std::string> messages;
};

ReadResult Read(const std::string& bytes) {
  // The recorder has to be alive during the read to catch its messages, and they are copied out
  // before it goes out of scope at the return.
  platform::ScopedRecordingUi ui;
  ReadResult result;
  result.rc = formats::dxf::Read(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), result.contents);
  result.messages = ui.Texts();
  return result;
}

std::vector<FPOINT> Points(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<FPOINT> out;
  for (const auto& [x, y] : xy) out.push_back(FPOINT{x, y});
  return out;
}

void ExpectPoints(const std::vector<FPOINT>& got, const std::vector<FPOINT>& want, const std::string& note) {
  // ASSERT leaves this helper, not the calling test. It keeps the loop from indexing past the
  // shorter list when the counts differ.
  ASSERT_EQ(got.size(), want.size()) << note;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // EXPECT_DOUBLE_EQ allows four units in the last place, enough for coordinates that went
    // through printed decimals or an axis transform.
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << note << " vertex " << i;
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << note << " vertex " << i;
  }
}

TEST(DxfFile, EntitiesOfEachType) {
  const ReadResult r = Read(Entities({
      {0, "LINE"}, {8, "A"}, {10, "1"}, {20, "2"}, {30, "7.5"}, {11, "3"}, {21, "4"}, {62, "3"},
      {0, "line"}, {8, "A"}, {10, "9"}, {20, "9"},  // lower case: not a LINE
      {0, "CIRCLE"}, {8, "A"}, {10, "5"}, {20, "6"}, {40, "2"},
      {0, "ARC"}, {8, "A"}, {10, "1"}, {20, "1"}, {40, "3"}, {50, "10"}, {51, "100"}, {62, "256"},
      {0, "3DFACE"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"},
      {13, "1"}, {23, "1"},
      {0, "3DFACE"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {12, "2"}, {22, "2"},
      {13, "0"}, {23, "2"},
      {0, "POINT"}, {8, "A"}, {10, "4"}, {20, "4"},
      {0, "INSERT"}, {8, "A"}, {2, "BLOCK1"}, {10, "4"}, {20, "4"},
  }));
  ASSERT_EQ(r.rc, kResultSuccess);
  EXPECT_TRUE(r.messages.empty());
  const DxfContents& c = r.contents;
  // One LINE and two 3DFACEs share this list in file order. The lower-case "line" adds nothing,
  // since type names are compared with their case.
  ASSERT_EQ(c.polylines.size(), 3u);
  ExpectPoints(c.polylines[0].points, Points({{1, 2}, {3, 4}}), "LINE start, end");
  EXPECT_EQ(c.polylines[0].layer, "A");
  EXPECT_EQ(c.polylines[0].colour, 3);
  EXPECT_EQ(c.polylines[0].elevation, 7.5);
  // A box is least x, least y, greatest x, greatest y.
  EXPECT_EQ(c.polylines[0].box, (FRECT{1, 2, 3, 4}));
  // The fourth corner repeats the third, which is how DXF stores a triangle. The repeat is dropped
  // and the first corner is added to close the ring.
  ExpectPoints(c.polylines[1].points, Points({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), "triangle: 4 points");
  ExpectPoints(c.polylines[2].points, Points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), "quad: 5 points");
  EXPECT_EQ(c.polylines[1].elevation, 0.0);
  ASSERT_EQ(c.circles.size(), 1u);
  // Centre (5, 6) and radius 2 give 5 - 2, 6 - 2, 5 + 2 and 6 + 2.
  EXPECT_EQ(c.circles[0].box, (FRECT{3, 4, 7, 8}));
  EXPECT_EQ(c.circles[0].colour, 0) << "no group 62 and no layer table";
  ASSERT_EQ(c.arcs.size(), 1u);
  EXPECT_EQ(c.arcs[0].startAngle, 10.0);
  EXPECT_EQ(c.arcs[0].endAngle, 100.0);
  // The arc runs from 10 to 100 degrees only, but its box is centre 1 plus and minus radius 3 on
  // both axes.
  EXPECT_EQ(c.arcs[0].box, (FRECT{-2, -2, 4, 4})) << "the full circle";
  EXPECT_EQ(c.arcs[0].colour, 256) << "BYLAYER in group 62 stays";
  // The drawing holds a POINT, yet the list stays empty and no message appears; the INSERT is
  // passed over in the same way.
  EXPECT_TRUE(c.points.empty());
  // The counters tell apart what the shared polyline list mixes: one line and two faces.
  EXPECT_EQ(c.lineCount, 1);
  EXPECT_EQ(c.faceCount, 2);
  EXPECT_EQ(c.polylineCount + c.lwPolylineCount + c.textCount + c.mtextCount, 0);
}

TEST(DxfFile, Polylines) {
  struct Case {
    Pairs pairs;
    std::vector<FPOINT> points;
    const char* note;
  };
  // The order counts: the checks after the loop pick the POLYLINE case by its index, 4. In that
  // case the header's own 10 and 20 are no vertex, while its 30 is the elevation; one VERTEX gives
  // y before x, and one carries flag 32 and is still kept.
  const Case cases[] = {
      {{{0, "LWPOLYLINE"}, {8, "L"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"},
        {10, "5"}, {20, "5"}},
       Points({{0, 0}, {5, 0}, {5, 5}, {0, 0}}), "closed: the first vertex again"},
      {{{0, "LWPOLYLINE"}, {8, "L"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "0"},
        {20, "0"}},
       Points({{0, 0}, {5, 0}, {0, 0}}), "closed and already ending on the first"},
      {{{0, "LWPOLYLINE"}, {8, "L"}, {70, "1"}}, {}, "closed without vertices"},
      {{{0, "LWPOLYLINE"}, {8, "L"}, {210, "0"}, {220, "0"}, {230, "-1"}, {38, "4"}, {10, "2"}, {20, "3"},
        {42, "0.5"}, {10, "-1"}, {20, "7"}},
       Points({{-2, 3}, {1, 7}}), "extrusion (0, 0, -1) mirrors x; the bulge is ignored"},
      {{{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "2.5"},
        {0, "VERTEX"}, {8, "P"}, {10, "1"}, {20, "1"}, {42, "1"}, {0, "VERTEX"}, {10, "4"}, {20, "1"},
        {70, "32"}, {0, "VERTEX"}, {20, "5"}, {10, "4"}, {0, "SEQEND"}},
       Points({{1, 1}, {4, 1}, {4, 5}, {1, 1}}), "POLYLINE: every VERTEX, closed"},
      {{{0, "POLYLINE"}, {8, "P"}, {70, "1"}, {0, "SEQEND"}}, {}, "closed POLYLINE without vertices"},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(Entities(c.pairs));
    ASSERT_EQ(r.rc, kResultSuccess) << c.note;
    EXPECT_TRUE(r.messages.empty()) << c.note;
    // Exactly one line is expected in every case, including the two closed ones without vertices.
    // Those must give an empty line, so closing has to check for a first vertex before repeating
    // it.
    ASSERT_EQ(r.contents.polylines.size(), 1u) << c.note;
    ExpectPoints(r.contents.polylines[0].points, c.points, c.note);
  }
  const ReadResult poly = Read(Entities(cases[4].pairs));
  // The elevation comes from group 30 of the POLYLINE itself, as its vertices give none.
  EXPECT_EQ(poly.contents.polylines[0].elevation, 2.5);
  EXPECT_EQ(poly.contents.polylineCount, 1);
}

TEST(DxfFile, ArbitraryAxis) {
  // N = (1, 0, 0): Ax = (0, 1, 0), Ay = N x Ax = (0, 0, 1); the elevation goes along N.
  const ReadResult r = Read(Entities({{0, "LWPOLYLINE"}, {8, "L"}, {38, "5"}, {210, "2"}, {220, "0"},
                                      {230, "0"}, {10, "3"}, {20, "4"}}));
  ASSERT_EQ(r.rc, kResultSuccess);
  // The extrusion is given as (2, 0, 0) and has to be brought to length 1 first, or the elevation
  // would count twice. Then 3 Ax + 4 Ay + 5 N = (5, 3, 4), of which x and y are kept.
  ExpectPoints(r.contents.polylines[0].points, Points({{5, 3}}), "x' = e, y' = x");
}

TEST(DxfFile, Texts) {
  // TATE is entered twice, first with flags 68 = 64 + 4, where the 4 means vertical text, then
  // with 0. The table announces two entries but holds three.
  const std::string tables = Text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {70, "2"},
                                    {0, "STYLE"}, {2, "TATE"}, {70, "68"}, {0, "STYLE"}, {2, "YOKO"},
                                    {70, "0"}, {0, "STYLE"}, {2, "TATE"}, {70, "0"}, {0, "ENDTAB"},
                                    {0, "ENDSEC"}});
  // The first TEXT also has a justification and a second alignment point (9, 9), so that a reader
  // which switches to that point is caught.
  const std::string entities = Entities({
      {0, "TEXT"}, {8, "T"}, {1, "abc"}, {7, "TATE"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {50, "12.37"},
      {41, "0.8"}, {72, "1"}, {11, "9"}, {21, "9"},
      {0, "TEXT"}, {8, "T"}, {1, "x"}, {7, "NONE"}, {10, "3"}, {20, "4"},
      {0, "MTEXT"}, {8, "T"}, {1, "\\A1;first\\Psecond"}, {10, "5"}, {20, "6"}, {40, "3"}, {50, "90"},
      {0, "MTEXT"}, {8, "T"}, {3, "chunk"}, {1, "plain\\P"}, {10, "7"}, {20, "8"},
  });
  const ReadResult r = Read(tables + entities);
  ASSERT_EQ(r.rc, kResultSuccess);
  const auto& t = r.contents.texts;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].text, "abc");
  EXPECT_EQ(t[0].vertical, 1) << "the first style of that name has flags 68";
  EXPECT_EQ(t[0].height, 2.5);
  EXPECT_EQ(t[0].metricHeight, 2.5);
  EXPECT_EQ(t[0].rotation, 12.37);
  EXPECT_EQ(t[0].position.x, 1.0) << "the first alignment point, whatever the justification";
  EXPECT_EQ(t[1].vertical, 0) << "a style not in the table";
  // Only the code at the front with its semicolon is removed; the paragraph mark in the middle is
  // left for the user of the text.
  EXPECT_EQ(t[2].text, "first\\Psecond") << "the leading alignment code goes, the paragraph stays";
  EXPECT_EQ(t[2].rotation, 90.0);
  EXPECT_EQ(t[3].text, "chunkplain\\P") << "the leading chunk (group 3) comes first";
  // TEXT and MTEXT share one list in file order and are told apart by these counters.
  EXPECT_EQ(r.contents.textCount, 2);
  EXPECT_EQ(r.contents.mtextCount, 2);
  // All three entries are kept, the repeated name included; the lookup by name settles on the
  // first.
  ASSERT_EQ(r.contents.styles.size(), 3u);
}

TEST(DxfFile, HeaderAndLayerColours) {
  const std::string bytes =
      Text({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$EXTMIN"}, {10, "-1.5"},
            {20, "2.25"}, {30, "0"}, {9, "$EXTMAX"}, {30, "9"}, {20, "20"}, {10, "10"}, {9, "$LIMMAX"},
            {10, "420"}, {20, "297"}, {0, "ENDSEC"},
            {0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "LINE"}, {0, "ENDSEC"},
            {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "CONT"},
            {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "999999999"}, {0, "LAYER"}, {2, "red"},
            {62, "1"}, {0, "LAYER"}, {2, "off"}, {62, "-5"}, {0, "LAYER"}, {2, "red"}, {62, "4"},
            {0, "ENDTAB"}, {0, "ENDSEC"},
            {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {0, "LINE"}, {8, "red"}, {0, "ENDBLK"},
            {0, "ENDSEC"}}) +
      Entities({{0, "LINE"}, {8, "red"}, {0, "LINE"}, {8, "red"}, {62, "-1"}, {0, "LINE"}, {8, "off"},
                {0, "LINE"}, {8, "other"}, {0, "LINE"}, {8, "red"}, {62, "0"}});
  const ReadResult r = Read(bytes);
  ASSERT_EQ(r.rc, kResultSuccess);
  const DxfContents& c = r.contents;
  EXPECT_EQ(c.extMin.x, -1.5);
  EXPECT_EQ(c.extMin.y, 2.25);
  // $EXTMAX gives its groups in the order 30, 20, 10, so the values must be taken by code and not
  // by position.
  EXPECT_EQ(c.extMax.x, 10.0);
  EXPECT_EQ(c.extMax.y, 20.0);
  EXPECT_EQ(c.limMin.x, 0.0) << "not in the header";
  EXPECT_EQ(c.limMax.y, 297.0);
  // The LAYER table announces 999999999 entries and holds three. Entries are read until ENDTAB,
  // and the LTYPE table before it is passed over.
  ASSERT_EQ(c.layers.size(), 3u);
  EXPECT_EQ(c.layers[1].colour, -5) << "an off layer's negative colour is kept";
  // Five LINEs stand in ENTITIES. The one inside BLOCKS and the class record that mentions LINE
  // must not be added to them.
  ASSERT_EQ(c.polylines.size(), 5u) << "the BLOCKS section is skipped";
  // In file order: no group 62 takes layer red's first entry, 1 and not 4; a group 62 of -1 does
  // the same; layer off gives -5; a layer missing from the table gives 0; an explicit 0 stays 0
  // although its layer is red.
  const int colours[] = {1, 1, -5, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.polylines[static_cast<std::size_t>(i)].colour, colours[i]) << i;
}

TEST(DxfFile, FailuresAndMessages) {
  struct Case {
    std::string bytes;
    ResultCode rc;
    std::vector<std::string> messages;
    // How many lines are in the contents afterwards. Entities read before a failure remain, so
    // this can be 1 beside a failing code.
    std::size_t polylines;
    const char* note;
  };
  // Four vertices under a count of 3. The case that uses it puts a LINE before and after: the
  // first is kept, the second is never reached.
  const std::string lw = Text({{0, "LWPOLYLINE"}, {8, "L"}, {90, "3"}, {10, "0"}, {20, "0"}, {10, "1"},
                               {20, "0"}, {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}});
  // Two kinds of trouble are told apart. A LINE, CIRCLE, ARC, TEXT, MTEXT or 3DFACE without a
  // layer is reported and dropped, and reading goes on. A polyline without a layer, a point
  // without y or a broken table stops the read with 0. For a header point the inner message comes
  // first and the one naming the variable second.
  const Case cases[] = {
      {Text({{0, "SECTION"}, {3, "HEADER"}}), 0, {"m_iGroupCode 3\n"}, 0, "no section name"},
      {Text({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "1"}, {9, "$EXTMAX"}}), 0,
       {"readXY\n", "Error HEADER $EXTMIN\n"}, 0, "a point without y"},
      {Text({{0, "SECTION"}, {2, "HEADER"}, {9, "$LIMMAX"}, {10, "1"}, {0, "ENDSEC"}}), 0,
       {"readXY\n", "Error HEADER $LIMMAX\n"}, 0, "group 0 inside a point"},
      {Text({{0, "SECTION"}, {2, "TABLES"}, {5, "1A"}}), 0, {"readTables TABLE\n"}, 0, "no TABLE"},
      {Text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {70, "2"}}), 0, {"readTables GroupCode 70\n"}, 0,
       "no table name"},
      {Text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "XLAYER"}, {0, "LAYER"},
             {2, "a"}, {0, "ENDTAB"}}),
       0, {"readLayer GroupVal XLAYER \n", "readLayerSub\n"}, 0, "an entry without colour"},
      {Text({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {70, "0"},
             {0, "ENDTAB"}}),
       0, {"readStyleSub\n"}, 0, "an entry without name"},
      {Entities({{0, "LINE"}, {10, "1"}, {0, "CIRCLE"}, {0, "ARC"}, {0, "TEXT"}, {0, "MTEXT"}, {0, "3DFACE"},
                 {0, "LINE"}, {8, "x"}}),
       kResultSuccess, {"readLine\n", "readCircle\n", "readArk\n", "readText\n", "readMText\n", "read3Dface\n"}, 1,
       "entities without a layer are dropped"},
      {Entities({{0, "LINE"}, {8, "a"}, {0, "POLYLINE"}, {8, "p"}, {66, "0"}, {0, "LINE"}, {8, "b"}}), 0, {}, 1,
       "group 66 other than 1 fails silently"},
      {Entities({{0, "POLYLINE"}, {66, "1"}, {0, "SEQEND"}, {0, "LINE"}, {8, "b"}}), 0,
       {"readPolyLine レイヤなし\n"}, 0, "a POLYLINE without layer"},
      {Entities({{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {0, "LINE"}, {8, "b"}}), 0, {"readLWPolyLine\n"}, 0,
       "an LWPOLYLINE without layer"},
      {Text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "a"}}) + lw + Text({{0, "LINE"}, {8, "b"}}), 0,
       {"readLWPolyLine pos.size() <> n_point\n"}, 1, "count 3, four vertices"},
      {Entities({{0, "POLYLINE"}, {8, "p"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "LINE"}, {8, "a"},
                 {10, "5"}, {20, "5"}, {0, "SEQEND"}}),
       kResultSuccess, {"readPolyLine GroupVal LINE \n"}, 1, "a missing SEQEND swallows the LINE"},
      {Entities({{0, "POLYLINE"}, {8, "p"}, {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}}), 0, {"readXY\n"}, 0,
       "a vertex without y"},
      {Text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}, {20, "2"}}), kResultSuccess, {}, 1,
       "cut off by the end: appended without a layer"},
      {"", kResultSuccess, {}, 0, "empty"},
      {Text({{999, "comment"}, {0, "EOF"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "a"}}),
       kResultSuccess, {}, 0, "nothing after EOF is read"},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(c.bytes);
    EXPECT_EQ(r.rc, c.rc) << c.note;
    // The whole list is compared, so the order, the wording and the line break at the end of each
    // message are part of the expected behaviour.
    EXPECT_EQ(r.messages, c.messages) << c.note;
    EXPECT_EQ(r.contents.polylines.size(), c.polylines) << c.note;
  }
}

TEST(DxfFile, LinesAndNumbers) {
  // CR LF line ends, blanks around codes and values, a long value cut into the next line,
  // lenient numbers.
  std::string bytes = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 8 \r\n  a b  \r\n"
                      " 10\r\n+1.5e1xyz\r\n 20\r\n.25\r\n 11\r\nabc\r\n 21\r\n1e999\r\n 62\r\n 7 red\r\n";
  ReadResult r = Read(bytes);
  // The input stops after the colour, with no ENDSEC or EOF, and the read still succeeds and keeps
  // the LINE.
  ASSERT_EQ(r.rc, kResultSuccess);
  ASSERT_EQ(r.contents.polylines.size(), 1u);
  const DxfPolyline& line = r.contents.polylines[0];
  // Blanks around the value go, the one inside the name stays.
  EXPECT_EQ(line.layer, "a b");
  // "+1.5e1xyz" reads as 15 because the digits end at the x; "abc" has no digits and reads as 0;
  // "1e999" is beyond a double and reads as 0 rather than infinity.
  ExpectPoints(line.points, Points({{15, 0.25}, {0, 0}}), "lenient numbers; overflow reads 0");
  // The value is "7 red", of which the leading integer counts.
  EXPECT_EQ(line.colour, 7);

  // A 3,000-byte layer name: its first 2,047 bytes are the value, the rest the next line,
  // which reads as the group code 0 and so ends the entity before its text.
  const std::string longName(3000, 'n');
  // After 2,047 bytes 953 are left over. They take the place of the next code line, which puts the
  // pair with the text out of step.
  r = Read(Entities({{0, "TEXT"}, {8, longName}, {1, "t"}}));
  // The TEXT is still appended, because its layer was read before the entity ended.
  ASSERT_EQ(r.contents.texts.size(), 1u);
  EXPECT_EQ(r.contents.texts[0].text, "");
}

TEST(DxfFile, DecimalsReadAsStrtodReadsThem) {
  // Every decimal of a coordinate is the double strtod makes of it, bit for bit: the
  // lengths at which an exact integer and power of ten stop being enough, signed zeros,
  // bare points and longer digit runs.
  const char* const cases[] = {"-36000.125000", "0.1", "-0.000000", "+0.5", "5.", ".5",
                               "9007199254740992", "9007199254740993", "900719925474099.3",
                               "1234567890123456789", "12345678901234567890", "0.0000000000000000000001",
                               "0.00000000000000000000001", "123.45678901234567890123", "00000000000000000000012.5",
                               "1.7976931348623157", "4503599627370497.5", "0.30000000000000004"};
  // 9007199254740992 is 2 to the 53rd, the end of the range where a double holds every integer.
  // The next value up, ending in 993, lies halfway between two doubles and goes to the even one,
  // ending in 992.
  for (const char* value : cases) {
    // The centre of a CIRCLE is a single coordinate that comes back as it was read, so the test
    // sees the number parser alone.
    const ReadResult r = Read(Entities({{0, "CIRCLE"}, {8, "a"}, {10, value}, {20, "0"}, {40, "1"}}));
    ASSERT_EQ(r.contents.circles.size(), 1u) << value;
    const double want = std::strtod(value, nullptr);
    const double got = r.contents.circles[0].centre.x;
    // Comparing the bytes is stricter than ==, which takes -0.0 and 0.0 for equal; "-0.000000" has
    // to keep its sign.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << value << " read " << got << ", strtod " << want;
  }
}

TEST(DxfFile, GroupCodesInEveryLayout) {
  // The code line as writers and hand edits leave it: blanks and tabs before it, a sign,
  // leading zeros, CR LF, trailing characters, more digits than an int holds, and a run of
  // blanks longer than any line. Each case is the code of the pair holding the x of a line.
  struct Case {
    std::string codeLine;
    bool readsAsX;  // the x of the line (group 10) or another group
  };
  const Case cases[] = {{" 10", true},           {"10", true},           {"\t10", true},
                        {"+10", true},           {"010", true},          {"0000000010", true},
                        {" 10\r", true},         {" 10 ", true},          {" 10x", true},
                        {"-10", false},          {" 11", false},         {"99999999999", false},
                        {std::string(3000, ' ') + "10", false}};
  for (const Case& c : cases) {
    // The LINE has its layer before the code under test, so it is kept whatever that code turns
    // out to be.
    const std::string bytes = Text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "a"}}) + c.codeLine +
                              "\n7.5\n" + Text({{20, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
    const ReadResult r = Read(bytes);
    // The size of the code line names the case here, as the longest one is 3,002 characters.
    ASSERT_EQ(r.contents.polylines.size(), 1u) << c.codeLine.size();
    // When the code is not read as 10, the 7.5 goes elsewhere and x keeps its starting value 0.
    // The run of 3,000 blanks is longer than a line may be, so its first piece is read as a code
    // line of its own and the 10 lands in the next.
    EXPECT_EQ(r.contents.polylines[0].points[0].x, c.readsAsX ? 7.5 : 0.0) << "[" << c.codeLine.substr(0, 12) << "]";
  }
}

TEST(DxfFile, HostileInput) {
  // Every prefix of a drawing reads without fault, and absurd counts reserve nothing.
  const std::string whole =
      Text({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {0, "ENDSEC"},
            {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2147483647"}, {0, "LAYER"},
            {2, "a"}, {62, "1"}, {0, "ENDTAB"}, {0, "ENDSEC"}}) +
      Entities({{0, "LWPOLYLINE"}, {8, "a"}, {90, "2147483647"}, {10, "0"}, {20, "0"}, {0, "POLYLINE"}, {8, "p"},
                {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "SEQEND"}, {0, "TEXT"}, {8, "a"}, {1, "\x82\xa0\xff"}});
  // The results are dropped on purpose: getting through every length, from empty to complete, is
  // the check. The cuts fall inside codes, between a code and its value, and between the two bytes
  // of the kana in the last text.
  for (std::size_t n = 0; n <= whole.size(); ++n) Read(whole.substr(0, n));
  // The declared count is compared with the vertices found, -7 against 1, so the read fails
  // instead of turning the negative number into a huge size.
  const ReadResult r = Read(Entities({{0, "LWPOLYLINE"}, {8, "a"}, {90, "-7"}, {10, "0"}, {20, "0"}}));
  EXPECT_EQ(r.rc, 0) << "a negative count never matches";
  // Zero bytes inside lines, then 5,000 bytes of 0xFF without a line end, more than twice what one
  // line holds. None of it forms a section, so nothing is read and the result is a success, as for
  // an empty file.
  const ReadResult bytes = Read(std::string("\0\0\n\0\n", 5) + std::string(5000, '\xff'));
  EXPECT_EQ(bytes.rc, kResultSuccess);
}

TEST(DxfFile, Identify) {
  auto id = [](const std::string& s) {
    return formats::dxf::Identify(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  };
  // A drawing is recognised by its first pair, code 0 with the value SECTION. Blanks before the
  // code and either line end are accepted.
  EXPECT_TRUE(id("  0\nSECTION\n"));
  EXPECT_TRUE(id("0\r\nSECTION\r\n"));
  // A leading comment pair is refused here although the reader itself passes over one.
  EXPECT_FALSE(id("999\nSECTION\n"));
  EXPECT_FALSE(id("0\nsection\n"));
  // A code line without a value line is too little to decide on, and the answer is no.
  EXPECT_FALSE(id("0"));
}

// --- Drawings written by independent tools ------------------------------------------------

namespace fs = std::filesystem;

ReadResult ReadFile(const fs::path& path) { return Read(testsupport::ReadFileBytes(path)); }

// Writes a drawing with python3-ezdxf as R2000 in code page 932, one entity of each rule.
constexpr const char* kEzdxfWriter = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
doc.encoding = 'cp932'
doc.layers.add('道路', color=3)
doc.layers.add('建物', color=6).off()
s = doc.styles.add('縦書き', font='msgothic.ttc')
s.dxf.flags = 4
msp = doc.modelspace()
msp.add_line((-12345.678, 4321.5, 2.0), (-12000.25, 4400.75, 2.0), dxfattribs={'layer': '道路'})
msp.add_lwpolyline([(0, 0), (10.5, 0), (10.5, 10.25)], close=True, dxfattribs={'layer': '建物', 'color': 5})
msp.add_polyline2d([(100, 100), (105, 105), (106, 100)], close=True, dxfattribs={'layer': '道路'})
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 0)], dxfattribs={'layer': '建物'})
msp.add_circle((5, 5), 2, dxfattribs={'layer': '道路'})
msp.add_arc((5, 5), 3, 0, 90, dxfattribs={'layer': '道路', 'color': 8})
msp.add_text('日本語テキスト', dxfattribs={'height': 2.5, 'rotation': 12.37, 'style': '縦書き',
                                     'layer': '道路', 'insert': (7, 8)})
msp.add_mtext('\\A1;段落\\Pつぎ', dxfattribs={'char_height': 3, 'insert': (9, 9), 'layer': '建物'})
msp.add_point((1, 1), dxfattribs={'layer': '道路'})
doc.saveas(sys.argv[1])
)";

// Prints what ezdxf reads back: one line per entity of the kinds we keep, in file order.
constexpr const char* kEzdxfDump = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'LINE':
        print('P', e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    elif t == 'LWPOLYLINE':
        pts = [(p[0], p[1]) for p in e.get_points()]
        if e.closed and pts[0] != pts[-1]: pts.append(pts[0])
        print('P', *[c for p in pts for c in p])
    elif t == 'POLYLINE':
        pts = [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
        if e.is_closed and pts[0] != pts[-1]: pts.append(pts[0])
        print('P', *[c for p in pts for c in p])
    elif t == '3DFACE':
        v = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
        pts = v[:3] if v[3] == v[2] else v
        print('P', *[c for p in pts + [v[0]] for c in (p.x, p.y)])
    elif t in ('TEXT', 'MTEXT'):
        print('T', e.dxf.insert.x, e.dxf.insert.y)
    elif t == 'CIRCLE':
        print('C', e.dxf.center.x, e.dxf.center.y, e.dxf.radius)
    elif t == 'ARC':
        print('A', e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
)";

// Importing the module is the test, since ezdxf is a Python package and not a program to be looked
// up.
bool HaveEzdxf() { return testsupport::RunPython("import ezdxf").exitCode == 0; }

TEST(DxfFile, DrawingWrittenByEzdxf) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  testsupport::TempDir dir;
  const fs::path path = dir / "drawing.dxf";
  ASSERT_EQ(testsupport::RunPython(kEzdxfWriter, {path.string()}).exitCode, 0);
  const ReadResult r = ReadFile(path);
  ASSERT_EQ(r.rc, kResultSuccess);
  EXPECT_TRUE(r.messages.empty());
  const DxfContents& c = r.contents;

  // The geometry as ezdxf itself reads it.
  const testsupport::CommandResult dump = testsupport::RunPython(kEzdxfDump, {path.string()});
  ASSERT_EQ(dump.exitCode, 0);
  std::istringstream lines(dump.out);
  std::string line;
  // The dump lists entities in file order, while our reader keeps a list for each kind. One
  // position per kind walks the lists in step with the dump.
  std::size_t polyline = 0, text = 0, circle = 0, arc = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    std::vector<double> v;
    // Reads numbers until the line ends; how many there are depends on the kind.
    for (double d; in >> d;) v.push_back(d);
    if (kind == "P") {
      // A position past the end of our list means we read fewer entities than ezdxf; stopping here
      // keeps the next line from indexing beyond it.
      ASSERT_LT(polyline, c.polylines.size());
      const auto& points = c.polylines[polyline++].points;
      // The dump holds x and y in turn, so two numbers belong to each vertex. The script has
      // already repeated the first vertex of closed lines, as our reader does.
      ASSERT_EQ(points.size() * 2, v.size()) << line;
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].x, v[2 * i]) << line;
        EXPECT_DOUBLE_EQ(points[i].y, v[2 * i + 1]) << line;
      }
    } else if (kind == "T") {
      ASSERT_LT(text, c.texts.size());
      EXPECT_DOUBLE_EQ(c.texts[text].position.x, v[0]);
      EXPECT_DOUBLE_EQ(c.texts[text++].position.y, v[1]);
    } else if (kind == "C") {
      ASSERT_LT(circle, c.circles.size());
      EXPECT_DOUBLE_EQ(c.circles[circle].centre.x, v[0]);
      EXPECT_DOUBLE_EQ(c.circles[circle++].radius, v[2]);
    } else if (kind == "A") {
      ASSERT_LT(arc, c.arcs.size());
      EXPECT_DOUBLE_EQ(c.arcs[arc].radius, v[2]);
      EXPECT_DOUBLE_EQ(c.arcs[arc].startAngle, v[3]);
      EXPECT_DOUBLE_EQ(c.arcs[arc++].endAngle, v[4]);
    }
  }
  // The loop catches entities we lack, and these comparisons catch entities we have beyond those
  // of ezdxf.
  EXPECT_EQ(polyline, c.polylines.size());
  EXPECT_EQ(text, c.texts.size());
  EXPECT_EQ(circle, 1u);
  EXPECT_EQ(arc, 1u);

  // What ezdxf leaves to us: names and texts from code page 932, colours, styles, counts.
  ASSERT_EQ(c.polylines.size(), 4u);
  EXPECT_EQ(c.polylines[0].layer, "道路");
  EXPECT_EQ(c.polylines[0].colour, 3) << "the layer's colour";
  EXPECT_EQ(c.polylines[0].elevation, 2.0);
  // Its layer is switched off and has colour 6, but group 62 of the entity goes first.
  EXPECT_EQ(c.polylines[1].colour, 5) << "the entity's own colour";
  // The 3DFACE has no colour of its own. Its layer was made with colour 6 and switched off, which
  // DXF stores as -6.
  EXPECT_EQ(c.polylines[3].colour, -6) << "an off layer's colour comes through its layer";
  EXPECT_EQ(c.arcs[0].colour, 8);
  ASSERT_EQ(c.texts.size(), 2u);
  EXPECT_EQ(c.texts[0].text, "日本語テキスト");
  // The script set flag 4 on the style this text names.
  EXPECT_EQ(c.texts[0].vertical, 1);
  EXPECT_DOUBLE_EQ(c.texts[0].rotation, 12.37);
  // The script wrote an alignment code in front of this text; it is gone, and the paragraph mark
  // is still there.
  EXPECT_EQ(c.texts[1].text, "段落\\Pつぎ");
  EXPECT_EQ(c.lineCount, 1);
  EXPECT_EQ(c.lwPolylineCount, 1);
  EXPECT_EQ(c.polylineCount, 1);
  EXPECT_EQ(c.faceCount, 1);
  EXPECT_EQ(c.textCount, 1);
  EXPECT_EQ(c.mtextCount, 1);
  EXPECT_TRUE(c.points.empty()) << "POINT is not read";
  EXPECT_EQ(c.limMax.x, 420.0) << "ezdxf's default limits";
}

// The vertices of every line string ogrinfo prints for a drawing, in feature order.
std::vector<std::vector<FPOINT>> OgrLineStrings(const fs::path& path) {
  const testsupport::CommandResult info = testsupport::Run({"ogrinfo", "-q", "-al", path.string()});
  std::vector<std::vector<FPOINT>> out;
  std::istringstream lines(info.out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t open = line.find('(');
    // Lines with POINT pass as well, so a point feature gives an entry with one vertex. Callers
    // that compare by index need the line strings first or alone.
    if (line.find("LINESTRING") == std::string::npos && line.find("POINT") == std::string::npos) continue;
    // A line that names a geometry without a bracket holds no coordinates.
    if (open == std::string::npos) continue;
    std::string body = line.substr(open);
    for (char& ch : body) {
      // With brackets and commas blanked, "(1 2,3 4)" becomes plain numbers that the stream can
      // read in pairs.
      if (ch == '(' || ch == ')' || ch == ',') ch = ' ';
    }
    // In "LINESTRING Z (1 2 3,4 5 6)" every vertex has a third number. It has to be skipped, or 3
    // would be taken for the x of the next vertex.
    const bool z = line.find(" Z ") != std::string::npos;
    std::istringstream in(body);
    std::vector<FPOINT> points;
    for (double x, y; in >> x >> y;) {
      points.push_back(FPOINT{x, y});
      double ignored;
      if (z) in >> ignored;
    }
    out.push_back(points);
  }
  return out;
}

TEST(DxfFile, DrawingWrittenByOgr2ogr) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
  testsupport::TempDir dir;
  const fs::path geojson = dir / "in.geojson";
  testsupport::WriteFileBytes(
      geojson,
      R"({"type":"FeatureCollection","features":[)"
      R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[-36000.5,12000.25],[-35990,12010.75],[-35980.125,12000]]}},)"
      R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}},)"
      R"({"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[[[0,0],[4,0],[4,3],[0,0]]]}}]})");
  const fs::path dxf = dir / "ogr.dxf";
  // ogr2ogr converts the GeoJSON, so the drawing's layout is GDAL's own, with large negative
  // coordinates as in a plane survey grid.
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "DXF", dxf.string(), geojson.string()}).exitCode, 0);
  const ReadResult r = ReadFile(dxf);
  ASSERT_EQ(r.rc, kResultSuccess);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_FALSE(r.contents.layers.empty()) << "every LAYER entry has its group 62";
  const std::vector<std::vector<FPOINT>> ogr = OgrLineStrings(dxf);
  // The polygon is written as a HATCH, which is not read.
  ASSERT_EQ(r.contents.polylines.size(), 2u);
  // At least two, because ogrinfo may list more than our reader keeps; the two line strings come
  // first in both.
  ASSERT_GE(ogr.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) ExpectPoints(r.contents.polylines[i].points, ogr[i], "ogrinfo's vertices");
}

TEST(DxfFile, EzdxfCoordinatesAgreeWithOgrinfo) {
  // Both tools are needed: one writes the drawing and the other is the witness for its
  // coordinates.
  if (!HaveEzdxf() || !testsupport::HaveTool("ogrinfo")) GTEST_SKIP() << "ezdxf or ogrinfo missing";
  testsupport::TempDir dir;
  const fs::path path = dir / "lines.dxf";
  // Lines and polylines only: no bulges, no blocks.
  ASSERT_EQ(testsupport::RunPython(R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
msp.add_line((-42345.125, 12.5), (-42000.0, 99.875))
msp.add_lwpolyline([(1.5, 2.5), (3.25, -4.0), (5.0, 6.125)])
msp.add_polyline2d([(7, 8), (9.5, 10.5), (11, 8.25)])
doc.saveas(sys.argv[1])
)",
                                   {path.string()})
                .exitCode,
            0);
  const ReadResult r = ReadFile(path);
  ASSERT_EQ(r.rc, kResultSuccess);
  const std::vector<std::vector<FPOINT>> ogr = OgrLineStrings(path);
  // Checked before the loop, which uses one index for both lists. The entities are all lines, so
  // the two must agree in number as well as in order.
  ASSERT_EQ(ogr.size(), r.contents.polylines.size());
  for (std::size_t i = 0; i < ogr.size(); ++i) ExpectPoints(r.contents.polylines[i].points, ogr[i], "ogrinfo");
}

// Texts and layer names of every encoding writers use: UTF-8 from AC1021 on, the code page
// $DWGCODEPAGE names otherwise, and the \U+XXXX and \M+nXXXX escapes of characters the code
// page cannot hold (expected: the characters of those Unicode values and CP932 codes).
TEST(DxfFile, TextEncodingsAndCharacterEscapes) {
  // Builds a drawing with one TEXT. A null version or code page leaves that header variable out,
  // which is different from giving it an unknown value. The bytes go in unchanged, both as layer
  // name and as content.
  auto drawing = [](const char* version, const char* codePage, const std::string& text) {
    Pairs header = {{0, "SECTION"}, {2, "HEADER"}};
    if (version != nullptr) header.insert(header.end(), {{9, "$ACADVER"}, {1, version}});
    if (codePage != nullptr) header.insert(header.end(), {{9, "$DWGCODEPAGE"}, {3, codePage}});
    header.push_back({0, "ENDSEC"});
    return Text(header) + Entities({{0, "TEXT"}, {8, text}, {1, text}, {10, "1"}, {20, "2"}});
  };
  const std::string japanese = "日本語";
  // bytes is what the drawing stores and expected is the UTF-8 the reader has to return. In the
  // 1252 cases a lone 0xE9 at the end of "caf" cannot be UTF-8, which would need more bytes after
  // it, so the code page applies; the bytes of 日本語 are well-formed UTF-8 and are taken as such.
  struct Case {
    const char* version;
    const char* codePage;
    std::string bytes;
    std::string expected;
    const char* note;
  } const cases[] = {
      {nullptr, nullptr, platform::Cp932FromUtf8(japanese), japanese, "no header: code page 932"},
      {"AC1015", "ANSI_932", platform::Cp932FromUtf8(japanese), japanese, "R2000 in code page 932"},
      {"AC1021", "ANSI_932", japanese, japanese, "AC1021 stores UTF-8 whatever the code page"},
      {"AC1032", "ANSI_1252", japanese, japanese, "so do later versions"},
      {"AC1015", "ANSI_1252", "caf\xE9", "café", "code page 1252"},
      {"AC1018", "ANSI_1252", japanese, japanese, "UTF-8 bytes in a 1252 drawing, as GDAL writes names"},
      {"AC1015", "ansi_1252", "caf\xE9", "café", "the name in lower case"},
      {"AC1015", "ANSI_99999", platform::Cp932FromUtf8(japanese), japanese, "a code page we cannot read: 932"},
      {"AC1015", "ANSI_1252", "\\U+65E5\\U+672c\\U+8a9E", japanese, "Unicode escapes, either case of digits"},
      {"AC1015", "ANSI_1252", "\\M+193FA", "日", "a CP932 code (0x93FA)"},
      {"AC1015", "ANSI_1252", "a\\Pb\\U+00", "a\\Pb\\U+00", "other codes and a short escape stay"},
      {"AC1024", nullptr, "\\U+9053\\U+8DEF", "道路", "escapes in a UTF-8 drawing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const ReadResult r = Read(drawing(c.version, c.codePage, c.bytes));
    ASSERT_EQ(r.rc, kResultSuccess);
    ASSERT_EQ(r.contents.texts.size(), 1u);
    EXPECT_EQ(r.contents.texts[0].text, c.expected);
    ASSERT_EQ(r.contents.polylines.size(), 0u);
  }
  // An MTEXT that begins with an escaped character keeps it: it is no format code.
  const ReadResult m = Read(Entities({{0, "MTEXT"}, {8, "T"}, {1, "\\U+65E5;x"}, {10, "1"}, {20, "2"}}));
  ASSERT_EQ(m.contents.texts.size(), 1u);
  // The value has the shape of "\A1;", a backslash up to a semicolon. Removing that much before
  // looking for escapes would leave just the x.
  EXPECT_EQ(m.contents.texts[0].text, "日;x");
}

// One drawing saved by ezdxf the three ways current writers store Japanese: code page 932
// (R2000), UTF-8 (R2013), and code page 1252 with every other character escaped.
TEST(DxfFile, JapaneseOfEzdxfInEveryEncoding) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  testsupport::TempDir dir;
  struct Case {
    const char* version;
    const char* encoding;
    const char* inFile;  // what the file holds of the text, checked on the bytes
  } const cases[] = {
      {"R2000", "cp932", ""},
      {"R2013", "", "\xE6\x97\xA5\xE6\x9C\xAC"},  // UTF-8 of 日本
      {"R2000", "cp1252", "\\U+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.encoding);
    // Version and encoding together make the name, since two of the cases share R2000.
    const fs::path path = dir / (std::string(c.version) + c.encoding + ".dxf");
    ASSERT_EQ(testsupport::RunPython(R"(
import sys, ezdxf
version, encoding, path = sys.argv[1:4]
doc = ezdxf.new(version)
if encoding:
    doc.encoding = encoding
doc.layers.add('道路', color=3)
msp = doc.modelspace()
msp.add_line((0, 0), (10, 10), dxfattribs={'layer': '道路'})
msp.add_text('日本語テキスト', dxfattribs={'layer': '道路', 'insert': (1, 2)})
msp.add_mtext('地図' * 240, dxfattribs={'layer': '道路', 'insert': (3, 4)})
doc.saveas(path)
)",
                                     {c.version, c.encoding, path.string()})
                  .exitCode,
              0);
    const std::string bytes = testsupport::ReadFileBytes(path);
    // Looks at the stored bytes first: for the UTF-8 and the escaped drawing it shows that ezdxf
    // really used that form, so the read below exercises it.
    EXPECT_NE(bytes.find(c.inFile), std::string::npos);
    const ReadResult r = ReadFile(path);
    ASSERT_EQ(r.rc, kResultSuccess);
    ASSERT_EQ(r.contents.texts.size(), 2u);
    EXPECT_EQ(r.contents.texts[0].text, "日本語テキスト");
    std::string long480;
    // Two characters 240 times over. As escapes each one takes seven bytes, so the same text is
    // far longer in the 1252 drawing than in the others.
    for (int i = 0; i < 240; ++i) long480 += "地図";
    EXPECT_EQ(r.contents.texts[1].text, long480) << "480 characters, the chunks joined";
    ASSERT_EQ(r.contents.polylines.size(), 1u);
    EXPECT_EQ(r.contents.polylines[0].layer, "道路");
    bool listed = false;
    // ezdxf puts layers of its own into a new drawing, so the name is searched for rather than
    // expected at a fixed index.
    for (const DxfLayer& layer : r.contents.layers) listed = listed || layer.name == "道路";
    EXPECT_TRUE(listed) << "the layer table's name";
  }
}

// A long MTEXT of plain words in chunks: the text comes back whole, as ezdxf reads it.
TEST(DxfFile, LongMtextOfEzdxfComesBackWhole) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  testsupport::TempDir dir;
  const fs::path path = dir / "long.dxf";
  const testsupport::CommandResult written = testsupport::RunPython(R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
text = ' '.join('word%03d' % i for i in range(60))
doc.modelspace().add_mtext(text, dxfattribs={'insert': (0, 0)})
doc.saveas(sys.argv[1])
print(ezdxf.readfile(sys.argv[1]).modelspace()[0].text, end='')
)",
                                                                    {path.string()});
  ASSERT_EQ(written.exitCode, 0);
  // Sixty words of seven characters and 59 blanks between them: 420 + 59 = 479. A different size
  // would mean that ezdxf's own reading had already changed the text.
  ASSERT_EQ(written.out.size(), 479u);
  const std::string bytes = testsupport::ReadFileBytes(path);
  // Group 3 on a line of its own marks a leading chunk. Without one the text would sit in a single
  // group 1 and the joining would go untested.
  ASSERT_NE(bytes.find("\n  3\n"), std::string::npos) << "written in chunks";
  const ReadResult r = ReadFile(path);
  ASSERT_EQ(r.rc, kResultSuccess);
  ASSERT_EQ(r.contents.texts.size(), 1u);
  // The chunks must be joined with nothing added or lost, also where a cut falls next to a blank.
  EXPECT_EQ(r.contents.texts[0].text, written.out);
}

// A polyface mesh's face records are no vertices: the line holds the mesh vertices ezdxf
// lists, none at the origin.
TEST(DxfFile, PolyfaceMeshFacesAreNoVertices) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  testsupport::TempDir dir;
  const fs::path path = dir / "mesh.dxf";
  const testsupport::CommandResult written = testsupport::RunPython(R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
mesh = doc.modelspace().add_polyface()
mesh.append_face([(-35000, 12000, 0), (-34990, 12000, 0), (-34990, 12010, 0)])
mesh.append_face([(-34990, 12000, 0), (-34980, 12000, 0), (-34990, 12010, 0)])
doc.saveas(sys.argv[1])
back = ezdxf.readfile(sys.argv[1]).modelspace()[0]
faces = [v for v in back.vertices if v.dxf.flags & 128 and not v.dxf.flags & 64]
assert faces, 'face records written'
for v in back.vertices:
    if v.dxf.flags & 64:
        print(v.dxf.location.x, v.dxf.location.y)
)",
                                                                    {path.string()});
  // The script asserts that face records were written, so a mesh without them ends with an error
  // here instead of passing unnoticed.
  ASSERT_EQ(written.exitCode, 0);
  std::vector<FPOINT> expected;
  std::istringstream in(written.out);
  // The script prints the vertices with flag 64, the mesh points. Records with 128 but without 64
  // describe faces and are left out.
  for (double x, y; in >> x >> y;) expected.push_back(FPOINT{x, y});
  // Two triangles need at least three different points; this rejects an empty or broken dump
  // before it is compared with our reading.
  ASSERT_GE(expected.size(), 3u);
  const ReadResult r = ReadFile(path);
  ASSERT_EQ(r.rc, kResultSuccess);
  ASSERT_EQ(r.contents.polylines.size(), 1u);
  // A face record taken for a vertex would show up as a surplus point, far from the mesh near
  // (-35000, 12000).
  ExpectPoints(r.contents.polylines[0].points, expected, "the mesh vertices of ezdxf");
}

// A DXF written by ogr2ogr from a GeoJSON with Japanese labels: GDAL escapes the label's
// characters beyond ASCII as \U+xxxx and writes the layer name in UTF-8 in a code page 1252
// drawing; the labels and layer names read as written.
TEST(DxfFile, JapaneseLabelsOfOgr2ogr) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
  testsupport::TempDir dir;
  const fs::path geojson = dir / "labels.geojson";
  testsupport::WriteFileBytes(
      geojson,
      R"({"type":"FeatureCollection","features":[)"
      R"({"type":"Feature","properties":{"Layer":"道路","Text":"日本語テキスト"},"geometry":{"type":"Point","coordinates":[-36000.5,12000.25]}},)"
      R"({"type":"Feature","properties":{"Layer":"道路"},"geometry":{"type":"LineString","coordinates":[[-36000,12000],[-35990,12010]]}}]})");
  const fs::path dxf = dir / "labels.dxf";
  // The label is the point's style; GDAL writes the point as an MTEXT of it.
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "DXF", dxf.string(), geojson.string(), "-sql",
                              "SELECT *, CONCAT('LABEL(f:\"Arial\",t:\"', Text, '\")') AS OGR_STYLE FROM labels"})
                .exitCode,
            0);
  // 65e5 is the code of 日, here in lower-case hex digits. The check makes sure the drawing holds
  // escapes, so the text below is really decoded from them.
  ASSERT_NE(testsupport::ReadFileBytes(dxf).find("\\U+65e5"), std::string::npos) << "GDAL's escapes";
  const ReadResult r = ReadFile(dxf);
  ASSERT_EQ(r.rc, kResultSuccess);
  // One text from the point and, below, one line from the line string: the label must not also
  // appear as a line, nor the line as a text.
  ASSERT_EQ(r.contents.texts.size(), 1u);
  EXPECT_EQ(r.contents.texts[0].text, "日本語テキスト");
  ASSERT_EQ(r.contents.polylines.size(), 1u);
  EXPECT_EQ(r.contents.polylines[0].layer, "道路");
}

}  // namespace
