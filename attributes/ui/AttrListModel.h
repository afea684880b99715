// AttrListModel: the table model of the attribute list and the search result list over one
// user layer. It holds the rows as AttrListEntry values (row number, object index, selected
// flag) and produces each cell's text from the layer only when the view asks for it, so a
// list of a million objects opens without reading a single attribute text.
//
// The rows point into the layer by object index; the window builds them again after every
// change of the layer, and a row whose object was deleted in between shows empty cells.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "attributes/AttrListLayout.h"

class Gen;

class AttrListModel : public QAbstractTableModel {
 public:
  AttrListModel(const Gen& layer, QObject* parent = nullptr);

  const Gen& Layer() const { return layer_; }
  const std::vector<AttrListColumn>& Columns() const { return columns_; }

  // The rows, for sorting and for the selected flags; a change of their number or order
  // goes through ResetRows or RowsReordered.
  std::vector<AttrListEntry>& Rows() { return rows_; }
  const std::vector<AttrListEntry>& Rows() const { return rows_; }
  void ResetRows(std::vector<AttrListEntry> rows);
  // The rows were sorted in place: every cell may show another text.
  void RowsReordered();
  // The cells of row changed (its object's attributes or style).
  void RowChanged(int row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const Gen& layer_;
  std::vector<AttrListColumn> columns_;
  std::vector<AttrListEntry> rows_;
};
