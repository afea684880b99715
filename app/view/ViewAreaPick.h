// ViewAreaPick: picking background files on the map. The starters show the frames of a
// folder's files (or of the open meshes and sheets) in the view's frame overlay and make the
// area tool current; the rectangle the user drags goes by the view mode to the document's
// openers and closers; the pick ends when another tool takes over, and the mesh overlay then
// gets back the settings it had. It keeps those settings while a pick shows its grid, and the
// map type and zoom level last chosen for reading saved GSI tiles (for the run).
#pragma once

#include <string>
#include <vector>

#include "draw/MeshDraw.h"
#include "tools/VcToolHosts.h"

class ViewCommandHost;

class ViewAreaPick : public VcAreaToolHost {
 public:
  static constexpr int kModeTileDownload = 42;
  static constexpr int kModeGsiTilesByArea = 43;
  static constexpr int kModeWatchizuByArea = 44;
  static constexpr int kModeDemByArea = 46;
  static constexpr int kModeCloseDemByArea = 47;
  static constexpr int kModeDxfByArea = 48;
  static constexpr int kModeCloseDxfByArea = 49;

  explicit ViewAreaPick(ViewCommandHost& view) : view_(view) {}

  // The pending area operations: the rectangle dragged with the area tool goes by the view
  // mode to the tile download (42), the openers of the files whose frames it touches (43 GSI
  // tiles, 44 map-viewer images, 46 elevation meshes, 48 DXF sheets) or the closers of the
  // meshes and sheets inside it (47, 49).
  void OnAreaTool(const FPOINT& a, const FPOINT& b) override;
  // The area pick of a tile download (pending operation 42), with the second-order mesh
  // grid, its codes and the sheet names shown for orientation.
  void StartTileDownloadArea();
  // The starters of picking files on the map. Those given a folder first ask for the folder
  // (starting at folder) and store the chosen one back into it; each lists the folder's
  // files, shows their frames and makes the area tool current. A missing file is reported
  // before the pick starts; false when no pick started.
  bool StartDxfByArea(std::string& folder);
  bool StartCloseDxfByArea(const std::vector<std::string>& paths);
  // dataKind: an elevation mesh kind 35-44, which the document keeps for the dragged area.
  bool StartDemByArea(std::string& folder, int dataKind);
  bool StartCloseDemByArea(int dataKind);
  bool StartWatchizuByArea(std::string& folder);
  bool StartGsiTilesByArea(std::string& folder);
  // Another tool took over: the frames go and the mesh overlay gets its settings back,
  // unless the view mode is one whose starter made the area tool current itself.
  void EndAreaPick();

 private:
  void ShowSheetGridForPick();
  // The frames are shown: the pick of mode starts with its prompt.
  void BeginAreaPick(int mode, const char* prompt, bool grid);

  ViewCommandHost& view_;
  // The mesh overlay's settings before an area pick changed them, while they are to be
  // given back.
  MeshDispSetting keptMeshSetting_{};
  bool meshSettingKept_ = false;
  // The map type and zoom level last chosen for reading saved GSI tiles; they last until
  // the program ends.
  static int gsiReadType_;
  static int gsiReadZoom_;
};
