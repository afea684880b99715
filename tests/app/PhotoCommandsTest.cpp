// The photo commands in the running program: their enabling, the import of geotagged JPEGs
// as points through the mapping dialog (with its refusals, the western question and the
// joined photo table), dropped photos placed at their own positions, and the lists of
// commands 33012 to 33014 shown or refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/PhotoCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "fielddata/ExifInfo.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/ObjectForms.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/fielddata/PhotoFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::Click;
using testsupport::OnDialog;

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would go on.
#define REQUIRE_TOOLS() \
  if (!photofixtures::HaveTools()) GTEST_SKIP() << "ImageMagick, exiftool or exiv2 missing"

// Stands in for the object form: accepts every object without a window and notes its image path,
// so a test can tell which objects were sent through the form.
class AcceptingForms : public ObjectForms {
 public:
  bool Run(const Gen&, ObjectFormEdit& edit) override {
    images.push_back(edit.attributes.fields[kAttrImageFile]);
    return true;
  }
  std::vector<std::string> images;
};

class PhotoCommandsTest : public ::testing::Test {
 protected:
  // The Mercator flag is global to the process, so it is saved here and put back in TearDown. The
  // setting is written before the program starts, so that InitInstance already finds it.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    // Kept in a member because TearDown also runs after a failed start and may call ExitInstance
    // only if the start succeeded.
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    // Lets the new window size reach the view before a test converts positions in it.
    QApplication::processEvents();
    SetObjectForms(&forms_);
  }
  void TearDown() override {
    // The form object belongs to this fixture, so the global pointer to it is cleared before
    // anything is taken down.
    SetObjectForms(nullptr);
    if (started_) app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  // Asks the router directly, so no idle pass over the menu actions is needed.
  bool Enabled(int id) { return app_->Frame()->Router().Update(id).enabled(); }
  // Null when there is no edit layer or when it is no Gen.
  Gen* Edit() { return dynamic_cast<Gen*>(Users().EditLayer()); }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
  bool started_ = false;
  bool mercator_ = false;
  AcceptingForms forms_;
};

TEST_F(PhotoCommandsTest, Enabling) {
  EXPECT_TRUE(Enabled(33011)) << "no user layer: the import makes one";
  for (int id : {33012, 33013, 33014}) EXPECT_FALSE(Enabled(id)) << id;
  // A newly created layer becomes the edit layer, and the enabling follows it: a line layer turns
  // off even the import, which was possible with no layer at all.
  Users().CreateUserLayer("lines", kDataKindGen, kKindLine, 0);
  for (int id : {33011, 33012, 33013, 33014}) EXPECT_FALSE(Enabled(id)) << id;
  Users().CreateUserLayer("points", kDataKindGen, kKindPoint, 0);
  for (int id : {33011, 33012, 33013, 33014}) EXPECT_TRUE(Enabled(id)) << id;
  // The layer still holds points; the changed attribute layout alone disables all four commands.
  Users().EditLayer()->SetAttributeLayout(2);
  for (int id : {33011, 33012, 33013, 33014}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(PhotoCommandsTest, OpenGeotaggedJpegsAsPoints) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path east = dir_ / "east.jpg";
  // II and MM are the TIFF byte order marks for little and big endian, so the two photos cover
  // both ways of reading Exif numbers.
  photofixtures::MakeGeotagged(east, 35.25, 139.5, "II", {"-GPSImgDirection=92", "-Model=Cam"});
  const fs::path west = dir_ / "west.jpg";
  photofixtures::MakeGeotagged(west, -12.5, -45.0, "MM");
  const fs::path plain = dir_ / "plain.jpg";
  photofixtures::MakeJpeg(plain, 8, 8);
  // A latitude beyond 90 as a broken writer might leave it.
  const fs::path beyond = dir_ / "beyond.jpg";
  {
    ExifInfo exif;
    exif.latitude = 95.0;
    exif.latitudeRef = "N";
    exif.longitude = 10.0;
    exif.longitudeRef = "E";
    ASSERT_EQ(exif.ReplaceApp1(beyond.string(), plain.string()), kResultSuccess);
  }
  // A folder that doesn't exist: it must be offered unchanged in the file dialog and be replaced
  // by the folder of the chosen files after the import.
  app_->Document()->SetLastFolder(CKivDoc::kFolderCamera, "/nowhere/");
  // The order matters below: refusals are reported in file order, and the two usable photos, first
  // and last, become points 1 and 2.
  ui.ScriptFiles({east.string(), plain.string(), beyond.string(), west.string()});
  ui.Script({platform::Answer::Yes});  // western longitudes as 180-330 east
  // Set up before Execute, which doesn't return until the mapping dialog is closed.
  OnDialog("336", [](QWidget* w) { Click(w, "1"); });
  ASSERT_TRUE(app_->Frame()->Router().Execute(33011));
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "Exifファイルの選択");
  EXPECT_EQ(ui.openDialogs()[0].filter, "Exifファイル (*.jpg)|*.jpg;*.jpeg||");
  EXPECT_EQ(ui.openDialogs()[0].folder, "/nowhere/");
  const std::vector<std::string> texts = ui.Texts();
  // Two refusals, then the western question. A refused file doesn't stop the import, and the
  // question counts only the usable western photo.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], plain.string() + "\n\nExif情報がありません。\n");
  EXPECT_EQ(texts[1], beyond.string() +
                          "\n経緯度が異常です。\n 緯度 N 95.000\n 経度 E 10.000\nこのファイルから点データを作成できません。");
  EXPECT_EQ(texts[2], "西経30～180度のデータが 1 あります。\n180～330度として読み込みますか？（西経30度は330になる）\n\n"
                      "「いいえ」を選んだ場合は、-30 ～ -180度として読み込みます。");

  Gen* layer = Edit();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->PathName(), "無題");
  ASSERT_EQ(layer->GetPointCount(), 2);
  EXPECT_NEAR(layer->Point(1).x, 139.5, 1e-9);
  EXPECT_NEAR(layer->Point(1).y, 35.25, 1e-9);
  // -45 + 360 = 315.
  EXPECT_NEAR(layer->Point(2).x, 315.0, 1e-9) << "W 45 read as 315 after Yes";
  EXPECT_NEAR(layer->Point(2).y, -12.5, 1e-9);
  EXPECT_EQ(layer->Point(1).symbol, 13) << "the arrow of 92 degrees";
  EXPECT_EQ(layer->Point(2).symbol, 1) << "no direction: the dialog's symbol";
  EXPECT_EQ(layer->Point(1).colour, 255u);
  // The default mapping: file title, shooting time, model, GPS time, title, path ...
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrTitle], "east");
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrImageFile], east.string());
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrRegistrant], "Cam");
  EXPECT_EQ(layer->GetAttributes(1)->fields[kAttrRemarks], "92度");
  EXPECT_EQ(layer->JoinedTablePath(), dir_.path().string() + "/ExifInfo.csv");
  ASSERT_EQ(layer->GetJoinedRowCount(), 2);
  // The joined table is looked up by id, so row 2 must belong to point 2, the western photo.
  EXPECT_EQ(layer->FindCsvRowById(2)->fields[0], "west");
  EXPECT_EQ(app_->Document()->GetLastFolder(CKivDoc::kFolderCamera), dir_.path().string() + "/");
  // Both points and the joined table together count as one edit.
  EXPECT_EQ(layer->EditCount(), 1);
  EXPECT_TRUE(layer->IsPhotoPoint(kPhotoGeotagged, 2));
  // The Exif data still says 45 west while the point lies at 315. A plain comparison would differ
  // by 360 degrees and take the photo for moved.
  EXPECT_FALSE(layer->IsPhotoPoint(kPhotoMoved, 2)) << "315 east is where 45 west lies";

  // Cancelling the mapping adds nothing.
  ui.Clear();
  ui.ScriptFiles({east.string()});
  // Button 2 cancels. Execute still returns true, because the command itself ran.
  OnDialog("336", [](QWidget* w) { Click(w, "2"); });
  ASSERT_TRUE(app_->Frame()->Router().Execute(33011));
  EXPECT_EQ(layer->GetPointCount(), 2);
}

TEST_F(PhotoCommandsTest, DroppedPhotosGoToTheirPositions) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path tagged = dir_ / "tagged.jpg";
  photofixtures::MakeGeotagged(tagged, 36.0, 140.0, "II");
  const fs::path png = dir_ / "plain.png";
  photofixtures::MakePng(png, 4, 4);
  CMainFrame* frame = app_->Frame();
  QWidget* viewport = app_->View()->viewport();
  // The events go to the main window, so the centre of the view is expressed in the window's
  // coordinates; ScreenToWorld takes the same spot as a global position.
  const QPoint onFrame = viewport->mapTo(frame, viewport->rect().center());
  FPOINT world{};
  ASSERT_TRUE(app_->View()->ScreenToWorld(frame->mapToGlobal(onFrame), world));
  // The geotagged photo comes first in the list, yet the checks below expect it as point 2: the
  // plain image is placed first.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(tagged.string())),
                QUrl::fromLocalFile(QString::fromStdString(png.string()))});
  QDragEnterEvent enter(onFrame, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once. The enter event goes before the drop, as in a real drag.
  QApplication::sendEvent(frame, &enter);
  // Answers the mapping dialog, which opens for the geotagged photo while the drop is being
  // handled.
  OnDialog("336", [](QWidget* w) { Click(w, "1"); });
  QDropEvent drop(QPointF(onFrame), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &drop);
  Gen* layer = Edit();
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetPointCount(), 2);
  EXPECT_EQ(forms_.images, std::vector<std::string>{png.string()}) << "only the plain image takes the form";
  // The plain image has no position of its own and lands exactly where it was dropped, while the
  // other goes to its Exif position wherever the drop was.
  EXPECT_DOUBLE_EQ(layer->Point(1).x, world.x);
  EXPECT_NEAR(layer->Point(2).x, 140.0, 1e-9);
  EXPECT_NEAR(layer->Point(2).y, 36.0, 1e-9);
  EXPECT_EQ(layer->GetAttributes(2)->fields[kAttrImageFile], tagged.string());
}

TEST_F(PhotoCommandsTest, ListsRefusedWithoutTheirPhotos) {
  platform::ScopedRecordingUi ui;
  // An empty point layer is enough to enable the commands, so each gets as far as looking for
  // photos and finding none.
  Users().CreateUserLayer("points", kDataKindGen, kKindPoint, 0);
  // The texts are compared in this order: 33014 finds no JPEG to create from, 33012 no moved photo
  // and 33013 no geotagged photo to edit. Execute returns true even so, since telling the user is
  // a handled outcome.
  for (int id : {33014, 33012, 33013}) ASSERT_TRUE(app_->Frame()->Router().Execute(id)) << id;
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"新規作成の対象となるJPEGファイルはありません。",
                                                  "位置を変更した位置情報付きJPEGファイルはありません。",
                                                  "編集の対象となる位置情報付きJPEGファイルはありません。"}));
}

}  // namespace
