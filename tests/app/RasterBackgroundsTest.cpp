// Raster images in the running program: opened from the raster open menu and closed from
// the raster close menu, the map-viewer and tile images kept sorted, the KML ground
// overlays with their images found beside the KML file, and the display records of the
// kinds (shared by the kind's images, or the image's own) with the display window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/document/RasterImageSettings.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/WebMercator.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"
#include "raster/RasterImageManager.h"
#include "raster/ui/CDispImgDlg.h"
#include "raster/ui/CDispImggrpDlg.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::Click;
using testsupport::OnDialog;

// Command numbers handed to the router: the first brings up the open menu, dialog 353, the second
// the close menu, dialog 354.
constexpr int kOpenRaster = 33103;
constexpr int kCloseRaster = 33104;

// Lets Python's imaging library write a one-coloured image, its format following from the file
// extension. A failed assertion here leaves only this helper, not the calling test, which would
// then go on without the file.
void MakeImage(const std::string& path, int w = 40, int h = 20, const char* mode = "RGB") {
  ASSERT_EQ(testsupport::RunPython("import sys\nfrom PIL import Image\nImage.new(sys.argv[2], (int(sys.argv[3]), "
                                   "int(sys.argv[4])), 200).save(sys.argv[1])\n",
                                   {path, mode, std::to_string(w), std::to_string(h)})
                .exitCode,
            0);
}

// Runs the application on a temporary settings file. Tests reach the images either by router
// commands, as a user would, or straight through the manager of a kind.
class RasterBackgrounds : public ::testing::Test {
 protected:
  // The Mercator flag is cleared after InitInstance, so the tests work in degrees whatever the
  // start made of the flag. Its earlier value is taken before the application exists.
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
  // Destroying the application comes before the settings switch, so anything it does on the way
  // out still meets the temporary file.
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // The kind must be one whose manager is a RasterImageManager, since the result of the cast is
  // dereferenced without a check.
  RasterImageManager& Images(int kind) { return *dynamic_cast<RasterImageManager*>(doc_->ManagerOfKind(kind)); }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

// Each command runs through modal dialogs, so file names, answers and dialog handlers are all
// queued before Execute is called.
TEST_F(RasterBackgrounds, ImageWithWorldFileOpenedAndClosedThroughTheMenus) {
  platform::ScopedRecordingUi ui;
  const std::string jpg = (dir_ / "photo.jpg").string();
  MakeImage(jpg);
  // A world file gives the pixel size and the centre of the upper-left pixel, not its corner. Half
  // a pixel is 0.0125, so the west edge is 139.5125 - 0.0125 = 139.5 and the north edge 36.0; 40
  // and 20 pixels of 0.025 then reach 140.5 and 35.5.
  testsupport::WriteFileBytes(dir_ / "photo.jgw", "0.025\n0\n0\n-0.025\n139.5125\n35.9875\n");
  ui.ScriptFiles({jpg});
  OnDialog("353", [](QWidget* menu) { Click(menu, "1075"); });
  ASSERT_TRUE(frame_->Router().Execute(kOpenRaster));
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_EQ(ui.openDialogs()[0].title, "地図画像（正規化処理済）ファイルの選択");
  ASSERT_EQ(Images(kDataKindNormalisedImages).Layers().size(), 1u);
  const KivData& image = *Images(kDataKindNormalisedImages).Layers()[0];
  EXPECT_EQ(image.Extent(), (FRECT{139.5, 35.5, 140.5, 36.0}));
  EXPECT_EQ(image.DataKind(), kDataKindNormalisedImages);
  EXPECT_EQ(image.DisplayName(), "photo.jpg");

  // The same image again asks first; No keeps one.
  ui.ScriptFiles({jpg});
  // The duplicate is noticed after the file is chosen, so both a file and an answer must be
  // waiting for this second run.
  ui.Script({platform::Answer::No});
  OnDialog("353", [](QWidget* menu) { Click(menu, "1075"); });
  ASSERT_TRUE(frame_->Router().Execute(kOpenRaster));
  EXPECT_EQ(Images(kDataKindNormalisedImages).Layers().size(), 1u);
  // One text over both runs also shows that the first opening raised no message.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], jpg + " は既に開いてます。\nさらに開きますか？");

  // The close menu greys the kinds without images and offers the list of the chosen kind.
  bool greyed = false;
  // The result is carried out in a variable and checked after the command, which also catches a
  // menu that never appeared, as the flag starts false.
  OnDialog("354", [&greyed](QWidget* menu) {
    greyed = !menu->findChild<QPushButton*>("1071")->isEnabled() && menu->findChild<QPushButton*>("1075")->isEnabled();
    Click(menu, "1075");
  });
  // The list of images opens from within the same Execute call, after the menu, so its handler too
  // must be registered beforehand.
  OnDialog("505", [](QWidget* list) { Click(list, "1072"); });
  ASSERT_TRUE(frame_->Router().Execute(kCloseRaster));
  EXPECT_TRUE(greyed);
  EXPECT_TRUE(Images(kDataKindNormalisedImages).IsClosed());
}

// Tile images get their place from the path alone, folder by zoom and column and file by row, so
// the pictures themselves can be plain 8 by 8 squares. Closing them asks first, and the test
// answers both ways.
TEST_F(RasterBackgrounds, TileImagesSortedAndClosedAfterTheQuestion) {
  platform::ScopedRecordingUi ui;
  // The order is deliberately unsorted, neither by row nor by column, so a list kept in opening
  // order would fail the checks below.
  struct Tile {
    int x, y;
  } tiles[] = {{3, 2}, {2, 1}, {3, 1}, {2, 2}};
  std::vector<std::string> paths;
  for (const Tile& t : tiles) {
    const fs::path folder = dir_ / "std" / "2" / std::to_string(t.x);
    fs::create_directories(folder);
    paths.push_back((folder / (std::to_string(t.y) + ".png")).string());
    MakeImage(paths.back(), 8, 8);
  }
  paths.push_back((dir_ / "STD.png").string());  // no tile path: reported, skipped
  // One unusable path does not turn the result false: the four good tiles are registered and the
  // fifth is only reported.
  ASSERT_TRUE(Images(kDataKindGsiTileImages).OpenFiles(paths, kDataKindGsiTileImages, OpenGsiTileImageFile));
  // This is a reference to the manager's own list, so the size checks after each close command see
  // the current state without fetching it again.
  const LayerList& list = Images(kDataKindGsiTileImages).Layers();
  ASSERT_EQ(list.size(), 4u);
  // Rows from north to south, each from west to east: (2,1) (3,1) (2,2) (3,2).
  EXPECT_DOUBLE_EQ(list[0]->Extent().xmin, TileXToLon(2, 2));
  // Tile rows are counted from the north, so row 1 lies above row 2. At zoom 2 there are four
  // columns of 90 degrees each: column 2 begins at longitude 0 and column 3 at 90.
  EXPECT_DOUBLE_EQ(list[0]->Extent().ymax, TileYToLat(1, 2));
  EXPECT_DOUBLE_EQ(list[1]->Extent().xmin, TileXToLon(3, 2));
  EXPECT_DOUBLE_EQ(list[2]->Extent().ymax, TileYToLat(2, 2));
  EXPECT_DOUBLE_EQ(list[3]->Extent().xmin, TileXToLon(3, 2));
  EXPECT_TRUE(doc_->IsBackgroundShown(kDataKindGsiTileImages));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("STD.png"), std::string::npos);

  // The answers are used in order, No by the first close command and Yes by the second. The menu
  // handler is registered anew for each.
  ui.Script({platform::Answer::No, platform::Answer::Yes});
  OnDialog("354", [](QWidget* menu) { Click(menu, "1071"); });
  ASSERT_TRUE(frame_->Router().Execute(kCloseRaster));
  EXPECT_EQ(list.size(), 4u) << "No keeps them";
  OnDialog("354", [](QWidget* menu) { Click(menu, "1071"); });
  ASSERT_TRUE(frame_->Router().Execute(kCloseRaster));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ui.Texts().back(), "地理院地図（手動で読み込み）を閉じますか？");
}

// Covers the three outcomes for an overlay: an upright box, a rotated box and an image that cannot
// be found. A KML without overlays and a reference by web address follow at the end.
TEST_F(RasterBackgrounds, KmlOverlaysFindTheirImagesBesideTheKml) {
  platform::ScopedRecordingUi ui;
  fs::create_directories(dir_ / "kml" / "img");
  MakeImage((dir_ / "kml" / "img" / "o.png").string());
  const std::string kml = (dir_ / "kml" / "overlays.kml").string();
  // The first reference uses a backslash and the second a slash for the same file, and both must
  // resolve against the folder of the KML. The third names a file that was not created.
  testsupport::WriteFileBytes(kml, R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<GroundOverlay><name>北</name><Icon><href>img\o.png</href></Icon>
<LatLonBox><north>36</north><south>35.5</south><east>140.5</east><west>139.5</west></LatLonBox></GroundOverlay>
<GroundOverlay><name>回転</name><Icon><href>img/o.png</href></Icon>
<LatLonBox><north>36</north><south>35</south><east>141</east><west>140</west><rotation>30</rotation></LatLonBox></GroundOverlay>
<GroundOverlay><name>欠</name><Icon><href>img/none.png</href></Icon>
<LatLonBox><north>1</north><south>0</south><east>1</east><west>0</west></LatLonBox></GroundOverlay>
</Document></kml>)");
  // The process's folder is elsewhere and stays so.
  const fs::path before = fs::current_path();
  ASSERT_TRUE(Images(kDataKindKmlOverlays).OpenFiles({kml}, kDataKindKmlOverlays, OpenKmlOverlayFile));
  // References are resolved without changing the working folder, which belongs to the whole
  // process and would affect other relative paths.
  EXPECT_EQ(fs::current_path(), before);
  const LayerList& list = Images(kDataKindKmlOverlays).Layers();
  // The overlay without an image is left out of the list, yet the call above still succeeds
  // because the other two were read.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->DisplayName(), "北");
  EXPECT_EQ(list[0]->Extent(), (FRECT{139.5, 35.5, 140.5, 36}));
  EXPECT_EQ(list[0]->DataKind(), kDataKindKmlOverlays);
  // Path and display name differ here: the path is that of the KML, shared by its overlays, while
  // the name comes from each overlay's own tag.
  EXPECT_EQ(list[0]->PathName(), kml);
  EXPECT_EQ(list[1]->DisplayName(), "回転");
  // A turned overlay lies on its four turned corners, about the middle of its box.
  const auto* turned = dynamic_cast<const ImgMap*>(list[1].get());
  ASSERT_NE(turned, nullptr) << "a rotated overlay is placed by its corners";
  EXPECT_EQ(turned->DataKind(), kDataKindKmlOverlays);
  double cx = 0.0, cy = 0.0;
  // The mean of the four corners is the centre, which a rotation must not move: between 140 and
  // 141 it is 140.5, between 35 and 36 it is 35.5.
  for (const FPOINT& p : turned->Corners()) {
    cx += p.x / 4;
    cy += p.y / 4;
  }
  EXPECT_NEAR(cx, 140.5, 1e-9);
  EXPECT_NEAR(cy, 35.5, 1e-9);
  // A box of one by one degree turned by 30 degrees in plain degrees would span cos 30 + sin 30,
  // about 1.37, hence more than 1.
  EXPECT_GT(turned->Extent().xmax - turned->Extent().xmin, 1.0) << "the turned box reaches past the unturned one";
  EXPECT_NE(turned->Corners()[0].y, turned->Corners()[3].y) << "its bottom edge is not level";
  ASSERT_EQ(ui.Texts().size(), 1u) << "the missing image is reported";
  EXPECT_NE(ui.Texts()[0].find("img/none.png"), std::string::npos);
  EXPECT_TRUE(doc_->IsBackgroundShown(kDataKindKmlOverlays));

  // Drops the message about the missing image, so the count below covers the empty KML alone.
  ui.Clear();
  const std::string empty = (dir_ / "empty.kml").string();
  testsupport::WriteFileBytes(
      empty, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>");
  // The file is well formed, but with nothing to register the call returns false and the message
  // names the missing tag.
  EXPECT_FALSE(Images(kDataKindKmlOverlays).OpenFiles({empty}, kDataKindKmlOverlays, OpenKmlOverlayFile));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], empty + "\n<GroundOverlay>タグがありませんでした。");
  // A web address passes through unchanged instead of being joined to the folder of the KML.
  EXPECT_EQ(ResolveOverlayReference(kml, "https://example.org/a.png"), "https://example.org/a.png");
}

// Relief images share one record per kind, while normalised images each carry their own. The test
// changes the shared record and follows it to the loaded image, to the redraw flag and to an image
// opened later.
TEST_F(RasterBackgrounds, DisplayRecordsOfKindsAndImages) {
  platform::ScopedRecordingUi ui;
  const std::string relief = (dir_ / "533945.png").string();
  MakeImage(relief);
  ASSERT_TRUE(Images(kDataKindReliefImages).OpenFiles({relief}, kDataKindReliefImages, OpenReliefImageFile));
  ASSERT_NE(GetImageDispSetting(*doc_, kDataKindReliefImages), nullptr);
  EXPECT_EQ(GetImageDispSetting(*doc_, kDataKindNormalisedImages), nullptr) << "images of 50 carry their own";

  // This is a copy, so changing the opacity touches nothing until the record is applied.
  ImageDispSetting faint = *GetImageDispSetting(*doc_, kDataKindReliefImages);
  faint.alpha = 100;
  // The flag is cleared first, so that finding it set afterwards can only come from applying the
  // record.
  doc_->SetRasterImageStale(false);
  EXPECT_TRUE(ApplyImageDispSetting(*doc_, faint, kDataKindReliefImages));
  EXPECT_EQ(dynamic_cast<Ras&>(*Images(kDataKindReliefImages).Layers()[0]).Display().alpha, 100);
  EXPECT_TRUE(doc_->Composition().IsRasterImageStale());
  doc_->SetRasterImageStale(false);
  // True means that the kind has a shared record, not that something changed. The same call for
  // normalised images returns false for want of one.
  EXPECT_TRUE(ApplyImageDispSetting(*doc_, faint, kDataKindReliefImages));
  EXPECT_FALSE(doc_->Composition().IsRasterImageStale()) << "the same record redraws nothing";
  EXPECT_FALSE(ApplyImageDispSetting(*doc_, faint, kDataKindNormalisedImages));

  // A second image of the kind takes the kind's record.
  const std::string second = (dir_ / "533946.png").string();
  MakeImage(second);
  ASSERT_TRUE(Images(kDataKindReliefImages).OpenFiles({second}, kDataKindReliefImages, OpenReliefImageFile));
  EXPECT_EQ(dynamic_cast<Ras&>(*Images(kDataKindReliefImages).Layers()[1]).Display().alpha, 100);
}

// The dialog holds no document; it reads and writes through the host's callbacks, which here work
// on a local record. The record lives on across the dialogs below, so each starts from what the
// one before left.
TEST(CDispImgDlg, ControlsApplyTheRecordAtOnce) {
  ImageDispSetting record;
  int applied = 0;
  std::vector<bool> locks;
  ImageDisplayHost host;
  // Hands out a copy, so the dialog can change the record only through apply.
  host.current = [&record] { return record; };
  host.apply = [&](const ImageDispSetting& s) {
    record = s;
    ++applied;
  };
  host.lock = [&locks](bool on) { locks.push_back(on); };
  host.isLocked = [] { return true; };
  {
    CDispImgDlg dlg(kDataKindNormalisedImages, "map.png", 8, host);
    EXPECT_EQ(dlg.objectName(), "765");
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("map.png"));
    auto* slider = dlg.findChild<QSlider*>("1005");
    ASSERT_NE(slider, nullptr);
    // Setting the value by code still emits the slider's change signal, so the record is updated
    // without a mouse event.
    slider->setValue(slider->maximum());
    EXPECT_EQ(record.alpha, 20) << "the right end is opacity 20, never 0";
    // The dialog is never shown, so isVisible() would be false for every child. isHidden() tells
    // apart the controls hidden on purpose.
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("1022")->isHidden()) << "an 8-bit image offers the colour change";
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("1024")->isHidden()) << "only placed images lock";
    dlg.findChild<QCheckBox*>("1023")->click();
    EXPECT_EQ(record.multiply, 1);
    EXPECT_EQ(record.alpha, 20) << "each change starts from the current record";
  }
  {
    CDispImgDlg dlg(kDataKindNormalisedImages, "map.jpg", 24, host);
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("1022")->isHidden());
  }
  {
    // Starting from the quality mode makes the later change to the fast mode visible, although the
    // box clicked is the one for the border.
    record.stretchMode = kStretchModeQuality;
    CDispImgDlg dlg(kDataKindAlignedImages, "placed.png", 24, host);
    EXPECT_FALSE(dlg.findChild<QWidget*>("1302")->isEnabled());
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("1024")->isChecked());
    dlg.findChild<QCheckBox*>("1021")->click();
    EXPECT_EQ(record.stretchMode, kStretchModeFast) << "a placed image always stores the fast mode";
    // Box 1024 was not clicked, yet exactly one lock call, with true, is expected over the three
    // dialogs made so far.
    EXPECT_EQ(locks, std::vector<bool>{true});
  }
  // The name is passed empty, and the title comes from the kind instead.
  CDispImgDlg kind(kDataKindMapViewerImages, "", 24, host);
  EXPECT_EQ(kind.windowTitle(), QString::fromUtf8("ウォッちず（国土地理院）"));
  EXPECT_TRUE(kind.findChild<QCheckBox*>("1021")->isHidden()) << "no border for map-viewer sheets";
}

// A group dialog starts from the records of its members and shows a common value only where they
// agree. ApplyToMember then merges the choice into one member's record, so undecided settings can
// differ between members afterwards.
TEST(CDispImggrpDlg, MixedMembersStartUndecidedAndStayAsTheyWere) {
  ImageDispSetting a;
  a.frame = 1;
  a.tone = 1;
  a.stretchMode = kStretchModeQuality;
  // Copying first makes the two members agree in tone and stretch mode, and only the three fields
  // set next differ.
  ImageDispSetting b = a;
  b.frame = 0;
  b.alpha = 100;
  b.maxDenominator = 50000;
  CDispImggrpDlg dlg("group", {a, b}, false);
  EXPECT_EQ(dlg.objectName(), "767");
  EXPECT_EQ(dlg.findChild<QCheckBox*>("1021")->checkState(), Qt::PartiallyChecked) << "frames differ";
  EXPECT_EQ(dlg.findChild<QCheckBox*>("1022")->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dlg.findChild<QRadioButton*>("1302")->isChecked()) << "all smoothed";
  EXPECT_TRUE(dlg.findChild<QRadioButton*>("1304")->isChecked()) << "the same tone";
  // The slider runs against the opacity: 255 - 100 = 155.
  EXPECT_EQ(dlg.findChild<QSlider*>("1005")->value(), 155) << "the last member's opacity";
  // The choice is read after accept(), which needs no event loop here. The reference below points
  // into the dialog and is good only while that lives.
  dlg.accept();
  const GroupDisplayChoice& choice = dlg.Choice();
  // A box yields 0 or 1 when decided, and 2 stands for undecided, the value that makes
  // ApplyToMember keep the member's frame.
  EXPECT_EQ(choice.frame, 2);
  EXPECT_EQ(choice.opacity, 100);
  EXPECT_EQ(CDispImggrpDlg::ApplyToMember(a, choice).frame, 1) << "an undecided box leaves each member's own";
  EXPECT_EQ(CDispImggrpDlg::ApplyToMember(b, choice).frame, 0);
  EXPECT_EQ(CDispImggrpDlg::ApplyToMember(a, choice).alpha, 100) << "the opacity is always taken";
  EXPECT_EQ(CDispImggrpDlg::ApplyToMember(a, choice).maxDenominator, a.maxDenominator) << "range left as it was";

  ImageDispSetting c = a;
  c.tone = 2;
  c.stretchMode = kStretchModeFast;
  CDispImggrpDlg mixed("g", {a, c}, true);
  EXPECT_EQ(mixed.findChild<QButtonGroup*>() != nullptr, true);
  // With stretch modes and tones both mixed, neither radio button of the pair is checked, which is
  // how a radio group shows that nothing is decided.
  EXPECT_FALSE(mixed.findChild<QRadioButton*>("1301")->isChecked());
  EXPECT_FALSE(mixed.findChild<QRadioButton*>("1302")->isChecked());
  EXPECT_FALSE(mixed.findChild<QRadioButton*>("1302")->isEnabled()) << "placed images know no stretch mode";
  EXPECT_FALSE(mixed.findChild<QRadioButton*>("1303")->isChecked());
  // Ticking this box decides the scale range for the group, while tone and stretch mode stay
  // undecided and must come through from the member.
  mixed.findChild<QCheckBox*>("1023")->setCheckState(Qt::Checked);
  mixed.accept();
  const ImageDispSetting ranged = CDispImggrpDlg::ApplyToMember(c, mixed.Choice());
  EXPECT_EQ(ranged.scaleLimit, 1);
  EXPECT_EQ(ranged.tone, 2) << "no tone chosen";
  EXPECT_EQ(ranged.stretchMode, kStretchModeFast);
}

}  // namespace
