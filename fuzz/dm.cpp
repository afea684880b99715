// Fuzz target of the DM reader: the bytes read as a DM file of zone 9, opened as the
// program opens the DM background (converted to degrees, the Tokyo datum converted when
// the first byte is odd, Web Mercator when its second bit is set) and drawn in every step
// with every group on, the texts as recorded when its third bit is set, else with their
// styles, into a small image zoomed to the file's extent.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <QImage>

#include "basemaps/dm/Dm.h"
#include "draw/DmDraw.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/Dc.h"

namespace {

constexpr int kImageSide = 48;
constexpr int kZone = 9;

void Paint(const Dm& dm) {
  const FRECT& e = dm.Extent();
  const double width = e.xmax - e.xmin;
  const double height = e.ymax - e.ymin;
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return;
  VcTransform t;
  t.scaleX = t.scaleY = std::min(kImageSide / width, kImageSide / height);
  t.offsetX = -e.xmin * t.scaleX;
  t.offsetY = e.ymax * t.scaleY;
  t.scaleDenominator = 2500;
  QImage image(kImageSide, kImageSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  const RECT client{0, 0, kImageSide, kImageSide};
  DmDraw drawer(nullptr);
  DrawDmSteps(drawer, dm, dc, t, client, client, 1, 6);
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
  auto file = std::make_unique<DmData>();
  if (file->LoadDmBytes(bytes, "09sheet.dm", kZone, false, (choice & 1) != 0, true) != kResultSuccess) return 0;
  if ((choice & 2) != 0) file->ToWebMercator();
  Dm dm;
  DmDispSetting s;
  s.ShowAllGroups();
  s.recordedText.fill((choice & 4) != 0 ? 1 : 0);
  dm.SetDispSetting(s);
  dm.AddFile(std::move(file));
  Paint(dm);
  return 0;
}
