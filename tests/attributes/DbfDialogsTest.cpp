// The dialogs over a shapefile-backed layer's dBase table on the offscreen platform: the
// two field calculations (controls set, OK pressed, the table checked), the label formula
// dialog of both layer classes, and the joined-table search dialogs in their DBF form
// running the search over the table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "attributes/ui/CDbfFieldCalcDlg.h"
#include "attributes/ui/CFieldDispDlg.h"
#include "attributes/ui/CFindAttrDlg.h"
#include "draw/GenDraw.h"
#include "formats/dbase/Dbase.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"

namespace {

template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// Points 1-4 with NAME (text 12), POP (integer 6) and RATE (real 8.2).
void MakeLayer(GenEx& layer) {
  layer.SetGeometryKind(kKindPoint);
  const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 12, 0), DbaseField::Make("POP", 'N', 6, 0),
                                          DbaseField::Make("RATE", 'N', 8, 2)};
  const std::vector<int> none(fields.size(), -1);
  ASSERT_TRUE(layer.Table().RestructureFields(fields, none));
  const char* names[] = {"東京", "大阪", "京都", "奈良"};
  for (int i = 1; i <= 4; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + i;
    p.y = 35.0;
    layer.AppendPoint(p);
  }
  layer.Table().AppendBlankRecords(4);
  layer.Attributes().assign(5, GENATR());
  for (int i = 1; i <= 4; ++i) {
    layer.Table().SetText(i, 0, names[i - 1]);
    layer.Table().SetText(i, 1, std::to_string(10 * i));
  }
}

void Press(QWidget& dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }

// With VANDRELOK_SHOT_DIR set, the dialog as it stands is saved there as name.png, so that
// a person can look at it; nothing otherwise.
void SavePicture(QWidget& dialog, const char* name) {
  const char* dir = std::getenv("VANDRELOK_SHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  dialog.adjustSize();
  dialog.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

TEST(DbfFieldCalcDlg, NumericCalculationFillsTheOutputField) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  MakeLayer(layer);
  CDbfFieldCalcDlg dialog(nullptr, layer);
  EXPECT_EQ(dialog.objectName(), "517");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "DBFのフィールド演算（数値）");
  auto* list = Control<QTreeWidget>(dialog, 1011);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->headerItem()->text(3).toStdString(), "小数点以下桁数");
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "整数");
  EXPECT_EQ(list->topLevelItem(2)->text(1).toStdString(), "実数");
  EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "文字列");
  EXPECT_EQ(list->topLevelItem(2)->text(3).toStdString(), "2");
  auto* output = Control<QComboBox>(dialog, 1231);
  EXPECT_EQ(output->currentIndex(), -1) << "no output field at first";
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked());
  EXPECT_EQ(Control<QAbstractButton>(dialog, 1085)->text().toStdString(), "OR");
  EXPECT_EQ(Control<QAbstractButton>(dialog, 1075)->toolTip().toStdString(), "剰余");

  // OK without an output field, then without a formula: the messages, the dialog stays.
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"出力フィールドを選択して下さい。"}));
  output->setCurrentIndex(2);
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts().back(), "計算式を入力して下さい。");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  // The formula built as the user builds it: a double-click on POP, "＊", typing 0.5.
  emit list->itemDoubleClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, 1121)->toPlainText().toStdString(), "[POP]");
  Press(dialog, 1073);
  Control<QPlainTextEdit>(dialog, 1121)->textCursor().insertText("0.5");
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, 1121)->toPlainText().toStdString(), "[POP] * 0.5");
  // Enter in the formula neither closes the dialog nor breaks the line.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(Control<QPlainTextEdit>(dialog, 1121), &enter);
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, 1121)->toPlainText().toStdString(), "[POP] * 0.5");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  SavePicture(dialog, "dbf-field-calc-numeric-dialog");
  ui.Clear();
  Press(dialog, 1);
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  for (int r = 1; r <= 4; ++r) EXPECT_DOUBLE_EQ(layer.Table().GetDouble(r, 2), 5.0 * r);
  EXPECT_EQ(layer.Undo().GetLastGroupName().value_or(""), "DBFのフィールド演算");
}

TEST(DbfFieldCalcDlg, StringCalculationOverTheSelection) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  MakeLayer(layer);
  layer.Point(2).state = kStateSelected;
  CDbfFieldCalcStrDlg dialog(nullptr, layer);
  EXPECT_EQ(dialog.objectName(), "518");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "DBFのフィールド演算（文字列）");
  EXPECT_EQ(Control<QAbstractButton>(dialog, 1071)->toolTip().toStdString(), "文字列連結");
  EXPECT_EQ(dialog.findChild<QAbstractButton*>("1078"), nullptr) << "seven operators";
  Control<QComboBox>(dialog, 1231)->setCurrentIndex(0);
  Control<QCheckBox>(dialog, 1021)->setChecked(true);
  auto* list = Control<QTreeWidget>(dialog, 1011);
  emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  Press(dialog, 1071);
  emit list->itemDoubleClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(dialog.Formula(), "[NAME] &  [POP] ") << "one blank either side of each piece";
  SavePicture(dialog, "dbf-field-calc-string-dialog");
  // A formula that does not compile keeps the dialog open.
  dialog.SetFormula("[NAME] & [pop]");
  Press(dialog, 1);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"[pop]\nフィールド名が不正です。"}));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  dialog.SetFormula("[NAME] & [POP]");
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(layer.Table().GetText(2, 0).value_or(""), "大阪20");
  EXPECT_EQ(layer.Table().GetText(1, 0).value_or(""), "東京") << "not selected";
}

TEST(FieldDispDlg, StartsFromTheLabelContextAndChecksTheFormula) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  MakeLayer(layer);
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  DrawSetting s = layer.GetDrawSettings();
  s.labelDataSource = DrawSetting::kFromJoinedTable;
  s.SetTableExpression("[NAME]");
  layer.SetDrawSettings(s);

  CFieldDispGenExDlg dialog(nullptr, layer);
  EXPECT_EQ(dialog.objectName(), "519");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "属性表示");
  auto* list = Control<QTreeWidget>(dialog, 1011);
  ASSERT_EQ(list->topLevelItemCount(), 3) << "the dBase fields";
  EXPECT_EQ(dialog.Formula(), "[NAME]");
  Press(dialog, 1075);  // ";": a quoted operand, the label's line break
  Press(dialog, 1071);
  emit list->itemDoubleClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(dialog.Formula(), "[NAME] \";\"  &  [POP] ");
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "two operands side by side do not compile";
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"計算式が不正です。"}));

  dialog.SetFormula("[NAME] & \"-\" & [POP]");
  SavePicture(dialog, "label-formula-dialog-dbf-fields");
  Press(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // Limits: empty, and 256 bytes of CP932 (a full-width character counts two).
  ui.Clear();
  CFieldDispGenExDlg second(nullptr, layer);
  second.SetFormula("");
  Press(second, 1);
  second.SetFormula("\"" + std::string(253, 'a') + "\"");
  Press(second, 1);
  EXPECT_EQ(second.result(), QDialog::Accepted) << "255 bytes";
  CFieldDispGenExDlg third(nullptr, layer);
  third.SetFormula("\"" + std::string(252, 'a') + "あ\"");
  Press(third, 1);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"項目を入力して下さい。", "計算式は256バイト以下で指定して下さい。"}));
  EXPECT_EQ(third.result(), QDialog::Rejected);

  // The attribute context: "UserID" and the nine names, the attribute formula.
  s.labelDataSource = DrawSetting::kFromAttributes;
  s.SetAttributeExpression("[タイトル]");
  layer.SetDrawSettings(s);
  CFieldDispGenExDlg attributes(nullptr, layer);
  EXPECT_EQ(attributes.Formula(), "[タイトル]");
  auto* names = Control<QTreeWidget>(attributes, 1011);
  ASSERT_EQ(names->topLevelItemCount(), 10);
  EXPECT_EQ(names->topLevelItem(0)->text(0).toStdString(), "UserID");

  // EditLabelFormula picks the dialog of the layer's class and answers its formula.
  const std::optional<std::string> edited = EditLabelFormula(nullptr, layer, [](QDialog& d) {
    static_cast<CFieldDispDlg&>(d).SetFormula("[UserID] & [備考]");
    Control<QAbstractButton>(d, 1)->click();
  });
  EXPECT_EQ(edited.value_or("none"), "[UserID] & [備考]");
  EXPECT_FALSE(EditLabelFormula(nullptr, layer, [](QDialog& d) { d.reject(); }).has_value());
}

// The joined-table search dialogs over a shapefile-backed layer: DBF titles, the fields as
// items, and the search of the table.
TEST(FindCsvDlg, DbfFormSearchesTheTable) {
  platform::ScopedRecordingUi ui;
  GenEx layer;
  MakeLayer(layer);
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  std::vector<std::string> fields;
  layer.Table().GetFieldNames(fields);
  CFindCsvDlg text([&](const SearchConditionSet& set) { return layer.SelectByDbfCondition(set); });
  text.ShowDbfTable("areas （点）", fields);
  EXPECT_EQ(text.windowTitle().toStdString(), "文字列検索（DBF）areas （点）");
  ASSERT_EQ(Control<QComboBox>(text, 1231)->count(), 3);
  Control<QComboBox>(text, 1231)->setCurrentIndex(0);
  Control<QComboBox>(text, 1237)->setCurrentIndex(1);  // 中間
  Control<QLineEdit>(text, 1121)->setText("京");
  Press(text, 1071);
  std::vector<int> selected;
  layer.GetSelectedIndices(selected);
  EXPECT_EQ(selected, std::vector<int>({1, 3}));

  CFindCsvNumDlg numeric([&](const SearchConditionSet& set) { return layer.SelectByDbfCondition(set); });
  numeric.ShowDbfTable("areas （点）", fields);
  EXPECT_EQ(numeric.windowTitle().toStdString(), "数値検索（DBF）areas （点）");
  Control<QComboBox>(numeric, 1231)->setCurrentIndex(1);
  Control<QComboBox>(numeric, 1237)->setCurrentIndex(5);  // ≧
  Control<QLineEdit>(numeric, 1121)->setText("30");
  SavePicture(numeric, "dbf-numeric-search-dialog");
  Press(numeric, 1071);
  layer.GetSelectedIndices(selected);
  EXPECT_EQ(selected, std::vector<int>({3, 4}));
  EXPECT_TRUE(ui.Texts().empty());
}

}  // namespace
