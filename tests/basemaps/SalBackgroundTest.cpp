// The Digital Map 25000 background: the hand-made set of sal_fixture.py opened as eight
// layers, refused a second time, drawn with relief and probed pixel by pixel, its labels
// placed for printing, its work-file lines written and read, and closed again.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basemaps/SalBackgroundManager.h"
#include "common/ColorRamp.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "draw/SalDraw.h"
#include "layers/ManagerHost.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "raster/ElevationManager.h"
#include "raster/ui/CDispDemDlg.h"
#include "tests/support/TestSupport.h"

namespace {

// Stands in for the application around a manager. The manager takes the host by reference and the
// host points back, so manager is filled in only after both exist; until then IsEmpty answers true
// and ManagerOfKind gives null.
class FakeHost : public ManagerHost {
 public:
  bool IsEmpty() const override { return manager == nullptr || manager->IsClosed(); }
  bool IsWorkFileLoading() const override { return loading; }
  const std::string& WorkFilePath() const override { return workFile; }
  std::vector<DocOrderEntry>& VectorOrder() override { return order; }
  DocLayerManager* ManagerOfKind(int dataKind) const override {
    return dataKind == kDataKindDigitalMap25000 ? manager : nullptr;
  }
  const SysEnvSettings& Environment() const override { return environment; }
  void SetLastFolderOfKind(int, const std::string&) override {}
  void SetDefaultTool() override {}
  // One flag serves whatever kind is asked for, so this host cannot tell two backgrounds'
  // visibility apart.
  bool IsBackgroundShown(int) const override { return shown; }
  void SetBackgroundShown(int, bool on) override { shown = on; }
  // The two vectors grow together, so equal indexes belong to the same call as long as a test
  // clears both or neither.
  void LayersChanged(unsigned changes, const FRECT& area) override {
    changesSeen.push_back(changes);
    areas.push_back(area);
  }
  void BackgroundChanged(unsigned, const FRECT&) override {}
  // Runs the task inside the call, so its effects are there when the manager's method returns and
  // the tests need no event loop.
  void Defer(std::function<void()> task) override { task(); }

  DocLayerManager* manager = nullptr;
  bool loading = false;
  bool shown = false;
  std::string workFile;
  std::vector<DocOrderEntry> order;
  SysEnvSettings environment;
  std::vector<unsigned> changesSeen;
  std::vector<FRECT> areas;
};

// The manager reaches the drawing code only through these callbacks. Each call builds its own
// SalDraw, so nothing a drawer holds, label suppression included, carries over from one call to
// the next.
SalPainting Painting() {
  SalPainting p;
  p.draw = [](const SalBackground& sal, const MapDrawTarget& t, int first, int end, bool suppress) {
    SalDraw drawer;
    drawer.SetLabelSuppression(suppress);
    DrawSalSteps(drawer, sal, t.dc, t.transform, t.client, t.update, first, end);
  };
  p.drawCells = [](const SalBackground& sal, const MapDrawTarget& t) {
    DrawSalShading(sal, t.dc, t.transform, t.client, t.update);
  };
  // Takes the background by non-const reference because placing writes into it: the positions are
  // read back from the curves' label members in LabelsPlacedForPrinting.
  p.placeLabels = [](SalBackground& sal, const VcTransform& transform, const RECT& rect) {
    SalDraw drawer;
    for (const auto& layer : sal.Layers()) drawer.PlaceLabels(*layer, sal.DispSetting(), transform, rect);
  };
  return p;
}

// Two pixels per arc-second over the whole sheet (450" x 300").
constexpr int kWidth = 900;
constexpr int kHeight = 600;
// The sheet's south-west corner in degrees. With 450" x 300" the sheet ends at 139.625 east and
// 35.58333 north.
constexpr double kX0 = 139.5;
constexpr double kY0 = 35.5;

// Maps the sheet exactly onto the image: 900 / 0.125 = 7200 pixels per degree, which is 2 per
// arc-second. offsetX is -139.5 x 7200 = -1004400, so the west edge falls on column 0; offsetY is
// built from the north edge, so that edge falls on row 0. Pixel() repeats this mapping by hand and
// must change with it.
VcTransform SheetTransform() {
  VcTransform t;
  t.scaleX = t.scaleY = kWidth / 0.125;
  t.offsetX = -kX0 * t.scaleX;
  t.offsetY = (kY0 + 300.0 / 3600.0) * t.scaleY;
  t.scaleDenominator = 25000;
  return t;
}

class SalBackgroundHosted : public ::testing::Test {
 protected:
  // The Mercator flag is global, so it is saved first and put back in TearDown, which runs even
  // when an assertion here fails. It must be off because SheetTransform and Pixel are linear in
  // degrees.
  void SetUp() override {
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    // The set is written to disk anew for every test, so tests may change it freely. A failing
    // script stops the test before its body runs.
    const testsupport::CommandResult made = testsupport::Run(
        {testsupport::kPython, std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/sal_fixture.py",
         (dir_ / "533945").string(), "533945"});
    ASSERT_EQ(made.exitCode, 0);
    slm_ = (dir_ / "533945" / "533945.slm").string();
    host_.manager = &manager_;
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }

  // Repaints the whole sheet: the client rectangle is also the update rectangle. The white fill
  // matters, since the probes take a white pixel to mean that nothing was drawn there.
  QImage Draw() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    const VcTransform t = SheetTransform();
    const RECT client{0, 0, kWidth, kHeight};
    const MapDrawTarget target{dc, t, client, client};
    // Passes form the outer loop, so the areas of every entry are painted before the lines of any,
    // and the points come last.
    for (auto pass : {DocLayerManager::Pass::kAreas, DocLayerManager::Pass::kLines, DocLayerManager::Pass::kPoints}) {
      for (const DocOrderEntry& e : host_.order) manager_.Draw(pass, &e, target);
    }
    return image;
  }

  // Device pixel of a position in arc-seconds from the sheet's corner.
  static QPoint Pixel(double east, double north) {
    // Rows count downwards while north counts upwards. (250, 150) gives pixel (500, 300); the
    // centre of grid cell (15, 30), at 31" and 61", gives (62, 478).
    return QPoint(static_cast<int>(east * 2), static_cast<int>(kHeight - north * 2));
  }
  // True when a pixel of colour lies within radius of p.
  static bool Near(const QImage& image, QPoint p, QRgb colour, int radius = 2) {
    // Searches a square of 2 x radius + 1 pixels a side, 25 pixels by default. The bounds test
    // lets p lie at the image's edge, and the mask leaves the alpha byte out of the comparison.
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        if (image.rect().contains(q) && (image.pixel(q) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
      }
    }
    return false;
  }

  // Members are built in this order and destroyed in reverse, so messages are recorded for the
  // manager's whole life and the host outlives the manager that refers to it.
  platform::ScopedRecordingUi ui_;
  testsupport::TempDir dir_;
  std::string slm_;
  FakeHost host_;
  SalBackgroundManager manager_{host_, Painting()};
  bool mercator_ = false;
};

// One file opens as eight layers but takes a single entry in the host's order. Opening also shows
// the background; the second attempt returns 0 and adds neither a layer set nor an entry to
// SetPaths.
TEST_F(SalBackgroundHosted, OpensEightLayersOnce) {
  EXPECT_EQ(manager_.OpenSalFiles({slm_}), 8);
  EXPECT_TRUE(host_.shown);
  ASSERT_EQ(host_.order.size(), 1u);
  EXPECT_EQ(host_.order[0].kind, kDataKindDigitalMap25000);
  const auto& layers = manager_.Background().Layers();
  std::vector<int> themes;
  for (const auto& l : layers) themes.push_back(l->Theme());
  // The tests index layers by this order: 0 is the mesh (16), 6 the roads (1) and 7 the railways
  // (2). A change of order moves all those indexes.
  EXPECT_EQ(themes, (std::vector<int>{16, 14, 5, 17, 4, 3, 1, 2}));
  EXPECT_EQ(layers[0]->GetCellCount(), 60 * 40);
  EXPECT_EQ(layers[6]->DisplayName(), "533945（道路）");
  // The classes follow the grid: the top one above the highest cell (794 m).
  EXPECT_EQ(manager_.Background().DispSetting().relief.classValues[0], 795);
  // Shading is ready straight after opening; nothing has been drawn yet at this point.
  EXPECT_TRUE(manager_.Background().ShadingComputed());
  EXPECT_EQ(manager_.OpenSalFiles({slm_}), 0);
  ASSERT_EQ(ui_.Texts().size(), 1u);
  EXPECT_EQ(ui_.Texts()[0], slm_ + " は既に開いてます。");
  EXPECT_EQ(manager_.SetPaths().size(), 1u);
  // The bridge and tunnel names joined on the road, the station and bridge names on the
  // railway.
  EXPECT_EQ(layers[6]->Curves()[2].names.value_or(""), "高尾橋,高尾隧道");
  EXPECT_EQ(layers[7]->Curves()[1].names.value_or(""), "高尾駅,浅川橋");  // EK is read before HA
  int elevation = 0;
  // Cells are 2" wide, so 59" and 39" are the centre of column 29, row 19, next to the hill's top.
  // The other probe, 5" and 5", is the centre of cell (2, 2), which holds no data and so must
  // return false instead of a height.
  EXPECT_TRUE(manager_.Background().GetElevation(FPOINT{kX0 + 59.0 / 3600, kY0 + 39.0 / 3600}, elevation));
  EXPECT_EQ(elevation, 794);  // 800 - 8 x 0.71 cells from the top
  EXPECT_FALSE(manager_.Background().GetElevation(FPOINT{kX0 + 5.0 / 3600, kY0 + 5.0 / 3600}, elevation));
  EXPECT_TRUE(manager_.Background().CoversRect(FRECT{kX0, kY0, kX0 + 0.01, kY0 + 0.01}));
}

TEST_F(SalBackgroundHosted, DrawnAndProbed) {
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  // The switches are changed on a copy and take effect only through SetDispSetting, whose true
  // result confirms that something differed.
  SalDispSetting s = manager_.Background().DispSetting();
  s.switches[SalDispSetting::kMesh] = 1;
  s.switches[SalDispSetting::kFacilityNames] = 1;
  ASSERT_TRUE(manager_.SetDispSetting(s));
  const QImage image = Draw();
  image.save(QString::fromStdString((dir_ / "drawn.png").string()));
  // The wide road in black, the other in the roads' grey; the railway with TR only in the
  // railways' colour; the boundary in red.
  EXPECT_TRUE(Near(image, Pixel(250, 150), qRgb(0, 0, 0)));
  EXPECT_TRUE(Near(image, Pixel(100, 200), qRgb(128, 128, 128)));
  bool railway = false;
  // Searches along the line, not at one spot, so a gap in the railway's pattern does not fail the
  // test. Steps of 2" are 4 pixels, and radius 1 covers 3 of every 4 columns.
  for (int e = 30; e < 420 && !railway; e += 2) railway = Near(image, Pixel(e, 250), qRgb(128, 128, 255), 1);
  EXPECT_TRUE(railway);
  bool boundary = false;
  for (int n = 90; n < 290 && !boundary; n += 2) boundary = Near(image, Pixel(300, n), qRgb(255, 0, 0), 1);
  EXPECT_TRUE(boundary);
  // The facility circle in dark grey.
  EXPECT_TRUE(Near(image, Pixel(350, 50), qRgb(64, 64, 64), 2));
  // The hill: its north-west flank brighter than its south-east flank, the cell without
  // data left white, the plain ground outside the grid white.
  const QRgb nw = image.pixel(Pixel(2 * 15 + 1, 2 * 30 + 1));
  // The two cells lie opposite each other about the hill's centre (30, 20), both 17.9 cells away,
  // so by the rule of 800 less 8 per cell their heights are equal and only the shading can make
  // them differ.
  const QRgb se = image.pixel(Pixel(2 * 44 + 1, 2 * 9 + 1));
  // RgbToHsv takes red in the low byte, while QRgb keeps it in the third, so the channels are
  // repacked before the comparison.
  EXPECT_GT(RgbToHsv(qRed(nw) | qGreen(nw) << 8 | qBlue(nw) << 16).value,
            RgbToHsv(qRed(se) | qGreen(se) << 8 | qBlue(se) << 16).value + 0.1);
  EXPECT_EQ(image.pixel(Pixel(2 * 2 + 1, 2 * 2 + 1)) & 0xFFFFFF, 0xFFFFFFu);
  // The grid is 60 x 40 cells of 2", which ends at 120" east and 80" north; 200" east is beyond
  // it.
  EXPECT_EQ(image.pixel(Pixel(200, 20)) & 0xFFFFFF, 0xFFFFFFu);

  // Half transparent: the cells lighten, white stays white.
  ReliefSetting relief = manager_.Background().DispSetting().relief;
  relief.alpha = 128;
  manager_.ApplyReliefSetting(relief);
  const QImage blended = Draw();
  const QRgb nwBlended = blended.pixel(Pixel(2 * 15 + 1, 2 * 30 + 1));
  EXPECT_GT(qRed(nwBlended) + qGreen(nwBlended) + qBlue(nwBlended), qRed(nw) + qGreen(nw) + qBlue(nw));
  EXPECT_EQ(blended.pixel(Pixel(2 * 2 + 1, 2 * 2 + 1)) & 0xFFFFFF, 0xFFFFFFu);

  // Mesh off: no cells.
  s = manager_.Background().DispSetting();
  // The setting was read again just before this because the relief has changed since s was filled.
  // Writing back the older copy would bring its old alpha along.
  s.switches[SalDispSetting::kMesh] = 0;
  manager_.SetDispSetting(s);
  const QImage plain = Draw();
  EXPECT_EQ(plain.pixel(Pixel(2 * 15 + 1, 2 * 30 + 1)) & 0xFFFFFF, 0xFFFFFFu);
}

// Placement works without any drawing: the positions are stored in the curves, and only for the
// names that are switched on.
TEST_F(SalBackgroundHosted, LabelsPlacedForPrinting) {
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  SalDispSetting s = manager_.Background().DispSetting();
  s.switches[SalDispSetting::kRoadNames] = 1;
  manager_.SetDispSetting(s);
  manager_.PrepareLabelAnchors(SheetTransform(), RECT{0, 0, kWidth, kHeight});
  const auto& roads = manager_.Background().Layers()[6]->Curves();
  // Curves are numbered from 1 and slot 0 holds no record, so the loops skip it.
  for (std::size_t i = 1; i < roads.size(); ++i) {
    // y alone carries the mark for an unplaced label, so x is meaningful only once y differs from
    // kSalNoLabel.
    EXPECT_NE(roads[i].label.y, kSalNoLabel) << i;
    EXPECT_GE(roads[i].label.x, kX0);
    EXPECT_LE(roads[i].label.x, kX0 + 0.125);
  }
  // Railway names are not asked for: their positions stay unplaced.
  for (std::size_t i = 1; i < manager_.Background().Layers()[7]->Curves().size(); ++i) {
    EXPECT_EQ(manager_.Background().Layers()[7]->Curves()[i].label.y, kSalNoLabel);
  }
  EXPECT_TRUE(manager_.Background().DispSetting().HasLabels());
  s.switches[SalDispSetting::kRoadNames] = 0;
  s.switches[SalDispSetting::kMesh] = 1;
  // HasLabels looks at the switches of the local copy, which is never handed to the manager. The
  // mesh switch does not count as a label.
  EXPECT_FALSE(s.HasLabels());
}

TEST_F(SalBackgroundHosted, DisplayChangesRedrawTheLayersOrAll) {
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  // Drops the areas reported by the opening, so index 0 below is the first change of the display.
  host_.areas.clear();
  SalDispSetting s = manager_.Background().DispSetting();
  // An unchanged setting returns false and must not notify the host; the size of 1 after the next
  // change would show it if it did.
  EXPECT_FALSE(manager_.SetDispSetting(s));
  s.switches[SalDispSetting::kRoads] = 0;
  EXPECT_TRUE(manager_.SetDispSetting(s));
  ASSERT_EQ(host_.areas.size(), 1u);
  EXPECT_NE(host_.areas[0], FRECT{});  // the layers' extents
  s.switches[SalDispSetting::kPlaceNames] = 1;
  EXPECT_TRUE(manager_.SetDispSetting(s));
  EXPECT_EQ(host_.areas[1], FRECT{});  // names reach beyond: everything
}

// Writes the lines from one manager and reads them into another that shares nothing with the first
// except the files on disk.
TEST_F(SalBackgroundHosted, WorkFileLines) {
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  SalDispSetting s = manager_.Background().DispSetting();
  s.switches[SalDispSetting::kMesh] = 1;
  s.switches[SalDispSetting::kRiverNames] = 1;
  manager_.SetDispSetting(s);
  std::vector<std::string> lines;
  manager_.WriteWorkFileLinesFor((dir_ / "work.vlt").string(), lines);
  ASSERT_EQ(lines.size(), 3u);
  // The path is written relative to the folder of the work file named in the call, here the parent
  // of the set's folder.
  EXPECT_EQ(lines[0], "SalFile=533945/533945.slm");
  // The sixth field is the mesh switch; the third read case below, where it is the only switch
  // set, shows the same.
  EXPECT_EQ(lines[1], "SalDisp=1,1,1,1,0,1,0,0,0,0,0,1");
  EXPECT_EQ(lines[2].rfind("SalDemDisp=", 0), 0u);

  // Read back into a second background.
  FakeHost host;
  SalBackgroundManager again(host, Painting());
  host.manager = &again;
  // While a work file is loading, opening a set must leave the shown flag alone.
  host.loading = true;
  WorkPathValue written{"533945/533945.slm", ""};
  EXPECT_TRUE(again.ReadWorkFilePathLine("SalFile", written, slm_));
  EXPECT_EQ(again.Background().Layers().size(), 8u);
  EXPECT_FALSE(host.shown) << "a work file sets the switch itself";
  struct Case {
    const char* value;
    bool taken;
    int mesh;
    int alpha;
  } cases[] = {
      {"1,1,1,1,0,1,0,0,0,0,0", false, 0, 255},    // eleven fields: ignored
      {"1,1,1,1,0,1,0,0,0,0,0,1", true, 1, 255},   // twelve
      {"0,0,0,0,0,1,0,0,0,0,0,0,90", true, 1, 90}, // the thirteenth is the transparency
  };
  // The cases run on one object and depend on their order: the first expects mesh 0 and alpha 255
  // because a refused line leaves the setting as it was, even though its sixth field is 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(again.ReadWorkFileLine("SalDisp", c.value), c.taken);
    EXPECT_EQ(again.Background().DispSetting().switches[SalDispSetting::kMesh], c.mesh);
    EXPECT_EQ(again.Background().DispSetting().relief.alpha, c.alpha);
  }
  const std::string relief = lines[2].substr(std::string("SalDemDisp=").size());
  EXPECT_TRUE(again.ReadWorkFileLine("SalDemDisp", relief));
  EXPECT_EQ(again.Background().DispSetting().relief.classValues, manager_.Background().DispSetting().relief.classValues);
  EXPECT_TRUE(again.TakeWorkLineRefusal().empty());
  // A line with a known key returns true even when its value is refused, so the reason has to be
  // fetched with TakeWorkLineRefusal; it is empty after a good line.
  EXPECT_TRUE(again.ReadWorkFileLine("SalDemDisp", "30,255,1,2,3,4,5"));
  EXPECT_EQ(again.TakeWorkLineRefusal(), "分類数が不正");
}

// A set that fails to load opens nothing and is reported once: by the opener when the
// reading said nothing, by the reading alone otherwise.
TEST_F(SalBackgroundHosted, ASetThatFailsToLoadIsReportedOnce) {
  // A null message means that the wording is left open and the text need only name the changed
  // file.
  const struct {
    const char* note;
    const char* file;      // the file of the set changed
    const char* contents;  // nullptr: removed
    const char* message;   // the one message's text after the path
  } cases[] = {
      {"a sheet file of 4 lines", "533945.slm", "1,2\r\n3,4\r\n5\r\n6\r\n", "データがないか形式が正しくありません。"},
      {"a sheet file without its point file", "533945.slp", nullptr, "を開くことができません。"},
      {"the mesh point file missing: the reading reports it", "533945MH.slp", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // Each case damages its own copy, in a folder named after its note, so the set in dir_ stays
    // whole for the next one. The last folder keeps the sheet's name.
    const std::filesystem::path set = dir_ / c.note / "533945";
    std::filesystem::create_directories(set);
    std::filesystem::copy(dir_ / "533945", set, std::filesystem::copy_options::recursive);
    if (c.contents == nullptr) {
      // Asserted because a misspelt name would otherwise leave the set whole and test nothing.
      ASSERT_TRUE(std::filesystem::remove(set / c.file));
    } else {
      testsupport::WriteFileBytes(set / c.file, c.contents);
    }
    ui_.Clear();
    const std::string slm = (set / "533945.slm").string();
    EXPECT_EQ(manager_.OpenSalFiles({slm}), 0);
    ASSERT_EQ(ui_.Texts().size(), 1u);
    if (c.message != nullptr) {
      EXPECT_EQ(ui_.Texts()[0], slm + "\n\n" + c.message + "\n");
    } else {
      EXPECT_NE(ui_.Texts()[0].find(c.file), std::string::npos) << ui_.Texts()[0];
    }
    // A failure part of the way through must leave no entry behind for the layers that were
    // already read.
    EXPECT_TRUE(host_.order.empty());
  }
}

TEST_F(SalBackgroundHosted, ReachedThroughTheElevationManager) {
  // The relief dialog and the elevation lookups go through the elevation manager.
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  ElevationManager elevation(host_, DemPainting{});
  const FPOINT top{kX0 + 59.0 / 3600, kY0 + 39.0 / 3600};
  double metres = 0;
  // An open background is not enough: until SetOuterRelief connects it, the elevation manager
  // finds neither heights nor a relief setting for this kind.
  EXPECT_FALSE(elevation.GetElevationAt(top, metres));
  EXPECT_FALSE(elevation.OuterReliefSetting(kDataKindDigitalMap25000).has_value());
  elevation.SetOuterRelief(manager_.OuterRelief());
  int source = 0;
  ASSERT_TRUE(elevation.GetElevationAt(top, metres, &source));
  EXPECT_EQ(metres, 794.0);
  EXPECT_EQ(source, kDataKindDigitalMap25000);
  // With a height the pane shows the value in metres; at the cell without data it falls back to
  // the bare heading.
  EXPECT_EQ(elevation.FormatElevationPane(top), " H: 794 m");
  EXPECT_EQ(elevation.FormatElevationPane(FPOINT{kX0 + 5.0 / 3600, kY0 + 5.0 / 3600}), "標高");
  // The second rectangle lies one degree further east, where there is no grid, and gives 0.
  EXPECT_EQ(elevation.GetProfileSpacing(FRECT{kX0, kY0, kX0 + 0.001, kY0 + 0.001}), 50.0);
  EXPECT_EQ(elevation.GetProfileSpacing(FRECT{kX0 + 1, kY0, kX0 + 1.001, kY0 + 0.001}), 0.0);
  ASSERT_TRUE(elevation.OuterReliefSetting(kDataKindDigitalMap25000).has_value());
  EXPECT_FALSE(elevation.OuterReliefSetting(35).has_value());
  ReliefSetting r = *elevation.OuterReliefSetting(kDataKindDigitalMap25000);
  r.shadeFactor = 9;
  // The change lands in the background's own setting, so the dialog and the work file lines see
  // the same relief.
  elevation.ApplyReliefSetting(r, kDataKindDigitalMap25000, false);
  EXPECT_EQ(manager_.Background().DispSetting().relief.shadeFactor, 9);
  ReliefSetting classes;
  classes.classCount = 4;
  elevation.MakeDefaultReliefClasses(kDataKindDigitalMap25000, classes);
  // Only classCount is given; the values are filled in from the grid, so the top is again 795, one
  // above the highest cell at 794.
  EXPECT_EQ(classes.classValues[0], 795);
  // A hidden background answers nothing.
  host_.shown = false;
  EXPECT_FALSE(elevation.GetElevationAt(top, metres));
}

// The dialog works on the live setting through the elevation manager. Each dialog has its own
// block, so the first is destroyed before the second reads the relief it left.
TEST_F(SalBackgroundHosted, ReliefDialogEditsTheSetsRelief) {
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  ElevationManager elevation(host_, DemPainting{});
  elevation.SetOuterRelief(manager_.OuterRelief());
  {
    CDispDemDlg dialog(nullptr, elevation, kDataKindDigitalMap25000);
    // The fields are found by object name, which is the control number written as text.
    auto* top = dialog.findChild<QLineEdit*>(QString::number(ReliefDialogBase::kFirstValue));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(), "795") << "the classes the grids gave";
    top->setText("900");
    dialog.accept();
  }
  EXPECT_EQ(manager_.Background().DispSetting().relief.classValues[0], 900);
  {
    // Cancel after a preview puts the relief of the opening back.
    CDispDemDlg dialog(nullptr, elevation, kDataKindDigitalMap25000);
    dialog.findChild<QLineEdit*>(QString::number(ReliefDialogBase::kFirstValue))->setText("950");
    // A preview changes the background at once, before the dialog is accepted, so reject has
    // something to undo. It returns to 900, the value at this dialog's opening, not to the 795
    // that the grids gave.
    EXPECT_TRUE(dialog.OnPreview());
    EXPECT_EQ(manager_.Background().DispSetting().relief.classValues[0], 950);
    dialog.reject();
  }
  EXPECT_EQ(manager_.Background().DispSetting().relief.classValues[0], 900);
}

TEST_F(SalBackgroundHosted, ClosingSets) {
  ASSERT_EQ(manager_.OpenSalFiles({slm_}), 8);
  // A path that is not open is passed over and leaves the eight layers in place.
  manager_.CloseSets({"/no/such/set"});
  EXPECT_EQ(manager_.Background().Layers().size(), 8u);
  manager_.CloseSets(manager_.SetPaths());
  // Closing the last set also takes its entry out of the host's order.
  EXPECT_TRUE(manager_.IsClosed());
  EXPECT_TRUE(host_.order.empty());
}

}  // namespace
