// The shapefile imports in the running program: files made by ogr2ogr chosen from the import
// menu, mapped in the mapping dialogs and exported back by the export command (read by
// ogrinfo); plane files with and without projection files against cs2cs, the zone question
// kept for the following files, the refusals and their messages, and the statistics rule
// that a failed file stops the batch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/ShpImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/DatumGrids.h"
#include "common/MercatorDisplay.h"
#include "layers/shp/Shp.h"
#include "formats/ui/CImportDbfDlg.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Settings;

// Runs the shapefile imports inside a started CKivApp and checks the resulting Gen layers, the
// messages and the remembered folders. A test makes its files with ogr2ogr, then imports through
// the command router or by calling ImportShapefiles. The mapping dialog is either played by a
// handler or replaced through SetDbfMappingChooser. Handlers and scripted answers must be set
// before the call that needs them, because the dialogs run inside that call. Expected plane
// coordinates come from cs2cs, so they do not depend on the program's own projection code.
constexpr int kImport = 32774;
constexpr int kExport = 32775;

// Only the export check runs ogrinfo, but both tools ship with GDAL, so one test serves for all.
bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

using testsupport::Click;
using testsupport::OnDialog;

// A shapefile made by ogr2ogr from GeoJSON text, with options (a projection, an encoding).
std::string MakeShp(const fs::path& dir, const std::string& name, const std::string& geojson,
                    std::vector<std::string> options = {"-lco", "ENCODING=CP932"}) {
  testsupport::WriteFileBytes(dir / (name + ".geojson"), geojson);
  const std::string shp = (dir / (name + ".shp")).string();
  std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile"};
  // A caller's list replaces the default options completely: with an empty list the CP932 table
  // encoding is not asked for either.
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(shp);
  argv.push_back((dir / (name + ".geojson")).string());
  EXPECT_EQ(testsupport::Run(argv).exitCode, 0);
  return shp;
}

// Writes one point per pair, numbered from 1: the first is 地点1 with code 10, the second 地点2 with
// code 20, which the tests look for after the import. Coordinates keep six decimals.
std::string PointCollection(const std::vector<std::pair<double, double>>& points) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A feature takes about 130 bytes here. A text longer than 255 bytes would be cut by snprintf
    // and leave broken JSON.
    char feature[256];
    std::snprintf(feature, sizeof feature,
                  "%s{\"type\":\"Feature\",\"properties\":{\"name\":\"地点%zu\",\"code\":%zu},"
                  "\"geometry\":{\"type\":\"Point\",\"coordinates\":[%.6f,%.6f]}}",
                  i ? "," : "", i + 1, 10 * (i + 1), points[i].first, points[i].second);
    out += feature;
  }
  return out + "]}";
}

class ShpImportCommands : public ::testing::Test {
 protected:
  // The settings file is switched before the application is created, so that InitInstance already
  // works on the temporary one. The Mercator flag is saved before start-up and cleared after it,
  // so imports run with it off whatever start-up left there. doc_ and frame_ are borrowed from
  // app_.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
    SetMercatorDisplayFlag(false);
  }
  // The chooser is a hook outside the fixture and would answer for the next test if it stayed.
  // Resetting app_ also ends the life of doc_ and frame_, so nothing may use them afterwards.
  void TearDown() override {
    SetDbfMappingChooser(nullptr);
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // Index i counts from 0 in import order. Null stands for an index past the end as well as for a
  // layer that is not a Gen, so callers check the result before using it.
  Gen* Layer(std::size_t i) {
    return i < doc_->Users().Layers().size() ? dynamic_cast<Gen*>(doc_->Users().Layers()[i].get()) : nullptr;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

// Takes two points through the whole circle: menu import with a mapping, export, and a second
// import that must equal the first without any mapping.
TEST_F(ShpImportCommands, ImportMenuMappingDialogAndExportBack) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  platform::ScopedRecordingUi ui;
  const std::string shp = MakeShp(dir_.path(), "places", PointCollection({{139.7, 35.6}, {139.8, 35.7}}));
  ui.ScriptFiles({shp});
  const std::string caption = "Vandrelokの属性情報へ転記  " + (dir_ / "places.dbf").string();
  // The handlers are nested as the dialogs follow one another: the one for the menu registers the
  // one for the mapping dialog and only then clicks the button that leads there. Nothing of this
  // runs before Execute below.
  OnDialog("331", [caption](QWidget* menu) {
    OnDialog("334", [caption](QWidget* w) {
      auto* dialog = static_cast<CImportDbfDlg*>(w);
      EXPECT_EQ(dialog->windowTitle().toStdString(), caption);
      QTableWidget* targets = dialog->TargetList();
      QTableWidget* fields = dialog->FieldList();
      // Rows count from 0, so row 10 is the last of the eleven targets.
      ASSERT_EQ(targets->rowCount(), 11);
      EXPECT_EQ(targets->item(10, 0)->text().toStdString(), "記号");
      // Record 1 lists the field names, record 2 the first row.
      EXPECT_EQ(fields->item(0, 1)->text().toStdString(), "name");
      EXPECT_EQ(fields->item(1, 0)->text().toStdString(), "02");
      // Three records: the row of field names and the two points.
      EXPECT_EQ(dialog->findChild<QWidget*>("1121")->property("text").toString().toStdString(), "1/3");
      dialog->OnNext();
      EXPECT_EQ(fields->item(0, 1)->text().toStdString(), "地点1");
      // The first step goes from the second record to the first, the next wraps round to the
      // third. CurrentRecord() counts from 0 and gives 2, while the "1/3" label counts from 1.
      dialog->OnPrevious();
      dialog->OnPrevious();
      EXPECT_EQ(dialog->CurrentRecord(), 2) << "前へ on the first record goes to the last";
      // Title <- name; keyword <- code.
      targets->selectRow(0);
      // OnAssign joins the rows selected in the two lists, so both must be selected first. The
      // target then shows the field's number, which counts from 01 although the rows count from 0.
      fields->selectRow(0);
      dialog->OnAssign();
      EXPECT_EQ(targets->item(0, 1)->text().toStdString(), "01");
      targets->selectRow(3);
      fields->selectRow(1);
      dialog->OnAssign();
      Click(w, "1");
    });
    Click(menu, "1071");
  });
  ASSERT_TRUE(frame_->Router().Execute(kImport));
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  Gen* layer = Layer(0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->DataKind(), kDataKindShpGeographic);
  ASSERT_EQ(layer->GetPointCount(), 2);
  // Gen points count from 1, so Point(2) is the second pair given above.
  EXPECT_NEAR(layer->Point(2).x, 139.8, 1e-9);
  EXPECT_NEAR(layer->Point(2).y, 35.7, 1e-9);
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrTitle], "地点1");
  // Keyword was given the second field, "code", which is 20 for the second point.
  EXPECT_EQ(layer->GetAttributes(2)->fields[kAttrKeyword], "20");
  // Neither colour nor symbol was assigned in the dialog, so these are the values a point gets
  // without a mapping.
  EXPECT_EQ(layer->Point(1).colour, 0x0000FFu);
  EXPECT_EQ(layer->Point(1).symbol, 1);
  EXPECT_EQ(layer->GetJoinedRowCount(), 2) << "the table stays joined";
  ASSERT_FALSE(ui.Texts().empty());
  EXPECT_EQ(ui.Texts().back(), "Vandrelokの属性情報へ転記しました。\n\nShapeファイルの属性データはCSVデータとして結合しています。");
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderGenShp), dir_.path().string() + "/");

  // Exported back as a geographic shapefile; read by ogrinfo.
  const std::string out = (dir_ / "back.shp").string();
  // The answer and the file name are queued before the command runs, since the export asks for
  // them while Execute is still working.
  ui.Script({Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{out, 0});
  OnDialog("321", [](QWidget* menu) { Click(menu, "1071"); });
  ASSERT_TRUE(frame_->Router().Execute(kExport));
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].filter, "シェープファイル (*.shp)|*.shp||");
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "shp");
  // The table is written in CP932. Told so, ogrinfo prints UTF-8, and the Japanese literals below
  // can be found in its output.
  const std::string info =
      testsupport::Run({"ogrinfo", "-ro", "-al", "--config", "SHAPE_ENCODING", "CP932", out}).out;
  EXPECT_NE(info.find("タイトル (String) = 地点2"), std::string::npos) << info;
  EXPECT_NE(info.find("POINT (139.8 35.7)"), std::string::npos) << info;
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderExport), dir_.path().string() + "/");

  // And imported again: this system's own layout comes back without the dialog.
  SetDbfMappingChooser([](const Gen&) -> std::optional<AttributeMappingChoice> {
    // ADD_FAILURE does not leave the function, so a value still has to be returned; the empty one
    // cancels the import and makes the ASSERT below fail as well.
    ADD_FAILURE() << "mapping dialog asked";
    return std::nullopt;
  });
  ASSERT_TRUE(ImportShapefiles(*doc_, {out}, kDataKindShpGeographic));
  Gen* again = Layer(1);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->GetPointCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    // Exact comparison is right here: a shapefile stores coordinates as 64-bit doubles, and no
    // projection lies between the two geographic layers.
    EXPECT_EQ(again->Point(i).x, layer->Point(i).x);
    EXPECT_EQ(again->Point(i).y, layer->Point(i).y);
    EXPECT_EQ(again->Point(i).id, layer->Point(i).id);
    EXPECT_EQ(again->Point(i).colour, layer->Point(i).colour);
    EXPECT_EQ(again->Point(i).symbol, layer->Point(i).symbol);
    for (int k = 0; k < kAttrFieldCount; ++k) {
      EXPECT_EQ(again->GetAttributes(i)->fields[static_cast<std::size_t>(k)],
                layer->GetAttributes(i)->fields[static_cast<std::size_t>(k)]);
    }
  }
}

// The same two points arrive by three ways of learning the zone: projection file, answered
// question and caller's argument. All four layers must agree with cs2cs.
TEST_F(ShpImportCommands, PlaneFilesLandWhereCs2csPutsThem) {
  if (!HaveOgr() || !testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "gdal or proj not installed";
  platform::ScopedRecordingUi ui;
  AttributeMappingChoice nothing;
  // A choice that is present but empty means a dialog accepted with nothing assigned. An empty
  // optional would mean cancelled, and the file would be dropped.
  SetDbfMappingChooser([nothing](const Gen&) { return std::optional<AttributeMappingChoice>(nothing); });
  // Zone 9 plane coordinates (x east, y north in the file).
  const std::string geojson = PointCollection({{-12345.678, -23456.789}, {3000.5, 4000.25}});
  const std::string withPrj = MakeShp(dir_.path(), "zone9", geojson, {"-a_srs", "EPSG:6677"});
  const std::string bare1 = MakeShp(dir_.path(), "bare1", geojson, {});
  const std::string bare2 = MakeShp(dir_.path(), "bare2", geojson, {});
  const std::string bare3 = MakeShp(dir_.path(), "bare3", geojson, {});
  ASSERT_TRUE(fs::exists(dir_ / "zone9.prj"));
  // GeoJSON is always longitude and latitude to ogr2ogr: the plane files lose that ".prj".
  fs::remove(dir_ / "bare1.prj");
  fs::remove(dir_ / "bare2.prj");
  fs::remove(dir_ / "bare3.prj");

  // The file with its ".prj" asks nothing; each bare one asks (its answer not kept).
  ui.ScriptZones({9, 9});
  // The two scripted answers are for bare1 and bare2. Both get a question, which shows that the
  // first answer is not reused within the batch.
  ASSERT_TRUE(ImportShapefiles(*doc_, {withPrj, bare1, bare2}, kDataKindShpPlane));
  ASSERT_EQ(doc_->Users().Layers().size(), 3u);
  // Adds a bool for each recorded entry, so only zone questions count. ui is captured by
  // reference, so a call after Clear() counts from nothing again.
  auto questions = [&ui] {
    int n = 0;
    for (const auto& shown : ui.shown()) n += shown.kind == platform::RecordingUiServices::Kind::PlaneZone;
    return n;
  };
  EXPECT_EQ(questions(), 2);
  // Looks at the first zone question only; its text is the file name without the folder.
  for (const auto& shown : ui.shown()) {
    if (shown.kind == platform::RecordingUiServices::Kind::PlaneZone) {
      EXPECT_EQ(shown.text, "bare1.shp");
      break;
    }
  }
  // A zone given by the caller (as a work file holds it) asks nothing.
  ui.Clear();
  ASSERT_TRUE(ImportShapefiles(*doc_, {bare3}, kDataKindShpPlane, 9));
  EXPECT_EQ(questions(), 0);

  // EPSG:6677 and EPSG:6668 put north before east, so the pairs go in swapped: the file's
  // (-12345.678, -23456.789) becomes "-23456.789 -12345.678". The answer is likewise latitude
  // first.
  const std::string expected = testsupport::Run({"cs2cs", "-f", "%.12f", "EPSG:6677", "EPSG:6668"},
                                                "-23456.789 -12345.678\n4000.25 3000.5\n")
                                   .out;
  double lat[2], lon[2];
  // "%*s" steps over the height that cs2cs prints after the first pair. A suppressed field is not
  // counted, so four numbers are a full result.
  ASSERT_EQ(std::sscanf(expected.c_str(), "%lf %lf %*s %lf %lf", &lat[0], &lon[0], &lat[1], &lon[1]), 4) << expected;
  for (std::size_t l = 0; l < 4; ++l) {
    Gen* layer = Layer(l);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetPointCount(), 2);
    for (int i = 0; i < 2; ++i) {
      // 1 mm: 1e-8 degrees of latitude is 1.1 mm.
      EXPECT_NEAR(layer->Point(i + 1).y, lat[i], 0.9e-8) << l;
      // A degree of longitude shrinks with the cosine of the latitude, so the tolerance grows to
      // keep the same distance on the ground: near 35.8 degrees the cosine is 0.81 and 0.9e-8
      // becomes about 1.1e-8.
      EXPECT_NEAR(layer->Point(i + 1).x, lon[i], 0.9e-8 / std::cos(lat[i] * M_PI / 180.0)) << l;
    }
    EXPECT_EQ(layer->PlaneZone(), 9);
  }
}

// Four imports fail in different ways. The record is cleared between them, so that each check sees
// only the messages of its own import.
TEST_F(ShpImportCommands, RefusalsAndTheirMessages) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  platform::ScopedRecordingUi ui;
  AttributeMappingChoice nothing;
  SetDbfMappingChooser([nothing](const Gen&) { return std::optional<AttributeMappingChoice>(nothing); });
  // 721 cannot be a longitude in degrees. The second point is a good one, so a single bad point is
  // enough to refuse the file.
  const std::string large = MakeShp(dir_.path(), "large", PointCollection({{721.0, 35.0}, {139.0, 35.0}}), {});
  const std::string plain = MakeShp(dir_.path(), "plain", PointCollection({{139.0, 35.0}, {139.1, 35.1}}), {});

  EXPECT_FALSE(ImportShapefiles(*doc_, {large}, kDataKindShpGeographic));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "\"" + large +
                               "\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度（度単位）ではありません。\n\n"
                               "平面直角座標系で開いてみて下さい。\n");
  ui.Clear();
  // The file still has the projection file that ogr2ogr writes for longitude and latitude, which
  // describes no UTM projection.
  EXPECT_FALSE(ImportShapefiles(*doc_, {plain}, kDataKindShpUtm));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "\"" + plain + "\" の読み込みを中止しました。\n\nUTMの投影情報がありません。");
  ui.Clear();
  // A plane file whose zone question is cancelled is skipped without a message.
  EXPECT_FALSE(ImportShapefiles(*doc_, {plain}, kDataKindShpPlane));
  // No zone answer was scripted, and the import takes that as a cancelled question. The question
  // itself is the one entry recorded.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, platform::RecordingUiServices::Kind::PlaneZone);
  EXPECT_EQ(ui.shown()[0].text, "plain.shp");
  ui.Clear();
  // A mapping dialog cancelled drops the file silently.
  SetDbfMappingChooser([](const Gen&) { return std::optional<AttributeMappingChoice>(); });
  EXPECT_FALSE(ImportShapefiles(*doc_, {plain}, kDataKindShpGeographic));
  EXPECT_TRUE(ui.Texts().empty());
  // Checked once at the end for all four imports: none may leave a layer behind.
  EXPECT_TRUE(doc_->Users().Layers().empty());
  (void)frame_;
}

TEST_F(ShpImportCommands, MappingOnlyTheColourSaysWhatWasCopied) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  platform::ScopedRecordingUi ui;
  const std::string plain = MakeShp(dir_.path(), "plain", PointCollection({{139.0, 35.0}, {139.1, 35.1}}), {});
  AttributeMappingChoice colourOnly;
  // The source is a field index from 0, so 1 means the second field.
  colourOnly.mapping.source[AttributeMapping::kColour] = 1;  // "code" = 10
  SetDbfMappingChooser([colourOnly](const Gen&) { return std::optional<AttributeMappingChoice>(colourOnly); });
  ASSERT_TRUE(ImportShapefiles(*doc_, {plain}, kDataKindShpGeographic));
  Gen* layer = Layer(0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Point(1).colour, 10u);
  // The attribute record exists but is empty, because no text field was mapped.
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrTitle], "");
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0],
            "空の属性データを作成し、表示色などの表示設定を転記しました。\n\nShapeファイルの属性データはCSVデータとして結合しています。");
}

// A failure ends the batch but does not undo it: the layer read before it stays, and the call
// still returns true.
TEST_F(ShpImportCommands, StatisticsImportStopsAtAFailedFile) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  platform::ScopedRecordingUi ui;
  const std::string stats =
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"KEY_CODE\":\"13101\","
      "\"KEN_NAME\":\"東京都\",\"GST_NAME\":\"千代田区\",\"CSS_NAME\":\"\",\"MOJI\":\"丸の内\"},\"geometry\":{\"type\":"
      "\"Polygon\",\"coordinates\":[[[139.76,35.68],[139.77,35.68],[139.77,35.69],[139.76,35.68]]]}}]}";
  const std::string first = MakeShp(dir_.path(), "first", stats);
  const std::string second = MakeShp(dir_.path(), "second", stats);
  const std::string third = MakeShp(dir_.path(), "third", stats);
  // The second file is cut inside its first record.
  const std::string bytes = testsupport::ReadFileBytes(second);
  // The shapefile header takes 100 bytes and a record header 8, so 120 bytes leave a readable
  // header and only 12 bytes of the first polygon.
  testsupport::WriteFileBytes(second, bytes.substr(0, 120));
  ASSERT_TRUE(ImportShapefiles(*doc_, {first, second, third}, kDataKindStatistics));
  ASSERT_EQ(doc_->Users().Layers().size(), 1u) << "the third file is not read";
  Gen* layer = Layer(0);
  ASSERT_NE(layer, nullptr);
  // The name parts are joined without a separator, and the empty CSS_NAME leaves no gap.
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrContent], "東京都千代田区丸の内");
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrRegistrant], "総務省 統計ＧＩＳ");
  EXPECT_FALSE(ui.Texts().empty()) << "the failed file is reported";
  // The statistics import remembers its folder under a key of its own, apart from the one used by
  // the geographic import.
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderPlaza), dir_.path().string() + "/");
}

}  // namespace

namespace {

TEST_F(ShpImportCommands, TokyoDatumPlaneFileIsConvertedThroughTheLoadedGrids) {
  const fs::path grids = testsupport::SharedDataDir() / "jgd-grids";
  if (!HaveOgr() || !testsupport::HaveTool("cs2cs") || !fs::exists(grids / "TKY2JGD.tif")) {
    GTEST_SKIP() << "gdal, proj or the published grids missing";
  }
  // The current grids are shared by the whole process. A destructor resets them even when an
  // ASSERT leaves the test early; a plain call at the end would be passed over.
  struct GridsReset {
    ~GridsReset() { SetCurrentDatumGrids(nullptr); }
  } reset;
  platform::ScopedRecordingUi ui;
  LoadDatumGrids(grids);
  AttributeMappingChoice nothing;
  SetDbfMappingChooser([nothing](const Gen&) { return std::optional<AttributeMappingChoice>(nothing); });
  // Tokyo datum, zone 9.
  const std::string path = MakeShp(dir_.path(), "tokyo", PointCollection({{-5000.0, -35000.0}, {-4000.0, -34000.0}}), {"-a_srs", "EPSG:30169"});
  ASSERT_TRUE(ImportShapefiles(*doc_, {path}, kDataKindShpPlane));
  Gen* layer = Layer(0);
  ASSERT_NE(layer, nullptr);
  // cs2cs shifts Tokyo to JGD2011 by a datum transformation good to a few metres; the
  // grid's shift is some 400 m, so agreement within 10 m shows that the grid was applied.
  const std::string expected =
      testsupport::Run({"cs2cs", "-f", "%.10f", "EPSG:30169", "EPSG:6668"}, "-35000 -5000\n").out;
  double lat = 0, lon = 0;
  // Only the first point is compared. It went in as north -35000, east -5000, the reverse of the
  // order in the file.
  ASSERT_EQ(std::sscanf(expected.c_str(), "%lf %lf", &lat, &lon), 2) << expected;
  const double metresPerDegree = 111000.0;
  // 10 m is about 0.00009 degrees of latitude, while a missing shift of 400 m would be off by
  // about 0.0036.
  EXPECT_NEAR(layer->Point(1).y, lat, 10.0 / metresPerDegree);
  EXPECT_NEAR(layer->Point(1).x, lon, 10.0 / (metresPerDegree * std::cos(lat * M_PI / 180.0)));
  EXPECT_EQ(layer->Datum(), 3);
}

}  // namespace
