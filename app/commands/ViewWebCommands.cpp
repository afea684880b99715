/*
 * Opens a web map page at a clicked point in two steps. The command lets the user choose a service
 * and starts the standard tool in that service's own view mode; OpenWebMapAt later finds the
 * service again from that mode, so the mode is what links the steps.
 */
#include "app/commands/ViewWebCommands.h"

#include <QApplication>

#include "app/document/CKivDoc.h"
#include "common/FileUtil.h"
#include "common/TextFormat.h"
#include "common/WebMercator.h"
#include "tiles/WebSites.h"
#include "tiles/ui/CWebDlgs.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr const char* kClickPrompt = "クリックした位置の %s を開きます。";

// The standard tool serves other modes too, so the mode has to belong to a service as well.
bool IsWaiting(const ViewCommandHost& view) {
  return view.Track() != nullptr && view.Track()->ToolIndex() == tool::kStd &&
         WebMapServiceOfMode(view.ViewMode()) != nullptr;
}

void OnWebMapService(ViewCommandHost& view) {
  CWebMapDlg dialog(&WebMapSelection(), QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) {
    // Cancel ends a running web map click but leaves any other tool as it is.
    if (IsWaiting(view)) view.SetDefaultTool();
    return;
  }
  const WebMapService& service = WebMapServiceOf(WebMapSelection());
  const std::string prompt = FormatText(kClickPrompt, service.promptName);
  view.StartTool(service.viewMode, tool::kStd, prompt.c_str());
}

}  // namespace

// Returns a reference so that the dialog can write the choice in place.
int& WebMapSelection() {
  static int selection = 0;
  return selection;
}

ViewCommands ViewWebCommands(ViewCommandHost& view) {
  ViewCommands commands;
  commands.push_back({viewcmd::kWebMapService, [&view] { OnWebMapService(view); },
                      [&view](CommandUI& ui) {
                        ui.Enable(true);
                        ui.SetCheck(IsWaiting(view) ? 1 : 0);
                      }});
  return commands;
}

bool OpenWebMapAt(const ViewCommandHost& view, const FPOINT& point) {
  const WebMapService* service = WebMapServiceOfMode(view.ViewMode());
  // False tells the caller that the click was not for a web map.
  if (service == nullptr) return false;
  double longitude = point.x;
  double latitude = point.y;
  // A geographic display already has longitude in x and latitude in y; otherwise the point is in
  // Mercator coordinates and is converted.
  if (!CKivDoc::IsGeographicDisplay()) {
    MercatorXYToLonLat(point.x, point.y, longitude, latitude);
  }
  OpenLink(WebMapPageAt(*service, latitude, longitude));
  return true;
}
