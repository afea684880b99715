/*
 * Shows the snap modes of the document's user layers and vector backgrounds as two tables and
 * writes the user's edits straight back. Refresh rebuilds both tables, and with them entries_,
 * whose element n describes table row n; all later lookups go by that row number. A picked mode
 * arrives through CellEdited and a check box through itemChanged; both end in Store, which sets
 * the layer's mode or, for a background without a layer, the document's display setting. The check
 * box decides between off and on, the text only which mode applies when on.
 */
#include "app/CLayerSnapDlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/CKivDoc.h"
#include "app/UserLayerManager.h"
#include "draw/controls/ui/CComboListCtrl.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"

namespace {

const char* const kCaptionStyle = "color: rgb(192,64,64);";
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 250;
constexpr int kNameColumnWidth = 120;
constexpr int kModeColumnWidth = 80;
// Has to agree with the order of the InsertColumn calls in the constructor; column 0 holds the
// layer name and its check box.
constexpr int kModeColumn = 1;
// The owners' tags of the two lists.
constexpr int kUserTag = 1;
constexpr int kBackgroundTag = 2;
// The Digital Map backgrounds whose snap modes the document keeps.
constexpr int kDigitalMap2500 = 12;
constexpr int kDigitalMap25000 = 14;

// These texts are both what the drop-down offers and what ModeOfText compares, so display and
// parsing must keep sharing them.
const char* const kVertices = "頂点";
const char* const kVerticesAndSegments = "頂点と線分";

// A group's own entry has no row; its members have rows of their own.
bool IsGroupEntry(const KivData& layer) {
  // A layer of kind 30 to 34 without members is not treated as a group and still gets a row.
  const int kind = layer.DataKind();
  return kind >= 30 && kind <= 34 && !layer.Members().empty();
}

}  // namespace

// Any mode but 3 reads "頂点", mode 0 included, so a row filled as off stores 1 when it is then
// checked.
const char* CLayerSnapDlg::ModeText(int mode) {
  return mode == kSnapVerticesAndSegments ? kVerticesAndSegments : kVertices;
}

// Never yields kSnapOff: that value comes from the check box alone.
int CLayerSnapDlg::ModeOfText(const std::string& text) {
  return text == kVertices ? kSnapVertices : kSnapVerticesAndSegments;
}

CLayerSnapDlg::CLayerSnapDlg(CKivDoc& doc, QWidget* parent)
    : QWidget(parent, Qt::Tool), doc_(doc) {
  setObjectName("303");
  setWindowTitle(QStringLiteral("スナップレイヤの設定"));
  setMinimumSize(kMinWidth, kMinHeight);
  resize(230, 350);
  auto* layout = new QVBoxLayout(this);
  const char* const captionIds[2] = {"1171", "1172"};
  const char* const captions[2] = {"ユーザレイヤ", "背景地図（ベクタ）"};
  const char* const listIds[2] = {"1011", "1012"};
  const int tags[2] = {kUserTag, kBackgroundTag};
  for (int i = 0; i < 2; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(captions[i]), this);
    caption->setObjectName(captionIds[i]);
    caption->setStyleSheet(kCaptionStyle);
    layout->addWidget(caption);
    auto* list = new CComboListCtrl(this);
    list->setObjectName(listIds[i]);
    list->InsertColumn("レイヤ", kNameColumnWidth);
    list->InsertColumn("モード", kModeColumnWidth);
    list->SetComboColumn(kModeColumn, true);
    list->SetOwnerTag(tags[i]);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists_[i] = list;
    layout->addWidget(list, 1);
    connect(list, &CComboListCtrl::ChoicesWanted, this,
            [this, i](int row, int column, int, QStringList* choices) {
              *choices = Choices(i, row, column);
            });
    connect(list, &CComboListCtrl::CellEdited, this,
            [this, i](int row, int) { OnModeChosen(i, row); });
    // itemChanged also fires for text changes in the mode column; only column 0 carries the check
    // box.
    connect(list, &QTableWidget::itemChanged, this, [this, i](QTableWidgetItem* item) {
      if (item != nullptr && item->column() == 0) OnCheckChanged(i, item->row());
    });
  }
  connect(&doc_, &CKivDoc::DocumentChanged, this, [this](unsigned what, const FRECT&) {
    if ((what & (CKivDoc::kChangeLayers | CKivDoc::kChangeTitle | CKivDoc::kChangeEditLayer)) != 0) {
      Refresh();
    }
  });
  Refresh();
}

void CLayerSnapDlg::Refresh() {
  // The fill methods do not set this flag themselves, so they have to be run from here.
  ready_ = false;
  FillUserList();
  FillBackgroundList();
  ready_ = true;
}

// Adds the table row and its entry together; a row without an entry would shift the layer found
// for the rows after it.
void CLayerSnapDlg::AddRow(int list, const std::string& name, int mode, Entry entry) {
  CComboListCtrl* ctrl = lists_[list];
  const int row = ctrl->InsertItem(name);
  ctrl->SetItemText(row, kModeColumn, ModeText(mode));
  ctrl->SetCheck(row, mode != kSnapOff);
  entries_[list].push_back(entry);
}

void CLayerSnapDlg::FillUserList() {
  lists_[0]->setRowCount(0);
  entries_[0].clear();
  const LayerList& layers = doc_.Users().Layers();
  // Runs backwards, so the last layer gets the first row: size 3 visits 2, 1, 0, and an empty list
  // is skipped without the unsigned index wrapping.
  for (std::size_t i = layers.size(); i-- > 0;) {
    KivData& layer = *layers[i];
    if (IsGroupEntry(layer) || layer.GeometryKind() == kKindText) continue;
    AddRow(0, layer.DisplayName(), layer.GetSnapMode(), {&layer, 0});
  }
}

void CLayerSnapDlg::FillBackgroundList() {
  lists_[1]->setRowCount(0);
  entries_[1].clear();
  const auto& order = doc_.VectorOrder();
  for (std::size_t i = order.size(); i-- > 0;) {
    const DocOrderEntry& e = order[i];
    // An entry without a layer stands for a whole kind of data; its row keeps the kind number so
    // that Store can find the setting to change.
    if (e.layer == nullptr) {
      if (e.kind == kDigitalMap2500) {
        AddRow(1, "数値地図2500（空間データ基盤）", doc_.DisplaySetting().digitalMap2500Snap,
               {nullptr, e.kind});
      } else if (e.kind == kDigitalMap25000) {
        AddRow(1, "数値地図25000（空間データ基盤）", doc_.DisplaySetting().digitalMap25000Snap,
               {nullptr, e.kind});
      }
      continue;  // DM and fundamental data are not snapped to
    }
    if (IsGroupEntry(*e.layer)) continue;
    AddRow(1, e.layer->DisplayName(), e.layer->GetSnapMode(), {e.layer, 0});
  }
}

KivData* CLayerSnapDlg::LayerOfRow(int list, int row) const {
  if (row < 0 || row >= static_cast<int>(entries_[list].size())) return nullptr;
  return entries_[list][static_cast<std::size_t>(row)].layer;
}

// An empty list answers the name column and rows out of range. The restriction for points applies
// to user layers only; background rows get both modes.
QStringList CLayerSnapDlg::Choices(int list, int row, int column) const {
  if (column != kModeColumn || row < 0 || row >= static_cast<int>(entries_[list].size())) return {};
  if (list == 0) {
    const KivData* layer = LayerOfRow(0, row);
    if (layer == nullptr) return {};
    // A point has no segments to snap to.
    if (layer->GeometryKind() == kKindPoint) return {QString::fromUtf8(kVertices)};
  }
  return {QString::fromUtf8(kVertices), QString::fromUtf8(kVerticesAndSegments)};
}

void CLayerSnapDlg::SetBackgroundSnapMode(KivData* layer, int kind, int mode) {
  if (layer != nullptr) {
    layer->SetSnapMode(mode);
    return;
  }
  if (kind != kDigitalMap2500 && kind != kDigitalMap25000) return;
  // Works on a copy and hands the whole record back, so the other display settings keep their
  // values.
  DocDisplaySetting setting = doc_.DisplaySetting();
  (kind == kDigitalMap2500 ? setting.digitalMap2500Snap : setting.digitalMap25000Snap) = mode;
  doc_.SetDisplaySetting(setting, false);
}

void CLayerSnapDlg::Store(int list, int row, int mode) {
  if (row < 0 || row >= static_cast<int>(entries_[list].size())) return;
  const Entry& entry = entries_[list][static_cast<std::size_t>(row)];
  if (list == 0) {
    if (entry.layer != nullptr) entry.layer->SetSnapMode(mode);
  } else {
    SetBackgroundSnapMode(entry.layer, entry.kind, mode);
  }
}

void CLayerSnapDlg::OnModeChosen(int list, int row) {
  // A mode chosen on an unchecked row stays in the text until the row is checked.
  if (!lists_[list]->GetCheck(row)) return;
  Store(list, row, ModeOfText(lists_[list]->GetItemText(row, kModeColumn)));
}

void CLayerSnapDlg::OnCheckChanged(int list, int row) {
  if (!ready_) return;
  CComboListCtrl* ctrl = lists_[list];
  const bool on = ctrl->GetCheck(row);
  // An unchecked row gives 0 whatever its text says; a checked one showing "頂点と線分" gives 3.
  auto modeOf = [ctrl](int r, bool checked) {
    return checked ? ModeOfText(ctrl->GetItemText(r, kModeColumn)) : kSnapOff;
  };
  Store(list, row, modeOf(row, on));
  // A check box of a selected row goes to every selected row, each with its own mode.
  QTableWidgetItem* changed = ctrl->item(row, 0);
  if (changed == nullptr || !changed->isSelected()) return;
  // SetCheck below raises itemChanged again; without the flag each changed row would start its own
  // pass over the selection. The loop therefore stores each row itself.
  ready_ = false;
  for (const QModelIndex& index : ctrl->selectionModel()->selectedRows()) {
    const int other = index.row();
    if (other == row) continue;
    ctrl->SetCheck(other, on);
    Store(list, other, modeOf(other, on));
  }
  ready_ = true;
}

void CLayerSnapDlg::closeEvent(QCloseEvent* event) {
  // Refusing the close and hiding instead keeps the window connected to the document, so its lists
  // go on being refilled while it is out of sight.
  event->ignore();
  hide();
}
