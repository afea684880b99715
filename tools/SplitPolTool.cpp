#include "tools/SplitPolTool.h"

#include "tools/VcToolHosts.h"
#include "tools/VcTrack.h"

namespace {

// Repaint reach around the line's vertex crosses, and around a lone vertex given up.
constexpr int kCrossMargin = VcTool::kBandWidth + 5;
constexpr int kSingleVertexMargin = 4;

}  // namespace

void VcToolSplitPol::OnLButtonDown(unsigned flags, const POINT& point) {
  const bool first = vertices_.empty();
  VcToolPolyline::OnLButtonDown(flags, point);
  // The line tool switches the information tooltip off for its figure; this one gives it
  // back at once, and what the line tool restores later is the same state.
  if (first && !vertices_.empty()) view_.InfoTip().ActivateInfoTip(savedTip_);
}

void VcToolSplitPol::OnRButtonUp(unsigned flags, const POINT& point) {
  ReleaseMouse();
  if ((flags & kMouseShift) != 0) {
    ZoomOutAt(point);
    return;
  }
  if (IsSpacePanning() || IsZoomRect()) return;
  const std::vector<FPOINT> band = BandPoints();
  drawing_ = false;
  if (vertices_.empty()) {
    view_.SetDefaultTool();
    return;
  }
  InvalidateFigure(band);
  const std::vector<FPOINT> line = vertices_;
  if (line.size() >= 2) {
    shown_ = false;
    Deliver(flags, line);
    shown_ = true;
    InvalidateFigure(line, kCrossMargin);
  } else {
    // A single vertex makes no line: its cross goes without a word.
    InvalidateFigure(line, kSingleVertexMargin);
  }
  vertices_.clear();
}

void VcToolSplitPol::Draw(platform::Dc& dc) {
  if (shown_) VcToolPolyline::Draw(dc);
}

void VcToolSplitPol::Deliver(unsigned flags, const std::vector<FPOINT>& figure) {
  view_.ToolHandlers().OnFigureDrawn(flags, figure);
}
