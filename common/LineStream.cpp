#include "common/LineStream.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/FileUtil.h"

namespace {

// The window's first size and the least room a read asks for: large enough that a read costs
// little beside the parsing of what it brings, small enough to stay in the cache.
constexpr std::size_t kWindowBytes = 1 << 18;
constexpr std::size_t kLeastRead = 1 << 16;

}  // namespace

LineStream::~LineStream() = default;

ResultCode LineStream::Open(const std::filesystem::path& path) {
  Close();
  std::FILE* f = OpenRegularFileForReading(path);
  if (f == nullptr) return kResultCannotOpen;
  file_.reset(f);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  size_ = ec ? 0 : static_cast<std::uint64_t>(size);
  Rewind();
  return kResultSuccess;
}

void LineStream::Assign(std::span<const std::uint8_t> bytes) {
  Close();
  memory_ = bytes;
  size_ = bytes.size();
  Rewind();
}

void LineStream::Close() {
  file_.reset();
  memory_ = {};
  size_ = 0;
  window_.reset();
  capacity_ = 0;
  failed_ = false;
  Rewind();
}

void LineStream::Rewind() {
  if (file_) {
    std::clearerr(file_.get());
    std::fseek(file_.get(), 0, SEEK_SET);
  }
  memoryPos_ = 0;
  begin_ = end_ = 0;
  eof_ = !file_ && memory_.empty();
  delivered_ = 0;
}

std::size_t LineStream::ReadSource(char* out, std::size_t room) {
  if (file_) {
    const std::size_t got = std::fread(out, 1, room, file_.get());
    if (got < room && std::ferror(file_.get())) failed_ = true;
    return got;
  }
  const std::size_t got = std::min(room, memory_.size() - memoryPos_);
  if (got > 0) std::memcpy(out, memory_.data() + memoryPos_, got);
  memoryPos_ += got;
  return got;
}

void LineStream::Fill() {
  if (eof_) return;
  if (begin_ > 0) {
    std::memmove(window_.get(), window_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Room for a useful read; a line longer than the window makes it grow.
  if (capacity_ - end_ < kLeastRead) {
    const std::size_t capacity = std::max(kWindowBytes, capacity_ * 2);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (end_ > 0) std::memcpy(larger.get(), window_.get(), end_);
    window_ = std::move(larger);
    capacity_ = capacity;
  }
  const std::size_t got = ReadSource(window_.get() + end_, capacity_ - end_);
  if (got == 0) eof_ = true;
  end_ += got;
}

bool LineStream::AtEnd() {
  while (begin_ == end_ && !eof_) Fill();
  return begin_ == end_;
}

// The window keeps the bytes as the source has them. Every CR LF pair ends a line, so a line
// is converted as it is delivered: its CR becomes its line feed and the view ends there. A
// line of n − 1 bytes after conversion may thus take n bytes of the window.
bool LineStream::ReadLineView(std::string_view& line, std::size_t n) {
  line = {};
  if (n < 2) return false;
  const std::size_t maxBytes = n - 1;
  for (;;) {
    const std::size_t available = end_ - begin_;
    const std::size_t scan = std::min(available, maxBytes == kNoLimit - 1 ? maxBytes : maxBytes + 1);
    char* start = window_.get() + begin_;
    const void* found = scan > 0 ? std::memchr(start, '\n', scan) : nullptr;
    if (found != nullptr || available > maxBytes || eof_) {
      if (available == 0) return false;
      std::size_t taken = scan < maxBytes ? scan : maxBytes;  // window bytes used
      std::size_t length = taken;                             // bytes delivered
      if (found != nullptr) {
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - start);
        if (lf > 0 && start[lf - 1] == '\r') {
          start[lf - 1] = '\n';
          taken = lf + 1;
          length = lf;
        } else if (lf < maxBytes) {
          taken = lf + 1;
          length = lf + 1;
        }
      }
      line = std::string_view(start, length);
      begin_ += taken;
      delivered_ += length;
      return true;
    }
    Fill();
  }
}

bool LineStream::ReadLine(std::string& line, std::size_t n) {
  std::string_view view;
  const bool read = ReadLineView(view, n);
  line.assign(view);
  return read;
}

std::uint64_t LineStream::CountCsvRecords(std::uint64_t* longest, std::uint64_t* nonBlank) {
  Rewind();
  std::uint64_t records = 0;
  std::uint64_t withContent = 0;
  bool content = false;  // the record holds more than blanks, tabs and line breaks
  std::uint64_t maxLength = 0;
  std::uint64_t length = 0;
  std::uint64_t quotes = 0;
  char previous = '\0';
  while (!AtEnd()) {
    const char* text = window_.get();
    for (std::size_t i = begin_; i < end_; ++i) {
      const char c = text[i];
      // The CR of a CR LF pair is not delivered: counted when met, taken back here.
      if (c == '\n' && previous == '\r') --length;
      previous = c;
      if (c == '"') ++quotes;
      if (c == '\n') {
        if (quotes % 2 == 1) {
          length += 2;  // delivered as a carriage return and a line feed
          continue;
        }
        ++length;
        maxLength = std::max(maxLength, length);
        ++records;
        if (content) ++withContent;
        content = false;
        length = 0;
        quotes = 0;
        continue;
      }
      if (c != ' ' && c != '\t' && c != '\r') content = true;
      ++length;
    }
    begin_ = end_;
  }
  if (length > 0) {
    maxLength = std::max(maxLength, length);
    ++records;
    if (content) ++withContent;
  }
  if (longest != nullptr) *longest = maxLength;
  if (nonBlank != nullptr) *nonBlank = withContent;
  Rewind();
  return records;
}

std::size_t LineStream::ReadCsvRecord(std::string& record, std::size_t n) {
  std::string_view view;
  std::size_t length = ReadCsvRecordView(view, record, n);
  if (view.data() != record.data()) record.assign(view);
  return length;
}

std::size_t LineStream::ReadCsvRecordView(std::string_view& record, std::string& spill, std::size_t n) {
  record = {};
  spill.clear();
  bool spilled = false;  // the record is being put together in spill
  std::uint64_t quotes = 0;
  std::string_view line;
  while (!AtEnd()) {
    if (!ReadLineView(line, n)) {
      ShowWarning("読み込みに失敗しました。レコードサイズ\n");
      spill.clear();
      return 0;
    }
    const bool full = n != kNoLimit && line.size() == n - 1;
    if (full && line.back() != '\n') {
      // Looking further may move the window under the view. A cut line ends the record
      // only when nothing follows it.
      spill += line;
      if (!AtEnd()) {
        ShowWarning("読み込みに失敗しました。レコードサイズ\n");
        spill.clear();
        return 0;
      }
      record = spill;
      return record.size();
    }
    if (!spilled) {
      if (std::count(line.begin(), line.end(), '"') % 2 == 0) {
        record = line;
        return record.size();
      }
      // A quote is left open: the record goes on over the line feed, and is put together
      // apart before the window moves.
      spilled = true;
    }
    if (AppendCsvRecordLine(spill, line, quotes)) break;
  }
  record = spill;
  return record.size();
}

void LineStream::ShrinkWindow() {
  const std::size_t rest = end_ - begin_;
  if (capacity_ <= kWindowBytes || rest > kWindowBytes / 2) return;
  std::unique_ptr<char[]> smaller(new char[kWindowBytes]);
  if (rest > 0) std::memcpy(smaller.get(), window_.get() + begin_, rest);
  window_ = std::move(smaller);
  capacity_ = kWindowBytes;
  begin_ = 0;
  end_ = rest;
}
