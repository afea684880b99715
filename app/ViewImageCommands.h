// The image commands of the map view: the print image (the print extent rendered like a
// printed page at a chosen scale and resolution) and the screen image (the map as the window
// shows it), written as BMP, PNG, JPEG or GeoTIFF with a world file and a KML overlay beside
// it.
#pragma once

#include "app/ViewCommandHost.h"

class CKivView;

namespace viewcmd {

inline constexpr int kPrintImageCommand = 32779;
inline constexpr int kScreenImageCommand = 32780;

}  // namespace viewcmd

ViewCommands ViewImageCommands(CKivView& view);
