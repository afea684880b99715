// The view's scale dialogs: the scale settings of the View menu and the scale list over the
// status bar's scale pane; and the View menu's extent commands.
#include "app/commands/ViewScaleCommands.h"

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/Numbers.h"
#include "furniture/ui/CScaleDlgs.h"
#include "tools/VcTrack.h"

namespace {

// Shows an extent taken from the history when it has an area.
void ShowHistoryExtent(VcTrack& track, bool previous) {
  FRECT r{};
  if (previous) {
    track.TakePreviousExtent(r);
  } else {
    track.TakeNextExtent(r);
  }
  if (r.xmax - r.xmin > 0.0 && r.ymax - r.ymin > 0.0) track.ShowExtent(r);
}

}  // namespace

ViewCommands ViewScaleCommands(ViewCommandHost& view) {
  return {
      {viewcmd::kZoomToEditLayer,
       [&view] {
         if (VcTrack* track = view.Track()) track->ZoomToEditLayer();
       },
       [&view](CommandUI& ui) {
         ui.Enable(view.GetDocument() != nullptr && !view.GetDocument()->Users().Layers().empty());
       }},
      // With a print range the full view shows that range instead; it joins with printing.
      {viewcmd::kZoomToFullExtent,
       [&view] {
         if (VcTrack* track = view.Track()) track->ZoomToFullExtent();
       },
       {}},
      {viewcmd::kPreviousExtent,
       [&view] {
         if (VcTrack* track = view.Track()) ShowHistoryExtent(*track, true);
       },
       [&view](CommandUI& ui) { ui.Enable(view.Track() != nullptr && !view.Track()->BackHistory().empty()); }},
      {viewcmd::kNextExtent,
       [&view] {
         if (VcTrack* track = view.Track()) ShowHistoryExtent(*track, false);
       },
       [&view](CommandUI& ui) { ui.Enable(view.Track() != nullptr && !view.Track()->ForwardHistory().empty()); }},
      {viewcmd::kScaleSettings, [&view] { RunScaleSettings(view); }, {}},
  };
}

void RunScaleSettings(ViewCommandHost& view) {
  VcTrack* track = view.Track();
  if (track == nullptr) return;
  CScaleSetDlg dialog(RoundToInt(track->ScaleDenominator()), track->Dpi(), view.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return;
  // The resolution first: the scale is then computed for it.
  track->SetScreenDpi(dialog.Dpi());
  track->SetScaleDenominator(dialog.Scale());
}

void RunScaleList(ViewCommandHost& view, const QRect& pane) {
  VcTrack* track = view.Track();
  if (track == nullptr) return;
  CScaleComboDlg popup(RoundToInt(track->ScaleDenominator()), pane, view.DialogParent());
  if (popup.exec() == QDialog::Accepted) track->SetScaleDenominator(popup.Scale());
}
