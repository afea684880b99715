// The background commands of the File menu for the national vector data: the vector open
// menu (33101), then the opener of the chosen kind (fundamental geospatial data by folder,
// the other kinds by file dialog); and the vector close menu (33102), then the close list of
// the chosen kind; and the same two menus for the raster images (33103, 33104).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CommandTarget.h"

class DocCommandHost;

class BackgroundCommands : public CommandTarget {
 public:
  // The document's file-dialog opener of a data kind, and its close list of a kind's files.
  using OpenFilesOfKind = std::function<void(int dataKind)>;
  using ShowCloseList = std::function<void(int dataKind)>;
  // Closes every file of a kind (the GSI tile images).
  using CloseKind = std::function<void(int dataKind)>;
  BackgroundCommands(DocCommandHost& doc, OpenFilesOfKind openFiles, ShowCloseList showCloseList,
                     CloseKind closeKind = nullptr);

  // The picks of files on the map that the menus start (the view's starters); a pick without
  // its function is not offered and the command ends. Those given a folder start in it and
  // store the chosen folder back.
  struct AreaPicks {
    std::function<void(std::string& folder)> openDxf;
    std::function<void()> closeDxf;
    std::function<void(std::string& folder)> openWatchizu;
    std::function<void(std::string& folder)> openGsiTiles;
  };
  void SetAreaPicks(AreaPicks picks) { picks_ = std::move(picks); }

  // The vector open menu, then the opener of the chosen kind.
  void OnOpenVectorBackground();
  // Kinds 25-27: the folder dialog, the ".xml" files of the folder and its direct
  // subfolders in the file list dialog, then the sheets open; the folder becomes the kind's
  // last folder. "%sがありません。" when the folder offers none. Other kinds do nothing.
  void OpenBackgroundFolder(int dataKind);
  // The vector close menu with the kinds that are not open greyed, then the close list of
  // the chosen kind.
  void OnCloseVectorBackground();
  // The raster open menu, then the file dialog of the chosen kind; the map-viewer and GSI
  // tile images are picked by area on the map.
  void OnOpenRasterBackground();
  // The raster close menu with the kinds without images greyed: the GSI tile images after a
  // question, every other kind through its close list.
  void OnCloseRasterBackground();

 private:
  DocCommandHost& doc_;
  OpenFilesOfKind openFiles_;
  ShowCloseList showCloseList_;
  CloseKind closeKind_;
  AreaPicks picks_;
  // Starts a pick given a folder, with the last folder of its kind, and keeps the folder.
  void StartPickInFolder(const std::function<void(std::string&)>& pick, int lastFolder);
};
