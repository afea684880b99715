/*
 * Carries out the vertex insertions, moves and deletions on the lines of the edit layer. Every
 * entry point first asks EditableLines for the layer and gives up without one, then lets the layer
 * make the change and collect the changed boxes in rects. After a change come FinishEdit,
 * RepaintEditLayer and LeadersFollowEdit, in that order. Insert, move and polygon reshape open
 * their undo group before the edit and drop it again when nothing changed. The polygon reshape is
 * also tried out on copies beforehand, because it can touch several lines at once.
 */
#include "app/commands/VertexEditCommands.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "layers/KivData.h"
#include "layers/VertexCleanup.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kInsertGroup = "補間点の追加";
constexpr const char* kMoveGroup = "補間点の移動";
constexpr const char* kPolygonReshapeGroup = "面の形状変更";

// The edit layer when it is a user layer of lines or polygons that may be written.
Gen* EditableLines(UserLayerManager& users) {
  // The cast gives null both when there is no writable edit layer and when that layer is of
  // another class, so one test covers both.
  auto* layer = dynamic_cast<Gen*>(users.WritableEditLayer());
  if (layer == nullptr) return nullptr;
  const int kind = layer->GeometryKind();
  return kind == kKindLine || kind == kKindPolygon ? layer : nullptr;
}

// The lines a polygon reshape would leave: every move and insert applied to copies and the
// repeated vertices cleaned up. False when one of them would no longer be a line or a ring,
// so that the reshape is refused before a ring that encloses nothing is ever measured.
bool ReshapeKeepsFigures(const Gen& layer, const FPOINT& point, const std::vector<int>& lines,
                         const std::vector<int>& vertices, const std::vector<int>& kinds,
                         std::size_t n) {
  // The first n entries of lines, vertices and kinds are read without a bounds check, so n must
  // not exceed the length of any of them.
  const bool rings = layer.GeometryKind() == kKindPolygon;
  std::map<int, std::vector<FPOINT>> after;
  for (std::size_t e = 0; e < n; ++e) {
    const int line = lines[e];
    // Line numbers start at 1. An entry naming an unknown or deleted line is passed over; it does
    // not make the reshape fail.
    if (line < 1 || line > layer.LineRecordCount() || layer.Line(line).state == kStateDeleted) {
      continue;
    }
    // The layer's points are copied only when a line is first met, so a later entry on the same
    // line works on the copy already changed.
    std::vector<FPOINT>& v = after.try_emplace(line, layer.Line(line).points).first->second;
    const int count = static_cast<int>(v.size());
    int k = vertices[e];
    if (kinds[e] != kOnSegment) {
      if (k < 0 || k >= count) continue;
      // The last point of a ring repeats its first. In a ring of 5 points, index 4 becomes 0, and
      // then both ends get the new point, which keeps the ring closed.
      if (rings && k == count - 1) k = 0;
      v[static_cast<std::size_t>(k)] = point;
      if (rings && k == 0 && count >= 2) v.back() = point;
    }
  }
  std::vector<std::pair<int, int>> inserts;
  for (std::size_t e = 0; e < n; ++e) {
    // Lines passed over above have no copy in after; without this test, after[line] below would
    // create an empty one.
    if (kinds[e] == kOnSegment && after.count(lines[e]) != 0) {
      inserts.emplace_back(lines[e], vertices[e]);
    }
  }
  // Sorted descending by line, then by index. For inserts after 1 and 3 on one line, 3 goes first
  // and lands at index 4, leaving vertex 1 in place; the other way round, old vertex 3 would
  // already have moved to 4.
  std::sort(inserts.begin(), inserts.end(), std::greater<>());
  for (const auto& [line, k] : inserts) {
    std::vector<FPOINT>& v = after[line];
    // An insert needs a segment after vertex k: with 4 points, k may be 0 to 2, and 3 is ignored.
    if (k < 0 || k + 1 >= static_cast<int>(v.size())) continue;
    v.insert(v.begin() + k + 1, point);
  }
  for (auto& [line, v] : after) {
    if (!CleanRepeatedVertices(v, rings, nullptr)) return false;
  }
  return true;
}

}  // namespace

void InsertVertexAt(DocCommandHost& doc, const FPOINT& point, int line, int after) {
  Gen* layer = EditableLines(doc.Users());
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  // The group is open before the outcome is known, so a refused insert has to drop it, or an empty
  // group would stay behind.
  layer->Undo().BeginGroup(kInsertGroup, true);
  if (!layer->InsertVertex(point, line, after, rects)) {
    layer->Undo().DropEmptyGroup();
    return;
  }
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  LeadersFollowEdit(doc, *layer, ObjectsOfLines(*layer, {line}));
}

void MoveVertexTo(DocCommandHost& doc, int /*flags*/, const FPOINT& point, int line, int vertex) {
  Gen* layer = EditableLines(doc.Users());
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  layer->Undo().BeginGroup(kMoveGroup, true);
  if (!layer->MoveVertex(point, line, vertex, rects)) {
    layer->Undo().DropEmptyGroup();
    return;
  }
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  // A move is followed only by the objects that own this line, unlike a deletion, which refreshes
  // for every object.
  LeadersFollowEdit(doc, *layer, ObjectsOfLines(*layer, {line}));
}

bool MovePolygonNode(DocCommandHost& doc, int /*flags*/, const FPOINT& point, const std::vector<int>& lines,
                              const std::vector<int>& vertices, const std::vector<int>& kinds) {
  Gen* layer = EditableLines(doc.Users());
  if (layer == nullptr || lines.empty()) return false;
  // The lists are read in parallel and the shortest sets the count: with sizes 3, 3 and 2, the
  // third entry is ignored.
  const std::size_t n = std::min({lines.size(), vertices.size(), kinds.size()});
  // Tried before the undo group is opened, so a refusal leaves both the layer and its undo groups
  // untouched.
  if (!ReshapeKeepsFigures(*layer, point, lines, vertices, kinds, n)) {
    platform::Ui().Warning(kReshapeRefused, true);
    return false;
  }
  std::vector<FRECT> rects;
  layer->Undo().BeginGroup(kPolygonReshapeGroup, true);
  bool changed = false;
  // Moves first, inserts after them from the highest index down, so that no entry's index
  // is shifted by an earlier entry on the same line.
  for (std::size_t e = 0; e < n; ++e) {
    if (kinds[e] == kOnSegment) continue;
    // The |= operator does not short-circuit, so every entry is applied even after one has already
    // reported a change.
    changed |= layer->MoveVertex(point, lines[e], vertices[e], rects);
  }
  std::vector<std::pair<int, int>> inserts;
  for (std::size_t e = 0; e < n; ++e) {
    if (kinds[e] == kOnSegment) inserts.emplace_back(lines[e], vertices[e]);
  }
  std::sort(inserts.begin(), inserts.end(), std::greater<>());
  for (const auto& [line, after] : inserts) {
    changed |= layer->InsertVertex(point, line, after, rects);
  }
  if (!changed) {
    layer->Undo().DropEmptyGroup();
    return false;
  }
  // A line may appear in several entries; the set has each one cleaned once. Only the n entries
  // used above count.
  const std::set<int> touched(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
  bool whole = true;
  // The call stands to the left of && so that it still runs on the remaining lines after one has
  // failed.
  for (int line : touched) whole = layer->RemoveRepeatedVertices(line) && whole;
  // Not met after the check above; should a line still come out lost, the whole group goes.
  if (!whole) {
    // The layer is back as it was, so FinishEdit is left out, but the boxes touched meanwhile are
    // still repainted and the leaders brought into line.
    layer->RollBackLastGroup();
    platform::Ui().Warning(kReshapeRefused, true);
    RepaintEditLayer(doc, rects);
    LeadersFollowEdit(doc, *layer, ObjectsOfLines(*layer, {touched.begin(), touched.end()}));
    return false;
  }
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  LeadersFollowEdit(doc, *layer, ObjectsOfLines(*layer, {touched.begin(), touched.end()}));
  return true;
}

bool DeleteVertexAt(DocCommandHost& doc, const FPOINT& point, bool polygonMode) {
  Gen* layer = EditableLines(doc.Users());
  if (layer == nullptr) return false;
  std::vector<int> lines;
  std::vector<FRECT> rects;
  // No undo group is opened here. A result of 0 means that no vertex went, and then nothing is
  // refreshed.
  if (layer->DeleteVertex(point, lines, rects, polygonMode) == 0) return false;
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  // An object may have gone with its vertices: every window of the layer follows.
  LeadersFollowEdit(doc, *layer, {kEveryObject});
  return true;
}

void DeleteVerticesInArea(DocCommandHost& doc, const std::vector<int>& lines,
                                   const std::vector<std::vector<int>>& vertices) {
  Gen* layer = EditableLines(doc.Users());
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  if (layer->DeleteVerticesInArea(lines, vertices, rects) == 0) return;
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  LeadersFollowEdit(doc, *layer, {kEveryObject});
}

void MoveVerticesInArea(DocCommandHost& doc, double dx, double dy, const std::vector<int>& lines,
                                 const std::vector<std::vector<int>>& vertices) {
  Gen* layer = EditableLines(doc.Users());
  if (layer == nullptr) return;
  std::vector<FRECT> rects;
  layer->MoveVerticesInArea(dx, dy, lines, vertices, rects);
  // Whether anything moved is judged by the collected boxes: none means no change, so nothing is
  // counted or repainted.
  if (rects.empty()) return;
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  LeadersFollowEdit(doc, *layer, ObjectsOfLines(*layer, lines));
}
