// Conversions of the user layer's coordinates between plane rectangular, UTM, Web
// Mercator and geographic coordinates, and from the Tokyo datum to JGD2011. Each works in
// place over every record, deleted ones included, and recomputes the extents.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/DegreeRange.h"
#include "common/GSConv.h"
#include "common/GeoConstants.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/WebMercator.h"
#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/GenDegreeRule.h"

namespace {

// How far a plane or UTM point may land from itself when projected to degrees and back:
// inside the projection's domain the round trip is good to well under a millimetre.
constexpr double kRoundTripMetres = 0.01;

}  // namespace

// Applies convert to the vertices, nodes, points, texts and label points in place, records
// counting from 1. Line extents are renewed here; polygon extents and the layer's extent are not,
// so every caller goes on to call UpdatePolygonExtent for each polygon and then CalcExtent.
template <typename Convert>
void Gen::ConvertAllCoordinates(Convert convert) {
  for (int i = 1; i <= lineCount_; ++i) {
    GenLine& line = lines_[i];
    for (FPOINT& v : line.points) convert(v);
    // The box is measured again from the converted vertices. Converting its old corners would not
    // do, because a projection bends straight edges and a vertex could end up outside them.
    CalcBounds(line.points.data(), line.VertexCount(), line.extent);
  }
  // Nodes hold coordinates of their own, so they go through the same conversion; left out, they
  // would stay in the old system beside lines that are already in the new one.
  for (int i = 1; i <= nodeCount_; ++i) {
    FPOINT p{nodes_[i].x, nodes_[i].y};
    convert(p);
    nodes_[i].x = p.x;
    nodes_[i].y = p.y;
  }
  for (int i = 1; i <= pointCount_; ++i) {
    FPOINT p{points_[i].x, points_[i].y};
    convert(p);
    points_[i].x = p.x;
    points_[i].y = p.y;
  }
  for (int i = 1; i <= textCount_; ++i) {
    FPOINT p{texts_[i].x, texts_[i].y};
    convert(p);
    texts_[i].x = p.x;
    texts_[i].y = p.y;
  }
  // A polygon contributes its label point here and nothing else. Its boundary lines are records of
  // lines_ and were converted in the first loop; reaching them through the polygon as well would
  // convert them twice.
  for (int i = 1; i <= polygonCount_; ++i) {
    FPOINT p{polygons_[i].labelX, polygons_[i].labelY};
    convert(p);
    polygons_[i].labelX = p.x;
    polygons_[i].labelY = p.y;
  }
}

// Pairs each current coordinate with the degrees stored under the same record index and hands both
// to visit, which may rewrite the coordinate. The pointer is null where nothing was kept: no kept
// degrees at all, a record appended since, or a line whose vertex count has changed.
template <typename Visit>
void Gen::VisitKeptCoordinates(Visit visit) {
  KeptDegrees* kept = keptDegrees_ ? &*keptDegrees_ : nullptr;
  // Kept lists have one entry more than the records they were taken from. With three points kept
  // the size is 4, so index 3 finds its entry and a fourth point, added later, gets null.
  auto slot = [](std::vector<FPOINT>* list, int i) -> FPOINT* {
    return list != nullptr && static_cast<std::size_t>(i) < list->size() ? &(*list)[i] : nullptr;
  };
  auto slotList = [](std::vector<std::vector<FPOINT>>& lists, int i) {
    return static_cast<std::size_t>(i) < lists.size() ? &lists[i] : nullptr;
  };
  for (int i = 1; i <= lineCount_; ++i) {
    GenLine& line = lines_[i];
    std::vector<FPOINT>* points = kept != nullptr ? slotList(kept->lines, i) : nullptr;
    // Vertices are matched by position, so after an insertion or removal the pairs would be wrong.
    // The whole line then goes without kept degrees.
    if (points != nullptr && points->size() != line.points.size()) points = nullptr;
    for (std::size_t k = 0; k < line.points.size(); ++k) {
      visit(points != nullptr ? &(*points)[k] : nullptr, line.points[k]);
    }
  }
  auto visitField = [&](std::vector<FPOINT>* list, int i, double& x, double& y) {
    FPOINT p{x, y};
    visit(slot(list, i), p);
    x = p.x;
    y = p.y;
  };
  for (int i = 1; i <= nodeCount_; ++i) {
    visitField(kept ? &kept->nodes : nullptr, i, nodes_[i].x, nodes_[i].y);
  }
  for (int i = 1; i <= pointCount_; ++i) {
    visitField(kept ? &kept->points : nullptr, i, points_[i].x, points_[i].y);
  }
  for (int i = 1; i <= textCount_; ++i) {
    visitField(kept ? &kept->texts : nullptr, i, texts_[i].x, texts_[i].y);
  }
  for (int i = 1; i <= polygonCount_; ++i) {
    visitField(kept ? &kept->labels : nullptr, i, polygons_[i].labelX, polygons_[i].labelY);
  }
}

// The common second half of PlaneToGeographic and UtmToGeographic, which check the coordinate kind
// and supply the projection. A point that cannot be converted becomes NaN and does not fail the
// call; FirstObjectNotFinite can find it afterwards.
bool Gen::ProjectedToGeographic(const ProjBase& projection) {
  ConvertAllCoordinates([&projection](FPOINT& p) {
    FPOINT lonLat;
    projection.Inverse(lonLat, p);
    // Outside the projection's domain the inverse still gives an answer (the pole, a far
    // meridian); such a point does not project back to where it was and is marked as no
    // position at all.
    FPOINT back;
    projection.Forward(back, lonLat);
    // Each axis is tested by itself: 0.004 m off in x and 0.02 m off in y is refused. A NaN from
    // the round trip fails the comparison too, so it also ends up marked.
    const bool returns = std::fabs(back.x - p.x) <= kRoundTripMetres &&
                         std::fabs(back.y - p.y) <= kRoundTripMetres;
    p.x = returns ? lonLat.x * kRadToDeg : std::numeric_limits<double>::quiet_NaN();
    p.y = returns ? lonLat.y * kRadToDeg : std::numeric_limits<double>::quiet_NaN();
  });
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

// The zone is asked for after the kind has been found to be plane, so a layer of another kind does
// not reach EnsurePlaneZone. On every false return the coordinates are still as they were.
bool Gen::PlaneToGeographic() {
  if (CoordinateKind() != kCoordPlane || !EnsurePlaneZone()) return false;
  const std::optional<ProjGK> projection = PlaneProjection();
  if (!projection) return false;
  return ProjectedToGeographic(*projection);
}

bool Gen::UtmToGeographic() {
  if (CoordinateKind() != kCoordUtm || UtmZone() == 0) return false;
  const std::optional<ProjGK> projection = UtmProjection();
  if (!projection) return false;
  return ProjectedToGeographic(*projection);
}

// Stores a copy of all degrees before converting, so that WebMercatorToGeographic can give
// unedited coordinates back exactly instead of with the rounding of two projections.
bool Gen::ToWebMercator() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  CheckMercatorRange(PathName(), Extent());
  KeptDegrees kept;
  // One extra entry keeps the index of a kept line equal to its record index; entry 0 stays empty.
  // The lambda keep below sizes its lists the same way.
  kept.lines.resize(static_cast<std::size_t>(lineCount_) + 1);
  for (int i = 1; i <= lineCount_; ++i) kept.lines[i] = lines_[i].points;
  auto keep = [](std::vector<FPOINT>& list, int count, auto coordinate) {
    list.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) list[i] = coordinate(i);
  };
  keep(kept.nodes, nodeCount_, [this](int i) { return FPOINT{nodes_[i].x, nodes_[i].y}; });
  keep(kept.points, pointCount_, [this](int i) { return FPOINT{points_[i].x, points_[i].y}; });
  keep(kept.texts, textCount_, [this](int i) { return FPOINT{texts_[i].x, texts_[i].y}; });
  keep(kept.labels, polygonCount_,
       [this](int i) { return FPOINT{polygons_[i].labelX, polygons_[i].labelY}; });
  // The copy is complete before it replaces what was kept earlier, and the coordinates change
  // after that. Running out of memory while copying therefore leaves the layer as it was.
  keptDegrees_ = std::move(kept);
  ConvertAllCoordinates([](FPOINT& p) { LonLatToMercator(p, p); });
  SetCoordinateKind(kCoordWebMercator);
  SetUnit(kUnitNone);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

// Goes back to degrees coordinate by coordinate: the kept value where the metres are still those
// it produced, the inverse projection for whatever was added or edited in the meantime.
bool Gen::WebMercatorToGeographic() {
  if (CoordinateKind() != kCoordWebMercator) return false;
  VisitKeptCoordinates([](const FPOINT* kept, FPOINT& p) {
    if (kept != nullptr) {
      FPOINT metres;
      LonLatToMercator(*kept, metres);
      // Exact comparison is intended. The same degrees through the same function give the same
      // metres, so any difference means that the coordinate was changed, or that another object
      // now has this index, and the kept degrees no longer belong to it.
      if (metres.x == p.x && metres.y == p.y) {
        p = *kept;
        return;
      }
    }
    MercatorToLonLat(p, p);
  });
  // VisitKeptCoordinates, unlike ConvertAllCoordinates, does not renew line extents, so they are
  // measured here before the polygon and layer extents.
  for (int i = 1; i <= lineCount_; ++i) {
    CalcBounds(lines_[i].points.data(), lines_[i].VertexCount(), lines_[i].extent);
  }
  keptDegrees_.reset();
  SetCoordinateKind(kCoordGeographic);
  SetUnit(kUnitDegree);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

// Shifts degrees to degrees, so kind and unit stay as they are. The present datum is not tested
// here: the caller has to know that it is Tokyo, as ConvertOpenedUserLayer does, because a second
// run would shift the coordinates again.
bool Gen::ConvertTokyoDatum() {
  if (CoordinateKind() != kCoordGeographic || Unit() != kUnitDegree) return false;
  SetTokyoConverted(true);
  GSConv converter;
  ConvertAllCoordinates([&converter](FPOINT& p) { converter.Convert(p); });
  SetDatum(kDatumJgd2011);
  for (int i = 1; i <= polygonCount_; ++i) UpdatePolygonExtent(i);
  CalcExtent();
  return true;
}

namespace {

// Finds the first object of the layer's kind with a coordinate that good refuses.
template <typename Good>
int FirstObjectWith(const Gen& layer, Good good) {
  // An empty list passes, so a deleted line, whose vertices have been released, is not reported.
  auto allGood = [&good](const std::vector<FPOINT>& points) {
    return std::all_of(points.begin(), points.end(),
                       [&good](const FPOINT& p) { return good(p.x, p.y); });
  };
  switch (layer.GeometryKind()) {
    // The record's state is not looked at. A deleted point keeps its x and y and can therefore be
    // the one that is returned.
    case kKindPoint:
      for (int i = 1; i <= layer.PointRecordCount(); ++i) {
        if (!good(layer.Point(i).x, layer.Point(i).y)) return i;
      }
      break;
    case kKindText:
      for (int i = 1; i <= layer.TextRecordCount(); ++i) {
        if (!good(layer.Text(i).x, layer.Text(i).y)) return i;
      }
      break;
    case kKindLine:
      for (int i = 1; i <= layer.LineRecordCount(); ++i) {
        if (!allGood(layer.Line(i).points)) return i;
      }
      break;
    case kKindPolygon:
      for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
        const GenPolygon& polygon = layer.Polygon(i);
        if (!good(polygon.labelX, polygon.labelY)) return i;
        for (int j = 0; j < polygon.LineCount(); ++j) {
          const GenLine* ring = layer.BoundaryLine(polygon, j);
          if (ring != nullptr && !allGood(ring->points)) return i;
        }
      }
      break;
    default: break;
  }
  // Records count from 1, which leaves 0 free to mean that no object was refused.
  return 0;
}

}  // namespace

int FirstObjectOutsideDegrees(const Gen& layer) {
  return FirstObjectWith(layer, IsWithinDegrees);
}

// Decides first which objects stay, then takes them out, empties the layer and appends them again
// in their old order. When nothing has to go it returns before changing anything.
int DropObjectsOutsideDegrees(Gen& layer) {
  const auto lineGood = [](const GenLine& line) {
    return std::all_of(line.points.begin(), line.points.end(),
                       [](const FPOINT& p) { return IsWithinDegrees(p.x, p.y); });
  };
  const int kind = layer.GeometryKind();
  const int count = layer.ObjectRecordCount();
  // Which objects stay (index from 1), decided before anything moves.
  std::vector<char> keep(static_cast<std::size_t>(count) + 1, 1);
  int dropped = 0;
  for (int i = 1; i <= count; ++i) {
    bool good = true;
    if (kind == kKindPoint) {
      good = IsWithinDegrees(layer.Point(i).x, layer.Point(i).y);
    } else if (kind == kKindText) {
      good = IsWithinDegrees(layer.Text(i).x, layer.Text(i).y);
    } else if (kind == kKindLine) {
      good = lineGood(layer.Line(i));
    } else if (kind == kKindPolygon) {
      const GenPolygon& polygon = layer.Polygon(i);
      good = IsWithinDegrees(polygon.labelX, polygon.labelY);
      for (std::int32_t l : polygon.lines) {
        // A reference that points to no line record does not count against the polygon; one bad
        // vertex in any existing ring does.
        if (l >= 1 && l <= layer.LineRecordCount() && !lineGood(layer.Line(l))) good = false;
      }
    }
    keep[static_cast<std::size_t>(i)] = good;
    dropped += good ? 0 : 1;
  }
  if (dropped == 0) return 0;

  // The attribute rows of the objects kept, row 0 (the header) first.
  std::vector<GENATR>& rows = layer.Attributes();
  std::vector<GENATR> keptRows;
  for (int i = 0; i <= count && static_cast<std::size_t>(i) < rows.size(); ++i) {
    if (i == 0 || keep[static_cast<std::size_t>(i)]) keptRows.push_back(std::move(rows[static_cast<std::size_t>(i)]));
  }
  // Read before FreeObjects, so that the end of the function still knows whether the layer had
  // nodes to rebuild.
  const int nodes = layer.NodeRecordCount();
  if (kind == kKindPoint) {
    std::vector<GenPoint> kept;
    for (int i = 1; i <= count; ++i) {
      if (keep[static_cast<std::size_t>(i)]) kept.push_back(layer.Point(i));
    }
    layer.FreeObjects();
    if (!kept.empty() && !layer.ReservePoints(static_cast<int>(kept.size()))) throw std::bad_alloc();
    for (const GenPoint& p : kept) layer.AppendPoint(p);
  } else if (kind == kKindText) {
    std::vector<GenText> kept;
    for (int i = 1; i <= count; ++i) {
      if (keep[static_cast<std::size_t>(i)]) kept.push_back(std::move(layer.Text(i)));
    }
    layer.FreeObjects();
    for (GenText& t : kept) layer.AppendText(std::move(t));
  } else if (kind == kKindLine) {
    std::vector<GenLine> kept;
    for (int i = 1; i <= count; ++i) {
      if (keep[static_cast<std::size_t>(i)]) kept.push_back(std::move(layer.Line(i)));
    }
    layer.FreeObjects();
    for (GenLine& l : kept) layer.AppendLine(std::move(l));
  } else if (kind == kKindPolygon) {
    const int lineCount = layer.LineRecordCount();
    const auto inLines = [lineCount](std::int32_t l) { return l >= 1 && l <= lineCount; };
    // A ring line goes when no polygon that stays uses it.
    std::vector<char> lineUsed(static_cast<std::size_t>(lineCount) + 1, 0);
    std::vector<char> lineOfDropped(static_cast<std::size_t>(lineCount) + 1, 0);
    for (int i = 1; i <= count; ++i) {
      for (std::int32_t l : layer.Polygon(i).lines) {
        if (inLines(l)) (keep[static_cast<std::size_t>(i)] ? lineUsed : lineOfDropped)[static_cast<std::size_t>(l)] = 1;
      }
    }
    std::vector<std::int32_t> newIndex(static_cast<std::size_t>(lineCount) + 1, 0);
    std::vector<GenLine> lines;
    for (int l = 1; l <= lineCount; ++l) {
      if (lineOfDropped[static_cast<std::size_t>(l)] && !lineUsed[static_cast<std::size_t>(l)]) continue;
      lines.push_back(std::move(layer.Line(l)));
      newIndex[static_cast<std::size_t>(l)] = static_cast<std::int32_t>(lines.size());
    }
    std::vector<GenPolygon> kept;
    for (int i = 1; i <= count; ++i) {
      if (keep[static_cast<std::size_t>(i)]) kept.push_back(std::move(layer.Polygon(i)));
    }
    layer.FreeObjects();
    for (GenLine& l : lines) layer.AppendLine(std::move(l));
    for (GenPolygon& polygon : kept) {
      for (std::int32_t& l : polygon.lines) {
        if (inLines(l)) l = newIndex[static_cast<std::size_t>(l)];
      }
      layer.AppendPolygon(std::move(polygon));
    }
  }
  // Set after the objects have been appended again, replacing whatever rows the rebuilding left.
  // Row i belongs to object i, and both lists were thinned by the same keep flags, so they still
  // match.
  rows = std::move(keptRows);
  if (nodes > 0) layer.BuildNodes();
  layer.CalcExtent();
  return dropped;
}

int FirstObjectNotFinite(const Gen& layer) {
  return FirstObjectWith(layer, [](double x, double y) { return std::isfinite(x) && std::isfinite(y); });
}

// True means that the save must stop and the user has been told. The warning names the first bad
// object, by its position and its id.
bool RefuseSavingNonFinite(const Gen& layer) {
  const int bad = FirstObjectNotFinite(layer);
  if (bad == 0) return false;
  ShowWarning("%d 番目の図形（ID %d）の座標値が不正です。\n保存を中止しました。", bad,
              layer.GetObjectId(bad));
  return true;
}

// Brings a layer just read into degrees. UTM is converted as such; a layer marked plane, or one
// whose extent cannot be degrees, is taken as plane; anything else is left alone. False means that
// loading is to be given up, with the warning for it shown here.
bool ConvertOpenedUserLayer(Gen& layer) {
  bool converted = true;
  if (layer.CoordinateKind() == kCoordUtm) {
    converted = layer.UtmToGeographic();
  } else if (layer.CoordinateKind() == kCoordPlane || !layer.IsGeographicExtent()) {
    if (layer.Datum() == 0) layer.SetDatum(kDatumJgd2011);
    layer.SetCoordinateKind(kCoordPlane);
    converted = layer.PlaneToGeographic();
    // The datum shift works on degrees, and ConvertTokyoDatum refuses anything else, so it has to
    // follow the projection. A datum of 0 was replaced above and does not get here as 1.
    if (converted && layer.Datum() == 1) converted = layer.ConvertTokyoDatum();
  }
  if (!converted) {
    ShowWarning("\"%s\" の読み込みを中止しました。", layer.PathName().c_str());
    return false;
  }
  // Coordinates outside the projection's domain come back as infinities or as far-off
  // degrees; such a layer cannot be shown, and saving it would write what no reader takes.
  if (const int bad = FirstObjectOutsideDegrees(layer); bad != 0) {
    ShowWarning("\"%s\" の %d 番目の図形（ID %d）の座標値が不正です。\n読み込みを中止しました。",
                layer.PathName().c_str(), bad, layer.GetObjectId(bad));
    return false;
  }
  return true;
}
