// The parcel map XML import in the running program: files written by python chosen through
// the file dialog of data kind 24 become six layers in one group named after the map, saved
// on request into the folder proposed from the data (tables read back by python's csv), the
// refusals and their messages, arbitrary coordinates placed at the view's centre, and a map
// of a few hundred parcels drawn offscreen beside the built-in coastline and probed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/CoastlineData.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/ProjDistance.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/ViewPixels.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZmnFixtures.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;

constexpr const char* kLayerNames[] = {"図郭.gen", "基準点.gen", "筆界点.gen", "筆界線.gen", "仮行政界線.gen", "筆.gen"};

class MojMapImport : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    doc_ = app_->Document();
    view_ = app_->View();
  }
  void TearDown() override {
    if (!app_) return;
    app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Chooses paths in the file dialog of kind 24 and answers the save question.
  void Import(platform::ScopedRecordingUi& ui, const std::vector<std::string>& paths, std::initializer_list<Answer> answers) {
    ui.ScriptFiles(paths);
    ui.Script(answers);
    doc_->OpenFilesOfKind(kDataKindMapXml);
    Settle();
  }
  Gen* Layer(const std::string& name) {
    for (const auto& layer : doc_->Users().Layers())
      if (GetName(*layer) == name) return dynamic_cast<Gen*>(layer.get());
    return nullptr;
  }
  static std::string GetName(const KivData& layer) { return fs::path(layer.PathName()).filename().string(); }
  std::vector<KivData*> Groups() {
    std::vector<KivData*> out;
    for (const auto& layer : doc_->Users().Layers())
      if (layer->DataKind() == kDataKindUserGroup) out.push_back(layer.get());
    return out;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CKivView* view_ = nullptr;
};

TEST_F(MojMapImport, AFileBecomesSixLayersInOneGroupLeftUnsaved) {
  const auto map = zmnfixtures::MakeGridMap(dir_ / "grid.xml", 9, 2, 3);
  ASSERT_TRUE(map.ok);
  platform::ScopedRecordingUi ui;
  Import(ui, {map.path}, {Answer::No});
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "法務省 地図XMLファイルの選択");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"読み込んだデータを保存しますか？"});

  const std::vector<KivData*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->PathName(), "テスト町 地図");
  ASSERT_EQ(groups[0]->Members().size(), 6u);
  for (const char* name : kLayerNames) {
    Gen* layer = Layer(name);
    ASSERT_NE(layer, nullptr) << name;
    EXPECT_EQ(layer->ParentGroup(), groups[0]) << name;
    EXPECT_TRUE(layer->IsNewLayer()) << name;
    EXPECT_NE(layer->EditCount(), 0) << name;
    EXPECT_EQ(layer->CoordinateKind(), 1) << name;
    EXPECT_EQ(layer->Datum(), 2) << name;
  }
  EXPECT_EQ(Layer("筆.gen")->JoinedTablePath(), "筆_1.csv");
  EXPECT_EQ(Layer("図郭.gen")->JoinedTablePath(), "図郭_1.csv");
  EXPECT_TRUE(Layer("筆界線.gen")->JoinedTablePath().empty());
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderZmn), dir_.path().string() + "/");
}

TEST_F(MojMapImport, YesSavesIntoTheFolderProposedFromTheMapName) {
  const auto map = zmnfixtures::MakeGridMap(dir_ / "grid.xml", 9, 2, 3);
  ASSERT_TRUE(map.ok);
  // A map name that tries to lead out of the folder.
  std::string xml = testsupport::ReadFileBytes(map.path);
  xml.replace(xml.find("テスト町 地図"), std::string("テスト町 地図").size(), "../../外:町/\\..");
  testsupport::WriteFileBytes(map.path, xml);
  platform::ScopedRecordingUi ui;
  std::string proposed, prompt, title;
  testsupport::OnDialog("504", [&](QWidget* dialog) {
    title = dialog->windowTitle().toStdString();
    prompt = dialog->findChild<QLabel*>("1171")->text().toStdString();
    auto* edit = dialog->findChild<QLineEdit*>("1121");
    proposed = edit->text().toStdString();
    testsupport::Click(dialog, "1");
  });
  Import(ui, {map.path}, {Answer::Yes});
  EXPECT_EQ(title, "フォルダーの指定");
  EXPECT_EQ(prompt, "保存するフォルダ を入力して下さい。");
  const fs::path folder = dir_ / "外町";
  EXPECT_EQ(proposed, folder.string());
  EXPECT_EQ(Groups().at(0)->PathName(), "../../外:町/\\..");
  for (const char* name : kLayerNames) {
    EXPECT_TRUE(fs::exists(folder / name)) << name;
    Gen* layer = Layer(name);
    ASSERT_NE(layer, nullptr) << name;
    EXPECT_EQ(layer->PathName(), (folder / name).string());
    EXPECT_EQ(layer->EditCount(), 0) << name;
  }
  // The tables, in the system's code page, as python's csv reads them.
  const auto csv = testsupport::RunPython(R"(
import csv, sys
for name in ("筆_1.csv", "図郭_1.csv"):
    rows = list(csv.reader(open(sys.argv[1] + "/" + name, encoding="cp932", newline="")))
    print(len(rows), "|".join(rows[0]), "|".join(rows[-1]))
)",
                                          {folder.string()});
  EXPECT_EQ(csv.out,
            "7 UserID|市区町村コード|大字コード|丁目コード|小字コード|予備コード|市区町村名|大字名|丁目名|小字名|予備名|地番|精度区分|座標値種別 "
            "6|13101|001|02|000|00|試験区|本町|2丁目|||6|甲二|測量成果\n"
            "2 UserID|地図番号|縮尺分母|地図種類|地図分類|地図材質|地図作成年月日 1|A-1|500|14条地図|地図|数値|2020年3月15日\n");
  // A second reading of the saved parcels gives them back.
  Gen back;
  ASSERT_EQ(back.Load((folder / "筆.gen").string()), kResultSuccess);
  EXPECT_EQ(back.PolygonRecordCount(), 6);
}

TEST_F(MojMapImport, RefusedFilesSayWhyAndTheOthersStillImport) {
  const auto good = zmnfixtures::MakeGridMap(dir_ / "good.xml", 9, 1, 1);
  ASSERT_TRUE(good.ok);
  const fs::path other = dir_ / "other.xml";
  testsupport::WriteFileBytes(other, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"></gpx>\n");
  const fs::path empty = dir_ / "empty.xml";
  testsupport::WriteFileBytes(empty, zmnfixtures::MapXml("<地図名>空</地図名>"));
  // One control point on arbitrary coordinates: no width or height to place it by.
  const fs::path single = dir_ / "single.xml";
  testsupport::WriteFileBytes(single, zmnfixtures::MapXml("<空間属性><zmn:GM_Point id=\"A\"><zmn:X>1</zmn:X><zmn:Y>2</zmn:Y>"
                                                          "</zmn:GM_Point></空間属性><主題属性><基準点><形状 idref=\"A\"/></基準点></主題属性>",
                                                          "<座標系>任意座標系</座標系>"));
  const fs::path broken = dir_ / "broken.xml";
  testsupport::WriteFileBytes(broken, zmnfixtures::MapXml("<空間属性><zmn:GM_Point>").substr(0, 90));

  platform::ScopedRecordingUi ui;
  Import(ui, {other.string(), empty.string(), single.string(), broken.string(), good.path}, {Answer::No});
  const std::vector<std::string> texts = ui.Texts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], other.string() + " を開けませんでした。\n地図XMLファイル ではありません。");
  EXPECT_EQ(texts[1], empty.string() + "\nVandrelokで読み込めるデータがありませんでした。");
  EXPECT_EQ(texts[2], single.string() + "\nVandrelokで読み込めるデータがありませんでした。");
  EXPECT_EQ(texts[3].rfind(broken.string() + " を開けませんでした。　", 0), 0u) << texts[3];
  EXPECT_EQ(texts[4], "読み込んだデータを保存しますか？");
  EXPECT_EQ(Groups().size(), 1u);
  EXPECT_EQ(doc_->Users().Layers().size(), 7u);
}

// A map whose plane coordinates lie beyond the zone's domain (20,000 km north): no object
// has a position a saved layer could be reopened with, so each is left out with its row,
// said once with the count, and no layer is made.
TEST_F(MojMapImport, ObjectsOutsideDegreesAreLeftOutAndCounted) {
  const auto far = zmnfixtures::MakeGridMap(dir_ / "far.xml", 9, 1, 2, 2.0e7, -10000.0, 10.0);
  ASSERT_TRUE(far.ok);
  platform::ScopedRecordingUi ui;
  Import(ui, {far.path}, {Answer::No});
  // Every boundary point and control point, every parcel, the sheet, every boundary line
  // kept and the provisional lines along the bottom row (one per column).
  const int objects = static_cast<int>(far.boundaryPoints.size() + far.controlPoints.size() +
                                       far.lineKinds.size()) + far.parcels + 1 + 2;
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], far.path + "\n座標値が不正な図形が " + std::to_string(objects) + " ありました。読み込みません。");
  EXPECT_TRUE(doc_->Users().Layers().empty());
}

TEST_F(MojMapImport, ArbitraryCoordinatesLandAtTrueSizeOnTheViewCentre) {
  FRECT before{};
  view_->GetViewExtent(before);
  const double cx = (before.xmin + before.xmax) / 2, cy = (before.ymin + before.ymax) / 2;
  const auto map = zmnfixtures::MakeGridMap(dir_ / "free.xml", 0, 3, 4, 500.0, 1000.0, 20.0);
  ASSERT_TRUE(map.ok);
  platform::ScopedRecordingUi ui;
  Import(ui, {map.path}, {Answer::No});
  Gen* points = Layer("筆界点.gen");
  Gen* controls = Layer("基準点.gen");
  ASSERT_NE(points, nullptr);
  ASSERT_NE(controls, nullptr);
  FRECT all = points->Extent();
  all.xmin = std::min(all.xmin, controls->Extent().xmin);
  all.ymin = std::min(all.ymin, controls->Extent().ymin);
  all.xmax = std::max(all.xmax, controls->Extent().xmax);
  all.ymax = std::max(all.ymax, controls->Extent().ymax);
  EXPECT_NEAR((all.xmin + all.xmax) / 2, cx, 1e-9);
  EXPECT_NEAR((all.ymin + all.ymax) / 2, cy, 1e-9);
  // The grid is 80 m wide and 60 m high; the control points reach 2.5 m east, 1.5 m north.
  const auto r = testsupport::RunPython(R"(
import math, sys
a = 6378137.0; f = 1 / 298.257222101; e2 = f * (2 - f); phi = math.radians(float(sys.argv[1]))
w = 1 - e2 * math.sin(phi) ** 2
print("%.12f %.12f" % (math.pi / 180 * a * math.cos(phi) / math.sqrt(w), math.pi / 180 * a * (1 - e2) / w ** 1.5))
)",
                                        {std::to_string(cy)});
  double lonDegree = 0, latDegree = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf", &lonDegree, &latDegree), 2);
  EXPECT_NEAR(all.xmax - all.xmin, 82.5 / lonDegree, 1e-10);
  EXPECT_NEAR(all.ymax - all.ymin, 61.5 / latDegree, 1e-9);
}

TEST_F(MojMapImport, HundredsOfParcelsAreDrawnBesideTheCoastline) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "proj not installed";
  // A coastline vertex of the built-in map in Tokyo Bay (zone 9), from the compiled data.
  FPOINT coast{};
  bool found = false;
  for (int arc = 0, at = 0; arc < coastline_data::kArcCount && !found; ++arc) {
    const int n = coastline_data::kArcPointCounts[arc];
    for (int k = 0; k < n && coastline_data::kArcKinds[arc] == coastline_data::kKindCoast; ++k) {
      const double lon = coastline_data::kArcPoints[2 * (at + k)] / coastline_data::kMicroDegrees;
      const double lat = coastline_data::kArcPoints[2 * (at + k) + 1] / coastline_data::kMicroDegrees;
      if (lon > 139.95 && lon < 140.1 && lat > 35.55 && lat < 35.65) {
        coast = {lon, lat};
        found = true;
        break;
      }
    }
    at += n;
  }
  ASSERT_TRUE(found);
  // The parcels start 1.5 km east and 1.5 km north of it: plane X and Y by cs2cs.
  const double lon0 = coast.x + 1500.0 / (MetresPerSecondLon(coast.y) * 3600);
  const double lat0 = coast.y + 1500.0 / (MetresPerSecondLat(coast.y) * 3600);
  const std::string plane =
      testsupport::Run({"cs2cs", "-f", "%.4f", "EPSG:4612", "EPSG:2451"}, std::to_string(lat0) + " " + std::to_string(lon0) + "\n").out;
  double x0 = 0, y0 = 0;
  ASSERT_EQ(std::sscanf(plane.c_str(), "%lf %lf", &x0, &y0), 2) << plane;
  constexpr int kRows = 18, kCols = 20;
  constexpr double kCell = 50.0;
  const auto map = zmnfixtures::MakeGridMap(dir_ / "coast.xml", 9, kRows, kCols, x0, y0, kCell);
  ASSERT_TRUE(map.ok);
  ASSERT_EQ(map.parcels, kRows * kCols);

  platform::ScopedRecordingUi ui;
  Import(ui, {map.path}, {Answer::No});
  Gen* parcels = Layer("筆.gen");
  ASSERT_NE(parcels, nullptr);
  ASSERT_EQ(parcels->PolygonRecordCount(), kRows * kCols);

  // Out far enough to see the coast beside the parcels.
  view_->SetScaleDenominator(60000);
  view_->CentreOnPoint({coast.x + 0.01, coast.y + 0.01});
  view_->viewport()->repaint();
  Settle();
  const QImage image = view_->viewport()->grab().toImage();
  const fs::path shots = "/work/shots/parcel";
  std::error_code ec;
  fs::create_directories(shots, ec);
  if (!ec) image.save(QString::fromStdString((shots / "parcels-beside-coast.png").string()));

  const FRECT e = parcels->Extent();
  const QPoint lowerLeft = viewpixels::Pixel(*view_, e.xmin, e.ymin);
  const QPoint upperRight = viewpixels::Pixel(*view_, e.xmax, e.ymax);
  const QRect grid = QRect(QPoint(lowerLeft.x(), upperRight.y()), QPoint(upperRight.x(), lowerLeft.y())).normalized();
  ASSERT_TRUE(image.rect().contains(grid)) << "the parcels are in view";
  const QRgb parcelBoundary = qRgb(255, 0, 0);  // colour 255 (COLORREF) is red
  const QRgb coastline = qRgb(128, 128, 255);
  int red = 0, redOutside = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != parcelBoundary) continue;
      // Boundary point marks reach a little beyond the grid.
      if (grid.adjusted(-8, -8, 8, 8).contains(x, y)) ++red;
      else ++redOutside;
    }
  }
  EXPECT_GT(red, grid.width() * 4) << "the parcel boundaries are drawn";
  EXPECT_EQ(redOutside, 0);
  // The coastline passes by the coast vertex, outside the parcels.
  const QPoint c = viewpixels::Pixel(*view_, coast.x, coast.y);
  EXPECT_FALSE(grid.contains(c));
  int coastPixels = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (image.rect().contains(c.x() + dx, c.y() + dy) && image.pixel(c.x() + dx, c.y() + dy) == coastline) ++coastPixels;
  EXPECT_GT(coastPixels, 0) << "the coastline is drawn beside the parcels";
  // Inside a parcel, away from its boundary, its fill shows over the map.
  const FPOINT inner{(parcels->Polygon(200).extent.xmin + parcels->Polygon(200).extent.xmax) / 2,
                     (parcels->Polygon(200).extent.ymin + parcels->Polygon(200).extent.ymax) / 2};
  const QPoint p = viewpixels::Pixel(*view_, inner.x, inner.y);
  EXPECT_NE(image.pixel(p), image.pixel(image.width() - 2, 2)) << "a parcel differs from the empty map";
}

}  // namespace
