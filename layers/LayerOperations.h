// The operations through which the rest of the system drives a layer of any class, grouped
// by role. KivData inherits every group; a layer class overrides what it does itself and
// keeps the default answer of the others: 0, false, nothing, or kResultBadFormat (14,
// "not supported for this layer"), as noted at each operation.
//
// Conventions: object indexes are 1-based (0 none); geometry kinds are 1 point, 2 line,
// 3 polygon, 4 node, 5 text; lists are appended to; "best" is a squared distance in map
// units passed in and out, so that queries over several layers can be chained.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "layers/AttrListRow.h"

struct SearchCondition;     // the request of the keyword, text and calendar searches
struct SearchConditionSet;  // the rows of the string and numeric condition searches

// Reading and writing the layer's files.
class LayerFileIo {
 public:
  virtual ~LayerFileIo() = default;
  virtual ResultCode Load(const std::string& /*path*/) { return 0; }
  // An empty path writes the layer's own file.
  virtual ResultCode Save(const std::string& /*path*/) { return kResultBadFormat; }
  // The joined CSV table, mode choosing coordinate columns; 17 without a table, 18 when
  // the file cannot be opened.
  virtual ResultCode WriteJoinedCsv(const std::string& /*path*/, int /*mode*/) { return 0; }
  virtual ResultCode SaveBinary(const std::string& /*path*/) { return kResultBadFormat; }
  virtual ResultCode ExportGenerate(const std::string& /*path*/) { return kResultBadFormat; }
  virtual ResultCode ExportShapefile(const std::string& /*path*/) { return kResultBadFormat; }
  virtual ResultCode ExportLegendImages(const std::string& /*folder*/) { return kResultBadFormat; }
  virtual ResultCode ExportKml(const std::string& /*path*/) { return kResultBadFormat; }
  virtual ResultCode ExportGeoJson(const std::string& /*path*/) { return kResultBadFormat; }
};

// Counts, extent, nodes and the coordinate conversions applied on loading and saving.
class LayerContents {
 public:
  virtual ~LayerContents() = default;
  // Live objects of each kind.
  virtual int GetLineCount() const { return 0; }
  virtual int GetNodeCount() const { return 0; }
  virtual int GetPolygonCount() const { return 0; }
  virtual int GetPointCount() const { return 0; }
  virtual int GetTextCount() const { return 0; }
  virtual int GetCellCount() const { return 0; }
  virtual int GetCircleCount() const { return 0; }
  virtual int GetArcCount() const { return 0; }
  virtual int GetJoinedRowCount() const { return 0; }
  // Recomputes the extent from the records (and widens a flat one).
  virtual void CalcExtent() {}
  // Rebuilds the node table from the line ends.
  virtual int BuildNodes() { return 1; }
  // Conversions of the layer's coordinates; false when not done.
  virtual bool GeographicToPlane() { return false; }
  virtual bool ToWebMercator() { return false; }
  virtual bool PlaneToGeographic() { return false; }
  virtual bool WebMercatorToGeographic() { return false; }
  virtual bool ScaleToMetres() { return false; }
  virtual bool ConvertTokyoDatum() { return false; }
};

// Object states and the selection.
class LayerSelection {
 public:
  virtual ~LayerSelection() = default;
  // Select the objects that meet a search; the number found. Nothing is deselected.
  // SelectByKeyword tests only the candidate object indexes.
  virtual int SelectByKeyword(const SearchCondition&, const std::vector<int>& /*candidates*/) {
    return 0;
  }
  virtual int SelectByNumericCondition(const SearchConditionSet&) { return 0; }
  virtual int SelectByTextCondition(const SearchConditionSet&) { return 0; }
  virtual int SelectByDate(const SearchCondition&) { return 0; }
  // Toggles every object of the layer's kind within radius metres (ellipsoidal) of centre;
  // the number toggled.
  virtual int SelectWithinDistance(const FPOINT& /*centre*/, double /*radius*/) { return 0; }
  // The indexes of the live objects of the layer's kind; their number.
  virtual int ListLiveObjects(std::vector<int>& indexes) const {
    indexes.clear();
    return 0;
  }
  // Every record that is not deleted gets state 0.
  virtual void ResetStates() {}
  // Marked records (state 1) get state 0.
  virtual void ClearMarks() {}
  // A selected object of the layer's kind becomes marked; true when it was selected.
  virtual bool UnselectObject(int /*index*/) { return false; }
  // Selected records become marked, all others normal; true when any was selected.
  virtual bool DeselectAll() { return false; }
  virtual void InvertSelection() {}
  virtual bool AnySelected() const { return false; }
  virtual bool IsSelectedAt(const FPOINT& /*point*/) { return false; }
  // Selected and marked swap; index 0 changes nothing.
  virtual void ToggleSelection(int /*kind*/, int /*index*/) {}
  virtual int SelectAll() { return 0; }
  // Kind 0 is the layer's kind.
  virtual int GetSelectedCount(int /*kind*/) const { return 0; }
  // State 2 (a polygon also selects its boundary lines).
  virtual void SelectObject(int /*kind*/, int /*index*/) {}
  virtual int GetSelectedIndices(std::vector<int>& /*indexes*/) const { return 0; }
  // The selected objects' positions, for the feedback of the transform tools.
  virtual void CollectSelectedGeometry(std::vector<FPOINT>& /*points*/) const {}
  // False when nothing is selected.
  virtual bool GetSelectionExtent(FRECT& /*extent*/) const { return false; }
  // Redraw rectangles of the objects in a state.
  virtual void CollectObjectRects(std::vector<FRECT>& /*rects*/, int /*state*/) const {}
  virtual bool GetObjectGeometry(std::vector<FPOINT>& /*points*/, int /*index*/) const {
    return false;
  }
  // The box of object index (a point's or text's position as a flat box); false for an
  // index outside the layer's records.
  virtual bool GetObjectBox(FRECT& /*box*/, int /*index*/) const { return false; }
  // 1 when the state means selected.
  virtual int IsSelectedState(int state) const { return state == 2 ? 1 : 0; }
};

// Spatial queries with pixel tolerances (see KivData::SetHitRect). Finders that answer an
// index give 0 for none unless noted.
class LayerHitTests {
 public:
  virtual ~LayerHitTests() = default;
  // The object under a point.
  virtual int LineAt(const FPOINT& /*point*/, FPOINT& /*nearest*/, int& /*segment*/) { return 0; }
  virtual int PointAt(const FPOINT& /*point*/, FPOINT& /*position*/) { return 0; }
  virtual int PolygonAt(const FPOINT& /*point*/) { return 0; }
  virtual int TextAt(const FPOINT& /*point*/, FPOINT& /*anchor*/) { return 0; }
  // Selects the nearest node and answers a line that starts (end code 1) or ends (2) there.
  virtual int FindNearestNode(const FPOINT& /*point*/, int& /*endCode*/) { return 0; }
  // The nearest line vertex, leaving out one line and vertex; the line index.
  virtual int FindNearestLineVertex(const FPOINT& /*point*/, FPOINT& /*position*/,
                                    int& /*vertex*/, double& /*distanceSq*/, int /*skipLine*/,
                                    int /*skipVertex*/) {
    return 0;
  }
  // Nearest objects; -1 when none.
  virtual int FindNearestPoint(const FPOINT& /*point*/, FPOINT& /*position*/,
                               double& /*distanceSq*/) {
    return -1;
  }
  virtual int FindNearestText(const FPOINT& /*point*/, FPOINT& /*anchor*/,
                              double& /*distanceSq*/) {
    return -1;
  }
  // Objects near a point, into a list.
  virtual void FindNearLines(const FPOINT& /*point*/, double& /*best*/, std::vector<int>& /*lines*/,
                             std::vector<int>* /*segments*/) {}
  virtual void FindNearPoints(const FPOINT& /*point*/, double& /*best*/,
                              std::vector<int>& /*points*/) {}
  virtual void FindPolygonsContaining(const FPOINT& /*point*/, std::vector<int>& /*polygons*/) {}
  virtual void FindNearNode(const FPOINT& /*point*/, double& /*distanceSq*/,
                            std::vector<int>& /*nodes*/) {}
  virtual void FindNearTexts(const FPOINT& /*point*/, double& /*best*/,
                             std::vector<int>& /*texts*/) {}
  // Objects inside an area, into a list (NodesInArea lists the lines at the nodes).
  virtual void FindLinesInArea(const FRECT& /*area*/, std::vector<int>& /*lines*/) {}
  virtual void NodesInArea(const FRECT& /*area*/, std::vector<int>& /*lines*/) {}
  virtual void PointsInArea(const FRECT& /*area*/, std::vector<int>& /*points*/) {}
  virtual void PolygonsInArea(const FRECT& /*area*/, std::vector<int>& /*polygons*/) {}
  virtual void TextsInArea(const FRECT& /*area*/, std::vector<int>& /*texts*/) {}
  // Objects met by a path of n points, into a list.
  virtual void LinesAlongPath(int /*n*/, const FPOINT* /*path*/, std::vector<int>& /*lines*/) {}
  virtual void PointsAlongPath(int /*n*/, const FPOINT* /*path*/, std::vector<int>& /*points*/) {}
  virtual void PolygonsAlongPath(int /*n*/, const FPOINT* /*path*/,
                                 std::vector<int>& /*polygons*/) {}
  virtual void TextsAlongPath(int /*n*/, const FPOINT* /*path*/, std::vector<int>& /*texts*/) {}
  virtual void LinesCrossingPath(int /*n*/, const FPOINT* /*path*/, std::vector<int>& /*lines*/) {}
  // The first polygon, in index order, whose line list holds the line.
  virtual int FindPolygonUsingLine(int /*line*/) const { return 0; }
};

// Snapping and the vertex queries of the drawing and shape tools.
class LayerSnapping {
 public:
  virtual ~LayerSnapping() = default;
  // Nearest segment within 8 pixels; the line index, -1 when none.
  virtual int SnapToSegment(const FPOINT& /*point*/, FPOINT& /*snapped*/, double& /*distanceSq*/) {
    return -1;
  }
  // Nearest vertex within 12 pixels, leaving out one object and vertex; -1 when none.
  virtual int SnapToVertex(const FPOINT& /*point*/, FPOINT& /*snapped*/, double& /*distanceSq*/,
                           int /*skipObject*/, int /*skipVertex*/) {
    return -1;
  }
  // Snapping to a line end or a line: position code 1-4, 0 when nothing.
  virtual int SnapToNodeOrLine(const FPOINT& /*point*/, FPOINT& /*snapped*/, int& /*line*/,
                               int& /*index*/, bool /*selectedFirst*/) {
    return 0;
  }
  // The lines passing through a point; their number.
  virtual int FindLinesAtPoint(const FPOINT& /*point*/, FPOINT& /*snapped*/,
                               std::vector<int>& /*lines*/, std::vector<int>& /*indexes*/,
                               std::vector<int>& /*codes*/) {
    return 0;
  }
  // The line end under a point; the node index.
  virtual int FindNodeLineEnd(const FPOINT& /*point*/, FPOINT& /*position*/, int& /*line*/,
                              int& /*vertex*/) {
    return 0;
  }
  virtual bool NearestSelectedVertex(const FPOINT& /*point*/, FPOINT& /*position*/) {
    return false;
  }
  // Vertex index -1 gives the last but one vertex.
  virtual bool GetLineVertex(int /*line*/, int /*index*/, FPOINT& /*position*/) const {
    return false;
  }
  virtual void CollectLineVertices(const std::vector<int>& /*lines*/,
                                   const std::vector<std::vector<int>>& /*vertexLists*/,
                                   std::vector<FPOINT>& /*points*/) const {}
};

// Edits of objects and vertices, each under an undo group.
class LayerEditing {
 public:
  virtual ~LayerEditing() = default;
  // Georeferenced image position lock.
  virtual void UnlockPosition() {}
  virtual void LockPosition() {}
  virtual int IsPositionLocked() const { return 0; }
  // Append a new object with its attribute record after its form; its index, 0 when
  // refused or cancelled. imageFile (or nullptr) becomes a new point's image file.
  virtual int AddPoint(const FPOINT& /*point*/, const std::string* /*imageFile*/) { return 0; }
  virtual int AddLine(int /*n*/, const FPOINT* /*points*/) { return 0; }
  virtual int AddPolygon(int /*n*/, const FPOINT* /*points*/) { return 0; }
  virtual int AddText(const FPOINT& /*anchor*/) { return 0; }
  // With openGroup the deletion is a group of its own; without, it goes into the group
  // the caller opened.
  virtual void DeleteSelected(bool /*openGroup*/) {}
  virtual void DuplicateSelected(double /*dx*/, double /*dy*/) {}
  virtual void MoveSelected(double /*dx*/, double /*dy*/) {}
  virtual void ScaleSelected(const FPOINT& /*centre*/, double /*fx*/, double /*fy*/) {}
  virtual void RotateSelected(const FPOINT& /*centre*/, double /*radians*/) {}
};

// Copy and paste of objects.
class LayerClipboard {
 public:
  virtual ~LayerClipboard() = default;
  // True when the selected objects were placed on the clipboard.
  virtual bool CopyToClipboard() { return false; }
  // Objects appended (0 or less: nothing pasted); rects receives their redraw rectangles.
  virtual int Paste(std::vector<FRECT>& /*rects*/) { return 0; }
  // The private clipboard format of the layer's objects; empty for none.
  virtual std::string ClipboardFormat() const { return {}; }
};

// Attribute records, joined tables and thematic values.
class LayerAttributes {
 public:
  virtual ~LayerAttributes() = default;
  // A column name of the joined table or of the attribute layout; empty for none.
  virtual std::string GetFieldName(bool /*joined*/, int /*index*/) const { return {}; }
  // 0 < index < number of attribute records.
  virtual bool IsValidAttributeIndex(int /*index*/) const { return false; }
  virtual bool UpdateThematicValues() { return false; }
  // The smallest and largest number of a list column (of the joined table when joined);
  // min and max stay as they are when no object has a number there.
  virtual void GetColumnRange(bool /*joined*/, int /*column*/, double& /*min*/,
                              double& /*max*/) const {}
  // The distinct values of a list column, or of a pair (second -1: none), with the colour
  // of the first object of each; at most one entry beyond kMaxColumnValues.
  virtual void ListColumnValues(bool /*joined*/, int /*column*/, int /*second*/,
                                std::vector<ColumnValueEntry>& /*entries*/,
                                std::vector<std::uint32_t>& /*colours*/) const {}
  // The attribute dialog of one object; true when the user changed something.
  virtual bool ChangeLineAttributes(int /*index*/) { return false; }
  virtual bool ChangePolygonAttributes(int /*index*/) { return false; }
  virtual bool ChangePointAttributes(int /*index*/) { return false; }
  virtual bool ChangeTextAttributes(int /*index*/) { return false; }
};

// Dialogs of the layer itself.
class LayerDisplay {
 public:
  virtual ~LayerDisplay() = default;
  virtual void ShowProperties() {}
};
