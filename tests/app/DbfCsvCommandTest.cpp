// Command 32879: the dBase records of the selected objects of a shapefile-backed edit layer
// written to a CSV file, read back by python's csv module.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/CommandTarget.h"
#include "app/document/DocCommandStates.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "formats/dbase/Dbase.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kCommand = 32879;

// Builds a point layer of three objects and their records in memory and makes it the edit layer.
// No shapefile is written: the layer only bears the path of one.
class DbfCsvCommand : public ::testing::Test {
 protected:
  DbfCsvCommand() {
    auto owned = std::make_unique<GenEx>();
    // Kept because owned is moved into the document below; the pointer stays good while the
    // document holds the layer.
    layer_ = owned.get();
    layer_->SetGeometryKind(1);
    // NAME text, POP integer, RATE real with two decimals.
    const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 20, 0),
                                            DbaseField::Make("POP", 'N', 8, 0),
                                            DbaseField::Make("RATE", 'N', 10, 2)};
    std::vector<int> none(fields.size(), -1);
    EXPECT_TRUE(layer_->Table().RestructureFields(fields, none));
    for (int i = 1; i <= 3; ++i) {
      GenPoint p;
      p.id = i;
      p.x = 139.0 + 0.01 * i;
      p.y = 35.0;
      layer_->AppendPoint(p);
    }
    // The records must exist before SetText fills them. Record i belongs to object i, both counted
    // from 1.
    layer_->Table().AppendBlankRecords(3);
    // Four entries for three objects, since object numbers start at 1 and entry 0 is not used by
    // one.
    layer_->Attributes().assign(4, GENATR());
    // The second name holds a comma, so it must be quoted in the CSV, and the third is empty. The
    // rates have other numbers of decimals than the field's two.
    const char* names[] = {"東京", "大阪, 北", ""};
    const char* pops[] = {"100", "250", "7"};
    const char* rates[] = {"3.14159", "0.5", "2"};
    for (int i = 1; i <= 3; ++i) {
      layer_->Table().SetText(i, 0, names[i - 1]);
      layer_->Table().SetText(i, 1, pops[i - 1]);
      layer_->Table().SetText(i, 2, rates[i - 1]);
    }
    // The default name of the save dialog comes from this path: "roads.shp" leads to
    // "roads_1.csv".
    layer_->SetPathName((dir_.path() / "roads.shp").string());
    doc_.Users().Layers().push_back(std::move(owned));
    doc_.Users().AttachDrawer(*layer_);
    doc_.Users().SetEditLayer(layer_);
    // Two different folders, so that the request shows which one was used. Neither is created on
    // disk, and the cancel test counts on an empty directory.
    doc_.SetLastFolder(CKivDoc::kFolderGen, (dir_.path() / "layers").string());
    doc_.SetLastFolder(CKivDoc::kFolderCsv, (dir_.path() / "tables").string());
  }

  // Asks for the command's state through its row in the state table; a command without a row
  // counts as disabled.
  bool Enabled() {
    const DocCommandState* row = FindDocCommandState(kCommand);
    if (row == nullptr) return false;
    CommandUI ui(kCommand);
    ApplyDocCommandState(*row, doc_, ui);
    return ui.enabled();
  }

  // Declared first because the constructor takes paths from it, and so destroyed last, after the
  // document.
  testsupport::TempDir dir_;
  CKivDoc doc_{nullptr};
  GenEx* layer_ = nullptr;
};

TEST_F(DbfCsvCommand, WritesTheRecordsOfTheSelectedObjects) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(Enabled()) << "nothing selected";
  // Selected in the order 3, 1, 2 to show that the file follows the object order and not the order
  // of selection.
  for (int i : {3, 1, 2}) layer_->Point(i).state = kStateSelected;
  EXPECT_TRUE(Enabled());

  const std::string csv = (dir_.path() / "out.csv").string();
  // The answer has to be in place before the command asks for a file name.
  ui.ScriptSaveFile(platform::SaveFileChoice{csv, 0});
  ASSERT_TRUE(doc_.OnCommand(kCommand));
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  const platform::SaveFileRequest& request = ui.saveDialogs()[0];
  EXPECT_EQ(request.title, "CSVファイル書き出し");
  EXPECT_EQ(request.defaultName, "roads_1.csv");
  EXPECT_EQ(request.folder, (dir_.path() / "layers").string()) << "the user-layer folder, not the CSV one";
  EXPECT_EQ(request.filter, "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||");
  EXPECT_EQ(request.defaultExtension, "csv");
  EXPECT_TRUE(ui.Texts().empty());

  // Equal counts of CR LF and LF, 4 and 4 for the header and three records, mean that no line ends
  // in a bare LF. newline='' passes the line ends to the csv module unchanged.
  const testsupport::CommandResult py = testsupport::RunPython(
      "import csv,sys\n"
      "raw=open(sys.argv[1],'rb').read()\n"
      "print(raw.count(b'\\r\\n'), raw.count(b'\\n'))\n"
      "print(repr(list(csv.reader(open(sys.argv[1],encoding='cp932',newline='')))))",
      {csv});
  EXPECT_EQ(py.out,
            "4 4\n[['NAME', 'POP', 'RATE'], ['東京', '100', '3.14'], ['大阪, 北', '250', '0.50'], "
            "['', '7', '2.00']]\n")
      << "object order, integers plain, reals with the field's two decimals, CR LF";
}

TEST_F(DbfCsvCommand, CancelWritesNothingAndFailuresAreReported) {
  platform::ScopedRecordingUi ui;
  layer_->Point(1).state = kStateSelected;
  // An empty choice stands for a cancelled dialog.
  ui.ScriptSaveFile(std::nullopt);
  doc_.OnCommand(kCommand);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));

  // A folder that does not exist cannot take the file.
  const std::string nowhere = (dir_.path() / "missing" / "out.csv").string();
  ui.ScriptSaveFile(platform::SaveFileChoice{nowhere, 0});
  doc_.OnCommand(kCommand);
  ASSERT_EQ(ui.Texts().size(), 1u);
  // rfind with position 0 matches only at the start, so the message must begin with the path.
  EXPECT_EQ(ui.Texts()[0].rfind(nowhere, 0), 0u) << ui.Texts()[0];

  // An ordinary user layer has no dBase records: the command stays disabled and does nothing.
  layer_->SetDataKind(kDataKindGen);
  // The test has not deselected object 1, so the changed data kind alone has to disable the
  // command.
  EXPECT_FALSE(Enabled());
  // Drops the dialogs recorded so far, which would otherwise fail the check for none below.
  ui.Clear();
  doc_.OnCommand(kCommand);
  EXPECT_TRUE(ui.saveDialogs().empty());
}

}  // namespace
