// ViewGps: GPS navigation of the map view. It owns the receiver and its settings (kept in the
// profile value "gpsNmea", read when it is made and written when it goes), the drawn
// position and track, and the one-second poll; it runs the two commands and keeps the map on
// the position. The poll's timer events arrive at the object given as their receiver (the
// view), which hands them to OnGpsTimer.
#pragma once

#include <QBasicTimer>

#include <memory>

#include "app/view/ViewCommandHost.h"
#include "common/FPoint.h"

class GpsDraw;
class GpsNmea;
class QObject;

class ViewGps {
 public:
  // Polls that found nothing in a row; more than kGpsSilentPolls stop navigation.
  static constexpr int kGpsSilentPolls = 10;
  static constexpr int kGpsPollMilliseconds = 1000;

  ViewGps(ViewCommandHost& view, QObject& timerReceiver);
  ~ViewGps();

  // The receiver and its settings, and the drawn position and track.
  GpsNmea& Gps() const { return *gps_; }
  GpsDraw& GpsDrawer() const { return *gpsDraw_; }
  // Commands 33015 and 33016.
  ViewCommands Commands();
  // The poll runs; the id of its timer events.
  bool IsPolling() const { return gpsTimer_.isActive(); }
  int TimerId() const { return gpsTimer_.timerId(); }
  // Command 33015: the dialog, then the receiver and the one-second poll.
  void OnGpsStart();
  // Command 33016: the poll ends and the track becomes what the settings ask for.
  void OnGpsEnd();
  // One poll of the receiver (the GPS timer's tick).
  void OnGpsTimer();
  // Keeps the map on the position (degrees): moved to it when the settings centre it,
  // otherwise the area from the last followed position to it repainted.
  void FollowGpsPosition(const FPOINT& lonLat);

 private:
  // The track's layers and GPX file as the settings ask, then an empty track.
  void FinishGpsTrack();
  void SaveGpsSettings();

  ViewCommandHost& view_;
  QObject& timerReceiver_;
  QBasicTimer gpsTimer_;
  std::unique_ptr<GpsNmea> gps_;
  std::unique_ptr<GpsDraw> gpsDraw_;
  int gpsEmptyPolls_ = 0;
  int gpsLastResult_ = -1;
  // 1 first position after the start, 2 repaint from the previous position, 0 only when moved.
  int gpsRedrawMode_ = 1;
  FPOINT gpsFollowedWorld_{};
  POINT gpsFollowedDevice_{};
};
