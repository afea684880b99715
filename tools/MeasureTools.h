// The free measuring tools of the map view: VcToolCalcDist (tool 40) measures the ground
// length of a polyline clicked point by point, VcToolCalcArea (tool 41) the ground area and
// perimeter of a polygon. While points are entered a tip next to the cursor shows the
// running result, the rubber band to the cursor included; a right click ends the
// measurement and shows the result (the band left out) in a small modal box. Lengths are
// geodesic on GRS80 (Lambert's formula), areas come from GeodeticPolygonArea; the texts are
// FormatDistance / FormatArea.
//
// The first point switches the view's hover tooltip off; the right-click end and a
// deactivation in the middle of a measurement both give it back the state it had, so that
// a measurement broken off by another tool never leaves the tooltip off for good.
//
// Choosing another tool (the same measuring command again included) drops the points
// without a result and repaints where the figure was. Backspace drops the last point.
#pragma once

#include <string>
#include <vector>

#include "tools/VcTool.h"

class VcToolCalcDist : public VcTool {
 public:
  // The figure: grey while points are entered, green once the result is shown.
  static constexpr platform::Colour kFigureColour = 0x808080;
  static constexpr platform::Colour kFinishedColour = 0x00FF00;
  // The size argument of the tip window of the measuring tools (16-pixel font).
  static constexpr int kMeasureTipSize = 16;
  // Repaint reach around the points of a figure that goes, and around a lone point.
  static constexpr int kFigureMargin = 12;
  static constexpr int kLonePointMargin = 4;

  explicit VcToolCalcDist(VcTrack& track) : VcToolCalcDist(track, false) {}

  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;
  void OnBackspace() override;

  const std::vector<FPOINT>& Points() const { return points_; }
  bool IsFinished() const { return finished_; }
  // The text the tip shows now (empty while it shows none).
  const std::string& RunningText() const { return runningText_; }
  // The results of the last measurement ended with a result box: the length in metres (the
  // perimeter of the closed ring for areas) and the area in square metres.
  double LastLength() const { return lastLength_; }
  double LastArea() const { return lastArea_; }

 protected:
  VcToolCalcDist(VcTrack& track, bool area);
  // Shows the result box modally; area tools pass the area text and the perimeter text.
  virtual void ShowResult(const std::string& first, const std::string& second);

 private:
  void ShowRunningResult();
  // The points of the rubber bands drawn now (for repainting them).
  std::vector<FPOINT> BandPoints() const;
  void Finish();
  void DropLonePoints();

  const bool area_;
  std::vector<FPOINT> points_;
  bool finished_ = false;
  bool savedTooltipState_ = false;
  POINT lastDevice_{-1, -1};
  std::string runningText_;
  double lastLength_ = 0.0;
  double lastArea_ = 0.0;
};

class VcToolCalcArea : public VcToolCalcDist {
 public:
  explicit VcToolCalcArea(VcTrack& track) : VcToolCalcDist(track, true) {}
};
