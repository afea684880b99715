// The DXF layer: its extent, the scaling to metres, the conversions to degrees (checked
// against cs2cs), to JGD2011 and to Web Mercator, snapping, and the user layers the import
// builds from it (ids with gaps, colours of every index, the joined table beside the layer,
// text objects).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "layers/dxf/Dxf.h"
#include "layers/dxf/DxfImport.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Wraps the pairs in a lone ENTITIES section, with the group code on one line and its value on the
// next. The codes are written without the padding that the fixed lines have, so the reader meets
// both forms.
std::string Drawing(const Pairs& entities) {
  std::string out = "  0\nSECTION\n  2\nENTITIES\n";
  for (const auto& [code, value] : entities) out += std::to_string(code) + "\n" + value + "\n";
  return out + "  0\nENDSEC\n  0\nEOF\n";
}

// text is UTF-8; the file holds code page 932.
void Load(Dxf& dxf, const std::string& utf8, const std::string& path = "/data/drawing.dxf") {
  platform::ScopedRecordingUi ui;
  // The span only views these bytes, so the converted string stays in a local until LoadBytes
  // returns. Its size is that of the CP932 text, not of the UTF-8 input.
  const std::string text = platform::Cp932FromUtf8(utf8);
  // A fatal assertion leaves only this helper, which has to return void for it; the calling test
  // carries on.
  ASSERT_EQ(dxf.LoadBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), path),
            kResultSuccess);
}

// One of each record kind, in metres around the origin of a zone.
const Pairs kFigures = {
    {0, "LWPOLYLINE"}, {8, "L"}, {38, "12.25"}, {10, "1000"}, {20, "2000"}, {10, "1500"}, {20, "2600"},
    {0, "TEXT"}, {8, "T"}, {1, "文字"}, {10, "1200"}, {20, "2100"}, {40, "5"}, {50, "12.37"},
    {0, "CIRCLE"}, {8, "C"}, {10, "1300"}, {20, "2200"}, {40, "10"},
    {0, "ARC"}, {8, "C"}, {10, "1400"}, {20, "2300"}, {40, "20"}, {50, "0"}, {51, "90"},
};

TEST(Dxf, ExtentOfRecords) {
  Dxf texts;
  // A single text gives an extent of no width or height, which is widened by 0.009 on each side,
  // here to 4.991 and 6.009.
  Load(texts, Drawing({{0, "TEXT"}, {8, "T"}, {10, "5"}, {20, "6"}}));
  EXPECT_EQ(texts.Extent().xmin, 5.0 - 0.009) << "one text: a flat extent widened";
  EXPECT_EQ(texts.Extent().ymax, 6.0 + 0.009);

  Dxf empty;
  Load(empty, Drawing({}));
  EXPECT_EQ(empty.GetLineCount() + empty.GetTextCount() + empty.GetCircleCount() + empty.GetArcCount(), 0);
  EXPECT_EQ(empty.Extent().xmin, -0.009) << "the extent as it was, then widened";

  Dxf all;
  Load(all, Drawing(kFigures));
  // The polyline alone sets this box: the text, the circle (1290 to 1310) and the arc lie inside
  // it. It is not flat, so nothing is added and the values are exact.
  EXPECT_EQ(all.Extent(), (FRECT{1000, 2000, 1500, 2600}));
  EXPECT_EQ(all.GetPointCount(), 0);
  EXPECT_EQ(all.PathName(), "/data/drawing.dxf");
  EXPECT_EQ(all.DisplayName(), "drawing.dxf");

  // A polyline without points lends the extent no (0, 0) corner.
  Dxf closedEmpty;
  Load(closedEmpty, Drawing({{0, "POLYLINE"}, {8, "P"}, {70, "1"}, {0, "SEQEND"}, {0, "CIRCLE"}, {8, "C"},
                             {10, "100"}, {20, "100"}, {40, "1"}}));
  // The circle's box is its centre 100 plus and minus its radius 1.
  EXPECT_EQ(closedEmpty.Extent(), (FRECT{99, 99, 101, 101}));
}

TEST(Dxf, ScaleToMetres) {
  struct Case {
    int unit;
    bool scaled;
    double divisor;
  };
  // Unit 2 is already metres and unit 0 is left alone; both return false and keep their number.
  // Units 4 and 5 divide by 100 and 1000 and end as unit 2, so 1500 in unit 5 becomes 1.5.
  const Case cases[] = {{2, false, 1}, {0, false, 1}, {4, true, 100}, {5, true, 1000}};
  for (const Case& c : cases) {
    Dxf dxf;
    // Scaling works in place, so each unit starts from a newly loaded drawing.
    Load(dxf, Drawing(kFigures));
    dxf.SetUnit(c.unit);
    ASSERT_EQ(dxf.ScaleToMetres(), c.scaled) << c.unit;
    const DxfContents& d = dxf.Contents();
    EXPECT_DOUBLE_EQ(d.polylines[0].points[1].x, 1500 / c.divisor);
    EXPECT_DOUBLE_EQ(d.polylines[0].box.ymax, 2600 / c.divisor);
    EXPECT_EQ(d.polylines[0].elevation, 12.25) << "elevations are not scaled";
    EXPECT_DOUBLE_EQ(d.texts[0].height, 5 / c.divisor);
    EXPECT_DOUBLE_EQ(d.texts[0].metricHeight, 5 / c.divisor);
    EXPECT_DOUBLE_EQ(d.circles[0].radius, 10 / c.divisor);
    // The stored box has to follow the radius and centre: 1310 becomes 13.1 for unit 4.
    EXPECT_DOUBLE_EQ(d.circles[0].box.xmax, (1300 + 10) / c.divisor);
    EXPECT_DOUBLE_EQ(d.arcs[0].centre.y, 2300 / c.divisor);
    EXPECT_EQ(dxf.Unit(), c.scaled ? 2 : c.unit);
    EXPECT_DOUBLE_EQ(dxf.Extent().xmax, 1500 / c.divisor);
  }
}

// Longitude and latitude of plane points of zone 9 on GRS80, by cs2cs.
std::vector<FPOINT> Zone9ToLonLat(const std::vector<FPOINT>& points) {
  std::string input;
  for (const FPOINT& p : points) input += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  // Both sides name the same ellipsoid, so only the projection is undone and no datum shift
  // enters. Here x is east and y is north, in metres from the zone's origin.
  const testsupport::CommandResult r = testsupport::Run(
      {"cs2cs", "-f", "%.12f", "+proj=tmerc +lat_0=36 +lon_0=139.83333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 +units=m",
       "+to", "+proj=longlat +ellps=GRS80"},
      input);
  std::vector<FPOINT> out;
  std::istringstream lines(r.out);
  // The third column has to be read too, or the next longitude would be taken from it. Reading
  // stops at the first failure, so a failed run gives a short list, which the caller catches by
  // its size.
  for (double lon, lat, z; lines >> lon >> lat >> z;) out.push_back(FPOINT{lon, lat});
  return out;
}

TEST(Dxf, PlaneToGeographicAgreesWithCs2cs) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs is not installed";
  Dxf dxf;
  Load(dxf, Drawing(kFigures));
  // PlaneToGeographic reads this state: it refuses any coordinate kind but 2, and with no zone set
  // it would ask for one.
  dxf.SetDatum(3);
  dxf.SetCoordinateKind(2);
  dxf.SetPlaneZone(9);
  dxf.SetUnit(2);
  // In order: the two polyline vertices, the text, the text moved east by its height of 5, the
  // circle's centre, and the lower and upper corners of the circle's box (1300 and 2200, minus and
  // plus 10). The indices below rely on this order.
  const std::vector<FPOINT> expected = Zone9ToLonLat({{1000, 2000}, {1500, 2600}, {1200, 2100}, {1205, 2100},
                                                      {1300, 2200}, {1290, 2190}, {1310, 2210}});
  ASSERT_EQ(expected.size(), 7u);
  ASSERT_TRUE(dxf.PlaneToGeographic());
  const DxfContents& d = dxf.Contents();
  constexpr double kTolerance = 1e-9;  // degrees; cs2cs prints 12 decimals
  EXPECT_NEAR(d.polylines[0].points[0].x, expected[0].x, kTolerance);
  EXPECT_NEAR(d.polylines[0].points[0].y, expected[0].y, kTolerance);
  EXPECT_NEAR(d.polylines[0].points[1].y, expected[1].y, kTolerance);
  EXPECT_NEAR(d.texts[0].position.x, expected[2].x, kTolerance);
  // A height has no position of its own, so it becomes the longitude difference between x = 1200
  // and x = 1205.
  EXPECT_NEAR(d.texts[0].height, expected[3].x - expected[2].x, kTolerance) << "eastward span of the height";
  EXPECT_EQ(d.texts[0].metricHeight, 5.0) << "never projected";
  EXPECT_NEAR(d.circles[0].centre.x, expected[4].x, kTolerance);
  EXPECT_NEAR(d.circles[0].box.xmin, expected[5].x, kTolerance);
  EXPECT_NEAR(d.circles[0].box.ymax, expected[6].y, kTolerance);
  // The radius is half the width of the converted box, so it is in degrees of longitude and not a
  // projected length.
  EXPECT_DOUBLE_EQ(d.circles[0].radius, (d.circles[0].box.xmax - d.circles[0].box.xmin) / 2);
  EXPECT_EQ(d.arcs[0].startAngle, 0.0) << "angles stay";
  EXPECT_EQ(dxf.CoordinateKind(), 1);
  EXPECT_EQ(dxf.Unit(), 1);
  EXPECT_NEAR(dxf.Extent().xmax, expected[1].x, kTolerance);
}

TEST(Dxf, ConversionsKeepRadiiAndRefuseOtherStates) {
  platform::ScopedRecordingUi ui;
  Dxf dxf;
  Load(dxf, Drawing(kFigures));
  // A newly loaded drawing has coordinate kind 0, and each of the three conversions has to turn it
  // down.
  EXPECT_FALSE(dxf.ToWebMercator()) << "kind 0";
  EXPECT_FALSE(dxf.ConvertTokyoDatum());
  EXPECT_FALSE(dxf.PlaneToGeographic()) << "not in plane coordinates";
  // Scripts the answer to the zone question before it is asked; 0 stands for cancelling.
  ui.ScriptZones({0});
  dxf.SetCoordinateKind(2);
  dxf.SetDatum(1);
  EXPECT_FALSE(dxf.PlaneToGeographic()) << "the zone question cancelled";
  // A refused conversion must leave the coordinates alone, because the same drawing is converted
  // successfully just below.
  EXPECT_EQ(dxf.Contents().polylines[0].points[0].x, 1000.0) << "nothing changed";

  ASSERT_TRUE(dxf.ConvertFromPlane(5, true, 9)) << "millimetres, Tokyo datum, zone 9";
  EXPECT_TRUE(dxf.TokyoConverted());
  EXPECT_EQ(dxf.Datum(), 3);
  // The unit the drawing came in is still known after the coordinates have left it.
  EXPECT_EQ(dxf.SourceUnit(), 5);
  const DxfCircle circle = dxf.Contents().circles[0];
  EXPECT_DOUBLE_EQ(circle.radius, (circle.box.xmax - circle.box.xmin) / 2);
  // Copied now, because ToWebMercator overwrites the height in place and the check below needs the
  // value in degrees.
  const double height = dxf.Contents().texts[0].height;
  ASSERT_TRUE(dxf.ToWebMercator());
  const DxfContents& d = dxf.Contents();
  // Mercator x is proportional to longitude, so the function also converts a span of longitude
  // such as this height.
  EXPECT_DOUBLE_EQ(d.texts[0].height, LonToMercatorX(height));
  // The radius is again half the box width, now in Mercator units.
  EXPECT_DOUBLE_EQ(d.circles[0].radius, (d.circles[0].box.xmax - d.circles[0].box.xmin) / 2);
  EXPECT_EQ(dxf.CoordinateKind(), 3);
  EXPECT_EQ(dxf.Unit(), 0);
}

TEST(Dxf, SameFigureInMillimetresAndMetres) {
  platform::ScopedRecordingUi ui;
  Dxf metres;
  Load(metres, Drawing(kFigures));
  Pairs mm = kFigures;
  for (auto& [code, value] : mm) {
    // Only coordinates (10, 20) and sizes (40) are scaled. Angles (50, 51) have no length unit,
    // and the elevation (38) is left as it is because the conversion does not scale it.
    if (code == 10 || code == 20 || code == 40) value = std::to_string(std::stod(value) * 1000);
  }
  Dxf millimetres;
  Load(millimetres, Drawing(mm));
  ASSERT_TRUE(metres.ConvertFromPlane(2, false, 9));
  ASSERT_TRUE(millimetres.ConvertFromPlane(5, false, 9));
  // Once the source unit is taken out, both drawings describe the same figure, so the results may
  // differ only by rounding.
  EXPECT_NEAR(metres.Contents().polylines[0].points[1].x, millimetres.Contents().polylines[0].points[1].x, 1e-12);
  EXPECT_NEAR(metres.Contents().texts[0].metricHeight, millimetres.Contents().texts[0].metricHeight, 1e-12);
  EXPECT_EQ(metres.SourceUnit(), 2);
}

TEST(Dxf, Snapping) {
  Dxf dxf;
  // Record 0 runs along the x axis from 0 to 100; record 1 rises at x = 50 from y = 3 to 40. The
  // snap calls return these record numbers, or -1 for no hit.
  Load(dxf, Drawing({{0, "LWPOLYLINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"},
                     {0, "LINE"}, {8, "L"}, {10, "50"}, {20, "3"}, {11, "50"}, {21, "40"}}));
  dxf.SetScaleOffset(1, 1, 0, 200);  // one pixel per unit
  // The view encloses both figures, so a miss below comes from distance or skipping and not from
  // the view.
  dxf.SetViewExtent(FRECT{-500, -500, 500, 500});
  FPOINT snapped;
  double d = 0;
  // The last two arguments name a record and a vertex to skip, with -1 for none. The nearest
  // vertex is (50, 3), about 1.4 pixels away.
  EXPECT_EQ(dxf.SnapToVertex(FPOINT{49, 4}, snapped, d, -1, -1), 1);
  EXPECT_EQ(snapped, (FPOINT{50, 3}));
  // With (50, 3) skipped, the next vertex is (50, 40), some 36 pixels away.
  EXPECT_EQ(dxf.SnapToVertex(FPOINT{49, 4}, snapped, d, 1, 0), -1) << "the skipped vertex, though nearest";
  // The foot of the perpendicular on the first segment is (30, 0), 2 pixels away, although no
  // vertex is near.
  EXPECT_EQ(dxf.SnapToSegment(FPOINT{30, 2}, snapped, d), 0);
  EXPECT_EQ(snapped, (FPOINT{30, 0}));
  // The nearest segment is the upright one, 20 pixels away, so the snapping distance has to be
  // below 20.
  EXPECT_EQ(dxf.SnapToSegment(FPOINT{30, 30}, snapped, d), -1);
  EXPECT_EQ(dxf.FindNearestPoint(FPOINT{0, 0}, snapped, d), -1) << "no point records ever";
}

// --- The import's user layers -----------------------------------------------------------

TEST(Dxf, LineLayerOfTheImport) {
  platform::ScopedRecordingUi ui;
  Dxf dxf;
  Load(dxf,
       Drawing({{0, "LINE"}, {8, "道路"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {62, "256"},
                {0, "LWPOLYLINE"}, {8, "B"}, {38, "3.25"}, {62, "1"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"},
                {0, "POLYLINE"}, {8, "P"}, {0, "SEQEND"},
                {0, "3DFACE"}, {8, "F"}, {62, "-3"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"},
                {22, "1"}, {13, "1"}, {23, "1"}}),
       "/data/work/drawing.dxf");
  Gen layer;
  // Four figures go in but only three become lines, since the polyline without points is dropped.
  ASSERT_EQ(BuildDxfLineLayer(layer, dxf), 1);
  EXPECT_EQ(layer.GeometryKind(), 2);
  ASSERT_EQ(layer.LineRecordCount(), 3);
  const int ids[] = {1, 2, 4};
  const std::uint32_t colours[] = {0x808080, 0x0000FF, 0x808080};
  // Line() counts from 1 and the arrays from 0. Colours keep red in the low byte, so index 1 gives
  // 0x0000FF; 256 and the negative index both give grey.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(layer.Line(i).id, ids[i - 1]) << "the empty polyline keeps its number";
    EXPECT_EQ(layer.Line(i).colour, colours[i - 1]) << i;
    EXPECT_EQ(layer.Line(i).lineStyle, 0);
  }
  // One more than the three lines: slot 0 belongs to no record.
  EXPECT_EQ(layer.Attributes().size(), 4u);
  EXPECT_EQ(layer.PathName(), "/data/work/drawing_l.gen");
  EXPECT_EQ(layer.JoinedTablePath(), "/data/work/drawing_l_1.csv") << "not the attribute CSV's name";
  EXPECT_TRUE(layer.IsNewLayer());
  EXPECT_GT(layer.EditCount(), 0);
  const JoinedCsvTable& table = layer.JoinedCsv();
  EXPECT_EQ(table.Header(), (std::vector<std::string>{"UserID", "Layer", "Color", "Elevation"}));
  ASSERT_EQ(table.RowCount(), 3);
  // Found by id and not by position: id 4 is the third row. The fields leave out UserID, so three
  // values stand under four column names.
  const JoinedCsvRow* row = layer.FindCsvRowById(4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->fields, (std::vector<std::string>{"F", "0", "0.0"})) << "a negative 62 takes the layer's colour";
  // The table keeps the colour number from the drawing, not the RGB value, and a figure without
  // code 38 gets elevation 0.0.
  EXPECT_EQ(layer.FindCsvRowById(1)->fields, (std::vector<std::string>{"道路", "256", "0.0"}));
  // 3.25 is exact in binary, so the tie rounds to the even digit.
  EXPECT_EQ(layer.FindCsvRowById(2)->fields[2], "3.2") << "\"%.1f\" of 3.25";
  EXPECT_EQ(layer.FindCsvRowById(3), nullptr);

  Gen texts;
  EXPECT_EQ(BuildDxfTextLayer(texts, dxf), 0) << "no texts";
}

TEST(Dxf, TextLayerOfTheImport) {
  platform::ScopedRecordingUi ui;
  Dxf dxf;
  // The STYLE table comes first and defines V with flag 4 for vertical text. The MTEXT picks it
  // through code 7, while the TEXT names no style and stays horizontal.
  const std::string drawing =
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nSTYLE\n  0\nSTYLE\n  2\nV\n 70\n4\n  0\nENDTAB\n  0\nENDSEC\n" +
      Drawing({{0, "TEXT"}, {8, "T"}, {1, "横書き"}, {10, "1"}, {20, "2"}, {40, "2.345"}, {50, "12.37"}, {62, "5"},
               {0, "MTEXT"}, {8, "T"}, {1, "縦"}, {7, "V"}, {10, "3"}, {20, "4"}, {40, "1"}, {50, "-45.99"}});
  Load(dxf, drawing, "/d/sheet.dxf");
  Gen layer;
  ASSERT_EQ(BuildDxfTextLayer(layer, dxf), 1);
  EXPECT_EQ(layer.GeometryKind(), 5);
  EXPECT_EQ(layer.PathName(), "/d/sheet_t.gen");
  ASSERT_EQ(layer.TextRecordCount(), 2);
  const GenText& h = layer.Text(1);
  EXPECT_EQ(h.x, 1.0);
  // Index 5 is blue, which sits in the high byte of the colour.
  EXPECT_EQ(h.textColour, 0xFF0000u);
  EXPECT_EQ(h.backgroundColour, 0xFFFFFFu);
  EXPECT_EQ(h.backgroundMode, 1);
  EXPECT_EQ(h.groundSize, 235) << "hundredths of a metre, rounded half away from zero";
  EXPECT_EQ(h.faceName, "ＭＳ ゴシック");
  EXPECT_EQ(h.pixelHeight, -13);
  EXPECT_EQ(h.weight, 400);
  EXPECT_EQ(h.angle, 123) << "12.37 degrees, truncated tenths";
  // The placement pair depends on the text direction: 0 and 2 for horizontal text, 1 and 0 for
  // vertical.
  EXPECT_EQ(h.horizontalPlacement, 0);
  EXPECT_EQ(h.verticalPlacement, 2);
  // Text records get no number of their own, unlike the lines above, which are joined to a table
  // by id.
  EXPECT_EQ(h.id, 0);
  const GenText& v = layer.Text(2);
  EXPECT_EQ(v.vertical, 1);
  // On Windows a leading @ selects the face with glyphs turned for vertical writing.
  EXPECT_EQ(v.faceName, "@ＭＳ ゴシック");
  EXPECT_EQ(v.horizontalPlacement, 1);
  EXPECT_EQ(v.verticalPlacement, 0);
  // -45.99 degrees are -459.9 tenths; rounding down would give -460.
  EXPECT_EQ(v.angle, -459) << "toward zero";
  EXPECT_EQ(v.textColour, 0x808080u) << "no colour: grey";
  // Slot 0 is again extra, so that Text(1) goes with Attributes()[1].
  ASSERT_EQ(layer.Attributes().size(), 3u);
  EXPECT_EQ(std::string(layer.Attributes()[1].fields[0]), "横書き");
  EXPECT_EQ(std::string(layer.Attributes()[2].fields[0]), "縦");
}

}  // namespace
