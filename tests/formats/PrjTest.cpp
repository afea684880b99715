// Projection files: the names understood and refused, a failed reading leaving the layer as
// it was, the written texts, our files identified by projinfo and gdalsrsinfo, and GDAL's
// own projection files read back to the same zones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/prj/Prj.h"
#include "layers/KivData.h"
#include "layers/LayerPrj.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/formats/DbfFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using dbftest::Bytes;

// The tail of a projected line as GDAL writes it, with the metre unit.
const std::string kTail =
    "\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "UNIT[\"Meter\",1.0]]";

TEST(Prj, NamesUnderstoodAndRefused) {
  // The rows show the numbering: datum 1 is Tokyo, 2 JGD2000, 3 JGD2011, 4 WGS 84; kind 1 is
  // geographic, 2 a plane zone, 4 UTM; unit 1 is the degree, 2 the metre. Zero means that nothing
  // was found.
  struct Case {
    std::string text;
    ResultCode result;
    int datum, kind, unit, planeZone, utmZone;
  };
  // kTail names GCS_JGD_2011, yet rows with other datums in the projected name expect 1, 2 or 4,
  // so that name decides; a bare Japan_Zone_12 means datum 1. The tail has the degree before the
  // metre and 2 is expected, so the first unit met is not the answer. PROJCS or GEOGCS must stand
  // at the very first byte: after a space, a line break or COMPD_CS the parse succeeds but yields
  // only zeros. Zone 20 lies past the 19 plane zones, so datum and kind are set and the zone stays
  // 0.
  const Case cases[] = {
      {"PROJCS[\"JGD_2011_Japan_Zone_9" + kTail, kResultSuccess, 3, 2, 2, 9, 0},
      {"PROJCS[\"JGD_2011_Japan_Zone_9\",GEOGCS[]]", kResultSuccess, 3, 2, 0, 9, 0},
      {"PROJCS[\"Japan_Zone_12" + kTail, kResultSuccess, 1, 2, 2, 12, 0},
      {"PROJCS[\"JGD2000_Japan_Zone_1" + kTail, kResultSuccess, 2, 2, 2, 1, 0},
      {"PROJCS[\"JGD2011_Japan_Zone_19" + kTail, kResultSuccess, 3, 2, 2, 19, 0},
      {"PROJCS[\"JGD_2000_Japan_Zone_3" + kTail, kResultSuccess, 2, 2, 2, 3, 0},
      {"PROJCS[\"WGS_1984_Japan_Zone_4" + kTail, kResultSuccess, 4, 2, 2, 4, 0},
      {"PROJCS[\"JGD_2011_Japan_Zone_20" + kTail, kResultSuccess, 3, 2, 2, 0, 0},  // zone kept
      {"PROJCS[\"WGS_1984_UTM_Zone_54N" + kTail, kResultSuccess, 4, 4, 2, 0, 54},
      {"PROJCS[\"JGD_2011_UTM_Zone_9N" + kTail, kResultSuccess, 3, 4, 2, 0, 9},
      {"PROJCS[\"JGD_2000_UTM_Zone_53N" + kTail, kResultSuccess, 2, 4, 2, 0, 53},
      {"PROJCS[\"Tokyo_UTM_Zone_52N" + kTail, kResultSuccess, 1, 4, 2, 0, 52},
      {"PROJCS[\"WGS_1984_UTM_Zone_54S" + kTail, kResultBadFormat, 0, 0, 0, 0, 0},
      {"PROJCS[\"NAD83_UTM_Zone_10N" + kTail, kResultBadFormat, 0, 0, 0, 0, 0},
      {"GEOGCS[\"GCS_WGS_1984\",DATUM[],UNIT[\"Degree\",0.0174532925199433]]", kResultSuccess, 4, 1, 1, 0, 0},
      {"GEOGCS[\"GCS_JGD_2011\",DATUM[]]", kResultSuccess, 3, 1, 0, 0, 0},
      {"GEOGCS[\"GCS_JGD_2000\"]", kResultSuccess, 2, 1, 0, 0, 0},
      {"GEOGCS[\"GCS_Tokyo\"]", kResultSuccess, 1, 1, 0, 0, 0},
      {"GEOGCS[\"" + platform::Cp932FromUtf8("日本測地系2011[JGD2011]") + "\"]", kResultSuccess, 3, 1, 0, 0, 0},
      {"GEOGCS[\"" + platform::Cp932FromUtf8("日本測地系2000[JGD2000]") + "\"]", kResultSuccess, 2, 1, 0, 0, 0},
      {"GEOGCS[\"GCS_North_American_1983\"]", kResultBadFormat, 0, 0, 0, 0, 0},
      {" PROJCS[\"JGD_2011_Japan_Zone_9" + kTail, kResultSuccess, 0, 0, 0, 0, 0},
      {"COMPD_CS[\"JGD2011 + height\",PROJCS[\"JGD_2011_Japan_Zone_9\"]]", kResultSuccess, 0, 0, 0, 0, 0},
      {"\nPROJCS[\"JGD_2011_Japan_Zone_9" + kTail, kResultSuccess, 0, 0, 0, 0, 0},
      {"", kResultBadFormat, 0, 0, 0, 0, 0},
      {"PROJCS[", kResultBadFormat, 0, 0, 0, 0, 0},
      {"GEOGCS[", kResultBadFormat, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new object for each row, so that values from the row before cannot pass for this one's.
    PrjCoordinates got;
    EXPECT_EQ(ParsePrj(Bytes(c.text), got), c.result) << c.text;
    EXPECT_EQ(got.datum, c.datum) << c.text;
    EXPECT_EQ(got.coordinateKind, c.kind) << c.text;
    EXPECT_EQ(got.unit, c.unit) << c.text;
    EXPECT_EQ(got.planeZone, c.planeZone) << c.text;
    EXPECT_EQ(got.utmZone, c.utmZone) << c.text;
  }
  // The result code alone cannot tell a southern zone from an unknown system such as NAD83 zone
  // 10N, as both give kResultBadFormat. This flag can.
  PrjCoordinates southern;
  ParsePrj(Bytes("PROJCS[\"WGS_1984_UTM_Zone_54S" + kTail), southern);
  EXPECT_TRUE(southern.southernUtm);
}

TEST(Prj, ReadingSetsTheLayerOrLeavesItAsItWas) {
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  KivData layer;
  // These start values differ from what the southern file names (datum 4, kind 4, metre), so a
  // field written before the refusal would show.
  layer.SetDatum(1);
  layer.SetCoordinateKind(2);
  layer.SetUnit(5);
  layer.SetPlaneZone(5);

  // A southern zone: the warning, 14, and the layer untouched although the datum and kind
  // were recognised first.
  testsupport::WriteFileBytes(dir / "s.prj", "PROJCS[\"WGS_1984_UTM_Zone_54S" + kTail);
  EXPECT_EQ(ReadPrj(layer, (dir / "s.prj").string()), kResultBadFormat);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"南半球のUTM座標系に対応していません。"}));
  EXPECT_EQ(layer.Datum(), 1);
  EXPECT_EQ(layer.CoordinateKind(), 2);
  EXPECT_EQ(layer.PlaneZone(), 5);
  EXPECT_EQ(layer.UtmZone(), 0);

  // No message is expected from here on. A missing file and an empty one differ by result code
  // alone, and the check at the end of the test covers both, along with the long line.
  ui.Clear();
  EXPECT_EQ(ReadPrj(layer, (dir / "missing.prj").string()), kResultCannotOpen);
  testsupport::WriteFileBytes(dir / "empty.prj", "");
  EXPECT_EQ(ReadPrj(layer, (dir / "empty.prj").string()), kResultBadFormat);
  EXPECT_EQ(layer.Datum(), 1);

  // A line longer than the reader takes: still one line, its tail unseen.
  testsupport::WriteFileBytes(dir / "long.prj", "PROJCS[\"JGD_2011_UTM_Zone_54N\"" + std::string(2000, ' ') +
                                                    ",UNIT[\"Meter\",1.0]]\r\n");
  EXPECT_EQ(ReadPrj(layer, (dir / "long.prj").string()), kResultSuccess);
  EXPECT_EQ(layer.Datum(), 3);
  EXPECT_EQ(layer.CoordinateKind(), 4);
  EXPECT_EQ(layer.UtmZone(), 54);
  EXPECT_EQ(layer.Unit(), 5);  // unchanged: the unit lay beyond the line's limit
  EXPECT_TRUE(ui.Texts().empty());
}

TEST(Prj, WrittenTexts) {
  // The whole text is compared, so a change in digits, order or spacing fails here. The WGS 84
  // radius is 6378137 in this text but 6378137.0 in the UTM text further down; the two forms are
  // not interchangeable.
  EXPECT_EQ(MakeGeographicPrj(4),
            "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
  // The central meridian of 132 degrees 10 minutes is written as 132 + 10/60 = 132.1666666666667,
  // with thirteen decimals. Datum and zone are both 3 here, so it is the later call with 1 and 12
  // that shows which argument comes first.
  EXPECT_EQ(MakePlanePrj(3, 3),
            "PROJCS[\"JGD_2011_Japan_Zone_3\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID["
            "\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
            "0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],"
            "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",132.1666666666667],"
            "PARAMETER[\"Scale_Factor\",0.9999],PARAMETER[\"Latitude_Of_Origin\",36.0],UNIT[\"Meter\",1.0]]");
  // The central meridian follows from the zone: 6 * 54 - 183 = 141. The last argument is a
  // northing, and zero, the equator itself, is still accepted.
  EXPECT_EQ(MakeUtmPrj(3, 54, 0.0),
            "PROJCS[\"JGD_2011_UTM_Zone_54N\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID["
            "\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
            "0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\","
            "500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",141.0],"
            "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
  // With start position 0 rfind can match only at the beginning, which makes this a prefix test.
  // Datum 1 puts no datum name in front of Japan_Zone.
  EXPECT_EQ(MakePlanePrj(1, 12).rfind("PROJCS[\"Japan_Zone_12\",GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID["
                                      "\"Bessel_1841\",6377397.155,299.1528128]],PRIMEM",
                                      0),
            0u);
  EXPECT_NE(MakeUtmPrj(4, 54, 1.0).find("SPHEROID[\"WGS_1984\",6378137.0,"), std::string::npos);

  // Nothing is written outside the known datums and zones, or for data south of the equator.
  EXPECT_EQ(MakeGeographicPrj(0), "");
  EXPECT_EQ(MakeGeographicPrj(5), "");
  EXPECT_EQ(MakePlanePrj(4, 9), "");
  EXPECT_EQ(MakePlanePrj(3, 0), "");
  EXPECT_EQ(MakePlanePrj(3, 20), "");
  EXPECT_EQ(MakeUtmPrj(3, 61, 0), "");
  EXPECT_EQ(MakeUtmPrj(3, 54, -1), "");
  EXPECT_EQ(MakeUtmPrj(0, 54, 0), "");

  // Every text written reads back to what it was written for.
  for (int datum = 1; datum <= 4; ++datum) {
    // All rounds for a datum share this object. Each parse is therefore an ASSERT, since after a
    // failed one the comparisons could be looking at values from an earlier text.
    PrjCoordinates got;
    ASSERT_EQ(ParsePrj(Bytes(MakeGeographicPrj(datum)), got), kResultSuccess);
    EXPECT_EQ(got.datum, datum);
    EXPECT_EQ(got.coordinateKind, 1);
    EXPECT_EQ(got.unit, 1);
    for (int zone = 1; zone <= 60; ++zone) {
      ASSERT_EQ(ParsePrj(Bytes(MakeUtmPrj(datum, zone, 0)), got), kResultSuccess);
      EXPECT_EQ(got.datum, datum);
      EXPECT_EQ(got.utmZone, zone);
      EXPECT_EQ(got.unit, 2);
      // Plane texts exist for datums 1 to 3 and zones 1 to 19. Beyond those MakePlanePrj gives an
      // empty string, which ParsePrj refuses.
      if (zone > 19 || datum == 4) continue;
      ASSERT_EQ(ParsePrj(Bytes(MakePlanePrj(datum, zone)), got), kResultSuccess);
      EXPECT_EQ(got.datum, datum);
      EXPECT_EQ(got.coordinateKind, 2);
      EXPECT_EQ(got.planeZone, zone);
    }
  }
}

TEST(Prj, WritersFollowTheLayer) {
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  KivData layer;
  layer.SetDatum(3);
  layer.SetCoordinateKind(2);
  layer.SetPlaneZone(9);
  const std::string path = (dir / "a.prj").string();
  // The return value is 1 for a file written and 0 for none.
  EXPECT_EQ(WritePrj(layer, path), 1);
  EXPECT_EQ(testsupport::ReadFileBytes(path), MakePlanePrj(3, 9));

  layer.SetCoordinateKind(4);
  layer.SetUtmZone(54);
  // The second number is the lower edge. At -10 it lies south of the equator, and that is enough
  // to refuse the whole layer although the upper edge is at 100.
  layer.SetExtent(FRECT{300000, -10, 400000, 100});
  // The file from the plane zone is still there; unless it is removed first, the check for its
  // absence says nothing about this call.
  fs::remove(path);
  EXPECT_EQ(WritePrj(layer, path), 0);  // reaches below the equator
  EXPECT_FALSE(fs::exists(path));
  layer.SetExtent(FRECT{300000, 3900000, 400000, 4000000});
  EXPECT_EQ(WritePrj(layer, path), 1);

  // Kind 3 gets no projection text. The file from the call before stays on disk, so only the
  // return value is checked.
  layer.SetCoordinateKind(3);
  EXPECT_EQ(WritePrj(layer, path), 0);
  EXPECT_TRUE(ui.Texts().empty());

  // The refusals above were silent. A file that cannot be opened also gives 0, but the user is
  // told. Kind 1 has a text for datum 3, so this call gets as far as opening the file.
  layer.SetCoordinateKind(1);
  EXPECT_EQ(WritePrj(layer, (dir / "missing" / "a.prj").string()), 0);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "PROJECTION ファイル " + (dir / "missing" / "a.prj").string() + " を開くことができません。");
}

// Runs the commands at the same time (each a process of its own, as the tools take a few
// tenths of a second to start) and gives their standard outputs in order.
std::vector<std::string> RunTogether(const testsupport::TempDir& dir,
                                     const std::vector<std::vector<std::string>>& commands) {
  // Inside single quotes the shell takes everything literally except the quote itself, so that one
  // is closed, escaped and opened again: a'b becomes 'a'\''b'. Paths with spaces and the "ESRI
  // Shapefile" argument stay whole this way.
  auto quote = [](const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string script;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    for (const std::string& arg : commands[i]) script += quote(arg) + " ";
    // Each command runs in the background with an output file of its own, so the outputs cannot
    // mix. Error output is dropped, and a tool that fails shows up as text the caller does not
    // expect.
    script += "> " + quote((dir / ("out" + std::to_string(i))).string()) + " 2>/dev/null &\n";
  }
  // Without the wait the shell could end while the tools are still writing, and the files would be
  // read half done.
  script += "wait\n";
  testsupport::Run({"sh", "-c", script});
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    outputs.push_back(testsupport::ReadFileBytes(dir / ("out" + std::to_string(i))));
  }
  return outputs;
}

// Our files as PROJ identifies them, and GDAL's texts of the same systems read back.
TEST(Prj, ReferenceToolsAgree) {
  // The commands run as one batch and the checks index into their outputs, so all three tools are
  // needed and one missing skips the whole test.
  if (!testsupport::HaveTool("projinfo") || !testsupport::HaveTool("gdalsrsinfo") ||
      !testsupport::HaveTool("ogr2ogr")) {
    GTEST_SKIP() << "projinfo (proj-bin) or gdalsrsinfo, ogr2ogr (gdal-bin) missing";
  }
  testsupport::TempDir dir;
  struct Case {
    const char* note;
    std::string text;
    const char* epsg;
    int datum, kind, planeZone, utmZone;
  };
  // The JGD2011 plane zones are numbered in sequence from EPSG 6669 for zone 1, so zone 9 is 6669
  // + 8 = 6677.
  const Case cases[] = {
      {"JGD2011 plane zone 9", MakePlanePrj(3, 9), "6677", 3, 2, 9, 0},
      {"JGD2011 plane zone 1", MakePlanePrj(3, 1), "6669", 3, 2, 1, 0},
      {"JGD2011 UTM 54", MakeUtmPrj(3, 54, 0), "6691", 3, 4, 0, 54},
      {"JGD2011 geographic", MakeGeographicPrj(3), "6668", 3, 1, 0, 0},
  };
  std::vector<std::vector<std::string>> commands;
  // Each case adds two commands in this order, so case i finds projinfo's answer at out[2 * i] and
  // GDAL's text at out[2 * i + 1]. A command added here shifts the indexes used below.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const fs::path file = dir / ("our" + std::to_string(i) + ".prj");
    testsupport::WriteFileBytes(file, cases[i].text);
    commands.push_back({"projinfo", "--identify", "-o", "PROJ", "@" + file.string()});
    commands.push_back({"gdalsrsinfo", "-o", "wkt_esri", "--single-line", std::string("EPSG:") + cases[i].epsg});
  }
  // A southern UTM zone, and the projection file ogr2ogr writes beside a shapefile.
  commands.push_back({"gdalsrsinfo", "-o", "wkt_esri", "--single-line", "EPSG:32754"});
  testsupport::WriteFileBytes(dir / "p.csv", "id,WKT\n1,POINT(-5000 20000)\n");
  // The option -a_srs labels the point with the system without moving it. The printed output of
  // this command is not used; what counts is the p.prj it leaves in dir.
  commands.push_back({"ogr2ogr", "-f", "ESRI Shapefile", "-a_srs", "EPSG:6669", (dir / "p.shp").string(),
                      (dir / "p.csv").string()});
  const std::vector<std::string> out = RunTogether(dir, commands);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string& identified = out[2 * i];
    // The 100 % is part of the search, so a match that PROJ holds to be merely likely fails.
    EXPECT_NE(identified.find(std::string("EPSG:") + c.epsg + ": 100 %"), std::string::npos)
        << c.note << "\n" << identified;
    const std::string& esri = out[2 * i + 1];
    PrjCoordinates got;
    ASSERT_EQ(ParsePrj(Bytes(esri), got), kResultSuccess) << c.note << "\n" << esri;
    EXPECT_EQ(got.datum, c.datum) << c.note;
    EXPECT_EQ(got.coordinateKind, c.kind) << c.note;
    EXPECT_EQ(got.planeZone, c.planeZone) << c.note;
    EXPECT_EQ(got.utmZone, c.utmZone) << c.note;
    // Only the geographic case is in degrees; the plane and UTM cases must give metres, although
    // their texts hold a degree unit too.
    EXPECT_EQ(got.unit, c.kind == 1 ? 1 : 2) << c.note;
  }

  platform::ScopedRecordingUi ui;
  testsupport::WriteFileBytes(dir / "south.prj", out[2 * std::size(cases)]);
  KivData layer;
  // The layer is new, so the zeros checked below show that GDAL's own southern text changes
  // neither kind nor datum, just like the handmade one in the earlier test.
  EXPECT_EQ(ReadPrj(layer, (dir / "south.prj").string()), kResultBadFormat);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"南半球のUTM座標系に対応していません。"}));
  EXPECT_EQ(layer.CoordinateKind(), 0);
  EXPECT_EQ(layer.Datum(), 0);

  // The same layer is used again: a refused reading must not hinder the next one, which fills in
  // datum, kind, zone and unit from zero.
  EXPECT_EQ(ReadPrj(layer, (dir / "p.prj").string()), kResultSuccess);
  EXPECT_EQ(layer.Datum(), 3);
  EXPECT_EQ(layer.CoordinateKind(), 2);
  EXPECT_EQ(layer.PlaneZone(), 1);
  EXPECT_EQ(layer.Unit(), 2);
}

}  // namespace
