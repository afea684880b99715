// The elevation commands of the background menu: the elevation open menu (33105) and the
// opener of the chosen kind, the elevation close menu (33106) and the close list of the
// chosen kind, and the background save menu (33107) with the save of a mesh kind as an own
// elevation file.
//
// The files of the mesh kinds 35 to 44 are picked by area on the map, and their meshes
// closed the same way, through the view's starters; without a view (the document alone)
// they are chosen in a file dialog of the kind's extension and closed through the close
// list, like the GeoTIFF and ASTER kinds.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/CommandTarget.h"

class CKivDoc;
class ElevationLegends;
class QWidget;

class ElevationCommands : public CommandTarget {
 public:
  static constexpr int kOpenCommand = 33105;
  static constexpr int kCloseCommand = 33106;
  static constexpr int kSaveCommand = 33107;

  // showCloseList: the close list of a kind's files; mainWindow: the owner of the elevation
  // legends (none: no legends, as in tests of the document alone).
  ElevationCommands(CKivDoc& doc, std::function<void(int dataKind)> showCloseList,
                    std::function<QWidget*()> mainWindow = {});
  ~ElevationCommands() override;

  // The view's picks on the map of a mesh kind's files (starting in the kind's last folder,
  // which they store back) and of its open meshes.
  struct AreaPicks {
    std::function<void(std::string& folder, int dataKind)> openMeshes;
    std::function<void(int dataKind)> closeMeshes;
  };
  void SetAreaPicks(AreaPicks picks) { picks_ = std::move(picks); }

  void OnOpenElevation();
  void OnCloseElevation();
  void OnSaveBackgroundAs();
  // The kinds 35-44: a multi-select dialog of the kind's extension in its last folder.
  void OpenMeshFilesByDialog(int dataKind);
  // The save dialog of an own elevation file, then the save of the kind (35-44); the
  // failure is reported.
  void SaveElevationAsVle(int dataKind);
  // Before a work file is written: for each mesh kind whose meshes come from several files,
  // the offer to save them as one own elevation file, so the work file names that file.
  void OfferVlePacking();
  // The kind last chosen in the elevation open or close menu (the area tools act on it).
  int LastChosenKind() const { return lastKind_; }
  void SetLastChosenKind(int dataKind) { lastKind_ = dataKind; }

  // The relief dialog of a kind (35-46): method 0 relief with shading, 1 equal-interval
  // relief (kind 44 only); after OK the kind's legend is made anew.
  void ShowReliefDialog(int dataKind, int method);
  // The layer panel's display-settings button on an elevation kind: for the 0.5 m laser
  // kind the choice of method first.
  void ShowReliefFromPanel(int dataKind);
  // The legends of the elevation backgrounds; nullptr without a main window.
  ElevationLegends* Legends() const { return legends_.get(); }

 private:
  CKivDoc& doc_;
  std::function<void(int dataKind)> showCloseList_;
  int lastKind_ = 0;
  AreaPicks picks_;
  std::unique_ptr<ElevationLegends> legends_;
};
