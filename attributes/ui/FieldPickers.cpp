/*
 * Shows a table and lets the user pick a column by clicking its heading. The constructor of each
 * picker describes its columns and a cell function and passes both to SetTable, which fills the
 * model and sizes the window. A click goes through OnHeading to the picker's Take, which stores
 * the column and decides whether the dialog closes. PickLayerColumn chains the choice of table and
 * the matching picker. The cell functions read from the layer on demand, so it must outlive the
 * dialog.
 */
#include "attributes/ui/FieldPickers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "attributes/AttrListLayout.h"
#include "attributes/CsvListRows.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/AttrListRow.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"

namespace {

// The width of a column when SetTable is told not to measure the headings.
constexpr int kColumnWidth = 60;
constexpr int kWidthOverColumns = 50;
constexpr int kHeight = 200;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 200;
constexpr int kHeadingPadding = 12;
constexpr const char* kCaptionTail = "  項目名をクリックして下さい。";
// The attribute picker of a text layer shows the columns up to the colour only.
constexpr int kTextLayerColumns = 11;
// Columns of the standard attribute picker that read from the left: the nine fields.
constexpr int kFirstField = 1;
constexpr int kLastField = 9;
// The road-route picker: its twelve road columns read from the left.
constexpr int kRoadLastColumn = 12;
constexpr int kRoadLengthColumn = 4;
// The measure columns of the standard attribute picker.
constexpr int kLineLengthColumn = 12;
constexpr int kPolygonAreaColumn = 14;

std::string PickerCaption(const std::string& name) { return name + kCaptionTail; }

// The main window's client width: the widest a picker becomes.
int MainClientWidth() {
  // Takes the first top-level QMainWindow. Without one the result is 0, which SetTable treats as
  // no limit.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* main = qobject_cast<QMainWindow*>(top)) return main->width();
  }
  return 0;
}

// A flat read-only table that stores headings and alignments but no cell texts: each text is asked
// of the cell function when the view needs it, so opening a long table does not format all its
// rows.
class PickerModel : public QAbstractTableModel {
 public:
  PickerModel(QObject* parent) : QAbstractTableModel(parent) {}

  void Reset(std::vector<std::string> names, std::vector<bool> right, int rows,
             std::function<std::string(int, int)> cell) {
    // The view must be told before and after the swap, since row count, headings and cell function
    // change together and the old indexes become invalid.
    beginResetModel();
    names_ = std::move(names);
    right_ = std::move(right);
    rows_ = rows;
    cell_ = std::move(cell);
    endResetModel();
  }
  // A valid parent is a cell, and cells of a table have no children, hence 0 here and in
  // columnCount.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return FromUtf8(cell_(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) return Alignment(index.column());
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return FromUtf8(names_[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
  }

 private:
  QVariant Alignment(int column) const {
    // A column without an entry in right_ counts as left-aligned, so the lookup cannot run past
    // the end.
    const bool right = column >= 0 && column < static_cast<int>(right_.size()) && right_[static_cast<std::size_t>(column)];
    return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
  }

  std::vector<std::string> names_;
  std::vector<bool> right_;
  int rows_ = 0;
  std::function<std::string(int, int)> cell_;
};

}  // namespace

// --- The shared window -------------------------------------------------------------------------

FieldPickerDlg::FieldPickerDlg(const std::string& caption, QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  if (QWidget* top = parent != nullptr ? parent->window() : nullptr) setWindowIcon(top->windowIcon());
  setWindowTitle(FromUtf8(caption));
  model_ = new PickerModel(this);
  list_ = new QTableView(this);
  list_->setObjectName(Number(kListId));
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Selecting rows only helps reading; the answer of the dialog comes from the headings.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  QHeaderView* header = list_->horizontalHeader();
  // Headings can be dragged into another order. sectionClicked reports the logical index, so the
  // column picked stays right wherever it is shown.
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setStretchLastSection(false);
  header->setHighlightSections(false);
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnHeading(column); });
  setMinimumSize(kMinWidth, kMinHeight);
}

FieldPickerDlg::~FieldPickerDlg() {
  // The view goes before the model it shows.
  delete list_;
  list_ = nullptr;
}

// Called once the columns are known. The cell function is kept by the model for as long as the
// dialog lives, so whatever it captures must last as long.
void FieldPickerDlg::SetTable(std::vector<Column> columns, int rowCount, CellText cell, bool sizeColumns) {
  std::vector<std::string> names;
  std::vector<bool> right;
  for (const Column& c : columns) {
    names.push_back(c.name);
    right.push_back(c.rightAligned);
  }
  // Without columns the row count is forced to 0, so the cell function is not called. The cast
  // holds because the constructor makes model_ a PickerModel.
  static_cast<PickerModel*>(model_)->Reset(std::move(names), std::move(right), columns.empty() ? 0 : rowCount,
                                           std::move(cell));
  // An empty table leaves the size of the window as it was.
  if (columns.empty()) return;
  QHeaderView* header = list_->horizontalHeader();
  int total = 0;
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    int width = kColumnWidth;
    if (sizeColumns) {
      // The width comes from the heading alone; the cells are not measured.
      width = header->fontMetrics().horizontalAdvance(FromUtf8(columns[static_cast<std::size_t>(c)].name)) +
              kHeadingPadding;
    }
    header->resizeSection(c, width);
    // Adds up the size the header really took, which can exceed the one requested because of its
    // minimum section size.
    total += header->sectionSize(c);
  }
  // Five columns of 60 give 50 + 300 = 350. A main window 1000 wide does not cut that, and the
  // minimum width drops from 400 to 350 so that the window can take it.
  int width = kWidthOverColumns + total;
  const int limit = MainClientWidth();
  if (limit > 0) width = std::min(width, limit);
  // Narrower than the smallest window it cannot be.
  setMinimumSize(std::min(kMinWidth, width), kMinHeight);
  // Only the size changes; the top left corner stays where it is.
  setGeometry(QRect(geometry().topLeft(), QSize(width, kHeight)));
}

void FieldPickerDlg::OnHeading(int column) {
  if (column < 0 || column >= model_->columnCount()) return;
  // Take may refuse a column by returning false, and the dialog then stays open for another click.
  if (Take(column)) accept();
}

void FieldPickerDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The list is in no layout, so it has to follow the window here: 2 pixels free at the left and
  // right, 3 above and below.
  list_->setGeometry(2, 3, width() - 4, height() - 6);
}

// --- The attribute table ----------------------------------------------------------------------

CAtrListDlg2::CAtrListDlg2(const Gen& layer, int& result, QWidget* parent)
    : FieldPickerDlg(PickerCaption(layer.DisplayName()), parent), result_(result) {
  // The road columns take precedence: the cut for text layers applies only when they are not in
  // use.
  const bool road = layer.UsesRoadColumns();
  const bool texts = !road && layer.GeometryKind() == kKindText;
  std::vector<Column> columns;
  // The layer tells the end of its columns by an empty name, so their number is not needed
  // beforehand. A text layer stops at 11, which leaves columns 0 to 10.
  for (int c = 0;; ++c) {
    const std::string name = layer.GetColumnName(c);
    if (name.empty() || (texts && c >= kTextLayerColumns)) break;
    // On a road layer columns 1 to 12 read from the left, otherwise 1 to 9. The rest, such as the
    // id in column 0, are right-aligned.
    const bool left = road ? (c >= 1 && c <= kRoadLastColumn) : (c >= kFirstField && c <= kLastField);
    columns.push_back({name, !left});
  }
  // Shared ownership keeps the rows alive after the constructor returns, and copies of the cell
  // function use the same vector instead of duplicating it.
  auto rows = std::make_shared<std::vector<AttrListRow>>();
  layer.CollectListRows(*rows, false);
  const auto cell = [&layer, rows, road](int r, int c) -> std::string {
    const AttrListRow& row = (*rows)[static_cast<std::size_t>(r)];
    if (c == 0) return std::to_string(row.userId);
    if (!road) {
      // The measures read with thousands commas.
      const int kind = layer.GeometryKind();
      // The measures have to be caught before FormatListColumn, which handles the remaining
      // columns. A line has its length in column 12, a polygon its first measure in 14 and its
      // second in 15.
      if (kind == kKindLine && c == kLineLengthColumn) return FormatWholeWithCommas(row.measure1);
      if (kind == kKindPolygon && c == kPolygonAreaColumn) return FormatWholeWithCommas(row.measure1);
      if (kind == kKindPolygon && c == kPolygonAreaColumn + 1) return FormatWholeWithCommas(row.measure2);
      return layer.FormatListColumn(c, row).value_or(std::string());
    }
    // The length in column 4 comes from the row's measure, and 13 and 14 show the two styles. The
    // other columns are attribute texts, one lower because of the id in front: column 5 reads text
    // 4.
    if (c == kRoadLengthColumn) return FormatWholeWithCommas(row.measure1);
    if (c == kRoadLastColumn + 1) return std::to_string(row.style1);
    if (c == kRoadLastColumn + 2) return std::to_string(row.style2);
    return layer.GetAttributeText(row.objectIndex, c - 1).value_or(std::string());
  };
  // Text layers keep the fixed column width; for the others the headings are measured.
  SetTable(std::move(columns), static_cast<int>(rows->size()), cell, !texts);
}

bool CAtrListDlg2::Take(int column) {
  // Writes straight into the caller's variable, with the number the column has in the list.
  result_ = column;
  return true;
}

// --- The joined CSV ------------------------------------------------------------------------------

CCsvListDlg2::CCsvListDlg2(const Gen& layer, int& result, QWidget* parent)
    : FieldPickerDlg(layer.JoinedTablePath(), parent), result_(result) {
  std::vector<Column> columns;
  const std::vector<std::string>& header = layer.JoinedCsv().Header();
  for (int c = 0; c < static_cast<int>(header.size()); ++c) {
    columns.push_back({header[static_cast<std::size_t>(c)], IsCsvListColumnRightAligned(layer, c)});
  }
  auto rows = std::make_shared<std::vector<AttrListRow>>();
  layer.CollectCsvListRows(*rows, false, false);
  // The layer is held by reference, the rows by shared ownership, and each cell is formatted when
  // it is shown.
  SetTable(std::move(columns), static_cast<int>(rows->size()), [&layer, rows](int r, int c) {
    return CsvListCellText(layer, (*rows)[static_cast<std::size_t>(r)], c);
  });
}

bool CCsvListDlg2::Take(int column) {
  // The key column is no field of the table.
  if (column == 0) return false;
  // The caller gets a field index that does not count the key: heading 3 is field 2.
  result_ = column - 1;
  return true;
}

// --- The dBase table --------------------------------------------------------------------------

CDbfListDlg2::CDbfListDlg2(const Gen& layer, int& result, QWidget* parent)
    : FieldPickerDlg(std::filesystem::path(layer.PathName()).replace_extension(".dbf").string(), parent),
      result_(result) {
  // The cast gives null for a layer that is not a GenEx. The columns then stay empty and SetTable
  // shows no rows, so the cell function below does not run with a null pointer.
  const auto* dbf = dynamic_cast<const GenEx*>(&layer);
  std::vector<Column> columns;
  auto rows = std::make_shared<std::vector<AttrListRow>>();
  if (dbf != nullptr) {
    std::vector<std::string> names;
    dbf->Table().GetFieldNames(names);
    for (int c = 0; c < static_cast<int>(names.size()); ++c) {
      columns.push_back({names[static_cast<std::size_t>(c)], dbf->Table().IsNumericField(c)});
    }
    dbf->ListDbfRows(*rows, false);
  }
  SetTable(std::move(columns), static_cast<int>(rows->size()), [dbf, rows](int r, int c) {
    // The row's object index serves as the record number in the table, and a field without text
    // shows as an empty cell.
    return dbf->Table().GetText((*rows)[static_cast<std::size_t>(r)].objectIndex, c).value_or(std::string());
  });
}

bool CDbfListDlg2::Take(int column) {
  // There is no key column in front here, so the column is the field index itself.
  result_ = column;
  return true;
}

// --- A CSV file ---------------------------------------------------------------------------------

CCsvListDlg3::CCsvListDlg3(const std::string& caption, const std::vector<std::string>& header,
                           const std::vector<std::vector<std::string>>& rows, QWidget* parent)
    : FieldPickerDlg(caption, parent), rows_(rows) {
  std::vector<Column> columns;
  for (const std::string& name : header) columns.push_back({name, false});
  // Reads the member rows_ and not the constructor's argument, which may be gone by the time a
  // cell is drawn.
  SetTable(std::move(columns), static_cast<int>(rows_.size()), [this](int r, int c) {
    const std::vector<std::string>& row = rows_[static_cast<std::size_t>(r)];
    // A line of the file can have fewer fields than the header; its missing cells stay empty.
    return c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : std::string();
  });
}

bool CCsvListDlg3::Take(int column) {
  // The constructor takes no variable of the caller, so the column is kept in the dialog.
  result_ = column;
  return true;
}

// --- The table choice -----------------------------------------------------------------------

CCsvSrcDlg::CCsvSrcDlg(int& choice, bool shapefileBacked, QWidget* parent) : QDialog(parent), choice_(choice) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("表データの選択"));
  auto* group = new QGroupBox(QStringLiteral("表データ"), this);
  group->setObjectName(Number(65535));
  attributes_ = new QRadioButton(QStringLiteral("属性情報"), group);
  attributes_->setObjectName(Number(kAttributes));
  // A layer has one second table to offer, and the caption names its kind; the answer is 1 in both
  // cases.
  joined_ = new QRadioButton(shapefileBacked ? QStringLiteral("DBFデータ") : QStringLiteral("結合しているCSVデータ"),
                             group);
  joined_->setObjectName(Number(kJoined));
  auto* radios = new QVBoxLayout(group);
  radios->addWidget(attributes_);
  radios->addWidget(joined_);
  (choice_ == 1 ? joined_ : attributes_)->setChecked(true);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CCsvSrcDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCsvSrcDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
}

void CCsvSrcDlg::accept() {
  // The caller's choice is written only here, so Cancel leaves it untouched.
  choice_ = joined_->isChecked() ? 1 : 0;
  QDialog::accept();
}

// --- The order of the questions ------------------------------------------------------------

bool PickLayerColumn(const Gen& layer, int& table, int& column,
                     const std::function<bool(const Gen&, int&)>& attributePicker, QWidget* parent) {
  // The question is asked only when there is a joined table. It starts from the caller's last
  // choice, held in a copy so that a cancel here does not alter table.
  if (layer.GetJoinedRowCount() != 0) {
    int choice = table;
    CCsvSrcDlg source(choice, layer.HasDbf(), parent);
    if (source.exec() != QDialog::Accepted) return false;
    table = choice;
  } else {
    // With nothing joined an earlier choice of 1 would have no table behind it, so it is reset.
    table = 0;
  }
  // The pickers write to this local through a reference, and column receives it only at the end.
  // Callers should use table and column only after a true result.
  int chosen = -1;
  if (table == 0) {
    if (!attributePicker(layer, chosen)) return false;
  } else if (layer.HasDbf()) {
    CDbfListDlg2 picker(layer, chosen, parent);
    if (picker.exec() != QDialog::Accepted) return false;
  } else {
    CCsvListDlg2 picker(layer, chosen, parent);
    if (picker.exec() != QDialog::Accepted) return false;
  }
  column = chosen;
  return true;
}
