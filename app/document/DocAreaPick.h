// The document's side of picking background files on the map: the files whose frames a
// dragged rectangle touches are opened after the count question, and open elevation meshes
// and DXF quarter sheets inside a rectangle are closed. The view shows the frames and the
// area tool and hands the rectangle here; the document holds one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/FPoint.h"

class BackgroundCloser;
class ManagerHost;
class WtzDraw;
struct MeshFrameSource;

class DocAreaPick {
 public:
  // chosenElevationKind: the elevation kind last chosen in the elevation menus, whose
  // meshes a close pick takes.
  DocAreaPick(ManagerHost& host, BackgroundCloser& closer, std::function<int()> chosenElevationKind);
  DocAreaPick(const DocAreaPick&) = delete;
  DocAreaPick& operator=(const DocAreaPick&) = delete;

  // The rectangle dragged over the frames of a pick, its corners in map coordinates in any
  // order. OpenFilesInArea: the files whose frames it overlaps, after the count question
  // (none for the map-viewer images of kind 48), into the elevation background of a mesh
  // kind 35-44 or the images of kind 48 or 49; saved GSI tiles replace those opened before.
  void OpenFilesInArea(const WtzDraw& frames, const FPOINT& a, const FPOINT& b, int dataKind);
  // The DXF quarter sheets whose frames it overlaps, after the count question, in metres on
  // JGD2011 in the zone their names give; the pick ends when one opened.
  void OpenDxfInArea(const WtzDraw& frames, const FPOINT& a, const FPOINT& b);
  // The meshes of the chosen elevation kind that it overlaps close; the frames show the
  // meshes left.
  void CloseDemMeshesInArea(WtzDraw& frames, const FPOINT& a, const FPOINT& b);
  // The DXF backgrounds named by quarter sheets that it overlaps close; the frames show the
  // sheets left.
  void CloseDxfSheetsInArea(WtzDraw& frames, const FPOINT& a, const FPOINT& b);
  // The meshes of an elevation kind as frames of the pick (map coordinates).
  std::vector<MeshFrameSource> DemMeshFrames(int dataKind) const;
  // The paths of the open DXF backgrounds, the most recently opened first.
  std::vector<std::string> OpenDxfPaths() const;

 private:
  ManagerHost& host_;
  BackgroundCloser& closer_;
  std::function<int()> chosenElevationKind_;
};
