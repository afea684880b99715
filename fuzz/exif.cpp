// Exif: the reader of a JPEG's Exif block and the three writers on what it read. The first
// byte chooses what the editor changes (bit 0 the position, 1 the texts, 2 altitude and
// direction, 3 clears them); the rest is the JPEG. Whatever a writer makes must read again
// with a position, and an in-place update never changes the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fielddata/ExifInfo.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> jpeg(data + 1, size - 1);
  ExifInfo exif;
  exif.SetWriteTime(1700000000);
  const ResultCode read = exif.ReadJpegBytes(jpeg);
  if (read == kResultNoExif) {
    // A new block on whatever the bytes are.
    exif.latitude = 35.5;
    exif.longitude = 139.25;
    exif.latitudeRef = "N";
    exif.longitudeRef = "E";
    std::vector<std::uint8_t> out;
    if (exif.ReplaceApp1Bytes(jpeg, out) == kResultSuccess) {
      ExifInfo again;
      if (again.ReadJpegBytes(out) != kResultSuccess) std::abort();
    }
    return 0;
  }
  if ((choice & 1) != 0 || read != kResultSuccess) {
    exif.latitude = 90.0 * (choice & 0x30) / 0x30;
    exif.longitude = 179.99999999;
    exif.latitudeRef = "S";
    exif.longitudeRef = "W";
    for (auto f : {ExifInfo::kLatitude, ExifInfo::kLatitudeRef, ExifInfo::kLongitude, ExifInfo::kLongitudeRef}) {
      exif.changed[f] = true;
    }
  }
  if ((choice & 2) != 0) {
    exif.title = "題名";
    exif.model = (choice & 0x40) != 0 ? "" : "m";
    exif.photographerCopyright = "p";
    exif.originalDateTime = "2020:01:02 03:04:05";
    for (auto f : {ExifInfo::kTitle, ExifInfo::kModel, ExifInfo::kCopyright, ExifInfo::kOriginalDateTime}) {
      exif.changed[f] = true;
    }
  }
  if ((choice & 4) != 0) {
    const bool clear = (choice & 8) != 0;
    exif.altitude = clear ? -1.0 : 1234.56;
    exif.direction = clear ? -1.0 : 359.9;
    exif.directionRef = clear ? "" : "T";
    for (auto f : {ExifInfo::kAltitude, ExifInfo::kDirection, ExifInfo::kDirectionRef}) exif.changed[f] = true;
  }
  std::vector<std::uint8_t> out;
  ExifInfo rewriter = exif;
  if (rewriter.RewriteBytes(jpeg, out) == kResultSuccess) {
    ExifInfo again;
    if (again.ReadJpegBytes(out) != kResultSuccess) std::abort();
  }
  std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.end());
  bool rewritten = false;
  if (exif.UpdateInPlaceBytes(bytes, rewritten) == kResultSuccess && !rewritten && bytes.size() != jpeg.size()) {
    std::abort();
  }
  return 0;
}
