// What the tool families hand over to, apart from the window itself (VcTrackView): each
// family's operations on the document and its dialogs, served by an object the view holds
// for that area. The tools reach them through the view's accessors (VcTrackView::Reshape()
// and the like); every operation has a default that does nothing, so a window without that
// area (a test's window) serves the tools as before.
#pragma once

#include <string>
#include <vector>

#include "common/FPoint.h"

class Gen;
namespace platform {
class Dc;
}
class ImgMap;

// The reshape tools' hand-overs: the edit layer they query (a user layer of lines or
// polygons; none otherwise), snapping that leaves out the vertex being dragged, and the
// document's vertex edits.
class VcReshapeHost {
 public:
  virtual ~VcReshapeHost() = default;

  virtual Gen* ReshapeLayer() const { return nullptr; }
  // The snap kind (0 none, 1 vertex or point, 2 segment); the point replaced when not 0.
  virtual int SnapWorldPointExcept(FPOINT& /*point*/, int /*line*/, int /*vertex*/) { return 0; }
  virtual void InsertVertexAt(const FPOINT& /*point*/, int /*line*/, int /*after*/) {}
  virtual void MoveVertexTo(unsigned /*flags*/, const FPOINT& /*point*/, int /*line*/,
                            int /*vertex*/) {}
  virtual void MovePolygonNode(unsigned /*flags*/, const FPOINT& /*point*/,
                               const std::vector<int>& /*lines*/,
                               const std::vector<int>& /*vertices*/,
                               const std::vector<int>& /*kinds*/) {}
  virtual bool DeleteVertexAt(const FPOINT& /*point*/, bool /*polygonMode*/) { return false; }
  virtual void DeleteVerticesInArea(const std::vector<int>& /*lines*/,
                                    const std::vector<std::vector<int>>& /*vertices*/) {}
  virtual void MoveVerticesInArea(double /*dx*/, double /*dy*/, const std::vector<int>& /*lines*/,
                                  const std::vector<std::vector<int>>& /*vertices*/) {}
};

// The map-image placing tools' hand-overs.
class VcImageAlignHost {
 public:
  virtual ~VcImageAlignHost() = default;

  // The placed map images the tools may take (shown, not locked), topmost first.
  virtual std::vector<ImgMap*> AlignableImages() const { return {}; }
  // The document's current map image (null for none) and its change.
  virtual ImgMap* CurrentImage() const { return nullptr; }
  virtual void SetCurrentImage(ImgMap* /*image*/) {}
  // The hand-overs of the selection tool to the rotate and scale tools.
  virtual void BeginImageRotate() {}
  virtual void BeginImageZoom() {}
  // Typed rotation (pending operation 40) or scaling (41) of the current image; the view
  // opens the group, shows the dialog and commits or restores.
  virtual void RunImageNumericInput() {}
  // The aspect-mode dialog: true with the choice in mode when closed with OK.
  virtual bool ChooseImageAspect(int& /*mode*/) { return false; }
};

// The area tool's hand-over: its rectangle (two world corners) for a pending operation
// other than the print range.
class VcAreaToolHost {
 public:
  virtual ~VcAreaToolHost() = default;

  virtual void OnAreaTool(const FPOINT& /*a*/, const FPOINT& /*b*/) {}
};

// The transform, extend/trim and join tools' hand-overs: the edit layer's selection and
// nodes, the document operations the tools end in, the previews of moved texts and marks
// and the command sent again after an operation.
class VcEditToolHost {
 public:
  virtual ~VcEditToolHost() = default;

  // --- The transform tools ------------------------------------------------------------------
  // The outline of the edit layer's selection in world points (parts led by a header
  // point whose x is VcTool::kPartSeparator on lines and rings; points as pairs of a
  // header holding index and mark code, then the position).
  virtual void CollectSelectedGeometry(std::vector<FPOINT>& /*points*/) const {}
  // The selected vertex (or point, or text anchor) within 16 pixels of point; false none.
  virtual bool NearestSelectedVertex(const FPOINT& /*point*/, FPOINT& /*vertex*/) const { return false; }
  virtual void MoveSelection(double /*dx*/, double /*dy*/) {}
  virtual void CopySelection(double /*dx*/, double /*dy*/) {}
  virtual void ScaleSelection(const FPOINT& /*origin*/, double /*fx*/, double /*fy*/) {}
  // radians: positive turns clockwise on the screen.
  virtual void RotateSelection(const FPOINT& /*origin*/, double /*radians*/) {}
  // Runs a command of the view again (its tool and pending operation start afresh).
  virtual void RepeatCommand(int /*command*/) {}
  // The selected texts of a text edit layer drawn moved by (dx, dy) world units and turned
  // by radians (clockwise on the screen) onto a tool's surface in logical units, and the
  // repaint of what such a preview covers.
  virtual void DrawSelectedTextPreview(platform::Dc& /*dc*/, double /*dx*/, double /*dy*/,
                                       double /*radians*/) {}
  virtual void InvalidateSelectedTextPreview(double /*dx*/, double /*dy*/, double /*radians*/) {}
  // A point edit layer drawn with vector marks: whether it is one, the outline of a
  // point's own mark moved by (dx, dy) world units onto a tool's surface in logical units
  // with the surface's pen, and that outline's logical box (false when it has none).
  virtual bool EditLayerDrawsVectorMarks() const { return false; }
  virtual void DrawVectorMarkOutline(platform::Dc& /*dc*/, int /*point*/, int /*code*/, double /*dx*/,
                                     double /*dy*/) {}
  virtual bool VectorMarkOutlineRect(int /*point*/, int /*code*/, double /*dx*/, double /*dy*/,
                                     RECT& /*rect*/) const { return false; }
  // --- The extend/trim tool -------------------------------------------------------------------
  // Line ends (1 start, 2 end) of the edit layer in a world rectangle, and at the node
  // nearest a point (within 16 pixels; the node is selected); their numbers.
  virtual int FindLineEndsInArea(const FRECT& /*area*/, std::vector<int>& /*lines*/,
                                 std::vector<int>& /*ends*/) { return 0; }
  virtual int FindNearestLineEnd(const FPOINT& /*point*/, int& /*line*/, int& /*end*/) { return 0; }
  // Toggles the selection of edit-layer lines and redraws them.
  virtual void ToggleLines(const std::vector<int>& /*lines*/) {}
  virtual bool ExtendTrimAtPoint(const std::vector<int>& /*lines*/, const std::vector<int>& /*ends*/,
                                 const FPOINT& /*point*/) { return false; }
  virtual void DeselectEditLayer() {}
  // --- The join tool ------------------------------------------------------------------------
  // Whether the edit layer can be selected at the current scale.
  virtual bool IsEditLayerSelectableNow() const { return false; }
  // Node selections of the edit layer (a rectangle of world corners, the node nearest a
  // point); both clear the selection of every other user layer.
  virtual void SelectEditLayerNodesInRect(unsigned /*flags*/, const FPOINT& /*a*/, const FPOINT& /*b*/) {}
  virtual void SelectEditLayerNodeAtPoint(unsigned /*flags*/, const FPOINT& /*point*/) {}
  // The node nearest point (its index, 0 for none) with the lines that end there and
  // their end codes (1 start, 2 end).
  virtual int FindNodeLineEnds(const FPOINT& /*point*/, std::vector<int>& /*lines*/,
                               std::vector<int>& /*ends*/) { return 0; }
  // Toggles lines and then a node of the edit layer into the selection and redraws.
  virtual void ToggleLinesAndNode(const std::vector<int>& /*lines*/, int /*node*/) {}
  // The line list next to a client point, several rows allowed: its choice selects the
  // lines as rows are picked; true when closed with OK.
  virtual bool ChooseLinesFromList(const POINT& /*client*/, const std::vector<int>& /*lines*/) { return false; }
};

// The select, drawing, circle and measuring tools' hand-overs to the document, the snapping
// of their points and the tool switches of the operations that go on from a selection.
class VcToolHandlerHost {
 public:
  virtual ~VcToolHandlerHost() = default;

  // The select and standard tools' hand-overs to the document: selection by a click or a
  // rectangle (world points, kMouse... flags), the standard tool's click, whether the edit
  // layer has a selection with a selected object at a point, and the tool switches of the
  // operations that go on from a selection.
  virtual void SelectAtPoint(unsigned /*flags*/, const FPOINT& /*point*/) {}
  virtual void SelectInRect(unsigned /*flags*/, const FPOINT& /*a*/, const FPOINT& /*b*/) {}
  virtual void StandardToolClick(const FPOINT& /*point*/) {}
  virtual bool EditLayerHasSelection() const { return false; }
  virtual bool IsSelectedAt(const FPOINT& /*point*/) const { return false; }
  virtual void StartMoveTool() {}
  virtual void StartTextRotateTool() {}
  // Snaps a world point onto the layers that take part in snapping: the snap kind (0 none,
  // 1 vertex or point, 2 segment), the point replaced when it is not 0.
  virtual int SnapWorldPoint(FPOINT& /*point*/) { return 0; }
  // The tools that take over from the origin tool.
  virtual void StartScaleTool() {}
  virtual void StartRotateTool() {}
  // The lasso's closed outline (world points) with the kMouse... flags of its release.
  virtual void SelectByInfoWindows(unsigned /*flags*/, const std::vector<FPOINT>& /*outline*/) {}
  // The distance search's hand-over: the objects within radius metres of centre toggled
  // (without Ctrl every selection cleared first), the circle in world points; the number
  // toggled, -1 when nothing was searched.
  virtual int SelectByDistance(unsigned /*flags*/, const FPOINT& /*centre*/, double /*radius*/,
                               bool /*allLayers*/, std::vector<FPOINT>& /*circle*/) {
    return -1;
  }
  // The select tool's hand-overs to the document's dispatchers: at once on the selection
  // made, and on a right click (false when nothing ran).
  virtual void ApplyToSelection() {}
  virtual bool ApplyOnRightClick() { return false; }
  // The drawing tools' results, in world points of the display: a point, a text anchor, a
  // figure finished with the right button (by the pending operation: a line, a polygon's
  // closed ring, a selection area), a line, a polygon's closed ring, the base line of a
  // rectangle.
  virtual void AddPointAt(const FPOINT& /*point*/) {}
  virtual void AddTextAt(const FPOINT& /*point*/) {}
  virtual void OnFigureDrawn(unsigned /*flags*/, const std::vector<FPOINT>& /*points*/) {}
  virtual void AddLineFromPoints(const std::vector<FPOINT>& /*points*/) {}
  virtual void AddPolygonFromPoints(const std::vector<FPOINT>& /*ring*/) {}
  virtual void AddRectangle(const FPOINT& /*a*/, const FPOINT& /*b*/) {}
  // The circle tools' hand-overs (centres in world points of the display, radii in ground
  // metres): the points of a circle (none when the radius is not supported there), a
  // circle added to the edit layer, and the radius tool made current.
  virtual int MakeCirclePoints(const FPOINT& /*centre*/, double /*radius*/, int /*vertices*/,
                               std::vector<FPOINT>& out) {
    out.clear();
    return 0;
  }
  virtual void AddCircle(const FPOINT& /*centre*/, double /*radius*/, int /*vertices*/) {}
  virtual void StartCircleRadiusTool() {}
  // The measuring tools' ground length (metres) of a polyline and area (square metres) of a
  // ring in world points of the display, with the texts they show.
  virtual double MeasureLengthText(const std::vector<FPOINT>& /*points*/, std::string& text) const {
    text.clear();
    return 0.0;
  }
  virtual double MeasureAreaText(const std::vector<FPOINT>& /*points*/, std::string& text) const {
    text.clear();
    return 0.0;
  }
};

// The print-range tools' hand-overs.
class VcPrintRangeHost {
 public:
  virtual ~VcPrintRangeHost() = default;

  // The print range of the view in world coordinates; false while there is none.
  virtual bool GetPrintRange(FRECT& /*out*/) const { return false; }
  // The print-range tool's result: the view's new print range, shown.
  virtual void SetPrintRangeFromTool(const FRECT& /*range*/) {}
  // The print range shows while its tool is current (and after it): the document's
  // display flag is set and the whole view repainted.
  virtual void ShowPrintRangeWhileMoving() {}
};

// The pan tool's hand-overs of the terrain-profile map markers.
class VcProfileMarkerHost {
 public:
  virtual ~VcProfileMarkerHost() = default;

  // The terrain-profile map markers under the pan tool (logical points): a press on one
  // starts dragging it (true), a drag moves it to the sample nearest to world, the release
  // ends the drag; hovering over a marker shows its tip.
  virtual bool PressProfileMarker(const POINT& /*logical*/) { return false; }
  virtual void DragProfileMarker(const POINT& /*client*/, const FPOINT& /*world*/) {}
  virtual void ReleaseProfileMarker() {}
  virtual void HoverProfileMarker(const POINT& /*logical*/, const POINT& /*client*/) {}
};

// The information tooltip, which the drawing and measuring tools switch off while they take
// points.
class VcInfoTipHost {
 public:
  virtual ~VcInfoTipHost() = default;

  // Switches the information tooltip on or off; the previous state.
  virtual bool ActivateInfoTip(bool /*on*/) { return false; }
};
