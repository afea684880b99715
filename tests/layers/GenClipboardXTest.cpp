// Objects between two processes over a real X clipboard: the test starts its own Xvfb and
// runs this test program twice more on it, one copying (and serving the selection until
// told to stop), one pasting. Blocks made by hand are put on the same clipboard with xclip
// and must be refused. The child roles are tests of their own that only run when the
// parent sets VANDRELOK_X_ROLE.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

using namespace layerfixtures;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRoleVariable = "VANDRELOK_X_ROLE";
constexpr const char* kFolderVariable = "VANDRELOK_X_DIR";
// How long a child may take to start and do its part, and how long the copier serves.
constexpr int kChildMilliseconds = 15000;

std::string Role() {
  const char* role = std::getenv(kRoleVariable);
  return role != nullptr ? role : "";
}
fs::path Folder() {
  const char* folder = std::getenv(kFolderVariable);
  return folder != nullptr ? fs::path(folder) : fs::path();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The image of the objects of g from index first on (the ones a paste appended).
std::string ImageFrom(Gen& g, int first) {
  g.ResetStates();
  for (int i = first; i <= g.PolygonRecordCount(); ++i) g.SelectObject(kKindPolygon, i);
  std::string image;
  g.BuildBinary(image, nullptr, true);
  return image;
}

void SetWord(std::string& bytes, std::size_t at, std::int32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

class XDisplay {
 public:
  XDisplay() {
    // Xvfb picks a free display itself and tells its number on the descriptor given.
    xvfb_.setProgram("Xvfb");
    xvfb_.setArguments({"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    xvfb_.start();
    if (!xvfb_.waitForStarted(5000)) return;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && !xvfb_.canReadLine()) xvfb_.waitForReadyRead(100);
    const QByteArray line = xvfb_.readLine().trimmed();
    if (!line.isEmpty()) display_ = ":" + line.toStdString();
  }
  ~XDisplay() {
    xvfb_.terminate();
    xvfb_.waitForFinished(3000);
  }
  const std::string& Name() const { return display_; }

 private:
  QProcess xvfb_;
  std::string display_;
};

// This test program again, for one role, on the display.
void StartChild(QProcess& child, const std::string& display, const std::string& role,
                const fs::path& folder) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert(kRoleVariable, QString::fromStdString(role));
  env.insert(kFolderVariable, QString::fromStdString(folder.string()));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setProgram(QCoreApplication::applicationFilePath());
  child.setArguments({"--gtest_filter=XClipboardChild.*"});
  child.start();
}

bool WaitForFile(const fs::path& path, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    if (fs::exists(path)) return true;
    QThread::msleep(20);
  }
  return false;
}

// Runs a pasting child and returns what it wrote: "<count> <undo groups> <messages>".
std::string PasteInChild(const std::string& display, const fs::path& folder) {
  fs::remove(folder / "pasted");
  QProcess child;
  StartChild(child, display, "paste", folder);
  if (!child.waitForFinished(kChildMilliseconds)) {
    child.kill();
    child.waitForFinished();
    return "timeout";
  }
  return ReadFile(folder / "pasted");
}

}  // namespace

TEST(GenClipboardX, ObjectsPassBetweenTwoProgramsAndHandMadeBlocksAreRefused) {
  if (!Role().empty()) GTEST_SKIP() << "a child";
  if (!testsupport::HaveTool("Xvfb") || !testsupport::HaveTool("xclip")) {
    GTEST_SKIP() << "Xvfb or xclip missing";
  }
  testsupport::TempDir dir;
  const fs::path folder = dir.path();
  XDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";

  // The copier puts the polygon with a hole and the square on the clipboard and serves them.
  QProcess copier;
  StartChild(copier, display.Name(), "copy", folder);
  ASSERT_TRUE(WaitForFile(folder / "copied", kChildMilliseconds)) << "the copier did not copy";
  const std::string pasted = PasteInChild(display.Name(), folder);
  WriteFile(folder / "stop", "");
  EXPECT_TRUE(copier.waitForFinished(kChildMilliseconds));
  EXPECT_EQ(pasted.substr(0, 4), "2 1 ") << pasted;
  EXPECT_EQ(ReadFile(folder / "pasted-image"), ReadFile(folder / "copied"))
      << "the second program holds the same objects";

  // Blocks made by hand: every one refused with the message, no undo group.
  const std::string good = ReadFile(folder / "copied");
  ASSERT_GT(good.size(), 64u);
  constexpr std::size_t kPolygonCountAt = 40;  // size, flag, layout, points, lines
  std::string wrongCount = good;
  SetWord(wrongCount, kPolygonCountAt, 3);
  std::string huge = good;
  SetWord(huge, 20, 0x7ffffff0);
  std::string hugeCount = good;
  SetWord(hugeCount, kPolygonCountAt, 0x40000000);
  const struct {
    const char* note;
    std::string bytes;
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"a polygon more than the bytes hold", wrongCount},
      {"a huge size word", huge},
      {"a huge count", hugeCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const fs::path block = folder / "block";
    WriteFile(block, c.bytes);
    QProcess xclip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display.Name()));
    xclip.setProcessEnvironment(env);
    xclip.start("xclip", {"-selection", "clipboard", "-t", "application/x-vandrelok-GEN_POL",
                          "-i", QString::fromStdString(block.string())});
    ASSERT_TRUE(xclip.waitForFinished(5000));  // it leaves a server behind for the selection
    EXPECT_EQ(PasteInChild(display.Name(), folder),
              "0 0 クリップボードのデータ取得に失敗しました。");
  }
}

// --- The children ------------------------------------------------------------------------

TEST(XClipboardChild, Copy) {
  if (Role() != "copy") GTEST_SKIP() << "run by GenClipboardX";
  Gen g;
  MakePolygonLayer(g);
  g.SelectAll();
  ASSERT_TRUE(g.CopyToClipboard());
  std::string image;
  g.BuildBinary(image, nullptr, true);
  // The selection is served from the event loop until the parent has pasted.
  QElapsedTimer timer;
  timer.start();
  WriteFile(Folder() / "copied", image);
  while (!fs::exists(Folder() / "stop") && timer.elapsed() < 4 * kChildMilliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

TEST(XClipboardChild, Paste) {
  if (Role() != "paste") GTEST_SKIP() << "run by GenClipboardX";
  platform::ScopedRecordingUi ui;
  Gen g;
  MakePolygonLayer(g);
  const int before = g.PolygonRecordCount();
  std::vector<FRECT> rects;
  const int count = g.Paste(rects);
  std::string result = std::to_string(count) + " " + std::to_string(g.Undo().GroupCount()) + " ";
  for (const auto& shown : ui.shown()) result += shown.text;
  if (count > 0) WriteFile(Folder() / "pasted-image", ImageFrom(g, before + 1));
  WriteFile(Folder() / "pasted", result);
}
