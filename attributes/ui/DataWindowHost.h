// DataWindowHost: what the list windows of a user layer need of the program around them:
// the main window, the map view's centring and repaints, the document's edits of the edit
// layer's selection, and the bookkeeping after a change made from a window. The application
// implements it once; tests install one that records.
#pragma once

#include <vector>

#include "common/FPoint.h"

class Gen;
class QWidget;

class DataWindowHost {
 public:
  virtual ~DataWindowHost() = default;

  // The parent of the windows and the origin of their work-file rectangles; may be null.
  virtual QWidget* MainWindow() const = 0;
  virtual bool IsEditLayer(const Gen& layer) const = 0;
  virtual bool IsReadOnly(const Gen& layer) const = 0;

  // Moves the map centre to the middle of rect; true when the map moved.
  virtual bool CentreOnRect(const FRECT& rect) = 0;
  // Repaints the whole extent of layer.
  virtual void InvalidateLayer(Gen& layer) = 0;

  // The document's edits of the edit layer's selection (the windows call them only for the
  // edit layer): delete with undo, and copy to the clipboard.
  virtual void DeleteSelection(Gen& layer) = 0;
  virtual void CopySelection(Gen& layer) = 0;
  // After an object's attributes were changed through its form from window sender: the
  // changed objects repainted, the layer's other windows refreshed, one modification
  // counted and the title updated.
  virtual void AfterAttributeChange(Gen& layer, QWidget* sender) = 0;
  // After a joined CSV value was changed from window sender: the changed objects
  // repainted and the layer's other windows refreshed (the title is left alone).
  virtual void AfterJoinedValueChange(Gen& /*layer*/, QWidget* /*sender*/) {}
  // After records were pasted onto rows: the title updated, the map composed again.
  virtual void AfterRecordPaste(Gen& layer) = 0;
  // Ctrl+Z and Ctrl+Y in a list go to the document's undo and redo.
  virtual void Undo() = 0;
  virtual void Redo() = 0;

  // The information window of an object (nothing until such windows exist), and the
  // selected keywords handed to the outside navigation link.
  virtual void ShowInfoWindowFor(Gen& layer, int index) = 0;
  virtual void SendSelectedKeywords() = 0;

  // The visible attribute list windows of the other user layers, for cascading a new one.
  virtual std::vector<const QWidget*> OtherAttrListWindows(const Gen& layer) const = 0;

  // A menu command sent to the map view (the joined-table list's search buttons).
  virtual void RunViewCommand(int /*id*/) {}
};
