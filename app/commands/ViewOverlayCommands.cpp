/*
 * Binds the coastline, mesh and graticule settings commands to their modal dialogs. Each dialog
 * works on the view's own overlay object through a pointer and gets a callback that refreshes the
 * view; the check mark tells whether that overlay is shown.
 */
#include "app/commands/ViewOverlayCommands.h"

#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MeshDraw.h"
#include "draw/ui/CDispBlgridDlg.h"
#include "draw/ui/CDispGyoDlg.h"
#include "draw/ui/CDispMeshDlg.h"

// The handlers keep a reference to view, so it must outlive the returned commands. The dialogs
// live on the stack, and exec holds the handler until they close, so the callbacks given to them
// do not outlast the call.
ViewCommands ViewOverlayCommands(ViewCommandHost& view) {
  // The coastline map is part of the document's map image, which must be composed again;
  // the others lie over it.
  return {
      {viewcmd::kCoastlineSettings,
       [&view] {
         CDispGyoDlg dialog(view.DialogParent(), &view.CoastlineMap(), [&view] { view.RedrawAll(); });
         dialog.exec();
       },
       [&view](CommandUI& ui) {
         ui.Enable();
         ui.SetCheck(view.CoastlineMap().IsShown() ? 1 : 0);
       }},
      {viewcmd::kMeshSettings,
       [&view] {
         CDispMeshDlg dialog(view.DialogParent(), &view.MeshOverlay(), [&view] { view.InvalidateAll(); });
         dialog.exec();
       },
       [&view](CommandUI& ui) {
         ui.Enable();
         ui.SetCheck(view.MeshOverlay().IsShown() ? 1 : 0);
       }},
      {viewcmd::kGraticuleSettings,
       [&view] {
         CDispBlgridDlg dialog(view.DialogParent(), &view.GraticuleOverlay(), [&view] { view.InvalidateAll(); });
         dialog.exec();
       },
       [&view](CommandUI& ui) {
         ui.Enable();
         ui.SetCheck(view.GraticuleOverlay().Setting().show != 0 ? 1 : 0);
       }},
  };
}
