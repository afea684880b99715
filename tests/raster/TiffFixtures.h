// TIFF fixtures of every kind the reader handles, made at test time by PIL (Debian's
// python3), gdal_translate and tiffcp, with the colours PIL decodes for each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tifffixtures {

// The size of every image fixture (odd, so rows carry padding and tiles are partial).
inline constexpr int kWidth = 37;
inline constexpr int kHeight = 23;

// One decoded picture: width, height and the colours of its rows from the top, as COLORREF
// 0x00BBGGRR (what CDib::GetPixelColor answers).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> colours;

  std::uint32_t At(int x, int y) const { return colours[static_cast<std::size_t>(y) * width + x]; }
};

// Makes the fixtures in dir (once per test program is enough) and returns false, with the
// failing step in error, when a tool is missing or fails. The files:
//   bw.tif          1 bit, min-is-black (PIL)
//   bw-white.tif    1 bit, min-is-white (gdal_translate NBITS=1 PHOTOMETRIC=MINISWHITE)
//   bw-tiled.tif    1 bit, min-is-black, 16 x 16 tiles (tiffcp)
//   pal4.tif        4-bit palette (gdal_translate NBITS=4)
//   pal16.tif       8-bit palette, colour map of 16-bit values (PIL)
//   pal8.tif        the same image, its colour map rewritten with the 8-bit values
//   pal-lzw.tif     pal16 with LZW strips (tiffcp)
//   pal-tiled.tif   pal16 in 16 x 16 tiles (tiffcp)
//   grey8.tif       8-bit grey (PIL)
//   grey16.tif      16-bit grey (PIL); raw values in Grey16Values
//   rgb.tif         8-bit RGB strips (gdal_translate)
//   rgb-be.tif      the same big-endian (tiffcp -B)
//   rgb-zip.tif     Deflate strips (tiffcp)
//   rgb-band.tif    RGB in separate planes (gdal_translate INTERLEAVE=BAND)
//   rgb-jpeg.tif    JPEG-compressed YCbCr (gdal_translate)
//   grey-at1000.tif big-endian 8-bit grey whose first directory lies at offset 1000, 72/1 dpi
bool Make(const std::filesystem::path& dir, std::string& error);

// The colours PIL decodes for each file of dir, by file name.
std::map<std::string, Picture> DecodeWithPil(const std::filesystem::path& dir,
                                             const std::vector<std::string>& files);

// The raw 16-bit values of grey16.tif as PIL reads them, rows from the top.
std::vector<int> Grey16Values(const std::filesystem::path& dir);

}  // namespace tifffixtures
