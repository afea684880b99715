#include "attributes/ui/CCsvListDlg.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>

#include "attributes/CsvListRows.h"
#include "attributes/ListWindowLine.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "attributes/ui/ListRowSelection.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/Gen.h"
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
constexpr int kRowPadding = 4;
constexpr int kHeadingPadding = 16;
// The layout by the client width: narrow windows stack the check boxes.
constexpr int kNarrowWidth = 330;
constexpr int kWideWidth = 660;
constexpr int kControlHeight = 20;
constexpr int kButtonWidth = 80;
constexpr int kSaveAllJoinedCommand = 32868;

}  // namespace

// The table model: cells are made from the layer's joined rows only when the view asks.
class CsvListModel : public QAbstractTableModel {
 public:
  explicit CsvListModel(const Gen& layer) : layer_(layer) {}

  std::vector<AttrListRow>& Rows() { return rows_; }
  void ResetRows(std::vector<AttrListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  void RowsReordered() {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(layer_.JoinedCsv().Header().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) {
      const AttrListRow& row = rows_[static_cast<std::size_t>(index.row())];
      return QString::fromStdString(CsvListCellText(layer_, row, index.column()));
    }
    if (role == Qt::TextAlignmentRole) return Alignment(index.column());
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) {
      return QString::fromStdString(layer_.JoinedCsv().Header()[static_cast<std::size_t>(section)]);
    }
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
  }
  // Which columns read from the right is fixed while the window lists the same table.
  void ReadAlignments() {
    right_.clear();
    for (int c = 0; c < columnCount(); ++c) right_.push_back(IsCsvListColumnRightAligned(layer_, c));
  }

 private:
  QVariant Alignment(int column) const {
    const bool right = column >= 0 && column < static_cast<int>(right_.size()) &&
                       right_[static_cast<std::size_t>(column)];
    return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
  }

  const Gen& layer_;
  std::vector<AttrListRow> rows_;
  std::vector<bool> right_;
};

CCsvListDlg::CCsvListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), layer_(layer), owner_(owner) {
  setObjectName(QString::number(kTemplateId));
  setMinimumSize(kMinWidth, kMinHeight);
  if (QWidget* main = host.MainWindow()) setWindowIcon(main->windowIcon());
  model_ = std::make_unique<CsvListModel>(layer_);
  model_->ReadAlignments();
  list_ = new GridListCtrl(this);
  list_->setObjectName(QString::number(kListId));
  list_->setModel(model_.get());
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  QHeaderView* rows = list_->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(list_->fontMetrics().height() + kRowPadding);
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  header->setMinimumSectionSize(1);
  QObject::disconnect(header, SIGNAL(sectionPressed(int)), list_, nullptr);
  QObject::disconnect(header, SIGNAL(sectionEntered(int)), list_, nullptr);

  QCheckBox* centre = AddCheck(kCentreCheck, "選択データを画面中央に表示");
  QCheckBox* selectedOnly = AddCheck(kSelectedOnlyCheck, "選択データだけをリスト表示");
  QCheckBox* display = AddCheck(kSelectedOnlyDisplayCheck, "選択データだけを画面表示");
  AddButton(kTextSearchButton, "文字列検索", kTextSearchCommand);
  AddButton(kNumberSearchButton, "数値検索", kNumberSearchCommand);

  // Each column as wide as its heading; the window as wide as its columns, within the main
  // window. A table without column names leaves the window as it is made.
  int columnsWidth = 0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    const QString heading = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int width = std::max(kFirstColumnWidth,
                               header->fontMetrics().horizontalAdvance(heading) + kHeadingPadding);
    header->resizeSection(c, width);
    columnsWidth += width;
  }
  if (model_->columnCount() > 0) {
    centre->setChecked(owner_.IsCheckedInOtherWindow(this, kCentreCheck));
    int width = kWidthOverColumns + columnsWidth;
    QPoint origin;
    if (const QWidget* main = host_.MainWindow()) {
      width = std::min(width, main->width());
      origin = main->geometry().topLeft();
    }
    setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, std::max(width, kMinWidth), kFirstHeight);
  }
  header->setSortIndicator(sortColumn_, Qt::AscendingOrder);

  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (settingStates_) return;
    if (mouseDown_) {
      pendingSync_ = true;
      return;
    }
    SyncSelectionFromList();
  });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClicked(column); });
  connect(centre, &QCheckBox::clicked, this, [this, centre] {
    owner_.SyncCheckButton(this, kCentreCheck, centre->isChecked());
    list_->setFocus();
    if (centre->isChecked()) CentreOnSelection();
  });
  connect(selectedOnly, &QCheckBox::clicked, this, [this] {
    Refresh();
    list_->setFocus();
  });
  connect(display, &QCheckBox::clicked, this, [this, display] {
    owner_.SyncCheckButton(this, kSelectedOnlyDisplayCheck, display->isChecked());
    owner_.SetSelectedOnlyDisplay(display->isChecked());
    host_.InvalidateLayer(layer_);
  });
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

QCheckBox* CCsvListDlg::AddCheck(int id, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), this);
  box->setObjectName(QString::number(id));
  box->installEventFilter(this);
  checks_.push_back(box);
  return box;
}

QPushButton* CCsvListDlg::AddButton(int id, const char* text, int command) {
  auto* button = new QPushButton(QString::fromUtf8(text), this);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, command] { host_.RunViewCommand(command); });
  buttons_.push_back(button);
  return button;
}

QCheckBox* CCsvListDlg::CheckBox(int id) const {
  const QString name = QString::number(id);
  for (QCheckBox* box : checks_) {
    if (box->objectName() == name) return box;
  }
  return nullptr;
}

// --- Rows ------------------------------------------------------------------------------------

void CCsvListDlg::Refresh() {
  std::vector<AttrListRow> rows;
  const QCheckBox* selectedOnly = CheckBox(kSelectedOnlyCheck);
  layer_.CollectCsvListRows(rows, selectedOnly != nullptr && selectedOnly->isChecked(), false);
  model_->ResetRows(std::move(rows));
  ShowRows();
}

void CCsvListDlg::ShowRowsFrom(const std::vector<AttrListRow>& rows) {
  const QCheckBox* selectedOnly = CheckBox(kSelectedOnlyCheck);
  std::vector<AttrListRow> shown;
  if (selectedOnly != nullptr && selectedOnly->isChecked()) {
    for (const AttrListRow& row : rows) {
      if (row.selected == 0) continue;
      shown.push_back(row);
      shown.back().row = static_cast<std::int32_t>(shown.size());
    }
  } else {
    shown = rows;
  }
  model_->ResetRows(std::move(shown));
  ShowRows();
}

bool CCsvListDlg::ShowRows() {
  SortCsvListRows(layer_, model_->Rows(), sortColumn_, ascending_);
  model_->RowsReordered();
  ApplyRowStates();
  UpdateCaption();
  return CentreOnSelection();
}

void CCsvListDlg::SetSort(int column, bool ascending) {
  if (column < 0 || column >= ColumnCount()) return;
  sortColumn_ = column;
  ascending_ = ascending;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SortCsvListRows(layer_, model_->Rows(), sortColumn_, ascending_);
  model_->RowsReordered();
  ApplyRowStates();
  list_->horizontalHeader()->setSortIndicator(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  QApplication::restoreOverrideCursor();
}

void CCsvListDlg::OnColumnClicked(int column) {
  SetSort(column, !(column == sortColumn_ && ascending_));
}

void CCsvListDlg::UpdateCaption() {
  std::string caption = layer_.JoinedEditCount() > 0 ? "* " : "";
  caption += layer_.JoinedTablePath() + "  [ " + std::to_string(SelectedRowCount()) + " 選択 ]";
  setWindowTitle(QString::fromStdString(caption));
}

void CCsvListDlg::FillWorkFileLine(ListWindowLine& line) const {
  QRect frame = frameGeometry();
  if (const QWidget* main = host_.MainWindow()) frame.moveTopLeft(main->mapFromGlobal(frame.topLeft()));
  line.visible = isVisible() ? 1 : 0;
  line.left = frame.left();
  line.top = frame.top();
  line.right = frame.left() + frame.width();
  line.bottom = frame.top() + frame.height();
  const QHeaderView* header = list_->horizontalHeader();
  line.widths.clear();
  line.order.clear();
  for (int c = 0; c < ColumnCount(); ++c) {
    line.widths.push_back(header->sectionSize(c));
    line.order.push_back(header->logicalIndex(c));
  }
  line.sortColumn = sortColumn_;
  line.ascending = ascending_ ? 1 : 0;
  line.check1021 = 0;
  const QCheckBox* centre = CheckBox(kCentreCheck);
  line.check1022 = centre != nullptr && centre->isChecked() ? 1 : 0;
}

void CCsvListDlg::SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order) {
  QHeaderView* header = list_->horizontalHeader();
  const int columns = ColumnCount();
  setUpdatesEnabled(false);
  for (int c = 0; c < columns && c < static_cast<int>(widths.size()); ++c) {
    header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
  }
  if (static_cast<int>(order.size()) >= columns) {
    for (int visual = 0; visual < columns; ++visual) {
      const int logical = order[static_cast<std::size_t>(visual)];
      if (logical < 0 || logical >= columns) continue;
      header->moveSection(header->visualIndex(logical), visual);
    }
  }
  setUpdatesEnabled(true);
}

// --- Selection ---------------------------------------------------------------------------------

void CCsvListDlg::ApplyRowStates() {
  settingStates_ = true;
  const int first = SelectFlaggedRows(*list_, *model_, model_->Rows(), ColumnCount() - 1);
  settingStates_ = false;
  list_->viewport()->update();
  if (first >= 0) list_->setFocus();
}

std::vector<char> CCsvListDlg::ListStates() const {
  return SelectedRowFlags(*list_, model_->Rows().size());
}

int CCsvListDlg::SelectedRowCount() const { return CountFlaggedRows(model_->Rows()); }

void CCsvListDlg::SyncSelectionFromList() {
  ApplyCsvListSelection(layer_, model_->Rows(), ListStates());
  FRECT extent;
  const QCheckBox* centre = CheckBox(kCentreCheck);
  if (centre != nullptr && centre->isChecked() && SelectedRowCount() > 0 &&
      layer_.GetSelectionExtent(extent) && host_.CentreOnRect(extent)) {
    layer_.RefreshDataWindows(this);
  } else {
    layer_.RedrawSelectionChange(this);
  }
  UpdateCaption();
}

bool CCsvListDlg::CentreOnSelection() {
  const QCheckBox* centre = CheckBox(kCentreCheck);
  if (centre == nullptr || !centre->isChecked() || SelectedRowCount() == 0) return false;
  FRECT extent;
  return layer_.GetSelectionExtent(extent) && host_.CentreOnRect(extent);
}

void CCsvListDlg::OnEscape() {
  layer_.DeselectAllAndRedraw();
  model_->ResetRows({});
  UpdateCaption();
  hide();
}

// --- Events ------------------------------------------------------------------------------------

bool CCsvListDlg::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) mouseDown_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // The rows go to the map once, after the view has finished its own release.
      QMetaObject::invokeMethod(this, [this] {
        mouseDown_ = false;
        if (!pendingSync_) return;
        pendingSync_ = false;
        SyncSelectionFromList();
      }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
  if (key->key() == Qt::Key_Escape) {
    OnEscape();
    return true;
  }
  if (watched != list_) return false;
  switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: return false;
    // The grid's own keys: the current cell and the row under it.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
    case Qt::Key_Space: return false;
    case Qt::Key_Delete:
      if (host_.IsEditLayer(layer_)) host_.DeleteSelection(layer_);
      return true;
    case Qt::Key_C:
      if (ctrl && host_.IsEditLayer(layer_) && layer_.AnySelected()) host_.CopySelection(layer_);
      return true;
    case Qt::Key_S:
      if (ctrl) host_.RunViewCommand(kSaveAllJoinedCommand);
      return true;
    case Qt::Key_Z:
      if (ctrl) host_.Undo();
      return true;
    case Qt::Key_Y:
      if (ctrl) host_.Redo();
      return true;
    default: return true;
  }
}

void CCsvListDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    OnEscape();
    return;
  }
  event->accept();
}

void CCsvListDlg::closeEvent(QCloseEvent* event) {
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
  int listHeight = h - 26;
  Place centre{6, h - 20, 170}, selectedOnly{180, h - 20, 160}, display{344, h - 20, 160};
  if (w < kNarrowWidth) {
    listHeight = h - 88;
    centre = {6, h - 82, 170};
    selectedOnly = {6, h - 62, 160};
    display = {6, h - 42, 160};
  } else if (w < kWideWidth) {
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
  if (buttons_.size() == 2) {
    buttons_[0]->setGeometry(w - 164, h - 21, kButtonWidth, kControlHeight);
    buttons_[1]->setGeometry(w - 82, h - 21, kButtonWidth, kControlHeight);
  }
}
