// The user layer's hit tests and spatial queries: what lies under the cursor, the nearest
// vertex, segment or node, the objects in a rectangle, inside a drawn path or within a
// distance of a centre.
//
// Every query is one linear scan of its record array with the bounding box as the only
// prefilter; the layer holds no spatial index. Indexes stored in records (a polygon's
// lines) are followed only through BoundaryLine, and lines of fewer than two vertices have
// no segments, so deleted, empty and damaged records are passed over, never read beyond.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "common/CoordinateCodes.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"

namespace {

// Two squared distances closer than this are a tie in the list queries.
constexpr double kTieTolerance = 1e-12;
// Path segments whose cross product is this close to 0 are parallel.
constexpr double kParallelTolerance = 1e-12;
// A polygon's device ring needs this many points to enclose anything.
constexpr int kFewestDeviceRingPoints = 4;
// Vertex counts of the smallest rings a vertex may be removed from (the closing vertex
// repeats the first): a line keeps two vertices, a polygon ring a triangle.
constexpr int kFewestRemovableLineVertices = 3;
// Four corners and the closing vertex make 5; taking one away leaves 4, a triangle with its
// closing vertex.
constexpr int kFewestRemovableRingVertices = 5;
// A triangle ring with its closing vertex: deleting one of its vertices leaves no area.
constexpr int kSmallestRingVertices = 4;
// Lines of fewer vertices have no vertex that could be deleted.
constexpr int kFewestDeletableVertices = 3;

// The edges belong to the rectangle, so a rectangle without width or height still contains the
// points that lie on it. The path queries depend on this when the drawn points form a straight
// vertical or horizontal line.
bool Inside(const FRECT& r, double x, double y) {
  return x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax;
}
bool Inside(const FRECT& r, const FPOINT& p) { return Inside(r, p.x, p.y); }

// Touching edges count as overlap.
bool Overlaps(const FRECT& a, const FRECT& b) {
  return a.xmin <= b.xmax && a.xmax >= b.xmin && a.ymin <= b.ymax && a.ymax >= b.ymin;
}

bool WhollyInside(const FRECT& inner, const FRECT& outer) {
  return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
         inner.ymax <= outer.ymax;
}

// A rectangle dragged up or to the left arrives with its corners exchanged. Inside and Overlaps
// expect xmin <= xmax and ymin <= ymax and would otherwise reject nearly everything.
FRECT Normalised(const FRECT& r) {
  return FRECT{std::min(r.xmin, r.xmax), std::min(r.ymin, r.ymax), std::max(r.xmin, r.xmax),
               std::max(r.ymin, r.ymax)};
}

// Deleted records keep their place in the arrays and so have to be passed over in each scan.
// Excluded ones are passed over on request: the selecting queries ask for it, while the snapping
// and text queries leave them in.
bool Skipped(std::int32_t state, bool skipExcluded) {
  return state == kStateDeleted || (skipExcluded && state == kStateExcluded);
}

// The crossing-number test of a map point against the path taken as closed.
bool PathContains(int n, const FPOINT* path, const FPOINT& p) {
  // One or two points enclose no area, so a path that short contains nothing, whatever the
  // crossing test would say.
  if (n <= 2 || path == nullptr) return false;
  return PointInPolygon(p, n, path);
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether segments a-b and c-d touch or cross, ends included.
bool SegmentsMeet(const FPOINT& a, const FPOINT& b, const FPOINT& c, const FPOINT& d) {
  // Solves a + t(b - a) = c + u(d - c); the segments meet when both t and u lie in 0 to 1. For
  // (0,0)-(2,2) and (0,2)-(2,0) the denominator is -8 and both numerators are -4, so t = u = 0.5
  // and they cross in the middle.
  const double rx = b.x - a.x, ry = b.y - a.y;
  const double sx = d.x - c.x, sy = d.y - c.y;
  const double denominator = Cross(rx, ry, sx, sy);
  const double qx = c.x - a.x, qy = c.y - a.y;
  if (std::fabs(denominator) < kParallelTolerance) {
    // Parallel: they meet only on one line, overlapping or touching at an end.
    if (Cross(qx, qy, rx, ry) != 0.0) return false;
    // Places c and d along a-b, with 0 at a and 1 at b, and asks whether that span touches 0 to 1.
    // For (0,0)-(4,0) and (4,0)-(6,0) the values are 1 and 1.5, so the shared end counts. The
    // division needs a and b to differ, which SegmentMeetsPath sees to.
    const double length2 = rx * rx + ry * ry;
    const double t0 = (qx * rx + qy * ry) / length2;
    const double t1 = ((d.x - a.x) * rx + (d.y - a.y) * ry) / length2;
    return std::max(t0, t1) >= 0.0 && std::min(t0, t1) <= 1.0;
  }
  const double t = Cross(qx, qy, sx, sy) / denominator;
  const double u = Cross(qx, qy, rx, ry) / denominator;
  return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

// Whether segment a-b meets one of the path's n - 1 segments between consecutive points.
bool SegmentMeetsPath(const FPOINT& a, const FPOINT& b, int n, const FPOINT* path) {
  if (a == b || path == nullptr) return false;
  for (int k = 0; k + 1 < n; ++k) {
    // A point repeated in the path gives a piece without direction; its position is already an end
    // of the neighbouring pieces.
    if (path[k] == path[k + 1]) continue;
    if (SegmentsMeet(a, b, path[k], path[k + 1])) return true;
  }
  return false;
}

// Rule of the list queries: a tie appends (once), a strictly nearer candidate starts the
// list again. True when the candidate was listed.
template <typename List>
bool ListNearest(double d, double& best, int index, List& list) {
  // The tie is tested before the smaller distance, so a candidate nearer by less than the
  // tolerance joins the list instead of restarting it, and best keeps its value. With best = 4, a
  // distance of 3 clears the list and one of 4 + 1e-13 is added to it.
  if (std::fabs(d - best) < kTieTolerance) {
    if (list.empty() || list.back() != index) list.push_back(index);
    return true;
  }
  if (d < best) {
    best = d;
    list.clear();
    list.push_back(index);
    return true;
  }
  return false;
}

}  // namespace

// --- Filters ------------------------------------------------------------------------------

Gen::DisplayFilter Gen::CurrentDisplayFilter() const {
  // Without a drawer both flags stay at their defaults, which hide nothing. The queries take this
  // once before their loop and pass it to the test of each record.
  DisplayFilter filter;
  if (const LayerDrawer* drawer = Drawer()) {
    filter.hideUnclassified = drawer->HidesUnclassified();
    filter.selectedOnly = drawer->ShowsSelectedOnly();
  }
  return filter;
}

bool Gen::PassesDisplayFilter(const DisplayFilter& filter, int kind, int index) const {
  if (!filter.hideUnclassified && !filter.selectedOnly) return true;
  std::int32_t state = kStateNormal;
  std::int32_t classColour = 0;
  switch (kind) {
    case kKindPoint:
      state = points_[index].state;
      classColour = points_[index].classColour;
      break;
    case kKindLine:
      state = lines_[index].state;
      classColour = lines_[index].classColour;
      break;
    case kKindPolygon:
      state = polygons_[index].state;
      classColour = polygons_[index].classFillColour;
      break;
    case kKindText: state = texts_[index].state; break;
    default: return true;
  }
  if (filter.selectedOnly && state != kStateSelected) return false;
  if (!filter.hideUnclassified || kind == kKindText) return true;
  // In a polygon layer a line has no class of its own that decides its visibility: it is hidden or
  // shown with the polygon that uses it, which IsClassHidden looks up.
  if (kind == kKindLine && GeometryKind() == kKindPolygon) return !IsClassHidden(index);
  // A class colour of -1 marks an object that belongs to no shown class.
  return classColour != -1;
}

// An index outside the layer counts as not hidden. In a polygon layer a boundary line that no
// polygon uses is hidden, as there is no class it could be shown with.
bool Gen::IsClassHidden(int line) const {
  if (line < 1 || line > lineCount_) return false;
  if (!CurrentDisplayFilter().hideUnclassified) return false;
  if (GeometryKind() != kKindPolygon) return lines_[line].classColour == -1;
  const int polygon = FindPolygonUsingLine(line);
  return polygon == 0 || polygons_[polygon].classFillColour == -1;
}

// The gate in front of most line queries. It compares with the current view extent, so the caller
// must have set its search rectangle through SetHitRect, SetViewExtent or SetPathRect first; with
// an older rectangle it would silently drop the wrong lines. The index is not checked here, and a
// null filter means that no display filter applies.
bool Gen::IsLineCandidate(const DisplayFilter* filter, int line, bool skipExcluded) const {
  const GenLine& l = lines_[line];
  if (Skipped(l.state, skipExcluded) || l.points.empty()) return false;
  if (!Overlaps(l.extent, ViewExtent())) return false;
  return filter == nullptr || PassesDisplayFilter(*filter, kKindLine, line);
}

POINT Gen::ToDevice(const FPOINT& p) const {
  POINT out{0, 0};
  WorldToDevice(p, out);
  return out;
}

// Makes the bounds of the path the rectangle that the prefilters read. An empty path gives a
// rectangle of zero size at the origin, so the containment and segment tests that follow still
// have to reject what happens to lie there.
void Gen::SetPathRect(int n, const FPOINT* path) {
  FRECT box{};
  if (n > 0 && path != nullptr) CalcBounds(path, n, box);
  SetViewExtent(box);
}

// --- The object under a point ----------------------------------------------------------

int Gen::LineAt(const FPOINT& point, FPOINT& nearest, int& segment) {
  // SetHitRect does two jobs: it sets the rectangle that ViewExtent returns afterwards, and it
  // yields the squared distance a candidate has to beat. Nothing further away is found, and the
  // output arguments keep their values when the result is 0.
  double best = SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  int found = 0;
  // Runs from the highest index down and replaces the best only by a strictly smaller distance, so
  // of equally near lines the later one wins.
  for (int i = lineCount_; i >= 1; --i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    const int n = static_cast<int>(v.size());
    // A line of two equal vertices is a single spot without direction. It is measured as a point
    // so that it can still be picked, with segment 0 reported.
    if (n == 2 && v[0] == v[1]) {
      const double d = SquaredDistance(point, v[0]);
      if (Inside(ViewExtent(), v[0]) && d < best) {
        best = d;
        found = i;
        nearest = v[0];
        segment = 0;
      }
      continue;
    }
    for (int s = 0; s + 1 < n; ++s) {
      FPOINT on;
      const double d = SegmentDistanceSq(point, v[s], v[s + 1], &on);
      // A negative result is not a distance. Without the first condition it would beat every real
      // one.
      if (d >= 0.0 && d < best) {
        best = d;
        found = i;
        nearest = on;
        segment = s;
      }
    }
  }
  return found;
}

int Gen::PointAt(const FPOINT& point, FPOINT& position) {
  double best = SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  int found = 0;
  for (int i = pointCount_; i >= 1; --i) {
    const GenPoint& p = points_[i];
    if (Skipped(p.state, true) || !Inside(r, p.x, p.y)) continue;
    const double d = SquaredDistance(point, FPOINT{p.x, p.y});
    // The filter is asked after the distance, so it runs just for points that would become the new
    // best.
    if (d < best && PassesDisplayFilter(filter, kKindPoint, i)) {
      best = d;
      found = i;
      position = FPOINT{p.x, p.y};
    }
  }
  return found;
}

// No distance is compared here: the first containing polygon from the highest index down is the
// answer. The hit rectangle serves to rule out polygons by their extent, and the point is
// converted to pixels once because IsPointInPolygon works in device coordinates.
int Gen::PolygonAt(const FPOINT& point) {
  SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const POINT device = ToDevice(point);
  for (int i = polygonCount_; i >= 1; --i) {
    const GenPolygon& p = polygons_[i];
    if (Skipped(p.state, true) || !Overlaps(p.extent, ViewExtent())) continue;
    if (!PassesDisplayFilter(filter, kKindPolygon, i)) continue;
    if (IsPointInPolygon(device, p) != 0) return i;
  }
  return 0;
}

// Unlike PointAt this applies no display filter and does not pass over excluded texts.
int Gen::TextAt(const FPOINT& point, FPOINT& anchor) {
  double best = SetHitRect(point, kHitPixelsNear);
  const FRECT r = ViewExtent();
  int found = 0;
  for (int i = textCount_; i >= 1; --i) {
    const GenText& t = texts_[i];
    if (Skipped(t.state, false) || !Inside(r, t.x, t.y)) continue;
    const double d = SquaredDistance(point, FPOINT{t.x, t.y});
    if (d < best) {
      best = d;
      found = i;
      anchor = FPOINT{t.x, t.y};
    }
  }
  return found;
}

// --- Nodes ----------------------------------------------------------------------------------

int Gen::FindNearestNodeExcept(const FPOINT& point, FPOINT& position, double& distanceSq,
                               int except) {
  // Nodes are scanned upwards, so the lowest index wins a tie. Indexes start at 1, hence passing 0
  // for the exception excludes no node, as FindNodeLineEnd does. Position and distance are written
  // only when a node is found.
  double best = SetHitRect(point, kHitPixelsVertex);
  const FRECT r = ViewExtent();
  int found = 0;
  for (int i = 1; i <= nodeCount_; ++i) {
    const GenNode& node = nodes_[i];
    if (i == except || Skipped(node.state, false) || !Inside(r, node.x, node.y)) continue;
    const double d = SquaredDistance(point, FPOINT{node.x, node.y});
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (found != 0) {
    position = FPOINT{nodes_[found].x, nodes_[found].y};
    distanceSq = best;
  }
  return found;
}

namespace {

// The nearest node inside rectangle r strictly nearer than best (lowest index wins).
int NearestNodeIn(const std::vector<GenNode>& nodes, int count, const FRECT& r,
                  const FPOINT& point, double& best) {
  int found = 0;
  for (int i = 1; i <= count; ++i) {
    const GenNode& node = nodes[i];
    if (Skipped(node.state, false) || !Inside(r, node.x, node.y)) continue;
    const double d = SquaredDistance(point, FPOINT{node.x, node.y});
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

}  // namespace

// Returns the index of a line that ends at the nearest node, not that of the node. The node
// becomes selected as a side effect, even when no line ends there and the result is 0.
int Gen::FindNearestNode(const FPOINT& point, int& endCode) {
  double best = SetHitRect(point, kHitPixelsNear);
  const int node = NearestNodeIn(nodes_, nodeCount_, ViewExtent(), point, best);
  if (node == 0) return 0;
  nodes_[node].state = kStateSelected;
  const FPOINT at{nodes_[node].x, nodes_[node].y};
  for (int i = lineCount_; i >= 1; --i) {
    const GenLine& line = lines_[i];
    if (Skipped(line.state, true) || line.points.empty()) continue;
    // Ends are matched to the node by exact coordinates, without tolerance. The first vertex is
    // tested before the last, so a closed line is reported by its first.
    if (line.points.front() == at) {
      endCode = kOnFirstVertex;
      return i;
    }
    if (line.points.back() == at) {
      endCode = kOnLastVertex;
      return i;
    }
  }
  return 0;
}

// The list and the distance are replaced together when a node is in reach and left alone
// otherwise, so earlier results of the caller survive a miss.
void Gen::FindNearNode(const FPOINT& point, double& distanceSq, std::vector<int>& nodes) {
  double best = SetHitRect(point, kHitPixelsNear);
  const int node = NearestNodeIn(nodes_, nodeCount_, ViewExtent(), point, best);
  if (node == 0) return;
  nodes.clear();
  nodes.push_back(node);
  distanceSq = best;
}

// Lists both ends separately, so a line that starts and finishes at the node appears twice, once
// with each code. Entries are appended and lines[i] goes with codes[i]; the size test keeps a line
// of one vertex from being entered as two ends.
int Gen::FindNodeLineEnds(const FPOINT& point, std::vector<int>& lines, std::vector<int>& codes) {
  double best = SetHitRect(point, kHitPixelsNear);
  const int node = NearestNodeIn(nodes_, nodeCount_, ViewExtent(), point, best);
  if (node == 0) return 0;
  const FPOINT at{nodes_[node].x, nodes_[node].y};
  for (int i = lineCount_; i >= 1; --i) {
    const GenLine& line = lines_[i];
    if (Skipped(line.state, true) || line.points.empty()) continue;
    if (line.points.front() == at) {
      lines.push_back(i);
      codes.push_back(kOnFirstVertex);
    }
    if (line.points.size() > 1 && line.points.back() == at) {
      lines.push_back(i);
      codes.push_back(kOnLastVertex);
    }
  }
  return node;
}

int Gen::FindNodeLineEnd(const FPOINT& point, FPOINT& position, int& line, int& vertex) {
  double distanceSq = 0.0;
  const int node = FindNearestNodeExcept(point, position, distanceSq, 0);
  line = 0;
  vertex = 0;
  if (node == 0 || nodes_[node].lines.empty()) return node;
  const int end = nodes_[node].lines.front();
  const int l = std::abs(end);
  if (l < 1 || l > lineCount_) return node;
  line = l;
  vertex = end > 0 ? 0 : std::max(0, lines_[l].VertexCount() - 1);
  return node;
}

// --- Vertices and segments --------------------------------------------------------------------

int Gen::FindNearestLineVertex(const FPOINT& point, FPOINT& position, int& vertex,
                               double& distanceSq, int skipLine, int skipVertex) {
  double best = SetHitRect(point, kHitPixelsVertex);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  int found = 0;
  for (int i = lineCount_; i >= 1; --i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    for (int k = 0; k < static_cast<int>(v.size()); ++k) {
      // Leaves out one single vertex; the other vertices of the same line remain candidates.
      if (i == skipLine && k == skipVertex) continue;
      if (!Inside(r, v[k])) continue;
      const double d = SquaredDistance(point, v[k]);
      if (d < best) {
        best = d;
        found = i;
        vertex = k;
        position = v[k];
      }
    }
  }
  // When nothing is found this is the limit from SetHitRect, so the return value and not the
  // distance tells a hit from a miss.
  distanceSq = best;
  return found;
}

int Gen::FindNearestVertexBySelection(const FPOINT& point, FPOINT& position, int& vertex,
                                      int mask) {
  double best = SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  const bool rings = GeometryKind() == kKindPolygon;
  int found = 0;
  for (int i = lineCount_; i >= 1; --i) {
    // With kStateSelected as mask this keeps selected lines, and with 0 those without that bit.
    // SnapToNodeOrLine uses the two calls to give one group precedence over the other.
    if ((lines_[i].state & kStateSelected) != mask) continue;
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    // The closing vertex of a ring repeats the first. Leaving it out reports that corner as vertex
    // 0, whereas with 5 stored vertices the scan would otherwise visit the same place again as
    // vertex 4.
    const int n = static_cast<int>(v.size()) - (rings ? 1 : 0);
    for (int k = 0; k < n; ++k) {
      if (!Inside(r, v[k])) continue;
      const double d = SquaredDistance(point, v[k]);
      if (d < best) {
        best = d;
        found = i;
        vertex = k;
        position = v[k];
      }
    }
  }
  return found;
}

int Gen::SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) {
  double best = SetHitRect(point, kHitPixelsSegment);
  const DisplayFilter filter = CurrentDisplayFilter();
  // The snapping searches report a miss as -1, not as 0 like LineAt and PointAt, so callers cannot
  // exchange them without changing their test.
  int found = -1;
  for (int i = lineCount_; i >= 1; --i) {
    if (!IsLineCandidate(&filter, i, false)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    for (int s = 0; s + 1 < static_cast<int>(v.size()); ++s) {
      FPOINT on;
      const double d = SegmentDistanceSq(point, v[s], v[s + 1], &on);
      if (d >= 0.0 && d < best) {
        best = d;
        found = i;
        snapped = on;
      }
    }
  }
  distanceSq = best;
  return found;
}

int Gen::SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                      int skipVertex) {
  double best = SetHitRect(point, kHitPixelsVertex);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  int found = -1;
  for (int i = lineCount_; i >= 1; --i) {
    if (!IsLineCandidate(&filter, i, false)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    for (int k = 0; k < static_cast<int>(v.size()); ++k) {
      // The index pair names one vertex to ignore; the remaining vertices of that line can still
      // be snapped to.
      if ((i == skipObject && k == skipVertex) || !Inside(r, v[k])) continue;
      const double d = SquaredDistance(point, v[k]);
      if (d < best) {
        best = d;
        found = i;
        snapped = v[k];
      }
    }
  }
  distanceSq = best;
  return found;
}

namespace {

// The nearest live anchor (a point's or a text's position) within the hit rectangle, the
// later index winning ties; passes applies the display filter to a candidate index.
template <typename Record, typename Passes>
int NearestAnchor(const std::vector<Record>& records, int count, const FRECT& r, const FPOINT& point,
                  double& best, FPOINT& at, Passes passes) {
  int found = -1;
  for (int i = count; i >= 1; --i) {
    const Record& a = records[i];
    if (Skipped(a.state, false) || !Inside(r, a.x, a.y)) continue;
    const double d = SquaredDistance(point, FPOINT{a.x, a.y});
    // The distance is tested first so that the display filter is evaluated for improving
    // candidates alone.
    if (d < best && passes(i)) {
      best = d;
      found = i;
      at = FPOINT{a.x, a.y};
    }
  }
  return found;
}

}  // namespace

int Gen::FindNearestPoint(const FPOINT& point, FPOINT& position, double& distanceSq) {
  double best = SetHitRect(point, kHitPixelsVertex);
  const DisplayFilter filter = CurrentDisplayFilter();
  const int found = NearestAnchor(points_, pointCount_, ViewExtent(), point, best, position,
                                  [&](int i) { return PassesDisplayFilter(filter, kKindPoint, i); });
  distanceSq = best;
  return found;
}

int Gen::FindNearestText(const FPOINT& point, FPOINT& anchor, double& distanceSq) {
  double best = SetHitRect(point, kHitPixelsVertex);
  // Texts have no colour class: only the selected-only part of the filter applies.
  DisplayFilter filter = CurrentDisplayFilter();
  filter.hideUnclassified = false;
  const int found = NearestAnchor(texts_, textCount_, ViewExtent(), point, best, anchor,
                                  [&](int i) { return PassesDisplayFilter(filter, kKindText, i); });
  distanceSq = best;
  return found;
}

// --- Objects near a point, as lists ----------------------------------------------------------

void Gen::FindNearLines(const FPOINT& point, double& best, std::vector<int>& lines,
                        std::vector<int>* segments) {
  // The returned limit is not used: best comes from the caller and decides how near a line must
  // be. FindLinesAtPoint passes 0 and so gets the lines that run through the point within the tie
  // tolerance.
  SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  // Starts both lists again together, which keeps segments[i] the segment of lines[i].
  auto restart = [&](int line, int segment) {
    lines.clear();
    lines.push_back(line);
    if (segments != nullptr) {
      segments->clear();
      segments->push_back(segment);
    }
  };
  auto append = [&](int line, int segment) {
    // One line gets one entry per distance. A point on the vertex between segments 2 and 3 is
    // equally near to both, and segment 2, met first, is the one kept.
    if (!lines.empty() && lines.back() == line) return;
    lines.push_back(line);
    if (segments != nullptr) segments->push_back(segment);
  };
  for (int i = 1; i <= lineCount_; ++i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    const int n = static_cast<int>(v.size());
    if (n == 2 && v[0] == v[1]) {
      const double d = SquaredDistance(point, v[0]);
      if (std::fabs(d - best) < kTieTolerance) {
        append(i, 0);
      } else if (d < best) {
        best = d;
        restart(i, 0);
      }
      continue;
    }
    for (int s = 0; s + 1 < n; ++s) {
      const double d = SegmentDistanceSq(point, v[s], v[s + 1]);
      if (d < 0.0) continue;
      if (std::fabs(d - best) < kTieTolerance) {
        append(i, s);
      } else if (d < best) {
        best = d;
        restart(i, s);
      }
    }
  }
}

// As in FindNearLines, best is both input and output: the caller sets the starting limit and gets
// the smallest distance back, while the hit rectangle bounds the search.
void Gen::FindNearPoints(const FPOINT& point, double& best, std::vector<int>& points) {
  SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  for (int i = 1; i <= pointCount_; ++i) {
    const GenPoint& p = points_[i];
    if (Skipped(p.state, true) || !Inside(r, p.x, p.y)) continue;
    if (!PassesDisplayFilter(filter, kKindPoint, i)) continue;
    ListNearest(SquaredDistance(point, FPOINT{p.x, p.y}), best, i, points);
  }
}

// Where PolygonAt stops at one polygon, this appends every visible one that contains the point, in
// rising index order, and leaves earlier entries of the list in place.
void Gen::FindPolygonsContaining(const FPOINT& point, std::vector<int>& polygons) {
  SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const POINT device = ToDevice(point);
  for (int i = 1; i <= polygonCount_; ++i) {
    const GenPolygon& p = polygons_[i];
    if (Skipped(p.state, true) || !Overlaps(p.extent, ViewExtent())) continue;
    if (!PassesDisplayFilter(filter, kKindPolygon, i)) continue;
    if (IsPointInPolygon(device, p) != 0) polygons.push_back(i);
  }
}

void Gen::FindNearTexts(const FPOINT& point, double& best, std::vector<int>& texts) {
  SetHitRect(point, kHitPixelsNear);
  const FRECT r = ViewExtent();
  for (int i = 1; i <= textCount_; ++i) {
    const GenText& t = texts_[i];
    if (Skipped(t.state, false) || !Inside(r, t.x, t.y)) continue;
    ListNearest(SquaredDistance(point, FPOINT{t.x, t.y}), best, i, texts);
  }
}

// --- Objects in a rectangle -----------------------------------------------------------------

void Gen::FindLinesInArea(const FRECT& area, std::vector<int>& lines) {
  SetViewExtent(Normalised(area));
  const DisplayFilter filter = CurrentDisplayFilter();
  for (int i = 1; i <= lineCount_; ++i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const GenLine& line = lines_[i];
    // A line wholly inside needs no segment test, and for a line with a single vertex this is the
    // one test that can find it. SegmentHitsRect is given no rectangle, so the area must have been
    // made the view extent above.
    bool hit = WhollyInside(line.extent, ViewExtent());
    for (int s = 0; !hit && s + 1 < line.VertexCount(); ++s) {
      hit = SegmentHitsRect(line.points[s], line.points[s + 1]);
    }
    if (hit) lines.push_back(i);
  }
}

void Gen::PointsInArea(const FRECT& area, std::vector<int>& points) {
  SetViewExtent(Normalised(area));
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  for (int i = 1; i <= pointCount_; ++i) {
    const GenPoint& p = points_[i];
    if (Skipped(p.state, true) || !Inside(r, p.x, p.y)) continue;
    if (PassesDisplayFilter(filter, kKindPoint, i)) points.push_back(i);
  }
}

void Gen::PolygonsInArea(const FRECT& area, std::vector<int>& polygons) {
  SetViewExtent(Normalised(area));
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  const POINT corner = ToDevice(FPOINT{r.xmin, r.ymin});
  for (int i = 1; i <= polygonCount_; ++i) {
    const GenPolygon& p = polygons_[i];
    if (Skipped(p.state, true) || !Overlaps(p.extent, r)) continue;
    if (!PassesDisplayFilter(filter, kKindPolygon, i)) continue;
    // Three tests in turn: the label inside the area, a boundary segment touching it, and at last
    // a corner of the area inside the polygon. The last one catches a small rectangle drawn in the
    // middle of a large polygon, where no edge comes near. One corner is enough then, because no
    // boundary passes through the area.
    bool hit = Inside(r, p.labelX, p.labelY);
    for (int j = 0; !hit && j < p.LineCount(); ++j) {
      const GenLine* line = BoundaryLine(p, j);
      if (line == nullptr) continue;
      for (int s = 0; !hit && s + 1 < line->VertexCount(); ++s) {
        hit = SegmentHitsRect(line->points[s], line->points[s + 1]);
      }
    }
    if (!hit) hit = IsPointInPolygon(corner, p) != 0;
    if (hit) polygons.push_back(i);
  }
}

void Gen::TextsInArea(const FRECT& area, std::vector<int>& texts) {
  SetViewExtent(Normalised(area));
  const FRECT r = ViewExtent();
  for (int i = 1; i <= textCount_; ++i) {
    const GenText& t = texts_[i];
    if (!Skipped(t.state, false) && Inside(r, t.x, t.y)) texts.push_back(i);
  }
}

// Does two separate things: nodes in the area become selected where they are, and the lines with
// an end in the area go to the list. The nodes themselves are not returned.
void Gen::NodesInArea(const FRECT& area, std::vector<int>& lines) {
  SetViewExtent(Normalised(area));
  const FRECT r = ViewExtent();
  for (int i = 1; i <= nodeCount_; ++i) {
    GenNode& node = nodes_[i];
    if (!Skipped(node.state, false) && Inside(r, node.x, node.y)) node.state = kStateSelected;
  }
  for (int i = 1; i <= lineCount_; ++i) {
    const GenLine& line = lines_[i];
    if (Skipped(line.state, true) || line.points.empty()) continue;
    if (Inside(r, line.points.front()) || Inside(r, line.points.back())) lines.push_back(i);
  }
}

// A line with both ends inside gives two entries, one for each code. The result is the length of
// the list, including what it held before the call. No display filter is applied.
int Gen::FindLineEndsInArea(const FRECT& area, std::vector<int>& lines, std::vector<int>& codes) {
  SetViewExtent(Normalised(area));
  const FRECT r = ViewExtent();
  for (int i = 1; i <= lineCount_; ++i) {
    const GenLine& line = lines_[i];
    if (Skipped(line.state, true) || line.points.empty()) continue;
    if (Inside(r, line.points.front())) {
      lines.push_back(i);
      codes.push_back(kOnFirstVertex);
    }
    if (line.points.size() > 1 && Inside(r, line.points.back())) {
      lines.push_back(i);
      codes.push_back(kOnLastVertex);
    }
  }
  return static_cast<int>(lines.size());
}

// --- Objects met by a path ----------------------------------------------------------------------

void Gen::LinesAlongPath(int n, const FPOINT* path, std::vector<int>& lines) {
  SetPathRect(n, path);
  const DisplayFilter filter = CurrentDisplayFilter();
  for (int i = 1; i <= lineCount_; ++i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    bool hit = false;
    for (const FPOINT& p : v) {
      // The assignment is intended: hit keeps the outcome for the loop below, which is skipped
      // once a vertex lies inside the closed path.
      if ((hit = PathContains(n, path, p))) break;
    }
    for (int s = 0; !hit && s + 1 < static_cast<int>(v.size()); ++s) {
      hit = SegmentMeetsPath(v[s], v[s + 1], n, path);
    }
    if (hit) lines.push_back(i);
  }
}

// Treats the path as an open stroke, not as an area. A line lying wholly within a drawn loop is
// listed by LinesAlongPath but not here, as it crosses none of the path's segments.
void Gen::LinesCrossingPath(int n, const FPOINT* path, std::vector<int>& lines) {
  SetPathRect(n, path);
  const DisplayFilter filter = CurrentDisplayFilter();
  for (int i = 1; i <= lineCount_; ++i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    bool hit = false;
    for (int s = 0; !hit && s + 1 < static_cast<int>(v.size()); ++s) {
      hit = SegmentMeetsPath(v[s], v[s + 1], n, path);
    }
    if (hit) lines.push_back(i);
  }
}

void Gen::PointsAlongPath(int n, const FPOINT* path, std::vector<int>& points) {
  SetPathRect(n, path);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  for (int i = 1; i <= pointCount_; ++i) {
    const GenPoint& p = points_[i];
    if (Skipped(p.state, true) || !Inside(r, p.x, p.y)) continue;
    if (!PassesDisplayFilter(filter, kKindPoint, i)) continue;
    if (PathContains(n, path, FPOINT{p.x, p.y})) points.push_back(i);
  }
}

void Gen::PolygonsAlongPath(int n, const FPOINT* path, std::vector<int>& polygons) {
  SetPathRect(n, path);
  // The rectangle is set first even for an empty path, but the code below reads path[0]. A path of
  // one point is allowed and finds the polygons around that point through the last test.
  if (n < 1 || path == nullptr) return;
  const DisplayFilter filter = CurrentDisplayFilter();
  const POINT first = ToDevice(path[0]);
  for (int i = 1; i <= polygonCount_; ++i) {
    const GenPolygon& p = polygons_[i];
    if (Skipped(p.state, true) || !Overlaps(p.extent, ViewExtent())) continue;
    if (!PassesDisplayFilter(filter, kKindPolygon, i)) continue;
    // The tests go from cheap to costly: the label, then the boundary vertices, then the
    // crossings.
    bool hit = PathContains(n, path, FPOINT{p.labelX, p.labelY});
    for (int j = 0; !hit && j < p.LineCount(); ++j) {
      if (const GenLine* line = BoundaryLine(p, j)) {
        for (const FPOINT& v : line->points) {
          if ((hit = PathContains(n, path, v))) break;
        }
      }
    }
    for (int j = 0; !hit && j < p.LineCount(); ++j) {
      const GenLine* line = BoundaryLine(p, j);
      if (line == nullptr) continue;
      for (int s = 0; !hit && s + 1 < line->VertexCount(); ++s) {
        hit = SegmentMeetsPath(line->points[s], line->points[s + 1], n, path);
      }
    }
    // Nothing of the boundary meets the path at this stage, so the path may still lie wholly
    // within the polygon. Its first point then stands for all of it.
    if (!hit) hit = IsPointInPolygon(first, p) != 0;
    if (hit) polygons.push_back(i);
  }
}

void Gen::TextsAlongPath(int n, const FPOINT* path, std::vector<int>& texts) {
  SetPathRect(n, path);
  const FRECT r = ViewExtent();
  for (int i = 1; i <= textCount_; ++i) {
    const GenText& t = texts_[i];
    if (Skipped(t.state, false) || !Inside(r, t.x, t.y)) continue;
    if (PathContains(n, path, FPOINT{t.x, t.y})) texts.push_back(i);
  }
}

// Tests the two end vertices against the closed path without a filter or a comparison of extents.
// A closed line whose shared end is inside is entered twice.
int Gen::FindLineEndsAlongPath(int n, const FPOINT* path, std::vector<int>& lines,
                               std::vector<int>& codes) {
  SetPathRect(n, path);
  for (int i = 1; i <= lineCount_; ++i) {
    const GenLine& line = lines_[i];
    if (Skipped(line.state, true) || line.points.empty()) continue;
    if (PathContains(n, path, line.points.front())) {
      lines.push_back(i);
      codes.push_back(kOnFirstVertex);
    }
    if (line.points.size() > 1 && PathContains(n, path, line.points.back())) {
      lines.push_back(i);
      codes.push_back(kOnLastVertex);
    }
  }
  return static_cast<int>(lines.size());
}

// --- Vertex lists ----------------------------------------------------------------------------

int Gen::FindLinesWithVertexAt(const FPOINT& point, std::vector<int>& lines,
                               std::vector<int>& vertices, std::vector<int>& codes) {
  SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  const bool rings = GeometryKind() == kKindPolygon;
  for (int i = lineCount_; i >= 1; --i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    const int count = static_cast<int>(v.size());
    const int n = count - (rings ? 1 : 0);
    for (int k = 0; k < n; ++k) {
      // Needs exactly equal coordinates, so the point should be one copied from a vertex, as
      // FindLinesAtPoint does with its snapped position. The rectangle is just a quick first test.
      if (!Inside(r, v[k]) || !(v[k] == point)) continue;
      lines.push_back(i);
      vertices.push_back(k);
      // The last vertex is judged by the full count, not by the shortened n. In a ring of 5 stored
      // vertices k stops at 3, which is therefore an inner vertex, and no ring vertex is ever
      // coded as last.
      codes.push_back(k == 0 ? kOnFirstVertex : k == count - 1 ? kOnLastVertex : kOnInnerVertex);
    }
  }
  return static_cast<int>(lines.size());
}

int Gen::FindVerticesAt(const FPOINT& point, std::vector<int>& lines, std::vector<int>& vertices,
                        bool emptyOnSmallRing) {
  // Its callers pass empty lists; starting from empty ones keeps the pass over the entries
  // below within the layer's lines whatever they hold.
  lines.clear();
  vertices.clear();
  double best = SetHitRect(point, kHitPixelsNear);
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  const bool rings = GeometryKind() == kKindPolygon;
  for (int i = lineCount_; i >= 1; --i) {
    if (lines_[i].VertexCount() < kFewestDeletableVertices) continue;
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    // The index of the last distinct vertex: of 5 stored vertices it is 4 for a line, and 3 for a
    // ring, whose closing vertex repeats the first.
    const int last = static_cast<int>(v.size()) - (rings ? 2 : 1);
    for (int k = last; k >= 0; --k) {
      if (!Inside(r, v[k])) continue;
      const double d = SquaredDistance(point, v[k]);
      // Equality is exact here, without the tolerance of the list queries. Vertices with identical
      // coordinates, such as a corner shared by neighbouring rings, are thus gathered together,
      // while one that is merely very close is not.
      if (d == best) {
        lines.push_back(i);
        vertices.push_back(k);
      } else if (d < best) {
        best = d;
        lines.assign(1, i);
        vertices.assign(1, k);
      }
    }
  }
  if (rings) {
    // Goes backwards because erasing an entry moves those behind it, which have already been
    // visited.
    for (int e = static_cast<int>(lines.size()) - 1; e >= 0; --e) {
      if (lines_[lines[e]].VertexCount() > kSmallestRingVertices) continue;
      // With the flag set, one triangle among the hits empties the whole result, so a shared
      // corner is offered in all its rings or in none. Without it just the triangle's own entries
      // go.
      if (emptyOnSmallRing) {
        lines.clear();
        vertices.clear();
        break;
      }
      lines.erase(lines.begin() + e);
      vertices.erase(vertices.begin() + e);
    }
  }
  return static_cast<int>(lines.size());
}

int Gen::CollectVertexPointsInArea(const FRECT& area, std::vector<FPOINT>& points) {
  SetViewExtent(Normalised(area));
  const DisplayFilter filter = CurrentDisplayFilter();
  const FRECT r = ViewExtent();
  const bool rings = GeometryKind() == kKindPolygon;
  std::set<std::pair<double, double>> seen;
  // Points already in the list count as seen, so several areas can be collected one after another
  // without duplicates. Equality means identical coordinates; a boundary shared by two polygons
  // gives its vertices once.
  for (const FPOINT& p : points) seen.emplace(p.x, p.y);
  for (int i = 1; i <= lineCount_; ++i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    const int n = static_cast<int>(v.size()) - (rings ? 1 : 0);
    for (int k = 0; k < n; ++k) {
      if (Inside(r, v[k]) && seen.emplace(v[k].x, v[k].y).second) points.push_back(v[k]);
    }
  }
  return static_cast<int>(points.size());
}

// Shared core of the three queries below. Each line with at least one vertex accepted by inside
// adds its index to lines and its vertex numbers, in rising order, to vertices, so the two lists
// correspond as long as they were equally long on entry. The caller must set the view extent
// first, because IsLineCandidate reads it.
template <typename InsideTest>
int Gen::CollectVertexLists(bool closingIncluded, int fewestVertices, InsideTest inside,
                            std::vector<int>& lines, std::vector<std::vector<int>>& vertices) {
  const DisplayFilter filter = CurrentDisplayFilter();
  const bool dropClosing = !closingIncluded && GeometryKind() == kKindPolygon;
  std::vector<int> found;
  for (int i = 1; i <= lineCount_; ++i) {
    if (lines_[i].VertexCount() < fewestVertices) continue;
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    const int n = static_cast<int>(v.size()) - (dropClosing ? 1 : 0);
    found.clear();
    for (int k = 0; k < n; ++k) {
      if (inside(v[k])) found.push_back(k);
    }
    if (found.empty()) continue;
    lines.push_back(i);
    vertices.push_back(found);
  }
  return static_cast<int>(lines.size());
}

int Gen::FindRemovableVerticesInArea(const FRECT& area, std::vector<int>& lines,
                                     std::vector<std::vector<int>>& vertices) {
  SetViewExtent(Normalised(area));
  const FRECT r = ViewExtent();
  // The minimum is compared with the present number of vertices, before any removal. The closing
  // vertex is left out by the false below, so the shared corner of a ring is offered once.
  const int fewest = GeometryKind() == kKindPolygon ? kFewestRemovableRingVertices
                                                    : kFewestRemovableLineVertices;
  return CollectVertexLists(false, fewest, [&r](const FPOINT& p) { return Inside(r, p); }, lines,
                            vertices);
}

int Gen::FindVerticesInArea(const FRECT& area, std::vector<int>& lines,
                            std::vector<std::vector<int>>& vertices) {
  SetViewExtent(Normalised(area));
  const FRECT r = ViewExtent();
  // Includes the closing vertex: when the first corner of a ring with 5 stored vertices lies in
  // the area, both 0 and 4 are listed, so whoever works on the list sees both copies. The minimum
  // of 1 admits every line that is not empty.
  return CollectVertexLists(true, 1, [&r](const FPOINT& p) { return Inside(r, p); }, lines,
                            vertices);
}

int Gen::FindVerticesAlongPath(int n, const FPOINT* path, std::vector<int>& lines,
                               std::vector<std::vector<int>>& vertices) {
  // Gives IsLineCandidate the bounds of the path, so lines away from it are dropped before their
  // vertices are tested one by one.
  SetPathRect(n, path);
  return CollectVertexLists(
      true, 1, [n, path](const FPOINT& p) { return PathContains(n, path, p); }, lines, vertices);
}

// --- Snapping to line ends and lines ----------------------------------------------------------

int Gen::SnapToNodeOrLine(const FPOINT& point, FPOINT& snapped, int& line, int& index,
                          bool selectedFirst) {
  int vertex = 0;
  int found = 0;
  // Vertices go before segments, even when a segment is nearer, and selected lines go before the
  // others if asked for. The next search runs only while nothing is found.
  if (selectedFirst) found = FindNearestVertexBySelection(point, snapped, vertex, kStateSelected);
  if (found == 0) found = FindNearestVertexBySelection(point, snapped, vertex, 0);
  if (found != 0) {
    line = found;
    index = vertex;
    if (vertex == 0) return kOnFirstVertex;
    return vertex == lines_[found].VertexCount() - 1 ? kOnLastVertex : kOnInnerVertex;
  }
  int segment = 0;
  found = LineAt(point, snapped, segment);
  if (found == 0) return kOnNothing;
  line = found;
  // What index means depends on the returned code: here the number of the segment, above the
  // number of the vertex. With kOnNothing the line and index of the caller are unchanged.
  index = segment;
  return kOnSegment;
}

int Gen::FindLinesAtPoint(const FPOINT& point, FPOINT& snapped, std::vector<int>& lines,
                          std::vector<int>& indexes, std::vector<int>& codes) {
  lines.clear();
  indexes.clear();
  codes.clear();
  int line = 0;
  int index = 0;
  const int code = SnapToNodeOrLine(point, snapped, line, index, false);
  // Relies on the codes for the vertex positions lying between these two values, so reordering the
  // constants would send vertex hits to the wrong branch.
  if (code >= kOnFirstVertex && code <= kOnInnerVertex) {
    FindLinesWithVertexAt(snapped, lines, indexes, codes);
  } else if (code == kOnSegment) {
    // The snapped point lies on the found line, so the search starts at distance 0 and collects
    // whatever other lines pass through the same place. A larger start would also do for the first
    // line but could list ones merely nearby.
    double best = 0.0;
    FindNearLines(snapped, best, lines, &indexes);
    codes.assign(lines.size(), kOnSegment);
  }
  return static_cast<int>(lines.size());
}

bool Gen::NearestSelectedVertex(const FPOINT& point, FPOINT& position) {
  switch (GeometryKind()) {
    case kKindPoint: {
      double best = SetHitRect(point, kHitPixelsNear);
      bool found = false;
      for (int i = 1; i <= pointCount_; ++i) {
        const GenPoint& p = points_[i];
        if (p.state != kStateSelected) continue;
        const double d = SquaredDistance(point, FPOINT{p.x, p.y});
        if (d < best) {
          best = d;
          position = FPOINT{p.x, p.y};
          found = true;
        }
      }
      return found;
    }
    case kKindText: {
      // Unlike the point case there is no limit from the hit rectangle: the nearest selected text
      // is taken however far away it is. The flag is needed because best holds no real distance
      // until the first one is found.
      bool found = false;
      double best = 0.0;
      for (int i = 1; i <= textCount_; ++i) {
        const GenText& t = texts_[i];
        if (t.state != kStateSelected) continue;
        const double d = SquaredDistance(point, FPOINT{t.x, t.y});
        if (!found || d < best) {
          best = d;
          position = FPOINT{t.x, t.y};
          found = true;
        }
      }
      return found;
    }
    case kKindLine:
    case kKindPolygon: {
      int vertex = 0;
      return FindNearestVertexBySelection(point, position, vertex, kStateSelected) != 0;
    }
    default: return false;
  }
}

bool Gen::GetLineVertex(int line, int index, FPOINT& position) const {
  if (line < 1 || line > lineCount_) return false;
  const std::vector<FPOINT>& v = lines_[line].points;
  const int n = static_cast<int>(v.size());
  // An index of -1 asks for the vertex before the last. In a ring the last repeats vertex 0, so
  // this is the neighbour of vertex 0 going backwards: of 5 stored vertices it is number 3.
  if (index == -1) {
    if (n < 2) return false;
    position = v[n - 2];
    return true;
  }
  if (index < 0 || index >= n) return false;
  position = v[index];
  return true;
}

// --- Objects within a distance ----------------------------------------------------------------

namespace {

// The search of one centre and radius: the circle's extent in the layer's units and the
// ellipsoidal distance of map points.
class DistanceSearch {
 public:
  DistanceSearch(const FPOINT& centre, double radius, bool webMercator)
      : distance_(centre, webMercator), radius_(radius) {
    extent_ = distance_.GetCircleExtent(radius);
    // The circle's extent comes in longitude and latitude, while records of a Web Mercator layer
    // are in metres. It is converted once here so that the prefilters can compare it with stored
    // coordinates directly.
    if (webMercator) {
      FRECT m;
      LonLatRectToMercator(extent_, m);
      extent_ = m;
    }
  }
  const FRECT& Extent() const { return extent_; }
  // A point at exactly the radius is within.
  bool Within(const FPOINT& p) const { return radius_ >= distance_.DistanceTo(p); }

 private:
  ProjDistance distance_;
  double radius_;
  FRECT extent_;
};

}  // namespace

void Gen::FindPointsNearPoint(const FPOINT& centre, double radius, std::vector<int>& points) {
  const DistanceSearch search(centre, radius, CoordinateKind() == kCoordWebMercator);
  // The rectangle around the circle removes most points cheaply; its corners reach beyond the
  // circle, so Within still has to decide about what remains.
  SetViewExtent(search.Extent());
  const DisplayFilter filter = CurrentDisplayFilter();
  for (int i = 1; i <= pointCount_; ++i) {
    const GenPoint& p = points_[i];
    if (Skipped(p.state, true) || !Inside(search.Extent(), p.x, p.y)) continue;
    if (!PassesDisplayFilter(filter, kKindPoint, i)) continue;
    if (search.Within(FPOINT{p.x, p.y})) points.push_back(i);
  }
}

void Gen::FindTextsNearPoint(const FPOINT& centre, double radius, std::vector<int>& texts) {
  const DistanceSearch search(centre, radius, CoordinateKind() == kCoordWebMercator);
  SetViewExtent(search.Extent());
  for (int i = 1; i <= textCount_; ++i) {
    const GenText& t = texts_[i];
    if (Skipped(t.state, false) || !Inside(search.Extent(), t.x, t.y)) continue;
    if (search.Within(FPOINT{t.x, t.y})) texts.push_back(i);
  }
}

void Gen::FindLinesNearPoint(const FPOINT& centre, double radius, std::vector<int>& lines) {
  const DistanceSearch search(centre, radius, CoordinateKind() == kCoordWebMercator);
  SetViewExtent(search.Extent());
  const DisplayFilter filter = CurrentDisplayFilter();
  for (int i = 1; i <= lineCount_; ++i) {
    if (!IsLineCandidate(&filter, i, true)) continue;
    const std::vector<FPOINT>& v = lines_[i].points;
    for (int s = 0; s + 1 < static_cast<int>(v.size()); ++s) {
      FPOINT on;
      // The nearest place on the segment is found in the plane of the map, and only its distance
      // from the centre is measured on the ellipsoid. One segment in reach is enough, and the
      // break keeps the line from being listed again.
      if (SegmentDistanceSq(centre, v[s], v[s + 1], &on) >= 0.0 && search.Within(on)) {
        lines.push_back(i);
        break;
      }
    }
  }
}

void Gen::FindPolygonsNearPoint(const FPOINT& centre, double radius, std::vector<int>& polygons) {
  const DistanceSearch search(centre, radius, CoordinateKind() == kCoordWebMercator);
  SetViewExtent(search.Extent());
  const DisplayFilter filter = CurrentDisplayFilter();
  const POINT device = ToDevice(centre);
  for (int i = 1; i <= polygonCount_; ++i) {
    const GenPolygon& p = polygons_[i];
    if (Skipped(p.state, true) || !Overlaps(p.extent, search.Extent())) continue;
    if (!PassesDisplayFilter(filter, kKindPolygon, i)) continue;
    bool hit = search.Within(FPOINT{p.labelX, p.labelY});
    for (int j = 0; !hit && j < p.LineCount(); ++j) {
      const GenLine* line = BoundaryLine(p, j);
      if (line == nullptr) continue;
      for (int s = 0; !hit && s + 1 < line->VertexCount(); ++s) {
        FPOINT on;
        hit = SegmentDistanceSq(centre, line->points[s], line->points[s + 1], &on) >= 0.0 &&
              search.Within(on);
      }
    }
    // A centre deep inside a large polygon can be further than the radius from its label and all
    // its edges; the polygon still counts, as its distance is nothing.
    if (!hit) hit = IsPointInPolygon(device, p) != 0;
    if (hit) polygons.push_back(i);
  }
}

int Gen::SelectWithinDistance(const FPOINT& centre, double radius) {
  std::vector<int> found;
  const int kind = GeometryKind();
  switch (kind) {
    case kKindPoint: FindPointsNearPoint(centre, radius, found); break;
    case kKindLine: FindLinesNearPoint(centre, radius, found); break;
    case kKindPolygon: FindPolygonsNearPoint(centre, radius, found); break;
    case kKindText: FindTextsNearPoint(centre, radius, found); break;
    default: return 0;
  }
  // The list is complete before the first state changes. Toggling during the scan would interfere
  // with it, because the display filter reads the same states.
  for (int index : found) ToggleSelection(kind, index);
  return static_cast<int>(found.size());
}

// --- Polygon containment in device pixels -------------------------------------------------------

int Gen::IsPointInPolygon(const POINT& point, const GenPolygon& polygon) const {
  // A scale of 0 would make the divisions below meaningless, so before a view is set no polygon
  // contains anything.
  if (ScaleX() == 0.0 || ScaleY() == 0.0 || polygon.LineCount() == 0) return 0;
  std::size_t total = 0;
  for (int j = 0; j < polygon.LineCount(); ++j) {
    if (const GenLine* line = BoundaryLine(polygon, j)) total += line->points.size();
  }
  // The buffer belongs to the layer and grows without shrinking, which spares an allocation for
  // each polygon tested. This const method therefore writes to shared memory, and two calls on one
  // layer must not run at the same time.
  if (ringBuffer_.size() < total) ringBuffer_.resize(total);
  const double pixelX = 1.0 / std::fabs(ScaleX());
  const double pixelY = 1.0 / std::fabs(ScaleY());
  // Ring j as device points, closer vertices than a pixel dropped; empty below 4 points.
  auto ringContains = [&](int j) {
    const GenLine* line = BoundaryLine(polygon, j);
    if (line == nullptr) return false;
    const int n = line->VertexCount();
    int kept = 0;
    FPOINT last{};
    for (int k = 0; k < n; ++k) {
      const FPOINT& v = line->points[k];
      // Compares with the last vertex kept, not with the previous one, so many tiny steps still
      // add up to a kept point. At a scale of 0.5 a pixel is 2 units: of x = 0, 1, 3 at equal y
      // the 1 is dropped. The last vertex is kept in any case, so that the ring stays closed.
      if (kept > 0 && k != n - 1 && std::fabs(v.x - last.x) < pixelX &&
          std::fabs(v.y - last.y) < pixelY) {
        continue;
      }
      WorldToDevice(v, ringBuffer_[static_cast<std::size_t>(kept++)]);
      last = v;
    }
    if (kept < kFewestDeviceRingPoints) return false;
    return PointInPolygonInt(point, kept, ringBuffer_.data());
  };
  if (polygon.LineCount() == 1) return ringContains(0) ? 1 : 0;
  if (polygon.RegionCount() == 0) {
    // Regions not assembled yet: the rings by the even-odd rule, which is what the
    // regions give for properly nested rings.
    bool inside = false;
    // Each containing ring flips the answer: inside the outer ring alone gives true, inside a hole
    // as well gives false, and on an island in that hole true again.
    for (int j = 0; j < polygon.LineCount(); ++j) inside ^= ringContains(j);
    return inside ? 1 : 0;
  }
  int j = 0;
  for (int region = 0; region < polygon.RegionCount() && j < polygon.LineCount(); ++region) {
    // Rings are stored region by region, the outer one first. With counts 2 and 1, ring 0 is an
    // outer ring with hole 1, and ring 2 starts the next region. A count below 1 is taken as 1 so
    // that j moves on.
    const int rings = std::max(1, polygon.ringsPerRegion[static_cast<std::size_t>(region)]);
    const int first = j;
    j += rings;
    if (!ringContains(first)) continue;
    int holes = 0;
    for (int h = first + 1; h < j && h < polygon.LineCount(); ++h) {
      if (ringContains(h)) ++holes;
    }
    // An even number of inner rings around the point, 0 included, leaves it on the polygon's area;
    // an odd number puts it in a hole, and the next region is tried.
    if (holes % 2 == 0) return 1;
  }
  return 0;
}

// Judges the one object that a click would pick. If an unselected object is picked there, the
// answer is false even when a selected one lies beneath it.
bool Gen::IsSelectedAt(const FPOINT& point) {
  FPOINT found;
  int segment = 0;
  int index = 0;
  switch (GeometryKind()) {
    case kKindPoint: index = PointAt(point, found); break;
    case kKindLine: index = LineAt(point, found, segment); break;
    case kKindPolygon: index = PolygonAt(point); break;
    case kKindText: index = TextAt(point, found); break;
    default: return false;
  }
  return index > 0 && GetObjectState(index) == kStateSelected;
}
