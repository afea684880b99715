// ViewEditTools: what the view gives the transform tools, the extend/trim tool and the join
// tool. It reads the selection's outline and vertices, the nodes and line ends of the edit
// layer, hands the operations the tools end in to the document, draws and repaints the
// previews of moved texts and vector marks, and runs an Edit command again after an
// operation. It works on the document of the view it serves; the line list opens next to the
// view inside the application's main window.
#pragma once

#include <vector>

#include "tools/VcToolHosts.h"

class CKivApp;
class ViewCommandHost;

class ViewEditTools : public VcEditToolHost {
 public:
  // app: the application whose main window bounds the line list; null without one.
  ViewEditTools(ViewCommandHost& view, CKivApp* app) : view_(view), app_(app) {}

  void CollectSelectedGeometry(std::vector<FPOINT>& points) const override;
  bool NearestSelectedVertex(const FPOINT& point, FPOINT& vertex) const override;
  void MoveSelection(double dx, double dy) override;
  void CopySelection(double dx, double dy) override;
  void ScaleSelection(const FPOINT& origin, double fx, double fy) override;
  void RotateSelection(const FPOINT& origin, double radians) override;
  void RepeatCommand(int command) override;
  int FindLineEndsInArea(const FRECT& area, std::vector<int>& lines, std::vector<int>& ends) override;
  int FindNearestLineEnd(const FPOINT& point, int& line, int& end) override;
  void ToggleLines(const std::vector<int>& lines) override;
  bool ExtendTrimAtPoint(const std::vector<int>& lines, const std::vector<int>& ends,
                         const FPOINT& point) override;
  void DeselectEditLayer() override;
  void DrawSelectedTextPreview(platform::Dc& dc, double dx, double dy, double radians) override;
  bool EditLayerDrawsVectorMarks() const override;
  void DrawVectorMarkOutline(platform::Dc& dc, int point, int code, double dx, double dy) override;
  bool VectorMarkOutlineRect(int point, int code, double dx, double dy, RECT& rect) const override;
  void InvalidateSelectedTextPreview(double dx, double dy, double radians) override;
  bool IsEditLayerSelectableNow() const override;
  void SelectEditLayerNodesInRect(unsigned flags, const FPOINT& a, const FPOINT& b) override;
  void SelectEditLayerNodeAtPoint(unsigned flags, const FPOINT& point) override;
  int FindNodeLineEnds(const FPOINT& point, std::vector<int>& lines, std::vector<int>& ends) override;
  void ToggleLinesAndNode(const std::vector<int>& lines, int node) override;
  bool ChooseLinesFromList(const POINT& client, const std::vector<int>& lines) override;

 private:
  ViewCommandHost& view_;
  CKivApp* app_;
};
