/*
 * Does the follow-up work after a layer edit: it counts the edit, refreshes windows and title,
 * repaints, and updates leader lines and measure windows. ObjectsOfLines translates line numbers
 * into the objects they belong to.
 */
#include "app/document/DocCommandHost.h"

#include <algorithm>
#include <vector>

#include "layers/Gen.h"
#include "layers/KivData.h"
#include "app/document/UserLayerManager.h"

void FinishEdit(DocCommandHost& doc, KivData& layer, bool extent) {
  layer.AddEdits(1);
  if (extent) layer.CalcExtent();
  layer.RefreshDataWindows(nullptr);
  doc.Notify(DocCommandHost::kChangeTitle, FRECT{});
}

void RepaintEditLayer(DocCommandHost& doc, const std::vector<FRECT>& rects) {
  doc.SetLayerImageStale();
  const auto* edit = dynamic_cast<const Gen*>(doc.Users().EditLayer());
  // A full redraw replaces the notices for single rectangles with one for the layers.
  if (edit != nullptr && edit->NeedsFullRedraw()) {
    doc.Notify(DocCommandHost::kChangeLayers, FRECT{});
    return;
  }
  for (const FRECT& r : rects) doc.Notify(DocCommandHost::kChangeEditLayerObjects, r);
}

void LeadersFollowEdit(DocCommandHost& doc, const KivData& layer, const std::vector<int>& objects) {
  if (objects.empty()) return;
  // The old lines are invalidated before the new ones are drawn.
  doc.InvalidateLeaderLinesOf(&layer, objects);
  doc.UpdateMeasureWindowsOf(&layer, objects);
  doc.DrawLeaderLinesOf(&layer, objects);
}

std::vector<int> ObjectsOfLines(const KivData& layer, const std::vector<int>& lines) {
  const auto* gen = dynamic_cast<const Gen*>(&layer);
  if (gen == nullptr) return {};
  if (gen->GeometryKind() != kKindPolygon) return lines;
  std::vector<int> polygons;
  for (int line : lines) {
    const int polygon = gen->FindPolygonUsingLine(line);
    if (polygon != 0 && std::find(polygons.begin(), polygons.end(), polygon) == polygons.end()) {
      polygons.push_back(polygon);
    }
  }
  return polygons;
}
