// The field definition editor of a dBase table: the checks of one field, the limits of the
// list (255 fields, records under 4,000 bytes), moving and deleting rows, and what the
// restructuring does to the values; the two dialogs driven as the user drives them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "attributes/DbfFieldEditor.h"
#include "attributes/ui/CDbfFieldDlg.h"
#include "formats/dbase/Dbase.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"

namespace {

// A table of the given fields and n records whose text fields hold "<name><record>".
Dbase MakeTable(const std::vector<DbaseField>& fields, int n) {
  Dbase table;
  // The -1 entries create the fields without a source. EXPECT is used since the function returns a
  // value, which rules out ASSERT.
  EXPECT_TRUE(table.RestructureFields(fields, std::vector<int>(fields.size(), -1)));
  table.AppendBlankRecords(n);
  // With n = 0 the loop does not run and the table has fields but no records, which is enough for
  // the tests of the limits.
  for (int r = 1; r <= n; ++r) {
    for (int f = 0; f < table.FieldCount(); ++f) {
      // Fields of another kind than text get ten times the record number: record 3 holds "30".
      table.SetText(r, f, table.GetField(f)->kind == kDbaseText ? table.GetField(f)->Name() + std::to_string(r)
                                                                : std::to_string(10 * r));
    }
  }
  return table;
}

TEST(DbfFieldInput, ChecksInTheirOrderAndTheDescriptorItMakes) {
  struct Case {
    // The input carries name, type choice, length and decimals; the last two are text as typed, so
    // blanks and non-numbers reach the checks.
    DbfFieldInput input;
    // The length must exceed the decimals by 2. Real 5 with 3 decimals leaves 2 and passes, 5 with
    // 4 leaves 1 and fails. With this flag set the rule covers text as well, blank decimals
    // counting as 0, so length 1 fails and 2 passes.
    bool joinDialog;
    const char* refusal;  // nullptr: accepted
    char letter;
    // length is the width the user gave, size a separate count: equal to the length for text, 4
    // for the integer and 8 for the real.
    int kind, length, decimals, size;
    const char* note;
  } const cases[] = {
      {{"", kChoiceText, "5", ""}, false, "フィールド名を入力して下さい。", 0, 0, 0, 0, 0, "no name"},
      {{"五文字の名", kChoiceText, "5", ""}, false, nullptr, 'C', kDbaseText, 5, 0, 5, "ten bytes of five double-byte characters"},
      {{"五文字の名前", kChoiceText, "5", ""}, false, "フィールド名は半角10文字以下で指定して下さい。", 0, 0, 0, 0, 0, "twelve bytes"},
      {{"ABCDEFGHIJK", kChoiceText, "5", ""}, false, "フィールド名は半角10文字以下で指定して下さい。", 0, 0, 0, 0, 0, "eleven bytes"},
      {{"T", kChoiceText, "1", ""}, false, nullptr, 'C', kDbaseText, 1, 0, 1, "a text of length 1"},
      {{"T", kChoiceText, "255", ""}, false, "長さは、1～254で指定して下さい。", 0, 0, 0, 0, 0, "text maximum"},
      {{"T", kChoiceText, "x", ""}, false, "長さは、1～254で指定して下さい。", 0, 0, 0, 0, 0, "no number"},
      {{"I", kChoiceInteger, "9", ""}, false, nullptr, 'N', kDbaseInteger, 9, 0, 4, "integer of 9"},
      {{"I", kChoiceInteger, "10", ""}, false, "長さは、1～9で指定して下さい。", 0, 0, 0, 0, 0, "integer of 10"},
      {{"R", kChoiceReal, "5", "3"}, false, nullptr, 'N', kDbaseReal, 5, 3, 8, "real 5.3"},
      {{"R", kChoiceReal, "5", "4"}, false, "長さは、小数点以下桁数より 2 以上大きくして下さい。", 0, 0, 0, 0, 0, "real 5.4"},
      {{"R", kChoiceReal, "21", "0"}, false, "長さは、1～20で指定して下さい。", 0, 0, 0, 0, 0, "real maximum"},
      {{"R", kChoiceReal, "20", "18"}, false, "小数点以下桁数は、0～17で指定して下さい。", 0, 0, 0, 0, 0, "decimals"},
      {{"R", kChoiceReal, "5", "-1"}, false, "小数点以下桁数は、0～17で指定して下さい。", 0, 0, 0, 0, 0, "negative decimals"},
      {{"T", kChoiceText, "1", ""}, true, "長さは、小数点以下桁数より 2 以上大きくして下さい。", 0, 0, 0, 0, 0,
       "the join's dialog wants two for every type"},
      {{"T", kChoiceText, "2", ""}, true, nullptr, 'C', kDbaseText, 2, 0, 2, "and takes two"},
  };
  for (const Case& c : cases) {
    // The field starts as a date named OLD, so an accepted input has to replace name, letter and
    // kind. The offset of 12 is there to show that it is left alone.
    DbaseField field = DbaseField::Make("OLD", 'D', 8, 0);
    field.offset = 12;
    const DbaseField before = field;
    const std::optional<std::string> refusal = ApplyDbfFieldInput(c.input, c.joinDialog, field);
    if (c.refusal != nullptr) {
      ASSERT_TRUE(refusal.has_value()) << c.note;
      EXPECT_EQ(*refusal, c.refusal) << c.note;
      // A refused input must not leave a half-changed field behind; the name is compared with the
      // copy taken before the call.
      EXPECT_EQ(field.Name(), before.Name()) << c.note;
      continue;
    }
    ASSERT_FALSE(refusal.has_value()) << c.note << ": " << *refusal;
    EXPECT_EQ(field.Name(), c.input.name) << c.note;
    EXPECT_EQ(field.typeLetter, c.letter) << c.note;
    EXPECT_EQ(field.kind, c.kind) << c.note;
    EXPECT_EQ(field.length, c.length) << c.note;
    EXPECT_EQ(field.decimals, c.decimals) << c.note;
    EXPECT_EQ(field.size, c.size) << c.note;
    EXPECT_EQ(field.offset, 12) << "the offset is the table's business";
  }
}

TEST(DbfFieldEditor, LimitsOfTheListAndOfTheRecord) {
  // 254 fields of length 10 take one more; 255 refuse the next.
  std::vector<DbaseField> fields;
  // 254 * 10 = 2,540 bytes, well under the record limit, so the number of fields alone decides
  // here.
  for (int i = 0; i < 254; ++i) fields.push_back(DbaseField::Make("F" + std::to_string(i), 'C', 10, 0));
  Dbase table = MakeTable(fields, 0);
  DbfFieldEditor editor(table);
  EXPECT_TRUE(editor.CanAdd());
  editor.Append(DbaseField::Make("LAST", 'C', 10, 0));
  std::string refusal;
  // The message is written through the optional pointer; the call above asks the same question
  // without one.
  EXPECT_FALSE(editor.CanAdd(&refusal));
  EXPECT_EQ(refusal, "フィールドの最大数は 255 です\n");

  // Record lengths: 3,999 pass, 4,000 are refused with the sum.
  struct Case {
    // Fifteen fields of 254 make 3,810 bytes; 189 more give 3,999 and 190 give 4,000.
    std::vector<int> lengths;
    const char* refusal;
  } const cases[] = {
      {{254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 189}, nullptr},
      {{254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 190},
       "レコード長が 4000 になります。\n4,000未満となるようにして下さい。"},
  };
  for (const Case& c : cases) {
    std::vector<DbaseField> f;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) f.push_back(DbaseField::Make("F" + std::to_string(i), 'C', c.lengths[i], 0));
    Dbase t = MakeTable({DbaseField::Make("A", 'C', 1, 0)}, 0);
    DbfFieldEditor e(t);
    // The one-byte field the table began with has to go from the editor's list, or it would add
    // its byte and turn 3,999 into a refused 4,000.
    e.Delete(0);
    for (const DbaseField& field : f) e.Append(field);
    const std::optional<std::string> r = e.CheckForApply();
    EXPECT_EQ(r.has_value(), c.refusal != nullptr);
    // Both are tested before use, so that a wrong outcome is reported by the line above and not by
    // reading an empty optional or a null text.
    if (r && c.refusal) {
      EXPECT_EQ(*r, c.refusal);
    }
  }
}

TEST(DbfFieldEditor, RowsMoveAndGoAndTheValuesFollowTheirFields) {
  Dbase table = MakeTable({DbaseField::Make("NAME", 'C', 20, 0), DbaseField::Make("POP", 'N', 6, 0),
                           DbaseField::Make("CODE", 'C', 6, 0)},
                          3);
  // Seven double-byte characters, 14 bytes, fit the 20 of NAME now and are cut when the field
  // shrinks to 4.
  table.SetText(2, 0, "東京都千代田区");
  // The editor works on its own list of fields. The table keeps its old structure until Apply,
  // which is why Unchanged can compare the two.
  DbfFieldEditor editor(table);
  EXPECT_TRUE(editor.Unchanged(table));
  EXPECT_EQ(editor.MoveUp(0), 0) << "the first row stays";
  EXPECT_EQ(editor.MoveDown(2), 2) << "the last row stays";
  EXPECT_TRUE(editor.Unchanged(table));
  // The moves return the row where the field now stands, here 1, so that a caller can keep it
  // selected.
  EXPECT_EQ(editor.MoveDown(0), 1);
  // Entry i names the original field that row i came from: POP (1) is now first, NAME (0) second,
  // and CODE (2) has not moved. Apply needs this to carry the values along.
  EXPECT_EQ(editor.Mapping(), (std::vector<int>{1, 0, 2}));
  EXPECT_FALSE(editor.Unchanged(table));
  EXPECT_EQ(editor.Delete(2), 1) << "the last row gone: the new last one";
  // NAME shortened from 20 to 4 bytes, a field added.
  DbfFieldInput shorter{"NAME", kChoiceText, "4", ""};
  // Row 1 is NAME since the move. The change goes into the editor's field in place, and its link
  // to the old values stays.
  ASSERT_FALSE(ApplyDbfFieldInput(shorter, false, editor.Field(1)).has_value());
  editor.Append(DbaseField::Make("NEW", 'N', 5, 0));
  ASSERT_TRUE(editor.Apply(table));
  ASSERT_EQ(table.FieldCount(), 3);
  EXPECT_EQ(table.GetField(0)->Name(), "POP");
  EXPECT_EQ(table.GetField(1)->Name(), "NAME");
  for (int r = 1; r <= 3; ++r) {
    // POP was field 1 and is read here as field 0, so the values have moved with the definition.
    EXPECT_EQ(table.GetInt(r, 0), 10 * r) << "integers keep their values";
    EXPECT_EQ(table.GetText(r, 2).value_or("?"), "0") << "a new integer field is 0";
  }
  EXPECT_EQ(table.GetText(1, 1).value_or(""), "NAME") << "the first four bytes of NAME1";
  EXPECT_EQ(table.GetText(2, 1).value_or(""), "東京") << "four bytes are two double-byte characters";
}

// The dialogs as the user drives them.
TEST(CDbfFieldDlg, ButtonsKeysAndTheOneFieldDialog) {
  platform::ScopedRecordingUi ui;
  // The date field sits in row 1, the row the test opens, moves and finally expects back as it
  // was.
  Dbase table = MakeTable({DbaseField::Make("NAME", 'C', 20, 0), DbaseField::Make("DAY", 'D', 8, 0)}, 2);
  {
    // The inner block destroys the dialog before the table is looked at again.
    CDbfFieldDlg dialog(table);
    QTableWidget* list = dialog.List();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text().toStdString(), "文字列") << "a date is shown as text";
    EXPECT_EQ(list->item(0, 2)->text().toStdString(), "20");
    auto* del = dialog.findChild<QPushButton*>("1072");
    EXPECT_FALSE(del->isEnabled()) << "no row selected";
    dialog.SelectRow(1);
    EXPECT_TRUE(del->isEnabled());
    // Enter and Esc do nothing in the dialog.
    dialog.show();
    // A QDialog normally presses its default button on Enter and rejects on Esc; either would hide
    // the window and fail the check below.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    // The date field opened and confirmed becomes a text field of the same length; its type
    // cannot change.
    testsupport::OnDialog("526", [](QWidget* item) {
      EXPECT_FALSE(item->findChild<QComboBox*>("1231")->isEnabled());
      EXPECT_FALSE(item->findChild<QLineEdit*>("1123")->isEnabled());
      EXPECT_EQ(item->findChild<QLineEdit*>("1122")->text().toStdString(), "8");
      testsupport::Click(item, "1");
    });
    // Row 1 is still selected. The one-field dialog opens inside this call, so the handler that
    // answers it has to be registered beforehand.
    dialog.OnChange();
    // The change is in the working list alone; the table still has letter D, as the check after
    // the cancel shows.
    EXPECT_EQ(dialog.Working().Fields()[1].typeLetter, 'C');
    // A new real: the decimals open when "実数" is chosen.
    testsupport::OnDialog("526", [](QWidget* item) {
      auto* type = item->findChild<QComboBox*>("1231");
      EXPECT_TRUE(type->isEnabled());
      EXPECT_EQ(type->count(), 3);
      EXPECT_EQ(type->itemText(1).toStdString(), "整数（9桁以下）");
      item->findChild<QLineEdit*>("1121")->setText("RATE");
      type->setCurrentIndex(kChoiceReal);
      // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
      // the signal is sent by hand to open the decimals.
      emit type->activated(kChoiceReal);
      EXPECT_EQ(item->findChild<QLineEdit*>("1123")->text().toStdString(), "0");
      item->findChild<QLineEdit*>("1122")->setText("5");
      item->findChild<QLineEdit*>("1123")->setText("4");
      testsupport::Click(item, "1");
      EXPECT_TRUE(item->isVisible()) << "5 with 4 decimals is refused";
      // The same handler corrects the entry and confirms again, because the refusal left the
      // dialog open and OnAdd is still waiting for it.
      item->findChild<QLineEdit*>("1123")->setText("3");
      testsupport::Click(item, "1");
    });
    dialog.OnAdd();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(2, 1)->text().toStdString(), "実数");
    EXPECT_EQ(list->item(2, 3)->text().toStdString(), "3");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"長さは、小数点以下桁数より 2 以上大きくして下さい。"}));
    // Delete the last row: the new last one is selected.
    dialog.SelectRow(2);
    dialog.OnDelete();
    EXPECT_EQ(dialog.SelectedRow(), 1);
    // Up moves the selected row and keeps it selected.
    dialog.OnMoveUp();
    EXPECT_EQ(dialog.SelectedRow(), 0);
    EXPECT_EQ(list->item(0, 0)->text().toStdString(), "DAY");
    // Rejecting drops the changed type, the added and deleted row and the move together.
    dialog.reject();
  }
  EXPECT_EQ(table.FieldCount(), 2) << "cancel leaves the table";
  EXPECT_EQ(table.GetField(1)->typeLetter, 'D');

  // OK without a change ends as cancelled and leaves the table alone.
  CDbfFieldDlg unchanged(table);
  // OK compares the working list with the table, finds them equal and reports Rejected, so a
  // caller sees no difference from a cancel.
  unchanged.accept();
  EXPECT_EQ(unchanged.result(), QDialog::Rejected);
}

}  // namespace
