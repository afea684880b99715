// LayerDrawer: what a layer asks of the drawer it owns. The layer keeps no display state of
// its own: its display and tooltip settings live in the drawer, and after a selection
// change it hands the repaint to the drawer. The drawers of the drawing code implement it
// (KivDraw); the layer never sees more of them than this.
#pragma once

#include <vector>

#include "attributes/TooltipSettings.h"
#include "common/FontInfo.h"
#include "common/VcCoord.h"
#include "layers/AttrListRow.h"
#include "layers/DrawSetting.h"

class QWidget;  // a data window that caused a change (only its identity is used)
namespace platform {
class Dc;
}

class LayerDrawer {
 public:
  virtual ~LayerDrawer() = default;

  // The current display settings; setters answer whether anything changed (see KivDraw).
  virtual const DrawSetting& DisplaySettings() const = 0;
  virtual bool SetDisplaySettings(const DrawSetting& settings) = 0;
  virtual bool SetLabelFont(const FontInfo& font) = 0;
  // The label font the drawer's class starts with; leaves font alone when it has none.
  virtual void GetDefaultLabelFont(FontInfo& font) const = 0;

  virtual const TooltipSettings& Tooltips() const = 0;
  virtual void SetTooltips(const TooltipSettings& settings) = 0;

  // Whether objects or labels of a geometry kind are shown at the current scale.
  virtual bool IsKindVisible(int kind) const = 0;
  // True when point marks are drawn as vector figures (their bounds are the redraw
  // rectangles).
  virtual bool HasVectorMarks() const = 0;
  // What the drawer leaves out, which the layer's hit tests leave out too: objects in no
  // colour class while the classes are shown with unmatched objects hidden, and every
  // object that is not selected while only the selection is shown.
  virtual bool HidesUnclassified() const = 0;
  virtual bool ShowsSelectedOnly() const = 0;

  // The layer's list and card windows: shows the selection; refreshes them except sender
  // and answers how many were refreshed.
  virtual void ShowSelectionData() = 0;
  virtual int RefreshDataWindows(QWidget* sender) = 0;
  // The rows a search over the joined table found, shown in the joined-table list; the
  // window that shows them (null when there is none).
  virtual QWidget* ShowJoinedCsvRows(const std::vector<AttrListRow>& /*rows*/) { return nullptr; }
  // The repaint after a selection change or an edit of the layer.
  virtual void RedrawAfterEdit(QWidget* sender) = 0;
  // The graphs take their values from the joined table (the layer's classification record
  // follows on its own side).
  virtual void UseCsvSource() {}

  // --- One composition (what the document's managers draw layers with) ---------------------
  // Draws the layer onto dc for transform: client is the whole target, update the part
  // drawn now, both in logical units.
  virtual void DrawOnto(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                        const RECT& update) = 0;
  // True when the visible part can be printed without translucency or pattern brushes.
  virtual bool CanPrintOpaque(const VcTransform&, const RECT&) { return true; }
  // Places the labels again for a printed page's transform and device rectangle, so that
  // the page shows them where it has room for them; a drawer without placed labels keeps
  // nothing.
  virtual void PrepareLabelPositions(const VcTransform&, const RECT&) {}
};
