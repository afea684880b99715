/*
 * Keeps two check lists in step with the snap modes of layers and map families. Refresh reads the
 * rows from the source and fills each list together with a parallel vector, so a row number leads
 * back to its layer or family. Edits come back through the lists' signals: a new mode text goes to
 * OnCellEdited, a check box to OnCheckChanged, and both end in StoreRow. ready_ is down while the
 * code itself changes check boxes, so those signals store nothing. The layers are held by plain
 * pointers and not owned, so Refresh has to follow when one of them goes away.
 */
#include "layers/ui/CLayerSnapDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>

#include "draw/controls/ui/CComboListCtrl.h"
#include "common/DataKinds.h"
#include "layers/KivData.h"

namespace {

constexpr int kKindPoint = 1;
constexpr int kKindText = 5;
constexpr int kModeOff = 0;
constexpr int kModeVertices = 1;
constexpr int kModeVerticesAndSegments = 3;
// The list column that holds the mode text, not a mode value.
constexpr int kModeColumn = 1;
// Window and column sizes in pixels.
constexpr int kWindowWidth = 230;
constexpr int kWindowHeight = 350;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 250;
constexpr int kNameColumnWidth = 120;
constexpr int kModeColumnWidth = 80;
// The height the captions and list frames take besides the rows.
constexpr int kFixedHeight = 86;
constexpr int kPlaceRight = 50;
constexpr int kPlaceUp = 50;
constexpr QRgb kCaptionColour = 0xC04040;
// Where a row's name cell keeps the check state last seen, so that a change of the name's
// text is not taken for a change of the check box.
constexpr int kCheckSeenRole = Qt::UserRole + 1;

// Has to follow every check state set by code, or the next change of that name cell would look
// like a click. Setting the data can itself raise itemChanged, so callers keep ready_ false around
// it.
void RememberCheck(CComboListCtrl* list, int row) {
  if (QTableWidgetItem* cell = list->item(row, 0)) cell->setData(kCheckSeenRole, list->GetCheck(row));
}

}  // namespace

CLayerSnapDlg::CLayerSnapDlg(Source source, QWidget* parent)
    : QWidget(parent, Qt::Tool), source_(std::move(source)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QString::fromUtf8("スナップレイヤの設定"));
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kWindowWidth, kWindowHeight);
  // Beside the pointer that chose the command, a little above it.
  move(QCursor::pos() + QPoint(kPlaceRight, -kPlaceUp));
  auto caption = [this](int id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(QString::number(id));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(kCaptionColour));
    label->setPalette(palette);
    return label;
  };
  userCaption_ = caption(kUserCaption, "ユーザレイヤ");
  backgroundCaption_ = caption(kBackgroundCaption, "背景地図（ベクタ）");
  auto list = [this](int id, int tag) {
    auto* l = new CComboListCtrl(this);
    l->setObjectName(QString::number(id));
    l->SetOwnerTag(tag);
    l->InsertColumn("レイヤ", kNameColumnWidth);
    l->InsertColumn("モード", kModeColumnWidth);
    l->SetComboColumn(kModeColumn, true);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(l, &CComboListCtrl::ChoicesWanted, this, &CLayerSnapDlg::OnChoicesWanted);
    connect(l, &CComboListCtrl::CellEdited, this, &CLayerSnapDlg::OnCellEdited);
    // itemChanged also fires for the mode column, which is handled through CellEdited; only column
    // 0 carries the check box.
    connect(l, &QTableWidget::itemChanged, this, [this, l](QTableWidgetItem* item) {
      if (item != nullptr && item->column() == 0) OnCheckChanged(l, item->row());
    });
    return l;
  };
  userList_ = list(kUserList, kUserTag);
  backgroundList_ = list(kBackgroundList, kBackgroundTag);
  Refresh();
}

CLayerSnapDlg::~CLayerSnapDlg() = default;

std::string CLayerSnapDlg::ModeText(int mode) {
  return mode == kModeVerticesAndSegments ? kVertexSegmentText : kVertexText;
}

int CLayerSnapDlg::ModeValue(const std::string& text) {
  return text == kVertexText ? kModeVertices : kModeVerticesAndSegments;
}

// Any tag other than kUserTag is looked up among the backgrounds. A row outside its list gives
// nullptr, which also happens while a row has been inserted but not yet recorded.
KivData* CLayerSnapDlg::RowLayer(int tag, int row) const {
  if (tag == kUserTag) {
    if (row < 0 || row >= static_cast<int>(userRows_.size())) return nullptr;
    return userRows_[static_cast<std::size_t>(row)];
  }
  if (row < 0 || row >= static_cast<int>(backgroundRows_.size())) return nullptr;
  return backgroundRows_[static_cast<std::size_t>(row)].layer;
}

int CLayerSnapDlg::RowFamily(int row) const {
  if (row < 0 || row >= static_cast<int>(backgroundRows_.size())) return 0;
  const BackgroundRow& r = backgroundRows_[static_cast<std::size_t>(row)];
  return r.layer == nullptr ? r.kind : 0;
}

bool CLayerSnapDlg::HasEntry(int tag, int row) const {
  return RowLayer(tag, row) != nullptr || (tag == kBackgroundTag && RowFamily(row) != 0);
}

void CLayerSnapDlg::Refresh() {
  FillUserList();
  FillBackgroundList();
  LayoutControls(width(), height());
}

// A mode of 0 still gets a text: the row is unchecked and shows "頂点". A stored 3 is checked and
// shows "頂点と線分".
void CLayerSnapDlg::AppendRow(CComboListCtrl* list, const std::string& name, int mode) {
  const int row = list->InsertItem(name);
  list->SetItemText(row, kModeColumn, ModeText(mode));
  list->SetCheck(row, mode != kModeOff);
  RememberCheck(list, row);
}

// Each layer is recorded right after its row is inserted, and skipped layers get neither, so
// userRows_[n] is always list row n. Text layers are left out.
void CLayerSnapDlg::FillUserList() {
  ready_ = false;
  userList_->setRowCount(0);
  userRows_.clear();
  const std::vector<KivData*> layers = source_.userLayers ? source_.userLayers() : std::vector<KivData*>{};
  // The list shows the topmost layer first: the document's order from its tail.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    KivData* layer = *it;
    if (layer == nullptr || layer->GeometryKind() == kKindText) continue;
    AppendRow(userList_, layer->DisplayName(), layer->GetSnapMode());
    userRows_.push_back(layer);
  }
  ready_ = true;
}

// Follows the same pairing of list and vector as the user list, also from the tail. A family
// without a familyMode call in the source is shown as off.
void CLayerSnapDlg::FillBackgroundList() {
  ready_ = false;
  backgroundList_->setRowCount(0);
  backgroundRows_.clear();
  const std::vector<BackgroundRow> rows =
      source_.backgrounds ? source_.backgrounds() : std::vector<BackgroundRow>{};
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (it->layer != nullptr) {
      AppendRow(backgroundList_, it->layer->DisplayName(), it->layer->GetSnapMode());
    } else if (it->kind == kDataKindDigitalMap2500 || it->kind == kDataKindDigitalMap25000) {
      const int mode = source_.familyMode ? source_.familyMode(it->kind) : kModeOff;
      AppendRow(backgroundList_, it->kind == kDataKindDigitalMap2500 ? kDigitalMap2500Row : kDigitalMap25000Row, mode);
    } else {
      continue;  // the other families take no part in snapping
    }
    backgroundRows_.push_back(*it);
  }
  ready_ = true;
}

// Each list gets a share of the height by its row count, with an empty list counted as one row and
// a long one as kMaxRowsForLayout. With cy 350, 2 user rows and 4 backgrounds, unit is 264 / 6 =
// 44, hu 88 and hb 176; the background list then starts at 150, is 196 high and ends 4 pixels
// above the bottom.
void CLayerSnapDlg::LayoutControls(int cx, int cy) {
  auto clamp = [](int n) { return std::clamp(n, 1, kMaxRowsForLayout); };
  const int users = clamp(static_cast<int>(userRows_.size()));
  const int backgrounds = clamp(static_cast<int>(backgroundRows_.size()));
  const double unit = static_cast<double>(cy - kFixedHeight) / (users + backgrounds);
  const int hu = static_cast<int>(std::round(users * unit));
  const int hb = static_cast<int>(std::round(backgrounds * unit));
  userCaption_->setGeometry(5, 4, cx - 10, 16);
  userList_->setGeometry(3, 20, cx - 6, hu + 20);
  backgroundCaption_->setGeometry(5, hu + 46, cx - 10, 16);
  backgroundList_->setGeometry(3, hu + 62, cx - 6, hb + 20);
  update();
}

// The list asks for the choices through the pointer, which is cleared first, so a column or row
// without choices yields an empty drop-down. Backgrounds are offered both modes whatever their
// geometry.
void CLayerSnapDlg::OnChoicesWanted(int row, int column, int tag, QStringList* choices) {
  if (choices == nullptr) return;
  choices->clear();
  if (column != kModeColumn) return;
  if (tag == kUserTag) {
    KivData* layer = RowLayer(tag, row);
    if (layer == nullptr) return;
    choices->append(QString::fromUtf8(kVertexText));
    // A point has no segments.
    if (layer->GeometryKind() != kKindPoint) choices->append(QString::fromUtf8(kVertexSegmentText));
    return;
  }
  choices->append(QString::fromUtf8(kVertexText));
  choices->append(QString::fromUtf8(kVertexSegmentText));
}

// The text left on an unchecked row is used later: choosing "頂点と線分" there stores nothing, and
// checking the row afterwards stores 3. A Refresh in between loses the choice, because a stored 0
// is shown as "頂点".
void CLayerSnapDlg::OnCellEdited(int row, int tag) {
  CComboListCtrl* list = tag == kUserTag ? userList_ : backgroundList_;
  // A mode chosen on a row that does not snap stays in the text only.
  if (!list->GetCheck(row)) return;
  StoreRow(tag, row, ModeValue(list->GetItemText(row, kModeColumn)));
}

int CLayerSnapDlg::RowValue(CComboListCtrl* list, int row) const {
  if (!list->GetCheck(row)) return kModeOff;
  return ModeValue(list->GetItemText(row, kModeColumn));
}

// A row without a layer is either a family, stored through the source, or nothing, which is
// ignored. userModeChanged is called for user layers only, after the new mode is in the layer, so
// that the callee sees it.
void CLayerSnapDlg::StoreRow(int tag, int row, int value) {
  KivData* layer = RowLayer(tag, row);
  if (layer == nullptr) {
    const int family = tag == kBackgroundTag ? RowFamily(row) : 0;
    if (family != 0 && source_.setFamilyMode) source_.setFamilyMode(family, value);
    return;
  }
  layer->SetSnapMode(value);
  if (tag == kUserTag && source_.userModeChanged) source_.userModeChanged();
}

// Handles one click on a check box and carries it over to the selection. Signals raised during a
// fill stop at ready_, before the row has its entry.
void CLayerSnapDlg::OnCheckChanged(CComboListCtrl* list, int row) {
  if (!ready_) return;
  const int tag = list->OwnerTag();
  if (!HasEntry(tag, row)) return;
  QTableWidgetItem* changed = list->item(row, 0);
  const bool checked = list->GetCheck(row);
  if (changed->data(kCheckSeenRole).toBool() == checked) return;
  // Stays down until the end, because SetCheck and RememberCheck below change items again; without
  // it each selected row would start its own pass over the selection.
  ready_ = false;
  RememberCheck(list, row);
  StoreRow(tag, row, RowValue(list, row));
  // The other selected rows follow, each with its own mode text.
  if (changed->isSelected()) {
    for (int other = 0; other < list->rowCount(); ++other) {
      QTableWidgetItem* cell = list->item(other, 0);
      if (other == row || cell == nullptr || !cell->isSelected()) continue;
      list->SetCheck(other, checked);
      RememberCheck(list, other);
      StoreRow(tag, other, RowValue(list, other));
    }
  }
  ready_ = true;
}

// Ignoring the event keeps the window and its lists alive, so it can be shown again without being
// rebuilt.
void CLayerSnapDlg::closeEvent(QCloseEvent* event) {
  hide();
  event->ignore();
}

// Qt holds back the resize event of a window not yet shown, so the resize in the constructor does
// not reach the layout before the lists exist.
void CLayerSnapDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls(width(), height());
}
