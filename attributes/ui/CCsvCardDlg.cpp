/*
 * Shows one row of a layer's joined table as lines of name and value, and follows the layer's
 * selection. Refresh collects the rows, picks the one to show from the selection and fills the
 * grid; Step changes only the layer's selection, and the card follows when Refresh runs. Edits
 * arrive through the grid's begin and end signals, are written to the layer and are then reported
 * to the host. dbfMode_, fixed when the card is made, chooses between dBase records and CSV rows
 * along all these paths.
 */
#include "attributes/ui/CCsvCardDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "attributes/ui/CardWindowParts.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/GridListCtrl.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/ui/WindowUtil.h"
#include "tools/ToolModifierKey.h"

namespace {

constexpr int kCardWidth = 185;
constexpr int kCardHeight = 322;
constexpr int kFirstPlaceDrop = 50;
constexpr int kFirstColumnWidth = 80;
// The value column ends this many pixels short of the room left beside the name column.
constexpr int kValueColumnShort = 4;
// The list stands 2 pixels in from each side of the window.
constexpr int kListMargin = 4;
constexpr int kRowPadding = 4;
constexpr int kMinWidth = 185;
constexpr int kMinHeight = 140;
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kColumnCount = 2;

}  // namespace

CCsvCardDlg::CCsvCardDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host), layer_(layer), owner_(owner), dbfMode_(layer.HasDbf()) {
  setObjectName(Number(kTemplateId));
  setMinimumSize(kMinWidth, kMinHeight);
  if (QWidget* main = host.MainWindow()) setWindowIcon(main->windowIcon());
  std::string caption = layer_.JoinedTablePath();
  // The layer's own path with another extension: roads.shp gives roads.dbf.
  if (dbfMode_) caption = std::filesystem::path(layer_.PathName()).replace_extension(".dbf").string();
  setWindowTitle(FromUtf8(caption));

  model_ = new QStandardItemModel(0, kColumnCount, this);
  model_->setHorizontalHeaderLabels({QStringLiteral("項目名"), QStringLiteral("内容")});
  list_ = new GridListCtrl(this);
  list_->setObjectName(Number(kListId));
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + kRowPadding);
  list_->horizontalHeader()->setSectionsMovable(true);
  list_->horizontalHeader()->setStretchLastSection(false);
  foot_ = MakeCardFoot(this);
  connect(foot_.previous, &QPushButton::clicked, this, [this] { Step(false); });
  connect(foot_.next, &QPushButton::clicked, this, [this] { Step(true); });
  connect(foot_.info, &QCheckBox::clicked, this, [this] { OnCheckClicked(kInfoWindowCheck); });
  connect(foot_.centre, &QCheckBox::clicked, this, [this] { OnCheckClicked(kCentreCheck); });
  connect(list_, &GridListCtrl::BeginLabelEdit, this, &CCsvCardDlg::OnBeginEdit);
  connect(list_, &GridListCtrl::EndLabelEdit, this, &CCsvCardDlg::OnEndEdit);

  QPoint origin;
  if (const QWidget* main = host_.MainWindow()) origin = main->geometry().topLeft();
  setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, kCardWidth, kCardHeight);
  if (dbfMode_) {
    ReloadDbfFields();
  } else {
    // Copied once: the CSV names stay as they were when the card was made, while the dBase names
    // can be read again through ReloadDbfFields.
    fieldNames_ = layer_.JoinedCsv().Header();
  }
  // No row has been collected yet and current_ is -1, so this lists the field names with empty
  // values until the first Refresh.
  FillItems();
  list_->setColumnWidth(kNameColumn, kFirstColumnWidth);
  list_->setColumnWidth(kValueColumn, kFirstColumnWidth);
  list_->resizeColumnToContents(kNameColumn);
  // The list is not laid out before the window first shows: its width follows the window's.
  const int listWidth = kCardWidth - kListMargin - 2 * list_->frameWidth();
  // With a frame of 1 pixel listWidth is 185 - 4 - 2 = 179, and a name column of 70 leaves 179 -
  // 70 - 4 = 105 for the values. Long names would push the result below 80; it is held there, and
  // the two columns may then be wider than the list.
  list_->setColumnWidth(kValueColumn,
                        std::max(kFirstColumnWidth, listWidth - list_->columnWidth(kNameColumn) - kValueColumnShort));
  // setChecked emits no clicked signal, so taking over the state of the other windows opens no
  // information window and does not move the map.
  foot_.info->setChecked(owner_.IsCheckedInOtherWindow(this, kInfoWindowCheck));
  foot_.centre->setChecked(owner_.IsCheckedInOtherWindow(this, kCentreCheck));
  toolkeys::RouteToolModifierKeys(this);
}

CCsvCardDlg::~CCsvCardDlg() {
  // The grid goes before the model it shows.
  delete list_;
  list_ = nullptr;
}

QCheckBox* CCsvCardDlg::CheckBox(int id) const {
  if (id == kInfoWindowCheck) return foot_.info;
  if (id == kCentreCheck) return foot_.centre;
  return nullptr;
}

QString CCsvCardDlg::PositionText() const { return CardPositionText(current_, static_cast<int>(rows_.size())); }

QString CCsvCardDlg::ValueText(int item) const {
  const QStandardItem* cell = model_->item(item, kValueColumn);
  return cell != nullptr ? cell->text() : QString();
}

// Only the names are replaced; the grid shows them after the next FillItems.
void CCsvCardDlg::ReloadDbfFields() {
  if (const auto* dbf = dynamic_cast<const GenEx*>(&layer_)) dbf->Table().GetFieldNames(fieldNames_);
}

void CCsvCardDlg::Refresh() {
  rows_.clear();
  if (dbfMode_) {
    if (const auto* dbf = dynamic_cast<const GenEx*>(&layer_)) dbf->ListDbfRows(rows_, false);
  } else {
    // Unselected rows are collected too, since Step needs them as targets.
    layer_.CollectCsvListRows(rows_, false, false);
  }
  // current_ is an index into rows_, so it has to be worked out anew after each collection and
  // before FillItems uses it.
  current_ = LastSelectedRow(rows_);
  // The top line is read before FillItems empties the model and is scrolled back to afterwards, so
  // the same fields stay in view from row to row. At 0, or -1 for an empty grid, there is nothing
  // to restore.
  const int top = list_->rowAt(0);
  FillItems();
  if (foot_.info->isChecked()) ShowInfoWindows();
  if (foot_.centre->isChecked()) CentreMapOnSelection(host_, layer_);
  if (top > 0 && top < model_->rowCount()) list_->scrollTo(model_->index(top, 0), QAbstractItemView::PositionAtTop);
  foot_.position->setText(PositionText());
}

void CCsvCardDlg::FillItems() {
  model_->setRowCount(0);
  const AttrListRow* row = current_ >= 0 ? &rows_[static_cast<std::size_t>(current_)] : nullptr;
  const auto* dbf = dynamic_cast<const GenEx*>(&layer_);
  for (std::size_t i = 0; i < fieldNames_.size(); ++i) {
    std::string value;
    if (row != nullptr && dbfMode_ && dbf != nullptr) {
      value = dbf->Table().GetText(row->objectIndex, static_cast<int>(i)).value_or(std::string());
    } else if (row != nullptr && row->joinedRow != nullptr) {
      const JoinedCsvRow& joined = *row->joinedRow;
      if (i == 0) {
        value = layer_.JoinType() == kJoinByKeyword ? joined.key.value_or(std::string()) : std::to_string(joined.id);
      } else if (i - 1 < joined.fields.size()) {
        value = joined.fields[i - 1];
      }
    }
    auto* name = new QStandardItem(FromUtf8(fieldNames_[i]));
    auto* cell = new QStandardItem(FromUtf8(value));
    model_->appendRow({name, cell});
  }
}

void CCsvCardDlg::ShowInfoWindows() {
  // Asks for a window for every selected object, not just for the one on the card.
  std::vector<int> selected;
  layer_.GetSelectedIndices(selected);
  for (int index : selected) host_.ShowInfoWindowFor(layer_, index);
}

void CCsvCardDlg::Step(bool next) {
  if (rows_.empty()) return;
  const int target = CardStepTarget(current_, static_cast<int>(rows_.size()), next);
  // This refers into rows_, which Refresh replaces, so it is not read after the redraw call below.
  const AttrListRow& row = rows_[static_cast<std::size_t>(target)];
  // Without this the objects of earlier steps would stay selected, and Refresh could settle on one
  // of their rows.
  layer_.DeselectAll();
  if (dbfMode_) {
    layer_.SelectObject(layer_.GeometryKind(), row.objectIndex);
  } else if (row.joinedRow != nullptr) {
    layer_.SelectByCsvRow(row.joinedRow->id, row.joinedRow->key.value_or(std::string()));
  }
  layer_.RedrawSelectionChange(nullptr);
  if (isVisible()) activateWindow();
}

void CCsvCardDlg::OnCheckClicked(int id) {
  QCheckBox* box = CheckBox(id);
  if (box == nullptr) return;
  owner_.SyncCheckButton(this, id, box->isChecked());
  // Unchecking only passes the state on to the other windows; information windows already shown
  // are left alone.
  if (!box->isChecked()) return;
  if (id == kInfoWindowCheck) {
    ShowInfoWindows();
    return;
  }
  CentreMapOnSelection(host_, layer_);
}

void CCsvCardDlg::OnBeginEdit(int item, int column, const QString& text) {
  if (column != kValueColumn || item < 0 || item >= model_->rowCount()) return;
  if (dbfMode_ && host_.IsReadOnly(layer_)) return;
  if (current_ < 0) return;
  if (!dbfMode_ && item == 0) return;  // the join key
  if (dbfMode_) {
    const auto* dbf = dynamic_cast<const GenEx*>(&layer_);
    // Numbers are typed without the input method.
    if (dbf != nullptr && dbf->Table().IsNumericField(item)) platform::SetImeOpen(this, false);
  }
  if (InPlaceEdit* editor = list_->OpenEditor(item, column, text)) editor->FitToText();
}

void CCsvCardDlg::OnEndEdit(int item, int column, const std::optional<QString>& text) {
  // No text means that the edit was cancelled. The ranges are checked again because a Refresh
  // while the editor was open can change current_ and the number of lines.
  if (!text || column != kValueColumn || current_ < 0 || item < 0 || item >= model_->rowCount()) return;
  const AttrListRow& row = rows_[static_cast<std::size_t>(current_)];
  const std::string value = text->toStdString();
  if (dbfMode_) {
    auto* dbf = dynamic_cast<GenEx*>(&layer_);
    if (dbf == nullptr || !dbf->SetDbfValue(row.objectIndex, item, value)) return;
    // Read back from the table, so the cell shows what the record now holds and not simply what
    // was typed.
    model_->item(item, kValueColumn)->setText(FromUtf8(dbf->Table().GetText(row.objectIndex, item).value_or(value)));
    host_.AfterAttributeChange(layer_, this);
    return;
  }
  if (item < 1 || row.joinedRow == nullptr) return;
  if (!layer_.ChangeCsvField(row.objectIndex, item - 1, value, true)) return;
  model_->item(item, kValueColumn)->setText(*text);
  host_.AfterJoinedValueChange(layer_, this);
}

std::string CCsvCardDlg::WorkFileLine(const char* key) const {
  const QRect r = owner_.ClientRectOf(*this);
  const QHeaderView* header = list_->horizontalHeader();
  char line[320];
  // Right and bottom are sums because QRect::right() and bottom() are one less. A visible card at
  // 100,200 of 185 by 322 gives "1,100,200,285,522,", and the second part adds, for example,
  // "2,80,97,0,1,0,1" for columns of 80 and 97 in normal order with only the centre box checked.
  std::snprintf(line, sizeof line, "%s=%d,%d,%d,%d,%d,", key, isVisible() ? 1 : 0, r.left(), r.top(),
                r.left() + r.width(), r.top() + r.height());
  std::string out = line;
  std::snprintf(line, sizeof line, "2,%d,%d,%d,%d,%d,%d\n", header->sectionSize(0), header->sectionSize(1),
                foot_.info->isChecked() ? 1 : 0, foot_.centre->isChecked() ? 1 : 0, header->logicalIndex(0),
                header->logicalIndex(1));
  return out + line;
}

void CCsvCardDlg::SetColumnLayout(const std::vector<int>& widths, const std::vector<int>& order) {
  QHeaderView* header = list_->horizontalHeader();
  setUpdatesEnabled(false);
  for (int c = 0; c < kColumnCount && c < static_cast<int>(widths.size()); ++c) {
    header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
  }
  if (order.size() >= kColumnCount) {
    for (int visual = 0; visual < kColumnCount; ++visual) {
      const int logical = order[static_cast<std::size_t>(visual)];
      if (logical < 0 || logical >= kColumnCount) continue;
      // order[visual] names the column wanted at that place. For {1, 0} the first round moves
      // column 1 to the front, which shifts column 0 to place 1, so the second changes nothing.
      // Because of such shifts visualIndex is asked anew in each round.
      header->moveSection(header->visualIndex(logical), visual);
    }
  }
  setUpdatesEnabled(true);
}

void CCsvCardDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  // An open editor goes without changing anything, as Esc would end it.
  if (InPlaceEdit* editor = list_->Editor()) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once, so the edit has been dealt with before the window hides.
    QApplication::sendEvent(editor, &escape);
  }
  hide();
}

void CCsvCardDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  foot_.LayOut(list_, width(), height());
}
