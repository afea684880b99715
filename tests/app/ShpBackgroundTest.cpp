// Shapefiles opened as read-only backgrounds through the document's manager table: the
// three kinds with their conversions (compared with the coordinates given to ogr2ogr), the
// refusals with their messages, the datum and zone asked for files without a projection
// file, the vector order, closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/document/FileKindDispatch.h"
#include "layers/ShpBackgroundManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "draw/ShpDraw.h"
#include "layers/shp/Shp.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

const char* kLines =
    "{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"n\":1},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[139.75,35.68],[139.77,35.70]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"n\":2},\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[139.70,35.60],[139.71,35.65]],[[139.72,35.61],[139.73,35.62]]]}}]}";

// Runs answer on the next modal dialog once it shows.
void AnswerNextOptionDialog(std::function<void(QDialog&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    answer(*dlg);
  });
}

class ShpBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr not installed";
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
    QObject::connect(doc_.get(), &CKivDoc::DocumentChanged,
                     [this](unsigned what, const FRECT&) { heard_.push_back(what); });
    testsupport::WriteFileBytes(dir_ / "lines.geojson", kLines);
  }
  void TearDown() override {
    if (!doc_) return;
    doc_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  std::string Make(const std::string& name, std::vector<std::string> srs) {
    std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile"};
    argv.insert(argv.end(), srs.begin(), srs.end());
    argv.push_back((dir_ / (name + ".shp")).string());
    argv.push_back((dir_ / "lines.geojson").string());
    EXPECT_EQ(testsupport::Run(argv).exitCode, 0);
    return (dir_ / (name + ".shp")).string();
  }
  ShpBackgroundManager& Manager(int kind) {
    return *dynamic_cast<ShpBackgroundManager*>(doc_->ManagerOfKind(kind));
  }

  testsupport::TempDir dir_;
  bool mercator_ = false;
  std::filesystem::path previous_;
  std::unique_ptr<CKivDoc> doc_;
  std::vector<unsigned> heard_;
};

TEST_F(ShpBackground, TheThreeKindsOpenConvertedToDegrees) {
  platform::ScopedRecordingUi ui;
  struct Case {
    const char* name;
    std::vector<std::string> srs;
    int kind;
  };
  const Case cases[] = {
      {"geo", {"-a_srs", "EPSG:6668"}, kDataKindShpBackgroundGeographic},
      {"plane9", {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"}, kDataKindShpBackgroundPlane},
      {"utm54", {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:32654"}, kDataKindShpBackgroundUtm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int kind : {15, 16, 17}) {
      ASSERT_NE(dynamic_cast<ShpBackgroundManager*>(doc_->ManagerOfKind(kind)), nullptr);
    }
    const FileKindEntry* entry = FindFileKindEntry(c.kind);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->opener, nullptr);
    const std::string path = Make(c.name, c.srs);
    const bool wasEmpty = doc_->IsEmpty();
    heard_.clear();
    ASSERT_TRUE(Manager(c.kind).OpenFiles({path}, c.kind, entry->opener));
    EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
    ASSERT_EQ(Manager(c.kind).Layers().size(), 1u);
    auto* layer = dynamic_cast<Shp*>(Manager(c.kind).Layers().back().get());
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(dynamic_cast<ShpDraw*>(layer->Drawer()), nullptr);
    EXPECT_EQ(layer->DataKind(), c.kind);
    EXPECT_TRUE(layer->IsReadOnly());
    EXPECT_EQ(layer->CoordinateKind(), 1);
    EXPECT_EQ(layer->GetLineCount(), 3);
    EXPECT_NEAR(layer->Contents().parts[1].points[0].x, 139.75, 1e-8);
    EXPECT_NEAR(layer->Contents().parts[3].points[1].y, 35.62, 1e-8);
    EXPECT_NEAR(layer->Extent().xmin, 139.70, 1e-8);
    EXPECT_EQ(doc_->VectorOrder().back().layer, layer);
    EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderShp), GetFolderPart(path));
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ((heard_[0] & CKivDoc::kChangeZoomToExtent) != 0, wasEmpty);

    // A second open of the same file is refused with its message.
    EXPECT_FALSE(Manager(c.kind).OpenFiles({path}, c.kind, entry->opener));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{path + " は既に開いてます。"}));
    ui.Clear();
  }
  EXPECT_FALSE(doc_->IsVectorBackgroundClosed());
  FRECT all;
  ASSERT_TRUE(doc_->GetDataExtent(all));
  EXPECT_NEAR(all.xmax, 139.77, 1e-6);
  doc_->CloseAllLayers();
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());

  // While the map is shown in Web Mercator a background is registered in its metres.
  SetMercatorDisplayFlag(true);
  ASSERT_TRUE(Manager(15).OpenFiles({(dir_ / "geo.shp").string()}, 15, OpenShapefileBackground));
  const KivData& mercator = *Manager(15).Layers().back();
  EXPECT_EQ(mercator.CoordinateKind(), 3);
  EXPECT_NEAR(mercator.Extent().xmin, 139.70 * 6378137.0 * M_PI / 180.0, 1e-3);
}

TEST_F(ShpBackground, RefusalsAndTheTokyoDatum) {
  platform::ScopedRecordingUi ui;
  const std::string plane = Make("plane", {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"});
  // Plane coordinates opened as geographic: the header box tells.
  EXPECT_FALSE(Manager(15).OpenFiles({plane}, 15, OpenShapefileBackground));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("経緯度（度単位）ではありません"), std::string::npos);
  ui.Clear();

  // UTM without a projection file.
  const std::string bare = Make("bare", {});
  std::filesystem::remove(dir_ / "bare.prj");
  EXPECT_FALSE(Manager(17).OpenFiles({bare}, 17, OpenShapefileBackground));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"\"" + bare + "\" の読み込みを中止しました。\n\nUTMの投影情報がありません。"}));
  ui.Clear();

  // Not a shapefile (without a projection file the datum is asked first).
  testsupport::WriteFileBytes(dir_ / "text.shp", "hello, this is not a shapefile at all");
  AnswerNextOptionDialog([](QDialog& dlg) { dlg.accept(); });
  EXPECT_FALSE(Manager(15).OpenFiles({(dir_ / "text.shp").string()}, 15, OpenShapefileBackground));
  EXPECT_EQ(ui.Texts().size(), 1u);
  ui.Clear();

  // A plane file without projection, its zone from the name ("09..."), on the Tokyo datum
  // by the user's answer: converted and marked.
  const std::string named = Make("09tokyo", {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"});
  std::filesystem::remove(dir_ / "09tokyo.prj");
  OpenedLayer opened = LoadShapefileBackground(named, 16, true, 0, true);
  ASSERT_TRUE(opened.layer);
  auto* layer = dynamic_cast<Shp*>(opened.layer.get());
  EXPECT_EQ(layer->PlaneZone(), 9);
  EXPECT_TRUE(layer->TokyoConverted());
  EXPECT_EQ(layer->Datum(), 3);
  // Bessel grid coordinates read back near, but not at, the JGD2011 place they came from.
  EXPECT_NEAR(layer->Contents().parts[1].points[0].x, 139.75, 0.01);
  EXPECT_GT(std::abs(layer->Contents().parts[1].points[0].y - 35.68), 1e-5);
  EXPECT_TRUE(ui.Texts().empty());

  // Without a zone anywhere, the zone is asked; cancelling drops the file without a word.
  ui.Clear();
  EXPECT_FALSE(LoadShapefileBackground(named, 16, false, 0, false).layer);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, platform::RecordingUiServices::Kind::PlaneZone);
}


// A background with a snap mode joins the document's snapping after the user layers: a
// nearer background vertex wins, an equally near user point beats it, mode 0 gives nothing.
TEST_F(ShpBackground, BackgroundsSnapAfterTheUserLayers) {
  platform::ScopedRecordingUi ui;
  const std::string path = Make("geo", {"-a_srs", "EPSG:6668"});
  ASSERT_TRUE(Manager(15).OpenFiles({path}, 15, OpenShapefileBackground));
  KivData* background = Manager(15).Layers().back().get();
  Gen* user = dynamic_cast<Gen*>(doc_->Users().CreateUserLayer("u", kDataKindGen, kKindPoint, 0));
  ASSERT_NE(user, nullptr);
  // 1000 pixels a degree: 12 pixels are 0.012 degrees. The distances below are exact in
  // binary, so that the tie is a true tie.
  VcTransform t;
  t.scaleX = 1000.0;
  t.scaleY = -1000.0;
  t.scaleDenominator = 100000.0;
  for (KivData* layer : {background, static_cast<KivData*>(user)}) layer->SetTransform(t);
  ASSERT_TRUE(background->IsSelectableNow());
  const FPOINT vertex{139.75, 35.68};
  const FPOINT q{139.75 + 1.0 / 256, 35.68};
  background->SetSnapMode(1);
  FPOINT p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 1);
  EXPECT_NEAR(p.x, vertex.x, 1e-9);
  EXPECT_NEAR(p.y, vertex.y, 1e-9);
  // A user point at the same distance on the other side wins the tie.
  GenPoint mirror;
  mirror.id = 1;
  mirror.x = 139.75 + 2.0 / 256;
  mirror.y = 35.68;
  user->AppendPoint(mirror);
  user->SetSnapMode(1);
  user->SetTransform(t);
  ASSERT_TRUE(user->IsSelectableNow());
  p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 1);
  EXPECT_NEAR(p.x, mirror.x, 1e-9);
  background->SetSnapMode(0);
  user->SetSnapMode(0);
  p = q;
  EXPECT_EQ(doc_->Selection().SnapPoint(&p, 0, 0), 0);
  EXPECT_EQ(p.x, q.x);
}
}  // namespace

TEST_F(ShpBackground, CloseListShowsTheNewestFirstAndClosesTheChosenOnes) {
  platform::ScopedRecordingUi ui;
  const std::string first = Make("first", {"-t_srs", "EPSG:6668"});
  const std::string second = Make("second", {"-t_srs", "EPSG:6668"});
  ASSERT_TRUE(Manager(15).OpenFiles({first, second}, 15, OpenShapefileBackground));
  std::vector<BackgroundCloser::BackgroundListLine> lines;
  doc_->Closer().FillBackgroundList(15, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, Manager(15).Layers()[1]->DisplayName());
  EXPECT_EQ(lines[0].item, Manager(15).Layers()[1].get());

  doc_->Closer().CloseBackgroundLayers(15, {lines[0].item});
  ASSERT_EQ(Manager(15).Layers().size(), 1u);
  EXPECT_EQ(Manager(15).Layers()[0].get(), lines[1].item) << "the older one stays";
  ASSERT_EQ(doc_->VectorOrder().size(), 1u);
  EXPECT_EQ(doc_->VectorOrder()[0].layer, lines[1].item);
  doc_->Closer().CloseBackgroundKind(15);
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());
}

TEST_F(ShpBackground, FilesWithoutProjectionAskTheDatumUntilTheAnswerIsKept) {
  platform::ScopedRecordingUi ui;
  std::vector<std::string> paths;
  for (const char* name : {"a", "b", "c"}) {
    paths.push_back(Make(name, {"-a_srs", "EPSG:6668"}));
    std::filesystem::remove(dir_ / (std::string(name) + ".prj"));
  }
  const std::string withPrj = Make("d", {"-a_srs", "EPSG:6668"});
  paths.insert(paths.begin() + 1, withPrj);  // a, d, b, c
  std::vector<std::string> captions;
  // a: cancelled, so skipped; d has its projection file and is not asked about; b: the
  // Tokyo datum, kept for the following files; c is then opened without a question.
  AnswerNextOptionDialog([&](QDialog& dlg) {
    captions.push_back(dlg.windowTitle().toStdString());
    EXPECT_EQ(dlg.objectName(), "311");
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("1021")->isHidden()) << "more files follow";
    dlg.reject();
    AnswerNextOptionDialog([&](QDialog& next) {
      captions.push_back(next.windowTitle().toStdString());
      EXPECT_FALSE(next.findChild<QRadioButton*>("1302")->isChecked()) << "the cancel kept nothing";
      next.findChild<QRadioButton*>("1302")->setChecked(true);
      next.findChild<QCheckBox*>("1021")->setChecked(true);
      next.accept();
    });
  });
  ASSERT_TRUE(Manager(15).OpenFiles(paths, 15, OpenShapefileBackground));
  EXPECT_EQ(captions, (std::vector<std::string>{"a.shp", "b.shp"}));
  ASSERT_EQ(Manager(15).Layers().size(), 3u);
  const auto tokyo = [this](std::size_t i) {
    return dynamic_cast<Shp*>(Manager(15).Layers()[i].get())->TokyoConverted();
  };
  EXPECT_FALSE(tokyo(0)) << "d names JGD2011 in its projection file";
  EXPECT_TRUE(tokyo(1));
  EXPECT_TRUE(tokyo(2));
  EXPECT_EQ(Manager(15).Layers()[2]->PathName(), paths[3]);
}

TEST_F(ShpBackground, PlaneFilesWithoutProjectionAskDatumAndZone) {
  platform::ScopedRecordingUi ui;
  const std::string path = Make("plane", {"-s_srs", "EPSG:6668", "-t_srs", "EPSG:6677"});
  std::filesystem::remove(dir_ / "plane.prj");
  AnswerNextOptionDialog([](QDialog& dlg) {
    EXPECT_EQ(dlg.objectName(), "316");
    EXPECT_EQ(dlg.windowTitle(), "plane.shp");
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("1022")->isHidden()) << "the last file";
    auto* zones = dlg.findChild<QComboBox*>("1231");
    ASSERT_EQ(zones->count(), 19);
    EXPECT_EQ(zones->currentIndex(), -1) << "no zone given";
    zones->setCurrentIndex(8);
    dlg.accept();
  });
  ASSERT_TRUE(Manager(16).OpenFiles({path}, 16, OpenShapefileBackground));
  auto* layer = dynamic_cast<Shp*>(Manager(16).Layers().back().get());
  EXPECT_EQ(layer->PlaneZone(), 9);
  EXPECT_NEAR(layer->Extent().xmin, 139.70, 1e-7);
}
