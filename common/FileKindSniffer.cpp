#include "common/FileKindSniffer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/DataKinds.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// One line read from offset: up to kSniffLineBytes bytes, ending after the first line feed.
// Empty at the end of the bytes.
Bytes ReadLineAt(Bytes head, std::size_t offset) {
  if (offset >= head.size()) return {};
  std::size_t n = 0;
  const std::size_t limit = std::min(kSniffLineBytes, head.size() - offset);
  while (n < limit) {
    if (head[offset + n++] == '\n') break;
  }
  return head.subspan(offset, n);
}

bool StartsWith(Bytes line, std::string_view prefix, std::size_t at = 0) {
  if (line.size() < at + prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (line[at + i] != static_cast<std::uint8_t>(prefix[i])) return false;
  }
  return true;
}

constexpr std::string_view kShapefileCode{"\x00\x00\x27\x0A", 4};  // 9994, big-endian
constexpr std::string_view kBinaryMagic = "Vandrelok Binary";
constexpr std::string_view kXmlStart = "<?xml";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kMapXmlRoot = "<地図";  // 7 bytes in UTF-8
constexpr std::string_view kDxfSection = "SECTION";

bool IsCSpace(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True when the line reads as the integer 0 the way a C integer read takes it: leading
// white space, a sign, then digits; a line with no digits there reads as 0 too.
bool ReadsAsZero(Bytes line) {
  std::size_t i = 0;
  while (i < line.size() && IsCSpace(line[i])) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (line[i] != '0') return false;
  }
  return true;
}

}  // namespace

int SniffFileKindFromBytes(std::span<const std::uint8_t> head, std::string_view extension) {
  head = head.first(std::min(head.size(), kSniffHeadBytes));
  const Bytes first = ReadLineAt(head, 0);
  if (first.empty()) return 0;

  if (StartsWith(first, kShapefileCode)) return kDataKindShpBackgroundGeographic;
  // Every version of the own binary file: the version digit after the magic is not read.
  if (StartsWith(first, kBinaryMagic)) return kDataKindVlt;

  const bool bom = StartsWith(first, kUtf8Bom);
  if (StartsWith(first, kXmlStart) || (bom && StartsWith(first, kXmlStart, kUtf8Bom.size()))) {
    if (EqualsIgnoreCase(extension, ".kml")) return kDataKindKml;
    const Bytes second = ReadLineAt(head, first.size());
    if (second.empty()) return kDataKindGen;
    return StartsWith(second, kMapXmlRoot) ? kDataKindMapXml : kDataKindGpx;
  }
  if (bom) return kDataKindGen;

  if (ReadsAsZero(first) && StartsWith(ReadLineAt(head, first.size()), kDxfSection)) {
    return kDataKindDxfBackground;
  }
  return kDataKindGen;
}

int SniffFileKindOfFile(std::string_view path) {
  std::vector<std::uint8_t> head;
  if (!ReadSniffHead(path, kSniffHeadBytes, head)) return 0;
  return SniffFileKindFromBytes(head, GetExtensionPart(path));
}

bool ReadSniffHead(std::string_view path, std::size_t maxBytes, std::vector<std::uint8_t>& head) {
  const std::string name(path);
  // Folders, pipes and devices are no files to open: a pipe would wait for a writer.
  std::FILE* f = OpenRegularFileForReading(name);
  if (f == nullptr) {
    ShowWarning("%s を開くことができません。", name.c_str());
    return false;
  }
  head.assign(maxBytes, 0);
  const std::size_t n = std::fread(head.data(), 1, head.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    ShowWarning("%s を開くことができません。", name.c_str());
    return false;
  }
  head.resize(n);
  if (head.empty()) {
    ShowWarning("%s サポートしていない形式です。", name.c_str());
    return false;
  }
  return true;
}
