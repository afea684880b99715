// A shapefile-backed layer's dBase records are never written into another layout or onto
// other rows: the field changes refused while undo or redo history remains, the release of a
// joined file and the transfers emptying both stacks, and the move into another layer offered
// and done only between tables of the same field descriptors. The shapefiles are written by
// ogr2ogr in CP932 and the saved tables read back by ogrinfo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/ui/CLayerMoveDlg.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/CDbfJoinCsvDlg.h"
#include "attributes/ui/CTransferDlgs.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOpenShapefileBacked = 32882;
constexpr int kFieldEdit = 32878;
constexpr int kJoinCsvToDbf = 32880;
constexpr int kReleaseCsvFromDbf = 32881;
constexpr int kCsvToAttributes = 32866;
constexpr int kDbfToAttributes = 32876;
constexpr int kAttributesToDbf = 32877;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

constexpr const char* kEditedBeforeFields =
    "このレイヤは編集されています。\nファイルを保存してから、DBFのフィールド編集を行ってください。\n";
constexpr const char* kEditedBeforeJoin =
    "このレイヤは編集されています。\nファイルを保存してから、CSVファイルの結合を行ってください。\n";

bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

// Points A to D with the properties given as JSON members (in field order) by ogr2ogr.
std::string MakeShapefile(const fs::path& dir, const std::string& name, const std::vector<std::string>& properties) {
  std::string geojson = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (i > 0) geojson += ',';
    geojson += "{\"type\":\"Feature\",\"properties\":{" + properties[i] +
               "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" + std::to_string(139.5 + 0.1 * static_cast<double>(i)) +
               ",35.5]}}";
  }
  geojson += "]}";
  testsupport::WriteFileBytes(dir / (name + ".geojson"), geojson);
  const std::string shp = (dir / (name + ".shp")).string();
  EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp,
                              (dir / (name + ".geojson")).string()})
                .exitCode,
            0);
  fs::remove(dir / (name + ".prj"));
  fs::remove(dir / (name + ".cpg"));
  return shp;
}

std::vector<std::string> NamePop(const char* prefix = "") {
  std::vector<std::string> p;
  const int pops[] = {120, 7, 35, 4};
  for (int i = 0; i < 4; ++i) {
    p.push_back("\"name\":\"" + std::string(prefix) + std::string(1, static_cast<char>('A' + i)) +
                "\",\"pop\":" + std::to_string(pops[i]));
  }
  return p;
}

// Closes a dialog that a refused command should not have shown, so that a test of the
// refusal ends instead of waiting on it. The close is dropped when scope goes, so that a
// refusal that showed nothing leaves no close behind for a later dialog.
void RejectAnyModalDialogSoon(const QObject* scope) {
  QTimer::singleShot(0, scope, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
}

class DbfHistory : public ::testing::Test {
 protected:
  GenEx* Open(const std::string& shp) {
    ui_.ScriptFiles({shp});
    EXPECT_TRUE(doc_.OnCommand(kOpenShapefileBacked));
    auto* layer = dynamic_cast<GenEx*>(doc_.Users().EditLayer());
    EXPECT_NE(layer, nullptr);
    return layer;
  }
  std::string Text(const GenEx& layer, int record, const char* field) const {
    for (int f = 0; f < layer.Table().FieldCount(); ++f) {
      if (layer.Table().GetField(f)->Name() == field) return layer.Table().GetText(record, f).value_or("?");
    }
    return "no field";
  }

  testsupport::TempDir dir_;
  platform::ScopedRecordingUi ui_;
  CKivDoc doc_{nullptr};
};

// "Zed" written, undone: the redo record holds a whole record of the old layout, so neither
// the field editor nor the join of a file may change the fields until it is gone.
TEST_F(DbfHistory, FieldChangesAreRefusedWhileUndoOrRedoHistoryRemains) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  const std::string shp = MakeShapefile(dir_.path(), "pts", NamePop());
  GenEx* layer = Open(shp);
  ASSERT_NE(layer, nullptr);
  struct Case {
    int command;
    bool undone;  // the edit undone, leaving only redo history
    const char* message;
  };
  const Case cases[] = {
      {kFieldEdit, false, kEditedBeforeFields},
      {kFieldEdit, true, kEditedBeforeFields},
      {kJoinCsvToDbf, false, kEditedBeforeJoin},
      {kJoinCsvToDbf, true, kEditedBeforeJoin},
  };
  for (const Case& c : cases) {
    const std::string note = std::to_string(c.command) + (c.undone ? " with redo history" : " with undo history");
    ASSERT_TRUE(layer->SetDbfValue(1, 0, "Zed")) << note;
    if (c.undone) {
      ASSERT_TRUE(doc_.OnCommand(kUndo));
      ASSERT_EQ(layer->GetUndoCount(), 0) << note;
      ASSERT_EQ(layer->GetRedoCount(), 1) << note;
    }
    ui_.Clear();
    {
      QObject scope;
      RejectAnyModalDialogSoon(&scope);
      ASSERT_TRUE(doc_.OnCommand(c.command)) << note;
    }
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{c.message}) << note;
    ASSERT_EQ(layer->Table().FieldCount(), 2) << note;
    EXPECT_EQ(layer->Table().GetField(0)->Name(), "name") << note;
    // The history is whole: the redo brings the edit back into the same layout.
    if (c.undone) {
      ASSERT_TRUE(doc_.OnCommand(kRedo));
      EXPECT_EQ(Text(*layer, 1, "name"), "Zed") << note;
      EXPECT_EQ(Text(*layer, 1, "pop"), "120") << note;
    }
    ASSERT_TRUE(doc_.OnCommand(kUndo));
    EXPECT_EQ(Text(*layer, 1, "name"), "A") << note;
    layer->ForgetUndoHistory();
  }
}

// The release of a joined file is asked about by nothing: afterwards no undo or redo record
// of the layout with the file's fields is left to be replayed.
TEST_F(DbfHistory, ReleasingAJoinedFileEmptiesBothStacks) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  GenEx* layer = Open(MakeShapefile(dir_.path(), "pts", NamePop()));
  ASSERT_NE(layer, nullptr);
  const std::string csv = (dir_.path() / "extra.csv").string();
  testsupport::WriteFileBytes(csv, platform::Cp932FromUtf8("name,区分\r\nA,一\r\nB,二\r\n"));
  testsupport::OnDialog("527", [&](QWidget* w) {
    auto* dialog = dynamic_cast<CDbfJoinCsvDlg*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->ReadFile(csv));
    dialog->SetCsvKeyColumn(0);
    dialog->SetDbfKeyField(0);
    dialog->accept();
  });
  ASSERT_TRUE(doc_.OnCommand(kJoinCsvToDbf));
  const int joined = layer->Table().FieldCount();
  ASSERT_GT(joined, 2);
  EXPECT_EQ(Text(*layer, 2, "区分"), "二");
  ASSERT_TRUE(layer->SetDbfValue(2, joined - 1, "三"));
  ASSERT_TRUE(layer->SetDbfValue(3, 0, "Zed"));
  ASSERT_TRUE(doc_.OnCommand(kUndo));
  ASSERT_EQ(layer->GetUndoCount(), 1);
  ASSERT_EQ(layer->GetRedoCount(), 1);

  testsupport::OnDialog("505", [](QWidget* w) {
    auto* dialog = dynamic_cast<CDbfRelCsvDlg*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->OnReleaseAll();
  });
  ui_.Clear();
  ASSERT_TRUE(doc_.OnCommand(kReleaseCsvFromDbf));
  ASSERT_EQ(layer->Table().FieldCount(), 2);
  EXPECT_TRUE(ui_.Texts().empty()) << "no new message";
  EXPECT_EQ(layer->GetUndoCount(), 0);
  EXPECT_EQ(layer->GetRedoCount(), 0);
  ASSERT_TRUE(doc_.OnCommand(kUndo));
  ASSERT_TRUE(doc_.OnCommand(kRedo));
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(Text(*layer, r, "name"), std::string(1, static_cast<char>('A' + r - 1))) << r;
  }
  EXPECT_EQ(Text(*layer, 1, "pop"), "120");
}

// Maps target row t to source row s and accepts, as the user does.
void MapAndAccept(QWidget* w, int t, int s) {
  auto* dialog = dynamic_cast<TransferMappingDlg*>(w);
  ASSERT_NE(dialog, nullptr);
  dialog->Targets()->selectRow(t);
  dialog->Sources()->selectRow(s);
  dialog->OnAssign();
  dialog->accept();
}

// A transfer is not undoable, and the records older than it would undo only the fields it
// wrote: object 2 edited, a transfer over every object, Ctrl+Z changes nothing.
TEST_F(DbfHistory, TransfersEmptyBothStacks) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  struct Case {
    int command;
    const char* dialog;
    bool shapefileBacked;
    const char* note;
  };
  const Case cases[] = {
      {kDbfToAttributes, "334", true, "dBase name into the titles"},
      {kAttributesToDbf, "340", true, "titles into the dBase name"},
      {kCsvToAttributes, "334", false, "joined CSV name into the titles"},
  };
  for (const Case& c : cases) {
    doc_.CloseAllLayers();
    Gen* layer = nullptr;
    GenEx* dbf = nullptr;
    if (c.shapefileBacked) {
      dbf = Open(MakeShapefile(dir_.path(), "pts", NamePop()));
      layer = dbf;
    } else {
      const std::string gen = (dir_.path() / "points.gen").string();
      {
        // The saved layer holds its file until it goes: opened beside it, the file is read-only.
        Gen made;
        layerfixtures::MakePointLayer(made);
        ASSERT_EQ(made.Save(gen), kResultSuccess);
      }
      ASSERT_TRUE(doc_.Users().OpenUserLayers({gen}));
      ASSERT_FALSE(doc_.Users().IsEditLayerReadOnly());
      layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
      ASSERT_NE(layer, nullptr);
      layer->SetJoinType(kJoinByUserId);
      const std::string csv = (dir_.path() / "t.csv").string();
      testsupport::WriteFileBytes(csv, "ID,name\r\n101,A\r\n102,B\r\n103,C\r\n");
      ASSERT_EQ(layer->LoadJoinCsv(csv), kResultSuccess);
    }
    ASSERT_NE(layer, nullptr) << c.note;
    // The edit: the field the transfer writes, of object 2.
    if (c.command == kAttributesToDbf) {
      ASSERT_TRUE(dbf->SetDbfValue(2, 0, "Zed")) << c.note;
    } else {
      layer->SelectObject(kKindPoint, 2);
      ASSERT_EQ(layer->BulkChangeAttributes(1, "edited", -1, -1, -1), 1) << c.note;
      layer->DeselectAll();
    }
    ASSERT_GT(layer->GetUndoCount(), 0) << c.note;
    testsupport::OnDialog(c.dialog, [](QWidget* w) { MapAndAccept(w, 0, 0); });
    ASSERT_TRUE(doc_.OnCommand(c.command)) << c.note;
    const std::string title = layer->GetAttributes(2)->fields[0];
    const std::string transferred = c.command == kAttributesToDbf ? dbf->Table().GetText(2, 0).value_or("?") : title;
    EXPECT_EQ(transferred, c.command == kAttributesToDbf ? title : std::string("B")) << c.note;
    EXPECT_EQ(layer->GetUndoCount(), 0) << c.note;
    EXPECT_EQ(layer->GetRedoCount(), 0) << c.note;
    ASSERT_TRUE(doc_.OnCommand(kUndo));
    const std::string after = c.command == kAttributesToDbf ? dbf->Table().GetText(2, 0).value_or("?")
                                                             : std::string(layer->GetAttributes(2)->fields[0]);
    EXPECT_EQ(after, transferred) << c.note << ": Ctrl+Z leaves the transfer";
  }
}

// Objects of pts moved into each other shapefile-backed layer: only a table with pts's field
// descriptors is offered and taken; into the others nothing moves and pts keeps its object.
TEST_F(DbfHistory, AMoveGoesOnlyIntoATableOfTheSameFields) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  std::vector<std::string> swapped;
  std::vector<std::string> longer;
  const int pops[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    const std::string name = std::string(1, static_cast<char>('P' + i));
    swapped.push_back("\"pop\":" + std::to_string(pops[i]) + ",\"name\":\"" + name + "\"");
    longer.push_back("\"name\":\"" + name + "\",\"pop\":" + std::to_string(pops[i]) + ",\"memo\":\"m\"");
  }
  GenEx* same = Open(MakeShapefile(dir_.path(), "same", NamePop("S")));
  GenEx* other = Open(MakeShapefile(dir_.path(), "swapped", swapped));
  GenEx* wide = Open(MakeShapefile(dir_.path(), "longer", longer));
  GenEx* source = Open(MakeShapefile(dir_.path(), "pts", NamePop()));
  ASSERT_TRUE(same && other && wide && source);
  ASSERT_EQ(other->Table().RecordBufferLength(), source->Table().RecordBufferLength())
      << "the same length in another order";
  ASSERT_NE(wide->Table().RecordBufferLength(), source->Table().RecordBufferLength());

  source->SelectObject(kKindPoint, 2);
  {
    CLayerMoveDlg dialog(doc_.Users());
    EXPECT_EQ(dialog.Targets(), std::vector<KivData*>{same}) << "only the table of the same fields";
  }
  struct Case {
    GenEx* target;
    bool moved;
    const char* note;
  };
  const Case cases[] = {
      {other, false, "the same fields in another order"},
      {wide, false, "a field more"},
      {same, true, "the same fields"},
  };
  for (const Case& c : cases) {
    const int before = c.target->GetLiveAttributeCount();
    doc_.Users().MoveSelectionToLayer(source, c.target);
    EXPECT_EQ(c.target->GetLiveAttributeCount(), before + (c.moved ? 1 : 0)) << c.note;
    EXPECT_EQ(source->GetLiveAttributeCount(), c.moved ? 3 : 4) << c.note << ": the source keeps what did not move";
  }
  ASSERT_EQ(same->ObjectRecordCount(), 5);
  EXPECT_EQ(Text(*same, 5, "name"), "B");
  EXPECT_EQ(Text(*same, 5, "pop"), "7");
  EXPECT_EQ(Text(*other, 4, "pop"), "4") << "untouched";

  // Saved, the moved record is in the target's file as ogrinfo reads it.
  ASSERT_EQ(doc_.Users().SaveLayer(same), UserLayerManager::kSaved);
  const std::string info = testsupport::Run({"ogrinfo", "-ro", "-al", (dir_.path() / "same.dbf").string()}).out;
  EXPECT_NE(info.find("name (String) = B"), std::string::npos) << info;
  EXPECT_NE(info.find("pop (Integer) = 7"), std::string::npos) << info;
}

}  // namespace
