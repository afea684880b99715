/*
 * Presents the document's layers as flat, checkable lists for three trees: user layers, vector
 * backgrounds and raster backgrounds. The document's own lists stay the only source: rows are
 * worked out afresh on each query, and switching or moving a row writes back to the document and
 * marks the matching image stale. A row is either a layer object or, with a null layer, a bare
 * data kind number, and most methods branch on that. The last element of a list is drawn on top
 * and is therefore the first row. After the lists change elsewhere, Refresh has to be called so
 * that the views follow.
 */
#include "app/LayerTreeModel.h"

#include <QByteArray>
#include <QFont>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "layers/BackgroundListManager.h"
#include "app/CKivDoc.h"
#include "app/DataKindInfo.h"
#include "app/DocManagerTable.h"
#include "tiles/TileLayerManager.h"
#include "app/TileCommands.h"
#include "common/DataKinds.h"
#include "draw/controls/ui/CCustomDrawTreeCtrl.h"
#include "app/UserLayerManager.h"
#include "layers/DrawSetting.h"
#include "layers/KivData.h"
#include "raster/ElevationManager.h"
#include "raster/Ras.h"

namespace {

// The drag payload: the source row as text; only drags inside one tree are taken.
constexpr const char* kRowMime = "application/x-vandrelok-layer-row";

// Group entries (kinds 30 to 34 with members) and their members have no rows while groups
// are not built.
bool HasNoRow(const KivData& layer) {
  if (layer.ParentGroup() != nullptr) return true;
  const int kind = layer.DataKind();
  return kind >= 30 && kind <= 34 && !layer.Members().empty();
}

// The row of the elevation backgrounds, which hold their kinds themselves.
bool IsElevationRow(const DocManagerRow& row) {
  return std::any_of(row.dataKinds.begin(), row.dataKinds.end(), [](int kind) { return IsElevationDataKind(kind); });
}

}  // namespace

LayerTreeModel::LayerTreeModel(CKivDoc& doc, Tree tree, QObject* parent)
    : QAbstractListModel(parent), doc_(doc), tree_(tree) {}

// Returns an empty string for a kind without an entry or without panel text; the display text uses
// that to fall back on tile layer names.
std::string LayerTreeModel::KindText(int kind) {
  const DataKindInfo* row = FindDataKindInfo(kind);
  return row != nullptr && row->panelText != nullptr ? row->panelText : "";
}

// Each row records which list it came from and its position there, not its position among the
// rows. With three layers of which the middle one has no row, the rows carry the indexes 2 and 0,
// so a move still finds the right elements. The list number is 0 in the user and vector trees and
// the manager table position in the raster tree.
std::vector<LayerTreeModel::Row> LayerTreeModel::Rows() const {
  std::vector<Row> rows;
  auto addList = [&rows](int list, const LayerList& layers) {
    // Tests before decrementing, so the unsigned counter covers index 0 and an empty list is
    // skipped without wrapping.
    for (std::size_t i = layers.size(); i-- > 0;) {
      if (HasNoRow(*layers[i])) continue;
      rows.push_back({list, i, layers[i].get(), 0});
    }
  };
  switch (tree_) {
    case Tree::kUser:
      addList(0, doc_.Users().Layers());
      break;
    case Tree::kVector: {
      const auto& order = doc_.VectorOrder();
      for (std::size_t i = order.size(); i-- > 0;) {
        if (order[i].layer != nullptr && HasNoRow(*order[i].layer)) continue;
        // An order entry without a layer stands for a whole kind; for a layer the kind is left at
        // 0, so just one of the two identifies the row.
        rows.push_back({0, i, order[i].layer, order[i].layer == nullptr ? order[i].kind : 0});
      }
      break;
    }
    case Tree::kRaster: {
      // The raster kinds are drawn in the order of the manager table: the last on top.
      const auto& table = DocManagerRows();
      for (std::size_t r = table.size(); r-- > 0;) {
        // The check for empty kinds must come before front() is called below, and it also covers
        // MoveInList, which calls front() on rows that passed here.
        if (table[r].role != DocLayerManager::Role::kRaster || table[r].dataKinds.empty()) continue;
        if (const LayerList* list = BackgroundListOf(doc_, table[r].dataKinds.front())) {
          addList(static_cast<int>(r), *list);
        } else if (IsTileDataKind(table[r].dataKinds.front())) {
          // The open tile maps, one row per kind, the last drawn at the top.
          const std::vector<int>& order = doc_.TileLayers().Order();
          for (std::size_t i = order.size(); i-- > 0;) rows.push_back({static_cast<int>(r), i, nullptr, order[i]});
        } else if (IsElevationRow(table[r])) {
          // The elevation kinds with meshes, the last drawn at the top.
          const std::vector<int>& order = doc_.Elevation()->Order();
          for (std::size_t i = order.size(); i-- > 0;) rows.push_back({static_cast<int>(r), i, nullptr, order[i]});
        }
      }
      break;
    }
  }
  return rows;
}

// Null means either a row out of range or a row that stands for a kind; KindAt tells these apart.
KivData* LayerTreeModel::LayerAt(int row) const {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<std::size_t>(row)].layer;
}

// Returns 0 for layer rows as well as for rows out of range.
int LayerTreeModel::KindAt(int row) const {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
  return rows[static_cast<std::size_t>(row)].kind;
}

int LayerTreeModel::RowOf(const KivData* layer) const {
  const auto rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The null test matters because kind rows have a null layer and would otherwise match a null
    // argument.
    if (rows[i].layer == layer && layer != nullptr) return static_cast<int>(i);
  }
  return -1;
}

int LayerTreeModel::RowOfKind(int kind) const {
  const auto rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Kind 0 is the filler value in layer rows, so it is never searched for.
    if (rows[i].layer == nullptr && rows[i].kind == kind && kind != 0) return static_cast<int>(i);
  }
  return -1;
}

// The switch lives in one of three places: the document's display setting for a kind, the image's
// own display setting for a raster image, and the flag word of the draw settings for other layers.
bool LayerTreeModel::IsShown(int row) const {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  const Row& r = rows[static_cast<std::size_t>(row)];
  if (r.layer == nullptr) return doc_.DisplaySetting().IsBackgroundShown(r.kind);
  if (const auto* image = dynamic_cast<const Ras*>(r.layer)) return image->Display().IsShown();
  return (r.layer->GetDrawSettings().layerFlags & DrawSetting::kLayerShown) != 0;
}

// Returns true only if the state really changed; a bad row, a state already as wanted or a kind
// without a switch gives false and no redraw.
bool LayerTreeModel::SetShown(int row, bool shown) {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  const Row& r = rows[static_cast<std::size_t>(row)];
  if (IsShown(row) == shown) return false;
  if (r.layer == nullptr) {
    DocDisplaySetting setting = doc_.DisplaySetting();
    // The pointer leads into the local copy, so the change takes effect only when the copy is
    // handed back to the document below.
    bool* sw = setting.ShownSwitch(r.kind);
    if (sw == nullptr) return false;
    *sw = shown;
    // A raster kind lies in the background bitmap, which must be drawn again.
    if (tree_ == Tree::kRaster) {
      doc_.SetBackgroundDisplaySetting(setting);
    } else {
      doc_.SetDisplaySetting(setting, true);
    }
  } else if (auto* image = dynamic_cast<Ras*>(r.layer)) {
    ImageDispSetting setting = image->Display();
    setting.flags = shown ? ImageDispSetting::kShown : 0;
    image->ApplyDispSettings(setting);
    Redraw(true);
  } else {
    // Example for switching off: a flag word of 29 becomes 29 & 7 = 5.
    DrawSetting settings = r.layer->GetDrawSettings();
    // Off keeps only the low bits of the flag word, as the layer files write it.
    settings.layerFlags = shown ? (settings.layerFlags | DrawSetting::kLayerShown)
                                : (settings.layerFlags & 7);
    r.layer->SetDrawSettings(settings);
    Redraw(false);
  }
  const QModelIndex at = index(row, 0);
  emit dataChanged(at, at, {Qt::CheckStateRole});
  return true;
}

// Takes the element at from out and puts it at to, shifting those between by one place. For a, b,
// c, d, moving 0 to 2 gives b, c, a, d, and moving 3 to 1 gives a, d, b, c. The positions are not
// checked, so both must be indexes into the same list, as Rows reports them.
void LayerTreeModel::MoveInList(int list, std::size_t from, std::size_t to) {
  auto rotate = [from, to](auto& v) {
    if (from < to) {
      std::rotate(v.begin() + static_cast<std::ptrdiff_t>(from),
                  v.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                  v.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    } else {
      std::rotate(v.begin() + static_cast<std::ptrdiff_t>(to),
                  v.begin() + static_cast<std::ptrdiff_t>(from),
                  v.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
  };
  switch (tree_) {
    case Tree::kUser:
      rotate(doc_.Users().Layers());
      break;
    case Tree::kVector:
      rotate(doc_.VectorOrder());
      break;
    case Tree::kRaster: {
      const auto& table = DocManagerRows();
      if (list < 0 || static_cast<std::size_t>(list) >= table.size()) return;
      const int kind = table[static_cast<std::size_t>(list)].dataKinds.front();
      // The tests have to run in the same order as in Rows, or a row's index would be applied to a
      // different list from the one it was read from.
      if (LayerList* layers = BackgroundListOf(doc_, kind)) {
        rotate(*layers);
      } else if (IsTileDataKind(kind)) {
        rotate(doc_.TileLayers().Order());
      } else if (IsElevationRow(table[static_cast<std::size_t>(list)])) {
        rotate(doc_.Elevation()->Order());
      }
      break;
    }
  }
}

// Returns false when nothing moves. If rows 0 and 1 belong to one list and rows 2 and 3 to
// another, moving row 0 to 3 stops at row 1, and moving row 1 to 3 does nothing.
bool LayerTreeModel::MoveEntry(int row, int to) {
  const auto rows = Rows();
  const int count = static_cast<int>(rows.size());
  if (row < 0 || row >= count || to < 0 || to >= count || row == to) return false;
  const Row& from = rows[static_cast<std::size_t>(row)];
  // Stop at the edge of the source's own list.
  const int step = to > row ? 1 : -1;
  int last = row;
  for (int r = row + step; r != to + step; r += step) {
    if (rows[static_cast<std::size_t>(r)].list != from.list) break;
    last = r;
  }
  if (last == row) return false;
  beginResetModel();
  // The rows were read before the change, so both indexes still fit the list. Because rows run
  // backwards through it, moving a row up raises its index.
  MoveInList(from.list, from.index, rows[static_cast<std::size_t>(last)].index);
  endResetModel();
  if (tree_ == Tree::kUser) doc_.UpdateTitle();
  Redraw(tree_ == Tree::kRaster);
  return true;
}

// Marks only the affected image stale, so the other one need not be drawn again, and then tells
// the document's listeners.
void LayerTreeModel::Redraw(bool background) {
  if (background) {
    doc_.SetRasterImageStale();
  } else {
    doc_.SetLayerImageStale();
  }
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
}

// Compares the current rows with those of the last call. The stored layer pointers are only
// compared, not followed, so the address of a closed layer may remain among them until the next
// reset.
void LayerTreeModel::Refresh() {
  std::vector<std::pair<const KivData*, int>> entries;
  for (const Row& r : Rows()) entries.emplace_back(r.layer, r.kind);
  // An empty list goes through the reset, since there would be no last row for the change signal
  // to name.
  if (entries == entries_ && !entries.empty()) {
    // The same entries in the same order: the rows stay, so do their selection and the
    // trees' places in them; only their texts and switches are read again.
    emit dataChanged(index(0, 0), index(static_cast<int>(entries.size()) - 1, 0));
    return;
  }
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

int LayerTreeModel::rowCount(const QModelIndex& parent) const {
  // Items have no children; only the invisible root has rows.
  if (parent.isValid()) return 0;
  return static_cast<int>(Rows().size());
}

QVariant LayerTreeModel::data(const QModelIndex& index, int role) const {
  const auto rows = Rows();
  if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return {};
  const Row& r = rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      if (r.layer == nullptr && KindText(r.kind).empty() && IsTileDataKind(r.kind)) {
        // Tile maps of many slots are named by their layers.
        for (const std::string& name : {doc_.Tiles().GetGsimapLayerName(r.kind), doc_.Tiles().GetLocalTileLayerName(r.kind),
                                        doc_.Tiles().GetUserTileLayerName(r.kind), doc_.Tiles().GetKjmapLayerName(r.kind)}) {
          if (!name.empty()) return QString::fromStdString(name);
        }
      }
      // A tile kind for which none of the names above was found ends up here with an empty text.
      return QString::fromStdString(r.layer != nullptr ? r.layer->DisplayName() : KindText(r.kind));
    case Qt::CheckStateRole:
      return IsShown(index.row()) ? Qt::Checked : Qt::Unchecked;
    case CCustomDrawTreeCtrl::kItemDataRole:
      // The entry as the document's order lists hold it: a layer, or a kind number.
      return QVariant::fromValue<quintptr>(r.layer != nullptr ? reinterpret_cast<quintptr>(r.layer)
                                                              : static_cast<quintptr>(r.kind));
    case Qt::FontRole:
      if (tree_ == Tree::kUser && r.layer != nullptr && r.layer == doc_.Users().EditLayer()) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    default:
      return {};
  }
}

// SetShown sends the change signal itself. True is returned even if the state was already as
// asked, and a partially checked value counts as off.
bool LayerTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  SetShown(index.row(), value.toInt() == Qt::Checked);
  return true;
}

// Only the root accepts drops, so a view that follows these flags offers the gaps between rows as
// targets.
Qt::ItemFlags LayerTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
         Qt::ItemIsDragEnabled;
}

Qt::DropActions LayerTreeModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList LayerTreeModel::mimeTypes() const { return {QString::fromLatin1(kRowMime)}; }

QMimeData* LayerTreeModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  auto* mime = new QMimeData;
  // Only the first dragged row is carried, as a decimal number, which means something only while
  // the rows keep their order.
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
  // A payload that is not a number is refused here; a number out of range is turned down by
  // MoveEntry.
  if (!ok) return false;
  // Dropped on an item: it takes that item's place; between items: the gap's position.
  int to = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount() - 1);
  // Taking the source out shifts the later rows up by one. Row 1 dropped in gap 4 therefore goes
  // to row 3, while row 3 dropped in gap 1 goes to row 1. The gaps directly above and below the
  // source both give its own row, and nothing moves.
  if (row >= 0 && to > from) --to;
  // The move itself is done here; the view's removal of the source afterwards finds no
  // removeRows and leaves the list alone.
  MoveEntry(from, to);
  // False is returned after a successful move too, so a caller cannot read the outcome from it.
  return false;
}
