/*
 * Reads GPS sentences byte by byte and joins the latest GGA and RMC into one fix. Feed runs a
 * state machine that collects a sentence in buffer_, compares its checksum and hands it to
 * ParseSentence, which splits the buffer in place and stores the values. The state lives in the
 * object, so a sentence may be spread over several Feed calls. NmeaToLocalTime combines the time
 * kept from GGA with the date kept from RMC, so it needs both.
 */
#include "fielddata/Nmea.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double kFeetPerMetre = 3.2808399;

bool IsAlnum(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Upper-case hexadecimal digits only: receivers write them so, and anything else is noise.
int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text has to be one finite number. std::from_chars takes no leading plus sign, hence
// its removal, but it does read "inf" and "nan", which the last test rejects.
bool ParseReal(std::string_view text, double& value) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Splits the value into degrees and minutes: 3539.5 is 35 degrees and 39.5 minutes, or about
// 35.6583.
double NmeaAngle(std::string_view value, std::string_view hemisphere, char positive) {
  double v = 0.0;
  if (value.empty() || hemisphere.empty() || !ParseReal(value, v)) return 0.0;
  const double degrees = std::trunc(v / 100.0);
  const double result = degrees + (v - 100.0 * degrees) / 60.0;
  return hemisphere.front() == positive ? result : -result;
}

// Two decimal digits at text[pos]; -1 when they are not digits.
int TwoDigits(std::string_view text, std::size_t pos) {
  // The caller makes sure that pos + 1 still lies within the text.
  const char a = text[pos];
  const char b = text[pos + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// Days from 1970-01-01 to the proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the year before, so a leap day ends the counted year.
  // For 1970-01-01 this gives era 4, year 369 of the era and day 306, which add up to the 719468
  // subtracted below, hence 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

void Nmea::Reset() {
  Restart();
  fieldCount_ = 0;
  ggaSeen_ = rmcSeen_ = false;
  ggaValid_ = rmcValid_ = false;
  time_.clear();
  date_.clear();
  lat_ = lon_ = altitude_ = 0.0;
}

// Drops the sentence in progress but keeps the fix and the kinds seen, unlike Reset.
void Nmea::Restart() {
  count_ = 0;
  state_ = 0;
  addressLength_ = 0;
  buffer_[0] = '\0';
}

// Stops at the first accepted sentence even with bytes left, so a caller repeats the call until
// remaining is 0. The result says whether both kinds have arrived since Reset, not whether this
// call accepted one.
bool Nmea::Feed(const std::uint8_t*& bytes, std::size_t& remaining) {
  while (remaining > 0) {
    const std::uint8_t c = *bytes++;
    --remaining;
    // Keeps the last place of buffer_ for the closing zero. The overlong sentence is given up and
    // this byte is judged as a possible start.
    if (count_ >= kMaxSentenceBytes) Restart();
    buffer_[count_++] = static_cast<char>(c);
    bool accepted = false;
    switch (state_) {
      case 0:
        if (c == '$') {
          expected_ = computed_ = 0;
          addressLength_ = 0;
          state_ = 1;
        } else {
          Restart();
        }
        break;
      case 1:
        if (IsAlnum(c)) {
          address_[addressLength_++] = static_cast<char>(c);
          // The checksum is the XOR of the bytes between "$" and "*", so the address counts but
          // neither mark does.
          computed_ ^= c;
          if (addressLength_ == 5) state_ = 2;
        } else {
          Restart();
        }
        break;
      case 2:
        if (c == '*') {
          state_ = 3;
        } else if (c == '\r') {
          // A sentence without checksum is taken unchecked.
          expected_ = computed_ = 0;
          state_ = 6;
        } else {
          computed_ ^= c;
        }
        break;
      case 3:
      case 4: {
        const int digit = HexDigit(c);
        if (digit < 0) {
          Restart();
        } else if (state_ == 3) {
          // The first digit is the high half: "4" and then "7" make 0x40 and then 0x47.
          expected_ = static_cast<std::uint8_t>(digit << 4);
          state_ = 4;
        } else {
          expected_ |= static_cast<std::uint8_t>(digit);
          state_ = 5;
        }
        break;
      }
      case 5:
        if (c == '\r') {
          state_ = 6;
        } else {
          Restart();
        }
        break;
      default:
        if (c == '\n') {
          buffer_[count_] = '\0';
          if (expected_ == computed_) accepted = ParseSentence();
        }
        Restart();
        break;
    }
    if (accepted) break;
  }
  return ggaSeen_ && rmcSeen_;
}

// Relies on ParseSentence having put a zero where each comma was. The view points into buffer_, so
// it must be used or copied before more bytes are fed.
std::string_view Nmea::Field(int index) const {
  if (index < 0 || index >= fieldCount_) return {};
  const std::size_t start = fieldStart_[index];
  std::size_t end = start;
  while (end < kMaxSentenceBytes && buffer_[end] != '\0') ++end;
  std::string_view text(buffer_.data() + start, end - start);
  // The last field carries the checksum and the line end, which belong to no field.
  if (index == fieldCount_ - 1) {
    const std::size_t star = text.find('*');
    if (star != std::string_view::npos) text = text.substr(0, star);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  }
  return text;
}

// Commas are overwritten with zeros to end the fields. Once the field list is full, later commas
// stay inside the last field.
bool Nmea::ParseSentence() {
  fieldCount_ = 0;
  fieldStart_[fieldCount_++] = 0;
  for (std::size_t i = 0; i < kMaxSentenceBytes && buffer_[i] != '\0'; ++i) {
    if (buffer_[i] != ',' || fieldCount_ >= kMaxFields) continue;
    buffer_[i] = '\0';
    fieldStart_[fieldCount_++] = i + 1;
  }
  const std::string_view address(address_.data(), 5);
  const std::string_view type = address.substr(2);
  const std::string_view talker = address.substr(0, 2);
  if (talker != "GP" && talker != "GN") return false;
  if (type == "GGA") {
    // Set even when the quality is 0: the sentence has arrived, and ggaValid_ tells whether it is
    // usable.
    ggaSeen_ = true;
    time_ = std::string(Field(1).substr(0, kMaxTimeChars));
    lat_ = NmeaLatitude(Field(2), Field(3));
    lon_ = NmeaLongitude(Field(4), Field(5));
    const std::string_view quality = Field(6);
    ggaValid_ = !quality.empty() && quality != "0";
    altitude_ = 0.0;
    double altitude = 0.0;
    if (ParseReal(Field(9), altitude)) {
      // An altitude marked "F" is in feet, so 328.08399 becomes 100 metres; with another unit or
      // none the number is kept.
      altitude_ = !Field(10).empty() && Field(10).front() == 'F' ? altitude / kFeetPerMetre : altitude;
    }
    return true;
  }
  if (type == "RMC") {
    rmcSeen_ = true;
    date_ = std::string(Field(9).substr(0, kMaxDateChars));
    rmcValid_ = Field(2) == "A";
    return true;
  }
  return false;
}

bool Nmea::HasPosition() const {
  if (!FixValid()) return false;
  if (!std::isfinite(lat_) || !std::isfinite(lon_)) return false;
  if (std::fabs(lat_) > 90.0 || std::fabs(lon_) > 180.0) return false;
  return lat_ != 0.0 || lon_ != 0.0;
}

double NmeaLatitude(std::string_view value, std::string_view hemisphere) {
  return NmeaAngle(value, hemisphere, 'N');
}

double NmeaLongitude(std::string_view value, std::string_view hemisphere) {
  return NmeaAngle(value, hemisphere, 'E');
}

TimeValue NmeaToLocalTime(const Nmea& parser) {
  const std::string& time = parser.TimeText();
  const std::string& date = parser.DateText();
  if (time.size() < 6 || date.size() < 6) return 0;
  const int day = TwoDigits(date, 0);
  const int month = TwoDigits(date, 2);
  const int year2 = TwoDigits(date, 4);
  const int hour = TwoDigits(time, 0);
  const int minute = TwoDigits(time, 2);
  const int second = TwoDigits(time, 4);
  // A -1 from TwoDigits fails these tests too. Second 60 admits a leap second, which comes out as
  // the start of the next minute.
  if (day < 1 || month < 1 || month > 12 || year2 < 0 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60) {
    return 0;
  }
  const int year = year2 < 70 ? 2000 + year2 : 1900 + year2;
  // Days past the month's end carry into the next month, as a calendar would.
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), 1) + (day - 1);
  // Time 013000 on date 020100 is day 10958 plus 5400 seconds, giving 946776600.
  return days * 86400 + hour * 3600 + minute * 60 + second;
}
