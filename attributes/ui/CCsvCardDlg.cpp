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
  position_ = new QLineEdit(this);
  position_->setObjectName(Number(kPositionId));
  position_->setReadOnly(true);
  position_->setAlignment(Qt::AlignCenter);
  auto* previous = NumberedButton(QStringLiteral("前へ"), kPreviousButton, this);
  auto* next = NumberedButton(QStringLiteral("次へ"), kNextButton, this);
  info_ = new QCheckBox(QStringLiteral("情報ウィンドウの表示"), this);
  info_->setObjectName(Number(kInfoWindowCheck));
  centre_ = new QCheckBox(QStringLiteral("選択データを画面中央に表示"), this);
  centre_->setObjectName(Number(kCentreCheck));
  connect(previous, &QPushButton::clicked, this, [this] { Step(false); });
  connect(next, &QPushButton::clicked, this, [this] { Step(true); });
  connect(info_, &QCheckBox::clicked, this, [this] { OnCheckClicked(kInfoWindowCheck); });
  connect(centre_, &QCheckBox::clicked, this, [this] { OnCheckClicked(kCentreCheck); });
  connect(list_, &GridListCtrl::BeginLabelEdit, this, &CCsvCardDlg::OnBeginEdit);
  connect(list_, &GridListCtrl::EndLabelEdit, this, &CCsvCardDlg::OnEndEdit);

  QPoint origin;
  if (const QWidget* main = host_.MainWindow()) origin = main->geometry().topLeft();
  setGeometry(origin.x(), origin.y() + kFirstPlaceDrop, kCardWidth, kCardHeight);
  if (dbfMode_) {
    ReloadDbfFields();
  } else {
    fieldNames_ = layer_.JoinedCsv().Header();
  }
  FillItems();
  list_->setColumnWidth(kNameColumn, kFirstColumnWidth);
  list_->setColumnWidth(kValueColumn, kFirstColumnWidth);
  list_->resizeColumnToContents(kNameColumn);
  // The list is not laid out before the window first shows: its width follows the window's.
  const int listWidth = kCardWidth - kListMargin - 2 * list_->frameWidth();
  list_->setColumnWidth(kValueColumn,
                        std::max(kFirstColumnWidth, listWidth - list_->columnWidth(kNameColumn) - kValueColumnShort));
  info_->setChecked(owner_.IsCheckedInOtherWindow(this, kInfoWindowCheck));
  centre_->setChecked(owner_.IsCheckedInOtherWindow(this, kCentreCheck));
  toolkeys::RouteToolModifierKeys(this);
}

CCsvCardDlg::~CCsvCardDlg() {
  // The grid goes before the model it shows.
  delete list_;
  list_ = nullptr;
}

QCheckBox* CCsvCardDlg::CheckBox(int id) const {
  if (id == kInfoWindowCheck) return info_;
  if (id == kCentreCheck) return centre_;
  return nullptr;
}

QString CCsvCardDlg::PositionText() const {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", current_ + 1, static_cast<int>(rows_.size()));
  return QString::fromLatin1(text);
}

QString CCsvCardDlg::ValueText(int item) const {
  const QStandardItem* cell = model_->item(item, kValueColumn);
  return cell != nullptr ? cell->text() : QString();
}

void CCsvCardDlg::ReloadDbfFields() {
  if (const auto* dbf = dynamic_cast<const GenEx*>(&layer_)) dbf->Table().GetFieldNames(fieldNames_);
}

void CCsvCardDlg::Refresh() {
  rows_.clear();
  if (dbfMode_) {
    if (const auto* dbf = dynamic_cast<const GenEx*>(&layer_)) dbf->ListDbfRows(rows_, false);
  } else {
    layer_.CollectCsvListRows(rows_, false, false);
  }
  current_ = -1;
  for (int r = static_cast<int>(rows_.size()) - 1; r >= 0; --r) {
    if (rows_[static_cast<std::size_t>(r)].selected != 0) {
      current_ = r;
      break;
    }
  }
  const int top = list_->rowAt(0);
  FillItems();
  if (info_->isChecked()) ShowInfoWindows();
  FRECT extent;
  if (centre_->isChecked() && layer_.GetSelectionExtent(extent)) host_.CentreOnRect(extent);
  if (top > 0 && top < model_->rowCount()) list_->scrollTo(model_->index(top, 0), QAbstractItemView::PositionAtTop);
  position_->setText(PositionText());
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
  std::vector<int> selected;
  layer_.GetSelectedIndices(selected);
  for (int index : selected) host_.ShowInfoWindowFor(layer_, index);
}

void CCsvCardDlg::Step(bool next) {
  if (rows_.empty()) return;
  const int last = static_cast<int>(rows_.size()) - 1;
  int target = 0;
  if (next) {
    target = current_ < 0 || current_ >= last ? 0 : current_ + 1;
  } else {
    target = current_ <= 0 ? last : current_ - 1;
  }
  const AttrListRow& row = rows_[static_cast<std::size_t>(target)];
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
  if (!box->isChecked()) return;
  if (id == kInfoWindowCheck) {
    ShowInfoWindows();
    return;
  }
  FRECT extent;
  if (layer_.GetSelectionExtent(extent)) host_.CentreOnRect(extent);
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
  if (!text || column != kValueColumn || current_ < 0 || item < 0 || item >= model_->rowCount()) return;
  const AttrListRow& row = rows_[static_cast<std::size_t>(current_)];
  const std::string value = text->toStdString();
  if (dbfMode_) {
    auto* dbf = dynamic_cast<GenEx*>(&layer_);
    if (dbf == nullptr || !dbf->SetDbfValue(row.objectIndex, item, value)) return;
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
  std::snprintf(line, sizeof line, "%s=%d,%d,%d,%d,%d,", key, isVisible() ? 1 : 0, r.left(), r.top(),
                r.left() + r.width(), r.top() + r.height());
  std::string out = line;
  std::snprintf(line, sizeof line, "2,%d,%d,%d,%d,%d,%d\n", header->sectionSize(0), header->sectionSize(1),
                info_->isChecked() ? 1 : 0, centre_->isChecked() ? 1 : 0, header->logicalIndex(0),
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
    QApplication::sendEvent(editor, &escape);
  }
  hide();
}

void CCsvCardDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int cx = width();
  const int cy = height();
  list_->setGeometry(2, 3, cx - 4, cy - 68);
  position_->setGeometry(cx - 173, cy - 62, 85, 19);
  if (auto* previous = findChild<QPushButton*>(Number(kPreviousButton))) previous->setGeometry(cx - 84, cy - 62, 40, 20);
  if (auto* next = findChild<QPushButton*>(Number(kNextButton))) next->setGeometry(cx - 42, cy - 62, 40, 20);
  info_->setGeometry(6, cy - 40, 210, 20);
  centre_->setGeometry(6, cy - 20, 210, 20);
}
