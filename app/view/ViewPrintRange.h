// ViewPrintRange: the print range on the map view. The range and its shown flag are the print
// settings' (of the view's print job); the print-range dialogs, the tools and a work file set
// them here, and while the range is shown the view's paint dims the map outside it.
#pragma once

#include "common/FPoint.h"
#include "tools/VcToolHosts.h"

class PrintJob;
class QImage;
class ViewCommandHost;
struct VcTransform;

class ViewPrintRange : public VcPrintRangeHost {
 public:
  // The tool that moves the print range; its frame is drawn wide and magenta meanwhile.
  static constexpr int kPrintRangeMoveTool = 47;

  ViewPrintRange(ViewCommandHost& view, PrintJob& job) : view_(view), job_(job) {}

  // The print range dims the map outside it while it is shown.
  void SetPrintRange(bool on, const FRECT& range);
  // The range of two corners, shown (a rectangle dragged for a new range).
  void SetPrintRangeFromCorners(const FPOINT& a, const FPOINT& b);
  // Darkens image (the composition of the update rectangle) outside the print range to
  // three quarters of its brightness over dark grey and frames the range.
  void DrawPrintRangeShade(QImage& image, const VcTransform& transform, const RECT& update);

  bool GetPrintRange(FRECT& out) const override;
  void SetPrintRangeFromTool(const FRECT& range) override;
  void ShowPrintRangeWhileMoving() override;

 private:
  ViewCommandHost& view_;
  PrintJob& job_;
};
