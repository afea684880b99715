// The polygon operations of the user layer: merged outlines against shapely's union (and
// the exported shapefile read back through ogr2ogr), regions, holes and their release, the
// split with its neighbour pass, the refusals, and undo giving the layer back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "common/PlaneGeometry.h"
#include "common/PointArray.h"
#include "layers/Gen.h"
#include "layers/GenPolygonOps.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using layerfixtures::MakeLine;
using Ring = std::vector<FPOINT>;

// Map coordinates around 139.x E, 35.x N: one unit of the cases is a hundredth of a degree.
constexpr double kX0 = 139.0;
constexpr double kY0 = 35.0;
// Areas carry the factor twice: a square of 4 by 4 units has 16 * kUnit * kUnit square degrees,
// the form the expected areas below are written in.
constexpr double kUnit = 0.01;

// Box(1, 0, 2, 1) runs from 139.01 to 139.02 E. Neighbours work out a shared side with the same
// expression, so their common vertices agree to the last bit.
Ring Box(double x0, double y0, double x1, double y1) {
  return layerfixtures::Box(kX0 + x0 * kUnit, kY0 + y0 * kUnit, kX0 + x1 * kUnit, kY0 + y1 * kUnit);
}

// For rings and drawn lines that are not boxes. Nothing is closed here: a ring has to repeat its
// first point itself.
Ring At(std::initializer_list<FPOINT> units) {
  Ring r;
  for (const FPOINT& p : units) r.push_back({kX0 + p.x * kUnit, kY0 + p.y * kUnit});
  return r;
}

// A polygon of the rings (the first region's outer ring first) with id, styles and an
// attribute record titled after the id.
int AddPolygon(Gen& layer, int id, const std::vector<Ring>& rings, std::uint32_t fill = 0x00C0C0) {
  GenPolygon polygon;
  polygon.id = id;
  polygon.fillColour = fill;
  polygon.fillCode = 6;
  // Colour and style follow from the id, so a merged polygon shows which source it came from: id 5
  // gives 0xA0A0A5 and style 1 + 5 % 3 = 3.
  polygon.boundaryColour = 0xA0A0A0 + static_cast<std::uint32_t>(id);
  polygon.boundaryStyle = 1 + id % 3;
  for (const Ring& ring : rings) {
    // The lines repeat the polygon's id, boundary colour and style, as the merge test expects of
    // the rings it gets back.
    polygon.lines.push_back(layer.AppendLine(MakeLine(id, ring, polygon.boundaryColour, polygon.boundaryStyle)));
  }
  const int index = layer.AppendPolygon(polygon);
  layer.UpdatePolygonExtent(index);
  if (rings.size() > 1) {
    layer.MakeRegion(index);
  } else {
    layer.Polygon(index).ringsPerRegion = {1};
  }
  // Label and measures come after the regions are known, since both depend on which rings are
  // holes.
  layer.MakePolygonLabelPoint(index);
  layer.UpdatePolygonMeasures(index);
  // The first polygon of a layer also brings the filler record 0, so that polygon 1 gets record 1
  // and the numbers stay equal from then on.
  if (layer.Attributes().empty()) layer.Attributes().emplace_back();
  layer.Attributes().push_back(layerfixtures::Record("面" + std::to_string(id), "k" + std::to_string(id)));
  return index;
}

void NewPolygonLayer(Gen& layer) {
  layer.SetGeometryKind(kKindPolygon);
  layer.SetCoordinateKind(1);
  // 100 pixels per hundredth of a degree: the on-line tolerance of 0.9 pixels stays tiny.
  layer.SetScaleOffset(10000, 10000, 0, 0);
}

// Marks the given polygons and leaves the others as they are; a second call adds to the selection.
void Select(Gen& layer, const std::vector<int>& polygons) {
  for (int p : polygons) layer.Polygon(p).state = kStateSelected;
}

std::string Image(const Gen& layer) {
  std::string image;
  layer.BuildBinary(image, nullptr, false);
  return image;
}

// The layer's binary image and Generate files: what must come back after undo.
struct Saved {
  std::string image;
  std::string gen;
  std::string csv;
};

Saved Save(Gen& layer, const testsupport::TempDir& dir, const std::string& name) {
  // Saving writes the .gen file and a .csv of the same name beside it. Both are read back as
  // bytes, so the whole output is compared and not just chosen fields.
  const std::filesystem::path path = dir / (name + ".gen");
  // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns nothing.
  EXPECT_EQ(layer.Save(path.string()), kResultSuccess);
  Saved s;
  s.image = Image(layer);
  s.gen = testsupport::ReadFileBytes(path);
  s.csv = testsupport::ReadFileBytes(dir / (name + ".csv"));
  return s;
}

// Checks that the operation left exactly one undo group of the given name, replays it and compares
// a new save with the old one. A failing ASSERT leaves this helper only; the calling test goes on.
void ExpectUndoGivesBack(Gen& layer, const Saved& before, const char* group) {
  SCOPED_TRACE(group);
  const std::optional<std::string> name = layer.Undo().GetLastGroupName();
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, group);
  ASSERT_EQ(layer.Undo().GroupCount(), 1);
  std::vector<FRECT> rects;
  std::vector<int> restored;
  std::vector<int> removed;
  int objects = 0;
  int rows = 0;
  ASSERT_TRUE(layer.Undo().Replay(rects, restored, removed, objects, rows));
  // The earlier image was saved before anything was selected. Without this reset the remaining
  // selection states could make equal layers look different.
  layer.ResetStates();
  testsupport::TempDir dir;
  const Saved after = Save(layer, dir, "after");
  EXPECT_EQ(after.image, before.image);
  EXPECT_EQ(after.gen, before.gen);
  EXPECT_EQ(after.csv, before.csv);
}

// One ring per text line, as x and y in turn, which is how the Python program pairs the numbers up
// again. 17 digits keep the doubles unchanged.
std::string RingsText(const std::vector<Ring>& rings) {
  std::ostringstream in;
  in.precision(17);
  for (const Ring& r : rings) {
    for (const FPOINT& p : r) in << p.x << ' ' << p.y << ' ';
    in << '\n';
  }
  return in.str();
}

// For each case, in one run of shapely: the number of polygons of the union of its rings
// and the area inside their exteriors (holes filled); and the case's shapefile converted by
// ogr2ogr to GeoJSON: its number of features, whether every geometry is valid, their area.
struct Reference {
  int polygons = -1;
  double exteriorArea = 0.0;
  int features = -1;
  bool valid = false;
  double exportedArea = 0.0;
};

std::vector<Reference> References(const std::vector<std::vector<Ring>>& rings,
                                  const std::vector<std::string>& geojsons) {
  std::string input;
  // Each case sends the path of its GeoJSON file, then one line per ring and the word end, which
  // tells the reader where the next case begins.
  for (std::size_t c = 0; c < rings.size(); ++c) input += geojsons[c] + "\n" + RingsText(rings[c]) + "end\n";
  const char* program = R"(
import json, sys
from shapely.geometry import Polygon, shape
from shapely.ops import unary_union
lines = sys.stdin.read().splitlines()
i = 0
while i < len(lines):
    path = lines[i]; i += 1
    polys = []
    while lines[i] != 'end':
        v = [float(t) for t in lines[i].split()]
        polys.append(Polygon(list(zip(v[0::2], v[1::2]))))
        i += 1
    i += 1
    u = unary_union(polys)
    parts = list(getattr(u, 'geoms', [u]))
    gs = [shape(f['geometry']) for f in json.load(open(path))['features']]
    print(len(parts), repr(sum(Polygon(p.exterior).area for p in parts)), len(gs),
          1 if all(g.is_valid for g in gs) else 0, repr(sum(g.area for g in gs)))
)";
  std::vector<Reference> refs;
  std::istringstream out(testsupport::RunPython(program, {}, input).out);
  Reference ref;
  int valid = 0;
  // The loop stops at the first answer that cannot be read in full, so a failed Python run gives a
  // short list. The caller therefore has to compare the number of answers with the number of
  // cases.
  while (out >> ref.polygons >> ref.exteriorArea >> ref.features >> valid >> ref.exportedArea) {
    ref.valid = valid == 1;
    refs.push_back(ref);
  }
  return refs;
}

std::vector<Ring> LiveOutlines(const Gen& layer) {
  std::vector<Ring> out;
  // Polygons are numbered from 1. Deleted ones must be skipped, because the sources of a merge
  // stay in the layer as deleted records and would be counted again.
  for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
    const GenPolygon& p = layer.Polygon(i);
    if (p.state == kStateDeleted) continue;
    for (int l : p.lines) out.push_back(layer.Line(l).points);
  }
  return out;
}

// The shoelace area about the ring's first vertex: far from the origin the plain sum loses
// the digits that a comparison to 1e-9 needs.
double Area(const Ring& r) {
  // Adds up the triangles from vertex 0. For a closed unit square i = 1 and i = 2 give 1 each and
  // i = 3 gives 0, as its second point is vertex 0 again; half of 2 is 1. The result has no sign,
  // so the direction of the ring does not matter.
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < r.size(); ++i) {
    const double ax = r[i].x - r[0].x, ay = r[i].y - r[0].y;
    const double bx = r[i + 1].x - r[0].x, by = r[i + 1].y - r[0].y;
    sum += ax * by - bx * ay;
  }
  return std::fabs(sum) / 2.0;
}

TEST(GenPolygonOps, MergedOutlinesEqualShapelysUnion) {
  // The test needs an outside program; without it the test is reported as skipped, not as passed
  // or failed.
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is missing";
  std::vector<Ring> ringOfEight;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Nine cells less the middle one, a closed ring of squares around an empty cell.
      if (x != 1 || y != 1) ringOfEight.push_back(Box(x, y, x + 1, y + 1));
    }
  }
  struct Case {
    const char* note;
    std::vector<Ring> rings;
    int outlines;
  };
  const Case cases[] = {
      {"two squares sharing an edge", {Box(0, 0, 1, 1), Box(1, 0, 2, 1)}, 1},
      {"sharing a vertex only", {Box(0, 0, 1, 1), Box(1, 1, 2, 2)}, 2},
      {"overlapping polygons", {Box(0, 0, 2, 2), Box(1, 1, 3, 3), At({{2, -1}, {4, 1}, {2, 3}, {2, -1}})}, 1},
      // The merge makes single outlines: the ring's hole is filled, so the reference is the
      // area inside the union's exterior.
      {"a ring of eight around a hole", ringOfEight, 1},
  };
  // Declared outside the loop because the GeoJSON files are opened by Python after all the cases
  // have been merged.
  testsupport::TempDir dir;
  std::vector<std::vector<Ring>> inputs;
  std::vector<std::string> geojsons;
  std::vector<std::vector<Ring>> outlines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    Gen layer;
    NewPolygonLayer(layer);
    std::vector<int> all;
    for (std::size_t i = 0; i < c.rings.size(); ++i) {
      all.push_back(AddPolygon(layer, static_cast<int>(i) + 1, {c.rings[i]}));
    }
    layer.BuildNodes();
    Select(layer, all);
    std::vector<FRECT> rects;
    std::vector<int> merged;
    std::vector<int> created;
    // Answers with the polygons that went in and the new ones that came out. The vertex case shows
    // the difference: squares that meet in one point are not joined and come out as two.
    ASSERT_TRUE(GenPolygonOps(layer).MergeSelectedPolygons(rects, merged, created));
    EXPECT_EQ(merged, all);
    ASSERT_EQ(static_cast<int>(created.size()), c.outlines);
    for (int p : created) {
      EXPECT_EQ(layer.Polygon(p).LineCount(), 1);
      EXPECT_GT(layer.Polygon(p).area, 0.0);
    }
    EXPECT_TRUE(ui.Texts().empty());
    outlines.push_back(LiveOutlines(layer));
    EXPECT_EQ(outlines.back().size(), created.size());
    // The layer as a shapefile, and that converted by ogr2ogr.
    const std::string name = "case" + std::to_string(inputs.size());
    // The file number is the number of cases stored so far, so it equals the position of the case
    // in all the lists.
    const std::string shp = (dir / (name + ".shp")).string();
    geojsons.push_back((dir / (name + ".geojson")).string());
    EXPECT_EQ(layer.ExportShapefile(shp), kResultSuccess);
    EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "GeoJSON", geojsons.back(), shp}).exitCode, 0);
    // One entry per case is added to each of the three lists, so index i means the same case
    // everywhere below.
    inputs.push_back(c.rings);
  }
  const std::vector<Reference> refs = References(inputs, geojsons);
  ASSERT_EQ(refs.size(), std::size(cases)) << "shapely did not answer";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Reference& ref = refs[i];
    SCOPED_TRACE(c.note);
    EXPECT_EQ(ref.polygons, c.outlines);
    double area = 0.0;
    for (const Ring& r : outlines[i]) area += Area(r);
    // For the ring of eight both sides come to nine cells, although the squares cover eight. The
    // tolerance is relative because the areas are around 1e-4.
    EXPECT_NEAR(area, ref.exteriorArea, 1e-9 * ref.exteriorArea);
    EXPECT_EQ(ref.features, c.outlines);
    EXPECT_TRUE(ref.valid);
    EXPECT_NEAR(ref.exportedArea, ref.exteriorArea, 1e-9 * ref.exteriorArea);
  }
}

TEST(GenPolygonOps, MergedPolygonTakesTheLabelledSourcesRecord) {
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 5, {Box(0, 0, 1, 1)}, 0x0000FF);
  AddPolygon(layer, 6, {Box(1, 0, 2, 1)}, 0x00FF00);
  AddPolygon(layer, 7, {Box(5, 0, 6, 1)}, 0xFF0000);  // touches nothing
  Select(layer, {1, 2, 3});
  std::vector<FRECT> rects;
  std::vector<int> merged;
  std::vector<int> created;
  ASSERT_TRUE(GenPolygonOps(layer).MergeSelectedPolygons(rects, merged, created));
  ASSERT_EQ(created.size(), 2u);
  // Which of the two touching squares lends its record to the merged polygon is left open; the id
  // tells, and colours, line and title must then all come from that same source.
  for (int p : created) {
    const GenPolygon& polygon = layer.Polygon(p);
    const int source = polygon.id - 4;  // ids 5, 6, 7 are polygons 1, 2, 3
    ASSERT_GE(source, 1);
    ASSERT_LE(source, 3);
    EXPECT_EQ(polygon.fillColour, source == 1 ? 0x0000FFu : source == 2 ? 0x00FF00u : 0xFF0000u);
    EXPECT_EQ(polygon.boundaryColour, 0xA0A0A0u + static_cast<std::uint32_t>(polygon.id));
    const GenLine& ring = layer.Line(polygon.lines.front());
    EXPECT_EQ(ring.id, polygon.id);
    EXPECT_EQ(ring.colour, polygon.boundaryColour);
    EXPECT_EQ(ring.lineStyle, polygon.boundaryStyle);
    EXPECT_EQ(layer.GetAttributes(p)->fields[kAttrTitle], "面" + std::to_string(polygon.id));
    EXPECT_TRUE(PointInPolygon({polygon.labelX, polygon.labelY}, ring.VertexCount(), ring.points.data()));
  }
  // Two merged squares and the lone one: 3 units of area, whichever order the new polygons come
  // in.
  EXPECT_NEAR(Area(layer.Line(layer.Polygon(created[0]).lines.front()).points) +
                  Area(layer.Line(layer.Polygon(created[1]).lines.front()).points),
              3 * kUnit * kUnit, 1e-9 * 3 * kUnit * kUnit);
  // The lone polygon 3 is replaced as well: it ends as deleted and its shape lives on in a new
  // polygon.
  for (int p : {1, 2, 3}) {
    EXPECT_EQ(layer.Polygon(p).state, kStateDeleted);
    EXPECT_EQ(layer.GetAttributes(p)->state, kStateDeleted);
  }
}

TEST(GenPolygonOps, MergeRefusals) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 1, {Box(0, 0, 4, 4), Box(1, 1, 2, 2)});
  AddPolygon(layer, 2, {Box(4, 0, 5, 4)});
  std::vector<FRECT> rects;
  std::vector<int> merged;
  std::vector<int> created;
  // Refused without a message, as the list of texts checked after both calls holds just the one
  // about holes.
  Select(layer, {2});
  EXPECT_FALSE(GenPolygonOps(layer).MergeSelectedPolygons(rects, merged, created)) << "one polygon";
  Select(layer, {1, 2});
  // Taken after the selection was made, so that the comparison also shows the refusal left the
  // selection alone.
  const std::string before = layerfixtures::Picture(layer);
  EXPECT_FALSE(GenPolygonOps(layer).MergeSelectedPolygons(rects, merged, created)) << "a polygon with a hole";
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"中抜け・リージョンを解除してから実行して下さい。"});
  EXPECT_EQ(layerfixtures::Picture(layer), before);
  // A refusal must come before an undo group is begun, or the user would have an undo step that
  // does nothing.
  EXPECT_FALSE(layer.Undo().GetLastGroupName().has_value());
}

TEST(GenPolygonOps, RegionListFollowsTheSelectionOrder) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 1, {Box(0, 0, 4, 4), Box(1, 1, 2, 2)});  // a hole: region list 2
  AddPolygon(layer, 2, {Box(6, 0, 7, 1)});
  testsupport::TempDir dir;
  const Saved before = Save(layer, dir, "before");
  Select(layer, {1, 2});
  FRECT rect{};
  std::vector<FPOINT> crossings;
  std::vector<int> selected;
  int kept = 0;
  std::vector<std::pair<int, int>> steps;
  std::string text;
  const auto progress = [&](const char* t, int done, int total) {
    text = t;
    steps.emplace_back(done, total);
  };
  ASSERT_TRUE(GenPolygonOps(layer).RegionizeSelected(rect, crossings, selected, kept, progress));
  EXPECT_EQ(text, "リージョン化のための交差チェック中");
  EXPECT_EQ(steps.back(), std::make_pair(3, 3));
  // The first selected polygon survives and takes in the rings of the other: its region list {2}
  // is followed by the 1 of polygon 2. The second polygon and its record end as deleted.
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(layer.Polygon(1).ringsPerRegion, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(layer.Polygon(1).LineCount(), 3);
  EXPECT_EQ(layer.Polygon(2).state, kStateDeleted);
  EXPECT_EQ(layer.GetAttributes(2)->state, kStateDeleted);
  EXPECT_EQ(layer.GetAttributes(1)->state, kStateNormal);
  // 16 - 1 for the square with its hole, plus 1 for the added region, is 16 units again.
  EXPECT_NEAR(layer.GetPolygonPlanarArea(1), 16 * kUnit * kUnit, 1e-8 * 16 * kUnit * kUnit);
  // Compared exactly, which works because the same expression made the coordinate in Box.
  EXPECT_EQ(rect.xmax, kX0 + 7 * kUnit);
  ExpectUndoGivesBack(layer, before, "面のリージョン化");
}

TEST(GenPolygonOps, RegionsRefusedWhereRingsCross) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 1, {Box(0, 0, 2, 2)});
  AddPolygon(layer, 2, {Box(1, 1, 3, 3)});
  Select(layer, {1, 2});
  const std::string before = layerfixtures::Picture(layer);
  FRECT rect{};
  std::vector<FPOINT> crossings;
  std::vector<int> selected;
  int kept = 0;
  EXPECT_FALSE(GenPolygonOps(layer).RegionizeSelected(rect, crossings, selected, kept));
  // The squares cross at (2, 1) and (1, 2). The points are handed back although the call refuses,
  // so the caller can show where the trouble is.
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_EQ(layerfixtures::Picture(layer), before);
  EXPECT_FALSE(layer.Undo().GetLastGroupName().has_value());
}

TEST(GenPolygonOps, HolesAreCutWhereRingsTouchButNotWhereTheyCross) {
  platform::ScopedRecordingUi ui;
  struct Case {
    const char* note;
    std::vector<Ring> rings;
    bool cut;
    int crossings;
  };
  const Case cases[] = {
      {"a square inside another", {Box(0, 0, 4, 4), Box(1, 1, 2, 2)}, true, 0},
      {"the inner one touching the outer ring", {Box(0, 0, 4, 4), At({{0, 1}, {2, 1}, {2, 2}, {0, 1}})}, true, 0},
      {"two rings crossing", {Box(0, 0, 4, 4), Box(3, 1, 5, 2)}, false, 2},
      {"a ring touching itself",
       {Box(0, 0, 4, 4), At({{1, 1}, {3, 1}, {2, 2}, {3, 3}, {1, 3}, {2, 2}, {1, 1}})},
       false, 1},
      {"side by side, nothing inside", {Box(0, 0, 1, 1), Box(2, 0, 3, 1)}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen layer;
    NewPolygonLayer(layer);
    std::vector<int> all;
    for (std::size_t i = 0; i < c.rings.size(); ++i) {
      all.push_back(AddPolygon(layer, static_cast<int>(i) + 1, {c.rings[i]}));
    }
    testsupport::TempDir dir;
    // Saved before the selection; ExpectUndoGivesBack resets the states before it compares.
    const Saved before = Save(layer, dir, "before");
    Select(layer, all);
    std::vector<FRECT> rects;
    std::vector<FPOINT> crossings;
    std::vector<int> affected;
    std::vector<int> kept;
    EXPECT_EQ(GenPolygonOps(layer).CutHolesInSelected(rects, crossings, affected, kept), c.cut);
    // The box from x = 3 to 5 crosses the side x = 4 at y = 1 and y = 2, which makes two. The last
    // ring but one passes through (2, 2) twice, which makes one and is enough to refuse the cut.
    EXPECT_EQ(static_cast<int>(crossings.size()), c.crossings);
    if (!c.cut) {
      EXPECT_FALSE(layer.Undo().GetLastGroupName().has_value());
      continue;
    }
    EXPECT_EQ(affected, all);
    ASSERT_EQ(kept, std::vector<int>{1});
    // One region of two rings: the outer ring and the hole made from polygon 2, which is deleted
    // in turn.
    EXPECT_EQ(layer.Polygon(1).ringsPerRegion, std::vector<std::int32_t>{2});
    EXPECT_EQ(layer.Polygon(2).state, kStateDeleted);
    EXPECT_LT(layer.GetPolygonPlanarArea(1), Area(c.rings[0]));
    ExpectUndoGivesBack(layer, before, "面の中抜き");
  }
}

TEST(GenPolygonOps, ReleaseGivesEveryRegionAndHoleItsOwnPolygon) {
  Gen layer;
  NewPolygonLayer(layer);
  // Three regions: the first with a hole.
  AddPolygon(layer, 9, {Box(0, 0, 4, 4), Box(1, 1, 2, 2), Box(6, 0, 7, 1), Box(8, 0, 9, 1)});
  // One region with two holes.
  AddPolygon(layer, 4, {Box(0, 10, 4, 14), Box(1, 11, 2, 12), Box(2.5, 11, 3, 12)});
  AddPolygon(layer, 5, {Box(10, 10, 11, 11)});  // nothing to release
  // MakeRegion finds the second ring inside the first and takes it as a hole; the other two stand
  // apart. Four rings thus make three regions.
  ASSERT_EQ(layer.Polygon(1).RegionCount(), 3);
  testsupport::TempDir dir;
  const Saved before = Save(layer, dir, "before");
  Select(layer, {1, 2, 3});
  std::vector<FRECT> rects;
  std::vector<int> selected;
  int regions = 0;
  int holes = 0;
  ASSERT_TRUE(GenPolygonOps(layer).ReleaseHolesAndRegions(rects, selected, regions, holes));
  // These count polygons, not pieces: polygon 1 gave up regions and polygon 2 gave up holes. With
  // several regions present the hole of polygon 1 stays, so releasing it would take a second call.
  EXPECT_EQ(regions, 1);
  EXPECT_EQ(holes, 1);
  EXPECT_EQ(rects.size(), 2u);
  EXPECT_EQ(layer.Polygon(1).LineCount(), 2) << "the first region with its hole";
  EXPECT_EQ(layer.Polygon(2).LineCount(), 1) << "the outer ring alone";
  // Three old polygons, two regions from polygon 1 and two holes from polygon 2. The new ones are
  // 4 and 5 from the first, 6 and 7 from the second.
  ASSERT_EQ(layer.PolygonRecordCount(), 3 + 2 + 2);
  for (int p = 4; p <= 7; ++p) {
    const GenPolygon& polygon = layer.Polygon(p);
    const int source = p <= 5 ? 1 : 2;
    EXPECT_EQ(polygon.id, layer.Polygon(source).id);
    EXPECT_EQ(polygon.LineCount(), 1);
    EXPECT_EQ(layer.GetAttributes(p)->fields[kAttrTitle], layer.GetAttributes(source)->fields[kAttrTitle]);
    EXPECT_GT(polygon.area, 0.0);
  }
  ExpectUndoGivesBack(layer, before, "面の中抜け・リージョン解除");

  Gen plain;
  NewPolygonLayer(plain);
  AddPolygon(plain, 1, {Box(0, 0, 1, 1)});
  Select(plain, {1});
  // Without holes or regions the call does nothing and must leave no undo group behind.
  EXPECT_FALSE(GenPolygonOps(plain).ReleaseHolesAndRegions(rects, selected, regions, holes));
  EXPECT_FALSE(plain.Undo().GetLastGroupName().has_value());
}

TEST(GenPolygonOps, SplitGivesTheNeighbourTheNewVerticesInTheSameGroup) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 1, {Box(0, 0, 4, 4)});
  AddPolygon(layer, 2, {Box(4, 0, 8, 4)});  // shares the side x = 4
  layer.BuildNodes();
  testsupport::TempDir dir;
  const Saved before = Save(layer, dir, "before");
  // From outside on the left, across polygon 1, ending on the shared side.
  const Ring drawn = At({{-1, 2}, {4, 2}});
  std::vector<FRECT> rects;
  std::vector<FPOINT> crossings;
  std::vector<int> split;
  ASSERT_TRUE(GenPolygonOps(layer).SplitPolygonsByLine(2, drawn.data(), rects, crossings, split));
  // Only polygon 1 counts as split. The neighbour is changed too, but merely gets a vertex.
  EXPECT_EQ(split, std::vector<int>{1});
  ASSERT_EQ(layer.PolygonRecordCount(), 3);
  EXPECT_NEAR(layer.GetPolygonPlanarArea(1) + layer.GetPolygonPlanarArea(3), 16 * kUnit * kUnit,
              1e-8 * 16 * kUnit * kUnit);
  const FPOINT onSide{kX0 + 4 * kUnit, kY0 + 2 * kUnit};
  const Ring& neighbour = layer.Line(layer.Polygon(2).lines.front()).points;
  // Five points of the closed box and the new one at (4, 2). Without it the neighbour's side would
  // run past a vertex of the split polygon, and the two borders would no longer share their
  // points.
  EXPECT_EQ(neighbour.size(), 6u);
  EXPECT_NE(std::find(neighbour.begin(), neighbour.end(), onSide), neighbour.end());
  EXPECT_TRUE(crossings.empty());
  // The helper asks for a single undo group, so the neighbour's new vertex has to go back in the
  // same step as the split.
  ExpectUndoGivesBack(layer, before, "ポリゴン分割");
}

TEST(GenPolygonOps, SplitsAndRefusals) {
  struct Case {
    const char* note;
    Ring drawn;
    bool splits;
    std::vector<std::string> texts;
    int crossings;
  };
  // A split needs exactly two contacts with the outline. The second line meets the sides x = 0 and
  // x = 4 twice each, four in all, and is refused; the fourth crosses itself at (2, 1), which is
  // the one crossing reported.
  const Case cases[] = {
      {"ends inside (one contact)", At({{-1, 2}, {2, 2}}), false, {}, 0},
      {"crosses more than twice", At({{-1, 1}, {5, 1}, {5, 3}, {-1, 3}}), false, {"２分割になるように線を引いて下さい。"}, 0},
      {"crosses the polygon with a hole", At({{-1, 0.5}, {12, 0.5}}), false,
       {"中抜け・リージョンを解除してから実行して下さい。"}, 0},
      {"the cut crosses itself", At({{-1, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 0.5}, {2.5, -1}}), false, {}, 1},
      {"one straight segment through two corners: each corner is one contact", At({{-1, -1}, {5, 5}}), true,
       {}, 0},
      {"through the far corners the other way", At({{5, -1}, {-1, 5}}), true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    Gen layer;
    NewPolygonLayer(layer);
    AddPolygon(layer, 1, {Box(0, 0, 4, 4)});
    // Lies to the right of the first square, so that the line at y = 0.5 meets both. The hole in
    // this one stops the whole operation, and polygon 1 stays undivided as well.
    AddPolygon(layer, 2, {Box(8, 0, 12, 4), Box(9, 1, 10, 2)});
    const std::string before = layerfixtures::Picture(layer);
    std::vector<FRECT> rects;
    std::vector<FPOINT> crossings;
    std::vector<int> split;
    EXPECT_EQ(GenPolygonOps(layer).SplitPolygonsByLine(static_cast<int>(c.drawn.size()), c.drawn.data(), rects,
                                                       crossings, split),
              c.splits);
    // The recorder is made anew for every case, so the texts belong to this case alone. An empty
    // list asserts that no message was shown.
    EXPECT_EQ(ui.Texts(), c.texts);
    EXPECT_EQ(static_cast<int>(crossings.size()), c.crossings);
    if (!c.splits) {
      EXPECT_EQ(layerfixtures::Picture(layer), before);
      EXPECT_FALSE(layer.Undo().GetLastGroupName().has_value());
      continue;
    }
    EXPECT_EQ(split, std::vector<int>{1});
    ASSERT_EQ(layer.PolygonRecordCount(), 3);
    // Two triangles of half the square each.
    EXPECT_NEAR(layer.GetPolygonPlanarArea(1), 8 * kUnit * kUnit, 1e-8 * 16 * kUnit * kUnit);
    EXPECT_NEAR(layer.GetPolygonPlanarArea(3), 8 * kUnit * kUnit, 1e-8 * 16 * kUnit * kUnit);
    // The group is opened by the operation itself here, unlike in the tests that call the split
    // step directly.
    EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("ポリゴン分割"));
  }
}

TEST(GenPolygonOps, MergeUndoGivesTheLayerBackByteForByte) {
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 1, {Box(0, 0, 2, 2)});
  AddPolygon(layer, 2, {Box(1, 1, 3, 3)});
  // Touches polygon 1 along x = 2 and polygon 2 along y = 1, so overlaps and shared sides both
  // take part in a merge that ends in one outline.
  AddPolygon(layer, 3, {Box(2, 0, 4, 1)});
  AddPolygon(layer, 4, {Box(7, 7, 8, 8)});
  layer.BuildNodes();
  testsupport::TempDir dir;
  const Saved before = Save(layer, dir, "before");
  // Polygon 4 is left out of the selection and lies apart; after undo it has to be found unchanged
  // in the saved bytes too.
  Select(layer, {1, 2, 3});
  std::vector<FRECT> rects;
  std::vector<int> merged;
  std::vector<int> created;
  ASSERT_TRUE(GenPolygonOps(layer).MergeSelectedPolygons(rects, merged, created));
  EXPECT_EQ(created.size(), 1u);
  ExpectUndoGivesBack(layer, before, "面の結合");
}

TEST(GenPolygonOps, LargestPolygonAndGatheredLines) {
  Gen layer;
  NewPolygonLayer(layer);
  AddPolygon(layer, 1, {Box(0, 0, 1, 1)});
  AddPolygon(layer, 2, {Box(0, 0, 3, 3), Box(1, 1, 2, 2)});
  AddPolygon(layer, 3, {Box(5, 5, 8, 8)});
  // The hole counts: polygon 2 is 9 - 1 = 8 units, polygon 3 is a full 9. By outer rings alone the
  // two would tie.
  EXPECT_EQ(GenPolygonOps(layer).LargestPolygon({1, 2, 3}), 3) << "8 units against 9";
  EXPECT_EQ(GenPolygonOps(layer).LargestPolygon({3, 1}), 3);
  EXPECT_EQ(GenPolygonOps(layer).LargestPolygon({2}), 2);
  std::vector<int> lines;
  EXPECT_EQ(GenPolygonOps(layer).GatherPolygonLines({3, 2}, lines), 3);
  EXPECT_EQ(lines, (std::vector<int>{4, 2, 3}));
}

}  // namespace
