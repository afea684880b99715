// What the tool families hand over to, apart from the window itself (VcTrackView): each
// family's operations on the document and its dialogs, served by an object the view holds
// for that area. The tools reach them through the view's accessors (VcTrackView::Reshape()
// and the like); every operation has a default that does nothing, so a window without that
// area (a test's window) serves the tools as before.
#pragma once

#include <vector>

#include "common/FPoint.h"

class Gen;
class ImgMap;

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

// The map-image placing tools' hand-overs.
class VcImageAlignHost {
 public:
  virtual ~VcImageAlignHost() = default;

  // The placed map images the tools may take (shown, not locked), topmost first.
  virtual std::vector<ImgMap*> AlignableImages() const { return {}; }
  // The document's current map image (null for none) and its change.
  virtual ImgMap* CurrentImage() const { return nullptr; }
  virtual void SetCurrentImage(ImgMap* /*image*/) {}
  // The hand-overs of the selection tool to the rotate and scale tools.
  virtual void BeginImageRotate() {}
  virtual void BeginImageZoom() {}
  // Typed rotation (pending operation 40) or scaling (41) of the current image; the view
  // opens the group, shows the dialog and commits or restores.
  virtual void RunImageNumericInput() {}
  // The aspect-mode dialog: true with the choice in mode when closed with OK.
  virtual bool ChooseImageAspect(int& /*mode*/) { return false; }
};

// The area tool's hand-over: its rectangle (two world corners) for a pending operation
// other than the print range.
class VcAreaToolHost {
 public:
  virtual ~VcAreaToolHost() = default;

  virtual void OnAreaTool(const FPOINT& /*a*/, const FPOINT& /*b*/) {}
};
