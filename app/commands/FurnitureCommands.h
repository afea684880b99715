// The commands of the map's furniture: the information-window display settings dialog
// (32925), modal over the main window; the scale bar (32981) and the north arrow (32956),
// each created for the map view on first use or edited when there is one; the title and
// legend list windows (32951, 32961); the link-menu list window (32991).
#pragma once

#include "app/CommandTarget.h"

#include <string>

class CAzimuthDlg;
class CKivApp;
class CKivView;
class CScaleBarDlg;
class FurnitureRegistry;
class QWidget;
class DocCommandHost;

// The document's scale bar and north arrow objects, made (without a window) when there are
// none, with what they ask of the view and their editors wired.
CScaleBarDlg* EnsureScaleBar(FurnitureRegistry& furniture, CKivView& view, QWidget* frame);
CAzimuthDlg* EnsureNorthArrow(FurnitureRegistry& furniture, QWidget* frame);

class FurnitureCommands : public CommandTarget {
 public:
  FurnitureCommands(DocCommandHost& doc, CKivApp* app);

  void OnInfoModeSettings();
  void OnScaleBar();
  void OnNorthArrow();
  // The title (mode 1) or legend (mode 0) list window, made on first use.
  void OnShowList(int mode);
  // The link-menu list window, made on first use.
  void OnShowLinkMenuList();

 private:
  static bool ListShown(const QWidget* list);

  DocCommandHost& doc_;
  CKivApp* app_;
};
