// The converted fundamental-data file from memory: the head checks, then every sheet read
// into a background of the head's kind, viewing its points in the bytes as a mapped file's
// sheets do, drawn once, then converted to Web Mercator (which copies the viewed points).
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "basemaps/fgd/KbnVlk.h"
#include "draw/KbnDraw.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The sheets are drawn: fonts and images need the application.
  fuzzsupport::EnsureGuiApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  VlkHeader header;
  if (ReadVlkHeader(bytes, size, header) != kResultSuccess) return 0;
  // The bytes the sheets view live as long as the sheets, like a mapped file.
  const auto owned = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  Kbn kbn(Kbn::kKindBasic);
  kbn.ReadVlk(*owned, "input.vlk", nullptr, owned);
  if (kbn.IsEmpty()) return 0;
  KbnDispSetting all;
  all.ShowAllShapes();
  all.ShowAllNames();
  kbn.SetDispSetting(all);
  constexpr int kSide = 64;
  QImage image(kSide, kSide, QImage::Format_RGB32);
  platform::Dc dc(&image);
  const FRECT e = kbn.Extent();
  VcTransform t;
  const double span = std::max(e.xmax - e.xmin, e.ymax - e.ymin);
  t.scaleX = t.scaleY = span > 0 && std::isfinite(span) ? kSide / span : 1.0;
  t.offsetX = -e.xmin * t.scaleX;
  t.offsetY = e.ymax * t.scaleY;
  t.scaleDenominator = 10000;
  KbnDraw drawer(nullptr, nullptr);
  const RECT rect{0, 0, kSide, kSide};
  DrawKbnPasses(drawer, kbn, dc, t, rect, rect, 0, kKbnPassCount);
  for (const auto& sheet : kbn.Sheets()) sheet->ToWebMercator();
  return 0;
}
