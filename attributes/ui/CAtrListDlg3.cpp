/*
 * Shows a layer's attribute table so that the user can pick one field by its heading. The
 * constructor reads names and rows once and fills the table; nothing is refreshed afterwards. A
 * heading click goes to OnHeading, which stores the column and ends the dialog.
 */
#include "attributes/ui/CAtrListDlg3.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "draw/controls/ui/DialogParts.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"

namespace {

constexpr int kListId = 1011;
constexpr int kColumnWidth = 60;
constexpr int kStartWidth = 400;
constexpr int kHeight = 200;

}  // namespace

CAtrListDlg3::CAtrListDlg3(const Gen& layer, QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(layer.DisplayName()) + QStringLiteral("  項目名をクリックして下さい。"));
  std::vector<std::string> names;
  layer.GetAttributeFieldNames(names);
  std::vector<AttrListRow> rows;
  layer.CollectListRows(rows, false);

  table_ = new QTableWidget(this);
  table_->setObjectName(Number(kListId));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->verticalHeader()->setVisible(false);
  table_->setColumnCount(static_cast<int>(names.size()));
  // Without field names there are no columns, so the rows are dropped too and the window keeps its
  // starting width.
  table_->setRowCount(names.empty() ? 0 : static_cast<int>(rows.size()));
  for (std::size_t c = 0; c < names.size(); ++c) {
    table_->setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(FromUtf8(names[c])));
    table_->setColumnWidth(static_cast<int>(c), kColumnWidth);
  }
  // The cells show the texts of the standard layout.
  for (std::size_t r = 0; r < rows.size() && !names.empty(); ++r) {
    const GENATR* record = rows[r].attributes;
    if (record == nullptr) continue;
    // Both limits are needed: a record has kAttrFieldCount texts and the table one column per
    // name. Columns beyond the record's texts keep blank cells.
    for (int c = 0; c < kAttrFieldCount && c < static_cast<int>(names.size()); ++c) {
      table_->setItem(static_cast<int>(r), c,
                      new QTableWidgetItem(FromUtf8(std::string(record->fields[static_cast<std::size_t>(c)]))));
    }
  }
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { OnHeading(column); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 3, 2, 3);
  layout->addWidget(table_);
  int width = kStartWidth;
  if (!names.empty()) {
    table_->resizeColumnsToContents();
    // Columns of 60, 80 and 100 give 50 + 240 = 290, which the minimum size below raises to 400.
    width = 50;
    for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
  }
  resize(width, kHeight);
  setMinimumSize(kStartWidth, kHeight);
}

void CAtrListDlg3::OnHeading(int column) {
  if (column < 0 || column >= table_->columnCount()) return;
  // Stored before accept, so Result is valid as soon as the dialog returns.
  result_ = column;
  accept();
}
