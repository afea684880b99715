// The two-column lists of the item-mapping dialogs (attribute items against the fields of an
// imported or exported file): read-only rows, one chosen at a time.
#pragma once

#include <span>
#include <string>
#include <vector>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// A list of no rows with two headed columns of the given widths, named by its control
// number; movableColumns lets the user drag the columns into another order.
QTableWidget* MakeMappingList(int id, const char* first, const char* second, int width1, int width2,
                              QWidget* parent, bool movableColumns = false);
// The chosen row, -1 when none is.
int SelectedRow(const QTableWidget* list);
// Puts the two texts (UTF-8) into row.
void SetRow(QTableWidget* list, int row, const std::string& a, const std::string& b);

// The "<<  設定" and "解除" buttons that stand between the two lists, centred in their
// column; Enter never presses them.
struct MappingButtons {
  QVBoxLayout* column;
  QPushButton* assign;
  QPushButton* clear;
};
MappingButtons MakeMappingButtons(int assignId, int clearId, QWidget* parent);

// "01", "02" ...: the field numbers the lists show.
std::string TwoDigits(int n);

// The target list's rows: each item's name with the number of the field it takes, blank when
// none; the choice is kept.
void ShowTargetRows(QTableWidget* targets, const std::vector<std::string>& names,
                    std::span<const int> numbers);
// The field list's rows: one record's texts, numbered from 1; the choice is kept where the row
// still exists. The counter shows "current/count".
void ShowFieldRows(QTableWidget* fields, const std::vector<std::string>& texts, QLineEdit* counter,
                   int current, int count);

// The assign button: the chosen target item takes the chosen field's number (from 1). The
// clear button: it takes 0. When an item, or for assign a field, is not chosen, the warning
// names what to choose and -1 comes back; otherwise the item's row.
int AssignChosenField(const QTableWidget* targets, const QTableWidget* fields, std::span<int> numbers,
                      const char* chooseTarget, const char* chooseField);
int ClearChosenItem(const QTableWidget* targets, std::span<int> numbers, const char* chooseTarget);
// After an assign or a clear the next item is chosen, so items can be set one after another.
void ChooseRowBelow(QTableWidget* targets, int row);

// The control numbers of a mapping dialog's lists, buttons and record counter.
struct MappingPanelIds {
  int targets;
  int fields;
  int assign;
  int clear;
  int previous;
  int next;
  int counter;
};

// The lists of a mapping dialog side by side: "Vandrelokの項目一覧" over the target list
// ("項目名", "対応番号"), the assign and clear buttons, fieldTitle over the field list
// ("番号", "内容") and under it 前へ, the record counter and 次へ, after stepLabel when one
// is given. Enter presses neither stepping button.
struct MappingPanel {
  QHBoxLayout* row;
  QTableWidget* targets;
  QTableWidget* fields;
  QLabel* fieldTitle;
  QLineEdit* counter;
  QPushButton* assign;
  QPushButton* clear;
  QPushButton* previous;
  QPushButton* next;
};
MappingPanel MakeMappingPanel(QWidget* parent, const MappingPanelIds& ids, const char* fieldTitle,
                              const char* stepLabel = nullptr);

// The record 前へ (next false) or 次へ goes to from current among count records, wrapping
// at both ends.
int StepRecord(int current, int count, bool next);

// "OK" (1) and "ｷｬﾝｾﾙ" (2, which rejects the dialog) in a button box added to layout; the OK
// button, for the dialog to connect.
QPushButton* AddMappingOkCancel(QDialog* dialog, QVBoxLayout* layout);

