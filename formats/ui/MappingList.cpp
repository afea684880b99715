/*
 * Builds and serves the pair of lists with which a dialog maps items to the fields of a file. The
 * functions keep no state: the mapping is the caller's array of numbers, one per target row,
 * holding the field's row plus one or 0 for none. AssignChosenField and ClearChosenItem change
 * only that array, so the caller must then run ShowTargetRows to make the change visible, and may
 * use ChooseRowBelow to move on. The conversion between rows and numbers depends on field rows
 * standing in field order.
 */
#include "formats/ui/MappingList.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"

QTableWidget* MakeMappingList(int id, const char* first, const char* second, int width1, int width2,
                              QWidget* parent, bool movableColumns) {
  auto* list = new QTableWidget(0, 2, parent);
  list->setObjectName(Number(id));
  list->setHorizontalHeaderLabels({FromUtf8(first), FromUtf8(second)});
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->verticalHeader()->setVisible(false);
  // Dragging a column changes only its visual position; SetRow's columns 0 and 1 still mean the
  // same cells.
  list->horizontalHeader()->setSectionsMovable(movableColumns);
  // The last column fills the remaining space, so width2 does not fix the width it is shown with.
  list->horizontalHeader()->setStretchLastSection(true);
  list->setColumnWidth(0, width1);
  list->setColumnWidth(1, width2);
  return list;
}

// Selection is by whole row, so whichever selected cell comes first gives the same row. Only cells
// that hold an item are reported, so a row must have been filled by SetRow to count as chosen.
int SelectedRow(const QTableWidget* list) {
  const QList<QTableWidgetItem*> items = list->selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

// The row must already exist. The table takes ownership of the new items and deletes those they
// replace.
void SetRow(QTableWidget* list, int row, const std::string& a, const std::string& b) {
  list->setItem(row, 0, new QTableWidgetItem(FromUtf8(a)));
  list->setItem(row, 1, new QTableWidgetItem(FromUtf8(b)));
}

// The buttons belong to parent, but the column layout has no owner until the caller adds it to
// another layout.
MappingButtons MakeMappingButtons(int assignId, int clearId, QWidget* parent) {
  MappingButtons buttons{new QVBoxLayout, NumberedButton(FromUtf8("<<  設定"), assignId, parent),
                         NumberedButton(FromUtf8("解除"), clearId, parent)};
  buttons.column->addStretch();
  for (QPushButton* b : {buttons.assign, buttons.clear}) {
    b->setAutoDefault(false);
    buttons.column->addWidget(b);
  }
  buttons.column->addStretch();
  return buttons;
}

// Pads to at least two digits and cuts nothing off: 7 gives "07" and 100 gives "100".
std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

void ShowTargetRows(QTableWidget* targets, const std::vector<std::string>& names,
                    std::span<const int> numbers) {
  const int selected = SelectedRow(targets);
  targets->setRowCount(static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    // numbers may be shorter than names, the missing entries counting as 0: three names with {2,
    // 0} show "02", blank and blank.
    const int number = i < numbers.size() ? numbers[i] : 0;
    SetRow(targets, static_cast<int>(i), names[i], number > 0 ? TwoDigits(number) : std::string());
  }
  if (selected >= 0) targets->selectRow(selected);
}

void ShowFieldRows(QTableWidget* fields, const std::vector<std::string>& texts, QLineEdit* counter,
                   int current, int count) {
  // Read before the row count changes, because removing rows also removes their selection.
  const int selected = SelectedRow(fields);
  fields->setRowCount(static_cast<int>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SetRow(fields, static_cast<int>(i), TwoDigits(static_cast<int>(i) + 1), texts[i]);
  }
  if (selected >= 0 && selected < fields->rowCount()) fields->selectRow(selected);
  char text[64];
  // current is printed as given, while StepRecord counts from 0, so a caller that wants the first
  // record shown as 1 must add one.
  std::snprintf(text, sizeof text, "%d/%d", current, count);
  counter->setText(QString::fromLatin1(text));
}

// The target is checked first, so with nothing chosen in either list only chooseTarget is shown.
// Numbers stay as they were on failure. Choosing field row 4 stores 5, which the target list shows
// as "05". Other items are not looked at, so several may take the same field.
int AssignChosenField(const QTableWidget* targets, const QTableWidget* fields, std::span<int> numbers,
                      const char* chooseTarget, const char* chooseField) {
  const int item = SelectedRow(targets);
  if (item < 0 || static_cast<std::size_t>(item) >= numbers.size()) {
    // The message goes in as an argument, so a percent sign in it is not read as a format.
    ShowWarning("%s", chooseTarget);
    return -1;
  }
  const int field = SelectedRow(fields);
  if (field < 0) {
    ShowWarning("%s", chooseField);
    return -1;
  }
  numbers[static_cast<std::size_t>(item)] = field + 1;
  return item;
}

// Clearing an item that has no field also succeeds and returns its row.
int ClearChosenItem(const QTableWidget* targets, std::span<int> numbers, const char* chooseTarget) {
  const int item = SelectedRow(targets);
  if (item < 0 || static_cast<std::size_t>(item) >= numbers.size()) {
    ShowWarning("%s", chooseTarget);
    return -1;
  }
  numbers[static_cast<std::size_t>(item)] = 0;
  return item;
}

// On the last row the choice stays where it is. A failed assign or clear must be filtered out
// before this call, since -1 would choose row 0.
void ChooseRowBelow(QTableWidget* targets, int row) {
  if (row + 1 < targets->rowCount()) targets->selectRow(row + 1);
}

// Only builds and arranges the widgets: no button is connected here and both lists start without
// rows, so the dialog connects the clicks and fills the lists. The widgets belong to parent, while
// panel.row still has to be added to the dialog's layout.
MappingPanel MakeMappingPanel(QWidget* parent, const MappingPanelIds& ids, const char* fieldTitle,
                              const char* stepLabel) {
  MappingPanel panel{};
  panel.row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(FromUtf8("Vandrelokの項目一覧"), parent));
  panel.targets = MakeMappingList(ids.targets, "項目名", "対応番号", 100, 60, parent);
  left->addWidget(panel.targets);
  const MappingButtons buttons = MakeMappingButtons(ids.assign, ids.clear, parent);
  panel.assign = buttons.assign;
  panel.clear = buttons.clear;
  auto* right = new QVBoxLayout;
  panel.fieldTitle = new QLabel(FromUtf8(fieldTitle), parent);
  right->addWidget(panel.fieldTitle);
  panel.fields = MakeMappingList(ids.fields, "番号", "内容", 38, 156, parent);
  right->addWidget(panel.fields);
  auto* stepper = new QHBoxLayout;
  panel.previous = NumberedButton(FromUtf8("前へ"), ids.previous, parent);
  panel.next = NumberedButton(FromUtf8("次へ"), ids.next, parent);
  panel.counter = new QLineEdit(parent);
  panel.counter->setObjectName(Number(ids.counter));
  panel.counter->setReadOnly(true);
  panel.counter->setMaximumWidth(90);
  for (QPushButton* b : {panel.previous, panel.next}) b->setAutoDefault(false);
  if (stepLabel != nullptr) stepper->addWidget(new QLabel(FromUtf8(stepLabel), parent));
  stepper->addWidget(panel.previous);
  stepper->addWidget(panel.counter);
  stepper->addWidget(panel.next);
  right->addLayout(stepper);
  panel.row->addLayout(left);
  panel.row->addLayout(buttons.column);
  panel.row->addLayout(right);
  return panel;
}

// With 12 records, next goes from 11 to 0 and previous from 0 to 11. count must be at least 1, as
// previous from 0 would otherwise give -1.
int StepRecord(int current, int count, bool next) {
  if (next) return current + 1 >= count ? 0 : current + 1;
  return current == 0 ? count - 1 : current - 1;
}

// Only cancel is connected here. The accept role alone does not close the dialog, so OK does
// nothing until the caller connects the returned button.
QPushButton* AddMappingOkCancel(QDialog* dialog, QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(FromUtf8("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  QPushButton* cancel = buttons->addButton(FromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return ok;
}
