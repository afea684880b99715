// The view's scale dialogs: the scale settings of the View menu and the scale list over the
// status bar's scale pane.
#include "app/CKivView.h"
#include "common/Numbers.h"
#include "furniture/ui/CScaleDlgs.h"

void CKivView::OnScaleSettings() {
  if (!track_) return;
  CScaleSetDlg dialog(RoundToInt(track_->ScaleDenominator()), track_->Dpi(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The resolution first: the scale is then computed for it.
  track_->SetScreenDpi(dialog.Dpi());
  track_->SetScaleDenominator(dialog.Scale());
}

void CKivView::OnScalePaneClick(const QRect& pane) {
  if (!track_) return;
  CScaleComboDlg popup(RoundToInt(track_->ScaleDenominator()), pane, this);
  if (popup.exec() == QDialog::Accepted) SetScaleDenominator(popup.Scale());
}
