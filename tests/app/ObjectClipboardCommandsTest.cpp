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
#include <utility>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/ui/CLayerMoveDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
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

// Runs each test against a whole CKivApp whose settings and layer files lie in a temporary
// directory. doc_ and frame_ only borrow from app_, so neither may be used once TearDown has reset
// it.
class ObjectClipboardCommands : public ::testing::Test {
 protected:
  // The old settings path is read before UseFile replaces it, and the switch comes before CKivApp
  // is made, so the program starts up on the temporary ini. If the ASSERT fails, gtest skips the
  // test body but still calls TearDown.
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
  // The program goes first, while the temporary ini is still in force, so that settings written on
  // the way out can't land in the previous file.
  void TearDown() override {
    app_.reset();
    Settings::UseFile(previous_);
  }

  // Makes a layer file with the given fixture function and opens it the way the program does. The
  // result is read back as the edit layer, so this relies on a newly opened layer becoming the
  // edit layer; it is null if that layer is no Gen.
  Gen* OpenLayer(const std::string& name, Gen* (*make)(Gen&)) {
    const std::string path = (dir_ / name).string();
    {
      // Saved and let go first: a layer holding its file would make the next one read-only.
      Gen layer;
      make(layer);
      // EXPECT instead of ASSERT, because the ASSERT macros return without a value and so don't
      // compile in a function that returns a pointer.
      EXPECT_EQ(layer.Save(path), kResultSuccess);
    }
    EXPECT_TRUE(doc_->Users().OpenUserLayers({path}));
    return dynamic_cast<Gen*>(doc_->Users().EditLayer());
  }
  // Tests run outside the event loop, so the idle pass that refreshes the menu actions is called
  // by hand. Without it isEnabled() would give the state of the last refresh.
  bool Enabled(int id) {
    frame_->OnIdleUpdateCmdUI();
    return frame_->Action(id)->isEnabled();
  }

  // Declared first and so destroyed last: the directory outlives everything that may still hold
  // files in it.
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
  // Taken before the paste, so that the check below sees only what the paste adds.
  const int edits = second->EditCount();
  ASSERT_TRUE(frame_->Router().Execute(kPaste));
  // The fixture's 3 points plus the 2 pasted ones make 5. Record numbers start at 1 and pasted
  // objects are appended, so source points 1 and 3 arrive as 4 and 5, with their ids 101 and 103
  // unchanged.
  ASSERT_EQ(second->PointRecordCount(), 5);
  EXPECT_EQ(second->Point(4).id, 101);
  EXPECT_EQ(second->Point(5).id, 103);
  EXPECT_EQ(second->Point(4).x, first->Point(1).x);
  EXPECT_EQ(second->Point(5).state, kStateNormal) << "pasted objects are not selected";
  // Two points came in, but the paste counts as one edit.
  EXPECT_EQ(second->EditCount(), edits + 1);
  EXPECT_NE(frame_->windowTitle().toStdString().find('*'), std::string::npos);
  frame_->OnIdleUpdateCmdUI();
  // The undo item (57643) carries the name of the last undo group, here 貼り付け for the paste. Its
  // text is renewed in the idle pass, hence the call just before.
  EXPECT_EQ(frame_->Action(57643)->text().toStdString(), "元に戻す(&U)　貼り付け\tCtrl+Z");
  EXPECT_TRUE(ui.shown().empty());

  // A read-only edit layer takes nothing.
  second->SetReadOnly(true);
  EXPECT_FALSE(Enabled(kPaste));
  // The router has to refuse by itself, since a command can reach it without going through the
  // greyed menu item.
  EXPECT_FALSE(frame_->Router().Execute(kPaste));
  EXPECT_EQ(second->PointRecordCount(), 5);

  // A line layer does not take points.
  OpenLayer("lines.gen", layerfixtures::MakeLineLayer);
  // The clipboard still holds the two points and the new edit layer is writable, so only the kind
  // of geometry can disable the command here.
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
  // Execute blocks while the modal dialog is open, so the answer is scheduled beforehand and runs
  // in the dialog's own event loop. The captured locals stay valid because Execute returns only
  // after the dialog has closed.
  QTimer::singleShot(10, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // Dialog controls are found by object name, which is their control number: 1121 is the name
    // field, 1301 to 1304 the kinds and 1 the button that accepts.
    offered = dialog->findChild<QLineEdit*>("1121")->text().toStdString();
    lineOnly = dialog->findChild<QAbstractButton*>("1302")->isChecked() &&
               !dialog->findChild<QAbstractButton*>("1301")->isEnabled() &&
               !dialog->findChild<QAbstractButton*>("1303")->isEnabled() &&
               !dialog->findChild<QAbstractButton*>("1304")->isEnabled();
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  ASSERT_TRUE(frame_->Router().Execute(kCopyToNewLayer));
  // The name offered is the title of the edit layer with _1 added: roads.gen gives roads_1.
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
  // The copied objects are the new layer's starting content, not an edit that undo could take away
  // again.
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
  // Locked only after opening, as OpenLayer has no way to ask for a read-only layer.
  readOnly->SetReadOnly(true);
  source->SelectObject(kKindLine, 1);

  CLayerMoveDlg dialog(doc_->Users());
  // Of the five layers, locked.gen drops out as read-only, points.gen by its kind and source.gen
  // as the edit layer itself. The rest come in reverse order of opening, so newer stands before
  // older.
  EXPECT_EQ(dialog.Targets(), (std::vector<KivData*>{newer, older})) << "top of the panel first";
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "source_1");
  // The dialog starts on the choice of a new layer: the name can be typed and the list of layers
  // is off. The next click turns this round.
  EXPECT_TRUE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QComboBox*>("1231")->isEnabled());
  // In this dialog 1302 chooses an existing layer, while in the copy dialog the same number is the
  // line kind.
  dialog.findChild<QAbstractButton*>("1302")->click();
  EXPECT_FALSE(dialog.findChild<QLineEdit*>("1121")->isEnabled());
  EXPECT_TRUE(dialog.findChild<QComboBox*>("1231")->isEnabled());

  // The only polygon layer is now the edit layer, so no other layer can take its objects.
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
  // A copy, not a reference, because the move deletes this line from the source before the points
  // are compared.
  const std::vector<FPOINT> moved = source->Line(2).points;

  CLayerMoveDlg dialog(doc_->Users());
  // target.gen is the only possible target, so the list needs no selection.
  dialog.findChild<QAbstractButton*>("1302")->click();
  dialog.findChild<QAbstractButton*>("1")->click();
  ASSERT_EQ(target->GetLineCount(), 3);
  EXPECT_EQ(target->Line(3).points, moved);
  EXPECT_EQ(target->Line(3).state, kStateNormal);
  // A move leaves one undo group in each layer: the target's is named after the move, the source's
  // after the deletion of lines. Undoing it completely therefore takes one undo per layer.
  EXPECT_EQ(target->Undo().GetLastGroupName().value_or(""), "選択データを別レイヤに移動");
  EXPECT_EQ(target->EditCount(), 1);
  // GetLineCount leaves deleted lines out, but the record stays in place: the count falls from 2
  // to 1 while Line(2) can still be read with its deleted state. Object numbers therefore don't
  // shift after a deletion.
  EXPECT_EQ(source->GetLineCount(), 1);
  EXPECT_EQ(source->Line(2).state, kStateDeleted);
  EXPECT_EQ(source->Undo().GetLastGroupName().value_or(""), "線の削除");

  // Into a new layer: the source stays the edit layer and loses the objects.
  source->SelectObject(kKindLine, 1);
  CLayerMoveDlg toNew(doc_->Users());
  // No click on 1302 this time: a fresh dialog already stands on the new layer.
  toNew.findChild<QLineEdit*>("1121")->setText(QStringLiteral("新しい道"));
  toNew.findChild<QAbstractButton*>("1")->click();
  EXPECT_EQ(doc_->Users().EditLayer(), source);
  auto* made = dynamic_cast<Gen*>(doc_->Users().Layers().back().get());
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, source);
  // rfind with position 0 tests for a prefix, so the display name may have something after the
  // typed title.
  EXPECT_EQ(made->DisplayName().rfind("新しい道", 0), 0u);
  EXPECT_EQ(made->GetLineCount(), 1);
  EXPECT_EQ(source->GetLineCount(), 0);
}

// --- Shapefile-backed layers: the objects travel with their dBase records ---------------------

namespace {

// A point shapefile made by ogr2ogr with the fields name and pop, one feature per entry.
std::string MakePointShapefile(const fs::path& dir, const std::string& title,
                               const std::vector<std::pair<std::string, int>>& rows) {
  // The GeoJSON is put together by hand with entry k at longitude 139+k and latitude 35+k, so the
  // second entry lies at 140, 36. Names go in unescaped and must not hold quotes or backslashes.
  std::string json = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k > 0) json += ",";
    json += "{\"type\":\"Feature\",\"properties\":{\"name\":\"" + rows[k].first + "\",\"pop\":" +
            std::to_string(rows[k].second) + "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" +
            std::to_string(139 + static_cast<int>(k)) + "," + std::to_string(35 + static_cast<int>(k)) + "]}}";
  }
  json += "]}";
  testsupport::WriteFileBytes(dir / (title + ".geojson"), json);
  const std::string shp = (dir / (title + ".shp")).string();
  // The table is written in code page 932, which has characters such as 髙 and ① that the tests use
  // to check that names survive the round trip.
  EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp,
                              (dir / (title + ".geojson")).string()})
                .exitCode,
            0);
  // Leaves the layer without a projection file, so loading it can't depend on what ogr2ogr wrote
  // there.
  fs::remove(dir / (title + ".prj"));
  return shp;
}

// What any reader sees of a table: ogrinfo without an encoding option, one "name=pop" entry
// per feature in file order.
std::vector<std::string> PlainOgrRecords(const std::string& shp) {
  const std::string out = testsupport::Run({"ogrinfo", "-ro", "-al", shp}).out;
  std::vector<std::string> records;
  std::size_t at = 0;
  while ((at = out.find("  name (String) = ", at)) != std::string::npos) {
    // 18 is the length of the search text, its two leading spaces included; the name runs from
    // there to the end of the line.
    at += 18;
    std::string name = out.substr(at, out.find('\n', at) - at);
    // The search for pop starts behind the name just found, so both values belong to the same
    // feature. The field type stands between the brackets, so the value is found by the closing
    // bracket and equals sign, 4 characters with the spaces.
    const std::size_t pop = out.find(") = ", out.find("  pop (", at));
    records.push_back(name + "=" + out.substr(pop + 4, out.find('\n', pop) - pop - 4));
  }
  return records;
}

// The names of the live records of a shapefile-backed layer, in object order.
std::vector<std::string> LiveNames(const GenEx& layer) {
  std::vector<std::string> names;
  // Object i is paired with table record i, both counted from 1; field 0 is the name and field 1
  // pop. Deleted objects keep their number and are passed over, and a name that can't be read
  // shows up as a question mark.
  for (int i = 1; i <= layer.PointRecordCount(); ++i) {
    if (layer.Point(i).state == kStateDeleted) continue;
    names.push_back(layer.Table().GetText(i, 0).value_or("?") + "=" +
                    std::to_string(layer.Table().GetInt(i, 1)));
  }
  return names;
}

}  // namespace

TEST_F(ObjectClipboardCommands, ShapefileBackedLayersPassObjectsWithTheirRecords) {
  if (!testsupport::HaveTool("ogr2ogr") || !testsupport::HaveTool("ogrinfo")) GTEST_SKIP() << "no ogr2ogr";
  platform::ScopedRecordingUi ui;
  UserLayerManager& users = doc_->Users();
  // Loads a shapefile and hands it to the manager. The raw pointer is taken before the move and
  // stays valid afterwards, because only ownership passes to the layer list.
  auto open = [&](const std::string& shp) {
    auto layer = std::make_unique<GenEx>();
    EXPECT_EQ(layer->Load(shp), kResultSuccess);
    GenEx* raw = layer.get();
    users.RegisterImportedLayer(*layer, kDataKindGenEx);
    users.Layers().push_back(std::move(layer));
    users.AfterLayersOpened(false);
    return raw;
  };
  GenEx* source = open(MakePointShapefile(dir_.path(), "source", {{"髙橋①", 120}, {"～川", 7}}));
  GenEx* target = open(MakePointShapefile(dir_.path(), "target", {{"東", 3}, {"西", 4}}));
  const std::vector<std::string> targetBefore{"東=3", "西=4"};
  ASSERT_EQ(LiveNames(*target), targetBefore);

  // Copy and paste: the record comes along, and one undo takes object and record away.
  users.SetEditLayer(source);
  source->SelectObject(kKindPoint, 1);
  ASSERT_TRUE(frame_->Router().Execute(kCopy));
  users.SetEditLayer(target);
  EXPECT_TRUE(Enabled(kPaste));
  ASSERT_TRUE(frame_->Router().Execute(kPaste));
  // gtest evaluates the streamed message only on failure, that is when at least one text was
  // shown, so front() is not called on an empty list.
  EXPECT_TRUE(ui.shown().empty()) << ui.Texts().front();
  EXPECT_EQ(LiveNames(*target), (std::vector<std::string>{"東=3", "西=4", "髙橋①=120"}));
  // One record per object, deleted ones included, is what keeps object i and record i together. A
  // record added without its object would shift all pairs after it.
  EXPECT_EQ(target->Table().RecordCount(), target->PointRecordCount());
  EXPECT_EQ(target->Undo().GroupCount(), 1);
  // 57643 undoes and 57644 redoes; both must carry the table record along with the point.
  ASSERT_TRUE(frame_->Router().Execute(57643));
  EXPECT_EQ(LiveNames(*target), targetBefore);
  ASSERT_TRUE(frame_->Router().Execute(57644));
  EXPECT_EQ(LiveNames(*target), (std::vector<std::string>{"東=3", "西=4", "髙橋①=120"}));
  ASSERT_EQ(users.SaveLayer(target), UserLayerManager::kSaved);
  // Reads the saved file with another program, so that a mistake shared by the layer's own reading
  // and writing would still show.
  EXPECT_EQ(PlainOgrRecords(target->PathName()), (std::vector<std::string>{"東=3", "西=4", "髙橋①=120"}));

  // Copy to a new layer: a shapefile-backed layer with the same fields and the records.
  users.SetEditLayer(source);
  // Point 1 is still selected from the copy above and would otherwise go into the new layer as
  // well.
  source->DeselectAll();
  source->SelectObject(kKindPoint, 2);
  QTimer::singleShot(10, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->findChild<QAbstractButton*>("1")->click();
  });
  ASSERT_TRUE(frame_->Router().Execute(kCopyToNewLayer));
  auto* made = dynamic_cast<GenEx*>(users.Layers().back().get());
  ASSERT_NE(made, nullptr) << "the copy of a shapefile-backed layer is one itself";
  EXPECT_EQ(made->DataKind(), kDataKindGenEx);
  EXPECT_EQ(LiveNames(*made), (std::vector<std::string>{"～川=7"}));
  const std::string madePath = (dir_ / "made.shp").string();
  // The new layer has no file yet, so saving it asks for a path; the answer is scripted
  // beforehand.
  ui.ScriptSaveFile(platform::SaveFileChoice{madePath, 0});
  ASSERT_EQ(users.SaveLayer(made), UserLayerManager::kSaved);
  EXPECT_EQ(PlainOgrRecords(madePath), (std::vector<std::string>{"～川=7"}));

  // Move to the other layer: the target takes the record, the source loses the object;
  // one undo on each puts each back.
  users.SetEditLayer(source);
  source->DeselectAll();
  source->SelectObject(kKindPoint, 1);
  // The target's state before the move, the pasted record included: this is what one undo has to
  // bring back.
  const std::vector<std::string> targetFilled = LiveNames(*target);
  {
    CLayerMoveDlg dialog(users);
    ASSERT_EQ(dialog.Targets(), (std::vector<KivData*>{made, target}));
    // The list follows the order of Targets(), where made is 0 and target is 1.
    dialog.findChild<QComboBox*>("1231")->setCurrentIndex(1);
    dialog.findChild<QAbstractButton*>("1302")->click();
    dialog.findChild<QAbstractButton*>("1")->click();
  }
  // 髙橋①=120 stands there twice, once from the paste and once from the move: equal records are not
  // merged.
  const std::vector<std::string> targetMoved{"東=3", "西=4", "髙橋①=120", "髙橋①=120"};
  const std::vector<std::string> sourceMoved{"～川=7"};
  EXPECT_EQ(LiveNames(*target), targetMoved);
  EXPECT_EQ(LiveNames(*source), sourceMoved);
  // Undo acts on the edit layer and each layer has its own history, so each one is made the edit
  // layer before its turn.
  users.SetEditLayer(target);
  ASSERT_TRUE(frame_->Router().Execute(57643));
  EXPECT_EQ(LiveNames(*target), targetFilled);
  users.SetEditLayer(source);
  ASSERT_TRUE(frame_->Router().Execute(57643));
  EXPECT_EQ(LiveNames(*source), (std::vector<std::string>{"髙橋①=120", "～川=7"}));
  // The source is still the edit layer here, so it is redone first. The order between the layers
  // doesn't matter, as their histories are separate.
  ASSERT_TRUE(frame_->Router().Execute(57644));
  users.SetEditLayer(target);
  ASSERT_TRUE(frame_->Router().Execute(57644));
  EXPECT_EQ(LiveNames(*target), targetMoved);
  EXPECT_EQ(LiveNames(*source), sourceMoved);
  ASSERT_EQ(users.SaveLayer(target), UserLayerManager::kSaved);
  ASSERT_EQ(users.SaveLayer(source), UserLayerManager::kSaved);
  EXPECT_EQ(PlainOgrRecords(target->PathName()), targetMoved);
  // The deleted point, which the layer still kept as a record in memory, must be gone from the
  // saved file.
  EXPECT_EQ(PlainOgrRecords(source->PathName()), sourceMoved);
  // No question came up during the whole test that the script had not foreseen.
  EXPECT_EQ(ui.unscripted(), 0);
}
