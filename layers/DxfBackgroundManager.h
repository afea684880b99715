// DxfBackgroundManager: the DXF drawings opened as read-only backgrounds (data kind 19), a
// file-backed background (FileBackgroundManager.h) of Dxf layers. Every drawing is read in
// plane rectangular coordinates of a zone, scaled from its drawing unit to metres and
// converted to longitude and latitude on JGD2011 (and to Web Mercator while the map is
// shown so). A batch of files asks its options once, before the first file.
//
// A DXF background draws twice in each composition: its figures in the line pass, its
// texts in the point and name pass.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "layers/FileBackgroundManager.h"

// The answers that hold for a batch of DXF backgrounds.
struct DxfOpenOptions {
  int unitCode = 2;  // 2 metre, 4 centimetre, 5 millimetre
  bool tokyoDatum = false;
  int planeZone = 0;  // 1-19; 0: none chosen (asked per file)
  bool zoneFromFileName = false;
};

// Loads one DXF as a background: the kind test, the load, the coordinate description and
// the conversions (Dxf::ConvertFromPlane); zoneFromFileName: the first two characters of
// the file name give the zone when they form one. Reports its own failures and then
// returns no layer.
OpenedLayer LoadDxfBackground(const std::string& path, const DxfOpenOptions& options);
// The kind's opener as the file dialogs name it: metres on JGD2011 with the zone given.
OpenedLayer OpenDxfBackground(const std::string& path, int dataKind, const OpenOptions& options = {});

class DxfBackgroundManager : public FileBackgroundManager {
 public:
  // The options of a batch, asked once before its first file; false cancels the batch.
  using DxfOptionsAsker = std::function<bool(DxfOpenOptions& answers)>;
  // Tells the drawer of a layer which of its two passes comes next.
  using TextPassSetter = std::function<void(KivData& layer, bool texts)>;

  DxfBackgroundManager(ManagerHost& doc, DrawerMaker makeDrawer, TextPassSetter setTextPass,
                       DxfOptionsAsker ask = nullptr);

  // The options once (without an asker: metres, JGD2011, the zone asked per file), then
  // every file not open already, in order; one refresh after the batch.
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  // The same with options given (the work file, the map pick); nothing is asked.
  bool OpenFilesWith(const std::vector<std::string>& paths, const DxfOpenOptions& options);
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;

 protected:
  bool IsLayerOfKind(const KivData& layer) const override;
  void ToMapCoordinates(KivData& layer) override;

 private:
  TextPassSetter setTextPass_;
  DxfOptionsAsker ask_;
};
