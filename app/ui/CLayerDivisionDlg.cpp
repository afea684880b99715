/*
 * Splits the edit layer by the values of a chosen column: the user picks the column, edits the
 * list of its values with a layer name for each, and OK hands that list to the layer manager. The
 * list lives in values_, and the tree is a copy in which row n shows values_[n]; removing and
 * renaming therefore change the vector first and then refill the tree through ShowValues. A column
 * has to be chosen before OK can pass, as field_ stays -1 until then. Column choice and name entry
 * run through replaceable functions whose defaults open modal dialogs.
 */
#include "app/ui/CLayerDivisionDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/document/UserLayerManager.h"
#include "attributes/ui/CAtrListDlg3.h"
#include "attributes/ui/FieldPickers.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "thematic/UniqueValueSort.h"

namespace {

constexpr int kColumnWidth = 200;

}  // namespace

// source_ is null when there is no edit layer or it is not a Gen; OnChooseField then does nothing,
// so field_ stays -1 and accept refuses.
CLayerDivisionDlg::CLayerDivisionDlg(UserLayerManager& layers, QWidget* parent)
    : QDialog(parent), layers_(layers), source_(dynamic_cast<Gen*>(layers.EditLayer())) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("属性別にレイヤ振り分け"));
  // A dialog accepted with a negative result counts as Cancel, so callers receive either a field
  // index from 0 up or nothing.
  pickField_ = [this](const Gen& layer) -> std::optional<int> {
    CAtrListDlg3 picker(layer, this);
    if (picker.exec() != QDialog::Accepted || picker.Result() < 0) return std::nullopt;
    return picker.Result();
  };
  // pickField_ is looked up through this at the time of the call, so a picker set later by
  // SetFieldPicker is also used by this default. On Cancel the field argument is left untouched.
  pickColumn_ = [this](const Gen& layer, int& table, int& column) {
    const auto attributes = [this](const Gen& l, int& field) {
      const std::optional<int> picked = pickField_(l);
      if (picked) field = *picked;
      return picked.has_value();
    };
    return PickLayerColumn(layer, table, column, attributes, this);
  };
  editName_ = [this](const std::string& name) -> std::optional<std::string> {
    CLayerDivisionItemDlg dialog(name, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Name();
  };

  QPushButton* choose = NumberedButton(QStringLiteral("項目"), 1071, this);
  fieldEdit_ = new QLineEdit(this);
  fieldEdit_->setObjectName(Number(1121));
  fieldEdit_->setReadOnly(true);
  list_ = new QTreeWidget(this);
  list_->setObjectName(Number(1011));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("属性値"), QStringLiteral("レイヤ名")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->header()->resizeSection(0, kColumnWidth);
  list_->header()->resizeSection(1, kColumnWidth);
  remove_ = NumberedButton(QStringLiteral("削除"), 1072, this);
  rename_ = NumberedButton(QStringLiteral("変更"), 1073, this);

  auto* top = new QHBoxLayout;
  top->addWidget(choose);
  top->addWidget(fieldEdit_, 1);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->addStretch(1);
  rowButtons->addWidget(remove_);
  rowButtons->addWidget(rename_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(rowButtons);
  layout->addWidget(OkCancelButtons(this));
  resize(2 * kColumnWidth + 40, 360);

  connect(choose, &QPushButton::clicked, this, [this] { OnChooseField(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
  connect(rename_, &QPushButton::clicked, this, [this] { OnRename(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnRename(); });
  UpdateButtons();
}

// Cancel, or a column below 0, returns before any member changes, so the earlier choice and its
// edited rows survive. A completed choice replaces values_, and with it all removals and renames
// made so far.
void CLayerDivisionDlg::OnChooseField() {
  if (source_ == nullptr) return;
  int table = joined_;
  int column = -1;
  if (!pickColumn_(*source_, table, column) || column < 0) return;
  joined_ = table;
  field_ = column;
  values_.clear();
  source_->ListColumnValues2(joined_ != 0, field_, values_);
  if (values_.size() > kMaxColumnValues) {
    platform::Ui().Warning("1000 種類を越える「レイヤ振り分け」はサポートしていません。", true);
    values_.clear();
    ShowValues(-1);
    return;
  }
  fieldEdit_->setText(FromUtf8(source_->GetFieldName(joined_ != 0, field_)));
  fieldEdit_->setFocus();
  fieldEdit_->selectAll();
  // Sorting the vector itself, before the refill, keeps tree rows and vector indices the same.
  SortUniqueValues(values_);
  ShowValues(-1);
}

// Pass -1 to select nothing. The scroll position is read before clear() loses it, and put back
// last because setCurrentItem may scroll the tree.
void CLayerDivisionDlg::ShowValues(int selectedRow) {
  const int scroll = list_->verticalScrollBar()->value();
  list_->clear();
  for (const ColumnValueEntry& v : values_) {
    list_->addTopLevelItem(new QTreeWidgetItem({FromUtf8(v.first), FromUtf8(v.second)}));
  }
  if (selectedRow >= 0 && selectedRow < list_->topLevelItemCount()) {
    list_->topLevelItem(selectedRow)->setSelected(true);
    list_->setCurrentItem(list_->topLevelItem(selectedRow));
    list_->verticalScrollBar()->setValue(scroll);
  }
  UpdateButtons();
}

void CLayerDivisionDlg::UpdateButtons() {
  const int selected = static_cast<int>(list_->selectedItems().size());
  remove_->setEnabled(selected >= 1);
  rename_->setEnabled(selected == 1);
}

// Rows are erased from the highest index down, since each erase shifts the later ones. With rows 1
// and 3 selected, 3 goes first and then 1; the other way round, old row 3 would already sit at 2.
// Sorting the reversed range in ascending order gives this descending order.
void CLayerDivisionDlg::OnRemove() {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : list_->selectedItems()) rows.push_back(list_->indexOfTopLevelItem(item));
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    if (row >= 0 && row < static_cast<int>(values_.size())) values_.erase(values_.begin() + row);
  }
  ShowValues(-1);
}

// A double click arrives here without passing the button's enabled state, so the single selection
// is checked again.
void CLayerDivisionDlg::OnRename() {
  const auto selected = list_->selectedItems();
  if (selected.size() != 1) return;
  const int row = list_->indexOfTopLevelItem(selected.front());
  if (row < 0 || row >= static_cast<int>(values_.size())) return;
  const std::optional<std::string> name = editName_(values_[static_cast<std::size_t>(row)].second);
  if (!name) return;
  values_[static_cast<std::size_t>(row)].second = *name;
  ShowValues(row);
}

// Each refusal returns without calling QDialog::accept, which leaves the dialog open with its rows
// intact.
void CLayerDivisionDlg::accept() {
  if (field_ < 0) {
    platform::Ui().Warning("項目を選択して下さい。", true);
    return;
  }
  if (values_.empty()) {
    platform::Ui().Warning("属性値がありません。", true);
    return;
  }
  // One name such as "A/B" stops the whole division until its row is renamed or removed. The byte
  // search suits UTF-8, where '/' never occurs inside a multibyte character.
  const bool slash = std::any_of(values_.begin(), values_.end(), [](const ColumnValueEntry& v) {
    return v.second.find('/') != std::string::npos;
  });
  if (slash) {
    platform::Ui().Warning("レイヤ名に”/”が入っています。\n”/”は使用できません。", true);
    return;
  }
  layers_.DivideLayerByAttribute(joined_, field_, values_);
  QDialog::accept();
}

CLayerDivisionItemDlg::CLayerDivisionItemDlg(const std::string& name, QWidget* parent)
    : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("移動先のレイヤ名"));
  edit_ = new QLineEdit(FromUtf8(name), this);
  edit_->setObjectName(Number(1121));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("レイヤ名"), this));
  row->addWidget(edit_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(OkCancelButtons(this));
}

// toStdString yields UTF-8, matching the FromUtf8 that filled the field.
std::string CLayerDivisionItemDlg::Name() const { return edit_->text().toStdString(); }

// Refuses just the empty name; a "/" passes here and is caught by the division dialog's own
// accept.
void CLayerDivisionItemDlg::accept() {
  if (edit_->text().isEmpty()) {
    platform::Ui().Warning("レイヤ名を入力して下さい。", true);
    return;
  }
  QDialog::accept();
}
