/*
 * Checks the editable page at kMyPageIndex, its text form in the work file and its one-line file.
 * Codes become rows through AddMyPageRow, which resolves aliases and refuses unlisted codes;
 * SetMyPage or ParseMyPage then puts rows into the manager, whose image list must keep one picture
 * for each row. The file functions fill a vector owned by the caller and take the manager along to
 * look up codes. The manager is shared, so a test that reads its list sets it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/MarkManager.h"
#include "draw/MyPageFile.h"
#include "tests/support/TestSupport.h"

namespace {

MarkManager& Marks() {
  static MarkManager marks;
  return marks;
}

std::vector<int> Codes(const std::vector<MarkRow>& rows) {
  std::vector<int> codes;
  for (const MarkRow& r : rows) codes.push_back(r.code);
  return codes;
}

// An alias comes back as the row it names, so 101 yields 10005. An unlisted code is reported as a
// failure, but the loop goes on with the remaining codes.
std::vector<MarkRow> RowsOf(std::initializer_list<int> codes) {
  std::vector<MarkRow> rows;
  for (int code : codes) EXPECT_TRUE(Marks().AddMyPageRow(rows, code)) << code;
  return rows;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ParseMyPage replaces the list only if at least one token gives a listed, positive code;
// otherwise the old list stays. Bad tokens are skipped one by one, so "1,99999,2002" still gives
// two rows.
TEST(MyPage, WorkFileValueParsing) {
  struct Case {
    std::string text;
    std::vector<int> expected;  // empty: the list stays {7}
    const char* note;
  };
  const Case cases[] = {
      {"101", {10005}, "an alias is stored as the row it names"},
      {"0,abc,-5", {}, "no positive code: the list stays"},
      {"", {}, "nothing at all"},
      {"5,5", {5, 5}, "the same code twice"},
      {"1,99999,2002", {1, 2002}, "unlisted codes are skipped"},
      {"9000,10002", {}, "only unlisted codes"},
      {" 12 ,30621", {12, 10301}, "blanks before a number; a survey alias"},
      {"3x,4", {3, 4}, "the leading integer of a token"},
      {"99999999999,6", {6}, "beyond the range of int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Set afresh for each case, so an unchanged list can be told from one left by the case before.
    const std::vector<MarkRow> start = RowsOf({7});
    Marks().SetMyPage(start.data(), 1);
    Marks().ParseMyPage(c.text);
    EXPECT_EQ(Codes(Marks().MyPageRows()), c.expected.empty() ? std::vector<int>{7} : c.expected);
    EXPECT_EQ(Marks().GetPageImageList(kMyPageIndex)->Count(),
              static_cast<int>(Marks().MyPageRows().size()));
  }
  // The last case left a single row, code 6, in the manager.
  const MarkRow* row = &Marks().MyPageRows()[0];
  EXPECT_STREQ(row->name, "icon_p06") << "the name of the page row";

  // 400 ones and then a 2 as token 401: the 2 must not appear.
  Marks().ParseMyPage(Repeat("1,", 400) + "2");
  EXPECT_EQ(Marks().MyPageRows().size(), 400u) << "read up to the 400th token";
  EXPECT_EQ(Marks().FindMyPageCode(2), -1);
}

TEST(MyPage, PrintAndFind) {
  std::string out;
  Marks().SetMyPage(nullptr, 0);
  Marks().PrintMyPage(out, "MyPage");
  // An empty list prints nothing, not even the key. SaveMyPageFile differs: it writes the key
  // alone.
  EXPECT_EQ(out, "");
  EXPECT_EQ(Marks().GetPageTable(kMyPageIndex)->size(), 0u);

  const std::vector<MarkRow> rows = RowsOf({1, 2002, 1, 10005});
  Marks().SetMyPage(rows.data(), 4);
  Marks().PrintMyPage(out, "MyPage");
  EXPECT_EQ(out, "MyPage=1,2002,1,10005\n");
  // Code 1 stands at positions 0 and 2; the first one is returned.
  EXPECT_EQ(Marks().FindMyPageCode(1), 0);
  EXPECT_EQ(Marks().FindMyPageCode(10005), 3);
  EXPECT_EQ(Marks().FindMyPageCode(3), -1);
  EXPECT_EQ(Marks().GetPageImageList(kMyPageIndex)->Count(), 4);
  EXPECT_EQ(Marks().GetPageTable(kMyPageIndex)->size(), 4u);
}

TEST(MyPage, ListNeverHoldsMoreThan400Rows) {
  std::vector<MarkRow> rows;
  // Cycles through the listed codes 1 to 39, so no row is refused for its code before the list is
  // full.
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(Marks().AddMyPageRow(rows, 1 + i % 39));
  EXPECT_FALSE(Marks().AddMyPageRow(rows, 1));
  EXPECT_FALSE(Marks().AddMyPageRow(rows, 9000));
  // Goes past AddMyPageRow to make 401 rows, so that SetMyPage has to apply the limit itself.
  rows.push_back(rows.front());
  Marks().SetMyPage(rows.data(), static_cast<int>(rows.size()));
  EXPECT_EQ(Marks().MyPageRows().size(), 400u);
  EXPECT_EQ(Marks().GetPageImageList(kMyPageIndex)->Count(), 400);
}

// Reading takes the key from the first line, splits the rest as CSV and looks up each number. Here
// 0 counts as a code: it is the style alias at position 0, which names 10001, so "abc" yields that
// row too. In the quoted case "5,6" is one field, and its leading integer is 5.
TEST(MyPageFile, FirstLineReading) {
  struct Case {
    std::string bytes;
    ResultCode result;
    std::vector<int> codes;
    const char* note;
  };
  const Case cases[] = {
      {"mypage = 1, 2 ,99999\n", kResultSuccess, {1, 2}, "key in any case, blanks around"},
      {"MyPage=abc\n", kResultSuccess, {10001}, "a token that is no number reads as 0"},
      {"MyPage=0,101\n", kResultSuccess, {10001, 10005}, "0 passes here, unlike the work file"},
      {"MyPage=1,2\r\nMyPage=3\n", kResultSuccess, {1, 2}, "only the first line; CR LF"},
      {"MyPage=", kResultSuccess, {}, "an empty list empties the list"},
      {"MyPage=\"5,6\",7", kResultSuccess, {5, 7}, "fields split as CSV"},
      {"\tMYPAGE\t=\t9011", kResultSuccess, {9011}, "tabs trimmed"},
      {"Other=1,2\n", kResultNoData, {}, "another key changes nothing"},
      {"MyPage 1,2\n", kResultNoData, {}, "no equals sign"},
      {"=1\n", kResultNoData, {}, "no key"},
      {"\nMyPage=1\n", kResultNoData, {}, "the first line is empty"},
      {"ＭｙＰａｇｅ=1\n", kResultNoData, {}, "full-width letters are another key"},
      {"", kResultNoData, {}, "empty file"},
      {std::string("MyPage=1\0,2\n", 12), kResultSuccess, {1, 2}, "a NUL byte inside a token"},
      {"MyPage=" + Repeat("5,", 400) + "6", kResultSuccess, {}, "401 tokens (checked below)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The 3 serves both outcomes: it must survive a failed read and be gone after a successful
    // one, which replaces the rows instead of appending.
    std::vector<MarkRow> rows = RowsOf({3});
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                              c.bytes.size());
    EXPECT_EQ(ReadMyPageFile(bytes, Marks(), rows), c.result);
    if (c.result != kResultSuccess) {
      EXPECT_EQ(Codes(rows), std::vector<int>{3}) << "untouched";
    } else if (c.bytes.size() > 800) {
      // Only the case of 401 tokens is this long, 808 bytes. Its final 6 is dropped, so the last
      // row is a 5.
      ASSERT_EQ(rows.size(), 400u);
      EXPECT_EQ(rows.back().code, 5);
    } else {
      EXPECT_EQ(Codes(rows), c.codes);
    }
  }
}

TEST(MyPageFile, LineIsCutAt9999Bytes) {
  struct Case {
    int zeros;
    std::vector<int> codes;
    const char* note;
  };
  // "MyPage=5," is 9 bytes; the token of zeros and a final 3 ends at byte 9 + zeros + 1.
  const Case cases[] = {
      {9989, {5, 3}, "the line is 9999 bytes: read whole"},
      {9990, {5, 10001}, "the 3 is byte 10000: cut, the zeros read as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string text = "MyPage=5," + std::string(static_cast<std::size_t>(c.zeros), '0') + "3\n";
    std::vector<MarkRow> rows;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    ASSERT_EQ(ReadMyPageFile(bytes, Marks(), rows), kResultSuccess);
    EXPECT_EQ(Codes(rows), c.codes);

    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir / "long.txt", text);
    // Emptied so that the rows compared next can only come from the file.
    rows.clear();
    ASSERT_EQ(LoadMyPageFile(dir / "long.txt", Marks(), rows), kResultSuccess);
    EXPECT_EQ(Codes(rows), c.codes) << "from the file";
  }
  // A two-byte character across the limit is left out whole.
  std::string text = "MyPage=5," + std::string(9989, '0') + "\x82\xa0";
  // Here the first byte of the character is byte 9999 and its second is byte 10000, so a plain cut
  // would split it.
  std::vector<MarkRow> rows;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  ASSERT_EQ(ReadMyPageFile(bytes, Marks(), rows), kResultSuccess);
  EXPECT_EQ(Codes(rows), (std::vector<int>{5, 10001}));
}

TEST(MyPageFile, RoundTripThroughAFile) {
  testsupport::TempDir dir;
  const auto path = dir / "marks.txt";
  const std::vector<MarkRow> rows = RowsOf({1, 2002, 101, 9011, 8862, 10420, 1});
  ASSERT_EQ(SaveMyPageFile(path, rows), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(path), "MyPage=1,2002,10005,9011,8862,10420,1\n");
  std::vector<MarkRow> back;
  ASSERT_EQ(LoadMyPageFile(path, Marks(), back), kResultSuccess);
  EXPECT_EQ(Codes(back), (std::vector<int>{1, 2002, 10005, 9011, 8862, 10420, 1}));
  EXPECT_STREQ(back[3].name, "ポイント１");

  // The largest list, written over the old file.
  std::vector<MarkRow> full;
  // Steps through the 26 codes 8611 to 8861. A full list cannot reach the line limit: even 400
  // codes of five digits take 7 + 2000 + 399 = 2406 bytes.
  for (int i = 0; i < 400; ++i) Marks().AddMyPageRow(full, 8611 + 10 * (i % 26));
  ASSERT_EQ(SaveMyPageFile(path, full), kResultSuccess);
  back.clear();
  ASSERT_EQ(LoadMyPageFile(path, Marks(), back), kResultSuccess);
  EXPECT_EQ(Codes(back), Codes(full));

  // An empty list writes the key alone, which reads back as an empty list.
  ASSERT_EQ(SaveMyPageFile(path, {}), kResultSuccess);
  // The whole file is compared, which also shows that nothing of the longer list remains behind
  // the new line.
  EXPECT_EQ(testsupport::ReadFileBytes(path), "MyPage=\n");
  // The vector still holds the 400 rows read before, so finding it empty shows that they were
  // replaced.
  ASSERT_EQ(LoadMyPageFile(path, Marks(), back), kResultSuccess);
  EXPECT_TRUE(back.empty());

  EXPECT_EQ(LoadMyPageFile(dir / "missing.txt", Marks(), back), kResultCannotOpen);
  // Saving does not create a missing folder; it fails and leaves the disk as it was.
  EXPECT_NE(SaveMyPageFile(dir / "no-folder" / "x.txt", rows), kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(dir / "no-folder"));
}

}  // namespace
