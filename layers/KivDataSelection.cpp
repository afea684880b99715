// The selection dispatch and the pixel-tolerance hit geometry shared by every layer class.
#include <algorithm>
#include <cmath>

#include "layers/KivData.h"

namespace {

// Clip-code bits of VcCoord::ClipCode (8, above, is what remains when below is not set).
constexpr int kLeft = 1;
constexpr int kRight = 2;
// Bits combine: a point left of and below the extent has code 1 + 4 = 5. Two codes that share a
// bit belong to points beyond the same edge.
constexpr int kBelow = 4;

// A clip needs at most one move per edge and end; more means rounding keeps a point just
// outside an edge, which counts as a miss.
constexpr int kMaxClipSteps = 8;

}  // namespace

// Distances stay squared throughout the hit tests, so limits must be squared too: offsets of 3 and
// 4 give 25, not 5.
double SquaredDistance(const FPOINT& a, const FPOINT& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// --- Selection dispatch ---------------------------------------------------------------

bool KivData::IsSelectableNow() const {
  return drawer_ && drawer_->IsKindVisible(GeometryKind());
}

int KivData::PickAtPoint(int kind, const FPOINT& point) {
  int index = 0;
  FPOINT found;
  int segment = 0;
  int endCode = 0;
  switch (kind) {
    case 1: index = PointAt(point, found); break;
    case 2: index = LineAt(point, found, segment); break;
    case 3: index = PolygonAt(point); break;
    case 4: index = FindNearestNode(point, endCode); break;
    case 5: index = TextAt(point, found); break;
    default: return 0;  // no finder of this kind (7 has none in any layer class)
  }
  if (index > 0) ToggleSelection(GeometryKind(), index);
  return index;
}

int KivData::PickInArea(int kind, const FRECT& area) {
  std::vector<int> list;
  const int count = FindInArea(kind, area, list);
  // The two ways differ for objects that are already selected, as happens when Ctrl has kept the
  // earlier selection: selecting leaves them selected, toggling takes them out.
  const bool select = Environment().ctrlRectSelect != 0;
  for (int index : list) {
    if (select) {
      SelectObject(GeometryKind(), index);
    } else {
      ToggleSelection(GeometryKind(), index);
    }
  }
  return count;
}

void KivData::RedrawSelectionChange(QWidget* sender) {
  // The marks are cleared last, so they are still set while the drawer redraws. Without a drawer
  // this returns early and the marks stay.
  if (!drawer_) return;
  drawer_->RedrawAfterEdit(sender);
  ClearMarks();
}

void KivData::DeselectAllAndRedraw() {
  // Nothing is redrawn when DeselectAll reports that there was nothing to clear.
  if (DeselectAll()) RedrawSelectionChange(nullptr);
}

int KivData::SelectAtPoint(int flags, const FPOINT& point, int kind) {
  // With Ctrl held, the && stops before DeselectAll and the selection survives. The clearing comes
  // before the visibility test, so a click on a layer that cannot be picked still empties its
  // selection.
  const bool cleared = (flags & kMouseFlagCtrl) == 0 && DeselectAll();
  if (!IsSelectableNow()) {
    // The cleared selection must still reach the data windows and lose its marks.
    if (cleared) RedrawSelectionChange(nullptr);
    return 0;
  }
  const int index = PickAtPoint(kind == 0 ? GeometryKind() : kind, point);
  RedrawSelectionChange(nullptr);
  return index;
}

int KivData::SelectInArea(int flags, const FRECT& area, int kind) {
  const bool cleared = (flags & kMouseFlagCtrl) == 0 && DeselectAll();
  if (!IsSelectableNow()) {
    if (cleared) RedrawSelectionChange(nullptr);
    return 0;
  }
  const int count = PickInArea(kind == 0 ? GeometryKind() : kind, area);
  RedrawSelectionChange(nullptr);
  return count;
}

int KivData::SelectNearPoint(int flags, const FPOINT& point) {
  const bool cleared = (flags & kMouseFlagCtrl) == 0 && DeselectAll();
  if (!IsSelectableNow()) {
    if (cleared) RedrawSelectionChange(nullptr);
    return 0;
  }
  // Sets the hit square and also yields the starting limit for best. At 2 pixels per map unit, 16
  // pixels give half sides of 4 units and a limit of 4 * 4 + 4 * 4 = 32.
  double best = SetHitRect(point, kHitPixelsNear);
  std::vector<int> list;
  // For polygons best plays no part: those containing the point are listed.
  const int count = FindNearObjects(GeometryKind(), point, best, list);
  ToggleSelectionList(GeometryKind(), list);
  RedrawSelectionChange(nullptr);
  return count;
}

int KivData::SelectAlongPath(int flags, int n, const FPOINT* points) {
  if (!IsSelectableNow()) return 0;  // the selection stays as it is
  if ((flags & kMouseFlagCtrl) == 0) DeselectAll();
  const int count = FindAlongPath(n, points);
  RedrawSelectionChange(nullptr);
  return count;
}

// Changes the selection without redrawing; SelectAlongPath does the clearing before and the redraw
// after.
int KivData::FindAlongPath(int n, const FPOINT* points) {
  std::vector<int> list;
  switch (GeometryKind()) {
    case 1: PointsAlongPath(n, points, list); break;
    case 2: LinesAlongPath(n, points, list); break;
    case 3: PolygonsAlongPath(n, points, list); break;
    case 5: TextsAlongPath(n, points, list); break;
    default: return 0;
  }
  ToggleSelectionList(GeometryKind(), list);
  return static_cast<int>(list.size());
}

int KivData::FindNearObjects(int kind, const FPOINT& point, double& best,
                             std::vector<int>& list) {
  switch (kind) {
    case 1: FindNearPoints(point, best, list); break;
    case 2:
    case 8: FindNearLines(point, best, list, nullptr); break;
    case 3: FindPolygonsContaining(point, list); break;
    case 4: FindNearNode(point, best, list); break;
    case 5: FindNearTexts(point, best, list); break;
    case 6:
    case 7: break;  // kinds no layer class answers: the list stays as it is
    default: return 0;
  }
  // Counts what the caller left in the list as well. With three entries already there, kind 7
  // returns 3, while an unknown kind returns 0 through the default branch.
  return static_cast<int>(list.size());
}

int KivData::FindInArea(int kind, const FRECT& area, std::vector<int>& list) {
  switch (kind) {
    case 1: PointsInArea(area, list); break;
    case 2: FindLinesInArea(area, list); break;
    case 3: PolygonsInArea(area, list); break;
    case 4: NodesInArea(area, list); break;
    case 5: TextsInArea(area, list); break;
    case 7: break;  // no layer class answers it
    default: return 0;
  }
  return static_cast<int>(list.size());
}

void KivData::ToggleSelectionList(int kind, const std::vector<int>& list) {
  // An index listed twice would be toggled twice and end up as it began, so lists should hold each
  // object once.
  for (int index : list) ToggleSelection(kind, index);
}

// Tries the most specific target first: a line end, then a vertex, then the line as a whole. A
// line is toggled into the selection only in the last case; the earlier two are reported through
// the outputs alone. The old selection is dropped in every case, so the redraw at the end runs
// even when nothing is hit.
bool KivData::PickVertexOrObject(const FPOINT& point, int& lineEnd, int& line, int& vertex) {
  lineEnd = 0;
  line = 0;
  vertex = 0;
  DeselectAll();
  FPOINT found;
  bool any = false;
  const int kind = GeometryKind();
  if (kind == 1 || kind == 5) {
    vertex = kind == 1 ? PointAt(point, found) : TextAt(point, found);
    if (vertex > 0) ToggleSelection(kind, vertex);
    any = vertex > 0;
  } else if (kind == 2 || kind == 3) {
    lineEnd = FindNodeLineEnd(point, found, line, vertex);
    if (lineEnd > 0) {
      any = true;
    } else {
      double distanceSq = 0.0;
      line = FindNearestLineVertex(point, found, vertex, distanceSq, 0, -1);
      if (line > 0) {
        any = true;
      } else {
        int segment = 0;
        // The failed vertex search had vertex by reference and may have written to it; the reset
        // makes a whole-line pick report vertex 0.
        vertex = 0;
        line = LineAt(point, found, segment);
        if (line > 0) ToggleSelection(kind, line);
        any = line > 0;
      }
    }
  }
  RedrawSelectionChange(nullptr);
  return any;
}

bool KivData::ChangeObjectAttributes(int kind, int index) {
  switch (kind) {
    case 1: return ChangePointAttributes(index);
    case 2: return ChangeLineAttributes(index);
    case 3: return ChangePolygonAttributes(index);
    case 5: return ChangeTextAttributes(index);
    default: return false;
  }
}

// --- Hit geometry ---------------------------------------------------------------------

double KivData::SetHitRect(const FPOINT& point, double pixels) {
  // Without a transform (scale 0) the square shrinks to the point itself.
  const double hx = ScaleX() != 0.0 ? pixels / std::fabs(ScaleX()) * 0.5 : 0.0;
  // The absolute value matters where a scale is negative: the half side would turn negative and
  // swap ymin and ymax. Since pixels is the full side, 12 pixels reach 6 to each side of the
  // point.
  const double hy = ScaleY() != 0.0 ? pixels / std::fabs(ScaleY()) * 0.5 : 0.0;
  SetViewExtent(FRECT{point.x - hx, point.y - hy, point.x + hx, point.y + hy});
  // This is the squared distance to a corner, so everything inside the square lies within it.
  // Without a transform it is 0, and searches that ask for d < best then find nothing.
  return hx * hx + hy * hy;
}

bool KivData::ClipSegmentToHitRect(const FPOINT& a, const FPOINT& b, FPOINT& outA,
                                   FPOINT& outB) const {
  return ClipSegmentToExtent(*this, a, b, outA, outB);
}

// Moves one outside end at a time onto an edge until both codes are 0. With an extent of 0 to 10
// on both axes, (-5,-5) to (5,15) has codes 5 and 8: the first end moves to x = 0, giving (0,5),
// then the second to y = 10, giving (2.5,10). On a miss outA and outB are not written.
bool ClipSegmentToExtent(const VcCoord& coord, const FPOINT& a, const FPOINT& b, FPOINT& outA,
                         FPOINT& outB) {
  if (a == b) return false;
  const FRECT& r = coord.ViewExtent();
  FPOINT p = a;
  FPOINT q = b;
  int cp = coord.ClipCode(p);
  int cq = coord.ClipCode(q);
  for (int step = 0; (cp | cq) != 0; ++step) {
    // A shared bit means the whole segment lies beyond one edge. Ruling that out also keeps the
    // divisions below from a zero divisor: if one end is left of the extent and the other is not,
    // dx cannot be 0.
    if ((cp & cq) != 0 || step == kMaxClipSteps) return false;
    // The first end is moved until it is inside, and only then the second; the ends never trade
    // places, which keeps the direction.
    const bool moveFirst = cp != 0;
    FPOINT& m = moveFirst ? p : q;
    const int code = moveFirst ? cp : cq;
    // The crossing with the edge of the lowest bit, on the line through p and q.
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    FPOINT moved;
    if ((code & kLeft) != 0 || (code & kRight) != 0) {
      const double edge = (code & kLeft) != 0 ? r.xmin : r.xmax;
      moved = {edge, p.y + dy * (edge - p.x) / dx};
    } else {
      const double edge = (code & kBelow) != 0 ? r.ymin : r.ymax;
      moved = {p.x + dx * (edge - p.y) / dy, edge};
    }
    m = moved;
    if (moveFirst) {
      cp = coord.ClipCode(p);
    } else {
      cq = coord.ClipCode(q);
    }
  }
  outA = p;
  outB = q;
  return true;
}

bool KivData::SegmentHitsRect(const FPOINT& a, const FPOINT& b) const {
  FPOINT p, q;
  return ClipSegmentToHitRect(a, b, p, q);
}

double KivData::SegmentDistanceSq(const FPOINT& p, const FPOINT& a, const FPOINT& b,
                                  FPOINT* nearest) const {
  // On a miss nearest is left untouched, so callers must check for a negative result before they
  // use it.
  if (!SegmentHitsRect(a, b)) return -1.0;
  FPOINT n = a;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 > 0.0) {
    // t is the position of the perpendicular foot along the segment, 0 at a and 1 at b. For a
    // (0,0), b (10,0) and p (4,3) it is 40 / 100 = 0.4, the foot is (4,0) and the result 9. Beyond
    // either end the end itself is taken, with its exact coordinates.
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
    if (t >= 1.0) {
      n = b;
    } else if (t > 0.0) {
      n = {a.x + t * dx, a.y + t * dy};
    }
  }
  if (nearest != nullptr) *nearest = n;
  return SquaredDistance(p, n);
}

int KivData::NearestSegment(const FPOINT& point, int n, const FPOINT* points) {
  // The square is 0.9 pixel wide, 0.45 to each side. A segment must touch it and also pass nearer
  // than its half-diagonal, about 0.64 pixel.
  double best = SetHitRect(point, kHitPixelsOnLine);
  int found = -1;
  for (int i = 0; i + 1 < n; ++i) {
    const double d = SegmentDistanceSq(point, points[i], points[i + 1]);
    // The -1 of a miss must be refused first, or it would beat every real distance. Of equally
    // near segments the first is kept.
    if (d >= 0.0 && d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

int KivData::LocatePointOnPolyline(const FPOINT& point, int n, const FPOINT* points, int& index) {
  for (int i = 0; i < n; ++i) {
    // Vertices are compared exactly, without tolerance, and before the segments, since a vertex
    // also lies on its neighbouring segments. On a closed polyline the shared end point is
    // reported as the first vertex. A point just beside a vertex falls through to the segment
    // search.
    if (points[i].x == point.x && points[i].y == point.y) {
      index = i;
      if (i == 0) return kOnFirstVertex;
      return i == n - 1 ? kOnLastVertex : kOnInnerVertex;
    }
  }
  // When nothing is near, index becomes -1 and must not be used to address a vertex.
  index = NearestSegment(point, n, points);
  return index >= 0 ? kOnSegment : kOnNothing;
}

bool KivData::FindLineLabelPoint(int n, const FPOINT* points, POINT& out) const {
  // The leading :: is needed because the member of the same name hides the free function.
  return ::FindLineLabelPoint(*this, n, points, out);
}

bool FindLineLabelPoint(const VcCoord& coord, int n, const FPOINT* points, POINT& out) {
  if (n < 2 || points == nullptr) return false;
  const int h = n / 2;
  // Candidates are named by their ending vertex j. With 5 points h is 2, forward starts at 3 and
  // backward at 2, so the order is 3, 2, 4, 1. With 4 points the middle segment comes first: 2, 1,
  // 3.
  const int firstForward = h + n % 2;   // forward candidates: segments ending at j = firstForward..n-1
  const int firstBackward = n % 2 != 0 ? h : h - 1;  // backward: j = firstBackward..1
  auto tryEnding = [&](int j) {
    FPOINT a, b;
    if (!ClipSegmentToExtent(coord, points[j - 1], points[j], a, b)) return false;
    // Takes the middle of the clipped part, so the label stands on the visible piece of a long
    // segment. A failed conversion counts as a miss and the next candidate is tried.
    return coord.WorldXYToDevice((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, out) != 0;
  };
  for (int k = 0;; ++k) {
    const int forward = firstForward + k;
    if (forward <= n - 1 && tryEnding(forward)) return true;
    const int backward = firstBackward - k;
    // Ending here loses no forward candidate: that side has as many segments as the backward side
    // for odd n and one more for even n, and forward is tried first in each round.
    if (backward < 1) return false;
    if (tryEnding(backward)) return true;
  }
}

int CollectLineCrossings(KivData& layer, int cutCount, const FPOINT* cut, int n,
                         const FPOINT* points, std::vector<LineCrossing>& crossings,
                         bool allEnds) {
  crossings.clear();
  for (int c = 0; c < cutCount; ++c) {
    int index = 0;
    // Each call sets a new hit square, so the layer's clip extent is changed when this function
    // returns.
    const int where = layer.LocatePointOnPolyline(cut[c], n, points, index);
    if (where == kOnNothing) continue;
    if (!allEnds && where != kOnInnerVertex && where != kOnSegment) continue;
    LineCrossing crossing;
    crossing.where = where;
    crossing.index = index;
    crossing.x = cut[c].x;
    crossing.y = cut[c].y;
    // 0 for a crossing at a vertex; on a segment it grows with the distance from the segment's
    // first vertex.
    crossing.d = SquaredDistance(points[index], cut[c]);
    crossings.push_back(crossing);
  }
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const LineCrossing& a, const LineCrossing& b) {
                     // Gives the order along the polyline. Two crossings on segment 2, at
                     // distances 5 and 3 from its start, have d 25 and 9, so the second comes
                     // first, and a crossing at vertex 2 itself, with d 0, precedes both.
                     return a.index != b.index ? a.index < b.index : a.d < b.d;
                   });
  return static_cast<int>(crossings.size());
}

int KivData::SnapToListSegment(const FPOINT& point, std::size_t first, std::size_t end, const PointListOf& linesOf,
                               FPOINT& snapped, double& distanceSq) {
  // Must run before the first linesOf call, which may test an object's box against this square.
  double best = SetHitRect(point, kHitPixelsSegment);
  int found = -1;
  for (std::size_t i = first; i < end; ++i) {
    const std::vector<FPOINT>* points = linesOf(i);
    if (points == nullptr) continue;
    for (std::size_t k = 1; k < points->size(); ++k) {
      FPOINT foot;
      const double d = SegmentDistanceSq(point, (*points)[k - 1], (*points)[k], &foot);
      if (d >= 0.0 && d < best) {
        best = d;
        found = static_cast<int>(i);
        snapped = foot;
      }
    }
  }
  // Written even when nothing was found, and then holds just the starting limit; the return value
  // tells the two apart.
  distanceSq = best;
  return found;
}

int KivData::SnapToListVertex(const FPOINT& point, std::size_t first, std::size_t end, const PointListOf& linesOf,
                              FPOINT& snapped, double& distanceSq, int skipObject, int skipVertex) {
  double best = SetHitRect(point, kHitPixelsVertex);
  int found = -1;
  for (std::size_t i = first; i < end; ++i) {
    const std::vector<FPOINT>* points = linesOf(i);
    if (points == nullptr) continue;
    for (std::size_t k = 0; k < points->size(); ++k) {
      // Both numbers must match, so the other vertices of skipObject remain candidates, and a
      // skipVertex of -1 leaves nothing out.
      if (static_cast<int>(i) == skipObject && static_cast<int>(k) == skipVertex) continue;
      const FPOINT& v = (*points)[k];
      // The limit in best is a circle around the square, so it alone would let too much in. At
      // scale 1, 12 pixels give half sides of 6 and a limit of 72: a vertex 7 to the side has d =
      // 49, yet lies outside the square and is refused here.
      if (ClipCode(v) != 0) continue;
      const double d = SquaredDistance(point, v);
      if (d < best) {
        best = d;
        found = static_cast<int>(i);
        snapped = v;
      }
    }
  }
  distanceSq = best;
  return found;
}
