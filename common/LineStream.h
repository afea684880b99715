// LineStream: a text file, or bytes in memory, served line by line or CSV record by CSV
// record through a window of fixed size, so that a reader passing over a large file (twice,
// when it counts first) never holds the whole text: a layer of a hundred megabytes of text
// then costs the memory of its objects only.
//
// Lines come as TFile gives them: carriage-return line-feed pairs become single line feeds,
// a line is cut after n − 1 bytes (the rest comes with the next call), and a CSV record goes
// on over line feeds while a quote is open (such a line feed is delivered as a carriage
// return and a line feed). Unlike TFile there is no seeking, only Rewind to the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/Messages.h"
#include "common/TFile.h"

class LineStream {
 public:
  static constexpr std::size_t kNoLimit = TFile::kNoLimit;

  LineStream() = default;
  ~LineStream();
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;

  // kResultSuccess, or kResultCannotOpen when the file cannot be opened.
  ResultCode Open(const std::filesystem::path& path);
  // Reads bytes in memory, without copying them: they must outlive the reading.
  void Assign(std::span<const std::uint8_t> bytes);
  void Close();

  // Back to the start of the text.
  void Rewind();
  // Bytes delivered since the start (after the CR LF pairs became LF), and the size of the
  // source as it was opened: together they tell how far a reader has come.
  std::uint64_t Tell() const { return delivered_; }
  std::uint64_t Size() const { return size_; }
  // True when reading the file failed somewhere since it was opened (the text then ended
  // early).
  bool Failed() const { return failed_; }

  // The next line with its line feed, at most n − 1 bytes of it, as a view valid until the
  // next read. False, with line emptied, at the end.
  bool ReadLineView(std::string_view& line, std::size_t n = kNoLimit);
  bool ReadLine(std::string& line, std::size_t n = kNoLimit);

  // Number of CSV records of the whole text, as TFile counts them; the longest record's
  // length as ReadCsvRecord delivers it goes to longest, the number of records holding more
  // than blanks, tabs and line breaks to nonBlank. The stream is at its start after.
  std::uint64_t CountCsvRecords(std::uint64_t* longest = nullptr, std::uint64_t* nonBlank = nullptr);
  // The next CSV record into record and its length; 0 at the end, or when a line of it is
  // longer than n − 1 bytes (after the warning "読み込みに失敗しました。レコードサイズ").
  std::size_t ReadCsvRecord(std::string& record, std::size_t n = kNoLimit);
  // The same record as a view, valid until the next read: a record of one line is seen in
  // the window where it was read, with no copy; only a record that goes on over line feeds
  // is put together in spill, which the caller keeps for the next records.
  std::size_t ReadCsvRecordView(std::string_view& record, std::string& spill, std::size_t n = kNoLimit);

  // Gives back the room a long line made the window grow to, once what is still to be read
  // fits in the usual window (after the long line was used: views into it end here).
  void ShrinkWindow();

 private:
  // Moves what is left of the window to its front and appends the next bytes of the source;
  // sets eof_ when the source has no more.
  void Fill();
  // At most room bytes of the source into out; the count.
  std::size_t ReadSource(char* out, std::size_t room);
  // True when nothing more is to come (fills the window first when it is empty).
  bool AtEnd();

  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::span<const std::uint8_t> memory_;
  std::size_t memoryPos_ = 0;
  std::uint64_t size_ = 0;

  std::unique_ptr<char[]> window_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // the undelivered text is [begin_, end_)
  std::size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  std::uint64_t delivered_ = 0;
};
