/*
 * Turns the document's layer and background orders into tree rows, and writes check box and move
 * actions back into them. Lookups, counts and texts start from a fresh Rows() snapshot, so a row
 * number holds only until an order changes. An index carries 0 as its internal id for a top-level
 * row and its group's row plus one for a member, and most methods branch on that id. Edits change
 * the document itself, ask for a redraw and notify the views. Refresh compares the rows with
 * entries_ to choose between repainting them and a full reset.
 */
#include "app/ui/LayerTreeModel.h"

#include <QByteArray>
#include <QFont>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/DataKindInfo.h"
#include "app/document/DocManagerTable.h"
#include "tiles/TileLayerManager.h"
#include "app/commands/TileCommands.h"
#include "common/DataKinds.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/CCustomDrawTreeCtrl.h"
#include "app/document/UserLayerManager.h"
#include "layers/DrawSetting.h"
#include "layers/KivData.h"
#include "layers/LayerGroups.h"
#include "raster/ElevationManager.h"
#include "raster/Ras.h"

namespace {

// The drag payload: the source row as text; only drags inside one tree are taken.
constexpr const char* kRowMime = "application/x-vandrelok-layer-row";

// Members stand under their group's row, not at the top level.
bool HasNoRow(const KivData& layer) { return layer.ParentGroup() != nullptr; }

// A member's id in its index: the row of its group plus one; top-level rows carry 0.
quintptr MemberId(int groupRow) { return static_cast<quintptr>(groupRow) + 1; }

}  // namespace

// The document is held by reference, so it must outlive the model.
LayerTreeModel::LayerTreeModel(CKivDoc& doc, Tree tree, QObject* parent)
    : QAbstractItemModel(parent), doc_(doc), tree_(tree) {}

// The text is empty both for a kind outside the table and for one without a panel text; data()
// takes an empty text as the cue to look for a tile layer's name.
std::string LayerTreeModel::KindText(int kind) {
  const DataKindInfo* row = FindDataKindInfo(kind);
  return row != nullptr && row->panelText != nullptr ? row->panelText : "";
}

// A snapshot holds raw layer pointers, so it must not be used after a change that destroys layers.
std::vector<LayerTreeModel::Row> LayerTreeModel::Rows() const {
  std::vector<Row> rows;
  auto addList = [&rows](int list, const LayerList& layers) {
    // The test comes before the decrement, so the unsigned counter runs from size - 1 down to 0
    // and an empty list gives no pass. A list A, B, C becomes the rows C, B, A with index 2, 1, 0.
    for (std::size_t i = layers.size(); i-- > 0;) {
      if (HasNoRow(*layers[i])) continue;
      rows.push_back({list, i, layers[i].get(), 0, {}});
    }
  };
  switch (tree_) {
    case Tree::kUser:
      addList(0, doc_.Users().Layers());
      break;
    case Tree::kVector: {
      const auto& order = doc_.VectorOrder();
      for (std::size_t i = order.size(); i-- > 0;) {
        // A null layer marks an entry for a whole kind; it has no parent group to ask for, so it
        // is kept. Only such an entry gets a kind number in its row; a layer's row carries 0.
        if (order[i].layer != nullptr && HasNoRow(*order[i].layer)) continue;
        rows.push_back({0, i, order[i].layer, order[i].layer == nullptr ? order[i].kind : 0, {}});
      }
      break;
    }
    case Tree::kRaster: {
      // One order mixes kinds and images: the last drawn at the top.
      const std::vector<DocOrderEntry> order = doc_.RasterDrawOrder().RasterOrderEntries();
      for (std::size_t i = order.size(); i-- > 0;) {
        if (order[i].layer != nullptr && HasNoRow(*order[i].layer)) continue;
        rows.push_back({0, i, order[i].layer, order[i].layer == nullptr ? order[i].kind : 0, {}});
      }
      break;
    }
  }
  for (Row& row : rows) {
    // A group without listed members keeps children empty, and IsShown, SetShownAt and data() then
    // treat its row like a single layer.
    if (row.layer != nullptr && layergroups::IsGroupEntry(*row.layer)) row.children = layergroups::ListedMembers(*row.layer);
  }
  return rows;
}

KivData* LayerTreeModel::LayerOf(const QModelIndex& item) const {
  const auto rows = Rows();
  if (!item.isValid() || item.model() != this) return nullptr;
  // The bounds are tested against the fresh rows because a view may still hold an index made
  // before the lists shrank.
  if (item.internalId() == 0) return item.row() < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(item.row())].layer : nullptr;
  // Undoes MemberId: id 3 means the group at row 2, and item.row() then counts among that group's
  // children.
  const std::size_t group = static_cast<std::size_t>(item.internalId() - 1);
  if (group >= rows.size() || item.row() >= static_cast<int>(rows[group].children.size())) return nullptr;
  return rows[group].children[static_cast<std::size_t>(item.row())];
}

int LayerTreeModel::KindOf(const QModelIndex& item) const {
  // A member's row number counts inside its group, so passing it to KindAt would read an unrelated
  // top-level row.
  if (!item.isValid() || item.internalId() != 0) return 0;
  return KindAt(item.row());
}

KivData* LayerTreeModel::GroupOf(const QModelIndex& item) const {
  if (!item.isValid() || item.internalId() != 0) return nullptr;
  KivData* layer = LayerAt(item.row());
  return layer != nullptr && layergroups::IsGroupEntry(*layer) ? layer : nullptr;
}

bool LayerTreeModel::HasGroups() const {
  for (const Row& row : Rows()) {
    // Counts only groups that have something to unfold; a group entry with no listed members does
    // not make this true.
    if (!row.children.empty()) return true;
  }
  return false;
}

// Looks at each top-level row and then at its children, so a member is found under its group even
// though it has no row of its own.
QModelIndex LayerTreeModel::IndexOf(const KivData* layer) const {
  if (layer == nullptr) return {};
  const auto rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].layer == layer) return createIndex(static_cast<int>(i), 0, quintptr{0});
    for (std::size_t c = 0; c < rows[i].children.size(); ++c) {
      if (rows[i].children[c] == layer) return createIndex(static_cast<int>(c), 0, MemberId(static_cast<int>(i)));
    }
  }
  return {};
}

QModelIndex LayerTreeModel::IndexOfKind(int kind) const {
  const int row = RowOfKind(kind);
  // RowOfKind gives -1 for a missing kind, which becomes an invalid index here.
  return row >= 0 ? index(row, 0) : QModelIndex();
}

KivData* LayerTreeModel::LayerAt(int row) const {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<std::size_t>(row)].layer;
}

int LayerTreeModel::KindAt(int row) const {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
  return rows[static_cast<std::size_t>(row)].kind;
}

int LayerTreeModel::RowOf(const KivData* layer) const {
  const auto rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Kind rows hold a null layer, so without the null test a null argument would match the first
    // of them.
    if (rows[i].layer == layer && layer != nullptr) return static_cast<int>(i);
  }
  return -1;
}

int LayerTreeModel::RowOfKind(int kind) const {
  const auto rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Layer rows store kind 0, so 0 can never name a background; both tests keep layer rows out of
    // the match.
    if (rows[i].layer == nullptr && rows[i].kind == kind && kind != 0) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Images keep the switch in their own display setting, other layers in the flag word of their draw
// settings. StoreLayerShown writes to the same two places.
bool IsLayerShown(const KivData& layer) {
  if (const auto* image = dynamic_cast<const Ras*>(&layer)) return image->Display().IsShown();
  return (layer.GetDrawSettings().layerFlags & DrawSetting::kLayerShown) != 0;
}

// Stores a layer's shown switch; false when it was so already.
bool StoreLayerShown(KivData& layer, bool shown) {
  // Leaving early spares the settings write and the legend windows, and lets callers skip the
  // redraw.
  if (IsLayerShown(layer) == shown) return false;
  if (auto* image = dynamic_cast<Ras*>(&layer)) {
    // An image's flags field is written as a whole, either shown or zero, while switching on
    // another layer below keeps the other bits of its flag word.
    ImageDispSetting setting = image->Display();
    setting.flags = shown ? ImageDispSetting::kShown : 0;
    image->ApplyDispSettings(setting);
    return true;
  }
  DrawSetting settings = layer.GetDrawSettings();
  // Off keeps only the low bits of the flag word, as the layer files write it.
  settings.layerFlags = shown ? (settings.layerFlags | DrawSetting::kLayerShown) : (settings.layerFlags & 7);
  layer.SetDrawSettings(settings);
  // A user layer's legends come and go with it.
  if (auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer())) {
    // The cast gives null for a missing drawer as well as for one of another type, so layers
    // without a GenDraw skip the legends.
    drawer->ShowGraphLegendWindow(shown);
    drawer->ShowRankLegendWindow(shown);
  }
  return true;
}

}  // namespace

bool LayerTreeModel::IsShown(int row) const {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  const Row& r = rows[static_cast<std::size_t>(row)];
  if (r.layer == nullptr) return doc_.DisplaySetting().IsBackgroundShown(r.kind);
  // A group counts as shown only when every member is; with two of three shown this is false,
  // while data() reports the partly checked state.
  if (!r.children.empty()) {
    return std::all_of(r.children.begin(), r.children.end(), [](const KivData* m) { return IsLayerShown(*m); });
  }
  return IsLayerShown(*r.layer);
}

// An out-of-range row gives an invalid index, which SetShownAt turns down.
bool LayerTreeModel::SetShown(int row, bool shown) { return SetShownAt(index(row, 0), shown); }

bool LayerTreeModel::SetShownAt(const QModelIndex& item, bool shown) {
  if (!item.isValid()) return false;
  if (item.internalId() != 0) {
    KivData* member = LayerOf(item);
    if (member == nullptr || !StoreLayerShown(*member, shown)) return false;
    Redraw(tree_ == Tree::kRaster);
    emit dataChanged(item, item, {Qt::CheckStateRole});
    // The group's check box is computed from its members, so the parent row has to be repainted
    // along with the member.
    const QModelIndex group = item.parent();
    emit dataChanged(group, group, {Qt::CheckStateRole});
    return true;
  }
  const auto rows = Rows();
  const int row = item.row();
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  const Row& r = rows[static_cast<std::size_t>(row)];
  // Tested before the comparison with IsShown below: a partly shown group reports false there, so
  // switching it off would otherwise stop early and leave some members visible.
  if (!r.children.empty()) {
    // A group shows or hides every member and the whole map is drawn again, changed or not.
    for (KivData* member : r.layer->Members()) StoreLayerShown(*member, shown);
    Redraw(tree_ == Tree::kRaster);
    emit dataChanged(item, item, {Qt::CheckStateRole});
    const int count = static_cast<int>(r.children.size());
    // Views repaint only the ranges they are told about, so the children's boxes need a signal of
    // their own besides the group's.
    emit dataChanged(index(0, 0, item), index(count - 1, 0, item), {Qt::CheckStateRole});
    return true;
  }
  if (IsShown(row) == shown) return false;
  if (r.layer == nullptr) {
    // The switch pointer points into this local copy, so nothing reaches the document until the
    // whole setting is handed back below. A kind without a switch gives null and changes nothing.
    DocDisplaySetting setting = doc_.DisplaySetting();
    bool* sw = setting.ShownSwitch(r.kind);
    if (sw == nullptr) return false;
    *sw = shown;
    // A raster kind lies in the background bitmap, which must be drawn again.
    if (tree_ == Tree::kRaster) {
      doc_.SetBackgroundDisplaySetting(setting);
    } else {
      doc_.SetDisplaySetting(setting, true);
    }
  } else {
    StoreLayerShown(*r.layer, shown);
    // The layer's type decides which picture goes stale: an image belongs to the background, any
    // other layer to the layer picture.
    Redraw(dynamic_cast<Ras*>(r.layer) != nullptr);
  }
  emit dataChanged(item, item, {Qt::CheckStateRole});
  return true;
}

// The keys must name entries just as the lists do: a layer entry is its pointer with 0, a kind
// entry is null with its number. MoveEntry builds them in that form.
void LayerTreeModel::ArrangeList(int /*list*/, const std::vector<Key>& order) {
  auto ownedKey = [](const std::unique_ptr<KivData>& e) { return Key{e.get(), 0}; };
  switch (tree_) {
    case Tree::kUser:
      layergroups::ArrangeAs(doc_.Users().Layers(), order, ownedKey);
      break;
    case Tree::kVector:
      // The kind is forced to 0 for an entry that has a layer, so that it equals the key MoveEntry
      // made whatever kind the entry stores.
      layergroups::ArrangeAs(doc_.VectorOrder(), order, [](const DocOrderEntry& e) {
        return Key{e.layer, e.layer == nullptr ? e.kind : 0};
      });
      break;
    case Tree::kRaster: {
      std::vector<DocOrderEntry> entries;
      // The raster order takes entries rather than keys, so each key is turned back into one; the
      // cast is needed because Key holds its layer as const.
      for (const Key& key : order) entries.push_back(DocOrderEntry{key.first == nullptr ? key.second : 0, const_cast<KivData*>(key.first)});
      doc_.RasterDrawOrder().ArrangeRasterOrder(entries);
      break;
    }
  }
}

// Works in display rows first and turns the result into list order at the end, since the tree
// shows a list from its tail.
bool LayerTreeModel::MoveEntry(int row, int to) {
  const auto rows = Rows();
  const int count = static_cast<int>(rows.size());
  if (row < 0 || row >= count || to < 0 || to >= count || row == to) return false;
  const Row& from = rows[static_cast<std::size_t>(row)];
  // Stop at the edge of the source's own list.
  const int step = to > row ? 1 : -1;
  int last = row;
  // Rows() gives every row list 0 at present, so the walk reaches to; rows of a second list would
  // end it at the last row of the source's own list.
  for (int r = row + step; r != to + step; r += step) {
    if (rows[static_cast<std::size_t>(r)].list != from.list) break;
    last = r;
  }
  if (last == row) return false;
  // The rows of the source's list in their new display order (top first).
  std::vector<int> display;
  for (int r = 0; r < count; ++r) {
    if (rows[static_cast<std::size_t>(r)].list == from.list && r != row) display.push_back(r);
  }
  // The moved row is left out of display, so the insertion side depends on the direction. Of rows
  // 0 to 3, moving 0 to 2 inserts after 2 and gives 1, 2, 0, 3; moving 3 to 1 inserts before 1 and
  // gives 0, 3, 1, 2.
  const auto at = std::find(display.begin(), display.end(), last);
  display.insert(to > row ? at + 1 : at, row);
  // The list head first: the bottom row first, each group's members (head first) before it.
  std::vector<Key> order;
  // For the rows C, G, A, where G has the members M1, M2 from its head, the keys become A, M1, M2,
  // G, C. Members must be added here because Rows() leaves them out of the top level although the
  // lists hold them.
  for (auto it = display.rbegin(); it != display.rend(); ++it) {
    const Row& r = rows[static_cast<std::size_t>(*it)];
    if (!r.children.empty()) {
      for (const KivData* member : r.layer->Members()) order.emplace_back(member, 0);
    }
    order.emplace_back(r.layer, r.layer == nullptr ? r.kind : 0);
  }
  // Row numbers change meaning during the move, so the views must drop their indexes; from stays
  // usable afterwards because it refers to the local snapshot.
  beginResetModel();
  ArrangeList(from.list, order);
  endResetModel();
  if (tree_ == Tree::kUser) doc_.UpdateTitle();
  if (tree_ == Tree::kRaster) {
    doc_.RasterDrawOrder().RedrawMovedRaster(DocOrderEntry{from.kind, from.layer});
    return true;
  }
  Redraw(false);
  return true;
}

// The new order goes into the group's own member list first, and PlaceMembers then brings the
// document's lists into line with it.
bool LayerTreeModel::MoveMember(int groupRow, int row, int to) {
  const auto rows = Rows();
  if (groupRow < 0 || groupRow >= static_cast<int>(rows.size())) return false;
  const Row& group = rows[static_cast<std::size_t>(groupRow)];
  const int count = static_cast<int>(group.children.size());
  if (row < 0 || row >= count || to < 0 || to >= count || row == to) return false;
  std::vector<KivData*> listed = group.children;
  KivData* moved = listed[static_cast<std::size_t>(row)];
  // Removing before inserting makes to the final place in both directions: with a, b, c, d, moving
  // 0 to 2 leaves b, c, d and then gives b, c, a, d.
  listed.erase(listed.begin() + row);
  listed.insert(listed.begin() + to, moved);
  beginResetModel();
  // The member list runs head first, the reverse of the listed order.
  group.layer->Members().assign(listed.rbegin(), listed.rend());
  std::vector<Key> order;
  switch (tree_) {
    case Tree::kUser:
      layergroups::PlaceMembers(doc_.Users().Layers(), *group.layer, [](const auto& e) { return e.get(); });
      break;
    case Tree::kVector:
      layergroups::PlaceMembers(doc_.VectorOrder(), *group.layer, [](const DocOrderEntry& e) { return e.layer; });
      break;
    case Tree::kRaster:
      // A raster group stands in two orders, the layer list of its data kind and the stored raster
      // order, and both are arranged. The first member gives the kind; front() has an element
      // because the range test above turned down an empty group.
      if (LayerList* layers = BackgroundListOf(doc_, group.layer->Members().front()->DataKind())) {
        layergroups::PlaceMembers(*layers, *group.layer, [](const auto& e) { return e.get(); });
      }
      layergroups::PlaceMembers(doc_.RasterDrawOrder().Stored(), *group.layer, [](const DocOrderEntry& e) { return e.layer; });
      break;
  }
  endResetModel();
  if (tree_ == Tree::kUser) doc_.UpdateTitle();
  if (tree_ == Tree::kRaster) {
    doc_.RasterDrawOrder().RedrawMovedRaster(DocOrderEntry{0, moved});
    return true;
  }
  Redraw(false);
  return true;
}

bool LayerTreeModel::MoveItem(const QModelIndex& item, int to) {
  if (!item.isValid()) return false;
  // The id minus one is the group's row, and to then counts among that group's members rather than
  // among the top-level rows.
  if (item.internalId() != 0) return MoveMember(static_cast<int>(item.internalId() - 1), item.row(), to);
  return MoveEntry(item.row(), to);
}

// The picture is marked stale before the signal goes out, so that a slot drawing at once does not
// reuse the old one.
void LayerTreeModel::Redraw(bool background) {
  if (background) {
    doc_.SetRasterImageStale();
  } else {
    doc_.SetLayerImageStale();
  }
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
}

void LayerTreeModel::Refresh() {
  std::vector<Key> entries;
  for (const Row& r : Rows()) {
    // Members are recorded with -1 and top-level layers with 0, so a layer that joins or leaves a
    // group changes the comparison even if its position in the sequence stays the same.
    entries.emplace_back(r.layer, r.kind);
    for (const KivData* member : r.children) entries.emplace_back(member, -1);
  }
  // An empty tree takes the reset path, because there is no first or last row to name in
  // dataChanged.
  if (entries == entries_ && !entries.empty()) {
    // The same entries in the same order: the rows stay, so do their selection and the
    // trees' places in them; only their texts and switches are read again.
    const int count = rowCount();
    emit dataChanged(index(0, 0), index(count - 1, 0));
    for (int r = 0; r < count; ++r) {
      const QModelIndex group = index(r, 0);
      // One dataChanged range covers siblings under a single parent, so each group's children are
      // reported separately.
      const int members = rowCount(group);
      if (members > 0) emit dataChanged(index(0, 0, group), index(members - 1, 0, group));
    }
    return;
  }
  beginResetModel();
  // Stored between the two reset calls so that entries_ matches the rows the views read next. The
  // move methods do not update it, so the first Refresh after a move resets once more.
  entries_ = std::move(entries);
  endResetModel();
}

QModelIndex LayerTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) return row < rowCount() ? createIndex(row, 0, quintptr{0}) : QModelIndex();
  // The tree is two levels deep: a member, whose id is not 0, has no children. A child of row 2
  // gets the id 3.
  if (parent.internalId() != 0 || row >= rowCount(parent)) return {};
  return createIndex(row, 0, MemberId(parent.row()));
}

// The parent follows from the id alone, without reading the lists: id 3 gives top-level row 2. An
// id of 0 means the item is at the top and has no parent.
QModelIndex LayerTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

int LayerTreeModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

int LayerTreeModel::rowCount(const QModelIndex& parent) const {
  const auto rows = Rows();
  if (!parent.isValid()) return static_cast<int>(rows.size());
  // Members answer 0 here, which ends the tree below them.
  if (parent.internalId() != 0 || parent.row() >= static_cast<int>(rows.size())) return 0;
  return static_cast<int>(rows[static_cast<std::size_t>(parent.row())].children.size());
}

QVariant LayerTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.internalId() != 0) {
    const KivData* member = LayerOf(index);
    if (member == nullptr) return {};
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(member->DisplayName());
      case Qt::CheckStateRole: return IsLayerShown(*member) ? Qt::Checked : Qt::Unchecked;
      case CCustomDrawTreeCtrl::kItemDataRole: return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(member));
      case Qt::FontRole:
        if (tree_ == Tree::kUser && member == doc_.Users().EditLayer()) {
          QFont bold;
          bold.setBold(true);
          return bold;
        }
        return {};
      default: return {};
    }
  }
  const auto rows = Rows();
  if (index.row() >= static_cast<int>(rows.size())) return {};
  const Row& r = rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      if (r.layer == nullptr && KindText(r.kind).empty() && IsTileDataKind(r.kind)) {
        // Tile maps of many slots are named by their layers.
        for (const std::string& name : {doc_.Tiles().GetGsimapLayerName(r.kind), doc_.Tiles().GetLocalTileLayerName(r.kind),
                                        doc_.Tiles().GetUserTileLayerName(r.kind), doc_.Tiles().GetKjmapLayerName(r.kind)}) {
          // The sources are asked in the order listed and the first name found wins; if none has
          // one, the row falls through to the empty kind text.
          if (!name.empty()) return QString::fromStdString(name);
        }
      }
      return QString::fromStdString(r.layer != nullptr ? r.layer->DisplayName() : KindText(r.kind));
    case Qt::CheckStateRole:
      if (!r.children.empty()) {
        // A group has no switch of its own: all, none or some of its members are shown.
        const auto shown = std::count_if(r.children.begin(), r.children.end(), [](const KivData* m) { return IsLayerShown(*m); });
        // For a group of three, no member shown gives unchecked, two give partly checked and three
        // give checked.
        if (shown == 0) return Qt::Unchecked;
        return shown == static_cast<long>(r.children.size()) ? Qt::Checked : Qt::PartiallyChecked;
      }
      return IsShown(index.row()) ? Qt::Checked : Qt::Unchecked;
    case CCustomDrawTreeCtrl::kItemDataRole:
      // The entry as the document's order lists hold it: a layer, or a kind number.
      return QVariant::fromValue<quintptr>(r.layer != nullptr ? reinterpret_cast<quintptr>(r.layer)
                                                              : static_cast<quintptr>(r.kind));
    case Qt::FontRole: {
      // The edit layer's row is bold, and so is the row of its group.
      const KivData* edit = tree_ == Tree::kUser ? doc_.Users().EditLayer() : nullptr;
      // With no edit layer, or in the other two trees, edit is null and no row is bold.
      if (edit != nullptr && r.layer != nullptr && (r.layer == edit || edit->ParentGroup() == r.layer)) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    }
    default:
      return {};
  }
}

bool LayerTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  // The tree writes a partly checked group while its members differ; that switches nothing.
  const int state = value.toInt();
  if (state == Qt::PartiallyChecked) return true;
  // The result is dropped: a valid check state write is reported as handled even if the entry
  // already had that state.
  SetShownAt(index, state == Qt::Checked);
  return true;
}

Qt::ItemFlags LayerTreeModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the root, and its drop flag is what lets a row be dropped between
  // top-level rows.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  const Qt::ItemFlags common = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  // Members move by the order buttons only: a drag would take them out of their group.
  return index.internalId() != 0 ? common : common | Qt::ItemIsDragEnabled;
}

Qt::DropActions LayerTreeModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList LayerTreeModel::mimeTypes() const { return {QString::fromLatin1(kRowMime)}; }

QMimeData* LayerTreeModel::mimeData(const QModelIndexList& indexes) const {
  // Only the first index is carried, as its top-level row number. A member gives no payload, which
  // keeps its inner row number from being read as a top-level one.
  if (indexes.isEmpty() || indexes.front().internalId() != 0) return nullptr;
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kRowMime), QByteArray::number(indexes.front().row()));
  return mime;
}

bool LayerTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                  int /*column*/, const QModelIndex& parent) {
  if (data == nullptr || action != Qt::MoveAction || !data->hasFormat(QString::fromLatin1(kRowMime))) {
    return false;
  }
  bool ok = false;
  const int from = data->data(QString::fromLatin1(kRowMime)).toInt(&ok);
  if (!ok) return false;
  // Dropped inside a group: the group's place.
  QModelIndex target = parent;
  // A drop on a member counts as a drop on its group, because only top-level rows are moved by
  // dragging.
  if (target.isValid() && target.internalId() != 0) target = target.parent();
  // Here row counts among the group's members and would be wrong as a top-level gap, so it is
  // cleared and the group's own row is used.
  if (parent.isValid() && parent.internalId() == 0 && row >= 0) {
    row = -1;  // between a group's members
  }
  // Dropped on an item: it takes that item's place; between items: the gap's position.
  int to = row >= 0 ? row : (target.isValid() ? target.row() : rowCount() - 1);
  // Taking the source out shifts the later gaps up by one: row 1 dropped in gap 4 ends at row 3,
  // while row 3 dropped in gap 1 ends at row 1. A drop on empty space aims at the last row.
  if (row >= 0 && to > from) --to;
  // The move itself is done here; the view's removal of the source afterwards finds no
  // removeRows and leaves the list alone.
  MoveEntry(from, to);
  return false;
}
