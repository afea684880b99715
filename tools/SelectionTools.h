// The select tool (7), which selects by a click or a dragged rectangle for the pending
// operation, and the standard tool (8), whose click goes to the document's standard-tool
// dispatch.
#pragma once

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
