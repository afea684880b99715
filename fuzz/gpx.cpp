// Fuzz target of the GPX reader: the bytes are one document read through the handler with a
// small point cap, so that the stop on too many points is reached too; whatever was read is
// turned into the rows of every import product and written back as GPX.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/gpx/GpxFormat.h"
#include "formats/gpx/GpxWriter.h"
#include "platform/UiServices.h"

namespace {

constexpr std::size_t kFuzzMaxPoints = 5000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::RecordingUiServices ui;
  platform::SetUiServices(&ui);
  const std::span<const std::uint8_t> bytes(data, size);
  (void)formats::gpx::Identify(bytes);
  formats::gpx::GpxHandler handler(kFuzzMaxPoints);
  (void)formats::gpx::Read(bytes, "fuzz.gpx", handler);
  std::size_t sum = 0;
  for (int product = 1; product <= formats::gpx::kGpxProductCount; ++product) {
    const auto names = handler.ColumnNames(product);
    for (const auto& row : handler.MakeRows(product)) {
      if (row.size() != names.size()) __builtin_trap();
      for (const auto& text : row) sum += text.size();
    }
  }
  std::vector<formats::gpx::GpxPointObject> points;
  for (const auto& w : handler.Waypoints()) {
    formats::gpx::GpxPointObject p;
    p.lon = w.lon;
    p.lat = w.lat;
    p.items = {w.name, w.time, w.ele, w.desc, w.cmt, w.sym, w.type, w.url, w.keywords};
    points.push_back(std::move(p));
  }
  formats::gpx::GpxLayerOptions options;
  options.kind = formats::gpx::kGpxWriteWaypoints;
  options.name = 0;
  options.time = 1;
  options.ele = 2;
  options.desc = 3;
  sum += formats::gpx::WriteLayer(options, "fuzz", points, {}).size();
  (void)sum;
  ui.Clear();
  return 0;
}
