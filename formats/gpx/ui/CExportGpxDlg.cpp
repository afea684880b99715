/*
 * Builds the Qt dialog that pairs each GPX item of the chosen output with one of the layer's
 * attribute items and previews the records to be written. SetItems fills items_ and mapping_ as
 * parallel lists from the radio buttons, the assign and clear slots edit mapping_, and OnOk turns
 * it into the options' sources. Inside the dialog a source is the attribute number plus one with 0
 * for none, while the options get the plain number with -1 for none. The preview reads the row
 * list current_ points to at index row_; that same list is what the caller gets as the rows to
 * export.
 */
#include "formats/gpx/ui/CExportGpxDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "formats/ui/MappingList.h"
#include "layers/Gen.h"

using formats::gpx::GpxLayerOptions;

namespace {

constexpr const char* kChooseGpxItem = "GPXファイルの項目を選択して下さい。";
constexpr const char* kChooseAttribute = "Vandrelokの項目を選択して下さい。";

// Attribute items (0-8) by name.
constexpr int kTitle = 0;
constexpr int kRegistrant = 2;
constexpr int kKeyword = 3;
constexpr int kContent = 4;
constexpr int kRemarks = 7;

// The default source of one GPX item. The attribute counts from 0 here, so SetItems adds one when
// it copies it into mapping_, which turns -1 into 0.
struct ItemDefault {
  const char* item;
  int attribute;  // -1 none
};

// The order is the row order in the dialog's GPX table. OnOk recognises the items by these exact
// strings, so a name added here also needs a branch there.
const std::vector<ItemDefault> kPointItems = {{"name", kTitle}, {"cmt", -1},        {"desc", kContent},
                                              {"type", -1},     {"sym", kRegistrant}, {"ele", kKeyword},
                                              {"time", kRemarks}};
const std::vector<ItemDefault> kTrackPointItems = {{"ele", kKeyword}, {"time", kRemarks}, {"speed", kContent}};
const std::vector<ItemDefault> kLineItems = {{"name", kTitle},      {"cmt", -1}, {"desc", kContent},
                                             {"type", kRegistrant}, {"number", kKeyword}};

// The order of the tests matters: a track from points has its own short list, then every kind from
// kGpxWriteRoutesFromLines upward counts as a line kind. What is left, waypoints and a route from
// points, shares the full point list.
const std::vector<ItemDefault>& ItemsOfKind(int kind) {
  if (kind == formats::gpx::kGpxWriteTrackFromPoints) return kTrackPointItems;
  if (kind >= formats::gpx::kGpxWriteRoutesFromLines) return kLineItems;
  return kPointItems;
}

}  // namespace

// Keeps references to options and layer, so both must outlive the dialog. The list window's rows
// are copied instead, and passing nullptr for them is how a caller says that no list is shown.
CExportGpxDlg::CExportGpxDlg(GpxLayerOptions& options, const Gen& layer, QWidget* parent,
                             const std::vector<AttrListRow>* listWindowRows)
    : QDialog(parent), options_(options), layer_(layer), points_(layer.GeometryKind() == kKindPoint) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("GPXファイルに書き出し"));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);

  auto* output = new QGroupBox(FromUtf8("出力要素"), this);
  auto* outputLayout = new QHBoxLayout(output);
  waypoints_ = new QRadioButton(FromUtf8("ウェイポイント"), output);
  route_ = new QRadioButton(FromUtf8("ルート"), output);
  track_ = new QRadioButton(FromUtf8("トラック"), output);
  // The ids are handed out by counting up, so the order of this loop must follow the consecutive
  // values of kWaypoints, kRoute and kTrack (1301, 1302, 1303).
  int id = kWaypoints;
  for (QRadioButton* b : {waypoints_, route_, track_}) {
    b->setObjectName(Number(id++));
    outputLayout->addWidget(b);
    // The clicked signal reports the user's clicks but not setChecked, which is why the
    // constructor calls SetItems and the fill methods itself after checking the first button.
    connect(b, &QRadioButton::clicked, this, &CExportGpxDlg::OnOutputClicked);
  }
  layout->addWidget(output);

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(FromUtf8("GPXファイルの項目一覧"), this));
  gpxList_ = MakeMappingList(kGpxList, "項目名", "Vandrelokの項目", 60, 97, this);
  left->addWidget(gpxList_);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  QPushButton* assign = NumberedButton(FromUtf8("<<  設定"), kAssign, this);
  QPushButton* clear = NumberedButton(FromUtf8("解除"), kClear, this);
  middle->addWidget(assign);
  middle->addWidget(clear);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(FromUtf8("Vandrelokの項目一覧"), this));
  attributeList_ = MakeMappingList(kAttributeList, "項目名", "内容", 82, 135, this);
  right->addWidget(attributeList_);
  auto* stepper = new QHBoxLayout;
  stepper->addWidget(new QLabel(FromUtf8("レコード"), this));
  QPushButton* previous = NumberedButton(FromUtf8("前へ"), kPrevious, this);
  counter_ = new QLineEdit(this);
  counter_->setObjectName(Number(kCounter));
  counter_->setReadOnly(true);
  counter_->setMaximumWidth(90);
  QPushButton* next = NumberedButton(FromUtf8("次へ"), kNext, this);
  stepper->addWidget(previous);
  stepper->addWidget(counter_);
  stepper->addWidget(next);
  right->addLayout(stepper);
  lists->addLayout(left);
  lists->addLayout(middle);
  lists->addLayout(right);
  layout->addLayout(lists);

  order_ = new QCheckBox(FromUtf8("属性情報のリスト表示の順序で出力する"), this);
  order_->setObjectName(Number(kOrderCheck));
  layout->addWidget(order_);
  layout->addWidget(new QLabel(
      FromUtf8("属性情報のリストで並べ替えを行うと、出力するデータの順序を変更することができます。"), this));
  layout->addWidget(new QLabel(
      FromUtf8("「選択データだけをリスト表示」にチェックを入れると、選択データだけを出力することができます。"),
      this));
  auto* buttons = new QHBoxLayout;
  QPushButton* ok = NumberedButton(FromUtf8("OK"), 1, this);
  QPushButton* cancel = NumberedButton(FromUtf8("ｷｬﾝｾﾙ"), 2, this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one of
  // these while it has the focus. OK is left out of the loop on purpose, to stay the button Enter
  // reaches.
  for (QPushButton* b : {assign, clear, previous, next, cancel}) b->setAutoDefault(false);
  connect(assign, &QPushButton::clicked, this, &CExportGpxDlg::OnAssign);
  connect(clear, &QPushButton::clicked, this, &CExportGpxDlg::OnClear);
  connect(previous, &QPushButton::clicked, this, &CExportGpxDlg::OnPrevious);
  connect(next, &QPushButton::clicked, this, &CExportGpxDlg::OnNext);
  connect(order_, &QCheckBox::clicked, this, &CExportGpxDlg::OnOrderClicked);
  connect(ok, &QPushButton::clicked, this, &CExportGpxDlg::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Opening: the rows of a shown attribute list, else the box is disabled.
  if (listWindowRows != nullptr) {
    listWindow_ = *listWindowRows;
  } else {
    order_->setEnabled(false);
  }
  layer_.CollectListRows(all_, false);
  current_ = &all_;
  row_ = 0;
  // A button must be checked before SetItems runs, because Kind() reads the buttons. A line layer
  // has no waypoint output, so its button is disabled and the track is the starting choice.
  if (points_) {
    waypoints_->setChecked(true);
  } else {
    track_->setChecked(true);
    waypoints_->setEnabled(false);
  }
  SetItems();
  FillGpxList();
  FillAttributeList();
  // The fill methods merely restore a selection that was there before, and at opening there is
  // none, so the first rows are selected here.
  if (gpxList_->rowCount() > 0) gpxList_->selectRow(0);
  if (attributeList_->rowCount() > 0) attributeList_->selectRow(0);
  resize(560, 460);
}

// An id other than kWaypoints and kRoute gives the track button, so the result is not null for an
// unknown id.
QRadioButton* CExportGpxDlg::Output(int id) const {
  if (id == kWaypoints) return waypoints_;
  if (id == kRoute) return route_;
  return track_;
}

// Combines the layer's geometry, fixed at construction, with the checked button. With neither
// route nor track checked, points fall back to waypoints; lines fall back to tracks when route is
// not checked.
int CExportGpxDlg::Kind() const {
  if (points_) {
    if (route_->isChecked()) return formats::gpx::kGpxWriteRouteFromPoints;
    if (track_->isChecked()) return formats::gpx::kGpxWriteTrackFromPoints;
    return formats::gpx::kGpxWriteWaypoints;
  }
  return route_->isChecked() ? formats::gpx::kGpxWriteRoutesFromLines
                             : formats::gpx::kGpxWriteTracksFromLines;
}

// Rebuilds both lists from scratch, so assignments made by hand are lost when the output changes.
// For example "sym" has the default attribute 2 and is stored as 3, while "cmt" has -1 and is
// stored as 0.
void CExportGpxDlg::SetItems() {
  items_.clear();
  mapping_.clear();
  for (const ItemDefault& d : ItemsOfKind(Kind())) {
    items_.emplace_back(d.item);
    mapping_.push_back(d.attribute + 1);
  }
}

// Redraws the table from items_ and mapping_ and keeps the selected row number where it still
// exists. Going from waypoints (7 rows) to a track from points (3 rows) with row 5 selected
// restores nothing.
void CExportGpxDlg::FillGpxList() {
  const int selected = SelectedRow(gpxList_);
  const auto& names = StandardAttributeNames();
  gpxList_->setRowCount(static_cast<int>(items_.size()));
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const int source = mapping_[i];
    // Sources 1 to 9 index the names after subtracting one; 0 means unassigned and shows a blank
    // cell.
    SetRow(gpxList_, static_cast<int>(i), items_[i],
           source > 0 && source <= formats::gpx::kAttributeItemCount ? names[static_cast<std::size_t>(source - 1)] : "");
  }
  if (selected >= 0 && selected < gpxList_->rowCount()) gpxList_->selectRow(selected);
}

// Shows the record at row_ of the current list. With no such row, no record or no text for a
// field, the nine item names still appear with empty contents, so an attribute can be assigned
// even when the layer has nothing to preview.
void CExportGpxDlg::FillAttributeList() {
  const int selected = SelectedRow(attributeList_);
  const auto& names = StandardAttributeNames();
  const std::vector<AttrListRow>& rows = *current_;
  const GENATR* record = nullptr;
  if (row_ >= 0 && static_cast<std::size_t>(row_) < rows.size()) {
    const AttrListRow& r = rows[static_cast<std::size_t>(row_)];
    // A row that carries its own attribute record is shown from it; otherwise the record is looked
    // up in the layer by object index.
    record = r.attributes != nullptr ? r.attributes : layer_.GetAttributes(r.objectIndex);
  }
  attributeList_->setRowCount(formats::gpx::kAttributeItemCount);
  for (int i = 0; i < formats::gpx::kAttributeItemCount; ++i) {
    const GenAttrTextPtr text = record != nullptr ? record->GetField(i) : GenAttrTextPtr();
    SetRow(attributeList_, i, names[static_cast<std::size_t>(i)], text != nullptr ? *text : std::string());
  }
  if (selected >= 0) attributeList_->selectRow(selected);
  char counter[64];
  // row_ counts from 0 and the counter from 1, so row_ 0 of 12 rows reads "1/12".
  std::snprintf(counter, sizeof counter, "%d/%d", row_ + 1, static_cast<int>(rows.size()));
  counter_->setText(QString::fromLatin1(counter));
}

// The record preview does not depend on the output kind, so only the GPX side is refilled. A click
// on the button that is already checked also lands here and brings the defaults back.
void CExportGpxDlg::OnOutputClicked() {
  SetItems();
  FillGpxList();
}

// Switching current_ changes both the preview and what Rows() returns. row_ goes back to 0 because
// the two lists can differ in length and the old index could lie past the end of the new one.
void CExportGpxDlg::OnOrderClicked() {
  current_ = order_->isChecked() ? &listWindow_ : &all_;
  row_ = 0;
  FillAttributeList();
}

// Needs a selected row in both tables and warns about the GPX side first. Nothing stops one
// attribute from feeding several GPX items.
void CExportGpxDlg::OnAssign() {
  const int item = SelectedRow(gpxList_);
  if (item < 0) {
    ShowWarning("%s", kChooseGpxItem);
    return;
  }
  const int attribute = SelectedRow(attributeList_);
  if (attribute < 0) {
    ShowWarning("%s", kChooseAttribute);
    return;
  }
  mapping_[static_cast<std::size_t>(item)] = attribute + 1;
  FillGpxList();
  // Moves on to the next GPX item so that a series can be assigned quickly; on the last row the
  // selection stays where it is.
  if (item + 1 < gpxList_->rowCount()) gpxList_->selectRow(item + 1);
}

void CExportGpxDlg::OnClear() {
  const int item = SelectedRow(gpxList_);
  if (item < 0) {
    ShowWarning("%s", kChooseGpxItem);
    return;
  }
  // Zero is the unassigned mark, which OnOk turns into -1.
  mapping_[static_cast<std::size_t>(item)] = 0;
  FillGpxList();
  if (item + 1 < gpxList_->rowCount()) gpxList_->selectRow(item + 1);
}

void CExportGpxDlg::OnPrevious() {
  const int n = static_cast<int>(current_->size());
  if (n == 0) return;
  // Wraps around: with 5 rows, row 0 steps to 4. The check for an empty list above keeps row_ from
  // becoming -1.
  row_ = row_ == 0 ? n - 1 : row_ - 1;
  FillAttributeList();
}

void CExportGpxDlg::OnNext() {
  const int n = static_cast<int>(current_->size());
  if (n == 0) return;
  // The mirror of OnPrevious: with 5 rows, row 4 gives 5 >= 5 and returns to 0.
  row_ = row_ + 1 >= n ? 0 : row_ + 1;
  FillAttributeList();
}

// The options are changed here and nowhere else in the dialog, so leaving it by Cancel keeps them
// as they were. ResetMapping must come first, since the kind and sources set below would otherwise
// be exposed to it; items the chosen kind does not list keep what it leaves.
void CExportGpxDlg::OnOk() {
  options_.ResetMapping();
  options_.kind = Kind();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Back to the options' numbering: a stored 5 becomes attribute 4, and 0 becomes -1 for no
    // source.
    const int source = mapping_[i] - 1;
    const std::string& item = items_[i];
    if (item == "name") options_.name = source;
    else if (item == "cmt") options_.cmt = source;
    else if (item == "desc") options_.desc = source;
    else if (item == "type") options_.type = source;
    else if (item == "sym") options_.sym = source;
    else if (item == "ele") options_.ele = source;
    else if (item == "time") options_.time = source;
    else if (item == "speed") options_.speed = source;
    else if (item == "number") options_.number = source;
  }
  accept();
}
