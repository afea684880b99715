#include "common/LineStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/TFile.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

template <typename Reader>
std::vector<std::string> AllLines(Reader& r, std::size_t n) {
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line, n)) lines.push_back(line);
  return lines;
}

template <typename Reader>
std::vector<std::string> AllRecords(Reader& r, std::size_t n) {
  std::vector<std::string> records;
  std::string record;
  while (r.ReadCsvRecord(record, n) > 0) records.push_back(record);
  return records;
}

// Texts larger than the window, so that lines, CR LF pairs and quoted line feeds fall
// across the places where the window is refilled.
std::string LongText(std::size_t bytes, const std::string& unit) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

// The stream gives every line and CSV record as the whole-file reader does, from a file
// and from bytes in memory, for every line limit.
TEST(LineStream, AgreesWithTheWholeFileReader) {
  const std::vector<std::string> kTexts = {
      "",
      "a\nbb\n",
      "a\r\nbb\r\nccc",
      "x\ry\n",
      "ends with a lone CR\r",
      "\n\n",
      std::string("a\0b\n", 4),
      "abcdef\nxy\n",
      "1,\"x\ny\",2\n3,4\n",
      "1,\"x\r\ny\",2\r\n3,4",
      "a\n\"open\nb\nc",
      "\"p\n\nq\"\n",
      "  \r\n\t\n1,2\r\n",
      LongText(3 << 19, "12345.678 -0.25\r\n"),
      LongText(3 << 19, "7,\"a \"\"q\"\"\r\nb\",x\r\n\r\n"),
      LongText(2 << 20, "\r") + "\n",
      std::string(3 << 19, 'z') + "\r\nend\r\n",
  };
  TempDir dir;
  for (std::size_t t = 0; t < kTexts.size(); ++t) {
    const std::string& text = kTexts[t];
    WriteFileBytes(dir / "t.txt", text);
    TFile whole;
    ASSERT_EQ(whole.Assign(Bytes(text)), kResultSuccess);
    std::uint64_t longest = 0;
    const std::uint64_t records = whole.CountCsvRecords(&longest);
    for (std::size_t limit : {TFile::kNoLimit, std::size_t{4}, std::size_t{1000}}) {
      // A limit of a few bytes over a long text says nothing the short texts do not.
      if (limit == 4 && text.size() > 100) continue;
      for (bool fromFile : {true, false}) {
        LineStream stream;
        if (fromFile) {
          ASSERT_EQ(stream.Open(dir / "t.txt"), kResultSuccess);
        } else {
          stream.Assign(Bytes(text));
        }
        EXPECT_EQ(stream.Size(), text.size());
        whole.Seek(0);
        EXPECT_EQ(AllLines(stream, limit), AllLines(whole, limit))
            << "text " << t << " limit " << limit << (fromFile ? " file" : " memory");
        EXPECT_EQ(stream.Tell(), whole.Size()) << "text " << t;
        stream.Rewind();
        EXPECT_EQ(stream.Tell(), 0u);

        std::uint64_t streamLongest = 99;
        std::uint64_t nonBlank = 0;
        EXPECT_EQ(stream.CountCsvRecords(&streamLongest, &nonBlank), records) << "text " << t;
        EXPECT_EQ(streamLongest, longest) << "text " << t;
        whole.Seek(0);
        const std::vector<std::string> expected = AllRecords(whole, longest + 10);
        EXPECT_EQ(AllRecords(stream, longest + 10), expected) << "text " << t;
        std::uint64_t expectedNonBlank = 0;
        for (const std::string& r : expected) {
          if (r.find_first_not_of(" \t\r\n") != std::string::npos) ++expectedNonBlank;
        }
        EXPECT_EQ(nonBlank, expectedNonBlank) << "text " << t;
        EXPECT_FALSE(stream.Failed());
      }
    }
  }
}

// Records read as views, with the window given back after each, are the records the
// whole-file reader gives; a record of one line is seen where it was read, and only a
// record over several lines is put together in the caller's string.
TEST(LineStream, RecordViewsAgreeWithTheWholeFileReaderWhileTheWindowShrinks) {
  const std::vector<std::string> kTexts = {
      "a\nbb\r\n\"c\nd\",e\r\n\r\n\"open\nend",
      LongText(3 << 19, "7,\"a \"\"q\"\"\r\nb\",x\r\n\r\n"),
      std::string(3 << 19, 'z') + "\r\nend\r\n" + std::string(2 << 19, 'w') + "\nshort\n",
      "1,\"" + std::string(3 << 19, 'q') + "\n" + std::string(1 << 19, 'r') + "\"\r\ntail",
  };
  TempDir dir;
  for (std::size_t t = 0; t < kTexts.size(); ++t) {
    const std::string& text = kTexts[t];
    WriteFileBytes(dir / "t.txt", text);
    TFile whole;
    ASSERT_EQ(whole.Assign(Bytes(text)), kResultSuccess);
    std::uint64_t longest = 0;
    whole.CountCsvRecords(&longest);
    const std::vector<std::string> expected = AllRecords(whole, longest + 10);
    for (std::size_t limit : {TFile::kNoLimit, static_cast<std::size_t>(longest) + 10}) {
      LineStream stream;
      ASSERT_EQ(stream.Open(dir / "t.txt"), kResultSuccess);
      std::vector<std::string> records;
      std::string_view record;
      std::string spill;
      while (stream.ReadCsvRecordView(record, spill, limit) > 0) {
        const bool oneLine = record.find('\n') == record.size() - 1 || record.find('\n') == std::string_view::npos;
        EXPECT_EQ(record.data() == spill.data(), !oneLine) << "text " << t << " record " << records.size();
        records.emplace_back(record);
        stream.ShrinkWindow();
      }
      EXPECT_EQ(records, expected) << "text " << t << " limit " << limit;
      EXPECT_EQ(stream.Tell(), whole.Size()) << "text " << t;
    }
  }
}

TEST(LineStream, OpenFailuresAndClose) {
  TempDir dir;
  LineStream stream;
  EXPECT_EQ(stream.Open(dir / "missing.txt"), kResultCannotOpen);
  EXPECT_EQ(stream.Open(dir.path()), kResultCannotOpen) << "a folder is not a file";
  std::string line;
  EXPECT_FALSE(stream.ReadLine(line));
  WriteFileBytes(dir / "a.txt", "one\r\ntwo\n");
  ASSERT_EQ(stream.Open(dir / "a.txt"), kResultSuccess);
  ASSERT_TRUE(stream.ReadLine(line));
  EXPECT_EQ(line, "one\n");
  stream.Close();
  EXPECT_EQ(stream.Size(), 0u);
  EXPECT_FALSE(stream.ReadLine(line));
}

// A record with a line longer than the limit fails with the warning, as with the whole
// file; a last line of exactly n - 1 bytes without line feed fits.
TEST(LineStream, RecordLongerThanTheLimitFailsWithAWarning) {
  platform::ScopedRecordingUi ui;
  const std::string text = "short\n0123456789abcdef\nnext\n";
  LineStream stream;
  stream.Assign(Bytes(text));
  std::string record;
  EXPECT_EQ(stream.ReadCsvRecord(record, 8), 6u);
  EXPECT_EQ(stream.ReadCsvRecord(record, 8), 0u);
  EXPECT_EQ(record, "");
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "読み込みに失敗しました。レコードサイズ\n");

  const std::string last = "1234567";
  stream.Assign(Bytes(last));
  EXPECT_EQ(stream.ReadCsvRecord(record, 8), 7u);
  EXPECT_EQ(record, last);
  EXPECT_EQ(stream.ReadCsvRecord(record, 0), 0u) << "at the end";
  EXPECT_EQ(ui.Texts().size(), 1u);
}

}  // namespace
