// The GPS settings line of the profile: the bytes read as the line. Settings that are read
// are written again and must read back to the same settings, texts included (a shifted
// field would make the NMEA log path another text, opened for writing at the next start).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fielddata/GpsNmea.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

bool Same(const GpsSettings& a, const GpsSettings& b) {
  return a.port == b.port && a.centre == b.centre && a.showTrack == b.showTrack && a.pointLayer == b.pointLayer &&
         a.lineLayer == b.lineLayer && a.gpx == b.gpx && a.nmeaLog == b.nmeaLog &&
         a.pointLayerName == b.pointLayerName && a.lineLayerName == b.lineLayerName && a.gpxPath == b.gpxPath &&
         a.nmeaLogPath == b.nmeaLogPath;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GpsNmea read;
  read.ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  GpsNmea back;
  back.ParseSettings(read.FormatSettings());
  if (!Same(back.Settings(), read.Settings())) std::abort();
  return 0;
}
