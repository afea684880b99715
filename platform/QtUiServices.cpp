/*
 * Shows each message or question as a modal Qt dialog, so a call blocks until the user answers,
 * and maps the result to the plain values callers of UiServices work with.
 */
#include "platform/QtUiServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "common/CZahyokeiDlg.h"

namespace platform {
namespace {

QString Caption() { return QApplication::applicationName(); }

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

int QtUiServices::Warning(const std::string& text, bool activateMainWindow) {
  if (activateMainWindow && mainWindow_ != nullptr) mainWindow_->activateWindow();
  QMessageBox::warning(mainWindow_, Caption(), FromUtf8(text), QMessageBox::Ok, QMessageBox::Ok);
  return 1;
}

Answer QtUiServices::AskYesNo(const std::string& text) {
  // No is the default button, so pressing Enter declines.
  auto r = QMessageBox::question(mainWindow_, Caption(), FromUtf8(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtUiServices::AskYesNoCancel(const std::string& text) {
  // Unlike in AskYesNo, Enter accepts here; closing the box or pressing Escape gives Cancel.
  auto r = QMessageBox::question(mainWindow_, Caption(), FromUtf8(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
  if (r == QMessageBox::Yes) return Answer::Yes;
  if (r == QMessageBox::No) return Answer::No;
  return Answer::Cancel;
}

int QtUiServices::AskPlaneZone(const std::string& title, bool moreFilesFollow,
                              bool* sameForFollowing) {
  CZahyokeiDlg dialog(title, moreFilesFollow, mainWindow_);
  // An accepted dialog without a selection counts as cancelled; *sameForFollowing then keeps the
  // caller's value.
  if (dialog.exec() != QDialog::Accepted || dialog.zoneIndex() < 0) return 0;
  if (sameForFollowing != nullptr) *sameForFollowing = dialog.sameZoneForFollowing() != 0;
  // One-based, which keeps 0 free for "no zone": index 0 returns 1, index 8 returns 9.
  return dialog.zoneIndex() + 1;
}

}  // namespace platform
