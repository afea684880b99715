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

// Turns every carriage return that precedes a line feed into nothing, in place.
void DropCrBeforeLf(std::string& s) {
  std::size_t out = 0;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') continue;
    s[out++] = s[i];
  }
  s.resize(out);
}

}  // namespace

template <typename Fill>
ResultCode TFile::Take(Fill fill) {
  std::string content;
  try {
    const ResultCode filled = fill(content);
    if (filled != kResultSuccess) return filled;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  } catch (const std::length_error&) {
    return kResultNoMemory;
  }
  DropCrBeforeLf(content);
  buffer_.swap(content);
  position_ = 0;
  return kResultSuccess;
}

ResultCode TFile::Load(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
  if (!file) return kResultCannotOpen;
  std::error_code ec;
  std::uintmax_t expected = std::filesystem::file_size(path, ec);
  if (ec) expected = 0;
  return Take([&file, expected](std::string& content) {
    // Read to the end rather than trusting the size: the file may change meanwhile. The
    // first read asks for one byte more than the size, so that a file that stayed as it
    // was is read at once into a buffer of its own size; a file that grew is read on in
    // large chunks.
    constexpr std::size_t kMinChunk = 4096;
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t chunk = std::max(kMinChunk, static_cast<std::size_t>(expected) + 1);
    std::size_t used = 0;
    for (;;) {
      content.resize(used + chunk);
      std::size_t got = std::fread(content.data() + used, 1, chunk, file.get());
      used += got;
      if (got < chunk) break;
      chunk = kChunk;
    }
    content.resize(used);
    return std::ferror(file.get()) ? kResultCannotOpen : kResultSuccess;
  });
}

ResultCode TFile::Assign(std::span<const std::uint8_t> bytes) {
  return Take([bytes](std::string& content) {
    content.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return kResultSuccess;
  });
}

void TFile::Close() {
  std::string().swap(buffer_);
  position_ = 0;
}

int TFile::Seek(std::uint64_t position) {
  if (position >= buffer_.size()) return 1;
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
  if (position_ >= buffer_.size() || n < 2) return false;
  const std::size_t start = static_cast<std::size_t>(position_);
  const std::size_t maxBytes = n - 1;
  const std::size_t remaining = buffer_.size() - start;
  const std::size_t scan = std::min(remaining, maxBytes);
  const void* lf = std::memchr(buffer_.data() + start, '\n', scan);
  std::size_t length =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - (buffer_.data() + start)) + 1
         : scan;
  line = std::string_view(buffer_.data() + start, length);
  position_ += length;
  return true;
}

std::uint64_t TFile::CountLines(std::uint64_t* longest) const {
  std::uint64_t lines = 0;
  std::uint64_t maxLength = 0;
  std::size_t start = 0;
  const std::size_t size = buffer_.size();
  while (start < size) {
    const void* lf = std::memchr(buffer_.data() + start, '\n', size - start);
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) + 1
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
  for (char c : buffer_) {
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

std::size_t TFile::ReadCsvRecord(std::string& record, std::size_t n) {
  record.clear();
  std::uint64_t quotes = 0;
  std::string_view line;
  while (position_ < buffer_.size()) {
    // A limit below 2 leaves no room for a single byte: every line is too long for it.
    // Otherwise the line read holds at least one byte.
    if (!ReadLineView(line, n)) {
      ShowWarning("読み込みに失敗しました。レコードサイズ\n");
      record.clear();
      return 0;
    }
    const bool full = n != kNoLimit && line.size() == n - 1;
    if (full && line.back() != '\n' && position_ < buffer_.size()) {
      ShowWarning("読み込みに失敗しました。レコードサイズ\n");
      record.clear();
      return 0;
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
