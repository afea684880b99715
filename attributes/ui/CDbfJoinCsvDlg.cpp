/*
 * Joins a CSV file to a layer's dBase table through one dialog, with a second for the field a
 * single column becomes and a third that collects the files to release. Reading a file fills
 * source_, and the list is redrawn from it; the check boxes alone hold which columns join, so a
 * redraw has to carry them over. The two keys are kept as indexes, -1 until chosen, and the table
 * is changed in accept(), once CheckCsvJoin raises no refusal. The release dialog touches no
 * table: it leaves the chosen paths for its caller.
 */
#include "attributes/ui/CDbfJoinCsvDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "attributes/DbfFieldEditor.h"
#include "attributes/ui/FieldPickers.h"
#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kJoinTitle = "CSVファイルを結合";
constexpr const char* kItemTitle = "結合するフィールドの定義";
constexpr const char* kReleaseTitle = "CSVファイルの結合解除";
constexpr const char* kCsvFilter = "CSVファイル(*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kChooseCsv = "CSVファイルの選択";
constexpr int kReleaseWidth = 400;
constexpr int kReleaseHeight = 200;
constexpr int kReleaseMinWidth = 200;
constexpr int kReleaseMinHeight = 100;

// The keys the join dialog lets through to its widgets, enough to scroll and to move the
// selection; eventFilter drops the rest.
bool PassingKey(int key) {
  return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

// --- The field of one column ----------------------------------------------------------------------

CDbfJoinCsvItemDlg::CDbfJoinCsvItemDlg(const std::string& csvName, DbaseField& field, QWidget* parent)
    : QDialog(parent), field_(field) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QString::fromUtf8(kItemTitle));
  auto* csv = new QLineEdit(QString::fromStdString(csvName), this);
  csv->setObjectName(Number(kCsvNameEdit));
  csv->setReadOnly(true);
  name_ = new QLineEdit(QString::fromStdString(field.Name()), this);
  name_->setObjectName(Number(kNameEdit));
  type_ = new QComboBox(this);
  type_->setObjectName(Number(kTypeCombo));
  // The position in the combo box is the choice number that accept() hands to ApplyDbfFieldInput,
  // so the texts must stay in the order ChoiceOfKind and kChoiceReal count in.
  for (const char* text : kDbfFieldChoiceTexts) type_->addItem(QString::fromUtf8(text));
  type_->setCurrentIndex(ChoiceOfKind(field.kind));
  length_ = new QLineEdit(QString::number(field.length), this);
  length_->setObjectName(Number(kLengthEdit));
  decimals_ = new QLineEdit(QString::number(field.decimals), this);
  decimals_->setObjectName(Number(kDecimalsEdit));
  // Decimals apply to real fields alone. For another kind the box is emptied as well as disabled,
  // so accept() passes on an empty text and not a stale number.
  if (field.kind != kDbaseReal) {
    decimals_->clear();
    decimals_->setEnabled(false);
  }
  // activated fires for the user's choices but not for setCurrentIndex, which is why the starting
  // state is set separately above. Picking the real type puts "0" in the box, even when it was the
  // current type already.
  connect(type_, &QComboBox::activated, this, [this](int choice) {
    decimals_->setEnabled(choice == kChoiceReal);
    if (choice == kChoiceReal) {
      decimals_->setText(QStringLiteral("0"));
    } else {
      decimals_->clear();
    }
  });
  auto* grid = new QGridLayout;
  const std::pair<const char*, QWidget*> rows[] = {{"CSVのフィールド名", csv},
                                                   {"DBFのフィールド名", name_},
                                                   {"データタイプ", type_},
                                                   {"長さ", length_},
                                                   {"小数点以下桁数", decimals_}};
  int r = 0;
  for (const auto& [label, widget] : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
    grid->addWidget(widget, r++, 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancelButtons(this));
}

// Hands the raw texts to ApplyDbfFieldInput, which fills field_ or returns the reason for
// refusing. A refusal is shown and the dialog stays open with the input as typed.
void CDbfJoinCsvItemDlg::accept() {
  DbfFieldInput input{name_->text().toStdString(), type_->currentIndex(), length_->text().toStdString(),
                      decimals_->text().toStdString()};
  if (std::optional<std::string> refusal = ApplyDbfFieldInput(input, true, field_)) {
    ShowWarning("%s", refusal->c_str());
    return;
  }
  QDialog::accept();
}

// --- The join ---------------------------------------------------------------------------------------

CDbfJoinCsvDlg::CDbfJoinCsvDlg(GenEx& layer, const std::string& folder, QWidget* parent)
    : QDialog(parent), layer_(layer), folder_(folder) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QString::fromUtf8(kJoinTitle));
  // These three boxes only display: their texts come from ReadFile, SetCsvKeyColumn and
  // SetDbfKeyField, which keep them in step with path_, keyColumn_ and keyField_.
  const auto readOnlyEdit = [this](int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Number(id));
    edit->setReadOnly(true);
    return edit;
  };
  pathEdit_ = readOnlyEdit(kPathEdit);
  csvKey_ = readOnlyEdit(kCsvKeyEdit);
  dbfKey_ = readOnlyEdit(kDbfKeyEdit);
  const auto button = [this](int id, const char* text, void (CDbfJoinCsvDlg::*handler)()) {
    QPushButton* b = NumberedButton(QString::fromUtf8(text), id, this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  QPushButton* browse = button(kBrowseButton, "参照", &CDbfJoinCsvDlg::OnBrowse);
  QPushButton* csvKey = button(kCsvKeyButton, "CSV", &CDbfJoinCsvDlg::OnCsvKey);
  QPushButton* dbfKey = button(kDbfKeyButton, "DBF", &CDbfJoinCsvDlg::OnDbfKey);
  QPushButton* change = button(kChangeButton, "変更", &CDbfJoinCsvDlg::OnChange);
  QPushButton* allOn = NumberedButton(QString::fromUtf8("全てON"), kAllOnButton, this);
  QPushButton* allOff = NumberedButton(QString::fromUtf8("全てOFF"), kAllOffButton, this);
  connect(allOn, &QPushButton::clicked, this, [this] { SetAllChecks(true); });
  connect(allOff, &QPushButton::clicked, this, [this] { SetAllChecks(false); });

  list_ = new QTableWidget(0, 5, this);
  list_->setObjectName(Number(kListId));
  list_->setHorizontalHeaderLabels({QString::fromUtf8("CSVのフィールド名"), QString::fromUtf8("DBFのフィールド名"),
                                    QString::fromUtf8("データタイプ"), QString::fromUtf8("長さ"),
                                    QString::fromUtf8("小数点以下桁数")});
  const int widths[] = {110, 100, 70, 40, 100};
  for (int c = 0; c < 5; ++c) list_->horizontalHeader()->resizeSection(c, widths[c]);
  // Dragging a header moves a column on screen only. Its logical index stays, so item(r, 0) is
  // still the cell with the check box.
  list_->horizontalHeader()->setSectionsMovable(true);
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CDbfJoinCsvDlg::UpdateChangeButton);
  // OnChange works on the selection and not on a row passed to it, so the clicked row is selected
  // first.
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    list_->selectRow(row);
    OnChange();
  });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QString::fromUtf8("結合するCSVファイル"), this), 0, 0);
  grid->addWidget(pathEdit_, 0, 1, 1, 2);
  grid->addWidget(browse, 0, 3);
  grid->addWidget(new QLabel(QString::fromUtf8("結合するキー"), this), 1, 0);
  grid->addWidget(csvKey_, 1, 1);
  grid->addWidget(csvKey, 1, 2);
  grid->addWidget(dbfKey_, 2, 1);
  grid->addWidget(dbfKey, 2, 2);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {change, allOn, allOff}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(OkCancelButtons(this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QString::fromUtf8("結合するフィールド"), this));
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(560, 380);
  // This has to come after the last widget is created, since findChildren sees only those that
  // exist by now. Dialogs opened later over this one are not covered, which is why names and
  // lengths can be typed in CDbfJoinCsvItemDlg.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // These four act on a CSV file's columns, and none is read yet. The file and the table's key
  // field can be chosen in either order.
  for (QPushButton* b : {csvKey, change, allOn, allOff}) b->setEnabled(false);
}

// One entry per row, and so per CSV column, in file order. FillList gives each row an item in
// column 0, which this relies on.
std::vector<bool> CDbfJoinCsvDlg::CheckStates() const {
  std::vector<bool> states;
  for (int r = 0; r < list_->rowCount(); ++r) states.push_back(list_->item(r, 0)->checkState() == Qt::Checked);
  return states;
}

void CDbfJoinCsvDlg::OnBrowse() {
  platform::OpenFileRequest request;
  request.title = kChooseCsv;
  request.filter = kCsvFilter;
  request.folder = folder_;
  request.multiSelect = false;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  if (!choice || choice->path.empty()) return;
  ReadFile(choice->path);
}

// Reads into a local source first, so a failed read leaves source_, path_, the key and the list as
// they were. keyField_ survives a new file too, because it names a field of the table and not of
// the CSV.
bool CDbfJoinCsvDlg::ReadFile(const std::string& path) {
  CsvJoinSource source;
  const bool read = ReadCsvForJoin(path, source);
  for (int id : {kCsvKeyButton, kAllOnButton, kAllOffButton}) findChild<QPushButton*>(Number(id))->setEnabled(read);
  if (!read) return false;
  source_ = std::move(source);
  path_ = path;
  pathEdit_->setText(QString::fromStdString(path));
  // A key of the previous file would name a column this one may not have.
  keyColumn_ = -1;
  csvKey_->clear();
  // Dropping the rows first keeps the check marks of the previous file from being carried over by
  // FillList; the loop below then checks each new column.
  list_->setRowCount(0);
  FillList();
  for (int r = 0; r < list_->rowCount(); ++r) list_->item(r, 0)->setCheckState(Qt::Checked);
  return true;
}

// Rebuilds the rows from source_, with the check marks kept by row number. It expects one proposed
// field for each header entry.
void CDbfJoinCsvDlg::FillList() {
  // Taken before the rows are touched, because setItem below replaces, and so deletes, the items
  // that hold the marks.
  const std::vector<bool> states = CheckStates();
  list_->setRowCount(static_cast<int>(source_.header.size()));
  for (int r = 0; r < list_->rowCount(); ++r) {
    const DbaseField& field = source_.proposed[static_cast<std::size_t>(r)];
    const std::string texts[] = {source_.header[static_cast<std::size_t>(r)], field.Name(), TypeTextOfKind(field.kind),
                                 std::to_string(field.length), std::to_string(field.decimals)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(texts[c]));
      if (c == 0) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A row beyond the saved states starts unchecked: after ReadFile has emptied the list,
        // states has size 0 and this is false for each row.
        const bool on = static_cast<std::size_t>(r) < states.size() && states[static_cast<std::size_t>(r)];
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
      }
      list_->setItem(r, c, item);
    }
  }
  list_->clearSelection();
  // Called directly because clearSelection sends no signal when nothing was selected.
  UpdateChangeButton();
}

void CDbfJoinCsvDlg::UpdateChangeButton() {
  findChild<QPushButton*>(Number(kChangeButton))->setEnabled(!list_->selectedItems().isEmpty());
}

void CDbfJoinCsvDlg::OnCsvKey() {
  if (source_.header.empty()) return;
  CCsvListDlg3 picker(path_, source_.header, source_.rows, this);
  if (picker.exec() != QDialog::Accepted) return;
  SetCsvKeyColumn(picker.Result());
}

// Ignores a column outside the header and keeps the key chosen before: with 3 header entries, 0 to
// 2 are taken, while -1 and 3 are not.
void CDbfJoinCsvDlg::SetCsvKeyColumn(int column) {
  if (column < 0 || column >= static_cast<int>(source_.header.size())) return;
  keyColumn_ = column;
  csvKey_->setText(QString::fromStdString(source_.header[static_cast<std::size_t>(column)]));
}

void CDbfJoinCsvDlg::OnDbfKey() {
  // Passed to the picker by reference to receive the choice. If it is still -1 after OK,
  // SetDbfKeyField's lookup decides whether it counts.
  int field = -1;
  CDbfListDlg2 picker(layer_, field, this);
  if (picker.exec() != QDialog::Accepted) return;
  SetDbfKeyField(field);
}

// The table itself is asked whether the index exists; when it has no such field, the earlier key
// and its text stay.
void CDbfJoinCsvDlg::SetDbfKeyField(int field) {
  if (layer_.Table().GetField(field) == nullptr) return;
  keyField_ = field;
  dbfKey_->setText(QString::fromStdString(layer_.GetFieldName(true, field)));
}

void CDbfJoinCsvDlg::OnChange() {
  const QList<QTableWidgetItem*> items = list_->selectedItems();
  if (items.isEmpty()) return;
  // Whole rows are selected, one at a time, so the first item gives the row for all of them.
  const auto row = static_cast<std::size_t>(items.front()->row());
  if (row >= source_.proposed.size()) return;
  // The item dialog edits this copy through its reference. It goes back into source_ only after
  // OK, so Cancel leaves the proposed field alone.
  DbaseField field = source_.proposed[row];
  CDbfJoinCsvItemDlg dialog(source_.header[row], field, this);
  if (dialog.exec() != QDialog::Accepted) return;
  source_.proposed[row] = field;
  // The redraw keeps the check marks but clears the selection, which disables the change button
  // until a row is selected again.
  FillList();
}

void CDbfJoinCsvDlg::SetAllChecks(bool on) {
  for (int r = 0; r < list_->rowCount(); ++r) list_->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Either key may still be -1 here; both go to CheckCsvJoin as they are, along with the marks and
// the proposed fields. On a refusal the table is untouched and the dialog stays open.
void CDbfJoinCsvDlg::accept() {
  const std::vector<bool> checked = CheckStates();
  if (std::optional<std::string> refusal = CheckCsvJoin(layer_.Table(), keyColumn_, keyField_, checked, source_.proposed)) {
    ShowWarning("%s", refusal->c_str());
    return;
  }
  // Turns the marks into column numbers: {true, false, true} gives {0, 2}. The proposed fields are
  // passed whole, so these numbers index them directly.
  std::vector<int> columns;
  for (std::size_t c = 0; c < checked.size(); ++c) {
    if (checked[c]) columns.push_back(static_cast<int>(c));
  }
  layer_.Table().AppendJoinedFields(path_, columns, source_.proposed, keyField_, source_.rows, keyColumn_);
  QDialog::accept();
}

// ShortcutOverride is caught along with KeyPress because Qt sends it first, to ask whether a
// widget wants a key that could be a shortcut. Returning true ends the event here, so the widget
// never sees the key.
bool CDbfJoinCsvDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    if (!PassingKey(static_cast<QKeyEvent*>(event)->key())) {
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The filter sits on the child widgets, not on the dialog. Without this override, QDialog would
// close on Escape and press the default button on Enter.
void CDbfJoinCsvDlg::keyPressEvent(QKeyEvent* event) { event->accept(); }

// --- The release ------------------------------------------------------------------------------------

CDbfRelCsvDlg::CDbfRelCsvDlg(std::vector<std::string> paths, QWidget* parent)
    : QDialog(parent), paths_(std::move(paths)) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QString::fromUtf8(kReleaseTitle));
  if (parent != nullptr) setWindowIcon(parent->windowIcon());
  list_ = new QListWidget(this);
  list_->setObjectName(Number(kListId));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Row r shows paths_[r]; OnRelease relies on this order, so the list must not be sorted.
  for (const std::string& path : paths_) list_->addItem(QString::fromStdString(path));
  release_ = NumberedButton(QString::fromUtf8("解除"), kReleaseButton, this);
  releaseAll_ = NumberedButton(QString::fromUtf8("全て解除"), kReleaseAllButton, this);
  release_->setEnabled(false);
  // No selection change disables the button again, so OnRelease has to check for an empty choice
  // itself.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { release_->setEnabled(true); });
  connect(release_, &QPushButton::clicked, this, &CDbfRelCsvDlg::OnRelease);
  connect(releaseAll_, &QPushButton::clicked, this, &CDbfRelCsvDlg::OnReleaseAll);
  setMinimumSize(kReleaseMinWidth, kReleaseMinHeight);
  resize(kReleaseWidth, kReleaseHeight);
}

// Collects the selected paths in list order, not in the order of the clicks: rows 2 and 0 selected
// give paths_[0], then paths_[2]. With nothing selected the dialog stays open.
void CDbfRelCsvDlg::OnRelease() {
  chosen_.clear();
  for (int r = 0; r < list_->count(); ++r) {
    if (list_->item(r)->isSelected()) chosen_.push_back(paths_[static_cast<std::size_t>(r)]);
  }
  if (chosen_.empty()) return;
  QDialog::accept();
}

void CDbfRelCsvDlg::OnReleaseAll() {
  chosen_ = paths_;
  QDialog::accept();
}

// Takes the place of a layout: the list grows with the window while the buttons keep their size at
// the right edge. At a width of 400 the list spans 2 to 316 and the buttons 322 to 397.
void CDbfRelCsvDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width();
  const int h = height();
  list_->setGeometry(2, 3, w - 86, h - 5);
  release_->setGeometry(w - 78, 12, 75, 25);
  releaseAll_->setGeometry(w - 78, 44, 75, 25);
}
