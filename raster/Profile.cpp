/*
 * Samples a line at a regular spacing, gives the samples elevations and draws them as a graph of
 * elevation over distance, with statistics and a CSV export. BuildProfileSamples runs the
 * preparation in order: positions and distances, then elevations, then the running climb totals.
 * CProfile takes the finished samples and derives its limits once. Draw lays out the origin, size,
 * axes and scales, on which the drawing methods and SampleToGraph depend, so those give meaningful
 * positions only after a Draw that reached the graph. Distances and elevations are integers in
 * tenths of a metre throughout.
 */
#include "raster/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/GeoConstants.h"
#include "common/MercatorDisplay.h"
#include "common/ParaLine.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/TextCodec.h"

namespace {

// The projection to the plane and the one back must use the same ellipsoid and origin, or the
// samples would drift off the line.
constexpr const char* kEllipsoid = "GRS80";
// Longitudes of a line that lies wholly west of this were carried over the antimeridian by
// the projection: they go back to the east side, where Japan's maps keep them.
constexpr double kWestLongitudeLimit = -30.0;

// Graph layout on screen, in pixels (printing scales them).
constexpr int kOriginLeft = 60;
constexpr int kOriginBottom = 24;
constexpr int kRightMargin = 8;
constexpr int kTopMargin = 12;
// DrawStatistics right-aligns its values at this same distance from its left edge, so the two
// numbers have to change together.
constexpr int kStatisticsWidth = 118;
constexpr int kDistanceTickGap = 40;
constexpr int kElevationTickGap = 12;
constexpr int kFontPixels = 12;
constexpr const char* kFontFace = "ＭＳ Ｐゴシック";
constexpr platform::Colour kCurveColour = platform::Rgb(255, 143, 107);
constexpr platform::Colour kGridColour = platform::Rgb(128, 128, 128);
constexpr platform::Colour kBlack = 0x000000;

// Axis step limits (0.1 m).
constexpr int kLargestDistanceStep = 100000000;
constexpr int kKilometreStep = 10000;
constexpr int kElevationStepLimit = 50000;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) {
  return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5));
}

// Integer division rounding down, so that an axis below sea level still starts at or below
// its lowest value.
int FloorDiv(int a, int b) {
  // C++ division truncates towards zero, so -5 / 10 is 0; the correction makes it -1, and the axis
  // starts at -10 instead of above the data.
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::string Printf(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

// --- Samples and texts ------------------------------------------------------------------------

std::string FormatProfileDistance(int distance) {
  // The switch to kilometres comes above 10 km: 100000 still prints as 10000m, while 123456 prints
  // as 12.3km.
  if (distance > 100000) return Printf("%5.1fkm", distance / 10000.0);
  return Printf("%6.0fm", distance / 10.0);
}

std::string FormatProfileElevation(int elevation) {
  // The special codes are sorted out before the value is read as tenths of a metre; an ordinary
  // 1234 prints as 123m.
  if (elevation == kNoElevation) return "なし";
  if (elevation < kWaterBelow) return "水部";
  return Printf("%6.0fm", elevation / 10.0);
}

std::string ProfileSample::FormatInfo() const {
  return "平面距離    " + FormatProfileDistance(distance) + "\n標高        " +
         FormatProfileElevation(elevation) + "\n累積標高(+) " + Printf("%6.0fm", ascent / 10.0) +
         "\n累積標高(-) " + Printf("%6.0fm", descent / 10.0);
}

// --- Sampling -----------------------------------------------------------------------------------

int SampleLineForProfile(const std::vector<FPOINT>& vertices, bool webMercator, double interval,
                         std::vector<ProfileSample>& out) {
  // Samples are appended to out, so the caller clears it when it wants only this line. A line of
  // fewer than two vertices adds nothing and returns 0.
  if (vertices.size() < 2) return 0;
  std::vector<FPOINT> copy = vertices;
  const auto n = static_cast<std::ptrdiff_t>(copy.size());
  // The projection below takes degrees, so Mercator input is converted first and the results are
  // converted back at the end. All of this works on a copy, and the caller's vertices stay as they
  // are.
  if (webMercator) MercatorArrayToLonLat(copy.data(), n);
  FRECT box;
  CalcBounds(copy.data(), static_cast<int>(n), box);
  // The origin is the middle of the line's bounding box, in radians although the points are in
  // degrees. A transverse Mercator projection distorts least near its origin, so the lengths
  // measured below stay close to ground distances.
  const FPOINT origin{(box.xmin + box.xmax) / 2 * kDegToRad, (box.ymin + box.ymax) / 2 * kDegToRad};
  LonLatToLocalTm(copy.data(), n, origin, kEllipsoid);
  std::vector<FPOINT> plane;
  DensifyPolyline(static_cast<int>(n), copy.data(), interval, plane);
  // When densifying yields no usable line, the original vertices serve as samples.
  if (plane.size() < 2) plane = copy;
  std::vector<double> along(plane.size(), 0.0);
  for (std::size_t i = 1; i < plane.size(); ++i) {
    // Lengths are summed in plane metres, which has to happen before the points are turned back
    // into degrees.
    along[i] = along[i - 1] + std::hypot(plane[i].x - plane[i - 1].x, plane[i].y - plane[i - 1].y);
  }
  const auto m = static_cast<std::ptrdiff_t>(plane.size());
  LocalTmToLonLat(plane.data(), m, origin, kEllipsoid);
  double east = -std::numeric_limits<double>::infinity();
  for (const FPOINT& p : plane) east = std::max(east, p.x);
  // The shift applies to the whole line or to none of it, decided by its easternmost point, so a
  // line is never torn apart. A line from -175 to -170 becomes 185 to 190.
  if (east < kWestLongitudeLimit) {
    for (FPOINT& p : plane) p.x += 360.0;
  }
  if (webMercator) LonLatArrayToMercator(plane.data(), m);
  out.reserve(out.size() + plane.size());
  for (std::size_t i = 0; i < plane.size(); ++i) {
    ProfileSample s;
    s.x = plane[i].x;
    s.y = plane[i].y;
    // Each distance is rounded from the unrounded running sum, so rounding errors do not add up
    // along the line.
    s.distance = RoundHalfAway(along[i] * 10.0);
    out.push_back(s);
  }
  return static_cast<int>(m);
}

int SampleLineForProfile(const Gen& layer, int index, std::vector<ProfileSample>& out,
                         double interval) {
  // Line indices start at 1; 0 and anything above the record count are refused.
  if (layer.GeometryKind() != kKindLine || index < 1 || index > layer.LineRecordCount()) return 0;
  return SampleLineForProfile(layer.Line(index).points, layer.CoordinateKind() == kCoordWebMercator,
                              interval, out);
}

void ComputeProfileClimb(std::vector<ProfileSample>& samples) {
  int rise = 0;
  int fall = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Only neighbours that both have an elevation count, so a step across a gap adds neither climb
    // nor fall. Elevations 100, 130, 120 give an ascent of 30 and a descent of -10: the descent is
    // kept as a negative sum.
    if (i > 0 && samples[i - 1].HasElevation() && samples[i].HasElevation()) {
      const int d = samples[i].elevation - samples[i - 1].elevation;
      if (d >= 1) {
        rise += d;
      } else {
        fall += d;
      }
    }
    samples[i].ascent = rise;
    samples[i].descent = fall;
  }
}

bool BuildProfileSamples(const Gen& layer, int index, const ProfileElevationSource& source,
                         std::vector<ProfileSample>& out) {
  out.clear();
  if (layer.GeometryKind() != kKindLine || index < 1 || index > layer.LineRecordCount()) return false;
  const double interval = source.ProfileSpacing(layer.Line(index).extent);
  // A spacing of 0 or less from the source means that no profile can be built here.
  if (interval <= 0.0) return false;
  if (SampleLineForProfile(layer, index, out, interval) < 2) {
    out.clear();
    return false;
  }
  int found = 0;
  for (ProfileSample& s : out) {
    double metres = 0.0;
    if (source.ElevationAt(FPOINT{s.x, s.y}, metres)) {
      s.elevation = RoundHalfAway(metres * 10.0);
      // A successful lookup is not enough: the stored value must also count as an elevation to be
      // included.
      if (s.HasElevation()) ++found;
    } else {
      s.elevation = kNoElevation;
    }
  }
  // A curve needs two points with elevation; with fewer, out is left empty rather than half
  // filled.
  if (found < 2) {
    out.clear();
    return false;
  }
  // The climb totals compare neighbouring elevations, so they come after the loop has set every
  // one.
  ComputeProfileClimb(out);
  return true;
}

// --- Axes and gradient ------------------------------------------------------------------------

ProfileAxis ComputeDistanceAxis(int dataMin, int dataMax, int width, int minGap) {
  // The first step follows from the size of the range and then grows tenfold until the ticks are
  // more than minGap pixels apart. For 0 to 25000 on 500 pixels with a gap of 40, step 1000 gives
  // 25 intervals of 20 pixels, too narrow; step 10000 gives 0 to 30000 with 3 intervals of 166
  // pixels.
  const int range = dataMax - dataMin;
  int step = range > 100000000 ? 10000000
             : range > 10000000 ? 1000000
             : range > 1000000  ? 100000
             : range > 100000   ? 10000
             : range > 10000    ? 1000
                                : 100;
  ProfileAxis axis;
  for (;;) {
    axis.step = step;
    axis.minimum = FloorDiv(dataMin, step) * step;
    axis.maximum = FloorDiv(dataMax, step) * step;
    if (axis.maximum < dataMax) axis.maximum += step;
    const int count = (axis.maximum - axis.minimum) / step;
    if (count > 0 && width / count > minGap) break;
    // The largest step is accepted even if the ticks are still too close, which guarantees that
    // the loop ends.
    if (step >= kLargestDistanceStep) break;
    step *= 10;
  }
  return axis;
}

ProfileAxis ComputeElevationAxis(int lowest, int highest, int height, int minGap) {
  const int range = highest - lowest;
  int step = range > 10000 ? 1000 : range > 1000 ? 100 : 10;
  ProfileAxis axis;
  for (;;) {
    axis.step = step;
    axis.minimum = FloorDiv(lowest, step) * step;
    // A lowest value lying exactly on a grid line gets one more interval beneath it, which keeps
    // the curve off the distance axis. For 1000 to 1850 on 200 pixels with a gap of 12, step 10 is
    // too dense, and step 100 gives 900 to 1900 with intervals of 20 pixels.
    if (axis.minimum == lowest) axis.minimum -= step;
    axis.maximum = FloorDiv(highest, step) * step;
    if (axis.maximum < highest) axis.maximum += step;
    const int count = (axis.maximum - axis.minimum) / step;
    if (count > 0 && height / count > minGap) break;
    // The steps run 10, 100, 1000, 10000, 20000, 40000; the next would pass the limit, so 40000 (4
    // km) stays in force however dense the ticks are.
    const int next = step == 10000 ? 20000 : step == 20000 ? 40000 : step * 10;
    if (next >= kElevationStepLimit) break;
    step = next;
  }
  return axis;
}

std::vector<std::string> FormatProfileGradient(const std::vector<ProfileSample>& samples) {
  const auto first = std::find_if(samples.begin(), samples.end(),
                                  [](const ProfileSample& s) { return s.HasElevation(); });
  const auto last = std::find_if(samples.rbegin(), samples.rend(),
                                 [](const ProfileSample& s) { return s.HasElevation(); });
  // The end test comes first because last cannot be dereferenced when no sample has an elevation.
  // If both searches meet at one sample, there is no gradient to state.
  if (first == samples.end() || &*last == &*first) return {};
  const double n = std::abs(first->elevation - last->elevation);
  // Height and distance are both in tenths of a metre, so their ratio needs no conversion.
  const double l = last->distance - first->distance;
  if (n == 0.0) return {"水平"};
  std::vector<std::string> rows;
  // A difference of 100 over a distance of 1000 gives 5.7 degrees, 10.0 % and 1/10.00.
  rows.push_back(Printf("%.1f度", std::atan2(n, l) * kRadToDeg));
  rows.push_back(Printf("%.1f %%", n / l * 100.0));
  std::string ratio = Printf("%.3f", l / n);
  // Dropping the last character cuts the third decimal instead of rounding it: 12.346 becomes
  // 12.34.
  ratio.pop_back();
  rows.push_back("1/" + ratio);
  return rows;
}

// --- CProfile -----------------------------------------------------------------------------------

CProfile::CProfile(std::vector<ProfileSample> samples, int displayMode)
    : samples_(std::move(samples)), displayMode_(displayMode) {
  if (samples_.empty()) return;
  distanceMax_ = samples_.back().distance;
  bool any = false;
  for (const ProfileSample& s : samples_) {
    if (!s.HasElevation()) continue;
    if (!any) {
      lowest_ = highest_ = s.elevation;
      any = true;
    }
    lowest_ = std::min(lowest_, s.elevation);
    highest_ = std::max(highest_, s.elevation);
  }
  // A level profile still gets a range of one tenth of a metre.
  if (any && highest_ == lowest_) highest_ = lowest_ + 1;
  // The totals are running sums, so the search goes backwards and takes the last sample that has
  // any. If none has, it stops at the first sample and takes its zeros.
  for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
    if (it->ascent > 0 || it->descent < 0 || std::next(it) == samples_.rend()) {
      totalAscent_ = it->ascent;
      totalDescent_ = it->descent;
      break;
    }
  }
}

CProfile::~CProfile() = default;

// Layout sizes are given in screen pixels; the scale factor applies only while printing.
int CProfile::Scaled(int v) const { return printing_ ? RoundHalfAway(v * scaleFactor_) : v; }

void CProfile::SelectTextFont(platform::Dc& dc) const {
  platform::LogFont font;
  font.height = printing_ ? static_cast<int>(scaleFactor_ * kFontPixels + 0.5) : kFontPixels;
  font.weight = 400;
  font.charSet = 1;
  font.faceName = kFontFace;
  dc.SelectFont(font);
  dc.SetTextColour(kBlack);
  dc.SetBackgroundOpaque(false);
}

bool CProfile::SampleToGraph(const ProfileSample& sample, POINT& out) const {
  if (!sample.HasElevation()) return false;
  out.x = RoundHalfAway((sample.distance - distanceAxis_.minimum) * xScale_) + originX_;
  // Device y grows downwards, so the height is subtracted from the origin: at 0.2 pixels per unit,
  // a sample 500 above the axis minimum lies 100 pixels above originY_.
  out.y = originY_ - RoundHalfAway((sample.elevation - elevationAxis_.minimum) * yScale_);
  return true;
}

const ProfileSample* CProfile::FindNearestSample(const FPOINT& point) const {
  const ProfileSample* best = nullptr;
  double bestD = 0.0;
  for (const ProfileSample& s : samples_) {
    // Squared distances are enough for comparing. The point must be in the same coordinates as the
    // samples; on a tie the earlier sample wins, and without samples the result is null.
    const double d = (s.x - point.x) * (s.x - point.x) + (s.y - point.y) * (s.y - point.y);
    if (best == nullptr || d < bestD) {
      best = &s;
      bestD = d;
    }
  }
  return best;
}

std::vector<std::pair<std::string, std::string>> CProfile::StatisticsRows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  if (samples_.empty()) return rows;
  rows.emplace_back("平面距離", FormatProfileDistance(distanceMax_));
  rows.emplace_back("始点標高", FormatProfileElevation(samples_.front().elevation));
  rows.emplace_back("終点標高", FormatProfileElevation(samples_.back().elevation));
  rows.emplace_back("最高標高", Printf("%.0fm", highest_ / 10.0));
  rows.emplace_back("最低標高", Printf("%.0fm", lowest_ / 10.0));
  rows.emplace_back("累積標高(+)", Printf("%.0fm", totalAscent_ / 10.0));
  rows.emplace_back("累積標高(-)", Printf("%.0fm", totalDescent_ / 10.0));
  const std::vector<std::string> gradient = FormatProfileGradient(samples_);
  for (std::size_t i = 0; i < gradient.size(); ++i) {
    // Only the first gradient row carries the heading, and DrawStatistics skips the empty ones.
    rows.emplace_back(i == 0 ? "勾配" : "", gradient[i]);
  }
  return rows;
}

bool CProfile::Draw(platform::Dc& dc, const RECT& rect, bool printing) {
  printing_ = printing;
  if (!printing) scaleFactor_ = 1.0;
  // The points of the last drawing are dropped before the early returns, so a call that draws no
  // graph leaves none behind.
  graphPoints_.clear();
  originX_ = rect.left + Scaled(kOriginLeft);
  originY_ = rect.bottom - Scaled(kOriginBottom);
  width_ = rect.right - Scaled(kRightMargin) - originX_;
  height_ = originY_ - rect.top - Scaled(kTopMargin);
  if (displayMode_ == kGraphAndGradient) {
    // The choice between full graph and statistics alone is made only on screen; printing repeats
    // what the screen last showed, whatever the width of the paper.
    if (!printing) statisticsOnly_ = rect.right - rect.left < kStatisticsOnlyWidth;
    if (statisticsOnly_) {
      DrawStatistics(dc, rect.left, rect.top);
      return false;
    }
    width_ -= Scaled(kStatisticsWidth);
  }
  statisticsOnly_ = false;
  // A line without length or an area without room would give useless scales further down.
  if (distanceMax_ == 0 || width_ <= 0 || height_ <= 0) return false;
  distanceAxis_ = ComputeDistanceAxis(0, distanceMax_, width_, Scaled(kDistanceTickGap));
  elevationAxis_ = ComputeElevationAxis(lowest_, highest_, height_, Scaled(kElevationTickGap));
  if (distanceAxis_.minimum == distanceAxis_.maximum ||
      elevationAxis_.minimum == elevationAxis_.maximum) {
    return false;
  }
  // The scales are pixels per tenth of a metre: 300 pixels for an axis of 0 to 30000 give 0.01.
  xScale_ = static_cast<double>(width_) / (distanceAxis_.maximum - distanceAxis_.minimum);
  yScale_ = static_cast<double>(height_) / (elevationAxis_.maximum - elevationAxis_.minimum);
  // The order sets what lies on top: the curve covers the grid, and the axes cover both.
  DrawGrid(dc, rect);
  DrawCurve(dc);
  DrawAxes(dc);
  if (displayMode_ == kGraphOnly) return true;
  DrawStatistics(dc, originX_ + width_ + Scaled(4), rect.top);
  return true;
}

void CProfile::DrawGrid(platform::Dc& dc, const RECT& rect) {
  platform::Pen pen;
  pen.style = platform::kPenSolid | platform::kPenGeometric | platform::kPenEndcapFlat;
  // A small print scale could round the width down to 0, so at least 1 is kept.
  pen.width = printing_ ? std::max(1, RoundHalfAway(scaleFactor_)) : 1;
  pen.colour = kGridColour;
  dc.SelectPen(pen);
  SelectTextFont(dc);
  char text[32];
  const ProfileAxis& ey = elevationAxis_;
  for (int t = ey.minimum; t <= ey.maximum; t += ey.step) {
    const int y = originY_ - RoundHalfAway((t - ey.minimum) * yScale_);
    const POINT line[2] = {{originX_ - Scaled(3), y}, {originX_ + width_, y}};
    dc.Polyline(line, 2);
    std::snprintf(text, sizeof text, "%d", t / 10);
    const platform::TextSize size = dc.GetTextExtent(text);
    dc.SetTextAlign(platform::kTextRight | platform::kTextTop);
    dc.TextOut(originX_ - Scaled(4), y - size.cy / 2, text);
  }
  const ProfileAxis& ex = distanceAxis_;
  // From a step of 1 km on, every tick is a whole number of kilometres, so the integer division
  // below loses nothing.
  const bool km = ex.step >= kKilometreStep;
  for (int t = ex.minimum; t <= ex.maximum; t += ex.step) {
    const int x = RoundHalfAway((t - ex.minimum) * xScale_) + originX_;
    const POINT tick[2] = {{x, originY_ + Scaled(3)}, {x, originY_}};
    dc.Polyline(tick, 2);
    const int value = km ? t / 10000 : t / 10;
    // Only the last tick names the unit. It is right-aligned, reaching just 8 scaled pixels past
    // the tick, so that the longer text stays within the right margin.
    if (t + ex.step <= ex.maximum) {
      std::snprintf(text, sizeof text, "%d", value);
      dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
      dc.TextOut(x, originY_ + Scaled(8), text);
    } else {
      std::snprintf(text, sizeof text, km ? "%dkm" : "%dm", value);
      dc.SetTextAlign(platform::kTextRight | platform::kTextTop);
      dc.TextOut(x + Scaled(8), originY_ + Scaled(8), text);
    }
  }
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc.TextOut(rect.left + Scaled(2), rect.top + Scaled(7), "標高");
  const int titleHeight = dc.GetTextExtent("標高").cy;
  dc.TextOut(rect.left + Scaled(4), rect.top + titleHeight + Scaled(9), "(m)");
  dc.TextOut(rect.left + Scaled(2), originY_ + Scaled(8), "平面距離");
}

void CProfile::DrawCurve(platform::Dc& dc) {
  platform::Pen pen;
  pen.style = platform::kPenSolid;
  pen.width = Scaled(2);
  pen.colour = kCurveColour;
  dc.SelectPen(pen);
  graphPoints_.clear();
  std::vector<POINT> run;
  // These are the distance and the elevation that one pixel covers. At 0.02 pixels per unit that
  // is 50 units, so a sample less than 5 m further on, and less than a pixel higher or lower, is
  // left out.
  const double minDistanceStep = 1.0 / xScale_;
  const double minElevationStep = 1.0 / yScale_;
  const ProfileSample* lastAdded = nullptr;
  auto flush = [&] {
    // A run of one point draws no line, but its point remains in graphPoints_.
    if (run.size() >= 2) dc.Polyline(run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  auto add = [&](const ProfileSample& s) {
    POINT p;
    SampleToGraph(s, p);
    run.push_back(p);
    // The entry points into samples_, so it is valid only as long as that vector is neither
    // changed nor moved.
    graphPoints_.push_back({&s, p});
    lastAdded = &s;
  };
  for (std::size_t i = 0; i + 1 < samples_.size(); ++i) {
    const ProfileSample& s = samples_[i];
    if (!s.HasElevation()) {
      flush();
      // Forgetting the last point makes the first sample after a gap be drawn however near it
      // lies, and a new run starts there.
      lastAdded = nullptr;
      continue;
    }
    if (lastAdded == nullptr || std::abs(s.distance - lastAdded->distance) >= minDistanceStep ||
        std::abs(s.elevation - lastAdded->elevation) >= minElevationStep) {
      add(s);
    }
  }
  // The final sample skips the thinning, so the curve reaches the end of the line exactly.
  if (!samples_.empty() && samples_.back().HasElevation()) add(samples_.back());
  flush();
}

void CProfile::DrawAxes(platform::Dc& dc) {
  platform::Pen pen;
  pen.style = platform::kPenSolid | platform::kPenGeometric;
  pen.width = Scaled(2);
  pen.colour = kBlack;
  dc.SelectPen(pen);
  const POINT up[2] = {{originX_, originY_}, {originX_, originY_ - height_}};
  dc.Polyline(up, 2);
  const POINT right[2] = {{originX_, originY_}, {originX_ + width_, originY_}};
  dc.Polyline(right, 2);
}

void CProfile::DrawStatistics(platform::Dc& dc, int px, int py) {
  SelectTextFont(dc);
  const std::vector<std::pair<std::string, std::string>> rows = StatisticsRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows are 16 pixels apart starting 12 below py, so the third row lies at py + 44 on screen.
    const int y = py + Scaled(12) + static_cast<int>(i) * Scaled(16);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    if (!rows[i].first.empty()) dc.TextOut(px + Scaled(8), y, rows[i].first);
    dc.SetTextAlign(platform::kTextRight | platform::kTextTop);
    dc.TextOut(px + Scaled(118), y, rows[i].second);
  }
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
}

ResultCode CProfile::WriteCsv(const std::string& path) const {
  if (path.empty()) return kResultCannotOpen;
  std::string text = "平面距離(m),標高(m),経度,緯度\r\n";
  const bool mercator = MercatorDisplayFlag();
  char line[160];
  for (const ProfileSample& s : samples_) {
    FPOINT p{s.x, s.y};
    // The display's current state decides about the conversion, so the samples must be in the
    // coordinates now displayed. The file gets degrees either way.
    if (mercator) MercatorToLonLat(FPOINT{s.x, s.y}, p);
    std::snprintf(line, sizeof line, "%.1f,%.1f,%.8f,%.8f\r\n", s.distance / 10.0,
                  s.elevation / 10.0, p.x, p.y);
    text += line;
  }
  // The whole text is built in memory and converted to CP932 in one piece before anything is
  // written.
  return WriteFileReplacing(std::filesystem::path(path), platform::Cp932FromUtf8(text));
}
