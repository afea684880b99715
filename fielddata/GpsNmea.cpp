#include "fielddata/GpsNmea.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "fielddata/ComPort.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kReceiverBaud = 4800;
constexpr const char* kLogCannotOpen = "%s\nNMEAログファイルを開けません。";
constexpr const char* kGpxCannotOpen = "%s\nGPXファイルを開けません。";
constexpr int kSettingsFieldLimit = 12;
constexpr int kSettingsNeededFields = 11;

// Room for n more points: the first block holds n + 1,000, later ones 2 × capacity +
// 1,000 + n, so that a drive of hours grows the array a few times only.
template <typename T>
void GrowFor(std::vector<T>& points, std::size_t n) {
  if (points.capacity() - points.size() > n) return;
  const std::size_t capacity = points.capacity();
  points.reserve(capacity == 0 ? n + 1000 : 2 * capacity + 1000 + n);
}

int ToInt(const std::string& text) {
  int value = 0;
  int sign = 1;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > 100000000) break;  // far beyond any port or switch
    value = value * 10 + (text[i] - '0');
  }
  return sign * value;
}

// Whether the GPX file can be written, without changing one that exists: opened for
// appending, and removed again when this check made it.
bool CanWriteGpx(const std::string& path) {
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  if (!existed) std::filesystem::remove(path, error);
  return true;
}

}  // namespace

std::string BoundSettingsText(std::string_view text) {
  return platform::CutToCp932Bytes(text, GpsSettings::kMaxTextBytes);
}

GpsNmea::~GpsNmea() {
  if (!track_.empty()) WriteGpx();
  Stop();
}

std::string GpsNmea::FormatSettings() const {
  const GpsSettings& s = settings_;
  std::string text;
  for (int value : {s.port, s.centre, s.showTrack, s.pointLayer, s.lineLayer, s.gpx, s.nmeaLog}) {
    text += std::to_string(value);
    text += ',';
  }
  const std::string* texts[] = {&s.pointLayerName, &s.lineLayerName, &s.gpxPath, &s.nmeaLogPath};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ',';
    // Always in quotes, an inner quote doubled: a name or path with a quote or a comma must
    // not move the fields after it (the log path is opened for writing at the next start).
    text += '"';
    for (const char c : *texts[i]) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

void GpsNmea::ParseSettings(std::string_view text) {
  // The whole line is read, however long: four texts of full length make a line longer
  // than a fixed buffer would hold, and each text is bounded on its own below.
  std::vector<std::string> fields;
  if (SplitCsvLine(text, kSettingsFieldLimit, fields) < kSettingsNeededFields ||
      static_cast<int>(fields.size()) < kSettingsNeededFields) {
    return;
  }
  GpsSettings& s = settings_;
  int* values[] = {&s.port, &s.centre, &s.showTrack, &s.pointLayer, &s.lineLayer, &s.gpx, &s.nmeaLog};
  for (int i = 0; i < 7; ++i) *values[i] = ToInt(fields[static_cast<std::size_t>(i)]);
  s.pointLayerName = BoundSettingsText(fields[7]);
  s.lineLayerName = BoundSettingsText(fields[8]);
  s.gpxPath = BoundSettingsText(fields[9]);
  s.nmeaLogPath = BoundSettingsText(fields[10]);
}

bool GpsNmea::Start() {
  Stop();
  if (!OpenComPort(settings_.port, kReceiverBaud)) return false;
  Reset();
  if (settings_.nmeaLog != 0) {
    log_ = std::fopen(settings_.nmeaLogPath.c_str(), "wb");
    if (log_ == nullptr) {
      ShowWarning(kLogCannotOpen, settings_.nmeaLogPath.c_str());
      CloseComPort();
      return false;
    }
  }
  if (settings_.gpx != 0 && !CanWriteGpx(settings_.gpxPath)) {
    ShowWarning(kGpxCannotOpen, settings_.gpxPath.c_str());
    Stop();
    return false;
  }
  running_ = true;
  return true;
}

int GpsNmea::Poll() {
  std::uint8_t buffer[kReceiveBufferBytes];
  std::size_t received = 0;
  // One terminating byte stays free; what does not fit waits in the port for the next poll.
  while (received < kReceiveBufferBytes - 1) {
    const std::size_t n = ReadComPort(buffer + received, kReceiveBufferBytes - 1 - received);
    if (n == 0) break;
    received += n;
  }
  if (received == 0) return kGpsPollNothing;
  buffer[received] = 0;
  if (log_ != nullptr) {
    std::fwrite(buffer, 1, received, log_);
    std::fflush(log_);
  }
  return Consume({buffer, received});
}

int GpsNmea::Consume(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return kGpsPollNothing;
  const std::uint8_t* next = bytes.data();
  std::size_t remaining = bytes.size();
  bool grew = false;
  bool withoutPosition = false;
  while (remaining > 0) {
    if (!parser_.Feed(next, remaining)) continue;
    if (parser_.HasPosition()) {
      GrowFor(track_, 1);
      track_.push_back({parser_.Longitude(), parser_.Latitude(), parser_.Altitude(), NmeaToLocalTime(parser_)});
      grew = true;
    } else {
      withoutPosition = true;
    }
    parser_.Reset();
  }
  if (grew) return kGpsPollNewPoint;
  return withoutPosition ? kGpsPollNoPosition : kGpsPollNoFix;
}

bool GpsNmea::LastPoint(FPOINT& point) const {
  if (track_.empty()) return false;
  point = {track_.back().lon, track_.back().lat};
  return true;
}

void GpsNmea::Stop() {
  CloseComPort();
  CloseLog();
  running_ = false;
}

void GpsNmea::CloseLog() {
  if (log_ == nullptr) return;
  std::fclose(log_);
  log_ = nullptr;
}

void GpsNmea::Reset() {
  parser_.Reset();
  track_.clear();
}

bool GpsNmea::WriteGpx() {
  if (settings_.gpx == 0 || track_.empty()) return false;
  formats::gpx::GpxWriter writer(GetFileTitlePart(settings_.gpxPath));
  writer.WriteTrackLog(track_);
  if (formats::gpx::WriteGpxFile(settings_.gpxPath, writer.Close()) != kResultSuccess) {
    ShowWarning(kGpxCannotOpen, settings_.gpxPath.c_str());
    return false;
  }
  return true;
}
