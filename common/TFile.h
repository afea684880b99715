// TFile: a whole text file held in memory and served line by line or CSV record by CSV
// record, so that a reader can first count lines or records and their longest length and
// then read them.
//
// Bytes are kept as they are in the file (no character conversion: callers of CP932 files
// convert each line), except that carriage-return line-feed pairs become single line feeds,
// as a text-mode read delivers them. Sizes and positions are 64-bit.
//
// A CSV record may span several lines when a quoted field holds line feeds: the record
// operations count double quotes from the start of the record, and a line feed met while
// the count is odd belongs to the record; it is delivered as a carriage return and a line
// feed. Splitting a record into fields is left to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/Messages.h"

// Adds one line of a CSV record to record, counting its quotes in quotes; true when the
// record is complete (the quotes balance).
bool AppendCsvRecordLine(std::string& record, std::string_view line, std::uint64_t& quotes);

class TFile {
 public:
  // No line limit: ReadLine and ReadCsvRecord take whole lines.
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  TFile() = default;
  virtual ~TFile() = default;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // kResultSuccess; kResultCannotOpen when the file cannot be opened or read;
  // kResultNoMemory when it does not fit in memory (the previous content stays loaded).
  ResultCode Load(const std::filesystem::path& path);
  // The same for bytes already in memory (a copy is kept); kResultSuccess or
  // kResultNoMemory (the previous content stays loaded).
  ResultCode Assign(std::span<const std::uint8_t> bytes);
  void Close();

  // 0 when the position was set; 1 when position is at or beyond the size (unchanged).
  int Seek(std::uint64_t position);
  std::uint64_t Tell() const { return position_; }
  std::uint64_t Size() const { return size_; }

  // The next line with its line feed, at most n − 1 bytes of it (the rest comes with the
  // next call). False, with line emptied, when the position is at the end.
  bool ReadLine(std::string& line, std::size_t n = kNoLimit);
  // The same line as a view into the text, valid until the text is replaced or closed:
  // no copy for readers that only look at each line once.
  bool ReadLineView(std::string_view& line, std::size_t n = kNoLimit);

  // Number of lines (a last line without line feed counts); the longest line's length,
  // line feed included, goes to longest. The position does not move.
  std::uint64_t CountLines(std::uint64_t* longest = nullptr) const;

  // Number of CSV records; the longest record's length as ReadCsvRecord delivers it goes to
  // longest. An unclosed quote makes the rest of the data one record. The position does not
  // move.
  std::uint64_t CountCsvRecords(std::uint64_t* longest = nullptr) const;

  // Reads the next CSV record into record and returns its length; 0 at the end of the data,
  // or when a line of it is longer than n − 1 bytes (after the warning "読み込みに失敗しま
  // した。レコードサイズ"). Readers pass the longest record length plus 10 as n.
  std::size_t ReadCsvRecord(std::string& record, std::size_t n = kNoLimit);

 private:
  // The text that fill makes (CR LF pairs then become LF), read from its start. What fill
  // answers, or kResultNoMemory; the previous text stays when it is not kResultSuccess.
  template <typename Fill>
  ResultCode Take(Fill fill);

  // Not a std::string: growing one writes zeros over the room that the read then fills.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::uint64_t position_ = 0;
};
