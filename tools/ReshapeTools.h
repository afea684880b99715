// The reshape tools: VcToolShape (11) moves, inserts and deletes the vertices of one line
// of the edit layer at a time; VcToolShapePol (12) moves a polygon node together with every
// boundary line through it. Both gather vertices with a rubber rectangle into a group that
// a drag moves, and delete vertices with a right click (one vertex) or a right-drag
// rectangle (every removable vertex inside). Where several lines share the released vertex,
// VcToolShape asks with the line list which line the next press works on.
//
// Presses find their vertex or segment on the edit layer (selected lines first); drags snap
// to the snapping layers, except with Ctrl held at the press, which keeps the y of the
// pressed vertex instead. Nothing happens while the edit layer is not shown at the current
// scale. The figure in progress is state painted in Draw: the grey fan from the dragged
// point to its fixed neighbours, the rubber rectangle, and the magenta crosses of a group.
// Every change goes to the document through the view; the tools stay current afterwards,
// and a right click that deletes nothing (or a double right click) returns to the pan tool.
#pragma once

#include <vector>

#include "tools/VcTool.h"

class Gen;

class VcToolShape : public VcTool {
 public:
  // A drag must span more than this many pixels both ways to select a group.
  static constexpr int kRectMinPixels = 4;

  explicit VcToolShape(VcTrack& track, bool polygonMode = false)
      : VcTool(track), polygonMode_(polygonMode) {}

  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonDblClk(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonDown(unsigned flags, const POINT& point) override;
  void OnRButtonDblClk(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;

  // What a test or the view may read of the state.
  int HitKind() const { return hitKind_; }
  const std::vector<FPOINT>& Neighbours() const { return neighbours_; }
  const FPOINT& DragPoint() const { return currentPoint_; }
  bool HasPendingChoice() const { return pendingChoice_; }
  const std::vector<int>& GroupLines() const { return groupLines_; }
  const std::vector<FPOINT>& GroupMarkers() const { return groupMarkers_; }

 protected:
  // The edit layer when it is shown at the current scale; none otherwise.
  Gen* ShownLayer() const;
  // Steps shared by both tools' presses: the standard handlers, the layer check, Ctrl,
  // and the group (a press on a marker starts its drag). False when the press is done.
  bool BeginPress(unsigned flags, const POINT& point);
  // Makes the found point the press vertex and puts the cursor on it.
  void TakePressVertex(const FPOINT& found);
  // The fixed ends of the drag feedback for vertex i of line with hit kind; a polygon
  // node (kinds 1 and 2 on a ring) turns into kind 3.
  void AddNeighbours(Gen& layer, int line, int i, int& kind);
  // The release point of a vertex drag: Ctrl keeps the press vertex's y, otherwise snapped
  // (leaving out the dragged vertex for a single line).
  FPOINT DragTarget(const POINT& point, bool release);
  void EndVertexDrag();
  void ClearGroup();
  // The points the current feedback covers, for repainting it.
  std::vector<FPOINT> FeedbackPoints() const;
  void StartRectangle();
  FPOINT GroupOffset() const;

  bool polygonMode_;
  int hitKind_ = 0;
  int hitLine_ = 0;
  int hitVertex_ = 0;
  FPOINT pressVertex_{};
  std::vector<FPOINT> neighbours_;
  bool pendingChoice_ = false;
  int chosenLine_ = 0;
  int chosenVertex_ = 0;
  int chosenKind_ = 0;
  std::vector<FPOINT> groupMarkers_;
  std::vector<int> groupLines_;
  std::vector<std::vector<int>> groupVertices_;
  FPOINT groupPress_{};
  bool groupDrag_ = false;
  bool horizontal_ = false;
  bool rectDrag_ = false;
  bool rightDrag_ = false;
  bool doubleLeft_ = false;
  bool doubleRight_ = false;
  bool markersVisible_ = true;
  POINT rightPress_{};
  POINT lastDevice_{-1, -1};

 private:
  // The line list over the lines that have a vertex at the release (single choice); false
  // when only one line has a vertex there and no list opened.
  bool AskForLine(Gen& layer, const POINT& point, const FPOINT& vertex);
};

class VcToolShapePol : public VcToolShape {
 public:
  explicit VcToolShapePol(VcTrack& track) : VcToolShape(track, true) {}
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;

  const std::vector<int>& NodeLines() const { return nodeLines_; }

 private:
  std::vector<int> nodeLines_;
  std::vector<int> nodeVertices_;
  std::vector<int> nodeKinds_;
};
