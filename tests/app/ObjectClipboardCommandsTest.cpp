// The Edit menu's object copy (57634), paste (57637) and copy to a new layer (33021) in the
// running program: their enabling, what they do to the layers, and the title and undo item
// that follow.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/CLayerMoveDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Clipboard.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

constexpr int kCopyToNewLayer = 33021;
constexpr int kCopy = 57634;
constexpr int kPaste = 57637;

class ObjectClipboardCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
    frame_ = app_->Frame();
    // A clipboard holding none of the object formats.
    platform::PutClipboardBytes("GEN_ATR", 1, "x");
  }
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
  }

  Gen* OpenLayer(const std::string& name, Gen* (*make)(Gen&)) {
    const std::string path = (dir_ / name).string();
    {
      // Saved and let go first: a layer holding its file would make the next one read-only.
      Gen layer;
      make(layer);
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(doc_->Users().OpenUserLayers({path}));
    return dynamic_cast<Gen*>(doc_->Users().EditLayer());
  }
  bool Enabled(int id) {
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->isEnabled();
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
  CMainFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(ObjectClipboardCommands, CopyAndPasteFollowTheSelectionAndTheClipboard) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(Enabled(kCopy));
  EXPECT_FALSE(Enabled(kPaste)) << "no user layer";
  Gen* first = OpenLayer("first.gen", layerfixtures::MakePointLayer);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(Enabled(kCopy)) << "nothing selected";
  EXPECT_FALSE(Enabled(kPaste)) << "no points on the clipboard";
  first->SelectObject(kKindPoint, 1);
  first->SelectObject(kKindPoint, 3);
  EXPECT_TRUE(Enabled(kCopy));
  ASSERT_TRUE(frame_->Router().Execute(kCopy));
  EXPECT_TRUE(platform::HasClipboardFormat(first->ClipboardFormat()));
  EXPECT_TRUE(Enabled(kPaste));

  Gen* second = OpenLayer("second.gen", layerfixtures::MakePointLayer);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  EXPECT_TRUE(Enabled(kPaste));
  const int edits = second->EditCount();
  ASSERT_TRUE(frame_->Router().Execute(kPaste));
  ASSERT_EQ(second->PointRecordCount(), 5);
  EXPECT_EQ(second->Point(4).id, 101);
  EXPECT_EQ(second->Point(5).id, 103);
  EXPECT_EQ(second->Point(4).x, first->Point(1).x);
  EXPECT_EQ(second->Point(5).state, kStateNormal) << "pasted objects are not selected";
  EXPECT_EQ(second->EditCount(), edits + 1);
  EXPECT_NE(frame_->windowTitle().toStdString().find('*'), std::string::npos);
  frame_->OnIdleUpdateCmdUI();
  EXPECT_EQ(frame_->Action(57643)->text().toStdString(), "元に戻す(&U)　貼り付け\tCtrl+Z");
  EXPECT_TRUE(ui.shown().empty());

  // A read-only edit layer takes nothing.
  second->SetReadOnly(true);
  EXPECT_FALSE(Enabled(kPaste));
  EXPECT_FALSE(frame_->Router().Execute(kPaste));
  EXPECT_EQ(second->PointRecordCount(), 5);

  // A line layer does not take points.
  OpenLayer("lines.gen", layerfixtures::MakeLineLayer);
  EXPECT_FALSE(Enabled(kPaste));
}

TEST_F(ObjectClipboardCommands, CopyToANewLayerMakesALayerOfTheSameKindWithTheSelection) {
  platform::ScopedRecordingUi ui;
  Gen* source = OpenLayer("roads.gen", layerfixtures::MakeLineLayer);
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(Enabled(kCopyToNewLayer));
  source->SelectObject(kKindLine, 2);
  EXPECT_TRUE(Enabled(kCopyToNewLayer));

  std::string offered;
  bool lineOnly = false;
  QTimer::singleShot(10, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    offered = dialog->findChild<QLineEdit*>("1121")->text().toStdString();
    lineOnly = dialog->findChild<QAbstractButton*>("1302")->isChecked() &&
               !dialog->findChild<QAbstractButton*>("1301")->isEnabled() &&
               !dialog->findChild<QAbstractButton*>("1303")->isEnabled() &&
               !dialog->findChild<QAbstractButton*>("1304")->isEnabled();
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  ASSERT_TRUE(frame_->Router().Execute(kCopyToNewLayer));
  EXPECT_EQ(offered, "roads_1");
  EXPECT_TRUE(lineOnly) << "only the edit layer's kind can be chosen";

  // The copy is the last layer; the edit layer stays the source.
  EXPECT_EQ(doc_->Users().EditLayer(), source);
  auto* made = dynamic_cast<Gen*>(doc_->Users().Layers().back().get());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, source);
  EXPECT_EQ(made->GeometryKind(), kKindLine);
  ASSERT_EQ(made->GetLineCount(), 1);
  EXPECT_EQ(made->Line(1).id, source->Line(2).id);
  EXPECT_EQ(made->Line(1).points, source->Line(2).points);
  EXPECT_EQ(made->Line(1).state, kStateNormal);
  EXPECT_GT(made->Line(1).length, 0.0);
  EXPECT_EQ(made->GetAttributes(1)->fields, source->GetAttributes(2)->fields);
  EXPECT_EQ(made->Undo().GroupCount(), 0);
  EXPECT_EQ(source->Line(2).state, kStateSelected) << "the source keeps its selection";
  EXPECT_EQ(source->GetLineCount(), 2);
}

// --- Moving a selection into another layer ---------------------------------------------------

TEST_F(ObjectClipboardCommands, TheMoveDialogOffersOnlyLayersThatCanTakeTheObjects) {
  platform::ScopedRecordingUi ui;
  Gen* older = OpenLayer("older.gen", layerfixtures::MakeLineLayer);
  Gen* readOnly = OpenLayer("locked.gen", layerfixtures::MakeLineLayer);
  OpenLayer("points.gen", layerfixtures::MakePointLayer);
  Gen* newer = OpenLayer("newer.gen", layerfixtures::MakeLineLayer);
  Gen* source = OpenLayer("source.gen", layerfixtures::MakeLineLayer);
  ASSERT_TRUE(older && readOnly && newer && source);
  readOnly->SetReadOnly(true);
  source->SelectObject(kKindLine, 1);

  CLayerMoveDlg dialog(doc_->Users());
  EXPECT_EQ(dialog.Targets(), (std::vector<KivData*>{newer, older})) << "top of the panel first";
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "source_1");
  EXPECT_TRUE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QComboBox*>("1231")->isEnabled());
  dialog.findChild<QAbstractButton*>("1302")->click();
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
  EXPECT_TRUE(dialog.findChild<QComboBox*>("1231")->isEnabled());

  Gen* alone = OpenLayer("alone.gen", layerfixtures::MakePolygonLayer);
  alone->SelectObject(kKindPolygon, 1);
  CLayerMoveDlg none(doc_->Users());
  EXPECT_TRUE(none.Targets().empty());
  EXPECT_FALSE(none.findChild<QAbstractButton*>("1302")->isEnabled()) << "only a new layer is left";
}

TEST_F(ObjectClipboardCommands, MovingToALayerCopiesThenDeletesFromTheSource) {
  platform::ScopedRecordingUi ui;
  Gen* target = OpenLayer("target.gen", layerfixtures::MakeLineLayer);
  Gen* source = OpenLayer("source.gen", layerfixtures::MakeLineLayer);
  source->SelectObject(kKindLine, 2);
  const std::vector<FPOINT> moved = source->Line(2).points;

  CLayerMoveDlg dialog(doc_->Users());
  dialog.findChild<QAbstractButton*>("1302")->click();
  dialog.findChild<QAbstractButton*>("1")->click();
  ASSERT_EQ(target->GetLineCount(), 3);
  EXPECT_EQ(target->Line(3).points, moved);
  EXPECT_EQ(target->Line(3).state, kStateNormal);
  EXPECT_EQ(target->Undo().GetLastGroupName().value_or(""), "選択データを別レイヤに移動");
  EXPECT_EQ(target->EditCount(), 1);
  EXPECT_EQ(source->GetLineCount(), 1);
  EXPECT_EQ(source->Line(2).state, kStateDeleted);
  EXPECT_EQ(source->Undo().GetLastGroupName().value_or(""), "線の削除");

  // Into a new layer: the source stays the edit layer and loses the objects.
  source->SelectObject(kKindLine, 1);
  CLayerMoveDlg toNew(doc_->Users());
  toNew.findChild<QLineEdit*>("1121")->setText(QStringLiteral("新しい道"));
  toNew.findChild<QAbstractButton*>("1")->click();
  EXPECT_EQ(doc_->Users().EditLayer(), source);
  auto* made = dynamic_cast<Gen*>(doc_->Users().Layers().back().get());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, source);
  EXPECT_EQ(made->DisplayName().rfind("新しい道", 0), 0u);
  EXPECT_EQ(made->GetLineCount(), 1);
  EXPECT_EQ(source->GetLineCount(), 0);
}
