/*
 * Drives dropped image files through the main window and checks the point records that come out.
 * The fixture starts a whole application on a temporary settings file and sends the frame a drag
 * entry followed by a drop, aimed at the middle of the map view. Scripted forms stand in for the
 * attribute dialog, so a test decides which images are confirmed and can read back which paths
 * were offered. The results are then read from the edit layer, from the recorded message texts and
 * from the effect of undo. Form answers have to be queued before the drop, because the forms run
 * while the drop event is being handled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/ObjectForms.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

constexpr int kUndoCommand = 57643;

// Point forms that answer from a script and remember the image path each one was shown.
class ScriptedPointForms : public ObjectForms {
 public:
  // The path is recorded before an answer is picked, so a cancelled form also leaves its image in
  // the list. An empty script accepts; {false, true} cancels the first image, accepts the second
  // and accepts whatever follows.
  bool Run(const Gen&, ObjectFormEdit& edit) override {
    images.push_back(edit.attributes.fields[kAttrImageFile]);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<bool> answers;
  std::vector<std::string> images;
};

class DroppedImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be read before UseFile switches to the temporary directory, or TearDown could not
    // restore it.
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the result is kept to stop
    // ExitInstance from running on an application that did not start.
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    // Lets the new frame size reach the map view, whose centre Drop uses.
    QApplication::processEvents();
    SetObjectForms(&forms_);
  }
  void TearDown() override {
    // The forms are a member of this fixture, so the global pointer must let go of them before the
    // fixture is destroyed.
    SetObjectForms(nullptr);
    if (started_) app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  // QImage picks the format from the file suffix, so the name needs an extension Qt can write.
  std::string Image(const char* name) {
    const std::string path = (dir_ / name).string();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }

  // Sends a drop of the files to the main window at the middle of the map view, as the
  // window system delivers it; the world point of that place.
  FPOINT Drop(const std::vector<std::string>& paths) {
    CMainFrame* frame = app_->Frame();
    QWidget* viewport = app_->View()->viewport();
    // The events carry frame coordinates while ScreenToWorld takes global ones, so the same place
    // is expressed in both.
    const QPoint onFrame = viewport->mapTo(frame, viewport->rect().center());
    FPOINT world{};
    EXPECT_TRUE(app_->View()->ScreenToWorld(frame->mapToGlobal(onFrame), world));
    // The events hold just a pointer to this object; sendEvent delivers them before returning, so
    // a local is enough.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    // The window takes a drop only after it accepted the drag's entry.
    QDragEnterEvent enter(onFrame, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(onFrame), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    return world;
  }

  UserLayerManager& Users() { return app_->Document()->Users(); }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivApp> app_;
  bool started_ = false;
  bool mercator_ = false;
  ScriptedPointForms forms_;
};

// Three paths give two points: the .gen file between the images is passed over, and the upper-case
// .JPG counts as an image.
TEST_F(DroppedImagesTest, ImagesBecomePointsOfANewLayerAtTheDropPositionAndUndoTakesThemBack) {
  platform::ScopedRecordingUi ui;
  const std::string png = Image("harbour.png");
  const std::string jpg = Image("pier.JPG");
  const std::string layerFile = (dir_ / "ignored.gen").string();
  const FPOINT at = Drop({png, layerFile, jpg});

  ASSERT_EQ(Users().Layers().size(), 1u);
  auto* layer = dynamic_cast<Gen*>(Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->PathName(), "無題");
  EXPECT_EQ(layer->GeometryKind(), kKindPoint);
  EXPECT_EQ(forms_.images, (std::vector<std::string>{png, jpg}));
  ASSERT_EQ(layer->GetPointCount(), 2);
  const std::vector<std::string> images = {png, jpg};
  // Records count from 1 and the vector from 0, hence images[i - 1]. Both points share the one
  // drop position.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_DOUBLE_EQ(layer->Point(i).x, at.x) << i;
    EXPECT_DOUBLE_EQ(layer->Point(i).y, at.y) << i;
    ASSERT_NE(layer->GetAttributes(i), nullptr);
    EXPECT_EQ(layer->GetAttributes(i)->fields[kAttrImageFile], images[i - 1]) << i;
  }
  EXPECT_EQ(layer->EditCount(), 2);
  EXPECT_EQ(app_->Document()->GetLastFolder(CKivDoc::kFolderCamera), dir_.path().string() + "/");
  EXPECT_TRUE(ui.Texts().empty());

  // Each image was added under its own undo group.
  EXPECT_TRUE(app_->Frame()->Router().Execute(kUndoCommand));
  EXPECT_EQ(layer->GetPointCount(), 1);
  // Undo marks the record as deleted and leaves it in place, so record 2 can still be read
  // although the count has fallen to 1.
  EXPECT_EQ(layer->Point(2).state & kStateDeleted, kStateDeleted);
  EXPECT_TRUE(app_->Frame()->Router().Execute(kUndoCommand));
  EXPECT_EQ(layer->GetPointCount(), 0);
  EXPECT_EQ(layer->EditCount(), 0);
}

TEST_F(DroppedImagesTest, ACancelledFormSkipsItsImageOnly) {
  Gen* layer = dynamic_cast<Gen*>(Users().CreateUserLayer("stops", kDataKindGen, kKindPoint, 0));
  ASSERT_NE(layer, nullptr);
  forms_.answers = {false, true};
  const std::string a = Image("a.png");
  const std::string b = Image("b.bmp");
  Drop({a, b});
  EXPECT_EQ(forms_.images, (std::vector<std::string>{a, b}));
  ASSERT_EQ(layer->GetPointCount(), 1);
  EXPECT_EQ(layer->EditCount(), 1);
  // The cancelled point is taken back; the one added is b.
  bool found = false;
  // Looks through both records, since the cancelled point may still occupy one of them, marked as
  // deleted.
  for (int i = 1; i <= 2 && !found; ++i) {
    const GENATR* record = layer->GetAttributes(i);
    found = (layer->Point(i).state & kStateDeleted) == 0 && record != nullptr &&
            record->fields[kAttrImageFile] == b;
  }
  EXPECT_TRUE(found);
}

TEST_F(DroppedImagesTest, AnEditLayerThatTakesNoPointsOrShowsGraphsIsRefusedWithItsMessage) {
  platform::ScopedRecordingUi ui;
  Users().CreateUserLayer("roads", kDataKindGen, kKindLine, 0);
  Drop({Image("a.png")});
  EXPECT_TRUE(forms_.images.empty());
  Gen* points = dynamic_cast<Gen*>(Users().CreateUserLayer("stops", kDataKindGen, kKindPoint, 0));
  ASSERT_NE(points, nullptr);
  DrawSetting settings = points->GetDrawSettings();
  // Adds the graph flag to a copy of the settings; the layer sees it once SetDrawSettings hands
  // the copy back.
  settings.thematicFlags |= DrawSetting::kGraphsShown;
  points->SetDrawSettings(settings);
  Drop({Image("b.png")});
  EXPECT_TRUE(forms_.images.empty());
  EXPECT_EQ(points->GetPointCount(), 0);
  // Comparing the whole list checks the order of the two refusals and that no other message
  // appeared.
  EXPECT_EQ(ui.Texts(),
            (std::vector<std::string>{
                "編集レイヤが点データのレイヤではありません。\n編集レイヤを点データのレイヤに変更して下さい。\n",
                "編集レイヤのグラフ表示中は点データの追加はできせん。\nグラフ表示解除を実行して下さい。\n"}));

  // A read-only edit layer takes nothing and says nothing.
  ui.Clear();
  Gen* locked = dynamic_cast<Gen*>(Users().CreateUserLayer("locked", kDataKindGen, kKindPoint, 0));
  ASSERT_NE(locked, nullptr);
  locked->SetReadOnly(true);
  Drop({Image("c.png")});
  EXPECT_EQ(locked->GetPointCount(), 0);
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(DroppedImagesTest, ADropOutsideTheMapViewAddsNothing) {
  const std::string a = Image("a.png");
  // Calls the handler directly with a point near the frame's corner, outside the map view; neither
  // a layer nor a form may result.
  app_->Frame()->OnDropFiles({a}, app_->Frame()->mapToGlobal(QPoint(2, 2)));
  EXPECT_TRUE(Users().Layers().empty());
  EXPECT_TRUE(forms_.images.empty());
}

}  // namespace
