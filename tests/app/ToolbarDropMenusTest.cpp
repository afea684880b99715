/*
 * Checks the toolbar's drop-down menus in two stages. Build turns a button id and a set of Facts
 * into a Plan, a title and items with marks and greying, without needing a running program, so the
 * first tests compare plans as plain text. The later fixture starts the program and sends the
 * button commands through the router, where the real pop-up has to match the document's state and
 * a triggered item has to run its command. Because a pop-up blocks its caller, the fixture looks
 * at it from a timer set beforehand.
 */
#include "app/ui/ToolbarDropMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/GenRecords.h"
#include "platform/DesktopOpener.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

using dropmenu::Build;
using dropmenu::Facts;
using dropmenu::Plan;

// Items as "id:text", with "[x]" for a mark and "(grey)" for a greyed item.
std::vector<std::string> Describe(const Plan& plan) {
  // The mark is written before the greying, so an item with both would read "[x](grey)"; expected
  // texts have to keep that order.
  std::vector<std::string> out;
  for (const dropmenu::Item& item : plan.items) {
    std::string line = std::to_string(item.id) + ":" + item.text;
    if (item.checked) line += "[x]";
    if (item.greyed) line += "(grey)";
    out.push_back(line);
  }
  return out;
}

TEST(ToolbarDropMenus, WithoutUserLayersOnlyTheImageButtonShowsItsMenu) {
  // Default facts mean no user layer. Search, list and colour then give an empty plan, which also
  // stands for a button id that Build does not know.
  const Facts none;
  for (int button : {dropmenu::kSearchButton, dropmenu::kListButton, dropmenu::kColourButton}) {
    EXPECT_TRUE(Build(button, none).items.empty()) << button;
  }
  const Plan images = Build(dropmenu::kImageButton, none);
  EXPECT_EQ(images.title, "デジカメ");
  EXPECT_EQ(Describe(images),
            (std::vector<std::string>{"32788:画像ファイルを点データとして開く（ドラッグ＆ドロップ）",
                                      "33011:位置情報付きJPEGファイルを点データとして開く"}));
  EXPECT_TRUE(Build(12345, none).items.empty());
}

TEST(ToolbarDropMenus, SearchMenuMarksTheShownWindowsAndTheTableItemsFollowTheLayer) {
  // The shown numbers are the commands whose windows are open. The distance item is the exception:
  // its mark follows distanceTool and not this set.
  struct Case {
    bool dbf;
    bool rows;
    std::vector<int> shown;
    bool distanceTool;
    std::vector<std::string> expected;
    const char* note;
  };
  // The two table items are greyed only when the layer has neither joined rows nor a DBF. In the
  // first case 32944 is listed as shown and still gets no mark, because greying wins over the
  // mark.
  const Case cases[] = {
      {false, false, {32942, 32944}, false,
       {"32941:中心からの距離で検索", "32942:文字列検索\tCtrl+F[x]", "32943:数値検索",
        "32944:文字列検索（結合CSV）(grey)", "32945:数値検索（結合CSV）(grey)", "32946:カレンダー検索"},
       "no joined table: the table items greyed and never marked"},
      {false, true, {32943, 32945, 32946}, true,
       {"32941:中心からの距離で検索[x]", "32942:文字列検索\tCtrl+F", "32943:数値検索[x]",
        "32944:文字列検索（結合CSV）", "32945:数値検索（結合CSV）[x]", "32946:カレンダー検索[x]"},
       "a joined table; the distance tool is current"},
      {true, false, {32944}, false,
       {"32941:中心からの距離で検索", "32942:文字列検索\tCtrl+F", "32943:数値検索",
        "32944:文字列検索（DBF）[x]", "32945:数値検索（DBF）", "32946:カレンダー検索"},
       "a shapefile-backed layer: DBF texts, never greyed"},
  };
  for (const Case& c : cases) {
    Facts f;
    f.hasUserLayers = true;
    f.editLayerDbf = c.dbf;
    f.editLayerHasRows = c.rows;
    f.distanceToolCurrent = c.distanceTool;
    f.windowsShown.insert(c.shown.begin(), c.shown.end());
    const Plan plan = Build(dropmenu::kSearchButton, f);
    EXPECT_EQ(plan.title, "検索") << c.note;
    EXPECT_EQ(Describe(plan), c.expected) << c.note;
  }
}

TEST(ToolbarDropMenus, ListMenuGreysTheTableItemsWithoutRowsAlsoForADbfLayer) {
  struct Case {
    bool dbf;
    bool rows;
    std::vector<int> shown;
    std::vector<std::string> expected;
    const char* note;
  };
  // Here the rows alone decide the greying, and the DBF flag only changes the wording. An empty
  // DBF table is therefore greyed, although the search menu leaves its table items enabled for
  // such a layer.
  const Case cases[] = {
      {false, false, {32821, 32863},
       {"32821:属性情報のリスト表示[x]", "32822:属性情報のカード表示", "32863:結合CSVのリスト表示(grey)",
        "32864:結合CSVのカード表示(grey)"},
       "no rows"},
      {false, true, {32822, 32864},
       {"32821:属性情報のリスト表示", "32822:属性情報のカード表示[x]", "32863:結合CSVのリスト表示",
        "32864:結合CSVのカード表示[x]"},
       "joined rows"},
      {true, false, {},
       {"32821:属性情報のリスト表示", "32822:属性情報のカード表示", "32863:DBFのリスト表示(grey)",
        "32864:DBFのカード表示(grey)"},
       "an empty dBase table"},
      {true, true, {32863},
       {"32821:属性情報のリスト表示", "32822:属性情報のカード表示", "32863:DBFのリスト表示[x]",
        "32864:DBFのカード表示"},
       "a dBase table with rows"},
  };
  for (const Case& c : cases) {
    Facts f;
    f.hasUserLayers = true;
    f.editLayerDbf = c.dbf;
    f.editLayerHasRows = c.rows;
    f.windowsShown.insert(c.shown.begin(), c.shown.end());
    const Plan plan = Build(dropmenu::kListButton, f);
    EXPECT_EQ(plan.title, "リスト表示") << c.note;
    EXPECT_EQ(Describe(plan), c.expected) << c.note;
  }
}

TEST(ToolbarDropMenus, ColourMenuMarksTheMethodOfTheShownClasses) {
  // The same facts are changed step by step. Without shown classes neither item is marked; with
  // them the first is, so classesByRanges starts as true, and clearing it moves the mark to the
  // second.
  Facts f;
  f.hasUserLayers = true;
  EXPECT_EQ(Describe(Build(dropmenu::kColourButton, f)),
            (std::vector<std::string>{"32893:色分け表示（クラス）", "32894:色分け表示（種別）"}));
  f.classesShown = true;
  EXPECT_EQ(Describe(Build(dropmenu::kColourButton, f)),
            (std::vector<std::string>{"32893:色分け表示（クラス）[x]", "32894:色分け表示（種別）"}));
  f.classesByRanges = false;
  EXPECT_EQ(Describe(Build(dropmenu::kColourButton, f)),
            (std::vector<std::string>{"32893:色分け表示（クラス）", "32894:色分け表示（種別）[x]"}));
}

// The buttons on a started program: the menu pops up at the cursor with the commands'
// states, and a chosen item runs its command.
class ToolbarMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    // The display flag belongs to the whole process and starting the program may change it, so it
    // is saved before InitInstance and restored at the very end.
    mercator_ = MercatorDisplayFlag();
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    QApplication::processEvents();
  }
  void TearDown() override {
    app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  // Clicks button; inspect sees the pop-up menu (nullptr when none shows) and may trigger
  // one of its actions; the menu is closed afterwards.
  void Click(int button, const std::function<void(QMenu*)>& inspect) {
    bool seen = false;
    // The timer is set before the command because an open menu holds Execute in its own event
    // loop, where the timer then fires. Locals can be captured by reference, since the callback is
    // expected to run before Click returns.
    QTimer::singleShot(0, [&] {
      // Without an open pop-up the active widget is null and the cast passes null on, so inspect
      // can also check that no menu appeared.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      seen = true;
      inspect(menu);
      // Triggering an action from code does not close the menu, so it is closed here; left open,
      // it would keep Execute from returning.
      if (menu != nullptr && menu->isVisible()) menu->close();
    });
    app_->Frame()->Router().Execute(button);
    // When no menu opens, nothing inside Execute has run the timer, and this pass does it. The
    // check of seen then proves that inspect was called at all.
    QApplication::processEvents();
    EXPECT_TRUE(seen);
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivApp> app_;
  bool mercator_ = false;
};

// Menu actions carry their command id as object name, as dialog controls do; an id that is not in
// the menu gives null.
QAction* Item(QMenu* menu, int id) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QString::number(id)) return action;
  }
  return nullptr;
}

TEST_F(ToolbarMenuTest, TheButtonsPopUpTheirMenusAndTheItemsRunTheirCommands) {
  EXPECT_TRUE(app_->Frame()->Router().HasHandler(dropmenu::kSearchButton));
  Click(dropmenu::kSearchButton, [](QMenu* menu) { EXPECT_EQ(menu, nullptr); });
  Click(dropmenu::kImageButton, [](QMenu* menu) {
    // A failed assertion leaves only this lambda, not the test, but it does keep the null menu
    // from being used.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 2);
  });

  // The first item shows the last photo folder, from which images are dragged.
  app_->Document()->SetLastFolder(CKivDoc::kFolderCamera, dir_.path().string() + "/");
  {
    // The recorder takes the requests to open something on the desktop, so no file manager starts;
    // the inner block limits it to this one click.
    platform::ScopedRecordingOpener opener;
    Click(dropmenu::kImageButton, [](QMenu* menu) {
      ASSERT_NE(menu, nullptr);
      ASSERT_NE(Item(menu, 32788), nullptr);
      EXPECT_TRUE(Item(menu, 32788)->isEnabled());
      EXPECT_TRUE(Item(menu, 33011)->isEnabled()) << "no user layer: the import makes one";
      Item(menu, 32788)->trigger();
    });
    ASSERT_EQ(opener.opened().size(), 1u);
    EXPECT_NE(opener.opened()[0].find(dir_.path().string()), std::string::npos) << opener.opened()[0];
  }

  // With a user layer the list button has a menu. The new layer has no joined rows, so its table
  // item 32863 is greyed while the attribute item 32821 is enabled.
  app_->Document()->Users().CreateUserLayer("stops", kDataKindGen, kKindPoint, 0);
  Click(dropmenu::kListButton, [](QMenu* menu) {
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(Item(menu, 32821), nullptr);
    EXPECT_TRUE(Item(menu, 32821)->isEnabled());
    EXPECT_FALSE(Item(menu, 32821)->isChecked());
    EXPECT_FALSE(Item(menu, 32863)->isEnabled());
    // Runs the command while the menu is still open. The mark is checked with a second click,
    // which pops the menu up again with the new state.
    Item(menu, 32821)->trigger();
  });
  // The attribute list is shown now, and the menu says so.
  Click(dropmenu::kListButton, [](QMenu* menu) {
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Item(menu, 32821)->isChecked());
  });
}

}  // namespace
