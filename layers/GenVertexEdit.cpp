// The vertex edits of the user layer's lines: insert, move, delete one or many, move many,
// and the clean-up of repeated vertices after a polygon node was moved. The undo records
// follow GenUndo: the line's snapshot before the change, its marker after, and the same for
// the polygon that uses it.
#include <algorithm>
#include <set>
#include <utility>

#include "common/CoordinateCodes.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "layers/VertexCleanup.h"

namespace {

constexpr const char* kDeleteVertexGroup = "補間点の削除";
constexpr const char* kDeleteAreaGroup = "補間点の一括削除";
constexpr const char* kMoveAreaGroup = "補間点の一括移動";
// Fewest vertices a deletion leaves: a line of two, a triangle with its closing vertex.
constexpr int kFewestLineVertices = 2;
constexpr int kFewestRingVertices = 4;
constexpr int kFewestRingCorners = 3;

int DistinctCorners(const std::vector<FPOINT>& ring) {
  std::set<std::pair<double, double>> seen;
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) seen.emplace(ring[k].x, ring[k].y);
  return static_cast<int>(seen.size());
}

}  // namespace

namespace genvertex {

// What every vertex edit of one line shares; kept out of the class so that the layer's
// header only names the edits themselves.
struct LineEdit {
  Gen& layer;
  GenUndo& undo;
  bool rings;
  bool webMercator;

  explicit LineEdit(Gen& g)
      : layer(g),
        undo(g.Undo()),
        rings(g.GeometryKind() == kKindPolygon),
        webMercator(g.CoordinateKind() == kCoordWebMercator) {}

  bool IsLiveLine(int line) const {
    return line >= 1 && line <= layer.LineRecordCount() &&
           layer.Line(line).state != kStateDeleted;
  }

  // The room of the line's snapshot and marker and of its polygon's.
  std::int64_t Room(int line) const {
    std::int64_t need = undo.SnapshotSize(kUndoLineSnapshot, line) + kUndoHeaderSize;
    const int polygon = rings ? layer.FindPolygonUsingLine(line) : 0;
    if (polygon != 0) need += undo.SnapshotSize(kUndoPolygonSnapshot, polygon) + kUndoHeaderSize;
    return need;
  }
  // False after the memory message.
  bool ReserveFor(int line) const { return undo.Reserve(Room(line)); }

  void Before(int line, std::vector<FRECT>& rects) const {
    rects.push_back(layer.Line(line).extent);
    undo.SnapshotLine(line);
  }

  // Box, length, marker of the line, its new box into rects, and the polygon follow-up.
  void After(int line, std::vector<FRECT>& rects) const {
    GenLine& l = layer.Line(line);
    l.RenewExtent();
    if (!rings) l.length = PolylineLength(l.points.data(), l.VertexCount(), webMercator);
    undo.AddMarker(kUndoLineCreated, line);
    rects.push_back(l.extent);
    FollowPolygon(line, true);
  }

  void FollowPolygon(int line, bool record) const {
    if (!rings) return;
    const int polygon = layer.FindPolygonUsingLine(line);
    if (polygon == 0) return;
    if (record) undo.SnapshotPolygon(polygon);
    layer.UpdatePolygonExtent(polygon);
    layer.MakePolygonLabelPoint(polygon);
    layer.UpdatePolygonMeasures(polygon);
    if (record) undo.AddMarker(kUndoPolygonCreated, polygon);
  }

  // The closing vertex of a ring follows vertex 0.
  void CloseRing(GenLine& l) const {
    if (rings && l.VertexCount() >= 2) l.points.back() = l.points.front();
  }
};

}  // namespace genvertex

using genvertex::LineEdit;

bool Gen::InsertVertex(const FPOINT& point, int line, int after, std::vector<FRECT>& rects) {
  const LineEdit edit(*this);
  if (!edit.IsLiveLine(line)) return false;
  GenLine& l = Line(line);
  // The point lies on the segment from vertex after to the next one.
  if (after < 0 || after + 1 >= l.VertexCount()) return false;
  if (!edit.ReserveFor(line)) return false;
  edit.Before(line, rects);
  l.points.insert(l.points.begin() + after + 1, point);
  edit.After(line, rects);
  return true;
}

bool Gen::MoveVertex(const FPOINT& point, int line, int vertex, std::vector<FRECT>& rects) {
  const LineEdit edit(*this);
  if (!edit.IsLiveLine(line)) return false;
  GenLine& l = Line(line);
  const int count = l.VertexCount();
  if (vertex < 0 || vertex >= count) return false;
  if (!edit.ReserveFor(line)) return false;
  edit.Before(line, rects);
  // A ring's closing vertex is vertex 0 under another number.
  if (edit.rings && vertex == count - 1) vertex = 0;
  l.points[static_cast<std::size_t>(vertex)] = point;
  edit.CloseRing(l);
  edit.After(line, rects);
  if (vertex == 0 || vertex == count - 1) BuildNodes();
  return true;
}

int Gen::DeleteVertex(const FPOINT& point, std::vector<int>& lines, std::vector<FRECT>& rects,
                      bool all) {
  std::vector<int> hitLines;
  std::vector<int> hitVertices;
  if (FindVerticesAt(point, hitLines, hitVertices, all) == 0) return 0;
  if (!all) {
    hitLines.resize(1);
    hitVertices.resize(1);
  }
  const LineEdit edit(*this);
  std::int64_t need = 0;
  for (int line : hitLines) need += edit.Room(line);
  if (!edit.undo.Reserve(need)) return 0;
  const int fewest = edit.rings ? kFewestRingVertices : kFewestLineVertices;
  edit.undo.BeginGroup(kDeleteVertexGroup, true);
  bool endChanged = false;
  int deleted = 0;
  for (std::size_t e = 0; e < hitLines.size(); ++e) {
    const int line = hitLines[e];
    GenLine& l = Line(line);
    const int count = l.VertexCount();
    const int vertex = hitVertices[e];
    // Two hits on one line (a line that passes a point twice) must not take it below the
    // fewest vertices that make it a line or a ring.
    if (vertex < 0 || vertex >= count || count <= fewest) continue;
    if (vertex == 0 || vertex == count - 1) endChanged = true;
    edit.Before(line, rects);
    l.points.erase(l.points.begin() + vertex);
    if (vertex == 0) edit.CloseRing(l);
    edit.After(line, rects);
    lines.push_back(line);
    ++deleted;
  }
  if (deleted == 0) {
    edit.undo.DropEmptyGroup();
    return 0;
  }
  if (endChanged) BuildNodes();
  return deleted;
}

int Gen::DeleteVerticesInArea(const std::vector<int>& lines,
                              const std::vector<std::vector<int>>& vertices,
                              std::vector<FRECT>& rects) {
  const LineEdit edit(*this);
  const int fewest = edit.rings ? kFewestRingVertices : kFewestLineVertices;
  // Per listed line the indexes that may go, ascending and without repeats; a ring's
  // closing vertex is never one of them (it goes with vertex 0).
  std::vector<std::pair<int, std::vector<int>>> work;
  for (std::size_t e = 0; e < lines.size() && e < vertices.size(); ++e) {
    const int line = lines[e];
    if (!edit.IsLiveLine(line)) continue;
    const int count = Line(line).VertexCount();
    if (count <= fewest) continue;
    std::vector<int> list;
    for (int k : vertices[e]) {
      if (k >= 0 && k < count - (edit.rings ? 1 : 0)) list.push_back(k);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (!list.empty()) work.emplace_back(line, std::move(list));
  }
  // Nothing will change: no group, so that undo does not offer an empty step.
  if (work.empty()) return 0;
  std::int64_t need = 0;
  for (const auto& [line, list] : work) need += edit.Room(line);
  if (!edit.undo.Reserve(need)) return 0;
  edit.undo.BeginGroup(kDeleteAreaGroup, true);
  bool endChanged = false;
  for (const auto& [line, list] : work) {
    GenLine& l = Line(line);
    const int count = l.VertexCount();
    if (list.front() == 0 || list.back() == count - 1) endChanged = true;
    edit.Before(line, rects);
    for (auto k = list.rbegin(); k != list.rend() && l.VertexCount() > fewest; ++k) {
      l.points.erase(l.points.begin() + *k);
    }
    if (list.front() == 0) edit.CloseRing(l);
    edit.After(line, rects);
  }
  if (endChanged) BuildNodes();
  return static_cast<int>(work.size());
}

void Gen::MoveVerticesInArea(double dx, double dy, const std::vector<int>& lines,
                             const std::vector<std::vector<int>>& vertices,
                             std::vector<FRECT>& rects) {
  const LineEdit edit(*this);
  std::vector<std::size_t> listed;
  for (std::size_t e = 0; e < lines.size() && e < vertices.size(); ++e) {
    if (edit.IsLiveLine(lines[e]) && !vertices[e].empty()) listed.push_back(e);
  }
  if (listed.empty()) return;
  std::int64_t need = 0;
  for (std::size_t e : listed) need += edit.Room(lines[e]);
  if (!edit.undo.Reserve(need)) return;
  edit.undo.BeginGroup(kMoveAreaGroup, true);
  for (std::size_t e : listed) {
    const int line = lines[e];
    GenLine& l = Line(line);
    edit.Before(line, rects);
    std::set<int> done;
    for (int k : vertices[e]) {
      if (k < 0 || k >= l.VertexCount() || !done.insert(k).second) continue;
      l.points[static_cast<std::size_t>(k)].x += dx;
      l.points[static_cast<std::size_t>(k)].y += dy;
    }
    edit.After(line, rects);
  }
  BuildNodes();
}

bool CleanRepeatedVertices(std::vector<FPOINT>& vertices, bool ring, bool* spikes) {
  if (vertices.size() < 2) return true;
  std::vector<FPOINT> v = vertices;
  for (std::size_t i = 1; i < v.size();) {
    if (v[i] == v[i - 1]) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  bool removedSpike = false;
  for (std::size_t i = 0; i + 2 < v.size();) {
    if (v[i + 2] == v[i]) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1),
              v.begin() + static_cast<std::ptrdiff_t>(i + 3));
      removedSpike = true;
    } else {
      ++i;
    }
  }
  // A line of one vertex is dropped when the layer is read again, and a ring without three
  // corners encloses nothing: such a result would lose the object.
  const bool lineLost = static_cast<int>(v.size()) < kFewestLineVertices;
  const bool ringLost = ring && (static_cast<int>(v.size()) < kFewestRingVertices ||
                                 DistinctCorners(v) < kFewestRingCorners);
  if (lineLost || ringLost) return false;
  vertices = std::move(v);
  if (spikes != nullptr) *spikes = removedSpike;
  return true;
}

bool Gen::RemoveRepeatedVertices(int line) {
  const LineEdit edit(*this);
  if (!edit.IsLiveLine(line)) return true;
  GenLine& l = Line(line);
  bool spikes = false;
  if (!CleanRepeatedVertices(l.points, edit.rings, &spikes)) return false;
  if (spikes) {
    l.RenewExtent();
    if (!edit.rings) l.length = PolylineLength(l.points.data(), l.VertexCount(), edit.webMercator);
    edit.FollowPolygon(line, false);
  }
  return true;
}

void Gen::RollBackLastGroup() {
  Undo().ReplayDiscard();
  // The replay wrote its opposite onto the redo stack; a refused edit leaves nothing to redo.
  Redo().Clear();
}
