/*
 * Lets the user pair the items of a new layer with the columns of a CSV table and choose a fixed
 * colour and style. The state shared by the handlers is numbers_, with one entry per item.
 * OnAssign and OnClear change it through the mapping list helpers and then refresh the target list
 * and the style controls, while OnPrevious and OnNext only move the record on show. OnOk refuses
 * to close while a coordinate has no column; otherwise it copies the choices into the members that
 * the getters return after OK.
 */
#include "formats/ui/CImportCsvDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "common/TextFormat.h"
#include "draw/controls/ui/CCoordFormDlg.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "formats/ui/MappingList.h"

namespace {

constexpr const char* kCaption = "CSVファイルのインポート  %s";
constexpr const char* kChooseTarget = "Vandrelokの項目を選択して下さい。";
constexpr const char* kChooseField = "CSVデータの項目を選択して下さい。";
constexpr const char* kMissing = "に対応する番号を設定して下さい。";

// Items of a point layer; the coordinates are items 1 and 2 (0 and 1 of a line layer).
constexpr int kColourItem = 12;
// Like the colour item, this is a position in the list Items() builds for points: counting from 0,
// "表示色" is entry 12 and "記号" entry 13. Reordering that list means changing both constants.
constexpr int kSymbolItem = 13;
constexpr platform::Colour kStartColour = 0x0000FF;  // RGB(255, 0, 0)
constexpr int kStartMark = 1;
constexpr int kStartLineStyleEntry = 2;  // the third entry, line style 3

std::vector<std::string> Items(bool points, bool plane) {
  const char* first = plane ? "X座標　（必須）" : "緯度　（必須）";
  const char* second = plane ? "Y座標　（必須）" : "経度　（必須）";
  // A line layer has no "UserID" in front, so its coordinates move up to positions 0 and 1; OnOk
  // allows for this shift.
  if (!points) return {first, second};
  return {"UserID", first, second, "タイトル", "登録日", "登録者", "キーワード", "内容",
          "画像ファイル", "リンクファイル", "備考", "更新日", "表示色", "記号"};
}

}  // namespace

// records is held by reference and must outlive the dialog. A negative notation sets plane_, which
// selects the X/Y captions and hides the notation button, and is itself stored as 0. items_ is
// built from points_ and plane_, and numbers_ is sized from items_, so the class must keep
// declaring these members in this order.
CImportCsvDlg::CImportCsvDlg(const std::string& path, const std::vector<std::vector<std::string>>& records,
                             int geometryKind, int notation, QWidget* parent)
    : QDialog(parent),
      records_(records),
      points_(geometryKind == 1),
      plane_(notation < 0),
      items_(Items(points_, plane_)),
      numbers_(items_.size(), 0),
      notation_(notation < 0 ? 0 : notation) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(FormatText(kCaption, path.c_str())));

  auto* layout = new QVBoxLayout(this);
  const MappingPanel panel = MakeMappingPanel(
      this, {kTargetList, kFieldList, kAssign, kClear, kPrevious, kNext, kCounter}, "CSVデータの項目一覧");
  targets_ = panel.targets;
  fields_ = panel.fields;
  counter_ = panel.counter;
  layout->addLayout(panel.row);

  auto* styles = new QGridLayout;
  auto* styleLabel = new QLabel(FromUtf8(points_ ? "記号" : "線種"), this);
  styleLabel->setObjectName(Number(kStyleLabel));
  mark_ = new MarkButton(this);
  mark_->setObjectName(Number(kMarkButton));
  lineStyles_ = new QComboBox(this);
  lineStyles_->setObjectName(Number(kLineStyleCombo));
  auto* colourLabel = new QLabel(FromUtf8("表示色"), this);
  colourLabel->setObjectName(Number(kColourLabel));
  colourButton_ = new ColorButton(this);
  colourButton_->setObjectName(Number(kColourButton));
  colourButton_->SetColour(kStartColour);
  skip_ = new QCheckBox(FromUtf8("インポート時に最初のレコードを除く"), this);
  skip_->setObjectName(Number(kSkipFirst));
  skip_->setChecked(true);
  QPushButton* notationButton = NumberedButton(FromUtf8("座標形式"), kNotation, this);
  notationButton->setAutoDefault(false);
  notationButton->setVisible(!plane_);
  styles->addWidget(styleLabel, 0, 0);
  styles->addWidget(mark_, 0, 1);
  styles->addWidget(lineStyles_, 0, 2);
  styles->addWidget(colourLabel, 0, 3);
  styles->addWidget(colourButton_, 0, 4);
  styles->addWidget(skip_, 1, 0, 1, 3);
  styles->addWidget(notationButton, 1, 4);
  layout->addLayout(styles);
  // The mark button and the line style list are made for either geometry and the unsuitable one is
  // hidden, so neither pointer is null.
  if (points_) {
    mark_->SetCode(kStartMark);
    lineStyles_->hide();
  } else {
    mark_->hide();
    static const ComboLine lines;
    lines.Fill(lineStyles_);
    lineStyles_->setCurrentIndex(kStartLineStyleEntry);
  }

  QPushButton* ok = AddMappingOkCancel(this, layout);

  connect(panel.assign, &QPushButton::clicked, this, &CImportCsvDlg::OnAssign);
  connect(panel.clear, &QPushButton::clicked, this, &CImportCsvDlg::OnClear);
  connect(panel.previous, &QPushButton::clicked, this, &CImportCsvDlg::OnPrevious);
  connect(panel.next, &QPushButton::clicked, this, &CImportCsvDlg::OnNext);
  connect(notationButton, &QPushButton::clicked, this, &CImportCsvDlg::OnNotation);
  // Connected after SetCode(kStartMark), so setting the first mark cannot reach FollowMark and the
  // start colour stays.
  connect(mark_, &MarkButton::MarkChanged, this, [this](int code) { colourButton_->FollowMark(code); });
  connect(ok, &QPushButton::clicked, this, &CImportCsvDlg::OnOk);

  FillTargets();
  FillFields();
  targets_->selectRow(0);
  // items_ has at least two entries, but a table without records gives no fields, hence the check
  // for this list alone.
  if (fields_->rowCount() > 0) fields_->selectRow(0);
  UpdateStyleControls();
  resize(600, 460);
}

void CImportCsvDlg::FillTargets() { ShowTargetRows(targets_, items_, numbers_); }

void CImportCsvDlg::FillFields() {
  // An empty table has no record to refer to; the static vector gives the reference a valid
  // target, and the counter receives 0 of 0. Otherwise the counter is 1-based: current_ 0 in a
  // table of 5 records is passed as 1 and 5.
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& texts =
      records_.empty() ? kNone : records_[static_cast<std::size_t>(current_)];
  ShowFieldRows(fields_, texts, counter_, records_.empty() ? 0 : current_ + 1,
                static_cast<int>(records_.size()));
}

void CImportCsvDlg::UpdateStyleControls() {
  // This return also protects the index: a line layer has two items, and IsMapped(12) would read
  // past the end of numbers_.
  if (!points_) return;
  colourButton_->setVisible(!IsMapped(kColourItem));
  mark_->setVisible(!IsMapped(kSymbolItem));
}

void CImportCsvDlg::OnAssign() {
  const int item = AssignChosenField(targets_, fields_, numbers_, kChooseTarget, kChooseField);
  // A negative result means that nothing was assigned, so there is nothing to refresh.
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
  UpdateStyleControls();
}

void CImportCsvDlg::OnClear() {
  const int item = ClearChosenItem(targets_, numbers_, kChooseTarget);
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
  UpdateStyleControls();
}

void CImportCsvDlg::OnPrevious() {
  // Keeps StepRecord from being called with a count of 0; OnNext has the same guard.
  if (records_.empty()) return;
  current_ = StepRecord(current_, static_cast<int>(records_.size()), false);
  FillFields();
}

void CImportCsvDlg::OnNext() {
  if (records_.empty()) return;
  current_ = StepRecord(current_, static_cast<int>(records_.size()), true);
  FillFields();
}

void CImportCsvDlg::OnNotation() {
  CCoordFormDlg dialog(notation_, this);
  // An accepted notation takes effect in notation_ at once, not at OK; cancelling the inner dialog
  // keeps the previous one.
  if (dialog.exec() == QDialog::Accepted) notation_ = dialog.GetForm();
}

void CImportCsvDlg::OnOk() {
  const int first = points_ ? 1 : 0;
  std::string missing;
  // The names are joined, so one warning covers both: in a geographic file with neither coordinate
  // mapped it starts with "緯度経度". The dialog then stays open and no result has been touched.
  if (!IsMapped(first)) missing += plane_ ? "X座標" : "緯度";
  if (!IsMapped(first + 1)) missing += plane_ ? "Y座標" : "経度";
  if (!missing.empty()) {
    ShowWarning("%s%s", missing.c_str(), kMissing);
    return;
  }
  mapping_.assign(numbers_.size(), -1);
  // Number 3 in the list becomes column 2, and 0, for no column, becomes -1.
  for (std::size_t i = 0; i < numbers_.size(); ++i) mapping_[i] = numbers_[i] - 1;
  skipFirst_ = skip_->isChecked();
  colour_ = colourButton_->GetColour();
  if (points_) {
    style_ = mark_->GetCode();
  } else {
    // Without a selected entry there is no item data to read, so line style 3, the one the dialog
    // starts with, is used.
    style_ = lineStyles_->currentIndex() >= 0 ? lineStyles_->currentData().toInt() : 3;
  }
  accept();
}
