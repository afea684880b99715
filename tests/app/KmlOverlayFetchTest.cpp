// A KML ground overlay whose image lies on a server: fetched beside the event loop behind a
// progress window whose キャンセル ends it at once, a stall ended by the stall limit with its
// own message, an image that arrives opened as the overlay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/document/CKivDoc.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "platform/HttpClient.h"
#include "platform/UiServices.h"
#include "tests/app/BareDocumentTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackHttpServer;

std::string OverlayKml(const std::string& href) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<GroundOverlay><name>北</name><Icon><href>)" +
         href + R"(</href></Icon>
<LatLonBox><north>36</north><south>35.5</south><east>140.5</east><west>139.5</west></LatLonBox></GroundOverlay>
</Document></kml>)";
}

// Presses the キャンセル of the progress window once it is there.
void PressCancelSoon() {
  QTimer::singleShot(300, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible()) {
        if (auto* cancel = dialog->findChild<QPushButton*>("2")) cancel->click();
      }
    }
  });
}

class KmlOverlayFetch : public BareDocumentTest {};

TEST_F(KmlOverlayFetch, StallTimeoutCancelAndImage) {
  const std::string png = testsupport::RunPython(
                              "import sys, io\nfrom PIL import Image\nb = io.BytesIO()\n"
                              "Image.new('RGB', (16, 8), 90).save(b, 'PNG')\nsys.stdout.write(b.getvalue().hex())\n",
                              {})
                              .out;
  std::string bytes;
  for (std::size_t i = 0; i + 1 < png.size(); i += 2) bytes += static_cast<char>(std::stoi(png.substr(i, 2), nullptr, 16));
  LoopbackHttpServer server(bytes, {});
  ASSERT_TRUE(server.Ok()) << server.Error();
  server.UseForRequests(25000);
  HttpOptions options = GetHttpOptions();
  options.stallLimitMs = 1000;
  SetHttpOptions(options);

  struct Case {
    const char* what;
    std::string path;
    bool cancel;
    std::size_t overlays;
    const char* message;  // after the URL and a line break; empty: none
  } const cases[] = {
      {"headers, ten bytes, then a stall", "/trickle", false, 0, "ダウンロードが時間内に終わりませんでした。"},
      {"cancelled while it stalls", "/trickle", true, 0, ""},
      {"an image", "/image.png", false, 1, ""},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    const std::string url = LoopbackHttpServer::Url(server.PlainPort(), c.path);
    const fs::path kml = dir_ / "o.kml";
    testsupport::WriteFileBytes(kml, OverlayKml(url));
    if (c.cancel) {
      options.stallLimitMs = 20000;
      SetHttpOptions(options);
      PressCancelSoon();
    }
    const auto start = std::chrono::steady_clock::now();
    OpenedLayer opened = OpenKmlOverlayFile(kml.string(), kDataKindKmlOverlays, {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.what;
    EXPECT_EQ(opened.imported.size(), c.overlays) << c.what;
    if (*c.message != '\0') {
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{url + "\n" + c.message}) << c.what;
    } else {
      EXPECT_TRUE(ui.Texts().empty()) << c.what << ": " << testing::PrintToString(ui.Texts());
    }
  }
  SetHttpOptions({});
}

}  // namespace
