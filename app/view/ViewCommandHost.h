// What the map view's command handlers ask of the view: its tool manager and pending
// operation, the tools they start and the prompts they show, the selection target, the
// overlays and repaints, the document, the settings and the window their dialogs stand over.
// The command handlers of each area (View*Commands) and the area objects the view holds
// (ViewToolHandlers, ViewEditTools, ViewImageAlign, ViewAreaPick, ViewGps...) work through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CommandTarget.h"
#include "common/FPoint.h"

class BlDraw;
class CKivDoc;
class GyoDraw;
class MeshDraw;
class QWidget;
class VcTrack;
class WtzDraw;
struct SysEnvSettings;

// One command of the view: its number, its handler (none for a status pane, which only has
// its update handler) and its update handler (none: enabled whenever it has a handler).
struct ViewCommand {
  int id = 0;
  std::function<void()> run;
  std::function<void(CommandUI&)> update;
};
using ViewCommands = std::vector<ViewCommand>;

class ViewCommandHost {
 public:
  virtual ~ViewCommandHost() = default;

  // Null for a view without a document.
  virtual CKivDoc* GetDocument() const = 0;
  // The tool manager; null before the view's first update.
  virtual VcTrack* Track() const = 0;
  // The pending operation a tool hands its result to; 0 when none.
  virtual int ViewMode() const = 0;
  virtual void SetViewMode(int mode) = 0;
  // Sets the pending operation, makes the tool current and shows the prompt.
  virtual void StartTool(int mode, int tool, const char* prompt) = 0;
  // Ends the pending operation, makes the pan tool current and shows its prompt.
  virtual void SetDefaultTool() = 0;
  // The origin tool of the scale and rotate operations, keeping the pending operation.
  virtual void StartOriginTool() = 0;
  // The text of the status bar's first pane.
  virtual void ShowPrompt(const std::string& text) = 0;
  // 0: the select commands work on the edit layer; 1: on all user layers.
  virtual int GetSelectionTarget() const = 0;
  virtual void SetSelectionTarget(int target) = 0;
  // The program's settings; null for a view without the application.
  virtual const SysEnvSettings* Environment() const = 0;
  // The "continuousExec" setting: an edit command starts again after its operation.
  virtual bool ContinuousExec() const = 0;
  // The overlays the view owns and draws over the map (the coastline map inside it).
  virtual GyoDraw& CoastlineMap() const = 0;
  virtual MeshDraw& MeshOverlay() const = 0;
  virtual BlDraw& GraticuleOverlay() const = 0;
  // The frames of candidate files that a pick on the map shows.
  virtual WtzDraw& FrameOverlay() const = 0;
  // The next paint draws the whole client area.
  virtual void RequestFullRedraw() = 0;
  // The map composed again and repainted; the window repainted from the composition.
  virtual void RedrawAll() = 0;
  virtual void InvalidateAll() = 0;
  // The world extent of the client area.
  virtual void GetViewExtent(FRECT& out) const = 0;
  // A logical rectangle repainted from the composition.
  virtual void InvalidateLogicalRect(const RECT& rect) = 0;
  // A world rectangle grown by margin pixels repainted from the composition.
  virtual void InvalidateWorldRect(const FRECT& r, int margin) = 0;
  // The background composed again over world rectangles and repainted there.
  virtual void RedrawBackgroundInRects(const std::vector<FRECT>& rects) = 0;
  // The home extent taken again from the data; with move, the map shows it.
  virtual bool UpdateFullExtent(bool move) = 0;
  // A client point (pixels of the viewport) as a logical point (the scroll position added),
  // and a logical point as a point of the screen.
  virtual POINT ClientToLogical(const POINT& client) const = 0;
  virtual void LogicalToScreen(POINT& p) const = 0;
  // The window the handlers' dialogs stand over.
  virtual QWidget* DialogParent() = 0;
};
