/*
 * Feeds a Qt table view with one row per layer object and one column per entry of the layer's
 * column layout. The columns are worked out once at construction, while the rows are replaced as a
 * whole or sorted in place by the caller, who then has to report it. Cell text is fetched from the
 * layer at the moment the view asks, so a dataChanged signal is enough to show altered attributes.
 */
#include "attributes/ui/AttrListModel.h"

#include <QString>

// The layer is held by reference and read on every text request, so it has to outlive the model.
AttrListModel::AttrListModel(const Gen& layer, QObject* parent)
    : QAbstractTableModel(parent), layer_(layer), columns_(AttrListColumns(layer)) {}

void AttrListModel::ResetRows(std::vector<AttrListEntry> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void AttrListModel::RowsReordered() {
  // With no rows or columns the last index would be built from -1 and be invalid, so nothing is
  // emitted.
  if (rows_.empty() || columns_.empty()) return;
  emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, static_cast<int>(columns_.size()) - 1));
}

void AttrListModel::RowChanged(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || columns_.empty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
}

int AttrListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AttrListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant AttrListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) ||
      index.column() >= static_cast<int>(columns_.size())) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(
          AttrListCellText(layer_, rows_[static_cast<std::size_t>(index.row())], index.column()));
    case Qt::TextAlignmentRole: {
      const bool right = columns_[static_cast<std::size_t>(index.column())].rightAligned;
      return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default: return {};
  }
}

QVariant AttrListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row numbers and sections outside the columns fall to the base class, which numbers the
  // sections from 1.
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const AttrListColumn& column = columns_[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: return QString::fromUtf8(column.heading);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment((column.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default: return {};
  }
}
