// The navigation link in the running program, through a temporary link folder only: the
// ini switches it on (timer, menu item), requests open the work file and search the layer
// they name, step by step with their messages, and selections are answered in the reply
// file and on the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <memory>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/commands/WayfoldCommands.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CFindAttrDlg.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "fielddata/WayfoldLink.h"
#include "layers/Gen.h"
#include "platform/Clipboard.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tools/VcTrack.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Plays the other side of a file exchange: the tests write an ini and request files, run the link
// and compare the layer selection, the recorded messages and the reply. The fixture starts a whole
// program for each test, with its settings and the link's ini redirected into one temporary
// folder. MakeWork supplies the data, SwitchOn the ini and the link folder, and Show lays out and
// paints the map. Request needs SwitchOn before it, because it writes into the folder made there
// and then polls by hand instead of waiting for the timer.
constexpr int kPathCommand = 33064;

class WayfoldLinkApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings path and the Mercator flag outlive one program object, so both are remembered
    // before they are changed and put back in TearDown.
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    // Set before InitInstance so that the program starts in longitude and latitude, the units of
    // the coordinates used below.
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    // A failure here skips the test body but not TearDown, which is why the result is kept in
    // started_.
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    // The link of this run: its ini in the temporary folder, not beside the test program.
    Doc().Wayfold().Link() = WayfoldLink{};
    Doc().Wayfold().Link().iniPath = (dir_ / kWayfoldIniName).string();
    // The folder the link is expected to derive from the ini's path:
    // <dir>/Wayfold/bin/Wayfold64.exe leads to <dir>/Wayfold/Contents/Link/<user>.
    linkFolder_ = dir_ / "Wayfold" / "Contents" / "Link" / CurrentUserName();
  }
  void TearDown() override {
    // Done first, since Doc() goes through app_, which is gone two steps later.
    Doc().Wayfold().Link() = WayfoldLink{};
    if (started_) app_->ExitInstance();
    app_.reset();
    // The earlier settings file returns after the program is destroyed, so whatever it saves while
    // closing stays in the temporary ini.
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  CKivDoc& Doc() { return *app_->Document(); }
  UserLayerManager& Users() { return Doc().Users(); }
  void SwitchOn() {
    WriteFileBytes(dir_ / kWayfoldIniName,
                   "[Wayfold]\r\ntimer=2\r\npath=" + (dir_ / "Wayfold" / "bin" / "Wayfold64.exe").string() + "\r\n");
    fs::create_directories(linkFolder_);
    // Read last: the ini has to be on disk before the link takes its paths from it.
    Doc().Wayfold().ReadWayfoldLinkSettings();
  }
  // A point layer of places with keywords saved in work/data/, and the work file naming it.
  fs::path MakeWork() {
    const fs::path layerPath = dir_ / "work" / "data" / "places.gen";
    fs::create_directories(layerPath.parent_path());
    auto* g = dynamic_cast<Gen*>(Users().CreateUserLayer(layerPath.string(), kDataKindGen, kKindPoint, 0));
    // One entry stands ahead of the records, so the point with id 1 belongs to attribute record 1,
    // not 0.
    if (g->Attributes().empty()) g->Attributes().emplace_back();
    const char* keywords[] = {"東京駅", "東京タワー", "Tokyo Dome", "新宿"};
    for (int i = 0; i < 4; ++i) {
      GenPoint p;
      p.id = i + 1;
      // The points lie at 139.70, 139.72, 139.74 and 139.76, which lets a rectangle cut the row
      // between two of them.
      p.x = 139.70 + 0.02 * i;
      p.y = 35.68;
      g->AppendPoint(p);
      GENATR r;
      // The title item is searched in field 0 and the keyword item in field 3; the steps of
      // RequestSteps rely on both.
      r.fields[0] = "place" + std::to_string(i + 1);
      r.fields[3] = keywords[i];
      g->Attributes().push_back(r);
    }
    g->SetPathName(layerPath.string());
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a path.
    EXPECT_EQ(g->Save(layerPath.string()), kResultSuccess);
    const fs::path work = dir_ / "work" / "map.wrk";
    // The work file lists the layer as opened from its file.
    Doc().CloseAllLayers();
    Users().OpenUserLayers({layerPath.string()});
    EXPECT_EQ(Doc().WriteWorkFile(work.string()), kResultSuccess);
    return work;
  }
  void Show() {
    for (const auto& layer : Users().Layers()) layer->CalcExtent();
    // The extent holds all the test points with a margin around them.
    app_->View()->Track()->ZoomToExtent({139.6, 35.6, 139.9, 35.8});
    QApplication::processEvents();
    app_->View()->viewport()->repaint();
    QApplication::processEvents();
  }
  // Writes a request as Wayfold would and runs one tick of the link.
  void Request(const std::string& work, const std::string& layer, const std::string& item, const std::string& op,
               const std::string& value, const std::string& caseText = "true") {
    // The values go into the XML unescaped, so a step must not use quotes, ampersands or angle
    // brackets in them.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app name=\"Wayfold\"><file path=\"" +
                            work + "\"><layer path=\"" + layer + "\"/><item name=\"" + item +
                            "\"/><findStr operator=\"" + op + "\" value=\"" + value + "\" case-sensitive=\"" +
                            caseText + "\"/></file></app>\n";
    WriteFileBytes(linkFolder_ / kWayfoldRequestName, xml);
    Doc().Wayfold().PollWayfoldLink();
    QApplication::processEvents();
  }
  // Searched again on each call, because opening a work file replaces the layers and an older
  // pointer would dangle. Returns null when the layer is not open.
  Gen* Places() {
    for (const auto& layer : Users().Layers()) {
      if (fs::path(layer->PathName()).filename() == "places.gen") return dynamic_cast<Gen*>(layer.get());
    }
    return nullptr;
  }
  // The indices count from 1, as the attribute records do; without the layer the list is empty.
  std::vector<int> Selected() {
    std::vector<int> out;
    if (Gen* g = Places()) g->GetSelectedIndices(out);
    return out;
  }
  // Finds the item by its command number, kept as the object name. The aboutToShow signal is sent
  // by hand so that the menu refreshes its items without being opened; visibility is meaningful
  // only after that. Returns null if no menu has the item.
  QAction* PathItem() {
    for (QAction* top : app_->Frame()->menuBar()->actions()) {
      if (top->menu() == nullptr) continue;
      for (QAction* a : top->menu()->actions()) {
        if (a->objectName() == QString::number(kPathCommand)) {
          emit top->menu()->aboutToShow();
          return a;
        }
      }
    }
    return nullptr;
  }

  // Declared first and so destroyed last: the folder outlives the program that works in it.
  testsupport::TempDir dir_;
  fs::path previous_;
  fs::path linkFolder_;
  bool mercator_ = false;
  bool started_ = false;
  std::unique_ptr<CKivApp> app_;
};

TEST_F(WayfoldLinkApp, WithoutTheIniNothingHappens) {
  platform::ScopedRecordingUi ui;
  // Read again because SetUp moved iniPath after the program had started; no file exists there.
  Doc().Wayfold().ReadWayfoldLinkSettings();
  EXPECT_FALSE(Doc().Wayfold().IsWayfoldLinkOn());
  EXPECT_FALSE(app_->View()->IsTimerRunning(CKivView::kLinkTimer));
  QAction* item = PathItem();
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isVisible());
  MakeWork();
  Show();
  Places()->SelectAll();
  Doc().Wayfold().SendSelectedKeywords();
  EXPECT_FALSE(fs::exists(linkFolder_ / kWayfoldReplyName));
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(WayfoldLinkApp, IniSwitchesTheLinkOn) {
  platform::ScopedRecordingUi ui;
  // An ini without a path starts the timer and shows the item, but reads no request.
  WriteFileBytes(dir_ / kWayfoldIniName, "[Wayfold]\r\ntimer=2\r\n");
  Doc().Wayfold().ReadWayfoldLinkSettings();
  EXPECT_TRUE(Doc().Wayfold().IsWayfoldLinkOn());
  EXPECT_TRUE(app_->View()->IsTimerRunning(CKivView::kLinkTimer));
  EXPECT_TRUE(PathItem()->isVisible());
  EXPECT_TRUE(Doc().Wayfold().Link().requestPath.empty());
  // Replaces the ini by one with a path and reads it again, which now fills in the request and
  // reply paths.
  SwitchOn();
  EXPECT_EQ(Doc().Wayfold().Link().requestPath, (linkFolder_ / kWayfoldRequestName).string());
  EXPECT_EQ(Doc().Wayfold().Link().replyPath, (linkFolder_ / kWayfoldReplyName).string());
}

TEST_F(WayfoldLinkApp, RequestSteps) {
  platform::ScopedRecordingUi ui;
  const fs::path work = MakeWork();
  SwitchOn();
  Show();
  const std::string w = work.string();
  // The rows run in order and share one selection. A search that finds nothing clears it, while a
  // refused or silent request leaves it: after place4 is selected, the last four rows still expect
  // {4}. The third row shows that its operator means contains, since 東京駅 does not end in 京 and is
  // selected all the same.
  const struct Step {
    std::string work;
    std::string layer;
    std::string item;
    std::string op;
    std::string value;
    std::string caseText;
    std::vector<int> selected;
    std::string message;
    const char* note;
  } steps[] = {
      {w, "data/places.gen", "キーワード", "完全", "東京駅", "true", {1}, "", "equals"},
      {w, "data/places.gen", "キーワード", "前方", "東京", "true", {1, 2}, "", "starts with"},
      {w, "data/places.gen", "キーワード", "後方", "京", "true", {1, 2}, "", "another operator contains"},
      {w, "data/places.gen", "キーワード", "中間", "tokyo", "False", {3}, "", "case-insensitive"},
      {w, "data/places.gen", "キーワード", "中間", "tokyo", "FALSE", {}, "該当するデータが見つかりませんでした。",
       "FALSE stays case-sensitive"},
      {w, "data\\places.gen", "タイトル", "完全", "place4", "true", {4}, "", "the title item, a \\ path"},
      {w, "data/places.gen", "住所", "完全", "x", "true", {4}, "項目名が不正です。住所", "no such item"},
      {w, "data/other.gen", "キーワード", "完全", "新宿", "true", {4}, "", "no such layer: silent"},
      {w, "data/places.gen", "キーワード", "完全", "", "true", {4}, "", "empty value: silent"},
      {(dir_ / "missing.wrk").string(), "data/places.gen", "キーワード", "完全", "新宿", "true", {4},
       "ワークファイルがありません。" + (dir_ / "missing.wrk").string(), "no work file"},
  };
  for (const Step& s : steps) {
    // Drops the messages of the step before, so the comparison below sees this step's alone.
    ui.Clear();
    Request(s.work, s.layer, s.item, s.op, s.value, s.caseText);
    std::string names;
    for (const auto& layer : Users().Layers()) names += layer->PathName() + ";";
    ASSERT_NE(Places(), nullptr) << s.note << " " << names << ::testing::PrintToString(ui.Texts());
    EXPECT_EQ(Selected(), s.selected) << s.note;
    if (s.message.empty()) {
      EXPECT_TRUE(ui.Texts().empty()) << s.note << ": " << ::testing::PrintToString(ui.Texts());
    } else {
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{s.message}) << s.note;
    }
    // Compared as a std::string, since == on two char pointers would compare addresses.
    if (s.note == std::string("equals")) {
      auto* search = app_->Frame()->findChild<CFindAttrDlg*>();
      ASSERT_NE(search, nullptr);
      EXPECT_TRUE(search->isVisible()) << "the condition shows in the string search window";
      // The searched layer has also become the edit layer.
      EXPECT_EQ(Users().EditLayer(), Places());
    }
  }
  // The request is taken once: a tick without a new one changes nothing.
  Places()->DeselectAll();
  Doc().Wayfold().PollWayfoldLink();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(WayfoldLinkApp, SelectionIsAnswered) {
  platform::ScopedRecordingUi ui;
  MakeWork();
  SwitchOn();
  Show();
  Gen* places = Places();
  // A selection on the map by area is answered at once.
  app_->View()->ToolHandlers().SelectInRect(0, {139.69, 35.67}, {139.73, 35.69});
  // The rectangle from 139.69 to 139.73 takes the points at 139.70 and 139.72 and leaves out
  // 139.74; their keywords are joined by " || " in record order.
  EXPECT_EQ(ReadFileBytes(linkFolder_ / kWayfoldReplyName), "東京駅 || 東京タワー");
  places->SelectAll();
  Doc().Wayfold().SendSelectedKeywords();
  const std::string reply = "東京駅 || 東京タワー || Tokyo Dome || 新宿";
  EXPECT_EQ(ReadFileBytes(linkFolder_ / kWayfoldReplyName), reply) << "UTF-8, no mark, no line end";
  std::string clip;
  ASSERT_TRUE(platform::GetClipboardText(clip));
  EXPECT_EQ(clip, reply);
  // Keywords all empty: the reply and the clipboard stay.
  auto* other = dynamic_cast<Gen*>(Users().CreateUserLayer("other", kDataKindGen, kKindPoint, 0));
  GenPoint p;
  p.id = 1;
  p.x = 139.75;
  p.y = 35.7;
  other->AppendPoint(p);
  if (other->Attributes().empty()) other->Attributes().emplace_back();
  // The point's own record, left with empty fields, after the entry that stands ahead of the
  // records.
  other->Attributes().emplace_back();
  // Without this the four keywords would still be selected and an unchanged reply would prove
  // nothing.
  places->DeselectAll();
  other->SelectAll();
  Doc().Wayfold().SendSelectedKeywords();
  EXPECT_EQ(ReadFileBytes(linkFolder_ / kWayfoldReplyName), reply);
  ASSERT_TRUE(platform::GetClipboardText(clip));
  EXPECT_EQ(clip, reply);
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
