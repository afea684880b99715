// Times of GPX files. GPX holds UTC times ("Z"); a file may also carry times with a zone
// offset or, from some writers, none at all (taken as Japan time, the system's own time).
// These conversions work on fixed offsets only, so that the machine's time zone never
// changes what is written or read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/DateTime.h"

namespace formats::gpx {

// "YYYY-MM-DDThh:mm:ss" with optional fractional seconds (dropped) and an optional zone
// ("Z", "+hh:mm", "+hhmm", "+hh", or the same with "-"); no zone means Japan time. Leading
// and trailing blanks are ignored. The instant in seconds since 1970-01-01 00:00 UTC, or
// none when the text is no such time or a field is out of range.
std::optional<TimeValue> ParseGpxTime(std::string_view text);

// The UTC form "YYYY-MM-DDThh:mm:ssZ" of t.
std::string FormatGpxUtc(TimeValue t);

// The Japan-time date "YYYY-MM-DD" and time of day "hh:mm:ss" of t.
std::string FormatJapanDate(TimeValue t);
std::string FormatJapanTimeOfDay(TimeValue t);

}  // namespace formats::gpx
