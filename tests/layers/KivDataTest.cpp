/*
 * Checks the values and behaviour that a layer has apart from its records: coordinate settings
 * with limited ranges, ellipsoid names, extents, names and paths, group membership, draw settings
 * and snapping. The table-driven tests build a new layer for each case, so no case sees a value
 * left by another. Where a test needs a drawer or snap answers it uses RecordingLayer, whose
 * answers are set beforehand and whose log shows which calls were made. The state of the held keys
 * is shared by the whole process, so the snapping test resets it first and releases a pressed key
 * before the next case.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "layers/KivData.h"
#include "platform/KeyState.h"
#include "tests/layers/RecordingLayer.h"

namespace {

using layertest::RecordingLayer;

TEST(KivData, CoordinateSettersRefuseOutOfRange) {
  struct Case {
    const char* setter;
    // Setter and getter are held as functions so that one loop can test six fields of the same
    // form; the setter's result tells whether the value was accepted.
    std::function<bool(KivData&, int)> set;
    std::function<int(const KivData&)> get;
    // The smallest int is written as -2147483647 - 1 in the table because 2147483648 does not fit
    // an int, and the minus sign would be applied only afterwards.
    int value;
    bool accepted;
  };
  const auto geometry = [](KivData& l, int v) { return l.SetGeometryKind(v); };
  const auto datum = [](KivData& l, int v) { return l.SetDatum(v); };
  const auto coord = [](KivData& l, int v) { return l.SetCoordinateKind(v); };
  const auto unit = [](KivData& l, int v) { return l.SetUnit(v); };
  const auto utm = [](KivData& l, int v) { return l.SetUtmZone(v); };
  const auto plane = [](KivData& l, int v) { return l.SetPlaneZone(v); };
  const auto getGeometry = [](const KivData& l) { return l.GeometryKind(); };
  const auto getDatum = [](const KivData& l) { return l.Datum(); };
  const auto getCoord = [](const KivData& l) { return l.CoordinateKind(); };
  const auto getUnit = [](const KivData& l) { return l.Unit(); };
  const auto getUtm = [](const KivData& l) { return l.UtmZone(); };
  const auto getPlane = [](const KivData& l) { return l.PlaneZone(); };
  // Accepted ranges: geometry 1, 2, 3, 5; datum 0-4; coordinate kind and unit 0-5; UTM
  // zone 1-60; plane zone 1-19; negative values refused as unsigned.
  const Case kCases[] = {
      {"geometry", geometry, getGeometry, 1, true},  {"geometry", geometry, getGeometry, 2, true},
      {"geometry", geometry, getGeometry, 3, true},  {"geometry", geometry, getGeometry, 4, false},
      {"geometry", geometry, getGeometry, 5, true},  {"geometry", geometry, getGeometry, 0, false},
      {"geometry", geometry, getGeometry, 6, false}, {"geometry", geometry, getGeometry, -1, false},
      {"datum", datum, getDatum, 0, true},           {"datum", datum, getDatum, 4, true},
      {"datum", datum, getDatum, 5, false},          {"datum", datum, getDatum, -1, false},
      {"coord", coord, getCoord, 5, true},           {"coord", coord, getCoord, 6, false},
      {"coord", coord, getCoord, -3, false},         {"unit", unit, getUnit, 0, true},
      {"unit", unit, getUnit, 5, true},              {"unit", unit, getUnit, 6, false},
      {"unit", unit, getUnit, -1, false},            {"utm", utm, getUtm, 1, true},
      {"utm", utm, getUtm, 60, true},                {"utm", utm, getUtm, 61, false},
      {"utm", utm, getUtm, 0, false},                {"utm", utm, getUtm, -60, false},
      {"plane", plane, getPlane, 1, true},           {"plane", plane, getPlane, 19, true},
      {"plane", plane, getPlane, 0, false},          {"plane", plane, getPlane, 20, false},
      {"plane", plane, getPlane, -2147483647 - 1, false},
  };
  for (const Case& c : kCases) {
    KivData layer;
    // A value in place beforehand shows that a refusal leaves the field unchanged.
    const int before = c.setter == std::string("geometry") ? 3 : 1;
    // The starting value is itself in range, so this must succeed. For datum 5, the field is first
    // 1, the setter answers false, and the getter must still give 1.
    ASSERT_TRUE(c.set(layer, before));
    EXPECT_EQ(c.set(layer, c.value), c.accepted) << c.setter << " " << c.value;
    EXPECT_EQ(c.get(layer), c.accepted ? c.value : before) << c.setter << " " << c.value;
  }
}

// Datums 2 and 3 share one ellipsoid, so the name cannot be turned back into a datum. Datum 0 is
// accepted but has an empty name.
TEST(KivData, EllipsoidNames) {
  static const struct {
    int datum;
    const char* name;
  } kCases[] = {{0, ""}, {1, "BESSEL"}, {2, "GRS80"}, {3, "GRS80"}, {4, "WGS84"}};
  for (const auto& c : kCases) {
    KivData layer;
    ASSERT_TRUE(layer.SetDatum(c.datum));
    EXPECT_EQ(layer.GetEllipsoidName(), c.name) << c.datum;
  }
}

// Width and height are judged separately, and one below 1e-6 counts as flat. Both of its edges
// then move outwards, by 1000 in unit 2 and by 0.009 in units 0 and 1. With x from 10 to
// 10.0000009 the edges become 9.991 and 10.0090009, while y from 20 to 30 stays as it is.
TEST(KivData, FlatExtentsWiden) {
  static const struct {
    FRECT extent;
    int unit;
    FRECT widened;
    const char* note;
  } kCases[] = {
      {{139.5, 35.25, 139.5, 35.25}, 1, {139.491, 35.241, 139.509, 35.259}, "one point in degrees"},
      {{-1000, 500, -1000, 500}, 2, {-2000, -500, 0, 1500}, "one point in metres: 2000 wide"},
      {{0, 0, 0, 0}, 0, {-0.009, -0.009, 0.009, 0.009}, "Web Mercator metres take 0.009 too"},
      {{10, 20, 10.0000009, 30}, 1, {9.991, 20, 10.0090009, 30}, "width below 1e-6 only"},
      {{10, 20, 10.000002, 20}, 2, {10, -980, 10.000002, 1020}, "height only"},
      {{10, 20, 11, 21}, 1, {10, 20, 11, 21}, "not flat: unchanged"},
  };
  for (const auto& c : kCases) {
    KivData layer;
    ASSERT_TRUE(layer.SetUnit(c.unit));
    layer.SetExtent(c.extent);
    layer.WidenFlatExtent();
    const FRECT& e = layer.Extent();
    // Compared with a tolerance because values such as 139.5 - 0.009 have no exact binary form.
    EXPECT_NEAR(e.xmin, c.widened.xmin, 1e-9) << c.note;
    EXPECT_NEAR(e.ymin, c.widened.ymin, 1e-9) << c.note;
    EXPECT_NEAR(e.xmax, c.widened.xmax, 1e-9) << c.note;
    EXPECT_NEAR(e.ymax, c.widened.ymax, 1e-9) << c.note;
  }
}

// The extent counts as geographic while x stays within 720 and y within 100 on either side of
// zero, limits included. The pairs of rows step just over a limit: 720 passes and 720.000001 does
// not.
TEST(KivData, GeographicExtentLimits) {
  static const struct {
    FRECT extent;
    bool geographic;
  } kCases[] = {
      {{0, 0, 720, 10}, true},          {{0, 0, 720.000001, 10}, false},
      {{-720, -100, 0, 100}, true},     {{-720.000001, 0, 0, 1}, false},
      {{0, -100.0000001, 1, 1}, false}, {{-140000, -40000, 20000, 30000}, false},
  };
  for (const auto& c : kCases) {
    KivData layer;
    layer.SetExtent(c.extent);
    EXPECT_EQ(layer.IsGeographicExtent(), c.geographic) << c.extent.xmin << " " << c.extent.xmax;
  }
}

TEST(KivData, PathAndDisplayName) {
  KivData layer;
  // Setting the path also sets the display name to the part after the last slash. A display name
  // set later replaces it, until the next path is set.
  layer.SetPathName("/data/道路/国道.gen");
  EXPECT_EQ(layer.PathName(), "/data/道路/国道.gen");
  EXPECT_EQ(layer.DisplayName(), "国道.gen");
  layer.SetDisplayName("表示名");
  EXPECT_EQ(layer.DisplayName(), "表示名");

  // 300 two-byte characters are cut at 259 CP932 bytes, between characters.
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "あ";
  layer.SetDisplayName(longName);
  // The limit counts CP932 bytes but the name is held as UTF-8: 259 / 2 gives 129 whole
  // characters, at three bytes each.
  EXPECT_EQ(layer.DisplayName().size(), 129u * 3);  // 129 characters = 258 bytes
  // A path is never shortened: a shortened one names another file.
  const std::string longPath = "/" + longName + "/" + longName + "/道路.gen";
  layer.SetPathName(longPath);
  EXPECT_EQ(layer.PathName(), longPath);
  EXPECT_EQ(layer.DisplayName(), "道路.gen");
  layer.SetJoinedTablePath(longPath);
  EXPECT_EQ(layer.JoinedTablePath(), longPath);
}

TEST(KivData, DestroyingAGroupLeavesItsMembers) {
  auto member = std::make_unique<KivData>();
  {
    KivData group;
    // The group stores a plain pointer; the test keeps ownership of the member, so the group's
    // destructor must not delete it.
    group.Members().push_back(member.get());
    member->SetParentGroup(&group);
  }
  // The group no longer exists here, so the member's parent pointer is cleared before the member
  // is used again.
  member->SetParentGroup(nullptr);
  member->SetDisplayName("still here");
  EXPECT_EQ(member->DisplayName(), "still here");
}

TEST(KivData, DrawerForwarding) {
  RecordingLayer layer(1);
  DrawSetting s = layer.GetDrawSettings();
  EXPECT_EQ(s, DrawSetting{});
  s.pointFlags = 1;
  // The result tells whether something changed, not whether the settings are valid.
  EXPECT_TRUE(layer.SetDrawSettings(s));
  EXPECT_FALSE(layer.SetDrawSettings(s)) << "the same settings again change nothing";
  FontInfo font = layer.GetLabelTextStyle();
  font.font.height = -20;
  EXPECT_TRUE(layer.SetLabelTextStyle(font));
  // The label style is part of the draw settings, so a change through its own setter shows up in
  // them.
  EXPECT_EQ(layer.GetDrawSettings().labelStyle.font.height, -20);
  TooltipSettings t;
  t.shown[3] = 1;
  t.item[3] = 5;
  layer.SetTooltipSettings(t);
  EXPECT_EQ(layer.GetTooltipSettings(), t);
  EXPECT_FALSE(layer.NeedsSymbolBounds());

  // A plain layer has no drawer: setters refuse, refreshing does nothing and the tooltip settings
  // read as defaults.
  KivData bare;
  EXPECT_FALSE(bare.SetDrawSettings(s));
  EXPECT_EQ(bare.RefreshDataWindows(nullptr), 0);
  EXPECT_EQ(bare.GetTooltipSettings(), TooltipSettings{});
}

// Sends a key event through the application, as a real key press in any window would.
void SendKey(int key, bool down) {
  // The receiver does nothing itself; a filter on the application sees events for every object.
  // sendEvent delivers before it returns, so the event can live on the stack and the key state is
  // current when SendKey ends.
  QObject receiver;
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&receiver, &event);
}

TEST(KivData, SnappingFollowsTheHeldKeys) {
  // The filter has to be in place before the first key is sent, or the press would go unrecorded.
  ASSERT_TRUE(platform::InstallKeyStateFilter());
  platform::ResetKeyState();
  struct Case {
    // 1 allows vertices, 2 segments and 3 both, vertices first; 0 turns snapping off.
    int mode;
    // The answer is an index, so 0 is a hit and only a negative value means nothing was found.
    int vertex;   // SnapToVertex answer
    int segment;  // SnapToSegment answer
    int heldKey;  // 0 none
    int result;
    // The calls in order. In mode 3 the segments are asked only when no vertex was found, and not
    // at all while Tab is held.
    const char* log;
    int snapMode;  // GetSnapMode
    const char* note;
  };
  static const Case kCases[] = {
      {3, 2, 5, 0, 1, "SnapToVertex", 3, "a vertex wins"},
      {3, -1, 5, 0, 2, "SnapToVertex SnapToSegment", 3, "then a segment"},
      {3, -1, 5, Qt::Key_Tab, 0, "SnapToVertex", 3, "Tab: vertices only"},
      {3, 0, 5, Qt::Key_Tab, 1, "SnapToVertex", 3, "Tab: vertex index 0 counts as found"},
      {2, 2, 5, 0, 2, "SnapToSegment", 2, "segments only"},
      {1, -1, 5, 0, 0, "SnapToVertex", 1, "vertices only, none found"},
      {0, 2, 5, 0, 0, "", 0, "snapping off"},
      {3, 2, 5, Qt::Key_Muhenkan, 1, "SnapToVertex", 0,
       "No-convert: GetSnapMode answers 0; SnapPoint reads the mode itself"},
  };
  for (const Case& c : kCases) {
    RecordingLayer layer(2);
    layer.SetSnapMode(c.mode);
    layer.vertexSnap = c.vertex;
    layer.segmentSnap = c.segment;
    if (c.heldKey != 0) SendKey(c.heldKey, true);
    FPOINT out{-1, -1};
    double d = 0;
    EXPECT_EQ(layer.GetSnapMode(), c.snapMode) << c.note;
    EXPECT_EQ(layer.SnapPoint({0, 0}, out, d, 0, 0), c.result) << c.note;
    EXPECT_EQ(layer.Log(), c.log) << c.note;
    if (c.heldKey != 0) SendKey(c.heldKey, false);
    // The held key must not have altered the stored mode, so after the release the mode set at the
    // start is back.
    EXPECT_EQ(layer.GetSnapMode(), c.mode) << "released: " << c.note;
  }
}

}  // namespace
