// Images fetched from URLs of a loopback server: loaded from a private temporary file whose
// suffix comes from the bytes, never from the URL, and through the settings' proxy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/HttpClient.h"
#include "raster/Ras.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::LoopbackHttpServer;

// A 2 x 1 RGB PNG and a 1 x 1 grey JPEG made by our own writers.
std::string SmallImage(bool png) {
  Ras ras;
  EXPECT_TRUE(ras.Bitmap().Create(2, 1, 24));
  ras.Bitmap().Pixels()[2] = 255;  // red at the left
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(png ? ras.EncodePng(bytes, 6) : ras.EncodeJpeg(bytes, 90), kResultSuccess);
  return {bytes.begin(), bytes.end()};
}

TEST(DownloadImage, LoadsFromAPrivateFileNamedByItsKind) {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
  LoopbackHttpServer server(SmallImage(true), SmallImage(false));
  ASSERT_TRUE(server.Ok()) << server.Error();
  HttpOptions options;
  options.caFile = server.CaFile();
  SetHttpOptions(options);
  const int port = server.PlainPort();
  struct Case {
    std::string url;
    ResultCode result;
    const char* suffix;
    const char* note;
  } const cases[] = {
      {LoopbackHttpServer::Url(port, "/image.png"), kResultSuccess, ".png", "PNG"},
      {LoopbackHttpServer::Url(port, "/image.jpg?name=/../../evil.exe"), kResultSuccess, ".jpg",
       "the URL's own ending names nothing"},
      {LoopbackHttpServer::Url(server.SecurePort(), "/image.png", true), kResultSuccess, ".png", "HTTPS"},
      {LoopbackHttpServer::Url(port, "/missing"), kResultDecoderFailed, "", "404"},
      {LoopbackHttpServer::Url(port, "/ok"), kResultBadFormat, "", "text is no image"},
      {LoopbackHttpServer::Url(server.RefusedPort(), "/image.png"), kResultDecoderFailed, "", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Ras ras;
    ASSERT_EQ(ras.DownloadImage(c.url), c.result);
    if (c.result != kResultSuccess) continue;
    const std::string path = ras.PathName();
    EXPECT_EQ(std::filesystem::path(path).extension().string(), c.suffix);
    EXPECT_EQ(path.find("evil"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the temporary file is deleted";
    EXPECT_EQ(ras.Bitmap().Width(), 2);
  }
  // Through the settings' proxy, for a host that only the proxy knows.
  SetHttpProxySettings({true, "127.0.0.1", std::to_string(port), "", ""});
  Ras proxied;
  EXPECT_EQ(proxied.DownloadImage("http://overlay.example.invalid/map.png?v=1"), kResultSuccess);
  EXPECT_EQ(proxied.Bitmap().GetPixelColor(0, 0), 0x0000FFu);
  SetHttpProxySettings({});
  SetHttpOptions({});
}

}  // namespace
