// Whole-line edits of a line layer: reversing, splitting, joining two lines at a node, and
// extending or trimming line ends up to another line. Each records itself as GenUndo
// describes: a snapshot before a record changes or goes, a marker after a record is created
// or changed in place.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kReverseGroup = "線の反転";
constexpr const char* kSplitGroup = "線の分割";
constexpr const char* kJoinGroup = "線の結合";
constexpr const char* kExtendTrimGroup = "線の延長・トリム";
constexpr const char* kSplitAtEnd = "端点では分割できません。";

// The line end that an extension or a trim works on.
constexpr int kEndStart = 1;
constexpr int kEndLast = 2;

// "No candidate" of the extend / trim choice: larger than any squared distance of map
// coordinates the layer holds.
constexpr double kNoCandidate = 999999999.0;

bool SamePoint(const FPOINT& a, const FPOINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// --- Reverse --------------------------------------------------------------------------------

void Gen::ReverseLine() {
  std::vector<int> selected;
  for (int i = 1; i <= lineCount_; ++i) {
    if (lines_[i].state == kStateSelected) selected.push_back(i);
  }
  if (selected.empty()) return;
  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int i : selected) need += undo.SnapshotSize(kUndoLineSnapshot, i) + kUndoHeaderSize;
  if (!undo.Reserve(need)) return;
  undo.BeginGroup(kReverseGroup, true);
  for (int i : selected) {
    undo.SnapshotLine(i);
    std::reverse(lines_[i].points.begin(), lines_[i].points.end());
    undo.AddMarker(kUndoLineCreated, i);
  }
  // A reversed line starts where it ended: the node entries that name its start and end
  // would otherwise point the wrong way for the joins and the node searches.
  BuildNodes();
}

// --- Split ----------------------------------------------------------------------------------

int Gen::SplitLine(const FPOINT& point, FRECT& rect) {
  FPOINT snapped{};
  int line = 0;
  int index = 0;
  const int where = SnapToNodeOrLine(point, snapped, line, index, true);
  if (where == kOnNothing || line == 0) return 0;
  if (where == kOnFirstVertex || where == kOnLastVertex) {
    platform::Ui().Warning(kSplitAtEnd, false);
    return 0;
  }
  rect = lines_[line].extent;
  GenUndo& undo = Undo();
  const std::int64_t need = undo.SnapshotSize(kUndoLineSnapshot, line) +
                            undo.SnapshotSize(kUndoAttributeSnapshot, line) + 4 * kUndoHeaderSize;
  if (!undo.Reserve(need) || !ReserveLines(1)) return 0;
  undo.BeginGroup(kSplitGroup, true);
  const int added = SplitLineAt(line, index, where == kOnSegment ? &snapped : nullptr);
  if (added == 0) {
    undo.DropEmptyGroup();
    return 0;
  }
  BuildNodes();
  return line;
}

int Gen::SplitLineAt(int line, int index, const FPOINT* splitPoint) {
  if (line < 1 || line > lineCount_ || lines_[line].state == kStateDeleted) return 0;
  const int n = lines_[line].VertexCount();
  // A vertex split needs an inner vertex; a segment split any segment.
  const bool inSegment = splitPoint != nullptr;
  if (inSegment ? (index < 0 || index > n - 2) : (index < 1 || index > n - 2)) return 0;
  if (!ReserveLines(1)) return 0;
  GenUndo& undo = Undo();
  undo.SnapshotLine(line);
  const bool hasRecord = GetAttributes(line) != nullptr;
  if (hasRecord) undo.SnapshotAttributes(line);

  GenLine part = lines_[line];
  GenLine& old = lines_[line];
  part.points.assign(old.points.begin() + index, old.points.end());
  old.points.resize(static_cast<std::size_t>(index) + 1);
  if (inSegment) {
    part.points.front() = *splitPoint;
    old.points.push_back(*splitPoint);
  }
  const bool webMercator = CoordinateKind() == kCoordWebMercator;
  old.RenewExtent();
  old.length = PolylineLength(old.points.data(), old.VertexCount(), webMercator);
  part.RenewExtent();
  part.length = PolylineLength(part.points.data(), part.VertexCount(), webMercator);
  const int added = AppendLine(std::move(part));
  if (added == 0) return 0;
  if (hasRecord) PlaceAttributeRecord(added, attributes_[static_cast<std::size_t>(line)]);

  undo.AddMarker(kUndoLineCreated, line);
  if (hasRecord) undo.AddMarker(kUndoAttributeCreated, line);
  undo.AddMarker(kUndoLineCreated, added);
  if (hasRecord) undo.AddMarker(kUndoAttributeCreated, added);
  // The new line's dBase record copies the old line's. The undo stack holds no record
  // blocks yet, so the copy is not recorded.
  if (HasDbf()) {
    PrepareDbf(nullptr);
    CopyRecordBlock(added, line);
  }
  return added;
}

// --- Join -----------------------------------------------------------------------------------

bool Gen::JoinLines(std::vector<FRECT>& rects, int& kept, int& removed) {
  std::vector<int> lines;
  for (int i = 1; i <= lineCount_ && lines.size() < 3; ++i) {
    if (lines_[i].state == kStateSelected) lines.push_back(i);
  }
  std::vector<FPOINT> nodes;
  for (int i = 1; i <= nodeCount_ && nodes.size() < 3; ++i) {
    if (nodes_[i].state == kStateSelected) nodes.push_back(FPOINT{nodes_[i].x, nodes_[i].y});
  }
  if (lines.size() != 2 || nodes.empty() || nodes.size() > 2) return false;
  const int l1 = lines[0];
  const int l2 = lines[1];
  const std::vector<FPOINT>& a = lines_[l1].points;
  const std::vector<FPOINT>& b = lines_[l2].points;
  if (a.size() < 2 || b.size() < 2) return false;
  auto isEnd = [](const std::vector<FPOINT>& v, const FPOINT& p) {
    return SamePoint(v.front(), p) || SamePoint(v.back(), p);
  };

  const bool oneNode = nodes.size() == 1;
  FPOINT joint1 = nodes[0];
  FPOINT joint2 = nodes[0];
  if (oneNode) {
    // A node that is not an end of both lines joins nothing: dropping the second line's
    // "joint" vertex there would cut a real vertex out of it.
    if (!isEnd(a, joint1) || !isEnd(b, joint2)) return false;
  } else if (!isEnd(a, nodes[0])) {
    joint1 = nodes[1];
    joint2 = nodes[0];
  } else {
    joint2 = nodes[1];
  }
  const bool firstAtStart = SamePoint(a.front(), joint1);
  const bool secondAtStart = SamePoint(b.front(), joint2);

  std::vector<FPOINT> joined;
  joined.reserve(a.size() + b.size());
  const std::size_t skip = oneNode ? 1 : 0;
  if (!firstAtStart) {
    joined = a;
    // The second line leading away from the joint, its joint vertex left out with one node.
    if (secondAtStart) {
      joined.insert(joined.end(), b.begin() + static_cast<std::ptrdiff_t>(skip), b.end());
    } else {
      joined.insert(joined.end(), b.rbegin() + static_cast<std::ptrdiff_t>(skip), b.rend());
    }
  } else {
    // The second line leading towards the joint, then the first line.
    if (!secondAtStart) {
      joined.assign(b.begin(), b.end() - static_cast<std::ptrdiff_t>(skip));
    } else {
      joined.assign(b.rbegin(), b.rend() - static_cast<std::ptrdiff_t>(skip));
    }
    joined.insert(joined.end(), a.begin(), a.end());
  }

  GenUndo& undo = Undo();
  const std::int64_t need = undo.SnapshotSize(kUndoLineSnapshot, l1) +
                            undo.SnapshotSize(kUndoLineSnapshot, l2) +
                            undo.SnapshotSize(kUndoAttributeSnapshot, l2) + kUndoHeaderSize;
  if (!undo.Reserve(need)) return false;
  undo.BeginGroup(kJoinGroup, true);
  undo.SnapshotLine(l1);
  undo.SnapshotLine(l2);
  const bool hasRecord = GetAttributes(l2) != nullptr;
  if (hasRecord) undo.SnapshotAttributes(l2);
  GenLine& gone = lines_[l2];
  gone.state = kStateDeleted;
  std::vector<FPOINT>().swap(gone.points);
  if (hasRecord) attributes_[static_cast<std::size_t>(l2)].state = kStateDeleted;

  GenLine& line = lines_[l1];
  line.points = std::move(joined);
  line.RenewExtent();
  line.length = PolylineLength(line.points.data(), line.VertexCount(),
                               CoordinateKind() == kCoordWebMercator);
  rects.push_back(line.extent);
  undo.AddMarker(kUndoLineCreated, l1);
  BuildNodes();
  kept = l1;
  removed = l2;
  return true;
}

// --- Extend and trim ------------------------------------------------------------------------

bool Gen::ExtendOrTrimLine(FRECT& rect, int line, int end, int target, const FPOINT& onTarget) {
  if (line == target || (end != kEndStart && end != kEndLast)) return false;
  if (line < 1 || line > lineCount_ || target < 1 || target > lineCount_) return false;
  if (lines_[line].state == kStateDeleted || lines_[target].state == kStateDeleted) return false;
  const GenLine& l = lines_[line];
  const GenLine& t = lines_[target];
  const int n = l.VertexCount();
  if (n < 2) return false;

  std::vector<RayHit> hits;
  IntersectEndRay(n, l.points.data(), t.VertexCount(), t.points.data(), hits,
                  end == kEndStart ? kRayFromStart : kRayFromEnd);
  double extendDistance = kNoCandidate;
  FPOINT extendPoint{};
  for (const RayHit& h : hits) {
    const FPOINT p{h.x, h.y};
    const double d = SquaredDistance(p, onTarget);
    if (d < extendDistance) {
      extendDistance = d;
      extendPoint = p;
    }
  }

  std::vector<FPOINT> crossings;
  IntersectPolylines(n, l.points.data(), t.VertexCount(), t.points.data(), crossings,
                     kIntersectAll);
  double trimDistance = kNoCandidate;
  FPOINT trimPoint{};
  int trimKind = kOnNothing;
  int trimIndex = 0;
  for (const FPOINT& c : crossings) {
    int index = 0;
    const int kind = LocateOnLine(c, line, index);
    if (kind == kOnNothing) continue;
    const double d = SquaredDistance(c, onTarget);
    if (d < trimDistance) {
      trimDistance = d;
      trimPoint = c;
      trimKind = kind;
      trimIndex = index;
    }
  }
  if (extendDistance == kNoCandidate && trimDistance == kNoCandidate) return false;

  std::vector<FPOINT> points = l.points;
  const bool extend = extendDistance < trimDistance;
  if (extend) {
    if (end == kEndStart) {
      points.insert(points.begin(), extendPoint);
    } else {
      points.push_back(extendPoint);
    }
  } else {
    const bool inSegment = trimKind == kOnSegment;
    const int d = trimIndex;
    if (end == kEndStart ? n - d < 2 : d + (inSegment ? 1 : 0) + 1 < 2) return false;
    if (end == kEndStart) {
      points.erase(points.begin(), points.begin() + d);
      if (inSegment) points.front() = trimPoint;
    } else {
      points.resize(static_cast<std::size_t>(d) + 1);
      if (inSegment) points.push_back(trimPoint);
    }
  }
  // A line that already ends on the target has nothing to extend or trim; recording it
  // would leave an undo entry that changes nothing.
  if (points == l.points) return false;

  GenUndo& undo = Undo();
  if (!undo.Reserve(undo.SnapshotSize(kUndoLineSnapshot, line) + kUndoHeaderSize)) return false;
  undo.SnapshotLine(line);
  GenLine& edited = lines_[line];
  const FRECT before = edited.extent;
  edited.points = std::move(points);
  edited.RenewExtent();
  rect = extend ? edited.extent : before;
  edited.length = PolylineLength(edited.points.data(), edited.VertexCount(),
                                 CoordinateKind() == kCoordWebMercator);
  undo.AddMarker(kUndoLineCreated, line);
  return true;
}

bool Gen::ExtendTrimLines(const std::vector<int>& lines, const std::vector<int>& ends, int target,
                          const FPOINT& onTarget, std::vector<FRECT>& rects) {
  GenUndo& undo = Undo();
  // Redo is given up only once something changed: an extension that finds nothing to do
  // leaves both stacks as they were.
  undo.BeginGroup(kExtendTrimGroup, false);
  bool changed = false;
  const std::size_t count = std::min(lines.size(), ends.size());
  for (std::size_t i = 0; i < count; ++i) {
    FRECT rect{};
    if (ExtendOrTrimLine(rect, lines[i], ends[i], target, onTarget)) {
      rects.push_back(rect);
      changed = true;
    }
  }
  if (!changed) {
    undo.DropEmptyGroup();
    return false;
  }
  Redo().Clear();
  BuildNodes();
  return true;
}
