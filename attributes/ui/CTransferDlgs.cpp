/*
 * Lets the user pair target items with source items and runs the copy the pairing describes. Each
 * concrete dialog builds a Spec with its lists, texts and messages and passes it to the shared
 * base, which shows it and keeps one number per target. Assigning and clearing change those
 * numbers, stepping changes only the source record on view, and accept turns the numbers into
 * indexes for the virtual Transfer. The layer must outlive the dialog, since the texts are fetched
 * from its tables while the dialog is open.
 */
#include "attributes/ui/CTransferDlgs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "formats/ui/MappingList.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/JoinedCsvTable.h"

namespace {

constexpr const char* kToAttributesTitle = "Vandrelokの属性情報へ転記  %s";
constexpr const char* kChooseItem = "Vandrelokの項目を選択して下さい。";
constexpr const char* kChooseCsvItem = "CSVデータの項目を選択して下さい。";
constexpr const char* kChooseDbfItem = "DBFの項目を選択して下さい。";
constexpr const char* kNothingToAttributes = "属性情報へ転記する項目を設定して下さい。";
constexpr const char* kNothingToDbf = "DBFへ転記する項目を設定して下さい。";

// Replaces the first %s in the text itself instead of formatting, so percent signs in the path
// stay as they are. The format must contain %s: otherwise find returns npos and replace throws.
std::string WithPath(const char* format, const std::string& path) {
  std::string text(format);
  text.replace(text.find("%s"), 2, path);
  return text;
}

// The targets of the copies into attributes: the nine items, the colour and the style of the
// layer's kind, and for polygons the boundary's colour and style.
std::vector<std::string> AttributeTargets(const Gen& layer) {
  // The order is part of the mapping, because a target's position becomes its index: 0 to 8 are
  // the nine items, 9 the colour, 10 the style, and 11 and 12 the boundary of a polygon.
  std::vector<std::string> items(StandardAttributeNames().begin(), StandardAttributeNames().end());
  items.emplace_back("表示色");
  const int kind = layer.GeometryKind();
  items.emplace_back(kind == kKindPoint ? "記号" : kind == kKindLine ? "線種" : "塗り");
  if (kind == kKindPolygon) {
    items.emplace_back("境界線色");
    items.emplace_back("境界線");
  }
  return items;
}

AttributeMapping ToMapping(const std::vector<int>& mapping) {
  AttributeMapping out;
  // Stops at the shorter of the two. A point layer gives 11 entries, so the boundary slots of the
  // result keep their defaults.
  for (std::size_t i = 0; i < mapping.size() && i < out.source.size(); ++i) out.source[i] = mapping[i];
  return out;
}

}  // namespace

// --- The shared dialog ------------------------------------------------------------------------

TransferMappingDlg::TransferMappingDlg(const Spec& spec, QWidget* parent)
    : QDialog(parent), spec_(spec), numbers_(spec.targets.size(), 0), recordCount_(spec.recordCount) {
  setObjectName(Number(spec.templateId));
  setWindowTitle(FromUtf8(spec.title));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(FromUtf8(spec.targetTitle), this));
  targets_ = MakeMappingList(kTargetList, spec.targetHead[0], spec.targetHead[1], spec.targetWidths[0],
                             spec.targetWidths[1], this, true);
  left->addWidget(targets_);
  const MappingButtons buttons = MakeMappingButtons(kAssign, kClear, this);
  auto* right = new QVBoxLayout;
  auto* title = new QLabel(FromUtf8(spec.sourceTitle), this);
  title->setObjectName(Number(kSourceTitle));
  right->addWidget(title);
  sources_ = MakeMappingList(kSourceList, spec.sourceHead[0], spec.sourceHead[1], spec.sourceWidths[0],
                             spec.sourceWidths[1], this);
  right->addWidget(sources_);
  // Without records counter_ stays null, and FillSources takes that as the sign of a fixed list.
  if (recordCount_ > 0) {
    auto* stepper = new QHBoxLayout;
    QPushButton* previous = NumberedButton(FromUtf8("前へ"), kPrevious, this);
    QPushButton* next = NumberedButton(FromUtf8("次へ"), kNext, this);
    counter_ = new QLineEdit(this);
    counter_->setObjectName(Number(kCounter));
    counter_->setReadOnly(true);
    counter_->setMaximumWidth(90);
    // Buttons in a QDialog are auto-default, so Enter could press one of these; switching that off
    // keeps Enter from stepping through the records.
    for (QPushButton* b : {previous, next}) b->setAutoDefault(false);
    stepper->addWidget(previous);
    stepper->addWidget(counter_);
    stepper->addWidget(next);
    right->addLayout(stepper);
    connect(previous, &QPushButton::clicked, this, &TransferMappingDlg::OnPrevious);
    connect(next, &QPushButton::clicked, this, &TransferMappingDlg::OnNext);
  }
  lists->addLayout(left);
  lists->addLayout(buttons.column);
  lists->addLayout(right);
  layout->addLayout(lists);
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  QPushButton* cancel = NumberedButton(FromUtf8("ｷｬﾝｾﾙ"), 2, this);
  box->addButton(ok, QDialogButtonBox::AcceptRole);
  box->addButton(cancel, QDialogButtonBox::RejectRole);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  connect(buttons.assign, &QPushButton::clicked, this, &TransferMappingDlg::OnAssign);
  connect(buttons.clear, &QPushButton::clicked, this, &TransferMappingDlg::OnClear);
  // The rows must exist before the first ones are selected. The target list is taken to have at
  // least one row, while the source list is checked.
  FillTargets();
  FillSources();
  targets_->selectRow(0);
  if (sources_->rowCount() > 0) sources_->selectRow(0);
  resize(600, 460);
}

void TransferMappingDlg::FillTargets() { ShowTargetRows(targets_, spec_.targets, numbers_); }

void TransferMappingDlg::FillSources() {
  // A Spec without a text function gives an empty list. current_ counts from 0 and is shown from
  // 1, hence the + 1 below.
  const std::vector<std::string> texts = spec_.texts ? spec_.texts(current_) : std::vector<std::string>{};
  if (counter_ != nullptr) {
    ShowFieldRows(sources_, texts, counter_, current_ + 1, recordCount_);
    return;
  }
  sources_->setRowCount(static_cast<int>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) SetRow(sources_, static_cast<int>(i), TwoDigits(static_cast<int>(i) + 1), texts[i]);
}

void TransferMappingDlg::OnAssign() {
  // The helper receives numbers_ to record the pairing in, and a negative result means there is
  // nothing to redraw. Otherwise the targets are filled again first and the row below is chosen
  // afterwards, so that the user can assign one item after another.
  const int item = AssignChosenField(targets_, sources_, numbers_, spec_.chooseTarget, spec_.chooseSource);
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
}

void TransferMappingDlg::OnClear() {
  // Works like OnAssign, but needs only a target to be chosen.
  const int item = ClearChosenItem(targets_, numbers_, spec_.chooseTarget);
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
}

void TransferMappingDlg::OnPrevious() {
  if (recordCount_ <= 0) return;
  // Wraps at the start: with 5 records, 0 goes to 4 and 3 goes to 2. The pairing belongs to the
  // items, not to the record, so numbers_ is left alone.
  current_ = current_ == 0 ? recordCount_ - 1 : current_ - 1;
  FillSources();
}

void TransferMappingDlg::OnNext() {
  if (recordCount_ <= 0) return;
  // Wraps at the end: with 5 records, 4 goes to 0.
  current_ = current_ + 1 >= recordCount_ ? 0 : current_ + 1;
  FillSources();
}

void TransferMappingDlg::accept() {
  // With no number above 0 the dialog warns and stays open, so Transfer gets at least one mapped
  // entry.
  if (std::none_of(numbers_.begin(), numbers_.end(), [](int n) { return n > 0; })) {
    ShowWarning("%s", spec_.nothingMapped);
    return;
  }
  std::vector<int> mapping;
  // Numbers 2, 0, 5 become 1, -1, 4, in the order of the targets.
  for (int n : numbers_) mapping.push_back(n - 1);
  Transfer(mapping);
  QDialog::accept();
}

// --- Joined CSV into attributes -----------------------------------------------------------------

namespace {

TransferMappingDlg::Spec CsvSpec(const Gen& layer) {
  TransferMappingDlg::Spec spec;
  spec.templateId = CCsvToAtrDlg::kTemplateId;
  spec.title = WithPath(kToAttributesTitle, layer.JoinedTablePath());
  spec.targetTitle = "Vandrelokの項目一覧";
  spec.sourceTitle = "CSVデータの項目一覧";
  spec.targets = AttributeTargets(layer);
  const JoinedCsvTable& table = layer.JoinedCsv();
  const bool header = table.HasHeaderLine();
  // A header line counts as a record of its own in front of the rows: with 10 rows the box steps
  // through 11 records, and record 3 shows row 2. Without a header, record and row numbers agree.
  spec.recordCount = table.RowCount() + (header ? 1 : 0);
  // Holds the table by reference and reads it again at each step, so nothing is copied in advance.
  spec.texts = [&table, header](int record) {
    std::vector<std::string> texts;
    if (header && record == 0) {
      // The first heading is skipped so that the remaining names line up with the row's fields.
      // The size check keeps begin() + 1 valid for an empty header.
      if (table.Header().size() > 1) texts.assign(table.Header().begin() + 1, table.Header().end());
    } else if (const JoinedCsvRow* row = table.Row(header ? record - 1 : record)) {
      texts = row->fields;
    }
    return texts;
  };
  spec.chooseTarget = kChooseItem;
  spec.chooseSource = kChooseCsvItem;
  spec.nothingMapped = kNothingToAttributes;
  return spec;
}

TransferMappingDlg::Spec DbfSpec(const GenEx& layer) {
  TransferMappingDlg::Spec spec;
  spec.templateId = CDbfToAtrDlg::kTemplateId;
  spec.title = WithPath(kToAttributesTitle, layer.PathName());
  spec.targetTitle = "Vandrelokの項目一覧";
  spec.sourceTitle = "シェープファイルの項目一覧";
  spec.targets = AttributeTargets(layer);
  const Dbase& table = layer.Table();
  // The extra record is number 0, the field names. The box therefore has one record to show even
  // when the table is empty.
  spec.recordCount = table.RecordCount() + 1;
  spec.texts = [&table](int record) {
    std::vector<std::string> texts;
    if (record == 0) {
      table.GetFieldNames(texts);
    } else {
      // Table records are numbered from 1 here, so the box's number is passed on unchanged. A
      // field without text becomes an empty string, which keeps the later fields in their places.
      for (int f = 0; f < table.FieldCount(); ++f) texts.push_back(table.GetText(record, f).value_or(std::string()));
    }
    return texts;
  };
  spec.chooseTarget = kChooseItem;
  spec.chooseSource = kChooseDbfItem;
  spec.nothingMapped = kNothingToAttributes;
  return spec;
}

TransferMappingDlg::Spec AtrToDbfSpec(const GenEx& layer) {
  TransferMappingDlg::Spec spec;
  spec.templateId = CAtrToDbfDlg::kTemplateId;
  spec.title = "Vandrelokの属性情報をDBFデータへ転記";
  spec.targetTitle = "DBFデータの項目一覧";
  spec.sourceTitle = "Vandrelokの項目一覧";
  spec.targetWidths[0] = 150;
  spec.sourceWidths[1] = 100;
  // The targets are the table's own fields, so their count varies with the file. recordCount stays
  // 0, which gives a fixed source list without stepping buttons.
  layer.Table().GetFieldNames(spec.targets);
  std::vector<std::string> items(StandardAttributeNames().begin(), StandardAttributeNames().end());
  // These follow the nine standard items, so the length of a line has source index 9, and the area
  // and perimeter of a polygon have 9 and 10.
  if (layer.GeometryKind() == kKindLine) items.emplace_back("距離");
  if (layer.GeometryKind() == kKindPolygon) {
    items.emplace_back("面積(m2)");
    items.emplace_back("周長(m)");
  }
  // Captured by value, because the local list is gone when the dialog calls the function.
  spec.texts = [items](int) { return items; };
  spec.chooseTarget = kChooseDbfItem;
  spec.chooseSource = kChooseItem;
  spec.nothingMapped = kNothingToDbf;
  return spec;
}

}  // namespace

CCsvToAtrDlg::CCsvToAtrDlg(Gen& layer, QWidget* parent) : TransferMappingDlg(CsvSpec(layer), parent), layer_(layer) {}

void CCsvToAtrDlg::Transfer(const std::vector<int>& mapping) {
  // The copy comes before the refresh so that the windows read the new values.
  layer_.CopyJoinedCsvToAttributes(ToMapping(mapping));
  layer_.RefreshDataWindows(nullptr);
  layer_.AddEdits(1);
}

CDbfToAtrDlg::CDbfToAtrDlg(GenEx& layer, QWidget* parent) : TransferMappingDlg(DbfSpec(layer), parent), layer_(layer) {}

void CDbfToAtrDlg::Transfer(const std::vector<int>& mapping) {
  layer_.CopyDbfToAttributes(ToMapping(mapping));
  layer_.RefreshDataWindows(nullptr);
  layer_.AddEdits(1);
}

CAtrToDbfDlg::CAtrToDbfDlg(GenEx& layer, QWidget* parent)
    : TransferMappingDlg(AtrToDbfSpec(layer), parent), layer_(layer) {}

void CAtrToDbfDlg::Transfer(const std::vector<int>& mapping) {
  // Takes the vector as it is: one entry per table field, which the slots of an AttributeMapping
  // need not match.
  layer_.CopyAttributesToDbf(mapping);
  layer_.RefreshDataWindows(nullptr);
  layer_.AddEdits(1);
}
