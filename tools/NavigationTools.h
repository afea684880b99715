// The tools that only move the map: the tool of no edit layer kind (0), the zoom-in (1) and
// zoom-out (2) tools, and the default pan tool (6).
#pragma once

#include "tools/VcTool.h"

// Pans with Space, zooms with Shift, nothing else.
class VcToolNone : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
};

// A click zooms in by 2 about it, a drag of more than 7 pixels both ways zooms to the
// rectangle.
class VcToolZoomIn : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
};

// A click zooms out by 2 about it.
class VcToolZoomOut : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
};

// The default tool: a left drag pans the map, a double click centres it on the point, Shift
// with the right button zooms out, the right button alone opens the edit layer's context
// menu. The terrain-profile markers join it with their windows.
class VcToolProf : public VcTool {
 public:
  using VcTool::VcTool;
  bool IsDraggingMarker() const { return draggingMarker_; }
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonDblClk(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
 private:
  bool draggingMarker_ = false;
};
