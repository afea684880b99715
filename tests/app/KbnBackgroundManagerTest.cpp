// The document's fundamental-data backgrounds: opening a folder through the folder and file
// list dialogs, the vector order and the full extent, the composition, replacing the
// display settings, closing sheets (also through the close menu and the close list), and the
// work-file lines written and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/BackgroundCommands.h"
#include "app/ui/CBakAdminDlg.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/DataKindInfo.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/ui/CBakVecOpenMenuDlg.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fgdfixtures::GmlFeature;
using platform::Settings;

// Builds one WA feature with a rectangular patch. The ring has five points because the first
// corner is repeated to close it: Water(139.71, 35.61, 139.74, 35.64) starts at the south-west
// corner, goes east to 139.74, north to 35.64, west, and back south.
GmlFeature Water(double x0, double y0, double x1, double y1) {
  GmlFeature f;
  f.element = "WA";
  f.type = "海";
  f.patches = {{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}}};
  return f;
}

// Presses a button of the next modal dialog once it shows.
void PressInNextDialog(const char* button) {
  // Call this before the code that opens the dialog. The zero timer only fires once an event loop
  // runs, which is the dialog's own loop while exec blocks the test. The pointer is captured, not
  // the text, so the name must outlive the call, as a string literal does.
  QTimer::singleShot(0, [button] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr);
    b->click();
  });
}

// Gives each test its own settings file, a display in plain degrees, a new document and three
// small GML files. The files lie in the data folder, one level down and two levels down, which
// lets a test see how deep a folder search goes.
class KbnBackgrounds : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    // The settings file and the Mercator flag are set before the document is created, so nothing
    // it reads from them can come from the user's own configuration.
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    doc_ = std::make_unique<CKivDoc>(nullptr);
    // Keeps the change flags of each notification in order and drops the rectangle. Tests clear
    // the list before an action, then check whether anything was heard, how often, or which bits
    // the last entry carries.
    QObject::connect(doc_.get(), &CKivDoc::DocumentChanged,
                     [this](unsigned what, const FRECT&) { heard_.push_back(what); });
    data_ = dir_ / "fgd";
    // The three rectangles do not overlap, so the extent of a document tells which files were
    // opened: the first reaches furthest south-west, the third furthest north-east.
    Write(data_ / "FG-GML-a-WA.xml", {Water(139.71, 35.61, 139.74, 35.64)});
    Write(data_ / "sub" / "FG-GML-b-WA.xml", {Water(139.75, 35.65, 139.79, 35.69)});
    Write(data_ / "sub" / "deeper" / "FG-GML-c-WA.xml", {Water(140.0, 36.0, 140.1, 36.1)});
  }
  void TearDown() override {
    // The document goes first, while the test's settings and flag still hold. It also has to go
    // before the members are destroyed: heard_ is declared after doc_ and would die earlier,
    // leaving the connected lambda with a dead vector.
    doc_.reset();
    SetMercatorDisplayFlag(mercator_);
    Settings::UseFile(previous_);
  }
  void Write(const std::filesystem::path& path, const std::vector<GmlFeature>& features) {
    std::filesystem::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, fgdfixtures::WriteGml(features));
  }

  // Declared first and therefore destroyed last, so the folder outlives the members that refer to
  // files in it.
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::filesystem::path data_;
  std::unique_ptr<CKivDoc> doc_;
  std::vector<unsigned> heard_;
  bool mercator_ = false;
};

}  // namespace

TEST_F(KbnBackgrounds, FolderOpensItsFilesOneLevelDeep) {
  platform::ScopedRecordingUi ui;
  // Both answers are prepared in advance, because OpenBackgroundFolder blocks on its dialogs: the
  // scripted folder answers the folder choice, and the queued press answers the file list.
  ui.ScriptFolder(data_.string());
  PressInNextDialog("1072");  // "全て開く"
  doc_->Backgrounds().OpenBackgroundFolder(kDataKindKbn2500);
  ASSERT_EQ(ui.folderDialogs().size(), 1u);
  EXPECT_EQ(ui.folderDialogs()[0].title, "基盤地図情報（縮尺レベル2500） があるフォルダー");
  KbnBackgroundManager* kbn = KbnOf(*doc_, kDataKindKbn2500);
  ASSERT_NE(kbn, nullptr);
  ASSERT_EQ(kbn->Background().Sheets().size(), 2u) << "the file two levels down is not offered";
  EXPECT_TRUE(kbn->Shown());
  EXPECT_FALSE(doc_->IsVectorBackgroundClosed());
  ASSERT_EQ(doc_->VectorOrder().size(), 1u);
  EXPECT_EQ(doc_->VectorOrder()[0].kind, kDataKindKbn2500);
  ASSERT_FALSE(heard_.empty());
  // The flags are a bit mask, so only the zoom bit is tested and other bits may be set with it.
  EXPECT_NE(heard_.back() & CKivDoc::kChangeZoomToExtent, 0u) << "the first data sets the view";
  FRECT extent;
  doc_->GetDataExtent(extent);
  // The west edge comes from the first file and the north edge from the one in sub. Had the file
  // two levels down been opened, the north edge would be 36.1.
  EXPECT_DOUBLE_EQ(extent.xmin, 139.71);
  EXPECT_DOUBLE_EQ(extent.ymax, 35.69);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderKbn2500), data_.string() + "/");
  EXPECT_EQ(KbnOf(*doc_, kDataKindKbnBasic)->Background().Kind(), Kbn::kKindBasic);
  EXPECT_EQ(KbnOf(*doc_, 15), nullptr);

  // The same folder again adds nothing, and the kind stays once in the order.
  ui.ScriptFolder(data_.string());
  PressInNextDialog("1072");
  doc_->Backgrounds().OpenBackgroundFolder(kDataKindKbn2500);
  EXPECT_EQ(kbn->Background().Sheets().size(), 2u);
  EXPECT_EQ(doc_->VectorOrder().size(), 1u);
}

TEST_F(KbnBackgrounds, EmptyFolderAndCancelledDialogs) {
  platform::ScopedRecordingUi ui;
  std::filesystem::create_directories(dir_ / "empty");
  ui.ScriptFolder((dir_ / "empty").string());
  // No button press is queued here: with no files to offer, the call has to end with the message
  // and never reach the file list.
  doc_->Backgrounds().OpenBackgroundFolder(kDataKindKbnBasic);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"基盤地図情報 基本項目がありません。"}));
  ui.ScriptFolder(std::nullopt);
  doc_->Backgrounds().OpenBackgroundFolder(kDataKindKbnBasic);
  // This covers both calls above, so a folder without files is not remembered either.
  EXPECT_TRUE(doc_->GetLastFolder(CKivDoc::kFolderKbn).empty()) << "nothing stored after a cancel";
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
}

TEST_F(KbnBackgrounds, CompositionDrawsTheBackgroundWhenShown) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string()}, kDataKindKbnBasic), 1);
  VcTransform t;
  // At 4000 pixels a degree the 400-pixel image spans 0.1 degree, from 139.70 to 139.80 E and
  // 35.60 to 35.70 N. The sampled point gives x = (139.72 - 139.70) * 4000 = 80 and y = (35.70 -
  // 35.62) * 4000 = 320, with y counted down from the north edge.
  t.scaleX = t.scaleY = 4000;
  t.offsetX = -139.70 * 4000;
  t.offsetY = 35.70 * 4000;
  t.scaleDenominator = 10000;
  const RECT all{0, 0, 400, 400};
  auto paint = [&] {
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    // The lambda paints twice with the same transform, so the layer image is marked stale each
    // time; otherwise an image kept from the first call could hide the effect of the switch.
    doc_->SetLayerImageStale();
    doc_->Composition().DrawMap(dc, t, all, all);
    return image.pixel(80, 320);  // 139.72 E, 35.62 N
  };
  EXPECT_EQ(paint(), qRgb(0xC0, 0xFF, 0xFF));
  KbnOf(*doc_, kDataKindKbnBasic)->SetShown(false);
  EXPECT_EQ(paint(), qRgb(255, 255, 255));
}

TEST_F(KbnBackgrounds, SheetsFollowTheWebMercatorDisplay) {
  platform::ScopedRecordingUi ui;
  SetMercatorDisplayFlag(true);
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string()}, kDataKindKbn25000), 1);
  // Web Mercator x grows linearly with longitude, 180 degrees being 20037508.34 m, so 139.71
  // degrees comes to about 15,552,446 m. An extent still in degrees would miss the tolerance of a
  // centimetre by far.
  EXPECT_NEAR(KbnOf(*doc_, kDataKindKbn25000)->Background().Extent().xmin,
              139.71 * 20037508.342789244 / 180.0, 0.01);
}

TEST_F(KbnBackgrounds, SettingsReplacedOnlyWhenTheyDiffer) {
  platform::ScopedRecordingUi ui;
  // A copy is edited, not the record behind the pointer; changing that in place would leave
  // SetKbnDispSetting no difference to find.
  KbnDispSetting s = *GetKbnDispSetting(*doc_, kDataKindKbn25000);
  heard_.clear();
  SetKbnDispSetting(*doc_, s, kDataKindKbn25000);
  EXPECT_TRUE(heard_.empty());
  s.nameShown[kKbnNameWA] = 1;
  SetKbnDispSetting(*doc_, s, kDataKindKbn25000);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(GetKbnDispSetting(*doc_, kDataKindKbn25000)->HasLabels());
  EXPECT_EQ(GetKbnDispSetting(*doc_, 30), nullptr);
}

TEST_F(KbnBackgrounds, ClosingSheetsAndTheKind) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string(),
                                (data_ / "sub" / "FG-GML-b-WA.xml").string()},
                               kDataKindKbnBasic),
            2);
  KbnBackgroundManager* kbn = KbnOf(*doc_, kDataKindKbnBasic);
  // Takes the raw pointer of the sheet to close. The sheet is looked up again for the second call,
  // since index 0 then holds the other one. The kind stays in the vector order until its last
  // sheet goes.
  kbn->CloseSheets({kbn->Background().Sheets()[0].get()});
  EXPECT_EQ(kbn->Background().Sheets().size(), 1u);
  EXPECT_EQ(doc_->VectorOrder().size(), 1u);
  kbn->CloseSheets({kbn->Background().Sheets()[0].get()});
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string()}, kDataKindKbnBasic), 1);
  doc_->CloseAllLayers();
  EXPECT_TRUE(doc_->IsEmpty());
}

TEST_F(KbnBackgrounds, WorkFileLinesBringTheBackgroundBack) {
  platform::ScopedRecordingUi ui;
  // The work file's folder is the base of the written paths, so it is set before the lines are
  // made: dir_/fgd/FG-GML-a-WA.xml becomes fgd/FG-GML-a-WA.xml.
  doc_->SetWorkFilePath((dir_ / "map.vlw").string());
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string(),
                                (data_ / "sub" / "FG-GML-b-WA.xml").string()},
                               kDataKindKbn2500),
            2);
  KbnDispSetting s = *GetKbnDispSetting(*doc_, kDataKindKbn2500);
  s.scaleLimited = 1;
  // The display line separates its values with commas, so a comma inside a font name shows whether
  // text survives the round trip; the whole record is compared further down.
  s.nameFont[kKbnNameWA].font.faceName = "Face, with comma";
  SetKbnDispSetting(*doc_, s, kDataKindKbn2500);
  std::vector<std::string> lines;
  KbnOf(*doc_, kDataKindKbn2500)->WriteWorkFileLines(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Kbn2500File=fgd/FG-GML-a-WA.xml");
  EXPECT_EQ(lines[1], "Kbn2500File=fgd/sub/FG-GML-b-WA.xml");
  EXPECT_TRUE(lines[2].starts_with("Kbn2500Disp4="));
  // Saved as a work file in another folder, the paths are relative to that one.
  std::vector<std::string> moved;
  KbnOf(*doc_, kDataKindKbn2500)->WriteWorkFileLinesFor((dir_ / "fgd" / "inside.vlw").string(), moved);
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[0], "Kbn2500File=FG-GML-a-WA.xml");
  EXPECT_EQ(moved[1], "Kbn2500File=sub/FG-GML-b-WA.xml");

  CKivDoc other(nullptr);
  // The second document gets the same work file path, as the relative paths in the lines resolve
  // only against that folder.
  other.SetWorkFilePath((dir_ / "map.vlw").string());
  other.SetWorkFileLoading(true);
  KbnBackgroundManager* kbn = KbnOf(other, kDataKindKbn2500);
  // The work file's display line has switched the kind off; opening its files leaves it so.
  kbn->SetShown(false);
  for (const std::string& line : lines) {
    // Splits at the first equals sign; any later one stays in the value.
    const std::size_t eq = line.find('=');
    EXPECT_TRUE(kbn->ReadWorkFileLine(std::string_view(line).substr(0, eq),
                                      std::string_view(line).substr(eq + 1)));
  }
  EXPECT_EQ(kbn->Background().Sheets().size(), 2u);
  EXPECT_EQ(kbn->Background().DispSetting(), s);
  EXPECT_FALSE(kbn->Shown()) << "the work file sets the switches";
  EXPECT_FALSE(kbn->ReadWorkFileLine("KbnFile", "x.xml")) << "another kind's key";

  // An old key only opens; a short current line opens but leaves the settings.
  KbnBackgroundManager* level = KbnOf(other, kDataKindKbn25000);
  EXPECT_TRUE(level->ReadWorkFileLine("Kbn25000File", "fgd/FG-GML-a-WA.xml"));
  // True means that the key belongs to this manager, not that its values were applied.
  EXPECT_TRUE(level->ReadWorkFileLine("Kbn25000Disp1", "1,2,3"));
  EXPECT_EQ(level->Background().Sheets().size(), 1u);
  EXPECT_EQ(level->Background().DispSetting(), KbnDispSetting{});
  KbnBackgroundManager* basic = KbnOf(other, kDataKindKbnBasic);
  EXPECT_TRUE(basic->ReadWorkFileLine("KbnFile", "fgd/sub/FG-GML-b-WA.xml"));
  std::string shortLine = "1";
  // Starts from one field and adds 684, which makes 685 fields.
  for (int i = 1; i < 685; ++i) shortLine += ",0";
  EXPECT_TRUE(basic->ReadWorkFileLine("KbnDisp", shortLine));
  EXPECT_EQ(basic->Background().Sheets().size(), 1u);
  EXPECT_EQ(basic->Background().DispSetting(), KbnDispSetting{});
}

TEST_F(KbnBackgrounds, CloseMenuGreysTheKindsThatAreNotOpen) {
  platform::ScopedRecordingUi ui;
  // Builds a new menu on each call, so the result reflects what is open at that moment, and
  // returns the ids of the enabled buttons in the order of kButtons.
  const auto enabledButtons = [this] {
    CBakVecCloseMenuDlg menu([this](int kind) { return doc_->Closer().IsBackgroundKindOpen(kind); });
    EXPECT_EQ(menu.objectName(), "352");
    EXPECT_EQ(menu.windowTitle(), QString::fromUtf8("ベクタ地図を閉じる"));
    std::vector<std::string> on;
    for (const CBakKindMenuDlg::Button& b : CBakVecCloseMenuDlg::kButtons) {
      auto* button = menu.findChild<QPushButton*>(QString::number(b.id));
      // EXPECT with a null test is used because a gtest ASSERT returns without a value, which a
      // lambda returning a vector does not allow.
      EXPECT_NE(button, nullptr) << b.id;
      if (button != nullptr && button->isEnabled()) on.push_back(std::to_string(b.id));
    }
    return on;
  };
  EXPECT_TRUE(enabledButtons().empty()) << "nothing open: only the close box ends the menu";
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string()}, kDataKindKbn2500), 1);
  EXPECT_EQ(enabledButtons(), (std::vector<std::string>{"1072"}));

  CBakVecCloseMenuDlg menu([](int) { return true; });
  // The menu is the timer's context object, and reject runs inside exec. The menu has to report
  // this as kCancelResult, so that closing it cannot be taken for a chosen kind.
  QTimer::singleShot(0, &menu, &QDialog::reject);
  EXPECT_EQ(menu.exec(), CBakKindMenuDlg::kCancelResult);
}

TEST_F(KbnBackgrounds, CloseListClosesChosenSheetsAndStaysOpen) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string(),
                                (data_ / "sub" / "FG-GML-b-WA.xml").string()},
                               kDataKindKbnBasic),
            2);
  // The dialog is never run with exec here, so the clicks act at once and the checks can follow
  // each one without timers.
  CBakAdminDlg dlg(*doc_, kDataKindKbnBasic);
  EXPECT_EQ(dlg.objectName(), "505");
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(GetDataKindName(kDataKindKbnBasic)));
  auto* close = dlg.findChild<QPushButton*>("1071");
  auto* closeAll = dlg.findChild<QPushButton*>("1072");
  ASSERT_NE(close, nullptr);
  ASSERT_NE(closeAll, nullptr);
  ASSERT_EQ(dlg.List()->count(), 2);
  EXPECT_EQ(dlg.List()->item(0)->text(), "FG-GML-a-WA");
  EXPECT_FALSE(close->isEnabled()) << "nothing chosen yet";
  EXPECT_TRUE(closeAll->isEnabled());

  // A selection made and cleared again leaves the button enabled; it then closes nothing.
  dlg.List()->item(0)->setSelected(true);
  dlg.List()->clearSelection();
  EXPECT_TRUE(close->isEnabled());
  close->click();
  EXPECT_EQ(KbnOf(*doc_, kDataKindKbnBasic)->Background().Sheets().size(), 2u);

  // Row 1 is the second file, so the sheet left in the document must be the first; this catches a
  // mix-up between rows and sheets.
  dlg.List()->item(1)->setSelected(true);
  close->click();
  KbnBackgroundManager* kbn = KbnOf(*doc_, kDataKindKbnBasic);
  ASSERT_EQ(kbn->Background().Sheets().size(), 1u);
  EXPECT_EQ(kbn->Background().Sheets()[0]->DisplayName(), "FG-GML-a-WA");
  ASSERT_EQ(dlg.List()->count(), 1) << "refilled from the document";
  EXPECT_FALSE(close->isEnabled());

  // Closing the last sheet empties the list; the dialog stays for further files.
  dlg.List()->item(0)->setSelected(true);
  close->click();
  EXPECT_EQ(dlg.List()->count(), 0);
  EXPECT_FALSE(closeAll->isEnabled());
  EXPECT_EQ(dlg.result(), 0) << "still open";
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
  EXPECT_TRUE(doc_->VectorOrder().empty());
}

TEST_F(KbnBackgrounds, CloseAllEndsTheListAndEmptiesTheKind) {
  platform::ScopedRecordingUi ui;
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string(),
                                (data_ / "sub" / "FG-GML-b-WA.xml").string()},
                               kDataKindKbn25000),
            2);
  heard_.clear();
  CBakAdminDlg dlg(*doc_, kDataKindKbn25000);
  // Queued before exec, which blocks until this click ends the dialog.
  QTimer::singleShot(0, [&dlg] { dlg.findChild<QPushButton*>("1072")->click(); });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_TRUE(KbnOf(*doc_, kDataKindKbn25000)->Background().IsEmpty());
  EXPECT_TRUE(doc_->VectorOrder().empty());
  ASSERT_FALSE(heard_.empty()) << "the map is redrawn";
  EXPECT_NE(heard_.back() & CKivDoc::kChangeLayers, 0u);

  // The whole command: the menu offers the kind while it is open, then the list.
  ASSERT_EQ(OpenFgdFiles(*doc_, {(data_ / "FG-GML-a-WA.xml").string()}, kDataKindKbn25000), 1);
  // Two modal dialogs follow each other within one blocking call. The outer timer answers the menu
  // and only then queues the inner one, which fires in the event loop of the list that opens next.
  // Queuing both at the start could let the second find the menu still active.
  QTimer::singleShot(0, [] {
    QWidget* menu = QApplication::activeModalWidget();
    ASSERT_NE(menu, nullptr);
    menu->findChild<QPushButton*>("1073")->click();
    QTimer::singleShot(0, [] {
      QWidget* list = QApplication::activeModalWidget();
      ASSERT_NE(list, nullptr);
      // Checked before the click because the menu has a button 1072 as well, so finding that
      // button alone would not prove that the list is showing.
      EXPECT_EQ(list->objectName(), "505");
      list->findChild<QPushButton*>("1072")->click();
    });
  });
  doc_->Backgrounds().OnCloseVectorBackground();
  EXPECT_TRUE(doc_->IsVectorBackgroundClosed());
}
