// The view's scale and extent commands: the whole edit layer, the full extent, the previous
// and next extents of the history, the scale settings dialog, and the scale list over the
// status bar's scale pane.
#pragma once

#include "app/view/ViewCommandHost.h"

class QRect;

namespace viewcmd {

inline constexpr int kZoomToEditLayer = 32833;
inline constexpr int kZoomToFullExtent = 32834;
inline constexpr int kPreviousExtent = 32837;
inline constexpr int kNextExtent = 32838;
inline constexpr int kScaleSettings = 32839;

}  // namespace viewcmd

ViewCommands ViewScaleCommands(ViewCommandHost& view);
// The scale settings dialog: on OK the screen resolution and then the scale are applied
// about the current centre.
void RunScaleSettings(ViewCommandHost& view);
// A click on the status bar's scale pane (its rectangle on the screen): the scale list
// opens over the pane and a chosen scale is applied about the current centre.
void RunScaleList(ViewCommandHost& view, const QRect& pane);
