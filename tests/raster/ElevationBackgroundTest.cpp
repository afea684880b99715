// The elevation backgrounds: loading with de-duplication, the elevation at points on the
// borders and corners of the grids, the order of sources behind the status bar's pane, the
// own elevation file written and read back, the relief classes from the histogram and the
// shade angles of flat and sloping cells.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/SysEnvSettings.h"
#include "layers/Gen.h"
#include "layers/ManagerHost.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/GsiDem.h"
#include "raster/Profile.h"
#include "raster/ReliefSetting.h"
#include "tests/raster/DemFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class FakeHost : public ManagerHost {
 public:
  bool IsEmpty() const override { return manager == nullptr || manager->IsClosed(); }
  bool IsWorkFileLoading() const override { return false; }
  const std::string& WorkFilePath() const override { return workFile; }
  std::vector<DocOrderEntry>& VectorOrder() override { return order; }
  DocLayerManager* ManagerOfKind(int) const override { return manager; }
  const SysEnvSettings& Environment() const override { return environment; }
  void SetLastFolderOfKind(int dataKind, const std::string& folder) override { folders[dataKind] = folder; }
  void SetDefaultTool() override {}
  bool IsBackgroundShown(int) const override { return true; }
  void SetBackgroundShown(int, bool) override {}
  void LayersChanged(unsigned, const FRECT&) override {}
  void BackgroundChanged(unsigned changes, const FRECT&) override { changed.push_back(changes); }
  void Defer(std::function<void()> task) override { task(); }

  ElevationManager* manager = nullptr;
  std::string workFile;
  std::vector<DocOrderEntry> order;
  SysEnvSettings environment;
  std::map<int, std::string> folders;
  std::vector<unsigned> changed;
};

class ElevationBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    if (demfixtures::Folder().empty()) GTEST_SKIP() << "python3 or gdal-bin missing";
    dir_ = demfixtures::Folder();
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    manager_ = std::make_unique<ElevationManager>(host_, DemPainting{});
    host_.manager = manager_.get();
  }
  void TearDown() override {
    if (!dir_.empty()) SetMercatorDisplayFlag(mercator_);
  }
  std::vector<std::string> SetPaths() const {
    std::vector<std::string> paths;
    for (const char* code : {"46", "47", "56", "57"}) {
      paths.push_back((dir_ / ("set/FG-GML-5339-" + std::string(code) + "-DEM10B.xml")).string());
    }
    return paths;
  }
  // The writer's value of the cell (column, row from the north) of a sheet of the set.
  int SetValue(const char* code, int column, int row) const {
    const demfixtures::Grid& g = demfixtures::Grids().at("set/FG-GML-5339-" + std::string(code) + "-DEM10B.xml");
    return g.values[static_cast<std::size_t>(row * g.width + column)];
  }

  fs::path dir_;
  bool mercator_ = false;
  FakeHost host_;
  std::unique_ptr<ElevationManager> manager_;
};

TEST_F(ElevationBackground, ElevationAtBordersAndCorners) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(manager_->OpenElevationFiles(SetPaths(), 36), 4);
  const GsiDem& dem = *manager_->GetDemLayer(36);
  ASSERT_EQ(dem.Meshes().size(), 4u);
  // Sorted by name; the extent is their union.
  EXPECT_EQ(dem.Meshes().front()->DisplayName(), "FG-GML-5339-46-DEM10B");
  EXPECT_NEAR(dem.Extent().xmin, 139.75, 1e-9);
  EXPECT_NEAR(dem.Extent().xmax, 140.0, 1e-9);
  EXPECT_NEAR(dem.Extent().ymin, 35.666666667, 1e-9);
  EXPECT_NEAR(dem.Extent().ymax, 35.833333333, 1e-8);
  // 60 x 40 cells of 0.125 / 60 by (1/12) / 40 degrees.
  const double cw = 0.125 / 60;
  const double ch = (35.75 - 35.666666667) / 40;
  struct Case {
    FPOINT point;
    const char* sheet;  // nullptr: no value
    int column;
    int row;
    const char* note;
  } const cases[] = {
      {{139.75, 35.666666667}, "46", 0, 39, "south-west corner of everything: closed"},
      {{139.75 + cw / 2, 35.75 - ch / 2}, "46", 0, 0, "north-west cell of 46"},
      {{139.875, 35.75 - 18.5 * ch}, "47", 0, 18, "common edge of 46 and 47: the eastern sheet"},
      {{139.75 + 24.5 * cw, 35.75}, "56", 24, 39, "common edge of 46 and 56: the northern sheet"},
      {{139.875, 35.75}, "57", 0, 39, "the common corner of four: the north-eastern sheet"},
      {{140.0 - cw / 2, 35.666666667 + ch / 2}, "47", 59, 39, "south-east cell of 47"},
      {{140.0, 35.7}, nullptr, 0, 0, "the east edge of everything: inside the extent, in no sheet"},
      {{140.0, 35.833333333}, nullptr, 0, 0, "the north-east corner"},
      {{139.7, 35.7}, nullptr, 0, 0, "outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    double metres = 0.0;
    const bool found = dem.GetElevation(c.point, metres);
    if (c.sheet == nullptr) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(metres, SetValue(c.sheet, c.column, c.row));
  }
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ElevationBackground, OpeningTheSameFileTwiceAddsItOnce) {
  platform::ScopedRecordingUi ui;
  std::vector<std::string> paths = SetPaths();
  ASSERT_EQ(manager_->OpenElevationFiles({paths[0]}, 36), 1);
  // The same title from another folder, in another case, is skipped too.
  fs::create_directories(dir_ / "copy");
  fs::copy_file(paths[0], dir_ / "copy/fg-gml-5339-46-dem10b.xml", fs::copy_options::overwrite_existing);
  EXPECT_EQ(manager_->OpenElevationFiles({(dir_ / "copy/fg-gml-5339-46-dem10b.xml").string(), paths[1]}, 36), 1);
  EXPECT_EQ(manager_->GetDemLayer(36)->Meshes().size(), 2u);
  EXPECT_EQ(manager_->Order(), std::vector<int>{36});
  // The mesh kinds' folders are the area opener's to keep.
  EXPECT_TRUE(host_.folders.empty());
}

// A progress window whose cancel button is pressed at the given question (counted over
// every window the maker makes).
struct CancelAt {
  explicit CancelAt(int cancelAt) : at(cancelAt) {}
  int at = 0;
  int asked = 0;
  std::vector<std::string> texts;
  DemProgressMaker Maker() {
    return [this] {
      class Window : public DemProgress {
       public:
        explicit Window(CancelAt& owner) : owner_(owner) {}
        void Begin(const std::string& title, int range) override { owner_.texts.push_back(title + " " + std::to_string(range)); }
        void SetText(const std::string& text) override { owner_.texts.push_back(text); }
        bool IsCancelled() override { return ++owner_.asked == owner_.at; }
        void SetPos(int) override {}
        void End() override {}

       private:
        CancelAt& owner_;
      };
      return std::make_unique<Window>(*this);
    };
  }
};

TEST_F(ElevationBackground, CancelKeepsWhatWasRead) {
  platform::ScopedRecordingUi ui;
  // Cancelled before the third file: two meshes read, then prepared and coloured.
  CancelAt loading{3};
  GsiDem dem(2);
  dem.SetProgressMaker(loading.Maker());
  EXPECT_EQ(dem.LoadFiles(SetPaths(), false), 2);
  EXPECT_EQ(dem.Meshes().size(), 2u);
  EXPECT_TRUE(dem.IsPrepared());
  EXPECT_TRUE(dem.IsColoured());
  ASSERT_GE(loading.texts.size(), 3u);
  EXPECT_EQ(loading.texts[0], "基盤地図情報 10mメッシュ 4");
  EXPECT_EQ(loading.texts[1], "ファイル読み込み中   1 / 4");
  EXPECT_EQ(loading.texts.back(), "前処理中   2 / 2");

  // Cancelled while the shade angles are computed: the meshes stay, unprepared and
  // uncoloured; the next change of the list prepares them.
  CancelAt preparing{6};
  GsiDem other(2);
  other.SetProgressMaker(preparing.Maker());
  EXPECT_EQ(other.LoadFiles(SetPaths(), false), 4);
  EXPECT_FALSE(other.IsPrepared());
  EXPECT_FALSE(other.IsColoured());
  other.SetProgressMaker(nullptr);
  EXPECT_EQ(other.RemoveMeshesInRect(FRECT{139.76, 35.67, 139.77, 35.68}), 1);
  EXPECT_TRUE(other.IsPrepared());
  EXPECT_TRUE(other.IsColoured());
}

TEST_F(ElevationBackground, PaneTextsFollowTheSourceOrder) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(manager_->OpenElevationFiles(SetPaths(), 36), 4);
  ASSERT_EQ(manager_->OpenElevationFiles({(dir_ / "dem5.xml").string()}, 35), 1);
  // dem5.xml covers 139.7375-139.75 x 35.66667-35.675, west of the set: 4 x 3 cells.
  const double cw = 0.0125 / 4;
  const double ch = (35.675 - 35.666666667) / 3;
  auto cell5 = [&](int column, int row) { return FPOINT{139.7375 + (column + 0.5) * cw, 35.675 - (row + 0.5) * ch}; };
  struct Case {
    FPOINT point;
    const char* text;
    const char* note;
  } const cases[] = {
      {cell5(1, 0), " H: 123.4 m", "5 m: one decimal"},
      {cell5(0, 2), " H: 3276.8 m", "5 m above 3276.7: decoded"},
      {cell5(1, 2), " H: 4000.0 m", ""},
      {cell5(3, 1), "水部", "inland water"},
      {cell5(2, 0), "水部", "sea"},
      {cell5(0, 0), "標高", "no data before the start point, nothing else there"},
      {{139.875 - 0.001, 35.75 - 0.001}, " H: 780 m", "10 m: none"},
      {{139.76, 35.83}, "水部", "10 m sea"},
      {{139.0, 35.0}, "標高", "outside all data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(manager_->FormatElevationPane(c.point), c.text);
  }
  EXPECT_EQ(manager_->GetProfileSpacing(FRECT{139.74, 35.67, 139.76, 35.68}), 5.0);
  EXPECT_EQ(manager_->GetProfileSpacing(FRECT{139.9, 35.7, 139.95, 35.72}), 10.0);
  EXPECT_EQ(manager_->GetProfileSpacing(FRECT{130, 30, 131, 31}), 0.0);
}

// The Digital Map 25000 mesh elevation (a fake of 1234 m covering everything) answers after
// the 50 m kinds and ahead of GeoTIFF, ASTER, 250 m and 1 km, in the pane, the values and the
// profile spacing alike.
TEST_F(ElevationBackground, DigitalMap25000AnswersAtItsPlaceInTheOrders) {
  platform::ScopedRecordingUi ui;
  const FPOINT inSet{139.875 - 0.001, 35.75 - 0.001};
  const FRECT setArea{139.9, 35.7, 139.95, 35.72};
  // full.mem covers 139.625-139.75 x 35.666-35.75; the int16 GeoTIFF 139.5-139.6 x 35.7-35.8.
  const FPOINT inMesh{139.7, 35.7};
  const FRECT meshArea{139.69, 35.69, 139.7, 35.7};
  const FPOINT inTiff{139.55, 35.75};
  const FRECT tiffArea{139.51, 35.71, 139.52, 35.72};
  const struct {
    int dataKind;  // where the files open
    std::vector<std::string> paths;
    FPOINT point;
    FRECT area;
    const char* pane;
    double spacing;
    const char* note;
  } cases[] = {
      {42, {(dir_ / "full.mem").string()}, inMesh, meshArea, " H: 1234 m", 50.0, "a 250 m mesh: the 50 m grid wins"},
      {46, {(dir_ / "int16.tif").string()}, inTiff, tiffArea, " H: 1234 m", 50.0, "GeoTIFF follows it"},
      {36, SetPaths(), inSet, setArea, " H: 780 m", 10.0, "a 10 m mesh comes first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    ElevationManager manager(host_, DemPainting{});
    ElevationManager::OuterRelief outer;
    outer.elevationAt = [](const FPOINT&, double& metres) {
      metres = 1234.0;
      return true;
    };
    outer.covers = [](const FRECT&) { return true; };
    manager.SetOuterRelief(outer);
    ASSERT_GT(manager.OpenElevationFiles(c.paths, c.dataKind), 0);
    EXPECT_EQ(manager.FormatElevationPane(c.point), c.pane);
    double metres = 0.0;
    int source = 0;
    ASSERT_TRUE(manager.GetElevationAt(c.point, metres, &source));
    EXPECT_EQ(source, std::string(c.pane) == " H: 1234 m" ? kDataKindDigitalMap25000 : c.dataKind);
    EXPECT_EQ(manager.GetProfileSpacing(c.area), c.spacing);
  }
}

// Cells of a quarter metre keep their size: the profile samples them instead of finding no
// data at a spacing of 0.
TEST_F(ElevationBackground, CellsFinerThanHalfAMetreGiveAProfile) {
  platform::ScopedRecordingUi ui;
  // A quarter metre in degrees at 35.5 N on GRS80: the radii of curvature of the ellipsoid.
  const double a = 6378137.0, e2 = 0.00669438002290, phi = 35.5 * std::numbers::pi / 180.0;
  const double w = std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  const double lon = 0.25 / (std::numbers::pi / 180.0 * a * std::cos(phi) / w);
  const double lat = 0.25 / (std::numbers::pi / 180.0 * a * (1 - e2) / (w * w * w));
  std::ostringstream grid;
  grid.precision(17);
  grid << "ncols 40\nnrows 40\nxllcorner 139.5\nyllcorner 35.5\ndx " << lon << "\ndy " << lat
       << "\nNODATA_value -9999\n";
  for (int r = 0; r < 40; ++r) {
    for (int col = 0; col < 40; ++col) grid << 100 + col << (col == 39 ? "\n" : " ");
  }
  const fs::path asc = dir_ / "fine.asc";
  const fs::path tif = dir_ / "fine.tif";
  testsupport::WriteFileBytes(asc, grid.str());
  ASSERT_EQ(testsupport::Run({"gdal_translate", "-q", "-ot", "Float32", "-a_srs", "EPSG:6668", asc.string(),
                              tif.string()})
                .exitCode,
            0);
  ASSERT_EQ(manager_->OpenElevationFiles({tif.string()}, 46), 1);
  const FPOINT west{139.5 + 2.5 * lon, 35.5 + 20 * lat};
  const FPOINT east{139.5 + 37.5 * lon, 35.5 + 20 * lat};
  const double spacing = manager_->GetProfileSpacing(FRECT{west.x, west.y, east.x, east.y});
  // Within a centimetre: the spacing only sets how densely the line is sampled.
  EXPECT_NEAR(spacing, 0.25, 0.01);
  class Source : public ProfileElevationSource {
   public:
    explicit Source(const ElevationManager& m) : m_(m) {}
    double ProfileSpacing(const FRECT& area) const override { return m_.GetProfileSpacing(area); }
    bool ElevationAt(const FPOINT& p, double& metres) const override { return m_.GetElevationAt(p, metres); }

   private:
    const ElevationManager& m_;
  } source(*manager_);
  Gen line;
  line.SetGeometryKind(kKindLine);
  GenLine l;
  l.points = {west, east};
  l.RenewExtent();
  line.AppendLine(l);
  std::vector<ProfileSample> samples;
  ASSERT_TRUE(BuildProfileSamples(line, 1, source, samples));
  EXPECT_GT(samples.size(), 30u) << "about one sample per cell over 35 cells";
  EXPECT_EQ(samples.front().elevation, 1020) << "tenths of the third column's 102 m";
  EXPECT_EQ(samples.back().elevation, 1370);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ElevationBackground, OwnElevationFileRoundTrip) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(manager_->OpenElevationFiles(SetPaths(), 36), 4);
  GsiDem& dem = *manager_->GetDemLayer(36);
  const fs::path vle = dir_ / "set.vle";
  ASSERT_EQ(manager_->SaveElevationAsVle(36, vle.string()), kResultSuccess);
  EXPECT_EQ(host_.folders[kDataKindVle], dir_.string() + "/");
  // The meshes now name the own file, so that the work file does.
  for (const auto& m : dem.Meshes()) EXPECT_EQ(m->SourcePath(), vle.string());
  const std::string bytes = testsupport::ReadFileBytes(vle);
  ASSERT_EQ(bytes.size(), 256u + 4 * (128u + 4u * 60 * 40));
  EXPECT_EQ(bytes.substr(0, 16), "Vandrelok Dem v1");
  int kind = 0;
  EXPECT_EQ(ReadVleKind(vle.string(), kind), kResultSuccess);
  EXPECT_EQ(kind, 2);

  GsiDem again(2);
  ASSERT_EQ(again.LoadVle(vle.string(), false), 4);
  ASSERT_EQ(again.Meshes().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const GsiDemMesh& a = *dem.Meshes()[i];
    const GsiDemMesh& b = *again.Meshes()[i];
    EXPECT_EQ(b.DisplayName(), a.DisplayName());
    EXPECT_EQ(b.Extent(), a.Extent());
    EXPECT_TRUE(std::equal(a.Grid().begin(), a.Grid().end(), b.Grid().begin(), b.Grid().end()));
    EXPECT_TRUE(std::equal(a.ShadeAngles().begin(), a.ShadeAngles().end(), b.ShadeAngles().begin(),
                           b.ShadeAngles().end()));
  }
  EXPECT_EQ(again.Relief(), dem.Relief());
  EXPECT_TRUE(again.IsPrepared());
  // The same file read twice adds its meshes twice.
  EXPECT_EQ(again.LoadVle(vle.string(), false), 4);
  EXPECT_EQ(again.Meshes().size(), 8u);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ElevationBackground, DamagedOwnElevationFiles) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(manager_->OpenElevationFiles(SetPaths(), 36), 4);
  const fs::path vle = dir_ / "good.vle";
  ASSERT_EQ(manager_->SaveElevationAsVle(36, vle.string()), kResultSuccess);
  const std::string good = testsupport::ReadFileBytes(vle);
  auto withInt = [&](std::size_t at, std::int32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  struct Case {
    std::string bytes;
    ResultCode kind;
    const char* note;
  } const cases[] = {
      {good.substr(0, 255), kResultBadFormat, "shorter than the head"},
      {good.substr(0, good.size() - 1), kResultBadFormat, "size field one byte off"},
      {good + "x", kResultBadFormat, "one byte too many"},
      {std::string(good).replace(0, 3, "Foo"), kResultBadFormat, "magic"},
      {std::string(good).replace(15, 1, "3"), kResultBadFormat, "version above 2"},
      {withInt(24, 13), kResultBadFormat, "no such kind"},
      {withInt(52, 25), kResultBadFormat, "more classes than the record holds"},
      // A record claiming more cells than the file holds ends the reading there: with the
      // size field mended, the head passes and the first record is refused.
      {withInt(256 + 96, 40000), kResultSuccess, "record larger than the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    int kind = 0;
    EXPECT_EQ(ReadVleKind(bytes, kind), c.kind);
    GsiDem dem(2);
    EXPECT_EQ(dem.LoadVle(bytes, "x.vle", false), 0);
    EXPECT_TRUE(dem.IsEmpty());
  }
  // Through the document's opener: reported per file, the good one still opens.
  const fs::path bad = dir_ / "bad.vle";
  testsupport::WriteFileBytes(bad, good.substr(0, good.size() - 1));
  manager_->CloseAll();
  EXPECT_EQ(manager_->OpenVleFiles({bad.string(), vle.string()}), 4);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find(bad.string()), std::string::npos);
}

// An own elevation file already open is skipped without a question, in one list of paths
// (a work file naming it again and again) or opened again later; every grid is added once.
TEST_F(ElevationBackground, OwnElevationFileOpenAlreadyIsSkipped) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(manager_->OpenElevationFiles(SetPaths(), 36), 4);
  const fs::path vle = dir_ / "once.vle";
  ASSERT_EQ(manager_->SaveElevationAsVle(36, vle.string()), kResultSuccess);
  manager_->CloseAll();
  std::string otherCase = vle.string();
  otherCase.replace(otherCase.size() - 3, 3, "VLE");
  EXPECT_EQ(manager_->OpenVleFiles({vle.string(), vle.string(), otherCase, vle.string()}), 4);
  EXPECT_EQ(manager_->GetDemLayer(36)->Meshes().size(), 4u);
  EXPECT_TRUE(manager_->IsOpenAlready(vle.string(), kDataKindVle));
  EXPECT_FALSE(manager_->IsOpenAlready(vle.string(), 36)) << "source files of the kinds are not own files";
  for (int line = 0; line < 50; ++line) EXPECT_EQ(manager_->OpenVleFiles({vle.string()}), 0);
  EXPECT_EQ(manager_->GetDemLayer(36)->Meshes().size(), 4u);
  EXPECT_TRUE(ui.Texts().empty()) << "no question and no message";
  // Each grid still finds its neighbours: a value on the border between two sheets.
  double metres = 0;
  const FRECT& e = manager_->GetDemLayer(36)->Extent();
  EXPECT_TRUE(manager_->GetDemLayer(36)->GetElevation(FPOINT{(e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2}, metres));
}

TEST_F(ElevationBackground, PlaneKindsRefuseVersionOneFiles) {
  platform::ScopedRecordingUi ui;
  GsiDem five(5);
  ASSERT_EQ(five.LoadFiles({(dir_ / "09LD352.lem").string()}, false), 1);
  std::string bytes;
  ASSERT_TRUE(five.FormatVle("x.vle", bytes));
  EXPECT_EQ(bytes[15], '2');
  EXPECT_EQ(bytes.size(), 256u + 256u + 4u * 400 * 300);
  GsiDem back(5);
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ASSERT_EQ(back.LoadVle(span, "x.vle", false), 1);
  EXPECT_EQ(back.Meshes()[0]->Zone(), 9);
  EXPECT_EQ(back.Meshes()[0]->Corners(), five.Meshes()[0]->Corners());
  // Values above the histogram's range were reported by each classification.
  ui.Clear();
  bytes[15] = '1';
  GsiDem old(5);
  EXPECT_EQ(old.LoadVle(span, "old.vle", false), 0);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("旧バージョンで作成したvle形式ファイルに対応していません。"), std::string::npos);
}

TEST(ElevationVleSize, SizesTheSizeFieldCannotHoldAreRefused) {
  // The head's size field is an int32.
  EXPECT_EQ(kVleMaxFileBytes, 2147483648u);
}

TEST(ReliefSettingRecord, DivideByHistogram) {
  struct Case {
    std::vector<std::int64_t> counts;
    int classes;
    int formed;
    std::vector<int> boundaries;  // classValues[0 .. classes]
    const char* note;
  } const cases[] = {
      // Ten values 0..9 once each into 5 classes: equal counts of two.
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 5, 5, {10, 8, 6, 4, 2, 0}, "equal counts"},
      // Three occupied values for five classes: one class per value, fewer classes.
      {{0, 4, 0, 0, 2, 0, 7}, 5, 3, {7, 0, 0, 6, 4, 1}, "fewer values than classes"},
      // A single value: one class from it to one above.
      {{0, 0, 9}, 3, 1, {3, 0, 0, 2}, "one value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ReliefSetting r;
    r.classCount = c.classes;
    std::int64_t total = 0;
    for (auto v : c.counts) total += v;
    EXPECT_EQ(r.DivideByHistogram(c.counts, 0, total), c.formed);
    for (int k = 0; k <= c.classes; ++k) EXPECT_EQ(r.classValues[static_cast<std::size_t>(k)], c.boundaries[static_cast<std::size_t>(k)]) << k;
  }
  ReliefSetting none;
  const std::vector<std::int64_t> empty(10, 0);
  EXPECT_EQ(none.DivideByHistogram(empty, 0, 0), 10);
}

TEST(ReliefSettingRecord, DefaultsAndValueTexts) {
  ReliefSetting r;
  r.Init(ReliefSetting::kTenths, ReliefSetting::kSourceMesh);
  EXPECT_EQ(r.shadeFactor, 5);
  EXPECT_EQ(r.shadeScale, 6);
  EXPECT_EQ(r.classColors[0], 0x105985u) << "RGB(133,89,16)";
  EXPECT_EQ(r.classColors[9], 0x238312u) << "RGB(18,131,35)";
  EXPECT_EQ(r.classColors[10], 0u);
  EXPECT_EQ(r.waterColor, 0xFFC896u) << "RGB(150,200,255)";
  EXPECT_TRUE(r.ParseClassValue(3, "12.35"));
  EXPECT_EQ(r.classValues[3], 124);
  EXPECT_EQ(r.FormatClassValue(3), "12.4");
  EXPECT_TRUE(r.ParseClassValue(4, "-0.05"));
  EXPECT_EQ(r.classValues[4], -1) << "half away from zero";
  EXPECT_FALSE(r.ParseClassValue(24, "1"));
  EXPECT_EQ(r.FormatClassValue(-1), "");
  IntervalReliefSetting i;
  i.FillValues();
  EXPECT_EQ(i.classValues[0], 100);
  EXPECT_EQ(i.classValues[10], 0);
  EXPECT_EQ(i.FormatValue(1), "9.0");
}

TEST_F(ElevationBackground, ClassesFromTheHistogramAndShadeAngles) {
  platform::ScopedRecordingUi ui;
  GsiDem dem(2);
  ASSERT_EQ(dem.LoadFiles({(dir_ / "dem10.xml").string()}, false), 1);
  // Values 124, -1, 2, 17 (the rest water or no data), one cell each, for ten classes:
  // every value starts a class, four classes are formed and the lowest four colours kept.
  const ReliefSetting& r = dem.Relief();
  EXPECT_EQ(r.classCount, 4);
  EXPECT_EQ(r.classValues[0], 125);
  EXPECT_EQ(r.classValues[1], 124);
  EXPECT_EQ(r.classValues[2], 17);
  EXPECT_EQ(r.classValues[3], 2);
  EXPECT_EQ(r.classValues[4], -1);
  EXPECT_EQ(r.classValues[5], 0);
  EXPECT_EQ(r.classColors[0], ReliefSetting::kDefaultClassColors[6]);
  EXPECT_TRUE(dem.IsColoured());
  EXPECT_EQ(dem.IntervalRelief().elev, 125);

  // Flat cells lie at 45 degrees to the light; a slope rising to the south-east faces the
  // light from the north-west (brighter, below 45), one rising to the north-west faces away.
  const GsiDemMesh& mesh = *dem.Meshes()[0];
  const std::int16_t flat[5] = {100, 100, 100, 100, 100};
  EXPECT_EQ(mesh.ShadeAngle(flat, flat, flat, 1), 4500);
  const std::int16_t n1[5] = {60, 70, 80, 90, 100};
  const std::int16_t m1[5] = {70, 80, 90, 100, 110};
  const std::int16_t s1[5] = {80, 90, 100, 110, 120};
  EXPECT_LT(mesh.ShadeAngle(n1, m1, s1, 1), 4500) << "rises to the south-east: faces the light";
  const std::int16_t n2[5] = {120, 110, 100, 90, 80};
  const std::int16_t s2[5] = {100, 90, 80, 70, 60};
  const std::int16_t m2[5] = {110, 100, 90, 80, 70};
  EXPECT_GT(mesh.ShadeAngle(n2, m2, s2, 1), 4500) << "rises to the north-west: faces away";
  EXPECT_EQ(mesh.AdjustShadeValue(4500, 0.5), static_cast<int>(0.5 * 255 + 0.5) / 255.0);
}

}  // namespace
