// The row lists of the data windows keep their own "selected" flag per row (the layer's
// selection as last seen); these two helpers carry it to and from the table view's
// selection, in runs of rows, so that a list of many thousand rows stays fast.
#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <cstddef>
#include <vector>

// Selects in the view the rows whose flag is set (every column up to lastColumn), makes the
// first of them current and scrolls to it. The index of that first row; -1 when none.
template <class Row>
int SelectFlaggedRows(QTableView& list, const QAbstractItemModel& model,
                      const std::vector<Row>& rows, int lastColumn) {
  QItemSelection selection;
  int first = -1;
  const int n = static_cast<int>(rows.size());
  for (int k = 0; k < n && lastColumn >= 0;) {
    if (rows[static_cast<std::size_t>(k)].selected == 0) {
      ++k;
      continue;
    }
    int end = k;
    while (end + 1 < n && rows[static_cast<std::size_t>(end + 1)].selected != 0) ++end;
    if (first < 0) first = k;
    selection.append(QItemSelectionRange(model.index(k, 0), model.index(end, lastColumn)));
    k = end + 1;
  }
  QItemSelectionModel* selectionModel = list.selectionModel();
  selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
  if (first >= 0) {
    selectionModel->setCurrentIndex(model.index(first, 0), QItemSelectionModel::NoUpdate);
    list.scrollTo(model.index(first, 0));
  }
  return first;
}

// One flag per row (1: selected in the view), rowCount long.
inline std::vector<char> SelectedRowFlags(const QTableView& list, std::size_t rowCount) {
  std::vector<char> states(rowCount, 0);
  for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
    const int top = std::max(range.top(), 0);
    const int bottom = std::min(range.bottom(), static_cast<int>(rowCount) - 1);
    for (int r = top; r <= bottom; ++r) states[static_cast<std::size_t>(r)] = 1;
  }
  return states;
}

// The number of rows whose flag is set.
template <class Row>
int CountFlaggedRows(const std::vector<Row>& rows) {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                        [](const Row& row) { return row.selected != 0; }));
}
