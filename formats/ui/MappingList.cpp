#include "formats/ui/MappingList.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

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
  list->horizontalHeader()->setSectionsMovable(movableColumns);
  list->horizontalHeader()->setStretchLastSection(true);
  list->setColumnWidth(0, width1);
  list->setColumnWidth(1, width2);
  return list;
}

int SelectedRow(const QTableWidget* list) {
  const QList<QTableWidgetItem*> items = list->selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

void SetRow(QTableWidget* list, int row, const std::string& a, const std::string& b) {
  list->setItem(row, 0, new QTableWidgetItem(FromUtf8(a)));
  list->setItem(row, 1, new QTableWidgetItem(FromUtf8(b)));
}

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
