// Where a polygon of a sheet writes its name: inside the polygon, near the middle of its
// largest patch.
#include <array>
#include <cstdlib>
#include <vector>

#include "basemaps/fgd/KbnData.h"
#include "common/Messages.h"
#include "common/PointArray.h"

namespace {

// Samples across the middle of the box, each way.
constexpr int kSampleCount = 10;
// The outward search steps the box's width and height by 1/n for these n in turn.
constexpr std::array<int, 3> kSearchDivisions = {100, 1000, 10000};

// The arc a polygon's arc number stands for (a negative number for its absolute value);
// nullptr for 0 and numbers outside the arcs.
const KbnArc* ArcOfNumber(std::span<const KbnArc> arcs, std::int32_t number) {
  const long long n = std::llabs(static_cast<long long>(number));
  if (n == 0 || n >= static_cast<long long>(arcs.size())) return nullptr;
  return &arcs[static_cast<std::size_t>(n)];
}

// The ring at a position of a polygon's arc numbers; nullptr when there is none.
const KbnArc* RingAt(std::span<const KbnArc> arcs, const KbnPolygon& g, int position) {
  if (position < 0 || position >= g.ArcCount()) return nullptr;
  return ArcOfNumber(arcs, g.arcNumbers[static_cast<std::size_t>(position)]);
}

int RingsOfPatch(const KbnPolygon& g, int patch) {
  if (patch < 0 || patch >= static_cast<int>(g.ringsPerPatch.size())) return 1;
  const int rings = g.ringsPerPatch[static_cast<std::size_t>(patch)];
  return rings < 1 ? 1 : rings;
}

bool InsideRing(const FPOINT& p, const KbnArc* ring) {
  return ring != nullptr && PointInPolygon(p, ring->PointCount(), ring->points.data());
}

double RingArea(const KbnArc* ring) {
  return ring == nullptr ? 0.0 : PolygonArea(ring->points.data(), ring->PointCount());
}

}  // namespace

bool KbnData::IsInsidePatch(const FPOINT& point, int polygon, int exteriorPosition,
                            int patch) const {
  if (polygon < 1 || polygon >= static_cast<int>(polygons_.size())) return false;
  const KbnPolygon& g = polygons_[static_cast<std::size_t>(polygon)];
  if (g.ArcCount() == 1) return InsideRing(point, RingAt(arcs_, g, 0));
  if (!InsideRing(point, RingAt(arcs_, g, exteriorPosition))) return false;
  const int rings = RingsOfPatch(g, patch);
  for (int i = 1; i < rings; ++i) {
    if (InsideRing(point, RingAt(arcs_, g, exteriorPosition + i))) return false;
  }
  return true;
}

void KbnData::ComputeLabelPoint(int polygon) {
  if (polygon < 1 || polygon >= static_cast<int>(polygons_.size())) return;
  KbnPolygon& g = polygons_[static_cast<std::size_t>(polygon)];
  if (g.ArcCount() == 0) return;

  // The box to search and the patch the inside tests use: the polygon's extent for a
  // polygon of one ring, else the exterior of the patch with the largest net area (the
  // first patch unless a later one is strictly larger).
  FRECT box = g.extent;
  int exteriorPosition = 0;
  int patch = 0;
  if (g.ArcCount() > 1) {
    double bestArea = 0.0;
    int position = 0;
    for (int p = 0; p < g.patchCount && position < g.ArcCount(); ++p) {
      const int rings = RingsOfPatch(g, p);
      double area = RingArea(RingAt(arcs_, g, position));
      for (int i = 1; i < rings; ++i) area -= RingArea(RingAt(arcs_, g, position + i));
      if (area > bestArea) {
        bestArea = area;
        patch = p;
        exteriorPosition = position;
      }
      position += rings;
    }
    const KbnArc* exterior = RingAt(arcs_, g, exteriorPosition);
    if (exterior == nullptr) return;
    box = exterior->extent;
  }

  auto inside = [&](const FPOINT& p) { return IsInsidePatch(p, polygon, exteriorPosition, patch); };
  const FPOINT middle{(box.xmin + box.xmax) / 2.0, (box.ymin + box.ymax) / 2.0};
  const double width = box.xmax - box.xmin;
  const double height = box.ymax - box.ymin;
  const double dx = width / kSampleCount;
  const double dy = height / kSampleCount;
  const bool middleInside = inside(middle);

  std::vector<FPOINT> across;  // samples along the horizontal through the middle
  std::vector<FPOINT> down;    // samples along the vertical
  for (int i = 0; i < kSampleCount; ++i) {
    if (i == kSampleCount / 2 && middleInside) across.push_back(middle);
    const FPOINT s{box.xmin + dx / 2.0 + i * dx, middle.y};
    if (inside(s)) across.push_back(s);
  }
  for (int j = 0; j < kSampleCount; ++j) {
    if (j == kSampleCount / 2 && middleInside) down.push_back(middle);
    const FPOINT s{middle.x, box.ymin + dy / 2.0 + j * dy};
    if (inside(s)) down.push_back(s);
  }
  if (!across.empty() || !down.empty()) {
    g.labelPoint = across.size() >= down.size() ? across[(across.size() - 1) / 2]
                                                : down[(down.size() - 1) / 2];
    return;
  }

  for (int n : kSearchDivisions) {
    const double sx = width / n;
    const double sy = height / n;
    for (int k = 1; k <= n; ++k) {
      const double r = middle.x + k * sx;
      const double l = middle.x - k * sx;
      const double u = middle.y + k * sy;
      const double d = middle.y - k * sy;
      const FPOINT tries[] = {{r, middle.y}, {l, middle.y}, {middle.x, u}, {middle.x, d},
                              {r, u},        {l, u},        {l, d},        {r, d}};
      for (const FPOINT& t : tries) {
        if (inside(t)) {
          g.labelPoint = t;
          return;
        }
      }
    }
  }

  // One box per sheet is enough: a damaged file can hold thousands of such polygons.
  if (!labelWarningShown_) {
    labelWarningShown_ = true;
    ShowWarning("ポリゴン(%d)のCentroidを生成できませんでした。\n", polygon);
  }
  const KbnArc* exterior = RingAt(arcs_, g, exteriorPosition);
  if (exterior != nullptr && !exterior->points.empty()) g.labelPoint = exterior->points.front();
}
