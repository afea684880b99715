// KbnDraw: draws the sheets of a fundamental-geospatial-data background (Kbn) from its
// display settings on the screen, on printed pages and into images. The drawing is split
// into seven passes so that the document can draw, across all vector backgrounds, first
// every area fill, then every line, then every point mark and label:
//   0 fills (BldA, RdArea, WA, WStrA), 1 administrative-area outlines (AdmArea), 2 lines,
//   3 point marks, 4 polygon names, 5 line names, 6 point labels.
// The document calls DrawKbnPasses(0, 1), later (1, 3) and last (3, 7).
//
// One KbnDraw serves a background for a paint: Prepare sets it up from the paint's
// surface, transform and rectangles (the visible extent, thinning distances, brush origin
// and print offset); every pass relies on that. Sheets stay read-only; the drawer keeps its
// own transform, so hit tests of the sheets are not disturbed by a paint.
#pragma once

#include <vector>

#include <QImage>

#include "basemaps/fgd/Kbn.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

class FillPatterns;
class MarkManager;

class KbnDraw : public VcCoord {
 public:
  // marks draw the point marks (none: no marks); patterns the pattern fills (none: those
  // fills are skipped).
  KbnDraw(MarkManager* marks, FillPatterns* patterns);

  // Sets the drawer up for one paint (the preparation of every sheet).
  void Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update);
  // While set (the view's scroll thumb is dragged) the line-name pass draws nothing.
  void SetLabelSuppression(bool on) { suppressLineNames_ = on; }

  // The scale-range test, then pass 0-6 of one sheet.
  void DrawPass(const KbnData& sheet, int pass, const KbnDispSetting& settings);
  // False when a shown pattern-filled polygon of the sheet lies in update (pattern fills
  // cannot be printed opaque).
  static bool CanPrintOpaque(const KbnData& sheet, const VcTransform& transform, const RECT& update,
                             const KbnDispSetting& settings);

 private:
  void DrawFills(const KbnData& sheet, const KbnDispSetting& settings);
  void DrawAdmAreaOutlines(const KbnData& sheet, const KbnDispSetting& settings);
  void DrawLines(const KbnData& sheet, const KbnDispSetting& settings);
  void DrawPointMarks(const KbnData& sheet, const KbnDispSetting& settings);
  void DrawPolygonNames(const KbnData& sheet, const KbnDispSetting& settings);
  void DrawLineNames(const KbnData& sheet, const KbnDispSetting& settings);
  void DrawContourLabels(const KbnData& sheet, const KbnDispSetting& settings, int group);
  void DrawPointLabels(const KbnData& sheet, const KbnDispSetting& settings);
  void FillPolygon(const KbnData& sheet, const KbnPolygon& polygon, const KbnClassStyle& style);
  // The arcs of classes [firstClass, endClass) drawn as styled lines.
  void StrokeArcs(const KbnData& sheet, const KbnDispSetting& settings, int firstClass, int endClass);
  // The view's whole visible extent, which labels use whatever part is repainted.
  void UseWholeViewExtent();

  MarkManager* marks_;
  FillPatterns* patterns_;
  platform::Dc* dc_ = nullptr;
  bool suppressLineNames_ = false;
  FRECT updateExtent_{};
  std::vector<POINT> buffer_;
  std::vector<int> counts_;
  QImage pattern_;
};

// Prepares drawer for the paint, then the passes [first, end) of every sheet in list order.
void DrawKbnPasses(KbnDraw& drawer, const Kbn& kbn, platform::Dc& dc, const VcTransform& transform,
                   const RECT& client, const RECT& update, int first, int end);
// False as soon as a sheet answers false.
bool CanPrintKbnOpaque(const Kbn& kbn, const VcTransform& transform, const RECT& update);
