// The terrain profile of one line object of a user layer: the line sampled at a fixed
// interval in metres through a local transverse Mercator, each sample's elevation from the
// open elevation data, cumulative ascent and descent, and CProfile, which keeps the samples,
// computes the statistics and gradient, draws the graph with its axes and statistics panel
// through the drawing surface, answers the sample nearest to a map point and writes the
// samples as CSV.
//
// Units: distances and elevations of samples are integers in 0.1 m; positions are the
// layer's map coordinates (degrees, or Web Mercator metres for a Web Mercator layer).
// Samples without elevation (kNoElevation) or on water (below kWaterBelow) have no place on
// the graph and take no part in the range, the climb or the gradient.
#pragma once

#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

class Gen;

namespace platform {
class Dc;
}

// A sample without elevation; values below kWaterBelow mark water.
inline constexpr int kNoElevation = -10000;
inline constexpr int kWaterBelow = -998;

struct ProfileSample {
  double x = 0.0;
  double y = 0.0;
  int distance = 0;   // along the line from its first vertex, 0.1 m
  int elevation = 0;  // 0.1 m
  int ascent = 0;     // cumulative from the start, 0.1 m, >= 0
  int descent = 0;    // cumulative from the start, 0.1 m, <= 0

  bool HasElevation() const { return elevation != kNoElevation && elevation >= kWaterBelow; }
  // The four lines of the marker's tip: distance, elevation, ascent and descent.
  std::string FormatInfo() const;
};

// "%5.1fkm" over 10 km, else "%6.0fm" (distance in 0.1 m).
std::string FormatProfileDistance(int distance);
// "なし" without elevation, "水部" on water, else "%6.0fm".
std::string FormatProfileElevation(int elevation);

// What a profile asks of the open elevation data (the document's elevation backgrounds).
class ProfileElevationSource {
 public:
  virtual ~ProfileElevationSource() = default;
  // The grid size in metres of the finest data overlapping area; 0 without data.
  virtual double ProfileSpacing(const FRECT& area) const = 0;
  // The elevation in metres at a map point (water at or below -999); false where no data
  // answers.
  virtual bool ElevationAt(const FPOINT& point, double& metres) const = 0;
};

// The vertices of a line in map coordinates sampled every interval metres, appended to out:
// the vertices and the points that densify the line in a local transverse Mercator on GRS80
// around the centre of its bounding box, with the planar distance along it. Elevation,
// ascent and descent are 0. webMercator: the vertices are Web Mercator metres (and the
// samples come back so). Returns the number appended, 0 for fewer than 2 vertices.
int SampleLineForProfile(const std::vector<FPOINT>& vertices, bool webMercator, double interval,
                         std::vector<ProfileSample>& out);
// The same for line index of layer (its coordinate kind decides Web Mercator).
int SampleLineForProfile(const Gen& layer, int index, std::vector<ProfileSample>& out,
                         double interval);

// The running ascent and descent stored in every sample. A step between two samples with
// elevation adds its rise to the ascent (a rise of at least 0.1 m) or its fall to the
// descent; a sample without elevation carries the sums reached so far.
void ComputeProfileClimb(std::vector<ProfileSample>& samples);

// The samples of line index of layer with their elevations and climb: false (out empty)
// when no elevation data covers the line, it gives fewer than 2 samples, or fewer than 2
// of them have an elevation.
bool BuildProfileSamples(const Gen& layer, int index, const ProfileElevationSource& source,
                         std::vector<ProfileSample>& out);

// One axis of the graph in 0.1 m: its ends and tick step.
struct ProfileAxis {
  int minimum = 0;
  int maximum = 0;
  int step = 0;
};
// The distance axis over 0 to dataMax for a graph width pixels wide whose ticks must lie
// more than minGap pixels apart.
ProfileAxis ComputeDistanceAxis(int dataMin, int dataMax, int width, int minGap);
// The elevation axis over lowest to highest for a graph height pixels high; an axis that
// would start at the lowest elevation starts one step lower.
ProfileAxis ComputeElevationAxis(int lowest, int highest, int height, int minGap);

// The gradient rows of the statistics panel between the first and the last sample that
// have an elevation: "水平" for no difference, else the angle, the percentage and "1/" with
// the ratio cut to two decimals. Empty when fewer than two samples have an elevation.
std::vector<std::string> FormatProfileGradient(const std::vector<ProfileSample>& samples);

class CProfile {
 public:
  // Display modes.
  static constexpr int kGraphAndGradient = 0;
  static constexpr int kGraphOnly = 1;
  // Below this width (pixels) display mode 0 shows only the statistics.
  static constexpr int kStatisticsOnlyWidth = 220;

  CProfile(std::vector<ProfileSample> samples, int displayMode);
  virtual ~CProfile();

  const std::vector<ProfileSample>& Samples() const { return samples_; }
  int DisplayMode() const { return displayMode_; }
  void SetDisplayMode(int mode) { displayMode_ = mode; }

  // The data range and totals (0.1 m).
  int DistanceMax() const { return distanceMax_; }
  int LowestElevation() const { return lowest_; }
  int HighestElevation() const { return highest_; }
  int TotalAscent() const { return totalAscent_; }
  int TotalDescent() const { return totalDescent_; }

  // Draws graph and statistics into rect; true when the graph was drawn. The geometry and
  // graph points of this drawing are kept.
  bool Draw(platform::Dc& dc, const RECT& rect, bool printing);
  // Printing draws everything scale × 0.9 larger than the screen.
  void SetPrintScale(double scale) { scaleFactor_ = scale * kPrintScaleShrink; }
  bool StatisticsOnly() const { return statisticsOnly_; }

  // The graph's pixel point of a sample of the last drawing; false without elevation.
  bool SampleToGraph(const ProfileSample& sample, POINT& out) const;
  // The sample nearest to a map point (the first on ties).
  const ProfileSample* FindNearestSample(const FPOINT& point) const;

  struct GraphPoint {
    const ProfileSample* sample = nullptr;
    POINT pixel{};
  };
  const std::vector<GraphPoint>& GraphPoints() const { return graphPoints_; }
  const ProfileAxis& DistanceAxis() const { return distanceAxis_; }
  const ProfileAxis& ElevationAxis() const { return elevationAxis_; }

  // The statistics panel's rows: label and value.
  std::vector<std::pair<std::string, std::string>> StatisticsRows() const;

  // "平面距離(m),標高(m),経度,緯度" and one line per sample, CP932; positions in degrees
  // (Web Mercator display converts). 10: no path or cannot create; 12: write failed; 1.
  ResultCode WriteCsv(const std::string& path) const;

 private:
  static constexpr double kPrintScaleShrink = 0.9;

  int Scaled(int v) const;
  void DrawGrid(platform::Dc& dc, const RECT& rect);
  void DrawCurve(platform::Dc& dc);
  void DrawAxes(platform::Dc& dc);
  void DrawStatistics(platform::Dc& dc, int px, int py);
  void SelectTextFont(platform::Dc& dc) const;

  std::vector<ProfileSample> samples_;
  int displayMode_ = kGraphAndGradient;
  int distanceMax_ = 0;
  int lowest_ = 0;
  int highest_ = 0;
  int totalAscent_ = 0;
  int totalDescent_ = 0;
  // The last drawing.
  ProfileAxis distanceAxis_;
  ProfileAxis elevationAxis_;
  int originX_ = 0;
  int originY_ = 0;
  int width_ = 0;
  int height_ = 0;
  double xScale_ = 0.0;
  double yScale_ = 0.0;
  std::vector<GraphPoint> graphPoints_;
  // Printing.
  bool printing_ = false;
  double scaleFactor_ = 1.0;
  bool statisticsOnly_ = false;
};
