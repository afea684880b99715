/*
 * Recognises GPX by its root tag and feeds a file or a block of bytes to the XML parser, which
 * reports to the caller's handler. The Read overload for bytes and ReadFile each wrap their input
 * in a byte source and end in the same Read.
 */
#include "formats/gpx/GpxFormat.h"

#include <string_view>

#include "common/XmlParse.h"

namespace formats::gpx {

bool Identify(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                        std::min(bytes.size(), kGpxIdentifyBytes));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '<') return false;
  // Each "<" is tried in turn, so an XML declaration or a comment before the root does no harm.
  for (std::size_t at = text.find("<"); at != std::string_view::npos;
       at = text.find("<", at + 1)) {
    std::string_view tag = text.substr(at + 1);
    const std::size_t colon = tag.find_first_of(":> \t\r\n/");
    // Drops a namespace prefix: "g:gpx>" becomes "gpx>". A colon inside an attribute is not
    // reached, because the blank before it stops the search.
    if (colon != std::string_view::npos && tag[colon] == ':') tag.remove_prefix(colon + 1);
    // A delimiter must follow, so "<gpxx>" does not match, nor does a "<gpx" cut off by the end of
    // the bytes.
    if (tag.starts_with("gpx") && tag.size() > 3 &&
        std::string_view(" \t\r\n>/").find(tag[3]) != std::string_view::npos)
      return true;
  }
  return false;
}

ResultCode Read(platform::ByteSource& source, const std::string& path, GpxHandler& handler) {
  if (ParseXmlSource(source, path, handler)) return kResultSuccess;
  if (handler.TooLarge())
    ShowWarning("%s\nGPXファイルが大きすぎます。読み込めるのは %zu 点までです。", path.c_str(),
                kMaxGpxPoints);
  return kResultReported;
}

ResultCode Read(std::span<const std::uint8_t> bytes, const std::string& path,
                GpxHandler& handler) {
  platform::SpanByteSource source(bytes);
  return Read(source, path, handler);
}

ResultCode ReadFile(const std::string& path, GpxHandler& handler) {
  platform::FileByteSource file;
  if (!file.Open(path)) {
    ShowWarning("%s を開けませんでした。　%s", path.c_str(), "");
    return kResultReported;
  }
  return Read(file, path, handler);
}

}  // namespace formats::gpx
