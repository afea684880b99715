/*
 * Reads work files written by the tests into a running application, checks the windows they
 * produce and compares what the document writes back. Text lines go through Write into the file,
 * ReadWorkFile turns them into windows held by the furniture registry, and WriteWorkFile turns
 * those windows into lines again. Saves are compared with the first save byte for byte, so that a
 * place or size that shifts a little each time is caught. Places are in the main window's client
 * coordinates, and the frame is kept inside the offscreen screen so that they are not corrected.
 * The last test sends windows to the print picture instead of a file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/SearchCommands.h"
#include "common/MercatorDisplay.h"
#include "draw/BlDraw.h"
#include "furniture/PrintJob.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CLegendDlg.h"
#include "furniture/ui/CLinkMenuDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/DesktopOpener.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// These texts are spliced into work file lines, so their number of fields, 7 or 10, counts towards
// the length of the line. The link menu test depends on that count.
constexpr const char* kStyle7 = "-12,400,0,128,ＭＳ ゴシック,0,16777215";
constexpr const char* kStyle10 = "-13,400,0,128,ＭＳ Ｐゴシック,16711680,13434879,1,0,1";
constexpr const char* kTitleStyle10 = "-15,700,0,128,ＭＳ Ｐゴシック,255,16777215,1,0,1";

// A floating window of one colour, printed as its picture.
class Swatch : public CFloatingWnd {
 public:
  explicit Swatch(QColor colour) : CFloatingWnd(FloatingKind::kLegend), colour_(colour) {}
  // At 80 by 60 pixels, swatches with corners at (100, 100) and (140, 120) share x 140 to 179 and
  // y 120 to 159, which gives the print test its overlap.
  void Layout() override {
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(colour_);
    SetPicture(picture);
  }

 private:
  QColor colour_;
};

class FurnitureWorkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before UseFile, since TearDown needs the path that was in use before the test.
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    // Inside the offscreen screen (800 x 600), so that nothing is moved back onto it.
    app_->Frame()->setGeometry(0, 0, 780, 580);
    app_->Frame()->show();
    Settle();
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The program started again with the display form the settings now give.
  void Restart(bool mercator) {
    // The old application is taken down before the new one is made; assigning over app_ alone
    // would build the second while the first still exists. The setting is written in between,
    // after the old one can no longer store its own value and before the new one reads it.
    app_->ExitInstance();
    app_.reset();
    platform::Settings::Instance().SetInt("Config", "projMerca", mercator ? 1 : 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->setGeometry(0, 0, 780, 580);
    app_->Frame()->show();
    Settle();
  }
  void Write(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    // Work files are CP932 with CR LF line ends, while the literals here are UTF-8, so each line
    // is converted on its way out. A backslash followed by n inside a title stays two characters
    // and does not end the line.
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    testsupport::WriteFileBytes(path, text);
  }
  // Positions found in this text count UTF-8 bytes and do not fit the file itself. Comparisons of
  // whole files therefore use the raw bytes instead.
  std::string ReadUtf8(const fs::path& path) { return platform::Utf8FromCp932(testsupport::ReadFileBytes(path)); }
  // The windows are top-level, so pos() is a screen position; it is mapped to the client
  // coordinates that the place fields of a work file use.
  QPoint InMain(const QWidget* w) const { return app_->Frame()->mapFromGlobal(w->pos()); }
  FurnitureRegistry& Furniture() { return app_->Document()->Furniture(); }

  // The main window with every shown floating window over it, as the screen shows them.
  QImage Screenshot() {
    Settle();
    // The status bar's panes (the scale among them) follow the view on the idle update, which
    // need not have come yet.
    app_->Frame()->OnIdleUpdateCmdUI();
    Settle();
    QMainWindow* frame = app_->Frame();
    QImage shot(frame->size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    // Grabbing the frame gives only its own contents. The floating windows are separate top-level
    // windows and are painted over it below.
    painter.drawPixmap(0, 0, frame->grab());
    std::vector<CFloatingWnd*> shown;
    FurnitureRegistry& f = Furniture();
    // The north arrow and the scale bar are single windows and null until made, unlike the lists,
    // which may simply be empty.
    for (CFloatingWnd* w : {f.northArrowWindow, f.scaleBarWindow}) {
      if (w != nullptr) shown.push_back(w);
    }
    // The order is fixed and not the stacking order, so overlapping windows are painted alike in
    // both pictures and a difference means a changed window.
    for (const auto* list : {&f.titleWindows, &f.legendWindows, &f.linkMenuWindows, &f.linkButtonMenuWindows}) {
      shown.insert(shown.end(), list->begin(), list->end());
    }
    for (CFloatingWnd* w : shown) {
      if (w->HasWindow() && w->isVisible()) painter.drawPixmap(frame->mapFromGlobal(w->pos()), w->grab());
    }
    return shot;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = true;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(FurnitureWorkFile, EveryKindComesBackInPlaceAndTheNextSaveIsTheSame) {
  // Messages are recorded instead of shown, so the test can check that reading the file raised
  // none.
  platform::ScopedRecordingUi ui;
  fs::create_directories(dir_.path() / "docs");
  testsupport::WriteFileBytes(dir_.path() / "docs" / "guide.html", "<html><body>guide</body></html>");
  const std::string style7 = kStyle7;
  const std::string style10 = kStyle10;
  const std::string title10 = kTitleStyle10;
  const fs::path work = dir_.path() / "all.wrk";
  // The four numbers of a place are left, top, right and bottom. In the title lines the fixed
  // switch, the frame switch and the shown state follow them, so the second title, ending in
  // 0,0,0, is read but not shown.
  Write(work, {
                  "ViewArea=139.50000000,35.50000000,139.90000000,35.80000000",
                  "Title=\"北部\\n土地利用\",-20,700,0,128,ＭＳ ゴシック,255,16777215,30,40,230,90,0,1,1",
                  "Title=控え,-12,400,0,128,ＭＳ ゴシック,0,16777215,30,480,130,510,0,0,0",
                  "Legend2=凡例," + style7 + "," + style7 + ",2,道路,1,255,3,0,0,鉄道,1,0,5,0,0,300,100,400,200,1",
                  "Azimuth=1,60,0,16777215,560,60,640,140",
                  "ScaleWnd=400,400,660,430,1,1,0",
                  "LinkMenu=案内," + title10 + "," + style10 + ",2,手引き,docs/guide.html,外部,https://example.org/,40,300,200,400",
                  "LinkBtnMenu=ボタン," + title10 + "," + style10 + ",1,手引き,docs/guide.html,260,300,400,400",
                  "FindAtrWndKey=420,200,700,380",
              });
  CKivDoc* doc = app_->Document();
  ASSERT_EQ(doc->ReadWorkFile(work.string()), kResultSuccess);
  EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
  FurnitureRegistry& f = Furniture();
  // The hidden title counts too: it is made and registered like the other, otherwise it would be
  // lost at the next save.
  ASSERT_EQ(f.titleWindows.size(), 2u);
  EXPECT_FALSE(f.titleWindows[1]->isVisible()) << "a hidden title stays hidden";
  ASSERT_EQ(f.legendWindows.size(), 1u);
  ASSERT_EQ(f.linkMenuWindows.size(), 1u);
  ASSERT_EQ(f.linkButtonMenuWindows.size(), 1u);
  ASSERT_NE(f.northArrowWindow, nullptr);
  ASSERT_NE(f.scaleBarWindow, nullptr);
  EXPECT_EQ(InMain(f.titleWindows[0]), QPoint(30, 40));
  EXPECT_EQ(InMain(f.legendWindows[0]), QPoint(300, 100));
  EXPECT_EQ(InMain(f.northArrowWindow), QPoint(560, 60));
  // The size comes from the stored edges: 640 - 560 and 140 - 60 are both 80.
  EXPECT_EQ(f.northArrowWindow->size(), QSize(80, 80));
  EXPECT_EQ(InMain(f.linkMenuWindows[0]), QPoint(40, 300));
  EXPECT_EQ(InMain(f.linkButtonMenuWindows[0]), QPoint(260, 300));
  auto* bar = qobject_cast<CScaleBarDlg*>(f.scaleBarWindow);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Setting().style, 1);
  // The bar is laid out from the stored right edge.
  EXPECT_EQ(app_->Frame()->mapFromGlobal(bar->geometry().topRight()).x() + 1, 660);
  auto* menu = qobject_cast<CLinkMenuDlg*>(f.linkMenuWindows[0]);
  ASSERT_EQ(menu->Items().size(), 2u);
  // Reading resolves docs/guide.html against the folder of the work file, and the save below must
  // turn it back into the relative form.
  EXPECT_EQ(menu->Items()[0].link, (dir_.path() / "docs" / "guide.html").string())
      << "the link is taken absolute where the file is";
  EXPECT_EQ(menu->Title(), "案内");
  // This is the seventh field of the item style; the title style has 16777215 there, so mixing up
  // the two groups of ten fields would show.
  EXPECT_EQ(menu->Content().itemStyle.backColor, 13434879u);

  const fs::path first = dir_.path() / "first.wrk";
  ASSERT_EQ(doc->WriteWorkFile(first.string()), kResultSuccess);
  const QImage before = Screenshot();
  const std::string firstText = ReadUtf8(first);
  // The searched text ends after the left and top edges, so right and bottom are not compared
  // here; the next test compares whole link menu lines.
  EXPECT_NE(firstText.find("LinkMenu=案内," + title10 + "," + style10 + ",2,手引き,docs/guide.html,外部,https://example.org/,40,300,"),
            std::string::npos)
      << firstText;
  EXPECT_NE(firstText.find("LinkBtnMenu=ボタン,"), std::string::npos);
  EXPECT_NE(firstText.find("Azimuth=1,60,0,16777215,560,60,640,140"), std::string::npos) << firstText;
  EXPECT_NE(firstText.find("ScaleWnd="), std::string::npos);
  // The hidden title keeps its place, its fixed and frame switches and its hidden state.
  const std::size_t hidden = firstText.find("Title=控え,-12,400,0,128,ＭＳ ゴシック,0,16777215,30,480,");
  ASSERT_NE(hidden, std::string::npos) << firstText;
  // The line ends in CR LF, so the six characters of ",0,0,0" begin seven places before the line
  // feed.
  EXPECT_EQ(firstText.substr(firstText.find('\n', hidden) - 7, 6), ",0,0,0") << firstText.substr(hidden, 80);
  EXPECT_NE(firstText.find("FindAtrWndKey=420,200,"), std::string::npos) << firstText;
  // The fixed order: titles, legends, north arrow and scale bar, link menus.
  EXPECT_LT(firstText.find("Title="), firstText.find("Legend2="));
  EXPECT_LT(firstText.find("Legend2="), firstText.find("Azimuth="));
  EXPECT_LT(firstText.find("Azimuth="), firstText.find("ScaleWnd="));
  EXPECT_LT(firstText.find("ScaleWnd="), firstText.find("LinkMenu="));
  // The key "LinkMenu=" does not occur inside "LinkBtnMenu=", so the two searches find different
  // lines.
  EXPECT_LT(firstText.find("LinkMenu="), firstText.find("LinkBtnMenu="));

  // Reopened: every window where it was, pixel for pixel, and the next save is the same.
  const QRect barBefore = bar->geometry();
  ASSERT_EQ(doc->ReadWorkFile(first.string()), kResultSuccess);
  const QImage after = Screenshot();
  ASSERT_EQ(after.size(), before.size());
  int differing = 0;
  for (int y = 0; y < before.height(); ++y) {
    // Reading a pixel outside an image is invalid, so the equal sizes asserted above are needed
    // before this loop.
    for (int x = 0; x < before.width(); ++x) differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  // The bar is taken from the registry again because reading the file may have replaced the
  // window; barBefore is a copied rectangle and stays valid either way.
  EXPECT_EQ(qobject_cast<CScaleBarDlg*>(Furniture().scaleBarWindow)->geometry(), barBefore) << "the bar does not drift";
  const fs::path second = dir_.path() / "second.wrk";
  ASSERT_EQ(doc->WriteWorkFile(second.string()), kResultSuccess);
  // The reference is the program's first save and not the file written by hand, whose lines need
  // not be in the form the program writes.
  EXPECT_EQ(testsupport::ReadFileBytes(second), testsupport::ReadFileBytes(first));
  // And again, so that a drift of the scale bar would show.
  ASSERT_EQ(doc->ReadWorkFile(second.string()), kResultSuccess);
  const fs::path third = dir_.path() / "third.wrk";
  ASSERT_EQ(doc->WriteWorkFile(third.string()), kResultSuccess);
  // Compared with the first file and not the second, so that small shifts cannot add up unnoticed.
  EXPECT_EQ(testsupport::ReadFileBytes(third), testsupport::ReadFileBytes(first));
}

// A work file's lines of the north arrow at a size beyond the dialog's slider, the scale bar
// and the link menus at rectangles their contents do not fill, and a graticule over the poles
// come back byte for byte at every open and save, in either display.
TEST_F(FurnitureWorkFile, OpenAndSaveWriteTheLinesReadByteForByte) {
  const std::string style10 = kStyle10;
  const std::string title10 = kTitleStyle10;
  // These lines must be exactly as the program writes them, down to the number of decimals. The
  // graticule reaches latitude 90, which has no finite height in Web Mercator, so its limits have
  // to survive as the degrees that were read.
  const std::vector<std::string> kept = {
      "BlDisp=1,1,-30.000000,-90.000000,330.000000,90.000000,-1,49152,1",
      "Azimuth=1,100,255,12632256,560,60,640,140",
      "ScaleWnd=400,400,660,430,1,1,0",
      "LinkMenu=案内," + title10 + "," + style10 + ",1,外部,https://example.org/,40,300,200,400",
      "LinkBtnMenu=ボタン," + title10 + "," + style10 + ",1,外部,https://example.org/,260,300,400,420",
  };
  // The first round uses the application from SetUp, which was started with projMerca 0; only the
  // second needs a restart.
  for (const bool mercator : {false, true}) {
    SCOPED_TRACE(mercator ? "Web Mercator display" : "longitude and latitude display");
    if (mercator) Restart(true);
    // Makes sure the setting has reached the view; otherwise the second round could repeat the
    // first display without anyone noticing.
    ASSERT_EQ(app_->View()->GraticuleOverlay().IsMercator(), mercator);
    platform::ScopedRecordingUi ui;
    CKivDoc* doc = app_->Document();
    const fs::path work = dir_.path() / "kept.wrk";
    // The view area is read along with the others but is not in kept, so its own text is not
    // required to come back unchanged.
    std::vector<std::string> lines = {"ViewArea=139.50000000,35.50000000,139.90000000,35.80000000"};
    lines.insert(lines.end(), kept.begin(), kept.end());
    Write(work, lines);
    ASSERT_EQ(doc->ReadWorkFile(work.string()), kResultSuccess);
    Settle();
    EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
    const fs::path first = dir_.path() / "first.wrk";
    ASSERT_EQ(doc->WriteWorkFile(first.string()), kResultSuccess);
    const std::string firstText = ReadUtf8(first);
    for (const std::string& line : kept) {
      // The line ends on both sides make this a match of the whole line; a line with extra fields
      // at its end would not pass.
      EXPECT_NE(firstText.find("\n" + line + "\r\n"), std::string::npos) << line << "\n" << firstText;
    }
    // Opened and saved twice more: the same bytes each time.
    for (const char* name : {"second.wrk", "third.wrk"}) {
      // The chain is first to second to third, each file written from the one before. The name is
      // turned into a string so that the text is compared and not the pointers.
      const fs::path previous = name == std::string("second.wrk") ? first : dir_.path() / "second.wrk";
      ASSERT_EQ(doc->ReadWorkFile(previous.string()), kResultSuccess);
      Settle();
      ASSERT_EQ(doc->WriteWorkFile((dir_.path() / name).string()), kResultSuccess);
      EXPECT_EQ(testsupport::ReadFileBytes(dir_.path() / name), testsupport::ReadFileBytes(first)) << name;
    }
  }
}

TEST_F(FurnitureWorkFile, TitlesAndLegendsWithoutAPlaceGoToTheirDefaultPlace) {
  platform::ScopedRecordingUi ui;
  const std::string style7 = kStyle7;
  // Where a title and a legend stand when they are made.
  CTitleDlg title(nullptr, DefaultTitleStyle());
  // This title and the legend below are made directly and not entered in the registry. They give
  // the expected places without adding to the windows counted after the file is read.
  ASSERT_TRUE(title.CreateWindow(app_->Frame()));
  const QPoint titlePlace = InMain(&title);
  CLegendDlg legend(nullptr);
  ASSERT_TRUE(legend.CreateWindow(app_->Frame()));
  const QPoint legendPlace = InMain(&legend);

  const fs::path work = dir_.path() / "default.wrk";
  // A place can be absent in two ways, and both must lead to the default: the first title stops
  // after its 8 fields, the second has a rectangle of four zeros. Both legends have the zero
  // rectangle and differ in name and in the last field, the shown state.
  Write(work, {
                  "Title=八つ,-20,700,0,128,ＭＳ ゴシック,0,16777215",
                  "Title=空,-20,700,0,128,ＭＳ ゴシック,0,16777215,0,0,0,0,0,1,1",
                  "Legend2=凡例," + style7 + "," + style7 + ",1,道路,1,255,3,0,0,0,0,0,0,1",
                  "Legend2=隠れ," + style7 + "," + style7 + ",1,道路,1,255,3,0,0,0,0,0,0,0",
              });
  ASSERT_EQ(app_->Document()->ReadWorkFile(work.string()), kResultSuccess);
  FurnitureRegistry& f = Furniture();
  ASSERT_EQ(f.titleWindows.size(), 2u);
  ASSERT_EQ(f.legendWindows.size(), 2u);
  for (CFloatingWnd* w : f.titleWindows) {
    EXPECT_TRUE(w->isVisible()) << "a title of 8 fields is shown";
    // Both titles are expected at the same point, so default places are not staggered.
    EXPECT_EQ(InMain(w), titlePlace);
  }
  EXPECT_TRUE(qobject_cast<CTitleDlg*>(f.titleWindows[0])->HasFrame()) << "with its frame line";
  EXPECT_TRUE(f.legendWindows[0]->isVisible());
  EXPECT_EQ(InMain(f.legendWindows[0]), legendPlace);
  EXPECT_FALSE(f.legendWindows[1]->isVisible()) << "a fifth field 0 leaves it hidden";
  // Hidden is not the same as missing: the window exists and can be shown later.
  EXPECT_TRUE(f.legendWindows[1]->HasWindow());
}

TEST_F(FurnitureWorkFile, LinkMenuLinesOfTheWrongLengthMakeNothing) {
  platform::ScopedRecordingUi ui;
  const std::string style10 = kStyle10;
  // With these items a correct line has 1 title, 10 + 10 style fields, 1 count, 3 * 2 item fields
  // and 4 edges, together 32. The cases take one field away, add one, or give a count of 0 with a
  // length that agrees with it.
  const std::string items3 = ",3,a,https://a.example/,b,https://b.example/,c,https://c.example/";
  const struct Case {
    std::string line;
    std::size_t made;
    const char* note;
  } cases[] = {
      {"LinkMenu=t," + style10 + "," + style10 + items3 + ",10,10,90,90", 1, "3 items in 32 fields"},
      {"LinkMenu=t," + style10 + "," + style10 + items3 + ",10,10,90", 0, "31 fields"},
      {"LinkMenu=t," + style10 + "," + style10 + items3 + ",10,10,90,90,1", 0, "33 fields"},
      {"LinkMenu=t," + style10 + "," + style10 + ",0,10,10,90,90", 0, "no items"},
      {"LinkBtnMenu=t," + style10 + "," + style10 + items3 + ",10,10,90,90", 1, "button type, 32 fields"},
      {"LinkBtnMenu=t," + style10 + "," + style10 + items3 + ",1,10,10,90,90", 0, "button type, 33 fields"},
  };
  for (const Case& c : cases) {
    const fs::path work = dir_.path() / "links.wrk";
    Write(work, {c.line});
    ASSERT_EQ(app_->Document()->ReadWorkFile(work.string()), kResultSuccess);
    // Both lists are added up, so a window made as the wrong kind would count as well. A case that
    // expects 0 after one that made a window also shows that reading a file clears the earlier
    // menus.
    EXPECT_EQ(Furniture().linkMenuWindows.size() + Furniture().linkButtonMenuWindows.size(), c.made) << c.note;
  }
  EXPECT_TRUE(ui.Texts().empty()) << "a line that does not fit is skipped without a message";
}

TEST_F(FurnitureWorkFile, ButtonsOpenTheirLinksThroughTheDesktop) {
  platform::ScopedRecordingUi ui;
  // Opened links are only noted down, so the clicks below start no browser or other program.
  platform::ScopedRecordingOpener opener;
  fs::create_directories(dir_.path() / "docs");
  testsupport::WriteFileBytes(dir_.path() / "docs" / "page.html", "<html></html>");
  testsupport::WriteFileBytes(dir_.path() / "tool.sh", "#!/bin/sh\n");
  // Made executable so that the link leads to something that could really be started, which is the
  // case the last button must refuse.
  fs::permissions(dir_.path() / "tool.sh", fs::perms::owner_all);
  const std::string style10 = kStyle10;
  std::string line = "LinkBtnMenu=三十," + style10 + "," + style10 + ",30";
  // The 28 web links here and the two local ones added next make up the 30 announced in the line;
  // with another number the line would not fit its count and would be skipped.
  for (int i = 1; i <= 28; ++i) line += ",項目" + std::to_string(i) + ",https://example.org/" + std::to_string(i);
  line += ",ページ,docs/page.html,道具,tool.sh,10,10,200,900";
  const fs::path work = dir_.path() / "buttons.wrk";
  Write(work, {line});
  ASSERT_EQ(app_->Document()->ReadWorkFile(work.string()), kResultSuccess);
  ASSERT_EQ(Furniture().linkButtonMenuWindows.size(), 1u);
  auto* menu = qobject_cast<CLinkMenuDlg*>(Furniture().linkButtonMenuWindows[0]);
  ASSERT_EQ(menu->Items().size(), 30u);
  // A button's object name is its command number, the first number plus an index from 0. Index 0
  // is the first web link, 28 the local page and 29 the script.
  auto button = [&](int i) { return menu->findChild<QPushButton*>(QString::number(kFirstLinkButtonCommand + i)); };
  ASSERT_NE(button(0), nullptr);
  ASSERT_NE(button(29), nullptr);
  EXPECT_EQ(button(0)->size(), button(29)->size()) << "equally sized buttons";
  button(0)->click();
  button(28)->click();
  button(29)->click();
  // Three clicks and two opened links: the script is missing from the list and turns up as a
  // message instead.
  ASSERT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(opener.opened()[0], "url:https://example.org/1");
  EXPECT_EQ(opener.opened()[1], "local:" + (dir_.path() / "docs" / "page.html").string());
  // The thirtieth names a program: it is never started.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("tool.sh"), std::string::npos);
}

TEST_F(FurnitureWorkFile, SearchWindowsComeBackAtTheirPlaces) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "search.wrk";
  Write(work, {"FindAtrWndKey=100,120,500,420", "FindAtrNumWndKey=200,150,600,450"});
  CKivDoc* doc = app_->Document();
  ASSERT_EQ(doc->ReadWorkFile(work.string()), kResultSuccess);
  // The first argument picks the window, false for the text search and true for the numeric one.
  // Both have to be there already, since the test has only read the file.
  QWidget* text = doc->Search().SearchWindow(false, false);
  QWidget* numeric = doc->Search().SearchWindow(true, false);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(numeric, nullptr);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(app_->Frame()->mapFromGlobal(text->geometry().topLeft()), QPoint(100, 120));
  EXPECT_EQ(app_->Frame()->mapFromGlobal(numeric->geometry().topLeft()), QPoint(200, 150));
  const fs::path saved = dir_.path() / "saved.wrk";
  ASSERT_EQ(doc->WriteWorkFile(saved.string()), kResultSuccess);
  const std::string written = ReadUtf8(saved);
  EXPECT_NE(written.find("FindAtrWndKey=100,120,"), std::string::npos) << written;
  EXPECT_NE(written.find("FindAtrNumWndKey=200,150,"), std::string::npos);
  // Read again: the same windows are reused; a hidden one is not written.
  ASSERT_EQ(doc->ReadWorkFile(saved.string()), kResultSuccess);
  // Reading must keep the window object itself, so the pointers are compared and not just the
  // places.
  EXPECT_EQ(doc->Search().SearchWindow(false, false), text);
  numeric->hide();
  ASSERT_EQ(doc->WriteWorkFile(saved.string()), kResultSuccess);
  EXPECT_EQ(ReadUtf8(saved).find("FindAtrNumWndKey="), std::string::npos);
}

TEST_F(FurnitureWorkFile, PrintingDrawsTheWindowOnTopLast) {
  CKivView* view = app_->View();
  view->SetViewArea(FRECT{139.5, 35.5, 139.9, 35.8});
  Settle();
  FurnitureRegistry& f = Furniture();
  auto* red = new Swatch(Qt::red);
  auto* blue = new Swatch(Qt::blue);
  const QPoint origin = view->viewport()->mapToGlobal(QPoint(0, 0));
  for (Swatch* s : {red, blue}) {
    ASSERT_TRUE(s->CreateWindow(app_->Frame()));
    s->show();
  }
  // Red goes into the titles and blue into the legends, two separate lists. Painting list by list
  // would always leave the same colour on top, so the cases below can pass only if the stacking
  // order decides.
  f.titleWindows.push_back(red);
  f.legendWindows.push_back(blue);
  // Window positions are screen positions; adding the view's origin lets the points tested later
  // be given relative to the view.
  red->move(origin + QPoint(100, 100));
  blue->move(origin + QPoint(140, 120));
  const QPoint overlap(150, 130);  // in both, relative to the view

  PrintJob& job = view->Printing();
  FRECT extent{};
  view->GetViewExtent(extent);
  // The printed range is the visible extent, so that the points chosen in the view can be looked
  // up in the picture.
  job.GetPrintSetting().range = extent;
  const struct Case {
    Swatch* top;
    QRgb colour;
  } cases[] = {{red, qRgb(255, 0, 0)}, {blue, qRgb(0, 0, 255)}, {red, qRgb(255, 0, 0)}};
  // Red is raised a second time at the end, so the result has to follow the latest raise and not
  // the order in which the windows were made or first raised.
  for (const Case& c : cases) {
    c.top->BringToTop();
    job.PreparePrint();
    // Converted to RGB32 so that pixel() gives opaque values that can be compared directly with
    // qRgb.
    const QImage picture = job.PrintRangePicture(QImage()).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(overlap), c.colour);
    // The point (105, 105) is 5 pixels inside the red window and left of the blue one, which
    // starts at x 140, so it is red whichever window is on top.
    EXPECT_EQ(picture.pixel(QPoint(105, 105)), qRgb(255, 0, 0)) << "outside the overlap each shows itself";
  }
}

}  // namespace
