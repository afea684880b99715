// GenPolygonOps: the structure edits of a user layer's polygons, worked on the layer through
// its public records: splitting polygons along a drawn line, merging the selected polygons
// into the outlines of their union, combining them into regions, cutting holes, and
// releasing holes and regions.
//
// Each operation checks first (a refusal leaves the layer untouched and opens no undo
// group) and then records its one undo group; like the layer's object edits they leave
// redrawing, the edit count and the title to the caller. Undo records follow the layer's
// protocol (GenUndo): snapshots before a record is changed or deleted, markers after.
#pragma once

#include <functional>
#include <vector>

#include "common/FPoint.h"

class Gen;

class GenPolygonOps {
 public:
  // The progress of the crossing checks of the region and hole operations: the text and
  // the total at the start (done 0), then after each step.
  using CheckProgress = std::function<void(const char* text, int done, int total)>;

  explicit GenPolygonOps(Gen& layer) : g_(layer) {}

  // Splits every polygon the drawn line crosses exactly twice (group "ポリゴン分割"); the
  // neighbours whose first ring passes through a new vertex take it too. rects: the drawn
  // line's box and the split polygons' boxes; crossings: where the cut line crosses itself
  // (then nothing is split); split: the polygons split.
  bool SplitPolygonsByLine(int n, const FPOINT* points, std::vector<FRECT>& rects,
                           std::vector<FPOINT>& crossings, std::vector<int>& split);
  // Replaces the selected one-ring polygons by the outlines of their union (group
  // "面の結合"), each a new polygon with the id, styles and attributes of a polygon it came
  // from. merged: the selected polygons; created: the new ones.
  bool MergeSelectedPolygons(std::vector<FRECT>& rects, std::vector<int>& merged,
                             std::vector<int>& created);
  // Gives the largest selected polygon every ring of the selection, each selected polygon
  // becoming one or more of its regions (group "面のリージョン化"); refused with the points
  // where two rings cross.
  bool RegionizeSelected(FRECT& rect, std::vector<FPOINT>& crossings, std::vector<int>& selected,
                         int& kept, const CheckProgress& progress = {});
  // Makes the selected polygons lying inside others their holes (group "面の中抜き"); refused
  // with the points where rings cross or a ring touches itself, and without points when no
  // ring of one polygon lies inside another's.
  bool CutHolesInSelected(std::vector<FRECT>& rects, std::vector<FPOINT>& crossings,
                          std::vector<int>& affected, std::vector<int>& kept,
                          const CheckProgress& progress = {});
  // Every selected polygon of several rings falls apart again: its holes, or its regions
  // after the first, become polygons of their own (group "面の中抜け・リージョン解除").
  // regions and holes count the polygons released of each kind.
  bool ReleaseHolesAndRegions(std::vector<FRECT>& rects, std::vector<int>& selected,
                              int& regions, int& holes);
  // The boundary lines of the listed polygons in list order; their number.
  int GatherPolygonLines(const std::vector<int>& polygons, std::vector<int>& lines) const;
  // The listed polygon of the largest planar area, the first of equals; 0 when none can be
  // measured (a single entry is returned as it is).
  int LargestPolygon(const std::vector<int>& polygons) const;
  // The listed polygons become one: the largest (the first when none can be measured)
  // keeps all their rings ordered into regions, the others are cleared with their
  // attribute records deleted, writing into the open group. The kept polygon.
  int CombinePolygons(const std::vector<int>& polygons);

 private:
  Gen& g_;
};
