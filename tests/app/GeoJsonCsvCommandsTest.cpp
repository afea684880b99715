// GeoJSON and CSV through the running program's menus: the GeoJSON export with its options
// dialog and its import back (one message per batch, silent skips), the CSV export of
// points, the CSV imports with their option and mapping dialogs (CP932 and UTF-8 tables,
// notations, plane coordinates checked against cs2cs, the Tokyo datum, the refusal of
// coordinates that are no longitude and latitude), and the Tools menu's batch conversions
// against the program's own grid conversion and iconv.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTableWidget>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/view/CKivView.h"
#include "app/commands/CsvImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/GSConv.h"
#include "common/ProjGK.h"
#include "common/MercatorDisplay.h"
#include "formats/dbase/Dbase.h"
#include "formats/ui/CCnvFileDlg.h"
#include "formats/ui/CImportCsvDlg.h"
#include "layers/Gen.h"
#include "layers/shp/BatchConversion.h"
#include "layers/shp/Shp.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Settings;
using testsupport::Click;
using testsupport::OnDialog;

constexpr int kImport = 32774;
constexpr int kExport = 32775;
constexpr int kDatumConversion = 33062;
constexpr int kCharacterCodeConversion = 33063;

class GeoJsonCsvCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
    SetMercatorDisplayFlag(false);
    SetLastCsvNotation(0);
  }
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  Gen& Open(Gen* (*make)(Gen&), const std::string& name) {
    const std::string path = (dir_ / name).string();
    {
      Gen layer;
      make(layer);
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(doc_->Users().OpenUserLayers({path}));
    return *dynamic_cast<Gen*>(doc_->Users().EditLayer());
  }
  Gen* Layer(std::size_t i) {
    const auto& layers = doc_->Users().Layers();
    return i < layers.size() ? dynamic_cast<Gen*>(layers[i].get()) : nullptr;
  }
  std::size_t LayerCount() { return doc_->Users().Layers().size(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(dir_ / name, bytes);
    return (dir_ / name).string();
  }
  // The import menu's button, then the files.
  void Import(const char* button, const std::vector<std::string>& files) {
    ui_->ScriptFiles(files);
    OnDialog("331", [button](QWidget* menu) { Click(menu, button); });
    ASSERT_TRUE(frame_->Router().Execute(kImport));
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
  platform::ScopedRecordingUi* ui_ = nullptr;
};

// Maps the coordinates (and more) in the CSV mapping dialog, then OK; pairs of (item,
// field). next runs before OK (to expect the next dialog).
void MapAndAccept(QWidget* widget, std::vector<std::pair<int, int>> pairs, int notation = -1,
                  bool skipFirst = true) {
  auto* dialog = static_cast<CImportCsvDlg*>(widget);
  for (const auto& [item, field] : pairs) {
    dialog->TargetList()->selectRow(item);
    dialog->FieldList()->selectRow(field);
    dialog->OnAssign();
  }
  if (notation >= 0) {
    OnDialog("511", [notation](QWidget* forms) {
      const int buttons[] = {1301, 1302, 1303, 1311, 1312, 1313, 1314, 1315, 1316};
      forms->findChild<QRadioButton*>(QString::number(buttons[notation]))->setChecked(true);
      Click(forms, "1");
    });
    Click(dialog, "1077");
  }
  dialog->findChild<QCheckBox*>("1021")->setChecked(skipFirst);
  Click(dialog, "1");
}

TEST_F(GeoJsonCsvCommands, GeoJsonExportedWithItsOptionsAndImportedBack) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  Gen& polygons = Open(layerfixtures::MakePolygonLayer, "areas.gen");
  const std::string path = (dir_ / "out" / "areas.geojson").string();
  fs::create_directories(dir_ / "out");
  ui.Script({Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
  OnDialog("321", [](QWidget* menu) {
    OnDialog("325", [](QWidget* options) {
      for (const char* box : {"1021", "1022", "1035"}) options->findChild<QCheckBox*>(box)->setChecked(true);
      Click(options, "1");
    });
    Click(menu, "1075");
  });
  ASSERT_TRUE(frame_->Router().Execute(kExport));
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].filter, "GeoJSONファイル (*.geojson, *.json)|*.geojson;*.json||");
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "geojson");
  EXPECT_EQ(ui.saveDialogs()[0].defaultName, "areas");
  const std::string text = testsupport::ReadFileBytes(path);
  EXPECT_NE(text.find("\"properties\":{\"UserID\":31,\"タイトル\":\"面1\",\"面積(m2)\":"), std::string::npos) << text;
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderExport), (dir_ / "out").string() + "/");

  // Imported back with two more files: one that spells FeatureCollection otherwise (skipped
  // silently), one without a usable feature (its collection counted, then its own
  // message); the joined-table message comes once, at the end.
  const std::string otherCase = Write("case.geojson", R"({"type":"featureCollection","features":[
{"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]}}]})");
  const std::string nothing = Write("nothing.json", R"({"type":"FeatureCollection","features":[
{"type":"Feature","geometry":{"type":"GeometryCollection","geometries":[]}}]})");
  const std::size_t shownBefore = ui.Texts().size();
  Import("1077", {path, otherCase, nothing});
  ASSERT_EQ(LayerCount(), 2u);
  Gen* back = Layer(1);
  EXPECT_EQ(back->PathName(), "areas_polygon.gen");
  EXPECT_EQ(back->GetPolygonCount(), polygons.GetPolygonCount());
  EXPECT_EQ(back->JoinedCsv().Header(), (std::vector<std::string>{"UserID", "UserID", "タイトル", "面積(m2)"}));
  EXPECT_EQ(back->FindCsvRowById(2)->fields[1], "面2");
  EXPECT_TRUE(back->IsNewLayer());
  const std::vector<std::string> texts = ui.Texts();
  const std::vector<std::string> shown(texts.begin() + static_cast<long>(shownBefore), texts.end());
  EXPECT_EQ(shown, (std::vector<std::string>{nothing + "\n読み込めない図形が 1 ありました。",
                                             nothing + "\nVandrelokで読み込めるデータがありませんでした。",
                                             "属性データはCSVデータとして結合しています。"}));
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderGeoJson), (dir_ / "out").string() + "/");
}

// A coordinate beyond the double range refuses its file as malformed; no layer with an
// extent that is not finite is ever registered, whatever made it; and the view stays
// usable when the window is resized.
TEST_F(GeoJsonCsvCommands, NumbersBeyondTheDoubleRangeNeverReachTheView) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  frame_->resize(900, 700);
  QApplication::processEvents();
  const std::string path = Write("huge.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1},"geometry":{"type":"Point","coordinates":[1e999,35]}},
{"type":"Feature","properties":{"n":2},"geometry":{"type":"LineString","coordinates":[[139,35],[-1e999,36]]}}]})");
  Import("1077", {path});
  EXPECT_EQ(LayerCount(), 0u);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{path + "\n\nサポートしていない形式です。\n"}));

  // Layers another reader could make: refused where they are added to the document.
  struct Case {
    FPOINT point;
    const char* note;
  } const cases[] = {
      {{std::numeric_limits<double>::infinity(), 35}, "x infinite"},
      {{139, -std::numeric_limits<double>::infinity()}, "y minus infinite"},
      {{std::numeric_limits<double>::quiet_NaN(), 35}, "x NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ui.Clear();
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(kKindPoint);
    ASSERT_TRUE(layer->BuildPoints("bad.gen", {FPOINT{139, 35}, c.point}));
    doc_->Users().AppendImportedLayer(std::move(layer), kDataKindGen);
    EXPECT_EQ(LayerCount(), 0u);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"bad.gen\n\nサポートしていない形式です。\n"}));
  }

  // The view shows a finite extent after a resize.
  frame_->resize(700, 500);
  QApplication::processEvents();
  FRECT shown{};
  app_->View()->GetViewExtent(shown);
  EXPECT_TRUE(std::isfinite(shown.xmin) && std::isfinite(shown.xmax) && std::isfinite(shown.ymin) &&
              std::isfinite(shown.ymax));
  EXPECT_LT(shown.xmin, shown.xmax);
}

// What GDAL writes: multipart points and lines become one object per part with the
// feature's row, a GeometryCollection is counted and skipped, a UTF-8 byte-order mark is
// read past, and a file in projected coordinates is refused.
TEST_F(GeoJsonCsvCommands, GeoJsonOfOgr2ogrAsAUserSeesIt) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const std::string source = Write("source.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"p"},"geometry":{"type":"Point","coordinates":[139.1,35.1]}},
{"type":"Feature","properties":{"name":"mp"},"geometry":{"type":"MultiPoint","coordinates":[[139.2,35.2],[139.3,35.3],[139.4,35.4]]}},
{"type":"Feature","properties":{"name":"l"},"geometry":{"type":"LineString","coordinates":[[139.1,35.1],[139.2,35.2]]}},
{"type":"Feature","properties":{"name":"ml"},"geometry":{"type":"MultiLineString","coordinates":[[[139.5,35.5],[139.6,35.6]],[[139.7,35.7],[139.8,35.8],[139.9,35.7]]]}},
{"type":"Feature","properties":{"name":"gc"},"geometry":{"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[139,35]}]}},
{"type":"Feature","properties":{"name":"pg"},"geometry":{"type":"Polygon","coordinates":[[[139,35],[139.1,35],[139.1,35.1],[139,35]]]}},
{"type":"Feature","properties":{"name":"ml2"},"geometry":{"type":"MultiLineString","coordinates":[[[138.5,34.5],[138.6,34.6]]]}}]})");
  const std::string ogr = (dir_ / "mixed.geojson").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "GeoJSON", ogr, source}).exitCode, 0);
  // The parts of each feature as python reads the file: name and part count, in order.
  const testsupport::CommandResult parts = testsupport::RunPython(R"(
import sys, json
for f in json.load(open(sys.argv[1], encoding='utf-8'))['features']:
    g = f['geometry']
    n = len(g['coordinates']) if g['type'] in ('MultiPoint', 'MultiLineString') else 1
    print(g['type'], f['properties']['name'], n)
)", {ogr});
  ASSERT_EQ(parts.exitCode, 0);
  std::vector<std::string> pointNames, lineNames;
  int multiparts = 0, collections = 0, polygons = 0;
  std::istringstream in(parts.out);
  for (std::string type, name; in >> type >> name;) {
    int n = 0;
    in >> n;
    if (type == "MultiPoint" || type == "MultiLineString") ++multiparts;
    if (type == "GeometryCollection") ++collections;
    if (type == "Polygon") ++polygons;
    std::vector<std::string>* names = type.find("Point") != std::string::npos   ? &pointNames
                                      : type.find("LineString") != std::string::npos ? &lineNames
                                                                                     : nullptr;
    for (int i = 0; names != nullptr && i < n; ++i) names->push_back(name);
  }
  ASSERT_EQ(multiparts, 3);
  ASSERT_EQ(collections, 1);

  Import("1077", {ogr});
  ASSERT_EQ(LayerCount(), 3u);
  auto namesOf = [](Gen& layer, int count) {
    std::vector<std::string> names;
    for (int id = 1; id <= count; ++id) {
      const JoinedCsvRow* row = layer.FindCsvRowById(id);
      // The fields after the key: "name" is the only property.
      names.push_back(row == nullptr || row->fields.empty() ? "?" : row->fields.at(0));
    }
    return names;
  };
  Gen& points = *Layer(0);
  Gen& lines = *Layer(1);
  ASSERT_EQ(points.GetPointCount(), static_cast<int>(pointNames.size()));
  ASSERT_EQ(lines.GetLineCount(), static_cast<int>(lineNames.size()));
  EXPECT_EQ(Layer(2)->GetPolygonCount(), polygons);
  EXPECT_EQ(namesOf(points, points.GetPointCount()), pointNames) << "each part with its feature's row";
  EXPECT_EQ(namesOf(lines, lines.GetLineCount()), lineNames);
  EXPECT_NEAR(lines.Line(3).points[1].x, 139.8, 1e-12) << "the second part of the MultiLineString";
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{ogr + "\n読み込めない図形が 1 ありました。",
                                                 ogr + "\nマルチパートの図形が 3 ありましたが、シングルパートの図形として読み込みます。",
                                                 "属性データはCSVデータとして結合しています。"}));

  // A file that starts with a byte-order mark, written by python.
  ui.Clear();
  const std::string marked = (dir_ / "marked.geojson").string();
  ASSERT_EQ(testsupport::RunPython(R"(
import sys, json
data = {'type': 'FeatureCollection', 'features': [
    {'type': 'Feature', 'properties': {'名前': '駅'}, 'geometry': {'type': 'Point', 'coordinates': [139.7, 35.6]}}]}
open(sys.argv[1], 'w', encoding='utf-8-sig').write(json.dumps(data, ensure_ascii=False))
)", {marked}).exitCode, 0);
  ASSERT_EQ(testsupport::ReadFileBytes(marked).substr(0, 3), "\xEF\xBB\xBF");
  Import("1077", {marked});
  ASSERT_EQ(LayerCount(), 4u);
  EXPECT_EQ(Layer(3)->PathName(), "marked_point.gen");
  EXPECT_EQ(Layer(3)->JoinedCsv().Header(), (std::vector<std::string>{"UserID", "名前"}));

  // The same features in plane rectangular coordinates of zone 9.
  ui.Clear();
  const std::string plane = (dir_ / "plane.geojson").string();
  ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "GeoJSON", "-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677", plane, marked})
                .exitCode,
            0);
  Import("1077", {plane});
  EXPECT_EQ(LayerCount(), 4u);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"\"" + plane +
                                                  "\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度ではありません。"}));
}

// Features whose positions no user layer can hold (beyond ±180° or ±90°, or beyond any
// degree) are left out with their rows and counted in one message; what stays is saved and
// reopened as it was.
TEST_F(GeoJsonCsvCommands, GeoJsonFeaturesOutsideDegreesAreLeftOutWithTheirRows) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const std::string path = Write("far.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":"huge"},"geometry":{"type":"Point","coordinates":[1e300,35]}},
{"type":"Feature","properties":{"n":"kept1"},"geometry":{"type":"Point","coordinates":[139.5,35.5]}},
{"type":"Feature","properties":{"n":"east"},"geometry":{"type":"Point","coordinates":[180.5,35]}},
{"type":"Feature","properties":{"n":"kept2"},"geometry":{"type":"Point","coordinates":[-180,-90]}},
{"type":"Feature","properties":{"n":"north"},"geometry":{"type":"LineString","coordinates":[[139,35],[139,91]]}},
{"type":"Feature","properties":{"n":"hole"},"geometry":{"type":"Polygon","coordinates":[
  [[0,0],[10,0],[10,10],[0,0]],[[1,1],[2,1],[1e20,2],[1,1]]]}}
]})");
  Import("1077", {path});
  ASSERT_EQ(LayerCount(), 1u) << "only the points are left";
  Gen* points = Layer(0);
  ASSERT_EQ(points->GetPointCount(), 2);
  EXPECT_EQ(points->Point(1).x, 139.5);
  EXPECT_EQ(points->JoinedCsv().Header(), (std::vector<std::string>{"UserID", "n"}));
  ASSERT_NE(points->FindCsvRowById(1), nullptr);
  ASSERT_NE(points->FindCsvRowById(2), nullptr);
  EXPECT_EQ(points->FindCsvRowById(1)->fields, (std::vector<std::string>{"kept1"}));
  EXPECT_EQ(points->FindCsvRowById(2)->fields, (std::vector<std::string>{"kept2"}));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{path + "\n座標値が不正な図形が 4 ありました。読み込みません。",
                                                  "属性データはCSVデータとして結合しています。"}));
  const std::string saved = (dir_ / "kept.gen").string();
  ASSERT_EQ(points->Save(saved), kResultSuccess);
  Gen back;
  ASSERT_EQ(back.Load(saved), kResultSuccess);
  EXPECT_EQ(back.GetPointCount(), 2);
}

// Features without properties have nothing to join: no table of the key column alone, which
// every reader of joined tables refuses, is made; the work file brings the layer back.
TEST_F(GeoJsonCsvCommands, GeoJsonWithoutPropertiesJoinsNoTable) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const std::string path = Write("bare.geojson", R"({"type":"FeatureCollection","features":[
{"type":"Feature","geometry":{"type":"Point","coordinates":[139.5,35.5]}},
{"type":"Feature","properties":null,"geometry":{"type":"Point","coordinates":[139.6,35.6]}}
]})");
  Import("1077", {path});
  ASSERT_EQ(LayerCount(), 1u);
  Gen* points = Layer(0);
  EXPECT_EQ(points->GetPointCount(), 2);
  EXPECT_TRUE(points->JoinedTablePath().empty());
  EXPECT_TRUE(points->JoinedCsv().Header().empty());
}

// Plane tables whose rows lie beyond the zone's domain or at no finite place: the rows are
// left out with their texts and counted once; the others keep their own texts.
TEST_F(GeoJsonCsvCommands, PlaneRowsOutsideDegreesAreLeftOut) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const std::string table = "X,Y,名\n-12345.678,-23456.789,一\n1e300,0,二\n3000.5,4000.25,三\n"
                            "0,1e300,四\n2e7,0,五\n";
  const std::string path = Write("09far.csv", platform::Cp932FromUtf8(table));
  OnDialog("313", [](QWidget* options) {
    options->findChild<QCheckBox*>("1021")->setChecked(true);  // the zone from the file name
    OnDialog("333", [](QWidget* mapping) { MapAndAccept(mapping, {{1, 0}, {2, 1}, {3, 2}}); });
    Click(options, "1");
  });
  Import("1080", {path});
  ASSERT_EQ(LayerCount(), 1u);
  Gen* layer = Layer(0);
  ASSERT_EQ(layer->GetPointCount(), 2);
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrTitle], "一");
  EXPECT_EQ(layer->GetAttributes(2)->fields[kAttrTitle], "三");
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{path + "\n座標値が不正な図形が 3 ありました。読み込みません。"}));
  const std::string saved = (dir_ / "plane.gen").string();
  ASSERT_EQ(layer->Save(saved), kResultSuccess);
  Gen back;
  ASSERT_EQ(back.Load(saved), kResultSuccess);
  EXPECT_EQ(back.GetPointCount(), 2);
}

TEST_F(GeoJsonCsvCommands, PointsExportedAsCsvTables) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  Open(layerfixtures::MakePointLayer, "points.gen");
  const std::string path = (dir_ / "export_points.csv").string();
  ui.Script({Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
  OnDialog("321", [](QWidget* menu) { Click(menu, "1077"); });
  ASSERT_TRUE(frame_->Router().Execute(kExport));
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].defaultName, "export_points");
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "csv");
  EXPECT_EQ(ui.saveDialogs()[0].filter, "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||");
  const auto rows = testsupport::RunPython(R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))
print(len(rows), rows[1][0], any('点1' in c for c in rows[1]))
)", {path});
  EXPECT_EQ(rows.out, "4 101 True\n") << "a header and three points";
}

// Two tables of the same points, in CP932 and UTF-8, in the kanji notation: the option
// dialog once (its apply box ticked), the mapping dialog for each file.
TEST_F(GeoJsonCsvCommands, GeographicTablesOfBothEncodings) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const std::string table =
      "名前,緯度,経度\r\n"
      "東京,35度40分52.3秒,139度46分1.5秒\r\n"
      "\r\n"
      "\"新\r\n宿\",35度41分22.2秒,139度42分3.1秒\r\n";
  const std::string cp932 = Write("cp932.csv", platform::Cp932FromUtf8(table));
  const std::string utf8 = Write("utf8.csv", table);
  OnDialog("312", [](QWidget* options) {
    options->findChild<QCheckBox*>("1021")->setChecked(true);
    OnDialog("333", [](QWidget* first) {
      OnDialog("333", [](QWidget* second) { MapAndAccept(second, {{1, 1}, {2, 2}, {3, 0}}); });
      MapAndAccept(first, {{1, 1}, {2, 2}, {3, 0}}, 7);
    });
    Click(options, "1");
  });
  Import("1079", {cp932, utf8});
  ASSERT_EQ(LayerCount(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    Gen* layer = Layer(i);
    SCOPED_TRACE(layer->PathName());
    EXPECT_EQ(layer->PathName(), (dir_ / (i == 0 ? "import_cp932.gen" : "import_utf8.gen")).string());
    ASSERT_EQ(layer->GetPointCount(), 2);
    EXPECT_NEAR(layer->Point(1).y, 35 + 40 / 60.0 + 52.3 / 3600, 1e-12);
    EXPECT_NEAR(layer->Point(1).x, 139 + 46 / 60.0 + 1.5 / 3600, 1e-12);
    EXPECT_EQ(layer->GetAttributes(2)->fields[kAttrTitle], "新\r\n宿") << "a quoted line break";
    EXPECT_EQ(layer->Point(2).colour, 0x0000FFu);
    EXPECT_EQ(layer->Point(2).symbol, 1);
    EXPECT_EQ(layer->Datum(), 3);
  }
  EXPECT_EQ(LastCsvNotation(), 7) << "kept for the run";
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderImport), dir_.path().string() + "/");
}

TEST_F(GeoJsonCsvCommands, TokyoDatumLinesAndRefusals) {
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  // A line on the Tokyo datum, notation 3, without a header; the third record lacks its
  // second coordinate and is left out of the line.
  const std::string line = Write("route.csv",
                                 "35:40:00,139:45:00\n35:41:00,139:46:00\n35:42:00\n35:43:00,139:47:00\n");
  OnDialog("312", [](QWidget* options) {
    options->findChild<QRadioButton*>("1304")->setChecked(true);  // lines
    options->findChild<QRadioButton*>("1302")->setChecked(true);  // Tokyo datum
    OnDialog("333", [](QWidget* mapping) { MapAndAccept(mapping, {{0, 0}, {1, 1}}, 3, false); });
    Click(options, "1");
  });
  Import("1079", {line});
  ASSERT_EQ(LayerCount(), 1u);
  Gen* layer = Layer(0);
  ASSERT_EQ(layer->GeometryKind(), kKindLine);
  ASSERT_EQ(layer->Line(1).points.size(), 3u);
  FPOINT expected{139.75, 35 + 40 / 60.0};
  GSConv converter;
  converter.Convert(expected);
  EXPECT_NEAR(layer->Line(1).points[0].x, expected.x, 1e-12);
  EXPECT_NEAR(layer->Line(1).points[0].y, expected.y, 1e-12);
  EXPECT_EQ(layer->Line(1).lineStyle, 3);
  EXPECT_EQ(layer->Datum(), 3);
  EXPECT_TRUE(layer->TokyoConverted());

  // Plane numbers in a geographic table: refused with the message, nothing added.
  const std::string plane = Write("plane.csv", "x,y\n-12345.6,-23456.7\n");
  OnDialog("312", [](QWidget* options) {
    OnDialog("333", [](QWidget* mapping) { MapAndAccept(mapping, {{1, 0}, {2, 1}}); });
    Click(options, "1");
  });
  Import("1079", {plane});
  EXPECT_EQ(LayerCount(), 1u);
  EXPECT_EQ(ui.Texts().back(),
            "\"" + plane + "\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度ではありません。");
  // A table of blank lines only.
  const std::string empty = Write("empty.csv", "\n  \n");
  OnDialog("312", [](QWidget* options) { Click(options, "1"); });
  Import("1079", {empty});
  EXPECT_EQ(ui.Texts().back(), empty + " にはデータがありません。");
}

// Plane rectangular X and Y of zone 9, the zone taken from the file name, checked against
// cs2cs (JGD2011 zone IX to JGD2011 geographic).
TEST_F(GeoJsonCsvCommands, PlaneTableAgreesWithCs2cs) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs missing";
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const std::vector<FPOINT> xy = {{-12345.678, -23456.789}, {3000.5, 4000.25}, {-35000.0, 12000.0}};
  std::string table = "X,Y,名\n";
  std::string input;
  for (const FPOINT& p : xy) {
    char line[128];
    std::snprintf(line, sizeof line, "%.3f,%.3f,点\n", p.x, p.y);
    table += line;
    std::snprintf(line, sizeof line, "%.3f %.3f\n", p.x, p.y);
    input += line;
  }
  const std::string path = Write("09survey.csv", platform::Cp932FromUtf8(table));
  OnDialog("313", [](QWidget* options) {
    options->findChild<QCheckBox*>("1021")->setChecked(true);  // the zone from the file name
    OnDialog("333", [](QWidget* mapping) { MapAndAccept(mapping, {{1, 0}, {2, 1}, {3, 2}}); });
    Click(options, "1");
  });
  Import("1080", {path});
  ASSERT_EQ(LayerCount(), 1u);
  Gen* layer = Layer(0);
  ASSERT_EQ(layer->GetPointCount(), 3);
  const auto reference = testsupport::Run({"cs2cs", "-f", "%.12f", "EPSG:6677", "EPSG:6668"}, input);
  ASSERT_EQ(reference.exitCode, 0);
  std::istringstream in(reference.out);
  for (int i = 1; i <= 3; ++i) {
    double lat = 0.0, lon = 0.0, h = 0.0;
    ASSERT_TRUE(in >> lat >> lon >> h);
    EXPECT_NEAR(layer->Point(i).y, lat, 1e-9) << i;
    EXPECT_NEAR(layer->Point(i).x, lon, 1e-9) << i;
  }
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrTitle], "点");
  EXPECT_EQ(layer->CoordinateKind(), 1);
}

// --- Batch conversion ----------------------------------------------------------------------

// A shapefile of ogr2ogr from GeoJSON text, with the projection that srs gives (none: no .prj).
std::string MakeShp(const fs::path& dir, const std::string& name, const std::string& geojson,
                    const std::string& srs) {
  testsupport::WriteFileBytes(dir / (name + ".geojson"), geojson);
  std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=UTF-8"};
  if (!srs.empty()) argv.insert(argv.end(), {"-a_srs", srs});
  const std::string shp = (dir / (name + ".shp")).string();
  argv.insert(argv.end(), {shp, (dir / (name + ".geojson")).string()});
  EXPECT_EQ(testsupport::Run(argv).exitCode, 0);
  if (srs.empty()) fs::remove(dir / (name + ".prj"));
  fs::remove(dir / (name + ".cpg"));
  return shp;
}

TEST_F(GeoJsonCsvCommands, DatumConversionOfShapefiles) {
  if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr missing";
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  const std::string lines =
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":"a"},)"
      R"("geometry":{"type":"LineString","coordinates":[[139.7,35.6],[139.8,35.7]]}}]})";
  const std::string geo = MakeShp(src, "geo", lines, "");
  const std::string jgd = MakeShp(src, "jgd", lines, "EPSG:6668");
  const std::string planeJson =
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":"p"},)"
      R"("geometry":{"type":"Point","coordinates":[-23456.789,-12345.678]}}]})";
  const std::string plane = MakeShp(src, "plane", planeJson, "EPSG:30169");  // Tokyo zone IX
  const fs::path out = dir_ / "out";

  std::string folder = src.string();
  CCnvFileDlg geographic(folder, kConvertGeographicDatum);
  EXPECT_EQ(geographic.windowTitle().toStdString(), "日本測地系 → 世界測地系（経緯度座標）");
  geographic.AddPaths({geo, jgd});
  geographic.FolderEdit()->setText(QString::fromStdString(out.string()));
  ui.Script({Answer::Yes});  // create the output folder
  EXPECT_EQ(geographic.OnConvert(), 1);
  const std::vector<std::string> texts = ui.Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 2], jgd + " は世界測地系のファイルです。\nこのファイルの変換を中止します。");
  EXPECT_EQ(texts.back(), "1 個のシェープファイルを出力しました。");
  Shp converted;
  ASSERT_EQ(converted.Load((out / "geo.shp").string()), kResultSuccess);
  FPOINT expected{139.7, 35.6};
  GSConv converter;
  converter.Convert(expected);
  ASSERT_FALSE(converted.Contents().parts.size() < 2);
  EXPECT_NEAR(converted.Contents().parts[1].points[0].x, expected.x, 1e-9);
  EXPECT_NEAR(converted.Contents().parts[1].points[0].y, expected.y, 1e-9);
  EXPECT_FALSE(fs::exists(out / "geo.prj")) << "no projection file for geographic coordinates";

  // Again into the same folder: the question, No ends everything without the summary.
  const std::size_t before = ui.Texts().size();
  ui.Script({Answer::No});
  EXPECT_EQ(geographic.OnConvert(), 0);
  ASSERT_EQ(ui.Texts().size(), before + 1);
  EXPECT_EQ(ui.Texts().back(), (out / "geo.shp").string() + " は既に存在します。\n上書きしますか？");
  // Into the source folder: the output would be the input itself.
  geographic.FolderEdit()->setText(QString::fromStdString(src.string()));
  geographic.OverwriteBox()->setChecked(true);
  EXPECT_EQ(geographic.OnConvert(), 0);
  const std::vector<std::string> sameFile = ui.Texts();
  ASSERT_GE(sameFile.size(), 3u);
  EXPECT_NE(sameFile.end()[-3].find("は変換元のファイルと同じです。"), std::string::npos) << sameFile.end()[-3];
  EXPECT_EQ(ui.Texts().back(), "変換できるシェープファイルがありませんでした。");

  // Mode 2: the Tokyo-datum plane file, converted through degrees and back to zone IX.
  CCnvFileDlg planar(folder, kConvertPlaneDatum);
  planar.AddPaths({plane});
  planar.FolderEdit()->setText(QString::fromStdString(out.string()));
  ui.ScriptZones({9});  // asked only when the projection file is not understood
  EXPECT_EQ(planar.OnConvert(), 1);
  Shp tokyo;
  ASSERT_EQ(tokyo.Load(plane), kResultSuccess);
  tokyo.SetDatum(1);
  tokyo.SetCoordinateKind(2);
  tokyo.SetUnit(2);
  tokyo.SetPlaneZone(9);
  const std::optional<ProjGK> zoneIX = tokyo.PlaneProjection();
  ASSERT_TRUE(zoneIX.has_value());
  ASSERT_TRUE(tokyo.ProjectedToGeographic(*zoneIX));
  ASSERT_TRUE(tokyo.ConvertTokyoDatum());
  ASSERT_TRUE(tokyo.GeographicToPlane());
  Shp jgdPlane;
  ASSERT_EQ(jgdPlane.Load((out / "plane.shp").string()), kResultSuccess);
  EXPECT_EQ(jgdPlane.Datum(), 3) << "the JGD2011 projection file";
  EXPECT_EQ(jgdPlane.PlaneZone(), 9);
  ASSERT_EQ(jgdPlane.Contents().points.size(), 2u);
  EXPECT_NEAR(jgdPlane.Contents().points[1].x, tokyo.Contents().points[1].x, 1e-6);
  EXPECT_NEAR(jgdPlane.Contents().points[1].y, tokyo.Contents().points[1].y, 1e-6);
  EXPECT_GT(std::abs(jgdPlane.Contents().points[1].x - (-23456.789)), 100.0) << "the datum moved it";
}

TEST_F(GeoJsonCsvCommands, CharacterCodeConversionAgreesWithIconv) {
  if (!testsupport::HaveTool("ogr2ogr") || !testsupport::HaveTool("iconv")) GTEST_SKIP() << "tools missing";
  platform::ScopedRecordingUi ui;
  ui_ = &ui;
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  const std::string shp = MakeShp(src, "names",
                                  R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
                                  R"("properties":{"name":"東京駅","kind":"駅"},"geometry":{"type":"Point","coordinates":[139.7,35.6]}}]})",
                                  "EPSG:6668");
  const std::string dbf = (src / "names.dbf").string();
  // The command: the Tools menu's file list opens on the remembered folder.
  OnDialog("465", [dbf, this](QWidget* widget) {
    auto* dialog = static_cast<CCnvFileDlg*>(widget);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "UTF-8 → Shift_JIS");
    ui_->ScriptFiles({dbf});
    Click(dialog, "1071");
    dialog->FolderEdit()->setText(QString::fromStdString((dir_ / "sjis").string()));
    ui_->Script({Answer::Yes});
    Click(dialog, "1072");
    dialog->reject();
  });
  ASSERT_TRUE(frame_->Router().Execute(kCharacterCodeConversion));
  EXPECT_EQ(ui.Texts().back(), "1 個のDBFファイルを出力しました。");
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderSokuchi), src.string() + "/");
  Dbase in;
  ASSERT_EQ(in.ReadDbf(dbf, -1), kResultSuccess);
  const std::string converted = testsupport::ReadFileBytes(dir_ / "sjis" / "names.dbf");
  const auto iconv = testsupport::Run({"iconv", "-f", "UTF-8", "-t", "CP932"}, "東京駅");
  ASSERT_EQ(iconv.exitCode, 0);
  EXPECT_NE(converted.find(iconv.out), std::string::npos) << "the value in CP932 bytes";
  EXPECT_EQ(converted.find("東京駅"), std::string::npos) << "no UTF-8 left";

  // The datum menu opens its file lists and stays open.
  OnDialog("464", [](QWidget* menu) {
    OnDialog("465", [menu](QWidget* list) {
      EXPECT_EQ(list->windowTitle().toStdString(), "日本測地系 → 世界測地系（平面直角座標）");
      static_cast<QDialog*>(list)->reject();
      EXPECT_TRUE(menu->isVisible());
      static_cast<QDialog*>(menu)->reject();
    });
    Click(menu, "1072");
  });
  ASSERT_TRUE(frame_->Router().Execute(kDatumConversion));
}

}  // namespace
