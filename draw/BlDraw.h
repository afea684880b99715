// BlDraw: the graticule overlay, meridians and parallels at a round interval of degrees,
// minutes or seconds inside a rectangle of longitude and latitude limits, the limits
// framed and each line optionally labelled. The map view owns one and draws it over the
// composed map on every paint and print.
//
// Limits are degrees; a longitude above 180 stands for a west longitude east of Japan
// (360 minus it), so the default limits run from -30 to 330. In Web Mercator mode (set
// once, never back) lines are drawn at the same round longitudes and latitudes, converted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/VcCoord.h"
#include "platform/Dc.h"

// The graticule settings (the work-file key BlDisp), compared and copied whole.
struct BlGridSetting {
  std::int32_t show = 0;
  std::int32_t labels = 1;
  double west = -30.0;
  double south = -90.0;
  double east = 330.0;
  double north = 90.0;
  std::int32_t interval = -1;  // -1 automatic, else a row of BlDraw::kIntervals
  std::int32_t colour = static_cast<std::int32_t>(platform::Rgb(0, 192, 0));
  std::int32_t style = 1;      // line-style code

  static void SetDefaults(BlGridSetting& record) { record = BlGridSetting{}; }
  friend bool operator==(const BlGridSetting&, const BlGridSetting&) = default;
};

class BlDraw : public VcCoord {
 public:
  // The line intervals in arc-seconds, with the texts the settings dialog lists.
  static constexpr int kIntervalCount = 19;
  static constexpr std::array<int, kIntervalCount> kIntervals = {
      1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1200, 1800, 3600, 7200, 18000, 36000, 72000,
      108000, 324000};
  static const std::array<const char*, kIntervalCount> kIntervalTexts;

  BlDraw();
  ~BlDraw() override;

  const BlGridSetting& Setting() const { return setting_; }
  // False, changing nothing, when record equals the held settings; otherwise copies it.
  bool SetSetting(const BlGridSetting& record);
  // Web Mercator from now on; the latitude limits become -86 and 86.
  void SetMercatorMode();
  bool IsMercator() const { return mercator_; }

  // The interval in arc-seconds for a scale of arcSecondsPerPixel: lines at least 100
  // pixels apart in automatic mode; a fixed interval holds while its lines stay at least
  // 20 pixels apart.
  int ChooseInterval(double arcSecondsPerPixel) const;
  // The label of a line at a whole number of arc-seconds ("135ﾟ30'E", "0ﾟ30'S").
  static std::string FormatLabel(long long arcSeconds, bool latitude);

  // Draws the graticule. view: the device rectangle of the whole surface, whose world
  // extent bounds the lines; paint: the part drawn now (its left and top are the print
  // offset when printing); arcSecondsPerPixel: of longitude, at the current scale.
  void Draw(platform::Dc& dc, const VcTransform& transform, const RECT& view, const RECT& paint,
            double arcSecondsPerPixel);

 private:
  // Device point of a world point, less the print offset when printing.
  POINT ToDevice(double x, double y) const;

  bool mercator_ = false;
  BlGridSetting setting_;
};
