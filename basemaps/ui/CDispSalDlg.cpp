/*
 * Shows twelve switches and a relief button, translating between box order and switch order in
 * both directions. The constructor reads the record through kSwitchOfBox to set the boxes, and
 * OnSwitchClicked writes it back through the same table. The relief button's enabled state follows
 * the record at first and the mesh box afterwards.
 */
#include "basemaps/ui/CDispSalDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {

struct Box {
  const char* label;
  int row;
  int column;
};
// Labels of boxes 1021-1032 and where they stand: layers on the left, names on the right.
constexpr Box kBoxLabels[] = {
    {"行政界", 0, 0}, {"鉄道", 1, 0},     {"道路", 2, 0},       {"水系", 3, 0},
    {"地名", 4, 1},   {"公共施設名", 5, 1}, {"メッシュ標高", 4, 0}, {"市区町村名", 0, 1},
    {"路線名", 1, 1}, {"駅名", 6, 1},     {"道路名", 2, 1},     {"河川名", 3, 1},
};
// A box index, not a switch number: box 6 stands for switch 5 in kSwitchOfBox. It must move with
// the mesh row of kBoxLabels.
constexpr int kMeshBox = 6;

}  // namespace

CDispSalDlg::CDispSalDlg(SalDispTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("数値地図25000"));
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kBoxes; ++i) {
    const Box& b = kBoxLabels[i];
    auto* box = new QCheckBox(QString::fromUtf8(b.label), this);
    box->setObjectName(QString::number(kFirstBox + i));
    grid->addWidget(box, b.row, b.column);
    boxes_[static_cast<std::size_t>(i)] = box;
  }
  relief_ = new QPushButton(QStringLiteral("段彩の設定"), this);
  relief_->setObjectName(QString::number(kReliefButton));
  grid->addWidget(relief_, 5, 0);

  const SalDispSetting s = target_.get ? target_.get() : SalDispSetting{};
  for (int i = 0; i < kBoxes; ++i) {
    boxes_[static_cast<std::size_t>(i)]->setChecked(s.On(kSwitchOfBox[static_cast<std::size_t>(i)]));
  }
  relief_->setEnabled(s.MeshShown());
  for (QCheckBox* box : boxes_) connect(box, &QCheckBox::clicked, this, [this] { OnSwitchClicked(); });
  connect(relief_, &QPushButton::clicked, this, [this] { OnReliefSettings(); });
}

void CDispSalDlg::OnSwitchClicked() {
  // Fetched anew on every click, so relief settings changed since the dialog opened are not
  // overwritten by an older copy.
  SalDispSetting s = target_.get ? target_.get() : SalDispSetting{};
  for (int i = 0; i < kBoxes; ++i) {
    // For example, box 4 writes switches[6], and box 6 writes switches[5].
    s.switches[static_cast<std::size_t>(kSwitchOfBox[static_cast<std::size_t>(i)])] =
        boxes_[static_cast<std::size_t>(i)]->isChecked() ? 1 : 0;
  }
  relief_->setEnabled(boxes_[kMeshBox]->isChecked());
  if (target_.set) target_.set(s);
}

void CDispSalDlg::OnReliefSettings() {
  if (target_.runRelief) target_.runRelief();
}
