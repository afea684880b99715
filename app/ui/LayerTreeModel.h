// LayerTreeModel: one of the three check trees of the display-items panel (user layers,
// vector backgrounds, rasters) as an item model read straight from the document's lists, so
// that nothing can drift from what the map draws. The top row is the tail of its list, the
// entry drawn last. A row's check box is the entry's shown switch; moving a row (by drag or
// by the panel's buttons) reorders the document's list and redraws the map.
//
// A group entry is a row with its members as children, in the order they were listed (the
// tail of its member list first); its check box shows all, none or some of them shown, and
// switching it switches every member. A group moves with its members; a member moves only
// among the members of its group. The model is reset whenever the document reports a change (Refresh), because the
// rows are computed from the lists on every call and hold no copy of their own; a change
// that leaves the same entries in the same order keeps the rows (and their selection).
#pragma once

#include <QAbstractItemModel>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class CKivDoc;
class KivData;

class LayerTreeModel : public QAbstractItemModel {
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
  // Moves the entry of row so that it stands at row to afterwards, across kinds (the raster
  // tree is the document's one raster order). True when the order changed.
  bool MoveEntry(int row, int to);
  // Re-reads the document's lists.
  void Refresh();

  // The same for any item, top-level or a group's member.
  KivData* LayerOf(const QModelIndex& item) const;
  int KindOf(const QModelIndex& item) const;
  QModelIndex IndexOf(const KivData* layer) const;
  QModelIndex IndexOfKind(int kind) const;
  // The group whose row item is; none for members and other entries.
  KivData* GroupOf(const QModelIndex& item) const;
  bool HasGroups() const;
  // Switches an item on or off; a group switches every member and redraws the whole map
  // even when nothing changed. False when nothing was stored.
  bool SetShownAt(const QModelIndex& item, bool shown);
  // Moves item to place to among its siblings (a member among its group's members).
  bool MoveItem(const QModelIndex& item, int to);

  // The fixed text of a background kind row.
  static std::string KindText(int kind);

  QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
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
    // A group's members as listed (tail of its member list first).
    std::vector<KivData*> children;
  };
  // The entry of a row (its layer, or its kind number) as the keys of the lists compare.
  using Key = std::pair<const KivData*, int>;
  std::vector<Row> Rows() const;
  // Puts the entries of list in order (keys, head first).
  void ArrangeList(int list, const std::vector<Key>& order);
  // Moves a group's member (row of the group's children) to place to among them.
  bool MoveMember(int groupRow, int row, int to);

  void Redraw(bool background);

  CKivDoc& doc_;
  Tree tree_;
  // The entries (layer, kind) of the rows as the last reset made them.
  std::vector<Key> entries_;
};
