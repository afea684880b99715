// The field pickers and the table choice on the offscreen platform: columns and cells of
// each table, what a heading click returns, the window's width, and the order in which a
// layer's column is asked for.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <string>
#include <vector>

#include "attributes/ui/FieldPickers.h"
#include "formats/dbase/Dbase.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Goes through the model and not the painted view, so the pickers can be checked without being
// shown. The result is in column order, which lets a test use a heading's position as its column
// number.
std::vector<std::string> Headings(const FieldPickerDlg& picker) {
  std::vector<std::string> out;
  const QAbstractItemModel* model = picker.List()->model();
  for (int c = 0; c < model->columnCount(); ++c) {
    out.push_back(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  }
  return out;
}

// Row and column both count from 0. A cell without a value also comes out as "", because an
// invalid QVariant converts to an empty string.
std::string Cell(const FieldPickerDlg& picker, int row, int column) {
  const QAbstractItemModel* model = picker.List()->model();
  return model->data(model->index(row, column), Qt::DisplayRole).toString().toStdString();
}

// A heading that reports no alignment gives empty flags and so counts as not right aligned.
bool RightAligned(const FieldPickerDlg& picker, int column) {
  const QVariant a = picker.List()->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
  return (a.value<Qt::Alignment>() & Qt::AlignRight) != 0;
}

// The loop runs the same checks on a layer of each geometry kind; the rest looks at cell text for
// polygons and for a line layer with the road layout. No dialog is executed: OnHeading is called
// directly, as a click would do.
TEST(AtrListDlg2, ColumnsOfEachKindAndAClickReturnsItsColumn) {
  const struct {
    Gen* (*make)(Gen&);
    std::size_t columns;
    const char* last;
  } kinds[] = {{layerfixtures::MakePointLayer, 12, "記号"},
               {layerfixtures::MakeLineLayer, 13, "距離(m)"},
               {layerfixtures::MakePolygonLayer, 16, "周長(m)"},
               {layerfixtures::MakeTextLayer, 11, "表示色"}};
  for (const auto& k : kinds) {
    Gen layer;
    k.make(layer);
    layer.SetDisplayName("x.gen");
    // The picker writes its answer through this reference, so the variable is declared first and
    // outlives the dialog. -5 is no column number, which makes an untouched result visible.
    int result = -5;
    CAtrListDlg2 picker(layer, result);
    EXPECT_EQ(picker.objectName(), "531");
    EXPECT_EQ(picker.windowTitle().toStdString(), "x.gen  項目名をクリックして下さい。");
    const std::vector<std::string> headings = Headings(picker);
    // Must stop the test on a mismatch, since the lines below index into the vector and call
    // front() and back().
    ASSERT_EQ(headings.size(), k.columns);
    EXPECT_EQ(headings.front(), "UserID");
    EXPECT_EQ(headings[1], "タイトル");
    EXPECT_EQ(headings.back(), k.last);
    EXPECT_TRUE(RightAligned(picker, 0));
    EXPECT_FALSE(RightAligned(picker, 1));
    EXPECT_TRUE(RightAligned(picker, 10));
    // Has to precede the valid click: once OnHeading(3) has stored 3, an ignored call could no
    // longer be told from the starting value.
    picker.OnHeading(-1);
    EXPECT_EQ(result, -5) << "a negative column is ignored";
    picker.OnHeading(3);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
  }
  Gen polygons;
  layerfixtures::MakePolygonLayer(polygons);
  // Polygons are numbered from 1 and rows from 0, so this area appears in row 1. The cell drops
  // the fraction and groups the digits: 1234567.4 reads 1,234,567.
  polygons.Polygon(2).area = 1234567.4;
  int result = -1;
  CAtrListDlg2 picker(polygons, result);
  EXPECT_EQ(Cell(picker, 1, 0), "32");
  EXPECT_EQ(Cell(picker, 1, 1), "面2");
  EXPECT_EQ(Cell(picker, 1, 11), "8") << "塗り";
  EXPECT_EQ(Cell(picker, 1, 14), "1,234,567");

  Gen road;
  layerfixtures::MakeLineLayer(road);
  // Set before the picker is built. With this layout a line layer has 15 columns where the plain
  // one in the loop above has 13.
  road.SetAttributeLayout(kAttributeLayoutRoad);
  // One field feeds several columns: it is split at the comma, giving r2 in column 7 and r3 in
  // column 8, while column 9 stays blank as there is no third part.
  road.GetAttributes(1)->fields[5] = "r2,r3";
  road.Line(1).length = 2500.4;
  CAtrListDlg2 roads(road, result);
  const std::vector<std::string> headings = Headings(roads);
  ASSERT_EQ(headings.size(), 15u);
  EXPECT_EQ(headings[4], "区間延長");
  EXPECT_EQ(headings[14], "線種");
  EXPECT_FALSE(RightAligned(roads, 4)) << "the twelve road columns read from the left";
  EXPECT_EQ(Cell(roads, 0, 4), "2,500");
  EXPECT_EQ(Cell(roads, 0, 7), "r2");
  EXPECT_EQ(Cell(roads, 0, 8), "r3");
  EXPECT_EQ(Cell(roads, 0, 9), "");
}

// The first CSV column is the key and is not counted in the result, so the number handed back is
// that of a data column: heading 1 gives 0.
TEST(CsvListDlg2, TheKeyColumnChoosesNothingAndTheNextOneGivesZero) {
  testsupport::TempDir dir;
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  const std::string path = (dir.path() / "t.csv").string();
  testsupport::WriteFileBytes(path, platform::Cp932FromUtf8("ID,name,pop\r\n101,x,1\r\n103,z,3\r\n"));
  ASSERT_EQ(layer.LoadJoinCsv(path), kResultSuccess);
  int result = -1;
  CCsvListDlg2 picker(layer, result);
  EXPECT_EQ(picker.windowTitle().toStdString(), path);
  EXPECT_EQ(Headings(picker), (std::vector<std::string>{"ID", "name", "pop"}));
  EXPECT_EQ(picker.List()->model()->rowCount(), 2);
  EXPECT_EQ(Cell(picker, 1, 1), "z");
  // The columns holding numbers, ID and pop, are right aligned and name is not. CCsvListDlg3
  // differs: its key column stays on the left even with digits in it.
  EXPECT_TRUE(RightAligned(picker, 0));
  EXPECT_FALSE(RightAligned(picker, 1));
  EXPECT_TRUE(RightAligned(picker, 2));
  // A click on the key leaves the result at -1 and does not accept the dialog, so the same picker
  // can still take the next click.
  picker.OnHeading(0);
  EXPECT_EQ(result, -1);
  EXPECT_NE(picker.result(), QDialog::Accepted);
  // Raises the header's own signal in place of calling OnHeading, which also proves that the two
  // are connected.
  picker.List()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(picker.result(), QDialog::Accepted);
}

// Unlike the joined CSV picker, these two return the clicked heading's number unchanged, because
// neither sets a key column apart.
TEST(DbfListDlg2AndCsvListDlg3, ColumnsAndResults) {
  GenEx dbf;
  dbf.SetGeometryKind(kKindPoint);
  dbf.SetPathName("/tmp/a.shp");
  const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 12, 0), DbaseField::Make("POP", 'N', 6, 0)};
  ASSERT_TRUE(dbf.Table().RestructureFields(fields, std::vector<int>(fields.size(), -1)));
  GenPoint p;
  dbf.AppendPoint(p);
  dbf.Table().AppendBlankRecords(1);
  dbf.Attributes().assign(2, GENATR());
  // Records count from 1 but fields from 0: record 1, field 0 is what the picker shows in row 0,
  // column 0.
  dbf.Table().SetText(1, 0, "東京");
  dbf.Table().SetText(1, 1, "42");
  int result = -1;
  CDbfListDlg2 picker(dbf, result);
  // The title names the table and not the shape file: the path set above ends in .shp and the
  // extension is swapped.
  EXPECT_EQ(picker.windowTitle().toStdString(), "/tmp/a.dbf");
  EXPECT_EQ(Headings(picker), (std::vector<std::string>{"NAME", "POP"}));
  EXPECT_FALSE(RightAligned(picker, 0));
  EXPECT_TRUE(RightAligned(picker, 1));
  EXPECT_EQ(Cell(picker, 0, 0), "東京");
  picker.OnHeading(1);
  EXPECT_EQ(result, 1);

  // Three headings, but the first row has only two values; its missing third cell must read as
  // blank. This picker keeps its answer itself and gives it through Result().
  CCsvListDlg3 file("file.csv", {"key", "a", "b"}, {{"1", "x"}, {"2", "y", "z"}});
  EXPECT_EQ(file.windowTitle().toStdString(), "file.csv");
  EXPECT_EQ(Cell(file, 0, 2), "") << "a short row";
  EXPECT_EQ(Cell(file, 1, 2), "z");
  EXPECT_FALSE(RightAligned(file, 0));
  file.OnHeading(0);
  EXPECT_EQ(file.Result(), 0) << "the key column counts";

  // A table without columns leaves the window empty.
  CCsvListDlg3 empty("none", {}, {{"1"}});
  // The row passed in is dropped too, since without headings there is no column to show it in.
  EXPECT_EQ(empty.List()->model()->columnCount(), 0);
  EXPECT_EQ(empty.List()->model()->rowCount(), 0);
}

// The pickers are given no parent here, so they find the main window themselves; it has to exist
// before they are built.
TEST(FieldPicker, AWideTableIsAsWideAsTheMainWindowsClientArea) {
  QMainWindow main;
  main.resize(500, 400);
  std::vector<std::string> header;
  for (int c = 0; c < 40; ++c) header.push_back("column number " + std::to_string(c));
  CCsvListDlg3 wide("wide", header, {});
  // Forty headings need far more than 500 pixels, so the width stops at that of the main window.
  EXPECT_EQ(wide.width(), 500);
  EXPECT_EQ(wide.height(), 200);
  CCsvListDlg3 narrow("narrow", {"a", "b"}, {});
  EXPECT_LT(narrow.width(), 500);
  // Below the limit the width is the sum of the column widths plus a fixed 50.
  EXPECT_EQ(narrow.width(), 50 + narrow.List()->horizontalHeader()->sectionSize(0) +
                                narrow.List()->horizontalHeader()->sectionSize(1));
}

// The flag changes only the caption of button 1302 among the things checked here; the choice works
// alike in both passes. 1 on entry checks 1302, and picking 1301 and pressing button 1 writes 0
// back.
TEST(CsvSrcDlg, TheChoiceGoesInAndOut) {
  for (const bool shp : {false, true}) {
    int choice = 1;
    CCsvSrcDlg dialog(choice, shp);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "表データの選択");
    auto* joined = dialog.findChild<QRadioButton*>("1302");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->text().toStdString(), shp ? "DBFデータ" : "結合しているCSVデータ");
    EXPECT_TRUE(joined->isChecked());
    dialog.findChild<QRadioButton*>("1301")->click();
    dialog.findChild<QAbstractButton*>("1")->click();
    EXPECT_EQ(choice, 0);
  }
}

TEST(PickLayerColumn, ALayerWithoutJoinedRowsGoesStraightToTheAttributePicker) {
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  // Starts at 1 so that the 0 expected below proves the function wrote it.
  int table = 1;
  int column = -1;
  int asked = 0;
  // Takes the place of the attribute picker and counts its calls, so the first half needs no
  // window at all.
  const auto attributes = [&](const Gen&, int& out) {
    ++asked;
    out = 4;
    return true;
  };
  ASSERT_TRUE(PickLayerColumn(layer, table, column, attributes, nullptr));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(column, 4);

  // With joined rows the table choice comes first; choosing the joined table opens its
  // picker, where a click on the second column gives 0.
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "t.csv").string();
  testsupport::WriteFileBytes(path, platform::Cp932FromUtf8("ID,name\r\n101,x\r\n"));
  ASSERT_EQ(layer.LoadJoinCsv(path), kResultSuccess);
  int step = 0;
  QTimer driver;
  // PickLayerColumn blocks while its dialogs are open, so they are worked from a timer that fires
  // inside their event loops. It must be running before the call. The step counter lets each
  // dialog be answered once and only in the expected order.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* active = QApplication::activeModalWidget();
    // A tick may come while no dialog is open; the next one tries again.
    if (active == nullptr) return;
    if (auto* source = dynamic_cast<CCsvSrcDlg*>(active); source != nullptr && step == 0) {
      ++step;
      source->findChild<QRadioButton*>("1302")->click();
      source->findChild<QAbstractButton*>("1")->click();
    } else if (auto* picker = dynamic_cast<FieldPickerDlg*>(active); picker != nullptr && step == 1) {
      ++step;
      // Accepts the picker, which ends its loop and lets PickLayerColumn return.
      picker->OnHeading(1);
    }
  });
  driver.start(10);
  // Reset to 0, while column still holds 4 from the first half, so both values expected below must
  // come from this call.
  table = 0;
  ASSERT_TRUE(PickLayerColumn(layer, table, column, attributes, nullptr));
  EXPECT_EQ(step, 2);
  EXPECT_EQ(table, 1);
  EXPECT_EQ(column, 0);
  // Still 1 from the first half: choosing the joined table bypasses the attribute callback.
  EXPECT_EQ(asked, 1);
}

}  // namespace
