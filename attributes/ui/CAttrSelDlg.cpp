/*
 * Asks whether a command acts on the edit layer or on all layers, opening near the pointer with
 * the current choice set; OK reads the radios into choice_, while Cancel leaves the value given at
 * construction.
 */
#include "attributes/ui/CAttrSelDlg.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


CAttrSelDlg::CAttrSelDlg(int choice, QWidget* parent) : QDialog(parent), choice_(choice) {
  setWindowTitle(QStringLiteral("対象レイヤの指定"));
  setObjectName(QString::number(kTemplateId));
  auto* layout = new QVBoxLayout(this);
  editLayer_ = new QRadioButton(QStringLiteral("編集レイヤ"), this);
  editLayer_->setObjectName(QString::number(kEditLayerButton));
  allLayers_ = new QRadioButton(QStringLiteral("全レイヤ"), this);
  allLayers_->setObjectName(QString::number(kAllLayersButton));
  (choice == 1 ? allLayers_ : editLayer_)->setChecked(true);
  layout->addWidget(editLayer_);
  layout->addWidget(allLayers_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAttrSelDlg::OnOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A pointer at (500, 300) puts the corner at (490, 316).
  move(QCursor::pos() + QPoint(-kLeftOfPointer, kBelowPointer));
}

void CAttrSelDlg::OnOk() {
  // Read before accept closes the dialog, so the caller finds the new value.
  choice_ = allLayers_->isChecked() ? 1 : 0;
  accept();
}
