// ThematicLegendWindows: the graph legend and the colour-class legend of a user layer, as the
// layer's drawer owns them. The windows are made by the window code above the drawers; the
// drawer holds them through this interface and deletes them with itself.
//
// Places are rectangles in the client coordinates of the main window (right and bottom just
// outside), as the work file keeps them.
#pragma once

#include <array>

#include "platform/DeviceCoords.h"

enum class ThematicLegend { kGraph, kRank };

class ThematicLegendWindows {
 public:
  virtual ~ThematicLegendWindows() = default;

  // Makes the legend anew and shows it: at place when one is given and not empty,
  // otherwise where the previous one stood (unless it was minimised), or at the default
  // place of a first legend.
  virtual void ShowLegend(ThematicLegend which, const RECT* place) = 0;
  // Shows or hides the legend while it has a window; nothing otherwise.
  virtual void ShowLegendWindow(ThematicLegend which, bool show) = 0;
  // The legend is gone (the display was switched off).
  virtual void DestroyLegend(ThematicLegend which) = 0;
  // The state (0 no window, 1 shown or minimised, 2 hidden) and the rectangle (all 0 when
  // there is no window or it is minimised), as the work file writes them.
  virtual std::array<int, 5> LegendPlace(ThematicLegend which) const = 0;
  // True when the screen point lies in a visible legend.
  virtual bool IsPointInLegends(int x, int y) const = 0;
  // Moves both legends by (dx, dy) pixels.
  virtual void MoveLegends(int dx, int dy) = 0;
};
