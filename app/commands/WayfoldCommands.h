// The document's side of the file link with the outside navigation application: reading
// the link settings, the poll of the request file (open the work file it names, search the
// layer it names, show the condition), the command that sets Wayfold's path, and the reply
// with the keywords of the selection. The document holds one, which keeps the link's state
// for the run.
#pragma once

#include "fielddata/WayfoldLink.h"

class CKivApp;
class CKivDoc;

class WayfoldCommands {
 public:
  // app: the view whose timer polls and the frame that parents the path dialog; none in
  // tests without an application.
  WayfoldCommands(CKivDoc& doc, CKivApp* app) : doc_(doc), app_(app) {}
  WayfoldCommands(const WayfoldCommands&) = delete;
  WayfoldCommands& operator=(const WayfoldCommands&) = delete;

  // Reads the link's ini beside the program (or at Link().iniPath when set); when it
  // exists the view's link timer starts, and a Wayfold path gives the request and reply
  // files.
  void ReadWayfoldLinkSettings();
  // One tick of the link timer: a new request is carried out.
  void PollWayfoldLink();
  // Command 33064: Wayfold's path into the ini.
  void OnWayfoldPathSetting();
  // While the link is on: the keywords of the selection onto the clipboard and into the
  // reply file.
  void SendSelectedKeywords();
  WayfoldLink& Link() { return link_; }
  bool IsWayfoldLinkOn() const { return link_.timerStarted; }

 private:
  CKivDoc& doc_;
  CKivApp* app_;
  WayfoldLink link_;
};
