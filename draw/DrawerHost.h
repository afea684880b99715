// DrawerHost: what a drawer needs of the map window and its document outside an ordinary
// paint: the quick redraw after an edit patches the document's cached map image and asks
// for repaints, and the crossing-point circles are handed to the window to be drawn at its
// next paint. Nothing is drawn on the window outside its paint event.
//
// Each drawer is handed its host when it is made (or when the map view changes); without a
// host the quick redraw does nothing.
#pragma once

#include <optional>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"

class KivData;
class QImage;

class DrawerHost {
 public:
  virtual ~DrawerHost() = default;

  // The flag with which a data window cancels a quick redraw in progress (it asked for a
  // full repaint instead).
  virtual void SetQuickRedrawCancelled(bool on) = 0;
  virtual bool QuickRedrawCancelled() const = 0;

  // The view's transform and its client rectangle in logical units; none before the view
  // has a scale.
  virtual std::optional<VcTransform> ViewTransform() const = 0;
  virtual RECT ViewClientRect() const = 0;

  // The document's composition of the whole client area when it is current for the view's
  // transform and client rectangle (nothing stale), else nullptr. Its pixel (0, 0) is the
  // top-left corner of the client rectangle.
  virtual QImage* CurrentLayerImage() = 0;
  // The layer image was patched with objects drawn over the layers above theirs: the next
  // paint shows it over the whole view, and after that paint it is stale, so that the
  // composition that follows stacks every layer in its order again.
  virtual void ShowPatchedLayerImage() = 0;

  // Repaints: the layer image stale and the whole view invalidated; only the whole view
  // invalidated (the cached image is current); the layer image stale and each world
  // rectangle invalidated with the layer margin; a rectangle in logical units invalidated.
  virtual void RedrawAll() = 0;
  virtual void InvalidateAll() = 0;
  virtual void RedrawLayersInRects(const std::vector<FRECT>& rects) = 0;
  virtual void InvalidateLogicalRect(const RECT& rect) = 0;

  // True when layer is the last (top-most) entry of the document's user-layer list.
  virtual bool IsTopUserLayer(const KivData* layer) const = 0;

  // Circles around these world points, drawn once at the next paint.
  virtual void ShowCrossingCircles(const std::vector<FPOINT>& points) = 0;
};
