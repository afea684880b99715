/*
 * Asks which parts of a class style are to be copied to the objects and returns the answer as a
 * bit mask. The constructor turns the given mask into check marks, OnOk turns the check marks back
 * into a mask, and both use the same index into parallel tables. Cancel leaves the mask as it was
 * passed in.
 */
#include "thematic/ui/CRankToAtrDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "layers/Gen.h"

namespace {

// Entry i here, in kIds, in the label texts and in boxes_ means the same choice, so the four must
// keep one order, with the two border entries last.
constexpr int kBits[4] = {Gen::kTransferColour, Gen::kTransferStyle, Gen::kTransferBoundaryColour,
                          Gen::kTransferBoundaryStyle};
constexpr int kIds[4] = {CRankToAtrDlg::kColourBox, CRankToAtrDlg::kStyleBox, CRankToAtrDlg::kBorderColourBox,
                         CRankToAtrDlg::kBorderStyleBox};

}  // namespace

CRankToAtrDlg::CRankToAtrDlg(int geometry, int flags, QWidget* parent)
    : QDialog(parent), geometry_(geometry), flags_(flags) {
  setWindowTitle(QStringLiteral("色分けを属性情報へ転記"));
  setObjectName(QString::number(kTemplateId));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("転記する属性を選択して下さい。"), this));
  const QString styleText = geometry == kKindPoint  ? QStringLiteral("記号")
                            : geometry == kKindLine ? QStringLiteral("線種")
                                                    : QStringLiteral("塗り");
  const QString texts[4] = {QStringLiteral("表示色"), styleText, QStringLiteral("境界線色"),
                            QStringLiteral("境界線")};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QCheckBox(texts[i], this);
    boxes_[i]->setObjectName(QString::number(kIds[i]));
    // A hidden border box may still be checked from the remembered mask; OnOk does not read it on
    // point and line layers.
    boxes_[i]->setChecked((flags & kBits[i]) != 0);
    // Border values belong to polygons alone.
    if (i >= 2 && geometry != kKindPolygon) boxes_[i]->hide();
    layout->addWidget(boxes_[i]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CRankToAtrDlg::OnOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CRankToAtrDlg::OnOk() {
  // The mask is rebuilt from zero, so border bits that came in with a point or line layer are
  // dropped: four bits in, at most the first two out.
  flags_ = 0;
  const int boxes = geometry_ == kKindPolygon ? 4 : 2;
  for (int i = 0; i < boxes; ++i) {
    if (boxes_[i]->isChecked()) flags_ |= kBits[i];
  }
  accept();
}
