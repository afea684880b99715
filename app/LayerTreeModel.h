// LayerTreeModel: one of the three check trees of the display-items panel (user layers,
// vector backgrounds, rasters) as an item model read straight from the document's lists, so
// that nothing can drift from what the map draws. The top row is the tail of its list, the
// entry drawn last. A row's check box is the entry's shown switch; moving a row (by drag or
// by the panel's buttons) reorders the document's list and redraws the map.
//
// Groups of layers are not built yet: their entries are left out of the rows, and the trees
// are flat. The model is reset whenever the document reports a change (Refresh), because the
// rows are computed from the lists on every call and hold no copy of their own; a change
// that leaves the same entries in the same order keeps the rows (and their selection).
#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class CKivDoc;
class KivData;

class LayerTreeModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class Tree { kUser, kVector, kRaster };

  LayerTreeModel(CKivDoc& doc, Tree tree, QObject* parent = nullptr);

  Tree Which() const { return tree_; }
  // The layer a row stands for; none for a row that stands for a whole background kind.
  KivData* LayerAt(int row) const;
  // The background kind number of a kind row; 0 for a layer row.
  int KindAt(int row) const;
  // The row of layer; -1 when it has none.
  int RowOf(const KivData* layer) const;
  // The row of a whole background kind; -1 when it has none.
  int RowOfKind(int kind) const;
  // Switches the entry of row on or off; false when nothing changed.
  bool SetShown(int row, bool shown);
  bool IsShown(int row) const;
  // Moves the entry of row so that it stands at row to afterwards; rows of different lists
  // (the raster kinds keep one list each) do not mix. True when the order changed.
  bool MoveEntry(int row, int to);
  // Re-reads the document's lists.
  void Refresh();

  // The fixed text of a background kind row.
  static std::string KindText(int kind);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  // One row: the list it comes from (index into the model's lists), its position there.
  struct Row {
    int list = 0;
    std::size_t index = 0;
    KivData* layer = nullptr;
    int kind = 0;
  };
  std::vector<Row> Rows() const;
  // Rotates the entry at from to to inside list (positions of that list).
  void MoveInList(int list, std::size_t from, std::size_t to);
  void Redraw(bool background);

  CKivDoc& doc_;
  Tree tree_;
  // The entries (layer, kind) of the rows as the last reset made them.
  std::vector<std::pair<const KivData*, int>> entries_;
};
