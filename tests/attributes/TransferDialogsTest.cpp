// The transfer dialogs between the attributes and the tables: their targets by geometry kind,
// the record box, the refusals, and the copies they run.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include "attributes/ui/CTransferDlgs.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Point i + 1 has user id i + 1; the table is joined by id.
struct CsvLayer {
  CsvLayer(int kind, const std::string& csv) {
    layer.SetGeometryKind(kind);
    layer.Attributes().emplace_back();
    for (int i = 1; i <= 3; ++i) {
      if (kind == kKindPoint) {
        GenPoint p;
        p.id = i;
        p.x = 139.0 + 0.01 * i;
        p.y = 35.0;
        p.colour = 0x123456;
        layer.AppendPoint(p);
      }
      layer.Attributes().push_back(layerfixtures::Record("old" + std::to_string(i), ""));
    }
    layer.SetJoinType(kJoinByUserId);
    const std::string path = (dir.path() / "t.csv").string();
    testsupport::WriteFileBytes(path, platform::Cp932FromUtf8(csv));
    loaded = layer.LoadJoinCsv(path) == kResultSuccess;
  }
  testsupport::TempDir dir;
  Gen layer;
  bool loaded = false;
};

std::string Cell(const QTableWidget* list, int row, int column) {
  const QTableWidgetItem* item = list->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

// Maps target row t to source row s as the user does: both chosen, "<<  設定".
void Map(TransferMappingDlg& dialog, int t, int s) {
  dialog.Targets()->selectRow(t);
  dialog.Sources()->selectRow(s);
  dialog.OnAssign();
}

TEST(TransferDialogs, TargetsByKindAndTheRecordBox) {
  platform::ScopedRecordingUi ui;
  CsvLayer points(kKindPoint, "ID,name,colour\r\n1,a,255\r\n2,b,red\r\n3,c\r\n");
  ASSERT_TRUE(points.loaded);
  CCsvToAtrDlg dialog(points.layer);
  EXPECT_EQ(dialog.objectName().toStdString(), "334");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Vandrelokの属性情報へ転記  " + points.layer.JoinedTablePath());
  ASSERT_EQ(dialog.Targets()->rowCount(), 11);
  EXPECT_EQ(Cell(dialog.Targets(), 10, 0), "記号");
  // Record 1 names the data columns; 前へ on it shows the last row, 次へ there the first.
  EXPECT_EQ(dialog.RecordCount(), 4);
  EXPECT_EQ(Cell(dialog.Sources(), 0, 1), "name");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "1/4");
  dialog.OnPrevious();
  EXPECT_EQ(dialog.CurrentRecord(), 3);
  EXPECT_EQ(Cell(dialog.Sources(), 0, 1), "c");
  dialog.OnNext();
  EXPECT_EQ(dialog.CurrentRecord(), 0);

  // OK with nothing mapped stays open with its message.
  dialog.accept();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"属性情報へ転記する項目を設定して下さい。"}));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // Title from name, colour from the column holding 255, "red" or nothing.
  Map(dialog, 0, 0);
  Map(dialog, 9, 1);
  EXPECT_EQ(dialog.Numbers()[0], 1);
  EXPECT_EQ(dialog.Numbers()[9], 2);
  EXPECT_EQ(Cell(dialog.Targets(), 9, 1), "02");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(points.layer.GetAttributes(1)->fields[0], "a");
  EXPECT_EQ(points.layer.Point(1).colour, 255u);
  EXPECT_EQ(points.layer.Point(2).colour, 0u) << "red is no number";
  EXPECT_EQ(points.layer.Point(3).colour, 0u) << "the reader gives the short row an empty cell";
  EXPECT_EQ(points.layer.EditCount(), 1);

  // Polygons offer thirteen targets.
  CsvLayer polygons(kKindPolygon, "ID,a\r\n1,x\r\n");
  ASSERT_TRUE(polygons.loaded);
  CCsvToAtrDlg polygonDialog(polygons.layer);
  ASSERT_EQ(polygonDialog.Targets()->rowCount(), 13);
  EXPECT_EQ(Cell(polygonDialog.Targets(), 10, 0), "塗り");
  EXPECT_EQ(Cell(polygonDialog.Targets(), 12, 0), "境界線");
}

// A point layer of three records with a text field of five bytes.
std::unique_ptr<GenEx> DbfPoints() {
  auto layer = std::make_unique<GenEx>();
  layer->SetGeometryKind(kKindPoint);
  const std::vector<DbaseField> fields = {DbaseField::Make("MEMO", 'C', 5, 0), DbaseField::Make("COL", 'N', 9, 0)};
  EXPECT_TRUE(layer->Table().RestructureFields(fields, std::vector<int>(fields.size(), -1)));
  layer->Table().AppendBlankRecords(3);
  layer->Attributes().emplace_back();
  for (int i = 1; i <= 3; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + 0.01 * i;
    p.y = 35.0;
    layer->AppendPoint(p);
    layer->Attributes().push_back(layerfixtures::Record("abcdefgh", "k" + std::to_string(i)));
    layer->Table().SetText(i, 1, std::to_string(100 * i));
  }
  layer->SetPathName("/d/pts.shp");
  return layer;
}

TEST(TransferDialogs, AttributesIntoTheTableAndBack) {
  platform::ScopedRecordingUi ui;
  std::unique_ptr<GenEx> layer = DbfPoints();
  CAtrToDbfDlg toDbf(*layer);
  EXPECT_EQ(toDbf.objectName().toStdString(), "340");
  ASSERT_EQ(toDbf.Targets()->rowCount(), 2);
  EXPECT_EQ(Cell(toDbf.Targets(), 0, 0), "MEMO");
  ASSERT_EQ(toDbf.Sources()->rowCount(), 9) << "points: the nine items";
  toDbf.accept();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"DBFへ転記する項目を設定して下さい。"}));
  ui.Clear();
  Map(toDbf, 0, 0);  // MEMO <- title
  toDbf.accept();
  ASSERT_EQ(toDbf.result(), QDialog::Accepted);
  const std::string warning =
      "フィールド長( 5 )より大きい文字数( 8 )です。\nフィールド長で文字列を切り捨てます。";
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{warning, warning, warning})) << "once per record";
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(layer->Table().GetText(r, 0).value_or(""), "abcde");

  CDbfToAtrDlg toAttributes(*layer);
  EXPECT_EQ(toAttributes.windowTitle().toStdString(), "Vandrelokの属性情報へ転記  /d/pts.shp");
  EXPECT_EQ(toAttributes.RecordCount(), 4);
  EXPECT_EQ(Cell(toAttributes.Sources(), 1, 1), "COL");
  toAttributes.OnNext();
  EXPECT_EQ(Cell(toAttributes.Sources(), 1, 1), "100");
  Map(toAttributes, 3, 0);  // keyword <- MEMO
  Map(toAttributes, 9, 1);  // colour <- COL
  toAttributes.accept();
  ASSERT_EQ(toAttributes.result(), QDialog::Accepted);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(layer->GetAttributes(i)->fields[3], "abcde");
    EXPECT_EQ(layer->Point(i).colour, static_cast<std::uint32_t>(100 * i));
  }
}

}  // namespace
