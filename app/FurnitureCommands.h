// The commands of the map's furniture: the information-window display settings dialog
// (32925), modal over the main window; the scale bar (32981) and the north arrow (32956),
// each created for the map view on first use or edited when there is one; the title and
// legend list windows (32951, 32961).
#pragma once

#include "app/CommandTarget.h"

class CKivApp;
class QWidget;
class DocCommandHost;

class FurnitureCommands : public CommandTarget {
 public:
  FurnitureCommands(DocCommandHost& doc, CKivApp* app);

  void OnInfoModeSettings();
  void OnScaleBar();
  void OnNorthArrow();
  // The title (mode 1) or legend (mode 0) list window, made on first use.
  void OnShowList(int mode);

 private:
  static bool ListShown(const QWidget* list);

  DocCommandHost& doc_;
  CKivApp* app_;
};
