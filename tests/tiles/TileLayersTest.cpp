// The document's tile layers: their lines in work files and tile settings files, reset and
// settings, and which views draw them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/CsvFields.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayers.h"

namespace fs = std::filesystem;

namespace {

// Keys are cut off at the first "=". Without one, find gives npos, and npos + 1 wraps to 0, so the
// whole text is counted. The split is capped at 100 fields, well above the longest line here (45),
// so the result is the true count.
int FieldCount(const std::string& line) {
  std::vector<std::string> fields;
  return SplitCsvLine(line.substr(line.find('=') + 1), 100, fields);
}

// Cuts at the first "=" only, so a value that holds one itself, such as the URL suffix "?k=1",
// comes through whole.
std::string Value(const std::string& line) { return line.substr(line.find('=') + 1); }

// The first n fields of the line's value.
std::string FirstFields(const std::string& line, int n) {
  // Fields are split and written again instead of cutting the text at the nth comma, because a
  // quoted name may hold commas of its own.
  std::vector<std::string> fields;
  SplitCsvLine(Value(line), n, fields);
  std::string out;
  for (const std::string& f : fields) WriteCsvField(out, f);
  // WriteCsvField leaves a separator after each field, and the last one has to go or the line
  // would seem to have one more, empty field. The check matters because pop_back on an empty
  // string is undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

// A GSI user layer with options, display settings and a table differing from the defaults.
void FillGsi(GsimapLayer& l) {
  l.shown = 1;
  l.saveTiles = 1;
  l.showZoomLevel = 1;
  l.showNoData = 0;
  l.absolutePaths = 1;
  l.cacheFolder = "/data/tiles/";
  // The comma and the quotes force the writer to quote this field. A reader that split on bare
  // commas would shift the fields behind it.
  l.Gsi().name = "写真, \"夏\"";
  l.Gsi().layerId = "experimental_photo";
  l.Gsi().imageFormat = kImageFormatJpeg;
  l.Gsi().minZoom = 2;
  l.Gsi().maxZoom = 17;
  ImageDispSetting d{};
  d.tone = 1;
  d.alpha = 200;
  d.stretchMode = kStretchModeFast;
  d.multiply = 1;
  d.frame = d.tileLabel = 1;
  d.scaleLimit = 1;
  // Both limits differ from the values a short line falls back to (100000000 and 1), so a test can
  // tell a field that was read from one that was defaulted.
  d.maxDenominator = 50000;
  d.minDenominator = 10000;
  l.ApplyDisplaySetting(d);
  ScaleTable t = MakeScaleTable(kScalePresetSpeed);
  // One entry is moved off the preset, so the round trip has to carry the entries themselves and
  // not just the choice of a preset.
  t[18] = 1234;
  l.Gsi().SetScaleTable(t, true);
}

TEST(TileLayerLines, GsiLineRoundTripsAndRestoresTheLayer) {
  GsimapLayer a(15);
  FillGsi(a);
  // The second argument is the path of the work file that cache folders are written relative to.
  // Empty means the folder goes out as it stands.
  const std::string line = a.WriteLine("Gsimap15", "");
  EXPECT_EQ(line.rfind("Gsimap15=", 0), 0u);
  EXPECT_EQ(FieldCount(line), 43);
  GsimapLayer b(15);
  ASSERT_TRUE(b.ReadLine(Value(line), ""));
  // Writing the copy again compares every field of the line at once, including those without a
  // check of their own below.
  EXPECT_EQ(b.WriteLine("Gsimap15", ""), line) << "byte for byte";
  EXPECT_EQ(b.Gsi().name, a.Gsi().name);
  EXPECT_EQ(b.Gsi().layerId, "experimental_photo");
  EXPECT_EQ(b.Gsi().imageFormat, kImageFormatJpeg);
  EXPECT_EQ(b.Gsi().minZoom, 2);
  EXPECT_EQ(b.Gsi().maxZoom, 17);
  EXPECT_EQ(b.display, a.display);
  // The writer's user table has to come back as the table in use, so b's entry for zoom 18 is
  // 1234. Only zooms 1 to 18 travel in the line; the entries outside them must read as 0.
  for (int z = 1; z <= 18; ++z) EXPECT_EQ(b.Gsi().scaleTable[z], a.Gsi().userScaleTable[z]) << z;
  for (int z : {0, 19, 20, 21}) EXPECT_EQ(b.Gsi().scaleTable[z], 0) << z;
  EXPECT_EQ(b.shown, 1);
  EXPECT_EQ(b.saveTiles, 1);
  EXPECT_EQ(b.showNoData, 0);
  EXPECT_EQ(b.cacheFolder, "/data/tiles/");
}

TEST(TileLayerLines, ShortLinesTakeTheirDefaults) {
  GsimapLayer a(15);
  FillGsi(a);
  const std::string full = a.WriteLine("gsimap", "");
  GsimapLayer b(15);
  // 38 fields are the fewest a GSI line may have; 37 are refused further down. The layer id lies
  // within them, the scale range behind them, so the switch and the limits 10000 and 50000 set by
  // FillGsi are lost and defaults step in.
  ASSERT_TRUE(b.ReadLine(FirstFields(full, 38), ""));
  EXPECT_EQ(b.display.scaleLimit, 0) << "the scale range stays off";
  EXPECT_EQ(b.display.maxDenominator, 100000000.0);
  EXPECT_EQ(b.display.minDenominator, 1.0);
  EXPECT_EQ(b.Gsi().layerId, "experimental_photo");

  OsmLayer t(3, kTileServiceTemplate);
  t.shown = 1;
  t.Osm().name = "地図";
  t.Osm().urlBase = "http://127.0.0.1:9/t";
  t.Osm().urlSuffix = "?k=1";
  t.Osm().minZoom = 4;
  t.Osm().maxZoom = 16;
  const std::string tl = t.WriteTemplateLine("rastile", "");
  EXPECT_EQ(FieldCount(tl), 45);
  OsmLayer u(3, kTileServiceTemplate);
  // Of the 45 fields the last two, the zoom limits, are dropped. They become 1 and 18 although 4
  // and 16 were written, while the suffix before them is kept.
  ASSERT_TRUE(u.ReadTemplateLine(FirstFields(tl, 43), ""));
  EXPECT_EQ(u.Osm().minZoom, 1);
  EXPECT_EQ(u.Osm().maxZoom, 18);
  EXPECT_EQ(u.Osm().urlSuffix, "?k=1");
  // The same object now reads the full line, so the defaults left by the short one must be
  // overwritten.
  ASSERT_TRUE(u.ReadTemplateLine(Value(tl), ""));
  EXPECT_EQ(u.WriteTemplateLine("rastile", ""), tl);

  OsmLayer f(0, kTileServiceLocal);
  f.shown = 1;
  f.cacheFolder = "/tiles/local/";
  f.Osm().name = "手元";
  f.Osm().minZoom = 3;
  f.Osm().maxZoom = 12;
  const std::string fl = f.WriteFolderLine("AutoIntra1", "");
  EXPECT_EQ(FieldCount(fl), 40);
  OsmLayer g(0, kTileServiceLocal);
  ASSERT_TRUE(g.ReadFolderLine(Value(fl), ""));
  EXPECT_EQ(g.WriteFolderLine("AutoIntra1", ""), fl);
  // g still holds 3 and 12 from the full line. A short line has to set the defaults 1 and 18, not
  // leave the earlier limits standing.
  ASSERT_TRUE(g.ReadFolderLine(FirstFields(fl, 38), ""));
  EXPECT_EQ(g.Osm().minZoom, 1);
  EXPECT_EQ(g.Osm().maxZoom, 18);

  OsmLayer s(0, kTileServiceOlk500k);
  s.shown = 1;
  s.subKind = 2;
  const std::string sl = s.WriteServiceLine("Veldra50Image2", "");
  EXPECT_EQ(FieldCount(sl), 36);
  // Built with 0 as its first argument, so the subKind of 2 checked below can only have come from
  // the line.
  OsmLayer v(0, kTileServiceOlk500k);
  ASSERT_TRUE(v.ReadServiceLine(Value(sl), ""));
  EXPECT_EQ(v.subKind, 2);
  EXPECT_EQ(v.WriteServiceLine("Veldra50Image2", ""), sl);

  KjmapLayer k(4);
  k.shown = 1;
  k.area = 12;
  // These lines hold no folder path, so no work file is passed. All ten fields are required: nine
  // are refused in the test of bounded lines.
  const std::string kl = k.WriteLine("AutoKjmap5");
  EXPECT_EQ(FieldCount(kl), 10);
  KjmapLayer k2(4);
  ASSERT_TRUE(k2.ReadLine(Value(kl)));
  EXPECT_EQ(k2.area, 12);
  EXPECT_EQ(k2.WriteLine("AutoKjmap5"), kl);
}

TEST(TileLayerLines, OpenStreetMapLineAlwaysHasSubKindZero) {
  OsmLayer s(0, kTileServiceOlk500k);
  s.subKind = 2;
  s.shown = 1;
  OsmLayer osm(0, kTileServiceOsm);
  // The line comes from another service and carries subKind 2. Value drops the key, so it is the
  // reading layer's own service that decides to put 0 there, while shown is still taken from the
  // line.
  ASSERT_TRUE(osm.ReadServiceLine(Value(s.WriteServiceLine("OpenStreetMap2", "")), ""));
  EXPECT_EQ(osm.subKind, 0);
  EXPECT_EQ(osm.shown, 1);
}

TEST(TileLayerLines, CacheFolderRelativeToTheWorkFileUnlessAbsolute) {
  testsupport::TempDir dir;
  const std::string work = (dir.path() / "map.wrk").string();
  // The closing slash belongs to the stored form: reading the relative "cache" back must give
  // exactly this text.
  const std::string folder = (dir.path() / "cache").string() + "/";
  fs::create_directories(dir.path() / "cache");
  GsimapLayer a(1);
  a.shown = 1;
  a.saveTiles = 1;
  a.cacheFolder = folder;
  const std::string relative = a.WriteLine("Gsimap1", work);
  EXPECT_NE(relative.find(",cache"), std::string::npos) << relative;
  EXPECT_EQ(relative.find(dir.path().string()), std::string::npos);
  GsimapLayer b(1);
  // The two directions take different arguments: WriteLine gets the path of the work file,
  // ReadLine the folder that holds it.
  ASSERT_TRUE(b.ReadLine(Value(relative), dir.path().string()));
  EXPECT_EQ(b.cacheFolder, folder);

  a.absolutePaths = 1;
  const std::string absolute = a.WriteLine("Gsimap1", work);
  EXPECT_NE(absolute.find(folder), std::string::npos);
  // Tile settings files hold the folder as it is.
  a.absolutePaths = 0;
  // With an empty work file path even a relative folder is written and read back unchanged;
  // nothing is resolved against the current directory.
  a.cacheFolder = "rel/tiles/";
  EXPECT_NE(a.WriteLine("gsimap", "").find(",rel/tiles/,"), std::string::npos);
  GsimapLayer c(20);
  ASSERT_TRUE(c.ReadLine(Value(a.WriteLine("gsimap", "")), ""));
  EXPECT_EQ(c.cacheFolder, "rel/tiles/");
}

TEST(TileLayerLines, HostileLinesAreRefusedOrBounded) {
  GsimapLayer a(15);
  FillGsi(a);
  const std::string good = Value(a.WriteLine("gsimap", ""));
  struct Case {
    const char* what;
    std::string value;
  };
  const std::vector<Case> refused = {
      {"too few fields", FirstFields(a.WriteLine("gsimap", ""), 37)},
      {"empty", ""},
      {"layer id stepping out", [&] {
         // Each bad layer starts out as a fully valid one, so the id is the only possible reason
         // for the refusal.
         GsimapLayer h(15);
         FillGsi(h);
         h.Gsi().layerId = "../../etc";
         return Value(h.WriteLine("gsimap", ""));
       }()},
      {"layer id with a separator", [&] {
         GsimapLayer h(15);
         FillGsi(h);
         h.Gsi().layerId = "a/b";
         return Value(h.WriteLine("gsimap", ""));
       }()},
  };
  for (const Case& c : refused) {
    // A new slot for each case: shown is 0 and the id empty, so a reader that stored some fields
    // before refusing the line would be noticed.
    GsimapLayer b(20);
    EXPECT_FALSE(b.ReadLine(c.value, "")) << c.what;
    EXPECT_EQ(b.shown, 0) << c.what << ": nothing changed";
    EXPECT_TRUE(b.Gsi().layerId.empty()) << c.what;
  }
  // Huge numbers are bounded: zoom limits stay within the table.
  std::string huge = good;
  const std::vector<std::string> parts = [&] {
    std::vector<std::string> f;
    SplitCsvLine(good, 100, f);
    return f;
  }();
  std::string rebuilt;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string f = parts[i];
    // Fields 11 and 12 end up in minZoom and maxZoom. The number has 20 digits and exceeds even 64
    // bits, so it must be held at 21 during conversion and not wrap. The value for field 8 lies
    // below the 32-bit range.
    if (i == 11 || i == 12) f = "99999999999999999999";
    if (i == 8) f = "-7777777777";
    WriteCsvField(rebuilt, f);
  }
  rebuilt.pop_back();
  GsimapLayer b(20);
  ASSERT_TRUE(b.ReadLine(rebuilt, ""));
  EXPECT_EQ(b.Gsi().minZoom, 21);
  EXPECT_EQ(b.Gsi().maxZoom, 21);
  EXPECT_EQ(b.layerIndex, 20) << "the slot keeps its own index";

  KjmapLayer k(0);
  // The sixth field is the area: 99999 is refused here, and 3 is taken from the same place below.
  EXPECT_FALSE(k.ReadLine("0,255,0,4,1,99999,0,0,100000000,1")) << "no such area";
  EXPECT_FALSE(k.ReadLine("0,255,0,4,1,3,0,0,100000000")) << "nine fields";
  EXPECT_EQ(k.shown, 0);
  // A longer line keeps its first fields.
  EXPECT_TRUE(k.ReadLine("0,255,0,4,1,3,0,0,100000000,1,junk,junk,junk"));
  EXPECT_EQ(k.area, 3);
}

// --- Reset, settings and drawing gates ------------------------------------------------------

TEST(TileLayers, ResetClearsUserLayersOnly) {
  GsimapLayer user(20);
  FillGsi(user);
  user.Reset();
  EXPECT_TRUE(user.Gsi().name.empty());
  EXPECT_TRUE(user.Gsi().layerId.empty());
  EXPECT_EQ(user.Gsi().imageFormat, 0);
  EXPECT_EQ(user.Gsi().minZoom, -1);
  EXPECT_EQ(user.shown, 0);
  EXPECT_EQ(user.showNoData, 1);
  EXPECT_EQ(user.display.frame, 0);
  // FillGsi switched on both frame and tileLabel; Reset clears the first and leaves the second.
  EXPECT_EQ(user.display.tileLabel, 1) << "the label switch stays";
  // Index 3 is one of the fixed layers, whose name and id must survive Reset; index 20 above is a
  // user slot that is emptied.
  GsimapLayer fixed(3);
  const std::string name = fixed.Gsi().name;
  fixed.shown = 1;
  fixed.Reset();
  EXPECT_EQ(fixed.Gsi().name, name);
  EXPECT_EQ(fixed.Gsi().layerId, "relief");
}

TEST(TileLayers, ApplyingEqualDisplaySettingsChangesNothing) {
  GsimapLayer l(1);
  // The result tells whether anything changed. Equal settings must give false, even when the
  // layer's own display is passed in.
  EXPECT_FALSE(l.ApplyDisplaySetting(l.display));
  ImageDispSetting d = l.display;
  d.alpha = 100;
  EXPECT_TRUE(l.ApplyDisplaySetting(d));
  // The new value has to reach the manager's display as well as the layer's.
  EXPECT_EQ(l.Manager().display.alpha, 100);
}

// A transform showing box (degrees) in a 1000 x 800 window at denominator d.
struct View {
  VcTransform t;
  RECT client{0, 0, 1000, 800};
};
View ViewOf(double west, double north, double degreesAcross, double d) {
  View v;
  // Pixels per degree. For west 139, north 36 and 1 degree across this is 1000, giving offsets of
  // -139000 and 36000; the 800 pixels of height then cover 0.8 degrees.
  const double s = 1000 / degreesAcross;
  v.t.scaleX = v.t.scaleY = s;
  v.t.offsetX = -west * s;
  v.t.offsetY = north * s;
  // Set apart from the pixel scale, so a case can pair any denominator with any box.
  v.t.scaleDenominator = d;
  return v;
}

TEST(TileLayers, ScaleLimitsAndCoverageDecideTheDrawing) {
  struct Case {
    const char* what;
    int service;  // -1: GSI layer 1
    bool mercator;
    int rangeMin, rangeMax;  // scale range switch on when rangeMax > 0
    double west, north, across, denominator;
    bool draws;
  };
  // Range limits are inclusive: 10000 and 50000 draw, 9999 and 50001 do not. 2147483648 is one
  // more than a 32-bit int can hold. The two Kanto views are 0.4 degrees high, so the first spans
  // 37.5 to 37.1 and lies wholly north of 36.45, the second 35.8 to 35.4.
  const Case cases[] = {
      {"geographic limit", -1, false, 0, 0, 139, 36, 1, 20000000, true},
      {"beyond the geographic limit", -1, false, 0, 0, 139, 36, 1, 25000000, false},
      {"local folder passes 1:25,000,000", kTileServiceLocal, false, 0, 0, 139, 36, 1, 25000000, true},
      {"huge denominator", kTileServiceLocal, false, 0, 0, 139, 36, 1, 2147483648.0, false},
      {"range low end", -1, false, 10000, 50000, 139, 36, 0.1, 10000, true},
      {"range high end", -1, false, 10000, 50000, 139, 36, 0.1, 50000, true},
      {"below range", -1, false, 10000, 50000, 139, 36, 0.1, 9999, false},
      {"above range", -1, false, 10000, 50000, 139, 36, 0.1, 50001, false},
      {"1:500,000 over Japan", kTileServiceOlk500k, false, 0, 0, 139, 36, 2, 1000000, true},
      {"1:500,000 over Europe", kTileServiceOlk500k, false, 0, 0, 5, 50, 2, 1000000, false},
      {"Kanto north of 36.45", kTileServiceKanto, false, 0, 0, 139.5, 37.5, 0.5, 50000, false},
      {"Kanto over Tokyo", kTileServiceKanto, false, 0, 0, 139.5, 35.8, 0.5, 50000, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TileLayer> layer;
    if (c.service < 0) {
      layer = std::make_unique<GsimapLayer>(1);
    } else {
      auto o = std::make_unique<OsmLayer>(0, c.service);
      // The widest zoom limits keep the zoom choice from being the reason a case does not draw.
      o->Osm().minZoom = 0;
      o->Osm().maxZoom = 18;
      layer = std::move(o);
    }
    layer->shown = 1;
    if (c.rangeMax > 0) {
      layer->display.scaleLimit = 1;
      layer->display.minDenominator = c.rangeMin;
      layer->display.maxDenominator = c.rangeMax;
    }
    // Scale tables that reach far enough for each case's denominator.
    ScaleTable t{};
    // Close to the largest 32-bit int, 2147483647, in every entry, so the table does not get in
    // the way of the limits under test.
    t.fill(2000000000);
    layer->Manager().SetScaleTable(t, true);
    const View v = ViewOf(c.west, c.north, c.across, c.denominator);
    EXPECT_EQ(layer->ChooseGrid(v.t, v.client), c.draws) << c.what;
  }
}

TEST(TileLayers, ViewsAreClampedToTheWorldAndMercatorLiftsTheLimit) {
  GsimapLayer l(1);
  l.shown = 1;
  // Zoom 6: 64 columns round the world, a few across the view.
  ScaleTable t{};
  // Entries above 6 stay 0, which keeps finer zooms from being chosen. At zoom 6 a column is 360 /
  // 64 = 5.625 degrees wide.
  for (int z = 0; z <= 6; ++z) t[static_cast<std::size_t>(z)] = 2000000000;
  l.Manager().SetScaleTable(t, true);
  // A view from 350 to 410 degrees east: the grid stops at 360.
  const View v = ViewOf(350, 10, 60, 10000000);
  ASSERT_TRUE(l.ChooseGrid(v.t, v.client));
  const TileGrid g = l.Manager().Grid();
  // The grid's last column is firstColumn + columns - 1. It should span 354.375 to 360 although
  // the view runs on to 410.
  const FRECT last = TileExtent(l.Manager().zoom, g.firstColumn + g.columns - 1, g.firstRow, false);
  EXPECT_LE(last.xmin, 360.0);
  EXPECT_NEAR(last.xmax, 360.0, 1e-9);
  // Refused before the switch to Web Mercator; the switch then replaces the layer's scale limit
  // and sets the manager's flag.
  EXPECT_FALSE(l.ChooseGrid(ViewOf(139, 36, 1, 25000000).t, v.client));
  l.SwitchToWebMercator();
  EXPECT_EQ(l.scaleLimit, kTileScaleLimitMercator);
  EXPECT_TRUE(l.Manager().webMercator);
  // The view is the one that drew above, so only the closed state can stop it now.
  l.shown = 0;
  EXPECT_FALSE(l.ChooseGrid(v.t, v.client)) << "a closed layer never draws";
}

}  // namespace
