// Work files as the program opens and saves them: the round trip, relative paths, files
// made on Windows, and hostile lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/view/CKivView.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/CMainFrame.h"
#include "app/document/DocManagerTable.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "common/PathUtil.h"
#include "common/WorkFileSyntax.h"
#include "furniture/DocDisplaySetting.h"
#include "layers/Gen.h"
#include "layers/UserLayerWorkLines.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The program (offscreen) with a settings file of its own, the map in longitude and
// latitude.
class WorkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
  }
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  // A Generate line layer written by the layer's own writer.
  std::string LineFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    EXPECT_EQ(layer.Save(path.string()), kResultSuccess);
    return path.string();
  }

  // lines in UTF-8, written as the system writes: CP932 with CR LF.
  static void WriteWorkText(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    WriteFileBytes(path, text);
  }

  static std::string Cp(const std::string& utf8) { return platform::Cp932FromUtf8(utf8); }

  std::vector<std::string> LayerPaths() const {
    std::vector<std::string> paths;
    for (const auto& layer : doc_->Users().Layers()) paths.push_back(layer->PathName());
    return paths;
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
};

// A work file with a line of every kind: those this build reads, those of parts not built
// yet (kept), and keys no version knows.
std::vector<std::string> EveryKindOfLine() {
  DrawSetting display;
  display.lineColor = 0x0000FF;
  display.pointMark = 12;
  display.SetAttributeExpression("[1] & \",\"");
  return {
      "MainWndKey=0,40,30,1040,730",
      "ViewArea=139.20000000,35.10000000,140.30000000,35.90000000",
      "MeshDisp1=0,3,1,0,0,255,65280,16711680,0,1,1,1,1",
      "BlDisp=1,1,120.000000,20.000000,150.000000,46.000000,-1,255,1",
      "GyoDisp=1,0,10526880,16744576,16711680,1,1",
      "PrintEnv=1,25000,0,0,139.30000000,35.20000000,139.60000000,35.50000000,10.0,10.0,10.0,10.0,9,2",
      "FontInfo=-14,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215",
      "FontInfo2=80,700,0,128,ＭＳ Ｐゴシック,255,2,0,0,16777215",
      "MyPage=1,2,3",
      "BakDisp2=" + WriteBakDisp2Value(DocDisplaySetting::Defaults()),
      "Title=\"地図の題名\",-20,700,0,128,ＭＳ ゴシック,0,16777215,10,10,200,40,0,1,1",
      "Legend2=\"凡例\",-12,400,0,128,ＭＳ ゴシック,0,16777215,-12,400,0,128,ＭＳ ゴシック,0,16777215,1,\"道路\",2,255,1,0,0,300,10,400,90,1",
      "Azimuth=0,100,0,16777215,500,10,560,70",
      "LinkMenu=\"リンク\",-12,400,0,128,ＭＳ ゴシック,0,16777215,1,0,0,-12,400,0,128,ＭＳ ゴシック,0,16777215,1,0,0,1,\"説明\",doc.txt,20,20,120,90",
      "LayerWnd=0,50,60,300,400",
      "EditLayer=0",
      "SnapLayer=1,0,0",
      "ReadonlyLayer=0,1,0",
      "DmFile=dm\\x.dm",
      "DmDisp=1,1,1",
      "SalFile=sal\\x.slm",
      "SalDemDisp=2,255,255,65280,0,10,20,16750230,5,6",
      "FutureBackground=1,2,3",
      "GenFile=a.gen",
      "GenDisp=" + FormatGenDispValue(display),
      "InfoToolTip2=1,1,1,3,0,-1,0,-1,0,-1,0,-1,0,-1",
      "AtrListWnd=1,10,10,300,200,3,0,1,2,0,0,1,1,80,80,80",
      "Graph3=1,10,10,200,200,0,0,0,40,15,255,12632256,1,0,\"題\",\"\",\"\",\"\",1,255,-12,400,0,128,ＭＳ ゴシック,0,16777215,-12,400,0,128,ＭＳ ゴシック,0,16777215",
      "InfoWnd=1,1,1,0,100,100,300,200,-14,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215",
      "FutureLayerKey=x",
      "GenFile=sub\\b.gen",
      "GenNew=2,新規レイヤ",
  };
}

TEST_F(WorkFile, SavedOpenedAndSavedAgainIsByteIdenticalAndKeepsEveryLine) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "w";
  LineFile(work / "a.gen");
  LineFile(work / "sub" / "b.gen");
  for (const char* data : {"dm/x.dm", "sal/x.slm"}) {
    fs::create_directories((work / data).parent_path());
    WriteFileBytes(work / data, "data");
  }
  const fs::path first = work / "first.wrk";
  WriteWorkText(first, EveryKindOfLine());

  // The stand-in Digital Map 25000 set has no point file: it opens nothing and says so once;
  // its line is kept all the same.
  const std::vector<std::string> salReported = {(work / "sal" / "x.slm").string() + "\n\nを開くことができません。\n"};
  ASSERT_EQ(doc_->ReadWorkFile(first.string()), kResultSuccess);
  EXPECT_EQ(ui.Texts(), salReported);
  ASSERT_EQ(doc_->Users().Layers().size(), 3u) << "a, b and the new empty layer";
  EXPECT_EQ(doc_->Users().EditLayer(), doc_->Users().Layers()[0].get()) << "EditLayer=0";
  EXPECT_EQ(doc_->Users().Layers()[0]->SnapModeBits(), 1);
  EXPECT_TRUE(doc_->Users().Layers()[1]->IsReadOnly());
  EXPECT_EQ(doc_->Users().Layers()[0]->GetDrawSettings().lineColor, 0x0000FFu);
  EXPECT_EQ(doc_->Users().Layers()[2]->PathName(), "新規レイヤ");
  EXPECT_EQ(doc_->Users().Layers()[2]->GeometryKind(), 2);

  const fs::path saved = work / "saved.wrk";
  ASSERT_EQ(doc_->WriteWorkFile(saved.string()), kResultSuccess);
  const std::string once = ReadFileBytes(saved);
  ui.Clear();
  ASSERT_EQ(doc_->ReadWorkFile(saved.string()), kResultSuccess);
  EXPECT_EQ(ui.Texts(), salReported);
  ASSERT_EQ(doc_->WriteWorkFile(saved.string()), kResultSuccess);
  EXPECT_EQ(ReadFileBytes(saved), once) << "saved, opened and saved again";

  // The lines of parts not built here come back unchanged, the layer's lines with their
  // layer, the paths relative to the work file with "/".
  const std::vector<std::string> kept = {"DmFile=dm/x.dm\r\n", "DmDisp=1,1,1\r\n", "SalFile=sal/x.slm\r\n",
      "SalDemDisp=2,255", "FutureBackground=1,2,3\r\n", "GenNew=2,新規レイヤ\r\n"};
  for (const std::string& text : kept) EXPECT_NE(once.find(Cp(text)), std::string::npos) << text;
  // The north arrow's and the link menu's lines are applied to their windows, which write
  // them again.
  EXPECT_NE(once.find("Azimuth="), std::string::npos);
  EXPECT_NE(once.find("LinkMenu="), std::string::npos);
  // The title and the legend are read into their windows and written by them again, their
  // texts quoted only where they must be.
  for (const char* text : {"Title=地図の題名,-20,700,0,128,ＭＳ ゴシック,0,16777215,", "Legend2=凡例,-12,400,0,128,"}) {
    EXPECT_NE(once.find(Cp(text)), std::string::npos) << text;
  }
  const std::size_t a = once.find("GenFile=a.gen\r\n");
  const std::size_t b = once.find("GenFile=sub/b.gen\r\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The information window is read into its window (the line object has no photo) and
  // written by it again.
  for (const char* text : {"AtrListWnd=1,10,10", "Graph3=1,10,10", "InfoWnd=1,1,0,", "FutureLayerKey=x"}) {
    const std::size_t at = once.find(text);
    EXPECT_TRUE(at > a && at < b) << text << " stays with the first layer";
  }
  EXPECT_LT(once.find("FontInfo="), once.find("FontInfo2=")) << "fixed order";
  EXPECT_LT(once.find("FutureBackground"), a) << "the user layers come after every background";

  // Every line ends in CR LF and decodes as CP932 (checked by Python).
  const testsupport::CommandResult check = testsupport::RunPython(
      "import sys\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "text = data.decode('cp932')\n"
      "lines = data.split(b'\\n')\n"
      "assert lines[-1] == b''\n"
      "assert all(l.endswith(b'\\r') for l in lines[:-1])\n"
      "print(len(lines) - 1)\n",
      {saved.string()});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

TEST_F(WorkFile, RelativePathsResolveAfterTheFolderMoved) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "project";
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile(work / "data" / "roads.gen"), LineFile(work / "rivers.gen")}));
  ASSERT_EQ(doc_->WriteWorkFile((work / "map.wrk").string()), kResultSuccess);
  const std::string text = ReadFileBytes(work / "map.wrk");
  EXPECT_NE(text.find("GenFile=data/roads.gen\r\n"), std::string::npos);
  EXPECT_NE(text.find("GenFile=rivers.gen\r\n"), std::string::npos);

  const fs::path moved = dir_.path() / "elsewhere" / "moved";
  fs::create_directories(moved.parent_path());
  fs::rename(work, moved);
  doc_->OpenWorkFile((moved / "map.wrk").string());
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(LayerPaths(), (std::vector<std::string>{(moved / "data" / "roads.gen").string(),
                                                     (moved / "rivers.gen").string()}));
  EXPECT_EQ(doc_->WorkFilePath(), (moved / "map.wrk").string());
  EXPECT_EQ(app_->RecentFiles().Get(0), (moved / "map.wrk").string());
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderWrk), moved.string() + "/");
}

TEST_F(WorkFile, AWindowsMadeFileOpensItsLayersAndReportsAnotherDriveOnce) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "win";
  LineFile(work / "データ" / "道路.gen");
  LineFile(work / "Sub" / "Rivers.gen");
  // CP932, CR LF, "\" relative paths, a name in other letter case, a path on drive D twice.
  WriteWorkText(work / "map.wrk", {
                                      "ViewArea=139.0,35.0,140.5,36.0",
                                      "GenFile=データ\\道路.gen",
                                      "GenDisp=8,9,9,11,0,0,0,255,1,0,1,0,6",
                                      "GenFile=D:\\他のドライブ\\池.gen",
                                      "GenDisp=8,9,9,11,0,0,0,16711680,1,0,1,0,6",
                                      "GenFile=sub\\rivers.GEN",
                                      "Dem5File=D:\\他のドライブ\\池.gen",
                                  });
  doc_->OpenWorkFile((work / "map.wrk").string());
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  EXPECT_EQ(LayerPaths()[0], (work / "データ" / "道路.gen").string());
  EXPECT_EQ(LayerPaths()[1], (work / "Sub" / "Rivers.gen").string());
  EXPECT_EQ(doc_->Users().Layers()[0]->GetDrawSettings().lineColor, 255u)
      << "the missing layer's GenDisp is not applied to the layer before it";
  ASSERT_EQ(ui.shown().size(), 1u) << "one report for the work file";
  const std::string& report = ui.shown()[0].text;
  EXPECT_NE(report.find("見つかりません"), std::string::npos) << report;
  const std::string missing = "D:\\他のドライブ\\池.gen";
  const std::size_t at = report.find(missing);
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_EQ(report.find(missing, at + 1), std::string::npos) << "named once";
}

TEST_F(WorkFile, HostileLinesAreRefusedLineByLine) {
  const fs::path work = dir_.path() / "hostile";
  LineFile(work / "a.gen");
  std::string thousandAndOne;
  for (int i = 0; i < 1001; ++i) thousandAndOne += i ? ",1" : "1";
  std::string fourHundredAndOne;
  for (int i = 0; i < 401; ++i) fourHundredAndOne += i ? ",1" : "1";
  struct Case {
    std::string line;
    bool reported;  // named by its line number in the report
    const char* note;
  };
  const Case cases[] = {
      {"SnapLayer=" + thousandAndOne, true, "more snap modes than the list holds"},
      {"ReadonlyLayer=" + thousandAndOne, true, "more flags than the list holds"},
      {"SnapLayer=-5", true, "a negative snap mode"},
      {"EditLayer=-3", true, "a negative index"},
      {"EditLayer=99999999999", true, "a huge index"},
      {"ViewArea=inf,35,nan,36", true, "not numbers"},
      {"ViewArea=139,35,1e300,36", true, "beyond the earth"},
      {"MyPage=" + fourHundredAndOne, true, "more marks than the page holds"},
      {"K=" + std::string(1u << 20, 'x'), true, "a megabyte line"},
      {"GenDisp=\"unterminated,1,2,3,4,5,6,7,8,9,10,11,12", false, "an unterminated quote"},
      {"AtrListWnd=1,0,0,10,10,2147483647,1,2", false, "a huge column count, kept unread"},
      {"InfoToolTip2=1,999999999,1,-999999999,0,0,0,0,0,0,0,0,0,0", false, "items beyond the list"},
      {"GenNew=1", false, "too few fields"},
      {"GenFile=\"", false, "an empty path"},
      {"MainWndKey=0,-2147483648,-2147483648,2147483647,2147483647", false, "a huge window"},
      {"LayerWnd=1,-999999999,0,999999999,5", false, "a huge panel"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    WriteWorkText(work / "h.wrk", {"GenFile=a.gen", c.line, "GenDisp=8,9,9,11,0,0,0,255,1,0,1,0,6"});
    doc_->OpenWorkFile((work / "h.wrk").string());
    ASSERT_EQ(doc_->Users().Layers().size(), 1u) << c.note;
    EXPECT_EQ(doc_->Users().Layers()[0]->GetDrawSettings().lineColor, 255u)
        << c.note << ": the line after it is read";
    if (c.reported) {
      ASSERT_EQ(ui.shown().size(), 1u) << c.note;
      EXPECT_NE(ui.shown()[0].text.find("2 行目"), std::string::npos) << c.note << ui.shown()[0].text;
    } else {
      EXPECT_TRUE(ui.shown().empty()) << c.note << ui.shown().front().text;
    }
    // The document still saves.
    EXPECT_EQ(doc_->WriteWorkFile((work / "again.wrk").string()), kResultSuccess) << c.note;
  }
}

TEST_F(WorkFile, AWorkFileThatCannotBeReadLeavesTheDocumentAlone) {
  platform::ScopedRecordingUi ui;
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile(dir_.path() / "keep.gen")}));
  const std::string missing = (dir_.path() / "none.wrk").string();
  EXPECT_EQ(doc_->ReadWorkFile(missing), kResultCannotOpen);
  doc_->OpenWorkFile(missing);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("を開くことができません。"), std::string::npos);
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);
  EXPECT_TRUE(doc_->WorkFilePath().empty());
}

TEST_F(WorkFile, OpeningAWorkFileHidesTheSearchWindows) {
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile(dir_.path() / "a.gen")}));
  const fs::path work = dir_.path() / "w.wrk";
  WriteWorkText(work, {"GenFile=a.gen"});
  ASSERT_TRUE(app_->Frame()->Router().Execute(32942));  // 文字列検索
  ASSERT_TRUE(app_->Frame()->Router().Execute(32943));  // 数値検索
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w != app_->MainWindow()) shown.push_back(w);
  }
  ASSERT_EQ(shown.size(), 2u) << "the two search windows";
  EXPECT_EQ(doc_->ReadWorkFile(work.string()), kResultSuccess);
  for (QWidget* w : shown) EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);
}

TEST_F(WorkFile, TheCommandsSaveAndOpenThroughTheirDialogs) {
  platform::ScopedRecordingUi ui;
  const std::string layer = LineFile(dir_.path() / "roads.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({layer}));
  doc_->SetLastFolder(CKivDoc::kFolderWrk, dir_.path().string());
  const std::string target = (dir_.path() / "roads.wrk").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{target, 0});
  ASSERT_TRUE(app_->Frame()->Router().Execute(CKivDoc::kWorkFileSaveCommand));
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].defaultName, "roads") << "the edit layer's file title";
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "wrk");
  EXPECT_EQ(ui.saveDialogs()[0].filter, "ワークファイル (*.wrk)|*.wrk||");
  EXPECT_EQ(doc_->WorkFilePath(), target);
  EXPECT_NE(app_->Frame()->windowTitle().toStdString().find("roads.wrk"), std::string::npos);

  // The open command replaces the document by the file.
  ASSERT_TRUE(app_->Frame()->Router().Execute(CKivDoc::kWorkFileSaveAsCommand));  // cancelled
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile(dir_.path() / "other.gen")}));
  ui.ScriptOpenFile(platform::OpenFileChoice{target, 0});
  ASSERT_TRUE(app_->Frame()->Router().Execute(CKivDoc::kWorkFileOpenCommand));
  ASSERT_FALSE(ui.openDialogs().empty());
  EXPECT_EQ(ui.openDialogs().back().title, "ワークファイルの選択");
  EXPECT_EQ(LayerPaths(), std::vector<std::string>{layer});
}

}  // namespace

namespace {

TEST_F(WorkFile, TheCommandLineDropsAndRecentFilesOpenAWorkFile) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "openers";
  const std::string roads = LineFile(work / "roads.gen");
  const std::string rivers = LineFile(work / "rivers.gen");
  WriteWorkText(work / "one.wrk", {"GenFile=roads.gen"});
  WriteWorkText(work / "two.wrk", {"GenFile=rivers.gen"});
  const std::string one = (work / "one.wrk").string();
  const std::string two = (work / "two.wrk").string();

  app_->View()->OnOpenCommandLine("\"" + one + "\" " + rivers);
  EXPECT_EQ(LayerPaths(), std::vector<std::string>{roads}) << "only the work file opens";
  app_->Frame()->OnDropFiles({two, roads});
  EXPECT_EQ(LayerPaths(), std::vector<std::string>{rivers}) << "the dropped work file replaces all";
  ASSERT_EQ(app_->RecentFiles().Get(1), one);
  ASSERT_TRUE(app_->Frame()->Router().Execute(57617));  // the second recent file
  EXPECT_EQ(LayerPaths(), std::vector<std::string>{roads});
  EXPECT_EQ(doc_->WorkFilePath(), one);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(WorkFile, TheLayerWindowsComeBackWhereTheyWere) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "panel";
  const std::string roads = LineFile(work / "roads.gen");
  WriteWorkText(work / "p.wrk", {"LayerWnd=1,40,50,340,450", "ReadonlyWnd=0,60,70,300,300", "GenFile=roads.gen"});
  doc_->OpenWorkFile((work / "p.wrk").string());
  ASSERT_NE(doc_->LayerWindows().LayerPanel(), nullptr);
  EXPECT_TRUE(doc_->LayerWindows().LayerPanel()->isVisible());
  ASSERT_NE(doc_->LayerWindows().ReadOnlyWindow(), nullptr);
  EXPECT_FALSE(doc_->LayerWindows().ReadOnlyWindow()->isVisible()) << "made, placed and left hidden";
  const std::string saved = doc_->FormatWorkFile((work / "p.wrk").string());
  EXPECT_NE(saved.find("LayerWnd=1,"), std::string::npos);
  EXPECT_NE(saved.find("ReadonlyWnd=0,"), std::string::npos);
  EXPECT_EQ(saved.find("SnapWnd="), std::string::npos) << "no snap window was made";
}

}  // namespace

namespace {

TEST_F(WorkFile, EdgesOfTheReadingLoop) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "edges";
  const std::string a = LineFile(work / "a.gen");
  const std::string b = LineFile(work / "b.gen");
  const std::string c = LineFile(work / "c.gen");
  // Keys in other case are found, but "File" must be written as such to name a file; an
  // edit-layer index beyond the list and a snap list of another length are ignored.
  WriteWorkText(work / "e.wrk", {"GenFile=a.gen", "genfile=b.gen", "GenFile=c.gen",
                                 "GENDISP=8,9,9,11,0,0,0,65280,1,0,1,0,6", "editlayer=5",
                                 "SnapLayer=1,1,1", "ViewArea=139.5,35.5,139.5,36"});
  doc_->OpenWorkFile((work / "e.wrk").string());
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(LayerPaths(), (std::vector<std::string>{a, c}));
  EXPECT_EQ(doc_->Users().EditLayer(), doc_->Users().Layers()[1].get()) << "the layer opened last";
  EXPECT_EQ(doc_->Users().Layers()[1]->GetDrawSettings().lineColor, 65280u);
  EXPECT_EQ(doc_->Users().Layers()[0]->SnapModeBits(), 0) << "three modes for two layers";
  // An empty view area zooms to the full extent of what was opened: both layers in view.
  FRECT shown;
  app_->View()->GetViewExtent(shown);
  EXPECT_LE(shown.xmin, 139.0);
  EXPECT_GE(shown.xmax, 140.5);
  (void)b;
}

}  // namespace

namespace {

// The managers declare the keys they read: each is a key of the key table as the table
// spells it, owned by one manager only, and none is a key the document reads itself.
TEST_F(WorkFile, EachManagerKeyHasOneOwner) {
  // The window, view, settings and user-layer keys.
  const std::set<int> documentKeys = {0,  1,  2,   3,   4,   5,   6,   7,   8,   9,   20,  21,  22, 23, 51, 52,
                                      55, 64, 65,  66,  67,  107, 108, 109, 110, 132, 133, 134, 143, 144, 147};
  std::map<int, const DocLayerManager*> owners;
  int declared = 0;
  for (const DocManagerRow& row : DocManagerRows()) {
    const DocLayerManager* manager = doc_->ManagerOfKind(row.dataKinds.front());
    ASSERT_NE(manager, nullptr);
    for (const std::string& key : manager->WorkFileKeys()) {
      ++declared;
      const int id = LookupWrkKey(key);
      ASSERT_GE(id, 0) << key;
      EXPECT_EQ(GetWrkKeyName(id), key);
      const auto [at, first] = owners.emplace(id, manager);
      EXPECT_TRUE(first || at->second == manager) << key << " has two owners";
      EXPECT_FALSE(IsWrkLayerBoundKey(id)) << key;
      EXPECT_EQ(documentKeys.count(id), 0u) << key << " is read by the document";
    }
  }
  // Shapefile backgrounds: file, display and older display keys (3 + 3 + 2) and the group
  // key of the geographic kind (1); the fundamental
  // data: file, display and four older display keys of the levels (2 + 6 + 6) and the
  // converted files' key, which the basic items own for all three kinds (1); tiles: every
  // tile key of the key table and the vector tiles' (2 + 52 + 40 + 1); the elevation kinds: own
  // elevation files, the interval and method lines, twelve file and display keys and eight
  // older display keys (3 + 24 + 8); DM: the file and display keys (2); Digital Map 25000:
  // the file, display and relief keys (3); Digital Map 2500: the file and display keys (2).
  EXPECT_EQ(declared, 9 + 15 + 95 + 35 + 2 + 3 + 2);
  for (const char* key : {"ShpFile", "ShpDisp1", "ShpDisp", "ShpxyFile", "ShputmDisp", "KbnFile", "KbnDisp",
                          "Kbn2500Disp4", "Kbn25000Disp2", "VlkFile", "Gsimap0", "AutoEtc1", "OpenStreetMap2", "VleFile",
                          "DemTiffDisp", "Dem50cmType", "DemGml250Disp"}) {
    EXPECT_EQ(owners.count(LookupWrkKey(key)), 1u) << key;
  }
}

TEST_F(WorkFile, GroupsOfUserLayersComeBackWithTheirMembersOrderAndExpansion) {
  platform::ScopedRecordingUi ui;
  const fs::path work = dir_.path() / "groups";
  for (const char* name : {"a.gen", "b.gen", "c.gen", "d.gen", "e.gen"}) LineFile(work / name);
  // 道路 of a and b (b listed first), expanded, with the panel open; 河川 of c and d
  // (named with a comma), collapsed; e alone on top.
  WriteWorkText(work / "g.wrk", {"LayerWnd=1,40,50,340,450", "GenFile=a.gen", "GenFile=b.gen", "GenGroup=道路,2,1",
                                 "GenFile=c.gen", "GenFile=d.gen", "GenGroup=河川,支流,2,0", "GenFile=e.gen",
                                 "EditLayer=4", "SnapLayer=0,0,0,0,1"});
  ASSERT_EQ(doc_->ReadWorkFile((work / "g.wrk").string()), kResultSuccess);
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  std::vector<std::string> list;
  // The panel's names: a layer's file name (its display name adds the geometry), a group's name.
  for (const auto& layer : doc_->Users().Layers()) list.push_back(GetFileNamePart(layer->PathName()));
  EXPECT_EQ(list, (std::vector<std::string>{"a.gen", "b.gen", "道路", "c.gen", "d.gen", "河川,支流", "e.gen"}));
  const LayerList& layers = doc_->Users().Layers();
  KivData* roads = layers[2].get();
  KivData* rivers = layers[5].get();
  ASSERT_EQ(roads->Members().size(), 2u);
  EXPECT_EQ(roads->Members()[0], layers[0].get()) << "the head is the member listed last";
  EXPECT_EQ(layers[1]->ParentGroup(), roads);
  EXPECT_TRUE(roads->IsGroupExpanded());
  EXPECT_FALSE(rivers->IsGroupExpanded());
  EXPECT_EQ(doc_->Users().EditLayer(), layers[6].get()) << "the lists count layers, not groups";
  EXPECT_EQ(layers[6]->SnapModeBits(), 1);
  ASSERT_NE(doc_->LayerWindows().LayerPanel(), nullptr);
  EXPECT_TRUE(doc_->LayerWindows().LayerPanel()->IsGroupItemExpanded(roads));
  EXPECT_FALSE(doc_->LayerWindows().LayerPanel()->IsGroupItemExpanded(rivers));

  const fs::path saved = work / "saved.wrk";
  ASSERT_EQ(doc_->WriteWorkFile(saved.string()), kResultSuccess);
  const std::string once = ReadFileBytes(saved);
  EXPECT_NE(once.find(Cp("GenFile=a.gen\r\nGenDisp=")), std::string::npos);
  EXPECT_NE(once.find(Cp("GenFile=b.gen\r\n")), std::string::npos);
  EXPECT_LT(once.find(Cp("GenFile=b.gen")), once.find(Cp("GenGroup=道路,2,1\r\n")));
  EXPECT_LT(once.find(Cp("GenGroup=道路,2,1\r\n")), once.find(Cp("GenFile=c.gen")));
  EXPECT_LT(once.find(Cp("GenFile=d.gen")), once.find(Cp("GenGroup=河川,支流,2,0\r\n")));
  EXPECT_LT(once.find(Cp("GenGroup=河川,支流,2,0\r\n")), once.find(Cp("GenFile=e.gen")));
  ASSERT_EQ(doc_->ReadWorkFile(saved.string()), kResultSuccess);
  ASSERT_EQ(doc_->WriteWorkFile(saved.string()), kResultSuccess);
  EXPECT_EQ(ReadFileBytes(saved), once) << "opened and saved again, byte for byte";

  // A group whose member count no layer can fill takes what there is; a damaged line is
  // refused and changes nothing.
  WriteWorkText(work / "bad.wrk", {"GenFile=a.gen", "GenGroup=,1,0", "GenGroup=x", "GenGroup=多い,5000,0"});
  ASSERT_EQ(doc_->ReadWorkFile((work / "bad.wrk").string()), kResultSuccess);
  EXPECT_EQ(doc_->Users().Layers().size(), 1u);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("2 行目"), std::string::npos);
  EXPECT_NE(ui.shown()[0].text.find("3 行目"), std::string::npos);
  EXPECT_NE(ui.shown()[0].text.find("4 行目"), std::string::npos);
}

}  // namespace
