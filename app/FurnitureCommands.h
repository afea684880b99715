// The commands of the map's furniture: the information-window display settings dialog
// (32925), modal over the main window; the scale bar (32981) and the north arrow (32956),
// each created for the map view on first use or edited when there is one.
#pragma once

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;

class FurnitureCommands : public CommandTarget {
 public:
  FurnitureCommands(DocCommandHost& doc, CKivApp* app);

  void OnInfoModeSettings();
  void OnScaleBar();
  void OnNorthArrow();

 private:
  DocCommandHost& doc_;
  CKivApp* app_;
};
