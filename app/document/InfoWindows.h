// The document's information windows and their two commands ("情報ウィンドウを全て開く",
// "情報ウィンドウ・リストを全て閉じる"): opening them from the information tool, for every
// object in view and from the data windows, the two text styles they are drawn in, the
// closing of every leader window and data window, and the link files of the link-file mode.
// The windows join the leader windows of the furniture registry.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "app/CommandTarget.h"
#include "common/FPoint.h"
#include "common/FontInfo.h"

class CAttrInfoDlg;
class CKivApp;
class CKivView;
class DocCommandHost;
class FurnitureRegistry;
class Gen;
class InfoWindowHost;
class LeaderWindows;
class QMainWindow;
struct ObjectRef;

class InfoWindows : public CommandTarget {
 public:
  // The two styles: normal size ("fontInfo") and maximised ("fontInfo2").
  static constexpr int kInfoStyleNormal = 0;
  static constexpr int kInfoStyleMaximised = 1;

  // doc: the user layers and the display settings; furniture: the list the windows join;
  // leaders: the objects under a point; host: what the windows ask of the document and the
  // view, which outlives them; app: the view and main window (none in tests without one).
  InfoWindows(DocCommandHost& doc, FurnitureRegistry& furniture, LeaderWindows& leaders, InfoWindowHost* host,
              CKivApp* app);
  InfoWindows(const InfoWindows&) = delete;
  InfoWindows& operator=(const InfoWindows&) = delete;

  // Fills style index from its settings text: the defaults first, then, with 9 or 10
  // comma-separated fields, every value of the text (the background colour only from a
  // tenth field).
  void ReadTextStyleSetting(std::string_view text, int index);
  FontInfo& InfoTextStyle(int index) { return styles_[static_cast<std::size_t>(index)]; }
  const FontInfo& InfoTextStyle(int index) const { return styles_[static_cast<std::size_t>(index)]; }
  // Stores style as the enlarged or the normal style: true when it differed.
  bool SetInfoWindowStyle(const FontInfo& style, bool enlarged);

  // Makes the information window of target in format and size index (not shown, not drawn
  // a line for) and appends it to the leader windows; none when its window cannot be made.
  CAttrInfoDlg* CreateInfoWindow(const ObjectRef& target, int format, int sizeIndex);
  // The window of target in the display settings' format and size, shown, with its line
  // when the information windows' lines are on.
  CAttrInfoDlg* OpenInfoWindow(const ObjectRef& target);
  // The click of the information tool: the objects under the point (of every layer, or of
  // the edit layer, as the view's target choice says) open a cascade of windows; none: the
  // not-found message.
  void OpenInfoWindowsAt(const FPOINT& point);
  // "情報ウィンドウを全て開く": a window for every object of the edit layer in view that has
  // none shown, at its anchor.
  void OpenAllInfoWindows();
  // An object picked in a data window: nothing when the most recent shown leader window is
  // its; otherwise that window makes way for the object's window at its place (or the new
  // one opens at the top right of the view).
  void ShowInfoWindowFor(Gen* layer, int index);
  // "情報ウィンドウ・リストを全て閉じる": every leader window closed and every user layer's
  // data windows hidden; and whether there is any of them to close.
  void CloseInfoWindowsAndLists();
  bool AnyInfoWindowOrListShown() const;
  // The link files of the objects under the point opened; none there: the not-found message.
  void OpenLinksAt(const FPOINT& point);

 private:
  void MapInfoWindowCommands();
  CKivView* View() const;
  QMainWindow* MainWindow() const;

  DocCommandHost& doc_;
  FurnitureRegistry& furniture_;
  LeaderWindows& leaders_;
  InfoWindowHost* host_;
  CKivApp* app_;
  std::array<FontInfo, 2> styles_;
};
