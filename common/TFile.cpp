#include "common/TFile.h"

#include "common/FileUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Text of one file or byte block: room that is written before it is read.
struct Text {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;

  // Room for at least n bytes, the first size kept.
  void Reserve(std::size_t n) {
    if (n <= capacity) return;
    std::unique_ptr<char[]> larger(new char[n]);
    if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
    bytes = std::move(larger);
    capacity = n;
  }
};

// Turns every carriage return that precedes a line feed into nothing, in place.
std::size_t DropCrBeforeLf(char* s, std::size_t n) {
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < n) {
    const void* cr = std::memchr(s + i, '\r', n - i);
    const std::size_t stop = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - s) : n;
    if (out != i) std::memmove(s + out, s + i, stop - i);
    out += stop - i;
    i = stop;
    if (i == n) break;
    if (i + 1 == n || s[i + 1] != '\n') s[out++] = '\r';
    ++i;
  }
  return out;
}

}  // namespace

template <typename Fill>
ResultCode TFile::Take(Fill fill) {
  Text content;
  try {
    const ResultCode filled = fill(content);
    if (filled != kResultSuccess) return filled;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
  size_ = DropCrBeforeLf(content.bytes.get(), content.size);
  buffer_ = std::move(content.bytes);
  position_ = 0;
  return kResultSuccess;
}

ResultCode TFile::Load(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
  if (!file) return kResultCannotOpen;
  std::error_code ec;
  std::uintmax_t expected = std::filesystem::file_size(path, ec);
  if (ec) expected = 0;
  return Take([&file, expected](Text& content) {
    // Read to the end rather than trusting the size: the file may change meanwhile. The
    // first read asks for one byte more than the size, so that a file that stayed as it
    // was is read at once into a buffer of its own size; a file that grew is read on in
    // large chunks.
    constexpr std::size_t kMinChunk = 4096;
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t chunk = std::max(kMinChunk, static_cast<std::size_t>(expected) + 1);
    for (;;) {
      content.Reserve(content.size + chunk);
      const std::size_t got = std::fread(content.bytes.get() + content.size, 1, chunk, file.get());
      content.size += got;
      if (got < chunk) break;
      chunk = std::max(kChunk, content.size);
    }
    return std::ferror(file.get()) ? kResultCannotOpen : kResultSuccess;
  });
}

ResultCode TFile::Assign(std::span<const std::uint8_t> bytes) {
  return Take([bytes](Text& content) {
    content.Reserve(std::max<std::size_t>(bytes.size(), 1));
    if (!bytes.empty()) std::memcpy(content.bytes.get(), bytes.data(), bytes.size());
    content.size = bytes.size();
    return kResultSuccess;
  });
}

void TFile::Close() {
  buffer_.reset();
  size_ = 0;
  position_ = 0;
}

int TFile::Seek(std::uint64_t position) {
  if (position >= size_) return 1;
  position_ = position;
  return 0;
}

bool TFile::ReadLine(std::string& line, std::size_t n) {
  std::string_view view;
  const bool read = ReadLineView(view, n);
  line.assign(view);
  return read;
}

bool TFile::ReadLineView(std::string_view& line, std::size_t n) {
  line = {};
  if (position_ >= size_ || n < 2) return false;
  const std::size_t start = static_cast<std::size_t>(position_);
  const std::size_t maxBytes = n - 1;
  const std::size_t remaining = size_ - start;
  const std::size_t scan = std::min(remaining, maxBytes);
  const void* lf = std::memchr(buffer_.get() + start, '\n', scan);
  std::size_t length =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - (buffer_.get() + start)) + 1
         : scan;
  line = std::string_view(buffer_.get() + start, length);
  position_ += length;
  return true;
}

std::uint64_t TFile::CountLines(std::uint64_t* longest) const {
  std::uint64_t lines = 0;
  std::uint64_t maxLength = 0;
  std::size_t start = 0;
  const std::size_t size = size_;
  while (start < size) {
    const void* lf = std::memchr(buffer_.get() + start, '\n', size - start);
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get()) + 1
                         : size;
    maxLength = std::max<std::uint64_t>(maxLength, end - start);
    ++lines;
    start = end;
  }
  if (longest != nullptr) *longest = maxLength;
  return lines;
}

std::uint64_t TFile::CountCsvRecords(std::uint64_t* longest) const {
  std::uint64_t records = 0;
  std::uint64_t maxLength = 0;
  std::uint64_t length = 0;
  std::uint64_t quotes = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    const char c = buffer_[i];
    if (c == '"') ++quotes;
    if (c == '\n') {
      if (quotes % 2 == 1) {
        length += 2;  // delivered as a carriage return and a line feed
        continue;
      }
      ++length;
      maxLength = std::max(maxLength, length);
      ++records;
      length = 0;
      quotes = 0;
      continue;
    }
    ++length;
  }
  if (length > 0) {
    maxLength = std::max(maxLength, length);
    ++records;
  }
  if (longest != nullptr) *longest = maxLength;
  return records;
}

bool AppendCsvRecordLine(std::string& record, std::string_view line, std::uint64_t& quotes) {
  quotes += static_cast<std::uint64_t>(std::count(line.begin(), line.end(), '"'));
  if (quotes % 2 == 0) {
    record += line;
    return true;
  }
  // A line feed inside a quoted field stays in the record as CR LF.
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
    record += line;
    record += "\r\n";
  } else {
    record += line;
  }
  return false;
}

std::size_t TFile::ReadCsvRecord(std::string& record, std::size_t n) {
  record.clear();
  std::uint64_t quotes = 0;
  std::string_view line;
  while (position_ < size_) {
    // A limit below 2 leaves no room for a single byte: every line is too long for it.
    // Otherwise the line read holds at least one byte.
    if (!ReadLineView(line, n)) {
      ShowWarning("読み込みに失敗しました。レコードサイズ\n");
      record.clear();
      return 0;
    }
    const bool full = n != kNoLimit && line.size() == n - 1;
    if (full && line.back() != '\n' && position_ < size_) {
      ShowWarning("読み込みに失敗しました。レコードサイズ\n");
      record.clear();
      return 0;
    }
    if (AppendCsvRecordLine(record, line, quotes)) return record.size();
  }
  return record.size();
}
