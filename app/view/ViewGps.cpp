// GPS navigation of the map view: the two commands, the one-second poll and the following
// of the position.
#include "app/view/ViewGps.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

#include "app/AppSettings.h"
#include "app/document/CKivDoc.h"
#include "app/commands/ExchangeCommands.h"
#include "common/Messages.h"
#include "common/WebMercator.h"
#include "draw/GpsDraw.h"
#include "fielddata/GpsNmea.h"
#include "fielddata/ui/CGpsNmeaDlg.h"
#include "layers/gpx/GpxLayerBuild.h"
#include "platform/Settings.h"
#include "tools/VcTool.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kGpsStartCommand = 33015;
constexpr int kGpsEndCommand = 33016;
constexpr const char* kGpsSettingsKey = "gpsNmea";
constexpr const char* kReceiverSilent = "GPSとの通信に失敗しました。\nCOMポートの設定を確認して下さい。";
// Pixels around the followed positions that a repaint covers (the position's circles).
constexpr int kFollowMargin = 32;
// Pixels around the track that the end of navigation repaints.
constexpr int kEndRepaintMargin = 4;

}  // namespace

ViewGps::ViewGps(ViewCommandHost& view, QObject& timerReceiver)
    : view_(view),
      timerReceiver_(timerReceiver),
      gps_(std::make_unique<GpsNmea>()),
      gpsDraw_(std::make_unique<GpsDraw>()) {
  // The settings come in before any command can run, so the first start dialog already opens on
  // what was saved last.
  gps_->ParseSettings(
      platform::Settings::Instance().GetString(AppSettings::kSettingsSection, kGpsSettingsKey, ""));
}

ViewGps::~ViewGps() {
  // The timer stops first, so no tick can reach the receiver object while this one goes. Settings
  // are written again here because they may have changed through Gps() since the last start.
  gpsTimer_.stop();
  SaveGpsSettings();
}

ViewCommands ViewGps::Commands() {
  // The running timer is the one sign that navigation is on, so one of the two commands is enabled
  // at any time.
  return {
      {kGpsStartCommand, [this] { OnGpsStart(); }, [this](CommandUI& ui) { ui.Enable(!gpsTimer_.isActive()); }},
      {kGpsEndCommand, [this] { OnGpsEnd(); }, [this](CommandUI& ui) { ui.Enable(gpsTimer_.isActive()); }},
  };
}

void ViewGps::SaveGpsSettings() {
  platform::Settings::Instance().SetString(AppSettings::kSettingsSection, kGpsSettingsKey,
                                           gps_->FormatSettings());
}

void ViewGps::OnGpsStart() {
  if (gpsTimer_.isActive()) return;
  CGpsNmeaDlg dialog(gps_->Settings(), view_.DialogParent());
  if (dialog.exec() != QDialog::Accepted) return;
  // Saved before the receiver is started, so the user's choices are kept even when Start fails.
  // After a failure the timer stays off and the start command remains enabled.
  SaveGpsSettings();
  if (!gps_->Start()) return;
  gpsDraw_->SetShowTrack(gps_->Settings().showTrack != 0);
  gpsTimer_.start(kGpsPollMilliseconds, &timerReceiver_);
  gpsEmptyPolls_ = 0;
  // Mode 1 has the first position followed even if it falls on the pixel followed last. It also
  // keeps gpsFollowedWorld_, still left from an earlier run or zero, out of the repainted area.
  gpsRedrawMode_ = 1;
  gpsLastResult_ = -1;
}

void ViewGps::OnGpsEnd() {
  if (!gpsTimer_.isActive()) return;
  gpsTimer_.stop();
  gps_->Stop();
  FRECT drawn;
  // Must be read before FinishGpsTrack, which empties the track.
  const bool hadTrack = !gps_->Track().empty();
  FinishGpsTrack();
  // The drawn area has to be fetched before Clear; then the repaint wipes the track from the map.
  if (hadTrack && gpsDraw_->GetRedrawRect(drawn)) {
    gpsDraw_->Clear();
    view_.InvalidateWorldRect(drawn, kEndRepaintMargin);
  }
}

void ViewGps::FinishGpsTrack() {
  // The poll has stopped: nothing changes the track while the layers' dialogs are open.
  const std::vector<GpsNmea::TrackPoint>& track = gps_->Track();
  const GpsSettings& settings = gps_->Settings();
  CKivDoc* doc = view_.GetDocument();
  if (!track.empty()) {
    if (doc != nullptr && settings.pointLayer != 0) {
      BuildGpsLogLayers(*doc, track, formats::gpx::kGpsLogPoints, settings.pointLayerName);
    }
    // A line needs two points: a track of one point can give a point layer but no line layer.
    if (doc != nullptr && settings.lineLayer != 0 && track.size() >= 2) {
      BuildGpsLogLayers(*doc, track, formats::gpx::kGpsLogLine, settings.lineLayerName);
    }
    gps_->WriteGpx();
  }
  // Comes last because track refers to the receiver's own list. It also runs for an empty track,
  // so the next start begins afresh.
  gps_->Reset();
}

void ViewGps::OnGpsTimer() {
  const int result = gps_->Poll();
  if (result == kGpsPollNothing) {
    // Ten empty polls in a row are let pass and the eleventh ends navigation, about eleven seconds
    // at one poll a second.
    if (++gpsEmptyPolls_ <= kGpsSilentPolls) return;
    // The receiver fell silent: navigation stops, but what it logged so far is kept as the
    // end command would keep it, and the drawn track stays on the map.
    gpsTimer_.stop();
    gps_->Stop();
    gpsEmptyPolls_ = 0;
    ShowWarning("%s", kReceiverSilent);
    FinishGpsTrack();
    return;
  }
  if (result == kGpsPollNoPosition || result == kGpsPollNewPoint) {
    FPOINT point;
    if (gps_->LastPoint(point)) {
      // Only a new point lengthens the track. Without a fix the last known point is still
      // followed, but drawn as having none.
      if (result == kGpsPollNewPoint) gpsDraw_->AddPoint(point);
      gpsDraw_->SetFix(result == kGpsPollNewPoint);
      // Gaining or losing the fix changes the mark even when the position stands still, so mode 2
      // forces one repaint. A pending mode 1 is left as it is.
      if (result != gpsLastResult_) {
        gpsLastResult_ = result;
        if (gpsRedrawMode_ == 0) gpsRedrawMode_ = 2;
      }
      VcTool* tool = view_.Track() != nullptr ? view_.Track()->CurrentTool() : nullptr;
      // While the user pans with the space key the map is not pulled back. The point is already
      // logged, and the redraw mode stays pending until following resumes.
      if (tool == nullptr || !tool->IsSpacePanning()) FollowGpsPosition(point);
    }
  }
  gpsEmptyPolls_ = 0;
}

void ViewGps::FollowGpsPosition(const FPOINT& lonLat) {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  FPOINT world = lonLat;
  if (track->WebMercator()) LonLatToMercator(lonLat, world);
  POINT device{};
  // Leaving here keeps the redraw mode and the last followed position, so the next poll tries
  // again.
  if (!track->WorldToDevice(world, device)) return;
  const double sx = track->ScaleX();
  const double sy = track->ScaleY();
  const bool samePixel = device.x == gpsFollowedDevice_.x && device.y == gpsFollowedDevice_.y;
  // The world distance is tested besides the pixel, because after a scroll another place can lie
  // on the same pixel. With a scale of 0.5 pixels per unit, a move under 2 units counts as none. A
  // zero scale makes the test fail, so the position is followed.
  const bool movedLessThanPixel = sx != 0.0 && sy != 0.0 && std::fabs(world.x - gpsFollowedWorld_.x) < 1.0 / sx &&
                                  std::fabs(world.y - gpsFollowedWorld_.y) < 1.0 / std::fabs(sy);
  if (gpsRedrawMode_ == 0 && samePixel && movedLessThanPixel) return;
  bool moved = false;
  if (gps_->Settings().centre != 0) moved = track->MoveCentreTo(world);
  if (!moved) {
    FRECT r{world.x, world.y, world.x, world.y};
    // The box spans the old and the new position so that the old mark is erased too: from x 100 to
    // x 103 it covers 100 to 103, plus the margin.
    if (gpsRedrawMode_ != 1) {
      r = {std::min(world.x, gpsFollowedWorld_.x), std::min(world.y, gpsFollowedWorld_.y),
           std::max(world.x, gpsFollowedWorld_.x), std::max(world.y, gpsFollowedWorld_.y)};
    }
    view_.InvalidateWorldRect(r, kFollowMargin);
  }
  gpsRedrawMode_ = 0;
  gpsFollowedWorld_ = world;
  // Moving the centre changed the transform, so the pixel is worked out again; the old one would
  // spoil the next samePixel test.
  if (moved) track->WorldToDevice(world, device);
  gpsFollowedDevice_ = device;
}
