/*
 * Holds the arithmetic and text rules behind the image output dialogs. The size functions work on
 * plain numbers, and both path functions rest on LowerExtension, so they agree on what counts as
 * an extension.
 */
#include "furniture/ImageOutput.h"

#include <cstdio>


namespace {

constexpr std::uint32_t kKilo = 1024;
constexpr std::uint32_t kMega = 1048576;

std::string LowerExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "maps.v2/image" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) {
    // Only ASCII letters change and the length stays the same, which WorldFilePathFor relies on
    // when it cuts the extension off.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

std::string ImageDataSizeText(int width, int height) {
  // Counted in 32 bits as the dialog always has; a larger product wraps.
  const std::uint32_t bytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 3u;
  char text[48];
  if (bytes < kKilo) {
    std::snprintf(text, sizeof text, "%u bytes", bytes);
  } else if (bytes < kMega) {
    // For example, 100 x 100 pixels make 30000 bytes, shown as "29.3 KB".
    std::snprintf(text, sizeof text, "%0.1f KB", bytes / static_cast<double>(kKilo));
  } else {
    std::snprintf(text, sizeof text, "%0.1f MB", bytes / static_cast<double>(kMega));
  }
  return text;
}

std::string CheckPrintImageSize(double scale, int width, int height) {
  // Written as a negated comparison so that a NaN scale is refused too.
  if (!(scale >= kMinImageScale)) return "縮尺は、10以上で指定して下さい。";
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  if (w > kMaxImageSide) return "幅は 32767 ピクセル以下で設定して下さい。";
  if (h > kMaxImageSide) return "高さは 32767 ピクセル以下で設定して下さい。";
  // Sides that pass singly can fail together: 20000 x 20000 needs 1200000000 bytes.
  if (std::uint64_t{w} * h * 3 > kMaxImageBytes) {
    return "ファイルサイズが、1GBより小さくなるように設定して下さい。";
  }
  return {};
}

bool IsImageOutputExtension(std::string_view path) {
  const std::string ext = LowerExtension(path);
  return ext == ".bmp" || ext == ".png" || ext == ".jpg" || ext == ".tif";
}

std::string WorldFilePathFor(std::string_view imagePath) {
  const std::string ext = LowerExtension(imagePath);
  const char* world = nullptr;
  if (ext == ".bmp") world = ".bpw";
  if (ext == ".png") world = ".pgw";
  if (ext == ".jpg") world = ".jgw";
  if (ext == ".tif") world = ".tfw";
  if (world == nullptr) return {};
  // The stem keeps its own case: "Map.JPG" gives "Map.jgw".
  return std::string(imagePath.substr(0, imagePath.size() - ext.size())) + world;
}
