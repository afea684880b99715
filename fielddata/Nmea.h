// The NMEA 0183 sentence machine of a GPS receiver: bytes in, checked sentences out, and the
// two sentences the map follows (GGA for time, position and altitude; RMC for the date and
// the status), from GPS or multi-system receivers, joined into one fix.
//
// Everything the receiver sends is hostile input: the sentence buffer, the field list and
// every kept text have fixed bounds, and a sentence that breaks the grammar (bad or
// lower-case checksum, odd address character, missing line feed, too long) is dropped
// silently while the machine waits for the next "$".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/DateTime.h"

class Nmea {
 public:
  // The bytes of one sentence from "$" on, before the zero that ends it.
  static constexpr std::size_t kMaxSentenceBytes = 255;
  // The address field and at most 23 data fields.
  static constexpr int kMaxFields = 24;
  static constexpr std::size_t kMaxTimeChars = 12;
  static constexpr std::size_t kMaxDateChars = 8;

  Nmea() { Reset(); }

  // Empties the machine, the kinds received, the fields and the fix.
  void Reset();

  // Feeds bytes until a GGA or RMC sentence has been accepted or the bytes are used up;
  // bytes and remaining move past what was consumed. True when a GGA and an RMC have both
  // arrived since the last reset (a complete fix).
  bool Feed(const std::uint8_t*& bytes, std::size_t& remaining);

  // Parses the sentence in the buffer; true for an accepted GGA or RMC.
  bool ParseSentence();

  // The fix.
  const std::string& TimeText() const { return time_; }  // hhmmss(.ss), UTC
  const std::string& DateText() const { return date_; }  // ddmmyy, UTC
  double Latitude() const { return lat_; }    // degrees, south negative, 0 when absent
  double Longitude() const { return lon_; }   // degrees, west negative, 0 when absent
  double Altitude() const { return altitude_; }  // metres above mean sea level
  bool GgaSeen() const { return ggaSeen_; }
  bool RmcSeen() const { return rmcSeen_; }
  // The receiver calls the fix usable: GGA quality not 0 and RMC status "A". A receiver
  // without a fix often repeats its last position or sends zeros; such fixes are not a
  // position to plot.
  bool FixValid() const { return ggaValid_ && rmcValid_; }
  // A usable fix with a position: valid, finite, within the globe, and not exactly 0/0
  // (which receivers send before their first fix).
  bool HasPosition() const;

  // The fields of the last parsed sentence (0 is "$" and the address); empty beyond the
  // sentence's fields.
  std::string_view Field(int index) const;
  int FieldCount() const { return fieldCount_; }

 private:
  void Restart();

  std::array<char, kMaxSentenceBytes + 1> buffer_{};
  std::size_t count_ = 0;
  int state_ = 0;
  std::array<char, 6> address_{};
  int addressLength_ = 0;
  std::uint8_t expected_ = 0;
  std::uint8_t computed_ = 0;
  std::array<std::size_t, kMaxFields> fieldStart_{};
  int fieldCount_ = 0;
  bool ggaSeen_ = false;
  bool rmcSeen_ = false;
  bool ggaValid_ = false;
  bool rmcValid_ = false;
  std::string time_;
  std::string date_;
  double lat_ = 0.0;
  double lon_ = 0.0;
  double altitude_ = 0.0;
};

// Degrees of an NMEA angle: value ddmm.mmmm (latitude) or dddmm.mmmm (longitude) and its
// hemisphere; negative unless the hemisphere is "N" or "E". 0 when either text is empty or
// the value is not a number.
double NmeaLatitude(std::string_view value, std::string_view hemisphere);
double NmeaLongitude(std::string_view value, std::string_view hemisphere);

// The instant of the fix (seconds since 1970 UTC; shown nine hours later as Japan time) from
// its UTC time and date; 0 when either text is shorter than 6 characters or not a time.
// Two-digit years below 70 are 20xx.
TimeValue NmeaToLocalTime(const Nmea& parser);
