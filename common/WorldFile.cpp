/*
 * Builds the six lines of a world file in memory and writes them in one go. For x 0 to 100, y 0 to
 * 50 and 200 x 100 pixels the numbers are 0.5, 0, 0, -0.5, 0.25 and 49.75.
 */
#include "common/WorldFile.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/FileUtil.h"

namespace {

void AppendNumberLine(std::string& text, double value) {
  char buffer[512];  // "%.14f" of the largest double needs about 325 characters
  std::snprintf(buffer, sizeof buffer, "%.14f\n", value);
  text += buffer;
}

}  // namespace

ResultCode WriteWorldFile(std::string_view path, const FRECT& extent, int width, int height) {
  const double pixelWidth = (extent.xmax - extent.xmin) / width;
  // Taking ymin minus ymax makes the step negative, as rows run downward while y runs up. Both
  // width and height must be non-zero.
  const double pixelHeight = (extent.ymin - extent.ymax) / height;
  std::string text;
  AppendNumberLine(text, pixelWidth);
  text += "0.0\n";
  text += "0.0\n";
  AppendNumberLine(text, pixelHeight);
  AppendNumberLine(text, extent.xmin + pixelWidth / 2);
  AppendNumberLine(text, extent.ymax + pixelHeight / 2);

  const std::string file(path);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (WriteFileReplacing(file, std::span<const std::uint8_t>(bytes, text.size())) !=
      kResultSuccess) {
    ShowWarning("ワールドファイル %s\nを開くことができません。", file.c_str());
    return kResultCannotOpen;
  }
  return kResultSuccess;
}
