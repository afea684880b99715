// Small datum correction grid files written by the tests themselves, in both published
// forms, and the ground distance used to compare converted points.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One node correction of a parameter file: eight-digit third-order code, arc-seconds.
struct ParLine {
  const char* code;
  double dLat;
  double dLon;
};

// The text form with a two-line header.
std::string MakeParText(const std::vector<ParLine>& lines);

// A GeoTIFF grid of width x height nodes; node (i, j) lies at (lon0 + i * 45",
// lat0 - j * 30") and holds lat[j * width + i], lon[j * width + i]. The options make the
// variants the reader must accept or refuse.
struct GridTiffOptions {
  bool tiled = true;
  std::uint32_t blockSide = 16;        // tile side, or rows per strip
  bool pixelIsPoint = true;            // PixelIsArea puts the tie point half a pixel off
  bool separatePlanes = true;
  std::uint16_t samples = 2;
  std::uint16_t bitsPerSample = 32;    // 32: float; 64: double
  bool deflatePredictor = true;        // DEFLATE with the floating-point predictor
  double scaleLonSeconds = 45;
  double scaleLatSeconds = 30;
  bool writeGeoTags = true;
};
std::string MakeGridTiff(double lon0, double lat0, std::uint32_t width, std::uint32_t height,
                         const std::vector<float>& lat, const std::vector<float>& lon,
                         const GridTiffOptions& options = {});

// Ground distance in metres between two nearby longitude/latitude points (degrees).
double GroundMetres(double lon1, double lat1, double lon2, double lat2);

}  // namespace testsupport
