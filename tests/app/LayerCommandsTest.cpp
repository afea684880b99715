/*
 * Checks the close, save, undo, redo and new-layer commands, first against bare documents and then
 * in a started program. The bare tests put a CKivDoc into a chosen state and apply the command
 * state table to a CommandUI, with no window involved. The fixture tests start CKivApp on a
 * settings file in a temporary directory, run commands through the frame's router and read the
 * menu items after an idle update. The same small point move serves both, so its group name turns
 * up in the expected menu texts. The dialog tests drive the modal window from timers, because the
 * command does not return while it is open.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/ui/CLayerNewDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/DocCommandStates.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Settings;

// The state table, the router and the frame's actions are all asked by these same numbers.
constexpr int kNew = 57600;
constexpr int kClose = 57602;
constexpr int kSave = 57603;
constexpr int kSaveAs = 57604;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

// The texts when there is no group to name. With one, an ideographic space and the group's name go
// in before the tab, and the accelerator stays last.
const std::string kUndoPlain = "元に戻す(&U)\tCtrl+Z";
const std::string kRedoPlain = "やり直し(&R)\tCtrl+Y";

// The edit the layer tests make: point 1 moved, recorded as the editing tools record it.
void MovePoint(Gen& g) {
  // The order matters: the group is opened first, and the snapshot has to hold the coordinates
  // from before the move, or undo would have nothing different to bring back.
  g.Undo().BeginGroup("点の移動", true);
  g.Undo().SnapshotPoint(1);
  g.Point(1).x += 0.5;
  g.Point(1).y -= 0.25;
  g.Undo().AddMarker(kUndoPointCreated, 1);
  // The edit count is raised by hand. The menu test relies on it: 1 after the edit, 0 after undo,
  // 1 again after redo.
  g.AddEdits(1);
}

// Applies the table's row for the command to a fresh CommandUI, so the result shows just what that
// row sets. A missing row fails the test but still returns the untouched object, and the caller's
// other checks go on.
CommandUI StateOf(int id, const CKivDoc& doc) {
  CommandUI ui(id);
  const DocCommandState* row = FindDocCommandState(id);
  EXPECT_NE(row, nullptr) << id;
  if (row != nullptr) ApplyDocCommandState(*row, doc, ui);
  return ui;
}

// --- The update handlers over document states ---------------------------------------------

enum class DocState { kNoLayer, kWritable, kReadOnly, kSelection, kAfterEdit, kAfterUndo };

// What one document state should give. The texts are compared after value_or(""), so a handler
// that sets no text at all would fail against these non-empty strings.
struct StateCase {
  DocState state;
  bool close, save, saveAs, undo, redo;
  std::string undoText, redoText;
  const char* note;
};

// Brings an empty document into the wanted state. It returns void because ASSERT_TRUE needs that;
// a failing replay therefore ends only this function, and the caller carries on.
void Prepare(CKivDoc& doc, DocState state) {
  if (state == DocState::kNoLayer) return;
  auto layer = std::make_unique<Gen>();
  layerfixtures::MakePointLayer(*layer);
  // Taken before the pointer is moved into the list. The move hands over ownership but leaves the
  // object where it is, so the reference stays good.
  Gen& g = *layer;
  doc.Users().Layers().push_back(std::move(layer));
  doc.Users().SetEditLayer(&g);
  switch (state) {
    case DocState::kReadOnly: g.SetReadOnly(true); break;
    case DocState::kSelection: g.Point(2).state = kStateSelected; break;
    case DocState::kAfterEdit: MovePoint(g); break;
    case DocState::kAfterUndo: {
      MovePoint(g);
      std::vector<FRECT> rects;
      std::vector<int> restored, removed;
      int objects = 0, rows = 0;
      // Replay reports what it touched through these arguments, which are of no interest here;
      // what counts is that the group passes from undo to redo.
      ASSERT_TRUE(g.Undo().Replay(rects, restored, removed, objects, rows));
      break;
    }
    default: break;
  }
}

TEST(DocCommandStates, EnablingAndTextsFollowTheDocumentsState) {
  const std::string undoMove = "元に戻す(&U)　点の移動\tCtrl+Z";
  const std::string redoMove = "やり直し(&R)　点の移動\tCtrl+Y";
  static const StateCase kCases[] = {
      {DocState::kNoLayer, false, false, false, false, false, kUndoPlain, kRedoPlain,
       "without user layers nothing is read of an edit layer: all disabled, plain texts"},
      {DocState::kWritable, true, true, true, false, false, kUndoPlain, kRedoPlain,
       "a layer with nothing to undo: close and save, no undo or redo"},
      {DocState::kReadOnly, true, false, false, false, false, kUndoPlain, kRedoPlain,
       "a read-only edit layer cannot be saved but can be closed"},
      {DocState::kSelection, true, true, true, false, false, kUndoPlain, kRedoPlain,
       "a selection changes none of these commands"},
      {DocState::kAfterEdit, true, true, true, true, false, undoMove, kRedoPlain,
       "after an edit the undo item names it after an ideographic space"},
      {DocState::kAfterUndo, true, true, true, false, true, kUndoPlain, redoMove,
       "after undoing the only group, undo is plain and disabled, redo names the group"},
  };
  for (const StateCase& c : kCases) {
    SCOPED_TRACE(c.note);
    // A new document for each row, so that no edit or undo group is carried into the next state.
    CKivDoc doc(nullptr);
    Prepare(doc, c.state);
    EXPECT_EQ(StateOf(kClose, doc).enabled(), c.close);
    EXPECT_EQ(StateOf(kSave, doc).enabled(), c.save);
    EXPECT_EQ(StateOf(kSaveAs, doc).enabled(), c.saveAs);
    const CommandUI undo = StateOf(kUndo, doc);
    const CommandUI redo = StateOf(kRedo, doc);
    EXPECT_EQ(undo.enabled(), c.undo);
    EXPECT_EQ(redo.enabled(), c.redo);
    EXPECT_EQ(undo.text().value_or(""), c.undoText);
    EXPECT_EQ(redo.text().value_or(""), c.redoText);
    EXPECT_FALSE(undo.checkSet());
    EXPECT_FALSE(StateOf(kSave, doc).text().has_value()) << "save keeps the table's text";
  }
}

// The limit counts CP932 bytes, not characters or UTF-8 bytes, and the cut falls inside the
// group's name, so the accelerator survives whole.
TEST(DocCommandStates, ALongGroupNameIsCutToTheMenuTextBuffer) {
  CKivDoc doc(nullptr);
  auto layer = std::make_unique<Gen>();
  layerfixtures::MakePointLayer(*layer);
  Gen& g = *layer;
  doc.Users().Layers().push_back(std::move(layer));
  doc.Users().SetEditLayer(&g);
  std::string name;
  for (int i = 0; i < 120; ++i) name += "あ";
  g.Undo().BeginGroup(name, true);
  g.Undo().SnapshotPoint(1);
  // 100 bytes less the terminator: 12 for "元に戻す(&U)", 2 for the full-width space, 7
  // for the accelerator, 78 left for 39 two-byte characters.
  std::string kept;
  // A fortieth character would make 12 + 2 + 80 + 7 = 101 bytes, two more than fit.
  for (int i = 0; i < 39; ++i) kept += "あ";
  EXPECT_EQ(UndoItemText(doc), "元に戻す(&U)　" + kept + "\tCtrl+Z");
  EXPECT_EQ(platform::Cp932Length(UndoItemText(doc)), 99u);
}

// --- The commands in the running program ---------------------------------------------------

class LayerCommands : public ::testing::Test {
 protected:
  // The settings are switched before the application is constructed, so that its start already
  // works with the temporary file. If InitInstance fails, the test body is not run and the two
  // pointers stay null.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
  }
  void TearDown() override {
    // The application goes first, so that anything it stores while closing lands in the temporary
    // file and not in the one restored below.
    app_.reset();
    Settings::UseFile(previous_);
  }

  // Saves the fixture layer and drops it, so that a test opens it from disk with no edits and no
  // undo history.
  std::string PointFile(const std::string& name) {
    Gen layer;
    layerfixtures::MakePointLayer(layer);
    const std::string path = (dir_ / name).string();
    EXPECT_EQ(layer.Save(path), kResultSuccess);
    return path;
  }

  // The Edit menu item as the user sees it after the idle update.
  std::string ItemText(int id) {
    // Without the idle update the action could still show the state from before the last command.
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->text().toStdString();
  }
  bool ItemEnabled(int id) {
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->isEnabled();
  }
  std::string Title() const { return frame_->windowTitle().toStdString(); }

  // Declared first and so destroyed last, after the application that has files open in it. The
  // document and frame pointers below are borrowed from the application and end with it.
  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

TEST_F(LayerCommands, UndoAndRedoFromTheEditMenuRestoreTheLayerExactly) {
  platform::ScopedRecordingUi ui;
  const std::string path = PointFile("points.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({path}));
  auto* g = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  ASSERT_NE(g, nullptr);
  const std::string before = layerfixtures::Picture(*g);
  EXPECT_EQ(ItemText(kUndo), kUndoPlain);
  EXPECT_FALSE(ItemEnabled(kUndo));
  EXPECT_FALSE(frame_->Router().Execute(kUndo)) << "a disabled command cannot be chosen";

  MovePoint(*g);
  // MovePoint changes the layer behind the program's back, so the title has to be refreshed here.
  // After undo and redo the test makes no such call: the commands must do it themselves.
  doc_->UpdateTitle();
  const std::string after = layerfixtures::Picture(*g);
  // Guards the comparisons below, which would prove nothing if the move left the picture
  // unchanged.
  ASSERT_NE(before, after);
  EXPECT_EQ(Title(), "* " + path + " - " + CMainFrame::Title());
  EXPECT_EQ(ItemText(kUndo), "元に戻す(&U)　点の移動\tCtrl+Z");
  EXPECT_TRUE(ItemEnabled(kUndo));

  ASSERT_TRUE(frame_->Router().Execute(kUndo));
  EXPECT_EQ(layerfixtures::Picture(*g), before);
  EXPECT_EQ(g->EditCount(), 0);
  EXPECT_EQ(Title(), path + " - " + CMainFrame::Title()) << "the modified mark goes";
  EXPECT_EQ(ItemText(kUndo), kUndoPlain);
  EXPECT_FALSE(ItemEnabled(kUndo));
  EXPECT_EQ(ItemText(kRedo), "やり直し(&R)　点の移動\tCtrl+Y");
  EXPECT_TRUE(ItemEnabled(kRedo));

  ASSERT_TRUE(frame_->Router().Execute(kRedo));
  EXPECT_EQ(layerfixtures::Picture(*g), after);
  EXPECT_EQ(g->EditCount(), 1);
  EXPECT_EQ(Title(), "* " + path + " - " + CMainFrame::Title());
  EXPECT_EQ(ItemText(kRedo), kRedoPlain);
  EXPECT_FALSE(ItemEnabled(kRedo));
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(LayerCommands, CloseTakesTheEditLayerAndIsDisabledWithoutLayers) {
  platform::ScopedRecordingUi ui;
  const std::string a = PointFile("a.gen");
  const std::string b = PointFile("b.gen");
  ASSERT_TRUE(doc_->Users().OpenUserLayers({a, b}));
  // Of files opened together the last becomes the edit layer, so the first close takes b and hands
  // the role to a.
  ASSERT_EQ(doc_->Users().EditLayer()->PathName(), b);
  EXPECT_TRUE(ItemEnabled(kClose));
  ASSERT_TRUE(frame_->Router().Execute(kClose));
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  EXPECT_EQ(doc_->Users().EditLayer()->PathName(), a);
  ASSERT_TRUE(frame_->Router().Execute(kClose));
  EXPECT_TRUE(doc_->Users().Layers().empty());
  EXPECT_EQ(doc_->Users().EditLayer(), nullptr);
  EXPECT_FALSE(ItemEnabled(kClose));
  EXPECT_FALSE(frame_->Router().Execute(kClose));
  EXPECT_TRUE(ui.shown().empty()) << "unmodified layers close without a question";
}

// --- The new-layer dialog --------------------------------------------------------------------

// What the user does in the dialog once it shows: set the name, click a kind, press buttons.
struct DialogStep {
  const char* name;    // nullptr: leave the name
  int kindButton;      // 0: leave the kind
  const char* button;  // "1" OK, "2" Cancel
};

// Runs command 57600 and acts on the modal dialog in the given steps; each step runs while
// the dialog is shown.
void RunNewLayer(CommandRouter& router, std::vector<DialogStep> steps) {
  // Shared by the callback, which takes steps off, and by this function, which checks at the end
  // that none is left.
  auto pending = std::make_shared<std::vector<DialogStep>>(std::move(steps));
  auto act = std::make_shared<std::function<void()>>();
  *act = [pending, act] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || pending->empty()) {
      // Steps remain but no dialog is up yet, so look again in 10 ms.
      if (!pending->empty()) QTimer::singleShot(10, *act);
      return;
    }
    // A copy, because the entry is erased before its values are used.
    const DialogStep step = pending->front();
    pending->erase(pending->begin());
    if (step.name != nullptr) {
      dialog->findChild<QLineEdit*>("1121")->setText(QString::fromUtf8(step.name));
    }
    if (step.kindButton != 0) {
      dialog->findChild<QAbstractButton*>(QString::number(step.kindButton))->click();
    }
    // Pressed last, since OK judges the name and kind set above.
    dialog->findChild<QAbstractButton*>(step.button)->click();
    // A refused name leaves the dialog open, and the next step, such as Cancel after the empty
    // name, comes in a later event.
    if (!pending->empty()) QTimer::singleShot(10, *act);
  };
  // Armed before the command runs, because Execute comes back only once the dialog has closed.
  QTimer::singleShot(10, *act);
  router.Execute(kNew);
  // Nothing may be left: a step not taken means the dialog closed too early.
  EXPECT_TRUE(pending->empty());
}

TEST_F(LayerCommands, TheNewLayerDialogMakesALayerOfTheChosenKindOrRefuses) {
  struct Case {
    std::vector<DialogStep> steps;
    std::vector<Answer> answers;
    bool created;
    int geometry;
    std::vector<std::string> shown;
    const char* note;
  };
  const std::string sameName = "roads と同じ名前のレイヤがあります。\nそれでも作成しますか？";
  const Case cases[] = {
      {{{"道路", 1302, "1"}}, {}, true, 2, {}, "a line layer"},
      {{{"注記", 1304, "1"}}, {}, true, 5, {}, "the fourth button is the text layer"},
      {{{"", 1303, "1"}, {nullptr, 0, "2"}}, {}, false, 0, {"レイヤ名を入力して下さい。"},
       "an empty name is refused and the dialog stays open"},
      {{{"roads", 1301, "1"}, {nullptr, 0, "2"}}, {Answer::No}, false, 0, {sameName},
       "the name of an open layer in another case: No keeps the dialog open"},
      {{{"roads", 1303, "1"}}, {Answer::Yes}, true, 3, {sameName},
       "Yes makes the layer all the same"},
      {{{"道路", 1302, "2"}}, {}, false, 0, {}, "Cancel makes nothing"},
  };
  // The capital R differs from the typed "roads", so the question appears only if names are
  // compared without regard to case.
  const std::string roads = PointFile("Roads.gen");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    ASSERT_TRUE(doc_->Users().OpenUserLayers({roads}));
    KivData* before = doc_->Users().EditLayer();
    // Drops whatever opening the file recorded, leaving only the dialog's own messages for the
    // comparison.
    ui.Clear();
    // Queued beforehand, because the question comes up in the middle of the dialog's run.
    for (Answer a : c.answers) ui.Script({a});
    RunNewLayer(frame_->Router(), c.steps);
    EXPECT_EQ(ui.Texts(), c.shown);
    if (c.created) {
      ASSERT_EQ(doc_->Users().Layers().size(), 2u);
      KivData* made = doc_->Users().Layers().back().get();
      EXPECT_EQ(doc_->Users().EditLayer(), made);
      EXPECT_EQ(made->GeometryKind(), c.geometry);
      EXPECT_EQ(made->DataKind(), kDataKindGen);
      EXPECT_EQ(made->GetTotalObjectCount(), 0);
      // A layer that was never saved has the bare typed name as its path.
      EXPECT_EQ(made->PathName(), c.steps.front().name);
    } else {
      EXPECT_EQ(doc_->Users().Layers().size(), 1u);
      EXPECT_EQ(doc_->Users().EditLayer(), before);
    }
    // The next case counts exactly one or two layers, so nothing may stay open, and the edit layer
    // must not point at a closed one.
    doc_->CloseAllLayers();
    doc_->Users().SetEditLayer(nullptr);
  }
}

TEST(CLayerNewDlg, CopyModeLeavesOnlyThePresetKind) {
  CLayerNewDlg dialog(nullptr);
  dialog.SetCopyMode(1, "roads_1");
  for (int i = 0; i < CLayerNewDlg::kKindCount; ++i) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(CLayerNewDlg::kFirstKindButton + i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isEnabled(), i == 1) << i;
    EXPECT_EQ(button->isChecked(), i == 1) << i;
  }
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "roads_1");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.KindChoice(), 1);
  // The choice counts from 0 and the geometry kind is another number: choice 1 is kind 2, while
  // the fourth button above gives kind 5, so one cannot be had by adding 1 to the other.
  EXPECT_EQ(CLayerNewDlg::GeometryKindOfChoice(dialog.KindChoice()), 2);
  EXPECT_EQ(dialog.LayerName(), "roads_1");
}

}  // namespace

// The sweep object remembers the first answer to each selection question for as long as it lives;
// outside it the layers are asked every time.
TEST(DocCommandStates, ASweepAsksTheLayerOnceAndAnswersLiveOutsideIt) {
  CKivDoc doc(nullptr);
  Prepare(doc, DocState::kWritable);
  UserLayerManager& users = doc.Users();
  Gen& layer = *dynamic_cast<Gen*>(users.Layers().back().get());
  EXPECT_FALSE(users.EditLayerHasSelection());
  {
    const UserLayerManager::StateSweep sweep(users);
    // Both questions have to be put before the selection changes, or the sweep would have no
    // earlier answer to hold on to.
    EXPECT_FALSE(users.EditLayerHasSelection());
    EXPECT_FALSE(users.AnyLayerHasSelection());
    layer.Point(2).state = kStateSelected;  // no handler does this during a real sweep
    EXPECT_FALSE(users.EditLayerHasSelection()) << "the sweep's first answer holds";
    EXPECT_FALSE(users.AnyLayerHasSelection());
  }
  EXPECT_TRUE(users.EditLayerHasSelection()) << "asked afresh after the sweep";
  EXPECT_TRUE(users.AnyLayerHasSelection());
  EXPECT_FALSE(users.IsEditLayerEmpty());
}
