/*
 * Shows the document's layers in three trees (user layers, vector backgrounds, and rasters with
 * tiles and elevation) and lets the user switch, reorder, inspect and close them. Each tree has
 * its own LayerTreeModel, and one index from 0 to 2 picks both. Selecting in one tree clears the
 * others and makes it the active tree, on which the buttons, menus and dialogs then act. Document
 * change notifications lead to Refresh, which refills the models and restores the selection. The
 * busy_ flag marks selection changes made by the panel itself, so that they are not taken for the
 * user's.
 */
#include "app/CLayerDispDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/ElevationCommands.h"
#include "app/CKivDoc.h"
#include "attributes/ui/CFieldDispDlg.h"
#include "app/CKivView.h"
#include "app/LayerTreeModel.h"
#include "app/UserLayerManager.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "draw/ui/CCharSetDlg.h"
#include "layers/Gen.h"
#include "layers/ui/CDispGenDlg.h"
#include "layers/ui/CDispGenGrpDlg.h"
#include "common/DataKinds.h"
#include "layers/shp/Shp.h"
#include "layers/dxf/Dxf.h"
#include "layers/ui/CDispDxfDlg.h"
#include "layers/ui/CDxfPropDlg.h"
#include "layers/ui/CGenPropDlg.h"
#include "layers/ui/CImgPropDlg.h"
#include "layers/ui/CShpPropDlg.h"
#include "raster/GsiDem.h"
#include "raster/Ras.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"
#include "tiles/ui/CDispImgDlg2.h"
#include "app/TileCommands.h"

namespace {

// The captions above the trees are drawn in this colour.
const char* const kCaptionStyle = "color: rgb(192,64,64);";
constexpr int kMinWidth = 134;
constexpr int kMinHeight = 200;
constexpr int kTreeRowHeight = 18;

// Row 0 of a tree is the front: kToFront goes to row 0, kForward one row up, kBackward one row
// down and kToBack to the last row.
enum Move { kToFront, kForward, kBackward, kToBack };

// True when point (viewport coordinates) lies on the check box of a row of tree.
bool IsOnCheckBox(const CMultiSelTriCheckTreeCtrl& tree, const QPoint& point) {
  unsigned flags = 0;
  tree.HitTest(point, &flags);
  return (flags & CCustomDrawTreeCtrl::kHitOnItemStateIcon) != 0;
}

}  // namespace

CLayerDispDlg::CLayerDispDlg(CKivDoc& doc, QWidget* parent)
    : QWidget(parent, Qt::Tool), doc_(doc), runModal_([](QDialog& dialog) { dialog.exec(); }) {
  setObjectName("302");
  setWindowTitle(QStringLiteral("表示項目の設定"));
  setMinimumSize(kMinWidth, kMinHeight);
  auto* layout = new QVBoxLayout(this);
  auto caption = [this, layout](const char* id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(id);
    label->setStyleSheet(kCaptionStyle);
    layout->addWidget(label);
  };
  const char* const treeIds[3] = {"1016", "1017", "1018"};
  // The order here fixes the meaning of the tree index throughout the class: 0 user, 1 vector, 2
  // raster. trees_, models_ and activeTree_ rely on it.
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
    // With this policy Qt delivers right button events to the tree itself instead of making a
    // context menu event of them. The menu is opened through ShowTreeContextMenu.
    tree->setContextMenuPolicy(Qt::PreventContextMenu);
    tree->SetItemHeight(kTreeRowHeight);
    tree->SetOwnerPanel(this);
    tree->installEventFilter(this);
    auto* model = new LayerTreeModel(doc_, kinds[i], this);
    // The model has to be set before the connection below, because setModel gives the view a new
    // selection model and a connection to the earlier one would hear nothing.
    tree->setModel(model);
    trees_[i] = tree;
    models_[i] = model;
    layout->addWidget(tree, 1);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, i] { OnTreeSelChanged(i); });
    if (i == 0) {
      // Mouse presses go to the viewport of a scroll area, not to the tree, so the user tree needs
      // this second filter besides the one for keys.
      tree->viewport()->installEventFilter(this);
      connect(tree, &QAbstractItemView::clicked, this,
              [this](const QModelIndex& index) { OnUserTreeClicked(index); });
    }
    // Switching a tile kind off closes its display window.
    if (i == 2) connect(model, &QAbstractItemModel::dataChanged, this, [this] { CheckTileWindow(); });
  }
  // Two rows of three buttons, as the panel's usual width takes them.
  const struct {
    const char* id;
    const char* text;
    int move;
    int row;
    int column;
  } kButtons[4] = {{"1074", "最前面へ", kToFront, 0, 1},
                   {"1075", "前面へ", kForward, 0, 2},
                   {"1076", "背面へ", kBackward, 1, 2},
                   {"1077", "最背面へ", kToBack, 1, 1}};
  auto* grid = new QGridLayout;
  details_ = new QPushButton(QStringLiteral("詳細"), this);
  details_->setObjectName("1071");
  connect(details_, &QPushButton::clicked, this, [this] { OnDetails(); });
  grid->addWidget(details_, 0, 0);
  properties_ = new QPushButton(QStringLiteral("プロパティ"), this);
  properties_->setObjectName("1072");
  connect(properties_, &QPushButton::clicked, this, [this] { OnProperties(); });
  grid->addWidget(properties_, 1, 0);
  for (int b = 0; b < 4; ++b) {
    auto* button = new QPushButton(QString::fromUtf8(kButtons[b].text), this);
    button->setObjectName(kButtons[b].id);
    // Copied into a local for the lambda, since kButtons is gone once the constructor returns.
    const int move = kButtons[b].move;
    connect(button, &QPushButton::clicked, this, [this, move] { MoveSelected(move); });
    orderButtons_[b] = button;
    grid->addWidget(button, kButtons[b].row, kButtons[b].column);
  }
  layout->addLayout(grid);
  connect(&doc_, &CKivDoc::DocumentChanged, this, [this](unsigned what, const FRECT&) {
    // Other changes leave the rows as they are and need no refill.
    if ((what & (CKivDoc::kChangeLayers | CKivDoc::kChangeTitle | CKivDoc::kChangeEditLayer |
                 CKivDoc::kChangeExtent)) != 0) {
      Refresh();
    }
  });
  // Comes last, when the buttons and trees it touches exist, so the panel starts with the right
  // buttons enabled.
  UpdateButtons();
}

// Defined here, where the window type held by tileWindow_ is complete, as unique_ptr needs that to
// delete it.
CLayerDispDlg::~CLayerDispDlg() = default;

// Refills the three trees from the document without losing the selection. While busy_ is set
// OnTreeSelChanged does nothing; otherwise restoring one tree would clear the others. The buttons
// are therefore updated explicitly at the end.
void CLayerDispDlg::Refresh() {
  busy_ = true;
  for (int i = 0; i < 3; ++i) {
    // Keep the selected layers and kinds selected across the reset, the first of them the
    // current row.
    std::vector<std::pair<KivData*, int>> selected;
    for (const QModelIndex& index : trees_[i]->selectionModel()->selectedRows()) {
      // Entries are remembered by layer and kind because row numbers may differ after the refill.
      // Rows without a layer of their own are found again by kind.
      selected.emplace_back(models_[i]->LayerAt(index.row()), models_[i]->KindAt(index.row()));
    }
    models_[i]->Refresh();
    bool first = true;
    for (const auto& [layer, kind] : selected) {
      const int r = layer != nullptr ? models_[i]->RowOf(layer) : models_[i]->RowOfKind(kind);
      // The entry is no longer listed, so it simply drops out of the selection.
      if (r < 0) continue;
      const QModelIndex at = models_[i]->index(r, 0);
      trees_[i]->selectionModel()->select(at, QItemSelectionModel::Select);
      // NoUpdate moves the current row without touching the selection; a plain setCurrentIndex
      // could replace the rows selected so far.
      if (first) trees_[i]->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
      first = false;
    }
  }
  busy_ = false;
  UpdateButtons();
  CheckTileWindow();
}

bool CLayerDispDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    for (auto* tree : trees_) {
      // Returning true swallows the Delete key, so the trees never see it.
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

// Keeps the selection in one tree at a time. Clearing the other trees emits their own selection
// signals, which lead back here, and busy_ ends that recursion before it could change activeTree_.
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

// Makes the clicked layer the edit layer. This needs a plain press away from the check box, the
// setCurLayer setting switched on, and the clicked row as the only selected one.
void CLayerDispDlg::OnUserTreeClicked(const QModelIndex& index) {
  if (!pressChooses_ || doc_.Environment().setCurLayer == 0) return;
  const auto rows = trees_[0]->selectionModel()->selectedRows();
  if (rows.size() != 1 || rows.front().row() != index.row()) return;
  KivData* layer = models_[0]->LayerAt(index.row());
  // A group is no edit layer; clicking it only selects it.
  if (layer == nullptr || !layer->Members().empty()) return;
  // The document's change notification refills the trees with the layer bold and checked;
  // the refill keeps the selection.
  doc_.Users().SelectEditLayer(layer);
}

// Sets the buttons for the active tree. Moving needs exactly one row. Details accepts several user
// layers but only a single DXF drawing or tile kind. The null checks allow a call before all
// buttons have been made.
void CLayerDispDlg::UpdateButtons() {
  const auto rows = trees_[activeTree_]->selectionModel()->selectedRows();
  const bool one = rows.size() == 1;
  for (QPushButton* button : orderButtons_) {
    if (button != nullptr) button->setEnabled(one);
  }
  // Of the backgrounds the DXF drawings and the tile kinds have their display settings here.
  if (details_ != nullptr) {
    bool enabled = false;
    switch (activeTree_) {
      case 0: enabled = !rows.isEmpty(); break;
      case 1: enabled = SelectedDxfLayer() != nullptr; break;
      case 2: enabled = SelectedTileKind() != 0; break;
      default: break;
    }
    details_->setEnabled(enabled);
  }
  if (properties_ != nullptr) properties_->setEnabled(CanShowProperties());
}

std::vector<KivData*> CLayerDispDlg::SelectedUserLayers() const {
  // In display order, top row first.
  QModelIndexList rows = trees_[0]->selectionModel()->selectedRows();
  // The selection model does not promise rows in display order, hence the sort.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<KivData*> layers;
  for (const QModelIndex& index : rows) {
    if (KivData* layer = models_[0]->LayerAt(index.row())) layers.push_back(layer);
  }
  return layers;
}

// Gives the one selected layer if its class has a property dialog, otherwise null. OnProperties
// relies on this filter when it picks a dialog by class, so a new class has to be added in both
// places.
KivData* CLayerDispDlg::PropertiesLayer() const {
  const auto rows = trees_[activeTree_]->selectionModel()->selectedRows();
  if (rows.size() != 1) return nullptr;
  KivData* layer = models_[activeTree_]->LayerAt(rows.front().row());
  if (layer == nullptr) return nullptr;
  switch (activeTree_) {
    case 0: return dynamic_cast<Gen*>(layer) != nullptr ? layer : nullptr;
    case 1: return dynamic_cast<Shp*>(layer) != nullptr || dynamic_cast<Dxf*>(layer) != nullptr ? layer : nullptr;
    case 2: {
      // Map images; tiles and sheets have nothing to show here.
      const int kind = layer->DataKind();
      const bool image = kind == kDataKindNormalisedImages || kind == kDataKindAlignedImages;
      return image && dynamic_cast<Ras*>(layer) != nullptr ? layer : nullptr;
    }
    default: return nullptr;
  }
}

// This entry is a row with a kind but no layer object, so PropertiesLayer gives null for it and it
// needs a test of its own.
bool CLayerDispDlg::IsAsterEntrySelected() const {
  if (activeTree_ != 2) return false;
  const auto rows = trees_[activeTree_]->selectionModel()->selectedRows();
  return rows.size() == 1 && models_[activeTree_]->LayerAt(rows.front().row()) == nullptr &&
         models_[activeTree_]->KindAt(rows.front().row()) == kDataKindAster;
}

bool CLayerDispDlg::CanShowProperties() const { return PropertiesLayer() != nullptr || IsAsterEntrySelected(); }

// With a CKivView as host only the area covered by the layer is invalidated; with another host, or
// none, the layer image is marked stale instead.
void CLayerDispDlg::RepaintLayer(KivData& layer) {
  if (auto* view = dynamic_cast<CKivView*>(doc_.Host())) {
    view->InvalidateDataExtent(layer);
  } else {
    doc_.SetLayerImageStale();
  }
}

// Returns 0 unless exactly one row is selected, its kind is a tile kind, and the document has a
// layer for it.
int CLayerDispDlg::SelectedTileKind() const {
  const auto rows = trees_[2]->selectionModel()->selectedRows();
  if (rows.size() != 1) return 0;
  const int kind = models_[2]->KindAt(rows.front().row());
  return IsTileDataKind(kind) && doc_.TileLayers().LayerOfKind(kind) != nullptr ? kind : 0;
}

int CLayerDispDlg::SelectedElevationKind() const {
  const auto rows = trees_[2]->selectionModel()->selectedRows();
  if (rows.size() != 1) return 0;
  const int kind = models_[2]->KindAt(rows.front().row());
  // The elevation kinds are numbered in one run: the first is included, and first plus
  // kDemKindCount is already outside.
  return kind >= kDataKindFirstElevation && kind < kDataKindFirstElevation + kDemKindCount ? kind : 0;
}

void CLayerDispDlg::OpenTileWindow(int kind) {
  TileLayer* layer = doc_.TileLayers().LayerOfKind(kind);
  if (layer == nullptr) return;
  const int row = models_[2]->RowOfKind(kind);
  const std::string name =
      row >= 0 ? models_[2]->data(models_[2]->index(row, 0), Qt::DisplayRole).toString().toStdString() : "";
  TileDisplayHost host;
  host.apply = [this, layer](const ImageDispSetting& setting) {
    // If the layer reports that it did not take the setting, nothing is redrawn.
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
  // The assignment destroys the window shown before, so there is at most one, and its position had
  // to be read beforehand. The callbacks move into the new window and use the layer pointer for as
  // long as it stays open.
  tileWindow_ = std::make_unique<CDispImgDlg2>(*layer, kind, name, std::move(host), this);
  if (place.has_value()) tileWindow_->move(*place);
  tileWindow_->show();
  tileWindow_->raise();
}

// Closes the display window when its kind has lost its row or is no longer shown. Called after
// each refill and whenever the raster model reports changed data.
void CLayerDispDlg::CheckTileWindow() {
  if (tileWindow_ == nullptr) return;
  const int row = models_[2]->RowOfKind(tileWindow_->DataKind());
  if (row < 0 || !models_[2]->IsShown(row)) tileWindow_.reset();
}

Dxf* CLayerDispDlg::SelectedDxfLayer() const {
  const auto rows = trees_[1]->selectionModel()->selectedRows();
  if (rows.size() != 1) return nullptr;
  return dynamic_cast<Dxf*>(models_[1]->LayerAt(rows.front().row()));
}

// Opens the display settings that suit the active tree. The selection is checked again here
// because menus and tree clicks also lead to this method, not just the button.
void CLayerDispDlg::OnDetails() {
  if (activeTree_ == 1) {
    Dxf* dxf = SelectedDxfLayer();
    if (dxf == nullptr) return;
    DispDialogHooks hooks;
    hooks.repaint = [this](KivData& layer) { RepaintLayer(layer); };
    hooks.textStyle = [this](QWidget* parent, const FontInfo&, const DispDialogHooks::TextStyleEdit& edit) {
      // The last argument is false here and true for user layers below, where the labels accept
      // font effects.
      CCharSetDlg textDialog(parent, TextStyleTarget{edit.change, edit.reset, edit.current}, false);
      runModal_(textDialog);
    };
    CDispDxfDlg dialog(this, *dxf, hooks);
    runModal_(dialog);
    return;
  }
  if (activeTree_ == 2) {
    if (const int kind = SelectedTileKind()) OpenTileWindow(kind);
    if (const int kind = SelectedElevationKind()) doc_.ElevationMenus().ShowReliefFromPanel(kind);
    return;
  }
  if (activeTree_ != 0) return;
  std::vector<Gen*> layers;
  for (KivData* layer : SelectedUserLayers()) {
    // Selected layers that are not Gen are left out. The choice of dialog counts what remains: two
    // selected layers of which one is a Gen open the dialog for a single layer.
    if (auto* gen = dynamic_cast<Gen*>(layer)) layers.push_back(gen);
  }
  if (layers.empty()) return;
  DispDialogHooks hooks;
  hooks.repaint = [this](KivData& layer) { RepaintLayer(layer); };
  hooks.textStyle = [this](QWidget* parent, const FontInfo&, const DispDialogHooks::TextStyleEdit& edit) {
    // The labels of user layers take the font effects (underline, strike-out) too.
    CCharSetDlg textDialog(parent, TextStyleTarget{edit.change, edit.reset, edit.current}, true);
    runModal_(textDialog);
  };
  hooks.labelExpression = [this](QWidget* parent, Gen& layer) {
    return EditLabelFormula(parent, layer, runModal_);
  };
  std::unique_ptr<QDialog> dialog;
  if (layers.size() == 1) {
    dialog = std::make_unique<CDispGenDlg>(this, *layers.front(), hooks);
  } else {
    // Every user layer takes the common settings, whatever file it was read from.
    dialog = std::make_unique<CDispGenGrpDlg>(this, layers, std::nullopt, hooks);
  }
  runModal_(*dialog);
  // What is shown decides what the snap-layer window offers.
  doc_.RefreshSnapWindow();
}

void CLayerDispDlg::OnProperties() {
  // Has to come before the layer lookup, which gives null for this entry and would end the method.
  if (IsAsterEntrySelected()) {
    doc_.ShowAsterProperties();
    return;
  }
  KivData* layer = PropertiesLayer();
  if (layer == nullptr) return;
  if (auto* shp = dynamic_cast<Shp*>(layer)) {
    CShpPropDlg dialog(this, *shp);
    runModal_(dialog);
  } else if (auto* dxf = dynamic_cast<Dxf*>(layer)) {
    CDxfPropDlg dialog(this, *dxf);
    runModal_(dialog);
  } else if (auto* image = dynamic_cast<Ras*>(layer)) {
    // The extent is copied before the dialog runs because the dialog can change it, and the old
    // area has to be redrawn as well.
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
  } else {
    // PropertiesLayer lets through only Gen, Shp, Dxf and Ras layers, so what reaches this branch
    // is a Gen.
    CGenPropDlg dialog(this, *layer);
    runModal_(dialog);
  }
}

void CLayerDispDlg::MoveSelected(int how) {
  CMultiSelTriCheckTreeCtrl* tree = trees_[activeTree_];
  LayerTreeModel* model = models_[activeTree_];
  const auto rows = tree->selectionModel()->selectedRows();
  if (rows.size() != 1) return;
  const int row = rows.front().row();
  const int last = model->rowCount() - 1;
  int to = row;
  switch (how) {
    case kToFront: to = 0; break;
    case kForward: to = row - 1; break;
    case kBackward: to = row + 1; break;
    case kToBack: to = last; break;
    default: break;
  }
  // Stops a step past either end: from row 0, forward gives -1; with three rows, backward from row
  // 2 gives 3 while last is 2.
  if (to < 0 || to > last) return;
  KivData* layer = model->LayerAt(row);
  const int kind = model->KindAt(row);
  model->MoveEntry(row, to);
  // The moved entry stays selected.
  int now = -1;
  // The entry is looked up by layer and kind instead of trusting that it landed on row "to".
  // Comparing the kind as well tells apart rows that have no layer.
  for (int r = 0; r < model->rowCount(); ++r) {
    if (model->LayerAt(r) == layer && model->KindAt(r) == kind) now = r;
  }
  if (now >= 0) {
    // Reselecting would otherwise run OnTreeSelChanged. The buttons are updated once below.
    busy_ = true;
    tree->selectionModel()->select(model->index(now, 0), QItemSelectionModel::ClearAndSelect);
    busy_ = false;
  }
  UpdateButtons();
}

void CLayerDispDlg::OnToFront() { MoveSelected(kToFront); }
void CLayerDispDlg::OnForward() { MoveSelected(kForward); }
void CLayerDispDlg::OnBackward() { MoveSelected(kBackward); }
void CLayerDispDlg::OnToBack() { MoveSelected(kToBack); }

// The layers are gathered before the first one is closed, because closing can change the rows that
// the indexes refer to.
void CLayerDispDlg::OnCloseEntries() {
  if (activeTree_ != 0) return;  // closing backgrounds from the panel comes with their kinds
  std::vector<KivData*> layers;
  for (const QModelIndex& index : trees_[0]->selectionModel()->selectedRows()) {
    if (KivData* layer = models_[0]->LayerAt(index.row())) layers.push_back(layer);
  }
  for (KivData* layer : layers) doc_.Users().CloseUserLayer(layer);
  Refresh();
}

// Returns -1 for a tree that does not belong to this panel; the callers then do nothing.
int CLayerDispDlg::TreeIndex(const CTriCheckStateTreeCtrl& tree) const {
  for (int i = 0; i < 3; ++i) {
    if (trees_[i] == &tree) return i;
  }
  return -1;
}

void CLayerDispDlg::OnTreeCheckChanged(CTriCheckStateTreeCtrl&, const QModelIndex&) {
  // The model switched the entry and redrew the map as the check was stored.
}

// Opens the details on a click to the right of an entry, or whenever the single selected row has
// no children. activeTree_ is set first because OnDetails reads it.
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

// The tree becomes active before the menu is built, since CanShowProperties and the chosen
// handlers look at activeTree_. A dismissed menu returns null, which matches none of the actions,
// so nothing runs.
void CLayerDispDlg::ShowContextMenu(int tree, const QPoint& globalAt) {
  activeTree_ = tree;
  if (tree == 1) {
    QMenu menu(QStringLiteral("レイヤ表示設定"), this);
    QAction* details = menu.addAction(QStringLiteral("詳細"));
    details->setObjectName("33031");
    details->setEnabled(SelectedDxfLayer() != nullptr);
    QAction* properties = menu.addAction(QStringLiteral("プロパティ"));
    properties->setObjectName("33032");
    properties->setEnabled(CanShowProperties());
    QAction* chosen = menu.exec(globalAt);
    if (chosen == details) OnDetails();
    if (chosen == properties) OnProperties();
    return;
  }
  if (tree == 2) {
    QMenu menu(QStringLiteral("レイヤ表示設定"), this);
    QAction* details = menu.addAction(QStringLiteral("詳細"));
    details->setObjectName("33031");
    details->setEnabled(SelectedTileKind() != 0);
    if (menu.exec(globalAt) == details) OnDetails();
    return;
  }
  if (tree != 0) return;
  QMenu menu(QStringLiteral("レイヤ表示設定"), this);
  QAction* details = menu.addAction(QStringLiteral("詳細"));
  details->setObjectName("33031");
  // Details and close accept several selected user layers, while properties needs exactly one.
  details->setEnabled(!trees_[0]->selectionModel()->selectedRows().isEmpty());
  QAction* properties = menu.addAction(QStringLiteral("プロパティ"));
  properties->setObjectName("33032");
  properties->setEnabled(CanShowProperties());
  menu.addSeparator();
  QAction* close = menu.addAction(QStringLiteral("閉じる"));
  close->setObjectName("33033");
  close->setEnabled(!trees_[0]->selectionModel()->selectedRows().isEmpty());
  QAction* chosen = menu.exec(globalAt);
  if (chosen == close) OnCloseEntries();
  if (chosen == details) OnDetails();
  if (chosen == properties) OnProperties();
}

void CLayerDispDlg::closeEvent(QCloseEvent* event) {
  // The panel lives as long as the document: closing only hides it.
  event->ignore();
  hide();
}
