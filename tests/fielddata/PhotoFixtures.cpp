/*
 * Makes small one-colour images with ImageMagick and writes and reads their metadata with exiftool
 * and exiv2, so that photo code can be checked against outside tools. A tagged photo starts as a
 * plain JPEG that then goes through exiftool; the readers run a tool and trim what it prints. Text
 * is turned into code page 932 on the way into exiftool and back into UTF-8 on the way out. The
 * order of the JPEG segments is handled by a small python program.
 */
#include "tests/fielddata/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace photofixtures {

namespace {

// Strips line ends and spaces from the back but only spaces from the front. Text of nothing but
// spaces becomes empty in the first loop, so the second has nothing to scan.
std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

// Drops the sign, because Exif keeps the hemisphere in a separate reference tag: -35.5 becomes
// "35.500000000" and the caller adds S or W.
std::string Degrees(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9f", v < 0 ? -v : v);
  return text;
}

// Walks the segments of a JPEG and prints the kind of each APP1, or moves the first XMP
// APP1 ahead of every other segment.
constexpr const char* kSegments = R"(
import sys
path, mode = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
pos, segs = 2, []
while pos + 4 <= len(data) and data[pos] == 0xFF:
    m = data[pos + 1]
    if m == 0xDA:
        break
    n = int.from_bytes(data[pos + 2:pos + 4], 'big')
    segs.append((m, data[pos:pos + 2 + n]))
    pos += 2 + n
rest = data[pos:]
if mode == 'list':
    for m, s in segs:
        if m == 0xE1:
            body = s[4:]
            print('Exif' if body.startswith(b'Exif') else 'XMP' if body.startswith(b'http://ns.adobe.com/xap/') else 'other')
else:
    xmp = [s for m, s in segs if m == 0xE1 and s[4:].startswith(b'http://ns.adobe.com/xap/')]
    others = [s for m, s in segs if not (m == 0xE1 and s[4:].startswith(b'http://ns.adobe.com/xap/'))]
    open(path, 'wb').write(data[:2] + b''.join(xmp[:1] + others) + rest)
)";

}  // namespace

bool HaveTools() {
  return testsupport::HaveTool("convert") && testsupport::HaveTool("exiftool") && testsupport::HaveTool("exiv2");
}

void MakeJpeg(const std::filesystem::path& path, int width, int height, const std::string& colour) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // "xc:" is a canvas of a single colour, and the "jpg:" prefix fixes the format whatever the
  // file's extension is.
  const auto r = testsupport::Run({"convert", "-size", size, "xc:" + colour, "-quality", "90", "jpg:" + path.string()});
  ASSERT_EQ(r.exitCode, 0) << path;
}

void MakePng(const std::filesystem::path& path, int width, int height, const std::string& colour) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // "png24:" forces plain RGB; otherwise ImageMagick may choose a palette for an image of one
  // colour.
  const auto r = testsupport::Run({"convert", "-size", size, "xc:" + colour, "png24:" + path.string()});
  ASSERT_EQ(r.exitCode, 0) << path;
}

// exiftool knows no code page 932: the texts pass through it byte for byte as Latin-1, and
// the arguments go in a file of code page 932 bytes.
bool Exiftool(const std::filesystem::path& path, const std::vector<std::string>& args) {
  std::string lines;
  // With -@ exiftool takes one argument per line, so an argument must not contain a line break
  // itself.
  for (const std::string& arg : args) lines += platform::Cp932FromUtf8(arg) + "\n";
  const std::filesystem::path argsFile = path.string() + ".args";
  testsupport::WriteFileBytes(argsFile, lines);
  // -overwrite_original keeps exiftool from leaving a backup copy beside the photo, and -m lets it
  // write despite minor errors.
  const auto r = testsupport::Run({"exiftool", "-q", "-q", "-m", "-overwrite_original", "-charset", "Latin", "-charset",
                                   "exif=Latin", "-@", argsFile.string(), path.string()});
  std::filesystem::remove(argsFile);
  return r.exitCode == 0;
}

void MakeGeotagged(const std::filesystem::path& path, double lat, double lon, const std::string& byteOrder,
                   const std::vector<std::string>& more) {
  // A failed ASSERT in MakeJpeg leaves only MakeJpeg. The tagging below still runs and then
  // reports its own failure for the missing file.
  MakeJpeg(path, 64, 48);
  // exiftool applies the byte order only when it creates the Exif block, which is the case here
  // because the JPEG is new.
  std::vector<std::string> args{"-ExifByteOrder=" + byteOrder,
                                "-GPSLatitude=" + Degrees(lat),
                                std::string("-GPSLatitudeRef=") + (lat < 0 ? "S" : "N"),
                                "-GPSLongitude=" + Degrees(lon),
                                std::string("-GPSLongitudeRef=") + (lon < 0 ? "W" : "E")};
  args.insert(args.end(), more.begin(), more.end());
  ASSERT_TRUE(Exiftool(path, args)) << path;
}

std::string ExiftoolValue(const std::filesystem::path& path, const std::string& tag, bool numeric) {
  // -s3 prints the bare value without the tag name. Without -n exiftool gives its worded form,
  // such as "North" for a latitude reference of N.
  std::vector<std::string> argv{"exiftool", "-q", "-q", "-charset", "Latin", "-charset", "exif=Latin", "-s3"};
  if (numeric) argv.push_back("-n");
  argv.push_back("-" + tag);
  argv.push_back(path.string());
  return Trim(platform::Utf8FromCp932(testsupport::Run(argv).out));
}

std::string Exiv2Value(const std::filesystem::path& path, const std::string& key) {
  // -K limits the output to the one key and -Pv to its value, so nothing but line ends and spaces
  // needs removing.
  return Trim(testsupport::Run({"exiv2", "-q", "-K", key, "-Pv", "pr", path.string()}).out);
}

bool Exiv2Reads(const std::filesystem::path& path) {
  const auto r = testsupport::Run({"exiv2", "-pa", "pr", path.string()});
  // A photo without any metadata prints nothing and so counts as not read, even if exiv2 ends
  // without an error.
  return r.exitCode == 0 && !r.out.empty();
}

void MakeXmpFirst(const std::filesystem::path& path, const std::string& xmpTitle) {
  // The photo must already hold Exif, as the last check wants exactly one XMP and one Exif
  // segment. The title is written first because it creates the XMP segment that the python program
  // then moves to the front.
  ASSERT_TRUE(Exiftool(path, {"-XMP-dc:Title=" + xmpTitle}));
  ASSERT_EQ(testsupport::RunPython(kSegments, {path.string(), "move"}).exitCode, 0);
  ASSERT_EQ(App1Kinds(path), (std::vector<std::string>{"XMP", "Exif"}));
}

std::vector<std::string> App1Kinds(const std::filesystem::path& path) {
  std::vector<std::string> kinds;
  std::istringstream lines(testsupport::RunPython(kSegments, {path.string(), "list"}).out);
  for (std::string line; std::getline(lines, line);) {
    // A photo without APP1 segments gives an empty list, not a list with one empty name.
    if (!line.empty()) kinds.push_back(line);
  }
  return kinds;
}

}  // namespace photofixtures
