// Imported user layers and the files around them: a work file saved after imports of
// shapefiles, KML and GPX brings every layer back with its snap, read-only and edit-layer
// settings; an import that has no file of its own is saved only where the user chose and
// never over a file that happens to carry the source's name; and a work file that names one
// layer over and over asks about opening it again once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/commands/ExchangeCommands.h"
#include "app/commands/KmlImportCommands.h"
#include "app/commands/ShpImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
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
using platform::RecordingUiServices;
using platform::Settings;


using testsupport::Click;
using testsupport::OnDialog;

// A point and a line: the import makes a point layer and a line layer.
constexpr const char* kTripKml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
 <Placemark><name>駅</name><Point><coordinates>139.7671,35.6812,0</coordinates></Point></Placemark>
 <Placemark><name>道</name><LineString><coordinates>139.70,35.69,0 139.71,35.70,0 139.72,35.70,0</coordinates></LineString></Placemark>
</Document></kml>
)";

// Points only: the import makes one layer named after the file.
constexpr const char* kSpotKml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
 <Placemark><name>駅</name><Point><coordinates>139.7671,35.6812,0</coordinates></Point></Placemark>
</Document></kml>
)";

constexpr const char* kWalkGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <trk><name>散歩</name>
  <trkseg>
   <trkpt lat="35.681236" lon="139.767125"/>
   <trkpt lat="35.682000" lon="139.768000"/>
   <trkpt lat="35.683000" lon="139.770000"/>
  </trkseg>
 </trk>
</gpx>
)";

constexpr const char* kPointsGeoJson =
    R"({"type":"FeatureCollection","features":[)"
    R"({"type":"Feature","properties":{"name":"一","code":1},"geometry":{"type":"Point","coordinates":[139.5,35.5]}},)"
    R"({"type":"Feature","properties":{"name":"二","code":2},"geometry":{"type":"Point","coordinates":[139.6,35.6]}}]})";

// Zone 9 plane coordinates in metres.
constexpr const char* kPlaneGeoJson =
    R"({"type":"FeatureCollection","features":[)"
    R"({"type":"Feature","properties":{"name":"甲"},"geometry":{"type":"Point","coordinates":[-12345.678,-23456.789]}},)"
    R"({"type":"Feature","properties":{"name":"乙"},"geometry":{"type":"Point","coordinates":[3000.5,4000.25]}}]})";

class ImportedLayerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    SetMercatorDisplayFlag(false);
    AttributeMappingChoice nothing;
    SetDbfMappingChooser([nothing](const Gen&) { return std::optional<AttributeMappingChoice>(nothing); });
  }
  void TearDown() override {
    SetDbfMappingChooser(nullptr);
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  UserLayerManager& Users() { return doc_->Users(); }

  // A shapefile made by ogr2ogr from GeoJSON text; a plane file loses the projection file
  // that ogr2ogr gives every GeoJSON source, so that its zone comes from the caller.
  std::string MakeShp(const std::string& name, const char* geojson, bool plane) {
    const fs::path src = dir_.path() / "src";
    fs::create_directories(src);
    testsupport::WriteFileBytes(src / (name + ".geojson"), geojson);
    const std::string shp = (src / (name + ".shp")).string();
    EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp,
                                (src / (name + ".geojson")).string()})
                  .exitCode,
              0);
    if (plane) fs::remove(src / (name + ".prj"));
    return shp;
  }

  // A Generate line layer written by the layer's own writer (which lets go of it).
  static std::string LineFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    EXPECT_EQ(layer.Save(path.string()), kResultSuccess);
    return path.string();
  }

  std::string Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, bytes);
    return path.string();
  }

  // What a layer shows of itself after a work file brought it back.
  struct LayerState {
    int geometryKind;
    int objects;
    int snap;
    bool readOnly;
    std::string path;
    bool operator==(const LayerState&) const = default;
  };
  std::vector<LayerState> States() {
    std::vector<LayerState> states;
    for (const auto& layer : Users().Layers()) {
      states.push_back({layer->GeometryKind(), layer->GetTotalObjectCount(), layer->SnapModeBits(),
                        layer->IsReadOnly(), layer->PathName()});
    }
    return states;
  }
  int EditLayerIndex() {
    const auto& layers = Users().Layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (layers[i].get() == Users().EditLayer()) return static_cast<int>(i);
    }
    return -1;
  }
  int Questions(const RecordingUiServices& ui, RecordingUiServices::Kind kind) {
    int n = 0;
    for (const auto& shown : ui.shown()) n += shown.kind == kind;
    return n;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
};

TEST_F(ImportedLayerFiles, AWorkFileBringsBackEveryImportedLayerWithItsSettings) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "gdal not installed";
  platform::ScopedRecordingUi ui;
  const fs::path src = dir_.path() / "src";
  const std::string genPath = LineFile(src / "own.gen");
  ASSERT_TRUE(Users().OpenUserLayers({genPath}));
  ASSERT_TRUE(ImportShapefiles(*doc_, {MakeShp("spots", kPointsGeoJson, false)}, kDataKindShpGeographic));
  ASSERT_TRUE(ImportShapefiles(*doc_, {MakeShp("survey", kPlaneGeoJson, true)}, kDataKindShpPlane, 9));
  ASSERT_TRUE(Users().OpenFiles({Write(src / "trip.kml", kTripKml)}, kDataKindKml, OpenKmlFile));
  OnDialog("339", [](QWidget* read) {
    read->findChild<QCheckBox*>("1026")->setChecked(true);
    OnDialog("337", [](QWidget* lines) { Click(lines, "1"); });
    Click(read, "1");
  });
  ASSERT_TRUE(Users().OpenFiles({Write(src / "walk.gpx", kWalkGpx)}, kDataKindGpx, OpenGpxFile));
  ASSERT_EQ(Users().Layers().size(), 6u) << "own, two shapefiles, KML points and line, GPX track";
  for (std::size_t i = 0; i < 6; ++i) Users().Layers()[i]->SetSnapMode(static_cast<int>(i % 4));
  Users().Layers()[1]->SetReadOnly(true);
  Users().SetEditLayer(Users().Layers()[3].get());
  ui.Clear();

  // Saving the work file first saves the imports that have no file of their own, each
  // where the user chose; the shapefiles come again from their sources.
  const fs::path out = dir_.path() / "out";
  fs::create_directories(out);
  ui.Script({Answer::Yes, Answer::No, Answer::No});
  for (const char* name : {"track.gen", "road.gen", "station.gen"}) {
    ui.ScriptSaveFile(platform::SaveFileChoice{(out / name).string(), 0});
  }
  const fs::path work = out / "trip.wrk";
  ui.ScriptSaveFile(platform::SaveFileChoice{work.string(), 0});
  doc_->OnWorkFileSaveAs();
  ASSERT_EQ(ui.saveDialogs().size(), 4u);
  EXPECT_EQ(ui.saveDialogs()[0].defaultName, "walk_trk") << "the GPX layer first: the list is walked from its end";
  ASSERT_TRUE(fs::exists(work));
  const std::string text = testsupport::ReadFileBytes(work);
  for (const char* line : {"GenFile=../src/own.gen\r\n", "ImportShpFile=../src/spots.shp\r\n",
                           "ImportShpXyFile=../src/survey.shp,9\r\n", "GenFile=station.gen\r\n",
                           "GenFile=road.gen\r\n", "GenFile=track.gen\r\n", "EditLayer=3\r\n",
                           "SnapLayer=0,1,2,3,0,1\r\n", "ReadonlyLayer=0,1,0,0,0,0\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const std::vector<LayerState> before = States();
  ASSERT_EQ(before[3].path, (out / "station.gen").string());

  ui.Clear();
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  EXPECT_EQ(Questions(ui, RecordingUiServices::Kind::YesNo), 0);
  EXPECT_EQ(Questions(ui, RecordingUiServices::Kind::PlaneZone), 0) << "the line holds the zone";
  EXPECT_EQ(States(), before);
  EXPECT_EQ(EditLayerIndex(), 3);
  ASSERT_EQ(Users().Layers().size(), 6u);
  EXPECT_EQ(Users().Layers()[2]->PlaneZone(), 9);
  EXPECT_EQ(Users().Layers()[2]->DataKind(), kDataKindShpPlane);
}

TEST_F(ImportedLayerFiles, AWorkFileLeavesOutWhatNoFileHoldsAndItsListsFollow) {
  platform::ScopedRecordingUi ui;
  const fs::path src = dir_.path() / "src";
  const std::string genPath = LineFile(src / "own.gen");
  // A file of the import's name stands beside the source: it is not the import's file.
  const std::string unrelated = Write(src / "spot.gen", "unrelated");
  ASSERT_TRUE(Users().OpenFiles({Write(src / "spot.kml", kSpotKml)}, kDataKindKml, OpenKmlFile));
  ASSERT_TRUE(Users().OpenUserLayers({genPath}));
  ASSERT_EQ(Users().Layers().size(), 2u);
  EXPECT_EQ(Users().Layers()[0]->PathName(), unrelated);
  Users().Layers()[1]->SetSnapMode(2);
  Users().SetEditLayer(Users().Layers()[1].get());

  // The user declines to save the import: the work file names only what a file holds.
  const fs::path work = dir_.path() / "w.wrk";
  ASSERT_EQ(doc_->WriteWorkFile(work.string()), kResultSuccess);
  const std::string text = testsupport::ReadFileBytes(work);
  EXPECT_EQ(text.find("spot.gen"), std::string::npos) << text;
  for (const char* line : {"GenFile=src/own.gen\r\n", "EditLayer=0\r\n", "SnapLayer=2\r\n", "ReadonlyLayer=0\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  ASSERT_EQ(Users().Layers().size(), 1u);
  EXPECT_EQ(Users().Layers()[0]->SnapModeBits(), 2);
  EXPECT_EQ(testsupport::ReadFileBytes(unrelated), "unrelated");
}

TEST_F(ImportedLayerFiles, AnImportIsSavedOnlyWhereTheUserChose) {
  platform::ScopedRecordingUi ui;
  const fs::path src = dir_.path() / "src";
  const std::string kml = Write(src / "spot.kml", kSpotKml);
  // Files of the source's name that belong to something else.
  const std::string otherGen = Write(src / "spot.gen", "other layer");
  const std::string otherCsv = Write(src / "spot.csv", "other table");
  ASSERT_TRUE(Users().OpenFiles({kml}, kDataKindKml, OpenKmlFile));
  KivData* layer = Users().EditLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->IsNewLayer());

  struct Case {
    const char* how;
    std::function<bool()> save;  // true when it saved
  };
  const Case cases[] = {
      {"save of the edit layer", [&] { return Users().SaveLayer(layer) == UserLayerManager::kSaved; }},
      {"Yes to the save question", [&] {
         ui.Script({Answer::Yes});
         return doc_->QuerySaveAll();
       }},
  };
  for (const Case& c : cases) {
    ui.Clear();
    ui.ScriptSaveFile(std::nullopt);
    EXPECT_FALSE(c.save()) << c.how;
    ASSERT_EQ(ui.saveDialogs().size(), 1u) << c.how << ": through the save-as dialog";
    EXPECT_EQ(ui.saveDialogs()[0].defaultName, "spot") << c.how;
    EXPECT_EQ(testsupport::ReadFileBytes(otherGen), "other layer") << c.how;
    EXPECT_EQ(testsupport::ReadFileBytes(otherCsv), "other table") << c.how;
    EXPECT_TRUE(layer->IsNewLayer()) << c.how;
  }

  // A name chosen whose attribute file exists without its layer file: asked about first.
  const fs::path out = dir_.path() / "out";
  const std::string lonelyCsv = Write(out / "mine.csv", "lonely table");
  ui.Clear();
  ui.ScriptSaveFile(platform::SaveFileChoice{(out / "mine.gen").string(), 0});
  ui.Script({Answer::No});
  EXPECT_EQ(Users().SaveLayer(layer), UserLayerManager::kSaveFailed);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], lonelyCsv + " は既に存在します。\n上書きしますか？");
  EXPECT_EQ(testsupport::ReadFileBytes(lonelyCsv), "lonely table");
  EXPECT_FALSE(fs::exists(out / "mine.gen"));

  ui.Clear();
  ui.ScriptSaveFile(platform::SaveFileChoice{(out / "mine.gen").string(), 0});
  ui.Script({Answer::Yes});
  EXPECT_EQ(Users().SaveLayer(layer), UserLayerManager::kSaved);
  EXPECT_EQ(layer->PathName(), (out / "mine.gen").string());
  EXPECT_FALSE(layer->IsNewLayer());
  EXPECT_NE(testsupport::ReadFileBytes(lonelyCsv), "lonely table");
  EXPECT_EQ(testsupport::ReadFileBytes(otherGen), "other layer");
  EXPECT_EQ(testsupport::ReadFileBytes(otherCsv), "other table");

  // Now it has a file of its own: the next save writes there without a dialog.
  ui.Clear();
  EXPECT_EQ(Users().SaveLayer(layer), UserLayerManager::kSaved);
  EXPECT_TRUE(ui.saveDialogs().empty());
}

TEST_F(ImportedLayerFiles, ALayerNamedOverAndOverIsAskedAboutOnce) {
  platform::ScopedRecordingUi ui;
  LineFile(dir_.path() / "own.gen");
  LineFile(dir_.path() / "other.gen");

  struct Case {
    int repeats;
    Answer answer;
    std::size_t layers;  // own.gen opened once, plus the repeats the answer lets in, plus other.gen
    const char* note;
  };
  const Case cases[] = {
      {1'000'000, Answer::No, 2, "a hostile file: one question, answered No for every repeat"},
      {4, Answer::Yes, 6, "Yes holds for every repeat of the same file"},
  };
  for (const Case& c : cases) {
    std::string text;
    text.reserve(static_cast<std::size_t>(c.repeats) * 16 + 64);
    for (int i = 0; i <= c.repeats; ++i) text += "GenFile=own.gen\r\n";
    text += "GenFile=other.gen\r\nGenFile=other.gen\r\n";
    const fs::path work = dir_.path() / "repeat.wrk";
    testsupport::WriteFileBytes(work, text);
    ui.Clear();
    ui.Script({c.answer, Answer::No});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess) << c.note;
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0) << c.note;
    EXPECT_EQ(Questions(ui, RecordingUiServices::Kind::YesNo), 2) << c.note << ": once per distinct file";
    EXPECT_EQ(ui.unscripted(), 0) << c.note;
    EXPECT_EQ(Users().Layers().size(), c.layers) << c.note;
  }
}

}  // namespace
