// The joined-CSV commands in the running program: join and release with their questions
// and messages, undo of a joined-row edit from the Edit menu, the two saves of the table,
// the save of the selected attributes, and the save questions before closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Settings;

// The menu command numbers, written out by hand as well; they have to match the application's, or
// the router and Action would address something else.
constexpr int kJoin = 32861;
constexpr int kUnjoin = 32862;
constexpr int kSaveSelected = 32867;
constexpr int kSaveAll = 32868;
constexpr int kSaveAttributes = 32948;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

// Starts the application per test on a settings file in a temporary folder. No layer is open at
// first; the tests open one through OpenPoints. Each test makes its own recorder for questions and
// file dialogs, which therefore exists only after the start and is gone before TearDown.
class JoinedCsvCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    // Before the application is made, so that its start reads the temporary settings and not those
    // in use before.
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
  }
  void TearDown() override {
    // The application goes first, while the temporary settings file is still the current one.
    app_.reset();
    Settings::UseFile(previous_);
  }

  // Opens a point layer (ids 101-103) and makes it the edit layer.
  Gen& OpenPoints() {
    const std::string path = (dir_ / "points.gen").string();
    {
      Gen layer;
      layerfixtures::MakePointLayer(layer);
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(doc_->Users().OpenUserLayers({path}));
    return *dynamic_cast<Gen*>(doc_->Users().EditLayer());
  }
  // Takes the text in UTF-8, as the source is, and stores it in code page 932, the encoding the
  // program's tables are in. Returns the full path, ready for a scripted file dialog.
  std::string WriteCsv(const std::string& name, const std::string& utf8) {
    testsupport::WriteFileBytes(dir_ / name, platform::Cp932FromUtf8(utf8));
    return (dir_ / name).string();
  }
  bool Enabled(int id) {
    // The menu states are brought up to date by the idle update. Without this call the action
    // would still show its state from before the last change.
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->isEnabled();
  }
  // Chooses the join command with Yes and the file.
  void Join(platform::ScopedRecordingUi& ui, const std::string& path, int filter) {
    // Answers are queued before the command runs, since it asks its question and opens its dialog
    // inside Execute.
    ui.Script({Answer::Yes});
    ui.ScriptOpenFile(platform::OpenFileChoice{path, filter});
    ASSERT_TRUE(frame_->Router().Execute(kJoin));
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

// Goes through one join from start to end and watches which commands become available: join needs
// a layer, release and saving all need a table, and saving the selected rows needs a selection
// too.
TEST_F(JoinedCsvCommands, JoinAsksShowsTheDialogAndRemembersTheFolder) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(Enabled(kJoin)) << "no user layer";
  Gen& g = OpenPoints();
  EXPECT_TRUE(Enabled(kJoin));
  EXPECT_FALSE(Enabled(kUnjoin));
  EXPECT_FALSE(Enabled(kSaveAll));
  const std::string csv = WriteCsv("data.csv", "ID,名前\r\n102,東京\r\n");

  // No at the question: nothing happens.
  ui.Script({Answer::No});
  ASSERT_TRUE(frame_->Router().Execute(kJoin));
  EXPECT_TRUE(ui.openDialogs().empty());
  EXPECT_EQ(ui.shown().back().text, "結合するレイヤは ［ points.gen （点） ］です。\n\n続行しますか？");

  // Set to keyword while the scripted dialog picks filter 0, the user id. So the preselection and
  // the choice differ, and each is checked on its own.
  g.SetJoinType(kJoinByKeyword);
  Join(ui, csv, 0);
  ASSERT_EQ(ui.openDialogs().size(), 1u);
  const platform::OpenFileRequest& dialog = ui.openDialogs()[0];
  EXPECT_EQ(dialog.title, "表データの選択（UserID（整数）／キーワード（文字列） ←→ CSV１列目）");
  EXPECT_EQ(dialog.filterIndex, 1) << "preselected from the join type";
  EXPECT_FALSE(dialog.multiSelect);
  EXPECT_EQ(g.JoinType(), kJoinByUserId) << "the chosen filter";
  // Point 2 has id 102. Field 0 is the second column of the file, as the first is the key and is
  // not counted.
  EXPECT_EQ(g.GetCsvFieldText(2, 102, 0), std::optional<std::string>("東京"));
  // The graph settings open on the joined table, as the colour classes do.
  const auto* drawer = dynamic_cast<const KivDraw*>(g.Drawer());
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->GraphSettings().src, GraphSetting::kFromJoinedTable);
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderCsv), dir_.path().string() + "/");
  EXPECT_TRUE(Enabled(kUnjoin));
  EXPECT_TRUE(Enabled(kSaveAll));
  EXPECT_FALSE(Enabled(kSaveSelected)) << "nothing selected";
  g.SelectObject(kKindPoint, 2);
  EXPECT_TRUE(Enabled(kSaveSelected));
  EXPECT_EQ(ui.unscripted(), 0);
}

// Two ways to end without a table. A readable file that fits no object gives the no-data message;
// a file in the wrong form gives only its own warning.
TEST_F(JoinedCsvCommands, NothingMatchedOrNothingReadIsSaidOnceAndLeavesNoTable) {
  platform::ScopedRecordingUi ui;
  Gen& g = OpenPoints();
  // Id 7 is not among the layer's 101 to 103, so the file is read but no row fits.
  const std::string other = WriteCsv("other.csv", "ID,a\r\n7,x\r\n");
  Join(ui, other, 0);
  EXPECT_EQ(ui.shown().back().text,
            "表データ［ " + other + " ］には、\nレイヤ［ points.gen （点） ］と結合するデータがありませんでした。");
  EXPECT_EQ(g.GetJoinedRowCount(), 0);
  EXPECT_EQ(g.JoinedTablePath(), "");
  EXPECT_EQ(doc_->GetLastFolder(CKivDoc::kFolderCsv), dir_.path().string() + "/");

  // Empties the record, so that the count of messages below covers the second join alone.
  ui.Clear();
  // A single column holds a key and nothing to join to it.
  const std::string narrow = WriteCsv("narrow.csv", "only\r\n1\r\n");
  Join(ui, narrow, 0);
  ASSERT_EQ(ui.shown().size(), 2u) << "the question and the format warning, no no-data message";
  EXPECT_NE(ui.shown()[1].text.find("の形式が正しくありません。"), std::string::npos);
  EXPECT_EQ(g.GetJoinedRowCount(), 0);
}

// The joined table and the layer's objects share the undo command but count their changes apart. A
// row edit moves only the joined count, and the picture of the objects must be the same after undo
// and redo.
TEST_F(JoinedCsvCommands, AJoinedRowEditIsUndoneAndRedoneFromTheEditMenu) {
  platform::ScopedRecordingUi ui;
  Gen& g = OpenPoints();
  const std::string csv = WriteCsv("data.csv", "ID,a\r\n101,x\r\n102,y\r\n");
  Join(ui, csv, 0);
  const std::string objects = layerfixtures::Picture(g);
  // Rows count from 0, so row 1 is the one with id 102, and y becomes z.
  ASSERT_TRUE(g.ChangeCsvField(1, 0, "z"));
  EXPECT_TRUE(Enabled(kUndo));
  ASSERT_TRUE(frame_->Router().Execute(kUndo));
  EXPECT_EQ(g.JoinedCsv().Row(1)->fields[0], "y");
  EXPECT_EQ(g.JoinedEditCount(), 0);
  EXPECT_EQ(g.EditCount(), 0);
  EXPECT_EQ(layerfixtures::Picture(g), objects);
  ASSERT_TRUE(frame_->Router().Execute(kRedo));
  EXPECT_EQ(g.JoinedCsv().Row(1)->fields[0], "z");
  EXPECT_EQ(g.JoinedEditCount(), 1);
  EXPECT_EQ(g.EditCount(), 0);
  EXPECT_EQ(layerfixtures::Picture(g), objects);
}

// Follows the state of one table through its saves. Writing the selection is a copy to another
// file and leaves the table changed; writing all rows clears the change count and makes the new
// file the table's own.
TEST_F(JoinedCsvCommands, TheTwoSavesTheirNamesAndTheSaveQuestion) {
  platform::ScopedRecordingUi ui;
  Gen& g = OpenPoints();
  const std::string csv = WriteCsv("data.csv", "ID,a\r\n101,x\r\n102,y\r\n");
  Join(ui, csv, 0);
  // The edit is in the row of 101 while point 2, id 102, is selected, so the partial file must not
  // contain the changed row.
  ASSERT_TRUE(g.ChangeCsvField(0, 0, "w"));
  g.SelectObject(kKindPoint, 2);

  const std::string part = (dir_ / "part.csv").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{part, 0});
  ASSERT_TRUE(frame_->Router().Execute(kSaveSelected));
  EXPECT_EQ(ui.saveDialogs().back().defaultName, "data_1.csv");
  EXPECT_EQ(ui.saveDialogs().back().title, "結合しているCSVデータの保存");
  EXPECT_EQ(testsupport::ReadFileBytes(part), "ID,a\r\n102,y\r\n");
  EXPECT_EQ(g.JoinedEditCount(), 1) << "the save prompt stays pending";
  EXPECT_EQ(g.JoinedTablePath(), csv);

  const std::string all = (dir_ / "all.csv").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{all, 0});
  ASSERT_TRUE(frame_->Router().Execute(kSaveAll));
  EXPECT_EQ(ui.saveDialogs().back().defaultName, "data.csv");
  EXPECT_EQ(testsupport::ReadFileBytes(all), "ID,a\r\n101,w\r\n102,y\r\n");
  EXPECT_EQ(g.JoinedEditCount(), 0);
  EXPECT_EQ(g.JoinedTablePath(), all) << "later saves and the prompt use the file written last";

  // A change, then closing: the question names the count, Yes saves all rows.
  ASSERT_TRUE(g.ChangeCsvField(0, 0, "v"));
  ui.Clear();
  ui.Script({Answer::Yes});
  ui.ScriptSaveFile(platform::SaveFileChoice{all, 0});
  // Answers the question with Yes, which leads on to the file dialog; both replies are therefore
  // queued above.
  EXPECT_TRUE(doc_->QuerySaveAll());
  ASSERT_GE(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "変更した結合CSVが 1 あります。保存しますか？");
  EXPECT_EQ(ui.saveDialogs().back().defaultName, "all.csv");
  EXPECT_EQ(testsupport::ReadFileBytes(all), "ID,a\r\n101,v\r\n102,y\r\n");

  // Releasing a modified table asks first; Cancel keeps it.
  ASSERT_TRUE(g.ChangeCsvField(0, 0, "u"));
  ui.Clear();
  ui.Script({Answer::Cancel});
  ASSERT_TRUE(frame_->Router().Execute(kUnjoin));
  EXPECT_EQ(ui.shown()[0].text, "結合CSV  " + all +
                                    "\nは変更されています。保存しますか？\n\n保存しない場合は、編集結果が消えてしまいます。");
  // Cancel stops the release itself, so both rows remain. The No that follows releases the table
  // without writing.
  EXPECT_EQ(g.GetJoinedRowCount(), 2);
  ui.Script({Answer::No});
  ASSERT_TRUE(frame_->Router().Execute(kUnjoin));
  EXPECT_EQ(g.GetJoinedRowCount(), 0);
  EXPECT_FALSE(Enabled(kUnjoin));
}

TEST_F(JoinedCsvCommands, ReadOnlyLayersAreRefusedAndSelectedAttributesAreWritten) {
  platform::ScopedRecordingUi ui;
  Gen& g = OpenPoints();
  Join(ui, WriteCsv("data.csv", "ID,a\r\n101,x\r\n"), 0);
  g.SetReadOnly(true);
  EXPECT_FALSE(Enabled(kSaveAll));
  // The menu entry is greyed, so the handler is called directly to show that it refuses by itself
  // too.
  doc_->Users().OnSaveJoinedCsv(true);
  EXPECT_EQ(ui.shown().back().text, "読み取り専用レイヤは保存できません。");
  g.SetReadOnly(false);

  EXPECT_FALSE(Enabled(kSaveAttributes));
  g.SelectObject(kKindPoint, 3);
  EXPECT_TRUE(Enabled(kSaveAttributes));
  const std::string attributes = (dir_ / "selected.csv").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{attributes, 0});
  ASSERT_TRUE(frame_->Router().Execute(kSaveAttributes));
  EXPECT_EQ(ui.saveDialogs().back().title, "選択・検索した属性情報を保存");
  EXPECT_EQ(ui.saveDialogs().back().defaultName, "");
  const std::string text = testsupport::ReadFileBytes(attributes);
  // The line break in front ties the number to the start of a row, so a 103 elsewhere in the text
  // would not count.
  EXPECT_NE(text.find("\r\n103,"), std::string::npos) << text;
  EXPECT_EQ(text.find("\r\n101,"), std::string::npos) << "only the selected object";
}

// The undo records of a joined-row edit name rows of the table they were made on: a join of
// another table or a release empties both stacks, so that no later Ctrl+Z writes one table's
// row into another's.
TEST_F(JoinedCsvCommands, JoiningOrReleasingATableEmptiesBothStacks) {
  struct Case {
    bool joinAnother;  // else released
    const char* note;
  };
  const Case cases[] = {
      {true, "b.csv joined over a.csv, its rows in the other order"},
      {false, "a.csv released"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    // The layer is opened afresh for each case, and the document is emptied at the end of the
    // round so that the next one starts without it.
    Gen& g = OpenPoints();
    Join(ui, WriteCsv("a.csv", "ID,a\r\n101,a101\r\n102,a102\r\n103,a103\r\n"), 0);
    ASSERT_TRUE(g.ChangeCsvField(0, 0, "edited")) << c.note;
    ASSERT_EQ(g.GetUndoCount(), 1) << c.note;
    if (c.joinAnother) {
      // The save question of the changed table: No.
      ui.Script({Answer::Yes, Answer::No});
      // The rows run the other way round: row 0 is 101 in a.csv but 103 in b.csv. An undo left
      // over from the edit of row 0 would put a101 into the row of 103.
      ui.ScriptOpenFile(platform::OpenFileChoice{WriteCsv("b.csv", "ID,a\r\n103,b103\r\n102,b102\r\n101,b101\r\n"), 0});
      ASSERT_TRUE(frame_->Router().Execute(kJoin)) << c.note;
    } else {
      ui.Script({Answer::No});
      ASSERT_TRUE(frame_->Router().Execute(kUnjoin)) << c.note;
    }
    EXPECT_EQ(g.GetUndoCount(), 0) << c.note;
    EXPECT_EQ(g.GetRedoCount(), 0) << c.note;
    EXPECT_FALSE(Enabled(kUndo)) << c.note;
    const std::string objects = layerfixtures::Picture(g);
    // The result is not looked at, since the command is disabled; what counts is that objects and
    // table are the same afterwards.
    frame_->Router().Execute(kUndo);
    EXPECT_EQ(layerfixtures::Picture(g), objects) << c.note;
    EXPECT_EQ(g.JoinedEditCount(), 0) << c.note;
    if (c.joinAnother) {
      // Points count from 1, so id 101 is point 1, and its text must be b101, straight from the
      // second file.
      for (const std::int32_t id : {101, 102, 103}) {
        EXPECT_EQ(g.GetCsvFieldText(id - 100, id, 0), std::optional<std::string>("b" + std::to_string(id))) << c.note;
      }
    }
    EXPECT_EQ(ui.unscripted(), 0) << c.note;
    doc_->CloseAllLayers();
  }
}

}  // namespace
