#include "draw/PaintPrepare.h"

#include "platform/Dc.h"

namespace {

// The nominal line width whose printer width widens the visible extent of a print.
constexpr int kPrintMarginLineWidth = 9;

}  // namespace

std::optional<FRECT> PrepareCoordForPaint(VcCoord& coord, platform::Dc* dc, const VcTransform& transform,
                                          const RECT& client, const RECT& update) {
  coord.SetTransform(transform);
  coord.SetThinningFromScale();
  coord.SetDrawingRect(client);
  // The paint draws into a surface that covers only the update rectangle.
  coord.SetPrintRect(update);
  RECT visible = update;
  if (transform.outputMode != kOutputScreen) coord.InflateForPrinter(kPrintMarginLineWidth, visible);
  std::optional<FRECT> extent;
  FRECT world;
  if (coord.DeviceRectToWorld(visible, world)) {
    coord.SetViewExtent(world);
    extent = world;
  }
  // Hatch and pattern brushes stay anchored to the map across partial repaints.
  if (transform.outputMode == kOutputScreen) {
    coord.SetBrushOrigin(client.left - update.left, client.top - update.top);
  } else {
    coord.SetBrushOrigin(transform.brushOriginX - update.left, transform.brushOriginY - update.top);
  }
  if (dc != nullptr) dc->SetBrushOrigin(coord.BrushOriginX(), coord.BrushOriginY());
  coord.SetNoPrintOffset(transform.outputMode == kOutputPrintPage);
  return extent;
}
