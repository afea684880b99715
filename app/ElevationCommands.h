// The elevation commands of the background menu: the elevation open menu (33105) and the
// opener of the chosen kind, the elevation close menu (33106) and the close list of the
// chosen kind, and the background save menu (33107) with the save of a mesh kind as an own
// elevation file.
//
// The mesh kinds 35 to 44 are chosen by area on the map once the area opener and closer
// exist; until then their files are chosen in a file dialog of the kind's extension and
// closed through the close list, like the GeoTIFF and ASTER kinds (OpenMeshFilesByDialog).
#pragma once

#include <functional>
#include <string>

#include "app/CommandTarget.h"

class CKivDoc;

class ElevationCommands : public CommandTarget {
 public:
  static constexpr int kOpenCommand = 33105;
  static constexpr int kCloseCommand = 33106;
  static constexpr int kSaveCommand = 33107;

  // showCloseList: the close list of a kind's files.
  ElevationCommands(CKivDoc& doc, std::function<void(int dataKind)> showCloseList);

  void OnOpenElevation();
  void OnCloseElevation();
  void OnSaveBackgroundAs();
  // The kinds 35-44: a multi-select dialog of the kind's extension in its last folder.
  void OpenMeshFilesByDialog(int dataKind);
  // The save dialog of an own elevation file, then the save of the kind (35-44); the
  // failure is reported.
  void SaveElevationAsVle(int dataKind);
  // The kind last chosen in the elevation open or close menu (the area tools act on it).
  int LastChosenKind() const { return lastKind_; }

 private:
  CKivDoc& doc_;
  std::function<void(int dataKind)> showCloseList_;
  int lastKind_ = 0;
};
