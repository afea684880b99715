// The parcel map XML reader: grid maps written by python read into every product with the
// links of the format resolved (point references, direct positions, reversed oriented
// curves, interior rings, listed in any order), the rows and side tables, the zone texts,
// the single-element rules and diagnostics, and hostile files (missing references, loops,
// huge counts, entities, cuts) refused with messages and without a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fielddata/ZmnHandler.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZmnFixtures.h"

namespace {

using zmn::ZmnHandler;
using zmnfixtures::MapXml;

// The span does not own the bytes, so the string must live until the read is over.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The name given here stands at the head of the messages about a refused file, which the hostile
// cases compare.
ResultCode ReadText(const std::string& xml, ZmnHandler& handler) {
  return zmn::Read(Bytes(xml), "test.xml", handler);
}

// Ring of the plane points as the handler keeps them (x east, y north).
std::vector<FPOINT> Stored(const std::vector<zmnfixtures::PlanePoint>& plane) {
  std::vector<FPOINT> out;
  // The map's plane has x to the north and y to the east, so the two change places: plane x 1, y 2
  // is kept as (2, 1).
  for (const auto& p : plane) out.push_back({p.y, p.x});
  return out;
}

std::string Point(const std::string& id, double x, double y) {
  return "<zmn:GM_Point id=\"" + id + "\"><zmn:X>" + std::to_string(x) + "</zmn:X><zmn:Y>" + std::to_string(y) +
         "</zmn:Y></zmn:GM_Point>";
}

// The number of references is left open, so that tests can also write damaged curves with one
// point or three.
std::string Curve(const std::string& id, const std::vector<std::string>& refs) {
  std::string s = "<zmn:GM_Curve id=\"" + id + "\">";
  for (const auto& r : refs) s += "<zmn:GM_PointRef.point idref=\"" + r + "\"/>";
  return s + "</zmn:GM_Curve>";
}

std::string Oriented(const std::string& id, const std::string& base, const char* orientation) {
  std::string s = "<zmn:GM_OrientableCurve id=\"" + id + "\">";
  // A null orientation leaves the element out altogether, which is a case of its own beside + and
  // -.
  if (orientation != nullptr)
    s += std::string("<zmn:GM_OrientablePrimitive.orientation>") + orientation +
         "</zmn:GM_OrientablePrimitive.orientation>  \n ";
  return s + "<zmn:GM_OrientablePrimitive.primitive idref=\"" + base + "\"/></zmn:GM_OrientableCurve>";
}

// Each inner list becomes one boundary element. Nothing is checked, so a surface can be given two
// exteriors or a ring with too few curves.
std::string Surface(const std::string& id, const std::vector<std::vector<std::string>>& exteriors,
                    const std::vector<std::vector<std::string>>& interiors = {}) {
  std::string s = "<zmn:GM_Surface id=\"" + id + "\">";
  auto ring = [&](const char* side, const std::vector<std::string>& refs) {
    s += std::string("<zmn:GM_SurfaceBoundary.") + side + "><zmn:GM_Ring>";
    for (const auto& r : refs) s += "<zmn:GM_CompositeCurve.generator idref=\"" + r + "\"/>";
    s += std::string("</zmn:GM_Ring></zmn:GM_SurfaceBoundary.") + side + ">";
  };
  for (const auto& e : exteriors) ring("exterior", e);
  for (const auto& i : interiors) ring("interior", i);
  return s + "</zmn:GM_Surface>";
}

// Four points of a 10 m square and its four edges C1-C4 running round it.
std::string Square() {
  // Every edge ends at the point where the next begins and C4 returns to P1, so the four
  // references in order give a closed ring.
  return Point("P1", 0, 0) + Point("P2", 0, 10) + Point("P3", 10, 10) + Point("P4", 10, 0) +
         Curve("C1", {"P1", "P2"}) + Curve("C2", {"P2", "P3"}) + Curve("C3", {"P3", "P4"}) +
         Curve("C4", {"P4", "P1"});
}

TEST(ZmnHandler, GridMapsReadIntoEveryProduct) {
  testsupport::TempDir dir;
  // Zone 9, two rows of three parcels: six parcels in all.
  const auto map = zmnfixtures::MakeGridMap(dir / "grid.xml", 9, 2, 3);
  ASSERT_TRUE(map.ok);
  platform::ScopedRecordingUi ui;
  ZmnHandler handler;
  ASSERT_EQ(zmn::ReadFile(map.path, handler), kResultSuccess);
  // The streamed text is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();
  EXPECT_EQ(handler.Zone(), 9);
  EXPECT_EQ(handler.MapName(), "テスト町 地図");
  EXPECT_EQ(handler.MunicipalityCode(), "13101");
  EXPECT_EQ(handler.MunicipalityName(), "試験区");

  // Boundary points in file order, east first.
  const std::vector<FPOINT> points = Stored(map.boundaryPoints);
  ASSERT_EQ(handler.BoundaryPoints().size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(handler.BoundaryPoints()[i].x, points[i].x) << i;
    EXPECT_EQ(handler.BoundaryPoints()[i].y, points[i].y) << i;
  }
  // Three parcels across have four corner points to a row, so index 5 is the second point of the
  // second row, K1-1.
  EXPECT_EQ(handler.BoundaryPoints()[5].number, "K1-1");
  EXPECT_EQ(handler.BoundaryPoints()[5].markerKind, "コンクリート杭");

  // Every edge once: the second listing (reversed or not) and the undrawn line add none.
  ASSERT_EQ(handler.BoundaryLines().size(), map.lineKinds.size());
  for (std::size_t i = 0; i < map.lineKinds.size(); ++i) EXPECT_EQ(handler.BoundaryLines()[i].kind, map.lineKinds[i]);
  EXPECT_EQ(handler.ProvisionalLines().size(), 3u);
  EXPECT_EQ(handler.ProvisionalLines()[0].kind, "仮大字界線");

  // Parcels: closed exterior rings of five points running bottom, right, top, left; the
  // first with its hole.
  ASSERT_EQ(handler.Parcels().size(), 6u);
  const zmn::ZmnParcel& first = handler.Parcels()[0];
  const std::vector<FPOINT> expectedRing = {{-10000, -30000}, {-9990, -30000}, {-9990, -29990}, {-10000, -29990},
                                            {-10000, -30000}};
  EXPECT_EQ(first.exterior, expectedRing);
  ASSERT_EQ(first.interiors.size(), 1u);
  EXPECT_EQ(first.interiors[0].size(), 5u);
  EXPECT_EQ(first.interiors[0].front(), first.interiors[0].back());
  EXPECT_TRUE(handler.Parcels()[1].interiors.empty());
  // Six exterior rings and the one hole of the first parcel.
  EXPECT_EQ(handler.CountParcelRings(), 7u);
  EXPECT_EQ(first.texts[zmn::kParcelNumber], "1");
  EXPECT_EQ(handler.Parcels()[5].texts[zmn::kChomeName], "2丁目");

  ASSERT_EQ(handler.ControlPoints().size(), 2u);
  EXPECT_EQ(handler.ControlPoints()[1].x, Stored(map.controlPoints)[1].x);
  EXPECT_EQ(handler.ControlPoints()[1].y, Stored(map.controlPoints)[1].y);

  ASSERT_EQ(handler.Sheets().size(), 1u);
  const std::vector<FPOINT> sheet = Stored(map.sheet);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(handler.Sheets()[0].ring[i], sheet[i]) << i;
  EXPECT_EQ(handler.Sheets()[0].date, "2020年3月15日");

  // The extent of the primitives: the grid with the control points, not the sheet.
  const FRECT e = handler.GetExtent();
  EXPECT_EQ(e.xmin, -10000);
  EXPECT_EQ(e.ymin, -30000);
  EXPECT_EQ(e.xmax, -9967.5);
  EXPECT_EQ(e.ymax, -29978.5);
}

TEST(ZmnHandler, RowBuildersGiveTheRowsTablesAndMappings) {
  testsupport::TempDir dir;
  const auto map = zmnfixtures::MakeGridMap(dir / "grid.xml", 9, 1, 2);
  ASSERT_TRUE(map.ok);
  platform::ScopedRecordingUi ui;
  ZmnHandler handler;
  ASSERT_EQ(zmn::ReadFile(map.path, handler), kResultSuccess);

  std::vector<zmn::SourceRow> rows, table;
  std::vector<std::string> header;
  AttributeMapping parcel;
  // Fills the rows the layer's attributes are made from, the mapping onto the attribute fields,
  // and the side table with its header.
  handler.ParcelRows(rows, parcel, header, table);
  ASSERT_EQ(rows.size(), 2u);
  // The third text joins the codes of the side table below: 13101, 001, 01 and 000 give
  // 1310100101000, followed by the parcel number. The second joins the place names in the same
  // way.
  EXPECT_EQ(rows[1], (zmn::SourceRow{"2", "試験区本町1丁目 2", "1310100101000 2", "試験区本町1丁目"}));
  EXPECT_EQ(header.size(), 13u);
  EXPECT_EQ(header.front(), "市区町村コード");
  EXPECT_EQ(table[1], (zmn::SourceRow{"13101", "001", "01", "000", "00", "試験区", "本町", "1丁目", "", "", "2", "甲二",
                                      "測量成果"}));

  std::vector<zmn::SourceRow> sheetRows, sheetTable, controlRows, pointRows, lineRows;
  AttributeMapping sheet, control, point, line;
  // The header vector is used again and must be replaced, not extended: six columns are expected
  // after the thirteen of the parcels.
  handler.SheetRows(sheetRows, sheet, header, sheetTable);
  handler.ControlPointRows(controlRows, control);
  handler.BoundaryPointRows(pointRows, point);
  handler.BoundaryLineRows(lineRows, line);
  EXPECT_EQ(header, (std::vector<std::string>{"地図番号", "縮尺分母", "地図種類", "地図分類", "地図材質", "地図作成年月日"}));
  // The cases hold references to the mappings and rows, so those vectors must not change while the
  // table is in use. at(0) throws on an empty result, where [0] would be undefined.
  const struct {
    const char* product;
    const AttributeMapping& mapping;
    // Each number is the column of the row that feeds the field, -1 for none. For a boundary point
    // column 0, its number, feeds fields 0 and 3, and column 1, the marker, feeds field 7.
    std::vector<int> fields;  // the sources of the nine fields
    const zmn::SourceRow& first;
    zmn::SourceRow expected;
  } cases[] = {
      {"筆", parcel, {0, -1, -1, 1, 2, -1, -1, 3, -1}, rows.at(0), {"1", "試験区本町1丁目 1", "1310100101000 1", "試験区本町1丁目"}},
      {"図郭", sheet, {0, 1, -1, 0, -1, -1, -1, 2, -1}, sheetRows.at(0), {"A-1", "2020年3月15日", "1:500"}},
      {"図郭の表", sheet, {0, 1, -1, 0, -1, -1, -1, 2, -1}, sheetTable.at(0), {"A-1", "500", "14条地図", "地図", "数値", "2020年3月15日"}},
      {"基準点", control, {0, -1, -1, 0, 1, -1, -1, 2, -1}, controlRows.at(0), {"基準1", "地上", "四等三角点"}},
      {"筆界点", point, {0, -1, -1, 0, -1, -1, -1, 1, -1}, pointRows.at(0), {"K0-0", "コンクリート杭"}},
      {"筆界線", line, {-1, -1, -1, -1, -1, -1, -1, 0, -1}, lineRows.at(0), {"筆界線"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.first, c.expected) << c.product;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(c.mapping.source[k], c.fields[k]) << c.product << " field " << k;
    // The entries after the nine fields must stay unmapped for these products.
    for (int k = 9; k < AttributeMapping::kEntries; ++k) EXPECT_EQ(c.mapping.source[k], -1) << c.product;
  }
}

TEST(ZmnHandler, ZoneComesOnlyFromPublicCoordinateTexts) {
  const struct {
    const char* text;
    // 0 stands for no zone. The digits must follow the prefix at once; the closing 系 may be
    // missing, as 公共座標12 shows.
    int zone;
  } cases[] = {
      {"公共座標9系", 9}, {"公共座標1系", 1}, {"公共座標19系", 19}, {"公共座標12", 12},
      {"公共座標９系", 0},  // full-width digits
      {"任意座標系", 0},   {"公共座標", 0},    {" 公共座標9系", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zmn::ZoneOfCoordinateSystem(c.text), c.zone) << c.text;
    ZmnHandler handler;
    // The same text goes through a whole map as well, so the reader is held to the same rule as
    // the function.
    ASSERT_EQ(ReadText(MapXml("", std::string("<座標系>") + c.text + "</座標系>"), handler), kResultSuccess);
    EXPECT_EQ(handler.Zone(), c.zone) << c.text;
  }
}

TEST(ZmnHandler, PrimitivesFollowTheirOwnRules) {
  platform::ScopedRecordingUi ui;
  ZmnHandler handler;
  const std::string xml = MapXml(
      "<空間属性>" + Square() +
      // Reversed, forward, and without an orientation element (the base's way).
      Oriented("O1", "C1", "-") + Oriented("O2", "C1", "+") + Oriented("O3", "C1", nullptr) +
      // Three point references: a diagnostic, and the next curve still reads.
      Curve("BAD", {"P1", "P2", "P3"}) + Curve("C5", {"P1", "P3"}) +
      // Two base curves: a diagnostic.
      "<zmn:GM_OrientableCurve id=\"O4\"><zmn:GM_OrientablePrimitive.primitive idref=\"C1\"/>"
      "<zmn:GM_OrientablePrimitive.primitive idref=\"C2\"/></zmn:GM_OrientableCurve>" +
      Surface("S1", {{"C1", "C2", "C3", "C4"}}) +
      // A second exterior appends to the first, after its diagnostic.
      Surface("S2", {{"C1", "C2", "C3", "C4"}, {"C1", "C2", "C3"}}) +
      // Fewer than three references make no ring: no surface.
      Surface("S3", {{"C1", "C2"}}) + "</空間属性>");
  ASSERT_EQ(ReadText(xml, handler), kResultSuccess);
  // Looks a curve up by id, so the checks do not depend on the order in which curves are kept.
  const auto curve = [&](const std::string& id) {
    for (const auto& c : handler.Curves())
      if (c.id == id) return c;
    ADD_FAILURE() << id;
    return zmn::ZmnCurve{};
  };
  // zmn:X 0 zmn:Y 10 is stored as x 10, y 0.
  EXPECT_EQ(curve("C1").start, (FPOINT{0, 0}));
  EXPECT_EQ(curve("C1").end, (FPOINT{10, 0}));
  // The minus swaps the ends of C1, which runs from (0, 0) to (10, 0).
  EXPECT_EQ(curve("O1").start, (FPOINT{10, 0}));
  EXPECT_EQ(curve("O1").end, (FPOINT{0, 0}));
  EXPECT_EQ(curve("O2").start, (FPOINT{0, 0}));
  EXPECT_EQ(curve("O3").start, (FPOINT{0, 0}));
  EXPECT_EQ(curve("C5").end, (FPOINT{10, 10}));
  // S1 and S2 remain; S3 with its two references is dropped.
  EXPECT_EQ(handler.Surfaces().size(), 2u);
  EXPECT_EQ(handler.Surfaces()[0].exterior.size(), 5u);
  // A ring has one point more than it has curves. The first exterior of S2 gives 4 + 1 = 5 points
  // and the second adds 3 + 1 = 4, together 9.
  EXPECT_EQ(handler.Surfaces()[1].exterior.size(), 9u);
  // The messages come in file order. The numbers are the three point references of BAD, the two
  // base curves, the 5 points S2 already held, and the empty ring of S3.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"makeArc BAD, 3\n", "makeArc2 2\n", "makeExterior S2, 5\n",
                                                  "makePol 0\n"}));
}

TEST(ZmnHandler, FeaturesKeepTheirTextsToThemselves) {
  platform::ScopedRecordingUi ui;
  ZmnHandler handler;
  const std::string xml = MapXml(
      "<空間属性>" + Square() + Surface("S1", {{"C1", "C2", "C3", "C4"}}) +
      "</空間属性><主題属性>"
      "<筆><地番>99</地番><大字名>消える町</大字名><形状 idref=\"NOWHERE\"/></筆>"
      "<筆><地番>1</地番><形状 idref=\"S1\"/></筆>"
      "<筆界線><線種別>筆界線</線種別><形状 idref=\"C1\"/></筆界線>"
      "<筆界線><線種別>大字界線</線種別><形状 idref=\"C1\"/></筆界線>"
      "<筆界線><線種別>未描画線</線種別><形状 idref=\"C2\"/></筆界線>"
      "<筆界点><点番名>A</点番名><形状 idref=\"C1\"/></筆界点>"
      "<筆界点><形状 idref=\"P2\"/></筆界点>"
      "<基準点><名称>N</名称><形状 idref=\"P3\"/></基準点>"
      "</主題属性>"
      "<図郭><地図番号>7</地図番号><地図作成年月日><年></年><月>3</月><日>15</日></地図作成年月日>"
      "<左下座標><zmn:X>1</zmn:X><zmn:Y>2</zmn:Y></左下座標></図郭>");
  ASSERT_EQ(ReadText(xml, handler), kResultSuccess);
  // A feature whose shape cannot be found is left out without a message.
  EXPECT_TRUE(ui.shown().empty());
  // The first parcel refers to a surface that does not exist, so just the second is kept.
  ASSERT_EQ(handler.Parcels().size(), 1u);
  EXPECT_EQ(handler.Parcels()[0].texts[zmn::kParcelNumber], "1");
  EXPECT_EQ(handler.Parcels()[0].texts[zmn::kOazaName], "") << "the skipped parcel's text leaked";
  // Two lines name C1 and the first one counts, with its kind; the line marked 未描画線 is not kept.
  ASSERT_EQ(handler.BoundaryLines().size(), 1u);
  EXPECT_EQ(handler.BoundaryLines()[0].kind, "筆界線");
  // A boundary point whose shape is a curve finds no point.
  ASSERT_EQ(handler.BoundaryPoints().size(), 1u);
  // The kept point has no number of its own, so an A here would have come from the skipped point
  // before it.
  EXPECT_EQ(handler.BoundaryPoints()[0].number, "");
  EXPECT_EQ(handler.ControlPoints().size(), 1u);
  ASSERT_EQ(handler.Sheets().size(), 1u);
  // The year element is empty, so its 年 is left out along with the number.
  EXPECT_EQ(handler.Sheets()[0].date, "3月15日");
  // The lower left corner is X 1, Y 2 in the file and (2, 1) as stored. The ring closes on itself,
  // so entry 4 repeats entry 0.
  EXPECT_EQ(handler.Sheets()[0].ring[0], (FPOINT{2, 1}));
  EXPECT_EQ(handler.Sheets()[0].ring[4], (FPOINT{2, 1}));
}

TEST(ZmnHandler, HostileFilesAreRefusedOrReadSafely) {
  testsupport::TempDir dir;
  const auto big = zmnfixtures::MakeGridMap(dir / "big.xml", 9, 20, 20);
  ASSERT_TRUE(big.ok);
  std::string manyRefs = "<空間属性>" + Square() + "<zmn:GM_Surface id=\"S\"><zmn:GM_SurfaceBoundary.exterior>";
  // The loop runs up to and including the limit, which makes one reference too many.
  for (std::size_t i = 0; i <= zmn::kMaxZmnReferences; ++i) manyRefs += "<zmn:GM_CompositeCurve.generator idref=\"C1\"/>";
  manyRefs += "</zmn:GM_SurfaceBoundary.exterior></zmn:GM_Surface></空間属性>";
  std::string manyBadCurves = "<空間属性>";
  // Every curve has a single point reference and would raise a message of its own, far more than
  // the limit on messages lets through.
  for (int i = 0; i < 100; ++i) manyBadCurves += Curve("B" + std::to_string(i), {"P1"});
  manyBadCurves += "</空間属性>";

  const struct {
    const char* note;
    std::string xml;
    // The limit is passed to the handler, so a grid of moderate size can go over it without a huge
    // file.
    std::size_t maxVertices;
    ResultCode result;
    std::string message;  // the start of the only message; empty: none
    std::size_t messages;
  } cases[] = {
      {"references to nothing",
       MapXml("<空間属性>" + Curve("C1", {"P1", "P2"}) + Oriented("O1", "C9", "-") +
              Surface("S1", {{"C1", "O1", "C9", "C8"}}) +
              "</空間属性><主題属性><筆><形状 idref=\"S1\"/></筆><筆界線><形状 idref=\"C1\"/></筆界線>"
              "<筆界点><形状 idref=\"P1\"/></筆界点><基準点><形状/></基準点></主題属性>"),
       zmn::kMaxZmnVertices, kResultSuccess, "makePol 0\n", 1},
      // Oriented curves naming themselves or each other resolve to nothing and end.
      {"loops of references",
       MapXml("<空間属性>" + Oriented("O1", "O1", "-") + Oriented("O2", "O3", "-") + Oriented("O3", "O2", "+") +
              Surface("S1", {{"O1", "O2", "O3"}}) + "</空間属性><主題属性><筆><形状 idref=\"S1\"/></筆></主題属性>"),
       zmn::kMaxZmnVertices, kResultSuccess, "makePol 0\n", 1},
      {"more coordinates than kept", testsupport::ReadFileBytes(big.path), 1000, kResultReported,
       "test.xml\n地図XMLファイルが大きすぎます。読み込めるのは 1000 点までです。", 1},
      {"more references than kept", MapXml(manyRefs), zmn::kMaxZmnVertices, kResultReported,
       "test.xml\n地図XMLファイルが大きすぎます。", 1},
      {"a box per damaged curve, up to a limit", MapXml(manyBadCurves), zmn::kMaxZmnVertices, kResultSuccess,
       "makeArc B0, 1\n", static_cast<std::size_t>(zmn::kMaxZmnDiagnostics)},
      {"entity declarations",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE 地図 [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
       "<地図><地図名>&b;</地図名></地図>",
       zmn::kMaxZmnVertices, kResultReported, "test.xml を開けませんでした。", 1},
      {"cut short", MapXml("<空間属性>" + Square()).substr(0, 200), zmn::kMaxZmnVertices, kResultReported,
       "test.xml を開けませんでした。", 1},
      {"no root", "<?xml version=\"1.0\"?>\n<地図X><筆/></地図X>", zmn::kMaxZmnVertices, kResultSuccess, "", 0},
  };
  for (const auto& c : cases) {
    // Recorder and handler are new for each case, so messages and the count towards the limit
    // start at zero.
    platform::ScopedRecordingUi ui;
    ZmnHandler handler(nullptr, c.maxVertices);
    EXPECT_EQ(ReadText(c.xml, handler), c.result) << c.note;
    // Stops the test on a wrong count, because the next check reads the first message.
    ASSERT_EQ(ui.Texts().size(), c.messages) << c.note;
    if (c.messages > 0) {
      // rfind from position 0 finds the text at the very start or not at all, so this compares the
      // beginning of the message.
      EXPECT_EQ(ui.Texts()[0].rfind(c.message, 0), 0u) << c.note << ": " << ui.Texts()[0];
    }
    if (c.result == kResultSuccess) {
      // The files read to the end hold nothing usable, so a success must leave no products behind.
      EXPECT_TRUE(handler.Empty()) << c.note;
    }
  }
}

// The window shown while reading is closed at the end of the root, or with the handler.
TEST(ZmnHandler, ReadingWindowClosesAtTheEndOfTheMap) {
  // Counts its closings in a variable of the test, which outlives the handler, so the count can
  // still be read once the window is gone.
  struct Window : zmn::ZmnMessageWindow {
    explicit Window(int& closed) : closed_(closed) {}
    void Close() override { ++closed_; }
    int& closed_;
  };
  int closed = 0;
  {
    ZmnHandler handler(std::make_unique<Window>(closed));
    ASSERT_EQ(ReadText(MapXml(""), handler), kResultSuccess);
    EXPECT_EQ(closed, 1);
  }
  // The handler has been destroyed by now and must not close the window a second time.
  EXPECT_EQ(closed, 1);
  {
    platform::ScopedRecordingUi ui;
    ZmnHandler handler(std::make_unique<Window>(closed));
    // 60 bytes end before the root does, so the window is still open after the failed read. The
    // recorder above takes the error message.
    ReadText(MapXml("").substr(0, 60), handler);
    EXPECT_EQ(closed, 1);
  }
  // Destroying the handler closed the window that the cut file had left open.
  EXPECT_EQ(closed, 2);
}

// The second line must start with the root's name at its first character: a leading space or a
// root on the first line fails. A byte order mark and a CR before the line feed are accepted.
TEST(ZmnHandler, IdentifyWantsTheMapOnTheSecondLine) {
  const struct {
    const char* bytes;
    bool map;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<地図 xmlns=\"x\">", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<地図>", true},
      {"<?xml version=\"1.0\"?><地図>", false},
      {"<?xml version=\"1.0\"?>\n <地図>", false},
      {"<?xml version=\"1.0\"?>\n<地図名>", true},  // the sniffer's rule: the line begins so
      {"<地図>\n<地図>", false},
      {"", false},
  };
  // Bytes gets a temporary string here, which lives until the whole expression is done and so
  // through the call of Identify.
  for (const auto& c : cases) EXPECT_EQ(zmn::Identify(Bytes(c.bytes)), c.map) << c.bytes;
}

}  // namespace
