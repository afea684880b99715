// Fuzz target of the Digital Map 25000 reader: the first byte picks the theme (and Web
// Mercator with its high bit); the rest, split at NUL bytes, gives the sheet file, the point
// file, the mesh point file and the bytes of every record file of the set. A layer that
// loads is shaded, coloured and drawn in every step with every switch on into a small image.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "basemaps/sal/SalBackground.h"
#include "draw/SalDraw.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/Dc.h"

namespace {

constexpr int kImageSide = 48;
constexpr std::array<int, 9> kThemes = {16, 14, 5, 17, 4, 3, 1, 2, 12};
// The record file each theme reads first; the others of the theme (names, points) are empty.
constexpr std::array<const char*, 9> kMainFiles = {"MH.sal", "KO.sal", "CM.sal", "SK.sal", "KK.sal",
                                                   "GK.sal", "DK.sal", "TK.sal", "KJ.sal"};

void Paint(SalBackground& sal) {
  const FRECT& e = sal.Layers().front()->Extent();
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
  DrawSalShading(sal, dc, t, client, client);
  SalDraw drawer;
  DrawSalSteps(drawer, sal, dc, t, client, client, 1, 4);
  for (const auto& layer : sal.Layers()) drawer.PlaceLabels(*layer, sal.DispSetting(), t, client);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::EnsureGuiApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t pick = data[0] % kThemes.size();
  const int theme = kThemes[pick];
  const std::string mainFile = kMainFiles[pick];
  const bool mercator = (data[0] & 0x80) != 0;
  std::array<std::span<const std::uint8_t>, 4> parts{};
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const fuzzsupport::SplitInput split = fuzzsupport::SplitAt(rest, 0);
    parts[i] = split.head;
    rest = split.tail;
  }
  const SalFileSource source = [&parts, &mainFile](const std::string& suffix, std::vector<std::uint8_t>& out) {
    const std::span<const std::uint8_t> p = suffix == ".slm"     ? parts[0]
                                            : suffix == ".slp"   ? parts[1]
                                            : suffix == "MH.slp" ? parts[2]
                                            : suffix == mainFile ? parts[3]
                                                                 : std::span<const std::uint8_t>{};
    out.assign(p.begin(), p.end());
    return kResultSuccess;
  };
  auto layer = std::make_unique<Sal>();
  if (layer->LoadFrom("/fuzz/sheet", theme, source) != kResultSuccess) return 0;
  SalBackground sal;
  SalDispSetting s;
  s.switches.fill(1);
  sal.SetDispSetting(s);
  layer->ComputeShading(sal.DispSetting().relief);
  if (mercator) layer->ToWebMercator();
  sal.Layers().push_back(std::move(layer));
  sal.UpdateSalRelief(false, nullptr);
  Paint(sal);
  return 0;
}
