// The equidistance circle tools: VcToolCircle (tool 15) takes the centre with a click and
// asks for the circle in CAddCircleDlg; a radius by number adds the circle at once, a radius
// on the map hands the request to VcToolCircle2 (tool 16), which lets a circle follow the
// cursor and adds it at the second click. Radii are ground distances in metres on GRS80 in
// both display modes; the circle itself is built by the document (MakeCirclePoints,
// AddCircle), which adds a line to a line layer and a polygon to a polygon layer.
//
// The request (radius text, mode, unit, vertex count and the last centre) stays with the
// circle tool from one circle to the next. A centre or radius point beyond latitude 86 in
// Web Mercator display, or at a pole in geographic display, is refused with "緯度が不正です。".
#pragma once

#include <vector>

#include "tools/CircleRequest.h"
#include "tools/VcTool.h"

class VcToolCircle : public VcTool {
 public:
  static constexpr platform::Colour kCentreColour = 0xFF00FF;
  static constexpr double kMercatorLatitudeLimit = 86.0;
  static constexpr double kGeographicLatitudeLimit = 90.0;
  static constexpr const char* kLatitudeMessage = "緯度が不正です。";
  // The row of the radius tool in the tool table.
  static constexpr int kCircle2Index = 16;
  // Repaint reach around the centre mark.
  static constexpr int kCentreMarkReach = 8;

  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Draw(platform::Dc& dc) override;

  CircleRequest& Request() { return request_; }
  bool IsCentreMarkShown() const { return markShown_; }

  // True when a longitude/latitude centre cannot take a circle in the display.
  static bool IsLatitudeRefused(double latitude, bool mercator);

 protected:
  // Runs the circle dialog over the request; true on OK.
  virtual bool AskCircle();

 private:
  FPOINT DisplayPoint(const FPOINT& lonLat) const;

  CircleRequest request_;
  int coordinateFormat_ = 0;
  bool markShown_ = false;
  bool mercator_ = false;
};

class VcToolCircle2 : public VcTool {
 public:
  // The feedback circle has at most this many vertices.
  static constexpr int kFeedbackVertices = 120;
  // Half size of the square repainted around the centre when the tool is cancelled.
  static constexpr int kCancelReach = 12;

  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;

  // The hand-over from the circle tool: the request, the centre in display coordinates
  // from it; the mouse is held and the information tooltip switched off.
  void TakeRequest(const CircleRequest& request);
  const CircleRequest& Request() const { return request_; }
  const FPOINT& DrawingCentre() const { return centre_; }
  const std::vector<FPOINT>& FeedbackCircle() const { return feedback_; }
  // The ground radius in metres from the drawing centre to a world point.
  double RadiusTo(const FPOINT& point) const;

 private:
  void RestoreTooltip();

  CircleRequest request_;
  FPOINT centre_{};
  std::vector<FPOINT> feedback_;
  bool mercator_ = false;
  bool geographic_ = true;
  bool savedTooltip_ = false;
  bool tooltipSaved_ = false;
  POINT lastDevice_{-1, -1};
};
