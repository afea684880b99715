/*
 * Draws a longitude and latitude grid with its frame and labels. Draw cuts the set limits to the
 * visible extent, picks an interval from the scale and steps through its multiples in whole
 * arc-seconds, which keeps positions and label texts exact. Each line is converted from seconds to
 * degrees, to Mercator when that mode is on, and then to device points. The transform and print
 * rectangle must be set before any point is converted, which Draw does first.
 */
#include "draw/BlDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/WebMercator.h"

namespace {

// Automatic lines are at least this many pixels apart; a fixed interval gives way once
// fewer than kMaxFixedLines of its lines would share that distance.
constexpr double kAutoSpacingPixels = 100.0;
constexpr double kMaxFixedLines = 5.0;
constexpr long long kFullTurn = 1296000;  // 360 degrees in arc-seconds
constexpr long long kHalfTurn = 648000;
// The degree sign of the labels (a half-width katakana mark, as the labels always had).
constexpr const char* kDegreeSign = "ﾟ";

constexpr const char* kLabelFace = "ＭＳ ゴシック";
constexpr int kLabelFontHeight = -11;
constexpr int kLabelFontWeight = 400;
// Label offsets from the line ends, in screen pixels.
constexpr int kLonLabelDx = 3;
constexpr int kLonLabelBelow = 3;
// Labels hang from their top edge, so this lifts them above the view's bottom edge when the
// southern limit lies below it.
constexpr int kLonLabelInside = -11;
constexpr int kLatLabelDy = -12;
constexpr int kLatLabelOutside = -1;
constexpr int kLatLabelInside = 2;

long long RoundSeconds(double degrees) {
  return std::llround(degrees * kSecondsPerDegree);
}

// The first multiple of step at or above v.
long long FirstMultiple(long long v, long long step) {
  // Division truncates towards zero, so a negative v is already rounded up: with step 30, -100
  // gives -90, while 100 gives 90 and needs one more step to reach 120. The step must be positive.
  long long m = (v / step) * step;
  if (m < v) m += step;
  return m;
}

}  // namespace

// Row i is the text of kIntervals[i], and the settings store that row number, so both tables must
// keep the same order.
const std::array<const char*, BlDraw::kIntervalCount> BlDraw::kIntervalTexts = {
    "1秒", "2秒", "5秒", "10秒", "20秒", "30秒", "1分", "2分", "5分", "10分",
    "20分", "30分", "1度", "2度", "5度", "10度", "20度", "30度", "90度"};

BlDraw::BlDraw() = default;
BlDraw::~BlDraw() = default;

// Latitudes are stored as given even in Mercator mode; Draw clamps its own copies.
bool BlDraw::SetSetting(const BlGridSetting& record) {
  if (record == setting_) return false;
  setting_ = record;
  return true;
}

// Replaces whatever latitude limits were set, narrower ones included; the longitude limits stay.
void BlDraw::SetMercatorMode() {
  mercator_ = true;
  setting_.south = -kMercatorClampLat;
  setting_.north = kMercatorClampLat;
}

// span is the arc-seconds covered by 100 pixels. At 3 arc-seconds per pixel it is 300: a fixed 120
// holds (300 / 120 = 2.5), but a fixed 60 gives exactly 5 and falls through to the automatic
// choice, which takes 600, the first interval strictly above 300.
int BlDraw::ChooseInterval(double arcSecondsPerPixel) const {
  const double span = arcSecondsPerPixel * kAutoSpacingPixels;
  const int fixed = setting_.interval;
  if (fixed >= 0 && fixed < kIntervalCount &&
      span / kIntervals[static_cast<std::size_t>(fixed)] < kMaxFixedLines) {
    return kIntervals[static_cast<std::size_t>(fixed)];
  }
  for (int i = 0; i < kIntervalCount - 1; ++i) {
    if (kIntervals[static_cast<std::size_t>(i)] > span) return kIntervals[static_cast<std::size_t>(i)];
  }
  // The widest interval serves any larger span, so the result is always a positive step, as the
  // loops in Draw need.
  return kIntervals[kIntervalCount - 1];
}

std::string BlDraw::FormatLabel(long long v, bool latitude) {
  // The form follows the value as given, before any folding.
  const int form = v % 3600 == 0 ? 0 : (v % 60 == 0 ? 1 : 2);
  const char* letter = "";
  const char* sign = "";
  if (latitude) {
    letter = v >= 0 ? "N" : "S";
  } else if (v > kFullTurn) {
  } else if (v > kHalfTurn) {
    // 190 degrees is 684000, which folds to 612000 and reads 170 W. Exactly 180 is not folded and
    // stays E.
    v = kFullTurn - v;
    letter = "W";
  } else if (v < -kFullTurn) {
    // Beyond a full turn there is no letter to show the side, and the absolute value below drops
    // the sign, so it is kept here.
    sign = "-";
  } else if (v < -kHalfTurn) {
    // The mirror case: -190 degrees becomes 612000 and reads 170 E.
    v += kFullTurn;
    letter = "E";
  } else {
    letter = v >= 0 ? "E" : "W";
  }
  const long long a = std::llabs(v);
  const long long d = a / 3600;
  const long long m = (a % 3600) / 60;
  const long long s = a % 60;
  char text[64];
  if (form == 0) {
    std::snprintf(text, sizeof text, "%s%lld%s%s", sign, d, kDegreeSign, letter);
  } else if (form == 1) {
    std::snprintf(text, sizeof text, "%s%lld%s%lld'%s", sign, d, kDegreeSign, m, letter);
  } else {
    std::snprintf(text, sizeof text, "%s%lld%s%lld'%lld\"%s", sign, d, kDegreeSign, m, s, letter);
  }
  return text;
}

// Relies on the transform and print rectangle that Draw stores before its first call.
POINT BlDraw::ToDevice(double x, double y) const {
  POINT p{};
  WorldXYToDeviceInts(x, y, p.x, p.y);
  if (OutputMode() == kOutputPrint) ApplyPrintOffset(&p, 1);
  return p;
}

void BlDraw::Draw(platform::Dc& dc, const VcTransform& transform, const RECT& view,
                  const RECT& paint, double arcSecondsPerPixel) {
  if (transform.scaleX == 0.0 || setting_.show == 0) return;
  SetTransform(transform);
  SetPrintRect(paint);
  FRECT visible;
  // Taken from view, not paint, so a partial repaint puts line ends and labels in the same places
  // as a full one.
  DeviceRectToWorld(view, visible);
  // The limits are in degrees, so the visible extent must be too before they are compared.
  if (mercator_) MercatorRectToLonLat(visible, visible);
  // Limits kept beyond the Web Mercator display's latitudes are drawn at those latitudes.
  const double south = mercator_ ? ClampMercatorLat(setting_.south) : setting_.south;
  const double north = mercator_ ? ClampMercatorLat(setting_.north) : setting_.north;

  const long long b = ChooseInterval(arcSecondsPerPixel);
  double left = std::max(setting_.west, visible.xmin);
  double right = std::min(setting_.east, visible.xmax);
  double bottom = std::max(south, visible.ymin);
  double top = std::min(north, visible.ymax);
  const long long lastMeridian = RoundSeconds(right);
  const long long lastParallel = RoundSeconds(top);
  // With a left bound of 134.9 degrees (485640) and a one-degree interval, the first meridian is
  // 486000, which is 135 degrees.
  const long long firstMeridian = FirstMultiple(RoundSeconds(left), b);
  const long long firstParallel = FirstMultiple(RoundSeconds(bottom), b);

  platform::Pen pen;
  const int kind = CreatePenFromStyle(setting_.style, static_cast<platform::Colour>(setting_.colour), pen);
  // Special styles such as cased lines draw no grid at all. Leaving before SaveDC keeps the save
  // and restore paired.
  if (kind != kPenKindCosmetic && kind != kPenKindGeometric) return;
  if (mercator_) {
    // From here the four bounds are world coordinates; the line ranges above had to be worked out
    // while they were still degrees.
    bottom = LatToMercatorY(bottom);
    top = LatToMercatorY(top);
    left = LonToMercatorX(left);
    right = LonToMercatorX(right);
  }
  auto lonX = [this](long long v) {
    const double lon = static_cast<double>(v) / kSecondsPerDegree;
    return mercator_ ? LonToMercatorX(lon) : lon;
  };
  auto latY = [this](long long v) {
    const double lat = static_cast<double>(v) / kSecondsPerDegree;
    return mercator_ ? LatToMercatorY(lat) : lat;
  };

  dc.SaveDC();
  dc.SelectPen(pen);
  for (long long v = firstMeridian; v <= lastMeridian; v += b) {
    const POINT line[2] = {ToDevice(lonX(v), bottom), ToDevice(lonX(v), top)};
    dc.Polyline(line, 2);
  }
  for (long long v = firstParallel; v <= lastParallel; v += b) {
    const POINT line[2] = {ToDevice(left, latY(v)), ToDevice(right, latY(v))};
    dc.Polyline(line, 2);
  }
  // Built from the limits, not the visible bounds, so a side beyond the view stays out of sight
  // instead of running along the view's edge.
  FRECT frame{setting_.west, south, setting_.east, north};
  if (mercator_) LonLatRectToMercator(frame, frame);
  const POINT ring[5] = {ToDevice(frame.xmin, frame.ymin), ToDevice(frame.xmin, frame.ymax),
                         ToDevice(frame.xmax, frame.ymax), ToDevice(frame.xmax, frame.ymin),
                         ToDevice(frame.xmin, frame.ymin)};
  dc.Polyline(ring, 5);

  if (setting_.labels != 0) {
    platform::LogFont font;
    CreateNamedFont(kLabelFontHeight, kLabelFontWeight, kLabelFace, font);
    dc.SelectFont(font);
    dc.SetTextColour(static_cast<platform::Colour>(setting_.colour));
    dc.SetBackgroundColour(0xFFFFFF);
    // The opaque white background hides the grid lines beneath the text, which is why labels are
    // drawn last.
    dc.SetBackgroundOpaque(true);
    const bool southInside = south >= visible.ymin;
    const bool westInside = setting_.west >= visible.xmin;
    int lonDx = kLonLabelDx;
    int lonDy = southInside ? kLonLabelBelow : kLonLabelInside;
    int latDy = kLatLabelDy;
    int latDx = westInside ? kLatLabelOutside : kLatLabelInside;
    if (transform.outputMode != kOutputScreen) {
      // The sign is taken off and put back so that ScaleLineWidth is only given non-negative
      // widths.
      lonDx = lonDx < 0 ? -ScaleLineWidth(-lonDx) : ScaleLineWidth(lonDx);
      lonDy = lonDy < 0 ? -ScaleLineWidth(-lonDy) : ScaleLineWidth(lonDy);
      latDy = latDy < 0 ? -ScaleLineWidth(-latDy) : ScaleLineWidth(latDy);
      latDx = latDx < 0 ? -ScaleLineWidth(-latDx) : ScaleLineWidth(latDx);
    }
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    for (long long v = firstMeridian; v <= lastMeridian; v += b) {
      const POINT p = ToDevice(lonX(v), bottom);
      dc.TextOut(p.x + lonDx, p.y + lonDy, FormatLabel(v, false));
    }
    // With the western limit in view the text ends just left of the frame; otherwise it starts
    // just inside the view's left edge. The alignment must match the latDx chosen above.
    dc.SetTextAlign((westInside ? platform::kTextRight : platform::kTextLeft) | platform::kTextTop);
    for (long long v = firstParallel; v <= lastParallel; v += b) {
      const POINT p = ToDevice(left, latY(v));
      dc.TextOut(p.x + latDx, p.y + latDy, FormatLabel(v, true));
    }
  }
  dc.RestoreDC();
}
