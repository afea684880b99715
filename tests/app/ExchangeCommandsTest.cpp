// The exchange commands of the File menu in the running program: a GPX track imported from
// the import menu through the read menu and the mapping dialogs, a layer exported as KMZ and
// KML (checked by python's zipfile and ogrinfo) and imported back, a line layer exported as
// GPX and read by gpsbabel, and the questions, menus and cancels around them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/ExchangeCommands.h"
#include "app/commands/KmlImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "formats/kml/Kmz.h"
#include "common/MercatorDisplay.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Settings;

// Command ids, passed to the frame's router to run a command and, for the export, to the frame's
// action lookup to read its enabled state.
constexpr int kImport = 32774;
constexpr int kExport = 32775;
// How often a scripted dialog is looked for.
constexpr int kPollMs = 5;

using testsupport::Click;
using testsupport::OnDialog;

// The box is found by its object name. An ASSERT returns from this helper only, so a missing or
// disabled box records a failure while the dialog script that called Tick runs on to its own click
// and still closes the dialog.
void Tick(QWidget* dialog, const char* box) {
  auto* b = dialog->findChild<QCheckBox*>(box);
  ASSERT_NE(b, nullptr) << box;
  ASSERT_TRUE(b->isEnabled()) << box;
  b->setChecked(true);
}

// A walk of two tracks, the first in two segments, with times in UTC.
constexpr const char* kWalkGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <trk><name>朝の散歩</name>
  <trkseg>
   <trkpt lat="35.681236" lon="139.767125"><ele>3.5</ele><time>2024-05-01T00:00:00Z</time></trkpt>
   <trkpt lat="35.682000" lon="139.768000"><time>2024-05-01T00:01:00Z</time></trkpt>
  </trkseg>
  <trkseg>
   <trkpt lat="35.683000" lon="139.770000"><time>2024-05-01T00:02:00Z</time></trkpt>
  </trkseg>
 </trk>
 <trk><name>帰り道</name>
  <trkseg>
   <trkpt lat="35.690000" lon="139.700000"/>
   <trkpt lat="35.691000" lon="139.701000"/>
   <trkpt lat="35.692000" lon="139.700500"/>
  </trkseg>
 </trk>
</gpx>
)";

// Gives each test its own temporary folder, settings file, TMPDIR and application. The settings
// path, the Mercator display flag and TMPDIR belong to the whole process, so they are saved before
// a test and put back after it; otherwise one test would change the next.
class ExchangeCommands : public ::testing::Test {
 protected:
  // The settings file and TMPDIR are switched before the application is built, so that its start
  // already runs against the temporary folder. If InitInstance fails, gtest skips the test body
  // but still calls TearDown, which therefore must not rely on doc_ or frame_.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    // The KMZ export's private folders go here, so that the test sees what is left.
    fs::create_directories(dir_ / "tmp");
    // getenv points into the environment, which the setenv below may change, so the value is
    // copied first. An unset variable is kept apart from an empty one as nullopt, because TearDown
    // has to undo the two cases differently.
    const char* tmp = std::getenv("TMPDIR");
    previousTmp_ = tmp != nullptr ? std::optional<std::string>(tmp) : std::nullopt;
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
    // Set after InitInstance, so that whatever the start does with the flag, a test begins in
    // degrees. A test that wants Web Mercator turns it on before it opens a layer.
    SetMercatorDisplayFlag(false);
  }
  // The application goes first, while the settings file and TMPDIR still point into the temporary
  // folder; whatever it writes on closing then stays out of the user's own settings.
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
    if (previousTmp_) {
      setenv("TMPDIR", previousTmp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // Opens a fixture layer the way a user would: make fills a layer, it is saved under name in the
  // temporary folder, and the document opens that file. Opening is expected to make the layer the
  // edit layer, which is what is returned. The layer belongs to the document, so the reference
  // holds only as long as the document keeps it.
  Gen& Open(Gen* (*make)(Gen&), const std::string& name) {
    const std::string path = (dir_ / name).string();
    {
      // This layer serves only to write the file. The block ends its life before the document
      // opens the same path.
      Gen layer;
      make(layer);
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(doc_->Users().OpenUserLayers({path}));
    return *dynamic_cast<Gen*>(doc_->Users().EditLayer());
  }
  // Action states are brought up to date in the idle update, so that has to run first; without it
  // the answer could be from before the last layer was opened.
  bool Enabled(int id) {
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->isEnabled();
  }
  // Compares the file name alone, so a layer is found whether its path name carries a folder or
  // not. Returns null when no layer has the name or when the one found is not a Gen.
  Gen* LayerNamed(const std::string& name) {
    for (const auto& layer : doc_->Users().Layers()) {
      if (fs::path(layer->PathName()).filename() == name) return dynamic_cast<Gen*>(layer.get());
    }
    return nullptr;
  }
  // Runs the export command: Yes, the format's button, the file, then the option dialog's
  // OK (or Cancel).
  void Export(platform::ScopedRecordingUi& ui, const char* button, const std::string& path,
              const std::string& optionDialog, const char* optionButton = "1") {
    // The answers and dialog handlers are all laid out before the command starts, because Execute
    // comes back only after the modal dialogs have been closed.
    ui.Script({Answer::Yes});
    ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
    OnDialog("321", [=](QWidget* menu) {
      // The handler of the option dialog is set from within the menu's handler and before the
      // menu's button is clicked, since that click is what lets the export go on to the option
      // dialog.
      OnDialog(optionDialog, [=](QWidget* options) { Click(options, optionButton); });
      Click(menu, button);
    });
    // A failure here leaves Export but not the test that called it; that test goes on to its own
    // checks.
    ASSERT_TRUE(frame_->Router().Execute(kExport));
  }

  // Declared first and so destroyed last, after the application that works in the folder.
  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::optional<std::string> previousTmp_;
  std::unique_ptr<CKivApp> app_;
  // This pointer and frame_ are borrowed from app_ and are invalid once TearDown has reset it.
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

// Drives the whole import: menu 331, read menu 339, then mapping dialog 337 for the lines and 338
// for the polygons. Each handler sets up the next one before its own click, so the nesting of the
// lambdas is the order of the dialogs.
TEST_F(ExchangeCommands, GpxTracksImportedFromTheImportMenu) {
  platform::ScopedRecordingUi ui;
  const fs::path gpx = dir_ / "walk.gpx";
  testsupport::WriteFileBytes(gpx, kWalkGpx);
  // The answer to the file dialog that the import command opens once the GPX button is clicked.
  ui.ScriptFiles({gpx.string()});
  OnDialog("331", [](QWidget* menu) {
    OnDialog("339", [](QWidget* read) {
      EXPECT_EQ(read->windowTitle().toStdString(), "GPXファイル walk.gpx の読み込み");
      // The file holds tracks only.
      for (const char* off : {"1021", "1022", "1023", "1024"}) {
        // A product's check box and the edit field for its layer name are 100 ids apart: box 1021
        // goes with field 1121, and box 1026 with field 1126, which is read below. A product
        // without data has its box disabled and its name empty.
        EXPECT_FALSE(read->findChild<QCheckBox*>(off)->isEnabled()) << off;
        EXPECT_TRUE(read->findChild<QLineEdit*>(QString::number(std::atoi(off) + 100))->text().isEmpty());
      }
      EXPECT_EQ(read->findChild<QLineEdit*>("1126")->text().toStdString(), "walk_trk.gen");
      // Box 1026 makes the line layer walk_trk.gen and box 1027 the polygon layer walk_trk_a.gen.
      Tick(read, "1026");
      Tick(read, "1027");
      OnDialog("337", [](QWidget* lines) {
        EXPECT_EQ(lines->windowTitle().toStdString(), "トラック → 線データ walk_trk.gen に読み込み");
        OnDialog("338", [](QWidget* polygons) { Click(polygons, "1"); });
        Click(lines, "1");
      });
      Click(read, "1");
    });
    Click(menu, "1078");
  });
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  // The streamed part is evaluated only when the check fails, that is when there is at least one
  // text, so front() is not called on an empty list.
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "GPXファイルの選択");

  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  Gen* lines = LayerNamed("walk_trk.gen");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->GeometryKind(), kKindLine);
  // The two lines are the first track's first segment, with two points, and the second track's
  // only segment, with three.
  ASSERT_EQ(lines->GetLineCount(), 2);
  // Each segment is a line of its own: the first track's second segment, of one point,
  // makes none, and no line crosses the gap to it.
  EXPECT_EQ(lines->Line(1).points.size(), 2u);
  // Lines are counted from 1 but the points within a line from 0, so this is the second point of
  // the first line.
  EXPECT_NEAR(lines->Line(1).points[1].x, 139.768, 1e-12);
  EXPECT_NEAR(lines->Line(1).points[1].y, 35.682, 1e-12);
  EXPECT_EQ(lines->Line(1).colour, 0x4080FFu);
  const GENATR* first = lines->GetAttributes(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->fields[kAttrTitle], "朝の散歩");
  // Registration date and update time in Japan time, remarks the UTC time of the first point.
  EXPECT_EQ(first->fields[1], "2024-05-01");
  // Japan time is nine hours ahead of UTC: 00:00:00Z becomes 09:00:00 on the same day, so the date
  // above does not change.
  EXPECT_EQ(first->fields[8], "09:00:00");
  EXPECT_EQ(first->fields[7], "2024-05-01T00:00:00Z");
  EXPECT_NE(lines->EditCount(), 0) << "new data asks to be saved";

  Gen* polygons = LayerNamed("walk_trk_a.gen");
  ASSERT_NE(polygons, nullptr);
  EXPECT_EQ(polygons->GeometryKind(), kKindPolygon);
  // Polygons are made per track and not per segment. The first track's segments have two points
  // and one, too few for a ring by themselves, but together they give three and so a polygon; the
  // second track gives the other.
  ASSERT_EQ(polygons->GetPolygonCount(), 2);
  EXPECT_EQ(polygons->Polygon(1).fillColour, 0xC0C0C0u);
  EXPECT_EQ(polygons->Polygon(1).boundaryColour, 0xA0A0A0u);
  EXPECT_EQ(polygons->Polygon(1).fillCode, 6);
  EXPECT_EQ(polygons->Polygon(1).boundaryStyle, 1);
  // The polygons are built after the lines, and the layer added last ends up as the edit layer.
  EXPECT_EQ(doc_->Users().EditLayer(), polygons);
  // The remembered folder is kept with a slash at its end, so the bare path would not compare
  // equal.
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderGpx), dir_.path().string() + "/");
}

// Calls the opener directly, so the path is an argument and neither the import menu nor a file
// dialog has to be scripted. The first four files are turned away before any read menu; the later
// ones reach it and are cancelled in part or in whole.
TEST_F(ExchangeCommands, GpxFilesThatHoldNothingOrAreNoGpx) {
  platform::ScopedRecordingUi ui;
  const fs::path empty = dir_ / "empty.gpx";
  testsupport::WriteFileBytes(empty, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><metadata/></gpx>\n");
  const fs::path broken = dir_ / "broken.gpx";
  // The waypoint and the root element are left open, so the parser fails at the end of the file
  // although a point has already begun.
  testsupport::WriteFileBytes(broken, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\">");
  // A document on one line is still GPX; a text file is not.
  const fs::path oneLine = dir_ / "one.gpx";
  testsupport::WriteFileBytes(oneLine, "<?xml version=\"1.0\"?><gpx version=\"1.1\"><metadata/></gpx>");
  const fs::path text = dir_ / "text.gpx";
  testsupport::WriteFileBytes(text, "139.5,35.5\n");
  const OpenedLayer nothing = OpenGpxFile(empty.string(), kDataKindGpx);
  EXPECT_TRUE(nothing.imported.empty());
  const OpenedLayer failed = OpenGpxFile(broken.string(), kDataKindGpx);
  EXPECT_TRUE(failed.imported.empty());
  EXPECT_TRUE(OpenGpxFile(oneLine.string(), kDataKindGpx).imported.empty());
  EXPECT_TRUE(OpenGpxFile(text.string(), kDataKindGpx).imported.empty());
  // One message per file, in the order of the calls. The check is fatal because the lines below
  // index the list.
  ASSERT_EQ(ui.Texts().size(), 4u);
  EXPECT_EQ(ui.Texts()[0], empty.string() + "\nVandrelokで読み込めるデータがありませんでした。");
  // Only the path is checked for the malformed file, which leaves the wording of the parse error
  // open.
  EXPECT_NE(ui.Texts()[1].find(broken.string()), std::string::npos);
  EXPECT_EQ(ui.Texts()[2], oneLine.string() + "\nVandrelokで読み込めるデータがありませんでした。");
  EXPECT_EQ(ui.Texts()[3], text.string() + " を開けませんでした。\nGPXファイル ではありません。");

  // Cancel in the read menu builds nothing.
  const fs::path walk = dir_ / "walk.gpx";
  testsupport::WriteFileBytes(walk, kWalkGpx);
  OnDialog("339", [](QWidget* read) { Click(read, "2"); });
  EXPECT_TRUE(OpenGpxFile(walk.string(), kDataKindGpx).imported.empty());
  // Cancel in a product's mapping dialog skips that product only.
  OnDialog("339", [](QWidget* read) {
    Tick(read, "1025");
    Tick(read, "1026");
    // Both products use a dialog named 337, so the name cannot tell them apart. The order does:
    // the points dialog comes first and is cancelled, and the handler set up inside it accepts the
    // lines dialog that follows.
    OnDialog("337", [](QWidget* points) {
      OnDialog("337", [](QWidget* lines) { Click(lines, "1"); });
      Click(points, "2");
    });
    Click(read, "1");
  });
  const OpenedLayer one = OpenGpxFile(walk.string(), kDataKindGpx);
  ASSERT_EQ(one.imported.size(), 1u);
  // The name has no folder in front. The KML and KMZ openers differ here: their layers are named
  // with the folder of the file.
  EXPECT_EQ(one.imported[0]->PathName(), "walk_trk.gen");
}

// Takes a point layer out to KMZ and back in through the menus, and checks the archive in between
// with python, so that an error made alike in writing and reading would not go unseen.
TEST_F(ExchangeCommands, LayerExportedAsKmzAndImportedBack) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(Enabled(kExport)) << "no user layer";
  Gen& points = Open(layerfixtures::MakePointLayer, "points.gen");
  EXPECT_TRUE(Enabled(kExport));
  // A folder of its own for the target makes the remembered export folder differ from the one the
  // layer was opened from.
  const std::string kmz = (dir_ / "out" / "points.kmz").string();
  fs::create_directories(dir_ / "out");
  Export(ui, "1074", kmz, "322");
  // Text 0 is the question asked before the menu; it names the edit layer and its kind.
  EXPECT_EQ(ui.Texts().at(0), "他形式で書き出すレイヤは ［ points.gen （点） ］です。\n\n続行しますか？");
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "kmz");
  EXPECT_EQ(ui.saveDialogs()[0].defaultName, "points");
  EXPECT_EQ(ui.saveDialogs()[0].filter, "Google Earth KMZファイル (*.kmz)|*.kmz||");
  ASSERT_TRUE(fs::exists(kmz));
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderExport), (dir_ / "out").string() + "/");
  // Nothing of the export's own folder is left.
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

  // testzip gives None when every member's checksum is right, and the first name in the list shows
  // that doc.kml leads the archive.
  const auto zip = testsupport::RunPython(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(z.testzip(), z.namelist()[0])
)", {kmz});
  EXPECT_EQ(zip.out, "None doc.kml\n");

  // Imported back from the import menu: the same points and titles.
  ui.ScriptFiles({kmz});
  // Button ids count per menu: 1076 stands for KMZ in import menu 331, but for GPX in export menu
  // 321.
  OnDialog("331", [](QWidget* menu) { Click(menu, "1076"); });
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  // The imported layer is appended, so it is the last one; points still refers to the layer opened
  // first.
  auto* back = dynamic_cast<Gen*>(doc_->Users().Layers().back().get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GeometryKind(), kKindPoint);
  ASSERT_EQ(back->GetPointCount(), points.GetPointCount());
  for (int i = 1; i <= points.GetPointCount(); ++i) {
    // The coordinates have gone through decimal text, so they are compared within a billionth of a
    // degree and not exactly.
    EXPECT_NEAR(back->Point(i).x, points.Point(i).x, 1e-9);
    EXPECT_NEAR(back->Point(i).y, points.Point(i).y, 1e-9);
    EXPECT_EQ(back->GetAttributes(i)->fields[kAttrTitle], points.GetAttributes(i)->fields[kAttrTitle]);
  }
}

TEST_F(ExchangeCommands, KmlOfAMercatorLayerIsInDegreesAndReadByOgr) {
  if (!testsupport::HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo missing";
  platform::ScopedRecordingUi ui;
  // Turned on before the layer is opened, because the layer is expected to be in Web Mercator from
  // the moment it is loaded.
  SetMercatorDisplayFlag(true);
  Gen& lines = Open(layerfixtures::MakeLineLayer, "lines.gen");
  ASSERT_EQ(lines.CoordinateKind(), 3) << "shown in Web Mercator";
  // A copy and not a reference: the export may change the layer's coordinates while it works, and
  // a reference would follow them.
  const FPOINT before = lines.Line(1).points[1];
  const std::string kml = (dir_ / "lines.kml").string();
  Export(ui, "1073", kml, "322");
  ASSERT_TRUE(fs::exists(kml));
  EXPECT_EQ(lines.CoordinateKind(), 3) << "back in Web Mercator";
  // Compared exactly on purpose. Converting to degrees and back would leave small rounding
  // differences, so the export has to give the layer its old coordinates to the last bit.
  EXPECT_EQ(lines.Line(1).points[1].x, before.x);
  EXPECT_EQ(lines.Line(1).points[1].y, before.y);
  const auto info = testsupport::Run({"ogrinfo", "-al", "-q", "-geom=ISO_WKT", kml});
  ASSERT_EQ(info.exitCode, 0);
  // Degrees are written here although the layer is shown in metres. ogrinfo prints longitude
  // before latitude.
  EXPECT_NE(info.out.find("LINESTRING (139 35,139.5 35.25,140 35)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("線1"), std::string::npos);
}

TEST_F(ExchangeCommands, LineLayerExportedAsGpxTracksReadByGpsbabel) {
  if (!testsupport::HaveTool("gpsbabel")) GTEST_SKIP() << "gpsbabel missing";
  platform::ScopedRecordingUi ui;
  Gen& lines = Open(layerfixtures::MakeLineLayer, "lines.gen");
  const std::string gpx = (dir_ / "lines.gpx").string();
  // GPX has an option dialog of its own, 324, where KML and KMZ share 322.
  Export(ui, "1076", gpx, "324");
  ASSERT_TRUE(fs::exists(gpx));
  EXPECT_EQ(testsupport::Run({"xmllint", "--noout", gpx}).exitCode, 0);
  const std::string back = (dir_ / "back.gpx").string();
  // The option -t makes gpsbabel handle tracks; by default it carries over waypoints only.
  ASSERT_EQ(testsupport::Run({"gpsbabel", "-t", "-i", "gpx", "-f", gpx, "-o", "gpx,gpxver=1.1", "-F", back}).exitCode, 0);
  const auto parsed = testsupport::RunPython(R"(
import sys, xml.etree.ElementTree as ET
ns = {'g': 'http://www.topografix.com/GPX/1/1'}
for trk in ET.parse(sys.argv[1]).getroot().findall('g:trk', ns):
    for p in trk.findall('g:trkseg/g:trkpt', ns):
        print(p.get('lon'), p.get('lat'), trk.find('g:name', ns).text)
)", {back});
  std::istringstream in(parsed.out);
  // The vertices of all lines in one flat list, in layer order, to be matched against the points
  // of the tracks as python prints them.
  std::vector<FPOINT> expected;
  for (int i = 1; i <= lines.GetLineCount(); ++i)
    expected.insert(expected.end(), lines.Line(i).points.begin(), lines.Line(i).points.end());
  double lon = 0.0, lat = 0.0;
  std::string name;
  std::size_t n = 0;
  // Each row is longitude, latitude and name. The name is read up to the next blank, which works
  // because the fixture's titles contain none. The loop ends at the first row that does not parse.
  while (in >> lon >> lat >> name) {
    // Stops before the list would be indexed past its end when the file has too many points; too
    // few are caught by the count after the loop.
    ASSERT_LT(n, expected.size());
    EXPECT_NEAR(lon, expected[n].x, 1e-9);
    EXPECT_NEAR(lat, expected[n].y, 1e-9);
    // The first line has three vertices, so rows 0 to 2 carry its title and the later ones that of
    // the second line.
    EXPECT_EQ(name, n < 3 ? "線1" : "線2") << "the track name from the title";
    ++n;
  }
  EXPECT_EQ(n, expected.size());
}

TEST_F(ExchangeCommands, QuestionsMenusAndCancels) {
  platform::ScopedRecordingUi ui;
  Open(layerfixtures::MakePolygonLayer, "areas.gen");
  // No at the question: no menu.
  ui.Script({Answer::No});
  // Execute returns true although nothing was exported: it tells that the command was handled, not
  // that a file was written.
  ASSERT_TRUE(frame_->Router().Execute(kExport));
  EXPECT_TRUE(ui.saveDialogs().empty());
  // A polygon layer is offered no GPX.
  ui.Script({Answer::Yes});
  OnDialog("321", [](QWidget* menu) {
    EXPECT_FALSE(menu->findChild<QPushButton*>("1076")->isEnabled());
    EXPECT_TRUE(menu->findChild<QPushButton*>("1073")->isEnabled());
    EXPECT_TRUE(menu->findChild<QPushButton*>("1074")->isEnabled());
    EXPECT_TRUE(menu->findChild<QPushButton*>("1075")->isEnabled());
    // Closes the menu as Esc does, without any button being clicked.
    static_cast<QDialog*>(menu)->reject();
  });
  ASSERT_TRUE(frame_->Router().Execute(kExport));
  EXPECT_TRUE(ui.saveDialogs().empty());
  // Cancel in the option dialog after the file was chosen writes nothing.
  const std::string kml = (dir_ / "areas.kml").string();
  Export(ui, "1073", kml, "322", "2");
  EXPECT_FALSE(fs::exists(kml));
  // The folder of a cancelled export must not be remembered. Any other value passes, an empty one
  // included.
  EXPECT_TRUE(doc_->GetLastFolder(CKivDoc::kFolderExport).empty() ||
              doc_->GetLastFolder(CKivDoc::kFolderExport) != dir_.path().string() + "/");
  // Esc in the import menu: no file dialog.
  OnDialog("331", [](QWidget* menu) { static_cast<QDialog*>(menu)->reject(); });
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  EXPECT_TRUE(ui.openDialogs().empty());
  // A text layer is not exported.
  Open(layerfixtures::MakeTextLayer, "texts.gen");
  // The state follows the edit layer: the polygon layer is still open, but the text layer opened
  // last is now the one to export.
  EXPECT_FALSE(Enabled(kExport));
}

// The target's folder is not created, so the export fails only when it writes the archive, after
// its private folder under TMPDIR has been used. That folder has to be removed on this path too.
TEST_F(ExchangeCommands, KmzThatCannotBeWrittenIsReportedAndLeavesNothing) {
  platform::ScopedRecordingUi ui;
  Open(layerfixtures::MakePointLayer, "points.gen");
  const std::string kmz = (dir_ / "missing" / "points.kmz").string();
  Export(ui, "1074", kmz, "322");
  EXPECT_FALSE(fs::exists(kmz));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  // The question before the menu and then the failure, nothing more.
  ASSERT_EQ(ui.Texts().size(), 2u);
  EXPECT_NE(ui.Texts()[1].find(kmz), std::string::npos) << "the failure names the file";
}

// Ticks every product the file offers, then takes each mapping dialog as it opens.
void TakeEveryProduct(int expectedDialogs) {
  // expectedDialogs has to be the exact number of mapping dialogs that will open: with fewer, one
  // stays open and blocks the import; with more, the loop keeps polling for a dialog that does not
  // come.
  OnDialog("339", [expectedDialogs](QWidget* read) {
    for (int id = 1021; id <= 1027; ++id) {
      auto* box = read->findChild<QCheckBox*>(QString::number(id));
      // setChecked would tick a disabled box as well, so the state is tested first to leave out
      // products the file has no data for.
      if (box->isEnabled()) box->setChecked(true);
    }
    // Point and line products use dialog 337, polygon products 338; take both in turn.
    auto any = std::make_shared<std::function<void(int)>>();
    *any = [any](int left) {
      if (left == 0) return;
      QTimer::singleShot(0, [any, left] {
        // This may still be the read menu, or nothing at all, between two dialogs. Then the count
        // stays as it is and the look is repeated after kPollMs.
        QWidget* d = QApplication::activeModalWidget();
        if (d != nullptr && (d->objectName() == "337" || d->objectName() == "338")) {
          (*any)(left - 1);
          // The wait for the next dialog is queued just before this click, so it is already
          // pending when the click closes this dialog and the import moves on.
          Click(d, "1");
        } else {
          QTimer::singleShot(kPollMs, [any, left] { (*any)(left); });
        }
      });
    };
    (*any)(expectedDialogs);
    // Accepting the read menu starts the mapping dialogs, so the loop that answers them has to be
    // queued by now.
    Click(read, "1");
  });
}

TEST_F(ExchangeCommands, GpxOfOgrAndGpsbabelBecomesTheExpectedLayers) {
  if (!testsupport::HaveTool("ogr2ogr") || !testsupport::HaveTool("gpsbabel"))
    GTEST_SKIP() << "ogr2ogr or gpsbabel missing";
  platform::ScopedRecordingUi ui;
  // A GPX of ogr2ogr: one waypoint, a route of three points, a track of two segments, made
  // in one run from a virtual data set of three layers named as the GPX driver wants them.
  testsupport::WriteFileBytes(dir_ / "w.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"点"},"geometry":{"type":"Point","coordinates":[139.1,35.1]}}]})");
  testsupport::WriteFileBytes(dir_ / "r.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"道"},"geometry":{"type":"LineString","coordinates":[[139.1,35.1],[139.2,35.2],[139.3,35.1]]}}]})");
  testsupport::WriteFileBytes(dir_ / "t.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"川"},"geometry":{"type":"MultiLineString",
 "coordinates":[[[139.1,35.1],[139.2,35.2]],[[139.3,35.3],[139.4,35.4],[139.5,35.5]]]}}]})");
  testsupport::WriteFileBytes(dir_ / "src.vrt", R"(<OGRVRTDataSource>
 <OGRVRTLayer name="waypoints"><SrcDataSource relativeToVRT="1">w.geojson</SrcDataSource><SrcLayer>w</SrcLayer></OGRVRTLayer>
 <OGRVRTLayer name="routes"><SrcDataSource relativeToVRT="1">r.geojson</SrcDataSource><SrcLayer>r</SrcLayer></OGRVRTLayer>
 <OGRVRTLayer name="tracks"><SrcDataSource relativeToVRT="1">t.geojson</SrcDataSource><SrcLayer>t</SrcLayer></OGRVRTLayer>
</OGRVRTDataSource>)");
  const std::string ogr = (dir_ / "ogr.gpx").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "GPX", ogr, (dir_ / "src.vrt").string()}).exitCode, 0);
  // The file holds waypoints, a route and a track, so all seven products are offered and each
  // opens one mapping dialog.
  TakeEveryProduct(7);
  const OpenedLayer layers = OpenGpxFile(ogr, kDataKindGpx);
  // The layers in the order they are built, with their object counts. The track has segments of
  // two and three points: 2 + 3 = 5 points in the point layer, two lines, but one polygon for the
  // whole track. The route's three points give three points, one line and one polygon.
  struct Expected {
    const char* name;
    int kind;
    int objects;
  } const expected[] = {{"ogr_wpt.gen", kKindPoint, 1}, {"ogr_rte_p.gen", kKindPoint, 3},
                        {"ogr_rte.gen", kKindLine, 1},  {"ogr_rte_a.gen", kKindPolygon, 1},
                        {"ogr_trk_p.gen", kKindPoint, 5}, {"ogr_trk.gen", kKindLine, 2},
                        {"ogr_trk_a.gen", kKindPolygon, 1}};
  // Fatal, because the loop and the checks after it index the imported layers. A message shown to
  // the user, if there is one, is printed to explain a wrong count.
  ASSERT_EQ(layers.imported.size(), std::size(expected)) << (ui.Texts().empty() ? "" : ui.Texts()[0]);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    auto* g = dynamic_cast<Gen*>(layers.imported[i].get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->PathName(), expected[i].name);
    EXPECT_EQ(g->GeometryKind(), expected[i].kind);
    EXPECT_EQ(g->ObjectRecordCount(), expected[i].objects);
  }
  // Index 5 is ogr_trk.gen in the table above.
  auto* track = dynamic_cast<Gen*>(layers.imported[5].get());
  ASSERT_EQ(track->GetLineCount(), 2) << "a line per segment";
  EXPECT_EQ(track->Line(1).points.size(), 2u);
  EXPECT_EQ(track->Line(2).points.size(), 3u);
  EXPECT_EQ(track->GetAttributes(1)->fields[kAttrTitle], "川");
  EXPECT_EQ(track->GetAttributes(2)->fields[kAttrTitle], "川") << "each with the track's row";

  // gpsbabel's GPX 1.0 waypoints, with a byte-order mark added.
  testsupport::WriteFileBytes(dir_ / "p.csv", "name,lat,lon\nA,35.123456789,139.987654321\nB,35.2,139.3\n");
  const std::string babel = (dir_ / "babel.gpx").string();
  ASSERT_EQ(testsupport::Run({"gpsbabel", "-i", "unicsv", "-f", (dir_ / "p.csv").string(), "-o",
                              "gpx,gpxver=1.0", "-F", babel}).exitCode, 0);
  // The old content is read completely before the call rewrites the same file. The three bytes are
  // the UTF-8 byte-order mark, which has to be skipped ahead of the XML declaration.
  testsupport::WriteFileBytes(babel, "\xEF\xBB\xBF" + testsupport::ReadFileBytes(babel));
  // The file has waypoints only, so one product is offered and one dialog opens.
  TakeEveryProduct(1);
  const OpenedLayer points = OpenGpxFile(babel, kDataKindGpx);
  ASSERT_EQ(points.imported.size(), 1u);
  auto* p = dynamic_cast<Gen*>(points.imported[0].get());
  ASSERT_EQ(p->GetPointCount(), 2);
  // Nine decimals go in through the CSV file and must come out of the GPX file without being
  // rounded to fewer.
  EXPECT_NEAR(p->Point(1).x, 139.987654321, 1e-9);
  EXPECT_NEAR(p->Point(1).y, 35.123456789, 1e-9);
  EXPECT_EQ(p->GetAttributes(2)->fields[kAttrTitle], "B");
}

// KML of ogr2ogr's KML driver, and KMZ of its LIBKML driver, which keeps each layer in a
// document of its own behind a network link: one layer per kind, named after the file.
TEST_F(ExchangeCommands, KmlAndKmzOfOgrBecomeTheExpectedLayers) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  platform::ScopedRecordingUi ui;
  // Holds one feature of each geometry kind, so the opener has to split a single document into
  // three layers.
  testsupport::WriteFileBytes(dir_ / "mixed.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"駅"},"geometry":{"type":"Point","coordinates":[139.767125123,35.681236456]}},
{"type":"Feature","properties":{"name":"道"},"geometry":{"type":"LineString","coordinates":[[139.1,35.1],[139.2,35.2]]}},
{"type":"Feature","properties":{"name":"池"},"geometry":{"type":"Polygon","coordinates":[[[139,35],[140,35],[140,36],[139,35]]]}}]})");
  // Both files have the stem ogr, so the same layer names are expected from the two drivers. The
  // second run overwrites nothing of the first, as the extensions differ.
  for (const auto& [driver, name] : {std::pair{"KML", "ogr.kml"}, std::pair{"LIBKML", "ogr.kmz"}}) {
    SCOPED_TRACE(driver);
    const std::string out = (dir_ / name).string();
    ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", driver, out, (dir_ / "mixed.geojson").string()}).exitCode, 0);
    const OpenedLayer kml = std::string(name).ends_with(".kmz") ? OpenKmzFile(out, kDataKindKmz)
                                                                : OpenKmlFile(out, kDataKindKml);
    ASSERT_EQ(kml.imported.size(), 3u) << (ui.Texts().empty() ? "" : ui.Texts().back());
    const std::string base = (dir_ / "ogr").string();
    // The layers come in the order point, line, polygon, whatever the order in the document, and
    // are named with the folder and stem of the file.
    EXPECT_EQ(kml.imported[0]->PathName(), base + "-point.gen");
    EXPECT_EQ(kml.imported[1]->PathName(), base + "-line.gen");
    EXPECT_EQ(kml.imported[2]->PathName(), base + "-polygon.gen");
    auto* station = dynamic_cast<Gen*>(kml.imported[0].get());
    EXPECT_NEAR(station->Point(1).x, 139.767125123, 1e-9);
    EXPECT_EQ(station->GetAttributes(1)->fields[kAttrTitle], "駅");
  }
}

// Network links of a KMZ are followed only to documents inside the unpacked folder.
TEST_F(ExchangeCommands, KmzNetworkLinksStayInsideTheArchive) {
  platform::ScopedRecordingUi ui;
  const fs::path outside = dir_ / "outside.kml";
  const std::string placemark = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>%s</name><Point><coordinates>139,35</coordinates></Point></Placemark></Document></kml>
)";
  // Works on a copy of the template and replaces the two characters of the first %s with the name,
  // so the template can be used again.
  auto doc = [&](const std::string& name) {
    std::string text = placemark;
    text.replace(text.find("%s"), 2, name);
    return text;
  };
  testsupport::WriteFileBytes(outside, doc("外"));
  // Five links: one to a document in the archive, one up out of the folder, one by absolute path,
  // one over HTTP, and the first document again through the Url element. The outside document
  // exists and has a point of its own, so following either link to it would show up as a second
  // point.
  const std::string links = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<NetworkLink><Link><href>layers/in.kml</href></Link></NetworkLink>
<NetworkLink><Link><href>../outside.kml</href></Link></NetworkLink>
<NetworkLink><Link><href>)" + outside.string() + R"(</href></Link></NetworkLink>
<NetworkLink><Link><href>http://127.0.0.1:9/x.kml</href></Link></NetworkLink>
<NetworkLink><Url><href>layers/in.kml</href></Url></NetworkLink>
</Document></kml>
)";
  const fs::path work = dir_ / "work";
  fs::create_directories(work / "layers");
  testsupport::WriteFileBytes(work / "doc.kml", links);
  testsupport::WriteFileBytes(work / "layers" / "in.kml", doc("内"));
  const std::string kmz = (dir_ / "linked.kmz").string();
  // Packs the contents of the work folder, so its doc.kml becomes the archive's main document and
  // layers/in.kml keeps its relative path.
  ASSERT_EQ(WriteKmz(work.string(), kmz), kResultSuccess);
  const OpenedLayer opened = OpenKmzFile(kmz, kDataKindKmz);
  ASSERT_EQ(opened.imported.size(), 1u);
  auto* layer = dynamic_cast<Gen*>(opened.imported[0].get());
  ASSERT_EQ(layer->GetPointCount(), 1) << "the document inside, once";
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrTitle], "内");

  // Links that all lead outside: nothing to read, and the user is told so.
  fs::remove(work / "layers" / "in.kml");
  const std::string away = (dir_ / "away.kmz").string();
  // The work folder still has the same links, but the document that two of them name is gone, so
  // none leads to anything that may be read.
  ASSERT_EQ(WriteKmz(work.string(), away), kResultSuccess);
  EXPECT_TRUE(OpenKmzFile(away, kDataKindKmz).imported.empty());
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), away + "\nVandrelokで読み込めるデータがありませんでした。");
}

// Hostile archives through the opener: unsafe members are left out and listed in one
// message, an archive without a KML document says so, and nothing lands outside the new
// folder beside the archive.
TEST_F(ExchangeCommands, HostileKmzArchivesAreReportedAndContained) {
  platform::ScopedRecordingUi ui;
  const fs::path place = dir_ / "a" / "b";
  fs::create_directories(place);
  const std::string doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Placemark><name>p</name><Point><coordinates>139,35</coordinates></Point></Placemark></kml>
)";
  testsupport::WriteFileBytes(dir_ / "doc.kml", doc);
  const auto made = testsupport::RunPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.write(sys.argv[3], 'doc.kml')
    z.writestr(zipfile.ZipInfo('../evil.txt'), 'x')
    z.writestr(zipfile.ZipInfo('/tmp/vandrelok-abs-evil.txt'), 'x')
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    z.writestr('readme.txt', 'no document')
)", {(place / "slip.kmz").string(), (place / "nodoc.kmz").string(), (dir_ / "doc.kml").string()});
  ASSERT_EQ(made.exitCode, 0);

  // The members that would leave the folder are passed over one by one and do not stop the import,
  // so the one placemark still becomes a layer.
  const OpenedLayer slip = OpenKmzFile((place / "slip.kmz").string(), kDataKindKmz);
  EXPECT_EQ(slip.imported.size(), 1u) << "the document itself is read";
  ASSERT_FALSE(ui.Texts().empty());
  const std::string skipped = ui.Texts()[0];
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the archive's path and the sentence after it.
  EXPECT_EQ(skipped.rfind((place / "slip.kmz").string() + " の次のファイルは展開しませんでした。", 0), 0u) << skipped;
  EXPECT_NE(skipped.find("../evil.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "a" / "evil.txt"));
  EXPECT_FALSE(fs::exists("/tmp/vandrelok-abs-evil.txt"));

  // Emptied so that the list below holds just what the second archive causes.
  ui.Clear();
  EXPECT_TRUE(OpenKmzFile((place / "nodoc.kmz").string(), kDataKindKmz).imported.empty());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{(place / "nodoc.kmz").string() +
                                                 " を開けませんでした。\nKMZファイルにKMLファイル（doc.kml）がありません。"});
  // Beside the archives only they and the one folder made for the first import.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(place)) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted. The full stop sorts before
  // the underscore, which puts slip.kmz ahead of its folder.
  std::sort(names.begin(), names.end());
  // The exact count also shows two more things: ../evil.txt, which counted from the new folder
  // would land right here, was not written, and the archive without a document left no folder.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "nodoc.kmz");
  EXPECT_EQ(names[1], "slip.kmz");
  EXPECT_EQ(names[2].rfind("slip_kmz_", 0), 0u) << names[2];
}

// A KMZ's placemark images point into the folder the archive was unpacked into; a second
// import of the same archive uses that folder again; an archive that would unpack to more
// than 256 MiB is refused whole with the system's message and leaves nothing behind.
TEST_F(ExchangeCommands, KmzImagesPointIntoTheUnpackedFolderWhichIsReused) {
  platform::ScopedRecordingUi ui;
  const fs::path place = dir_ / "trips";
  fs::create_directories(place);
  const std::string kmz = (place / "trip.kmz").string();
  const auto made = testsupport::RunPython(R"(
import sys, zipfile
doc = ('<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2"><Placemark>'
       '<name>p</name><description><![CDATA[<img src="files/photo.jpg" width="320">]]></description>'
       '<Point><coordinates>139,35</coordinates></Point></Placemark></kml>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('doc.kml', doc)
    z.writestr('files/photo.jpg', b'\xff\xd8\xff\xe0 not much of a photo')
)", {kmz});
  ASSERT_EQ(made.exitCode, 0);
  // Lists the folders beside the archive, so that two calls can be compared to see whether an
  // import made a new one.
  auto folders = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(place)) {
      if (entry.is_directory()) found.push_back(entry.path());
    }
    return found;
  };
  // Gives the image path of the first object, copied out because the opened layers are gone after
  // the call. It uses EXPECT and an early return, as ASSERT cannot be used where a value is
  // returned.
  auto imageOf = [&](const OpenedLayer& opened) {
    EXPECT_EQ(opened.imported.size(), 1u);
    if (opened.imported.empty()) return std::string();
    auto* layer = dynamic_cast<Gen*>(opened.imported[0].get());
    return layer != nullptr ? layer->GetAttributes(1)->fields[kAttrImageFile] : std::string();
  };

  const std::string first = imageOf(OpenKmzFile(kmz, kDataKindKmz));
  const std::vector<fs::path> unpacked = folders();
  ASSERT_EQ(unpacked.size(), 1u);
  // The document says files/photo.jpg; the layer holds that path joined to the unpacked folder, so
  // it can be opened from anywhere.
  EXPECT_EQ(fs::path(first), unpacked[0] / "files" / "photo.jpg");
  EXPECT_TRUE(fs::is_regular_file(first)) << first;
  EXPECT_EQ(testsupport::ReadFileBytes(first), "\xff\xd8\xff\xe0 not much of a photo");

  const std::string second = imageOf(OpenKmzFile(kmz, kDataKindKmz));
  EXPECT_EQ(folders(), unpacked) << "no new folder for the same archive";
  EXPECT_EQ(second, first);
  EXPECT_TRUE(ui.Texts().empty());

  // Members declaring 300 MiB of zeros (a few hundred kilobytes packed): refused whole.
  const std::string bomb = (place / "bomb.kmz").string();
  // Three members of 100 MiB each: every one is below 256 MiB and only their sum of 300 MiB is
  // above it, so the limit has to count the archive as a whole. A doc.kml is included, so a
  // missing document cannot be the reason for the refusal.
  const auto packed = testsupport::RunPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('doc.kml', '<kml xmlns="http://www.opengis.net/kml/2.2"/>')
    for k in range(3):
        with z.open('files/zeros%d.bin' % k, 'w', force_zip64=True) as f:
            chunk = bytes(1 << 20)
            for _ in range(100):
                f.write(chunk)
)", {bomb});
  ASSERT_EQ(packed.exitCode, 0);
  // The packed file stays under 2 MiB, which shows that the refusal goes by the unpacked size and
  // not by the size on disk.
  ASSERT_LT(fs::file_size(bomb), 2u << 20);
  EXPECT_TRUE(OpenKmzFile(bomb, kDataKindKmz).imported.empty());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{bomb + "\n\nサポートしていない形式です。\n"});
  EXPECT_EQ(folders(), unpacked) << "nothing unpacked for the refused archive";
}

TEST_F(ExchangeCommands, GpsLogBecomesPointAndLineLayers) {
  platform::ScopedRecordingUi ui;
  // A fix is longitude, latitude, altitude in metres and seconds since 1970 in UTC. 1714521600 is
  // 2024-05-01 00:00:00 UTC, and the second fix is one minute later.
  std::vector<formats::gpx::GpsLogPoint> fixes{{139.70, 35.60, 12.0, 1714521600},
                                               {139.71, 35.61, 13.5, 1714521660}};
  // One fix makes no line; the points layer takes the dialog's styles.
  EXPECT_FALSE(BuildGpsLogLayers(*doc_, {fixes[0]}, 2, "log_line"));
  // Set up only after the call with a single fix, which has to return false without opening a
  // dialog, as nothing would answer it.
  OnDialog("337", [](QWidget* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Vandrelokの属性情報へ転記");
    Click(d, "1");
  });
  // The number chooses the kind of layer, 1 for points and 2 for a line, and the name gets the
  // extension .gen.
  ASSERT_TRUE(BuildGpsLogLayers(*doc_, fixes, 1, "log_point"));
  OnDialog("337", [](QWidget* d) { Click(d, "1"); });
  ASSERT_TRUE(BuildGpsLogLayers(*doc_, fixes, 2, "log_line"));
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  Gen* points = LayerNamed("log_point.gen");
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->GetPointCount(), 2);
  EXPECT_EQ(points->Point(2).x, 139.71);
  EXPECT_EQ(points->Point(1).colour, 0x0000FFu);
  // Title the time of day and registration date in Japan time, keyword the altitude.
  EXPECT_EQ(points->GetAttributes(1)->fields[kAttrTitle], "09:00:00");
  EXPECT_EQ(points->GetAttributes(1)->fields[1], "2024-05-01");
  EXPECT_EQ(points->GetAttributes(2)->fields[kAttrKeyword], "13.5m");
  Gen* line = LayerNamed("log_line.gen");
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->GetLineCount(), 1);
  EXPECT_EQ(line->Line(1).points.size(), 2u);
  EXPECT_EQ(line->GetAttributes(1)->fields[kAttrKeyword], "2");
  EXPECT_EQ(doc_->Users().EditLayer(), line);
  // Cancel makes nothing.
  OnDialog("337", [](QWidget* d) { Click(d, "2"); });
  EXPECT_FALSE(BuildGpsLogLayers(*doc_, fixes, 1, "again"));
  // Still the two layers from before: the cancelled call has neither added a layer nor removed
  // one.
  EXPECT_EQ(doc_->Users().Layers().size(), 2u);
}

}  // namespace
