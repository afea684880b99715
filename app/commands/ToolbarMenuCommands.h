// The pop-up menus of the search, list, colour-class and image-point toolbar buttons: each
// built by ToolbarDropMenus from what is open and shown, run through the frame's routing;
// and command 32788, the last photo folder shown by the desktop.
#pragma once

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;

class ToolbarMenuCommands : public CommandTarget {
 public:
  ToolbarMenuCommands(DocCommandHost& doc, CKivApp* app);

  // The pop-up menu of a toolbar button (ToolbarDropMenus.h) at the mouse cursor: its items
  // run through the frame's routing, greyed where their command cannot run now.
  void ShowToolbarMenu(int button);

 private:
  DocCommandHost& doc_;
  CKivApp* app_;
};
