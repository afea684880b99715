// The polygon operations on a writable polygon edit layer: the split along a drawn line,
// and merging, combining into regions, cutting holes and releasing holes and regions of
// the selected polygons. Each asks first where the command asks, runs the layer's
// operation (which records its own undo group) and then the edit's tail: the change
// counted, the extent, data windows and title refreshed, the changed boxes repainted and
// the leader windows of the objects made to follow. A refusal at crossing points warns and
// marks the points on the map. Nothing happens on a read-only edit layer.
#pragma once

#include <vector>

#include "common/FPoint.h"

class DocCommandHost;

void SplitPolygonsAlongLine(DocCommandHost& doc, const std::vector<FPOINT>& points);
void MergeSelectedPolygons(DocCommandHost& doc);
void RegionizeSelectedPolygons(DocCommandHost& doc);
void CutHolesInSelectedPolygons(DocCommandHost& doc);
void ReleaseHolesAndRegions(DocCommandHost& doc);

inline constexpr const char* kAskMergePolygons = "ポリゴンを結合しますか？";
inline constexpr const char* kAskRegionize = "面データをリージョン化しますか？";
inline constexpr const char* kAskCutHoles = "面データを中抜きしますか？";
inline constexpr const char* kSelectSeveralPolygons = "複数のポリゴンを選択して下さい。";
inline constexpr const char* kSelectSeveralAreas = "複数の面データを選択して下さい。";
inline constexpr const char* kSplitLineCrosses = "分割線が交差しています。";
inline constexpr const char* kLinesCross = "線が交差しています。";
inline constexpr const char* kNothingToHole = "中抜きできる面データがありませんでした。";
inline constexpr const char* kReleasedCounts = "%d 個の中抜けと、%d 個のリージョンを解除しました。";
inline constexpr const char* kNothingToRelease = "解除する中抜けポリゴン、リージョンがありませんでした。";
