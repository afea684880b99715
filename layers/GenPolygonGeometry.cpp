// Polygon geometry of the user layer: the label point inside a polygon, region
// containment, the cut line and the execution of a polygon split, the location of a point
// on a line, and the lookups of the polygon that uses a line and of the largest id.
#include <algorithm>
#include <cmath>

#include "common/Messages.h"
#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"

namespace {

// Samples of the label search along the centre row and column of the box.
constexpr int kLabelSamples = 10;
// The outward search from the centre: steps per side, tried in turn.
constexpr int kLabelSearchSteps[] = {100, 1000, 10000, 100000};
// A label point closer than this share of its box's larger side to a boundary ring counts
// as lying on it (well above the rounding of coordinates written to files).
constexpr double kLabelEdgeTolerance = 1e-6;

// True when q lies within tolerance of a segment of ring.
bool LiesOnSegments(const FPOINT& q, const std::vector<FPOINT>& ring, double tolerance) {
  for (std::size_t i = 1; i < ring.size(); ++i) {
    const FPOINT& a = ring[i - 1];
    const FPOINT& b = ring[i];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - q.x;
    const double ey = a.y + t * dy - q.y;
    if (ex * ex + ey * ey <= tolerance * tolerance) return true;
  }
  return false;
}

// Appends piece to ring so that a point shared at the joint occurs once.
void AppendJoined(std::vector<FPOINT>& ring, const std::vector<FPOINT>& piece) {
  auto from = piece.begin();
  if (!ring.empty() && from != piece.end() && *from == ring.back()) ++from;
  ring.insert(ring.end(), from, piece.end());
}

// Appends the cut line forwards when it starts where the ring stands, else backwards.
void AppendCut(std::vector<FPOINT>& ring, const std::vector<FPOINT>& cut) {
  if (!ring.empty() && !cut.empty() && cut.front() == ring.back()) {
    AppendJoined(ring, cut);
  } else {
    AppendJoined(ring, std::vector<FPOINT>(cut.rbegin(), cut.rend()));
  }
}

// The position of p among the ring's vertices (exact equality), or n - 1 when absent.
int VertexPosition(const std::vector<FPOINT>& ring, const FPOINT& p) {
  const auto at = std::find(ring.begin(), ring.end(), p);
  const int n = static_cast<int>(ring.size());
  return at == ring.end() ? n - 1 : static_cast<int>(at - ring.begin());
}

}  // namespace

// --- Region containment and the label point --------------------------------------------

int Gen::IsInsideRegion(const FPOINT& point, const GenPolygon& polygon, int firstLine,
                        int region) const {
  if (polygon.LineCount() == 1) {
    const GenLine* ring = BoundaryLine(polygon, 0);
    return ring != nullptr && PointInPolygon(point, ring->VertexCount(), ring->points.data()) ? 1 : 0;
  }
  const int rings = region >= 0 && region < polygon.RegionCount()
                        ? polygon.ringsPerRegion[static_cast<std::size_t>(region)]
                        : 1;
  return IsInsideRegionOf(point, polygon, firstLine, rings) ? 1 : 0;
}

bool Gen::IsInsideRegionOf(const FPOINT& point, const GenPolygon& polygon, int firstLine,
                           int rings) const {
  const GenLine* outer = BoundaryLine(polygon, firstLine);
  if (outer == nullptr || !PointInPolygon(point, outer->VertexCount(), outer->points.data())) {
    return false;
  }
  for (int h = firstLine + 1; h < firstLine + rings; ++h) {
    const GenLine* hole = BoundaryLine(polygon, h);
    if (hole != nullptr && PointInPolygon(point, hole->VertexCount(), hole->points.data())) {
      return false;
    }
  }
  return true;
}

bool Gen::LiesOnRing(const FPOINT& point, const GenPolygon& polygon, double tolerance) const {
  for (int r = 0; r < polygon.LineCount(); ++r) {
    const GenLine* ring = BoundaryLine(polygon, r);
    if (ring != nullptr && LiesOnSegments(point, ring->points, tolerance)) return true;
  }
  return false;
}

void Gen::MakePolygonLabelPoint(int polygon) {
  if (polygon < 1 || polygon > polygonCount_) return;
  GenPolygon& p = polygons_[polygon];
  if (p.LineCount() == 0) return;

  // The region of the largest area (the first of equals; none without a positive area
  // replaces region 0) and its box.
  FRECT box = p.extent;
  int region = 0;
  int firstLine = 0;
  if (p.RegionCount() >= 2) {
    double largest = 0.0;
    int j = 0;
    for (int r = 0; r < p.RegionCount() && j < p.LineCount(); ++r) {
      const int rings = std::max(1, p.ringsPerRegion[static_cast<std::size_t>(r)]);
      double area = 0.0;
      for (int k = 0; k < rings; ++k) {
        if (const GenLine* line = BoundaryLine(p, j + k)) {
          const double a = PolygonArea(line->points.data(), line->VertexCount());
          area += k == 0 ? a : -a;
        }
      }
      if (area > largest) {
        largest = area;
        region = r;
        firstLine = j;
      }
      j += rings;
    }
    if (const GenLine* outer = BoundaryLine(p, firstLine)) box = outer->extent;
  }
  // A label on a ring is neither in nor out: a sample on the edge of a hole would pass the
  // even-odd test on one side and, once the file's rounding moved it, fail it on the other.
  const double edgeTolerance = kLabelEdgeTolerance * std::max(box.xmax - box.xmin, box.ymax - box.ymin);
  auto inside = [&](const FPOINT& q) {
    return IsInsideRegion(q, p, firstLine, region) != 0 && !LiesOnRing(q, p, edgeTolerance);
  };

  const FPOINT m{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
  const bool centreInside = inside(m);
  const double w = box.xmax - box.xmin;
  const double h = box.ymax - box.ymin;
  std::vector<FPOINT> row;
  std::vector<FPOINT> column;
  for (int i = 0; i < kLabelSamples; ++i) {
    if (i == kLabelSamples / 2 && centreInside) row.push_back(m);
    const FPOINT q{box.xmin + (i + 0.5) * w / kLabelSamples, m.y};
    if (inside(q)) row.push_back(q);
  }
  for (int i = 0; i < kLabelSamples; ++i) {
    if (i == kLabelSamples / 2 && centreInside) column.push_back(m);
    const FPOINT q{m.x, box.ymin + (i + 0.5) * h / kLabelSamples};
    if (inside(q)) column.push_back(q);
  }
  if (!row.empty() || !column.empty()) {
    const std::vector<FPOINT>& longer = column.size() > row.size() ? column : row;
    const FPOINT& label = longer[(longer.size() - 1) / 2];
    p.labelX = label.x;
    p.labelY = label.y;
    return;
  }

  for (int n : kLabelSearchSteps) {
    for (int k = 1; k <= n; ++k) {
      const double dx = k * w / n;
      const double dy = k * h / n;
      const FPOINT tries[] = {{m.x + dx, m.y},      {m.x - dx, m.y},      {m.x, m.y + dy},
                              {m.x, m.y - dy},      {m.x + dx, m.y + dy}, {m.x - dx, m.y + dy},
                              {m.x - dx, m.y - dy}, {m.x + dx, m.y - dy}};
      for (const FPOINT& q : tries) {
        if (inside(q)) {
          p.labelX = q.x;
          p.labelY = q.y;
          return;
        }
      }
    }
  }

  ShowWarning("ポリゴン(%d)のCentroidを生成できませんでした。\n", polygon);
  const GenLine* outer = BoundaryLine(p, firstLine);
  if (outer != nullptr && !outer->points.empty()) {
    p.labelX = outer->points.front().x;
    p.labelY = outer->points.front().y;
  }
}

// --- Splitting a polygon -------------------------------------------------------------------

bool Gen::makeSplitPolArc(const GenLine& drawn, const FPOINT contacts[2], int ringLine,
                          std::vector<FPOINT>& cut) {
  cut.clear();
  if (ringLine < 1 || ringLine > lineCount_) return false;
  const std::vector<FPOINT>& ring = lines_[ringLine].points;
  std::vector<LineCrossing> found;
  const int count = CollectLineCrossings(*this, 2, contacts, drawn.VertexCount(),
                                         drawn.points.data(), found, true);
  if (count != 2) {
    // A drawing the split cannot use; the tool tells the user that nothing was split.
    DebugPrint("makeSplitPolArc: %d contacts on the drawn line\n", count);
    return false;
  }
  const LineCrossing& first = found[0];
  const LineCrossing& second = found[1];
  cut.assign(drawn.points.begin() + first.index, drawn.points.begin() + second.index + 1);
  if (first.where == kOnSegment) cut.front() = FPOINT{first.x, first.y};
  if (second.where == kOnSegment) cut.push_back(FPOINT{second.x, second.y});

  FPOINT test = cut.size() > 1 ? cut[1] : cut.front();
  if (cut.size() == 2) {
    if (first.where != kOnSegment && second.where != kOnSegment) {
      // Two ring vertices joined straight: along an edge of the ring there is no cut.
      const int n = static_cast<int>(ring.size());
      const int gap = std::abs(VertexPosition(ring, cut[0]) - VertexPosition(ring, cut[1]));
      if (gap == 1 || gap == n - 2) return false;
    }
    test = FPOINT{(cut[0].x + cut[1].x) / 2, (cut[0].y + cut[1].y) / 2};
  }
  return PointInPolygon(test, static_cast<int>(ring.size()), ring.data());
}

bool Gen::splitPolExec(int polygon, const std::vector<FPOINT>& cut, const FPOINT contacts[2]) {
  if (polygon < 1 || polygon > polygonCount_ || cut.size() < 2) return false;
  if (polygons_[polygon].state == kStateDeleted || polygons_[polygon].LineCount() != 1) {
    return false;
  }
  const int ringLine = polygons_[polygon].lines.front();
  if (ringLine < 1 || ringLine > lineCount_) return false;
  const std::vector<FPOINT> ring = lines_[ringLine].points;
  const int n = static_cast<int>(ring.size());
  std::vector<LineCrossing> found;
  const int count = CollectLineCrossings(*this, 2, contacts, n, ring.data(), found, true);
  if (count != 2) {
    DebugPrint("splitPolExec: %d contacts on the ring\n", count);
    return false;
  }
  const LineCrossing& x0 = found[0];
  const LineCrossing& x1 = found[1];
  const FPOINT p0{x0.x, x0.y};
  const FPOINT p1{x1.x, x1.y};

  std::vector<FPOINT> a(ring.begin(), ring.begin() + x0.index + 1);
  if (x0.where == kOnSegment) a.push_back(p0);
  std::vector<FPOINT> b(ring.begin() + x0.index, ring.begin() + x1.index + 1);
  if (x0.where == kOnSegment) b.front() = p0;
  if (x1.where == kOnSegment) b.push_back(p1);
  std::vector<FPOINT> e(ring.begin() + x1.index, ring.end());
  if (x1.where == kOnSegment) e.front() = p1;

  std::vector<FPOINT> kept;
  std::vector<FPOINT> split;
  if (a.size() < 2) {
    AppendJoined(kept, b);
    AppendCut(kept, cut);
    AppendJoined(split, e);
    AppendCut(split, cut);
  } else {
    AppendJoined(kept, a);
    AppendCut(kept, cut);
    AppendJoined(kept, e);
    AppendJoined(split, b);
    AppendCut(split, cut);
  }

  // Room for every record first, so that a failure leaves the layer as it was.
  if (!ReserveLines(1) || !ReservePolygons(1)) return false;
  GenUndo& undo = Undo();
  undo.SnapshotLine(ringLine);
  undo.SnapshotPolygon(polygon);

  GenLine newLine = lines_[ringLine];
  newLine.state = kStateNormal;
  newLine.points = std::move(split);
  CalcBounds(newLine.points.data(), newLine.VertexCount(), newLine.extent);
  lines_[ringLine].points = std::move(kept);
  CalcBounds(lines_[ringLine].points.data(), lines_[ringLine].VertexCount(),
             lines_[ringLine].extent);
  const int line = AppendLine(std::move(newLine));

  GenPolygon newPolygon = polygons_[polygon];
  newPolygon.state = kStateNormal;
  newPolygon.lines = {line};
  newPolygon.ringsPerRegion = {1};
  const int added = AppendPolygon(std::move(newPolygon));
  if (attributes_.size() <= static_cast<std::size_t>(added)) {
    attributes_.resize(static_cast<std::size_t>(added) + 1);
  }
  if (const GENATR* source = GetAttributes(polygon)) {
    attributes_[static_cast<std::size_t>(added)] = *source;
  }
  attributes_[static_cast<std::size_t>(added)].state = kStateNormal;

  for (int changed : {polygon, added}) {
    UpdatePolygonExtent(changed);
    MakePolygonLabelPoint(changed);
    UpdatePolygonMeasures(changed);
  }
  undo.AddMarker(kUndoLineCreated, ringLine);
  undo.AddMarker(kUndoPolygonCreated, polygon);
  undo.AddMarker(kUndoLineCreated, line);
  undo.AddMarker(kUndoPolygonCreated, added);
  undo.AddMarker(kUndoAttributeCreated, added);
  if (HasDbf() && PrepareDbf(nullptr) > 0 && CopyRecordBlock(added, polygon)) {
    undo.AddMarker(kUndoRecordBlockChanged, added);
  }
  return true;
}

// --- Lines and ids ---------------------------------------------------------------------------

int Gen::LocateOnLine(const FPOINT& point, int line, int& index) {
  if (line < 1 || line > lineCount_) return kOnNothing;
  const GenLine& l = lines_[line];
  return LocatePointOnPolyline(point, l.VertexCount(), l.points.data(), index);
}

int Gen::IntersectLines(int first, int second, std::vector<FPOINT>& out, int mode) const {
  if (first < 1 || first > lineCount_ || second < 1 || second > lineCount_) return 0;
  const GenLine& a = lines_[first];
  const GenLine& b = lines_[second];
  return IntersectPolylines(a.VertexCount(), a.points.data(), b.VertexCount(), b.points.data(),
                            out, mode);
}

int Gen::FindPolygonUsingLine(int line) const {
  for (int i = 1; i <= polygonCount_; ++i) {
    const GenPolygon& p = polygons_[i];
    if (p.state == kStateDeleted) continue;
    if (std::find(p.lines.begin(), p.lines.end(), line) != p.lines.end()) return i;
  }
  return 0;
}

int Gen::GetMaxObjectId() const {
  int most = 0;
  auto scan = [&most](const auto& array, int count) {
    for (int i = 1; i <= count; ++i) most = std::max(most, static_cast<int>(array[i].id));
  };
  switch (GeometryKind()) {
    case kKindPoint: scan(points_, pointCount_); break;
    case kKindLine: scan(lines_, lineCount_); break;
    case kKindPolygon: scan(polygons_, polygonCount_); break;
    default: break;
  }
  return most;
}
