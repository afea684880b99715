/*
 * Offers three ways to enter the map scale or the screen resolution: an edit box popped up over a
 * pane, a dialog for both values, and a calculator which that dialog opens to work out the
 * resolution. Entries stay as text in the controls until the user confirms, and are then turned
 * into numbers. In the two full dialogs a refused entry brings a warning and the dialog stays
 * open. The scale and dpi members change only on acceptance.
 */
#include "furniture/ui/CScaleDlgs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ScaleSettings.h"

namespace {

QString ThousandsText(int value) {
  return QString::fromStdString(FormatThousands(std::to_string(value)));
}

void FillScaleList(QComboBox* combo) {
  for (const char* text : kScaleListTexts) combo->addItem(QString::fromUtf8(text));
}

// For an editable combo box currentText() is the text of the edit field, so a typed scale that is
// not in the list is read too.
std::string Text(const QComboBox* combo) { return combo->currentText().toStdString(); }
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

QPushButton* OkCancel(QDialog* dialog, QBoxLayout* row, const char* cancelText) {
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, dialog);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QString::fromUtf8(cancelText), 2, dialog);
  // accept is virtual, so this connection reaches the overriding accept of the dialogs below, with
  // its checks, although the base class is named.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  return ok;
}

}  // namespace

// --- CScaleComboDlg ---------------------------------------------------------------------

CScaleComboDlg::CScaleComboDlg(int scale, const QRect& pane, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), scale_(scale) {
  setObjectName(Number(kTemplateId));
  combo_ = new QComboBox(this);
  combo_->setObjectName(Number(kScaleCombo));
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  FillScaleList(combo_);
  combo_->setCurrentIndex(-1);
  combo_->setEditText(ThousandsText(scale));
  // Choosing an entry and Enter in the edit field both end the popup with OK (once: Enter
  // on a listed text also activates its entry).
  auto acceptOnce = [this] {
    if (accepted_) return;
    accepted_ = true;
    QDialog::accept();
  };
  connect(combo_, &QComboBox::activated, this, acceptOnce);
  connect(combo_->lineEdit(), &QLineEdit::returnPressed, this, acceptOnce);
  // A popup is a window of its own, so pane is taken in screen coordinates; the combo box then
  // fills it.
  setGeometry(pane);
  combo_->setGeometry(rect());
  // The typed scale replaces the shown one.
  combo_->lineEdit()->selectAll();
  combo_->setFocus();
}

void CScaleComboDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // No layout manages the combo box, so it is refitted by hand. combo_ must exist before the first
  // resize; the constructor creates it before it sets a geometry.
  combo_->setGeometry(rect());
}

// The result passed in is ignored and accepted_ alone decides, so Escape or a click outside the
// popup counts as a cancel and leaves scale_ as it was. The text is converted before the base
// call, so the new scale is in place when exec() returns.
void CScaleComboDlg::done(int /*result*/) {
  if (accepted_) scale_ = ComboScaleFromText(Text(combo_));
  QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected);
}

// --- CScaleSetDlg -----------------------------------------------------------------------

CScaleSetDlg::CScaleSetDlg(int scale, int dpi, QWidget* parent)
    : QDialog(parent), scale_(scale), dpi_(dpi) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("縮尺の設定"));
  setFont(PointFont(kFaceShellDlg, 9));

  scaleCombo_ = new QComboBox(this);
  scaleCombo_->setObjectName(Number(kScaleCombo));
  scaleCombo_->setEditable(true);
  scaleCombo_->setInsertPolicy(QComboBox::NoInsert);
  FillScaleList(scaleCombo_);
  scaleCombo_->setCurrentIndex(-1);
  scaleCombo_->setEditText(ThousandsText(scale));
  dpiEdit_ = new QLineEdit(QString::number(dpi), this);
  dpiEdit_->setObjectName(Number(kDpiEdit));
  auto* dpiButton = NumberedButton(QStringLiteral("dpiの算出"), kDpiButton, this);
  // An auto-default button takes over Enter while it has the focus; with that turned off, Enter
  // stays with OK.
  dpiButton->setAutoDefault(false);
  connect(dpiButton, &QPushButton::clicked, this, [this] { OnCalculateDpi(); });

  auto* scaleRow = new QHBoxLayout;
  scaleRow->addWidget(new QLabel(QStringLiteral("縮尺  1 ："), this));
  scaleRow->addWidget(scaleCombo_, 1);
  auto* dpiRow = new QHBoxLayout;
  dpiRow->addWidget(new QLabel(QStringLiteral("画面解像度は"), this));
  dpiRow->addWidget(dpiEdit_);
  dpiRow->addWidget(new QLabel(QStringLiteral("dpi で計算しています。"), this));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(dpiButton);
  buttons->addStretch();
  OkCancel(this, buttons, "ｷｬﾝｾﾙ");

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(scaleRow);
  layout->addWidget(new QLabel(QStringLiteral("画面中央部東西方向の縮尺となります。"), this));
  layout->addLayout(dpiRow);
  layout->addWidget(new QLabel(QStringLiteral("ステータスバーの縮尺文字をクリックして、"), this));
  layout->addWidget(new QLabel(QStringLiteral("縮尺を設定することもできます。"), this));
  layout->addLayout(buttons);
}

void CScaleSetDlg::OnCalculateDpi() {
  CScaleDpiDlg calculator(this);
  // Only the edit field is filled. dpi_ follows in accept, so the computed value can still be
  // edited, or dropped with Cancel.
  if (calculator.exec() == QDialog::Accepted) dpiEdit_->setText(QString::number(calculator.Dpi()));
}

// Both texts go through one check and both values are taken together, so a refused dpi also holds
// back a good scale. Returning without the base call keeps the dialog open with the entries as
// typed.
void CScaleSetDlg::accept() {
  const ScaleCheck check = CheckScaleSetting(Text(dpiEdit_), Text(scaleCombo_));
  if (!check.ok) {
    ShowWarning("%s", check.message.c_str());
    return;
  }
  dpi_ = check.dpi;
  scale_ = check.scale;
  QDialog::accept();
}

// --- CScaleDpiDlg -----------------------------------------------------------------------

CScaleDpiDlg::CScaleDpiDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("dpiの算出"));
  setFont(PointFont(kFaceShellDlg, 9));
  pixels_ = new QLineEdit(this);
  pixels_->setObjectName(Number(kPixelsEdit));
  millimetres_ = new QLineEdit(this);
  millimetres_->setObjectName(Number(kMillimetresEdit));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("画面解像度（幅）"), this), 0, 0);
  grid->addWidget(pixels_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("ピクセル"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("画面サイズ（幅）"), this), 1, 0);
  grid->addWidget(millimetres_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("ミリ"), this), 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkCancel(this, buttons, "キャンセル");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
}

// Dots per inch are pixels divided by the width in inches: 1920 pixels across 508 mm, which is 20
// inches, make 96 dpi. OnCalculateDpi reads the value only after acceptance, so a refused entry
// does not reach it.
void CScaleDpiDlg::accept() {
  const ScaleCheck check = ComputeScreenDpi(Text(pixels_), Text(millimetres_));
  if (!check.ok) {
    ShowWarning("%s", check.message.c_str());
    return;
  }
  dpi_ = check.dpi;
  QDialog::accept();
}
