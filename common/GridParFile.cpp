/*
 * Reads the grid's text line by line, cutting each line into fields and trying them as a mesh code
 * with two corrections. A line that fails this is header before the first data line and an error
 * after it. The nodes gather in a local set that joins the caller's only after the last line, so a
 * failed read leaves the caller's nodes as they were.
 */
#include "common/GridParFile.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "common/GridGeoTiff.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The whole field must be used up, so 12.5x fails. from_chars also reads inf and nan, which is why
// the value is tested for being finite.
bool ParseCorrection(std::string_view text, float& value) {
  double v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (!std::isfinite(v) || std::fabs(v) >= kMaxCorrectionSeconds) return false;
  value = static_cast<float>(v);
  return true;
}

// A third-order mesh code pp qq r s u v: r and s run 0-7, u and v 0-9. Gives the whole
// arc-seconds of the mesh's south-west corner.
bool ParseMeshCode(std::string_view text, long long& lonSeconds, long long& latSeconds) {
  if (text.size() != 8) return false;
  int d[8];
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    d[i] = text[i] - '0';
  }
  int p = d[0] * 10 + d[1], q = d[2] * 10 + d[3], r = d[4], s = d[5], u = d[6], v = d[7];
  if (r > 7 || s > 7) return false;
  // 46303582 gives latitude 46 * 2400 + 3 * 300 + 8 * 30 = 111540 and longitude 130 * 3600 + 5 *
  // 450 + 2 * 45 = 470340.
  latSeconds = p * 2400LL + r * 300LL + u * static_cast<long long>(kNodeStepLatSeconds);
  lonSeconds = (q + 100) * 3600LL + s * 450LL + v * static_cast<long long>(kNodeStepLonSeconds);
  return true;
}

// A data line is exactly a third-order code, a latitude and a longitude correction.
bool ParseDataLine(const std::vector<std::string_view>& fields, long long& lon, long long& lat,
                   float& dLat, float& dLon) {
  return fields.size() == 3 && ParseMeshCode(fields[0], lon, lat) &&
         ParseCorrection(fields[1], dLat) && ParseCorrection(fields[2], dLon);
}

}  // namespace

ResultCode ReadGridParFile(std::span<const std::uint8_t> bytes, GridNodes& nodes,
                           std::string& detail) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  GridNodes read;
  bool inData = false;
  int headerLines = 0;
  long long lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank lines count too, so the number in the message matches the line in the file.
    ++lineNumber;

    long long lon = 0, lat = 0;
    float dLat = 0, dLon = 0;
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.empty()) continue;  // blank line
    if (ParseDataLine(fields, lon, lat, dLat, dLon)) {
      inData = true;
      read.Add(lon, lat, dLat, dLon);
      continue;
    }
    // Before the first data line anything is header, even a line that begins with digits.
    if (inData) {
      detail = std::to_string(lineNumber) + " 行目の形式が正しくありません。";
      return kResultBadFormat;
    }
    // The 65th non-blank header line ends the loop, and the lack of a data line is then reported
    // below.
    if (++headerLines > kMaxParHeaderLines) break;
  }
  if (!inData) {
    detail = "メッシュコードと補正量の行がありません。";
    return kResultBadFormat;
  }
  nodes.Merge(std::move(read));
  return kResultSuccess;
}
