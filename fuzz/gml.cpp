// Fuzz target of the fundamental geospatial data GML reader: the bytes are one file, read
// into a sheet whose records, extents and label points are then walked.
#include <cstddef>
#include <cstdint>
#include <span>

#include "basemaps/fgd/KbnData.h"
#include "platform/UiServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Messages are recorded, not printed, and dropped after each input.
  static platform::RecordingUiServices ui;
  platform::SetUiServices(&ui);
  KbnData sheet;
  if (sheet.ReadBytes(std::span<const std::uint8_t>(data, size), "fuzz.xml") == kResultSuccess) {
    double sum = sheet.Extent().xmin + sheet.Extent().ymax;
    for (int i = 1; i <= sheet.GetPolygonCount(); ++i) {
      sum += sheet.CountPolygonPoints(i) + sheet.Polygon(i).labelPoint.x;
    }
    for (int i = 1; i <= sheet.GetLineCount(); ++i) sum += sheet.Arc(i).extent.xmax;
    for (int i = 1; i <= sheet.GetPointCount(); ++i) sum += sheet.Point(i).y;
    if (sheet.ToWebMercator()) sheet.WebMercatorToGeographic();
    (void)sum;
  }
  ui.Clear();
  return 0;
}
