#include "tests/common/GridFixtures.h"

#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace testsupport {

std::string MakeParText(const std::vector<ParLine>& lines) {
  std::string text = "JGD2000 TKY2JGD test grid\nMeshCode   dB(sec)   dL(sec)\n";
  char buffer[96];
  for (const ParLine& line : lines) {
    std::snprintf(buffer, sizeof buffer, "%s %10.5f %10.5f\n", line.code, line.dLat, line.dLon);
    text += buffer;
  }
  return text;
}

namespace {

const TIFFFieldInfo kGeoFields[] = {
    {33550, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
    {33922, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
    {34735, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
};

// The values of one sample plane (or of all samples interleaved) of the block at (x0, y0).
std::vector<unsigned char> Block(const std::vector<float>& lat, const std::vector<float>& lon,
                                 std::uint32_t width, std::uint32_t height, std::uint32_t x0,
                                 std::uint32_t y0, std::uint32_t bw, std::uint32_t bh, int plane,
                                 const GridTiffOptions& o) {
  std::uint32_t perPixel = o.separatePlanes ? 1 : o.samples;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(bw) * bh * perPixel * o.bitsPerSample / 8);
  for (std::uint32_t r = 0; r < bh; ++r) {
    for (std::uint32_t c = 0; c < bw; ++c) {
      for (std::uint32_t k = 0; k < perPixel; ++k) {
        int sample = o.separatePlanes ? plane : static_cast<int>(k);
        double v = 0;
        std::uint32_t x = x0 + c, y = y0 + r;
        if (x < width && y < height && sample < 2) v = (sample == 0 ? lat : lon)[y * width + x];
        std::size_t i = (static_cast<std::size_t>(r) * bw + c) * perPixel + k;
        if (o.bitsPerSample == 64) {
          reinterpret_cast<double*>(bytes.data())[i] = v;
        } else {
          reinterpret_cast<float*>(bytes.data())[i] = static_cast<float>(v);
        }
      }
    }
  }
  return bytes;
}

}  // namespace

std::string MakeGridTiff(double lon0, double lat0, std::uint32_t width, std::uint32_t height,
                         const std::vector<float>& lat, const std::vector<float>& lon,
                         const GridTiffOptions& o) {
  TempDir dir;
  std::filesystem::path file = dir / "grid.tif";
  TIFF* tif = TIFFOpen(file.c_str(), "w");
  if (tif == nullptr) throw std::runtime_error("cannot write test TIFF");
  TIFFMergeFieldInfo(tif, kGeoFields, 3);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, o.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, o.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
               o.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (o.samples > 1) {
    std::vector<std::uint16_t> extra(o.samples - 1, EXTRASAMPLE_UNSPECIFIED);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, o.samples - 1, extra.data());
  }
  if (o.deflatePredictor) {
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
  } else {
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  }
  if (o.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, o.blockSide);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, o.blockSide);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, o.blockSide);
  }
  if (o.writeGeoTags) {
    double scale[3] = {o.scaleLonSeconds / 3600, o.scaleLatSeconds / 3600, 0};
    double half = o.pixelIsPoint ? 0.0 : 0.5;
    double tie[6] = {0, 0, 0, lon0 - half * scale[0], lat0 + half * scale[1], 0};
    std::uint16_t keys[] = {1, 1, 0, 2, 1024, 0, 1, 2, 1025, 0, 1,
                            static_cast<std::uint16_t>(o.pixelIsPoint ? 2 : 1)};
    TIFFSetField(tif, 33550, 3, scale);
    TIFFSetField(tif, 33922, 6, tie);
    TIFFSetField(tif, 34735, static_cast<int>(std::size(keys)), keys);
  }
  int planes = o.separatePlanes ? o.samples : 1;
  std::uint32_t bw = o.tiled ? o.blockSide : width;
  for (int plane = 0; plane < planes; ++plane) {
    for (std::uint32_t y = 0; y < height; y += o.blockSide) {
      for (std::uint32_t x = 0; x < width; x += bw) {
        std::uint32_t bh = o.tiled ? o.blockSide : std::min(o.blockSide, height - y);
        std::vector<unsigned char> data = Block(lat, lon, width, height, x, y, bw, bh, plane, o);
        tmsize_t ok = o.tiled
                          ? TIFFWriteTile(tif, data.data(), x, y, 0, static_cast<std::uint16_t>(plane))
                          : TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y, static_cast<std::uint16_t>(plane)),
                                                  data.data(), static_cast<tmsize_t>(data.size()));
        if (ok < 0) {
          TIFFClose(tif);
          throw std::runtime_error("cannot write test TIFF block");
        }
      }
    }
  }
  TIFFClose(tif);
  return ReadFileBytes(file);
}

double GroundMetres(double lon1, double lat1, double lon2, double lat2) {
  constexpr double kMetresPerDegree = 6378137.0 * std::numbers::pi / 180;
  double dy = (lat2 - lat1) * kMetresPerDegree;
  double dx = (lon2 - lon1) * kMetresPerDegree * std::cos((lat1 + lat2) / 2 * std::numbers::pi / 180);
  return std::hypot(dx, dy);
}

}  // namespace testsupport
