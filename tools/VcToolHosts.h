// What the tool families hand over to, apart from the window itself (VcTrackView): each
// family's operations on the document and its dialogs, served by an object the view holds
// for that area. The tools reach them through the view's accessors (VcTrackView::Reshape()
// and the like); every operation has a default that does nothing, so a window without that
// area (a test's window) serves the tools as before.
#pragma once

#include <vector>

#include "common/FPoint.h"

class Gen;

// The reshape tools' hand-overs: the edit layer they query (a user layer of lines or
// polygons; none otherwise), snapping that leaves out the vertex being dragged, and the
// document's vertex edits.
class VcReshapeHost {
 public:
  virtual ~VcReshapeHost() = default;

  virtual Gen* ReshapeLayer() const { return nullptr; }
  // The snap kind (0 none, 1 vertex or point, 2 segment); the point replaced when not 0.
  virtual int SnapWorldPointExcept(FPOINT& /*point*/, int /*line*/, int /*vertex*/) { return 0; }
  virtual void InsertVertexAt(const FPOINT& /*point*/, int /*line*/, int /*after*/) {}
  virtual void MoveVertexTo(unsigned /*flags*/, const FPOINT& /*point*/, int /*line*/,
                            int /*vertex*/) {}
  virtual void MovePolygonNode(unsigned /*flags*/, const FPOINT& /*point*/,
                               const std::vector<int>& /*lines*/,
                               const std::vector<int>& /*vertices*/,
                               const std::vector<int>& /*kinds*/) {}
  virtual bool DeleteVertexAt(const FPOINT& /*point*/, bool /*polygonMode*/) { return false; }
  virtual void DeleteVerticesInArea(const std::vector<int>& /*lines*/,
                                    const std::vector<std::vector<int>>& /*vertices*/) {}
  virtual void MoveVerticesInArea(double /*dx*/, double /*dy*/, const std::vector<int>& /*lines*/,
                                  const std::vector<std::vector<int>>& /*vertices*/) {}
};
