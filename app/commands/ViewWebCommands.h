// The view's web map command (33096, key M): the choice of the web map service, then the
// click tool whose click opens that service's page at the clicked point.
#pragma once

#include "app/view/ViewCommandHost.h"
#include "common/FPoint.h"

namespace viewcmd {
inline constexpr int kWebMapService = 33096;
}  // namespace viewcmd

ViewCommands ViewWebCommands(ViewCommandHost& view);

// True when the view's pending operation is a web map's: the page of that service at the
// point (world coordinates of the view) is opened.
bool OpenWebMapAt(const ViewCommandHost& view, const FPOINT& point);

// The process's choice of service (0 at start, kept between uses of the command).
int& WebMapSelection();
