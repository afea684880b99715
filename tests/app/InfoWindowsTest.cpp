// The information windows on the real application: the information tool's cascade, what a
// window shows in each format, its photos from a file and from a loopback server, "open
// all" without duplicates, the data windows' replacement of the last window, text styles,
// the printed picture, the lasso, closing all, and their work-file lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/InfoWindows.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CAtrCardDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "furniture/InfoWindowRules.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "platform/Dc.h"
#include "platform/DesktopOpener.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "raster/Ras.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

// Command numbers as the frame's router takes them. They are written out here, so they have to be
// kept equal to the application's own by hand.
constexpr int kInfoTool = 32921;
constexpr int kOpenAll = 32926;
constexpr int kCloseAll = 32927;
// The area shown in the view, in degrees. The points below lie inside it, so each has a place in
// the view that a simulated click can reach.
constexpr FRECT kRange{139.0, 35.0, 140.0, 35.5};
// Three objects on one spot, one with a photo and contents, and one beside them.
constexpr FPOINT kSpot{139.4, 35.2};
constexpr FPOINT kPhotoPoint{139.7, 35.3};
constexpr FPOINT kEmpty{139.1, 35.45};
// Deliberately not the 32 by 24 of the picture served over HTTP, so that the size alone tells
// which of the two a window has loaded.
constexpr int kPhotoWidth = 60;
constexpr int kPhotoHeight = 40;

// A picture of one colour as PNG bytes.
std::string PngBytes(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  Ras ras;
  // EXPECT, not ASSERT: ASSERT leaves with a plain return, which does not compile in a function
  // that returns a string.
  EXPECT_TRUE(ras.Bitmap().CreateFromBitmap(image));
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ras.EncodePng(bytes, 6), kResultSuccess);
  return {bytes.begin(), bytes.end()};
}

// Runs the whole application anew for each test, with a layer of four points opened from a
// temporary folder. Points are addressed from 1: object 1 has title, keyword, contents and a link
// but no photo, object 2 is blank, object 3 has title and keyword, object 4 has contents and a
// photo. The settings file, the Mercator flag and the UI services outlive a test, so SetUp and
// TearDown swap them in and back.
class InfoWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    // Switched before the first SetInt and before the application starts, so that the values
    // written here go to the temporary file and not to the one in use before.
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    // The flag belongs to the process, not to the application object; it is kept here so that
    // TearDown can put it back for later tests.
    mercator_ = MercatorDisplayFlag();
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::Settings::Instance().SetInt("Config", "setSelectLayer", 0);
    // Installed before InitInstance, so that messages during the start are recorded as well.
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    // A fixed size and a shown frame: the tests compare positions in screen dots and ask
    // isVisible, which in Qt is true only when the parents are shown too.
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
    SaveLayer();
    ASSERT_TRUE(Doc().Users().OpenUserLayers({Path("spots.gen")}))
        << (ui_.Texts().empty() ? std::string() : ui_.Texts().back());
    // The range is set after the layer is open, so that whatever the view showed before, the tests
    // start from this one.
    ASSERT_TRUE(view_->SetViewArea(kRange));
    Settle();
    // The pointer is borrowed from the document. It serves the tests for changing attributes and
    // selection directly and must not be used once the application is gone.
    spots_ = dynamic_cast<Gen*>(Doc().Users().EditLayer());
    ASSERT_NE(spots_, nullptr);
  }
  // GoogleTest calls this even when SetUp stopped at a failed ASSERT, hence the test of app_
  // before it is used.
  void TearDown() override {
    platform::SetUiServices(nullptr);
    if (app_) app_->ExitInstance();
    app_.reset();
    // Only after the application is destroyed, so that anything it still writes on its way out
    // lands in the temporary file.
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // Handling one event may post others, such as a layout or a repaint after a show. A fixed number
  // of passes lets these run too and cannot loop forever.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  CKivDoc& Doc() { return *app_->Document(); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // Writes photo.png first and then spots.gen, whose records name the photo by its full path. It
  // runs before the layer is opened in SetUp.
  void SaveLayer() {
    const std::string png = PngBytes(kPhotoWidth, kPhotoHeight, qRgb(0, 160, 0));
    {
      std::FILE* f = std::fopen(Path("photo.png").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
    Gen spots;
    spots.SetGeometryKind(kKindPoint);
    for (const FPOINT& at : {kSpot, kSpot, kSpot, kPhotoPoint}) {
      GenPoint p;
      // The count is read before the point is appended, so the ids run from 1 to 4 and equal the
      // points' indexes.
      p.id = spots.GetPointCount() + 1;
      p.x = at.x;
      p.y = at.y;
      spots.AppendPoint(p);
    }
    // An empty record for place 0. Without it each record would slip to the point before, since
    // point i reads record i and points count from 1.
    spots.Attributes().emplace_back();
    GENATR first = layerfixtures::Record("井戸", "水");
    first.fields[kAttrContent] = "昔からの井戸";
    // The picture is put in the link field, not in the image field. So object 1 has a working link
    // button and still counts as an object without a photo.
    first.fields[kAttrLinkFile] = Path("photo.png");
    spots.Attributes().push_back(first);
    // Everything blank: the object for the empty caption, the greyed buttons and the placeholder
    // keyword.
    spots.Attributes().push_back(layerfixtures::Record("", ""));
    spots.Attributes().push_back(layerfixtures::Record("石碑", "記念"));
    GENATR photo = layerfixtures::Record("桜", "花");
    photo.fields[kAttrContent] = "樹齢百年";
    photo.fields[kAttrImageFile] = Path("photo.png");
    spots.Attributes().push_back(photo);
    ASSERT_EQ(spots.Save(Path("spots.gen")), kResultSuccess);
  }

  // Where a world point lies in the viewport. WorldToDeviceF counts from the corner of the whole
  // scrolled picture, so the scroll bars' values are taken off: device x 500 with the bar at 120
  // is client x 380.
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0, y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    return QPoint(static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value());
  }
  // A left click as the viewport receives it. sendEvent delivers at once, so the handlers have
  // returned before the next line; what they post still needs Settle.
  void Click(QPoint p) {
    QWidget* port = view_->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(port->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    // The buttons argument is the state after the event, so the press names the left button and
    // the release none.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(port->mapToGlobal(p)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &release);
  }
  // The information windows now open, in the order of the document's list; the tests take the last
  // as the newest. The list also holds measurement windows and may hold closed ones, so both are
  // filtered out.
  std::vector<CAttrInfoDlg*> Windows() {
    std::vector<CAttrInfoDlg*> out;
    for (CFloatingWnd* w : Doc().Furniture().leaderWindows) {
      if (auto* info = qobject_cast<CAttrInfoDlg*>(w); info != nullptr && info->HasWindow()) out.push_back(info);
    }
    return out;
  }
  // Sets what later windows open with; a window already open keeps its format, which the work-file
  // test depends on when it opens three in different formats. Size 1 gives 180 by 180 dots, size 2
  // gives 90 by 90.
  void SetFormat(int format, int size = 1) {
    DocDisplaySetting s = Doc().DisplaySetting();
    s.infoFormat = format;
    s.infoSize = size;
    Doc().SetDisplaySetting(s, false);
  }
  // Opens a window by object index without the tool or a click. The rectangle without extent in
  // the target stands for the screen point at which the window is asked for.
  CAttrInfoDlg* Open(int index, QPoint at = QPoint(100, 100)) {
    ObjectRef target = MakeObjectRef(spots_, index);
    target.rect = {at.x(), at.y(), at.x(), at.y()};
    return Doc().Information().OpenInfoWindow(target);
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlasts all the
  // others.
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  platform::RecordingUiServices ui_;
  std::unique_ptr<CKivApp> app_;
  CKivView* view_ = nullptr;
  Gen* spots_ = nullptr;
};

// The whole path by mouse: the command chooses the tool, a click on the shared spot opens three
// windows, and a click on empty ground adds a message but no window. Object 4 lies elsewhere and
// must not join the cascade.
TEST_F(InfoWindowsTest, OneClickOpensACascadeOfTheObjectsUnderIt) {
  app_->Frame()->Router().Execute(kInfoTool);
  ASSERT_EQ(view_->Track()->ToolIndex(), tool::kStd);
  EXPECT_EQ(view_->ViewMode(), 36);
  EXPECT_TRUE(app_->Frame()->Router().Update(kInfoTool).checked());
  Click(ClientOf(kSpot));
  const std::vector<CAttrInfoDlg*> opened = Windows();
  ASSERT_EQ(opened.size(), 3u) << "the three objects on the spot";
  // The spot in screen dots, to compare with the windows' frames, which are in screen coordinates
  // too.
  POINT q;
  ASSERT_TRUE(view_->WorldToScreen(kSpot, q));
  // With i = 2 the third window stands 5 * 2 + 2 = 12 dots right of the spot and 16 * 2 = 32 below
  // it.
  for (std::size_t i = 0; i < opened.size(); ++i) {
    SCOPED_TRACE(i);
    const QRect outer = opened[i]->frameGeometry();
    // Each 5 right and 16 down from the one before, 2 right of the cascade's corner.
    EXPECT_EQ(outer.topLeft(), QPoint(q.x + 5 * static_cast<int>(i) + 2, q.y + 16 * static_cast<int>(i)));
    EXPECT_EQ(outer.size(), QSize(180, 180)) << "the medium size";
    EXPECT_TRUE(opened[i]->isVisible());
    EXPECT_EQ(opened[i]->LeaderKind(), 0);
  }
  EXPECT_EQ(opened[0]->windowTitle(), "井戸");
  EXPECT_EQ(opened[1]->windowTitle(), "") << "no title: an empty caption";

  // Counted before the click, since the start of the application may already have left messages in
  // the recorder.
  const std::size_t messages = ui_.Texts().size();
  Click(ClientOf(kEmpty));
  EXPECT_EQ(Windows().size(), 3u);
  ASSERT_EQ(ui_.Texts().size(), messages + 1);
  EXPECT_NE(ui_.Texts().back().find("データが見つかりません。"), std::string::npos) << ui_.Texts().back();

  app_->Frame()->Router().Execute(kInfoTool);
  EXPECT_NE(view_->ViewMode(), 36) << "chosen again: the pan tool";
}

// Opens a window per format and object, then tries the buttons. Object 1 has no photo, so formats
// 4 and 5, which put the contents below a photo, open as 2 and 3; object 4 has one and keeps the
// format asked for.
TEST_F(InfoWindowsTest, FormatsShowTheirPartsAndFallBackWithoutPhoto) {
  struct Case {
    int format;
    int index;
    int shown;  // the format the window opens in
    bool keywordRow, caption, contentsBelow;
  } const cases[] = {
      {1, 1, 1, true, true, false},  {2, 1, 2, false, true, false}, {3, 1, 3, false, false, false},
      {4, 1, 2, false, true, false}, {5, 1, 3, false, false, false}, {4, 4, 4, false, true, true},
      {5, 4, 5, false, false, true}, {1, 4, 1, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " object " << c.index);
    SetFormat(c.format);
    CAttrInfoDlg* w = Open(c.index);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Format(), c.shown);
    EXPECT_EQ(w->KeywordField()->isVisible(), c.keywordRow);
    EXPECT_EQ(w->ContentsButton()->isVisible(), c.keywordRow);
    EXPECT_EQ(w->LinkButton()->isVisible(), c.keywordRow);
    EXPECT_EQ(w->ContentsStatic()->isVisible(), c.contentsBelow);
    // The inner area starts below the frame, and below the caption too in formats 1, 2 and 4.
    // Formats 3 and 5 have no caption, so there it starts right at the frame.
    EXPECT_EQ(w->ClientArea().top(), CAttrInfoDlg::kFrame + (c.caption ? CAttrInfoDlg::kCaptionHeight : 0));
    // The smallest width follows the format the window ended up in, not the one asked for.
    EXPECT_EQ(w->Limits().minWidth, InfoFormatOf(c.shown).minWidth);
    if (c.contentsBelow) {
      EXPECT_LT(w->BodyStatic()->geometry().bottom(), w->ContentsStatic()->geometry().top()) << "photo above";
    }
    w->close();
  }

  SetFormat(1);
  CAttrInfoDlg* plain = Open(2);
  // Without a keyword the field shows this word as a label and is disabled; with one, as for
  // object 1 below, it shows the keyword and is enabled.
  EXPECT_EQ(plain->KeywordField()->text(), "キーワード");
  EXPECT_FALSE(plain->KeywordField()->isEnabled());
  EXPECT_FALSE(plain->LinkButton()->isEnabled()) << "no link";
  // The blank object has neither photo nor contents to switch between, so the button stays
  // disabled.
  EXPECT_EQ(plain->ContentsButton()->text(), "写真");
  EXPECT_FALSE(plain->ContentsButton()->isEnabled());
  CAttrInfoDlg* well = Open(1);
  EXPECT_EQ(well->KeywordField()->text(), "水");
  EXPECT_TRUE(well->KeywordField()->isEnabled());
  EXPECT_TRUE(well->LinkButton()->isEnabled());
  CAttrInfoDlg* tree = Open(4);
  EXPECT_TRUE(tree->PhotoShown());
  // The button names what a press would bring, not what is shown: contents while the photo is up,
  // photo while the contents are.
  EXPECT_EQ(tree->ContentsButton()->text(), "内容");
  EXPECT_TRUE(tree->ContentsButton()->isEnabled());
  tree->OnCommand(CAttrInfoDlg::kContentsButton);
  EXPECT_FALSE(tree->PhotoShown());
  EXPECT_EQ(tree->ContentsButton()->text(), "写真");
  EXPECT_TRUE(tree->ContentsButton()->isEnabled()) << "back to the photo";

  // The link button hands the file to the desktop's opener, never to a program.
  platform::ScopedRecordingOpener opener;
  well->LinkButton()->click();
  ASSERT_EQ(opener.opened().size(), 1u);
  EXPECT_EQ(opener.opened()[0], "local:" + Path("photo.png"));
}

// Switches the format of an open window by command and measures it before and after. Object 4 is
// used because its photo keeps formats 4 and 5 from falling back when the window opens.
TEST_F(InfoWindowsTest, FormatChangesMoveTheBottomEdge) {
  struct Step {
    int from, to, delta;
    const char* note;
  } const steps[] = {
      {3, 1, 46, "3 to 1: 46 taller"},
      {1, 4, -8, "1 to 4: 8 shorter"},
      {5, 2, 2, "5 to 2: 2 taller"},
      {2, 2, 0, "the same format: nothing"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.note);
    SetFormat(s.from, 0);
    CAttrInfoDlg* w = Open(4, QPoint(50, 60));
    ASSERT_EQ(w->Format(), s.from);
    const QRect before = w->geometry();
    // The format commands follow one another from format 1, so format 4 is the first command plus
    // 3.
    w->OnCommand(CAttrInfoDlg::kFirstFormatCommand + s.to - 1);
    EXPECT_EQ(w->Format(), s.to);
    // Corner and width stay, so the whole difference in height is taken up by the bottom edge.
    EXPECT_EQ(w->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(w->width(), before.width());
    EXPECT_EQ(w->height(), before.height() + s.delta);
    w->close();
  }
}

// Points object 4 at one image source after another and opens its window anew each time. The photo
// must have arrived by the time the window is returned, since HasPhoto is asked before any events
// run.
TEST_F(InfoWindowsTest, PhotosComeFromFilesAndFromHttp) {
  const std::string served = PngBytes(32, 24, qRgb(200, 0, 0));
  testsupport::LoopbackHttpServer server(served, {});
  ASSERT_TRUE(server.Ok()) << server.Error();
  server.UseForRequests(5000);
  // Format 2 has one body area for either photo or contents, so a single grab shows which of them
  // was drawn.
  SetFormat(2, 0);
  struct Case {
    std::string image;
    bool photo;
    QSize size;
    QRgb colour;
    const char* note;
  } const cases[] = {
      {Path("photo.png"), true, QSize(kPhotoWidth, kPhotoHeight), qRgb(0, 160, 0), "a file"},
      {testsupport::LoopbackHttpServer::Url(server.PlainPort(), "/image.png"), true, QSize(32, 24),
       qRgb(200, 0, 0), "http"},
      {testsupport::LoopbackHttpServer::Url(server.SecurePort(), "/image.png", true), true, QSize(32, 24),
       qRgb(200, 0, 0), "https"},
      {testsupport::LoopbackHttpServer::Url(server.PlainPort(), "/missing"), false, QSize(), 0, "404"},
      {Path("nothing.jpg"), false, QSize(), 0, "a missing file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Changes the record in memory only; the saved layer is untouched. The value also stays for
    // whatever follows the loop.
    spots_->GetAttributes(4)->fields[kAttrImageFile] = c.image;
    const std::size_t messages = ui_.Texts().size();
    CAttrInfoDlg* w = Open(4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HasPhoto(), c.photo);
    EXPECT_EQ(w->PhotoShown(), c.photo);
    EXPECT_EQ(ui_.Texts().size(), messages) << "a photo that fails says nothing";
    // Lets layout and painting finish before the body is grabbed.
    Settle();
    const QImage body = w->BodyStatic()->grab().toImage();
    const QRgb centre = body.pixel(body.width() / 2, body.height() / 2);
    if (c.photo) {
      EXPECT_EQ(w->PhotoImage().size(), c.size);
      // The picture is of one colour, so its centre is enough; the margin of 8 leaves room for
      // small differences from scaling and drawing.
      EXPECT_NEAR(qRed(centre), qRed(c.colour), 8);
      EXPECT_NEAR(qGreen(centre), qGreen(c.colour), 8);
    } else {
      // The contents on the style's white background.
      EXPECT_EQ(body.pixel(body.width() - 2, body.height() - 2), qRgb(255, 255, 255));
    }
    w->close();
  }
  // A photo format asked for without a picture falls back.
  SetFormat(4);
  // Object 4 still names the missing file of the last case, so format 4 finds no photo and turns
  // into 2.
  CAttrInfoDlg* w = Open(4);
  EXPECT_EQ(w->Format(), 2);
}

// Runs the command four times: with no window, with all four, with one closed, and with one moved
// onto an anchor. Whether an object is skipped depends on its window being open now, not on its
// having had one.
TEST_F(InfoWindowsTest, OpenAllSkipsObjectsWithAWindowShown) {
  ASSERT_TRUE(app_->Frame()->Router().Update(kOpenAll).enabled());
  app_->Frame()->Router().Execute(kOpenAll);
  std::vector<CAttrInfoDlg*> all = Windows();
  ASSERT_EQ(all.size(), 4u);
  // The objects on one spot share their place: no window's corner lies on the anchor
  // itself, since each opens 2 right of it.
  EXPECT_EQ(all[0]->frameGeometry().topLeft(), all[1]->frameGeometry().topLeft());
  EXPECT_EQ(all[1]->frameGeometry().topLeft(), all[2]->frameGeometry().topLeft());
  EXPECT_NE(all[0]->frameGeometry().topLeft(), all[3]->frameGeometry().topLeft());

  app_->Frame()->Router().Execute(kOpenAll);
  EXPECT_EQ(Windows().size(), 4u) << "every object has its window";
  all[2]->close();
  app_->Frame()->Router().Execute(kOpenAll);
  const std::vector<CAttrInfoDlg*> again = Windows();
  ASSERT_EQ(again.size(), 4u) << "the closed one opens again, once";
  // The new window goes to the end of the list, so it is last though its object is not.
  EXPECT_EQ(again.back()->Target().index, all[2]->Target().index);

  // A window whose corner lies exactly on an anchor moves the next one by (4, 6).
  again.back()->close();
  POINT anchor;
  ASSERT_TRUE(view_->WorldToScreen(kSpot, anchor));
  // Only this window's corner is on the anchor; its neighbour from the same spot stands 2 to the
  // right and does not count. The next one therefore lands at 4 + 2 = 6 right and 6 down.
  all[0]->move(anchor.x, anchor.y);
  app_->Frame()->Router().Execute(kOpenAll);
  EXPECT_EQ(Windows().back()->frameGeometry().topLeft(), QPoint(anchor.x + 4 + 2, anchor.y + 6));

  ASSERT_TRUE(app_->Frame()->Router().Update(kCloseAll).enabled());
  app_->Frame()->Router().Execute(kCloseAll);
  EXPECT_TRUE(Windows().empty());
  EXPECT_TRUE(Doc().Furniture().leaderWindows.empty());
  // With the list empty the command has nothing to close and is greyed again.
  EXPECT_FALSE(app_->Frame()->Router().Update(kCloseAll).enabled());
}

// Follows one place through three windows: a measurement window, then object 3's window, then
// object 4's, each taking over the frame of the last in the list. The very first window stays
// throughout, so the count remains 2.
TEST_F(InfoWindowsTest, DataWindowsReplaceTheLastWindowAtItsPlace) {
  // Nothing open: the window opens at the top right of the view.
  Doc().Information().ShowInfoWindowFor(spots_, 1);
  ASSERT_EQ(Windows().size(), 1u);
  const QRect client(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
  // QRect::right() is the last column inside, so 1 is added to get the edge. With a viewport from
  // x = 100 and 800 wide, right() is 899 and the window starts at 900 - 180 = 720, flush with the
  // edge.
  EXPECT_EQ(Windows()[0]->frameGeometry(), QRect(client.right() + 1 - 180, client.top() + 50, 180, 180));
  // The same object again: nothing.
  Doc().Information().ShowInfoWindowFor(spots_, 1);
  EXPECT_EQ(Windows().size(), 1u);

  // A measurement window opened last makes way for the next object's window.
  CLeadCalcDlg* measure = Doc().Leaders().OpenMeasureWindow(MakeObjectRef(spots_, 4), CLeadCalcDlg::kPosition, 0);
  ASSERT_NE(measure, nullptr);
  measure->show();
  measure->setGeometry(300, 250, 120, 60);
  // The outer frame is kept, not the inner geometry, because the replacing window is compared by
  // its frame.
  const QRect place = measure->frameGeometry();
  Doc().Information().ShowInfoWindowFor(spots_, 3);
  // A reference to the document's own list, so the checks further down see its later changes.
  const auto& list = Doc().Furniture().leaderWindows;
  ASSERT_EQ(list.size(), 2u) << "the measurement window is gone";
  auto* replaced = qobject_cast<CAttrInfoDlg*>(list.back());
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->Target().index, 3);
  EXPECT_EQ(replaced->frameGeometry(), place);

  // The attribute card with its check box 1021 opens the window of the object shown.
  auto* windows = dynamic_cast<GenDataWindows*>(dynamic_cast<GenDraw*>(spots_->Drawer())->DataWindows());
  ASSERT_NE(windows, nullptr);
  windows->ShowAttrCard(true);
  CAtrCardDlg* card = windows->AttrCard();
  ASSERT_NE(card, nullptr);
  card->CheckBox(CAtrCardDlg::kInfoWindowCheck)->click();
  // The selection is replaced, not added to, so that the card has a single object to show when the
  // data windows are refreshed.
  spots_->DeselectAll();
  spots_->SelectObject(kKindPoint, 4);
  spots_->RefreshDataWindows(nullptr);
  ASSERT_EQ(list.size(), 2u);
  auto* picked = qobject_cast<CAttrInfoDlg*>(list.back());
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->Target().index, 4);
  EXPECT_EQ(picked->frameGeometry(), place) << "in the place of the window before";
}

// A window has two text styles and edits the one for its present state. The changed style also
// goes to the document under the matching slot, from where later windows take it; the other slot
// must stay as it was.
TEST_F(InfoWindowsTest, TextSettingsOfAMaximisedWindowChangeTheEnlargedStyle) {
  const FontInfo normal = Doc().Information().InfoTextStyle(CKivDoc::kInfoStyleNormal);
  CAttrInfoDlg* w = Open(1);
  w->SetMaximised(true);
  EXPECT_TRUE(w->IsMaximised());
  // Addresses are compared, not values: the current style must be the enlarged style itself, as
  // two equal copies would pass a test of values.
  EXPECT_EQ(&w->CurrentStyle(), &w->EnlargedStyle());
  FontInfo red = w->CurrentStyle();
  red.textColor = 0x0000FF;
  red.horzPlace = 1;
  w->ApplyStyle(red);
  EXPECT_EQ(Doc().Information().InfoTextStyle(CKivDoc::kInfoStyleMaximised), red);
  EXPECT_EQ(Doc().Information().InfoTextStyle(CKivDoc::kInfoStyleNormal), normal);
  w->SetMaximised(false);
  // Back at normal size the window shows its untouched normal style again.
  EXPECT_EQ(w->CurrentStyle(), normal);
  CAttrInfoDlg* later = Open(3);
  EXPECT_EQ(later->EnlargedStyle(), red) << "later windows copy it";
  later->ResetStyle();
  EXPECT_EQ(later->CurrentStyle(), InfoWindowDefaultStyle(false));
}

// Draws a window into an image as for printing and samples single dots. The page is yellow first,
// a colour the window does not use at the places read, so undrawn parts show up.
TEST_F(InfoWindowsTest, PrintedPictureHasFrameCaptionAndPhoto) {
  SetFormat(2);
  CAttrInfoDlg* w = Open(4);
  ASSERT_TRUE(w->HasPhoto());
  QImage page(800, 800, QImage::Format_RGB32);
  page.fill(Qt::yellow);
  // 360 is the 180 dots of a medium window times the scale of 2 passed below.
  const RECT r{100, 100, 100 + 360, 100 + 360};
  {
    // The block ends the device context before the dots are read, so that painting on the image is
    // over.
    platform::Dc dc(&page);
    w->DrawScaled(dc, r, 2.0, 218);
  }
  EXPECT_EQ(page.pixel(50, 50), QColor(Qt::yellow).rgb()) << "nothing outside";
  // The bottom edge is exclusive: r.bottom is 460 and row 459 is the last one drawn.
  EXPECT_EQ(page.pixel(200, r.bottom - 1), qRgb(0x40, 0x40, 0x40)) << "the frame's dark band (2 dots)";
  // The caption band: 3d + d below the top, grey 0xD2D2D2.
  EXPECT_EQ(page.pixel(r.right - 20, r.top + 4 * 2 + 1), qRgb(0xD2, 0xD2, 0xD2));
  // The dot at (280, 300): the middle of the rectangle, 20 lower because the caption pushes the
  // photo down.
  const QRgb centre = page.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 20);
  EXPECT_NEAR(qGreen(centre), 160, 10) << "the photo";
  EXPECT_LT(qRed(centre), 20);
}

// The lasso is tested against the windows on the screen and not against the points. Objects 2 and
// 3 share object 1's spot but have no window, so a count of 1 shows that the windows decide.
TEST_F(InfoWindowsTest, LassoTogglesTheObjectsOfTheWindowsItMeets) {
  CAttrInfoDlg* a = Open(1, ClientOf(kSpot) + view_->viewport()->mapToGlobal(QPoint(0, 0)));
  CAttrInfoDlg* b = Open(4, ClientOf(kPhotoPoint) + view_->viewport()->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(a != nullptr && b != nullptr);
  Settle();
  // A lasso around the first window's middle only.
  FPOINT centre;
  // The lasso is given in world coordinates, so two screen points are converted: the window's
  // middle and one 120 dots right and down. The window reaches 90 dots from its middle, so its
  // bottom right corner falls inside.
  ASSERT_TRUE(view_->ScreenToWorld(a->frameGeometry().center(), centre));
  FPOINT corner;
  ASSERT_TRUE(view_->ScreenToWorld(a->frameGeometry().center() + QPoint(120, 120), corner));
  const double dx = corner.x - centre.x;
  const double dy = corner.y - centre.y;
  // A closed ring: the fifth point repeats the first.
  const std::vector<FPOINT> lasso = {{centre.x, centre.y},
                                     {centre.x + dx, centre.y},
                                     {centre.x + dx, centre.y + dy},
                                     {centre.x, centre.y + dy},
                                     {centre.x, centre.y}};
  Doc().Selection().SelectByInfoWindows(0, static_cast<int>(lasso.size()), lasso.data());
  EXPECT_EQ(spots_->GetSelectedCount(kKindPoint), 1) << "a corner of the window lies in the lasso";
  EXPECT_NE(spots_->Point(1).state & kStateSelected, 0);
  EXPECT_EQ(spots_->Point(4).state & kStateSelected, 0);
  // The same lasso with Ctrl meets an object already selected and takes it out again.
  Doc().Selection().SelectByInfoWindows(kMouseFlagCtrl, static_cast<int>(lasso.size()), lasso.data());
  EXPECT_EQ(spots_->GetSelectedCount(kKindPoint), 0) << "toggled back with Ctrl";
}

// Three windows that differ in format, size, leader, content and style are written, compared as
// text, read back and written again. This catches both a wrong line and a value lost on the way
// in.
TEST_F(InfoWindowsTest, WorkFileKeepsThreeWindowsInPlace) {
  // The file holds window places relative to the main window's inner corner, so the tests place
  // and check the windows from this origin.
  const QPoint origin = app_->MainWindow()->mapToGlobal(QPoint(0, 0));
  SetFormat(2);
  CAttrInfoDlg* first = Open(1);
  first->move(origin + QPoint(300, 200));
  // Switches the leader off for this window only, which gives the 0 in the fourth number of its
  // line; the other two have 1.
  first->OnCommand(CAttrInfoDlg::kToggleLeaderCommand);
  SetFormat(1);
  CAttrInfoDlg* tree = Open(4);
  tree->setGeometry(QRect(origin + QPoint(40, 60), QSize(200, 150)));
  // Turns the window from its photo to its contents, so that the choice, and not just the presence
  // of a photo, has to survive.
  tree->OnCommand(CAttrInfoDlg::kContentsButton);
  SetFormat(3, 2);
  CAttrInfoDlg* stone = Open(3);
  stone->move(origin + QPoint(500, 400));
  FontInfo style = stone->CurrentStyle();
  // Written to the file as the decimal 255, followed further on by the two places 2 and 1.
  style.textColor = 0x0000FF;
  style.horzPlace = 2;
  style.vertPlace = 1;
  stone->ApplyStyle(style);
  Settle();

  const std::string work = Path("map.wrk");
  ASSERT_EQ(Doc().WriteWorkFile(work), kResultSuccess);
  // The file is in code page 932.
  const std::string text = platform::Utf8FromCp932(Doc().FormatWorkFile(work));
  // Each line starts with object index and format; the fifth to eighth numbers are left, top,
  // right and bottom. The second window at (40, 60), sized 200 by 150, thus ends at 240 and 210.
  const std::string lines[] = {
      "InfoWnd=1,2,0,0,300,200,480,380,-14,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215",
      "InfoWnd=4,1,0,1,40,60,240,210,-14,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215",
      "InfoWnd=3,3,0,1,500,400,590,490,-14,400,0,128,ＭＳ Ｐゴシック,255,2,2,1,16777215",
  };
  for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // Reading replaces the open windows: three are expected afterwards, not six. Window pointers
  // from before this call are not used again.
  ASSERT_EQ(Doc().ReadWorkFile(work), kResultSuccess);
  Settle();
  const std::vector<CAttrInfoDlg*> windows = Windows();
  ASSERT_EQ(windows.size(), 3u);
  const struct {
    int index, format;
    bool photoShown, leader;
    QRect rect;
  } expected[] = {
      {1, 2, false, false, QRect(origin + QPoint(300, 200), QSize(180, 180))},
      {4, 1, false, true, QRect(origin + QPoint(40, 60), QSize(200, 150))},
      {3, 3, false, true, QRect(origin + QPoint(500, 400), QSize(90, 90))},
  };
  // By position, so the order of the windows is checked here; the search for the lines above does
  // not look at it.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(windows[i]->Target().index, expected[i].index);
    EXPECT_EQ(windows[i]->Format(), expected[i].format);
    EXPECT_EQ(windows[i]->PhotoShown(), expected[i].photoShown);
    EXPECT_EQ(windows[i]->IsLeaderOn(), expected[i].leader);
    EXPECT_EQ(windows[i]->frameGeometry(), expected[i].rect);
    EXPECT_TRUE(windows[i]->isVisible());
  }
  EXPECT_TRUE(windows[1]->HasPhoto()) << "the photo is there, the contents shown";
  EXPECT_EQ(windows[2]->CurrentStyle().textColor, 0x0000FFu);
  EXPECT_EQ(windows[2]->CurrentStyle().horzPlace, 2);
  // Saved again, the same lines come out.
  const std::string again = platform::Utf8FromCp932(Doc().FormatWorkFile(work));
  // Written from the restored windows, so a value dropped or rounded in reading would change a
  // line here.
  for (const std::string& line : lines) EXPECT_NE(again.find(line), std::string::npos) << line << "\n" << again;
}

}  // namespace
