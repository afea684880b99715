// The bulk-change dialogs on the offscreen platform: controls set, OK pressed, the layer
// checked; the messages that keep a dialog open; the boxes a chosen value checks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <string>
#include <vector>

#include "attributes/ui/CAttrSetDlg.h"
#include "draw/controls/ui/ColorButton.h"
#include "formats/dbase/Dbase.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// The tests work each bulk-change dialog as a user would and then check the layer, its undo groups
// and the messages shown. Controls are found by their number, which is their object name, and
// number 1 is the button that applies the request. A refused request leaves a message in the
// recording UI and the dialog open, so one test can press several times and compare the messages
// in order at the end. The objects have to be selected before the dialog is built, because it
// reads its starting values from the first selected one. Answers to questions are scripted before
// the press that asks them.
template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = dialog.findChild<T*>(QString::number(id));
  // gtest's ASSERT macros need a function returning void, so a missing control is only recorded
  // here. The null pointer still goes back to the caller, which then crashes on using it.
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// click() emits clicked() as the mouse would, but does nothing on a disabled button.
void Press(QWidget& dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }

// setCurrentIndex() alone does not emit activated(), which Qt keeps for choices made by the user.
// It is sent by hand so that the dialog reacts and checks the matching box.
void ChooseItem(QComboBox* list, int position) {
  list->setCurrentIndex(position);
  emit list->activated(position);
}

TEST(AttrSetDlg, MessagesKeepTheDialogOpenUntilTheRequestIsWhole) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layerfixtures::MakeLineLayer(layer);
  layer.SelectObject(kKindLine, 1);
  CAttrSetDlg dialog(layer);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "属性情報の一括変更");
  EXPECT_EQ(Control<QCheckBox>(dialog, 1022)->text().toStdString(), "線種");
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->count(), 10) << "UserID and the nine names";
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1301)->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1302)->isChecked());

  // Nothing is checked yet, which brings the first of the three messages. The second press has the
  // item box checked without an item, the third the arrow box without a radio button.
  Press(dialog, 1);
  Control<QCheckBox>(dialog, 1021)->setChecked(true);
  Press(dialog, 1);
  Control<QCheckBox>(dialog, 1021)->setChecked(false);
  Control<QRadioButton>(dialog, 1302)->click();
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1024)->isChecked()) << "a radio checks the arrow box";
  // Qt does not let the checked button of an auto-exclusive group be unchecked from code.
  // Switching this off is the way back to neither radio chosen with the arrow box still checked.
  Control<QRadioButton>(dialog, 1302)->setAutoExclusive(false);
  Control<QRadioButton>(dialog, 1302)->setChecked(false);
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"変更する項目を選択して下さい。", "属性の項目を選択して下さい。",
                                                 "矢印の「あり」「なし」を選択して下さい。"}));
  EXPECT_EQ(layer.Undo().GroupCount(), 0);
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  // Item "タイトル" with an empty value asks; No keeps the dialog open, Yes clears.
  Control<QCheckBox>(dialog, 1024)->setChecked(false);
  // Position 0 is UserID, so position 1 is タイトル, the first text field.
  ChooseItem(Control<QComboBox>(dialog, 1231), 1);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1021)->isChecked()) << "choosing an item checks its box";
  // The answer is queued for the question about clearing the value and has to be in place before
  // the press.
  ui.Script({platform::Answer::No});
  Press(dialog, 1);
  EXPECT_EQ(layer.Undo().GroupCount(), 0);
  ui.Script({platform::Answer::Yes});
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(layer.GetAttributes(1)->fields[0], std::string());
  EXPECT_EQ(layer.GetAttributes(2)->fields[0], std::string("線2"));
}

TEST(AttrSetDlg, LineStyleAndColourReachTheSelectedLines) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layerfixtures::MakeLineLayer(layer);  // line 1 style 12 colour 0xFF
  // An arrow is stored as 1000 added to the style, so 1012 is style 12 with an arrow. The list
  // shows only the 12.
  layer.Line(1).lineStyle = 1012;
  layer.SelectObject(kKindLine, 1);
  layer.SelectObject(kKindLine, 2);
  CAttrSetDlg dialog(layer);
  auto* styles = Control<QComboBox>(dialog, 1281);
  EXPECT_EQ(styles->currentData().toInt(), 12) << "the first selected line's style less 1000";
  EXPECT_EQ(Control<ColorButton>(dialog, 1071)->GetColour(), 0xFFu);
  ChooseItem(styles, 2);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isChecked());
  // Read before the press so that the checks hold whatever code stands at position 2 of the list.
  const int code = styles->currentData().toInt();
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(layer.Line(1).lineStyle, 1000 + code) << "the arrow stays";
  EXPECT_EQ(layer.Line(2).lineStyle, code);
  EXPECT_EQ(layer.Line(2).colour, 0xFF00u) << "colour box unchecked";
}

TEST(AttrSetDlg, PointLayersHideTheArrowAndAShapefileLayerListsNoUserId) {
  platform::ScopedRecordingUi ui;
  Gen points;
  layerfixtures::MakePointLayer(points);
  points.SelectObject(kKindPoint, 2);
  CAttrSetDlg dialog(points);
  EXPECT_EQ(Control<QCheckBox>(dialog, 1022)->text().toStdString(), "記号");
  // The dialog is never shown, so isVisible() would be false for each control. isHidden() tells
  // whether this one was hidden on purpose.
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1024)->isHidden());
  EXPECT_TRUE(Control<QComboBox>(dialog, 1281)->isHidden());
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->itemText(0).toStdString(), "UserID");

  GenEx dbf;
  dbf.SetGeometryKind(kKindPoint);
  GenPoint p;
  p.id = 1;
  dbf.AppendPoint(p);
  // Two records for one point: index 0 is the filler and index 1 belongs to the point.
  dbf.Attributes().assign(2, GENATR());
  dbf.SelectObject(kKindPoint, 1);
  CAttrSetDlg shp(dbf);
  auto* items = Control<QComboBox>(shp, 1231);
  EXPECT_EQ(items->itemText(0).toStdString(), "タイトル");
  // Without UserID the list starts at タイトル, so here position 0 means field 0, while on a plain
  // layer field 0 is at position 1. The field must not be taken from the position alone.
  ChooseItem(items, 0);
  Control<QLineEdit>(shp, 1121)->setText("表題");
  Press(shp, 1);
  EXPECT_EQ(dbf.GetAttributes(1)->fields[0], std::string("表題")) << "タイトル is still field 0";
  // Item "UserID" with the value abc sets the id to 0 (a plain layer).
  CAttrSetDlg again(points);
  ChooseItem(Control<QComboBox>(again, 1231), 0);
  Control<QLineEdit>(again, 1121)->setText("abc");
  Press(again, 1);
  EXPECT_EQ(points.Point(2).id, 0);
  // Point 1 is not selected and keeps its id.
  EXPECT_EQ(points.Point(1).id, 101);
}

TEST(AttrSetPolDlg, FillAndBoundaryGoByListPosition) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layerfixtures::MakePolygonLayer(layer);
  layer.SelectObject(kKindPolygon, 2);
  CAttrSetPolDlg dialog(layer);
  EXPECT_EQ(Control<QComboBox>(dialog, 1281)->currentIndex(), 8) << "the polygon's fill code";
  EXPECT_EQ(Control<QComboBox>(dialog, 1282)->currentIndex(), 1);
  EXPECT_EQ(Control<QComboBox>(dialog, 1231)->itemText(0).toStdString(), "UserID");
  Control<QCheckBox>(dialog, 1022)->setChecked(true);
  // An index of -1 means no entry is chosen. With the fill box checked this has to be refused, not
  // written as a code.
  Control<QComboBox>(dialog, 1281)->setCurrentIndex(-1);
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"塗りを選択して下さい。"});
  ChooseItem(Control<QComboBox>(dialog, 1281), 4);
  ChooseItem(Control<QComboBox>(dialog, 1282), 0);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1024)->isChecked());
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The position in the list is itself the stored code, so reordering the entries would change the
  // meaning of what is saved.
  EXPECT_EQ(layer.Polygon(2).fillCode, 4);
  EXPECT_EQ(layer.Polygon(2).boundaryStyle, 0);
  EXPECT_EQ(layer.Polygon(1).fillCode, 3);
}

TEST(AttrSetTxtDlg, TheGuardedValuesReachTheSelectedTexts) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  layerfixtures::MakeTextLayer(layer);
  layer.SelectObject(kKindText, 1);
  CAttrSetTxtDlg dialog(layer);
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1031)->isChecked()) << "the first text has a real size";
  // Sizes are stored in hundredths: a stored 500 is shown as 5.00.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1122)->text().toStdString(), "5.00");
  EXPECT_TRUE(Control<QLineEdit>(dialog, 1121)->text().isEmpty());
  Press(dialog, 1);
  Control<QCheckBox>(dialog, 1021)->setChecked(true);
  Press(dialog, 1);
  Control<QCheckBox>(dialog, 1021)->setChecked(false);
  Control<QLineEdit>(dialog, 1122)->setText("0");
  Control<QCheckBox>(dialog, 1031)->click();
  // Two clicks bring the real-size box back to its old state, yet the size box 1022 stays checked.
  // The size of 0 is therefore part of the next request and is refused.
  Control<QCheckBox>(dialog, 1031)->click();
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isChecked());
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"変更する項目を選択して下さい。", "注記を入力して下さい。",
                                                 "実寸を入力して下さい。"}));
  Control<QLineEdit>(dialog, 1122)->setText("2.345");
  Control<QRadioButton>(dialog, 1301)->click();
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1028)->isChecked());
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // 2.345 is 234.5 hundredths and is stored as 235.
  EXPECT_EQ(layer.Text(1).groundSize, 235) << "rounded half away from zero";
  EXPECT_EQ(layer.Text(1).horizontalPlacement, 0);
  EXPECT_EQ(layer.Text(1).verticalPlacement, 0);
  EXPECT_EQ(layer.Text(1).faceName, "ＭＳ ゴシック") << "font box unchecked";
  EXPECT_EQ(layer.Text(2).groundSize, 500);
}

TEST(CsvSetDlg, SetsOneColumnOfTheJoinedRowsOrOneDbfField) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  const std::string path = (dir.path() / "t.csv").string();
  // The file is written in CP932. Its ID column matches the user ids 101 to 103 of the points, and
  // that is how the rows are joined.
  testsupport::WriteFileBytes(path, platform::Cp932FromUtf8("ID,a,b\r\n101,x,1\r\n102,y,2\r\n103,z,3\r\n"));
  ASSERT_EQ(layer.LoadJoinCsv(path), kResultSuccess);
  layer.SelectObject(kKindPoint, 1);
  layer.SelectObject(kKindPoint, 2);
  CCsvSetDlg dialog(layer);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "結合CSVの一括変更");
  auto* items = Control<QComboBox>(dialog, 1231);
  // Only a and b are offered. The ID column ties the rows to the points and cannot be changed
  // here.
  ASSERT_EQ(items->count(), 2);
  EXPECT_EQ(items->itemText(0).toStdString(), "a");
  Press(dialog, 1);
  items->setCurrentIndex(1);
  ui.Script({platform::Answer::No});
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"項目を選択して下さい。", "値をクリアしますか？"}));
  Control<QLineEdit>(dialog, 1121)->setText("9");
  Press(dialog, 1);
  // Counts changed rows: the two selected points each have one joined row.
  EXPECT_EQ(dialog.Changed(), 2);
  // Rows count from 0, and the fields leave out the ID column, so fields[1] is column b.
  EXPECT_EQ(layer.JoinedCsv().Row(0)->fields[1], std::string("9"));
  EXPECT_EQ(layer.JoinedCsv().Row(1)->fields[1], std::string("9"));
  EXPECT_EQ(layer.JoinedCsv().Row(2)->fields[1], std::string("3")) << "not selected";
  EXPECT_EQ(layer.Undo().GetLastGroupName(), std::optional<std::string>("結合CSVの一括変更"));

  GenEx dbf;
  dbf.SetGeometryKind(kKindPoint);
  const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 12, 0)};
  ASSERT_TRUE(dbf.Table().RestructureFields(fields, std::vector<int>(1, -1)));
  GenPoint p;
  dbf.AppendPoint(p);
  // The table needs a record for the point, as the dialog writes into the record with the object's
  // number.
  dbf.Table().AppendBlankRecords(1);
  dbf.Attributes().assign(2, GENATR());
  dbf.SelectObject(kKindPoint, 1);
  CCsvSetDlg table(dbf);
  EXPECT_EQ(table.windowTitle().toStdString(), "DBFの一括変更");
  Control<QComboBox>(table, 1231)->setCurrentIndex(0);
  Control<QLineEdit>(table, 1121)->setText("名古屋");
  Press(table, 1);
  // Records count from 1 like the objects, while fields count from 0.
  EXPECT_EQ(dbf.Table().GetText(1, 0).value_or(""), "名古屋");
  EXPECT_EQ(dbf.Undo().GetLastGroupName(), std::optional<std::string>("DBFの一括変更"));
}

}  // namespace
