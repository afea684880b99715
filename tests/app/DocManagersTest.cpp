/*
 * Checks how a document shares out its layers among managers and what it reports when they change.
 * The fixture stores every DocumentChanged signal in heard_, and Heard() hands over the list and
 * empties it, so a comparison covers just what came since the last call, in order. Opening runs
 * through a function passed in by the test, which replaces the real file readers. Questions to the
 * user go to a ScopedRecordingUi, which must be in place, with its answers scripted, before the
 * call that asks.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocManagerTable.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/PathUtil.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Answer;
using platform::Settings;

// The signal handler writes into this object, so the document is destroyed in TearDown, while
// heard_ still exists.
class DocManagers : public ::testing::Test {
 protected:
  // The settings file is redirected before the document is created. The signal is connected
  // afterwards, so nothing sent during construction is recorded.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
    QObject::connect(doc_.get(), &CKivDoc::DocumentChanged,
                     [this](unsigned what, const FRECT& rect) { heard_.push_back({what, rect}); });
  }
  void TearDown() override {
    doc_.reset();
    Settings::UseFile(previous_);
  }

  // The flags may be several change bits combined. Comparison includes the rectangle, so an
  // expected {} matches only a notice that carries a default one.
  struct Notice {
    unsigned what;
    FRECT rect;
    bool operator==(const Notice&) const = default;
  };
  std::vector<Notice> Heard() { return std::exchange(heard_, {}); }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivDoc> doc_;
  std::vector<Notice> heard_;
};

// Every table row must have at least one kind, its own manager, and no kind that another row
// lists.
TEST_F(DocManagers, EveryKindBelongsToOneRowAndTheUserLayersComeFirst) {
  const std::vector<DocManagerRow>& rows = DocManagerRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().role, DocLayerManager::Role::kUserLayers);
  std::set<int> seen;
  std::set<const DocLayerManager*> managers;
  // The first kind stands for its row: its manager must be new to the set, and every other kind of
  // the row must lead to the same one.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_FALSE(rows[i].dataKinds.empty()) << i;
    const DocLayerManager* manager = doc_->ManagerOfKind(rows[i].dataKinds.front());
    EXPECT_TRUE(managers.insert(manager).second) << "one manager per row: " << i;
    for (int kind : rows[i].dataKinds) {
      EXPECT_TRUE(seen.insert(kind).second) << "kind " << kind << " is listed twice";
      EXPECT_EQ(FindDocManagerRow(kind), static_cast<int>(i)) << kind;
      EXPECT_EQ(doc_->ManagerOfKind(kind), manager) << kind;
    }
  }
  for (int kind : {kDataKindVlt, kDataKindGen, kDataKindGenEx, kDataKindUserGroup}) {
    EXPECT_EQ(doc_->ManagerOfKind(kind), &doc_->Users()) << kind;
  }
  // Kinds outside the table, below it, in its gap and just past its end, must give null from both
  // lookups.
  for (int kind : {0, -1, kDataKindUnused13, kDataKindLast + 1}) {
    EXPECT_EQ(doc_->ManagerOfKind(kind), nullptr) << kind;
    EXPECT_EQ(BackgroundListOf(*doc_, kind), nullptr) << kind;
  }
  EXPECT_EQ(BackgroundListOf(*doc_, kDataKindGen), nullptr) << "the user layers are no plain list";
  EXPECT_EQ(BackgroundListOf(*doc_, kDataKindImagesByScale),
            BackgroundListOf(*doc_, kDataKindAlignedImages))
      << "every aligned image opens as kind 51";
}

// Reads what the test put under path: a copy of the point fixture; a path without a file
// gives nothing.
OpenedLayer OpenFixture(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  // The empty result stands for a file that could not be opened; OpenFiles then skips it.
  if (!std::filesystem::exists(path)) return {};
  auto layer = std::make_unique<Gen>();
  layerfixtures::MakePointLayer(*layer);
  layer->SetPathName(path);
  // The kind returned differs from the one the test asks for, which lets the test see that the
  // layer keeps the opener's answer.
  return {std::move(layer), kDataKindVlt};
}

TEST_F(DocManagers, TheUserLayersRegisterWhatTheOpenerReturns) {
  // The files need only exist, since OpenFixture never reads their contents.
  const std::string a = (dir_ / "a.vlt").string();
  const std::string b = (dir_ / "b.vlt").string();
  testsupport::WriteFileBytes(dir_ / "a.vlt", "a");
  testsupport::WriteFileBytes(dir_ / "b.vlt", "b");
  const std::string missing = (dir_ / "missing.vlt").string();

  UserLayerManager& users = doc_->Users();
  // With no file opened the call returns false and sends no notice.
  EXPECT_FALSE(users.OpenFiles({missing}, kDataKindGen, OpenFixture));
  EXPECT_TRUE(users.Layers().empty());
  EXPECT_TRUE(Heard().empty()) << "nothing opened, nothing to show";

  // A missing file in the middle neither stops the call nor makes it fail: the two others are
  // registered in the order given.
  ASSERT_TRUE(users.OpenFiles({a, missing, b}, kDataKindGen, OpenFixture));
  ASSERT_EQ(users.Layers().size(), 2u);
  for (const auto& layer : users.Layers()) {
    EXPECT_NE(dynamic_cast<GenDraw*>(layer->Drawer()), nullptr) << "registered with its drawer";
    EXPECT_EQ(layer->DataKind(), kDataKindVlt) << "the kind the opener read";
    EXPECT_FALSE(layer->IsReadOnly());
  }
  EXPECT_EQ(users.Layers()[0]->PathName(), a);
  EXPECT_EQ(users.EditLayer(), users.Layers()[1].get()) << "the last one opened";
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderGen), GetFolderPart(b));
  // The three notices must come in this order. The zoom flag is set because the document had no
  // layers before.
  const std::vector<Notice> opened = {
      {CKivDoc::kChangeEditLayer, {}},
      {CKivDoc::kChangeExtent | CKivDoc::kChangeZoomToExtent | CKivDoc::kChangeLayers, {}},
      {CKivDoc::kChangeTitle, {}},
  };
  EXPECT_EQ(Heard(), opened) << "the first layers: zoom to the full extent";

  platform::ScopedRecordingUi ui;
  // The answer has to be queued before the call, because the path is already open and OpenFiles
  // asks about it.
  ui.Script({Answer::Yes});
  ASSERT_TRUE(users.OpenFiles({a}, kDataKindGen, OpenFixture));
  EXPECT_EQ(ui.Texts().size(), 1u) << "a file already open only after the question";
  const std::vector<Notice> more = {
      {CKivDoc::kChangeEditLayer, {}},
      {CKivDoc::kChangeExtent | CKivDoc::kChangeLayers, {}},
      {CKivDoc::kChangeTitle, {}},
  };
  EXPECT_EQ(Heard(), more) << "more layers: the extent grows, the view stays";
}

TEST_F(DocManagers, UserLayerOperationsTellWhatChanged) {
  UserLayerManager& users = doc_->Users();
  KivData* made = users.CreateUserLayer("new", kDataKindGen, kKindLine, 0);
  ASSERT_NE(made, nullptr);
  const std::vector<Notice> created = {{CKivDoc::kChangeEditLayer, {}},
                                       {CKivDoc::kChangeTitle, {}}};
  EXPECT_EQ(Heard(), created) << "an empty layer repaints nothing";

  // Undoing a deletion of two points repaints each point, and nothing more.
  auto points = std::make_unique<Gen>();
  // The reference stays valid after the push_back below, which moves the pointer and not the layer
  // itself.
  Gen& g = *layerfixtures::MakePointLayer(*points);
  users.AttachDrawer(g);
  users.Layers().push_back(std::move(points));
  users.SetEditLayer(&g);
  // Each point is saved before its state changes, so that the undo has the old state to restore.
  // Both belong to one group and come back with a single undo.
  g.Undo().BeginGroup("削除", true);
  for (int i : {1, 2}) {
    g.Undo().SnapshotPoint(i);
    g.Point(i).state = kStateDeleted;
  }
  g.AddEdits(1);
  // Throws away the notices caused by the set-up, so that the next comparison sees the undo alone.
  Heard();
  // Cleared here so that the check after the undo proves that the undo itself set it again.
  doc_->SetLayerImageStale(false);
  users.OnUndo();
  // A point's rectangle has no size: minimum and maximum are the same position. The expected
  // notices name point 2 before point 1, the reverse of the order in which they were saved.
  auto at = [&g](int i) { return FRECT{g.Point(i).x, g.Point(i).y, g.Point(i).x, g.Point(i).y}; };
  const std::vector<Notice> undone = {
      {CKivDoc::kChangeTitle, {}},
      {CKivDoc::kChangeEditLayerObjects, at(2)},
      {CKivDoc::kChangeEditLayerObjects, at(1)},
  };
  EXPECT_EQ(Heard(), undone);
  EXPECT_TRUE(doc_->Composition().IsLayerImageStale());

  // The layer closed is not the edit layer, which therefore stays the same, though the notice
  // about the edit layer is sent all the same.
  users.CloseUserLayer(made);
  const std::vector<Notice> closed = {
      {CKivDoc::kChangeEditLayer, {}}, {CKivDoc::kChangeLayers, {}}, {CKivDoc::kChangeTitle, {}}};
  EXPECT_EQ(Heard(), closed) << "closing repaints everything";
  EXPECT_EQ(users.EditLayer(), &g);
}

// Each case puts a layer into the list of its kind and asks whether the same path may be opened
// again.
TEST_F(DocManagers, BackgroundListsRefuseASecondOpenAsTheirKindSays) {
  // The answers are scripted for the questions expected, and the number asked is checked too, so a
  // kind that should refuse silently fails if it asks.
  struct Case {
    int kind;
    std::vector<Answer> answers;
    bool refused;
    std::size_t questions;
    const char* note;
  } const cases[] = {
      {kDataKindReliefImages, {}, true, 0, "relief images: silently"},
      {kDataKindMapViewerImages, {}, true, 0, "map-viewer images: silently"},
      {kDataKindGsiTileImages, {}, true, 0, "tile images: silently"},
      {kDataKindNormalisedImages, {Answer::No}, true, 1, "No keeps it from opening twice"},
      {kDataKindAlignedImages, {Answer::Yes}, false, 1, "Yes opens it again"},
      {kDataKindShpBackgroundUtm, {}, false, 0, "no rule for shapefile backgrounds yet"},
  };
  for (const Case& c : cases) {
    LayerList* list = BackgroundListOf(*doc_, c.kind);
    ASSERT_NE(list, nullptr) << c.note;
    auto layer = std::make_unique<KivData>();
    // The path is only a name, with no file behind it. It differs from the one asked for in case
    // alone, so the cases also show that the comparison ignores case.
    layer->SetPathName("/data/Map.PNG");
    list->push_back(std::move(layer));
    platform::ScopedRecordingUi ui;
    for (Answer a : c.answers) ui.Script({a});
    DocLayerManager* manager = doc_->ManagerOfKind(c.kind);
    EXPECT_EQ(manager->IsOpenAlready("/DATA/map.png", c.kind), c.refused) << c.note;
    EXPECT_EQ(ui.Texts().size(), c.questions) << c.note;
    // A different name in the same folder is no match, whatever the rule of the kind.
    EXPECT_FALSE(manager->IsOpenAlready("/data/other.png", c.kind)) << c.note;
  }
  // The layers added by the cases are still in their lists, and closing everything must empty them
  // all.
  EXPECT_FALSE(doc_->IsRasterClosed());
  doc_->CloseAllLayers();
  EXPECT_TRUE(doc_->IsEmpty());
}

}  // namespace
