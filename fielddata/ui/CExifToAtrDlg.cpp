/*
 * Pairs nine attribute items with columns of the photo table and lets the user leaf through the
 * photos' values while choosing. numbers_ is the working state: the constructor seeds it with the
 * defaults, assigning and clearing go through it, and FillTargets redraws the left list from it.
 * current_ selects the record that FillFields shows on the right. Choice() holds the struct's
 * defaults until OnOk has run, whatever the widgets show.
 */
#include "fielddata/ui/CExifToAtrDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>


#include "common/Messages.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "formats/ui/MappingList.h"
#include "layers/GENATR.h"

namespace {

constexpr const char* kTitle = "Vandrelokの属性情報へ転記";
constexpr const char* kChooseTarget = "Vandrelokの項目を選択して下さい。";
constexpr const char* kChooseField = "Exifファイルの項目を選択して下さい。";
// The column each attribute item takes at first: the file title, the shooting time, the
// model, the GPS time in Japan time, the Exif title, the full path, none, the direction and
// the file change time.
constexpr std::array<int, 9> kDefaultNumbers = {1, 10, 5, 25, 3, 2, 0, 21, 6};
constexpr platform::Colour kDefaultColour = 255;  // red
constexpr int kDefaultMark = 1;

}  // namespace

// The lists are filled only after the panel's widgets are stored in targets_, fields_ and
// counter_, which FillTargets and FillFields use. The first item is then selected, so that an
// assignment has a target from the start.
CExifToAtrDlg::CExifToAtrDlg(std::vector<std::string> header, std::vector<std::vector<std::string>> rows,
                             QWidget* parent)
    : QDialog(parent), header_(std::move(header)), rows_(std::move(rows)), numbers_(kDefaultNumbers) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(kTitle));

  auto* layout = new QVBoxLayout(this);
  const MappingPanel panel =
      MakeMappingPanel(this, {kTargetList, kExifList, kAssign, kClear, kPrevious, kNext, kCounter},
                       "Exifファイルの項目一覧", "レコード");
  targets_ = panel.targets;
  fields_ = panel.fields;
  counter_ = panel.counter;
  layout->addLayout(panel.row);

  auto* styles = new QHBoxLayout;
  arrows_ = new QCheckBox(FromUtf8("撮影方向が記録されている場合、矢印の記号を設定する"), this);
  arrows_->setObjectName(Number(kArrowCheck));
  arrows_->setChecked(true);
  mark_ = new MarkButton(this);
  mark_->setObjectName(Number(kMarkButton));
  mark_->SetCode(kDefaultMark);
  colour_ = new ColorButton(this);
  colour_->setObjectName(Number(kColourButton));
  colour_->SetColour(kDefaultColour);
  styles->addWidget(new QLabel(FromUtf8("記号"), this));
  styles->addWidget(mark_);
  styles->addWidget(new QLabel(FromUtf8("表示色"), this));
  styles->addWidget(colour_);
  styles->addStretch();
  layout->addWidget(arrows_);
  layout->addLayout(styles);

  QPushButton* ok = AddMappingOkCancel(this, layout);

  connect(panel.assign, &QPushButton::clicked, this, &CExifToAtrDlg::OnAssign);
  connect(panel.clear, &QPushButton::clicked, this, &CExifToAtrDlg::OnClear);
  connect(panel.previous, &QPushButton::clicked, this, &CExifToAtrDlg::OnPrevious);
  connect(panel.next, &QPushButton::clicked, this, &CExifToAtrDlg::OnNext);
  // Connected after SetCode and SetColour have set the defaults, so only later changes of the mark
  // reach the colour button.
  connect(mark_, &MarkButton::MarkChanged, this, &CExifToAtrDlg::OnMarkChanged);
  connect(ok, &QPushButton::clicked, this, &CExifToAtrDlg::OnOk);

  FillTargets();
  FillFields();
  targets_->selectRow(0);
  resize(600, 480);
}

void CExifToAtrDlg::FillTargets() {
  const auto& names = StandardAttributeNames();
  ShowTargetRows(targets_, std::vector<std::string>(names.begin(), names.end()), numbers_);
}

void CExifToAtrDlg::FillFields() {
  // Record 0 names the columns after "UserID"; record k holds the k-th photo's texts.
  std::vector<std::string> texts;
  if (current_ == 0) {
    // "UserID" is skipped because the photos' rows start after it: a header of UserID, A, B gives
    // A, B, and A lines up with element 0 of each row. The size test keeps begin() + 1 valid for
    // an empty header.
    if (header_.size() > 1) texts.assign(header_.begin() + 1, header_.end());
  } else if (static_cast<std::size_t>(current_) <= rows_.size()) {
    texts = rows_[static_cast<std::size_t>(current_) - 1];
  }
  // The counter is 1-based and includes the heading record: with 5 photos, record 0 is passed as 1
  // of 6.
  ShowFieldRows(fields_, texts, counter_, current_ + 1, RecordCount());
}

// A negative item means that there is nothing to redraw. Otherwise the list is rebuilt from
// numbers_ first and the selection set afterwards, on the finished rows.
void CExifToAtrDlg::OnAssign() {
  const int item = AssignChosenField(targets_, fields_, numbers_, kChooseTarget, kChooseField);
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
}

void CExifToAtrDlg::OnClear() {
  const int item = ClearChosenItem(targets_, numbers_, kChooseTarget);
  if (item < 0) return;
  FillTargets();
  ChooseRowBelow(targets_, item);
}

void CExifToAtrDlg::OnPrevious() {
  current_ = StepRecord(current_, RecordCount(), false);
  FillFields();
}

void CExifToAtrDlg::OnNext() {
  current_ = StepRecord(current_, RecordCount(), true);
  FillFields();
}

void CExifToAtrDlg::OnMarkChanged(int code) { colour_->FollowMark(code); }

// Turns the 1-based column numbers into row positions: 10 becomes 9, and 0 (none) becomes -1. The
// mapping is reset first so that entries beyond these nine have their defaults. choice_ is
// complete before accept() closes the dialog, so the caller can read it then.
void CExifToAtrDlg::OnOk() {
  choice_.mapping = AttributeMapping{};
  for (std::size_t i = 0; i < numbers_.size(); ++i) choice_.mapping.source[i] = numbers_[i] - 1;
  choice_.colour = colour_->GetColour();
  choice_.symbol = mark_->GetCode();
  choice_.arrows = arrows_->isChecked();
  accept();
}
