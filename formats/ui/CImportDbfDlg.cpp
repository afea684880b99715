/*
 * Runs the dialogs that pair a layer's attribute and style items with the columns of its joined
 * table. DbfMappingDialog handles the two lists, the record on show and numbers_, where 0 means no
 * column and n means column n - 1. The derived classes put their fixed style controls into the
 * style area and decide in UpdateStyleControls which of them are still usable. On OK the derived
 * class calls TakeMapping and then adds its own colours and styles to choice_.
 */
#include "formats/ui/CImportDbfDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "common/TextFormat.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "formats/ui/MappingList.h"
#include "layers/GENATR.h"

namespace {

constexpr const char* kChooseTarget = "Vandrelokの項目を選択して下さい。";
constexpr const char* kChooseField = "シェープファイルの項目を選択して下さい。";
constexpr const char* kCaption = "Vandrelokの属性情報へ転記  %s";

// The items after the nine attribute items.
constexpr int kColourItem = 9;
// Item 10 is the mark or line style in CImportDbfDlg and the fill in CImportDbfPolDlg. These
// positions hold only while StandardAttributeNames() yields nine names.
constexpr int kStyleItem = 10;
// The two boundary items exist only in the polygon dialog; the list for points and lines ends at
// item 10.
constexpr int kBoundaryColourItem = 11;
constexpr int kBoundaryStyleItem = 12;

// Styles as the dialogs start (COLORREF: red in the low byte).
constexpr platform::Colour kPointColour = 0x0000FF;  // RGB 255, 0, 0
constexpr platform::Colour kLineColour = 0;
constexpr int kPointMark = 1;
constexpr int kFirstLineStyleEntry = 0;
constexpr platform::Colour kFillColour = 0xC0C0C0;
constexpr platform::Colour kBoundaryColour = 0xA0A0A0;
// A position in the brush list. The polygon dialog delivers positions as styles, so 6 is also the
// style returned when the user leaves the list alone; the same holds for the boundary entry below.
constexpr int kFirstBrushEntry = 6;
constexpr int kFirstBoundaryEntry = 1;

// The tail follows the standard names, so its order decides what the item constants above refer
// to: the first tail entry must be the colour, the second the style.
std::vector<std::string> Items(std::initializer_list<const char*> tail) {
  std::vector<std::string> items(StandardAttributeNames().begin(), StandardAttributeNames().end());
  items.insert(items.end(), tail.begin(), tail.end());
  return items;
}

}  // namespace

// --- The shared part --------------------------------------------------------------------

DbfMappingDialog::DbfMappingDialog(int templateId, const Gen& layer, std::vector<std::string> items,
                                   QWidget* parent)
    : QDialog(parent), layer_(layer), items_(std::move(items)), numbers_(items_.size(), 0) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(FormatText(kCaption, layer.JoinedTablePath().c_str())));

  auto* layout = new QVBoxLayout(this);
  const MappingPanel panel = MakeMappingPanel(
      this, {kTargetList, kFieldList, kAssign, kClear, kPrevious, kNext, kCounter}, "シェープファイルの項目一覧");
  panel.fieldTitle->setObjectName(Number(kFieldTitle));
  targets_ = panel.targets;
  fields_ = panel.fields;
  counter_ = panel.counter;
  layout->addLayout(panel.row);
  // An empty holder that reserves the place under the lists. The derived constructors lay their
  // grid out inside it and then append the OK row to the same outer layout.
  styleArea_ = new QWidget(this);
  layout->addWidget(styleArea_);
  connect(panel.assign, &QPushButton::clicked, this, &DbfMappingDialog::OnAssign);
  connect(panel.clear, &QPushButton::clicked, this, &DbfMappingDialog::OnClear);
  connect(panel.previous, &QPushButton::clicked, this, &DbfMappingDialog::OnPrevious);
  connect(panel.next, &QPushButton::clicked, this, &DbfMappingDialog::OnNext);

  // UpdateStyleControls is not called here: during this constructor the derived part does not
  // exist yet, nor do its controls. Each derived constructor calls it as its last step.
  FillTargets();
  FillFields();
  targets_->selectRow(0);
  if (fields_->rowCount() > 0) fields_->selectRow(0);
  resize(600, 460);
}

// The header counts as the first record, so a table of 5 rows gives 6 records and one without rows
// still gives 1. That is why OnPrevious and OnNext need no check for an empty table.
int DbfMappingDialog::RecordCount() const { return layer_.JoinedCsv().RowCount() + 1; }

// An item outside the list counts as unmapped instead of being read out of bounds.
bool DbfMappingDialog::IsMapped(int item) const {
  return item >= 0 && static_cast<std::size_t>(item) < numbers_.size() && numbers_[static_cast<std::size_t>(item)] > 0;
}

void DbfMappingDialog::FillTargets() { ShowTargetRows(targets_, items_, numbers_); }

void DbfMappingDialog::FillFields() {
  // Record 1 lists the field names (the header without its key column); the others the
  // cells of the rows in table order.
  std::vector<std::string> texts;
  const JoinedCsvTable& table = layer_.JoinedCsv();
  // Record 3 on the counter is current_ 2 and shows Row(1). Leaving out the header's key column
  // lines its names up with the cells in row->fields, so a position chosen on either kind of
  // record means the same column. A missing row leaves the list empty.
  if (current_ == 0) {
    const std::vector<std::string>& header = table.Header();
    // The size check keeps begin() + 1 valid for an empty header; a header with only the key
    // column also gives an empty list.
    if (header.size() > 1) texts.assign(header.begin() + 1, header.end());
  } else if (const JoinedCsvRow* row = table.Row(current_ - 1)) {
    texts = row->fields;
  }
  ShowFieldRows(fields_, texts, counter_, current_ + 1, RecordCount());
}

void DbfMappingDialog::OnAssign() {
  const int item = AssignChosenField(targets_, fields_, numbers_, kChooseTarget, kChooseField);
  // Nothing was assigned when the result is negative, so the lists and style controls are left as
  // they are.
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
  UpdateStyleControls();
}

void DbfMappingDialog::OnClear() {
  const int item = ClearChosenItem(targets_, numbers_, kChooseTarget);
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
  // A cleared item needs its fixed style control again, so the derived class has to update after a
  // clear as well as after an assignment.
  UpdateStyleControls();
}

void DbfMappingDialog::OnPrevious() {
  current_ = StepRecord(current_, RecordCount(), false);
  FillFields();
}

void DbfMappingDialog::OnNext() {
  current_ = StepRecord(current_, RecordCount(), true);
  FillFields();
}

void DbfMappingDialog::TakeMapping() {
  // Starting from a fresh mapping discards what an earlier call stored and leaves entries without
  // a matching item at their defaults.
  choice_.mapping = AttributeMapping{};
  // Stops at the shorter of the two lists. Number 4 becomes column 3, and 0 becomes -1 for no
  // column.
  for (std::size_t i = 0; i < numbers_.size() && i < choice_.mapping.source.size(); ++i) {
    choice_.mapping.source[i] = numbers_[i] - 1;
  }
}

// --- Points and lines -------------------------------------------------------------------

CImportDbfDlg::CImportDbfDlg(const Gen& layer, QWidget* parent)
    : DbfMappingDialog(kTemplateId, layer, Items({"表示色", layer.GeometryKind() == kKindPoint ? "記号" : "線種"}),
                       parent),
      points_(layer.GeometryKind() == kKindPoint) {
  auto* grid = new QGridLayout(StyleArea());
  styleLabel_ = new QLabel(FromUtf8(points_ ? "記号" : "線種"), StyleArea());
  styleLabel_->setObjectName(Number(kStyleLabel));
  auto* colourLabel = new QLabel(FromUtf8("表示色"), StyleArea());
  colourLabel->setObjectName(Number(kColourLabel));
  colour_ = new ColorButton(StyleArea());
  colour_->setObjectName(Number(kColourButton));
  mark_ = new MarkButton(StyleArea());
  mark_->setObjectName(Number(kMarkButton));
  lineStyles_ = new QComboBox(StyleArea());
  lineStyles_->setObjectName(Number(kLineStyleCombo));
  grid->addWidget(styleLabel_, 0, 0);
  grid->addWidget(mark_, 0, 1);
  grid->addWidget(lineStyles_, 0, 2);
  grid->addWidget(colourLabel, 0, 3);
  grid->addWidget(colour_, 0, 4);
  if (points_) {
    colour_->SetColour(kPointColour);
    mark_->SetCode(kPointMark);
  } else {
    // Built once, when the first dialog for a line layer opens, and then shared by later ones.
    static const ComboLine lines;
    lines.Fill(lineStyles_);
    lineStyles_->setCurrentIndex(kFirstLineStyleEntry);
    colour_->SetColour(kLineColour);
  }
  mark_->setVisible(points_);
  lineStyles_->setVisible(!points_);
  // Connected after the starting mark is set, so that call cannot reach OnMarkChanged and replace
  // kPointColour.
  connect(mark_, &MarkButton::MarkChanged, this, &CImportDbfDlg::OnMarkChanged);
  // The cast is valid because the base constructor installed a QVBoxLayout on the dialog; a
  // different outer layout there would break it here and in the polygon dialog.
  QPushButton* ok = AddMappingOkCancel(this, static_cast<QVBoxLayout*>(this->layout()));
  connect(ok, &QPushButton::clicked, this, &CImportDbfDlg::OnOk);
  UpdateStyleControls();
}

// A fixed value is offered only while no column supplies it. The colour and mark buttons disappear
// when mapped, whereas the line style list stays visible but disabled.
void CImportDbfDlg::UpdateStyleControls() {
  colour_->setVisible(!IsMapped(kColourItem));
  if (points_) {
    mark_->setVisible(!IsMapped(kStyleItem));
  } else {
    lineStyles_->setEnabled(!IsMapped(kStyleItem));
  }
}

void CImportDbfDlg::OnMarkChanged(int code) { colour_->FollowMark(code); }

void CImportDbfDlg::OnOk() {
  TakeMapping();
  // The fixed colour and style are stored even when a column is mapped to them and their controls
  // are hidden or disabled.
  choice_.colour = colour_->GetColour();
  if (points_) {
    choice_.style = mark_->GetCode();
  } else {
    // The style comes from the entry's data, not from its position; with no entry selected, style
    // 1 is used.
    choice_.style = lineStyles_->currentIndex() >= 0 ? lineStyles_->currentData().toInt() : 1;
  }
  accept();
}

// --- Polygons ---------------------------------------------------------------------------

CImportDbfPolDlg::CImportDbfPolDlg(const Gen& layer, QWidget* parent)
    : DbfMappingDialog(kTemplateId, layer, Items({"表示色", "塗り", "境界線色", "境界線"}), parent) {
  auto* grid = new QGridLayout(StyleArea());
  fill_ = new ColorButton(StyleArea());
  fill_->setObjectName(Number(kFillColourButton));
  boundary_ = new ColorButton(StyleArea());
  boundary_->setObjectName(Number(kBoundaryColourButton));
  brushes_ = new QComboBox(StyleArea());
  brushes_->setObjectName(Number(kBrushCombo));
  boundaryStyles_ = new QComboBox(StyleArea());
  boundaryStyles_->setObjectName(Number(kBoundaryCombo));
  grid->addWidget(new QLabel(FromUtf8("塗り"), StyleArea()), 0, 0);
  grid->addWidget(fill_, 0, 1);
  grid->addWidget(brushes_, 0, 2);
  grid->addWidget(new QLabel(FromUtf8("境界線"), StyleArea()), 1, 0);
  grid->addWidget(boundary_, 1, 1);
  grid->addWidget(boundaryStyles_, 1, 2);
  static const ComboBrush brushes;
  brushes.Fill(brushes_);
  brushes_->setCurrentIndex(kFirstBrushEntry);
  fill_->SetColour(kFillColour);
  static const ComboLinePol borders;
  borders.Fill(boundaryStyles_);
  boundaryStyles_->setCurrentIndex(kFirstBoundaryEntry);
  boundary_->SetColour(kBoundaryColour);
  QPushButton* ok = AddMappingOkCancel(this, static_cast<QVBoxLayout*>(this->layout()));
  connect(ok, &QPushButton::clicked, this, &CImportDbfPolDlg::OnOk);
  UpdateStyleControls();
}

// Each control follows its own item: mapping only "表示色" hides the fill colour button and leaves
// the other three usable.
void CImportDbfPolDlg::UpdateStyleControls() {
  fill_->setVisible(!IsMapped(kColourItem));
  boundary_->setVisible(!IsMapped(kBoundaryColourItem));
  brushes_->setEnabled(!IsMapped(kStyleItem));
  boundaryStyles_->setEnabled(!IsMapped(kBoundaryStyleItem));
}

void CImportDbfPolDlg::OnOk() {
  TakeMapping();
  choice_.colour = fill_->GetColour();
  // Unlike the line style in CImportDbfDlg, the brush and boundary styles are the list positions
  // themselves, so reordering either list changes what is delivered. A position of -1, for no
  // selection, becomes 0.
  choice_.style = brushes_->currentIndex() >= 0 ? brushes_->currentIndex() : 0;
  choice_.boundaryColour = boundary_->GetColour();
  choice_.boundaryStyle = boundaryStyles_->currentIndex() >= 0 ? boundaryStyles_->currentIndex() : 0;
  accept();
}
