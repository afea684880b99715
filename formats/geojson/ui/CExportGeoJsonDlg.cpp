/*
 * Builds a dialog of attribute check boxes and a checkable column list, and writes the user's
 * choice into two vectors owned by the caller. The constructor adapts the captions, the visible
 * boxes and the column names to the layer's geometry kind and table. The buttons run the public
 * handlers, and OnOk alone writes the vectors, so a cancelled dialog leaves them as they were. The
 * vectors are held by reference and must outlive the dialog.
 */
#include "formats/geojson/ui/CExportGeoJsonDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "draw/controls/ui/CheckListBox.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"

namespace {

// The position in this array is the item number that OnOk writes out, so the order must not
// change.
constexpr const char* kCaptions[CExportGeoJsonDlg::kItemCount] = {
    "UserID", "タイトル", "登録日", "登録者", "キーワード", "内容", "画像ファイル", "リンクファイル",
    "備考", "更新日", "表示色", "塗り", "境界線色", "境界線", "面積", "周長"};
constexpr int kPointItems = 12;
constexpr int kLineItems = 13;
constexpr int kColumns = 4;  // check boxes per row of the group

}  // namespace

CExportGeoJsonDlg::CExportGeoJsonDlg(const Gen& layer, std::vector<int>& items, std::vector<int>& columns,
                                     QWidget* parent)
    : QDialog(parent), chosenItems_(items), chosenColumns_(columns), dbf_(layer.HasDbf()) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("GeoJSON"));
  setFont(PointFont(kFaceUiGothic, 9));
  const int kind = layer.GeometryKind();
  // The offered items are the first ones of the list: a point layer has 0 to 11, a line layer 0 to
  // 12.
  offeredItems_ = kind == kKindPoint ? kPointItems : kind == kKindLine ? kLineItems : kItemCount;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(FromUtf8("出力する属性にチェックを入れて下さい。"), this));
  auto* group = new QGroupBox(FromUtf8("属性情報"), this);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < kItemCount; ++i) {
    auto* box = new QCheckBox(FromUtf8(kCaptions[i]), group);
    box->setObjectName(Number(kFirstItem + i));
    // Four boxes to a row: item 13 lands in row 3, column 1.
    grid->addWidget(box, i / kColumns, i % kColumns);
    items_[static_cast<std::size_t>(i)] = box;
  }
  if (kind == kKindPoint) {
    Item(11)->setText(FromUtf8("記号"));
    // Boxes that do not apply are hidden, not left out, so items_ has no null entry and loops over
    // it need no test.
    Item(12)->hide();
  } else if (kind == kKindLine) {
    Item(11)->setText(FromUtf8("線種"));
    Item(12)->setText(FromUtf8("距離"));
  }
  if (kind == kKindPoint || kind == kKindLine) {
    for (int i = 13; i < kItemCount; ++i) Item(i)->hide();
  }
  auto* itemButtons = new QHBoxLayout;
  QPushButton* itemsOn = NumberedButton(FromUtf8("全てON"), kAllItemsOn, group);
  QPushButton* itemsOff = NumberedButton(FromUtf8("全てOFF"), kAllItemsOff, group);
  itemButtons->addStretch();
  itemButtons->addWidget(itemsOn);
  itemButtons->addWidget(itemsOff);
  // 16 / 4 = 4, the first grid row below the boxes in rows 0 to 3.
  grid->addLayout(itemButtons, kItemCount / kColumns, 0, 1, kColumns);
  layout->addWidget(group);

  auto* columnLabel = new QLabel(FromUtf8(dbf_ ? "DBFデータ" : "結合CSV"), this);
  columnLabel->setObjectName(Number(kColumnLabel));
  layout->addWidget(columnLabel);
  columns_ = new CheckListBox2(this);
  columns_->setObjectName(Number(kColumnList));
  layout->addWidget(columns_);
  std::vector<std::string> names;
  if (const auto* shapefileBacked = dynamic_cast<const GenEx*>(&layer); dbf_ && shapefileBacked != nullptr) {
    shapefileBacked->Table().GetFieldNames(names);
  } else {
    const std::vector<std::string>& header = layer.JoinedCsv().Header();
    // The key column is never offered.
    for (std::size_t i = 1; i < header.size(); ++i) names.push_back(header[i]);
  }
  for (const std::string& name : names) columns_->AddString(name);
  auto* columnButtons = new QHBoxLayout;
  QPushButton* columnsOn = NumberedButton(FromUtf8("全てON"), kAllColumnsOn, this);
  QPushButton* columnsOff = NumberedButton(FromUtf8("全てOFF"), kAllColumnsOff, this);
  columnButtons->addStretch();
  columnButtons->addWidget(columnsOn);
  columnButtons->addWidget(columnsOff);
  layout->addLayout(columnButtons);
  // With nothing to choose from, the whole column part is greyed out and OnOk leaves the column
  // list empty.
  if (names.empty()) {
    for (QWidget* w : {static_cast<QWidget*>(columnLabel), static_cast<QWidget*>(columns_),
                       static_cast<QWidget*>(columnsOn), static_cast<QWidget*>(columnsOff)}) {
      w->setEnabled(false);
    }
  }

  auto* buttons = new QHBoxLayout;
  // The numbers 1 and 2 must agree with the names that keyPressEvent compares.
  QPushButton* ok = NumberedButton(FromUtf8("OK"), 1, this);
  QPushButton* cancel = NumberedButton(FromUtf8("ｷｬﾝｾﾙ"), 2, this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(itemsOn, &QPushButton::clicked, this, [this] { SetAllItems(true); });
  connect(itemsOff, &QPushButton::clicked, this, [this] { SetAllItems(false); });
  connect(columnsOn, &QPushButton::clicked, this, [this] { SetAllColumns(true); });
  connect(columnsOff, &QPushButton::clicked, this, [this] { SetAllColumns(false); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CExportGeoJsonDlg::SetAllItems(bool on) {
  for (QCheckBox* box : items_) box->setChecked(on);  // hidden ones too
}

void CExportGeoJsonDlg::SetAllColumns(bool on) {
  for (int i = 0; i < columns_->count(); ++i) columns_->SetCheck(i, on ? 1 : 0);
}

void CExportGeoJsonDlg::OnOk() {
  chosenItems_.clear();
  // Stopping at offeredItems_ keeps out the hidden boxes, which SetAllItems ticks as well.
  for (int i = 0; i < offeredItems_; ++i) {
    if (Item(i)->isChecked()) chosenItems_.push_back(i);
  }
  chosenColumns_.clear();
  for (int i = 0; i < columns_->count(); ++i) {
    // dBase fields are numbered from 0 like the list rows; for a joined CSV, row 0 is written as
    // column 1 because the key column was left out.
    if (columns_->GetCheck(i) == 1) chosenColumns_.push_back(dbf_ ? i : i + 1);
  }
  accept();
}

void CExportGeoJsonDlg::keyPressEvent(QKeyEvent* event) {
  // Returning without the base class matters, as QDialog would reject the dialog on Escape.
  if (event->key() == Qt::Key_Escape) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QWidget* focus = focusWidget();
    const QString name = focus != nullptr ? focus->objectName() : QString();
    // Enter is swallowed here, since QDialog would otherwise press the default button from a check
    // box or the list. No focus gives an empty name and is swallowed too.
    if (name != "1" && name != "2") return;
  }
  QDialog::keyPressEvent(event);
}
