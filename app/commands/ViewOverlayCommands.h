// The settings commands of the overlays the view owns: the coastline map, the regional mesh
// and the graticule. Their dialogs apply every change at once.
#pragma once

#include "app/view/ViewCommandHost.h"

namespace viewcmd {

inline constexpr int kCoastlineSettings = 32842;
inline constexpr int kMeshSettings = 32843;
inline constexpr int kGraticuleSettings = 32844;

}  // namespace viewcmd

ViewCommands ViewOverlayCommands(ViewCommandHost& view);
