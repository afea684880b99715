// The DM reader over files written by python from the record layout (dm_fixture.py):
// every element kind, the sheet header with its corrections, units and levels, circles
// and arcs with their segment counts, texts, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "formats/dm/DmFile.h"
#include "platform/TextCodec.h"
#include "tests/basemaps/DmFixtures.h"

namespace {

using dmfixtures::Bytes;

// The tests turn Python fixture expressions into the bytes of a DM file, pass them to
// formats::dm::Read and look at the DmStore it fills. Most of them are rows of one table, each
// with a body and a check that runs only if the read succeeded. Damaged input is tested for its
// result code, and the helpers for number fields, text conversion, spacing and groups are called
// directly. Fixture coordinates are X north, then Y east, while the store keeps x east and y
// north, so expected values appear swapped.
constexpr int G21 = 1, G30 = 5, G42 = 9, G71 = kDmGroupContours, G73 = kDmGroupControlPoints, G81 = kDmGroupAnnotations;

// The title has a default because an empty one makes the read fail with kResultCannotOpen. An
// empty fixture is reported here without stopping, so the read still runs and its result is
// returned.
ResultCode ReadBody(const std::string& body, DmStore& store, const char* title = "09sample") {
  const std::string bytes = dmfixtures::Make(body);
  EXPECT_FALSE(bytes.empty()) << "python fixture failed";
  return formats::dm::Read(Bytes(bytes), title, store);
}

// One row of the table: the note names the row in failure messages, the body is the Python text
// that writes the file, and the check inspects the filled store. An ASSERT inside a check leaves
// only that check.
struct Case {
  const char* note;
  const char* body;
  std::function<void(const DmStore&)> check;
};

// Metres as read: unit 999 (1 m), origin at (0, 0) unless a case says otherwise.
const Case kCases[] = {
    {"a line: X north, Y east, unit millimetres, origin from the lower-left corner and its corrections "
     "(level 2500 takes them as centimetres)",
     "out(sheet_header(lower_left=(1000, 2000), unit=1, corrections=[(500, -250)]) +"
     " element(2, 2101, [(3000, 4000), (6000, 8000)]))",
     [](const DmStore& s) {
       ASSERT_EQ(DmStore::Count(s.lines[G21]), 1);
       const DmLine& l = s.lines[G21][1];
       EXPECT_EQ(l.code, 2101);
       ASSERT_EQ(l.PointCount(), 2);
       // The corner and its corrections add up per axis: 2000 m east, less 250 cm, plus 4000 mm
       // gives 2001.5. To the north, 1000 m plus 500 cm plus 3000 mm gives 1008.
       EXPECT_DOUBLE_EQ(l.points[0].x, 2000 - 2.5 + 4);
       EXPECT_DOUBLE_EQ(l.points[0].y, 1000 + 5 + 3);
       EXPECT_DOUBLE_EQ(l.points[1].x, 2000 - 2.5 + 8);
       EXPECT_EQ(s.level, 2500);
     }},
    {"level 500 keeps corrections in millimetres; unit 10 is centimetres",
     "out(sheet_header(level=500, lower_left=(0, 0), unit=10, corrections=[(500, 1000)]) +"
     " element(1, 3001, [(100, 200), (100, 300), (200, 300)]))",
     [](const DmStore& s) {
       // An area, element kind 1, is stored among the lines of its group.
       ASSERT_EQ(DmStore::Count(s.lines[G30]), 1);
       // At level 500 the correction of 1000 is 1 m, where level 2500 would make it 10 m; the
       // coordinate 200 in centimetres adds 2 m.
       EXPECT_DOUBLE_EQ(s.lines[G30][1].points[0].x, 1.0 + 2.0);
       EXPECT_DOUBLE_EQ(s.lines[G30][1].points[0].y, 0.5 + 1.0);
       EXPECT_EQ(s.level, 500);
     }},
    {"a unit code other than 1, 10 and 999 puts every coordinate onto the origin",
     "out(sheet_header(lower_left=(10, 20), unit=5) + element(2, 2101, [(3000, 4000), (6000, 8000)]))",
     [](const DmStore& s) {
       // The unknown unit acts as a factor of zero, so the read succeeds and both points fall on
       // the corner (10, 20).
       for (const FPOINT& p : s.lines[G21][1].points) {
         EXPECT_DOUBLE_EQ(p.x, 20);
         EXPECT_DOUBLE_EQ(p.y, 10);
       }
     }},
    {"the last of several correction blocks wins; the datum digit 0 names the Tokyo datum",
     "out(sheet_header(level=500, unit=999, datum=0, blocks=2, corrections=[(1000, 1000), (2000, 3000)]) +"
     " element(5, 4201, [], xy=(10, 10)))",
     [](const DmStore& s) {
       // The blocks replace each other and are not summed: 3000 mm of the second block gives 13,
       // whereas adding the first block's 1000 would give 14.
       EXPECT_DOUBLE_EQ(s.points[G42][1].x, 10 + 3.0);
       EXPECT_DOUBLE_EQ(s.points[G42][1].y, 10 + 2.0);
       EXPECT_EQ(s.datum, 1);
     }},
    {"column 27 other than 0: neither counted nor stored; dimension 4: counted, not stored",
     "out(sheet_header() + element(2, 2101, [(0, 0), (1, 1)], col27='1') +"
     " element(2, 2101, [(0, 0), (1, 1)], dim=4) + element(2, 2102, [(0, 0), (2, 2)]))",
     [](const DmStore& s) {
       // Count gives the elements stored, so the place reserved for the dimension 4 line must not
       // show in it.
       ASSERT_EQ(DmStore::Count(s.lines[G21]), 1);
       EXPECT_EQ(s.lines[G21][1].code, 2102);
     }},
    {"a dimension 3 contour: the height of its last record's Z1 in millimetres",
     "out(sheet_header(unit=1) + element(2, 7101, [(k, k, 1000 * k) for k in range(1, 9)], dim=3))",
     [](const DmStore& s) {
       ASSERT_EQ(DmStore::Count(s.contours), 1);
       // At four triples per record, the eight points fill two records, and both must be gathered.
       EXPECT_EQ(s.contours[1].PointCount(), 8);
       EXPECT_EQ(s.contours[1].elevation, 5000);  // four triples per record: Z1 of the second is k = 5
     }},
    {"the header elevation (millimetres, read as a real) wins over Z1",
     "out(sheet_header(unit=1) + element(2, 7102, [(1, 1, 5), (2, 2, 5)], dim=3, elevation=12345))",
     [](const DmStore& s) {
       ASSERT_EQ(DmStore::Count(s.contours), 1);
       // The header's value is taken as millimetres as it stands; Z1 would have given 5.
       EXPECT_EQ(s.contours[1].elevation, 12345);
       EXPECT_EQ(s.contours[1].code, 7102);
     }},
    {"a control point with blank elevation and blank Z1 stores -1,023,999",
     "out(sheet_header() + element(5, 7301, [(5, 6, None)], dim=3))",
     [](const DmStore& s) {
       ASSERT_EQ(DmStore::Count(s.controlPoints), 1);
       // Blank must stay distinct from a height of 0, hence the special value.
       EXPECT_EQ(s.controlPoints[1].elevation, kDmNoElevation);
       EXPECT_DOUBLE_EQ(s.controlPoints[1].x, 6);
       EXPECT_DOUBLE_EQ(s.controlPoints[1].y, 5);
     }},
    {"a point with a record count of -3 takes the header position",
     "out(sheet_header() + element(5, 8199, [], records=-3, xy=(7, 8)))",
     [](const DmStore& s) {
       // A record count that is not positive does not drop the point. Its code is of the
       // annotation group, yet it is kept with the points, since the element kind decides the
       // list.
       ASSERT_EQ(DmStore::Count(s.points[G81]), 1);
       EXPECT_DOUBLE_EQ(s.points[G81][1].x, 8);
       EXPECT_DOUBLE_EQ(s.points[G81][1].y, 7);
     }},
    {"circle of radius 7 file units at level 1: 90 segments, closed",
     "out(sheet_header(level=1) + element(3, 2101, [(7, 0), (0, 7), (-7, 0)]))",
     [](const DmStore& s) {
       ASSERT_EQ(DmStore::Count(s.lines[G21]), 1);
       const DmLine& l = s.lines[G21][1];
       // One point more than the 90 segments, because the closing point repeats the first.
       ASSERT_EQ(l.PointCount(), 91);
       EXPECT_NEAR(l.points.front().x, l.points.back().x, 1e-9);
       EXPECT_NEAR(l.points.front().y, l.points.back().y, 1e-9);
       // The three given points all lie 7 from the origin, so the circle found through them must
       // be centred there.
       for (const FPOINT& p : l.points) EXPECT_NEAR(std::hypot(p.x, p.y), 7, 1e-9);
     }},
    {"the same circle at level 2 (R / level 3.5): 36 segments",
     "out(sheet_header(level=2) + element(3, 2101, [(7, 0), (0, 7), (-7, 0)]))",
     [](const DmStore& s) { EXPECT_EQ(s.lines[G21][1].PointCount(), 37); }},
    {"a collinear circle is dropped, the final count is that of the circles stored",
     "out(sheet_header(level=1) + element(3, 2101, [(0, 0), (1, 1), (2, 2)]) +"
     " element(3, 2101, [(7, 0), (0, 7), (-7, 0)]))",
     [](const DmStore& s) { EXPECT_EQ(DmStore::Count(s.lines[G21]), 1); }},
    {"an arc through east, south, west runs clockwise and ends on its third point",
     "out(sheet_header(level=1) + element(4, 2101, [(0, 10), (-10, 0), (0, -10)]))",
     [](const DmStore& s) {
       // With the axes swapped, (0, 10) is the east point, (-10, 0) the south and (0, -10) the
       // west. The middle point thus decides which way round the arc goes.
       const DmLine& l = s.lines[G21][1];
       ASSERT_EQ(l.PointCount(), 181);  // R 10 at level 1: 180 segments, sweep pi
       EXPECT_NEAR(l.points.front().x, 10, 1e-9);
       // Index 90 is half of the 180 steps, a quarter turn from the start.
       EXPECT_NEAR(l.points[90].y, -10, 1e-9);  // through the south
       EXPECT_NEAR(l.points.back().x, -10, 1e-9);
       EXPECT_NEAR(l.points.back().y, 0, 1e-9);
     }},
    {"an arc through east, north, west runs anticlockwise",
     "out(sheet_header(level=1) + element(4, 2101, [(0, 10), (10, 0), (0, -10)]))",
     [](const DmStore& s) { EXPECT_NEAR(s.lines[G21][1].points[90].y, 10, 1e-9); }},
    {"a circle of the contour group goes to the contours, which were sized for it",
     "out(sheet_header(level=1) + element(3, 7101, [(7, 0), (0, 7), (-7, 0)]) + element(2, 7101, [(0, 0), (1, 1)]))",
     [](const DmStore& s) {
       // The circle and the line share one list in file order, so the circle is at index 1.
       EXPECT_EQ(DmStore::Count(s.contours), 2);
       EXPECT_EQ(s.contours[1].PointCount(), 91);
     }},
    {"an area announcing more points than its records hold keeps those supplied (blank pairs end them)",
     "out(sheet_header() + element(1, 3001, [(0, 0), (1, 0), (1, 1)], count=40))",
     [](const DmStore& s) { EXPECT_EQ(s.lines[G30][1].PointCount(), 3); }},
    {"a JIS text of two characters with spacing equal to size: one full-width blank between",
     "out(sheet_header() + text_element(8113, '千代', (1, 2), size=25, spacing=25))",
     [](const DmStore& s) {
       ASSERT_EQ(DmStore::Count(s.texts[G81]), 1);
       // The gap is spacing over size, 25 / 25 = 1 blank of full width.
       EXPECT_EQ(s.texts[G81][1].text, "千　代");
       EXPECT_EQ(s.texts[G81][1].size, 25);
       EXPECT_DOUBLE_EQ(s.texts[G81][1].x, 2);
     }},
    {"spacing 0 and size 0 give an empty text; a Shift_JIS text is taken as it is",
     "out(sheet_header() + text_element(8113, '空', (0, 0), size=0, spacing=0) +"
     " text_element(7101, '標高', (0, 0), size=20, spacing=0, jis_text=False))",
     [](const DmStore& s) {
       // Size 0 cannot serve as a divisor for the gap; the element is still stored, with an empty
       // text.
       EXPECT_EQ(s.texts[G81][1].text, "");
       EXPECT_EQ(s.texts[G71][1].text, "標高");
     }},
    {"a two-byte text longer than one record gathers its bytes from the next records",
     "out(sheet_header() + text_element(8171, '富士山' * 12, (0, 0), size=30, spacing=0, angle=-90, direction=1))",
     [](const DmStore& s) {
       const DmText& t = s.texts[G81][1];
       // Twelve times three characters are 72 bytes. Spacing 0 puts no blanks between them, so a
       // byte lost or doubled where two records meet would garble the rest.
       EXPECT_EQ(t.text, std::string("富士山富士山富士山富士山富士山富士山富士山富士山富士山富士山富士山富士山"));
       EXPECT_EQ(t.angle, -90);
       EXPECT_EQ(t.direction, 1);
     }},
    {"a file with only a sheet header reads as an empty layer with the header's level",
     "out(sheet_header(level=1000))",
     [](const DmStore& s) {
       // The level comes from the sheet header alone, without an element following it.
       EXPECT_EQ(s.level, 1000);
       EXPECT_EQ(DmStore::Count(s.lines[G21]), 0);
     }},
    {"a blank level means 2500; a control-point group line goes to its lines",
     "out(sheet_header() + element(2, 7302, [(0, 0), (3, 3)]))",
     [](const DmStore& s) {
       EXPECT_EQ(s.level, 2500);
       // Lines of the control-point group do not go to controlPoints, which holds the point
       // elements.
       EXPECT_EQ(DmStore::Count(s.lines[G73]), 1);
     }},
};

// Each row gets a new store, so nothing carries over from the row before. A failed read ends the
// whole test, while a failed check lets the next rows run.
TEST(DmFile, ReadsEveryElementKindAsItsRecordsSay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    DmStore store;
    ASSERT_EQ(ReadBody(c.body, store), kResultSuccess);
    c.check(store);
  }
}

TEST(DmFile, DamagedFilesGiveTheirResult) {
  struct Bad {
    const char* note;
    std::string bytes;
    const char* title;
    ResultCode expected;
  };
  const std::string whole =
      dmfixtures::Make("out(sheet_header() + element(2, 2101, [(k, k) for k in range(20)]))");
  // An empty fixture would turn the cut-off case into a test of an empty file.
  ASSERT_FALSE(whole.empty());
  const Bad cases[] = {
      {"data records cut off by the end", whole.substr(0, whole.size() - 40), "a", kResultBadFormat},
      {"no file title", whole, "", kResultCannotOpen},
      {"an element announcing 9999 records",
       dmfixtures::Make("out(element(2, 2101, [(0, 0), (1, 1)], records=9999))"), "a", kResultBadFormat},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.note);
    DmStore store;
    // The untitled row uses intact bytes, so its kResultCannotOpen can come only from the title.
    EXPECT_EQ(formats::dm::Read(Bytes(b.bytes), b.title, store), b.expected);
  }
}

// Columns count from 1 and both ends belong to the field. Reading goes left from the last column
// and stops at the first character that is not a digit, taking a minus sign there: "12 34" gives
// 34, and "1234 " gives 0 because its last column is blank. Columns past the end of the record
// also give 0.
TEST(DmFile, NumberFieldsReadBackwardsFromTheirLastColumn) {
  struct N {
    const char* record;
    int first, last;
    long long expected;
  } cases[] = {
      {"  123", 1, 5, 123}, {" -123", 1, 5, -123}, {"12 34", 1, 5, 34}, {"1234 ", 1, 5, 0},
      {"12345", 1, 5, 12345}, {"", 1, 5, 0}, {"7", 3, 6, 0}, {"-5", 1, 2, -5},
  };
  for (const N& n : cases) {
    EXPECT_EQ(formats::dm::ReadNumberField(n.record, n.first, n.last), n.expected) << n.record;
  }
}

TEST(DmFile, JisPairsBecomeShiftJis) {
  // 0x3021 亜 (0x889F), 0x2121 the ideographic space, 0x4B5C (0x967B), as python's codecs
  // convert them; a Shift_JIS field stays.
  EXPECT_EQ(formats::dm::JisFieldToShiftJis("\x30\x21\x21\x21\x4B\x5C"), "\x88\x9F\x81\x40\x96\x7B");
  // Bytes that are already Shift_JIS must pass unchanged, or they would be converted twice.
  EXPECT_EQ(formats::dm::JisFieldToShiftJis("\x88\x9F"), "\x88\x9F");
  EXPECT_EQ(formats::dm::JisFieldToShiftJis("  "), "  ");
  // The arguments after the text are size and spacing: 20 / 10 gives two full-width blanks between
  // the characters. The blanks at both ends of the field are removed first, so they get no gaps of
  // their own.
  EXPECT_EQ(platform::Utf8FromCp932(formats::dm::FormatText("\x81\x40\x88\x9F\x88\x9F ", 10, 20, true)), "亜　　亜");
  // With the last argument false no blanks are put in, although spacing equals size.
  EXPECT_EQ(formats::dm::FormatText("AB", 10, 10, false), "AB");
  // Half a character of spacing, 5 / 10, becomes one ordinary blank instead of a full-width one.
  EXPECT_EQ(formats::dm::FormatText("\x88\x9F\x88\x9F", 10, 5, true), "\x88\x9F \x88\x9F");
  // Negative spacing of three sizes leaves no text at all.
  EXPECT_EQ(formats::dm::FormatText("\x88\x9F", 10, -30, true), "");
}

TEST(DmFile, GroupsOfClassificationCodes) {
  EXPECT_EQ(formats::dm::DmGroupIndex(1101), 0);
  EXPECT_EQ(formats::dm::DmGroupIndex(8199), 18);
  EXPECT_EQ(formats::dm::DmGroupIndex(7399), 17);
  // Codes outside the groups, negative ones included, give -1, which has to be ruled out before
  // the result indexes a list.
  EXPECT_EQ(formats::dm::DmGroupIndex(1201), -1);
  EXPECT_EQ(formats::dm::DmGroupIndex(-2101), -1);
}

}  // namespace
