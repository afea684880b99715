/*
 * Checks a reader that loads a whole file and hands it out from a current position, by lines or by
 * CSV records. Load replaces the content and returns to the start, the counting calls look at the
 * content without moving, and the read calls advance until nothing is left. Counts and longest
 * lengths are measured on the text as delivered, where a line end CR LF has become LF, so a caller
 * can size its limit from them before reading.
 */
#include "common/TFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

std::vector<std::string> AllLines(TFile& f, std::size_t n = TFile::kNoLimit) {
  std::vector<std::string> lines;
  std::string line;
  while (f.ReadLine(line, n)) lines.push_back(line);
  return lines;
}

// A return of 0 means either the end of the data or a record too long for n, so this loop stops at
// both; callers compare the result with the expected records to tell them apart.
std::vector<std::string> AllRecords(TFile& f, std::size_t n = TFile::kNoLimit) {
  std::vector<std::string> records;
  std::string record;
  while (f.ReadCsvRecord(record, n) > 0) records.push_back(record);
  return records;
}

TEST(TFile, LinesOfSmallFiles) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    std::uint64_t longest;
    const char* note;
  };
  const Case kCases[] = {
      {"", {}, 0, "empty file"},
      {"a\nbb\n", {"a\n", "bb\n"}, 3, "LF line ends"},
      {"a\r\nbb\r\nccc", {"a\n", "bb\n", "ccc"}, 3, "CR LF become LF; last line without LF"},
      {"x\ry\n", {"x\ry\n"}, 4, "a lone CR stays"},
      {"\n\n", {"\n", "\n"}, 1, "empty lines"},
      {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}, 4, "a NUL byte is kept"},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    WriteFileBytes(dir / "t.txt", c.bytes);
    TFile f;
    ASSERT_EQ(f.Load(dir / "t.txt"), kResultSuccess) << c.note;
    // Starts at a wrong value, so an empty file passes only if the count really writes 0.
    std::uint64_t longest = 99;
    EXPECT_EQ(f.CountLines(&longest), c.lines.size()) << c.note;
    EXPECT_EQ(longest, c.longest) << c.note;
    EXPECT_EQ(f.Tell(), 0u) << c.note << ": counting does not move";
    // Reading straight after counting, with no Seek between, must still deliver the first line.
    EXPECT_EQ(AllLines(f), c.lines) << c.note;
  }
}

TEST(TFile, LoadFailuresAndReplacement) {
  TempDir dir;
  TFile f;
  EXPECT_EQ(f.Load(dir / "missing.txt"), kResultCannotOpen);
  EXPECT_EQ(f.Load(dir.path()), kResultCannotOpen) << "a folder is not a file";
  WriteFileBytes(dir / "a.txt", "one\ntwo\n");
  WriteFileBytes(dir / "b.txt", "three\n");
  ASSERT_EQ(f.Load(dir / "a.txt"), kResultSuccess);
  std::string line;
  ASSERT_TRUE(f.ReadLine(line));
  // One line has been read by now, and the failed load must not discard the loaded file: its 8
  // bytes are "one" and "two" with their line feeds.
  EXPECT_EQ(f.Load(dir / "missing.txt"), kResultCannotOpen);
  EXPECT_EQ(f.Size(), 8u) << "a failed load keeps the content";
  ASSERT_EQ(f.Load(dir / "b.txt"), kResultSuccess);
  EXPECT_EQ(f.Tell(), 0u);
  EXPECT_EQ(AllLines(f), std::vector<std::string>{"three\n"});
  f.Close();
  EXPECT_EQ(f.Size(), 0u);
  EXPECT_FALSE(f.ReadLine(line));
}

TEST(TFile, SeekAndShortBuffers) {
  TempDir dir;
  WriteFileBytes(dir / "t.txt", "abcdef\nxy\n");
  TFile f;
  ASSERT_EQ(f.Load(dir / "t.txt"), kResultSuccess);
  // With n = 4 each call gives up to 3 bytes, as in fgets. The line feed of the first line no
  // longer fits beside "def", so it comes as a piece of its own.
  EXPECT_EQ(AllLines(f, 4), (std::vector<std::string>{"abc", "def", "\n", "xy\n"}))
      << "at most n - 1 bytes a call";
  // The file has 10 bytes, so valid targets are 0 to 9. A nonzero result means refused, and the
  // position stays where reading had left it.
  EXPECT_EQ(f.Seek(10), 1) << "seek to the size";
  EXPECT_EQ(f.Tell(), 10u) << "position unchanged";
  EXPECT_EQ(f.Seek(0), 0);
  std::string line;
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_EQ(line, "abcdef\n") << "Seek(0) restarts";
  EXPECT_EQ(f.Seek(7), 0);
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_EQ(line, "xy\n");
  EXPECT_EQ(f.Seek(99), 1);
  EXPECT_EQ(f.Tell(), 10u);
}

// A record goes on over line ends for as long as the number of quotes read so far is odd. A line
// end inside quotes is delivered as CR LF whether the file had LF or CR LF, while the one that
// closes the record is a plain LF.
TEST(TFile, CsvRecordsSpanningLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> records;
    std::uint64_t longest;
    const char* note;
  };
  const Case kCases[] = {
      {"a,b\nc,d\n", {"a,b\n", "c,d\n"}, 4, "one line a record"},
      {"1,\"x\ny\",2\n3,4\n", {"1,\"x\r\ny\",2\n", "3,4\n"}, 11,
       "a quoted line feed comes as CR LF and counts 2"},
      {"1,\"x\r\ny\",2\r\n3,4", {"1,\"x\r\ny\",2\n", "3,4"}, 11,
       "CR LF file; last record without line feed"},
      {"1,\"\"\"q\"\"\",2\n", {"1,\"\"\"q\"\"\",2\n"}, 12, "doubled quotes keep the count even"},
      {"a\n\"open\nb\nc", {"a\n", "\"open\r\nb\r\nc"}, 11, "an unclosed quote takes the rest"},
      {"\"p\n\nq\"\n", {"\"p\r\n\r\nq\"\n"}, 9, "an empty line inside a quoted field"},
      {"", {}, 0, "empty"},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    WriteFileBytes(dir / "t.csv", c.bytes);
    TFile f;
    ASSERT_EQ(f.Load(dir / "t.csv"), kResultSuccess);
    std::uint64_t longest = 99;
    EXPECT_EQ(f.CountCsvRecords(&longest), c.records.size()) << c.note;
    EXPECT_EQ(longest, c.longest) << c.note;
    // The limit has to exceed the longest record, since n leaves room for n - 1 bytes; the extra
    // 10 is slack.
    std::vector<std::string> records = AllRecords(f, static_cast<std::size_t>(longest) + 10);
    EXPECT_EQ(records, c.records) << c.note;
  }
}

// The record count agrees with Python's csv module on a table written by it.
TEST(TFile, CsvRecordCountAgreesWithPython) {
  TempDir dir;
  std::string path = (dir / "t.csv").string();
  // Python writes a header and 50 rows, 17 of them (i divisible by 3) with a line feed inside the
  // text field. That makes 51 records on 68 lines, so counting plain lines would give the wrong
  // number.
  auto r = testsupport::RunPython(
      "import csv, sys\n"
      "rows = [['id', 'text', 'n']]\n"
      "for i in range(50):\n"
      "  rows.append([str(i), 'line one\\nline two' if i % 3 == 0 else 'say \"hi\", ok', str(i*i)])\n"
      "with open(sys.argv[1], 'w', newline='') as f:\n"
      "  csv.writer(f, lineterminator='\\r\\n').writerows(rows)\n"
      "with open(sys.argv[1], newline='') as f:\n"
      "  print(len(list(csv.reader(f))))\n",
      {path});
  // Stops here if the script failed, since std::stoull throws on output without a number.
  ASSERT_EQ(r.exitCode, 0);
  TFile f;
  ASSERT_EQ(f.Load(path), kResultSuccess);
  std::uint64_t longest = 0;
  EXPECT_EQ(f.CountCsvRecords(&longest), std::stoull(r.out));
  std::vector<std::string> records = AllRecords(f, static_cast<std::size_t>(longest) + 10);
  EXPECT_EQ(records.size(), std::stoull(r.out));
  for (const std::string& rec : records) EXPECT_LE(rec.size(), longest);
}

TEST(TFile, RecordLongerThanTheLineBufferFailsWithAWarning) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  WriteFileBytes(dir / "t.csv", "short\n0123456789abcdef\nnext\n");
  TFile f;
  ASSERT_EQ(f.Load(dir / "t.csv"), kResultSuccess);
  std::string record;
  EXPECT_EQ(f.ReadCsvRecord(record, 8), 6u);
  // The limit 8 leaves 7 bytes: "short" with its line feed takes 6, the next line needs 17. The
  // return value alone looks like the end of the data; the recorded message is what shows the
  // failure.
  EXPECT_EQ(f.ReadCsvRecord(record, 8), 0u);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "読み込みに失敗しました。レコードサイズ\n");

  // A last line of exactly n - 1 bytes without line feed fits.
  WriteFileBytes(dir / "u.csv", "1234567");
  ASSERT_EQ(f.Load(dir / "u.csv"), kResultSuccess);
  EXPECT_EQ(f.ReadCsvRecord(record, 8), 7u);
  // Still the one message from before, so the exact fit raised no second warning.
  EXPECT_EQ(ui.Texts().size(), 1u);
}

// A limit of 0 or 1 leaves no room for a byte: every record is too long for it, empty
// lines included; nothing is read before the start of the line (found by fuzzing).
TEST(TFile, RecordLimitWithoutRoomForAByteFailsWithAWarning) {
  TempDir dir;
  struct Case {
    std::string bytes;
    std::size_t limit;
  };
  const Case kCases[] = {{"\n", 1}, {"\n", 0}, {"a,b\n", 1}, {"\"\n\"\n", 0}};
  for (const Case& c : kCases) {
    platform::ScopedRecordingUi ui;
    WriteFileBytes(dir / "t.csv", c.bytes);
    TFile f;
    ASSERT_EQ(f.Load(dir / "t.csv"), kResultSuccess);
    // Preset so that the check for an empty string proves the failing call cleared the caller's
    // record.
    std::string record = "old";
    EXPECT_EQ(f.ReadCsvRecord(record, c.limit), 0u) << c.limit;
    EXPECT_EQ(record, "") << c.limit;
    ASSERT_EQ(ui.Texts().size(), 1u) << c.limit;
    EXPECT_EQ(ui.Texts()[0], "読み込みに失敗しました。レコードサイズ\n");
  }
}

}  // namespace
