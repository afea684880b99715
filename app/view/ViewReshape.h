// ViewReshape: what the view gives the reshape tools. It finds the edit layer whose lines
// they query, snaps with the dragged vertex left out and hands the vertex edits to the
// document's commands; it works on the document of the view it serves.
#pragma once

#include <vector>

#include "tools/VcToolHosts.h"

class ViewCommandHost;

class ViewReshape : public VcReshapeHost {
 public:
  explicit ViewReshape(ViewCommandHost& view) : view_(view) {}

  Gen* ReshapeLayer() const override;
  int SnapWorldPointExcept(FPOINT& point, int line, int vertex) override;
  void InsertVertexAt(const FPOINT& point, int line, int after) override;
  void MoveVertexTo(unsigned flags, const FPOINT& point, int line, int vertex) override;
  void MovePolygonNode(unsigned flags, const FPOINT& point, const std::vector<int>& lines,
                       const std::vector<int>& vertices, const std::vector<int>& kinds) override;
  bool DeleteVertexAt(const FPOINT& point, bool polygonMode) override;
  void DeleteVerticesInArea(const std::vector<int>& lines,
                            const std::vector<std::vector<int>>& vertices) override;
  void MoveVerticesInArea(double dx, double dy, const std::vector<int>& lines,
                          const std::vector<std::vector<int>>& vertices) override;

 private:
  ViewCommandHost& view_;
};
