/*
 * Builds the dialogs that choose which GPX or GPS log item fills each attribute item of a new
 * layer, and how the layer is drawn. GpxMappingDialog holds the two tables, the mapping and the
 * stepping through the source records; CImportGpxDlg adds the controls for points and lines,
 * CImportGpxPolDlg those for polygons. Construction leaves the tables without items, so
 * SetGpxItems or SetGpsLogItems has to be called before the dialog is shown. The mapping is kept
 * as source column plus one with 0 for none, and each OnOk converts it through TakeMapping, reads
 * the style controls and then accepts.
 */
#include "formats/gpx/ui/CImportGpxDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "formats/ui/MappingList.h"
#include "layers/GENATR.h"

using formats::gpx::GpxLayerOptions;
using formats::gpx::kAttributeItemCount;
using formats::gpx::SourceRow;

namespace {

constexpr const char* kChooseAttribute = "Vandrelokの項目を選択して下さい。";
constexpr const char* kChooseGpxItem = "GPXファイルの項目を選択して下さい。";
constexpr const char* kChooseGpsItem = "GPSデータの項目を選択して下さい。";
constexpr const char* kGpsLogCaption = "Vandrelokの属性情報へ転記";

// Colours of the new layers as the dialogs start (COLORREF: red in the low byte).
constexpr platform::Colour kPointColour = 0x0000FF;     // RGB 255, 0, 0
constexpr platform::Colour kLineColour = 0x4080FF;      // RGB 255, 128, 64
constexpr platform::Colour kFillColour = 0xC0C0C0;      // RGB 192, 192, 192
constexpr platform::Colour kBoundaryColour = 0xA0A0A0;  // RGB 160, 160, 160
// Entries selected as the dialogs start.
constexpr int kFirstLineStyleEntry = 2;
// These are positions in the combo box counted from 0, so they depend on the order in which the
// lists are filled.
constexpr int kFirstFillEntry = 6;
constexpr int kFirstBoundaryEntry = 1;

using Defaults = std::array<const char*, kAttributeItemCount>;
// Source item of each attribute item (title, registration date, registrant, keyword,
// content, image file, link file, remarks, update date).
constexpr Defaults kPointDefaults = {"name", "日付", "sym", "ele", "desc", "kpw:ImageSrc",
                                     "kpw:Url", "time", "時刻"};
// Routes and tracks differ from points in two places: the registrant comes from "type" instead of
// "sym", and the keyword from "number" instead of "ele". The strings are compared with the source
// names exactly.
constexpr Defaults kPathDefaults = {"name", "日付", "type", "number", "desc", "kpw:ImageSrc",
                                    "kpw:Url", "time", "時刻"};
// A nullptr leaves the attribute item unassigned at the start.
constexpr Defaults kTrackPointDefaults = {"name", "日付", nullptr, "ele", "speed", nullptr,
                                          nullptr, "time", "時刻"};

// Returns a copy, which lets SetGpxItems blank single entries without touching the constants.
// Every product other than the three point ones gets the path defaults.
Defaults DefaultsOf(int product) {
  switch (product) {
    case formats::gpx::kGpxWaypointsToPoints:
    case formats::gpx::kGpxRoutePointsToPoints: return kPointDefaults;
    case formats::gpx::kGpxTrackPointsToPoints: return kTrackPointDefaults;
    default: return kPathDefaults;
  }
}

std::string Caption(const GpxLayerOptions& options) {
  return options.KindLabel() + " " + options.LayerName() + " に読み込み";
}

}  // namespace

// --- The shared part --------------------------------------------------------------------

GpxMappingDialog::GpxMappingDialog(int templateId, const std::vector<SourceRow>& rows,
                                   QWidget* parent)
    : QDialog(parent), rows_(rows) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(FromUtf8("Vandrelokの項目一覧"), this));
  attributeList_ = MakeMappingList(kAttributeList, "項目名", "対応項目", 90, 67, this, true);
  left->addWidget(attributeList_);
  const MappingButtons buttons = MakeMappingButtons(kAssign, kClear, this);
  QVBoxLayout* middle = buttons.column;
  QPushButton* assign = buttons.assign;
  QPushButton* clear = buttons.clear;
  auto* right = new QVBoxLayout;
  sourceTitle_ = new QLabel(FromUtf8("GPXファイルの項目一覧"), this);
  right->addWidget(sourceTitle_);
  sourceList_ = MakeMappingList(kSourceList, "項目名", "内容", 48, 155, this, true);
  right->addWidget(sourceList_);
  auto* stepper = new QHBoxLayout;
  QPushButton* previous = NumberedButton(FromUtf8("前へ"), kPrevious, this);
  QPushButton* next = NumberedButton(FromUtf8("次へ"), kNext, this);
  counter_ = new QLineEdit(this);
  counter_->setObjectName(Number(kCounter));
  counter_->setReadOnly(true);
  counter_->setMaximumWidth(90);
  // Keeps Enter from pressing a stepping button that has the focus.
  previous->setAutoDefault(false);
  next->setAutoDefault(false);
  stepper->addWidget(previous);
  stepper->addWidget(counter_);
  stepper->addWidget(next);
  right->addLayout(stepper);
  lists->addLayout(left);
  lists->addLayout(middle);
  lists->addLayout(right);
  layout->addLayout(lists);
  // The notes matter for the choice because the source offers both UTC and Japan time, nine hours
  // ahead: 20:00 in "time" is 05:00 on the following day in the other two items.
  for (const char* note : {"time（GPXタグ）： 協定世界時（UTC）の日時",
                           "日付： time から作成した日本時間の日付",
                           "時刻： time から作成した日本時間の時刻"}) {
    layout->addWidget(new QLabel(FromUtf8(note), this));
  }
  // An empty grid for the subclasses, which place their style controls in it through StyleArea().
  // They append the OK and Cancel row to the outer layout afterwards, so it ends up below this
  // grid.
  styleArea_ = new QGridLayout;
  layout->addLayout(styleArea_);
  connect(assign, &QPushButton::clicked, this, &GpxMappingDialog::OnAssign);
  connect(clear, &QPushButton::clicked, this, &GpxMappingDialog::OnClear);
  connect(previous, &QPushButton::clicked, this, &GpxMappingDialog::OnPrevious);
  connect(next, &QPushButton::clicked, this, &GpxMappingDialog::OnNext);
  resize(560, 440);
}

// Takes the source column names and looks up each default among them. With the names 日付, 時刻, time
// and 標高, a default of 時刻 matches column 1 and is stored as 2. A default that is not among the
// names stays 0, and if a name occurs twice the later column wins, since the search does not stop
// at the first match.
void GpxMappingDialog::SetItems(std::vector<std::string> names, const Defaults& defaults) {
  names_ = std::move(names);
  mapping_.fill(0);
  for (int item = 0; item < kAttributeItemCount; ++item) {
    const char* source = defaults[static_cast<std::size_t>(item)];
    // Has to come before the comparison: comparing a std::string with a null pointer is undefined.
    if (source == nullptr) continue;
    for (std::size_t column = 0; column < names_.size(); ++column) {
      if (names_[column] == source) mapping_[static_cast<std::size_t>(item)] = static_cast<int>(column) + 1;
    }
  }
  // Both fill methods read names_, mapping_ and current_, so they run after all three are set. The
  // selections follow last, because rows must exist before they can be selected.
  current_ = 0;
  FillAttributeList();
  FillSourceList();
  SelectAttributeRow(0);
  if (sourceList_->rowCount() > 0) sourceList_->selectRow(0);
}

// The flag is kept beyond the title texts: OnAssign uses it to word its warning for a GPS log or a
// GPX file.
void GpxMappingDialog::SetTexts(const std::string& caption, bool gpsLog) {
  gpsLog_ = gpsLog;
  setWindowTitle(FromUtf8(caption));
  sourceTitle_->setText(FromUtf8(gpsLog ? "GPSデータの項目一覧" : "GPXファイルの項目一覧"));
}

// Redraws all nine attribute rows from mapping_. The row count is fixed, so the selection taken
// before the refill can be restored without a range check.
void GpxMappingDialog::FillAttributeList() {
  const int selected = SelectedRow(attributeList_);
  const auto& attributeNames = StandardAttributeNames();
  attributeList_->setRowCount(kAttributeItemCount);
  for (int item = 0; item < kAttributeItemCount; ++item) {
    const int source = mapping_[static_cast<std::size_t>(item)];
    // Rejects 0, the unassigned mark, and a column beyond the current names; either shows a blank
    // cell.
    const bool mapped = source > 0 && static_cast<std::size_t>(source) <= names_.size();
    SetRow(attributeList_, item, attributeNames[static_cast<std::size_t>(item)],
           mapped ? names_[static_cast<std::size_t>(source - 1)] : std::string());
  }
  if (selected >= 0) attributeList_->selectRow(selected);
}

// Shows the record at current_ beside the column names. Without a record the names remain, so
// items can still be assigned when there are no rows.
void GpxMappingDialog::FillSourceList() {
  const int selected = SelectedRow(sourceList_);
  sourceList_->setRowCount(static_cast<int>(names_.size()));
  const SourceRow* row = current_ >= 0 && static_cast<std::size_t>(current_) < rows_.size()
                             ? &rows_[static_cast<std::size_t>(current_)]
                             : nullptr;
  for (std::size_t column = 0; column < names_.size(); ++column) {
    // A record may be shorter than the list of names: with 5 names and a record of 3 texts,
    // columns 3 and 4 stay blank.
    const std::string text = row != nullptr && column < row->size() ? (*row)[column] : std::string();
    SetRow(sourceList_, static_cast<int>(column), names_[column], text);
  }
  if (selected >= 0) sourceList_->selectRow(selected);
  char counter[64];
  std::snprintf(counter, sizeof counter, "%d/%d", current_ + 1, static_cast<int>(rows_.size()));
  counter_->setText(QString::fromLatin1(counter));
}

// Ignores a row outside the table, which lets OnAssign and OnClear pass item + 1 unchecked. After
// the last item, 8, the request for 9 does nothing and the selection stays on 8.
void GpxMappingDialog::SelectAttributeRow(int row) {
  if (row >= 0 && row < attributeList_->rowCount()) attributeList_->selectRow(row);
}

// The attribute row is the target and the source row the value, the reverse of the export dialog.
// The same source may be assigned to several attribute items.
void GpxMappingDialog::OnAssign() {
  const int item = SelectedRow(attributeList_);
  if (item < 0) {
    ShowWarning("%s", kChooseAttribute);
    return;
  }
  const int source = SelectedRow(sourceList_);
  if (source < 0) {
    ShowWarning("%s", gpsLog_ ? kChooseGpsItem : kChooseGpxItem);
    return;
  }
  mapping_[static_cast<std::size_t>(item)] = source + 1;
  FillAttributeList();
  SelectAttributeRow(item + 1);
}

// Needs a selection in the attribute table alone, since the source row plays no part in clearing.
void GpxMappingDialog::OnClear() {
  const int item = SelectedRow(attributeList_);
  if (item < 0) {
    ShowWarning("%s", kChooseAttribute);
    return;
  }
  mapping_[static_cast<std::size_t>(item)] = 0;
  FillAttributeList();
  SelectAttributeRow(item + 1);
}

// Stepping changes the preview but not the mapping, which applies to all records alike, so the
// attribute table is not redrawn. The empty check spares StepRecord a count of zero.
void GpxMappingDialog::OnPrevious() {
  if (rows_.empty()) return;
  current_ = StepRecord(current_, static_cast<int>(rows_.size()), false);
  FillSourceList();
}

void GpxMappingDialog::OnNext() {
  if (rows_.empty()) return;
  current_ = StepRecord(current_, static_cast<int>(rows_.size()), true);
  FillSourceList();
}

// Converts to the numbering of the result: a stored 3 becomes column 2, and 0 becomes -1 for no
// source. The subclasses call it from OnOk, so result_ does not follow edits made while the dialog
// is open.
void GpxMappingDialog::TakeMapping() {
  result_ = AttributeMapping{};
  for (int item = 0; item < kAttributeItemCount; ++item) {
    result_.source[static_cast<std::size_t>(item)] = mapping_[static_cast<std::size_t>(item)] - 1;
  }
}

// --- Points and lines -------------------------------------------------------------------

CImportGpxDlg::CImportGpxDlg(const std::vector<SourceRow>& rows, QWidget* parent)
    : GpxMappingDialog(kTemplateId, rows, parent) {
  // The controls for points and for lines are both created here; ShowStyleControls later hides the
  // one that does not fit the geometry.
  styleLabel_ = new QLabel(this);
  colourButton_ = new ColorButton(this);
  colourButton_->setObjectName(Number(kColourButton));
  markButton_ = new MarkButton(this);
  markButton_->setObjectName(Number(kMarkButton));
  lineStyles_ = new QComboBox(this);
  lineStyles_->setObjectName(Number(kLineStyleCombo));
  StyleArea()->addWidget(new QLabel(FromUtf8("色"), this), 0, 0);
  StyleArea()->addWidget(colourButton_, 0, 1);
  StyleArea()->addWidget(styleLabel_, 0, 2);
  StyleArea()->addWidget(markButton_, 0, 3);
  StyleArea()->addWidget(lineStyles_, 0, 4);
  connect(markButton_, &MarkButton::MarkChanged, this, &CImportGpxDlg::OnMarkChanged);
  // The cast is unchecked and relies on the base constructor having installed a QVBoxLayout as the
  // dialog's layout. Changing the layout type there means changing both subclasses.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  QPushButton* ok = AddMappingOkCancel(this, layout);
  connect(ok, &QPushButton::clicked, this, &CImportGpxDlg::OnOk);
}

void CImportGpxDlg::SetGpxItems(const GpxLayerOptions& options, std::vector<std::string> names) {
  const int product = options.kind;
  // 2 stands for lines and 1 for points. It must be set before ShowStyleControls, which picks the
  // controls by it, and OnOk reads it again to decide where the style comes from.
  geometryKind_ = product == formats::gpx::kGpxRoutesToLines || product == formats::gpx::kGpxTracksToLines ? 2 : 1;
  Defaults defaults = DefaultsOf(product);
  // Only waypoints among the point products carry extensions.
  if (product == formats::gpx::kGpxRoutePointsToPoints) defaults[5] = defaults[6] = nullptr;
  SetItems(std::move(names), defaults);
  SetTexts(Caption(options), false);
  ShowStyleControls();
}

// Any value other than 2 is treated as points, so the later tests need to handle just two cases.
void CImportGpxDlg::SetGpsLogItems(int geometryKind) {
  geometryKind_ = geometryKind == 2 ? 2 : 1;
  const bool points = geometryKind_ == 1;
  // The fourth source is the altitude for points and the number of points for lines. The same
  // choice is made again in the name list below; if the two differed, the keyword would find no
  // match and start unassigned.
  const Defaults defaults = {"時刻", "日付", nullptr, points ? "標高" : "点数", nullptr, nullptr,
                             nullptr, "time", nullptr};
  SetItems({"日付", "時刻", "time", points ? "標高" : "点数"}, defaults);
  SetTexts(kGpsLogCaption, true);
  ShowStyleControls();
}

void CImportGpxDlg::ShowStyleControls() {
  const bool points = geometryKind_ == 1;
  markButton_->setVisible(points);
  lineStyles_->setVisible(!points);
  styleLabel_->setText(FromUtf8(points ? "記号" : "線種"));
  if (points) {
    colourButton_->SetColour(kPointColour);
  } else {
    // The combo box has to be filled before the entry is chosen, because an index without an entry
    // leaves a QComboBox with no selection.
    static const ComboLine lines;
    lines.Fill(lineStyles_);
    lineStyles_->setCurrentIndex(kFirstLineStyleEntry);
    colourButton_->SetColour(kLineColour);
  }
  colourButton_->setEnabled(true);
}

void CImportGpxDlg::OnMarkChanged(int code) { colourButton_->FollowMark(code); }

// The results are stored before accept() so that they are ready when the caller resumes.
void CImportGpxDlg::OnOk() {
  TakeMapping();
  colour_ = colourButton_->GetColour();
  if (geometryKind_ == 1) {
    style_ = markButton_->GetCode();
  } else {
    // For lines the style is the data value attached to the entry, not its position, and 0 if
    // nothing is selected. For points style_ holds the mark code instead, so its meaning depends
    // on geometryKind_.
    style_ = lineStyles_->currentIndex() >= 0 ? lineStyles_->currentData().toInt() : 0;
  }
  accept();
}

// --- Polygons ---------------------------------------------------------------------------

CImportGpxPolDlg::CImportGpxPolDlg(const std::vector<SourceRow>& rows, QWidget* parent)
    : GpxMappingDialog(kTemplateId, rows, parent) {
  fillButton_ = new ColorButton(this);
  fillButton_->setObjectName(Number(kFillColourButton));
  boundaryButton_ = new ColorButton(this);
  boundaryButton_->setObjectName(Number(kBoundaryColourButton));
  fillCombo_ = new QComboBox(this);
  fillCombo_->setObjectName(Number(kFillCombo));
  boundaryCombo_ = new QComboBox(this);
  boundaryCombo_->setObjectName(Number(kBoundaryCombo));
  StyleArea()->addWidget(new QLabel(FromUtf8("塗り"), this), 0, 0);
  StyleArea()->addWidget(fillButton_, 0, 1);
  StyleArea()->addWidget(fillCombo_, 0, 2);
  StyleArea()->addWidget(new QLabel(FromUtf8("境界線"), this), 1, 0);
  StyleArea()->addWidget(boundaryButton_, 1, 1);
  StyleArea()->addWidget(boundaryCombo_, 1, 2);
  // As in CImportGpxDlg, this depends on the vertical layout set up by the base constructor.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  QPushButton* ok = AddMappingOkCancel(this, layout);
  connect(ok, &QPushButton::clicked, this, &CImportGpxPolDlg::OnOk);
}

// The path defaults apply whatever kind the options hold; the options serve just for the caption
// here.
void CImportGpxPolDlg::SetGpxItems(const GpxLayerOptions& options, std::vector<std::string> names) {
  SetItems(std::move(names), kPathDefaults);
  SetTexts(Caption(options), false);
  static const ComboBrush brushes;
  brushes.Fill(fillCombo_);
  fillCombo_->setCurrentIndex(kFirstFillEntry);
  fillButton_->SetColour(kFillColour);
  static const ComboLinePol borders;
  borders.Fill(boundaryCombo_);
  boundaryCombo_->setCurrentIndex(kFirstBoundaryEntry);
  boundaryButton_->SetColour(kBoundaryColour);
}

void CImportGpxPolDlg::OnOk() {
  TakeMapping();
  fillColour_ = fillButton_->GetColour();
  boundaryColour_ = boundaryButton_->GetColour();
  // Unlike the line style of CImportGpxDlg, the fill pattern and boundary style are the entry
  // positions themselves, so the order of the entries is part of the result. No selection (-1)
  // becomes 0.
  fillPattern_ = fillCombo_->currentIndex() >= 0 ? fillCombo_->currentIndex() : 0;
  boundaryStyle_ = boundaryCombo_->currentIndex() >= 0 ? boundaryCombo_->currentIndex() : 0;
  accept();
}
