// The tools that move, copy, scale and rotate the selected objects of the edit layer by a
// drag: the move tool (19) takes over from the select tool on a press on a selected object;
// the scale (3) and rotate (23) tools take over from the origin tool with the origin it
// picked. Each shows the selection's outline where the drag would put it and hands the
// result to one document operation at the release.
//
// Angles and distances of the scale and rotate drags are measured in the view's unrounded
// pixels, as the layer transforms them, so that the figure keeps its shape on the screen
// in both displays.
#pragma once

#include <vector>

#include "tools/VcTool.h"

class VcToolMoveObj : public VcTool {
 public:
  using VcTool::VcTool;
  // The tool becomes current with the button still down on a selected object.
  void Activate() override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
  const FPOINT& GrabPoint() const { return grab_; }

 private:
  // The outline moved by the drag so far.
  std::vector<FPOINT> Moved() const;

  // Repaints what the figure at the current offset covers.
  void InvalidateMoved();

  FPOINT grab_{};
  std::vector<FPOINT> outline_;
  bool active_ = false;
  bool texts_ = false;
  // A point layer drawn with vector marks: the feedback is each mark's own outline.
  bool vectorMarks_ = false;
};

// The shared drag of the scale and rotate tools about an origin.
class VcToolRotZoom : public VcTool {
 public:
  using VcTool::VcTool;
  void Activate() override;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
  const FPOINT& Origin() const { return origin_; }

 protected:
  // The origin the origin tool handed over.
  virtual FPOINT HandedOrigin() const = 0;
  // Runs the document operation for the drag that ended at currentPoint.
  virtual void ApplyTransform() = 0;
  // The command sent again after the operation unless "continuousExec" is set.
  virtual int Command() const = 0;
  // A device offset from the origin (pixels, y down) as the current drag maps it.
  virtual void TransformPoint(double& x, double& y) const = 0;
  // Pixel offset of p from the origin (y down) and its direction, clockwise from +x.
  void PixelOffset(const FPOINT& p, double& x, double& y) const;
  double Direction(const FPOINT& p) const;
  double PixelDistance(const FPOINT& p) const;
  // Updates the factors and the turn for currentPoint.
  void Measure();

  FPOINT origin_{};
  double startAngle_ = 0.0;
  double startDistance_ = 0.0;
  double factor_ = 1.0;
  double cosine_ = 1.0;
  double sine_ = 0.0;

 private:
  std::vector<FPOINT> Transformed() const;

  std::vector<FPOINT> outline_;
  bool originShown_ = false;
};

class VcToolZoomObj : public VcToolRotZoom {
 public:
  using VcToolRotZoom::VcToolRotZoom;

 protected:
  FPOINT HandedOrigin() const override;
  void ApplyTransform() override;
  int Command() const override;
  void TransformPoint(double& x, double& y) const override;
};

class VcToolRotObj : public VcToolRotZoom {
 public:
  using VcToolRotZoom::VcToolRotZoom;

 protected:
  FPOINT HandedOrigin() const override;
  void ApplyTransform() override;
  int Command() const override;
  void TransformPoint(double& x, double& y) const override;
};

// The text rotate tool (25): the press picks the origin (the nearest selected text's anchor
// within 16 pixels, else the press itself), the drag turns the selected texts about it.
class VcToolRotTxt : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
  const FPOINT& Origin() const { return origin_; }

 private:
  // The turn of the drag so far (radians, clockwise on the screen).
  double Turn() const;
  double Direction(const FPOINT& p) const;

  FPOINT origin_{};
  double startAngle_ = 0.0;
  bool originShown_ = false;
};
