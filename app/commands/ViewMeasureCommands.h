// The view's measuring commands: the distance (33001, key L) and area (33002) measuring
// tools, and the click that opens the distance, area and position windows of the objects
// under it (32922), and the click that opens the terrain profiles of the lines under it
// (32923).
#pragma once

#include "app/view/ViewCommandHost.h"

namespace viewcmd {

inline constexpr int kMeasureDistance = 33001;
inline constexpr int kMeasureArea = 33002;
inline constexpr int kMeasureWindows = 32922;
// The pending operation of the click tool that opens measurement windows.
inline constexpr int kModeMeasureWindows = 37;
inline constexpr int kTerrainProfile = 32923;
// The pending operation of the click tool that opens terrain profile windows.
inline constexpr int kModeProfileWindows = 38;

}  // namespace viewcmd

ViewCommands ViewMeasureCommands(ViewCommandHost& view);
