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
constexpr int kSymbolItem = 13;
constexpr platform::Colour kStartColour = 0x0000FF;  // RGB(255, 0, 0)
constexpr int kStartMark = 1;
constexpr int kStartLineStyleEntry = 2;  // the third entry, line style 3

std::vector<std::string> Items(bool points, bool plane) {
  const char* first = plane ? "X座標　（必須）" : "緯度　（必須）";
  const char* second = plane ? "Y座標　（必須）" : "経度　（必須）";
  if (!points) return {first, second};
  return {"UserID", first, second, "タイトル", "登録日", "登録者", "キーワード", "内容",
          "画像ファイル", "リンクファイル", "備考", "更新日", "表示色", "記号"};
}

}  // namespace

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
  const int n = std::snprintf(nullptr, 0, kCaption, path.c_str());
  std::string caption(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(caption.data(), caption.size() + 1, kCaption, path.c_str());
  setWindowTitle(FromUtf8(caption));

  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(FromUtf8("Vandrelokの項目一覧"), this));
  targets_ = MakeMappingList(kTargetList, "項目名", "対応番号", 100, 60, this);
  left->addWidget(targets_);
  const MappingButtons buttons = MakeMappingButtons(kAssign, kClear, this);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(FromUtf8("CSVデータの項目一覧"), this));
  fields_ = MakeMappingList(kFieldList, "番号", "内容", 38, 156, this);
  right->addWidget(fields_);
  auto* stepper = new QHBoxLayout;
  QPushButton* previous = NumberedButton(FromUtf8("前へ"), kPrevious, this);
  QPushButton* next = NumberedButton(FromUtf8("次へ"), kNext, this);
  counter_ = new QLineEdit(this);
  counter_->setObjectName(Number(kCounter));
  counter_->setReadOnly(true);
  counter_->setMaximumWidth(90);
  for (QPushButton* b : {previous, next}) b->setAutoDefault(false);
  stepper->addWidget(previous);
  stepper->addWidget(counter_);
  stepper->addWidget(next);
  right->addLayout(stepper);
  lists->addLayout(left);
  lists->addLayout(buttons.column);
  lists->addLayout(right);
  layout->addLayout(lists);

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
  if (points_) {
    mark_->SetCode(kStartMark);
    lineStyles_->hide();
  } else {
    mark_->hide();
    static const ComboLine lines;
    lines.Fill(lineStyles_);
    lineStyles_->setCurrentIndex(kStartLineStyleEntry);
  }

  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(FromUtf8("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  QPushButton* cancel = box->addButton(FromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("2");
  layout->addWidget(box);

  connect(buttons.assign, &QPushButton::clicked, this, &CImportCsvDlg::OnAssign);
  connect(buttons.clear, &QPushButton::clicked, this, &CImportCsvDlg::OnClear);
  connect(previous, &QPushButton::clicked, this, &CImportCsvDlg::OnPrevious);
  connect(next, &QPushButton::clicked, this, &CImportCsvDlg::OnNext);
  connect(notationButton, &QPushButton::clicked, this, &CImportCsvDlg::OnNotation);
  connect(mark_, &MarkButton::MarkChanged, this, [this](int code) { colourButton_->FollowMark(code); });
  connect(ok, &QPushButton::clicked, this, &CImportCsvDlg::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  FillTargets();
  FillFields();
  targets_->selectRow(0);
  if (fields_->rowCount() > 0) fields_->selectRow(0);
  UpdateStyleControls();
  resize(600, 460);
}

void CImportCsvDlg::FillTargets() { ShowTargetRows(targets_, items_, numbers_); }

void CImportCsvDlg::FillFields() {
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& texts =
      records_.empty() ? kNone : records_[static_cast<std::size_t>(current_)];
  ShowFieldRows(fields_, texts, counter_, records_.empty() ? 0 : current_ + 1,
                static_cast<int>(records_.size()));
}

void CImportCsvDlg::UpdateStyleControls() {
  if (!points_) return;
  colourButton_->setVisible(!IsMapped(kColourItem));
  mark_->setVisible(!IsMapped(kSymbolItem));
}

void CImportCsvDlg::OnAssign() {
  const int item = AssignChosenField(targets_, fields_, numbers_, kChooseTarget, kChooseField);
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
  if (records_.empty()) return;
  current_ = current_ == 0 ? static_cast<int>(records_.size()) - 1 : current_ - 1;
  FillFields();
}

void CImportCsvDlg::OnNext() {
  if (records_.empty()) return;
  current_ = current_ + 1 >= static_cast<int>(records_.size()) ? 0 : current_ + 1;
  FillFields();
}

void CImportCsvDlg::OnNotation() {
  CCoordFormDlg dialog(notation_, this);
  if (dialog.exec() == QDialog::Accepted) notation_ = dialog.GetForm();
}

void CImportCsvDlg::OnOk() {
  const int first = points_ ? 1 : 0;
  std::string missing;
  if (!IsMapped(first)) missing += plane_ ? "X座標" : "緯度";
  if (!IsMapped(first + 1)) missing += plane_ ? "Y座標" : "経度";
  if (!missing.empty()) {
    ShowWarning("%s%s", missing.c_str(), kMissing);
    return;
  }
  mapping_.assign(numbers_.size(), -1);
  for (std::size_t i = 0; i < numbers_.size(); ++i) mapping_[i] = numbers_[i] - 1;
  skipFirst_ = skip_->isChecked();
  colour_ = colourButton_->GetColour();
  if (points_) {
    style_ = mark_->GetCode();
  } else {
    style_ = lineStyles_->currentIndex() >= 0 ? lineStyles_->currentData().toInt() : 3;
  }
  accept();
}
