// ViewMarker: move to coordinates and the location marker. The View menu's coordinate entry
// moves the centre of the map to a typed point at the same scale and marks it with a pin;
// another command takes the pin away. It keeps the marked point (longitude, latitude, also
// in Web Mercator display), whether the map shows it and the dialog's entry form, all for
// the run; the view draws the pin over the map through DrawLocationMarker.
#pragma once

#include "app/view/ViewCommandHost.h"
#include "common/FPoint.h"

namespace platform {
class Dc;
}

class ViewMarker {
 public:
  explicit ViewMarker(ViewCommandHost& view) : view_(view) {}

  // Commands 32835 (move to coordinates) and 32836 (clear the marker).
  ViewCommands Commands();
  // The marker's point (longitude, latitude) and whether it shows.
  const FPOINT& MarkerPoint() const { return markerPoint_; }
  bool IsMarkerShown() const { return markerShown_ != 0; }
  void OnMoveToCoordinates();
  void OnClearMarker();
  // Draws the pin on its point (device units of the view's transform) once it was placed.
  void DrawLocationMarker(platform::Dc& dc) const;

 private:
  // The device rectangle the marker's picture covers, with a pixel around it.
  RECT MarkerRect() const;

  ViewCommandHost& view_;
  // A latitude of kNoMarkerLatitude: never placed.
  static constexpr double kNoMarkerLatitude = 9999.0;
  FPOINT markerPoint_{0.0, kNoMarkerLatitude};
  int markerShown_ = 0;
};
