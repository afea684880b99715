// The select tool (7), which selects by a click or a dragged rectangle for the pending
// operation, and the standard tool (8), whose click goes to the document's standard-tool
// dispatch.
#pragma once

#include <vector>

#include "tools/VcTool.h"

class VcToolSelect : public VcTool {
 public:
  // A press and release farther apart than this many pixels both ways make a rectangle.
  static constexpr int kRectThreshold = 4;

  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
};

class VcToolStd : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
};

// The origin tool (9) of the scale and rotate operations: the cursor snaps, a tip says to
// what, and the release point becomes the origin of the tool that takes over.
class VcToolStdSnap : public VcTool {
 public:
  using VcTool::VcTool;
  void Activate() override;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
};

// The lasso (10): a free-hand outline whose release selects the objects whose shown
// information windows it meets.
class VcToolLasso : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
  const std::vector<FPOINT>& Outline() const { return points_; }

 private:
  std::vector<FPOINT> points_;
  POINT lastDevice_{};
};
