// DmDraw: draws the files of the DM background (Dm) with its display settings on the
// screen, on printed pages and into images, in five steps: 1 lines, 2 contours, 3 point
// symbols, 4 control points, 5 texts. The document draws steps 1-2 in its line pass and
// steps 3-5 in its point pass; within a step every file is drawn, in the background's
// order, before the next step begins.
//
// One DmDraw serves a paint: Prepare sets it up from the paint's surface, transform and
// rectangles (visible extent, thinning, brush origin, print offset). Files stay read-only.
#pragma once

#include <vector>

#include "basemaps/dm/Dm.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

class MarkManager;

class DmDraw : public VcCoord {
 public:
  // marks draws the point symbols (none: no symbols).
  explicit DmDraw(MarkManager* marks);

  void Prepare(platform::Dc* dc, const VcTransform& transform, const RECT& client, const RECT& update);
  // The scale-range test, then one step of one file.
  void DrawStep(const DmData& file, int step, const DmDispSetting& settings);

  // The face of the recorded texts, horizontal and vertical.
  static constexpr const char* kRecordedFace = "ＭＳ ゴシック";
  static constexpr const char* kRecordedVerticalFace = "@ＭＳ ゴシック";

 private:
  void DrawLines(const DmData& file, const DmDispSetting& settings);
  void DrawContours(const DmData& file, const DmDispSetting& settings);
  void DrawPointSymbols(const DmData& file, const DmDispSetting& settings);
  void DrawControlPoints(const DmData& file, const DmDispSetting& settings);
  void DrawTexts(const DmData& file, const DmDispSetting& settings);
  void DrawGroupSymbols(const std::vector<DmPoint>& points, const DmClassRow& row);
  void DrawClassSymbols(const DmData& file, const DmDispSetting& settings);
  void DrawTextsByStyle(const DmData& file, const DmDispSetting& settings, int group);
  void DrawTextsAsRecorded(const DmData& file, const DmDispSetting& settings, int group);
  // One mark at world (x, y): bitmap marks on screen, symbols first on paper and images.
  void DrawMark(double x, double y, std::uint32_t colour, int code, int half);
  void UseWholeViewExtent();

  MarkManager* marks_;
  platform::Dc* dc_ = nullptr;
  std::vector<POINT> buffer_;
};

// Prepares drawer for the paint, then the steps [first, end) of every file in list order.
void DrawDmSteps(DmDraw& drawer, const Dm& dm, platform::Dc& dc, const VcTransform& transform, const RECT& client,
                 const RECT& update, int first, int end);
