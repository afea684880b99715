// The two-column lists of the item-mapping dialogs (attribute items against the fields of an
// imported or exported file): read-only rows, one chosen at a time.
#pragma once

#include <string>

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
