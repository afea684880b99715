// Fuzz target of the DXF reader: the bytes read as a drawing, then opened as the program
// opens a DXF background (millimetres scaled to metres, zone 9 converted to degrees, the
// Tokyo datum converted when the first byte is odd, Web Mercator when its second bit is
// set) and drawn by its drawer: the figures and the texts, with the colour numbers and the
// texts' own sizes, into a small image zoomed to the drawing's extent.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include <QImage>

#include "common/CoordinateCodes.h"
#include "draw/DxfDraw.h"
#include "formats/dxf/DxfFile.h"
#include "fuzz/support/FuzzSupport.h"
#include "layers/dxf/Dxf.h"
#include "platform/Dc.h"

namespace {

constexpr int kImageSide = 48;
constexpr int kZone = 9;

void Paint(DxfDraw& drawer, const Dxf& layer) {
  const FRECT& e = layer.Extent();
  const double width = e.xmax - e.xmin;
  const double height = e.ymax - e.ymin;
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return;
  VcTransform t;
  t.scaleX = t.scaleY = std::min(kImageSide / width, kImageSide / height);
  t.offsetX = -e.xmin * t.scaleX;
  t.offsetY = e.ymax * t.scaleY;
  t.scaleDenominator = 25000;
  QImage image(kImageSide, kImageSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  const RECT client{0, 0, kImageSide, kImageSide};
  for (const bool texts : {false, true}) {
    PrepareDrawer(drawer, &dc, t, client, client);
    drawer.DrawLayer(texts);
    drawer.SetSurface(nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::EnsureGuiApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  Dxf layer;
  if (layer.LoadBytes(bytes, "drawing.dxf") != kResultSuccess) return 0;
  if (!layer.ConvertFromPlane(kUnitMillimetre, (choice & 1) != 0, kZone)) return 0;
  if ((choice & 2) != 0) layer.ToWebMercator();
  DxfDraw drawer(&layer);
  Paint(drawer, layer);
  return 0;
}
