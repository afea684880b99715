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
constexpr int kStyleItem = 10;
constexpr int kBoundaryColourItem = 11;
constexpr int kBoundaryStyleItem = 12;

// Styles as the dialogs start (COLORREF: red in the low byte).
constexpr platform::Colour kPointColour = 0x0000FF;  // RGB 255, 0, 0
constexpr platform::Colour kLineColour = 0;
constexpr int kPointMark = 1;
constexpr int kFirstLineStyleEntry = 0;
constexpr platform::Colour kFillColour = 0xC0C0C0;
constexpr platform::Colour kBoundaryColour = 0xA0A0A0;
constexpr int kFirstBrushEntry = 6;
constexpr int kFirstBoundaryEntry = 1;

std::vector<std::string> Items(std::initializer_list<const char*> tail) {
  std::vector<std::string> items(StandardAttributeNames().begin(), StandardAttributeNames().end());
  items.insert(items.end(), tail.begin(), tail.end());
  return items;
}

QPushButton* AddOkCancel(QDialog* dialog, QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(FromUtf8("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  QPushButton* cancel = buttons->addButton(FromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return ok;
}

}  // namespace

// --- The shared part --------------------------------------------------------------------

DbfMappingDialog::DbfMappingDialog(int templateId, const Gen& layer, std::vector<std::string> items,
                                   QWidget* parent)
    : QDialog(parent), layer_(layer), items_(std::move(items)), numbers_(items_.size(), 0) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  const std::string table = layer.JoinedTablePath();
  const int n = std::snprintf(nullptr, 0, kCaption, table.c_str());
  std::string caption(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(caption.data(), caption.size() + 1, kCaption, table.c_str());
  setWindowTitle(FromUtf8(caption));

  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(FromUtf8("Vandrelokの項目一覧"), this));
  targets_ = MakeMappingList(kTargetList, "項目名", "対応番号", 100, 60, this);
  left->addWidget(targets_);
  const MappingButtons buttons = MakeMappingButtons(kAssign, kClear, this);
  QVBoxLayout* middle = buttons.column;
  QPushButton* assign = buttons.assign;
  QPushButton* clear = buttons.clear;
  auto* right = new QVBoxLayout;
  auto* title = new QLabel(FromUtf8("シェープファイルの項目一覧"), this);
  title->setObjectName(Number(kFieldTitle));
  right->addWidget(title);
  fields_ = MakeMappingList(kFieldList, "番号", "内容", 38, 156, this);
  right->addWidget(fields_);
  auto* stepper = new QHBoxLayout;
  QPushButton* previous = NumberedButton(FromUtf8("前へ"), kPrevious, this);
  QPushButton* next = NumberedButton(FromUtf8("次へ"), kNext, this);
  counter_ = new QLineEdit(this);
  counter_->setObjectName(Number(kCounter));
  counter_->setReadOnly(true);
  counter_->setMaximumWidth(90);
  for (QPushButton* b : {previous, next}) b->setAutoDefault(false);
  stepper->addWidget(previous);
  stepper->addWidget(counter_);
  stepper->addWidget(next);
  right->addLayout(stepper);
  lists->addLayout(left);
  lists->addLayout(middle);
  lists->addLayout(right);
  layout->addLayout(lists);
  styleArea_ = new QWidget(this);
  layout->addWidget(styleArea_);
  connect(assign, &QPushButton::clicked, this, &DbfMappingDialog::OnAssign);
  connect(clear, &QPushButton::clicked, this, &DbfMappingDialog::OnClear);
  connect(previous, &QPushButton::clicked, this, &DbfMappingDialog::OnPrevious);
  connect(next, &QPushButton::clicked, this, &DbfMappingDialog::OnNext);

  FillTargets();
  FillFields();
  targets_->selectRow(0);
  if (fields_->rowCount() > 0) fields_->selectRow(0);
  resize(600, 460);
}

int DbfMappingDialog::RecordCount() const { return layer_.JoinedCsv().RowCount() + 1; }

bool DbfMappingDialog::IsMapped(int item) const {
  return item >= 0 && static_cast<std::size_t>(item) < numbers_.size() && numbers_[static_cast<std::size_t>(item)] > 0;
}

void DbfMappingDialog::FillTargets() { ShowTargetRows(targets_, items_, numbers_); }

void DbfMappingDialog::FillFields() {
  // Record 1 lists the field names (the header without its key column); the others the
  // cells of the rows in table order.
  std::vector<std::string> texts;
  const JoinedCsvTable& table = layer_.JoinedCsv();
  if (current_ == 0) {
    const std::vector<std::string>& header = table.Header();
    if (header.size() > 1) texts.assign(header.begin() + 1, header.end());
  } else if (const JoinedCsvRow* row = table.Row(current_ - 1)) {
    texts = row->fields;
  }
  ShowFieldRows(fields_, texts, counter_, current_ + 1, RecordCount());
}

void DbfMappingDialog::OnAssign() {
  const int item = AssignChosenField(targets_, fields_, numbers_, kChooseTarget, kChooseField);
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
  UpdateStyleControls();
}

void DbfMappingDialog::OnPrevious() {
  current_ = current_ == 0 ? RecordCount() - 1 : current_ - 1;
  FillFields();
}

void DbfMappingDialog::OnNext() {
  current_ = current_ + 1 >= RecordCount() ? 0 : current_ + 1;
  FillFields();
}

void DbfMappingDialog::TakeMapping() {
  choice_.mapping = AttributeMapping{};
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
    static const ComboLine lines;
    lines.Fill(lineStyles_);
    lineStyles_->setCurrentIndex(kFirstLineStyleEntry);
    colour_->SetColour(kLineColour);
  }
  mark_->setVisible(points_);
  lineStyles_->setVisible(!points_);
  connect(mark_, &MarkButton::MarkChanged, this, &CImportDbfDlg::OnMarkChanged);
  QPushButton* ok = AddOkCancel(this, static_cast<QVBoxLayout*>(this->layout()));
  connect(ok, &QPushButton::clicked, this, &CImportDbfDlg::OnOk);
  UpdateStyleControls();
}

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
  choice_.colour = colour_->GetColour();
  if (points_) {
    choice_.style = mark_->GetCode();
  } else {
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
  QPushButton* ok = AddOkCancel(this, static_cast<QVBoxLayout*>(this->layout()));
  connect(ok, &QPushButton::clicked, this, &CImportDbfPolDlg::OnOk);
  UpdateStyleControls();
}

void CImportDbfPolDlg::UpdateStyleControls() {
  fill_->setVisible(!IsMapped(kColourItem));
  boundary_->setVisible(!IsMapped(kBoundaryColourItem));
  brushes_->setEnabled(!IsMapped(kStyleItem));
  boundaryStyles_->setEnabled(!IsMapped(kBoundaryStyleItem));
}

void CImportDbfPolDlg::OnOk() {
  TakeMapping();
  choice_.colour = fill_->GetColour();
  choice_.style = brushes_->currentIndex() >= 0 ? brushes_->currentIndex() : 0;
  choice_.boundaryColour = boundary_->GetColour();
  choice_.boundaryStyle = boundaryStyles_->currentIndex() >= 0 ? boundaryStyles_->currentIndex() : 0;
  accept();
}
