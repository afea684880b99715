#include "common/LineStream.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/FileUtil.h"

namespace {

// The window's first size and the least room a read asks for: large enough that a read costs
// little beside the parsing of what it brings, small enough to stay in the cache.
constexpr std::size_t kWindowBytes = 1 << 20;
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
  pendingCr_ = false;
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
  // Room for a pending CR and a useful read; a line longer than the window makes it grow.
  if (capacity_ - end_ < kLeastRead + 1) {
    const std::size_t capacity = std::max(kWindowBytes, capacity_ * 2);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (end_ > 0) std::memcpy(larger.get(), window_.get(), end_);
    window_ = std::move(larger);
    capacity_ = capacity;
  }
  char* text = window_.get();
  std::size_t at = end_;
  if (pendingCr_) {
    text[at++] = '\r';
    pendingCr_ = false;
  }
  const std::size_t got = ReadSource(text + at, capacity_ - at);
  if (got == 0) eof_ = true;
  const std::size_t rawEnd = at + got;
  // CR LF becomes LF in place; a CR that ends the bytes read waits for the next read,
  // unless the source has ended.
  std::size_t out = end_;
  std::size_t i = end_;
  while (i < rawEnd) {
    const void* cr = std::memchr(text + i, '\r', rawEnd - i);
    const std::size_t stop = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text)
                                           : rawEnd;
    if (out != i) std::memmove(text + out, text + i, stop - i);
    out += stop - i;
    i = stop;
    if (i == rawEnd) break;
    if (i + 1 < rawEnd) {
      if (text[i + 1] != '\n') text[out++] = '\r';
    } else if (eof_) {
      text[out++] = '\r';
    } else {
      pendingCr_ = true;
    }
    ++i;
  }
  end_ = out;
}

bool LineStream::AtEnd() {
  while (begin_ == end_ && !eof_) Fill();
  return begin_ == end_;
}

bool LineStream::ReadLineView(std::string_view& line, std::size_t n) {
  line = {};
  if (n < 2) return false;
  const std::size_t maxBytes = n - 1;
  for (;;) {
    const std::size_t available = end_ - begin_;
    const std::size_t scan = std::min(available, maxBytes);
    const char* start = window_.get() + begin_;
    const void* lf = scan > 0 ? std::memchr(start, '\n', scan) : nullptr;
    if (lf != nullptr || available >= maxBytes || eof_) {
      if (available == 0) return false;
      const std::size_t length =
          lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1 : scan;
      line = std::string_view(start, length);
      begin_ += length;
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
  while (!AtEnd()) {
    const char* text = window_.get();
    for (std::size_t i = begin_; i < end_; ++i) {
      const char c = text[i];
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
  record.clear();
  std::uint64_t quotes = 0;
  std::string_view line;
  std::string cut;
  while (!AtEnd()) {
    if (!ReadLineView(line, n)) {
      ShowWarning("読み込みに失敗しました。レコードサイズ\n");
      record.clear();
      return 0;
    }
    const bool full = n != kNoLimit && line.size() == n - 1;
    if (full && line.back() != '\n') {
      // Looking further may move the window under the view.
      cut.assign(line);
      line = cut;
      if (!AtEnd()) {
        ShowWarning("読み込みに失敗しました。レコードサイズ\n");
        record.clear();
        return 0;
      }
    }
    quotes += static_cast<std::uint64_t>(std::count(line.begin(), line.end(), '"'));
    if (quotes % 2 == 0) {
      record += line;
      return record.size();
    }
    if (!line.empty() && line.back() == '\n') {
      line.remove_suffix(1);
      record += line;
      record += "\r\n";
    } else {
      record += line;
    }
  }
  return record.size();
}
