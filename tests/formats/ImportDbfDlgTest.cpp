// The mapping dialogs of the shapefile import on the offscreen platform: items, the record
// pages, the refusals of "<<  設定" without a selection, the style controls shown or
// enabled by what is mapped, and what OK hands over.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <memory>

#include "draw/controls/ui/ColorButton.h"
#include "formats/ui/CImportDbfDlg.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

// A layer with a joined table as an import leaves it: "UserID" and two fields, two rows.
void MakeJoined(Gen& layer, int kind) {
  layer.SetGeometryKind(kind);
  layer.SetJoinedTablePath("/data/roads.dbf");
  JoinedCsvTable& table = layer.JoinedCsv();
  table.Header() = {"UserID", "NAME", "COL"};
  for (int id = 1; id <= 2; ++id) {
    auto row = std::make_unique<JoinedCsvRow>();
    row->id = id;
    row->fields = {id == 1 ? "一" : "二", std::to_string(100 * id)};
    table.AppendRow(std::move(row));
  }
}

std::string Cell(QTableWidget* list, int row, int column) {
  QTableWidgetItem* item = list->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string("<none>");
}

TEST(ImportDbfDlg, LineDialogPagesMapsAndHandsOver) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  MakeJoined(layer, kKindLine);
  CImportDbfDlg dialog(layer);
  EXPECT_EQ(dialog.objectName().toStdString(), "334");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Vandrelokの属性情報へ転記  /data/roads.dbf");
  QTableWidget* targets = dialog.TargetList();
  QTableWidget* fields = dialog.FieldList();
  ASSERT_EQ(targets->rowCount(), 11);
  EXPECT_EQ(Cell(targets, 9, 0), "表示色");
  EXPECT_EQ(Cell(targets, 10, 0), "線種");
  auto* counter = dialog.findChild<QLineEdit*>("1121");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->text().toStdString(), "1/3");
  EXPECT_EQ(Cell(fields, 1, 0), "02");
  EXPECT_EQ(Cell(fields, 1, 1), "COL");
  dialog.OnPrevious();  // from the first to the last record
  EXPECT_EQ(counter->text().toStdString(), "3/3");
  EXPECT_EQ(Cell(fields, 0, 1), "二");
  dialog.OnNext();
  EXPECT_EQ(counter->text().toStdString(), "1/3");

  // Without a selected item or field the assignment is refused with its message.
  targets->clearSelection();
  dialog.OnAssign();
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "Vandrelokの項目を選択して下さい。");
  targets->selectRow(0);
  fields->clearSelection();
  dialog.OnAssign();
  ASSERT_EQ(ui.Texts().size(), 2u);
  EXPECT_EQ(ui.Texts()[1], "シェープファイルの項目を選択して下さい。");

  // Title <- NAME; the selection moves on to the next item.
  targets->selectRow(0);
  fields->selectRow(0);
  dialog.OnAssign();
  EXPECT_EQ(Cell(targets, 0, 1), "01");
  EXPECT_EQ(targets->selectedItems().front()->row(), 1);
  // Colour and line style <- COL: the colour button hides, the line-style list is disabled.
  auto* combo = dialog.findChild<QComboBox*>("1281");
  auto* colour = dialog.findChild<ColorButton*>("1075");
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(colour, nullptr);
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_FALSE(colour->isHidden());
  targets->selectRow(9);
  fields->selectRow(1);
  dialog.OnAssign();
  targets->selectRow(10);
  fields->selectRow(1);
  dialog.OnAssign();
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_TRUE(colour->isHidden());
  // "解除" gives the colour button back.
  targets->selectRow(9);
  dialog.OnClear();
  EXPECT_FALSE(colour->isHidden());
  EXPECT_EQ(Cell(targets, 9, 1), "");

  dialog.OnOk();
  const AttributeMappingChoice& choice = dialog.Choice();
  EXPECT_EQ(choice.mapping.source[0], 0);
  EXPECT_EQ(choice.mapping.source[1], -1);
  EXPECT_EQ(choice.mapping.source[AttributeMapping::kColour], -1);
  EXPECT_EQ(choice.mapping.source[AttributeMapping::kStyle], 1);
  EXPECT_EQ(choice.colour, 0u) << "lines start black";
  EXPECT_EQ(choice.style, 1) << "the first line style";
}

TEST(ImportDbfDlg, PointAndPolygonDialogsStartValues) {
  platform::ScopedRecordingUi ui;
  Gen points;
  MakeJoined(points, kKindPoint);
  CImportDbfDlg pointDialog(points);
  EXPECT_EQ(Cell(pointDialog.TargetList(), 10, 0), "記号");
  pointDialog.OnOk();
  EXPECT_EQ(pointDialog.Choice().colour, 0x0000FFu) << "RGB(255,0,0)";
  EXPECT_EQ(pointDialog.Choice().style, 1) << "mark 1";

  Gen areas;
  MakeJoined(areas, kKindPolygon);
  CImportDbfPolDlg dialog(areas);
  EXPECT_EQ(dialog.objectName().toStdString(), "335");
  ASSERT_EQ(dialog.TargetList()->rowCount(), 13);
  EXPECT_EQ(Cell(dialog.TargetList(), 11, 0), "境界線色");
  EXPECT_EQ(Cell(dialog.TargetList(), 12, 0), "境界線");
  auto* boundary = dialog.findChild<ColorButton*>("1076");
  auto* boundaryStyles = dialog.findChild<QComboBox*>("1282");
  ASSERT_NE(boundary, nullptr);
  ASSERT_NE(boundaryStyles, nullptr);
  dialog.TargetList()->selectRow(11);
  dialog.FieldList()->selectRow(1);
  dialog.OnAssign();
  EXPECT_TRUE(boundary->isHidden());
  EXPECT_TRUE(boundaryStyles->isEnabled());
  dialog.OnOk();
  const AttributeMappingChoice& choice = dialog.Choice();
  EXPECT_EQ(choice.colour, 0xC0C0C0u);
  EXPECT_EQ(choice.style, 6);
  EXPECT_EQ(choice.boundaryColour, 0xA0A0A0u);
  EXPECT_EQ(choice.boundaryStyle, 1);
  EXPECT_EQ(choice.mapping.source[AttributeMapping::kBoundaryColour], 1);
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
