// Shapefile backgrounds in work files: the three kinds written with their zone, Tokyo-datum
// switch and display settings, read back to the same layers without a question, saved
// again byte for byte; hostile lines refused without touching the other layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "layers/ShpBackgroundManager.h"
#include "common/MercatorDisplay.h"
#include "draw/ShpDraw.h"
#include "layers/shp/Shp.h"
#include "layers/shp/ShpWorkLines.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

// Saves and reads work files on a CKivDoc of its own, without CKivApp, over shapefiles that
// ogr2ogr makes from one GeoJSON text. The fixture switches to temporary settings before it
// creates the document. A test then makes its files, fills the document through the layer managers
// or through a hand-written work file, and compares the layers and the text saved again. The kind
// numbers 15, 16 and 17 pick the manager for geographic, plane and UTM files. Work files name
// shapefiles relative to themselves, so both are kept in the same temporary folder.
const char* kLines =
    "{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"n\":1},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[139.75,35.68],[139.77,35.70]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"n\":2},\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[139.70,35.60],[139.71,35.65]],[[139.72,35.61],[139.73,35.62]]]}}]}";

class ShpBackgroundWorkFile : public ::testing::Test {
 protected:
  // The skip comes before anything is changed, so doc_ stays null and TearDown, which still runs,
  // has nothing to restore. Flag and settings path are saved before they are replaced.
  void SetUp() override {
    if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr not installed";
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
    testsupport::WriteFileBytes(dir_ / "lines.geojson", kLines);
  }
  // The document goes first, while the temporary settings file is still current. Settings path and
  // Mercator flag belong to the whole process, so later tests would inherit them if they were not
  // put back.
  void TearDown() override {
    if (!doc_) return;
    doc_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // The options in srs go before the destination and the source. "-a_srs" only labels the
  // coordinates, while "-s_srs" with "-t_srs" reprojects them, so the plane and UTM files hold
  // metres. A failed run is reported, but the path is returned all the same.
  std::string Make(const std::string& name, std::vector<std::string> srs) {
    std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile"};
    argv.insert(argv.end(), srs.begin(), srs.end());
    argv.push_back((dir_ / (name + ".shp")).string());
    argv.push_back((dir_ / "lines.geojson").string());
    EXPECT_EQ(testsupport::Run(argv).exitCode, 0);
    return (dir_ / (name + ".shp")).string();
  }
  // The cast result is dereferenced without a test, so kind must belong to a ShpBackgroundManager,
  // as 15, 16 and 17 do here.
  ShpBackgroundManager& Manager(int kind) {
    return *dynamic_cast<ShpBackgroundManager*>(doc_->ManagerOfKind(kind));
  }
  // Needs at least one layer: a failed EXPECT does not return, and back() on an empty list is
  // undefined. The reference lives only as long as the layer, so fetch it again after
  // ReadWorkFile, which closes everything.
  const Shp& Only(int kind) {
    EXPECT_EQ(Manager(kind).Layers().size(), 1u);
    return *dynamic_cast<const Shp*>(Manager(kind).Layers().back().get());
  }
  // Work files are CP932 with CRLF line ends, so the UTF-8 literals of this source are converted
  // before they are written as bytes.
  static void WriteWorkText(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    testsupport::WriteFileBytes(path, text);
  }

  testsupport::TempDir dir_;
  bool mercator_ = false;
  fs::path previous_;
  std::unique_ptr<CKivDoc> doc_;
};

TEST_F(ShpBackgroundWorkFile, TheThreeKindsComeBackAsTheyWere) {
  platform::ScopedRecordingUi ui;
  const std::string geo = Make("geo", {"-a_srs", "EPSG:6668"});
  // A plane file without projection file, zone from its name, Tokyo datum by the answer.
  const std::string plane = Make("09tokyo", {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"});
  // Without the projection file only the leading "09" of the name is left to give the zone,
  // checked as 9 after reading back.
  fs::remove(dir_ / "09tokyo.prj");
  const std::string utm = Make("utm54", {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:32654"});

  ASSERT_TRUE(Manager(17).OpenFiles({utm}, 17, OpenShapefileBackground));
  // Loading and registering are separate steps here, so that the datum choice is passed as an
  // argument instead of being asked. It shows up as the closing 1 of "ShpxyFile=09tokyo.shp,9,1".
  OpenedLayer opened = LoadShapefileBackground(plane, 16, true, 0, true);
  ASSERT_TRUE(opened.layer);
  Manager(16).Register(std::move(opened.layer), plane);
  ASSERT_TRUE(Manager(15).OpenFiles({geo}, 15, OpenShapefileBackground));
  ASSERT_TRUE(ui.shown().empty());

  // The numbers differ from one another and one is negative, so that a field swapped or a sign
  // lost in the display line shows in the full comparison below.
  DrawSetting changed = Manager(15).Layers().back()->GetDrawSettings();
  changed.lineColor = 0x123456;
  changed.lineStyle = 3;
  changed.shapeRangeOn = 1;
  changed.shapeRangeMax = 50000;
  changed.shapeRangeMin = 100;
  changed.labelStyle.font.height = -21;
  ASSERT_TRUE(Manager(15).Layers().back()->SetDrawSettings(changed));
  // Copied by value, because reading the work file destroys this layer. Parts count from 1 and
  // points from 0: parts[1].points[0] is the first point of the first line, as the 139.75 checked
  // for the UTM layer shows.
  const FPOINT planeFirst = Only(16).Contents().parts[1].points[0];

  const fs::path work = dir_ / "map.wrk";
  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(work);
  // Each text runs over the line end into the next key, so finding it also proves that the display
  // line directly follows its path line. The geographic line carries the datum switch, the plane
  // line zone and switch, the UTM line neither.
  for (const char* line : {"ShpFile=geo.shp,0\r\nShpDisp1=", "ShpxyFile=09tokyo.shp,9,1\r\nShpxyDisp1=",
                           "ShputmFile=utm54.shp\r\nShputmDisp="}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }

  // Read back: everything closed first, then the same layers without a question.
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  const Shp& planeBack = Only(16);
  EXPECT_EQ(planeBack.PlaneZone(), 9);
  EXPECT_TRUE(planeBack.TokyoConverted());
  EXPECT_NEAR(planeBack.Contents().parts[1].points[0].x, planeFirst.x, 1e-9);
  EXPECT_NEAR(planeBack.Contents().parts[1].points[0].y, planeFirst.y, 1e-9);
  EXPECT_FALSE(Only(15).TokyoConverted());
  EXPECT_EQ(Only(15).GetDrawSettings(), changed);
  // This longitude went to UTM metres in ogr2ogr and back to degrees in the reader, so it is
  // compared with the source to 1e-6 degrees, about 0.1 m.
  EXPECT_NEAR(Only(17).Contents().parts[1].points[0].x, 139.75, 1e-6);
  // The vector order comes back as it was: UTM, plane, geographic.
  EXPECT_LT(text.find("ShputmFile="), text.find("ShpxyFile="));
  // "ShpFile=" does not occur inside "ShpxyFile=" or "ShputmFile=", so each search finds its own
  // kind.
  EXPECT_LT(text.find("ShpxyFile="), text.find("ShpFile="));
  ASSERT_EQ(doc_->VectorOrder().size(), 3u);
  EXPECT_EQ(doc_->VectorOrder()[0].layer->DataKind(), 17);
  EXPECT_EQ(doc_->VectorOrder()[1].layer->DataKind(), 16);
  EXPECT_EQ(doc_->VectorOrder()[2].layer->DataKind(), 15);

  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(work), text) << "opened and saved again";

  // A work file saved elsewhere names the files relative to itself.
  fs::create_directories(dir_ / "sub");
  ASSERT_EQ(doc_->WriteWorkFile((dir_ / "sub" / "other.wrk").string()), kResultSuccess);
  EXPECT_NE(testsupport::ReadFileBytes(dir_ / "sub" / "other.wrk").find("ShpFile=../geo.shp,0\r\n"),
            std::string::npos);
}

// ReadWorkFile reports success although lines are refused; a refusal is seen only in the layers
// that are missing and in the lines written back.
TEST_F(ShpBackgroundWorkFile, HostileLinesAreRefused) {
  platform::ScopedRecordingUi ui;
  Make("geo", {"-a_srs", "EPSG:6668"});
  Make("plane", {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"});
  std::string tooMany = "8";
  // Forty turns after the leading 8 give 41 fields.
  for (int i = 1; i < 41; ++i) tooMany += ",1";
  DrawSetting old;
  old.fillColor = 0xFF0000;
  const fs::path work = dir_ / "hostile.wrk";
  WriteWorkText(work, {
                          "ShpxyFile=plane.shp,99,1",  // zone out of range: refused, kept
                          "ShpxyDisp1=" + tooMany,     // belongs to no opened layer
                          "ShpFile=geo.shp,5",         // switch out of range
                          "ShpFile=geo.shp",           // no switch: 0
                          "ShpDisp1=1,2,3",            // too few fields: ignored
                          "ShputmDisp=8,1,1",          // no UTM layer open
                      });
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  EXPECT_TRUE(Manager(16).Layers().empty());
  EXPECT_TRUE(Manager(17).Layers().empty());
  // Three path lines were given and one opens: geo.shp without a switch.
  ASSERT_EQ(Manager(15).Layers().size(), 1u);
  EXPECT_FALSE(Only(15).TokyoConverted());
  // "ShpDisp1=1,2,3" directly followed the opened layer, so these settings would have changed had
  // the short line been taken.
  EXPECT_EQ(Only(15).GetDrawSettings().layerFlags, ShpDraw::DefaultSettings().layerFlags);
  EXPECT_EQ(Only(15).GetDrawSettings().lineColor, ShpDraw::DefaultSettings().lineColor);

  // The refused path lines are kept as written; the layer that opened is written anew.
  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(work);
  EXPECT_NE(text.find("ShpxyFile=plane.shp,99,1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ShpFile=geo.shp,5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ShpFile=geo.shp,0\r\nShpDisp1="), std::string::npos) << text;

  // An older display line applies to the layer just opened; a display line without a
  // layer of its own does not fall onto the one opened before.
  WriteWorkText(work, {"ShpFile=geo.shp,0", "ShpDisp=8,9,9,11,255,1,65280,16711680,8,1,2,3",
                       "ShpDisp1=" + formats::shp::FormatShpDispValue(DrawSetting{})});
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  // 16711680 in the older line is 0xFF0000, which arrives as both fill and border colour. The
  // ShpDisp1 line after it holds a whole default setting and would replace these values if it were
  // applied to the same layer.
  const DrawSetting read = Only(15).GetDrawSettings();
  EXPECT_EQ(read.fillColor, 0xFF0000u);
  EXPECT_EQ(read.borderColor, 0xFF0000u);
  EXPECT_EQ(read.borderStyle, 2);
  EXPECT_TRUE(ui.shown().empty());
}

// A group line stands after its members and takes the layers just before it; c.shp comes later and
// stays outside.
TEST_F(ShpBackgroundWorkFile, AGroupOfShapefilesComesBackAfterItsMembers) {
  platform::ScopedRecordingUi ui;
  Make("a", {"-a_srs", "EPSG:6668"});
  Make("b", {"-a_srs", "EPSG:6668"});
  Make("c", {"-a_srs", "EPSG:6668"});
  const fs::path work = dir_ / "g.wrk";
  // The group name itself contains a comma, so the member count 2 and the expanded switch 1 have
  // to be taken from the end of the line.
  WriteWorkText(work, {"ShpFile=a.shp,0", "ShpFile=b.shp,0", "ShpGroup=道,路,2,1", "ShpFile=c.shp,0"});
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  // The reference and the layer pointers below belong to the document, so they must not be used
  // after the second ReadWorkFile.
  const std::vector<DocOrderEntry>& order = doc_->VectorOrder();
  ASSERT_EQ(order.size(), 4u);
  KivData* group = order[2].layer;
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->DataKind(), kDataKindShpGroup);
  EXPECT_EQ(group->DisplayName(), "道,路");
  EXPECT_TRUE(group->IsGroupExpanded());
  ASSERT_EQ(group->Members().size(), 2u);
  EXPECT_EQ(group->Members()[0], order[0].layer) << "b, the newest, was listed first";
  EXPECT_EQ(order[1].layer->ParentGroup(), group);
  EXPECT_EQ(order[3].layer->ParentGroup(), nullptr);

  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);
  const std::string once = testsupport::ReadFileBytes(work);
  // The file was read as raw bytes, so the text searched for has to be CP932 too.
  const std::size_t line = once.find(platform::Cp932FromUtf8("ShpGroup=道,路,2,1\r\n"));
  ASSERT_NE(line, std::string::npos) << once;
  EXPECT_LT(once.find("ShpFile=b.shp"), line);
  EXPECT_GT(once.find("ShpFile=c.shp"), line);
  // The comparison is with the first saved text, not the hand-written one, which has no display
  // lines.
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);
  EXPECT_EQ(testsupport::ReadFileBytes(work), once);
}

}  // namespace
