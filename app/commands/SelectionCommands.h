// The selection commands of the document: the select tool's click, drag and outline, the
// distance search, the hit test over every user layer, the edit layer's select-all, invert
// and clear commands (57642, 32786, 32787), the standard tool's click, and snapping over the
// snap layers and the vector backgrounds. They read the map view's pending operation and
// selection target; whatever they change is announced through the document.
#pragma once

#include <vector>

#include "app/CommandTarget.h"
#include "common/FPoint.h"

class CKivApp;
class DocCommandHost;
class KivData;

class SelectionCommands : public CommandTarget {
 public:
  SelectionCommands(DocCommandHost& doc, CKivApp* app);

  // Flags are the key bits of the gesture's last mouse message; only kMouseFlagCtrl is read.
  struct HitEntry {
    KivData* layer = nullptr;
    std::vector<int> objects;
  };
  using HitList = std::vector<HitEntry>;
  void SelectAtPoint(int flags, const FPOINT& point);
  void SelectInRect(int flags, const FPOINT& a, const FPOINT& b);
  void SelectInPolygon(int flags, int n, const FPOINT* points);
  // The lasso's release: without Ctrl every user layer's selection is cleared; then the
  // objects whose shown information windows meet the outline are toggled.
  void SelectByInfoWindows(int flags, int n, const FPOINT* points);
  // The distance search: without Ctrl every user layer's selection is cleared; the edit
  // layer (or every selectable user layer) toggles its objects within radius metres of the
  // centre. circle receives the search circle in map coordinates. The number toggled; -1
  // without user layers or for a radius the centre cannot carry (after its message).
  int SelectByDistance(int flags, const FPOINT& centre, double radius, bool allLayers,
                       std::vector<FPOINT>& circle);
  // The nearest objects of geometry kind over every selectable user layer: equal distances
  // (within kHitTie) across layers all stay; the number of entries.
  int HitTestObjects(int kind, const FPOINT& point, HitList& hits);
  // Without Ctrl every layer's selection is cleared first; the hits are toggled; the count.
  int SelectNearestInLayers(int kind, const FPOINT& point, HitList& hits, int flags);
  // Hint 0 click, 1 click or drag, 2 as 1 and check the target layer.
  static void ShowNotFoundMessage(int hint);
  void OnStandardToolClick(const FPOINT& point);
  bool EditAttributesAt(const FPOINT& point);
  void SelectAllInEditLayer();
  void InvertEditLayerSelection();
  void DeselectAll();
  // Pulls *point onto the nearest vertex or segment of the snapping layers: 0 nothing, 1
  // vertex or point, 2 segment. skipObject/skipVertex name a vertex of the edit layer that
  // is being moved (0 and 0 skip nothing).
  int SnapPoint(FPOINT* point, int skipObject, int skipVertex);
  static constexpr double kHitTie = 1e-12;
  static constexpr const char* kNotFoundText = "データが見つかりません。\n";

 private:
  DocCommandHost& doc_;
  CKivApp* app_;
};
