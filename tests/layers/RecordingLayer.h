// A small layer class for the tests of the layer base: its finders answer what the test
// sets, and every operation the dispatch reaches is written to a log, together with the
// drawer's quick redraws.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "draw/KivDraw.h"
#include "layers/KivData.h"

namespace layertest {

// Writes into the log of the layer it belongs to, so redraws and layer operations form one
// sequence and their order can be checked.
class RecordingDrawer : public KivDraw {
 public:
  RecordingDrawer(KivData* layer, std::vector<std::string>* log) : KivDraw(layer), log_(log) {}
  void Draw() override {}
  void RedrawAfterEdit(QWidget*) override { log_->push_back("Redraw"); }

 private:
  // Not owned. It points at a member of RecordingLayer that is destroyed before the base class
  // part holding the drawer, so a destructor here must not write to it.
  std::vector<std::string>* log_;
};

// Finders log their bare name, while Toggle and Select add the kind and the index. The tests
// compare these words literally, so a changed entry breaks their expected logs.
class RecordingLayer : public KivData {
 public:
  // The drawer is made in the body, when log already exists. It keeps the addresses of this object
  // and of log, so a layer with a drawer must stay where it was built. Without a drawer no Redraw
  // entry can appear.
  explicit RecordingLayer(int geometryKind, bool withDrawer = true) {
    SetGeometryKind(geometryKind);
    if (withDrawer) SetDrawer(std::make_unique<RecordingDrawer>(this, &log));
  }

  // Answers of the finders.
  int pointAt = 0, lineAt = 0, polygonAt = 0, textAt = 0, nearestNode = 0;
  int nodeLineEnd = 0, nearestLineVertex = 0;
  // Here -1 stands for nothing found and 0 already counts as a hit, unlike the answers above,
  // where 0 is the miss.
  int vertexSnap = -1, segmentSnap = -1;
  // What DeselectAll reports. Setting it to false plays a layer where nothing was selected, which
  // must not cause a redraw.
  bool deselectChanges = true;
  std::vector<int> found;  // what every list finder appends

  std::vector<std::string> log;

  // Joins the entries with single spaces: the entries DeselectAll and Redraw give "DeselectAll
  // Redraw", and an empty log gives an empty string.
  std::string Log() const {
    std::string s;
    for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
    return s;
  }

  bool DeselectAll() override {
    log.push_back("DeselectAll");
    return deselectChanges;
  }
  void ClearMarks() override { log.push_back("ClearMarks"); }
  void ToggleSelection(int kind, int index) override { Note("Toggle", kind, index); }
  void SelectObject(int kind, int index) override { Note("Select", kind, index); }

  int PointAt(const FPOINT&, FPOINT&) override { return Answer("PointAt", pointAt); }
  int LineAt(const FPOINT&, FPOINT&, int&) override { return Answer("LineAt", lineAt); }
  int PolygonAt(const FPOINT&) override { return Answer("PolygonAt", polygonAt); }
  int TextAt(const FPOINT&, FPOINT&) override { return Answer("TextAt", textAt); }
  int FindNearestNode(const FPOINT&, int& endCode) override {
    // Written on a miss as well, unlike the outputs of the two line finders below.
    endCode = 1;
    return Answer("FindNearestNode", nearestNode);
  }
  int FindNodeLineEnd(const FPOINT&, FPOINT&, int& line, int& vertex) override {
    if (nodeLineEnd > 0) {
      line = 7;
      vertex = 0;
    }
    return Answer("FindNodeLineEnd", nodeLineEnd);
  }
  int FindNearestLineVertex(const FPOINT&, FPOINT&, int& vertex, double&, int, int) override {
    // Vertex 3 is a fixed mark too; the point and the distance are left as the caller passed them.
    if (nearestLineVertex > 0) vertex = 3;
    return Answer("FindNearestLineVertex", nearestLineVertex);
  }
  int SnapToVertex(const FPOINT&, FPOINT& snapped, double&, int, int) override {
    log.push_back("SnapToVertex");
    // The point tells which finder supplied it: (1, 1) for a vertex, (2, 2) for a segment.
    if (vertexSnap >= 0) snapped = {1, 1};
    return vertexSnap;
  }
  int SnapToSegment(const FPOINT&, FPOINT& snapped, double&) override {
    log.push_back("SnapToSegment");
    if (segmentSnap >= 0) snapped = {2, 2};
    return segmentSnap;
  }

  // Like the other near finders, it leaves the distance alone; the optional second list is
  // ignored, so it may be null.
  void FindNearLines(const FPOINT&, double&, std::vector<int>& l, std::vector<int>*) override {
    List("FindNearLines", l);
  }
  void FindNearPoints(const FPOINT&, double&, std::vector<int>& l) override {
    List("FindNearPoints", l);
  }
  void FindPolygonsContaining(const FPOINT&, std::vector<int>& l) override {
    List("FindPolygonsContaining", l);
  }
  void FindNearNode(const FPOINT&, double&, std::vector<int>& l) override {
    List("FindNearNode", l);
  }
  void FindNearTexts(const FPOINT&, double&, std::vector<int>& l) override {
    List("FindNearTexts", l);
  }
  void FindLinesInArea(const FRECT&, std::vector<int>& l) override { List("FindLinesInArea", l); }
  void NodesInArea(const FRECT&, std::vector<int>& l) override { List("NodesInArea", l); }
  void PointsInArea(const FRECT&, std::vector<int>& l) override { List("PointsInArea", l); }
  void PolygonsInArea(const FRECT&, std::vector<int>& l) override { List("PolygonsInArea", l); }
  void TextsInArea(const FRECT&, std::vector<int>& l) override { List("TextsInArea", l); }
  void LinesAlongPath(int, const FPOINT*, std::vector<int>& l) override {
    List("LinesAlongPath", l);
  }
  void PointsAlongPath(int, const FPOINT*, std::vector<int>& l) override {
    List("PointsAlongPath", l);
  }
  void PolygonsAlongPath(int, const FPOINT*, std::vector<int>& l) override {
    List("PolygonsAlongPath", l);
  }
  void TextsAlongPath(int, const FPOINT*, std::vector<int>& l) override {
    List("TextsAlongPath", l);
  }

  // The index doubles as the answer: any index other than 0 reports a change, so a test passes 1
  // to see true come back.
  bool ChangeLineAttributes(int i) override { return Answer("ChangeLine", i) != 0; }
  bool ChangePolygonAttributes(int i) override { return Answer("ChangePolygon", i) != 0; }
  bool ChangePointAttributes(int i) override { return Answer("ChangePoint", i) != 0; }
  bool ChangeTextAttributes(int i) override { return Answer("ChangeText", i) != 0; }

  // Makes the layer (un)selectable at the current scale through its display settings.
  void SetShown(bool shown) {
    DrawSetting s = GetDrawSettings();
    // Replaces the whole flag word, so other layer flags are dropped as well; the remaining
    // settings survive because a copy of the current ones is edited.
    s.layerFlags = shown ? DrawSetting::kLayerShown : 0;
    SetDrawSettings(s);
  }

 private:
  void Note(const char* what, int kind, int index) {
    log.push_back(std::string(what) + " " + std::to_string(kind) + " " + std::to_string(index));
  }
  int Answer(const char* what, int value) {
    log.push_back(what);
    return value;
  }
  // Appends without clearing, so entries the caller already had stay in front: {1} with found {4,
  // 5} becomes {1, 4, 5}.
  void List(const char* what, std::vector<int>& l) {
    log.push_back(what);
    l.insert(l.end(), found.begin(), found.end());
  }
};

}  // namespace layertest
