// A shapefile opened to be edited with its dBase table (command 32882), a value changed in its
// list, a field added with "DBFのフィールド編集" (32878), saved, and the ".dbf" read by ogrinfo;
// the field editor's refusal while the layer has undo history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/CommandTarget.h"
#include "app/document/DocCommandStates.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/CDbfFieldDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/DataKinds.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOpenCommand = 32882;
constexpr int kListCommand = 32871;
constexpr int kFieldCommand = 32878;

// Both tools are needed: ogr2ogr makes the input and ogrinfo reads the result. Without either one
// the test is skipped.
bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Two points with a name and a population, written by ogr2ogr in CP932.
std::string MakeShapefile(const fs::path& dir) {
  // The order of the properties becomes the order of the fields: name is field 0 and pop is field
  // 1.
  const std::string geojson =
      "{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"髙橋\",\"pop\":120},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[139.5,35.5]}},"
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"東京\",\"pop\":7},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[140.0,36.0]}}]}";
  testsupport::WriteFileBytes(dir / "pts.geojson", geojson);
  const std::string shp = (dir / "pts.shp").string();
  EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp,
                              (dir / "pts.geojson").string()})
                .exitCode,
            0);
  // With the ".cpg" gone, the encoding can only be learned from the ".dbf" itself.
  fs::remove(dir / "pts.prj");
  fs::remove(dir / "pts.cpg");
  return shp;
}

bool Enabled(CKivDoc& doc, int command) {
  const DocCommandState* row = FindDocCommandState(command);
  if (row == nullptr) return false;
  CommandUI ui(command);
  ApplyDocCommandState(*row, doc, ui);
  return ui.enabled();
}

// Adds a field through the field editor: "追加", the one-field dialog filled, OK twice.
void AddFieldThroughDialogs(const char* name, int choice, const char* length) {
  // Call this before sending the command: the dialogs are modal, so nothing after the command
  // could fill them in. The handlers run after this function has returned, which is why they
  // capture by value.
  testsupport::OnDialog("525", [=](QWidget* list) {
    // The inner handler is set up before "1071" is clicked, because that click opens the one-field
    // dialog.
    testsupport::OnDialog("526", [=](QWidget* item) {
      item->findChild<QLineEdit*>("1121")->setText(QString::fromUtf8(name));
      auto* type = item->findChild<QComboBox*>("1231");
      type->setCurrentIndex(choice);
      // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
      // it is emitted by hand to let the dialog react.
      emit type->activated(choice);
      item->findChild<QLineEdit*>("1122")->setText(QString::fromUtf8(length));
      testsupport::Click(item, "1");
    });
    testsupport::Click(list, "1071");
    testsupport::Click(list, "1");
  });
}

TEST(DbfFieldCommand, AShapefileEditedWithItsTableIsSavedAndReadBackByOgrinfo) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string shp = MakeShapefile(dir.path());
  CKivDoc doc(nullptr);
  // Answers the file dialog that the open command is about to show.
  ui.ScriptFiles({shp});
  ASSERT_TRUE(doc.OnCommand(kOpenCommand));
  ASSERT_EQ(doc.Users().GetLayerCount(), 1);
  auto* layer = dynamic_cast<GenEx*>(doc.Users().EditLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->DataKind(), kDataKindGenEx);
  ASSERT_EQ(layer->Table().FieldCount(), 2);
  // "髙", like the "①" typed below, is in CP932 but not in plain Shift_JIS, so a conversion without
  // the vendor extensions would lose it.
  EXPECT_EQ(layer->Table().GetText(1, 0).value_or(""), "髙橋");
  EXPECT_TRUE(Enabled(doc, kFieldCommand));

  // A value changed in the list, then the field editor refuses while that can be undone.
  ASSERT_TRUE(doc.OnCommand(kListCommand));
  auto* windows = dynamic_cast<GenDataWindows*>(dynamic_cast<GenDraw*>(layer->Drawer())->DataWindows());
  ASSERT_NE(windows, nullptr);
  CCsvListDlg* list = windows->CsvList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  QApplication::setActiveWindow(list);
  // Activation arrives as an event, so the test waits for it before opening the cell editor and
  // sending it keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(list));
  // List rows count from 0 and records from 1, and one column stands before the fields. Cell (1,
  // 1) is therefore record 2, field 0, the name "東京".
  emit list->List()->BeginLabelEdit(1, 1, list->List()->CellText(1, 1));
  ASSERT_NE(list->List()->Editor(), nullptr);
  list->List()->Editor()->setText(QString::fromUtf8("大阪①"));
  // Return commits the text; the record and the undo count are checked right after it.
  QTest::keyClick(list->List()->Editor(), Qt::Key_Return);
  EXPECT_EQ(layer->Table().GetText(2, 0).value_or(""), "大阪①");
  EXPECT_EQ(layer->GetUndoCount(), 1);
  ui.Clear();
  // The command counts as handled even when the editor refuses. The refusal shows only in the
  // message and in the unchanged number of fields.
  ASSERT_TRUE(doc.OnCommand(kFieldCommand));
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0],
            "このレイヤは編集されています。\nファイルを保存してから、DBFのフィールド編集を行ってください。\n");
  EXPECT_EQ(layer->Table().FieldCount(), 2);

  // Saved, the history goes and the list's title loses its mark; a text field of 8 is
  // added.
  ASSERT_EQ(list->windowTitle().left(2).toStdString(), "* ");
  // Drops the refusal's message, so that the later check for no texts covers just the saves and
  // the field change.
  ui.Clear();
  ASSERT_EQ(doc.Users().SaveLayer(layer), 1);
  EXPECT_EQ(layer->GetUndoCount(), 0);
  EXPECT_NE(list->windowTitle().left(2).toStdString(), "* ") << list->windowTitle().toStdString();
  // Type choice 0 with length 8 makes the text field that ogrinfo lists as String (8.0). The
  // handlers must be waiting before the command opens the editor.
  AddFieldThroughDialogs("備考", 0, "8");
  ASSERT_TRUE(doc.OnCommand(kFieldCommand));
  ASSERT_EQ(layer->Table().FieldCount(), 3);
  EXPECT_EQ(layer->EditCount(), 1) << "the layer counts as modified";
  EXPECT_EQ(layer->GetUndoCount(), 0) << "a redefinition is no undo step";
  // Three fields and the one column before them.
  EXPECT_EQ(list->ColumnCount(), 4) << "the list follows the new fields";
  // The fallback "?" tells a missing value from an empty one: existing records must have the new
  // field, blank.
  EXPECT_EQ(layer->Table().GetText(1, 2).value_or("?"), "");
  // Two katakana take four bytes in CP932, well within the field's eight.
  ASSERT_TRUE(layer->SetDbfValue(1, 2, "メモ"));
  ASSERT_EQ(doc.Users().SaveLayer(layer), 1);
  EXPECT_TRUE(ui.Texts().empty()) << (ui.Texts().empty() ? "" : ui.Texts()[0]);

  // ogrinfo without any encoding option: the language-driver byte names CP932.
  const std::string info =
      testsupport::Run({"ogrinfo", "-ro", "-al", (dir.path() / "pts.dbf").string()}).out;
  // The width is left out because ogr2ogr chose it; for the added field it is checked, since the
  // test set it.
  EXPECT_TRUE(Contains(info, "name: String (")) << info;
  EXPECT_TRUE(Contains(info, "備考: String (8.0)")) << info;
  EXPECT_TRUE(Contains(info, "name (String) = 髙橋")) << info;
  EXPECT_TRUE(Contains(info, "name (String) = 大阪①")) << info;
  EXPECT_TRUE(Contains(info, "備考 (String) = メモ")) << info;
  EXPECT_TRUE(Contains(info, "pop (Integer") && Contains(info, "pop (Integer) = 120")) << info;

  // Reopened, the layer has its three fields and the values saved.
  CKivDoc again(nullptr);
  // A second document opens the saved file, so the values below come from the disk and not from
  // the first document's memory.
  ui.ScriptFiles({shp});
  ASSERT_TRUE(again.OnCommand(kOpenCommand));
  auto* reopened = dynamic_cast<GenEx*>(again.Users().EditLayer());
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(reopened->Table().FieldCount(), 3);
  EXPECT_EQ(reopened->Table().GetField(2)->Name(), "備考");
  // Record 2 holds the edit made in the list before the field was added, so it has survived both
  // the new layout and the second save.
  EXPECT_EQ(reopened->Table().GetText(2, 0).value_or(""), "大阪①");
  EXPECT_EQ(reopened->Table().GetText(1, 2).value_or(""), "メモ");
}

}  // namespace
