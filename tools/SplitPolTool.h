// Tool 33: a line drawn across polygons, vertex by vertex as the line tool draws (snapped
// clicks, the rubber line, Backspace); the right button hands it to the document, which
// splits the polygons along it, and the tool stays for the next line. A right click with
// no line ends the tool. Unlike the drawing tools it leaves the information tooltip as it
// is, and it hides its line while the split runs, so that a repaint in the middle of it (a
// message box) does not show the line over the result.
#pragma once

#include <vector>

#include "tools/DrawingTools.h"

class VcToolSplitPol : public VcToolPolyline {
 public:
  explicit VcToolSplitPol(VcTrack& track) : VcToolPolyline(track, false) {}
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  bool IsLineShown() const { return shown_; }

 protected:
  // The line goes to the document as a drawn figure of the view.
  void Deliver(unsigned flags, const std::vector<FPOINT>& figure) override;

 private:
  bool shown_ = true;
};
