/*
 * Edits the two ASTER offsets of a GsiDem in seconds of arc, while the layer itself takes degrees.
 * The constructor reads the offsets once into the edits, and only accept writes them back, so
 * Cancel leaves the layer alone. The dialog holds a reference, so the layer must outlive it.
 */
#include "raster/ui/CDemPropDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "raster/GsiDem.h"

namespace {

constexpr double kSecondsPerDegree = 3600.0;

QString Seconds(double degrees) {
  char text[64];
  // Tenths of a second are shown: 0.001 degrees times 3600 gives "3.6".
  std::snprintf(text, sizeof text, "%.1f", degrees * kSecondsPerDegree);
  return QString::fromUtf8(text);
}

}  // namespace

CDemPropDlg::CDemPropDlg(QWidget* parent, GsiDem& dem) : QDialog(parent), dem_(dem) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("ASTER GDEMのプロパティ"));
  double dx = 0.0;
  double dy = 0.0;
  dem_.GetAsterOffset(dx, dy);
  longitude_ = new QLineEdit(Seconds(dx), this);
  longitude_->setObjectName(Number(1121));
  latitude_ = new QLineEdit(Seconds(dy), this);
  latitude_->setObjectName(Number(1122));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("経度方向"), longitude_);
  form->addRow(QStringLiteral("緯度方向"), latitude_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("1");
  buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void CDemPropDlg::accept() {
  // The inverse of Seconds: "-1.8" becomes -0.0005 degrees. A "0" in both edits sets the
  // correction to nothing.
  const double dx = ReadDouble(longitude_->text().toStdString()) / kSecondsPerDegree;
  const double dy = ReadDouble(latitude_->text().toStdString()) / kSecondsPerDegree;
  dem_.SetAsterOffset(dx, dy);
  QDialog::accept();
}
