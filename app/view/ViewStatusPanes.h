// ViewStatusPanes: the status bar's panes that follow the map view: the scale, the scale bar
// (a picture redrawn only when the ground resolution or the pane's size changed), the cursor's
// coordinates and its elevation. Their update handlers run before the bar shows and on idle;
// it keeps the scale bar's picture and the resolution it was drawn for.
#pragma once

#include <QPixmap>

#include "app/view/ViewCommandHost.h"

class CKivView;

class ViewStatusPanes {
 public:
  explicit ViewStatusPanes(CKivView& view) : view_(view) {}

  // The update handlers of the four panes.
  ViewCommands Commands();
  void OnUpdateScalePane(CommandUI& ui);
  void OnUpdateScaleBarPane(CommandUI& ui);
  void OnUpdateCoordinatePane(CommandUI& ui);
  void OnUpdateElevationPane(CommandUI& ui);

 private:
  CKivView& view_;
  double scaleBarResolution_ = 0.0;
  QPixmap scaleBarPicture_;
};
