// "結合CSVのリスト表示" of the CSV menu: enabled while the edit layer has joined rows, it
// shows the layer's joined-table list and is checked while the list shows.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

// The tests reach the command by this number through the router, as the menu would, without
// building a menu item.
constexpr int kJoinedList = 32863;

// The steps build on each other: no layer, a layer without a join, a joined layer, the list shown,
// the list closed. The command's state is asked again after each one, so moving a step changes
// what the later checks mean.
TEST(JoinedListCommand, ShowsTheEditLayersJoinedTable) {
  testsupport::TempDir dir;
  const std::filesystem::path previous = Settings::Instance().FilePath();
  // The settings path is process-wide, so it points into the temporary folder before the
  // application starts and is put back at the end.
  Settings::UseFile(dir / "VandrelokDesk.ini");
  const bool mercator = MercatorDisplayFlag();
  Settings::Instance().SetInt("Config", "projMerca", 0);
  {
    // The inner block destroys the application and the recording UI before the settings path and
    // the Mercator flag are restored below it.
    platform::ScopedRecordingUi ui;
    CKivApp app;
    ASSERT_TRUE(app.InitInstance());
    CommandRouter& router = app.Frame()->Router();
    EXPECT_FALSE(router.Update(kJoinedList).enabled()) << "no user layer";

    auto* layer = dynamic_cast<Gen*>(
        app.Document()->Users().CreateUserLayer("A", kDataKindGen, kKindPoint, 0));
    ASSERT_NE(layer, nullptr);
    // The ids 1 and 2 are also the values in the ID column of the CSV written below.
    for (int id : {1, 2}) {
      GenPoint p;
      p.id = id;
      p.x = 139.5 + 0.01 * id;
      p.y = 35.5;
      layer->AppendPoint(p);
      layerfixtures::AddRecords(*layer, 1, "p");
    }
    EXPECT_FALSE(router.Update(kJoinedList).enabled()) << "no joined table";
    const std::string csv = (dir / "t.csv").string();
    // The text is converted to CP932 first, so the file holds Japanese code page bytes and not
    // UTF-8.
    testsupport::WriteFileBytes(csv, platform::Cp932FromUtf8("ID,name\r\n1,一\r\n2,二\r\n"));
    ASSERT_EQ(layer->LoadJoinCsv(csv), kResultSuccess);
    EXPECT_TRUE(router.Update(kJoinedList).enabled());
    EXPECT_FALSE(router.Update(kJoinedList).checked());

    router.Execute(kJoinedList);
    const auto* drawer = dynamic_cast<const GenDraw*>(layer->Drawer());
    ASSERT_NE(drawer, nullptr);
    const auto* windows = dynamic_cast<const GenDataWindows*>(drawer->DataWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(windows->CsvList(), nullptr);
    EXPECT_TRUE(windows->CsvList()->isVisible());
    // The file has three lines; the heading line is not counted as a row.
    EXPECT_EQ(windows->CsvList()->Rows().size(), 2u);
    EXPECT_TRUE(router.Update(kJoinedList).checked());
    windows->CsvList()->close();
    EXPECT_FALSE(router.Update(kJoinedList).checked()) << "closing hides the list";
    app.ExitInstance();
  }
  Settings::UseFile(previous);
  SetMercatorDisplayFlag(mercator);
}

}  // namespace
