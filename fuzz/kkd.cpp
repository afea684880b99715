// Fuzz target of the Digital Map 2500 reader: the first byte chooses the category (its low
// three bits) and the label pass (bit 4); the rest, split at NUL bytes, gives the files the
// category reads, in the order it asks for them. The layer is converted to degrees when its
// headers named a zone, then drawn in every step with every switch on into a small image,
// on the screen and, after the label pass, as a printed page.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "basemaps/kkd/Kkd.h"
#include "draw/KkdDraw.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/Dc.h"

namespace {

constexpr int kImageSide = 48;

void Paint(Kkd& layer, bool labels) {
  const FRECT& e = layer.Extent();
  const double width = e.xmax - e.xmin;
  const double height = e.ymax - e.ymin;
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return;
  VcTransform t;
  t.scaleX = t.scaleY = std::min(kImageSide / width, kImageSide / height);
  t.offsetX = -e.xmin * t.scaleX;
  t.offsetY = e.ymax * t.scaleY;
  t.scaleDenominator = 2500;
  KkdDispSetting s;
  for (int i = 0; i < KkdDispSetting::kSwitchCount; ++i) s.values[static_cast<std::size_t>(i)] = 1;
  const RECT client{0, 0, kImageSide, kImageSide};
  QImage image(kImageSide, kImageSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  KkdDraw drawer;
  DrawKkdSteps(drawer, {&layer}, s, dc, t, client, client, 0, KkdDraw::kStepEnd);
  if (!labels) return;
  drawer.PlaceLabels(layer, t, client, s);
  t.outputMode = kOutputPrint;
  DrawKkdSteps(drawer, {&layer}, s, dc, t, client, client, 0, KkdDraw::kStepEnd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::EnsureGuiApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::vector<std::string> files;
  std::string current;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      files.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  files.push_back(current);
  std::size_t next = 0;
  Kkd layer;
  const bool ok = layer.LoadCategory(choice & 7, [&](const std::string& name, std::string& bytes, std::string& path) {
    path = name;
    if (next >= files.size()) return kResultCannotOpen;
    bytes = files[next++];
    return kResultSuccess;
  });
  if (!ok) return 0;
  layer.SetDatum(2);
  layer.SetCoordinateKind(2);
  if (layer.PlaneZone() != 0) layer.PlaneToGeographic();
  Paint(layer, (choice & 8) != 0);
  return 0;
}
