// The seven drawing tools: a point (27) and a text (29) by a click, a line (26) and a
// polygon (28) vertex by vertex, a rectangle on a base line of two clicks (30), and lines
// (13) and polygons (14) whose corners are right angles. None changes a layer itself: what
// they make goes to the document through the view (VcTrackView), which adds it to the edit
// layer under one undo group.
//
// Every click and every cursor position is snapped to the snapping layers. The figure in
// progress is state: the entered vertices as a grey polyline with magenta crosses, the
// rubber band from the last vertex to the cursor (and, for polygons, back to the first
// vertex), painted in Draw after the map. A right click finishes the figure (a line needs
// two vertices, a polygon three) or, with nothing entered, returns to the pan tool; Space
// pans and Shift zooms in the middle of a figure without losing it.
#pragma once

#include <vector>

#include "tools/VcTool.h"

// Tools 27 and 29: the marker follows the snapped cursor; a click adds there.
class VcToolAddPnt : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;
  bool IsMarkerShown() const { return markerShown_; }
  const FPOINT& Marker() const { return marker_; }

 protected:
  // Hands the snapped click point to the document.
  virtual void AddAt(const FPOINT& point);

 private:
  void HideMarker();

  FPOINT marker_{};
  bool markerShown_ = false;
  bool adding_ = false;
  POINT lastDevice_{-1, -1};
};

class VcToolAddTxt : public VcToolAddPnt {
 public:
  using VcToolAddPnt::VcToolAddPnt;

 protected:
  void AddAt(const FPOINT& point) override;
};

// What the vertex-by-vertex tools share: the vertex list, the rubber band, the right click
// that finishes, Backspace, deactivation in the middle of a figure.
class VcToolPolyline : public VcTool {
 public:
  VcToolPolyline(VcTrack& track, bool polygon) : VcTool(track), polygon_(polygon) {}
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;
  void OnBackspace() override;
  const std::vector<FPOINT>& Vertices() const { return vertices_; }
  // The end of the rubber band (the cursor as the tool's rules place it).
  const FPOINT& BandEnd() const { return currentPoint_; }

 protected:
  // The vertex of a click at the snapped world point; may move startPoint/currentPoint.
  virtual FPOINT VertexAt(unsigned flags, const FPOINT& snapped);
  // The rubber band's end for the cursor at world point (not yet snapped) with its snap
  // kind for the tip (0 for none).
  virtual FPOINT BandEndAt(unsigned flags, const FPOINT& world, int& snapKind);
  // Hands the finished figure (a polygon's ring closed) to the document.
  virtual void Deliver(unsigned flags, const std::vector<FPOINT>& figure) = 0;
  // Called before a polygon's ring is closed; may add or move vertices.
  virtual void BeforeClosing() {}
  // The points the band covers now, for repainting it.
  std::vector<FPOINT> BandPoints() const;
  // Snaps a world point onto the snapping layers; the kind.
  int Snap(FPOINT& p) const;

  std::vector<FPOINT> vertices_;
  bool polygon_;
  bool savedTip_ = false;
  POINT lastDevice_{-1, -1};
};

// Tool 26: a line. A click with Ctrl held makes the next segment run east-west.
class VcToolAddArc : public VcToolPolyline {
 public:
  explicit VcToolAddArc(VcTrack& track) : VcToolPolyline(track, false) {}
  void Activate() override;

 protected:
  FPOINT VertexAt(unsigned flags, const FPOINT& snapped) override;
  FPOINT BandEndAt(unsigned flags, const FPOINT& world, int& snapKind) override;
  void Deliver(unsigned flags, const std::vector<FPOINT>& figure) override;

 private:
  bool horizontal_ = false;
  bool previousHorizontal_ = false;
};

// Tool 28: a polygon (or the area of the select-by-area command).
class VcToolAddPol : public VcToolPolyline {
 public:
  explicit VcToolAddPol(VcTrack& track) : VcToolPolyline(track, true) {}

 protected:
  void Deliver(unsigned flags, const std::vector<FPOINT>& figure) override;
};

// Tool 30: the base line of a rectangle; the second click asks for its size.
class VcToolAddRect : public VcToolPolyline {
 public:
  explicit VcToolAddRect(VcTrack& track) : VcToolPolyline(track, false) {}
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  // The rectangle tool drops no vertex.
  void OnBackspace() override {}

 protected:
  void Deliver(unsigned /*flags*/, const std::vector<FPOINT>& /*figure*/) override {}
};

// Tools 13 and 14: from the second vertex on, the cursor is held on the perpendicular to the
// last segment through the last vertex, at the cursor's distance; Ctrl frees it. A polygon
// whose every corner was so made gets the corner that closes it square.
class VcToolSquare : public VcToolPolyline {
 public:
  VcToolSquare(VcTrack& track, bool polygon) : VcToolPolyline(track, polygon) {}
  bool AllRightAngles() const { return allRightAngles_; }

 protected:
  FPOINT VertexAt(unsigned flags, const FPOINT& snapped) override;
  FPOINT BandEndAt(unsigned flags, const FPOINT& world, int& snapKind) override;
  void Deliver(unsigned flags, const std::vector<FPOINT>& figure) override;
  void BeforeClosing() override;

 private:
  // The right-angle point for the cursor at snapped (needs two vertices). A click computes
  // it afresh from its own point, so that a click made without moving the mouse since the
  // previous click still gets the right angle for where it was made.
  FPOINT Construct(const FPOINT& snapped) const;

  bool allRightAngles_ = false;
};

class VcToolSquareArc : public VcToolSquare {
 public:
  explicit VcToolSquareArc(VcTrack& track) : VcToolSquare(track, false) {}
};

class VcToolSquarePol : public VcToolSquare {
 public:
  explicit VcToolSquarePol(VcTrack& track) : VcToolSquare(track, true) {}
};
