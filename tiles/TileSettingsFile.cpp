/*
 * Turns CP932 text of "key=value" lines into the UTF-8 values under one key, and UTF-8 lines back
 * into such text. Reading from disk loads the bytes and passes them to the in-memory reader;
 * writing formats the whole text before the file is replaced. The reader does not apply the folder
 * check, so callers ask for it themselves.
 */
#include "tiles/TileSettingsFile.h"

#include <algorithm>

#include "common/FileUtil.h"
#include "common/TextHelpers.h"
#include "formats/FileBytes.h"
#include "platform/TextCodec.h"

ResultCode ReadTileSettings(std::span<const std::uint8_t> bytes, std::string_view key,
                            std::vector<std::string>& values) {
  values.clear();
  if (bytes.size() > kTileSettingsMaxBytes) return kResultBadFormat;
  if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end()) return kResultBadFormat;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t start = 0;
  while (start < text.size() && values.size() < kTileSettingsMaxValues) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The length is taken without the line end, so 9999 bytes plus CR LF still pass.
    if (line.size() > kTileSettingsMaxLineBytes) continue;
    // The second byte of a CP932 character is 0x40 or above, so neither "=" nor a line feed can be
    // half a character and the raw bytes can be searched. The first "=" splits the line; later
    // ones stay in the value.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Keys are ASCII; the value is converted only when the key matches.
    if (!EqualsIgnoreCase(TrimText(line.substr(0, eq)), key)) continue;
    values.push_back(TrimText(platform::Utf8FromCp932(line.substr(eq + 1))));
  }
  return kResultSuccess;
}

ResultCode ReadTileSettingsFile(const std::string& path, std::string_view key,
                                std::vector<std::string>& values) {
  values.clear();
  std::vector<std::uint8_t> bytes;
  const ResultCode r = LoadFileBytes(path, bytes, kTileSettingsMaxBytes);
  if (r != kResultSuccess) return r;
  return ReadTileSettings(bytes, key, values);
}

std::string FormatTileSettings(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += platform::Cp932FromUtf8(line);
    out += "\r\n";
  }
  return out;
}

ResultCode WriteTileSettingsFile(const std::string& path, const std::vector<std::string>& lines) {
  return WriteFileReplacing(path, FormatTileSettings(lines));
}

bool IsSafeSettingsFolder(std::string_view folder) {
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = folder.size();
    // Only a whole part refuses the folder: "a/../b" gives false, "a..b" true.
    if (folder.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}
