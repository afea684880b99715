// The GPS receiver of a map view: its settings (kept in the profile as one line of text),
// the port, the sentence parser, the track of positions and the two logs (the raw sentences
// and a GPX file of the track).
//
// A poll takes only what the port already holds, at most one receive buffer's worth; the
// rest waits for the next poll. The track keeps the fixes the receiver calls usable and
// that have a position; it is written and emptied only by the end of navigation
// (FinishTrack), never lost to a receiver that falls silent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "fielddata/Nmea.h"
#include "formats/gpx/GpxWriter.h"

struct GpsSettings {
  // The longest text the settings keep, in bytes (longer input is cut between characters).
  static constexpr std::size_t kMaxTextBytes = 259;

  int port = 1;         // 1 = COM1
  int centre = 1;       // keep the map centred on the position
  int showTrack = 1;
  int pointLayer = 0;   // a point layer of the track when navigation ends
  int lineLayer = 0;    // a line layer of the track when navigation ends
  int gpx = 0;          // write a GPX file
  int nmeaLog = 0;      // write the raw sentences
  std::string pointLayerName;
  std::string lineLayerName;
  std::string gpxPath;
  std::string nmeaLogPath;
};

// Poll results.
inline constexpr int kGpsPollNothing = 0;
inline constexpr int kGpsPollNoFix = 1;
inline constexpr int kGpsPollNoPosition = 2;
inline constexpr int kGpsPollNewPoint = 3;

class GpsNmea {
 public:
  // One poll's receive buffer, the terminating zero included.
  static constexpr std::size_t kReceiveBufferBytes = 8192;
  using TrackPoint = formats::gpx::GpsLogPoint;

  GpsNmea() = default;
  // Writes a GPX file of a track still held when it is on, closes the port and the log.
  ~GpsNmea();
  GpsNmea(const GpsNmea&) = delete;
  GpsNmea& operator=(const GpsNmea&) = delete;

  GpsSettings& Settings() { return settings_; }
  const GpsSettings& Settings() const { return settings_; }
  // The profile line: "%d,%d,%d,%d,%d,%d,%d," and the four texts in double quotes.
  std::string FormatSettings() const;
  // Reads the profile line; a line of 10 fields or fewer keeps the settings as they are.
  void ParseSettings(std::string_view text);

  // Opens the port and the NMEA log and checks that the GPX file can be written (without
  // touching one that exists); resets the parser and empties the track. False after a
  // failure, whose message was shown.
  bool Start();
  // Reads what the port holds and consumes it; a kGpsPoll* result.
  int Poll();
  // The parsing part of Poll, on bytes however they came.
  int Consume(std::span<const std::uint8_t> bytes);
  // The last track point (x longitude, y latitude); false for an empty track.
  bool LastPoint(FPOINT& point) const;
  // Closes the port and the NMEA log.
  void Stop();
  // Resets the parser and empties the track.
  void Reset();
  // Writes the track as a GPX file when that output is on and the track has points; the
  // file is replaced only when the new one is complete. False when nothing was written.
  bool WriteGpx();

  const std::vector<TrackPoint>& Track() const { return track_; }
  bool IsRunning() const { return running_; }

 private:
  void CloseLog();

  GpsSettings settings_;
  Nmea parser_;
  std::vector<TrackPoint> track_;
  std::FILE* log_ = nullptr;
  bool running_ = false;
};

// The settings' texts cut to their byte limit between characters (code page 932 bytes).
std::string BoundSettingsText(std::string_view text);
