// The terrain profile: sample positions checked in cs2cs's local transverse Mercator and
// lengths against GeodSolve, the axis steps, climb, gradient and texts, building from an
// elevation source, the graph drawn into an image, and the CSV read back by python.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "raster/Profile.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads command output as rows of numbers. std::stod throws on a word that does not start with a
// number; the word is dropped, and a line without numbers gives no row. Rows can therefore be
// fewer than lines, so a caller that pairs rows with points has to compare the counts.
std::vector<std::vector<double>> Numbers(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::vector<double> row;
    std::string word;
    while (in >> word) {
      try {
        row.push_back(std::stod(word));
      } catch (...) {
      }
    }
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The points (lon, lat) in the local transverse Mercator at origin (degrees) by cs2cs.
std::vector<FPOINT> Cs2csLocalTm(const std::vector<FPOINT>& lonLat, FPOINT origin) {
  char to[200];
  // Scale 1 and no offsets put the origin at (0, 0) and keep lengths near it almost true, so plane
  // distances can be read as metres.
  std::snprintf(to, sizeof to, "+proj=tmerc +lat_0=%.15g +lon_0=%.15g +k=1 +x_0=0 +y_0=0 +ellps=GRS80",
                origin.y, origin.x);
  std::string input;
  char line[80];
  for (const FPOINT& p : lonLat) {
    std::snprintf(line, sizeof line, "%.12f %.12f\n", p.x, p.y);
    input += line;
  }
  // cs2cs expects each + parameter as an argument of its own, so the definition is split at its
  // blanks.
  std::istringstream toWords(to);
  std::vector<std::string> argv = {"cs2cs", "-f", "%.6f", "+proj=longlat", "+ellps=GRS80", "+to"};
  std::string word;
  while (toWords >> word) argv.push_back(word);
  std::vector<FPOINT> out;
  for (const auto& row : Numbers(testsupport::Run(argv, input).out)) {
    if (row.size() >= 2) out.push_back({row[0], row[1]});
  }
  return out;
}

// The geodesic length of a polyline on GRS80 by GeodSolve, metres.
double GeodSolveLength(const std::vector<FPOINT>& lonLat) {
  std::string input;
  char line[120];
  for (std::size_t i = 1; i < lonLat.size(); ++i) {
    // One line per segment, latitude before longitude. Fewer than two points write no line, and
    // the length stays 0.
    std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f\n", lonLat[i - 1].y, lonLat[i - 1].x,
                  lonLat[i].y, lonLat[i].x);
    input += line;
  }
  double total = 0.0;
  for (const auto& row : Numbers(
           testsupport::Run({"GeodSolve", "-i", "-e", "6378137", "1/298.257222101"}, input).out)) {
    // With -i GeodSolve answers two azimuths and then the distance, so the third number is the
    // segment's length.
    if (row.size() >= 3) total += row[2];
  }
  return total;
}

// Distance of p from segment ab and p's position along it.
double SegmentOffset(FPOINT a, FPOINT b, FPOINT p, double& along) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  // The dot product gives the position along ab, the cross product the distance from the line
  // through a and b. For a = (0, 0), b = (10, 0), p = (3, 4) they are 3 and 4. The position is not
  // limited to the segment, and a and b must differ, or len is 0.
  along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len;
  return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

struct SamplingCase {
  std::vector<FPOINT> line;  // degrees
  double interval;
  const char* note;
};

// The samples are projected by cs2cs and walked along the polyline in one pass: the plane checks
// position and spacing, GeodSolve the total length. Without either tool the test is skipped.
TEST(ProfileSampling, SamplesLieOnTheLineInCs2csLocalTmAndLengthsAgreeWithGeodSolve) {
  if (!testsupport::HaveTool("cs2cs") || !testsupport::HaveTool("GeodSolve")) GTEST_SKIP();
  const SamplingCase cases[] = {
      {{{139.70, 35.60}, {139.72, 35.61}, {139.73, 35.59}}, 10.0, "three segments, 10 m"},
      {{{138.70, 35.35}, {138.74, 35.37}}, 5.0, "a 4 km straight line, 5 m"},
      {{{141.30, 43.05}, {141.3003, 43.0502}, {141.36, 43.02}}, 50.0, "a short first segment"},
  };
  for (const SamplingCase& c : cases) {
    SCOPED_TRACE(c.note);
    std::vector<ProfileSample> samples;
    const int n = SampleLineForProfile(c.line, false, c.interval, samples);
    ASSERT_EQ(n, static_cast<int>(samples.size()));
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (const FPOINT& p : c.line) {
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    // The middle of the line's bounding box. Between vertices the samples are expected to be
    // straight in the projection with exactly this origin.
    const FPOINT origin{(xmin + xmax) / 2, (ymin + ymax) / 2};
    const std::vector<FPOINT> vertices = Cs2csLocalTm(c.line, origin);
    std::vector<FPOINT> positions;
    for (const ProfileSample& s : samples) positions.push_back({s.x, s.y});
    const std::vector<FPOINT> plane = Cs2csLocalTm(positions, origin);
    ASSERT_EQ(plane.size(), samples.size());
    ASSERT_EQ(vertices.size(), c.line.size());
    // Every sample lies on the plane polyline, at its stated distance, no gap above the
    // interval; every vertex is a sample.
    std::vector<double> before(vertices.size(), 0.0);  // plane length up to each vertex
    for (std::size_t k = 1; k < vertices.size(); ++k) {
      before[k] = before[k - 1] + std::hypot(vertices[k].x - vertices[k - 1].x, vertices[k].y - vertices[k - 1].y);
    }
    std::size_t verticesSeen = 1;
    EXPECT_EQ(samples.front().distance, 0);
    for (std::size_t i = 0; i < plane.size(); ++i) {
      // The first vertex counts as seen from the start, so verticesSeen - 1 is the segment being
      // walked. At the last of three vertices the count is 3, and the min keeps the segment at 1,
      // the last one.
      const std::size_t segment = std::min(verticesSeen - 1, vertices.size() - 2);
      double along = 0.0;
      const double off = SegmentOffset(vertices[segment], vertices[segment + 1], plane[i], along);
      EXPECT_LT(off, 1e-4) << "sample " << i;
      // Distances are whole tenths of a metre: 12.34 m becomes 123, so up to 0.05 m is lost to
      // rounding.
      EXPECT_NEAR(samples[i].distance / 10.0, before[segment] + along, 0.05 + 1e-4) << "sample " << i;
      // Moved on only after the checks above, so the sample on a vertex is measured against the
      // segment it ends.
      if (verticesSeen < vertices.size() &&
          std::hypot(plane[i].x - vertices[verticesSeen].x, plane[i].y - vertices[verticesSeen].y) < 1e-4) {
        ++verticesSeen;
      }
      if (i > 0) {
        // Only an upper bound, as vertices are samples too: the first segment of the third case is
        // about 33 m, below its 50 m interval.
        EXPECT_LE(std::hypot(plane[i].x - plane[i - 1].x, plane[i].y - plane[i - 1].y),
                  c.interval + 1e-4);
      }
    }
    EXPECT_EQ(verticesSeen, c.line.size()) << "every vertex is a sample";
    EXPECT_NEAR(samples.back().distance / 10.0, GeodSolveLength(c.line), 0.1);
  }
}

TEST(ProfileSampling, WebMercatorAndWrappedLongitudesAndShortLines) {
  const std::vector<FPOINT> line = {{139.70, 35.60}, {139.705, 35.602}};
  std::vector<ProfileSample> geographic;
  ASSERT_GT(SampleLineForProfile(line, false, 20.0, geographic), 2);

  std::vector<FPOINT> metres = line;
  LonLatArrayToMercator(metres.data(), static_cast<std::ptrdiff_t>(metres.size()));
  std::vector<ProfileSample> mercator;
  // Equal counts show that the interval is measured on the ground. At 35.6 degrees Web Mercator
  // lengths are about 1.23 times too long, and 20 m steps taken in them would give more samples.
  ASSERT_EQ(SampleLineForProfile(metres, true, 20.0, mercator), static_cast<int>(geographic.size()));
  for (std::size_t i = 0; i < mercator.size(); ++i) {
    FPOINT back;
    MercatorToLonLat(FPOINT{mercator[i].x, mercator[i].y}, back);
    EXPECT_NEAR(back.x, geographic[i].x, 1e-9);
    EXPECT_NEAR(back.y, geographic[i].y, 1e-9);
    EXPECT_EQ(mercator[i].distance, geographic[i].distance);
  }

  std::vector<ProfileSample> west;
  // -170 comes back as 190 and -169.99 as 190.01.
  ASSERT_GT(SampleLineForProfile({{-170.0, 10.0}, {-169.99, 10.0}}, false, 100.0, west), 2);
  for (const ProfileSample& s : west) EXPECT_GT(s.x, 189.0) << "carried east of 180";

  std::vector<ProfileSample> none;
  EXPECT_EQ(SampleLineForProfile({{139.7, 35.6}}, false, 10.0, none), 0);
  EXPECT_TRUE(none.empty());
}

// Values are tenths of a metre, so 250000 is 25 km; an expected axis is minimum, maximum, step.
TEST(ProfileAxes, StepsOfTheEdgeCases) {
  struct Case {
    bool distance;
    int low, high, pixels;
    ProfileAxis expected;
    const char* note;
  } cases[] = {
      {true, 0, 250000, 314, {0, 300000, 100000}, "25 km: 1 km ticks too dense, 10 km"},
      {true, 0, 250000, 2000, {0, 250000, 10000}, "25 km on a wide graph: 1 km"},
      {true, 0, 5000, 300, {0, 5000, 1000}, "500 m: 10 m ticks too dense, 100 m"},
      {true, 0, 5003, 300, {0, 6000, 1000}, "beyond a tick: one more step"},
      {false, 123, 150, 200, {120, 150, 10}, "12.3 m to 15.0 m: every 1 m from 12 m"},
      {false, 1000, 2500, 300, {900, 2500, 100}, "100 m lowest on a 10 m step: from 90 m"},
      {false, 1000, 2500, 100, {0, 3000, 1000}, "too low for 10 m ticks: 100 m"},
      {false, -55, 300, 500, {-60, 300, 10}, "below sea level the axis starts below"},
      {false, 1, 200000, 70, {0, 200000, 40000}, "20000 m: the 2 km and 4 km steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // In the first case 1 km ticks would lie 314 / 25 = 12.6 pixels apart, under the 40 passed
    // here, so the step becomes 10 km; on 2000 pixels they lie 80 apart and stay.
    const ProfileAxis a = c.distance ? ComputeDistanceAxis(c.low, c.high, c.pixels, 40)
                                     : ComputeElevationAxis(c.low, c.high, c.pixels, 12);
    // The elevation axis starts below the lowest value even when that lies on a tick: 1000 with
    // step 100 gives 900. Negative values go down as well, -55 to -60.
    EXPECT_EQ(a.minimum, c.expected.minimum);
    // The top is the first multiple of the step at or above the highest value: 5000 stays, 5003
    // becomes 6000.
    EXPECT_EQ(a.maximum, c.expected.maximum);
    EXPECT_EQ(a.step, c.expected.step);
  }
}

// A sample with just a distance and an elevation, both in tenths of a metre; the other fields keep
// their defaults.
ProfileSample At(int distance, int elevation) {
  ProfileSample s;
  s.distance = distance;
  s.elevation = elevation;
  return s;
}

TEST(ProfileTexts, DistanceElevationInfoAndGradient) {
  const struct {
    int distance;
    const char* text;
  } distances[] = {{250000, " 25.0km"}, {100000, " 10000m"}, {100001, " 10.0km"}, {55, "     6m"}};
  // Up to 10000 m the text is in metres, above that in kilometres, padded to seven characters. 55
  // is 5.5 m and rounds up to 6.
  for (const auto& d : distances) EXPECT_EQ(FormatProfileDistance(d.distance), d.text) << d.distance;

  ProfileSample water = At(1234, -9999);
  water.ascent = 120;
  water.descent = -35;
  // Halves round away from zero: the descent of -35, that is -3.5 m, shows as -4m. The water mark
  // -9999 is shown as a word, not as a height.
  EXPECT_EQ(water.FormatInfo(), std::string("平面距離    ") + "   123m\n" + "標高        水部\n" +
                                   "累積標高(+) " + "    12m\n" + "累積標高(-) " + "    -4m");
  EXPECT_EQ(FormatProfileElevation(kNoElevation), "なし");
  EXPECT_EQ(FormatProfileElevation(1235), "   124m");

  const struct {
    std::vector<ProfileSample> samples;
    std::vector<std::string> rows;
    const char* note;
  } gradients[] = {
      {{At(0, 500), At(1000, 700), At(2000, 500)}, {"水平"}, "equal ends"},
      {{At(0, 0), At(123456, 10000)}, {"4.6度", "8.1 %", "1/12.34"}, "L / N = 12.3456 is cut"},
      {{At(0, kNoElevation), At(100, 0), At(1100, 1000), At(1200, -9999)},
       {"45.0度", "100.0 %", "1/1.00"},
       "ends without elevation or on water are left out"},
      {{At(0, kNoElevation), At(100, 50)}, {}, "one sample with elevation"},
  };
  for (const auto& g : gradients) {
    SCOPED_TRACE(g.note);
    // Only the first and last samples with a land elevation count, so a peak between equal ends
    // still gives level. In the second case 10000 / 123456 = 0.081, which is 8.1 % and 4.6
    // degrees.
    EXPECT_EQ(FormatProfileGradient(g.samples), g.rows);
  }
}

// The steps are +50, 0 and -30 before the gap and +60 after it, so the sums end at 110 and -30.
// The rise from 120 to 200 across the missing sample is not counted.
TEST(ProfileClimb, RisesAndFallsSkipGapsAndCarryTheSums) {
  std::vector<ProfileSample> s = {At(0, 100), At(10, 150), At(20, 150), At(30, 120),
                                  At(40, kNoElevation), At(50, 200), At(60, 260), At(70, -9999)};
  ComputeProfileClimb(s);
  const int ascent[] = {0, 50, 50, 50, 50, 50, 110, 110};
  const int descent[] = {0, 0, 0, -30, -30, -30, -30, -30};
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].ascent, ascent[i]) << i;
    EXPECT_EQ(s[i].descent, descent[i]) << i;
  }
  CProfile profile(s, CProfile::kGraphAndGradient);
  EXPECT_EQ(profile.TotalAscent(), 110);
  EXPECT_EQ(profile.TotalDescent(), -30);
  // The marks for water and for no data are smaller numbers than 100 and must not be taken for the
  // lowest elevation. The distance does run to the last sample, although that is water.
  EXPECT_EQ(profile.LowestElevation(), 100);
  EXPECT_EQ(profile.HighestElevation(), 260);
  EXPECT_EQ(profile.DistanceMax(), 70);
}

// A ridge along longitude: the elevation rises to 139.705 and falls behind it; north of
// 35.6005 is water, and west of 139.7 there is no data.
class RidgeSource : public ProfileElevationSource {
 public:
  double spacing = 10.0;
  double ProfileSpacing(const FRECT&) const override { return spacing; }
  bool ElevationAt(const FPOINT& p, double& metres) const override {
    // False means no data, while water is an answer: true with -9999. West is tested first, so a
    // point both west and north has no data.
    if (p.x < 139.7) return false;
    if (p.y > 35.6005) {
      metres = -9999.0;
      return true;
    }
    // 500 m at 139.705, falling 20 m per 0.001 degrees, so both ends of the test line, 139.70 and
    // 139.71, lie at 400 m.
    metres = 500.0 - std::abs(p.x - 139.705) * 20000.0;
    return true;
  }
};

std::unique_ptr<Gen> LineLayer(const std::vector<FPOINT>& points) {
  auto layer = std::make_unique<Gen>();
  layer->SetGeometryKind(kKindLine);
  GenLine line;
  line.points = points;
  // The extent depends on the points, so it is renewed after they are set and before the line goes
  // into the layer.
  line.RenewExtent();
  layer->AppendLine(line);
  return layer;
}

TEST(ProfileBuild, ElevationsFromTheSourceAndRefusals) {
  RidgeSource ridge;
  const auto layer = LineLayer({{139.70, 35.60}, {139.71, 35.60}});
  std::vector<ProfileSample> samples;
  ASSERT_TRUE(BuildProfileSamples(*layer, 1, ridge, samples));
  // 0.01 degrees of longitude at 35.6 north are about 905 m, so a spacing of 10 m gives some 90
  // samples.
  ASSERT_GT(samples.size(), 80u);
  int peak = 0;
  for (const ProfileSample& s : samples) {
    double metres = 0.0;
    ASSERT_TRUE(ridge.ElevationAt({s.x, s.y}, metres));
    EXPECT_EQ(s.elevation, static_cast<int>(std::lround(metres * 10.0)));
    peak = std::max(peak, s.elevation);
  }
  // Half a 10 m step is about 0.000055 degrees, or 1.1 m of height at 20000 m per degree: 11
  // tenths, within the 12 allowed.
  EXPECT_NEAR(peak, 5000, 12) << "within half a step of the ridge";
  // Up from 400 m to the highest sample and down again to 400 m.
  EXPECT_EQ(samples.back().ascent, peak - 4000);
  EXPECT_EQ(samples.back().descent, -(peak - 4000));

  const struct {
    std::vector<FPOINT> line;
    double spacing;
    const char* note;
  } refused[] = {
      {{{139.70, 35.60}, {139.71, 35.60}}, 0.0, "no data covers the line"},
      {{{139.60, 35.60}, {139.6999, 35.60}}, 10.0, "no sample has an elevation"},
      {{{139.70, 35.601}, {139.71, 35.601}}, 10.0, "all water"},
      {{{139.70, 35.60}}, 10.0, "one vertex"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.note);
    ridge.spacing = r.spacing;
    const auto other = LineLayer(r.line);
    EXPECT_FALSE(BuildProfileSamples(*other, 1, ridge, samples));
    // In the first round samples still holds the successful build, so this also shows that a
    // refusal clears the output.
    EXPECT_TRUE(samples.empty());
  }
}

std::vector<ProfileSample> RidgeSamples() {
  RidgeSource ridge;
  const auto layer = LineLayer({{139.70, 35.60}, {139.71, 35.60}});
  std::vector<ProfileSample> samples;
  BuildProfileSamples(*layer, 1, ridge, samples);
  return samples;
}

TEST(ProfileDraw, GraphPointsFollowTheAxesAndWaterBreaksTheCurve) {
  std::vector<ProfileSample> samples = RidgeSamples();
  ASSERT_FALSE(samples.empty());
  samples[20].elevation = -9999;  // one water cell
  // The sums were built with the old elevation of sample 20, so they are calculated again before
  // the profile takes the samples.
  ComputeProfileClimb(samples);
  CProfile profile(samples, CProfile::kGraphAndGradient);
  QImage image(500, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::Dc dc(&image);
    ASSERT_TRUE(profile.Draw(dc, RECT{0, 0, 500, 300}, false));
  }
  const auto& points = profile.GraphPoints();
  ASSERT_GE(points.size(), 2u);
  for (const auto& gp : points) {
    EXPECT_NE(gp.sample, &profile.Samples()[20]) << "the water sample has no place";
    POINT p;
    ASSERT_TRUE(profile.SampleToGraph(*gp.sample, p));
    EXPECT_EQ(p.x, gp.pixel.x);
    EXPECT_EQ(p.y, gp.pixel.y);
  }
  EXPECT_EQ(points.back().sample, &profile.Samples().back()) << "the last sample is always there";
  EXPECT_EQ(points.front().pixel.x, 60) << "first sample at the origin";
  POINT water;
  EXPECT_FALSE(profile.SampleToGraph(profile.Samples()[20], water));
  // The curve's colour is on the image, and the statistics panel's column too.
  int curve = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 500; ++x) {
      const QColor c(image.pixel(x, y));
      // The margin of 30 also counts pixels whose colour is slightly blended with the background.
      curve += c.red() > 230 && std::abs(c.green() - 143) < 30 && std::abs(c.blue() - 107) < 30 ? 1 : 0;
    }
  }
  EXPECT_GT(curve, 100);

  // Narrow: statistics only, no graph; graph-only mode draws the graph there.
  {
    QImage narrow(200, 300, QImage::Format_RGB32);
    platform::Dc dc(&narrow);
    // False means that no graph was drawn: 200 pixels do not hold it beside the statistics, but
    // they suffice for the graph alone.
    EXPECT_FALSE(profile.Draw(dc, RECT{0, 0, 200, 300}, false));
    EXPECT_TRUE(profile.StatisticsOnly());
    profile.SetDisplayMode(CProfile::kGraphOnly);
    EXPECT_TRUE(profile.Draw(dc, RECT{0, 0, 200, 300}, false));
  }
  // Printing at twice the size keeps the flag of the last screen drawing and scales.
  profile.SetDisplayMode(CProfile::kGraphAndGradient);
  {
    QImage screen(500, 300, QImage::Format_RGB32);
    platform::Dc dc(&screen);
    profile.Draw(dc, RECT{0, 0, 500, 300}, false);
    QImage page(1000, 600, QImage::Format_RGB32);
    platform::Dc pageDc(&page);
    // Has to be set before drawing. With 2.0 the first point moves from 60 to 108, a factor of 1.8
    // and not 2.
    profile.SetPrintScale(2.0);
    EXPECT_TRUE(profile.Draw(pageDc, RECT{0, 0, 1000, 600}, true));
    EXPECT_EQ(profile.GraphPoints().front().pixel.x, 108) << "60 × 1.8";
  }
}

TEST(ProfileDraw, NearestSampleAndStatistics) {
  CProfile profile(RidgeSamples(), CProfile::kGraphAndGradient);
  const ProfileSample* s = profile.FindNearestSample({139.705, 35.6001});
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->x, 139.705, 0.0001);
  // A point far from the line still gets a sample, here the western end.
  EXPECT_EQ(profile.FindNearestSample({0, 0}), &profile.Samples().front());
  const auto rows = profile.StatisticsRows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[7].first, "勾配");
  EXPECT_EQ(rows[7].second, "水平");
  EXPECT_EQ(rows[1].second, "   400m");
}

TEST(ProfileCsv, ReadBackByPythonInBothDisplays) {
  testsupport::TempDir dir;
  std::vector<ProfileSample> samples = RidgeSamples();
  samples[3].elevation = kNoElevation;
  // The display flag is shared state outside this test, so its value is kept and set back after
  // the loop.
  const bool wasMercator = MercatorDisplayFlag();
  for (bool mercator : {false, true}) {
    SCOPED_TRACE(mercator ? "Web Mercator display" : "geographic display");
    SetMercatorDisplayFlag(mercator);
    std::vector<ProfileSample> shown = samples;
    // In the Mercator round the profile gets its positions in the display's coordinates. The CSV
    // is still expected in degrees, so the rows are compared with the unconverted samples.
    if (mercator) {
      for (ProfileSample& s : shown) {
        FPOINT m;
        LonLatToMercator(FPOINT{s.x, s.y}, m);
        s.x = m.x;
        s.y = m.y;
      }
    }
    CProfile profile(shown, CProfile::kGraphAndGradient);
    const auto path = dir / "断面.csv";
    ASSERT_EQ(profile.WriteCsv(path.string()), kResultSuccess);
    const testsupport::CommandResult r = testsupport::RunPython(
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))\n"
        "print('|'.join(rows[0]))\n"
        "for r in rows[1:]: print(' '.join(r))\n",
        {path.string()});
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream in(r.out);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "平面距離(m)|標高(m)|経度|緯度");
    // The rest starts with the header's line break; Numbers skips that empty line, so row i
    // belongs to sample i.
    const auto rows = Numbers(r.out.substr(header.size()));
    ASSERT_EQ(rows.size(), samples.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 4u);
      EXPECT_DOUBLE_EQ(rows[i][0], samples[i].distance / 10.0);
      EXPECT_DOUBLE_EQ(rows[i][1], samples[i].elevation / 10.0);
      EXPECT_NEAR(rows[i][2], samples[i].x, 1e-8);
      EXPECT_NEAR(rows[i][3], samples[i].y, 1e-8);
    }
    // The sample without elevation is written as a number, kNoElevation / 10 = -1000.0, and not as
    // an empty field.
    EXPECT_EQ(rows[3][1], -1000.0);
  }
  SetMercatorDisplayFlag(wasMercator);
  CProfile profile(samples, 0);
  EXPECT_EQ(profile.WriteCsv(""), kResultCannotOpen);
  // The missing directory is not created; the result is the same as for an empty path.
  EXPECT_EQ(profile.WriteCsv((dir / "missing" / "x.csv").string()), kResultCannotOpen);
}

}  // namespace
