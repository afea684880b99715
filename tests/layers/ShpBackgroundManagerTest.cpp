// The shapefile background manager on a file-backed background base, run without the
// application through a host of a few fields: what opening, registering, closing and the
// work-file lines ask of the host, and what they leave in its vector order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "common/SysEnvSettings.h"
#include "layers/shp/Shp.h"
#include "layers/BackgroundListManager.h"
#include "layers/ManagerHost.h"
#include "layers/ShpBackgroundManager.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Every shapefile these tests open is made from this single two-vertex line, so layers differ only
// by file name. The integer property n gives the attribute table one column.
const char* kLines =
    "{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"n\":1},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[139.75,35.68],[139.77,35.70]]}}]}";

// A document of three shapefile managers that records what they ask of it.
class FakeHost : public ManagerHost {
 public:
  FakeHost() {
    // The constructor body runs after all members are initialised, so each manager receives a host
    // whose vectors already exist. The null third argument is the drawer maker, which is why
    // opened layers have no drawer.
    for (int kind : {kDataKindShpBackgroundGeographic, kDataKindShpBackgroundPlane, kDataKindShpBackgroundUtm}) {
      managers[kind] = std::make_unique<ShpBackgroundManager>(*this, kind, nullptr);
    }
  }
  // at() throws std::out_of_range for a kind without a manager, so a wrong kind stops the test
  // instead of dereferencing null.
  ShpBackgroundManager& Manager(int kind) { return *managers.at(kind); }

  bool IsEmpty() const override {
    // Worked out from the managers on each call, so no flag has to be kept in step: the answer
    // turns false as soon as one manager is no longer closed.
    for (const auto& [kind, manager] : managers) {
      if (!manager->IsClosed()) return false;
    }
    return true;
  }
  bool IsWorkFileLoading() const override { return loading; }
  const std::string& WorkFilePath() const override { return workFile; }
  std::vector<DocOrderEntry>& VectorOrder() override { return order; }
  DocLayerManager* ManagerOfKind(int dataKind) const override {
    auto it = managers.find(dataKind);
    // Gives null for a kind without a manager, where Manager() throws.
    return it == managers.end() ? nullptr : it->second.get();
  }
  const SysEnvSettings& Environment() const override { return environment; }
  void SetLastFolderOfKind(int dataKind, const std::string& folder) override { folders[dataKind] = folder; }
  void SetDefaultTool() override {}
  bool IsBackgroundShown(int /*dataKind*/) const override { return true; }
  void SetBackgroundShown(int /*dataKind*/, bool /*shown*/) override {}
  // One element is added per call, so the size counts the notifications. The area is dropped and
  // cannot be checked here.
  void LayersChanged(unsigned changes, const FRECT& /*area*/) override { layerChanges.push_back(changes); }
  void BackgroundChanged(unsigned changes, const FRECT& /*area*/) override { backgroundChanges.push_back(changes); }
  // Runs the task at once, so whatever a manager defers during a call is done before that call
  // returns and the records can be checked straight away.
  void Defer(std::function<void()> task) override { task(); }

  // Ordered by kind number, so a loop over the managers visits the kinds in ascending order.
  std::map<int, std::unique_ptr<ShpBackgroundManager>> managers;
  bool loading = false;
  std::string workFile;
  std::vector<DocOrderEntry> order;
  SysEnvSettings environment;
  std::map<int, std::string> folders;
  std::vector<unsigned> layerChanges;
  std::vector<unsigned> backgroundChanges;
};

class ShpBackgroundManagerHosted : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr not installed";
    // The Mercator flag outlives a single test, so its value is kept before it is switched off,
    // and TearDown puts it back for the tests that follow.
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    testsupport::WriteFileBytes(dir_ / "lines.geojson", kLines);
  }
  void TearDown() override { SetMercatorDisplayFlag(mercator_); }
  // -a_srs only labels the output with the reference system and moves no coordinate, so the data
  // stay in degrees. The exit code is checked with EXPECT because ASSERT cannot be used in a
  // function that returns a value; the path is returned even when ogr2ogr fails.
  std::string Make(const std::string& name) {
    const std::string path = (dir_ / (name + ".shp")).string();
    EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-a_srs", "EPSG:6668", path,
                                (dir_ / "lines.geojson").string()})
                  .exitCode,
              0);
    return path;
  }

  testsupport::TempDir dir_;
  bool mercator_ = false;
  FakeHost host_;
};

TEST_F(ShpBackgroundManagerHosted, OpeningRegistersInListOrderAndFolderAndTellsTheHostOnce) {
  platform::ScopedRecordingUi ui;
  const std::string first = Make("first");
  const std::string second = Make("second");
  ShpBackgroundManager& geo = host_.Manager(kDataKindShpBackgroundGeographic);
  ASSERT_TRUE(geo.OpenFiles({first, second}, kDataKindShpBackgroundGeographic, OpenShapefileBackground));

  ASSERT_EQ(geo.Layers().size(), 2u);
  ASSERT_EQ(host_.order.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const KivData& layer = *geo.Layers()[i];
    // Compared by address: the order entry must point to the very object the manager holds, in the
    // same sequence as the manager's list.
    EXPECT_EQ(host_.order[i].layer, &layer);
    EXPECT_EQ(layer.DataKind(), kDataKindShpBackgroundGeographic);
    EXPECT_TRUE(layer.IsReadOnly());
    EXPECT_EQ(layer.Drawer(), nullptr);  // no drawer maker given
  }
  EXPECT_EQ(host_.folders[kDataKindShpBackgroundGeographic], GetFolderPart(first));
  // One notification for the batch, zooming to everything since the document was empty.
  ASSERT_EQ(host_.layerChanges.size(), 1u);
  EXPECT_EQ(host_.layerChanges[0],
            ManagerHost::kChangeLayers | ManagerHost::kChangeExtent | ManagerHost::kChangeZoomToExtent);
  EXPECT_TRUE(host_.backgroundChanges.empty());
  // The display-items panel finds the same list through the host.
  EXPECT_EQ(BackgroundListOf(host_, kDataKindShpBackgroundGeographic), &geo.Layers());

  // A path open already is refused with the message, and nothing is told.
  ASSERT_FALSE(geo.OpenFiles({first}, kDataKindShpBackgroundGeographic, OpenShapefileBackground));
  // The recorder has been listening since the start of the test, so a count of one also shows that
  // opening the first two files gave no message.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, first + " は既に開いてます。");
  EXPECT_EQ(host_.layerChanges.size(), 1u);
}

TEST_F(ShpBackgroundManagerHosted, NoRefreshWhileAWorkFileIsReadAndClosingLeavesTheOrder) {
  platform::ScopedRecordingUi ui;
  const std::string path = Make("one");
  ShpBackgroundManager& geo = host_.Manager(kDataKindShpBackgroundGeographic);
  // Its layer pointer is null and its kind belongs to none of the three managers, so it must
  // survive CloseAll: two entries after opening, one after closing.
  host_.order.push_back(DocOrderEntry{kDataKindKbnBasic, nullptr});  // another kind's entry
  // Set before OpenFiles, as the host is asked during the opening whether a work file is being
  // read.
  host_.loading = true;
  ASSERT_TRUE(geo.OpenFiles({path}, kDataKindShpBackgroundGeographic, OpenShapefileBackground));
  EXPECT_TRUE(host_.layerChanges.empty());
  ASSERT_EQ(host_.order.size(), 2u);

  geo.CloseAll();
  EXPECT_TRUE(geo.IsClosed());
  ASSERT_EQ(host_.order.size(), 1u);
  EXPECT_EQ(host_.order[0].kind, kDataKindKbnBasic);
}

TEST_F(ShpBackgroundManagerHosted, WorkFileLinesOfAllKindsInVectorOrderReadBackThroughTheHost) {
  platform::ScopedRecordingUi ui;
  const std::string a = Make("a");
  const std::string b = Make("b");
  // Only the path matters here, as the test never creates map.wrk. It lies in the same folder as
  // the shapefiles, so they are written as bare names such as a.shp.
  host_.workFile = (dir_ / "map.wrk").string();
  ShpBackgroundManager& geo = host_.Manager(kDataKindShpBackgroundGeographic);
  ASSERT_TRUE(geo.OpenFiles({a, b}, kDataKindShpBackgroundGeographic, OpenShapefileBackground));
  std::vector<std::string> lines;
  for (const auto& [kind, manager] : host_.managers) manager->WriteWorkFileLines(lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ShpFile=a.shp,0");
  EXPECT_EQ(lines[2], "ShpFile=b.shp,0");

  FakeHost other;
  other.workFile = host_.workFile;
  other.loading = true;
  ShpBackgroundManager& read = other.Manager(kDataKindShpBackgroundGeographic);
  EXPECT_TRUE(read.ReadWorkFilePathLine("ShpFile", WorkPathValue{"a.shp", "0"}, a));
  // The key is passed separately, so lines[1] is cut just after its first equals sign and only the
  // value is handed over.
  EXPECT_TRUE(read.ReadWorkFileLine("ShpDisp1", lines[1].substr(lines[1].find('=') + 1)));
  ASSERT_EQ(read.Layers().size(), 1u);
  EXPECT_EQ(other.order.size(), 1u);
  // The settings were never set explicitly, so this compares what the first host wrote with what
  // the second read back.
  EXPECT_EQ(read.Layers()[0]->GetDrawSettings(), geo.Layers()[0]->GetDrawSettings());
  // False reports a key this manager does not read.
  EXPECT_FALSE(read.ReadWorkFileLine("DxfFile", "x.dxf"));
}

}  // namespace
