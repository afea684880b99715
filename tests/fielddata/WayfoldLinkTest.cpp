// The file side of the navigation link: the ini, the link folder, the request reader and
// the recognition of new requests, in a temporary link folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "common/XmlParse.h"
#include "fielddata/WayfoldLink.h"
#include "platform/ByteSource.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Sets the file's last-write time to seconds and nanoseconds since 1970.
void SetWriteTime(const fs::path& file, long seconds, long nanoseconds) {
  // utimensat takes the access time first and the write time second; both get the same value. The
  // assertion below leaves just this helper when it fails, not the calling test.
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(WayfoldIni, ReadAndWrite) {
  testsupport::TempDir dir;
  const fs::path ini = dir / kWayfoldIniName;
  // A missing file is told apart from an empty one: the first case below exists and gives the
  // default of 3 seconds.
  EXPECT_FALSE(ReadWayfoldIni(ini.string()).exists);
  // A timer that is missing or no number gives 3, while 0 and -4 are raised to 1. Section and key
  // names match in either case, the 9 of another section is ignored, and a path of 400 characters
  // is cut to 259.
  struct Case {
    std::string text;
    int seconds;
    std::string path;
  } cases[] = {
      {"", 3, ""},
      {"[Wayfold]\r\ntimer=5\r\npath=/opt/ウェイ/bin/Wayfold64.exe\r\n", 5, "/opt/ウェイ/bin/Wayfold64.exe"},
      {"[other]\r\ntimer=9\r\n[WAYFOLD]\r\nTimer = 0\r\n", 1, ""},
      {"[Wayfold]\r\ntimer=-4\r\n", 1, ""},
      {"[Wayfold]\r\ntimer=x\r\npath=" + std::string(400, 'p') + "\r\n", 3, std::string(259, 'p')},
  };
  for (const Case& c : cases) {
    // The ini is kept in code page 932, so the UTF-8 text of the case is converted before it is
    // written.
    WriteFileBytes(ini, platform::Cp932FromUtf8(c.text));
    const WayfoldIni read = ReadWayfoldIni(ini.string());
    EXPECT_TRUE(read.exists) << c.text;
    EXPECT_EQ(read.seconds, c.seconds) << c.text;
    EXPECT_EQ(read.path, c.path) << c.text;
  }
  // The path key is replaced in place, other sections and keys stay; the text is CP932.
  WriteFileBytes(ini, "[a]\r\nx=1\r\n[Wayfold]\r\ntimer=2\r\npath=old\r\n[b]\r\ny=2\r\n");
  ASSERT_TRUE(WriteWayfoldPath(ini.string(), "/新/Wayfold32.exe"));
  EXPECT_EQ(ReadFileBytes(ini),
            platform::Cp932FromUtf8("[a]\r\nx=1\r\n[Wayfold]\r\ntimer=2\r\npath=/新/Wayfold32.exe\r\n[b]\r\ny=2\r\n"));
  // Without a path key the new line goes after the section's last key, ahead of the blank line
  // that parts it from the next section.
  WriteFileBytes(ini, "[Wayfold]\r\ntimer=2\r\n\r\n[b]\r\n");
  ASSERT_TRUE(WriteWayfoldPath(ini.string(), "/w/W.exe"));
  EXPECT_EQ(ReadFileBytes(ini), "[Wayfold]\r\ntimer=2\r\npath=/w/W.exe\r\n\r\n[b]\r\n");
  EXPECT_EQ(ReadWayfoldIni(ini.string()).path, "/w/W.exe");
}

TEST(WayfoldLinkFolder, BesideTheProgramsFolder) {
  // The folder is found by going up from the bin folder: /opt/wf/bin gives /opt/wf, then
  // Contents/Link and the user's name. The third argument matters when the path has no folder of
  // its own, as in the next case.
  EXPECT_EQ(WayfoldLinkFolder("/opt/wf/bin/Wayfold64.exe", "taro", "/usr/lib/v/"), "/opt/wf/Contents/Link/taro/");
  EXPECT_EQ(WayfoldLinkFolder("Wayfold64.exe", "taro", "/usr/lib/v/bin/"), "/usr/lib/v/Contents/Link/taro/")
      << "a bare name is taken in the program's folder";
  EXPECT_FALSE(CurrentUserName().empty());
}

TEST(WayfoldRequest, HandlerTable) {
  struct Case {
    const char* xml;
    WayfoldRequest expected;
    const char* note;
  } cases[] = {
      {"<app name='Wayfold'><file path='/w/a.wrk'><layer path='L/p.gen'/><item name='キーワード'/>"
       "<findStr operator='完全' value='東京' case-sensitive='false'/></file></app>",
       {"Wayfold", "/w/a.wrk", "L/p.gen", "キーワード", "完全", "東京", "false"}, "all of it"},
      {"<root><layer path='x'/><app><item name='no'/><file path='f'/><findStr value='v'/></app></root>",
       {"", "f", "", "", "", "", ""}, "layer, item and findStr outside file are ignored"},
      {"<app><file path='a'><item name='one'/><item name='two'/></file><file><item name='three'/></file></app>",
       {"", "a", "", "three", "", "", ""}, "the last occurrence counts; an absent attribute keeps the value"},
      {"<w:app xmlns:w='urn:x'><w:file path='q'/></w:app>", {"", "q", "", "", "", "", ""}, "local names"},
  };
  for (const Case& c : cases) {
    // A new handler for each case, since values are kept until they are overwritten and would
    // otherwise leak into the next one.
    NavHandler handler;
    const std::string xml = c.xml;
    // The source views the bytes of xml without copying them here, so the string has to outlive
    // the parse.
    platform::SpanByteSource source({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    ASSERT_TRUE(ParseXmlSource(source, "request.xml", handler)) << c.note;
    const WayfoldRequest& r = handler.Request();
    EXPECT_EQ(r.appName, c.expected.appName) << c.note;
    EXPECT_EQ(r.workFile, c.expected.workFile) << c.note;
    EXPECT_EQ(r.layerPath, c.expected.layerPath) << c.note;
    EXPECT_EQ(r.itemName, c.expected.itemName) << c.note;
    EXPECT_EQ(r.op, c.expected.op) << c.note;
    EXPECT_EQ(r.value, c.expected.value) << c.note;
    EXPECT_EQ(r.caseText, c.expected.caseText) << c.note;
  }
  struct Kind {
    const char* op;
    int kind;
  } kinds[] = {{"前方", 0}, {"中間", 1}, {"完全", 2}, {"後方", 1}, {"", 1}};
  // The two words with kinds of their own are matched exactly; the others tried, even 後方 and an
  // empty text, fall back to kind 1.
  for (const Kind& k : kinds) EXPECT_EQ(WayfoldMatchKind(k.op), k.kind) << k.op;
  struct CaseText {
    const char* text;
    bool sensitive;
  } caseTexts[] = {{"false", false}, {"False", false}, {"FALSE", true}, {"true", true}, {"", true}};
  // Just the spellings false and False turn case sensitivity off; FALSE and a missing value leave
  // it on.
  for (const CaseText& c : caseTexts) EXPECT_EQ(WayfoldCaseSensitive(c.text), c.sensitive) << c.text;
  EXPECT_EQ(JoinWayfoldKeywords({"a", "b", "東京"}), "a || b || 東京");
}

TEST(WayfoldRequest, NewRequestsByTimeAndBytes) {
  testsupport::TempDir dir;
  // The link remembers the last request taken, so the checks below build on each other and their
  // order matters.
  WayfoldLink link;
  link.requestPath = (dir / kWayfoldRequestName).string();
  std::string bytes;
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::None);
  const fs::path request = dir / kWayfoldRequestName;
  // Written before the program started: read at the first tick.
  WriteFileBytes(request, "<app>1</app>");
  // A fixed time keeps the test independent of the clock and of the file system's time resolution.
  SetWriteTime(request, 1700000000, 0);
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::New);
  EXPECT_EQ(bytes, "<app>1</app>");
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::Unchanged);
  // A second request in the same second, even with the same time stamp, is read too.
  WriteFileBytes(request, "<app>2</app>");
  SetWriteTime(request, 1700000000, 0);
  // Time and length are both equal here (12 bytes each), so the content alone tells the requests
  // apart.
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::New);
  EXPECT_EQ(bytes, "<app>2</app>");
  WriteFileBytes(request, "<app>3</app>");
  // Half a second later within the same second: the fraction of the time stamp is kept apart from
  // the whole seconds.
  SetWriteTime(request, 1700000000, 500000000);
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::New);
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::Unchanged);
  // An older file is not taken; a folder in its place has no usable time.
  SetWriteTime(request, 1600000000, 0);
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::Unchanged);
  // The file has to go first, because a folder cannot be created under a name in use.
  fs::remove(request);
  fs::create_directory(request);
  EXPECT_EQ(CheckWayfoldRequest(link, bytes), WayfoldRequestState::NoTime);
}

}  // namespace
