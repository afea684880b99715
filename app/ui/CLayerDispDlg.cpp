/*
 * Runs the layer panel: three trees over LayerTreeModel show user layers, vector backgrounds and
 * raster, tile or elevation backgrounds, and buttons and a context menu act on what is selected. A
 * selection in one tree clears the others, and activeTree_ tells which tree the commands work on.
 * What a single entry opens is looked up in kEntryRoutes. Layer changes come back through the
 * document's DocumentChanged signal to Refresh, which resets the models and restores selection,
 * expansion and buttons. busy_ mutes the panel's own selection changes meanwhile, and restoring_
 * keeps collapses from being recorded.
 */
#include "app/ui/CLayerDispDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/commands/ElevationCommands.h"
#include "app/ui/ElevationLegends.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "app/document/DocLayerWindows.h"
#include "attributes/ui/CFieldDispDlg.h"
#include "app/view/CKivView.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/UserLayerManager.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "draw/ui/CCharSetDlg.h"
#include "layers/Gen.h"
#include "layers/ui/CDispGenDlg.h"
#include "layers/ui/CDispGenGrpDlg.h"
#include "basemaps/DmBackgroundManager.h"
#include "basemaps/ui/CDispDmDlg.h"
#include "basemaps/SalBackgroundManager.h"
#include "basemaps/ui/CDispSalDlg.h"
#include "raster/ElevationManager.h"
#include "raster/ui/CDispDemDlg.h"
#include "basemaps/KkdBackgroundManager.h"
#include "basemaps/ui/CDispKkdDlg.h"
#include "basemaps/ui/CDispKbnDlg.h"
#include "basemaps/KbnBackgroundManager.h"
#include "common/DataKinds.h"
#include "layers/LayerGroups.h"
#include "layers/shp/Shp.h"
#include "layers/dxf/Dxf.h"
#include "layers/ui/CDispDenomiDlg.h"
#include "layers/ui/CDispDxfDlg.h"
#include "layers/ui/CDispShpDlg.h"
#include "layers/ui/CDxfPropDlg.h"
#include "layers/ui/CGenPropDlg.h"
#include "layers/ui/CImgPropDlg.h"
#include "layers/ui/CShpPropDlg.h"
#include "raster/GsiDem.h"
#include "raster/Ras.h"
#include "raster/ui/CDemLegendDlg.h"
#include "app/ui/GenLegendWindows.h"
#include "draw/GenDraw.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"
#include "tiles/ui/CDispImgDlg2.h"
#include "tiles/ui/CDispVectileDlg.h"
#include "raster/ui/CDispImgDlg.h"
#include "layers/BackgroundListManager.h"
#include "raster/ui/CDispImggrpDlg.h"
#include "platform/UiServices.h"
#include "app/document/RasterImageSettings.h"
#include "app/commands/TileCommands.h"
#include "tools/ToolModifierKey.h"

namespace {

// The captions above the trees are drawn in this colour.
const char* const kCaptionStyle = "color: rgb(192,64,64);";
// The narrowest panel still holds a row of two buttons, which end at 3 + 61 + 58 = 122 pixels.
constexpr int kMinWidth = 134;
constexpr int kMinHeight = 200;
// The first size: the panel's template of 110 x 321 dialog units at the 6 x 12 pixel
// character of its 9-point face.
constexpr int kInitialWidth = 165;
// A dialog unit is a quarter of the character's width and an eighth of its height: 110 * 6 / 4 =
// 165, and 321 * 12 / 8 = 481 with the half dropped.
constexpr int kInitialHeight = 481;
constexpr int kTreeRowHeight = 18;
// The panel's layout in pixels: below kTwoRowWidth the buttons stand in three rows, below
// kOneRowWidth in two, else in one; the height they take; what the captions and the trees'
// frames take besides the rows; the button size and the step from one to the next.
constexpr int kTwoRowWidth = 186;
// Six buttons in one row end at 3 + 5 * 61 + 58 = 366, just inside this width. Three end at 183,
// just inside kTwoRowWidth.
constexpr int kOneRowWidth = 368;
constexpr int kThreeRowsHeight = 70;
constexpr int kTwoRowsHeight = 48;
constexpr int kOneRowHeight = 26;
// This is the 78 pixels that LayoutControls adds above the last tree plus three tree frames of 20.
// With it the last tree ends, up to rounding, where the height kept for the buttons begins, so a
// change to those offsets or to kTreeFrame must be made here too.
constexpr int kFixedHeight = 138;
constexpr int kTreeFrame = 20;
constexpr int kMostRowsShared = 20;
constexpr int kButtonWidth = 58;
constexpr int kButtonHeight = 20;
constexpr int kButtonStep = 61;

// Row 0 of a tree is the front, so moving forward lowers the row number. The buttons carry these
// values as int into MoveSelected.
enum Move { kToFront, kForward, kBackward, kToBack };

// True when point (viewport coordinates) lies on the check box of a row of tree.
bool IsOnCheckBox(const CMultiSelTriCheckTreeCtrl& tree, const QPoint& point) {
  // Only the flags matter here; what HitTest returns is dropped.
  unsigned flags = 0;
  tree.HitTest(point, &flags);
  return (flags & CCustomDrawTreeCtrl::kHitOnItemStateIcon) != 0;
}

}  // namespace

// Builds the trees with their models first, then the buttons, and connects to the document after
// that, so that a notification cannot call Refresh on a half-built panel. The modal dialogs the
// panel opens go through runModal_, which calls exec() here.
CLayerDispDlg::CLayerDispDlg(CKivDoc& doc, QWidget* parent)
    : QWidget(parent, Qt::Tool), doc_(doc), runModal_([](QDialog& dialog) { dialog.exec(); }) {
  setObjectName("302");
  setWindowTitle(QStringLiteral("表示項目の設定"));
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kInitialWidth, kInitialHeight);
  // Counts the captions as they are made. The vector tree brings two, so captions_ ends up in the
  // order user, background map, vector, raster, which is how LayoutControls indexes it.
  int captions = 0;
  auto caption = [this, &captions](const char* id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(id);
    label->setStyleSheet(kCaptionStyle);
    captions_[captions++] = label;
  };
  const char* const treeIds[3] = {"1016", "1017", "1018"};
  const LayerTreeModel::Tree kinds[3] = {LayerTreeModel::Tree::kUser, LayerTreeModel::Tree::kVector,
                                         LayerTreeModel::Tree::kRaster};
  for (int i = 0; i < 3; ++i) {
    if (i == 0) caption("1171", "ユーザレイヤ");
    if (i == 1) {
      caption("1172", "背景地図");
      caption("1173", "ベクタ");
    }
    if (i == 2) caption("1174", "ラスタ、タイル、標高メッシュ");
    auto* tree = new CMultiSelTriCheckTreeCtrl(this);
    tree->setObjectName(treeIds[i]);
    tree->setRootIsDecorated(false);  // no lines at the root
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setContextMenuPolicy(Qt::PreventContextMenu);
    tree->SetItemHeight(kTreeRowHeight);
    tree->SetOwnerPanel(this);
    // Key presses arrive at the tree itself but mouse presses at its viewport, so the user tree's
    // viewport gets the filter as well, further down.
    tree->installEventFilter(this);
    auto* model = new LayerTreeModel(doc_, kinds[i], this);
    // setModel gives the tree its selection model and ties the view to the model's reset. The
    // connections below must come after it: the selection model has to exist, and RestoreExpansion
    // has to run once the view has already dropped its old state.
    tree->setModel(model);
    trees_[i] = tree;
    models_[i] = model;
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, i] { OnTreeSelChanged(i); });
    if (i == 0) {
      tree->viewport()->installEventFilter(this);
      connect(tree, &QAbstractItemView::clicked, this,
              [this](const QModelIndex& index) { OnUserTreeClicked(index); });
    }
    // Switching a tile kind off closes its display window.
    if (i == 2) connect(model, &QAbstractItemModel::dataChanged, this, [this] { CheckTileWindow(); });
    // A group's item keeps its expansion on the group, across refills and in work files.
    connect(tree, &QTreeView::expanded, this, [this, i](const QModelIndex& item) {
      if (KivData* group = models_[i]->GroupOf(item)) group->SetGroupExpanded(true);
    });
    // A collapse signalled while RestoreExpansion runs is not the user's doing and must not
    // overwrite the state kept on the group.
    connect(tree, &QTreeView::collapsed, this, [this, i](const QModelIndex& item) {
      if (KivData* group = models_[i]->GroupOf(item); group != nullptr && !restoring_) group->SetGroupExpanded(false);
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this, i] { RestoreExpansion(i); });
  }
  const struct {
    const char* id;
    const char* text;
    int move;
  } kButtons[4] = {{"1074", "最前面へ", kToFront},
                   {"1075", "前面へ", kForward},
                   {"1076", "背面へ", kBackward},
                   {"1077", "最背面へ", kToBack}};
  details_ = new QPushButton(QStringLiteral("詳細"), this);
  details_->setObjectName("1071");
  connect(details_, &QPushButton::clicked, this, [this] { OnDetails(); });
  properties_ = new QPushButton(QStringLiteral("プロパティ"), this);
  properties_->setObjectName("1072");
  connect(properties_, &QPushButton::clicked, this, [this] { OnProperties(); });
  for (int b = 0; b < 4; ++b) {
    auto* button = new QPushButton(QString::fromUtf8(kButtons[b].text), this);
    button->setObjectName(kButtons[b].id);
    // Copied into the lambda by value, since kButtons is gone by the time a button is clicked.
    const int move = kButtons[b].move;
    connect(button, &QPushButton::clicked, this, [this, move] { MoveSelected(move); });
    orderButtons_[b] = button;
  }
  // Shift and Space still reach the map tool while the panel has the focus.
  toolkeys::RouteToolModifierKeys(this);
  // The lambda runs inside the emit, so once an emit of DocumentChanged with one of these bits
  // returns, the trees have been refilled and earlier model indexes are stale. What is needed
  // after an emit is therefore held as a DocOrderEntry or a layer pointer, not as an index.
  connect(&doc_, &CKivDoc::DocumentChanged, this, [this](unsigned what, const FRECT&) {
    if ((what & (CKivDoc::kChangeLayers | CKivDoc::kChangeTitle | CKivDoc::kChangeEditLayer |
                 CKivDoc::kChangeExtent)) != 0) {
      Refresh();
    }
  });
  // The modelReset connections cover later resets only, so groups that the models already hold are
  // expanded here.
  for (int i = 0; i < 3; ++i) RestoreExpansion(i);
  UpdateButtons();
  LayoutControls(width(), height());
}

// Defaulted here, where the dialog classes are complete and can be deleted. The members go before
// the QWidget base, so the tile and image windows leave the list of children before the base
// deletes what remains in it.
CLayerDispDlg::~CLayerDispDlg() = default;

// Resets the three models and puts back what a reset loses. busy_ is held throughout, because each
// select() below would otherwise run OnTreeSelChanged, clear the selection of the other trees and
// change activeTree_.
void CLayerDispDlg::Refresh() {
  busy_ = true;
  for (int i = 0; i < 3; ++i) {
    // Keep the selected layers and kinds selected across the reset, the first of them the
    // current row.
    std::vector<std::pair<KivData*, int>> selected;
    for (const QModelIndex& index : trees_[i]->selectionModel()->selectedRows()) {
      // Model indexes do not survive the reset, so the layer pointer and the kind are kept
      // instead. An entry without a layer stands for a whole kind and is found again by that kind.
      selected.emplace_back(models_[i]->LayerOf(index), models_[i]->KindOf(index));
    }
    models_[i]->Refresh();
    RestoreExpansion(i);
    bool first = true;
    for (const auto& [layer, kind] : selected) {
      const QModelIndex at = layer != nullptr ? models_[i]->IndexOf(layer) : models_[i]->IndexOfKind(kind);
      // An entry that has left the tree drops out of the selection. The next one found then
      // becomes the current row.
      if (!at.isValid()) continue;
      trees_[i]->selectionModel()->select(at, QItemSelectionModel::Select);
      // NoUpdate moves the current row without touching the selection that is being rebuilt.
      if (first) trees_[i]->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
      first = false;
    }
  }
  busy_ = false;
  // The buttons, the heights of the trees and the detail windows all depend on the new rows, so
  // they follow once the last tree is done.
  UpdateButtons();
  LayoutControls(width(), height());
  CheckTileWindow();
}

// Shares out the height that captions, frames and buttons leave over, in proportion to the lists.
// At 165 by 481 with three empty lists the buttons take three rows, or 70 pixels, unit is (481 -
// 70 - 138) / 3 = 91, and each tree is 91 + 20 = 111 high. The last tree then runs from 300 to
// 411, and the first button row stands at 417.
void CLayerDispDlg::LayoutControls(int cx, int cy) {
  // Each list takes its share of the height by its entries: an empty list the share of
  // one, a long one no more than the share of kMostRowsShared.
  auto share = [](std::size_t n) { return std::clamp(static_cast<int>(n), 1, kMostRowsShared); };
  const int cu = share(doc_.Users().Layers().size());
  const int cv = share(doc_.VectorOrder().size());
  const int cr = share(doc_.RasterDrawOrder().RasterOrderEntries().size());
  const int rows = cx < kTwoRowWidth ? 3 : cx < kOneRowWidth ? 2 : 1;
  const int hb = rows == 3 ? kThreeRowsHeight : rows == 2 ? kTwoRowsHeight : kOneRowHeight;
  // At the minimum height of 200 with three button rows this is negative: -8 pixels are spread
  // over the trees. That only eats into their frames of 20, so no tree gets lower than 12 pixels.
  const double unit = static_cast<double>(cy - hb - kFixedHeight) / (cu + cv + cr);
  const int hu = static_cast<int>(std::lround(cu * unit)) + kTreeFrame;
  const int hv = static_cast<int>(std::lround(cv * unit)) + kTreeFrame;
  const int hr = static_cast<int>(std::lround(cr * unit)) + kTreeFrame;
  captions_[0]->setGeometry(5, 6, cx - 10, 16);
  trees_[0]->setGeometry(3, 22, cx - 6, hu);
  captions_[1]->setGeometry(5, hu + 29, cx - 10, 16);
  captions_[2]->setGeometry(6, hu + 45, cx - 10, 14);
  trees_[1]->setGeometry(3, hu + 60, cx - 6, hv);
  captions_[3]->setGeometry(6, hu + hv + 64, cx - 10, 14);
  trees_[2]->setGeometry(3, hu + hv + 78, cx - 6, hr);

  // The buttons in one, two or three rows, from the bottom up, each row's buttons left to
  // right: 1071 詳細, 1072 プロパティ, 1074-1077 the order buttons.
  QPushButton* const k1071 = details_;
  QPushButton* const k1072 = properties_;
  QPushButton* const k1074 = orderButtons_[0];
  QPushButton* const k1075 = orderButtons_[1];
  QPushButton* const k1076 = orderButtons_[2];
  QPushButton* const k1077 = orderButtons_[3];
  // The wrapped layouts put 1077 before 1076, unlike the single row. This way "最背面へ" stands right
  // below "最前面へ", and "背面へ" below "前面へ".
  const std::vector<std::vector<QPushButton*>> placed =
      rows == 3   ? std::vector<std::vector<QPushButton*>>{{k1071, k1072}, {k1074, k1075}, {k1077, k1076}}
      : rows == 2 ? std::vector<std::vector<QPushButton*>>{{k1071, k1074, k1075}, {k1072, k1077, k1076}}
                  : std::vector<std::vector<QPushButton*>>{{k1071, k1072, k1074, k1075, k1076, k1077}};
  // Tops for three rows, measured from the bottom edge. Fewer rows use the last entries: with two
  // rows the index below starts at 3 - 2 = 1, which gives cy - 44 and cy - 22.
  const int rowTops[3] = {cy - 64, cy - 44, cy - 22};
  for (std::size_t r = 0; r < placed.size(); ++r) {
    const int top = rowTops[3 - placed.size() + r];
    for (std::size_t b = 0; b < placed[r].size(); ++b) {
      placed[r][b]->setGeometry(3 + static_cast<int>(b) * kButtonStep, top, kButtonWidth, kButtonHeight);
    }
  }
  update();
}

void CLayerDispDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls(width(), height());
}

// Swallows the Delete key on the three trees, so that neither a tree nor one of its parents acts
// on it. For the user tree it also notes at the press whether the coming click may choose an edit
// layer. OnUserTreeClicked reads that note, because the clicked signal carries neither the
// modifiers nor the position. Both kinds of event are looked at by type before the cast.
bool CLayerDispDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    for (auto* tree : trees_) {
      if (watched == tree) return true;
    }
  }
  if (event->type() == QEvent::MouseButtonPress && watched == trees_[0]->viewport()) {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // A press on a check box switches the entry on or off; it chooses no edit layer.
    pressChooses_ = (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0 &&
                    !IsOnCheckBox(*trees_[0], mouse->position().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

// Keeps the selection in one tree at a time. Clearing the other two sends their own selection
// signals, and busy_ stops those from coming back here and making a cleared tree the active one.
// When a selection is merely emptied, its tree stays active and the buttons are worked out from no
// rows.
void CLayerDispDlg::OnTreeSelChanged(int tree) {
  if (busy_) return;
  busy_ = true;
  for (int other = 0; other < 3; ++other) {
    if (other != tree) trees_[other]->selectionModel()->clearSelection();
  }
  busy_ = false;
  activeTree_ = tree;
  UpdateButtons();
}

// Makes the clicked user layer the edit layer, provided the setCurLayer setting is on and the
// press was a plain one outside the check box.
void CLayerDispDlg::OnUserTreeClicked(const QModelIndex& index) {
  if (!pressChooses_ || doc_.Environment().setCurLayer == 0) return;
  const auto rows = trees_[0]->selectionModel()->selectedRows();
  // The click must have left exactly this row selected. With several rows, or after a click that
  // selected something else, no single layer is meant.
  if (rows.size() != 1 || rows.front() != index) return;
  KivData* layer = models_[0]->LayerOf(index);
  // A group is no edit layer; clicking it only selects it.
  if (layer == nullptr || layergroups::IsGroupEntry(*layer)) return;
  // The document's change notification refills the trees with the layer bold and checked;
  // the refill keeps the selection.
  doc_.Users().SelectEditLayer(layer);
}

// --- What the buttons do for each kind of entry ------------------------------------------
//
// One row per kind of entry of a tree: the first row of the tree whose test the one
// selected entry passes decides what "詳細" and "プロパティ" open (none: the button is
// off). The user tree's "詳細" also takes several entries at once (OnUserDetails). Kinds
// built later add their rows here.
namespace {

using Entry = DocOrderEntry;

// These tests serve kEntryRoutes. An entry with a layer is that layer or group, while one with a
// null layer stands for its whole data kind, so the layer pointer is tested before it is used.
bool IsUserGroupEntry(const CKivDoc&, const Entry& e) {
  return e.layer != nullptr && CKivDoc::IsUserGroupKind(e.layer->DataKind()) && layergroups::IsGroupEntry(*e.layer);
}
// dynamic_cast turns a null layer into null, so the entry of a whole kind fails here without a
// test of its own.
bool IsUserLayerEntry(const CKivDoc&, const Entry& e) { return dynamic_cast<Gen*>(e.layer) != nullptr; }
bool IsVectorGroupEntry(const CKivDoc&, const Entry& e) {
  return e.layer != nullptr && CKivDoc::IsVectorGroupKind(e.layer->DataKind()) && layergroups::IsGroupEntry(*e.layer);
}
bool IsShapefileEntry(const CKivDoc&, const Entry& e) { return dynamic_cast<Shp*>(e.layer) != nullptr; }
bool IsDxfEntry(const CKivDoc&, const Entry& e) { return dynamic_cast<Dxf*>(e.layer) != nullptr; }
// The entry of a kind passes only while the kind's manager can be found. ShowDmDetails fetches the
// manager again and gives up without one, and the Sal, Kkd and Kbn pairs below work in the same
// way.
bool IsDmEntry(const CKivDoc& doc, const Entry& e) {
  return e.layer == nullptr && e.kind == kDataKindDm && DmOf(doc) != nullptr;
}
bool IsSalEntry(const CKivDoc& doc, const Entry& e) {
  return e.layer == nullptr && e.kind == kDataKindDigitalMap25000 &&
         dynamic_cast<SalBackgroundManager*>(doc.ManagerOfKind(kDataKindDigitalMap25000)) != nullptr;
}
bool IsKkdEntry(const CKivDoc& doc, const Entry& e) {
  return e.layer == nullptr && e.kind == kDataKindDigitalMap2500 && KkdOf(doc) != nullptr;
}
// More than one kind can pass IsFgdDataKind, so the manager is looked up by the entry's own kind
// and not by a fixed constant.
bool IsKbnEntry(const CKivDoc& doc, const Entry& e) {
  return e.layer == nullptr && IsFgdDataKind(e.kind) && KbnOf(doc, e.kind) != nullptr;
}
bool IsImageGroupEntry(const CKivDoc&, const Entry& e) {
  return e.layer != nullptr && CKivDoc::IsImageGroupKind(e.layer->DataKind()) && layergroups::IsGroupEntry(*e.layer);
}
bool IsSharedImageKind(int kind) {
  return kind == kDataKindReliefImages || kind == kDataKindMapViewerImages || kind == kDataKindGsiTileImages ||
         kind == kDataKindKmlOverlays;
}
// A kind whose images share one display record (the raster order's entry of the kind), or
// one image of it.
bool IsSharedImageEntry(const CKivDoc& doc, const Entry& e) {
  // The entry of a whole kind needs at least one open image, since ShowImageDetails takes the
  // kind's first image to stand for all of them.
  if (e.layer == nullptr) {
    const LayerList* images = IsSharedImageKind(e.kind) ? BackgroundListOf(doc, e.kind) : nullptr;
    return images != nullptr && !images->empty();
  }
  return dynamic_cast<Ras*>(e.layer) != nullptr && IsSharedImageKind(e.layer->DataKind());
}
bool IsMapImageEntry(const CKivDoc&, const Entry& e) {
  if (e.layer == nullptr || dynamic_cast<Ras*>(e.layer) == nullptr) return false;
  const int kind = e.layer->DataKind();
  return kind == kDataKindNormalisedImages || kind == kDataKindAlignedImages;
}
// The ASTER GDEM background's properties are its position correction.
bool IsAsterEntry(const CKivDoc&, const Entry& e) { return e.layer == nullptr && e.kind == kDataKindAster; }
// Every elevation kind's "詳細" is its relief dialog.
bool IsElevationEntry(const CKivDoc&, const Entry& e) {
  // A half-open range of kDemKindCount consecutive kinds: the first elevation kind belongs to it,
  // the upper bound does not.
  return e.layer == nullptr && e.kind >= kDataKindFirstElevation && e.kind < kDataKindFirstElevation + kDemKindCount;
}
bool IsPhotoPeriodEntry(const CKivDoc& doc, const Entry& e) {
  // While shown is 0 the test fails, and the entry then has no details to open.
  return e.layer == nullptr && e.kind == kDataKindPhotoPeriodTiles && doc.TileLayers().VecTiles().shown != 0;
}
bool IsOpenTileEntry(const CKivDoc& doc, const Entry& e) {
  return e.layer == nullptr && IsTileDataKind(e.kind) && doc.TileLayers().LayerOfKind(e.kind) != nullptr;
}

}  // namespace

// RouteOf takes the first row that matches, so narrow tests must stand before wide ones.
// IsAsterEntry comes before IsElevationEntry because the latter's row offers no properties and
// would hide those of an ASTER entry that lies in the elevation range. A null handler keeps the
// button off. For tree 0, CanShowDetails and OnDetails go by the whole selection, so there the
// rows decide about "プロパティ".
const CLayerDispDlg::EntryRoute CLayerDispDlg::kEntryRoutes[] = {
    // The user tree's "詳細" runs OnUserDetails over the whole selection.
    {0, IsUserGroupEntry, &CLayerDispDlg::OnUserDetails, nullptr},
    {0, IsUserLayerEntry, &CLayerDispDlg::OnUserDetails, &CLayerDispDlg::ShowLayerProperties},
    {1, IsVectorGroupEntry, &CLayerDispDlg::ShowVectorGroupDetails, nullptr},
    {1, IsShapefileEntry, &CLayerDispDlg::ShowShpDetails, &CLayerDispDlg::ShowLayerProperties},
    {1, IsDxfEntry, &CLayerDispDlg::ShowDxfDetails, &CLayerDispDlg::ShowLayerProperties},
    {1, IsDmEntry, &CLayerDispDlg::ShowDmDetails, nullptr},
    {1, IsSalEntry, &CLayerDispDlg::ShowSalDetails, nullptr},
    {1, IsKkdEntry, &CLayerDispDlg::ShowKkdDetails, nullptr},
    {1, IsKbnEntry, &CLayerDispDlg::ShowKbnDetails, nullptr},
    {2, IsImageGroupEntry, &CLayerDispDlg::ShowImageGroupDetails, nullptr},
    {2, IsMapImageEntry, &CLayerDispDlg::ShowImageDetails, &CLayerDispDlg::ShowImageProperties},
    {2, IsSharedImageEntry, &CLayerDispDlg::ShowImageDetails, nullptr},
    {2, IsOpenTileEntry, &CLayerDispDlg::ShowTileDetails, nullptr},
    {2, IsPhotoPeriodEntry, &CLayerDispDlg::ShowPhotoPeriodDetails, nullptr},
    {2, IsAsterEntry, &CLayerDispDlg::ShowReliefDetails, &CLayerDispDlg::ShowAsterProperties},
    {2, IsElevationEntry, &CLayerDispDlg::ShowReliefDetails, nullptr},
};

// The result points into the static table and so stays valid across refills. Null means that
// neither button has anything to open for the entry.
const CLayerDispDlg::EntryRoute* CLayerDispDlg::RouteOf(int tree, const DocOrderEntry& entry) const {
  for (const EntryRoute& route : kEntryRoutes) {
    if (route.tree == tree && route.matches(doc_, entry)) return &route;
  }
  return nullptr;
}

std::vector<QModelIndex> CLayerDispDlg::SelectedItems(int tree) const {
  std::vector<QModelIndex> items;
  for (const QModelIndex& index : trees_[tree]->selectionModel()->selectedRows()) items.push_back(index);
  // In display order: a group's row, then its members, then the next row.
  auto place = [](const QModelIndex& i) {
    // The key is the top-level row followed by the place inside the group: row 2 gives (2, 0), its
    // first member (2, 1) and row 3 gives (3, 0). The + 1 keeps a first member from sharing its
    // group's key. The scheme relies on groups being one level deep.
    return i.parent().isValid() ? std::make_pair(i.parent().row(), i.row() + 1) : std::make_pair(i.row(), 0);
  };
  std::sort(items.begin(), items.end(), [&](const QModelIndex& a, const QModelIndex& b) { return place(a) < place(b); });
  return items;
}

// Takes an entry out of the model as kind and layer pointer, a form that does not depend on the
// model's rows and can be handed to the document.
DocOrderEntry CLayerDispDlg::EntryOf(int tree, const QModelIndex& item) const {
  return DocOrderEntry{models_[tree]->KindOf(item), models_[tree]->LayerOf(item)};
}

// Writes entry only when it returns true; with no row or several rows the caller's value is left
// alone.
bool CLayerDispDlg::OneSelected(int tree, DocOrderEntry& entry) const {
  const auto items = SelectedItems(tree);
  if (items.size() != 1) return false;
  entry = EntryOf(tree, items.front());
  return true;
}

// The order buttons need exactly one selected row. They stay on at both ends of a list, where
// MoveSelected turns down a step beyond the end.
void CLayerDispDlg::UpdateButtons() {
  const auto rows = trees_[activeTree_]->selectionModel()->selectedRows();
  const bool one = rows.size() == 1;
  for (QPushButton* button : orderButtons_) {
    if (button != nullptr) button->setEnabled(one);
  }
  if (details_ != nullptr) details_->setEnabled(CanShowDetails());
  if (properties_ != nullptr) properties_->setEnabled(CanShowProperties());
}

// The user tree takes several entries at once and asks only whether they yield a layer; a selected
// group without listed members yields none. The other trees need one single entry whose route has
// a details handler.
bool CLayerDispDlg::CanShowDetails() const {
  if (activeTree_ == 0) return !SelectedUserLayers().empty();
  DocOrderEntry entry;
  if (!OneSelected(activeTree_, entry)) return false;
  const EntryRoute* route = RouteOf(activeTree_, entry);
  return route != nullptr && route->details != nullptr;
}

std::vector<KivData*> CLayerDispDlg::SelectedUserLayers() const {
  // In display order, top row first; a group gives its members as listed.
  std::vector<KivData*> layers;
  for (const QModelIndex& index : SelectedItems(0)) {
    KivData* layer = models_[0]->LayerOf(index);
    if (layer == nullptr) continue;
    const std::vector<KivData*> taken =
        layergroups::IsGroupEntry(*layer) ? layergroups::ListedMembers(*layer) : std::vector<KivData*>{layer};
    // A group and one of its members can be selected together: a group of A and B chosen along
    // with B gives A and B once each. The first occurrence keeps its place, so the display order
    // holds.
    for (KivData* t : taken) {
      if (std::find(layers.begin(), layers.end(), t) == layers.end()) layers.push_back(t);
    }
  }
  return layers;
}

// Has no special case for the user tree: properties belong to a single entry there as well.
bool CLayerDispDlg::CanShowProperties() const {
  DocOrderEntry entry;
  if (!OneSelected(activeTree_, entry)) return false;
  const EntryRoute* route = RouteOf(activeTree_, entry);
  return route != nullptr && route->properties != nullptr;
}

// With a CKivView as the document's host only the layer's extent is redrawn. With another host, or
// none, the whole layer image is marked stale.
void CLayerDispDlg::RepaintLayer(KivData& layer) {
  if (auto* view = dynamic_cast<CKivView*>(doc_.Host())) {
    view->InvalidateDataExtent(layer);
  } else {
    doc_.SetLayerImageStale();
  }
}

// Returns 0 for "no tile kind": when not exactly one row is selected, when the row's kind is no
// tile kind, or when no layer of that kind is open.
int CLayerDispDlg::SelectedTileKind() const {
  const auto rows = trees_[2]->selectionModel()->selectedRows();
  if (rows.size() != 1) return 0;
  const int kind = models_[2]->KindAt(rows.front().row());
  return IsTileDataKind(kind) && doc_.TileLayers().LayerOfKind(kind) != nullptr ? kind : 0;
}

// Opens the modeless display window of a tile kind, replacing one that is already open. The window
// changes the layer through the callbacks in host.
void CLayerDispDlg::OpenTileWindow(int kind) {
  TileLayer* layer = doc_.TileLayers().LayerOfKind(kind);
  if (layer == nullptr) return;
  const int row = models_[2]->RowOfKind(kind);
  // The name is read from the tree's own row, so it agrees with what the panel shows. A kind
  // without a row gives an empty name.
  const std::string name =
      row >= 0 ? models_[2]->data(models_[2]->index(row, 0), Qt::DisplayRole).toString().toStdString() : "";
  TileDisplayHost host;
  // The callback holds a plain pointer, so the tile layer must outlive the window. When
  // ApplyDisplaySetting returns false, the image is not marked stale and no listener is told.
  host.apply = [this, layer](const ImageDispSetting& setting) {
    if (!layer->ApplyDisplaySetting(setting)) return;
    doc_.SetRasterImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  };
  host.setPreset = [this, kind](int preset) { doc_.Tiles().SetTileScalePreset(kind, preset); };
  host.editScaleRange = [this, kind] {
    doc_.Tiles().EditTileScaleRange(kind);
    return true;
  };
  // The new window stands where the one it replaces stood.
  const std::optional<QPoint> place =
      tileWindow_ != nullptr ? std::optional<QPoint>(tileWindow_->pos()) : std::nullopt;
  // This assignment destroys the window being replaced, which is why its position had to be read
  // beforehand.
  tileWindow_ = std::make_unique<CDispImgDlg2>(*layer, kind, name, std::move(host), this);
  if (place.has_value()) tileWindow_->move(*place);
  tileWindow_->show();
  tileWindow_->raise();
}

// Closes the modeless windows whose subject has gone. Refresh calls it, and so does the raster
// model's dataChanged signal, so a tile window also closes when its kind is merely switched off in
// the tree.
void CLayerDispDlg::CheckTileWindow() {
  // The image window goes with its image: closed images leave every list.
  if (imageWindow_ != nullptr) {
    const LayerList* list = BackgroundListOf(doc_, imageWindow_->DataKind());
    // Only addresses are compared, so imageWindowLayer_ may still point to an image that has been
    // destroyed.
    const bool present = list != nullptr && std::any_of(list->begin(), list->end(), [this](const auto& l) {
                           return l.get() == imageWindowLayer_;
                         });
    if (!present) imageWindow_.reset();
  }
  if (tileWindow_ == nullptr) return;
  const int row = models_[2]->RowOfKind(tileWindow_->DataKind());
  if (row < 0 || !models_[2]->IsShown(row)) tileWindow_.reset();
}

// Repeats the tests of CanShowDetails, because OnTreeClick comes here without asking whether the
// button is enabled. The user tree passes an empty entry, since OnUserDetails reads the selection
// itself.
void CLayerDispDlg::OnDetails() {
  if (activeTree_ == 0) {
    OnUserDetails(DocOrderEntry{});
    return;
  }
  DocOrderEntry entry;
  if (!OneSelected(activeTree_, entry)) return;
  const EntryRoute* route = RouteOf(activeTree_, entry);
  if (route != nullptr && route->details != nullptr) (this->*route->details)(entry);
}

void CLayerDispDlg::ShowTileDetails(const DocOrderEntry& entry) { OpenTileWindow(entry.kind); }

// Each setting the dialog hands over goes straight to the document's layer. The redraw and the
// notification follow only if the layer reports that it was applied.
void CLayerDispDlg::ShowPhotoPeriodDetails(const DocOrderEntry& /*entry*/) {
  VecTileLayer& layer = doc_.TileLayers().VecTiles();
  CDispVectileDlg dialog([&layer] { return layer.display; },
                         [this, &layer](const ImageDispSetting& setting) {
                           if (!layer.ApplyDisplaySetting(setting)) return;
                           doc_.SetRasterImageStale();
                           emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
                         },
                         this);
  runModal_(dialog);
}

// Opens the modeless display window for one image or for a whole kind of images. The callbacks
// hide from the window whether the setting lies in a record shared by the kind or in the image
// itself.
void CLayerDispDlg::ShowImageDetails(const DocOrderEntry& entry) {
  auto* image = dynamic_cast<Ras*>(entry.layer);
  // The entry of a kind with a shared record: its first image stands for the kind, and the
  // window takes the kind's title.
  const std::string name = image != nullptr ? image->DisplayName() : std::string();
  if (image == nullptr && entry.layer == nullptr) {
    const LayerList* images = BackgroundListOf(doc_, entry.kind);
    if (images != nullptr && !images->empty()) image = dynamic_cast<Ras*>(images->front().get());
  }
  if (image == nullptr) return;
  const int kind = image->DataKind();
  ImageDisplayHost host;
  // True when the kind has no shared record, so that the image's own display setting is the one to
  // show.
  const bool own = GetImageDispSetting(doc_, kind) == nullptr;
  host.current = [this, image, kind, own] {
    // Looked up again at each call, so the window gets the shared record as it is at that moment.
    // Should the record be missing, the image's own setting is returned.
    const ImageDispSetting* shared = own ? nullptr : GetImageDispSetting(doc_, kind);
    return shared != nullptr ? *shared : image->Display();
  };
  host.apply = [this, image, kind](const ImageDispSetting& setting) {
    // For a kind with a shared record this call does the whole job. Only when it returns false is
    // the setting put on the single image, and then just that image's extent is announced.
    if (ApplyImageDispSetting(doc_, setting, kind)) return;
    if (!image->ApplyDispSettings(setting)) return;
    doc_.SetRasterImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, image->Extent());
  };
  host.chooseColour = [](std::uint32_t colour) { return platform::Ui().ChooseColour(colour, false); };
  // The window of a kind with a shared record stands for every image of the kind.
  const std::optional<QPoint> place =
      imageWindow_ != nullptr ? std::optional<QPoint>(imageWindow_->pos()) : std::nullopt;
  imageWindow_ = std::make_unique<CDispImgDlg>(kind, name, image->Bitmap().BitsPerPixel(),
                                               std::move(host), this);
  // CheckTileWindow searches the kind's list for this image and closes the window once it is
  // missing.
  imageWindowLayer_ = image;
  if (place.has_value()) imageWindow_->move(*place);
  imageWindow_->show();
  imageWindow_->raise();
}

// Collects the group's images with copies of their settings, lets the dialog produce one choice
// from them, and applies that choice to each image after the dialog was accepted. Members that are
// no Ras are passed over.
void CLayerDispDlg::ShowImageGroupDetails(const DocOrderEntry& entry) {
  KivData* group = entry.layer;
  if (group == nullptr || !CKivDoc::IsImageGroupKind(group->DataKind())) return;
  std::vector<Ras*> members;
  std::vector<ImageDispSetting> records;
  for (KivData* member : group->Members()) {
    if (auto* image = dynamic_cast<Ras*>(member)) {
      members.push_back(image);
      records.push_back(image->Display());
    }
  }
  CDispImggrpDlg dialog(group->DisplayName(), records, group->DataKind() == kDataKindAlignedImageGroup, this);
  runModal_(dialog);
  if (dialog.result() != QDialog::Accepted) return;
  bool changed = false;
  for (Ras* image : members) {
    // The new setting is worked out for each member from its own current setting and the dialog's
    // choice. Members that report no change cause no redraw.
    if (!image->ApplyDispSettings(CDispImggrpDlg::ApplyToMember(image->Display(), dialog.Choice()))) continue;
    // One stale mark ahead of the first notification is enough; the members after it only announce
    // their own extents.
    if (!changed) doc_.SetRasterImageStale();
    changed = true;
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, image->Extent());
  }
}

// The relief dialog is opened by the elevation commands, so the panel passes on nothing but the
// kind.
void CLayerDispDlg::ShowReliefDetails(const DocOrderEntry& entry) {
  doc_.ElevationMenus().ShowReliefFromPanel(entry.kind);
}

// Ignores the entry and works on the whole selection of the user tree, with groups resolved to
// their members. Layers that are no Gen are left out, and nothing opens when none remain.
void CLayerDispDlg::OnUserDetails(const DocOrderEntry&) {
  std::vector<Gen*> layers;
  for (KivData* layer : SelectedUserLayers()) {
    if (auto* gen = dynamic_cast<Gen*>(layer)) layers.push_back(gen);
  }
  if (layers.empty()) return;
  // One group chosen alone: its name titles the dialog, which is then the one of several
  // layers even for a single member.
  std::optional<std::string> groupName;
  const auto items = SelectedItems(0);
  if (items.size() == 1) {
    if (KivData* group = models_[0]->GroupOf(items.front())) groupName = group->DisplayName();
  }
  DispDialogHooks hooks;
  hooks.repaint = [this](KivData& layer) { RepaintLayer(layer); };
  hooks.textStyle = [this](QWidget* parent, const FontInfo&, const DispDialogHooks::TextStyleEdit& edit) {
    // The labels of user layers take the font effects (underline, strike-out) too.
    CCharSetDlg textDialog(parent, TextStyleTarget{edit.change, edit.reset, edit.current}, true);
    runModal_(textDialog);
  };
  // runModal_ is handed on so that the formula editor runs its dialog in the same way as the panel
  // runs its own.
  hooks.labelExpression = [this](QWidget* parent, Gen& layer) {
    return EditLabelFormula(parent, layer, runModal_);
  };
  std::unique_ptr<QDialog> dialog;
  // One layer chosen by itself opens CDispGenDlg. Two layers open CDispGenGrpDlg without a name,
  // and a group chosen alone opens it with the group's name, even when the group has a single
  // member.
  if (layers.size() == 1 && !groupName.has_value()) {
    dialog = std::make_unique<CDispGenDlg>(this, *layers.front(), hooks);
  } else {
    // Every user layer takes the common settings, whatever file it was read from.
    dialog = std::make_unique<CDispGenGrpDlg>(this, layers, groupName, hooks);
  }
  runModal_(*dialog);
  // What is shown decides what the snap-layer window offers.
  doc_.LayerWindows().RefreshSnapWindow();
}

// Sets a common scale range for the members of a vector group. Nothing is touched unless the
// dialog was accepted.
void CLayerDispDlg::ShowVectorGroupDetails(const DocOrderEntry& entry) {
  KivData* group = entry.layer;
  if (group == nullptr || !CKivDoc::IsVectorGroupKind(group->DataKind())) return;
  CDispDenomiDlg dialog(this, group->Members(), group->DisplayName());
  runModal_(dialog);
  if (dialog.result() != QDialog::Accepted) return;
  const std::vector<FRECT> changed = CDispDenomiDlg::ApplyToMembers(group->Members(), dialog.RangeState(),
                                                                    dialog.MinDenominator(), dialog.MaxDenominator());
  // ApplyToMembers returns the areas that have to be redrawn. The image is marked stale once,
  // before the first notification, and each area is then announced by itself; with no areas the
  // map is left alone.
  if (!changed.empty()) {
    doc_.SetLayerImageStale();
    for (const FRECT& area : changed) emit doc_.DocumentChanged(CKivDoc::kChangeLayers, area);
  }
  doc_.LayerWindows().RefreshSnapWindow();
}

// Finds its handler in the same way as OnDetails, but in the properties column and with no special
// case for the user tree.
void CLayerDispDlg::OnProperties() {
  DocOrderEntry entry;
  if (!OneSelected(activeTree_, entry)) return;
  const EntryRoute* route = RouteOf(activeTree_, entry);
  if (route != nullptr && route->properties != nullptr) (this->*route->properties)(entry);
}

// Hooks for the DXF and shapefile dialogs. Unlike those in OnUserDetails, they pass false for the
// font effects of the character dialog and leave labelExpression unset.
DispDialogHooks CLayerDispDlg::BackgroundDisplayHooks() {
  DispDialogHooks hooks;
  hooks.repaint = [this](KivData& layer) { RepaintLayer(layer); };
  hooks.textStyle = [this](QWidget* parent, const FontInfo&, const DispDialogHooks::TextStyleEdit& edit) {
    CCharSetDlg textDialog(parent, TextStyleTarget{edit.change, edit.reset, edit.current}, false);
    runModal_(textDialog);
  };
  return hooks;
}

void CLayerDispDlg::ShowDxfDetails(const DocOrderEntry& entry) {
  auto* dxf = dynamic_cast<Dxf*>(entry.layer);
  if (dxf == nullptr) return;
  CDispDxfDlg dialog(this, *dxf, BackgroundDisplayHooks());
  runModal_(dialog);
}

// The dialog reaches the DM background through callbacks alone: it reads the setting from the
// manager and writes it through SetDmDispSetting. Dialogs that it opens in turn also go through
// runModal_.
void CLayerDispDlg::ShowDmDetails(const DocOrderEntry&) {
  DmBackgroundManager* dm = DmOf(doc_);
  if (dm == nullptr) return;
  DmDispTarget target;
  target.get = [dm] { return dm->Background().DispSetting(); };
  target.set = [this](const DmDispSetting& s) { SetDmDispSetting(doc_, s); };
  target.groupEmpty = [dm](int g) { return dm->Background().IsGroupEmpty(g); };
  target.textStyle = [this](QWidget* parent, const TextStyleTarget& edit) {
    CCharSetDlg textDialog(parent, edit, false);
    runModal_(textDialog);
  };
  target.runModal = [this](QDialog& dialog) { runModal_(dialog); };
  CDispDmDlg dialog(target, this);
  runModal_(dialog);
  // Done whatever the dialog's result, since target.set can have changed the setting while the
  // dialog was still open.
  doc_.LayerWindows().RefreshSnapWindow();
}

void CLayerDispDlg::ShowSalDetails(const DocOrderEntry&) {
  auto* sal = dynamic_cast<SalBackgroundManager*>(doc_.ManagerOfKind(kDataKindDigitalMap25000));
  if (sal == nullptr) return;
  SalDispTarget target;
  target.get = [sal] { return sal->Background().DispSetting(); };
  target.set = [sal](const SalDispSetting& s) { sal->SetDispSetting(s); };
  // Opens the relief dialog for the same data kind from within this one. The elevation manager is
  // fetched when the callback runs, and without one nothing opens.
  target.runRelief = [this] {
    ElevationManager* elevation = doc_.Elevation();
    if (elevation == nullptr) return;
    CDispDemDlg dialog(this, *elevation, kDataKindDigitalMap25000);
    runModal_(dialog);
  };
  CDispSalDlg dialog(std::move(target), this);
  runModal_(dialog);
}

// Reading goes to the manager directly, while writing goes through the document, as for the DM
// background.
void CLayerDispDlg::ShowKkdDetails(const DocOrderEntry&) {
  KkdBackgroundManager* kkd = KkdOf(doc_);
  if (kkd == nullptr) return;
  KkdDispTarget target;
  target.get = [kkd] { return kkd->DispSetting(); };
  target.set = [this](const KkdDispSetting& s) { SetKkdDispSetting(doc_, s); };
  CDispKkdDlg dialog(target, this);
  runModal_(dialog);
}

void CLayerDispDlg::ShowKbnDetails(const DocOrderEntry& entry) {
  const int kind = entry.kind;
  KbnBackgroundManager* kbn = KbnOf(doc_, kind);
  if (kbn == nullptr) return;
  KbnDispTarget target;
  // The kind is captured by value and names the setting on each call, since several kinds share
  // this dialog. The dereference requires that the kind has a setting for as long as the dialog
  // runs.
  target.get = [this, kind] { return *GetKbnDispSetting(doc_, kind); };
  target.set = [this, kind](const KbnDispSetting& s) { SetKbnDispSetting(doc_, s, kind); };
  target.lacksType = [kbn](int type) { return kbn->Background().LacksFeatureType(type); };
  target.textStyle = [this](QWidget* parent, const TextStyleTarget& edit) {
    CCharSetDlg textDialog(parent, edit, false);
    runModal_(textDialog);
  };
  target.runModal = [this](QDialog& dialog) { runModal_(dialog); };
  CDispKbnDlg dialog(target, this);
  runModal_(dialog);
}

void CLayerDispDlg::ShowShpDetails(const DocOrderEntry& entry) {
  auto* shp = dynamic_cast<Shp*>(entry.layer);
  if (shp == nullptr) return;
  std::unique_ptr<CDispShpDlgBase> dialog = MakeShpDisplayDialog(this, *shp, BackgroundDisplayHooks());
  // MakeShpDisplayDialog picks the dialog for the shapefile; when it returns none, the command
  // does nothing.
  if (dialog != nullptr) runModal_(*dialog);
}

// Chooses the dialog by the layer's actual class. Whatever is neither Shp nor Dxf falls through to
// CGenPropDlg, which takes the layer by its base class.
void CLayerDispDlg::ShowLayerProperties(const DocOrderEntry& entry) {
  if (entry.layer == nullptr) return;
  if (auto* shp = dynamic_cast<Shp*>(entry.layer)) {
    CShpPropDlg dialog(this, *shp);
    runModal_(dialog);
    return;
  }
  if (auto* dxf = dynamic_cast<Dxf*>(entry.layer)) {
    CDxfPropDlg dialog(this, *dxf);
    runModal_(dialog);
    return;
  }
  CGenPropDlg dialog(this, *entry.layer);
  runModal_(dialog);
}

void CLayerDispDlg::ShowAsterProperties(const DocOrderEntry&) { doc_.ShowAsterProperties(); }

void CLayerDispDlg::ShowImageProperties(const DocOrderEntry& entry) {
  auto* image = dynamic_cast<Ras*>(entry.layer);
  if (image == nullptr) return;
  // Copied before the dialog runs, because afterwards Extent() gives only the new place.
  const FRECT before = image->Extent();
  CImgPropDlg dialog(this, *image);
  runModal_(dialog);
  if (dialog.result() == QDialog::Accepted) {
    // The image is drawn from its old place and its new one.
    doc_.SetRasterImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, before);
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, image->Extent());
    doc_.UpdateTitle();
  }
}

// Moves the one selected entry of the active tree. With four rows (last = 3) and row 1 selected,
// the target is 0 for to front and forward, 2 for backward and 3 for to back.
void CLayerDispDlg::MoveSelected(int how) {
  CMultiSelTriCheckTreeCtrl* tree = trees_[activeTree_];
  LayerTreeModel* model = models_[activeTree_];
  const auto rows = tree->selectionModel()->selectedRows();
  if (rows.size() != 1) return;
  const QModelIndex item = rows.front();
  // A member moves among its group's members, anything else among the top-level rows.
  const int row = item.row();
  const int last = model->rowCount(item.parent()) - 1;
  int to = row;
  switch (how) {
    case kToFront: to = 0; break;
    case kForward: to = row - 1; break;
    case kBackward: to = row + 1; break;
    case kToBack: to = last; break;
    default: break;
  }
  // Turns down a step past either end: forward from row 0 gives -1, and backward from the last row
  // gives last + 1.
  if (to < 0 || to > last) return;
  // Read before the move, because afterwards item may no longer name the same entry.
  KivData* layer = model->LayerOf(item);
  const int kind = model->KindOf(item);
  model->MoveItem(item, to);
  // The moved entry stays selected.
  const QModelIndex now = layer != nullptr ? model->IndexOf(layer) : model->IndexOfKind(kind);
  if (now.isValid()) {
    // busy_ keeps this reselection from being handled as a choice by the user; the buttons are
    // updated once, below.
    busy_ = true;
    tree->selectionModel()->select(now, QItemSelectionModel::ClearAndSelect);
    tree->selectionModel()->setCurrentIndex(now, QItemSelectionModel::NoUpdate);
    busy_ = false;
  }
  UpdateButtons();
}

void CLayerDispDlg::OnToFront() { MoveSelected(kToFront); }
void CLayerDispDlg::OnForward() { MoveSelected(kForward); }
void CLayerDispDlg::OnBackward() { MoveSelected(kBackward); }
void CLayerDispDlg::OnToBack() { MoveSelected(kToBack); }

// Closes what is selected in the active tree. The user layers come as a separate vector from
// SelectedUserLayers, so closing one of them cannot upset the loop over the rest.
void CLayerDispDlg::OnCloseEntries() {
  const auto items = SelectedItems(activeTree_);
  if (items.empty()) return;
  if (activeTree_ == 0) {
    // Groups close through their members: a group goes with its last member.
    for (KivData* layer : SelectedUserLayers()) doc_.Users().CloseUserLayer(layer);
    doc_.SetLayerImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
    Refresh();
    return;
  }
  // All entries are collected before the first is closed, while the model indexes still hold.
  std::vector<DocOrderEntry> entries;
  for (const QModelIndex& item : items) entries.push_back(EntryOf(activeTree_, item));
  if (activeTree_ == 1) {
    doc_.Closer().CloseVectorBackgrounds(entries);
  } else {
    doc_.Closer().CloseRasterBackgrounds(entries);
  }
  Refresh();
}

// Finds the tree by its address; -1 means that the control is none of the panel's trees, and the
// callers then do nothing.
int CLayerDispDlg::TreeIndex(const CTriCheckStateTreeCtrl& tree) const {
  for (int i = 0; i < 3; ++i) {
    if (trees_[i] == &tree) return i;
  }
  return -1;
}

void CLayerDispDlg::OnTreeCheckChanged(CTriCheckStateTreeCtrl&, const QModelIndex&) {
  // The model switched the entry and redrew the map as the check was stored.
}

// Opens the details for a hit to the right of an item, or when the only selected row has no
// children. A hit elsewhere on a group that has members opens nothing. OnDetails still checks
// whether the entry has a dialog.
void CLayerDispDlg::OnTreeClick(CTriCheckStateTreeCtrl& tree, unsigned hitFlags) {
  const int i = TreeIndex(tree);
  if (i < 0) return;
  activeTree_ = i;
  const auto rows = trees_[i]->selectionModel()->selectedRows();
  const QAbstractItemModel* model = models_[i];
  const bool leaf = rows.size() == 1 && !model->hasChildren(rows.front());
  if ((hitFlags & CCustomDrawTreeCtrl::kHitOnItemRight) != 0 || leaf) OnDetails();
}

void CLayerDispDlg::ShowTreeContextMenu(CTriCheckStateTreeCtrl& tree) {
  const int i = TreeIndex(tree);
  if (i >= 0) ShowContextMenu(i, QCursor::pos());
}

// Makes the tree active first, since the tests for the menu items and the commands behind them go
// by activeTree_.
void CLayerDispDlg::ShowContextMenu(int tree, const QPoint& globalAt) {
  activeTree_ = tree;
  // The tree's list holds nothing: every item is grey.
  const bool empty = models_[tree]->rowCount() == 0;
  QMenu menu(QStringLiteral("レイヤ表示設定"), this);
  auto add = [&menu](const char* id, const char* text, bool enabled) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(id);
    action->setEnabled(enabled);
    return action;
  };
  QAction* details = add("33031", "詳細", !empty && CanShowDetails());
  // Items that a tree does not offer stay null: the vector tree has neither properties nor
  // legends, the raster tree has no graph or class legend, and the user tree has no relief legend.
  QAction* properties = nullptr;
  QAction* demLegend = nullptr;
  QAction* graphLegend = nullptr;
  QAction* rankLegend = nullptr;
  if (tree == 0) {
    properties = add("33032", "プロパティ", !empty && CanShowProperties());
    bool graphShown = false;
    bool rankShown = false;
    // The query fills graphShown while the enabled state is being worked out, so the check mark
    // below can use it. For an empty tree the query is skipped and the mark stays off.
    graphLegend = add("33036", "凡例（グラフ）", !empty && QueryGraphLegend(&graphShown) != nullptr);
    graphLegend->setCheckable(true);
    graphLegend->setChecked(graphShown);
    rankLegend = add("33034", "凡例（色分け）", !empty && QueryRankLegend(&rankShown) != nullptr);
    rankLegend->setCheckable(true);
    rankLegend->setChecked(rankShown);
  } else if (tree == 2) {
    properties = add("33032", "プロパティ", !empty && CanShowProperties());
    bool shown = false;
    demLegend = add("33035", "凡例（段彩・陰影）", !empty && QueryDemLegend(&shown) != nullptr);
    demLegend->setCheckable(true);
    demLegend->setChecked(shown);
  }
  menu.addSeparator();
  QAction* close = add("33033", "閉じる", !empty && !SelectedItems(tree).empty());
  QAction* chosen = menu.exec(globalAt);
  // This return must come before the comparisons. The actions not offered for this tree are null
  // and would equal a null choice, so dismissing the menu of the vector tree would otherwise run
  // the properties and legend commands.
  if (chosen == nullptr) return;
  if (chosen == close) OnCloseEntries();
  if (chosen == details) OnDetails();
  if (chosen == properties) OnProperties();
  if (chosen == demLegend) OnDemLegend();
  if (chosen == graphLegend) OnGraphLegend();
  if (chosen == rankLegend) OnRankLegend();
}

// Gives the legend windows of the one selected user layer, but only while what the legend explains
// is drawn: the graphs when graph is true, else the classes. Several rows, a drawer that is no
// GenDraw, or graphs or classes switched off all give null.
GenLegendWindows* CLayerDispDlg::SelectedUserLegends(bool graph) const {
  const auto rows = trees_[0]->selectionModel()->selectedRows();
  if (rows.size() != 1) return nullptr;
  KivData* layer = models_[0]->LayerOf(rows.front());
  if (layer == nullptr) return nullptr;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  if (drawer == nullptr) return nullptr;
  const bool shown = graph ? drawer->GraphsShown() : layer->AreClassesShown();
  return shown ? dynamic_cast<GenLegendWindows*>(drawer->LegendWindows()) : nullptr;
}

// Returns the legend window, or null when there is none to offer, which greys the menu item.
// visible may be null; otherwise it is set in either case.
CGraphNameDlg* CLayerDispDlg::QueryGraphLegend(bool* visible) const {
  const GenLegendWindows* legends = SelectedUserLegends(true);
  CGraphNameDlg* legend = legends != nullptr ? legends->GraphWindow() : nullptr;
  if (visible != nullptr) *visible = legend != nullptr && legend->isVisible();
  return legend;
}

// Works like QueryGraphLegend, but depends on the layer's classes being shown and not on its
// graphs.
CRankNameDlg* CLayerDispDlg::QueryRankLegend(bool* visible) const {
  const GenLegendWindows* legends = SelectedUserLegends(false);
  CRankNameDlg* legend = legends != nullptr ? legends->RankWindow() : nullptr;
  if (visible != nullptr) *visible = legend != nullptr && legend->isVisible();
  return legend;
}

// The window already exists when the query finds it, so the command only flips its visibility.
// Without a window nothing happens.
void CLayerDispDlg::OnGraphLegend() {
  bool shown = false;
  if (CGraphNameDlg* legend = QueryGraphLegend(&shown)) legend->setVisible(!shown);
}

void CLayerDispDlg::OnRankLegend() {
  bool shown = false;
  if (CRankNameDlg* legend = QueryRankLegend(&shown)) legend->setVisible(!shown);
}

CDemLegendDlg* CLayerDispDlg::QueryDemLegend(bool* visible) const {
  // Set before the early returns, so the caller gets a defined value even when no legend is found.
  if (visible != nullptr) *visible = false;
  const auto rows = trees_[2]->selectionModel()->selectedRows();
  // KindAt takes a top-level row number. A member's row counts within its group, so member 1 would
  // be read as the top-level row 1; members are therefore turned away.
  if (rows.size() != 1 || rows.front().parent().isValid()) return nullptr;
  const int kind = models_[2]->KindAt(rows.front().row());
  const ElevationLegends* legends = doc_.ElevationMenus().Legends();
  CDemLegendDlg* legend = legends != nullptr ? legends->Window(kind) : nullptr;
  if (legend != nullptr && visible != nullptr) *visible = legend->isVisible();
  return legend;
}

void CLayerDispDlg::OnDemLegend() {
  bool shown = false;
  if (CDemLegendDlg* legend = QueryDemLegend(&shown)) legend->setVisible(!shown);
}

// Looks in all three trees and expands the group wherever it stands. Expanding a collapsed item
// also records the state on the group, through the expanded signal connected in the constructor.
void CLayerDispDlg::ExpandGroupItem(const KivData* group) {
  for (int i = 0; i < 3; ++i) {
    const QModelIndex item = models_[i]->IndexOf(group);
    if (!item.isValid()) continue;
    trees_[i]->expand(item);
  }
}

// The first tree that holds the group answers; a group found in none of them counts as collapsed.
bool CLayerDispDlg::IsGroupItemExpanded(const KivData* group) const {
  for (int i = 0; i < 3; ++i) {
    const QModelIndex item = models_[i]->IndexOf(group);
    if (item.isValid()) return trees_[i]->isExpanded(item);
  }
  return false;
}

// Expands again the top-level groups whose own state says so. That state lives on the group and
// not in the view, which forgets it whenever the model is reset.
void CLayerDispDlg::RestoreExpansion(int tree) {
  LayerTreeModel* model = models_[tree];
  const bool groups = model->HasGroups();
  // Lines at the root only while a group stands in the tree.
  trees_[tree]->setRootIsDecorated(groups);
  if (!groups) return;
  // Stops the collapsed handler from storing anything on a group while the rows are being set.
  restoring_ = true;
  for (int r = 0; r < model->rowCount(); ++r) {
    const QModelIndex item = model->index(r, 0);
    KivData* group = model->GroupOf(item);
    if (group != nullptr && group->IsGroupExpanded()) trees_[tree]->expand(item);
  }
  restoring_ = false;
}

void CLayerDispDlg::closeEvent(QCloseEvent* event) {
  // The panel lives as long as the document: closing only hides it.
  event->ignore();
  // The ignored event leaves the window open as far as Qt is concerned, so it has to be hidden
  // explicitly.
  hide();
}
