// The web sites in the running program: the web map opened at a clicked point (in degrees
// also when the map is shown in Web Mercator), the download-sites window toggled by its
// command, the notes dialog's links, the area of a GSI tile download (the count question,
// the refusal above 2,000 tiles, the tiles saved and opened as images) and the photo-period
// tiles' display window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <filesystem>
#include <fstream>

#include "app/document/CKivDoc.h"
#include "app/CommandTarget.h"
#include "app/commands/ViewWebCommands.h"
#include "app/commands/WebServiceCommands.h"
#include "common/DataKinds.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CHrefStatic.h"
#include "layers/DocLayerManager.h"
#include "platform/DesktopOpener.h"
#include "platform/HttpClient.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/ModalDialogs.h"
#include "tiles/TileHosts.h"
#include "tiles/TileLayerManager.h"
#include "tiles/ui/CDispVectileDlg.h"
#include "tiles/ui/CGsimapDlg.h"
#include "tiles/ui/CWebDlgs.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace fs = std::filesystem;

namespace {

class WebServicesApp : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    platform::SetUiServices(&ui_);
  }
  void TearDown() override {
    // ui_ is a member of the fixture, so the global pointer to it is withdrawn before the fixture
    // is destroyed.
    platform::SetUiServices(nullptr);
    StartedAppTest::TearDown();
  }
  CommandRouter& Router() { return app_->Frame()->Router(); }
  CKivDoc& Doc() { return *view_->GetDocument(); }
  std::string Prompt() { return app_->Frame()->StatusBar()->Pane(0)->text().toStdString(); }
  // The handler is registered before Execute, which does not return until the handler has pressed
  // the dialog's button "1". A failed ASSERT here ends this helper, not the test that called it.
  void ChooseWebMap(int radio) {
    testsupport::OnDialog("568", [radio](QWidget* d) {
      d->findChild<QRadioButton*>(QString::number(radio))->setChecked(true);
      testsupport::Click(d, "1");
    });
    ASSERT_TRUE(Router().Execute(viewcmd::kWebMapService));
  }

  platform::RecordingUiServices ui_;
  platform::ScopedRecordingOpener opener_;
};

}  // namespace

TEST_F(WebServicesApp, AWebMapOpensAtTheClickedPointLatitudeFirst) {
  Start(true);  // Web Mercator
  // The choice is held outside the fixture, so it is reset to keep an earlier test from deciding
  // the starting state.
  WebMapSelection() = 0;
  ChooseWebMap(1302);
  EXPECT_EQ(view_->ViewMode(), 54);
  EXPECT_EQ(view_->Track()->ToolIndex(), tool::kStd);
  EXPECT_EQ(Prompt(), "クリックした位置の OpenStreetMap を開きます。");
  EXPECT_TRUE(Router().Update(viewcmd::kWebMapService).checked());
  double x = 0, y = 0;
  // The click arrives in the map's own coordinates. The point is converted to Mercator here, and
  // the address must show the same degrees again, latitude first.
  LonLatToMercatorXY(139.75, 35.68, x, y);
  view_->ToolHandlers().StandardToolClick(FPOINT{x, y});
  // ASSERT, because the next line reads the first element.
  ASSERT_EQ(opener_.opened().size(), 1u);
  EXPECT_EQ(opener_.opened()[0], "url:https://www.openstreetmap.org/?lat=35.68000000&lon=139.75000000&zoom=16");

  // The choice is proposed next time; cancel while the click waits returns to the pan tool.
  testsupport::OnDialog("568", [](QWidget* d) {
    EXPECT_TRUE(d->findChild<QRadioButton*>("1302")->isChecked());
    testsupport::Click(d, "2");
  });
  ASSERT_TRUE(Router().Execute(viewcmd::kWebMapService));
  // Pressing "2" ends the waiting click as well: the mode falls from 54 back to 0 and the standard
  // tool is given up.
  EXPECT_EQ(view_->ViewMode(), 0);
  EXPECT_NE(view_->Track()->ToolIndex(), tool::kStd);
}

TEST_F(WebServicesApp, TheGsiMapPageInDegrees) {
  Start(false);
  ChooseWebMap(1303);
  EXPECT_EQ(view_->ViewMode(), 56);
  EXPECT_EQ(Prompt(), "クリックした位置の 地理院地図（標準地図） を開きます。");
  // The map is in degrees here, so the click is passed on without conversion.
  view_->ToolHandlers().StandardToolClick(FPOINT{135.5, 34.7});
  ASSERT_EQ(opener_.opened().size(), 1u);
  EXPECT_EQ(opener_.opened()[0], "url:https://maps.gsi.go.jp/?ll=34.700000,135.500000&z=17&base=std&ls=std");
}

TEST_F(WebServicesApp, TheDownloadSitesWindowToggles) {
  Start(false);
  EXPECT_FALSE(Router().Update(WebServiceCommands::kDownloadSites).checked());
  ASSERT_TRUE(Router().Execute(WebServiceCommands::kDownloadSites));
  CWebDownLoadDlg* sites = Doc().WebServices().DownloadSites();
  ASSERT_NE(sites, nullptr);
  EXPECT_TRUE(sites->isVisible());
  EXPECT_TRUE(Router().Update(WebServiceCommands::kDownloadSites).checked());
  CHrefStatic* link = sites->Link(1185);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text().toStdString(), "国土交通省　国土政策局　国土数値情報");
  // Calls the click handler directly; the recording opener receives the address.
  link->OnClicked();
  ASSERT_EQ(opener_.opened().size(), 1u);
  EXPECT_EQ(opener_.opened()[0], "url:https://nlftp.mlit.go.jp/ksj/");
  ASSERT_TRUE(Router().Execute(WebServiceCommands::kDownloadSites));
  // Toggling hides the window and keeps the object, so the pointer taken above still holds at this
  // point.
  EXPECT_EQ(Doc().WebServices().DownloadSites(), sites) << "the same window";
  EXPECT_FALSE(sites->isVisible());
  EXPECT_FALSE(Router().Update(WebServiceCommands::kDownloadSites).checked());
  // Closing all data of the document takes the window away.
  Doc().CloseAllLayers();
  // From here on the pointer in sites must not be used.
  EXPECT_EQ(Doc().WebServices().DownloadSites(), nullptr);
}

TEST_F(WebServicesApp, TheNotesDialogLinksEveryPage) {
  Start(false);
  testsupport::OnDialog("566", [](QWidget* d) {
    for (int id = 1171; id <= 1178; ++id) {
      auto* link = d->findChild<CHrefStatic*>(QString::number(id));
      ASSERT_NE(link, nullptr) << id;
      // rfind with position 0 can match only at the very start, so this tests the beginning of the
      // address.
      EXPECT_EQ(link->Link().rfind("https://", 0), 0u) << id;
      EXPECT_EQ(link->toolTip().toStdString(), link->Link()) << "the address is its tooltip";
    }
    testsupport::Click(d, "1");
  });
  ASSERT_TRUE(Router().Execute(33093));
}

TEST_F(WebServicesApp, TheDownloadAreaAsksUpToTwoThousandTiles) {
  Start(false);
  WebServiceCommands& web = Doc().WebServices();
  // Must agree with the 15 used in box, or the same corners would cover another number of tiles.
  web.zoom = 15;
  // 50 x 40 = 2,000 tiles, then 69 x 29 = 2,001.
  auto box = [](int columns, int rows) {
    const int c = 29000;
    const int r = 12900;
    // Row numbers grow southwards, so the lower left corner takes its latitude from row r + rows.
    // The 1e-7 degrees pull both corners inwards, which keeps the neighbouring tiles out: 50
    // columns are 29000 to 29049 and 40 rows 12900 to 12939.
    return std::make_pair(FPOINT{TileXToLon(c, 15) + 1e-7, TileYToLat(r + rows, 15) + 1e-7},
                          FPOINT{TileXToLon(c + columns, 15) - 1e-7, TileYToLat(r, 15) - 1e-7});
  };
  // Answering No shows that exactly 2,000 tiles still lead to the question, without starting a
  // download.
  ui_.Script({platform::Answer::No});
  const auto [a, b] = box(50, 40);
  web.DownloadTilesInArea(a, b);
  ASSERT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(ui_.shown()[0].text, " 2000 タイルをダウンロードします。");
  const auto [c, d] = box(69, 29);
  web.DownloadTilesInArea(c, d);
  // One tile more brings the refusal in place of the question.
  ASSERT_EQ(ui_.shown().size(), 2u);
  EXPECT_EQ(ui_.shown()[1].text, "指定した範囲が広すぎます。2001\n一度に指定できる範囲は、2000タイルです。");
  EXPECT_EQ(web.DownloadArea().xmax, web.DownloadArea().xmin) << "the area is cleared afterwards";
}

namespace {

// Any path answers the same PNG tile.
constexpr const char* kPngServer = R"PY(
import http.server, sys
png = open(sys.argv[1], 'rb').read()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        self.send_response(200); self.send_header('Content-Length', str(len(png))); self.end_headers()
        self.wfile.write(png)
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

}  // namespace

// Downloads four tiles from a local Python server that answers any path with the same PNG. The
// server binds port 0, so the system picks a free port, and it prints that number for the test to
// read.
TEST_F(WebServicesApp, DownloadedTilesOpenAsImages) {
  Start(false);
  testsupport::RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (256, 256), (10, 120, 200)).save(sys.argv[1])\n",
                         {(dir_ / "t.png").string()});
  testsupport::WriteFileBytes(dir_ / "server.py", kPngServer);
  QProcess server;
  server.start(testsupport::kPython, {QString::fromStdString((dir_ / "server.py").string()),
                                      QString::fromStdString((dir_ / "t.png").string())});
  // The port is printed after the socket is bound, so once the line can be read the server accepts
  // connections.
  ASSERT_TRUE(server.waitForStarted(5000) && server.waitForReadyRead(10000));
  const int port = server.readLine().trimmed().toInt();
  // Sends the GSI tile requests to the local server; the setting is emptied again below.
  platform::Settings::Instance().SetString(kTileHostSection, "Gsi", "http://127.0.0.1:" + std::to_string(port));
  SetHttpProxySettings({});
  WebServiceCommands& web = Doc().WebServices();
  Doc().SetLastFolder(DocCommandHost::kFolderImgGsi2, (dir_ / "gsi").string());
  web.zoom = 15;
  web.type = 1;
  // Columns 29000 and 29001 and rows 12900 and 12901 give 2 x 2 = 4 tiles; the top edge of row
  // 12902 is the bottom edge of the area.
  const FPOINT a{TileXToLon(29000, 15) + 1e-7, TileYToLat(12902, 15) + 1e-7};
  const FPOINT b{TileXToLon(29002, 15) - 1e-7, TileYToLat(12900, 15) - 1e-7};
  ui_.Script({platform::Answer::Yes});
  web.DownloadTilesInArea(a, b);
  // The server is stopped and the host setting cleared ahead of the ASSERT lines, which would
  // leave the test early on a failure.
  server.kill();
  server.waitForFinished(5000);
  platform::Settings::Instance().SetString(kTileHostSection, "Gsi", "");
  ASSERT_GE(ui_.shown().size(), 2u);
  EXPECT_EQ(ui_.shown()[0].text, " 4 タイルをダウンロードします。");
  EXPECT_EQ(ui_.shown()[1].text, "4 タイルをダウンロードしました。\n");
  // Tiles are stored as type, zoom, column and row; type 1 goes into the folder "pale".
  EXPECT_TRUE(fs::exists(dir_ / "gsi/pale/15/29000/12900.png"));
  const DocLayerManager* images = Doc().ManagerOfKind(kDataKindGsiTileImages);
  ASSERT_NE(images, nullptr);
  EXPECT_TRUE(Doc().Closer().IsBackgroundKindOpen(kDataKindGsiTileImages)) << "the saved tiles are opened";
}

TEST_F(WebServicesApp, TheDownloadDialogChecksItsFolderFirst) {
  Start(false);
  const std::string folder = (dir_ / "tiles").string();
  fs::create_directories(folder);
  {
    CGsimapDlg dialog(folder, 0, 15);
    EXPECT_EQ(dialog.ZoomList()->count(), 17);
    EXPECT_EQ(dialog.ZoomList()->currentText().toStdString(), "15");
    dialog.Types()->button(2)->setChecked(true);
    // The list does not start at zoom 0: index 14 is zoom 16, as the check below shows.
    dialog.ZoomList()->setCurrentIndex(14);
    // accept is called without showing the dialog; result() becomes Accepted only if the dialog's
    // own checks pass.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Type(), 2);
    EXPECT_EQ(dialog.Zoom(), 16);
    EXPECT_EQ(dialog.Folder(), folder + "/");
  }
  // The reader refuses a folder whose std/16 holds no PNG, in it or one level below.
  CGsimapReadDlg read(folder, 0, 16);
  read.Types()->button(0)->setChecked(true);
  read.accept();
  // A refused accept leaves the result as it was, so the same dialog can be tried again once the
  // folder is filled.
  EXPECT_NE(read.result(), QDialog::Accepted);
  ASSERT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(ui_.shown()[0].text, folder + "/std/16/ に地理院地図がありません");
  fs::create_directories(dir_ / "tiles/std/16/29000");
  // One byte is enough, so the check does not need a valid image. The temporary stream closes at
  // the end of this statement, before accept looks at the folder.
  std::ofstream(dir_ / "tiles/std/16/29000/12900.png") << "x";
  read.accept();
  EXPECT_EQ(read.result(), QDialog::Accepted);
}

TEST_F(WebServicesApp, ThePhotoPeriodShapeSwitchActsAtOnce) {
  Start(false);
  VecTileLayer& layer = Doc().TileLayers().VecTiles();
  // Counts the settings the layer reports as applied. The callbacks hold references to applied and
  // layer, so both are declared before the dialog and outlive it.
  int applied = 0;
  CDispVectileDlg dialog([&layer] { return layer.display; },
                         [&](const ImageDispSetting& s) { applied += layer.ApplyDisplaySetting(s) ? 1 : 0; });
  EXPECT_EQ(dialog.windowTitle().toStdString(), "撮影期間");
  ASSERT_TRUE(dialog.ShapeCheck()->isChecked());
  // click() toggles the box and runs its handler, so frame goes from 1 to 0 and back to 1 without
  // the dialog being accepted.
  dialog.ShapeCheck()->click();
  EXPECT_EQ(layer.display.frame, 0);
  dialog.ShapeCheck()->click();
  EXPECT_EQ(layer.display.frame, 1) << "twice gives the first state back";
  EXPECT_EQ(applied, 2);
}
