// VcTool: what the map view asks of a mouse tool. The view hands every mouse message of its
// window to the current tool, lets it draw its figure in progress after each repaint, and
// reads from it whether it holds the mouse (dragging, or panning with Space held) and where
// the cursor last was in world coordinates.
//
// Points are client pixels of the view; key flags are the kMouseFlag bits. The tools
// themselves derive from this class; the defaults do nothing.
#pragma once

#include "common/FPoint.h"

namespace platform {
class Dc;
}

// Key and button state that comes with a mouse message.
inline constexpr unsigned kMouseLeftButton = 0x0001;
inline constexpr unsigned kMouseRightButton = 0x0002;
inline constexpr unsigned kMouseShift = 0x0004;
inline constexpr unsigned kMouseCtrl = 0x0008;  // the same bit as kMouseFlagCtrl of the layers
inline constexpr unsigned kMouseMiddleButton = 0x0010;

class VcTool {
 public:
  virtual ~VcTool() = default;

  virtual void OnLButtonDown(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnLButtonDblClk(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnLButtonUp(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnRButtonDown(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnRButtonDblClk(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnRButtonUp(unsigned /*flags*/, const POINT& /*point*/) {}
  virtual void OnMouseMove(unsigned /*flags*/, const POINT& /*point*/) {}
  // Drops the last entered vertex (only the tools that enter vertices are given it).
  virtual void OnBackspace() {}
  // Draws the figure in progress again after a repaint.
  virtual void Draw(platform::Dc& /*dc*/) {}
  // The last cursor position in world coordinates; false while there is none.
  virtual bool GetCursorPosition(FPOINT& /*out*/) const { return false; }

  // While either is set the view leaves the wheel and the tool keys alone.
  bool IsDragging() const { return dragging_; }
  bool IsSpacePanning() const { return spacePanning_; }

 protected:
  bool dragging_ = false;
  bool spacePanning_ = false;
};
