/*
 * Lists the joined table of a layer and keeps the list, the layer's selection and the map in step.
 * Refresh and ShowRowsFrom give the model new rows, and ShowRows then sorts them, shows their
 * selection flags and updates the caption. In the other direction, a selection made in the list
 * reaches the layer through SyncSelectionFromList. The model holds row entries and makes cell
 * texts on demand, so a changed value needs no new rows, only a repaint. Edits and pastes go to
 * the layer first and are then reported to the host.
 */
#include "attributes/ui/CCsvListDlg.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>

#include "attributes/CsvListRows.h"
#include "attributes/ListWindowLine.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "attributes/ui/ListWindowParts.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/CsvRowClipboard.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/Clipboard.h"
#include "platform/ui/WindowUtil.h"
#include "layers/JoinedCsvTable.h"
#include "tools/ToolModifierKey.h"

namespace {

constexpr int kMinWidth = 200;
constexpr int kMinHeight = 140;
constexpr int kFirstColumnWidth = 60;
// The window is this much wider than its columns, and this high, when it first opens.
constexpr int kWidthOverColumns = 50;
constexpr int kFirstHeight = 200;
constexpr int kFirstPlaceDrop = 50;
constexpr int kHeadingPadding = 16;
// The layout by the client width: narrow windows stack the check boxes.
constexpr int kNarrowWidth = 330;
// From this width on the three check boxes share one line with the buttons; from 330 to 659 they
// take two lines.
constexpr int kWideWidth = 660;
constexpr int kControlHeight = 20;
constexpr int kButtonWidth = 80;
constexpr int kSaveAllJoinedCommand = 32868;
constexpr const char* kRecordBlockFormat = "SHP_DBF";
constexpr const char* kCsvRowFormat = "GEN_CSV";
constexpr const char* kCopyFailed = "クリップボードへのコピーに失敗しました。";

}  // namespace

// The table model: cells are made from the layer's joined rows or dBase records only when the
// view asks.
class CsvListModel : public QAbstractTableModel {
 public:
  // dbf_ is null for a layer that is not a GenEx; the column count, headings and cells all branch
  // on it.
  explicit CsvListModel(const Gen& layer) : layer_(layer), dbf_(dynamic_cast<const GenEx*>(&layer)) {}

  bool IsDbf() const { return dbf_ != nullptr; }
  const GenEx* Dbf() const { return dbf_; }
  // Gives the rows out for reordering in place, to be followed by RowsReordered. Rows must be
  // added or removed through ResetRows, since the view would not learn of a new count otherwise.
  std::vector<AttrListRow>& Rows() { return rows_; }
  void ResetRows(std::vector<AttrListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  void RowsReordered() {
    // This makes the view repaint but leaves its selection on the same row numbers, so the caller
    // has to run ApplyRowStates afterwards to move the selection along with the rows. An empty
    // list has no valid last index to report.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
  // The columns follow the table again (after its fields changed).
  void ResetColumns() {
    beginResetModel();
    // Read inside the reset, so that when the view asks again there is one alignment for each of
    // the new columns.
    ReadAlignments();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid()) return 0;
    // One column more than there are fields, for the "No" column in front: 5 fields give 6
    // columns. A table without fields gives 0 and not 1, which the constructor takes as the sign
    // to leave the window's size alone.
    if (dbf_ != nullptr) return dbf_->Table().FieldCount() > 0 ? dbf_->Table().FieldCount() + 1 : 0;
    return static_cast<int>(layer_.JoinedCsv().Header().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) {
      const AttrListRow& row = rows_[static_cast<std::size_t>(index.row())];
      return QString::fromStdString(dbf_ != nullptr ? DbfListCellText(*dbf_, row, index.column())
                                                    : CsvListCellText(layer_, row, index.column()));
    }
    if (role == Qt::TextAlignmentRole) return Alignment(index.column());
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) {
      if (dbf_ != nullptr) {
        if (section == 0) return QStringLiteral("No");
        // Column 0 is the number, so column 3 carries the name of field 2.
        const DbaseField* field = dbf_->Table().GetField(section - 1);
        return field != nullptr ? QString::fromStdString(field->Name()) : QString();
      }
      return QString::fromStdString(layer_.JoinedCsv().Header()[static_cast<std::size_t>(section)]);
    }
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
  }
  // Which columns read from the right is fixed while the window lists the same table.
  void ReadAlignments() {
    right_.clear();
    for (int c = 0; c < columnCount(); ++c) {
      right_.push_back(dbf_ != nullptr ? IsDbfListColumnRightAligned(*dbf_, c) : IsCsvListColumnRightAligned(layer_, c));
    }
  }

 private:
  QVariant Alignment(int column) const {
    // A column without a recorded alignment reads from the left.
    const bool right = column >= 0 && column < static_cast<int>(right_.size()) &&
                       right_[static_cast<std::size_t>(column)];
    return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
  }

  const Gen& layer_;
  const GenEx* dbf_;
  std::vector<AttrListRow> rows_;
  std::vector<bool> right_;
};

CCsvListDlg::CCsvListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), layer_(layer), owner_(owner), dbfMode_(layer.HasDbf()) {
  setObjectName(QString::number(kTemplateId));
  setMinimumSize(kMinWidth, kMinHeight);
  if (QWidget* main = host.MainWindow()) setWindowIcon(main->windowIcon());
  model_ = std::make_unique<CsvListModel>(layer_);
  model_->ReadAlignments();
  list_ = new GridListCtrl(this);
  list_->setObjectName(QString::number(kListId));
  list_->setModel(model_.get());
  SetUpRowList(*list_);
  QHeaderView* header = list_->horizontalHeader();

  QCheckBox* centre = AddCheck(kCentreCheck, "選択データを画面中央に表示");
  QCheckBox* selectedOnly = AddCheck(kSelectedOnlyCheck, "選択データだけをリスト表示");
  QCheckBox* display = AddCheck(kSelectedOnlyDisplayCheck, "選択データだけを画面表示");
  AddButton(kTextSearchButton, "文字列検索", kTextSearchCommand);
  AddButton(kNumberSearchButton, "数値検索", kNumberSearchCommand);

  // Each column as wide as its heading; the window as wide as its columns, within the main
  // window. A table without column names leaves the window as it is made.
  const int columnsWidth = SizeColumnsToHeadings(0);
  if (model_->columnCount() > 0) {
    centre->setChecked(owner_.IsCheckedInOtherWindow(this, kCentreCheck));
    // Four columns of 60 give 50 + 240 = 290. A narrower main window limits that, but the minimum
    // of 200 is applied last and wins over both.
    int width = kWidthOverColumns + columnsWidth;
    QPoint origin;
    if (const QWidget* main = host_.MainWindow()) {
      width = std::min(width, main->width());
      origin = main->geometry().topLeft();
    }
    setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, std::max(width, kMinWidth), kFirstHeight);
  }
  header->setSortIndicator(sortColumn_, Qt::AscendingOrder);

  relay_.Attach(*this, *list_, [this] { SyncSelectionFromList(); });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClicked(column); });
  connect(centre, &QCheckBox::clicked, this, [this, centre] {
    owner_.SyncCheckButton(this, kCentreCheck, centre->isChecked());
    // The focus returns to the list because its keys are handled in eventFilter, which sees them
    // only when they are sent to the list.
    list_->setFocus();
    if (centre->isChecked()) CentreOnSelection();
  });
  connect(selectedOnly, &QCheckBox::clicked, this, [this] {
    Refresh();
    list_->setFocus();
  });
  connect(display, &QCheckBox::clicked, this, [this, display] {
    // This switch changes what the map draws and not which rows are listed, so the layer is
    // invalidated and no Refresh is made.
    owner_.SyncCheckButton(this, kSelectedOnlyDisplayCheck, display->isChecked());
    owner_.SetSelectedOnlyDisplay(display->isChecked());
    host_.InvalidateLayer(layer_);
  });
  connect(list_, &GridListCtrl::BeginLabelEdit, this, &CCsvListDlg::OnBeginEdit);
  connect(list_, &GridListCtrl::EndLabelEdit, this, &CCsvListDlg::OnEndEdit);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (QMenu* menu = BuildContextMenu(pos)) PopUpListMenu(menu, *list_, pos);
  });
  // Both are watched because key events go to the list itself while mouse events go to its
  // viewport; eventFilter tells them apart by the watched object.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  toolkeys::RouteToolModifierKeys(this);
  UpdateCaption();
}

CCsvListDlg::~CCsvListDlg() {
  // The view goes before the model it shows.
  delete list_;
  list_ = nullptr;
}

const std::vector<AttrListRow>& CCsvListDlg::Rows() const { return model_->Rows(); }

int CCsvListDlg::ColumnCount() const { return model_->columnCount(); }

int CCsvListDlg::TableColumnCount() const { return model_->columnCount(); }

// Returns the sum of the widths it sets, from which the constructor derives the window's width. A
// heading 90 pixels wide gives 90 + 16 = 106; one of 30 gives 46 and is raised to 60.
int CCsvListDlg::SizeColumnsToHeadings(int firstColumn) {
  QHeaderView* header = list_->horizontalHeader();
  int sum = 0;
  for (int c = firstColumn; c < model_->columnCount(); ++c) {
    const QString heading = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int width = std::max(kFirstColumnWidth, header->fontMetrics().horizontalAdvance(heading) + kHeadingPadding);
    header->resizeSection(c, width);
    sum += width;
  }
  return sum;
}

QCheckBox* CCsvListDlg::AddCheck(int id, const char* text) { return checks_.Add(this, id, text); }

QPushButton* CCsvListDlg::AddButton(int id, const char* text, int command) {
  auto* button = new QPushButton(QString::fromUtf8(text), this);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, command] { host_.RunViewCommand(command); });
  buttons_.push_back(button);
  return button;
}

QCheckBox* CCsvListDlg::CheckBox(int id) const { return checks_.Find(id); }

// --- Rows ------------------------------------------------------------------------------------

namespace {

// Only reorders the entries; the view knows nothing of it until the caller runs RowsReordered and
// ApplyRowStates.
void SortRows(const Gen& layer, CsvListModel& model, int column, bool ascending) {
  if (const GenEx* dbf = model.Dbf()) {
    SortDbfListRows(*dbf, model.Rows(), column, ascending);
  } else {
    SortCsvListRows(layer, model.Rows(), column, ascending);
  }
}

}  // namespace

void CCsvListDlg::Refresh() {
  std::vector<AttrListRow> rows;
  const QCheckBox* selectedOnly = CheckBox(kSelectedOnlyCheck);
  const bool onlySelected = selectedOnly != nullptr && selectedOnly->isChecked();
  if (const GenEx* dbf = model_->Dbf()) {
    dbf->ListDbfRows(rows, onlySelected);
  } else {
    layer_.CollectCsvListRows(rows, onlySelected, false);
  }
  // A model reset clears the view's selection. ShowRows puts it back from the flags in the new
  // rows.
  model_->ResetRows(std::move(rows));
  ShowRows();
}

// Shows rows that the caller has already collected, without asking the layer again. The
// selected-only box is applied here, as the rows given may include unselected ones.
void CCsvListDlg::ShowRowsFrom(const std::vector<AttrListRow>& rows) {
  const QCheckBox* selectedOnly = CheckBox(kSelectedOnlyCheck);
  std::vector<AttrListRow> shown;
  if (selectedOnly != nullptr && selectedOnly->isChecked()) {
    for (const AttrListRow& row : rows) {
      if (row.selected == 0) continue;
      shown.push_back(row);
      // The kept rows are numbered again from 1, the size being taken after the push: if the
      // second and fifth rows are selected, they become 1 and 2.
      shown.back().row = static_cast<std::int32_t>(shown.size());
    }
  } else {
    shown = rows;
  }
  model_->ResetRows(std::move(shown));
  ShowRows();
}

bool CCsvListDlg::ShowRows() {
  // Sorting comes first because ApplyRowStates selects by row number; run the other way round, the
  // selection would end up on the wrong rows.
  SortRows(layer_, *model_, sortColumn_, ascending_);
  model_->RowsReordered();
  ApplyRowStates();
  UpdateCaption();
  return CentreOnSelection();
}

void CCsvListDlg::SetSort(int column, bool ascending) {
  // Refusing a column outside the table keeps sortColumn_ usable for every later sort.
  if (column < 0 || column >= ColumnCount()) return;
  sortColumn_ = column;
  ascending_ = ascending;
  // Override cursors are stacked, so every path from here must reach restoreOverrideCursor; an
  // early return in between would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The rows in hand are sorted without collecting them again; their selection flags travel with
  // them.
  SortRows(layer_, *model_, sortColumn_, ascending_);
  model_->RowsReordered();
  ApplyRowStates();
  list_->horizontalHeader()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  QApplication::restoreOverrideCursor();
}

void CCsvListDlg::OnColumnClicked(int column) {
  // Only a click on the column that is already sorted ascending gives descending order. With
  // column 2 ascending, a click on 2 turns it round, another click turns it back, and a click on 3
  // starts ascending.
  SetSort(column, !(column == sortColumn_ && ascending_));
}

// A dBase list names the selected rows and the live objects, as in "* roads.dbf  [ 3/120 選択 ]"; a
// CSV list names only the selected rows. The star stands for an edit count above 0. The selected
// count is taken from the rows' flags, so these have to be current before the call.
void CCsvListDlg::UpdateCaption() {
  std::string caption;
  if (dbfMode_) {
    std::vector<int> live;
    layer_.ListLiveObjects(live);
    caption = layer_.EditCount() > 0 ? "* " : "";
    caption += layer_.JoinedTablePath() + "  [ " + std::to_string(SelectedRowCount()) + "/" +
               std::to_string(live.size()) + " 選択 ]";
  } else {
    caption = layer_.JoinedEditCount() > 0 ? "* " : "";
    caption += layer_.JoinedTablePath() + "  [ " + std::to_string(SelectedRowCount()) + " 選択 ]";
  }
  setWindowTitle(QString::fromStdString(caption));
}

void CCsvListDlg::FillWorkFileLine(ListWindowLine& line) const {
  // The list has no 1021 box: its state is written as 0.
  FillListWindowLine(*this, owner_.ClientRectOf(*this), *list_, ColumnCount(), sortColumn_, ascending_, nullptr,
                     CheckBox(kCentreCheck), line);
}

void CCsvListDlg::SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order) {
  QHeaderView* header = list_->horizontalHeader();
  const int columns = ColumnCount();
  setUpdatesEnabled(false);
  // Surplus widths are ignored, and columns without one keep the width they have.
  for (int c = 0; c < columns && c < static_cast<int>(widths.size()); ++c) {
    header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
  }
  // An order that does not cover every column is ignored as a whole, while a single number out of
  // range only skips its place.
  if (static_cast<int>(order.size()) >= columns) {
    for (int visual = 0; visual < columns; ++visual) {
      const int logical = order[static_cast<std::size_t>(visual)];
      if (logical < 0 || logical >= columns) continue;
      // For {2, 0, 1} the first round takes column 2 to the front and so shifts 0 and 1 into their
      // places. The current place is looked up in every round because each move can shift other
      // columns.
      header->moveSection(header->visualIndex(logical), visual);
    }
  }
  setUpdatesEnabled(true);
}

// --- Selection ---------------------------------------------------------------------------------

void CCsvListDlg::ApplyRowStates() { relay_.ShowRowFlags(*list_, *model_, model_->Rows(), ColumnCount() - 1); }

std::vector<char> CCsvListDlg::ListStates() const {
  return SelectedRowFlags(*list_, model_->Rows().size());
}

int CCsvListDlg::SelectedRowCount() const { return CountFlaggedRows(model_->Rows()); }

void CCsvListDlg::SyncSelectionFromList() {
  if (dbfMode_) {
    ApplyDbfListSelection(layer_, model_->Rows(), ListStates());
  } else {
    ApplyCsvListSelection(layer_, model_->Rows(), ListStates());
  }
  // SelectedRowCount counts flags in the rows and not the highlighted lines, so it is asked only
  // after the layer and the rows have been given the list's states.
  ShowListSelectionOnMap(host_, layer_, CheckBox(kCentreCheck), SelectedRowCount(), this);
  UpdateCaption();
}

bool CCsvListDlg::CentreOnSelection() {
  return CentreOnListSelection(host_, layer_, CheckBox(kCentreCheck), SelectedRowCount());
}

void CCsvListDlg::OnEscape() {
  layer_.DeselectAllAndRedraw();
  // Closing only hides the window; Esc also clears the layer's selection and empties the list, so
  // Refresh or ShowRowsFrom has to run before rows are seen again.
  model_->ResetRows({});
  UpdateCaption();
  hide();
}

// --- In-place editing -----------------------------------------------------------------------------

void CCsvListDlg::OnBeginEdit(int row, int column, const QString& text) {
  // Column 0 holds the record number or the join key and is not edited here.
  if (column < 1 || row < 0 || row >= model_->rowCount()) return;
  if (host_.IsReadOnly(layer_)) return;
  // Numbers are typed without the input method.
  if (const GenEx* dbf = model_->Dbf(); dbf != nullptr && dbf->Table().IsNumericField(column - 1)) {
    platform::SetImeOpen(this, false);
  }
  if (InPlaceEdit* editor = list_->OpenEditor(row, column, text)) editor->FitToText();
}

void CCsvListDlg::OnEndEdit(int row, int column, const std::optional<QString>& text) {
  if (!text || column < 1 || row < 0 || row >= model_->rowCount()) return;
  // This refers into the model's rows, which a Refresh replaces, so it must not be read after the
  // host has been told of the change.
  const AttrListRow& entry = model_->Rows()[static_cast<std::size_t>(row)];
  const std::string value = text->toStdString();
  if (auto* dbf = dynamic_cast<GenEx*>(&layer_); dbf != nullptr && dbfMode_) {
    if (!dbf->SetDbfValue(entry.objectIndex, column - 1, value)) return;
    // A repaint is enough, as the model reads the new text from the table. The row keeps its place
    // even when the sort column was edited; this method does not sort again.
    model_->RowChanged(row);
    host_.AfterAttributeChange(layer_, this);
  } else {
    // An object without a joined row has no CSV fields to write to.
    if (entry.joinedRow == nullptr) return;
    if (!layer_.ChangeCsvField(entry.objectIndex, column - 1, value)) return;
    model_->RowChanged(row);
    host_.AfterJoinedValueChange(layer_, this);
  }
  UpdateCaption();
}

// --- Context menu and its commands -------------------------------------------------------------

QMenu* CCsvListDlg::BuildContextMenu(const QPoint& listPos) {
  // chosen_ is filled here and read by OnCommand once an entry is picked, so it must keep its rows
  // while the menu is open.
  if (!ChooseMenuRows(model_->Rows(), *list_, listPos, chosen_)) return nullptr;
  auto* menu = new QMenu(this);
  menu->setTitle(QString::fromUtf8("CSVのリスト"));
  const auto add = [&](int command, const char* text, bool enabled) {
    AddMenuCommand(*menu, command, text, enabled, this, [this](int chosen) { OnCommand(chosen); });
  };
  const bool readOnly = host_.IsReadOnly(layer_);
  const bool edit = host_.IsEditLayer(layer_);
  const bool one = chosen_.size() == 1;
  // The field commands need a current column after column 0, since OnCommand takes the field
  // number from it.
  const bool fieldColumn = list_->CurrentColumnIndex() >= 1;
  // Each kind of list asks for its own format, so a record block of the other kind does not enable
  // the paste.
  const bool hasRecord = platform::HasClipboardFormat(dbfMode_ ? kRecordBlockFormat : kCsvRowFormat);
  std::string clipboardText;
  const bool hasText = platform::GetClipboardText(clipboardText);
  // Copying takes exactly one row, while the paste entries below accept several chosen rows as
  // targets.
  add(kCopyRecordCommand, dbfMode_ ? "DBFのコピー（レコード）" : "CSVのコピー（レコード）", one);
  add(kCopyFieldCommand, dbfMode_ ? "DBFのコピー（フィールド）" : "CSVのコピー（フィールド）", one && fieldColumn);
  add(kPasteRecordCommand, dbfMode_ ? "DBFの貼り付け（レコード）" : "CSVの貼り付け（レコード）", !readOnly && hasRecord);
  add(kPasteFieldCommand, dbfMode_ ? "DBFの貼り付け（フィールド）" : "CSVの貼り付け（フィールド）",
      !readOnly && hasText && fieldColumn);
  menu->addSeparator();
  add(kDeleteObjectsCommand, "図形の削除", !readOnly && edit);
  add(kCopyObjectsCommand, "図形のコピー", edit);
  return menu;
}

void CCsvListDlg::OnCommand(int command) {
  auto* dbf = dbfMode_ ? dynamic_cast<GenEx*>(&layer_) : nullptr;
  // Column 3 is field 2; column 0 gives -1, which the field commands refuse.
  const int field = list_->CurrentColumnIndex() - 1;
  std::vector<int> records;
  std::vector<const JoinedCsvRow*> joined;
  for (const AttrListRow& row : chosen_) {
    records.push_back(row.objectIndex);
    // Rows without a joined row are left out, so joined can be shorter than records and the two
    // must not be read with the same index.
    if (row.joinedRow != nullptr) joined.push_back(row.joinedRow);
  }
  bool pasted = false;
  switch (command) {
    case kCopyRecordCommand:
      if (chosen_.empty()) break;
      if (dbf != nullptr) {
        // records has one entry for each chosen row, so the check for an empty choice also covers
        // front().
        dbf->CopyDbfRecordToClipboard(records.front());
      } else if (!joined.empty()) {
        CopyCsvRowToClipboard(layer_, *joined.front());
      }
      break;
    case kCopyFieldCommand: {
      if (chosen_.empty() || field < 0) break;
      std::string text;
      if (dbf != nullptr) {
        // A value the table cannot give is copied as an empty text.
        text = dbf->Table().GetText(records.front(), field).value_or(std::string());
      } else if (!joined.empty() && field < static_cast<int>(joined.front()->fields.size())) {
        text = joined.front()->fields[static_cast<std::size_t>(field)];
      }
      if (!platform::PutClipboardText(text)) ShowWarning("%s", kCopyFailed);
      break;
    }
    case kPasteRecordCommand:
      if (chosen_.empty()) break;
      pasted = dbf != nullptr ? dbf->PasteDbfRecords(records) : PasteCsvRecord(layer_, joined);
      break;
    case kPasteFieldCommand:
      if (chosen_.empty() || field < 0) break;
      pasted = dbf != nullptr ? dbf->PasteDbfFields(records, field) : PasteCsvField(layer_, joined, field);
      break;
    // This and the object copy work on the layer's selection, not on chosen_.
    case kDeleteObjectsCommand: DeleteLayerSelection(host_, layer_); break;
    case kCopyObjectsCommand: CopyLayerSelection(host_, layer_); break;
    default: break;
  }
  // Only a paste that reports success reaches the host; the copy commands change nothing in the
  // table.
  if (pasted) {
    host_.AfterRecordPaste(layer_);
    UpdateCaption();
  }
}

// --- Columns after the fields changed ----------------------------------------------------------

bool CCsvListDlg::RebuildDbfColumns(const std::vector<int>* mapping) {
  // Refused without a dBase table or when no field is left; the header then stays untouched.
  if (!dbfMode_ || model_->Dbf() == nullptr || model_->Dbf()->Table().FieldCount() == 0) return false;
  QHeaderView* header = list_->horizontalHeader();
  // The table has its new fields already; the header keeps the old columns until the model
  // is reset.
  std::vector<int> oldWidths;
  for (int c = 0; c < header->count(); ++c) oldWidths.push_back(header->sectionSize(c));
  model_->ResetColumns();
  const int columns = model_->columnCount();
  // Puts every column back at the place of its own number, dropping an order made by dragging.
  // Working from the left, a move never disturbs the places already filled.
  for (int c = 0; c < columns; ++c) header->moveSection(header->visualIndex(c), c);
  header->resizeSection(0, oldWidths.empty() ? kFirstColumnWidth : oldWidths[0]);
  for (int c = 1; c < columns; ++c) {
    int width = kFirstColumnWidth;
    if (mapping != nullptr) {
      const std::size_t k = static_cast<std::size_t>(c - 1);
      // mapping[k] is the old field that became new field k, and a negative or absent entry marks
      // a new field. With {1, -1, 0} and old widths 40, 70, 90, column 1 takes 90 from old column
      // 2, column 2 gets the first width of 60, and column 3 takes 70 from old column 1.
      const int old = k < mapping->size() ? (*mapping)[k] : -1;
      if (old >= 0 && old + 1 < static_cast<int>(oldWidths.size())) width = oldWidths[static_cast<std::size_t>(old + 1)];
    } else if (c < static_cast<int>(oldWidths.size())) {
      // Without a mapping the widths stay by position, and only columns beyond the old count are
      // sized to their headings.
      width = oldWidths[static_cast<std::size_t>(c)];
    } else {
      const QString heading = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      width = std::max(kFirstColumnWidth, header->fontMetrics().horizontalAdvance(heading) + kHeadingPadding);
    }
    header->resizeSection(c, width);
  }
  // The sort stays with the column number, not with the field that stood there; a number past the
  // new end falls back to column 0. The rows themselves are not sorted here.
  if (sortColumn_ >= columns) sortColumn_ = 0;
  header->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  return true;
}

// --- Events ------------------------------------------------------------------------------------

bool CCsvListDlg::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_->viewport()) {
    // The relay only looks on; the event continues to the list through the base class.
    relay_.ViewportEvent(*event);
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Every key goes to the cell's editor while one is open, Esc included (it cancels the edit).
  if (list_->Editor() != nullptr) return false;
  if (key->key() == Qt::Key_Escape) {
    OnEscape();
    return true;
  }
  if (watched != list_) return false;
  switch (key->key()) {
    // The grid's own keys: the current cell and the row under it.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
    // Returning false lets the grid handle the key itself; true would swallow it.
    case Qt::Key_Space: return false;
    case Qt::Key_S:
      // S ends here with or without Ctrl, and in dBase mode too; the command runs only for Ctrl+S
      // on a joined CSV.
      if ((key->modifiers() & Qt::ControlModifier) != 0 && !dbfMode_) host_.RunViewCommand(kSaveAllJoinedCommand);
      return true;
    default: return HandleListKey(*key, host_, layer_);
  }
}

void CCsvListDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    OnEscape();
    return;
  }
  // Other keys that reach the window itself are accepted and so end here without effect.
  event->accept();
}

void CCsvListDlg::closeEvent(QCloseEvent* event) {
  // Refusing the close and hiding keeps the rows, the sort and the column layout, and leaves the
  // layer's selection as it is.
  event->ignore();
  hide();
}

void CCsvListDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  struct Place {
    int x, y, width;
  };
  // These first values are for wide windows. At a height of 200 the list runs from 3 to 177 and
  // the single line of check boxes starts at 180.
  int listHeight = h - 26;
  Place centre{6, h - 20, 170}, selectedOnly{180, h - 20, 160}, display{344, h - 20, 160};
  if (w < kNarrowWidth) {
    // Three lines of boxes above the buttons: at a height of 200 the list ends at 115, the boxes
    // start at 118, 138 and 158, and the buttons at 179.
    listHeight = h - 88;
    centre = {6, h - 82, 170};
    selectedOnly = {6, h - 62, 160};
    display = {6, h - 42, 160};
  } else if (w < kWideWidth) {
    // The third box shares the bottom line with the buttons. At the smallest width of this band,
    // 330, the first button starts at 330 - 164 = 166, just where the box ends (6 + 160).
    listHeight = h - 46;
    centre = {6, h - 40, 170};
    selectedOnly = {180, h - 40, 160};
    display = {6, h - 20, 160};
  }
  list_->setGeometry(2, 3, w - 4, listHeight);
  const auto place = [](QWidget* control, const Place& p) {
    if (control != nullptr) control->setGeometry(p.x, p.y, p.width, kControlHeight);
  };
  place(CheckBox(kCentreCheck), centre);
  place(CheckBox(kSelectedOnlyCheck), selectedOnly);
  place(CheckBox(kSelectedOnlyDisplayCheck), display);
  // The places go by the order of the AddButton calls in the constructor: text search first,
  // number search at the right edge.
  if (buttons_.size() == 2) {
    buttons_[0]->setGeometry(w - 164, h - 21, kButtonWidth, kControlHeight);
    buttons_[1]->setGeometry(w - 82, h - 21, kButtonWidth, kControlHeight);
  }
}
