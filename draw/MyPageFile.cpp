/*
 * Turns mark rows into one line of CP932 text and back. Loading cuts the first line out of the
 * bytes read, converts it to UTF-8, splits it into codes and asks the mark manager to add a row
 * for each code; saving formats the codes and hands the converted text to the replacing writer.
 * Nothing is kept between calls, and the caller's rows stay untouched until a line with the right
 * key has been parsed.
 */
#include "draw/MyPageFile.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"

namespace {

bool IsCp932LeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The first line of CP932 bytes without its line end, at most kMyPageLineBytes long and
// never ending inside a two-byte character.
std::string_view FirstLine(std::span<const std::uint8_t> bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != '\n') {
    // A lead byte takes the next byte with it, so with 9998 bytes taken a two-byte character would
    // make 10000 and is left out whole. A lead byte that ends the input counts as one byte, which
    // keeps end within the span.
    const std::size_t step = IsCp932LeadByte(bytes[end]) && end + 1 < bytes.size() ? 2 : 1;
    if (end + step > kMyPageLineBytes) break;
    end += step;
  }
  return {reinterpret_cast<const char*>(bytes.data()), end};
}

}  // namespace

std::optional<std::vector<int>> ParseMyPageLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  if (!EqualsIgnoreCase(TrimText(line.substr(0, eq)), kMyPageKey)) return std::nullopt;
  const std::string value = TrimText(line.substr(eq + 1));
  CsvTokenizer tokens(value);
  std::vector<int> codes;
  for (int n = 0; n < MarkManager::kMaxMyPage; ++n) {
    std::optional<std::string> token = tokens.Token();
    if (!token) break;
    const long long v = ReadLeadingInteger(*token);
    // The range check comes before the cast because 4294967297 would otherwise wrap to 1 and name
    // another mark.
    codes.push_back(v < INT_MIN || v > INT_MAX ? -1 : static_cast<int>(v));
  }
  return codes;
}

ResultCode ReadMyPageFile(std::span<const std::uint8_t> bytes, const MarkManager& marks,
                          std::vector<MarkRow>& rows) {
  const std::optional<std::vector<int>> codes =
      ParseMyPageLine(platform::Utf8FromCp932(FirstLine(bytes)));
  if (!codes) return kResultNoData;
  rows.clear();
  for (int code : *codes) marks.AddMyPageRow(rows, code);
  return kResultSuccess;
}

ResultCode LoadMyPageFile(const std::filesystem::path& path, const MarkManager& marks,
                          std::vector<MarkRow>& rows) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(path), &std::fclose);
  if (in == nullptr) return kResultCannotOpen;
  // The first line is all that counts; a two-byte character may straddle the limit.
  std::vector<std::uint8_t> head(kMyPageLineBytes + 1);
  // Shrinking to the count read keeps the buffer's zero bytes out of the parsed line.
  head.resize(std::fread(head.data(), 1, head.size(), in.get()));
  // A short read can mean end of file or a failure, and only the stream's error flag tells them
  // apart.
  if (std::ferror(in.get()) != 0) return kResultCannotOpen;
  return ReadMyPageFile(head, marks, rows);
}

std::string FormatMyPageFile(std::span<const MarkRow> rows) {
  std::string text = std::string(kMyPageKey) + "=";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(rows[i].code);
  }
  text += '\n';
  return text;
}

ResultCode SaveMyPageFile(const std::filesystem::path& path, std::span<const MarkRow> rows) {
  return WriteFileReplacing(path, platform::Cp932FromUtf8(FormatMyPageFile(rows)));
}
