/*
 * Checks how the bytes of a work file become numbered lines with a key, a value and a status, and
 * how keys and values are then read. Split goes through SplitWorkFile, which returns the lines
 * together, while WorkFileReader hands them out one by one after its Result has been asked; one
 * test holds both to the same line count. The key tests look names up in the key table and sort
 * ids into classes. The last tests take a value apart, into a path with its rest or into a list of
 * integers. Tables of cases carry a note that is printed when a check fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/WorkFileSyntax.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// The length goes along with the pointer, so a NUL byte inside the text does not end it early.
std::vector<WorkFileLine> Split(const std::string& text) {
  return SplitWorkFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(WorkFileKeys, LookupFollowsTheTableOrderAndIgnoresCase) {
  struct Case {
    const char* text;
    int id;
    const char* note;
  };
  // Position and id differ in one stretch of the table. Ids 77 to 93 stand at positions 74 to 90,
  // three places early, and ids 74 to 76 follow them at 91 to 93; from 94 on both agree again. A
  // lookup that returned the position would give 74 for Dem2Disp1 instead of 77.
  const Case cases[] = {
      {"MainWndKey", 0, "first entry"},
      {"viewarea", 1, "lower case is found"},
      {"VIEWAREA", 1, "upper case is found"},
      {"Dem2Disp1", 77, "position 74 holds id 77"},
      {"DemGml250Disp1", 93, "position 90 holds id 93"},
      {"Dem50cmDisp", 74, "the three ids moved behind the elevation display keys"},
      {"Dem50cmDisp4", 75, ""},
      {"Dem50cmType", 76, ""},
      {"DemAsterDisp", 94, "ids equal positions again"},
      {"dxfGroup", 48, "the one key written in lower case"},
      {"AutoEtc20", 167, "last of the first tile range"},
      {"AutoKjmap1", 168, ""},
      {"AutoIntra20", 197, ""},
      {"VecTile1", 200, ""},
      {"Gsimap0", 201, ""},
      {"Gsimap39", 240, "last entry"},
      {"Gsimap40", -1, "beyond the table"},
      {"FutureKey", -1, "unknown"},
      {"", -1, "empty text"},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupWrkKey(c.text), c.id) << c.text << " " << c.note;
}

// The round trip from id to name and back also finds a name used twice: the lookup can return just
// one of the two ids, so the other one fails here.
TEST(WorkFileKeys, EveryIdHasOneNameThatLooksItselfUp) {
  for (int id = 0; id < kWrkKeyCount; ++id) {
    const std::string name = GetWrkKeyName(id);
    // An empty name ends the test at once, because looking up empty text gives -1 and would only
    // add a second, less clear failure.
    ASSERT_FALSE(name.empty()) << id;
    EXPECT_EQ(LookupWrkKey(name), id) << name;
  }
}

TEST(WorkFileKeys, AnIdOutsideTheTableWarnsAndGivesNoName) {
  // Records the warnings from here on, so it has to stand before the first call that warns.
  platform::ScopedRecordingUi ui;
  EXPECT_EQ(GetWrkKeyName(241), "");
  EXPECT_EQ(GetWrkKeyName(-1), "");
  // Each of the two calls warns once. ASSERT is needed because the next line indexes the list.
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[0].text, "wrkFile 241\n");
}

TEST(WorkFileKeys, ClassesOfKeys) {
  EXPECT_TRUE(IsWrkPathKeyText("GenFile"));
  // The text alone decides, and "File" may stand in the middle of the key.
  EXPECT_TRUE(IsWrkPathKeyText("AnyFileKey"));
  EXPECT_FALSE(IsWrkPathKeyText("genfile")) << "the test is case-sensitive";
  // The class has gaps, so one comparison from lowest to highest id would not do: 118 belongs and
  // 119 does not, 127 belongs and 128 does not, 138 belongs and 139 does not.
  for (int id : {46, 55, 111, 118, 127, 135, 138, 141, 142, 143}) EXPECT_TRUE(IsWrkLayerBoundKey(id)) << id;
  for (int id : {0, 5, 8, 110, 119, 128, 139, 144}) EXPECT_FALSE(IsWrkLayerBoundKey(id)) << id;
  // The ids tried are the ends of the ranges 148 to 167, 168 to 197 and 201 to 240. Ids 198 to 200
  // lie between them and are refused below, among them VecTile1 with id 200.
  for (int id : {148, 167, 168, 197, 201, 240}) EXPECT_TRUE(IsWrkTileKey(id)) << id;
  for (int id : {145, 146, 147, 198, 199, 200}) EXPECT_FALSE(IsWrkTileKey(id)) << id;
}

TEST(WorkFileSyntax, KeysAndValuesAreTrimmedAndEmptyLinesMeanNothing) {
  // The six lines mix CR LF, a plain LF and no line end at all, so the three endings are read in
  // one pass.
  const std::string text =
      "ViewArea = 139.5,35.5,140,36 \r\n"
      "no equals sign\r\n"
      "EditLayer=   \t\r\n"
      "\tMyPage=1,2\n"
      "Title=\"a=b\",x\r\n"
      "Last=1";
  const std::vector<WorkFileLine> lines = Split(text);
  // Ignored lines stay in the result, so six lines in give six entries and the indexes below match
  // the text.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].status, WorkFileLine::kUsable);
  EXPECT_EQ(lines[0].key, "ViewArea");
  EXPECT_EQ(lines[0].value, "139.5,35.5,140,36");
  EXPECT_EQ(lines[0].raw, "ViewArea = 139.5,35.5,140,36 ") << "the raw line keeps all but its end";
  // A line without an equals sign is marked, not dropped, and is no error.
  EXPECT_EQ(lines[1].status, WorkFileLine::kIgnored);
  EXPECT_EQ(lines[2].status, WorkFileLine::kIgnored) << "blanks only";
  EXPECT_EQ(lines[3].key, "MyPage");
  EXPECT_EQ(lines[4].key, "Title") << "the first equals sign ends the key";
  EXPECT_EQ(lines[4].value, "\"a=b\",x");
  EXPECT_EQ(lines[5].number, 6);
  EXPECT_EQ(lines[5].value, "1") << "a last line without line end";
}

// The key and value come out as UTF-8, while raw keeps the CP932 bytes of the file. The ～ is
// included because Shift_JIS tables disagree on its Unicode code point, so a codec using another
// table would fail here.
TEST(WorkFileSyntax, TextIsReadAsCp932) {
  const std::string text = platform::Cp932FromUtf8("Title=地図の題名,～\r\n");
  const std::vector<WorkFileLine> lines = Split(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, "地図の題名,～");
  EXPECT_EQ(lines[0].raw, platform::Cp932FromUtf8("Title=地図の題名,～"));
}

TEST(WorkFileSyntax, ALineBeyondTheBufferIsRefusedWholeAndTheNextIsRead) {
  struct Case {
    // Bytes between "K=" and the line feed. With 199,996 of them the line has 2 + 199,996 + 1 =
    // 199,999 bytes, which leaves one for the terminator; with 199,997 it has 200,000 and no
    // longer fits.
    std::size_t valueBytes;
    WorkFileLine::Status status;
    const char* note;
  };
  // "K=" plus the value plus "\n" against the 200,000-byte buffer with its terminator.
  const Case cases[] = {
      {kWorkLineBufferBytes - 4, WorkFileLine::kUsable, "199,999 bytes with the line feed"},
      {kWorkLineBufferBytes - 3, WorkFileLine::kTooLong, "200,000 bytes"},
      {1u << 20, WorkFileLine::kTooLong, "a megabyte"},
  };
  for (const Case& c : cases) {
    const std::string text = "K=" + std::string(c.valueBytes, 'x') + "\nViewArea=1,2,3,4\n";
    const std::vector<WorkFileLine> lines = Split(text);
    // The megabyte is more than five buffers long. If its remainder were read on as further lines,
    // there would be more than two entries here.
    ASSERT_EQ(lines.size(), 2u) << c.note;
    EXPECT_EQ(lines[0].status, c.status) << c.note;
    EXPECT_EQ(lines[1].status, WorkFileLine::kUsable) << c.note;
    EXPECT_EQ(lines[1].number, 2) << c.note;
    if (c.status == WorkFileLine::kTooLong) {
      // A refused line carries no part of its key, so a caller cannot act on half a line.
      EXPECT_TRUE(lines[0].key.empty()) << c.note;
    }
  }
}

// Damaged bytes give a result code and lines, never a crash: the reader holds to the bytes
// it was given whatever they hold. Expectations follow from the line syntax alone.
TEST(WorkFileReader, DamagedInputsGiveResultCodesAndLines) {
  struct Case {
    // A std::string rather than a char pointer, since some inputs hold NUL bytes and need an
    // explicit length.
    std::string bytes;
    ResultCode result;
    // Counts usable, ignored and overlong lines alike, so it may exceed usable plus tooLong.
    int lines;
    int usable;
    int tooLong;
    // An empty string would not do as the mark for "not checked", because "=x" is a usable line
    // whose key is empty.
    const char* lastKey;  // of the last usable line; nullptr: not checked
    std::string lastValue;
    const char* note;
  };
  const std::string lineBuffer(kWorkLineBufferBytes, 'x');
  // Two rules are easy to miss in these rows. Only the bad lead byte turns into U+FFFD: 85 40
  // gives U+FFFD and then "@", as 40 is read again by itself. The line feed counts towards the
  // buffer: "K=" with 199,997 bytes is read when the input ends there, but refused when a line
  // feed follows.
  const Case cases[] = {
      {"", kResultSuccess, 0, 0, 0, nullptr, "", "empty"},
      {"\n", kResultSuccess, 1, 0, 0, nullptr, "", "one empty line"},
      {"EditLayer=1\r\nSnapLayer=1,0", kResultSuccess, 2, 2, 0, "SnapLayer", "1,0",
       "truncated: the last line has no line end"},
      {"ViewArea=1,2,3,4\r", kResultSuccess, 1, 1, 0, "ViewArea", "1,2,3,4",
       "truncated between CR and LF"},
      {"Title=\x92\x6E\x90", kResultSuccess, 1, 1, 0, "Title", "地\xEF\xBF\xBD",
       "truncated inside a two-byte character: U+FFFD"},
      {std::string("\0\0\0\0", 4), kResultSuccess, 1, 0, 0, nullptr, "", "NUL bytes without ="},
      {std::string("K=\0\x01\x85\x40", 6), kResultSuccess, 1, 1, 0, "K",
       std::string("\0\x01\xEF\xBF\xBD@", 6), "binary value: NUL kept, an unassigned lead byte U+FFFD"},
      {"\x85\x40=\xEB\x40\n", kResultSuccess, 1, 1, 0, "\xEF\xBF\xBD@", "\xEF\xBF\xBD@",
       "a key of invalid bytes is text that no key table entry matches"},
      {"A=1\rB=2\r", kResultSuccess, 1, 1, 0, "A", "1\rB=2", "a lone CR does not end a line"},
      {"=x\n=\n", kResultSuccess, 2, 1, 0, "", "x", "an empty key; an empty value means nothing"},
      {"EditLayer=1\nEditLayer=2\n", kResultSuccess, 2, 2, 0, "EditLayer", "2",
       "a key repeated: both lines, in order"},
      {"K=" + std::string(kWorkLineBufferBytes - 3, 'x') + "\nEditLayer=2\n", kResultSuccess, 2, 1, 1,
       "EditLayer", "2", "an overlong line is refused whole, the next one read"},
      {"K=" + std::string(kWorkLineBufferBytes - 2, 'x'), kResultSuccess, 1, 0, 1, nullptr, "",
       "an overlong last line without line end: 200,000 bytes"},
      {"K=" + std::string(kWorkLineBufferBytes - 3, 'x'), kResultSuccess, 1, 1, 0, "K",
       std::string(kWorkLineBufferBytes - 3, 'x'), "the longest line without line end: 199,999 bytes"},
      {lineBuffer + "\n" + lineBuffer + "\n" + lineBuffer, kResultSuccess, 3, 0, 3, nullptr, "",
       "every line overlong"},
  };
  for (const Case& c : cases) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                              c.bytes.size());
    WorkFileReader reader(bytes);
    // The result is known as soon as the reader is built, before the first call of Next.
    EXPECT_EQ(reader.Result(), c.result) << c.note;
    int lines = 0;
    int usable = 0;
    int tooLong = 0;
    WorkFileLine line;
    // A copy of the newest usable line, because Next writes into the same object on each turn and
    // an ignored or overlong line may come after it.
    WorkFileLine last;
    while (reader.Next(line)) {
      ++lines;
      // The number goes up by one for each line returned, whatever its status, so it can be used
      // to point into the file.
      EXPECT_EQ(line.number, lines) << c.note;
      if (line.status == WorkFileLine::kUsable) {
        ++usable;
        last = line;
      }
      if (line.status == WorkFileLine::kTooLong) {
        ++tooLong;
        EXPECT_TRUE(line.raw.empty() && line.key.empty() && line.value.empty()) << c.note;
      }
    }
    EXPECT_EQ(lines, c.lines) << c.note;
    EXPECT_EQ(usable, c.usable) << c.note;
    EXPECT_EQ(tooLong, c.tooLong) << c.note;
    // Calling Next again after the end is allowed and goes on returning false.
    EXPECT_FALSE(reader.Next(line)) << c.note << ": the end stays the end";
    if (c.lastKey != nullptr) {
      EXPECT_EQ(last.key, c.lastKey) << c.note;
      EXPECT_EQ(last.value, c.lastValue) << c.note;
    }
    // Both ways of reading must agree on the number of lines for damaged input as well.
    EXPECT_EQ(static_cast<int>(SplitWorkFile(bytes).size()), c.lines) << c.note << ": all at once";
  }
}

TEST(WorkFileReader, AFileBeyondTheLimitIsRefusedBeforeAnyLine) {
  struct Case {
    std::size_t size;
    ResultCode result;
    int lines;
    const char* note;
  };
  // The limit itself is still accepted. At that size the input has no line feed, so it is one
  // line, and that line is too long for the buffer. One byte more changes the result code, and
  // Next then returns nothing.
  const Case cases[] = {
      {kMaxWorkFileBytes, kResultSuccess, 1, "the largest work file: one overlong line"},
      {kMaxWorkFileBytes + 1, kResultBadFormat, 0, "one byte more"},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes(c.size, 'x');
    WorkFileReader reader(bytes);
    EXPECT_EQ(reader.Result(), c.result) << c.note;
    int lines = 0;
    WorkFileLine line;
    while (reader.Next(line)) ++lines;
    EXPECT_EQ(lines, c.lines) << c.note;
  }
}

// Bytes of every value in a fixed pseudo-random order: as many lines as line feeds (one more
// when the bytes do not end in one), numbered in order, none of them past the bytes.
TEST(WorkFileReader, NoiseIsSplitAtItsLineFeeds) {
  // The state runs on from one size to the next, so each size gets other bytes, and reordering the
  // sizes changes the data. The fixed start makes a failure repeatable.
  std::uint32_t state = 12345;
  for (const std::size_t size : {std::size_t{1}, std::size_t{255}, std::size_t{4096}, std::size_t{300000}}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
      // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on each
      // platform.
      state = state * 1664525u + 1013904223u;
      // Takes the top byte, since the low bits of such a generator repeat after short periods.
      b = static_cast<std::uint8_t>(state >> 24);
    }
    int feeds = 0;
    for (const std::uint8_t b : bytes) feeds += b == '\n' ? 1 : 0;
    // Three line feeds with bytes after the last one make 4 lines; with nothing after it, 3.
    // back() needs at least one byte, which the smallest size provides.
    const int expected = feeds + (bytes.back() == '\n' ? 0 : 1);
    WorkFileReader reader(bytes);
    ASSERT_EQ(reader.Result(), kResultSuccess) << size;
    int lines = 0;
    WorkFileLine line;
    while (reader.Next(line)) {
      ++lines;
      EXPECT_LE(line.raw.size(), size) << size;
    }
    EXPECT_EQ(lines, expected) << size;
  }
}

TEST(WorkFileSyntax, PathValues) {
  struct Case {
    const char* value;
    const char* path;
    const char* rest;
  };
  // An unquoted path ends at the first comma, and the rest keeps its own commas: "x.shp,9,1" gives
  // "9,1". Quotes let a path contain commas, and the comma after the closing quote belongs to
  // neither part. Without a closing quote the whole remainder is the path.
  const Case cases[] = {
      {"data\\a.gen", "data\\a.gen", ""},
      {"\"a,b.gen\",3", "a,b.gen", "3"},
      {"x.shp,9,1", "x.shp", "9,1"},
      {"\"unterminated", "unterminated", ""},
  };
  for (const Case& c : cases) {
    const WorkPathValue v = SplitWorkPathValue(c.value);
    EXPECT_EQ(v.path, c.path) << c.value;
    EXPECT_EQ(v.rest, c.rest) << c.value;
  }
}

TEST(WorkFileSyntax, IntegerListsAreCheckedBeforeUse) {
  // The 7 is a marker that no parsed list contains, so it shows whether a call touched the output.
  std::vector<int> out = {7};
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += (i ? ",1" : "1");
  EXPECT_TRUE(ParseWorkIntList(thousand, 1000, 0, 3, out));
  EXPECT_EQ(out.size(), 1000u);
  // The accepted list has replaced the marker, so it is set again before the refused calls.
  out = {7};
  EXPECT_FALSE(ParseWorkIntList(thousand + ",1", 1000, 0, 3, out)) << "one more than room";
  EXPECT_EQ(out, std::vector<int>{7}) << "a refused line changes nothing";
  // One bad number refuses the whole list, even though the 1 before it is good.
  EXPECT_FALSE(ParseWorkIntList("1,-1,2", 1000, 0, 3, out)) << "negative";
  EXPECT_FALSE(ParseWorkIntList("99999999999999999999", 1000, 0, 3, out)) << "huge";
  EXPECT_TRUE(ParseWorkIntList("1,2,", 1000, 0, 3, out));
  // An accepted list replaces the old content instead of adding to it: the 7 is gone.
  EXPECT_EQ(out, (std::vector<int>{1, 2})) << "a trailing comma adds no value";
}

}  // namespace
