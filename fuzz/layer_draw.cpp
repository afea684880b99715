// A user layer read from a file (Generate text or the binary layer file, told apart by the
// sniffer as the program does) and drawn by its drawer after what the program does on
// opening it: on screen with the view zoomed to the layer's extent, and as a band of a
// print over a fixed view around Tokyo, with vertex marks, end-point marks and arrowheads
// on. Drawing is where coordinates from the file become device units.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <QImage>

#include "common/DataKinds.h"
#include "common/FileKindSniffer.h"
#include "layers/DrawSetting.h"
#include "draw/FillPatterns.h"
#include "draw/GenDraw.h"
#include "draw/MarkManager.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/LayerOpening.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

namespace {

constexpr int kImageSide = 48;
// Arrowheads on every line, whatever its style.
constexpr std::int32_t kArrowsOnEveryLine = 4;

MarkManager* g_marks = nullptr;
FillPatterns* g_patterns = nullptr;

void Paint(GenDraw& drawer, const VcTransform& transform, const RECT& update) {
  QImage image(update.right - update.left, update.bottom - update.top, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  const RECT client{0, 0, kImageSide, kImageSide};
  PrepareDrawer(drawer, &dc, transform, client, update);
  drawer.Draw();
  drawer.SetSurface(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::EnsureGuiApplication();
  g_marks = new MarkManager();  // both live as long as the process
  g_patterns = new FillPatterns();
  g_patterns->LoadFillPatterns();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Gen layer;
  const int kind = SniffFileKindFromBytes(bytes, ".gen");
  if (kind == kDataKindVlt || kind == kDataKindVltOld) {
    if (layer.ParseBinary(bytes, nullptr) < 0) return 0;
    layer.CalcExtent();
  } else {
    const auto path = fuzzsupport::WriteFuzzFile("layer.gen", bytes);
    fuzzsupport::RemoveFuzzFile("layer.csv");
    if (layer.Load(path.string()) != kResultSuccess) return 0;
  }
  if (!fuzzsupport::OpenLikeTheProgram(layer, false)) return 0;

  GenDraw drawer(&layer, g_marks, g_patterns);
  DrawSetting settings = drawer.DisplaySettings();
  settings.lineFlags |= DrawSetting::kVertexBit | kArrowsOnEveryLine;
  drawer.SetDisplaySettings(settings);

  const FRECT& e = layer.Extent();
  const double width = e.xmax - e.xmin;
  const double height = e.ymax - e.ymin;
  if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) {
    VcTransform full;
    full.scaleX = full.scaleY = std::min(kImageSide / width, kImageSide / height);
    full.offsetX = -e.xmin * full.scaleX;
    full.offsetY = e.ymax * full.scaleY;
    full.scaleDenominator = 25000;
    if (full.scaleX > 0 && std::isfinite(full.offsetX) && std::isfinite(full.offsetY)) {
      Paint(drawer, full, RECT{0, 0, kImageSide, kImageSide});
    }
  }

  // 139 to 141 E, 35 to 37 N printed at 300 dpi, the lower half of the page drawn now.
  VcTransform print;
  print.scaleX = print.scaleY = kImageSide / 2.0;
  print.offsetX = -139.0 * print.scaleX;
  print.offsetY = 37.0 * print.scaleY;
  print.scaleDenominator = 200000;
  print.outputMode = kOutputPrint;
  print.dpi = 300;
  Paint(drawer, print, RECT{0, kImageSide / 2, kImageSide, kImageSide});
  return 0;
}
