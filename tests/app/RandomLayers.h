// Random user layers of many objects over one area of Japan, written as the program writes
// them and opened in the document: the large scenes of the tests of the map's drawing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <string>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/generate/GenerateFormat.h"

namespace randomlayers {

// The area the objects lie in, in degrees.
constexpr double kXmin = 134.0, kXmax = 142.0, kYmin = 33.0, kYmax = 37.5;

// A coordinate as generate text, to a precision beyond any pixel of the tests.
inline std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", v);
  return text;
}

// Generate text of n points over the area.
inline std::string PointText(int n, std::mt19937& random) {
  std::uniform_real_distribution<double> x(kXmin, kXmax), y(kYmin, kYmax);
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + " " + Number(x(random)) + " " + Number(y(random)) + "\r\n";
  return text + "END\r\n";
}

// Generate text of n small hexagons over the area; every 97th is grown large times, so that
// it reaches over much of the map.
inline std::string PolygonText(int n, std::mt19937& random, double large) {
  std::uniform_real_distribution<double> x(kXmin, kXmax), y(kYmin, kYmax), size(0.002, 0.03);
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const double cx = x(random), cy = y(random);
    const double r = size(random) * (i % 97 == 0 ? large : 1.0);
    text += std::to_string(i) + " " + Number(cx) + " " + Number(cy) + "\r\n";
    for (int k = 0; k <= 6; ++k) {
      const double a = (k % 6) * 3.14159265358979 / 3 + 0.3;
      text += Number(cx + r * std::cos(a)) + " " + Number(cy + r * std::sin(a)) + "\r\n";
    }
    text += "END\r\n";
  }
  return text + "END\r\n";
}

// Generate text read and written to path as the program writes it (with its attribute CSV
// beside it), then opened as the newest user layer of doc; null where a step fails.
inline Gen* OpenAsUserLayer(CKivDoc& doc, const std::filesystem::path& path, const std::string& text) {
  Gen written;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (formats::generate::Read(std::span<const std::uint8_t>(bytes, text.size()), written) != kResultSuccess ||
      formats::generate::WriteFile(written, path.string()) != kResultSuccess) {
    return nullptr;
  }
  if (!doc.Users().OpenUserLayers({path.string()})) return nullptr;
  return dynamic_cast<Gen*>(doc.Users().Layers().back().get());
}

}  // namespace randomlayers
