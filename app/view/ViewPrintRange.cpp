// The print range on the map view: set by the print-range dialogs, the work file and the
// print-range tools, shown as a frame with the map dimmed outside it.
#include "app/view/ViewPrintRange.h"

#include <QImage>
#include <QRect>

#include <algorithm>

#include "app/document/CKivDoc.h"
#include "app/view/ViewCommandHost.h"
#include "common/VcCoord.h"
#include "draw/ShadeOutside.h"
#include "furniture/PrintJob.h"
#include "platform/Dc.h"
#include "tools/VcTrack.h"

// The range is stored even when it is switched off. Only the shade is marked stale here;
// repainting is left to the callers.
void ViewPrintRange::SetPrintRange(bool on, const FRECT& range) {
  PrintSetting& setting = job_.GetPrintSetting();
  setting.rangeShown = on ? 1 : 0;
  setting.range = range;
  if (CKivDoc* doc = view_.GetDocument()) doc->Composition().SetPrintShadeStale();
}

void ViewPrintRange::SetPrintRangeFromCorners(const FPOINT& a, const FPOINT& b) {
  // The corners may come in any order: (5, 2) and (1, 8) give x 1 to 5 and y 2 to 8.
  SetPrintRange(true, FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  view_.RedrawAll();
}

void ViewPrintRange::DrawPrintRangeShade(QImage& image, const VcTransform& transform,
                                         const RECT& update) {
  FRECT shown{};
  // A range that is off or has no width leaves the image as it was.
  if (!GetPrintRange(shown) || shown.xmax - shown.xmin == 0.0 || image.isNull()) return;
  VcCoord coord;
  coord.SetTransform(transform);
  RECT range{};
  if (!coord.WorldRectToDevice(shown, range)) return;
  // The image starts at the corner of the update rectangle, so device positions are shifted by it:
  // a range at 150 with an update from 100 begins at image column 50.
  const QRect inside = QRect(range.left - update.left, range.top - update.top,
                             range.right - range.left, range.bottom - range.top);
  // The map at three quarters over dark grey, the range copied back unchanged.
  constexpr int kShadeOpacity = 192;
  ShadeOutside(image, inside, kShadeOpacity);
  platform::Dc dc(&image);
  // The frame is thicker and in another colour while the range is being moved with its tool.
  const bool moving = view_.Track() != nullptr && view_.Track()->ToolIndex() == kPrintRangeMoveTool;
  constexpr platform::Colour kMovingFrame = 0xFF00FF;
  constexpr platform::Colour kFrame = 0x0080FF;
  dc.SelectPen(platform::Pen{platform::kPenSolid, moving ? 3 : 1, moving ? kMovingFrame : kFrame, {}});
  dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0});
  // Left plus width is used because QRect::right() is one less: for left 50 and width 200 it gives
  // 249, not 250.
  dc.Rectangle(inside.left(), inside.top(), inside.left() + inside.width(),
               inside.top() + inside.height());
}

// When no range is shown, out is left untouched, so callers must check the result first.
bool ViewPrintRange::GetPrintRange(FRECT& out) const {
  const PrintSetting& setting = job_.GetPrintSetting();
  if (setting.rangeShown == 0) return false;
  out = setting.range;
  return true;
}

void ViewPrintRange::SetPrintRangeFromTool(const FRECT& range) {
  SetPrintRange(true, range);
  ShowPrintRangeWhileMoving();
}

// Also usable without a new range: it has the composition show the range, renews the shade and
// repaints. Without a document only the repaint is left.
void ViewPrintRange::ShowPrintRangeWhileMoving() {
  if (CKivDoc* doc = view_.GetDocument()) {
    doc->Composition().ShowPrintRange();
    doc->Composition().SetPrintShadeStale();
  }
  view_.InvalidateAll();
}
